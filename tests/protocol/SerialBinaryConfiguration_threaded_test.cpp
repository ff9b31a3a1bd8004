// Configuration blocks and the extended configuration against the simulated reader on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "serialBinary/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "serialBinary/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "serialBinary/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "serialBinary/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "serialBinary/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "serialBinary/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "serialBinary/SetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "serialBinary/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "support/SerialLineFixture.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavTest::CatchProtocolFailure;
using TavTest::ProtocolFailure;
using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

// RoundTrip needs Block to provide ToBytes and operator==, and the Set and Get command types must
// be constructible from a block and by default.
class SerialBinaryConfigurationTest : public TavTest::SerialLineFixture {
protected:
    // Writes the block through the library, then reads it back: what the reader stored is the
    // encoding the write sent, and the read decodes it back to the block.
    template <typename Block, typename Set, typename Get>
    void RoundTrip(int number, const Block& block) {
        SCOPED_TRACE(number);
        frontEnd_.ClearReceived();
        Set set(block);
        // Run executes the command and checks its reply; the ValidateResponse failures in
        // BlockFailures come through Run.
        Run(set);
        Get get;
        Run(get);
        EXPECT_EQ(get.GetResult(), block);
        // Block numbers 1 to 5 map to index 0 to 4, both in the frames and in the model's block
        // array.
        const auto index = static_cast<uint8_t>(number - 1);
        // The write frame is FA 81 index 00 08 followed by the 8 encoded bytes. The read frame FA
        // 01 index 00 08 has the same header without data.
        Bytes write{0xFA, 0x81, index, 0x00, 0x08};
        const Bytes encoded = block.ToBytes();
        write.insert(write.end(), encoded.begin(), encoded.end());
        EXPECT_EQ(Wire(), (Frames{write, {0xFA, 0x01, index, 0x00, 0x08}}));
        const auto& stored = reader_.Model()->ActiveConfiguration().blocks[index];
        EXPECT_EQ(Bytes(stored.begin(), stored.end()), encoded);
    }
};

