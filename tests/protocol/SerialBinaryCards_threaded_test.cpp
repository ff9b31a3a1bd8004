// Card reads and the card analyzer against the simulated reader on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "serialBinary/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "serialBinary/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "serialBinary/GetCardDataWithSerialBinaryProtocol.h"
#include "serialBinary/GetQueuedIdWithSerialBinaryProtocol.h"
#include "serialBinary/SetCardAnalyzerControlWithSerialBinaryProtocol.h"
#include "sim/QueuedCardIds.h"
#include "support/ScriptedTransport.h"
#include "support/SerialLineFixture.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavSim::PresentedCard;
using TavTest::CatchProtocolFailure;
using TavTest::ProtocolFailure;
using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// Builds count bytes counting up from first. The cast wraps past 0xFF, so for example Sequence(3,
// 0xFE) gives FE FF 00.
Bytes Sequence(std::size_t count, uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// Pads with zeros up to size, and also truncates when bytes is longer, since resize shrinks a
// vector as well.
Bytes Padded(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0x00);
    return bytes;
}

// Takes the head by value and appends the tail, so chains like kAcknowledgement + Sequence(12, 2)
// + Bytes{0x90, 0x00} build a reply from left to right.
Bytes operator+(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Adds Present, which appends a card to the simulated reader's model. reader_, frontEnd_,
// transport_, Wire and Inject come from SerialLineFixture.
class SerialBinaryCardsTest : public TavTest::SerialLineFixture {
protected:
    void Present(PresentedCard card) { reader_.Model()->presentedCards.push_back(std::move(card)); }
};

// Each read is one frame FA 00 00 00 p3. p3 is 0x0C (12) for a short read and 0x24 (36) for a long
// one. The matching replies are 1 + 12 + 2 = 15 bytes and 1 + 36 + 2 = 39 bytes, and they carry 8
// and 32 data bytes.
TEST_F(SerialBinaryCardsTest, CardDataAndBitCountComeFromOneReply) {
    struct Case {
        GetCardDataSizeParameters size;
        PresentedCard card;
        uint8_t p3;
        Bytes expected;
    };
    // A 26-bit card's 4 bytes are zero-padded to 32. An 80-bit card's 10 bytes are cut to the 8 a
    // short read carries. A long read of a 255-bit card returns all 32 bytes.
    const Case cases[] = {
        {GetCardDataSizeParameters::Short,
         {0x0001, 26, {0x11, 0x22, 0x33, 0x44}},
         0x0C,
         Padded({0x11, 0x22, 0x33, 0x44}, 32)},
        {GetCardDataSizeParameters::Short, {0x0001, 80, Sequence(10, 1)}, 0x0C, Padded(Sequence(8, 1), 32)},
        {GetCardDataSizeParameters::Long, {0x0002, 255, Sequence(32, 0xA0)}, 0x24, Sequence(32, 0xA0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.bitCount);
        // Replaces the presented cards, so each case reads only its own card.
        reader_.Model()->presentedCards = {c.card};
        // Clears the front end's record, so Wire() shows this case's single frame.
        frontEnd_.ClearReceived();
        GetCardDataWithSerialBinaryProtocol command(c.size);
        command.Execute(transport_);
        command.ValidateResponse();
        EXPECT_EQ(command.GetResult(), c.expected);
        EXPECT_EQ(command.GetBitCount(), static_cast<uint8_t>(c.card.bitCount));
        EXPECT_EQ(Wire(), (Frames{{0xFA, 0x00, 0x00, 0x00, c.p3}}));
    }
}

// The reply ends in the status word 6A 82 for no card. ValidateResponse accepts it, and both sizes
// report 32 zero bytes and bit count 0 instead of the card data left earlier in the reply.
TEST_F(SerialBinaryCardsTest, NoCardYieldsAnEmptyReadNeverTheReplysBytes) {
    Present({0x0001, 26, {0x11, 0x22, 0x33, 0x44}});
    // The reader reports no card but leaves earlier data in the reply.
    Inject({0xFA, 0x00}, Fault::WrongStatusWord(0x6A82));
    for (const auto size : {GetCardDataSizeParameters::Short, GetCardDataSizeParameters::Long}) {
        GetCardDataWithSerialBinaryProtocol command(size);
        command.Execute(transport_);
        EXPECT_NO_THROW(command.ValidateResponse());
        EXPECT_EQ(command.GetResult(), Bytes(32, 0x00));
        EXPECT_EQ(command.GetBitCount(), 0);
    }
}

TEST_F(SerialBinaryCardsTest, CardDataFailures) {
    Present({0x0001, 26, {0x11, 0x22, 0x33, 0x44}});
    const auto read = [this](GetCardDataSizeParameters size) {
        return CatchProtocolFailure([&] {
            GetCardDataWithSerialBinaryProtocol command(size);
            command.Execute(transport_);
            command.ValidateResponse();
        });
    };
    constexpr const char* kFile = "GetCardDataWithSerialBinaryProtocol";
    // 6A 83 is refused at its first byte. That byte is at index 13 in a 15-byte short reply and at
    // index 37 in a 39-byte long one, and the message prints it as 0x6a.
    Inject({0xFA, 0x00}, Fault::WrongStatusWord(0x6A83));
    EXPECT_EQ(read(GetCardDataSizeParameters::Short),
              (ProtocolFailure{"Response phrase at index 13 is not a valid response. Expected 0x90, got 0x6a", kFile,
                               "ValidateResponse"}));
    EXPECT_EQ(read(GetCardDataSizeParameters::Long),
              (ProtocolFailure{"Response phrase at index 37 is not a valid response. Expected 0x90, got 0x6a", kFile,
                               "ValidateResponse"}));
    // A 15-byte reply to a long read fails the length check at index 0.
    Inject({0xFA, 0x00}, Fault::ShortReply(15));
    EXPECT_EQ(read(GetCardDataSizeParameters::Long),
              (ProtocolFailure{"Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got 15 bytes",
                               kFile, "ValidateResponse"}));
    // One trailing byte turns the 15-byte short reply into 16 bytes.
    Inject({0xFA, 0x00}, Fault::TrailingBytes(1));
    EXPECT_EQ(read(GetCardDataSizeParameters::Short),
              (ProtocolFailure{"Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got 16 bytes",
                               kFile, "ValidateResponse"}));

    frontEnd_.ClearReceived();
    // Size 3 is neither Short nor Long. NextCommandPhrase refuses it before sending, and the empty
    // Wire() confirms that nothing went out.
    EXPECT_EQ(read(GetCardDataSizeParameters{3}),
              (ProtocolFailure{"Unsupported card data read size requested by GetCardData command.", kFile,
                               "NextCommandPhrase"}));
    EXPECT_TRUE(Wire().empty());

    // Calling GetBitCount before Execute raises an error instead of returning a value.
    GetCardDataWithSerialBinaryProtocol unrun(GetCardDataSizeParameters::Short);
    EXPECT_EQ(CatchProtocolFailure([&] { unrun.GetBitCount(); }),
              (ProtocolFailure{"No response has been received. Did you execute the command?", kFile, "GetBitCount"}));
}

// Replies no simulated reader gives, one at each length the decoder tells apart. The data are
// decoded even from a reply the check refuses, as a caller that skips the check would see them.
TEST(SerialBinaryCardDataReplyTest, EachReplyLengthIsCheckedAndDecodedAsItsOwn) {
    // Each case feeds one raw reply through ScriptedTransport, bypassing the simulator. The
    // verdict of ValidateResponse, the 32 decoded bytes and the bit count are each checked on
    // their own.
    struct Case {
        const char* name;
        GetCardDataSizeParameters size;
        Bytes reply;
        const char* failure;  // of the check, none when it passes
        Bytes data;           // the leading bytes of the 32 decoded, the rest zero
        const char* bitCountFailure;
        uint8_t bitCount;
    };
    constexpr auto kShort = GetCardDataSizeParameters::Short;
    constexpr auto kLong = GetCardDataSizeParameters::Long;
    const Bytes kAcknowledgement{0x00};  // the instruction echoed
    // In the short read 00, 02..0D, 90 00, the bit count is reply byte 2 (value 3) and the data
    // start at byte 5, so the 8 data bytes are 06..0D. A 2-byte 6A 82 is accepted as no card for
    // either size. A lone 90 00 fails both the length check and the bit count. A closing 90 01
    // fails at index 14, after the 0x90 at index 13 has passed.
    const Case cases[] = {
        {"status word alone: no card", kShort, {0x6A, 0x82}, nullptr, {}, nullptr, 0},
        {"status word alone: no card, long read", kLong, {0x6A, 0x82}, nullptr, {}, nullptr, 0},
        {"another status word alone",
         kShort,
         {0x90, 0x00},
         "Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got 2 bytes",
         {},
         "Response phrase at index 0 holds no bit count",
         0},
        {"no card padded to the long read", kLong, Padded({}, 37) + Bytes{0x6A, 0x82}, nullptr, {}, nullptr, 0},
        {"no card padded to the short read, read long", kLong, Padded({0x0C, 0x00, 0x1A}, 13) + Bytes{0x6A, 0x82},
         "Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got 15 bytes", Padded({}, 8), nullptr,
         0x1A},
        {"seven bytes: no room for data",
         kShort,
         {0x0C, 0x00, 0x1A, 0x00, 0x00, 0x90, 0x00},
         "Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got 7 bytes",
         {},
         nullptr,
         0x1A},
        {"eight bytes: one data byte",
         kShort,
         {0x0C, 0x00, 0x1A, 0x00, 0x00, 0xAB, 0x90, 0x00},
         "Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got 8 bytes",
         {0xAB},
         nullptr,
         0x1A},
        {"short read", kShort, kAcknowledgement + Sequence(12, 2) + Bytes{0x90, 0x00}, nullptr, Sequence(8, 6), nullptr,
         3},
        {"short read refused by its status word", kShort, kAcknowledgement + Sequence(12, 2) + Bytes{0x6A, 0x83},
         "Response phrase at index 13 is not a valid response. Expected 0x90, got 0x6a", Sequence(8, 6), nullptr, 3},
        {"short read closing 90 01", kShort, kAcknowledgement + Sequence(12, 2) + Bytes{0x90, 0x01},
         "Response phrase at index 14 is not a valid response. Expected 0x00, got 0x01", Sequence(8, 6), nullptr, 3},
        {"long read", kLong, kAcknowledgement + Sequence(36, 2) + Bytes{0x90, 0x00}, nullptr, Sequence(32, 6), nullptr,
         3},
        {"a byte more than the long read: still 32", kLong, kAcknowledgement + Sequence(37, 2) + Bytes{0x90, 0x00},
         "Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got 40 bytes", Sequence(32, 6), nullptr,
         3},
    };
    constexpr const char* kFile = "GetCardDataWithSerialBinaryProtocol";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavTest::ScriptedTransport transport;
        transport.QueueReply(c.reply);
        GetCardDataWithSerialBinaryProtocol command(c.size);
        command.Execute(transport);
        const ProtocolFailure expected =
            c.failure != nullptr ? ProtocolFailure{c.failure, kFile, "ValidateResponse"} : ProtocolFailure{};
        EXPECT_EQ(CatchProtocolFailure([&] { command.ValidateResponse(); }), expected);
        // Decoding is checked even when the check failed: GetResult still yields 32 bytes, with
        // the data zero-padded. A 40-byte long reply still decodes only 32 bytes.
        EXPECT_EQ(command.GetResult(), Padded(c.data, 32));
        if (c.bitCountFailure != nullptr) {
            EXPECT_EQ(CatchProtocolFailure([&] { command.GetBitCount(); }),
                      (ProtocolFailure{c.bitCountFailure, kFile, "GetBitCount"}));
        } else {
            EXPECT_EQ(command.GetBitCount(), c.bitCount);
        }
    }
}

// The id is read in five frames FA 0C 02 part flag, and the flag 0x5A goes only in the last part.
// The 32 data bytes, the 4 value bytes and the last byte are put together into one
// QueuedIdInformation.
TEST_F(SerialBinaryCardsTest, QueuedIdIsReadInFiveParts) {
    reader_.Model()->queuedIds = {TavSim::MakeQueuedCardId(Sequence(32, 0x40), {0x02, 0x01, 0x04, 0x03}, 0xEE)};
    GetQueuedIdWithSerialBinaryProtocol command(0x5A);
    command.Execute(transport_);
    command.ValidateResponse();
    const QueuedIdInformation id = command.GetResult();
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x0C, 0x02, 0, 0},
                              {0xFA, 0x0C, 0x02, 1, 0},
                              {0xFA, 0x0C, 0x02, 2, 0},
                              {0xFA, 0x0C, 0x02, 3, 0},
                              {0xFA, 0x0C, 0x02, 4, 0x5A}}));
    EXPECT_EQ(Bytes(id.Data, id.Data + 32), Sequence(32, 0x40));
    const uint8_t value[] = {0x02, 0x01, 0x04, 0x03};  // as received
    // Compared as raw memory at offset 32, right after Data, so no reordering of the four value
    // bytes goes unnoticed.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&id) + 32, value, 4), 0);
    EXPECT_EQ(id.LastByte, 0xEE);
}

