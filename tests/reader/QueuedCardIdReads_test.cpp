// A queued-id read is five parts on either wire, the host's flag byte on the last. What a reader
// does with that byte, and whether it holds its head still from the first part to the last, is the
// reader's own. The simulated reader plays each kind; every table here runs them all on both wires
// through Tav::Reader::GetQueuedCardData, so a read that suits one kind and loses ids on another
// fails a row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "reader/ReaderOnSimulator.h"
#include "sim/QueuedCardIds.h"

namespace {

using TavSim::QueuedCardId;
using TavSim::QueuedIdFlag;
using TavSim::QueuedIdHold;
using TavTest::ReaderOnSimulator;
using TavTest::Wire;
using Bytes = std::vector<uint8_t>;
using Queue = std::deque<QueuedCardId>;

struct ReaderKind {
    const char* name;
    QueuedIdFlag flag;
    QueuedIdHold hold;
};

constexpr ReaderKind kAllKinds[] = {
    {"FlagIgnored_Live", QueuedIdFlag::Ignored, QueuedIdHold::Live},
    {"TakesWhenNonZero_Live", QueuedIdFlag::TakesWhenNonZero, QueuedIdHold::Live},
    {"TakesAlways_Live", QueuedIdFlag::TakesAlways, QueuedIdHold::Live},
    {"FlagIgnored_Holds", QueuedIdFlag::Ignored, QueuedIdHold::CopyAtPartZero},
    {"TakesWhenNonZero_Holds", QueuedIdFlag::TakesWhenNonZero, QueuedIdHold::CopyAtPartZero},
    {"TakesAlways_Holds", QueuedIdFlag::TakesAlways, QueuedIdHold::CopyAtPartZero},
};

void PrintTo(const ReaderKind& kind, std::ostream* out) { *out << kind.name; }

Bytes Numbered(std::size_t count, uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// An id in every part, and one whose bytes all lie in part 0, as short ids often do.
const QueuedCardId kLong = TavSim::MakeQueuedCardId(Numbered(32, 0x31), {0xDE, 0xAD, 0xBE, 0xEF}, 0x42);
const QueuedCardId kInPartZero = TavSim::MakeQueuedCardId(Numbered(8, 0x91), {0x01, 0x00, 0x1A, 0x00}, 0x07);

// The 37 bytes a read returns of the id: 32 id bytes, the four value bytes as received, the last.
Bytes Whole(const QueuedCardId& id) {
    Bytes bytes(id.id.begin(), id.id.end());
    bytes.insert(bytes.end(), id.value.begin(), id.value.end());
    bytes.push_back(id.lastByte);
    return bytes;
}
const Bytes kNoId(37, 0);

// The five phrases of a read, as each wire carries them.
std::vector<Bytes> FiveParts(Wire wire, uint8_t flags) {
    std::vector<Bytes> parts;
    for (uint8_t part = 0; part < 4; ++part) {
        parts.push_back(wire == Wire::SerialBinary ? Bytes{0xFA, 0x0C, 0x02, part, 0x00}
                                                   : TavTest::Phrase({0x8C, 0x02, part}));
    }
    parts.push_back(wire == Wire::SerialBinary ? Bytes{0xFA, 0x0C, 0x02, 0x04, flags}
                                               : TavTest::Phrase({0x8C, 0x02, 0x04, flags}));
    return parts;
}

// A reader of one kind, opened and initialised on one wire.
class QueuedIdReader {
public:
    QueuedIdReader(Wire wire, const ReaderKind& kind) : simulated_(wire), kind_(kind) {
        simulated_.OpenInitialised();
        auto model = simulated_.sim.Model();
        model->queuedIdFlag = kind.flag;
        model->queuedIdHold = kind.hold;
    }

    Bytes Read(uint8_t flags) {
        TavProtocol::QueuedIdInformation information{};
        simulated_.reader->GetQueuedCardData(TavProtocol::QueuedIdFlagParameters{flags}, information);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&information);
        return Bytes(bytes, bytes + sizeof information);
    }
    void SetQueue(Queue ids) { simulated_.sim.Model()->queuedIds = std::move(ids); }
    Queue QueueNow() { return simulated_.sim.Model()->queuedIds; }
    bool Takes(uint8_t flags) const { return TavSim::QueuedIdFlagTakes(kind_.flag, flags); }

    ReaderOnSimulator& Simulated() { return simulated_; }

private:
    ReaderOnSimulator simulated_;
    ReaderKind kind_;
};

class QueuedIdRead : public ::testing::TestWithParam<std::tuple<Wire, ReaderKind>> {
protected:
    Wire wire() const { return std::get<0>(GetParam()); }

    QueuedIdReader reader_{std::get<0>(GetParam()), std::get<1>(GetParam())};
};

// The flag goes to the reader as the host gave it, 00 included, and nothing is read again: the
// same five phrases whether the queue is empty or not.
TEST_P(QueuedIdRead, SendsExactlyTheFivePartsWithTheHostsFlag) {
    for (const uint8_t flags : {0x00, 0x01, 0x5A}) {
        for (const bool holdsId : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "flags " << int{flags} << (holdsId ? ", an id queued" : ", empty"));
            reader_.SetQueue(holdsId ? Queue{kLong} : Queue{});
            reader_.Simulated().ClearPhrases();
            EXPECT_EQ(reader_.Read(flags), holdsId ? Whole(kLong) : kNoId);
            EXPECT_EQ(reader_.Simulated().Phrases(), FiveParts(wire(), flags));
        }
    }
}

