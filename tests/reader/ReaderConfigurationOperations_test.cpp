/*
 * Tests that write and read reader configurations, HWG backup files and BLE configuration files
 * against a simulated reader on the feature-report wire. Each test sets up the simulator's model,
 * opens the reader, drives a Tav::Reader call and then inspects the model's blocks, write counter
 * or BLE data. Model fields that the reader learns when opened are set before OpenInitialised;
 * later changes take effect only after RefreshMetadata. RefusalOf turns a thrown ElvarinException
 * into a Refused record for the checks. HwgFiles gives each test its own temporary folder, and
 * BleFiles adds a helper that saves a BLE record there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Tavelin/ReaderException.h"
#include "files/BleHwgFileParser.h"
#include "files/HwgFileParser.h"
#include "reader/BleBlobFirmwareBytes.h"
#include "reader/ReaderOnSimulator.h"
#include "support/TempDir.h"

namespace {

using TavTest::PlainElvarinFailure;
using TavTest::ReaderOnSimulator;
using TavTest::Wire;
using Bytes = std::vector<uint8_t>;

// Zero-based indices into a configuration's blocks: block 2 is at index 1 and block 5 at index 4.
constexpr std::size_t kBlock2 = 1;
constexpr std::size_t kBlock5 = 4;
// Block 2, byte 7: ReverseAllBytes, AsciiExtended, ExtendedMode, Vastrel in bits 4 to 7.
constexpr std::size_t kCapabilityByte = 7;
// Bit 4 of the capability byte, the first flag in the order the comment above gives.
constexpr uint8_t kReverseAllBytes = 0x10;

// What a refusal carries. line starts at 0 so that the empty Refused returned when nothing was
// thrown matches no expected line.
struct Refused {
    std::string message;
    std::string file;
    int line = 0;
};

// Runs the call and returns the message, file and line of the ElvarinException it throws.
// Exceptions of any other type pass through and fail the test. If nothing is thrown, a failure is
// recorded and an empty Refused comes back, so the caller's comparisons fail too instead of
// reading garbage.
Refused RefusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ElvarinException& error) {
        return {error.Message(), error.File(), error.Line()};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

// Sets one capability byte per configuration in list order, the first value going to configuration
// 0. Configurations past the list's length keep their bytes.
void SetCapabilityBits(ReaderOnSimulator& simulated, std::initializer_list<uint8_t> perConfiguration) {
    auto model = simulated.sim.Model();
    std::size_t index = 0;
    for (const uint8_t bits : perConfiguration) {
        model->configurations[index++].blocks[kBlock2][kCapabilityByte] = bits;
    }
}

// The data hold time and card type show up as bytes in the first test: 12750 / 50 = 255 in block 2
// byte 2, and card type 0x0206 as 0x06 in block 5 byte 1 and 0x02 in byte 2.
TavCommon::ReaderConfiguration HostConfiguration() {
    TavCommon::ReaderConfiguration configuration;
    configuration.SetFacDigitCount(5).SetDataHoldTimeMs(12750).SetDisableKeystroking(1).SetCardType(0x0206);
    // The reader's own and never-stored fields: whatever the host says, they are not sent.
    configuration.SetUxLed(1).SetEnableVastrelMode(1).SetReaderSupportsReverseAllBytes(0);
    return configuration;
}

TEST(ReaderConfigurationOperations, WritesTheBlocksWithTheReadersCapabilityBitsStoresAndReadsBack) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    SetCapabilityBits(simulated, {0x10, 0x10, 0x10, 0x10});
    Tav::Reader& reader = simulated.OpenInitialised();
    // Taken after opening, so the check below counts only the stores made by
    // SetReaderConfiguration, which must be exactly one.
    const uint32_t writesBefore = simulated.sim.Model()->configurationWrites;

    reader.SetReaderConfiguration(2, HostConfiguration(), TavCommon::ExtendedConfiguration{}, TavCommon::HashData{});

    {
        auto model = simulated.sim.Model();
        const auto& blocks = model->configurations[2].blocks;
        // The byte holds the reader's 0x10 even though the host set ReaderSupportsReverseAllBytes
        // to 0.
        EXPECT_EQ(blocks[kBlock2][kCapabilityByte], kReverseAllBytes);
        EXPECT_EQ(blocks[kBlock2][2], 255) << "12,750 ms in units of 50";
        EXPECT_EQ(blocks[kBlock5][1], 0x06);
        EXPECT_EQ(blocks[kBlock5][2], 0x02);
        EXPECT_EQ(model->configurationWrites, writesBefore + 1);
    }
    TavCommon::ReaderConfiguration readBack;
    TavCommon::ExtendedConfiguration extended;
    reader.GetReaderConfiguration(2, readBack, extended);
    TavCommon::ReaderConfiguration expected = HostConfiguration();
    // The reader's bits 0x10 set only ReverseAllBytes, so Vastrel reads back 0. UxLed, set to 1 by
    // the host, reads back 0 because it is never stored.
    expected.EnableVastrelMode = 0;  // the reader's, not the host's
    EXPECT_EQ(readBack, expected);
    EXPECT_EQ(readBack.UxLed, 0);
    EXPECT_EQ(readBack.ReaderSupportsReverseAllBytes, 1);
}

// Configurations that disagree on their capability bits leave the flags unknown: each keeps its own.
TEST(ReaderConfigurationOperations, UnknownCapabilityFlagsKeepWhatTheConfigurationHolds) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    // The four values disagree, so no common set of flags exists. Configuration 2 keeps its own
    // 0x80, not 0x10 from another configuration or the host's fields.
    SetCapabilityBits(simulated, {0x10, 0x00, 0x80, 0x00});
    Tav::Reader& reader = simulated.OpenInitialised();
    ASSERT_FALSE(reader.CapabilityFlagsKnown());
    reader.SetReaderConfiguration(2, HostConfiguration(), TavCommon::ExtendedConfiguration{}, TavCommon::HashData{});
    EXPECT_EQ(simulated.sim.Model()->configurations[2].blocks[kBlock2][kCapabilityByte], 0x80);
}

TEST(ReaderConfigurationOperations, KeystrokingIsRefusedBeforeAnyExchangeOnAReaderWithout) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    // A part number that, judging by the refusal expected below, marks a reader without
    // keystroking.
    simulated.sim.Model()->partNumber = "TAV-2SIM-0001";
    Tav::Reader& reader = simulated.OpenInitialised();
    TavCommon::ReaderConfiguration keystroking = HostConfiguration();
    // A value of 0 here asks the reader to enable keystroking.
    keystroking.DisableKeystroking = 0;
    const Refused refused = RefusalOf([&] {
        reader.SetReaderConfiguration(1, keystroking, TavCommon::ExtendedConfiguration{}, TavCommon::HashData{});
    });
    EXPECT_EQ(refused.message,
              "Cannot enable keystroking on this reader. The reader does not support keystroking "
              "(READER_CAPABILITY_KEYSTROKING).");
    EXPECT_EQ(refused.line, 343);
    // Nothing reached the phrase log, so the refusal came before any exchange with the reader.
    EXPECT_TRUE(simulated.Phrases().empty());
    // The same call with keystroking left disabled goes through, so only the keystroking field
    // caused the refusal.
    EXPECT_NO_THROW(reader.SetReaderConfiguration(1, HostConfiguration(), TavCommon::ExtendedConfiguration{},
                                                  TavCommon::HashData{}));
}

TEST(ReaderConfigurationOperations, AValidExtendedConfigurationIsWrittenAnInvalidOneSkippedAndTheBlocksStored) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    SetCapabilityBits(simulated, {0x40, 0x40, 0x40, 0x40});
    Tav::Reader& reader = simulated.OpenInitialised();
    const uint32_t writesBefore = simulated.sim.Model()->configurationWrites;
    // The invalid extended configuration is skipped, yet the blocks are still stored once. The 128
    // extended bytes stay all zero.
    TavCommon::ExtendedConfiguration invalid;  // structure version 0
    reader.SetReaderConfiguration(0, HostConfiguration(), invalid, TavCommon::HashData{});
    EXPECT_EQ(simulated.sim.Model()->configurationWrites, writesBefore + 1);
    EXPECT_EQ(simulated.sim.Model()->configurations[0].blocks[kBlock2][2], 255);
    EXPECT_EQ(simulated.sim.Model()->configurations[0].extended, (std::array<uint8_t, 128>{}));

    const TavCommon::ExtendedConfiguration valid = TavTest::ValidExtendedConfiguration(0x5C);
    const Bytes image = valid.ToVector();
    reader.SetReaderConfiguration(0, HostConfiguration(), valid, TavCommon::HashData{});
    const auto& held = simulated.sim.Model()->configurations[0].extended;
    // Only the first image.size() bytes of the held 128 are compared; bytes after the image are
    // not checked.
    ASSERT_LE(image.size(), held.size());
    EXPECT_EQ(Bytes(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(image.size())), image);
}

class HwgFiles : public testing::Test {
protected:
    TavTest::TempDir folder;
    // Resolves a name inside this test's own temporary folder, so tests never see each other's
    // files.
    std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
};

TEST_F(HwgFiles, ABackupRestoresEveryConfiguration) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    Tav::Reader& reader = simulated.OpenInitialised();
    reader.SetReaderConfiguration(3, HostConfiguration(), TavCommon::ExtendedConfiguration{}, TavCommon::HashData{});
    // A snapshot that includes configuration 3 as just written. The backup file taken next should
    // bring the reader back to this state.
    const auto saved = simulated.sim.Model()->configurations;
    reader.ReadHwgFileFromReader(File("backup.hwg"), true);

    reader.SetReaderConfiguration(3, TavCommon::ReaderConfiguration{}.SetDisableKeystroking(1),
                                  TavCommon::ExtendedConfiguration{}, TavCommon::HashData{});
    // Ensures the second write really changed the blocks, so the restore below has something to
    // undo.
    ASSERT_NE(simulated.sim.Model()->configurations[3].blocks, saved[3].blocks);
    reader.WriteHwgFileToReader(File("backup.hwg"));
    EXPECT_EQ(simulated.sim.Model()->configurations[3].blocks, saved[3].blocks);
}

TEST_F(HwgFiles, RefusesWhatCannotBeRestoredOrSaved) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    Tav::Reader& reader = simulated.OpenInitialised();
    // Saved with the reader's default count; the mismatch message below shows that this file holds
    // 4 configurations.
    reader.ReadHwgFileFromReader(File("four.hwg"), true);

    // Tested before the capability, so also on a reader that was never initialised.
    ReaderOnSimulator fresh(Wire::FeatureReport);
    Refused refused;
    // A name that starts with its only dot is a hidden file without an extension.
    for (const std::string name : {"four.HWG", ".hwg"}) {
        refused = RefusalOf([&] { fresh.Open().WriteHwgFileToReader(File(name)); });
        EXPECT_EQ(refused.message, "File '" + File(name) + "' is not a valid HWG file.");
        EXPECT_EQ(refused.line, 672);
    }

    // The new count reaches the reader only through RefreshMetadata. After that, the
    // 4-configuration file no longer matches the reader's 3.
    simulated.sim.Model()->configurationCount = 3;
    reader.RefreshMetadata();
    refused = RefusalOf([&] { reader.WriteHwgFileToReader(File("four.hwg")); });
    EXPECT_EQ(refused.message, "Number of configurations in HWG file-4 does not match reader's configuration count-3.");
    EXPECT_EQ(refused.line, 678);

    // A backup of no configuration could never be loaded: none is written.
    simulated.sim.Model()->configurationCount = 0;
    reader.RefreshMetadata();
    // With a count of 0, saving is refused before any file is created, as the exists check
    // confirms.
    refused = RefusalOf([&] { reader.ReadHwgFileFromReader(File("none.hwg"), true); });
    EXPECT_TRUE(refused.message.starts_with("Cannot save an HWG file: the reader's configuration count is unknown."))
        << refused.message;
    EXPECT_FALSE(std::filesystem::exists(File("none.hwg")));
}

// The card type and priority lines close each configuration of a file of several; a file of one
// has none, and the last configuration of several may lack them.
TEST_F(HwgFiles, AConfigurationWithoutCardSelectionLinesKeepsTheReadersCardSelection) {
    for (const std::size_t count : {1u, 3u}) {
        SCOPED_TRACE(count);
        ReaderOnSimulator simulated(Wire::FeatureReport);
        {
            auto model = simulated.sim.Model();
            model->configurationCount = static_cast<int>(count);
            for (auto& configuration : model->configurations) {
                // Bytes 1 to 3 differ from what the host configuration produces (0x06, 0x02, 0).
                // This shows whether a configuration kept the reader's values or took the file's.
                configuration.blocks[kBlock5] = {0, 0x06, 0x6F, 1, 0, 0, 0, 0};
            }
        }
        Tav::Reader& reader = simulated.OpenInitialised();
        const std::string path = File("cards.hwg");
        WriteConfigurationToHwgFile(std::vector<TavCommon::ReaderConfiguration>(count, HostConfiguration()),
                                    std::vector<TavCommon::ExtendedConfiguration>(count), path,
                                    {"1.0", "Unknown", false});
        // Cuts the text at the last "CardType: ", which strips the card selection lines from the
        // final configuration only. If the marker is missing, rfind returns npos and the whole
        // text is kept.
        if (count > 1) {
            std::string text;
            {
                std::ifstream file(path);
                text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
            std::ofstream(path, std::ios::trunc) << text.substr(0, text.rfind("CardType: "));
        }
        const auto records = ReadConfigurationFromHwgFile(path);
        ASSERT_EQ(records.size(), count);
        // The parser must flag the stripped last record, which is why the write below leaves that
        // configuration's card selection alone.
        ASSERT_FALSE(records.back().HasCardSelection);
        reader.WriteHwgFileToReader(path);
        auto model = simulated.sim.Model();
        const auto& kept = model->configurations[count - 1].blocks[kBlock5];
        EXPECT_EQ(kept[1], 0x06);
        EXPECT_EQ(kept[2], 0x6F);
        EXPECT_EQ(kept[3], 1);
        if (count > 1) {
            // An earlier configuration with its lines takes the host's card type 0x0206 and
            // priority 0 from the file.
            const auto& fromFile = model->configurations[0].blocks[kBlock5];
            EXPECT_EQ(fromFile[1], 0x06);
            EXPECT_EQ(fromFile[2], 0x02);
            EXPECT_EQ(fromFile[3], 0);
        }
    }
}

class BleFiles : public HwgFiles {
protected:
    // Saves a record of the given type and bytes to a file in the test folder and returns that
    // file's path.
    std::string Saved(TavCommon::BleDataType type, const Bytes& bytes, const std::string& name) const {
        TavCommon::ReaderBleConfiguration record;
        record.SetBleDataType(type).SetBleData(bytes);
        WriteBleConfigurationToBleHwgFile(record, File(name), {"1.0", "Unknown", true}, true);
        return File(name);
    }
};

TEST_F(BleFiles, ADataFileIsWrittenWithTheFirmwareManagedBytesForced) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    // Bit 6 of the installed hardware, named in the note as RF HID BLE.
    simulated.sim.Model()->hardwareInstalled = 1u << 6;  // RF HID BLE
    Tav::Reader& reader = simulated.OpenInitialised();
    reader.WriteBleConfigurationToReader(TavCommon::BleDataType::Data,
                                         Saved(TavCommon::BleDataType::Data, Bytes(384, 0), "data.hwg"));
    const Bytes written = simulated.sim.Model()->bleData[1];
    ASSERT_EQ(written.size(), 384u);
    EXPECT_EQ(written[146], 0x44);
    EXPECT_EQ(written[213], 0xFC);
    EXPECT_EQ(written[145], 0x00);
    // Starting from all zeros, exactly six bytes end non-zero; 146 and 213 are two of them. Byte
    // 145 is forced to zero, so it stays 0.
    EXPECT_EQ(std::count(written.begin(), written.end(), 0), 384 - 6);
}

TEST_F(BleFiles, AKeyFileServesTheBareKeyOfSixteenBytes) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    Tav::Reader& reader = simulated.OpenInitialised();
    const Bytes key{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // The file is saved as Key but written as UnencryptedKey. Its 16 bytes land unchanged in slot
    // 3.
    reader.WriteBleConfigurationToReader(TavCommon::BleDataType::UnencryptedKey,
                                         Saved(TavCommon::BleDataType::Key, key, "bare.hwg"));
    EXPECT_EQ(simulated.sim.Model()->bleData[3], key);
}

TEST_F(BleFiles, RefusesFilesOfTheWrongTypeOrSize) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    Tav::Reader& reader = simulated.OpenInitialised();
    const std::string data = Saved(TavCommon::BleDataType::Data, Bytes(384, 1), "data.hwg");
    const std::string key = Saved(TavCommon::BleDataType::Key, Bytes(128, 2), "key.hwg");
    struct Case {
        TavCommon::BleDataType type;
        std::string file;
        std::string message;
        int line;
    };
    // The key file has 128 bytes, so it passes the type check for UnencryptedKey but fails the
    // 16-byte size check.
    const std::vector<Case> cases{
        {TavCommon::BleDataType::Key, data, "Invalid BLE configuration file: Expected BLE Key type, got Data type.",
         860},
        {TavCommon::BleDataType::Data, key, "Invalid BLE configuration file: Expected BLE Data type, got Key type.",
         860},
        {TavCommon::BleDataType::UnencryptedKey, key,
         "Invalid BLE configuration data size. Expected 16 bytes, got 128 bytes.", 872},
    };
    for (const Case& c : cases) {
        const Refused refused = RefusalOf([&] { reader.WriteBleConfigurationToReader(c.type, c.file); });
        EXPECT_EQ(refused.message, c.message);
        EXPECT_EQ(refused.line, c.line);
    }
    const Refused missing =
        RefusalOf([&] { reader.WriteBleConfigurationToReader(TavCommon::BleDataType::Key, File("none")); });
    EXPECT_TRUE(missing.message.starts_with("Failed to read BLE configuration file: ")) << missing.message;
    EXPECT_EQ(missing.line, 850);
    // None of the refused writes, including the one for the missing file, stored any BLE data.
    EXPECT_TRUE(simulated.sim.Model()->bleData.empty());
}

TEST_F(BleFiles, ReadsTheReadersDataIntoAFile) {
    ReaderOnSimulator simulated(Wire::FeatureReport);
    Bytes data(384);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // i * 7 wraps modulo 256, so for example i = 37 gives 259, stored as 3.
        data[i] = static_cast<uint8_t>(i * 7);
    }
    simulated.sim.Model()->bleData[1] = data;
    Tav::Reader& reader = simulated.OpenInitialised();
    reader.ReadBleConfigurationFromReader(TavCommon::BleDataType::Data, File("read.hwg"));
    EXPECT_EQ(ReadBleConfigurationFromBleHwgFile(File("read.hwg")).ToVector(), data);
    // A file that cannot be saved is the file code's own failure, not the reader's.
    EXPECT_EQ(PlainElvarinFailure([&] {
                  reader.ReadBleConfigurationFromReader(TavCommon::BleDataType::Data, File("missing/read.hwg"));
              }),
              "Failed to open BLE HWG file for writing: " + File("missing/read.hwg") + " (No such file or directory)");
}

TEST(BleBlobFirmwareBytes, ForcesEachManagedByteInPositionOrder) {
    Bytes blob(384, 0);
    blob[145] = 0x12;
    // Mismatches come back in position order as (position, value found, value forced). The blob is
    // also corrected in place: byte 194 now reads 0xC1, and a second scan finds nothing.
    const auto withBle = Tav::FindBleBlobMismatches(blob, true);
    ASSERT_EQ(withBle.size(), 7u);
    EXPECT_EQ(withBle[0], (Tav::BleBlobMismatch{145, 0x12, 0x00}));
    EXPECT_EQ(withBle[1], (Tav::BleBlobMismatch{146, 0x00, 0x44}));
    EXPECT_EQ(blob[194], 0xC1);
    EXPECT_TRUE(Tav::FindBleBlobMismatches(blob, true).empty());
    Bytes shortBlob(150, 0x44);
    const auto without = Tav::FindBleBlobMismatches(shortBlob, false);
    // A 150-byte blob checked with false gives 4 mismatches; positions past its end are skipped.
    EXPECT_EQ(without.size(), 4u) << "positions beyond the blob are skipped";
}

}  // namespace
