// The phrase exchange every command runs: what goes to the transport, in which order, and what
// is kept of the replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/Command.h"
#include "featureReport/FeatureReportCommand.h"
#include "mfp24/Mfp24Command.h"
#include "serialBinary/CopyConfigurationWithSerialBinaryProtocol.h"
#include "serialBinary/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "serialBinary/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "serialBinary/GetCardDataWithSerialBinaryProtocol.h"
#include "serialBinary/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "serialBinary/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "serialBinary/GetESNWithSerialBinaryProtocol.h"
#include "serialBinary/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "serialBinary/GetLuidWithSerialBinaryProtocol.h"
#include "serialBinary/GetPartNumberWithSerialBinaryProtocol.h"
#include "serialBinary/GetQueuedIdWithSerialBinaryProtocol.h"
#include "serialBinary/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "serialBinary/GetStringWithSerialBinaryProtocol.h"
#include "serialBinary/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "serialBinary/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "serialBinary/LoadStoredDefaultsWithSerialBinaryProtocol.h"
#include "serialBinary/SerialBinaryCommand.h"
#include "serialBinary/SetActiveConfigurationWithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "serialBinary/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "serialBinary/SetLuidWithSerialBinaryProtocol.h"
#include "support/ProtocolFailure.h"
#include "support/ScriptedTransport.h"
#include "transport/TransportException.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TavTest::ScriptedTransport;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Operation = ScriptedTransport::Operation;

// A command made of given phrases; a reply is expected after each phrase marked so. Like most
// commands it stores every reply and counts it.
template <typename Base = TavProtocol::Command>
class PhraseListCommand : public Base {
public:
    // The two lists run in parallel: expectsReply[i] says whether phrase i is answered.
    PhraseListCommand(std::vector<Bytes> phrases, std::vector<bool> expectsReply)
        : phrases_(std::move(phrases)), expectsReply_(std::move(expectsReply)) {}

    // Done once as many phrases have been handed out as were given. An empty list sends nothing.
    bool HasCommandPhrase() override { return this->commandPhrasesProduced_ < static_cast<int>(phrases_.size()); }
    // at() bounds-checks the index, and the post-increment moves the counter past the phrase just
    // returned.
    Bytes NextCommandPhrase() override { return phrases_.at(this->commandPhrasesProduced_++); }
    // Looks at the phrase just produced, so it must be called only after NextCommandPhrase. Before
    // that the index is -1 and at() throws.
    bool ExpectsResponsePhrase() override { return expectsReply_.at(this->commandPhrasesProduced_ - 1); }
    // Keeps every reply as it came, with no length check, and counts it in the base class's
    // counter.
    void AddResponsePhrase(const Bytes& response) override {
        this->responsePhrases_.push_back(response);
        ++this->responsePhrasesAdded_;
    }

    // Exposes the base's stored replies so tests can see what survived a run.
    const std::vector<Bytes>& Replies() const { return this->responsePhrases_; }
    int RepliesAdded() const { return this->responsePhrasesAdded_; }

private:
    std::vector<Bytes> phrases_;
    std::vector<bool> expectsReply_;
};

// The base Command expects 8-byte replies. The receive call reuses the transmit's payload, with
// the length changed to 8, and the second phrase is itself 8 bytes long.
TEST(CommandExchangeTest, SendsEachPhraseAsFeaturePayloadAndReadsReplyOfReplyLength) {
    PhraseListCommand command({{0x8C, 0x05, 0x00}, {0x8C, 0x05, 0x01, 0, 0, 0, 0, 0}}, {true, true});
    ScriptedTransport transport;
    transport.QueueReply({1, 2, 3, 4, 5, 6, 7, 8}).QueueReply({9});

    command.Execute(transport);

    const auto& calls = transport.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].operation, Operation::Transmit);
    EXPECT_EQ(calls[0].data, (Bytes{0x8C, 0x05, 0x00}));
    EXPECT_EQ(calls[0].length, 3);
    EXPECT_EQ(calls[0].kind, TavTransport::ReportType::Feature);
    // The receive gets the same payload: the request still in it, the length now the reply's.
    EXPECT_EQ(calls[1].operation, Operation::Receive);
    EXPECT_EQ(calls[1].data, (Bytes{0x8C, 0x05, 0x00}));
    EXPECT_EQ(calls[1].length, 8);
    EXPECT_EQ(calls[1].kind, TavTransport::ReportType::Feature);
    EXPECT_EQ(calls[2].operation, Operation::Transmit);
    EXPECT_EQ(calls[2].length, 8);
    EXPECT_EQ(calls[3].operation, Operation::Receive);
    EXPECT_EQ(calls[3].length, 8);

    // Replies are kept as they came, a short one too: length checks are the command's.
    EXPECT_THAT(command.Replies(), ElementsAre(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Bytes{9}));
    // ResponsePhraseCount reports the two replies added during this run.
    EXPECT_EQ(command.ResponsePhraseCount(), 2);
}

