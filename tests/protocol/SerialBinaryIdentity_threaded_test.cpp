// Identity, version and baud-rate reads against the simulated reader on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "serialBinary/GetBaudRateWithSerialBinaryProtocol.h"
#include "serialBinary/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "serialBinary/GetESNWithSerialBinaryProtocol.h"
#include "serialBinary/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "serialBinary/GetPartNumberWithSerialBinaryProtocol.h"
#include "serialBinary/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "serialBinary/GetStringWithSerialBinaryProtocol.h"
#include "serialBinary/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "serialBinary/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "sim/SerialBinaryFrontEnd.h"
#include "support/InProcessTransport.h"
#include "support/SerialLineFixture.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavTest::ProtocolFailure;
using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// Runs serial-binary commands over the fixture's line against the simulated reader: a test sets
// the reader's model, runs commands, then compares their results with the model and the requests
// the front end recorded, which Wire() returns as frames.
class SerialBinaryIdentityTest : public TavTest::SerialLineFixture {
protected:
    // Takes a forwarding reference so a temporary command can be written inline; the same object
    // that Run executed then hands back its result, so GetResult sees the replies Run gathered.
    template <typename Command>
    auto Read(Command&& command) {
        Run(command);
        return command.GetResult();
    }
};

// The ESN must take five requests, the third byte counting the part from 0 to 4, and every zero
// byte must be dropped from the joined text.
TEST_F(SerialBinaryIdentityTest, EsnComesInFivePartsWithoutItsZeroBytes) {
    // Zeros sit near the front, in the middle and across most of the second half, with one 'C'
    // last, so only the twelve non-zero characters '1' through 'C' may survive, in their stored
    // order.
    reader_.Model()->esn = {'1', '2', 0, '3', 0, 0, 0, 0, '4', '5', '6', '7', '8', '9', 'A', 'B',
                            0,   0,   0, 0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   'C'};
    EXPECT_EQ(Read(GetESNWithSerialBinaryProtocol()), "123456789ABC");
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x08, 0, 0, 0},
                              {0xFA, 0x08, 1, 0, 0},
                              {0xFA, 0x08, 2, 0, 0},
                              {0xFA, 0x08, 3, 0, 0},
                              {0xFA, 0x08, 4, 0, 0}}));
}

// The thirteen-character part number must come back whole after three requests that differ only in
// their fourth byte, the part counter 0 to 2.
TEST_F(SerialBinaryIdentityTest, PartNumberComesInThreeParts) {
    reader_.Model()->partNumber = "6121AKN0000-1";
    EXPECT_EQ(Read(GetPartNumberWithSerialBinaryProtocol()), "6121AKN0000-1");
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x0C, 0x01, 0, 0}, {0xFA, 0x0C, 0x01, 1, 0}, {0xFA, 0x0C, 0x01, 2, 0}}));
}

TEST_F(SerialBinaryIdentityTest, StringIsReadUntilItsTerminator) {
    // index is the 1-based string index sent in the fourth request byte, and phrases is the number
    // of requests the read should need.
    struct Case {
        uint8_t index;
        std::string stored;
        std::string expected;
        std::size_t phrases;
    };
    // Eight bytes fill one phrase: "Tavelin" plus its terminator is exactly eight, so one request;
    // "Simulated Reader" needs 17, split 8 + 8 + 1 over three requests.
    const Case cases[] = {
        {1, "Tavelin", "Tavelin", 1},                    // text and terminator fill one reply
        {2, "Simulated Reader", "Simulated Reader", 3},  // 17 bytes with the terminator
        {3,
         "A\x0C"
         "B",
         "AB", 1},  // the acknowledgement byte is dropped inside the text too
        {4, "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The model's strings are indexed from zero while the command's index starts at 1, so
        // index 1 lands in strings[0].
        reader_.Model()->strings[c.index - 1] = c.stored;
        // Clearing the front end's record keeps each case's request count apart from the cases run
        // before it.
        frontEnd_.ClearReceived();
        EXPECT_EQ(Read(GetStringWithSerialBinaryProtocol(static_cast<GetStringIndex>(c.index))), c.expected);
        const Frames wire = Wire();
        // ASSERT leaves the whole test on a wrong count, so the later cases are skipped once one
        // fails here.
        ASSERT_EQ(wire.size(), c.phrases);
        for (std::size_t k = 0; k < wire.size(); ++k) {
            // Each request repeats the string index and counts the phrase in its fifth byte,
            // starting at 0.
            EXPECT_EQ(wire[k], (Bytes{0xFA, 0x0C, 0x04, c.index, static_cast<uint8_t>(k)}));
        }
    }
}

TEST_F(SerialBinaryIdentityTest, FirmwareVersionsKeepTheReplyBytesAsReceived) {
    {
        auto model = reader_.Model();
        model->controlFirmware[7] = {0x00, {0x01, 0x02, 0x03, 0x04}};
        model->radioFirmware[7] = {0x01, {0x0A, 0x0B, 0x0C, 0x0D}};
    }
    // The two requests differ only in the fourth byte, 00 for control and 01 for radio, the value
    // the model stores first in each entry; module 7 goes in the fifth byte.
    const auto control = Read(GetControlFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType{7}));
    const auto radio = Read(GetRadioFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType{7}));
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x09, 0x03, 0x00, 0x07}, {0xFA, 0x09, 0x03, 0x01, 0x07}}));
    // The result is compared byte for byte: the four version bytes first, then the class byte and
    // module byte from the reply, so control must read 01 02 03 04 00 07 and the result type's
    // first six bytes must keep this order.
    const uint8_t controlBytes[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x07};
    const uint8_t radioBytes[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x01, 0x07};
    EXPECT_EQ(0, std::memcmp(&control, controlBytes, sizeof controlBytes));
    EXPECT_EQ(0, std::memcmp(&radio, radioBytes, sizeof radioBytes));
}

