// The BLE blob read and write against the simulated reader's BLE sessions: the phrases of every
// phase, the waits, the retries of transient return codes, polling with its time-out and the read
// poll's storm recovery. Waits are recorded, never slept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ProtocolException.h"
#include "featureReport/GetBleBlobWithFeatureReportProtocol.h"
#include "featureReport/SetBleBlobWithFeatureReportProtocol.h"
#include "sim/FeatureReportFrontEnd.h"
#include "support/InProcessTransport.h"
#include "support/RecordingTimeDelay.h"
#include "support/ScriptedTransport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TavCommon::BleDataType;
using TavSim::BlePhase;
using TavSim::Fault;
using TavSim::FaultTrigger;
using TavTest::RecordedWait;
using testing::ElementsAreArray;

// Bytes step by 7 from the seed, wrapping past 255, so neighbouring pieces and blocks differ. Seed
// 0x30 gives 30 37 3E 45, the firstPiece used below.
Bytes Pattern(std::size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// The phrases of the wire table, written out for the expectations.
Bytes ReadSetup(uint8_t block) { return {0x89, 0x10, 0, 0, 0x10, 0x01, 0, block}; }
// The read poll is the setup with the block's top bit set: block 0x10 polls as 0x90.
Bytes ReadPoll(uint8_t block) { return {0x89, 0x10, 0, 0, 0x10, 0x01, 0, static_cast<uint8_t>(block | 0x80)}; }
// Data indexes run from 1 to 32, each reply carrying 4 of a block's 128 bytes.
Bytes ReadData(int index) { return {0x89, 0x10, 0, static_cast<uint8_t>(index), 0, 0, 0, 0}; }
// The write configuration phrase carries the block's byte count and its number. Start store and
// store poll use index 0xFF, and the poll again sets the block's top bit.
Bytes WriteConfiguration(uint8_t length, uint8_t block) { return {0x89, 0x90, 0, 0, 0x11, 0x01, length, block}; }
Bytes StartStore(uint8_t block) { return {0x89, 0x90, 0, 0xFF, 0, 0, 0, block}; }
Bytes StorePoll(uint8_t block) { return {0x89, 0x90, 0, 0xFF, 0, 0, 0, static_cast<uint8_t>(block | 0x80)}; }

std::size_t CountOf(const std::vector<RecordedWait>& waits, RecordedWait wait) {
    return static_cast<std::size_t>(std::count(waits.begin(), waits.end(), wait));
}

class BleBlobTest : public testing::Test {
protected:
    // The transport records its sends and receives on the same timeline the delays write to. That
    // lets the waits be checked in order against the exchanges.
    BleBlobTest() { transport_.RecordOn(timeline_); }

    // Each command gets a fresh delay, and all of them record into the one timeline.
    std::unique_ptr<TavCommon::TimeDelay> Delay() { return std::make_unique<TavTest::RecordingTimeDelay>(timeline_); }

    // Runs a read as a caller would: Execute drives every phase, ValidateResponse checks the total
    // size and GetResult returns the bytes. The 10 matches the 10 ms waits expected after each
    // phrase.
    Bytes Read(BleDataType type, int maxPollAttempts = 100) {
        TavProtocol::GetBleBlobWithFeatureReportProtocol command(type, 10, maxPollAttempts, Delay());
        command.Execute(transport_);
        command.ValidateResponse();
        return command.GetResult();
    }

    void Write(BleDataType type, const Bytes& data, int maxPollAttempts = 100) {
        TavProtocol::SetBleBlobWithFeatureReportProtocol command(type, data, 10, maxPollAttempts, Delay());
        command.Execute(transport_);
        command.ValidateResponse();
    }

    // Sets the return codes the simulated reader gives in that phase, one per reply, replacing any
    // earlier script. An empty deque is how the cases clear it.
    void Script(BlePhase phase, std::deque<uint8_t> codes) { reader_.Model()->bleReturnCodes[phase] = codes; }

    // Counts exact copies of the phrase among everything the front end received since its last
    // ClearReceived.
    std::size_t CountSent(const Bytes& phrase) const {
        const auto sent = frontEnd_.ReceivedBytes();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), phrase));
    }

    // Any exception other than ProtocolException escapes and fails the case. A run that throws
    // nothing is recorded as a failure without stopping the case.
    static void ExpectFailure(const std::function<void()>& run, const std::string& message, const char* function) {
        try {
            run();
            ADD_FAILURE() << "no failure, expected: " << message;
        } catch (const TavProtocol::ProtocolException& error) {
            EXPECT_EQ(error.Message(), message);
            EXPECT_EQ(error.Function(), function) << message;
        }
    }

    // Each member is built from the one above it, and members are initialised in declaration
    // order, so this order must stay.
    TavSim::SimulatedReader reader_;
    TavSim::FeatureReportFrontEnd frontEnd_{reader_};
    TavTest::InProcessTransport transport_{frontEnd_};
    // The waits, and the phrases sent and received around them.
    std::shared_ptr<TavTest::Timeline> timeline_ = std::make_shared<TavTest::Timeline>();
};