TEST_F(SerialBinaryCardsTest, QueuedIdFailures) {
    const auto read = [this] {
        return CatchProtocolFailure([&] {
            GetQueuedIdWithSerialBinaryProtocol command(0);
            command.Execute(transport_);
            command.ValidateResponse();
        });
    };
    constexpr const char* kFile = "GetQueuedIdWithSerialBinaryProtocol";
    // Whole queued-id parts are 11 bytes. A 10-byte fourth part (index 3) is refused, and the
    // message names its index and length.
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(3), Fault::ShortReply(10), 1);
    EXPECT_EQ(read(),
              (ProtocolFailure{"Response phrase at index 3 is 10 bytes but should be 11", kFile, "ValidateResponse"}));
    // A byte after the status word still holds the echo and 90 00 where they belong: only the
    // length tells this part from a whole one.
    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(3), Fault::TrailingBytes(1), 1);
    EXPECT_EQ(read(),
              (ProtocolFailure{"Response phrase at index 3 is 12 bytes but should be 11", kFile, "ValidateResponse"}));
    frontEnd_.ClearReceived();
    // An empty fourth part gets its own message, not a length mismatch.
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(3), Fault::ShortReply(0), 1);
    EXPECT_EQ(read(), (ProtocolFailure{"Response phrase at index 3 is empty", kFile, "ValidateResponse"}));
    // A wrong status word on frames beginning FA 0C 02 fails the acknowledgement check.
    Inject({0xFA, 0x0C, 0x02}, Fault::WrongStatusWord(0x6A82));
    EXPECT_EQ(read(), (ProtocolFailure{"Invalid ACK data received from reader after GetQueuedID command", kFile,
                                       "ValidateResponse"}));
}