TEST_F(SerialBinaryIdentityTest, InstalledHardwareSplitsSupportedAndInstalledFlags) {
    {
        auto model = reader_.Model();
        model->hardwareSupported = 0b11;  // flags 0 and 1
        model->hardwareInstalled = 0b1;   // flag 10
    }
    const InstalledHardwareInformation hardware = Read(GetInstalledHardwareWithSerialBinaryProtocol());
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x09, 0x05, 0, 0}}));
    // One request yields both masks in one flag array, supported bits from flag 0 and installed
    // bits from flag 10, so only flags 0, 1 and 10 may be set up to kFlagCount.
    for (std::size_t flag = 0; flag < InstalledHardwareInformation::kFlagCount; ++flag) {
        EXPECT_EQ(hardware.Flags[flag], flag == 0 || flag == 1 || flag == 10) << "flag " << flag;
    }
}

TEST_F(SerialBinaryIdentityTest, SupportedCardsArePagedUntilTwoZeroBytes) {
    // stored is the model's card list, expected the list the command must return, and pages the
    // number of requests it should send.
    struct Case {
        std::vector<uint16_t> stored;
        std::vector<uint16_t> expected;
        std::size_t pages;
        std::size_t trailing = 0;  // zero bytes after the first page's status word
    };
    // A page holds four codes and the list ends at two zero bytes: five codes take two pages, four
    // fill page one so an empty second page must show the end, and three leave room for the end in
    // page one.
    const Case cases[] = {
        {{0x0001, 0x0002}, {0x0001, 0x0002}, 1},
        {{0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, 2},
        {{0x0001, 0x0002, 0x0003, 0x0004}, {0x0001, 0x0002, 0x0003, 0x0004}, 2},  // an empty page ends a full one
        {{0x0101, 0x0101, 0x0101}, {0x0101, 0x0101, 0x0101}, 1},                  // the end in the page's last code
        // The echoed page index 00 and the low byte 00 of 0x0100 look like the end: one page.
        {{0x0100, 0x0005, 0x0006, 0x0007, 0x0008}, {0x0100, 0x0005, 0x0006, 0x0007}, 1},
        // What follows the status word is no part of the page: neither a code (90 00 is none) nor the end.
        {{0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, 2, 1},
        {{0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, {0x0001, 0x0002, 0x0003, 0x0004, 0x0005}, 2, 3},
    };
    for (const auto& c : cases) {
        reader_.Model()->supportedCardTypes = c.stored;
        frontEnd_.ClearReceived();
        // The trailing zero bytes go only on the reply to phrase 0 and only once, so the second
        // page arrives unchanged and must still be requested.
        if (c.trailing > 0) {
            frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(0), Fault::TrailingBytes(c.trailing), 1);
        }
        EXPECT_EQ(Read(GetSupportedCardsWithSerialBinaryProtocol()), c.expected);
        const Frames wire = Wire();
        // A wrong page count leaves the test, skipping any later cases.
        ASSERT_EQ(wire.size(), c.pages);
        for (std::size_t page = 0; page < wire.size(); ++page) {
            // Page requests count the page in the fourth byte and always end in 00.
            EXPECT_EQ(wire[page], (Bytes{0xFA, 0x09, 0x04, static_cast<uint8_t>(page), 0x00}));
        }
    }
}

// Uptime comes back as the model's seconds and the baud rate as the model's code, unchanged, each
// from a single request.
TEST_F(SerialBinaryIdentityTest, UptimeAndBaudRate) {
    {
        auto model = reader_.Model();
        model->uptimeSeconds = 10000;
        model->baudRateCode = 3;
    }
    EXPECT_EQ(Read(GetSystemUptimeWithSerialBinaryProtocol()), 10000u);
    EXPECT_EQ(Read(GetBaudRateWithSerialBinaryProtocol()), SerialReaderBaudRate{3});
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x09, 0x06, 0, 0}, {0xFA, 0x0D, 0x01, 0, 0}}));
}