TEST_F(BleBlobTest, ReadsEachDataTypeBlockByBlock) {
    struct Case {
        BleDataType type;
        std::vector<uint8_t> blocks;
        uint8_t storedAs;
    };
    // Data reads blocks 0, 1 and 2 from stored slot 1. Key and the raw values 0 and 9 all read
    // block 0x10 from slot 2.
    for (const auto& test : std::vector<Case>{{BleDataType::Data, {0, 1, 2}, 1},
                                              {BleDataType::Key, {0x10}, 2},
                                              {static_cast<BleDataType>(0), {0x10}, 2},
                                              {static_cast<BleDataType>(9), {0x10}, 2}}) {
        // Seeding with the first block makes the stored bytes differ between cases.
        const Bytes stored = Pattern(test.blocks.size() * 128, static_cast<uint8_t>(test.blocks.front()));
        reader_.Model()->bleData[test.storedAs] = stored;
        frontEnd_.ClearReceived();
        timeline_->Clear();

        EXPECT_EQ(Read(test.type), stored);

        std::vector<Bytes> expected;
        std::vector<RecordedWait> expectedWaits;
        std::vector<std::string> expectedSteps;
        for (const uint8_t block : test.blocks) {
            // Every reply is read only after the 10 ms that follow its phrase.
            for (int exchange = 0; exchange < 34; ++exchange) {
                // Each block takes 34 exchanges: the setup, one poll and 32 data reads. Only the
                // setup is followed by an extra 30 ms.
                expectedSteps.insert(expectedSteps.end(), {"sent", "wait 10 ms", "received"});
                if (exchange == 0) {
                    expectedSteps.push_back("wait 30 ms");
                }
            }
            expected.push_back(ReadSetup(block));
            expected.push_back(ReadPoll(block));
            for (int index = 1; index <= 32; ++index) {
                expected.push_back(ReadData(index));
            }
            // 10 ms after every transmit, 30 ms after the setup.
            expectedWaits.push_back(RecordedWait::Milliseconds(10));
            expectedWaits.push_back(RecordedWait::Milliseconds(30));
            // Each block has 35 waits, one 10 ms wait, one 30 ms wait and 33 more of 10 ms, so
            // Data's three blocks give 105.
            expectedWaits.insert(expectedWaits.end(), 33, RecordedWait::Milliseconds(10));
        }
        EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAreArray(expected));
        EXPECT_THAT(timeline_->Waits(), ElementsAreArray(expectedWaits));
        EXPECT_THAT(timeline_->Steps(), ElementsAreArray(expectedSteps));
    }
}