// The status is read with FA 0C 08. The control is written with FA 0C 88, and the value 2 goes in
// the fourth byte; the model's stored control confirms the write.
TEST_F(SerialBinaryCardsTest, CardAnalyzerStatusAndControl) {
    reader_.Model()->cardAnalyzerStatus = 0x1234;
    GetCardAnalyzerStatusWithSerialBinaryProtocol status;
    status.Execute(transport_);
    status.ValidateResponse();
    EXPECT_EQ(status.GetResult(), 0x1234);

    SetCardAnalyzerControlWithSerialBinaryProtocol control(CardAnalyzerControlParameter{2});
    control.Execute(transport_);
    control.ValidateResponse();
    EXPECT_EQ(reader_.Model()->cardAnalyzerControl, 2);
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x0C, 0x08, 0, 0}, {0xFA, 0x0C, 0x88, 2, 0}}));

    // A short status reply and an overlong one get the same message, so the check does not tell
    // them apart.
    for (const Fault& fault : {Fault::ShortReply(4), Fault::TrailingBytes(1)}) {
        Inject({0xFA, 0x0C, 0x08}, fault);
        EXPECT_EQ(CatchProtocolFailure([&] {
                      status.Execute(transport_);
                      status.ValidateResponse();
                  }),
                  (ProtocolFailure{"Invalid response packet received for GetCardAnalyzerStatus command.",
                                   "GetCardAnalyzerStatusWithSerialBinaryProtocol", "ValidateResponse"}));
    }
    Inject({0xFA, 0x0C, 0x88}, Fault::WrongStatusWord(0x6B00));
    EXPECT_EQ(CatchProtocolFailure([&] {
                  control.Execute(transport_);
                  control.ValidateResponse();
              }),
              (ProtocolFailure{"Invalid ACK data has been received from reader after SetCardAnalyzerControl command",
                               "SetCardAnalyzerControlWithSerialBinaryProtocol", "ValidateResponse"}));
}