TEST_F(SerialBinaryIdentityTest, EveryCheckFailsWithItsOwnMessage) {
    // command holds the leading bytes a request must start with to receive the fault; expected
    // holds the message, command name and method the failure must report.
    struct Case {
        std::string name;
        Bytes command;
        Fault fault;
        std::function<void(TavTransport::Transport&)> run;
        ProtocolFailure expected;
    };
    // Builds a runner that makes a fresh command and calls Execute, ValidateResponse and GetResult
    // itself, so each failure names the exact step that threw.
    const auto read = [](auto make) {
        return [make](TavTransport::Transport& transport) {
            auto command = make();
            command.Execute(transport);
            command.ValidateResponse();
            command.GetResult();
        };
    };
    const auto esn = read([] { return GetESNWithSerialBinaryProtocol(); });
    const auto partNumber = read([] { return GetPartNumberWithSerialBinaryProtocol(); });
    const auto string = read([] { return GetStringWithSerialBinaryProtocol(GetStringIndex{1}); });
    const auto control =
        read([] { return GetControlFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType{0}); });
    const auto hardware = read([] { return GetInstalledHardwareWithSerialBinaryProtocol(); });
    const auto cards = read([] { return GetSupportedCardsWithSerialBinaryProtocol(); });
    const auto uptime = read([] { return GetSystemUptimeWithSerialBinaryProtocol(); });
    const auto baud = read([] { return GetBaudRateWithSerialBinaryProtocol(); });
    // Prefixes longer than the command bytes pin the fault to one part: FA 08 02 hits only ESN
    // part 2, which is why that failure names index 2. A part-number reply is a 1-byte ACK plus 8
    // bytes, so one trailing byte makes the 10 in its message.
    std::vector<Case> cases = {
        {"esn empty part",
         {0xFA, 0x08, 0x02},
         Fault::ShortReply(0),
         esn,
         {"Response phrase at index 2 is empty", "GetESNWithSerialBinaryProtocol", "ValidateResponse"}},
        {"part number empty part",
         {0xFA, 0x0C, 0x01, 0x01},
         Fault::ShortReply(0),
         partNumber,
         {"Response phrase at index 1 is empty", "GetPartNumberWithSerialBinaryProtocol", "ValidateResponse"}},
        {"part number too long",
         {0xFA, 0x0C, 0x01},
         Fault::TrailingBytes(1),
         partNumber,
         {"Expected 1-byte ACK and an 8 byte part number in response phrase but received 10 bytes",
          "GetPartNumberWithSerialBinaryProtocol", "GetResult"}},
        {"string ack",
         {0xFA, 0x0C, 0x04},
         Fault::CorruptByte(0, 0x0D),
         string,
         {"Invalid ACK received from reader after Get String command", "GetStringWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"string empty reply",
         {0xFA, 0x0C, 0x04},
         Fault::ShortReply(0),
         string,
         {"The byte array received by GetStringWithSerialBinaryProtocol is empty.", "GetStringWithSerialBinaryProtocol",
          "ReverseSeekNullTerminator"}},
        {"control firmware status",
         {0xFA, 0x09, 0x03},
         Fault::WrongStatusWord(0x6A82),
         control,
         {"Invalid response phrase", "GetControlFirmwareVersionWithSerialBinaryProtocol", "ValidateResponse"}},
        {"control firmware short",
         {0xFA, 0x09, 0x03},
         Fault::ShortReply(9),
         control,
         {"Invalid response phrase", "GetControlFirmwareVersionWithSerialBinaryProtocol", "ValidateResponse"}},
        {"hardware short",
         {0xFA, 0x09, 0x05},
         Fault::ShortReply(11),
         hardware,
         {"Invalid response phrase", "GetInstalledHardwareWithSerialBinaryProtocol", "ValidateResponse"}},
        {"cards status",
         {0xFA, 0x09, 0x04},
         Fault::CorruptByte(11, 0x6A),
         cards,
         {"Invalid ACK data received from reader after GetSupportedCards command",
          "GetSupportedCardsWithSerialBinaryProtocol", "ValidateResponse"}},
        {"uptime status",
         {0xFA, 0x09, 0x06},
         Fault::WrongStatusWord(0x6B00),
         uptime,
         {"Invalid response phrase", "GetSystemUptimeWithSerialBinaryProtocol", "ValidateResponse"}},
        {"uptime short",
         {0xFA, 0x09, 0x06},
         Fault::ShortReply(7),
         uptime,
         {"Invalid response phrase", "GetSystemUptimeWithSerialBinaryProtocol", "ValidateResponse"}},
        {"baud ack",
         {0xFA, 0x0D, 0x01},
         Fault::CorruptByte(0, 0x0E),
         baud,
         {"GetBaudRate command ACK is invalid", "GetBaudRateWithSerialBinaryProtocol", "ValidateResponse"}},
        {"baud code",
         {0xFA, 0x0D, 0x01},
         Fault::CorruptByte(1, 0x05),
         baud,
         {"GetBaudRate command response contains an invalid baud rate 0x5", "GetBaudRateWithSerialBinaryProtocol",
          "ValidateResponse"}},
        {"baud code missing",
         {0xFA, 0x0D, 0x01},
         Fault::ShortReply(1),
         baud,
         {"GetBaudRate command response holds no baud rate", "GetBaudRateWithSerialBinaryProtocol",
          "ValidateResponse"}},
    };
    // Each part's acknowledgement is checked, the last one's as much as the first's.
    for (uint8_t part = 0; part < 5; ++part) {
        // The part byte in the prefix aims the corrupted ACK at that one part, so each of the five
        // ESN parts is tried on its own, the last as well as the first.
        cases.push_back({"esn ack of part " + std::to_string(part),
                         {0xFA, 0x08, part},
                         Fault::CorruptByte(0, 0x09),
                         esn,
                         {"Invalid ACK data received from reader after GetESN command",
                          "GetESNWithSerialBinaryProtocol", "ValidateResponse"}});
    }
    // The part-number counter is the fourth byte, after the 01 that follows 0C, so the prefix is
    // one byte longer than for the ESN.
    for (uint8_t part = 0; part < 3; ++part) {
        cases.push_back({"part number ack of part " + std::to_string(part),
                         {0xFA, 0x0C, 0x01, part},
                         Fault::CorruptByte(0, 0x0D),
                         partNumber,
                         {"Invalid ACK data received from reader after GetPartNumber command",
                          "GetPartNumberWithSerialBinaryProtocol", "ValidateResponse"}});
    }
    // Each case injects its fault, runs its command straight on the transport and compares the
    // caught failure field by field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inject(c.command, c.fault);
        EXPECT_EQ(TavTest::CatchProtocolFailure([&] { c.run(transport_); }), c.expected);
    }
}

