// A card read is several exchanges on some wires, and a real reader's card can leave, arrive or be
// swapped between any two of them. Whatever a host is handed must be one card the reader held
// whole, or no card: these tests change the simulated reader's card right after each reply of a
// read and check what comes out of the exported functions and the reader class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Tavelin.h"
#include "common/FixedText.h"
#include "reader/ReaderOnSimulator.h"
#include "reader/TimeLimit.h"
#include "support/ThreadWaits.h"

namespace {

using namespace std::chrono_literals;
using TavSim::PresentedCard;
using TavTest::ReaderOnSimulator;
using TavTest::WaitUntil;
using TavTest::Wire;
using Bytes = std::vector<uint8_t>;
using Size = TavProtocol::GetCardDataSizeParameters;

Bytes Numbered(std::size_t count, uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// 25 bytes reach into the fourth phrase of a long read; the other count's 12 bytes end in the second.
const PresentedCard kCard{0x0107, 200, Numbered(25, 0x11)};
const PresentedCard kOtherCount{0x0001, 96, Numbered(12, 0xA1)};
const PresentedCard kSameCount{0x0107, 200, Numbered(25, 0x51)};
// A card whose only byte that is not 0 is its first.
const PresentedCard kFirstByteOnly{0x0001, 26, {0x80, 0x00, 0x00, 0x00}};

// What a read hands a host: the bit count and the 32 card bytes.
struct CardRead {
    uint32_t bits = 0;
    Bytes bytes = Bytes(32, 0);
    bool operator==(const CardRead&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CardRead& read) {
    out << read.bits << " bits:";
    for (const uint8_t byte : read.bytes) {
        out << ' ' << std::hex << int{byte} << std::dec;
    }
    return out;
}

// The card as a read of this size returns it whole: the bytes the size reads, zero behind them.
CardRead Whole(const std::optional<PresentedCard>& card, Size size) {
    CardRead read;
    if (card) {
        read.bits = card->bitCount;
        std::copy_n(card->data.begin(), std::min<std::size_t>(card->data.size(), size == Size::Short ? 8 : 32),
                    read.bytes.begin());
    }
    return read;
}

void Hold(TavSim::DeviceModel& model, const std::optional<PresentedCard>& card) {
    model.presentedCards.clear();
    if (card) {
        model.presentedCards.push_back(*card);
    }
}

// One row: a read of `size` whose card goes from `before` to `then` right after the reply to the
// phrase that begins with `after`.
struct CardTear {
    std::string name;
    Size size;
    Bytes after;
    std::optional<PresentedCard> before;
    std::optional<PresentedCard> then;
};

void PrintTo(const CardTear& tear, std::ostream* out) { *out << tear.name; }

std::vector<CardTear> AllCardTears() {
    struct Change {
        const char* name;
        std::optional<PresentedCard> before;
        std::optional<PresentedCard> then;
        bool shortOnly;  // at size 2 a swap for the same count between two phrases is the known limit
    };
    const Change changes[] = {
        {"Leaves", kCard, std::nullopt, false},
        {"Arrives", std::nullopt, kCard, false},
        {"ArrivesWithItsFirstByteOnly", std::nullopt, kFirstByteOnly, false},
        {"SwappedForFewerBits", kCard, kOtherCount, false},
        {"SwappedForMoreBits", kOtherCount, kCard, false},
        {"SwappedForSameCount", kCard, kSameCount, true},
    };
    struct Reply {
        const char* name;
        Size size;
        Bytes phrase;
    };
    const Reply replies[] = {
        {"Short_After8E", Size::Short, {0x8E}},      {"Short_After8F", Size::Short, {0x8F}},
        {"Long_After8E", Size::Long, {0x8E}},        {"Long_After8D00", Size::Long, {0x8D, 0x00}},
        {"Long_After8D01", Size::Long, {0x8D, 0x01}}, {"Long_After8D02", Size::Long, {0x8D, 0x02}},
        {"Long_After8D03", Size::Long, {0x8D, 0x03}},
    };
    std::vector<CardTear> tears;
    for (const Reply& reply : replies) {
        for (const Change& change : changes) {
            if (!change.shortOnly || reply.size == Size::Short) {
                tears.push_back({std::string(reply.name) + "_" + change.name, reply.size, reply.phrase, change.before,
                                 change.then});
            }
        }
    }
    return tears;
}

class TornCardRead : public ::testing::TestWithParam<CardTear> {
protected:
    void SetUp() override {
        reader_ = &simulated_.OpenInitialised();
        ArmTear();
    }

    // The reader holds the first card, and the next read's chosen reply changes it.
    void ArmTear() {
        Hold(*simulated_.sim.Model(), GetParam().before);
        simulated_.Tearing().TearAfter(GetParam().after, [then = GetParam().then](TavSim::DeviceModel& model) {
            Hold(model, then);
        });
    }

    // What the host may be handed: no card, or one of the two cards whole.
    void ExpectNoCardOrWhole(const CardRead& read) const {
        const CardTear& tear = GetParam();
        EXPECT_THAT(read, ::testing::AnyOf(CardRead{}, Whole(tear.before, tear.size), Whole(tear.then, tear.size)));
    }

    ReaderOnSimulator simulated_{Wire::FeatureReport};
    Tav::Reader* reader_ = nullptr;
};

CardRead HostRead(void* handle, Size size) {
    TavResult result;
    CardRead read;
    TavReader_GetCardData(&result, handle, read.bytes.data(), read.bytes.size(), &read.bits,
                          static_cast<uint8_t>(size));
    EXPECT_EQ(result.Code, 0) << TavCommon::ReadFixedField(result.Message);
    return read;
}

TEST_P(TornCardRead, AHostsReadIsNoCardOrOneWholeCard) {
    ExpectNoCardOrWhole(HostRead(simulated_.handle, GetParam().size));
    ASSERT_TRUE(simulated_.Tearing().Torn());
    // The next read finds what is on the reader, whole.
    EXPECT_EQ(HostRead(simulated_.handle, GetParam().size), Whole(GetParam().then, GetParam().size));

    // The classes' read is the same read.
    ArmTear();
    Tav::CardData card;
    reader_->GetCardData(card, GetParam().size);
    ASSERT_TRUE(simulated_.Tearing().Torn());
    CardRead read{card.bitCount, card.data};
    read.bytes.resize(32);
    ExpectNoCardOrWhole(read);
}

// What the host's callback was handed, in order.
std::mutex deliveredMutex;
std::vector<CardRead> delivered;
void Deliver(const uint8_t* cardData, uint32_t bitCount) {
    const std::lock_guard lock(deliveredMutex);
    delivered.push_back({bitCount, Bytes(cardData, cardData + 32)});
}
std::vector<CardRead> Delivered() {
    const std::lock_guard lock(deliveredMutex);
    return delivered;
}

// The subscription's first poll is the torn read; two more show what it does next.
TEST_P(TornCardRead, ASubscriptionDeliversOnlyWholeCardsAndTheCardLeftOnTheReader) {
    const TavTest::TimeLimit limit(30s);
    {
        const std::lock_guard lock(deliveredMutex);
        delivered.clear();
    }
    TavResult result;
    const uint32_t id =
        TavReader_OnCredentialPresented(&result, simulated_.handle, Deliver, static_cast<uint8_t>(GetParam().size));
    ASSERT_NE(id, 0U) << TavCommon::ReadFixedField(result.Message);
    ASSERT_TRUE(WaitUntil([&] { return simulated_.Tearing().Torn(); }));
    // Three reads of a card at most, so at least two whole polls after the torn one.
    const std::size_t phrasesAtTear = simulated_.Phrases().size();
    const std::size_t cardReadPhrases = GetParam().size == Size::Short ? 3 : 6;
    ASSERT_TRUE(WaitUntil([&] { return simulated_.Phrases().size() >= phrasesAtTear + 3 * cardReadPhrases; }));
    TavReader_UnsubscribeCredentialCallback(&result, simulated_.handle, id);

    const std::vector<CardRead> cards = Delivered();
    for (const CardRead& card : cards) {
        ExpectNoCardOrWhole(card);
        EXPECT_NE(card, CardRead{}) << "no card is no delivery";
    }
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_NE(cards[i], cards[i - 1]) << "a card held is delivered once";
    }
    if (GetParam().then) {
        ASSERT_FALSE(cards.empty());
        EXPECT_EQ(cards.back(), Whole(GetParam().then, GetParam().size));
    }
}

INSTANTIATE_TEST_SUITE_P(Tears, TornCardRead, ::testing::ValuesIn(AllCardTears()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