TEST_F(BleBlobTest, WritesEachDataTypeBlockByBlock) {
    struct Case {
        BleDataType type;
        std::size_t size;
        std::vector<uint8_t> blocks;
        uint8_t storedAs;
    };
    // Data writes 384 bytes as three blocks of 128. Key and raw 0 write 128 bytes as block 0x10
    // into slot 2, and UnencryptedKey writes 16 bytes as block 4 into slot 3.
    for (const auto& test : std::vector<Case>{{BleDataType::Data, 384, {0, 1, 2}, 1},
                                              {BleDataType::Key, 128, {0x10}, 2},
                                              {BleDataType::UnencryptedKey, 16, {4}, 3},
                                              {static_cast<BleDataType>(0), 128, {0x10}, 2}}) {
        const Bytes data = Pattern(test.size, 0x30);
        frontEnd_.ClearReceived();
        timeline_->Clear();

        Write(test.type, data);

        EXPECT_EQ(reader_.Model()->bleData[test.storedAs], data);
        const std::size_t blockBytes = test.size / test.blocks.size();
        std::vector<Bytes> expected;
        std::vector<RecordedWait> expectedWaits;
        for (std::size_t k = 0; k < test.blocks.size(); ++k) {
            const uint8_t block = test.blocks[k];
            expected.push_back(WriteConfiguration(static_cast<uint8_t>(blockBytes), block));
            for (std::size_t index = 1; index <= blockBytes / 4; ++index) {
                // For Data, block 1 at index 2 starts at 1 * 128 + 1 * 4 = 132.
                const std::size_t offset = k * blockBytes + (index - 1) * 4;
                expected.push_back({0x89, 0x90, 0, static_cast<uint8_t>(index), data[offset], data[offset + 1],
                                    data[offset + 2], data[offset + 3]});
            }
            expected.push_back(StartStore(block));
            expected.push_back(StorePoll(block));
            // There is a 10 ms wait after the configuration phrase, each data phrase and start
            // store. For a 128-byte block that is 32 + 2 = 34 waits.
            expectedWaits.insert(expectedWaits.end(), blockBytes / 4 + 2, RecordedWait::Milliseconds(10));
            expectedWaits.push_back(RecordedWait::Milliseconds(100));  // after start store
            expectedWaits.push_back(RecordedWait::Milliseconds(10));
            expectedWaits.push_back(RecordedWait::Milliseconds(100));  // after the block
        }
        EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAreArray(expected));
        EXPECT_THAT(timeline_->Waits(), ElementsAreArray(expectedWaits));
    }
}

TEST_F(BleBlobTest, ArgumentsAreRefusedBeforeAnyExchange) {
    // The constructors refuse these arguments, so nothing reaches the front end. UnencryptedKey
    // cannot be read, and sizes are fixed per type: Data 384, UnencryptedKey 16 and any other type
    // 128, raw 0 included.
    ExpectFailure([&] { Read(BleDataType::UnencryptedKey); },
                  "GetBleBlob does not support UnencryptedKey; Section 4 of the protocol is write-only",
                  "GetBleBlobWithFeatureReportProtocol");
    struct Case {
        BleDataType type;
        std::size_t size;
        const char* message;
    };
    for (const auto& test : std::vector<Case>{
             {BleDataType::Data, 383, "Data size must be 384 bytes for the specified BLE data type"},
             {BleDataType::UnencryptedKey, 128, "Data size must be 16 bytes for the specified BLE data type"},
             {BleDataType::Key, 16, "Data size must be 128 bytes for the specified BLE data type"},
             {static_cast<BleDataType>(0), 384, "Data size must be 128 bytes for the specified BLE data type"}}) {
        ExpectFailure([&] { Write(test.type, Bytes(test.size)); }, test.message, "SetBleBlobWithFeatureReportProtocol");
    }
    EXPECT_TRUE(frontEnd_.ReceivedBytes().empty());
}