// Blocks 1, 2 and 5 carry non-zero fields, and blocks 3 and 4 go as default blocks. Each round
// trip uses its block's own Set and Get command types.
TEST_F(SerialBinaryConfigurationTest, EachBlockIsWrittenAndReadInOneFrame) {
    ReaderConfigurationBlock1 block1;
    block1.FacDigitCount = 5;
    block1.IdBitCount = 26;
    block1.TerminationCharacter = 0x0D;
    RoundTrip<ReaderConfigurationBlock1, SetConfigurationBlock1WithSerialBinaryProtocol,
              GetConfigurationBlock1WithSerialBinaryProtocol>(1, block1);
    RoundTrip<ReaderConfigurationBlock2, SetConfigurationBlock2WithSerialBinaryProtocol,
              GetConfigurationBlock2WithSerialBinaryProtocol>(
        2, ReaderConfigurationBlock2::FromBytes({0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    RoundTrip<ReaderConfigurationBlock3, SetConfigurationBlock3WithSerialBinaryProtocol,
              GetConfigurationBlock3WithSerialBinaryProtocol>(3, ReaderConfigurationBlock3{});
    RoundTrip<ReaderConfigurationBlock4, SetConfigurationBlock4WithSerialBinaryProtocol,
              GetConfigurationBlock4WithSerialBinaryProtocol>(4, ReaderConfigurationBlock4{});
    RoundTrip<ReaderConfigurationBlock5, SetConfigurationBlock5WithSerialBinaryProtocol,
              GetConfigurationBlock5WithSerialBinaryProtocol>(
        5, ReaderConfigurationBlock5::FromBytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x00}));
}

// A wrong status word, a 10-byte reply and a corrupted first byte all give one message on a
// block-2 read. Only a missing reply gets a different one.
TEST_F(SerialBinaryConfigurationTest, BlockFailures) {
    const auto get2 = [this] {
        return CatchProtocolFailure([&] {
            GetConfigurationBlock2WithSerialBinaryProtocol command;
            Run(command);
            command.GetResult();
        });
    };
    const auto set1 = [this] {
        return CatchProtocolFailure([&] {
            SetConfigurationBlock1WithSerialBinaryProtocol command(ReaderConfigurationBlock1{});
            Run(command);
        });
    };
    const ProtocolFailure invalidRead{"Invalid ACK data received from reader after Get Configuration block 2 command",
                                      "GetConfigurationBlock2WithSerialBinaryProtocol", "ValidateResponse"};
    Inject({0xFA, 0x01}, Fault::WrongStatusWord(0x6A82));
    EXPECT_EQ(get2(), invalidRead);
    Inject({0xFA, 0x01}, Fault::ShortReply(10));
    EXPECT_EQ(get2(), invalidRead);
    // Setting byte 0 of the reply to 0x02 is refused just like a wrong status word.
    Inject({0xFA, 0x01}, Fault::CorruptByte(0, 0x02));
    EXPECT_EQ(get2(), invalidRead);
    Inject({0xFA, 0x01}, Fault::NoReply());
    EXPECT_EQ(get2(), (ProtocolFailure{"Get Configuration block 2 command response was empty.",
                                       "GetConfigurationBlock2WithSerialBinaryProtocol", "ValidateResponse"}));
    Inject({0xFA, 0x81}, Fault::WrongStatusWord(0x6B00));
    EXPECT_EQ(set1(), (ProtocolFailure{"Invalid ACK data received from reader after SetConfigurationBlock1 command",
                                       "SetConfigurationBlock1WithSerialBinaryProtocol", "ValidateResponse"}));
    // A 2-byte write reply is refused as well; only the message is compared.
    Inject({0xFA, 0x81}, Fault::ShortReply(2));
    EXPECT_EQ(set1().message, "Invalid ACK data received from reader after SetConfigurationBlock1 command");
}

// Header (1, 4, 4, 1, 2, 0, 16), one field entry, application data.
TavCommon::ExtendedConfiguration SampleConfiguration() {
    // Only the header, the first field entry and two application-data fields are set; everything
    // else keeps its default.
    TavCommon::ExtendedConfiguration configuration;
    configuration.Header = {1, 4, 4, 1, 2, 0, 16};
    configuration.FieldEntries[0].FieldValid = 1;
    configuration.FieldEntries[0].BitCountOfField = 16;
    configuration.FieldEntries[0].StartingBitPosition = 8;
    configuration.ApplicationData.FieldDefinitionType = 2;
    configuration.ApplicationData.MaxBitCount = 64;
    return configuration;
}

// The read is two frames: FA 0A 00 00 08 for the 8-byte header, then FA 0A 00 00 80 for the
// 128-byte image that the header describes.
TEST_F(SerialBinaryConfigurationTest, ExtendedConfigurationIsReadHeaderFirst) {
    const TavCommon::ExtendedConfiguration configuration = SampleConfiguration();
    const Bytes image = configuration.ToVector();
    // Writes the image straight into the reader model's active store, with no set command
    // involved.
    std::copy(image.begin(), image.end(), reader_.Model()->ActiveConfiguration().extended.begin());

    GetExtendedConfigurationWithSerialBinaryProtocol command;
    Run(command);
    EXPECT_EQ(command.GetResult(), configuration);
    EXPECT_EQ(Wire(), (Frames{{0xFA, 0x0A, 0x00, 0x00, 0x08}, {0xFA, 0x0A, 0x00, 0x00, 0x80}}));
}

TEST_F(SerialBinaryConfigurationTest, ExtendedConfigurationReadFailures) {
    const Bytes image = SampleConfiguration().ToVector();
    constexpr const char* kFile = "GetExtendedConfigurationWithSerialBinaryProtocol";
    const auto read = [this] {
        return CatchProtocolFailure([&] {
            GetExtendedConfigurationWithSerialBinaryProtocol command;
            Run(command);
        });
    };
    // Headers whose layout is not the 128-byte image's that the second frame reads.
    const struct {
        const char* name;
        void (*change)(TavCommon::FieldSeparatorDataHeader& header);
    } refusedHeaders[] = {
        {"an erased store, naming no structure", [](TavCommon::FieldSeparatorDataHeader& header) { header = {}; }},
        {"structure version 0", [](TavCommon::FieldSeparatorDataHeader& header) { header.StructureVersion = 0; }},
        {"a header of 5 bytes", [](TavCommon::FieldSeparatorDataHeader& header) { header.HeaderSize = 5; }},
        {"field entries of 6 bytes", [](TavCommon::FieldSeparatorDataHeader& header) { header.FieldEntrySize = 6; }},
        {"separator entries of 4 bytes",
         [](TavCommon::FieldSeparatorDataHeader& header) { header.SeparatorEntrySize = 4; }},
        {"20 records", [](TavCommon::FieldSeparatorDataHeader& header) { header.MaxStorageSize = 20; }},
    };
    // Each variant changes one header field and stores it, and the read must stop after the first
    // frame.
    for (const auto& refused : refusedHeaders) {
        SCOPED_TRACE(refused.name);
        TavCommon::ExtendedConfiguration stored = SampleConfiguration();
        refused.change(stored.Header);
        const Bytes storedImage = stored.ToVector();
        std::copy(storedImage.begin(), storedImage.end(), reader_.Model()->ActiveConfiguration().extended.begin());
        frontEnd_.ClearReceived();
        EXPECT_EQ(read(), (ProtocolFailure{"Invalid Header data received from reader while executing "
                                           "GetExtendedConfiguration command",
                                           kFile, "validateAndParseHeaderResponse"}));
        EXPECT_EQ(Wire().size(), 1u);
    }
    // Restores the good image, so the failures below come only from the injected faults.
    std::copy(image.begin(), image.end(), reader_.Model()->ActiveConfiguration().extended.begin());

    // A header cut short, or running on past its status word.
    for (const Fault& fault : {Fault::ShortReply(10), Fault::TrailingBytes(1)}) {
        frontEnd_.ClearReceived();
        // Phrase 0 is the header reply. A shortened one and an overlong one both fail the header
        // acknowledgement.
        frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(0), fault, 1);
        EXPECT_EQ(read(), (ProtocolFailure{"Invalid ACK data received from reader for Data header while executing "
                                           "GetExtendedConfiguration command",
                                           kFile, "validateAndParseHeaderResponse"}));
        EXPECT_EQ(Wire().size(), 1u);  // no image is asked for after a bad header
    }

    const struct {
        Fault fault;
        const char* message;
    } imageFailures[] = {
        {Fault::ShortReply(130), "Invalid ACK data received from reader after GetExtendedConfiguration command"},
        {Fault::NoReply(), "Empty response has been received from reader for GetExtendedConfiguration command"},
    };
    // Faults on phrase 1, the image reply. A 130-byte reply and a missing reply fail with
    // different messages.
    for (const auto& failure : imageFailures) {
        frontEnd_.ClearReceived();
        frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(1), failure.fault, 1);
        EXPECT_EQ(read(), (ProtocolFailure{failure.message, kFile, "ValidateResponse"}));
    }
    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(1), Fault::WrongStatusWord(0x6A82), 1);
    // A wrong status word on the image gives the same message as the 130-byte reply.
    EXPECT_EQ(read().message, "Invalid ACK data received from reader after GetExtendedConfiguration command");
    // An image longer than the header announced is another reply, however it begins and ends.
    frontEnd_.ClearReceived();
    frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(1), Fault::TrailingBytes(1), 1);
    EXPECT_EQ(read(), (ProtocolFailure{"Invalid ACK data received from reader after GetExtendedConfiguration command",
                                       kFile, "ValidateResponse"}));
}