TEST_F(SerialBinaryIdentityTest, StringOutOfRangeIsReportedByItsStatusWord) {
    // Wraps a full read of one string index and returns the failure it threw.
    const auto read = [this](uint8_t index) {
        return TavTest::CatchProtocolFailure(
            [&] { Read(GetStringWithSerialBinaryProtocol(static_cast<GetStringIndex>(index))); });
    };
    // No fault is injected for index 9: the simulated reader refuses it by itself.
    EXPECT_EQ(read(9), (ProtocolFailure{"Requested string is invalid - out of range for Get String command",
                                        "GetStringWithSerialBinaryProtocol", "ValidateResponse"}));
    // An empty string is answered 0C 00; as 67 00 it is the index that is out of range.
    reader_.Model()->strings[3] = "";
    // strings[3] is index 4, and the fault replaces its reply's status word with 67 00.
    Inject({0xFA, 0x0C, 0x04}, Fault::WrongStatusWord(0x6700));
    EXPECT_EQ(read(4), (ProtocolFailure{"Provided index is invalid - out of range for Get String command",
                                        "GetStringWithSerialBinaryProtocol", "ValidateResponse"}));

    // A later phrase answered by a status word of its own fails as a first one would: eight
    // characters fill the first phrase, and the second, 0C 00, is turned into the status word.
    reader_.Model()->strings[0] = "ABCDEFGH";
    // Each status word, arriving in the second phrase, must map to the same message it would give
    // in the first.
    const std::pair<uint16_t, const char*> later[] = {
        {0x6B00, "Requested string is invalid - out of range for Get String command"},
        {0x6700, "Provided index is invalid - out of range for Get String command"},
        {0x6A82, "Invalid ACK received from reader after Get String command"},
    };
    for (const auto& [statusWord, message] : later) {
        // The prefix names string 1 and phrase 1, so the first phrase arrives untouched and only
        // the second is replaced.
        Inject({0xFA, 0x0C, 0x04, 0x01, 0x01}, Fault::WrongStatusWord(statusWord));
        EXPECT_EQ(read(1), (ProtocolFailure{message, "GetStringWithSerialBinaryProtocol", "ValidateResponse"}));
    }
}