// Each card gets a header phrase (FA 0C 09 n 0) and then one data phrase per 8 bytes. The 26-bit
// card needs 1, the 0-bit card none and the 255-bit card 32 / 8 = 4, which gives the eight frames
// in Wire().
TEST_F(SerialBinaryCardsTest, CardAnalyzerReadsEachCardsHeaderThenItsData) {
    Present({0x0102, 26, {0x11, 0x22, 0x33, 0x44}});
    Present({0x0005, 0, {}});
    Present({0x0007, 255, Sequence(32, 0x80)});
    GetCardAnalyzerDataWithSerialBinaryProtocol command(3);
    // A second run starts from scratch.
    for (int run = 0; run < 2; ++run) {
        frontEnd_.ClearReceived();
        // The same command object runs twice. The second run must reissue every phrase and return
        // the same three cards, so nothing from the first run carries over.
        command.Execute(transport_);
        command.ValidateResponse();
        const auto cards = command.GetResult();
        EXPECT_EQ(Wire(), (Frames{{0xFA, 0x0C, 0x09, 0, 0},
                                  {0xFA, 0x0C, 0x09, 0, 1},
                                  {0xFA, 0x0C, 0x09, 1, 0},
                                  {0xFA, 0x0C, 0x09, 2, 0},
                                  {0xFA, 0x0C, 0x09, 2, 1},
                                  {0xFA, 0x0C, 0x09, 2, 2},
                                  {0xFA, 0x0C, 0x09, 2, 3},
                                  {0xFA, 0x0C, 0x09, 2, 4}}));
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[0].CardType, 0x0102);
        EXPECT_EQ(cards[0].BitCount, 26);
        std::array<uint8_t, 32> first{};
        // Data come back reversed and right-aligned: 11 22 33 44 lands as 44 33 22 11 in the last
        // four of the 32 bytes.
        std::copy_n(Bytes{0x44, 0x33, 0x22, 0x11}.begin(), 4, first.begin() + 28);
        EXPECT_EQ(cards[0].Data, first);
        // A 0-bit card yields its type, zero bits and all-zero data, and no data phrase is sent
        // for it.
        EXPECT_EQ(cards[1], (CardAnalyzerData{0x0005, 0, {}}));
        Bytes reversed = Sequence(32, 0x80);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(Bytes(cards[2].Data.begin(), cards[2].Data.end()), reversed);
    }
}

