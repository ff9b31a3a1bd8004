/*
 * Tests the protocol facade's configuration operations against a simulated reader, once for each
 * wire protocol. Each test builds a FacadeOnSimulatedReader and seeds its model with configuration
 * blocks and active-configuration fields. It then calls facade methods and checks four things: the
 * returned ProtocolCommandResult, any out-parameter rendered as hex text, the exact byte phrases
 * the facade sent, and what the model now stores. One table of rows drives the successful
 * exchanges, and a second drives refusals, which must send nothing. The last tests inject faults
 * mid-exchange to show that progress already made stays on the reader while the caller's objects
 * keep their old contents.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/ExtendedConfiguration.h"
#include "common/HashData.h"
#include "common/ReaderConfiguration.h"
#include "common/ReaderConfigurationBlock1.h"
#include "common/ReaderConfigurationBlock2.h"
#include "common/ReaderConfigurationBlock3.h"
#include "common/ReaderConfigurationBlock4.h"
#include "common/ReaderConfigurationBlock5.h"
#include "facade/ProtocolFacade.h"
#include "records/ActiveConfigurationInformation.h"
#include "support/FacadeOnSimulatedReader.h"
#include "support/Wire.h"

namespace {

using namespace TavProtocol;
using Bytes = std::vector<uint8_t>;
using TavTest::FacadeOnSimulatedReader;
using TavTest::Phrase;
using TavTest::WireName;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Protocol numbers given to FacadeOnSimulatedReader and WireName; the tests branch on them to
// choose which wire phrases to expect.
constexpr uint8_t kFeatureReport = 1;
constexpr uint8_t kMfp24 = 2;
constexpr uint8_t kSerialBinary = 3;

// Concatenates the parts in order, and an empty list gives an empty vector. Used for
// whole-configuration hex strings and for serial write frames, which are a header followed by the
// block bytes.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Formats each byte as two uppercase hex digits separated by single spaces, so {0x01, 0xAB} gives
// "01 AB" and empty input gives an empty string.
std::string Hex(const Bytes& bytes) { return fmt::format("{:02X}", fmt::join(bytes, " ")); }

// Wire forms of the five blocks, as a reader stores them. Every byte is one the block writers
// accept, and each block is told apart by its first byte.
const std::array<Bytes, 5> kStoredBlocks = {{
    {0x01, 0x02, 0x21, 0x10, 0x20, 0x2C, 0x0D, 0x81},
    {0x02, 0x00, 0x05, 0x06, 0x07, 0x08, 0x81, 0x10},
    {0x03, 0x12, 0x2E, 0x2F, 0x21, 0x41, 0x42, 0x43},
    {0x04, 0xC8, 0x05, 0x11, 0x22, 0x02, 0x01, 0x09},
    {0x05, 0x07, 0x01, 0x01, 0x3B, 0x02, 0x00, 0xFF},
}};

// The reader's configuration 2 holds the stored blocks; every other configuration is zero.
void StoreBlocksInConfiguration2(FacadeOnSimulatedReader& reader) {
    // Copies stored block i into slot i of configuration 2. Each stored block is 8 bytes, the same
    // size as the model's block arrays compared in AFailureInMidExchangeStopsThere.
    auto model = reader.Reader().Model();
    for (std::size_t i = 0; i < kStoredBlocks.size(); ++i) {
        std::copy(kStoredBlocks[i].begin(), kStoredBlocks[i].end(), model->configurations[2].blocks[i].begin());
    }
}

// Parses each stored block with its own FromBytes. The write test expects every block to serialize
// back to exactly these stored bytes.
ReaderConfiguration StoredConfiguration() {
    ReaderConfiguration configuration;
    configuration.Block1 = ReaderConfigurationBlock1::FromBytes(kStoredBlocks[0]);
    configuration.Block2 = ReaderConfigurationBlock2::FromBytes(kStoredBlocks[1]);
    configuration.Block3 = ReaderConfigurationBlock3::FromBytes(kStoredBlocks[2]);
    configuration.Block4 = ReaderConfigurationBlock4::FromBytes(kStoredBlocks[3]);
    configuration.Block5 = ReaderConfigurationBlock5::FromBytes(kStoredBlocks[4]);
    return configuration;
}

// Serializes blocks 1 to 5 in order into one hex string, so two configurations compare equal
// exactly when every block's wire bytes do.
std::string Render(const ReaderConfiguration& configuration) {
    return Hex(Joined({configuration.Block1.ToBytes(), configuration.Block2.ToBytes(), configuration.Block3.ToBytes(),
                       configuration.Block4.ToBytes(), configuration.Block5.ToBytes()}));
}

// Joins the model's stored blocks for one configuration in slot order, in the same hex form as
// Render, so the two strings can be compared directly.
std::string StoredIn(FacadeOnSimulatedReader& reader, std::size_t configuration) {
    auto model = reader.Reader().Model();
    Bytes bytes;
    for (const auto& block : model->configurations[configuration].blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return Hex(bytes);
}

using Operation = std::function<ProtocolCommandResult(const ProtocolFacade&, std::string&)>;

struct Row {
    const char* operation;
    uint8_t protocol;
    // Fills its string argument with the rendered out-parameter. Operations without one leave it
    // empty, which matches a result of "".
    Operation run;
    std::vector<Bytes> phrases;  // MFP24: the letters each phrase starts with
    std::string result;          // the out-parameter; for writes, what the reader then holds
};

// Happy-path table with one row per operation and protocol; MFP24 appears only in the copy row.
std::vector<Row> ConfigurationRows() {
    const Operation selectTwo = [](const ProtocolFacade& f, std::string&) { return f.SetActiveConfiguration(2); };
    // Formats the four fields as decimal, decimal, 4-digit hex and 2-digit hex. With the seeded 2,
    // 0xABCD and 0x5A, plus a count of 4 from the simulated reader, this gives "2 4 ABCD 5A".
    const Operation active = [](const ProtocolFacade& f, std::string& out) {
        ActiveConfigurationInformation information{};
        const ProtocolCommandResult result = f.GetActiveConfiguration(information);
        out = fmt::format("{} {} {:04X} {:02X}", information.FirstValue, information.ConfigurationCount,
                          information.WordValue, information.LastValue);
        return result;
    };
    const Operation block2 = [](const ProtocolFacade& f, std::string& out) {
        ReaderConfigurationBlock2 block;
        const ProtocolCommandResult result = f.GetConfigurationBlock2(block);
        out = Hex(block.ToBytes());
        return result;
    };
    // Reads configuration 2. The expected phrases show a selection of configuration 2 first, then
    // one read for each of the five blocks in order.
    const Operation whole = [](const ProtocolFacade& f, std::string& out) {
        ReaderConfiguration configuration;
        const ProtocolCommandResult result = f.GetConfiguration(2, configuration);
        out = Render(configuration);
        return result;
    };
    const Operation copy = [](const ProtocolFacade& f, std::string&) {
        // On MFP24 only the letters the phrase starts with are checked; the other wires must match
        // the listed bytes exactly.
        return f.CopyConfiguration(ConfigurationLocation::Ram, static_cast<ConfigurationLocation>(1), 0, 0);
    };
    const Operation store = [](const ProtocolFacade& f, std::string&) { return f.WriteConfiguration(1); };
    // All five stored blocks back to back in hex, which a whole read of configuration 2 must
    // reproduce.
    const std::string stored =
        Hex(Joined({kStoredBlocks[0], kStoredBlocks[1], kStoredBlocks[2], kStoredBlocks[3], kStoredBlocks[4]}));
    return {
        {"SetActiveConfiguration", kFeatureReport, selectTwo, {Phrase({0x89, 0x81, 2})}, ""},
        {"SetActiveConfiguration", kSerialBinary, selectTwo, {{0xFA, 0x09, 0x81, 2, 0}}, ""},
        {"GetActiveConfiguration", kFeatureReport, active, {Phrase({0x89, 0x01})}, "2 4 ABCD 5A"},
        {"GetActiveConfiguration", kSerialBinary, active, {{0xFA, 0x09, 0x01, 0, 0}}, "2 4 ABCD 5A"},
        {"GetConfigurationBlock2", kFeatureReport, block2, {Phrase({0x81})}, Hex(kStoredBlocks[1])},
        {"GetConfigurationBlock2", kSerialBinary, block2, {{0xFA, 0x01, 0x01, 0x00, 0x08}}, Hex(kStoredBlocks[1])},
        {"GetConfiguration",
         kFeatureReport,
         whole,
         {Phrase({0x89, 0x81, 2}), Phrase({0x80}), Phrase({0x81}), Phrase({0x82}), Phrase({0x83}), Phrase({0x84})},
         stored},
        {"GetConfiguration",
         kSerialBinary,
         whole,
         {{0xFA, 0x09, 0x81, 2, 0},
          {0xFA, 0x01, 0x00, 0x00, 0x08},
          {0xFA, 0x01, 0x01, 0x00, 0x08},
          {0xFA, 0x01, 0x02, 0x00, 0x08},
          {0xFA, 0x01, 0x03, 0x00, 0x08},
          {0xFA, 0x01, 0x04, 0x00, 0x08}},
         stored},
        {"CopyConfiguration", kFeatureReport, copy, {Phrase({0x89, 0x82, 0, 1, 0, 0})}, ""},
        {"CopyConfiguration", kMfp24, copy, {Bytes{'F', 'W'}}, ""},
        {"CopyConfiguration", kSerialBinary, copy, {{0xFA, 0x09, 0x82, 0, 1, 0, 0}}, ""},
        {"WriteConfiguration", kFeatureReport, store, {Phrase({0x90})}, ""},
        {"WriteConfiguration", kSerialBinary, store, {{0xFA, 0x02, 0x80, 0x00, 0x00}}, ""},
    };
}

// For every row, a fresh reader with configuration 2 stored and the active-configuration fields
// seeded runs the operation; the result text and the sent phrases are then compared.
TEST(ConfigurationFacadeTest, EachOperationSendsItsPhrasesAndCopiesItsResultOut) {
    for (const Row& row : ConfigurationRows()) {
        SCOPED_TRACE(std::string(row.operation) + " on " + WireName(row.protocol));
        FacadeOnSimulatedReader reader(row.protocol);
        StoreBlocksInConfiguration2(reader);
        {
            auto model = reader.Reader().Model();
            // Seeds the values GetActiveConfiguration reports; this also makes configuration 2
            // active before every row runs.
            model->activeConfiguration = 2;
            model->activeConfigurationWord = 0xABCD;
            model->activeConfigurationLastByte = 0x5A;
        }
        std::string result;
        const ProtocolCommandResult record = row.run(reader.Facade(), result);
        // ASSERT returns from the whole test, so a failing row also skips every row after it; the
        // message shows the facade's reason.
        ASSERT_FALSE(record.HasException) << record.Message;
        EXPECT_EQ(result, row.result);
        const std::vector<Bytes> sent = reader.Sent();
        // MFP24 phrases are compared only on their leading bytes, as many as the row lists. Other
        // wires must match byte for byte and in count.
        if (row.protocol == kMfp24) {
            ASSERT_EQ(sent.size(), row.phrases.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                EXPECT_EQ(Bytes(sent[i].begin(), sent[i].begin() + static_cast<long>(row.phrases[i].size())),
                          row.phrases[i]);
            }
        } else {
            EXPECT_EQ(sent, row.phrases);
        }
    }
}

// Blocks written land in the configuration the write selected, whatever was active before.
TEST(ConfigurationFacadeTest, WritesSelectTheirConfigurationFirst) {
    const ReaderConfiguration configuration = StoredConfiguration();
    for (const uint8_t protocol : {kFeatureReport, kSerialBinary}) {
        SCOPED_TRACE(WireName(protocol));
        FacadeOnSimulatedReader reader(protocol);
        ASSERT_FALSE(reader.Facade().SetConfiguration(1, configuration).HasException);
        std::vector<Bytes> expected;
        if (protocol == kFeatureReport) {
            expected.push_back(Phrase({0x89, 0x81, 1}));
            for (uint8_t block = 0; block < 5; ++block) {
                expected.push_back(Phrase({static_cast<uint8_t>(0x80 + block)}));
                expected.push_back(kStoredBlocks[block]);
            }
        } else {
            expected.push_back({0xFA, 0x09, 0x81, 1, 0});
            for (uint8_t block = 0; block < 5; ++block) {
                // For block 0 this frame is FA 81 00 00 08 followed by the 8 stored bytes, 13
                // bytes in all.
                expected.push_back(Joined({{0xFA, 0x81, block, 0x00, 0x08}, kStoredBlocks[block]}));
            }
        }
        EXPECT_EQ(reader.Sent(), expected);
        EXPECT_EQ(StoredIn(reader, 1), Render(configuration));

        reader.ClearSent();
        ASSERT_FALSE(reader.Facade().SetConfigurationBlock4(3, configuration.Block4).HasException);
        // Gives three phrases on feature report (selection, header, block) and two on serial
        // (selection, frame), the same per-block pattern as above.
        EXPECT_THAT(reader.Sent(), SizeIs(protocol == kFeatureReport ? 3 : 2));
        // The single-block write leaves configuration 3 selected.
        EXPECT_EQ(reader.Reader().Model()->activeConfiguration, 3);
        const auto block4 = reader.Reader().Model()->configurations[3].blocks[3];
        EXPECT_EQ(Bytes(block4.begin(), block4.end()), kStoredBlocks[3]);
    }
}

// Every block and the number are checked before the selection goes out, so a refused write
// leaves the reader as it was. An MFP24 reader refuses the selection first.
TEST(ConfigurationFacadeTest, ARefusedWriteSendsNothingAtAll) {
    // 128 is one above the 0 to 127 range named in the expected message, so this block fails
    // validation.
    ReaderConfiguration badBlock4 = StoredConfiguration();
    badBlock4.Block4.LeadingParityBig = 128;
    struct FailureRow {
        const char* what;
        uint8_t protocol;
        std::function<ProtocolCommandResult(const ProtocolFacade&)> run;
        const char* message;
        // The result's File field, which names the step that refused the call.
        const char* file;
    };
    const char* const block4 =
        "ReaderConfigurationBlock4::LeadingParityBig setting must be between 0 and 127 inclusive";
    // The MFP24 rows pass configuration 9 with a bad block 4 yet expect the MFP24 refusal, so the
    // protocol is refused before the number or the blocks are checked.
    const std::vector<FailureRow> rows = {
        {"whole configuration, block 4 out of range", kFeatureReport,
         [&](const ProtocolFacade& f) { return f.SetConfiguration(1, badBlock4); }, block4, "CommandVisitor"},
        {"whole configuration, block 4 out of range", kSerialBinary,
         [&](const ProtocolFacade& f) { return f.SetConfiguration(1, badBlock4); }, block4, "CommandVisitor"},
        {"whole configuration, configuration 4", kSerialBinary,
         [&](const ProtocolFacade& f) { return f.SetConfiguration(4, StoredConfiguration()); },
         "Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor"},
        // The number is checked before the blocks.
        {"whole configuration 4, block 4 out of range", kFeatureReport,
         [&](const ProtocolFacade& f) { return f.SetConfiguration(4, badBlock4); },
         "Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor"},
        {"block 4 alone, out of range", kFeatureReport,
         [&](const ProtocolFacade& f) { return f.SetConfigurationBlock4(1, badBlock4.Block4); }, block4,
         "CommandVisitor"},
        {"block 2 alone, configuration 4", kFeatureReport,
         [&](const ProtocolFacade& f) { return f.SetConfigurationBlock2(4, badBlock4.Block2); },
         "Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor"},
        {"whole configuration on MFP24", kMfp24,
         [&](const ProtocolFacade& f) { return f.SetConfiguration(9, badBlock4); },
         "SetActiveConfiguration is not supported by MFP24.", "SetActiveConfigurationVisitor"},
        {"whole configuration read on MFP24", kMfp24,
         [&](const ProtocolFacade& f) {
             // The read fails at the selection step, with the same message and File as the
             // whole-configuration write above.
             ReaderConfiguration configuration;
             return f.GetConfiguration(1, configuration);
         },
         "SetActiveConfiguration is not supported by MFP24.", "SetActiveConfigurationVisitor"},
        {"block read on MFP24", kMfp24,
         [&](const ProtocolFacade& f) {
             ReaderConfigurationBlock1 block;
             return f.GetConfigurationBlock1(block);
         },
         "This command is not yet supported with the MFP24 Protocol", "GetConfigurationBlock1Visitor"},
        {"active configuration on MFP24", kMfp24,
         [&](const ProtocolFacade& f) {
             ActiveConfigurationInformation information{};
             return f.GetActiveConfiguration(information);
         },
         "GetActiveConfiguration is not supported by the MFP24 protocol.", "GetActiveConfigurationVisitor"},
        // The MFP24 reader copies only 2 to 0, 1 to 0 and 0 to 1; its command refuses the rest.
        {"copy of a pair the MFP24 reader lacks", kMfp24,
         [&](const ProtocolFacade& f) {
             // The command's own error reaches the result wrapped in the unknown-exception
             // message, with File "Unknown".
             return f.CopyConfiguration(static_cast<ConfigurationLocation>(1), static_cast<ConfigurationLocation>(2), 0,
                                        0);
         },
         "Unknown exception occurred within C++ code. This is not an Elvarin exception. Message: 'Invalid source and "
         "destination combination'",
         "Unknown"},
        {"stored defaults on MFP24", kMfp24, [&](const ProtocolFacade& f) { return f.LoadStoredDefaults(); },
         "This command is not yet supported with the MFP24 Protocol", "LoadStoredDefaultsVisitor"},
    };
    // Each row gets a fresh reader, so an empty Sent() proves that this row sent nothing, not even
    // the selection.
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " on " + WireName(row.protocol));
        FacadeOnSimulatedReader reader(row.protocol);
        const ProtocolCommandResult record = row.run(reader.Facade());
        EXPECT_TRUE(record.HasException);
        EXPECT_STREQ(record.Message, row.message);
        EXPECT_STREQ(record.File, row.file);
        EXPECT_THAT(reader.Sent(), IsEmpty());
    }
}

// A failure in mid-exchange stops there: the selection stays, the caller's configuration is
// untouched by a failed read, and blocks written before a failed write stay written.
TEST(ConfigurationFacadeTest, AFailureInMidExchangeStopsThere) {
    FacadeOnSimulatedReader reader(kSerialBinary);
    StoreBlocksInConfiguration2(reader);
    // The fault matches the serial read frame for block index 2. The selection and the reads of
    // blocks 0 and 1 succeed, and the third read fails, which makes the 4 frames sent.
    reader.InjectFault(TavSim::FaultTrigger::OnCommand({0xFA, 0x01, 0x02}), TavSim::Fault::WrongStatusWord(0x6A80));
    ReaderConfiguration configuration;
    // A nonzero field marks the caller's configuration, so any overwrite by the partial read would
    // show up in the rendering.
    configuration.Block1.FacDigitCount = 9;
    const std::string before = Render(configuration);
    EXPECT_TRUE(reader.Facade().GetConfiguration(2, configuration).HasException);
    EXPECT_EQ(Render(configuration), before);
    EXPECT_EQ(reader.Reader().Model()->activeConfiguration, 2);
    EXPECT_THAT(reader.Sent(), SizeIs(4));

    FacadeOnSimulatedReader writer(kSerialBinary);
    // The prefix FA 81 03 matches the write frame for the fourth block, so blocks 1 to 3 are
    // written before the failure.
    writer.InjectFault(TavSim::FaultTrigger::OnCommand({0xFA, 0x81, 0x03}), TavSim::Fault::WrongStatusWord(0x6A80));
    const ReaderConfiguration written = StoredConfiguration();
    EXPECT_TRUE(writer.Facade().SetConfiguration(1, written).HasException);
    EXPECT_EQ(writer.Reader().Model()->activeConfiguration, 1);
    const auto blocks = writer.Reader().Model()->configurations[1].blocks;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Bytes(blocks[i].begin(), blocks[i].end()), kStoredBlocks[i]) << "block " << i + 1;
    }
    // Block 5 stays all zero because writing stopped at the failed fourth block.
    EXPECT_EQ(blocks[4], (std::array<uint8_t, 8>{}));
}

// NoReply on the active-configuration read makes the call fail. The result is typed
// ElvarinException, and the out-parameter is not written on this failure.
TEST(ConfigurationFacadeTest, AFailedActiveConfigurationReadIsRecordedLikeAnyOther) {
    FacadeOnSimulatedReader reader(kSerialBinary);
    reader.InjectFault(TavSim::FaultTrigger::OnCommand({0xFA, 0x09, 0x01}), TavSim::Fault::NoReply());
    ActiveConfigurationInformation information;
    // Fills every byte with 0x77, so any write by the failed call would show.
    std::memset(&information, 0x77, sizeof information);
    const ProtocolCommandResult record = reader.Facade().GetActiveConfiguration(information);
    EXPECT_TRUE(record.HasException);
    EXPECT_STREQ(record.ExceptionType, "ElvarinException");
    EXPECT_EQ(information.ConfigurationCount, 0x77);
}

// Round-trips an extended configuration on both non-MFP24 protocols, passing a default HashData to
// the write.
TEST(ConfigurationFacadeTest, ExtendedConfigurationAndStoredDefaultsGoThroughTheFacade) {
    for (const uint8_t protocol : {kFeatureReport, kSerialBinary}) {
        SCOPED_TRACE(WireName(protocol));
        FacadeOnSimulatedReader reader(protocol);
        TavCommon::ExtendedConfiguration written{};
        // Only a few fields are set; the rest stay value-initialized, and the equality check
        // covers all of them.
        written.Header = {1, 4, 4, 1, 2, 0, 16};
        written.FieldEntries[0].FieldValid = 1;
        written.FieldEntries[0].BitCountOfField = 26;
        written.ApplicationData.MaxBitCount = 26;
        ASSERT_FALSE(reader.Facade().SetExtendedConfiguration(written, TavCommon::HashData{}).HasException);
        TavCommon::ExtendedConfiguration read{};
        ASSERT_FALSE(reader.Facade().GetExtendedConfiguration(read).HasException);
        EXPECT_EQ(read, written);
    }
    // One stored-defaults load per protocol; the serial one pauses 1.2 s for the reader.
    for (const uint8_t protocol : {kFeatureReport, kSerialBinary}) {
        FacadeOnSimulatedReader reader(protocol);
        ASSERT_FALSE(reader.Facade().LoadStoredDefaults().HasException);
        // storedDefaultsLoads counts loads on the simulated model; a fresh reader for each
        // protocol makes exactly one the expected count.
        EXPECT_EQ(reader.Reader().Model()->storedDefaultsLoads, 1U);
    }
}

}  // namespace