// Each phase retries a transient return code three times, 25 ms apart, then gives up.
TEST_F(BleBlobTest, TransientCodesAreRetriedThreeTimes) {
    struct Case {
        BlePhase phase;
        bool write;
        Bytes phrase;
        const char* label;
    };
    // firstPiece is the first data phrase of Pattern(128, 0x30): index 1 with bytes 30 37 3E 45.
    const Bytes firstPiece{0x89, 0x90, 0, 1, 0x30, 0x37, 0x3E, 0x45};
    for (const auto& test : std::vector<Case>{
             {BlePhase::ReadSetup, false, ReadSetup(0x10), "GetBleBlob read setup"},
             {BlePhase::ReadData, false, ReadData(1), "GetBleBlob read data index 1"},
             {BlePhase::WriteConfiguration, true, WriteConfiguration(128, 0x10), "SetBleBlob write config params"},
             {BlePhase::WriteData, true, firstPiece, "SetBleBlob write data index 1"},
             {BlePhase::StartStore, true, StartStore(0x10), "SetBleBlob start store"}}) {
        const auto run = [&] {
            if (test.write) {
                Write(BleDataType::Key, Pattern(128, 0x30));
            } else {
                Read(BleDataType::Key);
            }
        };
        // Busy (11) outside a read poll is as transient as any other code.
        Script(test.phase, {1, 11, 0x7F});
        frontEnd_.ClearReceived();
        timeline_->Clear();
        EXPECT_NO_THROW(run()) << test.label;
        // Three scripted failures and then a normal reply send the phrase four times, with three
        // 25 ms waits between them.
        EXPECT_EQ(CountSent(test.phrase), 4u) << test.label;
        EXPECT_EQ(CountOf(timeline_->Waits(), RecordedWait::Milliseconds(25)), 3u) << test.label;

        // Four failures use up the three retries, and the phrase is still sent only four times.
        Script(test.phase, {1, 1, 1, 1});
        frontEnd_.ClearReceived();
        ExpectFailure(run,
                      std::string("Transient error persisted after 3 retries during ") + test.label +
                          ". The reader may not have a BLE module installed.",
                      "SendWithRetry");
        EXPECT_EQ(CountSent(test.phrase), 4u) << test.label;
        // Clears the script so the next case's phase starts from normal replies.
        Script(test.phase, {});
    }
}

TEST_F(BleBlobTest, FatalCodesFailAtOnce) {
    const std::vector<std::pair<uint8_t, std::string>> cases{{4, "Previous operation interrupted during "},
                                                             {5, "I/O error during "},
                                                             {12, "Out of memory during "},
                                                             {22, "Invalid argument during "}};
    for (const auto& [code, text] : cases) {
        // These codes are not retried: the read stops after its single setup phrase. The same code
        // on the store poll ends the write.
        Script(BlePhase::ReadSetup, {code});
        frontEnd_.ClearReceived();
        ExpectFailure([&] { Read(BleDataType::Data); }, text + "GetBleBlob read setup", "CheckResponseCode");
        EXPECT_EQ(frontEnd_.ReceivedBytes().size(), 1u);

        Script(BlePhase::StorePoll, {code});
        ExpectFailure([&] { Write(BleDataType::UnencryptedKey, Bytes(16)); }, text + "SetBleBlob store poll",
                      "CheckResponseCode");
    }
}

TEST_F(BleBlobTest, ReadPollWaitsOutABusyReaderUntilItsAttemptsRunOut) {
    // 99 busy replies and then a ready one fit within 100 attempts, and none of them repeats the
    // setup. 100 busy replies use every attempt and fail.
    Script(BlePhase::ReadPoll, std::deque<uint8_t>(99, 11));
    EXPECT_NO_THROW(Read(BleDataType::Key));
    EXPECT_EQ(CountSent(ReadPoll(0x10)), 100u);
    EXPECT_EQ(CountSent(ReadSetup(0x10)), 1u);

    Script(BlePhase::ReadPoll, std::deque<uint8_t>(100, 11));
    frontEnd_.ClearReceived();
    ExpectFailure([&] { Read(BleDataType::Key); },
                  "Polling timed out after 100 attempts during GetBleBlob read poll. The reader may not have a BLE "
                  "module installed.",
                  "PollUntilReady");
    EXPECT_EQ(CountSent(ReadPoll(0x10)), 100u);
    EXPECT_EQ(CountSent(ReadSetup(0x10)), 1u);
}