TEST_F(SerialBinaryCardsTest, CardAnalyzerFailures) {
    Present({0x0102, 26, {0x11, 0x22, 0x33, 0x44}});
    constexpr const char* kFile = "GetCardAnalyzerDataWithSerialBinaryProtocol";
    const auto read = [this](int32_t cards) {
        return CatchProtocolFailure([&] {
            GetCardAnalyzerDataWithSerialBinaryProtocol command(cards);
            command.Execute(transport_);
            command.ValidateResponse();
            command.GetResult();
        });
    };
    // Clears earlier faults and the record, then arms one fault at the given phrase index, so each
    // check sees only that fault.
    const auto atPhrase = [this](std::size_t phrase, Fault fault) {
        frontEnd_.ClearFaults();
        frontEnd_.ClearReceived();
        frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(phrase), fault, 1);
    };
    // Setting byte 0 of the first header reply to 0x6D is reported as an unsupported feature, and
    // no data phrase follows.
    atPhrase(0, Fault::CorruptByte(0, 0x6D));
    EXPECT_EQ(read(1),
              (ProtocolFailure{"Feature not supported for this reader.", kFile, "validateCardTypeAndBitsResponse"}));
    EXPECT_EQ(Wire().size(), 1u);  // the exchange ends at the faulty header
    atPhrase(0, Fault::ShortReply(0));
    EXPECT_EQ(read(1), (ProtocolFailure{"Empty response phrase has been received from reader.", kFile,
                                        "validateCardTypeAndBitsResponse"}));
    // An empty reply at phrase 1, the card's data phrase, fails in ValidateResponse instead of in
    // the header check.
    atPhrase(1, Fault::ShortReply(0));
    EXPECT_EQ(read(1),
              (ProtocolFailure{"Empty card data response has been received from reader.", kFile, "ValidateResponse"}));
    atPhrase(0, Fault::ShortReply(10));
    EXPECT_EQ(read(1), (ProtocolFailure{"Invalid ACK data received from reader for GetCardAnalyzerData command.", kFile,
                                        "validateCardTypeAndBitsResponse"}));
    atPhrase(1, Fault::WrongStatusWord(0x6A82));
    EXPECT_EQ(read(1), (ProtocolFailure{"Invalid ACK data received from reader after GetCardAnalyzerData command.",
                                        kFile, "ValidateResponse"}));
    frontEnd_.ClearFaults();
    // A lone card with 0 bits sends no data phrase and is refused with the message below, although
    // the same kind of card passed in the three-card read.
    reader_.Model()->presentedCards = {{0x0005, 0, {}}};
    EXPECT_EQ(read(1),
              (ProtocolFailure{"Result parsing of CardAnalyzerData failed because the command did not receive a "
                               "response from the reader.",
                               kFile, "ValidateResponse"}));
}

}  // namespace