TEST_F(SerialBinaryIdentityTest, AReplyThatNeverEndsFailsWithinOneWindow) {
    // The reader keeps sending for this request; the read must stop at its window and fail on the
    // ACK check.
    Inject({0xFA, 0x0C, 0x04}, Fault::EndlessReply());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TavTest::CatchProtocolFailure([&] { Read(GetStringWithSerialBinaryProtocol(GetStringIndex{1})); }),
              (ProtocolFailure{"Invalid ACK received from reader after Get String command",
                               "GetStringWithSerialBinaryProtocol", "ValidateResponse"}));
    // Cut at its window of 100 ms, not read on for ten of them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // The endless reply must not be followed by a request for another phrase.
    EXPECT_EQ(Wire().size(), 1u);
}

// Lists and strings that never end, read in process: 256 phrases over the line would take seconds.
class SerialBinaryEndlessListTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the front end gets a built reader and the
    // transport a built front end; reordering them would hand over unbuilt objects.
    TavSim::SimulatedReader reader_;
    TavSim::SerialBinaryFrontEnd frontEnd_{reader_};
    TavTest::InProcessTransport transport_{frontEnd_};
};

// 4000 characters at eight per phrase would need 500 phrases, so the read stops at its cap of 256,
// the last with phrase byte FF, and only ValidateResponse reports the missing terminator.
TEST_F(SerialBinaryEndlessListTest, StringWithoutTerminatorStopsAfter256Phrases) {
    reader_.Model()->strings[0] = std::string(4000, 'x');
    GetStringWithSerialBinaryProtocol command(GetStringIndex{1});
    // Execute alone sends every request; the failure is raised later, by ValidateResponse.
    command.Execute(transport_);
    EXPECT_EQ(frontEnd_.ReceivedBytes().size(), 256u);
    EXPECT_EQ(frontEnd_.ReceivedBytes().back(), (Bytes{0xFA, 0x0C, 0x04, 0x01, 0xFF}));
    EXPECT_EQ(TavTest::CatchProtocolFailure([&] { command.ValidateResponse(); }),
              (ProtocolFailure{"The response received from the device does not contain a null terminator.",
                               "GetStringWithSerialBinaryProtocol", "ValidateResponse"}));
}

// 0x0101 holds no zero byte, so no page can end the list; 2000 codes at four a page would take 500
// pages, so paging stops at 256.
TEST_F(SerialBinaryEndlessListTest, CardListWithoutEndStopsAfter256Pages) {
    reader_.Model()->supportedCardTypes = std::vector<uint16_t>(2000, 0x0101);
    GetSupportedCardsWithSerialBinaryProtocol command;
    command.Execute(transport_);
    EXPECT_EQ(frontEnd_.ReceivedBytes().size(), 256u);
    EXPECT_EQ(TavTest::CatchProtocolFailure([&] { command.ValidateResponse(); }),
              (ProtocolFailure{"The supported card list from the reader did not end within 256 pages",
                               "GetSupportedCardsWithSerialBinaryProtocol", "ValidateResponse"}));
}

// Twelve codes fill three pages, but the second reply carries 6A 82 instead of a page, so paging
// stops after two requests and ValidateResponse reports the bad ACK.
TEST_F(SerialBinaryEndlessListTest, PagingEndsAtTheFirstReplyThatIsNoPage) {
    reader_.Model()->supportedCardTypes = std::vector<uint16_t>(12, 0x0101);
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(1), Fault::WrongStatusWord(0x6A82));
    GetSupportedCardsWithSerialBinaryProtocol command;
    command.Execute(transport_);
    EXPECT_EQ(frontEnd_.ReceivedBytes().size(), 2u);
    EXPECT_EQ(TavTest::CatchProtocolFailure([&] { command.ValidateResponse(); }).message,
              "Invalid ACK data received from reader after GetSupportedCards command");
}

}  // namespace