TEST_F(BleBlobTest, TenNonBusyPollFailuresInARowSetTheBlockUpAgain) {
    // A busy reply in between resets the count: no storm.
    std::deque<uint8_t> interrupted(9, 1);
    interrupted.push_back(11);
    interrupted.insert(interrupted.end(), 9, 1);
    Script(BlePhase::ReadPoll, interrupted);
    // Nine failures, one busy reply and nine more never make ten in a row, so the setup goes out
    // once.
    EXPECT_NO_THROW(Read(BleDataType::Key));
    EXPECT_EQ(CountSent(ReadSetup(0x10)), 1u);

    // Ten failures in a row trigger one new setup, and the eleventh poll, after it, succeeds.
    Script(BlePhase::ReadPoll, std::deque<uint8_t>(10, 1));
    frontEnd_.ClearReceived();
    timeline_->Clear();
    EXPECT_NO_THROW(Read(BleDataType::Key));
    EXPECT_EQ(CountSent(ReadSetup(0x10)), 2u);
    EXPECT_EQ(CountSent(ReadPoll(0x10)), 11u);
    // 30 ms after the storm, and 30 ms after each of the two setups.
    EXPECT_EQ(CountOf(timeline_->Waits(), RecordedWait::Milliseconds(30)), 3u);

    // Forty failures cover the first setup and three retried setups at ten polls each, four setups
    // in all, before the read gives up.
    Script(BlePhase::ReadPoll, std::deque<uint8_t>(40, 1));
    frontEnd_.ClearReceived();
    ExpectFailure([&] { Read(BleDataType::Key); },
                  "GetBleBlob read poll: poll storm persisted after 3 setup retries. The reader may not have a BLE "
                  "module installed.",
                  "ReadBlock");
    EXPECT_EQ(CountSent(ReadSetup(0x10)), 4u);
}

TEST_F(BleBlobTest, StorePollKnowsNoStorm) {
    // The store poll never sets anything up again: ten failures and a ready reply take 11 polls
    // after one start store. Five failures use all of five attempts.
    Script(BlePhase::StorePoll, std::deque<uint8_t>(10, 1));
    EXPECT_NO_THROW(Write(BleDataType::Key, Pattern(128, 1)));
    EXPECT_EQ(CountSent(StartStore(0x10)), 1u);
    EXPECT_EQ(CountSent(StorePoll(0x10)), 11u);

    Script(BlePhase::StorePoll, std::deque<uint8_t>(5, 1));
    ExpectFailure([&] { Write(BleDataType::Key, Pattern(128, 1), 5); },
                  "Polling timed out after 5 attempts during SetBleBlob store poll. The reader may not have a BLE "
                  "module installed.",
                  "PollUntilReady");
}

TEST_F(BleBlobTest, NoPollAttemptsTimesOutRightAfterTheSetup) {
    // With zero attempts no poll is sent; only the setup goes out before the time-out.
    ExpectFailure([&] { Read(BleDataType::Key, 0); },
                  "Polling timed out after 0 attempts during GetBleBlob read poll. The reader may not have a BLE "
                  "module installed.",
                  "PollUntilReady");
    EXPECT_THAT(frontEnd_.ReceivedBytes(), ElementsAreArray({ReadSetup(0x10)}));
}