// With no phrase expecting a reply, Execute only transmits, in order, and the command ends with no
// replies and a count of 0.
TEST(CommandExchangeTest, PhrasesWithoutReplyGoOutBackToBackAndNothingIsRead) {
    // A configuration-block write: the code, then the block, no reply to either.
    PhraseListCommand command({{0x84, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}}, {false, false});
    ScriptedTransport transport;

    command.Execute(transport);

    EXPECT_THAT(transport.TransmittedPhrases(),
                ElementsAre(Bytes{0x84, 0, 0, 0, 0, 0, 0, 0}, Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(transport.ReceiveLengths().empty());
    EXPECT_TRUE(command.Replies().empty());
    EXPECT_EQ(command.ResponsePhraseCount(), 0);
}

// A receive follows only the phrase marked true, giving the order transmit, transmit, receive,
// transmit.
TEST(CommandExchangeTest, ReadsOnlyAfterThePhrasesThatExpectAReply) {
    PhraseListCommand command({{0xA}, {0xB}, {0xC}}, {false, true, false});
    ScriptedTransport transport;
    transport.QueueReply({0xBB});

    command.Execute(transport);

    std::vector<Operation> operations;
    for (const auto& call : transport.Calls()) {
        operations.push_back(call.operation);
    }
    EXPECT_THAT(operations,
                ElementsAre(Operation::Transmit, Operation::Transmit, Operation::Receive, Operation::Transmit));
    EXPECT_THAT(command.Replies(), ElementsAre(Bytes{0xBB}));
}

// An empty phrase list makes HasCommandPhrase false at once, so the transport sees no call at all.
TEST(CommandExchangeTest, CommandWithoutPhrasesTouchesNothing) {
    PhraseListCommand command({}, {});
    ScriptedTransport transport;
    command.Execute(transport);
    EXPECT_TRUE(transport.Calls().empty());
}

// Each base class sets its own reply length: 8, except 24 for Mfp24Command. Every receive uses the
// Feature report type, the serial-binary base included.
TEST(CommandExchangeTest, ReplyLengthAskedForIsTheProtocolsReplyLength) {
    struct Case {
        const char* base;
        int expected;
        std::function<std::unique_ptr<TavProtocol::Command>()> make;
    };
    const std::vector<Bytes> phrase{{0x51}};
    const std::vector<Case> cases{
        {"Command", 8, [&] { return std::make_unique<PhraseListCommand<>>(phrase, std::vector{true}); }},
        {"FeatureReportCommand", 8,
         [&] {
             return std::make_unique<PhraseListCommand<TavProtocol::FeatureReportCommand>>(phrase, std::vector{true});
         }},
        {"Mfp24Command", 24,
         [&] { return std::make_unique<PhraseListCommand<TavProtocol::Mfp24Command>>(phrase, std::vector{true}); }},
        {"SerialBinaryCommand", 8,
         [&] {
             return std::make_unique<PhraseListCommand<TavProtocol::SerialBinaryCommand>>(phrase, std::vector{true});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        auto command = c.make();
        ScriptedTransport transport;
        command->Execute(transport);
        EXPECT_EQ(command->ResponsePhraseLength(), c.expected);
        EXPECT_THAT(transport.ReceiveLengths(), ElementsAre(c.expected));
        // The kind is checked on the last call, which is the single receive.
        EXPECT_EQ(transport.Calls().back().kind, TavTransport::ReportType::Feature);
    }
}

// The second Execute starts from a clean state: only its own reply, {2, 2}, stays, and the reply
// count is 1, not 2.
TEST(CommandExchangeTest, SecondRunKeepsOnlyItsOwnReplies) {
    PhraseListCommand command({{0x8A}}, {true});
    ScriptedTransport transport;
    transport.QueueReply({1, 1}).QueueReply({2, 2});

    command.Execute(transport);
    command.Execute(transport);

    EXPECT_THAT(command.Replies(), ElementsAre(Bytes{2, 2}));
    EXPECT_EQ(command.RepliesAdded(), 1);
    EXPECT_THAT(transport.TransmittedPhrases(), ElementsAre(Bytes{0x8A}, Bytes{0x8A}));
}

// Three phrases, each answered, give six calls. The call that fails is counted, and the replies
// read before it are kept in the command.
TEST(CommandExchangeTest, TransportFailurePassesOutAndRepliesSoFarStay) {
    struct Case {
        const char* what;
        std::size_t failingCall;
        std::size_t callsMade;
        std::size_t repliesKept;
    };
    // Calls alternate transmit, receive: 1 T, 2 R, 3 T, 4 R, 5 T.
    const Case cases[] = {
        {"first transmit", 1, 1, 0},
        {"first receive", 2, 2, 0},
        {"second transmit", 3, 3, 1},
        {"third receive", 6, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhraseListCommand command({{1}, {2}, {3}}, {true, true, true});
        ScriptedTransport transport;
        // AnswerWith echoes each request back as its reply, so every receive before the failure
        // succeeds.
        transport.AnswerWith([](const auto& payload) { return payload.data; }).FailCall(c.failingCall);

        EXPECT_THROW(command.Execute(transport), TavTransport::TransportException);
        EXPECT_EQ(transport.Calls().size(), c.callsMade);
        EXPECT_EQ(command.Replies().size(), c.repliesKept);
    }
}

// The transport can be made to throw a std::runtime_error instead of a TransportException. Execute
// must let it out with its message intact.
TEST(CommandExchangeTest, ExceptionOfAnyTypeFromTheTransportPassesUnchanged) {
    PhraseListCommand command({{1}}, {true});
    ScriptedTransport transport;
    transport.FailCall(2, std::make_exception_ptr(std::runtime_error("Unable to receive feature report.")));
    try {
        command.Execute(transport);
        // Reached only if Execute returned normally, which fails the test.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to receive feature report.");
    }
}

// A command with progress of its own, as a blob write has: it walks its data four bytes per
// phrase. Its Reset rewinds that walk too, so a second run sends the same phrases and never
// reads past the data.
class DataWalkingCommand : public TavProtocol::FeatureReportCommand {
public:
    // Data is read four bytes per phrase, so its length must be a multiple of four.
    explicit DataWalkingCommand(Bytes data) : data_(std::move(data)) {}

    // The base Reset runs first so its counters are cleared too. Without the position_ reset, a
    // second run would find HasCommandPhrase false and send nothing.
    void Reset() override {
        TavProtocol::FeatureReportCommand::Reset();
        position_ = 0;
    }
    bool HasCommandPhrase() override { return position_ < data_.size(); }
    Bytes NextCommandPhrase() override {
        // The fourth byte is the phrase's one-based number: the first phrase is {0x89, 0x90, 0, 1}
        // followed by data bytes 1 to 4.
        Bytes phrase{0x89, 0x90, 0x00, static_cast<uint8_t>(++commandPhrasesProduced_)};
        phrase.insert(phrase.end(), data_.begin() + static_cast<std::ptrdiff_t>(position_),
                      data_.begin() + static_cast<std::ptrdiff_t>(position_ + 4));
        position_ += 4;
        return phrase;
    }
    // A reply is owed while fewer replies than phrases have arrived, so each phrase is answered
    // once.
    bool ExpectsResponsePhrase() override { return responsePhrasesAdded_ < commandPhrasesProduced_; }
    void AddResponsePhrase(const Bytes& response) override {
        responsePhrases_.push_back(response);
        ++responsePhrasesAdded_;
    }

private:
    Bytes data_;
    std::size_t position_ = 0;
};

// The second run must transmit the same two phrases as the first, and the count is 2 rather than
// 4, so both the subclass's and the base's progress were rewound.
TEST(CommandExchangeTest, ResetRewindsASubclasssOwnProgressSoASecondRunRepeatsTheFirst) {
    DataWalkingCommand command({1, 2, 3, 4, 5, 6, 7, 8});
    ScriptedTransport transport;
    transport.AnswerWith([](const auto& payload) { return payload.data; });

    command.Execute(transport);
    const auto firstRun = transport.TransmittedPhrases();
    // ClearCalls drops the first run's record, so TransmittedPhrases then holds only the second
    // run.
    transport.ClearCalls();
    command.Execute(transport);

    EXPECT_THAT(firstRun, ElementsAre(Bytes{0x89, 0x90, 0, 1, 1, 2, 3, 4}, Bytes{0x89, 0x90, 0, 2, 5, 6, 7, 8}));
    EXPECT_THAT(transport.TransmittedPhrases(), ElementsAreArray(firstRun));
    EXPECT_EQ(command.ResponsePhraseCount(), 2);
}

// A caller that catches the transport's failure, or checks before running the exchange at all,
// holds fewer replies than the command asked for. Each check refuses that with its own message:
// without it the next check would read a reply that is not there, or pass the parts that came.
TEST(CommandExchangeTest, SerialChecksRefuseAnExchangeThatDidNotFinish) {
    using namespace TavProtocol;
    using TavTest::ProtocolFailure;
    // The exchange runs until the transport fails at call `failingCall` (transmits and receives
    // counted together from 1), answered with `replies`.
    const auto brokenOff = [](Command& command, std::vector<Bytes> replies, std::size_t failingCall) {
        // A fresh transport per call, so replies queued for one case never reach another.
        ScriptedTransport transport;
        for (auto& reply : replies) {
            transport.QueueReply(std::move(reply));
        }
        // Call numbers are one-based and count transmits and receives together, so 5 is the third
        // transmit and 3 the second.
        transport.FailCall(failingCall);
        // The failure must come out of Execute as a TransportException. The command then keeps
        // whatever replies came before it.
        EXPECT_THROW(command.Execute(transport), TavTransport::TransportException);
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        ProtocolFailure expected;
    };
    // One queued-id reply part, queued twice so that the failure lands on the third transmit.
    const Bytes queuedIdPart{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00};
    // Cases named "before the exchange" call the check on a new command that was never executed.
    // Each other case breaks the exchange off partway through and then calls the check.
    const Case cases[] = {
        {"copy before the exchange",
         [] {
             // Constructed with a null last argument and checked at once, without Execute, so
             // there are no replies to validate.
             CopyConfigurationWithSerialBinaryProtocol(ConfigurationLocation{1}, ConfigurationLocation{2}, 0, 0, nullptr)
                 .ValidateResponse();
         },
         {"CopyConfiguration did not get response data to validate response.",
          "CopyConfigurationWithSerialBinaryProtocol", "ValidateResponse"}},
        {"active configuration before the exchange",
         [] { GetActiveConfigurationWithSerialBinaryProtocol().ValidateResponse(); },
         {"No response received for GetActiveConfiguration command.", "GetActiveConfigurationWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"beeper volume before the exchange",
         [] { GetBeeperVolumeWithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of GetBeeperVolume before all responses were received",
          "GetBeeperVolumeWithSerialBinaryProtocol", "ValidateResponse"}},
        {"card data before the exchange",
         [] { GetCardDataWithSerialBinaryProtocol(GetCardDataSizeParameters{1}).ValidateResponse(); },
         {"Attempted to get result of GetCardData before all responses were received",
          "GetCardDataWithSerialBinaryProtocol", "ValidateResponse"}},
        {"card bit count before the exchange",
         [] { GetCardDataWithSerialBinaryProtocol(GetCardDataSizeParameters{1}).GetBitCount(); },
         {"No response has been received. Did you execute the command?", "GetCardDataWithSerialBinaryProtocol",
          "GetBitCount"}},
        {"control firmware version before the exchange",
         [] { GetControlFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType{0}).ValidateResponse(); },
         {"Attempted to get result of GetControlFirmwareVersion before all responses were received",
          "GetControlFirmwareVersionWithSerialBinaryProtocol", "ValidateResponse"}},
        {"ESN, the transport failed at the third part",
         [&] {
             GetESNWithSerialBinaryProtocol command;
             // Two replies are answered and the third transmit fails, so the check sees two of the
             // ESN's parts.
             brokenOff(command, {{0x08, '1'}, {0x08, '2'}}, 5);
             command.ValidateResponse();
         },
         {"Attempted to get result of GetESN before all responses were received", "GetESNWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"installed hardware before the exchange",
         [] { GetInstalledHardwareWithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of GetInstalledHardware before all responses were received",
          "GetInstalledHardwareWithSerialBinaryProtocol", "ValidateResponse"}},
        {"LUID before the exchange",
         [] { GetLuidWithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of GetLuid before all responses were received.", "GetLuidWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"part number, the transport failed at the third part",
         [&] {
             GetPartNumberWithSerialBinaryProtocol command;
             brokenOff(command, {{0x0C, '1'}, {0x0C, '2'}}, 5);
             command.ValidateResponse();
         },
         {"Attempted to get result of GetPartNumber before all responses were received",
          "GetPartNumberWithSerialBinaryProtocol", "ValidateResponse"}},
        {"queued id, the transport failed at the third part",
         [&] {
             GetQueuedIdWithSerialBinaryProtocol command(0);
             brokenOff(command, {queuedIdPart, queuedIdPart}, 5);
             command.ValidateResponse();
         },
         {"Attempted to get result of GetQueuedID before all responses were received",
          "GetQueuedIdWithSerialBinaryProtocol", "ValidateResponse"}},
        {"radio firmware version before the exchange",
         [] { GetRadioFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType{0}).ValidateResponse(); },
         {"Attempted to get result of GetRadioFirmwareVersion before all responses were received",
          "GetRadioFirmwareVersionWithSerialBinaryProtocol", "ValidateResponse"}},
        {"string before the exchange",
         [] { GetStringWithSerialBinaryProtocol(GetStringIndex{1}).ValidateResponse(); },
         {"No response received from the device.", "GetStringWithSerialBinaryProtocol", "ValidateResponse"}},
        {"supported cards before the exchange",
         [] { GetSupportedCardsWithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of GetSupportedCards before all responses were received",
          "GetSupportedCardsWithSerialBinaryProtocol", "ValidateResponse"}},
        {"uptime before the exchange",
         [] { GetSystemUptimeWithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of Get System Uptime before all responses were received",
          "GetSystemUptimeWithSerialBinaryProtocol", "ValidateResponse"}},
        {"uptime, the transport failed at the phrase",
         [&] {
             GetSystemUptimeWithSerialBinaryProtocol command;
             // Failing call 1 is the only transmit, so the check sees no reply at all and reports
             // an empty phrase.
             brokenOff(command, {}, 1);
             command.ValidateResponse();
         },
         {"Response phrase is empty", "GetSystemUptimeWithSerialBinaryProtocol", "ValidateResponse"}},
        {"stored defaults before the exchange",
         [] { LoadStoredDefaultsWithSerialBinaryProtocol().ValidateResponse(); },
         {"LoadStoredDefaults did not get response data to validate response.",
          "LoadStoredDefaultsWithSerialBinaryProtocol", "ValidateResponse"}},
        {"block read before the exchange",
         [] { GetConfigurationBlock1WithSerialBinaryProtocol().ValidateResponse(); },
         {"Attempted to get result of Get Configuration block 1 before all responses were received",
          "GetConfigurationBlock1WithSerialBinaryProtocol", "ValidateResponse"}},
        {"block read, the transport failed at the phrase",
         [&] {
             GetConfigurationBlock1WithSerialBinaryProtocol command;
             brokenOff(command, {}, 1);
             command.ValidateResponse();
         },
         {"Get Configuration block 1 command response was empty.", "GetConfigurationBlock1WithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"block write before the exchange",
         [] { SetConfigurationBlock1WithSerialBinaryProtocol({}).ValidateResponse(); },
         {"Attempted to get result of SetConfigurationBlock1 before all responses were received",
          "SetConfigurationBlock1WithSerialBinaryProtocol", "ValidateResponse"}},
        {"block write, the transport failed at the phrase",
         [&] {
             SetConfigurationBlock1WithSerialBinaryProtocol command({});
             brokenOff(command, {}, 1);
             command.ValidateResponse();
         },
         {"SetConfigurationBlock1 command response was empty.", "SetConfigurationBlock1WithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"selection before the exchange",
         [] { SetActiveConfigurationWithSerialBinaryProtocol(1).ValidateResponse(); },
         {"Attempted to get result of SetActiveConfiguration before all responses were received",
          "SetActiveConfigurationWithSerialBinaryProtocol", "ValidateResponse"}},
        {"selection, the transport failed at the phrase",
         [&] {
             SetActiveConfigurationWithSerialBinaryProtocol command(1);
             brokenOff(command, {}, 1);
             command.ValidateResponse();
         },
         {"SetActiveConfiguration command response was empty.", "SetActiveConfigurationWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"extended configuration write before the exchange",
         [] { SetExtendedConfigurationWithSerialBinaryProtocol({}, {}).ValidateResponse(); },
         {"No response has been received from reader after SetExtendedConfiguration command",
          "SetExtendedConfigurationWithSerialBinaryProtocol", "ValidateResponse"}},
        {"LUID write before the exchange",
         [] { SetLuidWithSerialBinaryProtocol(0x1234).ValidateResponse(); },
         {"Attempted to get result of SetLuid before all responses were received", "SetLuidWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"LUID write, header taken, the transport failed at the data",
         [&] {
             SetLuidWithSerialBinaryProtocol command(0x1234);
             // The header's reply arrives, then the second transmit fails. The check gives the
             // same message as when no reply came at all.
             brokenOff(command, {{0x06}}, 3);
             command.ValidateResponse();
         },
         {"Attempted to get result of SetLuid before all responses were received", "SetLuidWithSerialBinaryProtocol",
          "ValidateResponse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CatchProtocolFailure runs the case and returns what its failure reported. It must equal
        // the expected message, class and function.
        EXPECT_EQ(TavTest::CatchProtocolFailure(c.run), c.expected);
    }
}

}  // namespace
