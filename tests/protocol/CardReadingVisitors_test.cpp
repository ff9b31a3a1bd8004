/*
 * Checks the card-reading commands end to end, from the facade call down to the bytes a reader
 * receives, for the feature-report, serial-binary and MFP24 protocols. Each test opens a facade
 * over either a probe transport, which records what was transmitted, or a simulated reader behind
 * a protocol front end, which records the phrases it received. The results are judged on three
 * things: the exception fields of the returned ProtocolCommandResult, the phrases that reached the
 * reader, and the values written back into the caller's arguments. The fixtures load the reader's
 * model with cards, queued ids and analyzer data before the facade runs a command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tavelin/ElvarinException.h"
#include "core/Protocol.h"
#include "facade/ProtocolFacade.h"
#include "featureReport/FeatureReportProtocol.h"
#include "records/CardAnalyzerData.h"
#include "records/CardReadPayload.h"
#include "records/QueuedIdFlagParameters.h"
#include "records/QueuedIdInformation.h"
#include "serialBinary/SerialBinaryProtocol.h"
#include "sim/CommandTables.h"
#include "sim/FeatureReportFrontEnd.h"
#include "sim/QueuedCardIds.h"
#include "sim/SerialBinaryFrontEnd.h"
#include "sim/SimulatedReader.h"
#include "support/FacadeTestTransport.h"
#include "support/SimulatedFacade.h"
#include "support/Wire.h"
#include "visitors/GetCardAnalyzerDataVisitor.h"
#include "visitors/GetCardBitCountVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetCardReadPayloadVisitor.h"
#include "visitors/SetCardAnalyzerControlVisitor.h"

namespace {

using TavProtocol::CardAnalyzerControlParameter;
using TavProtocol::GetCardDataSizeParameters;
using TavProtocol::ProtocolFacade;
using Bytes = std::vector<uint8_t>;
using TavTest::Phrase;
using TavTest::ProbeDefinition;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Pairs the visitor name that a refusal is expected to report as its File with a call that runs
// one facade operation and returns its result.
struct Operation {
    const char* visitor;
    // Takes the facade by const reference, so one table can be run against any open instance.
    std::function<ProtocolCommandResult(const ProtocolFacade&)> run;
};

// Every card-reading operation, with arguments its own check would refuse where it has any: a
// protocol that lacks the command refuses before the arguments are looked at.
const std::vector<Operation>& CardOperationsWithBadArguments() {
    // A function-local static, so the table is built on first use and shared by every test that
    // asks for it.
    static const std::vector<Operation> operations = {
        {"GetCardDataVisitor",
         [](const ProtocolFacade& facade) {
             // The buffer is left unfilled because the size argument 0 is meant to be refused
             // before anything is written into it.
             unsigned char buffer[32];
             return facade.GetCardData(static_cast<GetCardDataSizeParameters>(0), buffer, sizeof buffer);
         }},
        {"GetCardBitCountVisitor",
         [](const ProtocolFacade& facade) {
             unsigned char bitCount = 0;
             return facade.GetCardBitCount(bitCount);
         }},
        {"GetCardReadPayloadVisitor",
         [](const ProtocolFacade& facade) {
             TavProtocol::CardReadPayload payload{};
             // Size 3 lies just past the accepted range of 1 to 2.
             return facade.GetCardReadPayload(static_cast<GetCardDataSizeParameters>(3), payload);
         }},
        {"GetQueuedIdVisitor",
         [](const ProtocolFacade& facade) {
             TavProtocol::QueuedIdInformation queued{};
             // An empty flag list is passed. On MFP24 the refusal comes first, so no flag value is
             // ever checked.
             return facade.GetQueuedId({}, queued);
         }},
        {"GetCardAnalyzerStatusVisitor",
         [](const ProtocolFacade& facade) {
             TavProtocol::CardAnalyzerStatus status = 0;
             return facade.GetCardAnalyzerStatus(status);
         }},
        {"SetCardAnalyzerControlVisitor",
         [](const ProtocolFacade& facade) {
             // Control value 3 is the first one past the accepted 0 to 2.
             return facade.SetCardAnalyzerControl(static_cast<CardAnalyzerControlParameter>(3));
         }},
        {"GetCardAnalyzerDataVisitor",
         [](const ProtocolFacade& facade) {
             std::vector<TavProtocol::CardAnalyzerData> records;
             // A card count of 0 is refused by the analyzer-data check on the protocols that run
             // it.
             return facade.GetCardAnalyzerData(records, 0);
         }},
    };
    return operations;
}

// ProbeDefinition(2) selects the MFP24 protocol. Every operation in the table must fail inside its
// visitor's Visit with the same not-supported message, which proves that the protocol's refusal
// comes before each visitor's argument check.
TEST(CardReadingVisitorTest, AnMfp24ReaderRefusesEveryCardCommandButSupportedCardsBeforeAnyCheck) {
    const TavTest::ScopedProbeTransports transports;
    // CreateInstance returns 0 on failure, which the assertion catches before GetInstance is
    // dereferenced.
    const TavProtocol::ProtocolHandle handle = ProtocolFacade::CreateInstance(ProbeDefinition(2), 0, nullptr);
    ASSERT_NE(handle, 0U);
    const ProtocolFacade& facade = *ProtocolFacade::GetInstance(handle);
    for (const Operation& operation : CardOperationsWithBadArguments()) {
        SCOPED_TRACE(operation.visitor);
        const ProtocolCommandResult result = operation.run(facade);
        EXPECT_TRUE(result.HasException);
        EXPECT_STREQ(result.Message, "This command is not yet supported with the MFP24 Protocol");
        EXPECT_STREQ(result.ExceptionType, "ElvarinException");
        // File carries the visitor's name, so each refusal is traced to the visitor that raised it
        // and not to the facade.
        EXPECT_STREQ(result.File, operation.visitor);
        EXPECT_STREQ(result.Function, "Visit");
    }
    ProtocolFacade::DestroyInstance(handle);
    // Checked after DestroyInstance, so the empty list covers every refused command run in the
    // loop above.
    EXPECT_TRUE(transports.probe().transmitted.empty());
}

// Adds the message each visitor's ValidateArguments is expected to give to the name and call used
// in Operation.
struct ArgumentCase {
    const char* visitor;
    const char* message;
    std::function<ProtocolCommandResult(const ProtocolFacade&)> run;
};

// GetSupportedCards is the card command MFP24 does run. The list must come back whole even though
// it takes more than one request.
TEST(CardReadingVisitorTest, AnMfp24ReaderListsItsSupportedCardsPageByPage) {
    TavSim::SimulatedReader reader;
    // Six codes: more than the five of one page.
    reader.Model()->supportedCardTypes = {0x0001, 0x0002, 0x0107, 0x0302, 0x0401, 0x0A05};
    // This front end is built with the MFP24 command table rather than the default, which the
    // feature-report fixture below uses.
    TavSim::FeatureReportFrontEnd frontEnd(reader, TavSim::Mfp24Commands());
    const TavTest::SimulatedFacade facade(frontEnd, 2);
    ASSERT_TRUE(facade.IsOpen());

    // Starts from a stale entry, 9, so the assertion shows that the list is replaced rather than
    // appended to.
    std::vector<unsigned short> cardTypes = {9};
    const ProtocolCommandResult result = facade->GetSupportedCards(cardTypes);
    ASSERT_FALSE(result.HasException) << result.Message;
    EXPECT_THAT(cardTypes, ElementsAre(0x0001, 0x0002, 0x0107, 0x0302, 0x0401, 0x0A05));
    const std::vector<Bytes> phrases = frontEnd.ReceivedBytes();
    // Two phrases for six codes: one per page of five.
    ASSERT_EQ(phrases.size(), 2U);
    // The second request must start with these five characters. Only the first five bytes are
    // compared, so any bytes after them are left unchecked.
    EXPECT_EQ(std::string(phrases[1].begin(), phrases[1].begin() + 5), "QCT01");
}

// Runs each refused case on protocol 1, feature report, and protocol 3, serial binary, with a
// fresh instance per protocol. Each case must fail in ValidateArguments under its visitor's name,
// and the probe must show no transmission.
TEST(CardReadingVisitorTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    const std::vector<ArgumentCase> cases = {
        {"GetCardDataVisitor", "Size parameter must be between 0x01 and 0x02",
         [](const ProtocolFacade& facade) {
             unsigned char buffer[32];
             return facade.GetCardData(static_cast<GetCardDataSizeParameters>(0), buffer, sizeof buffer);
         }},
        {"GetCardReadPayloadVisitor", "Size parameter must be between 0x01 and 0x02",
         [](const ProtocolFacade& facade) {
             TavProtocol::CardReadPayload payload{};
             return facade.GetCardReadPayload(static_cast<GetCardDataSizeParameters>(3), payload);
         }},
        {"GetCardReadPayloadVisitor", "Size parameter must be between 0x01 and 0x02",
         [](const ProtocolFacade& facade) {
             TavProtocol::CardReadPayload payload{};
             return facade.GetCardReadPayload(static_cast<GetCardDataSizeParameters>(0xFF), payload);
         }},
        {"SetCardAnalyzerControlVisitor", "Control command value is out of range",
         [](const ProtocolFacade& facade) {
             return facade.SetCardAnalyzerControl(static_cast<CardAnalyzerControlParameter>(3));
         }},
        {"GetCardAnalyzerDataVisitor", "Invalid card count specified",
         [](const ProtocolFacade& facade) {
             // Two records are supplied but the count asked for is 0. The count alone decides the
             // refusal, whatever the vector's size.
             std::vector<TavProtocol::CardAnalyzerData> records(2);
             return facade.GetCardAnalyzerData(records, 0);
         }},
    };
    // The literals are converted to uint8_t to match what ProbeDefinition is given elsewhere.
    for (const uint8_t protocolType : {1, 3}) {
        const TavTest::ScopedProbeTransports transports;
        const TavProtocol::ProtocolHandle handle = ProtocolFacade::CreateInstance(ProbeDefinition(protocolType), 0, nullptr);
        ASSERT_NE(handle, 0U);
        for (const ArgumentCase& check : cases) {
            SCOPED_TRACE(std::string(check.visitor) + " on protocol " + std::to_string(protocolType));
            // GetInstance is looked up per case, so every call goes through the handle's current
            // registration.
            const ProtocolCommandResult result = check.run(*ProtocolFacade::GetInstance(handle));
            EXPECT_TRUE(result.HasException);
            EXPECT_STREQ(result.Message, check.message);
            EXPECT_STREQ(result.File, check.visitor);
            // ValidateArguments as the Function separates an argument refusal from the MFP24
            // refusal, which is raised in Visit.
            EXPECT_STREQ(result.Function, "ValidateArguments");
        }
        ProtocolFacade::DestroyInstance(handle);
        // Each protocol gets its own ScopedProbeTransports, so this empty check covers only that
        // protocol's cases.
        EXPECT_TRUE(transports.probe().transmitted.empty());
    }
}

// Each argument check at both ends of its range: the first value refused on either side is
// refused with the check's own message before anything is sent, the last one accepted goes on to
// the reader.
TEST(CardReadingVisitorTest, ArgumentChecksHoldAtBothEndsOfTheirRange) {
    using Visitor = std::unique_ptr<TavProtocol::CommandVisitor>;
    // Builds the size enum from a plain int, so a range case can also use values that are not
    // named members such as 0 and 3.
    const auto size = [](int value) { return static_cast<GetCardDataSizeParameters>(value); };
    struct RangeCase {
        const char* visitor;
        const char* message;
        // Builds a fresh visitor for the value under test, since each Accept gets its own visitor
        // and transport.
        std::function<Visitor(int)> make;
        std::vector<int> refused;
        std::vector<int> accepted;
    };
    const std::vector<RangeCase> cases = {
        {"GetCardDataVisitor",
         "Size parameter must be between 0x01 and 0x02",
         [&](int value) { return std::make_unique<TavProtocol::GetCardDataVisitor>(size(value)); },
         {0, 3},
         {1, 2}},
        {"GetCardBitCountVisitor",
         "Size parameter must be between 0x01 and 0x02",
         [&](int value) { return std::make_unique<TavProtocol::GetCardBitCountVisitor>(size(value)); },
         {0, 3},
         {1, 2}},
        {"GetCardReadPayloadVisitor",
         "Size parameter must be between 0x01 and 0x02",
         [&](int value) { return std::make_unique<TavProtocol::GetCardReadPayloadVisitor>(size(value)); },
         {0, 3},
         {1, 2}},
        {"SetCardAnalyzerControlVisitor",
         "Control command value is out of range",
         [](int value) {
             // For this visitor, 3 is refused and 0 and 2 both pass, so the accepted range is 0
             // through 2.
             return std::make_unique<TavProtocol::SetCardAnalyzerControlVisitor>(
                 static_cast<CardAnalyzerControlParameter>(value));
         },
         {3},
         {0, 2}},
        {"GetCardAnalyzerDataVisitor",
         "Invalid card count specified",
         [](int value) { return std::make_unique<TavProtocol::GetCardAnalyzerDataVisitor>(value); },
         {-1, 0},
         {1}},
    };
    // The protocols are used directly, without the facade, so the exception a visitor throws is
    // caught here as it was raised.
    TavProtocol::FeatureReportProtocol featureReport;
    TavProtocol::SerialBinaryProtocol serialBinary;
    for (TavProtocol::Protocol* protocol :
         std::initializer_list<TavProtocol::Protocol*>{&featureReport, &serialBinary}) {
        // Maps each protocol object to the type number ProbeDefinition expects: 1 for feature
        // report, 3 for serial binary.
        const uint8_t protocolType = protocol == &featureReport ? 1 : 3;
        for (const RangeCase& check : cases) {
            for (const bool refused : {true, false}) {
                // The refused values run first, then the accepted ones. For example, the size
                // visitors try 0 and 3 as refused, then 1 and 2 as accepted.
                for (const int value : refused ? check.refused : check.accepted) {
                    SCOPED_TRACE(std::string(check.visitor) + "(" + std::to_string(value) + ") on protocol " +
                                 std::to_string(protocolType));
                    // A new probe for every value, so `transmitted` holds only this one Accept's
                    // traffic.
                    const auto probe = std::make_shared<TavTest::TransportProbe>();
                    TavTest::ProbeTransport transport(ProbeDefinition(protocolType), probe);
                    const Visitor visitor = check.make(value);
                    std::string function;
                    std::string message;
                    try {
                        // Only ElvarinException is caught. Any other exception type leaves the
                        // test as a failure.
                        protocol->Accept(*visitor, transport);
                    } catch (const ElvarinException& error) {
                        function = error.Function();
                        message = error.Message();
                    }
                    // For a refused value, both the message and the function must match, and
                    // nothing may have been transmitted.
                    if (refused) {
                        EXPECT_EQ(message, check.message);
                        EXPECT_EQ(function, "ValidateArguments");
                        EXPECT_TRUE(probe->transmitted.empty());
                    } else {
                        // The probe's replies may fail a later check, never the argument check.
                        EXPECT_NE(function, "ValidateArguments") << message;
                        EXPECT_FALSE(probe->transmitted.empty());
                    }
                }
            }
        }
    }
}

// A null buffer is refused by the facade before any visitor runs. File and Function then name
// ProtocolFacade::GetCardData, and the type is InvalidArgument rather than ElvarinException.
TEST(CardReadingVisitorTest, ANullCardBufferIsAnInvalidArgument) {
    const TavTest::ScopedProbeTransports transports;
    const TavProtocol::ProtocolHandle handle = ProtocolFacade::CreateInstance(ProbeDefinition(1), 0, nullptr);
    ASSERT_NE(handle, 0U);
    const ProtocolCommandResult result =
        ProtocolFacade::GetInstance(handle)->GetCardData(GetCardDataSizeParameters::Long, nullptr, 32);
    ProtocolFacade::DestroyInstance(handle);
    EXPECT_TRUE(result.HasException);
    EXPECT_STREQ(result.ExceptionType, "InvalidArgument");
    EXPECT_STREQ(result.Message, "buffer pointer cannot be null");
    EXPECT_STREQ(result.File, "ProtocolFacade");
    EXPECT_STREQ(result.Function, "GetCardData");
    EXPECT_TRUE(transports.probe().transmitted.empty());
}

// Yields count bytes counting up from 0x11: CardBytes(3) is {0x11, 0x12, 0x13}. The cast wraps
// past 0xFF, so index 0xEF gives 0x00.
Bytes CardBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(0x11 + i);
    }
    return bytes;
}

Bytes Padded(Bytes bytes, std::size_t size) {
    // resize pads with zeros up to size and would cut a longer vector down. For example,
    // Padded({0x11, 0x12}, 4) gives {0x11, 0x12, 0, 0}.
    bytes.resize(size, 0);
    return bytes;
}

// Runs the facade as protocol 1 over a feature-report front end, with one 200-bit card of type
// 0x0107 already presented.
class FeatureReportCardReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 200-bit card: 25 bytes, more than one phrase holds and less than four.
        reader_.Model()->presentedCards.push_back({0x0107, 200, CardBytes(25)});
        // Fails SetUp, and with it the test, if the facade could not open over the front end.
        ASSERT_TRUE(facade_.IsOpen());
    }

    // Members are constructed in declaration order: the reader, then the front end that refers to
    // it, then the facade that refers to the front end. Reordering them would hand an unbuilt
    // object to its user.
    TavSim::SimulatedReader reader_;
    TavSim::FeatureReportFrontEnd frontEnd_{reader_};
    TavTest::SimulatedFacade facade_{frontEnd_, 1};
};

// The bit count is asked for again after the bytes: the same count says the card stayed.
TEST_F(FeatureReportCardReadingTest, ACardReadIsTheBitCountThenTheCardBytesThenTheBitCountAgain) {
    // Each case is one size, the exact phrases the reader must receive, and how many card bytes
    // must land in the payload.
    struct ReadCase {
        GetCardDataSizeParameters size;
        std::vector<Bytes> phrases;
        std::size_t cardBytes;
    };
    // Short sends a single data phrase and keeps 8 bytes. Long sends four indexed data phrases, 0
    // to 3, and keeps all 25 bytes.
    const ReadCase cases[] = {
        {GetCardDataSizeParameters::Short, {Phrase({0x8E}), Phrase({0x8F}), Phrase({0x8E})}, 8},
        {GetCardDataSizeParameters::Long,
         {Phrase({0x8E}), Phrase({0x8D, 0}), Phrase({0x8D, 1}), Phrase({0x8D, 2}), Phrase({0x8D, 3}),
          Phrase({0x8E})},
         25},
    };
    for (const ReadCase& read : cases) {
        SCOPED_TRACE(static_cast<int>(read.size));
        frontEnd_.ClearReceived();
        TavProtocol::CardReadPayload payload;
        // Filling with 0x77 makes any byte the read fails to write stand out against the expected
        // zero padding.
        std::memset(&payload, 0x77, sizeof payload);
        ASSERT_FALSE(facade_->GetCardReadPayload(read.size, payload).HasException);
        // ClearReceived at the top of each pass keeps the earlier size's phrases out of this
        // comparison.
        EXPECT_EQ(frontEnd_.ReceivedBytes(), read.phrases);
        EXPECT_EQ(payload.BitCount, 200);
        // All 32 bytes are compared. Past the card's bytes, the payload must be zero rather than
        // the 0x77 fill.
        EXPECT_EQ(Bytes(payload.CardData, payload.CardData + 32), Padded(CardBytes(read.cardBytes), 32));
    }
}

// A poll of an empty reader is the common read: it costs no phrase beyond the count and the bytes.
TEST_F(FeatureReportCardReadingTest, AnEmptyReadIsTheBitCountThenTheCardBytesOnly) {
    // With no card presented, the bit count comes back 0, and the closing bit-count phrase seen in
    // the test above must not be sent.
    reader_.Model()->presentedCards.clear();
    const std::pair<GetCardDataSizeParameters, std::vector<Bytes>> cases[] = {
        {GetCardDataSizeParameters::Short, {Phrase({0x8E}), Phrase({0x8F})}},
        {GetCardDataSizeParameters::Long,
         {Phrase({0x8E}), Phrase({0x8D, 0}), Phrase({0x8D, 1}), Phrase({0x8D, 2}), Phrase({0x8D, 3})}},
    };
    for (const auto& [size, phrases] : cases) {
        SCOPED_TRACE(static_cast<int>(size));
        frontEnd_.ClearReceived();
        TavProtocol::CardReadPayload payload;
        std::memset(&payload, 0x77, sizeof payload);
        ASSERT_FALSE(facade_->GetCardReadPayload(size, payload).HasException);
        EXPECT_EQ(frontEnd_.ReceivedBytes(), phrases);
        // Both the count and all 32 data bytes are overwritten with zeros, not left at 0x77.
        EXPECT_EQ(payload.BitCount, 0);
        EXPECT_EQ(Bytes(payload.CardData, payload.CardData + 32), Bytes(32, 0));
    }
}

// With feature report, GetCardBitCount sends only the count phrase and GetCardData only the data
// phrase. The full payload read is the only one that adds the repeat count.
TEST_F(FeatureReportCardReadingTest, TheHalvesOfACardReadEachSendOnlyTheirOwnPhrases) {
    unsigned char bitCount = 0;
    ASSERT_FALSE(facade_->GetCardBitCount(bitCount).HasException);
    EXPECT_EQ(bitCount, 200);
    EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAre(Phrase({0x8E})));

    frontEnd_.ClearReceived();
    unsigned char buffer[32];
    // The Short size keeps 8 of the card's 25 bytes, with the rest of the 32-byte buffer zeroed.
    ASSERT_FALSE(facade_->GetCardData(GetCardDataSizeParameters::Short, buffer, sizeof buffer).HasException);
    EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAre(Phrase({0x8F})));
    EXPECT_EQ(Bytes(buffer, buffer + 32), Padded(CardBytes(8), 32));
}

// 32 bytes is the smallest buffer taken. A 31-byte buffer is refused by the facade, with neither
// the buffer nor the reader touched.
TEST_F(FeatureReportCardReadingTest, CardBytesNeedABufferOfThirtyTwoBytes) {
    Bytes buffer(32, 0xEE);
    ASSERT_FALSE(facade_->GetCardData(GetCardDataSizeParameters::Long, buffer.data(), buffer.size()).HasException);
    EXPECT_EQ(buffer, Padded(CardBytes(25), 32));

    frontEnd_.ClearReceived();
    Bytes small(31, 0xEE);
    const ProtocolCommandResult result =
        facade_->GetCardData(GetCardDataSizeParameters::Long, small.data(), small.size());
    EXPECT_TRUE(result.HasException);
    EXPECT_STREQ(result.Message,
                 "Input buffer is too small to hold the result. This command requires at least 32 bytes.");
    EXPECT_STREQ(result.File, "ProtocolFacade");
    // The exact Line value is part of the expected result, so moving the check inside the facade
    // changes what this assertion sees.
    EXPECT_EQ(result.Line, 1141);
    EXPECT_STREQ(result.Function, "operator()");
    // The refused buffer keeps its 0xEE fill, so no partial copy took place.
    EXPECT_EQ(small, Bytes(31, 0xEE));
    EXPECT_TRUE(frontEnd_.ReceivedBytes().empty()) << "a buffer that cannot take the card must not spend its read";
    unsigned char bitCount = 0;
    ASSERT_FALSE(facade_->GetCardBitCount(bitCount).HasException);
    EXPECT_EQ(bitCount, 200) << "the card is still there to read";
}

// A queued id is read over five phrases, indexes 0 to 4. The caller's flag byte, 0x5A here,
// travels only in the last one.
TEST_F(FeatureReportCardReadingTest, QueuedIdCarriesTheFlagsInItsLastPhrase) {
    {
        // The braces end `model` right after the queue is set, before the facade runs its command.
        auto model = reader_.Model();
        model->queuedIds = {TavSim::MakeQueuedCardId(CardBytes(32), {0xDE, 0xAD, 0xBE, 0xEF}, 0x42)};
    }
    TavProtocol::QueuedIdInformation queued{};
    ASSERT_FALSE(facade_->GetQueuedId({0x5A}, queued).HasException);
    EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAre(Phrase({0x8C, 2, 0}), Phrase({0x8C, 2, 1}), Phrase({0x8C, 2, 2}),
                                                       Phrase({0x8C, 2, 3}), Phrase({0x8C, 2, 4, 0x5A})));
    EXPECT_EQ(Bytes(queued.Data, queued.Data + 32), CardBytes(32));
    // LastByte must match the value the queued id was built with, 0x42.
    EXPECT_EQ(queued.LastByte, 0x42);
}

// Status, control and data each take their own command. The data read is checked for asking only
// for the cards requested.
TEST_F(FeatureReportCardReadingTest, CardAnalyzerStatusControlAndData) {
    {
        auto model = reader_.Model();
        model->cardAnalyzerStatus = 0x1234;
        model->analyzerCards = {{0x0107, 26, CardBytes(4)}, {0x0001, 16, CardBytes(2)}};
    }
    TavProtocol::CardAnalyzerStatus status = 0;
    ASSERT_FALSE(facade_->GetCardAnalyzerStatus(status).HasException);
    EXPECT_EQ(status, 0x1234);

    // The control value 2 must reach the reader's model unchanged.
    ASSERT_FALSE(facade_->SetCardAnalyzerControl(static_cast<CardAnalyzerControlParameter>(2)).HasException);
    EXPECT_EQ(reader_.Model()->cardAnalyzerControl, 2);

    frontEnd_.ClearReceived();
    // Five stale records go in with a count of 1. Exactly one record comes back, the first
    // analyzer card, and the vector is resized to fit.
    std::vector<TavProtocol::CardAnalyzerData> records(5);
    ASSERT_FALSE(facade_->GetCardAnalyzerData(records, 1).HasException);
    ASSERT_EQ(records.size(), 1U) << "the records replace the caller's";
    EXPECT_EQ(records[0].CardType, 0x0107);
    EXPECT_EQ(records[0].BitCount, 26);
    // Byte 2 of every phrase must be 0, so no phrase asked for the second analyzer card. Each
    // phrase is assumed to be at least three bytes long.
    for (const Bytes& phrase : frontEnd_.ReceivedBytes()) {
        EXPECT_EQ(phrase[2], 0) << "only card 0 is asked for";
    }
}

// Five stale entries shrink to the reader's three codes, in the reader's order.
TEST_F(FeatureReportCardReadingTest, SupportedCardsReplaceTheCallersList) {
    reader_.Model()->supportedCardTypes = {0x0001, 0x0107, 0x0302};
    std::vector<unsigned short> cardTypes = {9, 9, 9, 9, 9};
    ASSERT_FALSE(facade_->GetSupportedCards(cardTypes).HasException);
    EXPECT_THAT(cardTypes, ElementsAre(0x0001, 0x0107, 0x0302));
}

TEST_F(FeatureReportCardReadingTest, AFailedReadLeavesTheCallersValuesAlone) {
    // After Disconnect, both reads fail. The caller's payload and list must keep the values they
    // had before the call.
    reader_.Disconnect();
    TavProtocol::CardReadPayload payload;
    std::memset(&payload, 0x77, sizeof payload);
    std::vector<unsigned short> cardTypes = {9};
    EXPECT_TRUE(facade_->GetCardReadPayload(GetCardDataSizeParameters::Long, payload).HasException);
    EXPECT_TRUE(facade_->GetSupportedCards(cardTypes).HasException);
    // The bit count is still the 0x77 fill pattern, so nothing was copied from the failed read.
    EXPECT_EQ(payload.BitCount, 0x77);
    EXPECT_THAT(cardTypes, ElementsAre(9));
}

// Runs the facade as protocol 3 over a serial-binary front end. Unlike the feature-report fixture,
// it starts with no card. Tests call PresentCard when they need one.
class SerialBinaryCardReadingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(facade_.IsOpen()); }
    // The same 200-bit card as in the feature-report fixture, so both protocols are checked
    // against identical card bytes.
    void PresentCard() { reader_.Model()->presentedCards.push_back({0x0107, 200, CardBytes(25)}); }

    TavSim::SimulatedReader reader_;
    TavSim::SerialBinaryFrontEnd frontEnd_{reader_};
    TavTest::SimulatedFacade facade_{frontEnd_, 3};
};

// Each size sends one five-byte request that differs only in its last byte. The one reply fills
// both the bit count and the data.
TEST_F(SerialBinaryCardReadingTest, ACardReadTakesBitCountAndBytesFromOneReply) {
    PresentCard();
    struct ReadCase {
        GetCardDataSizeParameters size;
        Bytes request;
        std::size_t cardBytes;
    };
    // The Short request ends in 0x0C and the Long one in 0x24. The kept byte counts are 8 and 25,
    // as with feature report.
    const ReadCase cases[] = {
        {GetCardDataSizeParameters::Short, {0xFA, 0x00, 0x00, 0x00, 0x0C}, 8},
        {GetCardDataSizeParameters::Long, {0xFA, 0x00, 0x00, 0x00, 0x24}, 25},
    };
    for (const ReadCase& read : cases) {
        SCOPED_TRACE(static_cast<int>(read.size));
        frontEnd_.ClearReceived();
        TavProtocol::CardReadPayload payload;
        std::memset(&payload, 0x77, sizeof payload);
        const ProtocolCommandResult result = facade_->GetCardReadPayload(read.size, payload);
        ASSERT_FALSE(result.HasException) << result.Message;
        EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAre(read.request));
        EXPECT_EQ(payload.BitCount, 200);
        EXPECT_EQ(Bytes(payload.CardData, payload.CardData + 32), Padded(CardBytes(read.cardBytes), 32));
    }
}

TEST_F(SerialBinaryCardReadingTest, EachHalfRunsTheWholeReadAndKeepsItsOwnPart) {
    PresentCard();
    unsigned char bitCount = 0;
    ASSERT_FALSE(facade_->GetCardBitCount(bitCount).HasException);
    EXPECT_EQ(bitCount, 200);
    Bytes buffer(32, 0xEE);
    // GetCardBitCount sends the Short request and GetCardData the Long one. Each runs a full read
    // and keeps only its own part, so two requests appear in total.
    ASSERT_FALSE(facade_->GetCardData(GetCardDataSizeParameters::Long, buffer.data(), buffer.size()).HasException);
    EXPECT_EQ(buffer, Padded(CardBytes(25), 32));
    EXPECT_THAT(frontEnd_.ReceivedBytes(),
                ElementsAre(Bytes{0xFA, 0x00, 0x00, 0x00, 0x0C}, Bytes{0xFA, 0x00, 0x00, 0x00, 0x24}));
}

// The reader answers "no card" with the status word 6A 82, padded to the read's length or alone;
// either is an empty read, not a failure.
TEST_F(SerialBinaryCardReadingTest, NoCardIsAnEmptyReadNotAFailure) {
    // The reply is tried in both of the reader's no-card forms, full length and status word alone.
    // The model flag persists, so the second pass sees the bare form.
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "6A 82 alone" : "6A 82 at the end of a full-length reply");
        // Every read in this pass must come back empty without an exception, including each half
        // read on its own.
        reader_.Model()->noCardAsBareStatusWord = bare;
        TavProtocol::CardReadPayload payload;
        std::memset(&payload, 0x77, sizeof payload);
        const ProtocolCommandResult result = facade_->GetCardReadPayload(GetCardDataSizeParameters::Long, payload);
        ASSERT_FALSE(result.HasException) << result.Message;
        EXPECT_EQ(payload.BitCount, 0);
        EXPECT_EQ(Bytes(payload.CardData, payload.CardData + 32), Bytes(32, 0));

        // Starts at 0x77 so that the expected 0 proves the count was written, not left over.
        unsigned char bitCount = 0x77;
        EXPECT_FALSE(facade_->GetCardBitCount(bitCount).HasException);
        EXPECT_EQ(bitCount, 0);
        Bytes buffer(32, 0xEE);
        EXPECT_FALSE(facade_->GetCardData(GetCardDataSizeParameters::Short, buffer.data(), buffer.size()).HasException);
        EXPECT_EQ(buffer, Bytes(32, 0));
    }
}

// Runs the remaining serial-binary commands in turn on one reader. The assertions on the last
// request check the exact bytes each command sends.
TEST_F(SerialBinaryCardReadingTest, QueuedIdAnalyzerAndSupportedCards) {
    PresentCard();
    {
        auto model = reader_.Model();
        model->cardAnalyzerStatus = 0x0102;
        model->supportedCardTypes = {0x0001, 0x0107};
        // The queued id is built from 25 card bytes, so only the first 25 bytes of Data are
        // compared.
        model->queuedIds = {TavSim::MakeQueuedCardId(CardBytes(25))};
    }
    TavProtocol::QueuedIdInformation queued{};
    // A single flag byte, 0x03, is given. It must appear as the last byte of the final request.
    ProtocolCommandResult result = facade_->GetQueuedId({0x03}, queued);
    ASSERT_FALSE(result.HasException) << result.Message;
    EXPECT_EQ(Bytes(queued.Data, queued.Data + 25), CardBytes(25));
    // back() is the last request the front end received. The earlier requests of this read are not
    // checked here.
    EXPECT_EQ(frontEnd_.ReceivedBytes().back(), (Bytes{0xFA, 0x0C, 0x02, 0x04, 0x03}));

    TavProtocol::CardAnalyzerStatus status = 0;
    result = facade_->GetCardAnalyzerStatus(status);
    ASSERT_FALSE(result.HasException) << result.Message;
    EXPECT_EQ(status, 0x0102);

    result = facade_->SetCardAnalyzerControl(static_cast<CardAnalyzerControlParameter>(2));
    ASSERT_FALSE(result.HasException) << result.Message;
    EXPECT_EQ(frontEnd_.ReceivedBytes().back(), (Bytes{0xFA, 0x0C, 0x88, 0x02, 0x00}));

    // Three stale records go in with a count of 1, and exactly one record comes back.
    std::vector<TavProtocol::CardAnalyzerData> records(3);
    result = facade_->GetCardAnalyzerData(records, 1);
    ASSERT_FALSE(result.HasException) << result.Message;
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].CardType, 0x0107);
    // No analyzer cards are set on this model. The record returned carries the presented card's
    // type and its 200 bits.
    EXPECT_EQ(records[0].BitCount, 200);

    // Two stale entries are replaced by the reader's two codes.
    std::vector<unsigned short> cardTypes = {9, 9};
    result = facade_->GetSupportedCards(cardTypes);
    ASSERT_FALSE(result.HasException) << result.Message;
    EXPECT_THAT(cardTypes, ElementsAre(0x0001, 0x0107));
}

}  // namespace