TEST_F(BleBlobTest, MalformedRepliesFailWithTheirPhase) {
    // Each fault is aimed at the setup's reply and applies once, so the same read can be run again
    // after it.
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(0), Fault::NoReply(), 1);
    ExpectFailure([&] { Read(BleDataType::Key); }, "Response too short during GetBleBlob read setup",
                  "CheckResponseCode");

    // Command, opcode and return code are all a reply needs to pass the check.
    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(0), Fault::ShortReply(2), 1);
    ExpectFailure([&] { Read(BleDataType::Key); }, "Response too short during GetBleBlob read setup",
                  "CheckResponseCode");
    // Two bytes that are not the echo either: the length is what is reported.
    TavTest::ScriptedTransport twoBytes;
    // ScriptedTransport answers with queued replies, here 0x89 0x11, without the simulated reader.
    twoBytes.QueueReply({0x89, 0x11});
    TavProtocol::GetBleBlobWithFeatureReportProtocol cutShort(BleDataType::Key, 10, 100, Delay());
    ExpectFailure([&] { cutShort.Execute(twoBytes); }, "Response too short during GetBleBlob read setup",
                  "CheckResponseCode");
    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(0), Fault::ShortReply(3), 1);
    EXPECT_NO_THROW(Read(BleDataType::Key));

    frontEnd_.ClearReceived();
    // Replacing the opcode echo makes the message quote both the expected and the received bytes.
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(0), Fault::CorruptByte(1, 0x11), 1);
    ExpectFailure([&] { Read(BleDataType::Key); },
                  "Invalid response during GetBleBlob read setup: expected command 0x89 and opcode 0x10 but got 0x89 "
                  "0x11. The reader may not support this command.",
                  "CheckResponseCode");

    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(0), Fault::CorruptByte(0, 0x88), 1);
    ExpectFailure([&] { Write(BleDataType::Key, Bytes(128)); },
                  "Invalid response during SetBleBlob write config params: expected command 0x89 and opcode 0x90 but "
                  "got 0x88 0x90. The reader may not support this command.",
                  "CheckResponseCode");

    // A data reply that passes the code check but is too short for its four bytes, in block 1 of 3.
    frontEnd_.ClearReceived();
    // Phrase 36 is block 1's first data read: block 0 takes phrases 0 to 33, then block 1's setup
    // is 34 and its poll 35.
    frontEnd_.InjectFault(FaultTrigger::OnPhrase(34 + 2), Fault::ShortReply(7), 1);
    TavProtocol::GetBleBlobWithFeatureReportProtocol command(BleDataType::Data, 10, 100, Delay());
    ExpectFailure([&] { command.Execute(transport_); }, "Response too short during GetBleBlob read data index 1",
                  "ReadBlock");
    // Execute stopped inside block 1, so only block 0's 128 bytes were kept, and ValidateResponse
    // reports them against 384.
    ExpectFailure([&] { command.ValidateResponse(); }, "GetBleBlob expected 384 bytes but got 128", "ValidateResponse");
}

TEST_F(BleBlobTest, PhraseOperationsRefuseToBeCalledDirectly) {
    TavProtocol::GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, 10, 100, Delay());
    TavProtocol::SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), 10, 100, Delay());
    // No structured binding: clang 14 cannot capture one in a lambda.
    for (const auto& row :
         std::vector<std::pair<TavProtocol::Command*, std::string>>{{&read, "GetBleBlob"}, {&write, "SetBleBlob"}}) {
        // Both commands run their phases inside their own Execute. Each of the four base phrase
        // hooks throws when called from outside, naming the command and the hook.
        TavProtocol::Command* const command = row.first;
        const std::string prefix = row.second + " uses Execute() override; ";
        ExpectFailure([&] { command->HasCommandPhrase(); }, prefix + "HasCommandPhrase() should not be called directly",
                      "HasCommandPhrase");
        ExpectFailure([&] { command->NextCommandPhrase(); },
                      prefix + "NextCommandPhrase() should not be called directly", "NextCommandPhrase");
        ExpectFailure([&] { command->AddResponsePhrase({}); },
                      prefix + "AddResponsePhrase() should not be called directly", "AddResponsePhrase");
        ExpectFailure([&] { command->ExpectsResponsePhrase(); },
                      prefix + "ExpectsResponsePhrase() should not be called directly", "ExpectsResponsePhrase");
    }
}

}  // namespace