// The hashes decide which frames follow the image. With none, only part 0x00 is sent. A second
// hash adds part 0x11 with Hash2. An enforced state adds part 0x01 with Hash1 and then part 0x11
// with 16 zero bytes.
TEST_F(SerialBinaryConfigurationTest, ExtendedConfigurationWriteSendsTheHashesTheReaderNeeds) {
    const TavCommon::ExtendedConfiguration configuration = SampleConfiguration();
    const Bytes image = configuration.ToVector();
    TavCommon::HashData none{};
    TavCommon::HashData second{};
    std::fill(std::begin(second.Hash2), std::end(second.Hash2), 0x22);
    TavCommon::HashData enforced{};
    enforced.EnhanceSecurityFirmwareState = 1;
    std::fill(std::begin(enforced.Hash1), std::end(enforced.Hash1), 0x11);

    // Builds FA 8A 00 part length data, where the length is the data size: 128 for the image and
    // 16 for each hash.
    const auto frame = [](uint8_t part, const Bytes& data) {
        Bytes bytes{0xFA, 0x8A, 0x00, part, static_cast<uint8_t>(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    struct Case {
        const char* name;
        TavCommon::HashData hashes;
        Frames wire;
    };
    const Case cases[] = {
        {"no hashes", none, {frame(0x00, image)}},
        {"second hash", second, {frame(0x00, image), frame(0x11, Bytes(16, 0x22))}},
        {"enforced", enforced, {frame(0x00, image), frame(0x01, Bytes(16, 0x11)), frame(0x11, Bytes(16, 0x00))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd_.ClearReceived();
        // The same configuration is written in each case; only the hashes differ.
        SetExtendedConfigurationWithSerialBinaryProtocol command(configuration, c.hashes);
        Run(command);
        EXPECT_EQ(Wire(), c.wire);
    }
    // After the three writes, the model holds the image, and Hash1 holds the 0x11 bytes written in
    // the enforced case.
    auto model = reader_.Model();
    EXPECT_EQ(Bytes(model->ActiveConfiguration().extended.begin(), model->ActiveConfiguration().extended.end()), image);
    EXPECT_EQ(model->extendedHash1, (std::array<uint8_t, 16>{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                             0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

// Phrase 2 is the third frame, which is sent only when hashes are enforced. A wrong status word or
// a trailing byte on that last reply must still fail the write.
TEST_F(SerialBinaryConfigurationTest, ExtendedConfigurationWriteChecksEveryReply) {
    TavCommon::HashData hashes{};
    hashes.EnhanceSecurityFirmwareState = 1;
    for (const Fault& fault : {Fault::WrongStatusWord(0x6A82), Fault::TrailingBytes(1)}) {
        frontEnd_.ClearFaults();
        frontEnd_.ClearReceived();
        frontEnd_.InjectFault(TavSim::FaultTrigger::OnPhrase(2), fault, 1);
        EXPECT_EQ(CatchProtocolFailure([&] {
                      SetExtendedConfigurationWithSerialBinaryProtocol command(SampleConfiguration(), hashes);
                      Run(command);
                  }),
                  (ProtocolFailure{"Invalid ACK data received from reader after SetExtendedConfiguration command",
                                   "SetExtendedConfigurationWithSerialBinaryProtocol", "ValidateResponse"}));
    }
}

}  // namespace