// Each id comes back whole, in order, once, wherever its bytes lie: a reader whose flag takes ids
// is left empty with every id handed over; one whose flag does not keeps its queue and answers
// with its head each time.
TEST_P(QueuedIdRead, IdsComeBackWholeInOrderAndNoneIsLost) {
    const Queue queues[] = {{kLong}, {kInPartZero}, {kLong, kInPartZero}, {kInPartZero, kLong}};
    for (const uint8_t flags : {0x00, 0x01}) {
        for (const Queue& queue : queues) {
            SCOPED_TRACE(::testing::Message() << "flags " << int{flags} << ", " << queue.size() << " ids");
            reader_.SetQueue(queue);
            std::vector<Bytes> reads;
            for (std::size_t i = 0; i <= queue.size(); ++i) {
                reads.push_back(reader_.Read(flags));
            }
            std::vector<Bytes> expected;
            for (std::size_t i = 0; i <= queue.size(); ++i) {
                const bool takes = reader_.Takes(flags);
                expected.push_back(!takes ? Whole(queue.front()) : i < queue.size() ? Whole(queue[i]) : kNoId);
            }
            EXPECT_EQ(reads, expected);
            EXPECT_EQ(reader_.QueueNow(), reader_.Takes(flags) ? Queue{} : queue);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, QueuedIdRead,
                         ::testing::Combine(::testing::Values(Wire::FeatureReport, Wire::SerialBinary),
                                            ::testing::ValuesIn(kAllKinds)),
                         [](const auto& info) {
                             return std::string(TavTest::WireParamName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// On a reader that holds its head for the length of a read, the queue changes right after the
// reply to one part: an id queued into an empty queue or behind the head, the head taken (by the
// reader's own timeout, say), or the head taken and another queued.
struct QueueChange {
    const char* name;
    Queue before;
    bool takesHead;
    std::optional<QueuedCardId> queues;
};

const QueueChange kChanges[] = {
    {"Queued", {}, false, kLong},
    {"QueuedBehind", {kLong}, false, kInPartZero},
    {"HeadTaken", {kLong}, true, std::nullopt},
    {"HeadReplaced", {kLong}, true, kInPartZero},
};

struct QueueTear {
    std::string name;
    Wire wire;
    ReaderKind kind;
    uint8_t afterPart;
    QueueChange change;
};

void PrintTo(const QueueTear& tear, std::ostream* out) { *out << tear.name; }

std::vector<QueueTear> AllQueueTears() {
    std::vector<QueueTear> tears;
    for (const Wire wire : {Wire::FeatureReport, Wire::SerialBinary}) {
        for (const ReaderKind& kind : kAllKinds) {
            if (kind.hold != QueuedIdHold::CopyAtPartZero) {
                continue;  // a reader that does not hold its head can mix two ids: the README's limit
            }
            for (uint8_t part = 0; part < 5; ++part) {
                for (const QueueChange& change : kChanges) {
                    tears.push_back({std::string(TavTest::WireParamName(wire)) + "_" + kind.name + "_AfterPart" +
                                         std::to_string(part) + "_" + change.name,
                                     wire, kind, part, change});
                }
            }
        }
    }
    return tears;
}

class TornQueuedIdRead : public ::testing::TestWithParam<QueueTear> {};

TEST_P(TornQueuedIdRead, IsNoIdOrOneWholeIdAndLosesNothing) {
    const QueueTear& tear = GetParam();
    QueuedIdReader reader(tear.wire, tear.kind);
    reader.SetQueue(tear.change.before);
    const Bytes prefix =
        tear.wire == Wire::SerialBinary ? Bytes{0xFA, 0x0C, 0x02, tear.afterPart} : Bytes{0x8C, 0x02, tear.afterPart};
    std::vector<QueuedCardId> removedByChange;
    reader.Simulated().Tearing().TearAfter(prefix, [&](TavSim::DeviceModel& model) {
        if (tear.change.takesHead && !model.queuedIds.empty()) {
            removedByChange.push_back(model.queuedIds.front());
            model.queuedIds.pop_front();
        }
        if (tear.change.queues) {
            model.queuedIds.push_back(*tear.change.queues);
        }
    });
    constexpr uint8_t kFlags = 0x01;
    const Bytes read = reader.Read(kFlags);
    ASSERT_TRUE(reader.Simulated().Tearing().Torn());

    std::vector<Bytes> allowed{kNoId};
    std::vector<QueuedCardId> seen(tear.change.before.begin(), tear.change.before.end());
    if (tear.change.queues) {
        seen.push_back(*tear.change.queues);
    }
    for (const QueuedCardId& id : seen) {
        allowed.push_back(Whole(id));
    }
    EXPECT_THAT(read, ::testing::AnyOfArray(allowed));

    // Every id the change did not take is handed over or still queued; one handed over by a flag
    // that takes is off the queue.
    const Queue after = reader.QueueNow();
    for (const QueuedCardId& id : seen) {
        const bool removed = std::count(removedByChange.begin(), removedByChange.end(), id) > 0;
        const bool queued = std::count(after.begin(), after.end(), id) > 0;
        if (!removed) {
            EXPECT_TRUE(read == Whole(id) || queued) << "an id was lost";
        }
        if (read == Whole(id) && reader.Takes(kFlags)) {
            EXPECT_FALSE(queued) << "an id handed over stays queued";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tears, TornQueuedIdRead, ::testing::ValuesIn(AllQueueTears()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
