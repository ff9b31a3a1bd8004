/*
 * Builds the table of facade operations that the catalogue and fuzzer tests walk. Each row names a
 * facade member and the visitor class it runs, and holds a captureless function that turns one
 * byte into that member's arguments. That function takes the member's output records from a
 * CallerRecords through Marked or MarkedList, so a test can check afterwards whether the call
 * wrote into them. The table is a function-local static, built on the first call and handed out as
 * a span over storage that lasts until exit. The upgrade row also touches the file system, through
 * a temporary firmware file made on its first run.
 */
#include "support/OperationCatalogue.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/BlobHeader.h"
#include "common/BluetoothFirmwareVersion.h"
#include "common/ExtendedConfiguration.h"
#include "common/FelicaSamFirmwareVersion.h"
#include "common/HashData.h"
#include "common/HidSeSamFirmwareVersion.h"
#include "common/MicrocontrollerFirmwareVersion.h"
#include "common/NxpSamFirmwareVersion.h"
#include "common/ReaderConfiguration.h"
#include "facade/ProtocolFacade.h"
#include "records/ActiveConfigurationInformation.h"
#include "records/BleConfiguration.h"
#include "records/CardAnalyzerData.h"
#include "records/CardReadPayload.h"
#include "records/InstalledHardwareInformation.h"
#include "records/LuidResponseInformation.h"
#include "records/MifareWriterAidInformation.h"
#include "records/MifareWriterFileInformation.h"
#include "records/MifareWriterKeyInformation.h"
#include "records/QueuedIdFlagParameters.h"
#include "records/QueuedIdInformation.h"
#include "records/TransparentModeStatusInformation.h"

namespace TavTest {

namespace {

using namespace TavProtocol;
using Facade = const ProtocolFacade&;

// Gives a blob header of type 1 with both spare header bytes zero and the length the row asks for.
// The Get and Set blob rows pass arg + 4, so argument 0 gives a 4-byte blob and 255 gives 259,
// which still fits the uint16_t. SetBlob sends exactly that many bytes, so header length and data
// length always agree.
TavCommon::BlobHeader Blob(uint16_t length) {
    return TavCommon::BlobHeader{.BlobType = 1, .HeaderByte1 = 0, .DataLength = length, .HeaderByte4 = 0};
}

// Odd arguments pick the key kind and even ones the data kind, so arguments 0 and 1 between them
// reach both kinds in the two BLE blob rows.
TavCommon::BleDataType BleType(uint8_t argument) {
    return argument % 2 ? TavCommon::BleDataType::Key : TavCommon::BleDataType::Data;
}

// An extended configuration in the reader's 16-record layout with nothing in it.
TavCommon::ExtendedConfiguration SomeExtendedConfiguration() {
    // A 128-byte image, zero past the header copied over its first four bytes, is parsed through
    // FromVector. The set row then sends whatever that parser makes of it, together with a default
    // HashData.
    std::vector<uint8_t> image(128, 0x00);
    const uint8_t header[] = {0x14, 0x40, 0x20, 0x10};
    std::copy(std::begin(header), std::end(header), image.begin());
    return TavCommon::ExtendedConfiguration::FromVector(image);
}

// A one-record firmware file the bootloader accepts, written once and removed at exit.
class FirmwareFile {
public:
    // The path joins the system's temporary directory with the process id, so test processes
    // running side by side each write and remove their own file.
    FirmwareFile()
        : path_(std::filesystem::temp_directory_path() /
                ("tavelin-catalogue-" + std::to_string(::getpid()) + ".hex")) {
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before any row can hand the path to the facade.
        std::ofstream(path_) << ":0400000001020304F2\n";
    }
    ~FirmwareFile() {
        // The error_code overload of remove is used so that a file already gone, or one that
        // cannot be removed, raises nothing from a destructor that runs during static destruction.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // Returns a copy. The upgrade row calls c_str() on it within the same full expression as the
    // facade call, so the pointer stays valid for exactly that call.
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace

// The operation is named once: the row's text is made from it.
#define TAV_OPERATION(Operation, Visitor, ...)                                                   \
    OperationEntry {                                                                             \
        #Operation, Visitor,                                                                     \
            [](Facade facade, uint8_t argument, [[maybe_unused]] CallerRecords& held) -> ProtocolCommandResult { \
            [[maybe_unused]] const uint8_t arg = argument;                                       \
            __VA_ARGS__                                                                          \
        }                                                                                        \
    }

// Rows may be run in any order and any number of times. Each run builds fresh arguments from its
// byte and fresh records in `held`. Apart from the one static firmware file, no row keeps anything
// between runs, so a fuzzer can replay a row with a new byte.
std::span<const OperationEntry> OperationCatalogue() {
    // Each argument is folded into range before it becomes a parameter. For GetString, arg % 4 + 1
    // turns 0 into index 1 and 6 into 3. SetLuid multiplies by 257, so 3 becomes 0x0303, with both
    // bytes equal to the argument. CopyConfiguration copies location 1 into RAM for odd arguments
    // and location 2 for even ones. SetBleBlob sends 128 bytes for odd arguments and 384 for even
    // ones, each byte being the argument. Several SAM rows share one visitor name, and the two
    // whole-configuration rows carry an empty one.
    static const OperationEntry kCatalogue[] = {
        // Cards.
        TAV_OPERATION(GetSupportedCards, "GetSupportedCardsVisitor",
                      return facade.GetSupportedCards(held.MarkedList<unsigned short>());),
        TAV_OPERATION(GetCardData, "GetCardDataVisitor", auto& buffer = held.Marked<std::array<unsigned char, 32>>();
                      return facade.GetCardData(GetCardDataSizeParameters{static_cast<uint8_t>(arg % 2 + 1)},
                                                buffer.data(), buffer.size());),
        TAV_OPERATION(GetCardBitCount, "GetCardBitCountVisitor",
                      return facade.GetCardBitCount(held.Marked<unsigned char>());),
        TAV_OPERATION(GetCardReadPayload, "GetCardReadPayloadVisitor", 
                      return facade.GetCardReadPayload(GetCardDataSizeParameters{static_cast<uint8_t>(arg % 2 + 1)},
                                                       held.Marked<CardReadPayload>());),
        TAV_OPERATION(GetQueuedId, "GetQueuedIdVisitor", 
                      return facade.GetQueuedId(QueuedIdFlagParameters{}, held.Marked<QueuedIdInformation>());),
        TAV_OPERATION(GetCardAnalyzerStatus, "GetCardAnalyzerStatusVisitor", 
                      return facade.GetCardAnalyzerStatus(held.Marked<CardAnalyzerStatus>());),
        TAV_OPERATION(SetCardAnalyzerControl, "SetCardAnalyzerControlVisitor",
                      return facade.SetCardAnalyzerControl(CardAnalyzerControlParameter{arg});),
        TAV_OPERATION(GetCardAnalyzerData, "GetCardAnalyzerDataVisitor", 
                      return facade.GetCardAnalyzerData(held.MarkedList<CardAnalyzerData>(),
                                                        static_cast<unsigned char>(arg % 8 + 1));),

        // Identity and versions.
        TAV_OPERATION(GetESN, "GetESNVisitor", auto& text = held.Marked<std::array<char, 64>>();
                      return facade.GetESN(text.data(), text.size());),
        TAV_OPERATION(GetPartNumber, "GetPartNumberVisitor", auto& text = held.Marked<std::array<char, 64>>();
                      return facade.GetPartNumber(text.data(), text.size());),
        TAV_OPERATION(GetString, "GetStringVisitor", auto& text = held.Marked<std::array<char, 256>>();
                      return facade.GetString(text.data(), text.size(),
                                              GetStringIndex{static_cast<uint8_t>(arg % 4 + 1)});),
        TAV_OPERATION(GetControlFirmwareVersion, "GetControlFirmwareVersionVisitor",
                      
                      return facade.GetControlFirmwareVersion(held.Marked<MicrocontrollerFirmwareVersion>(),
                                                              FirmwareVersionModuleType{arg});),
        TAV_OPERATION(GetRadioFirmwareVersion, "GetRadioFirmwareVersionVisitor", 
                      return facade.GetRadioFirmwareVersion(held.Marked<MicrocontrollerFirmwareVersion>(),
                                                            FirmwareVersionModuleType{arg});),
        TAV_OPERATION(GetBluetoothFirmwareVersion, "GetBluetoothFirmwareVersionVisitor",
                      
                      return facade.GetBluetoothFirmwareVersion(held.Marked<BluetoothFirmwareVersion>(),
                                                                FirmwareVersionModuleType{arg});),
        TAV_OPERATION(GetNxpAvxSamFirmwareVersion, "GetSamFirmwareVersionVisitor", 
                      return facade.GetNxpAvxSamFirmwareVersion(held.Marked<NxpSamFirmwareVersion>());),
        TAV_OPERATION(GetHidSeSamFirmwareVersion, "GetSamFirmwareVersionVisitor", 
                      return facade.GetHidSeSamFirmwareVersion(held.Marked<HidSeSamFirmwareVersion>());),
        TAV_OPERATION(GetFelicaSamFirmwareVersion, "GetSamFirmwareVersionVisitor", 
                      return facade.GetFelicaSamFirmwareVersion(held.Marked<FelicaSamFirmwareVersion>());),
        TAV_OPERATION(GetInstalledHardware, "GetInstalledHardwareVisitor", 
                      return facade.GetInstalledHardware(held.Marked<InstalledHardwareInformation>());),
        TAV_OPERATION(GetSystemUptime, "GetSystemUptimeVisitor", 
                      return facade.GetSystemUptime(held.Marked<unsigned int>());),
        TAV_OPERATION(GetLuid, "GetLuidVisitor", return facade.GetLuid(held.Marked<LuidResponseInformation>());),
        TAV_OPERATION(SetLuid, "SetLuidVisitor", return facade.SetLuid(static_cast<unsigned short>(arg * 257u));),
        TAV_OPERATION(GetTransparentModeStatus, "GetTransparentModeStatusVisitor",
                      
                      return facade.GetTransparentModeStatus(held.Marked<TransparentModeStatusInformation>());),

        // Configurations.
        TAV_OPERATION(SetActiveConfiguration, "SetActiveConfigurationVisitor",
                      return facade.SetActiveConfiguration(static_cast<unsigned char>(arg % 4));),
        TAV_OPERATION(GetActiveConfiguration, "GetActiveConfigurationVisitor", 
                      return facade.GetActiveConfiguration(held.Marked<ActiveConfigurationInformation>());),
        TAV_OPERATION(GetConfigurationBlock1, "GetConfigurationBlock1Visitor", 
                      return facade.GetConfigurationBlock1(held.Marked<ReaderConfigurationBlock1>());),
        TAV_OPERATION(GetConfigurationBlock2, "GetConfigurationBlock2Visitor", 
                      return facade.GetConfigurationBlock2(held.Marked<ReaderConfigurationBlock2>());),
        TAV_OPERATION(GetConfigurationBlock3, "GetConfigurationBlock3Visitor", 
                      return facade.GetConfigurationBlock3(held.Marked<ReaderConfigurationBlock3>());),
        TAV_OPERATION(GetConfigurationBlock4, "GetConfigurationBlock4Visitor", 
                      return facade.GetConfigurationBlock4(held.Marked<ReaderConfigurationBlock4>());),
        TAV_OPERATION(GetConfigurationBlock5, "GetConfigurationBlock5Visitor", 
                      return facade.GetConfigurationBlock5(held.Marked<ReaderConfigurationBlock5>());),
        TAV_OPERATION(SetConfigurationBlock1, "SetConfigurationBlock1Visitor",
                      return facade.SetConfigurationBlock1(arg % 4, ReaderConfiguration{}.Block1);),
        TAV_OPERATION(SetConfigurationBlock2, "SetConfigurationBlock2Visitor",
                      return facade.SetConfigurationBlock2(arg % 4, ReaderConfiguration{}.Block2);),
        TAV_OPERATION(SetConfigurationBlock3, "SetConfigurationBlock3Visitor",
                      return facade.SetConfigurationBlock3(arg % 4, ReaderConfiguration{}.Block3);),
        TAV_OPERATION(SetConfigurationBlock4, "SetConfigurationBlock4Visitor",
                      return facade.SetConfigurationBlock4(arg % 4, ReaderConfiguration{}.Block4);),
        TAV_OPERATION(SetConfigurationBlock5, "SetConfigurationBlock5Visitor",
                      return facade.SetConfigurationBlock5(arg % 4, ReaderConfiguration{}.Block5);),
        TAV_OPERATION(GetConfiguration, "", 
                      return facade.GetConfiguration(arg % 4, held.Marked<ReaderConfiguration>());),
        TAV_OPERATION(SetConfiguration, "", return facade.SetConfiguration(arg % 4, ReaderConfiguration{});),
        TAV_OPERATION(WriteConfiguration, "WriteConfigurationVisitor", return facade.WriteConfiguration(arg % 2);),
        TAV_OPERATION(LoadStoredDefaults, "LoadStoredDefaultsVisitor", return facade.LoadStoredDefaults();),
        TAV_OPERATION(CopyConfiguration, "CopyConfigurationVisitor",
                      return facade.CopyConfiguration(ConfigurationLocation{static_cast<uint8_t>(arg % 2 ? 1 : 2)},
                                                      ConfigurationLocation::Ram, 0, 0);),
        TAV_OPERATION(GetExtendedConfiguration, "GetExtendedConfigurationVisitor",
                      
                      return facade.GetExtendedConfiguration(held.Marked<TavCommon::ExtendedConfiguration>());),
        TAV_OPERATION(SetExtendedConfiguration, "SetExtendedConfigurationVisitor",
                      return facade.SetExtendedConfiguration(SomeExtendedConfiguration(), TavCommon::HashData{});),

        // Beeper, baud rate and modules.
        TAV_OPERATION(Beep, "BeepVisitor",
                      return facade.Beep(static_cast<unsigned char>(arg % 4 + 1), BEEP_DURATION{static_cast<uint8_t>(arg % 2)});),
        TAV_OPERATION(GetBeeperVolume, "GetBeeperVolumeVisitor", 
                      return facade.GetBeeperVolume(held.Marked<BeepVolume>());),
        TAV_OPERATION(SetBeeperVolume, "SetBeeperVolumeVisitor",
                      return facade.SetBeeperVolume(BeepVolume{static_cast<uint8_t>(arg % 4)});),
        TAV_OPERATION(GetBaudRate, "GetBaudRateVisitor", return facade.GetBaudRate(held.Marked<SerialReaderBaudRate>());),
        TAV_OPERATION(SetBaudRate, "SetBaudRateVisitor",
                      return facade.SetBaudRate(SerialReaderBaudRate{static_cast<uint8_t>(arg % 5)});),
        TAV_OPERATION(ConfigureModuleState, "ConfigureModuleStateVisitor", 
                      return facade.ConfigureModuleState(ReaderModuleAction{static_cast<uint8_t>(arg % 2 + 1)},
                                                         ReaderModuleId{1}, held.Held(ReaderModuleState{1}));),
        TAV_OPERATION(EnableTransparentMode, "EnableTransparentModeVisitor",
                      return facade.EnableTransparentMode(arg % 2 == 0);),

        // BLE and blobs.
        TAV_OPERATION(GetBleConfiguration, "GetBleConfigurationVisitor", 
                      return facade.GetBleConfiguration(held.Marked<BleConfiguration>());),
        TAV_OPERATION(SetBleConfiguration, "SetBleConfigurationVisitor",
                      return facade.SetBleConfiguration(BleConfiguration{.Flags = 0, .TapInRssi = -30, .TxPower = 0});),
        TAV_OPERATION(GetBlob, "GetBlobVisitor", 
                      return facade.GetBlob(Blob(static_cast<uint16_t>(arg + 4u)), held.MarkedList<unsigned char>());),
        TAV_OPERATION(SetBlob, "SetBlobVisitor",
                      return facade.SetBlob(Blob(static_cast<uint16_t>(arg + 4u)),
                                            std::vector<unsigned char>(arg + 4u, 0x5A));),
        TAV_OPERATION(GetBleBlob, "GetBleBlobVisitor", 
                      return facade.GetBleBlob(BleType(arg), held.MarkedList<unsigned char>());),
        TAV_OPERATION(SetBleBlob, "SetBleBlobVisitor",
                      return facade.SetBleBlob(BleType(arg), std::vector<unsigned char>(arg % 2 ? 128 : 384, arg));),

        // MIFARE writer.
        TAV_OPERATION(GetMifareWriterStatus, "GetMifareWriterStatusVisitor", 
                      return facade.GetMifareWriterStatus(held.Marked<MifareWriterStatus>());),
        TAV_OPERATION(MifareWriterCreateAid, "MifareWriterCreateAidVisitor",
                      return facade.MifareWriterCreateAid(MifareWriterAidInformation{.Aid = 0x123456, .KeyType = 4});),
        TAV_OPERATION(MifareWriterFormatCard, "MifareWriterFormatCardVisitor", return facade.MifareWriterFormatCard();),
        TAV_OPERATION(MifareWriterChangeKey, "MifareWriterChangeKeyVisitor",
                      return facade.MifareWriterChangeKey(MifareWriterKeyInformation{});),
        TAV_OPERATION(MifareWriterCreateFile, "MifareWriterCreateFileVisitor",
                      return facade.MifareWriterCreateFile(MifareWriterFileInformation{.FileLength = static_cast<uint8_t>(arg % 128 + 1)});),

        // Firmware upgrade and bootloader.
        TAV_OPERATION(EnableBootloaderMode, "EnableBootloaderModeVisitor",
                      return facade.EnableBootloaderMode(BootloaderModule{arg});),
        // As a host runs it: the bootloader entered, then the file fed to it.
        TAV_OPERATION(UpgradeFirmware, "UpgradeFirmwareVisitor", static const FirmwareFile file;
                      if (auto entered = facade.EnableBootloaderMode(BootloaderModule{0}); entered.HasException) {
                          // A failed bootloader entry is returned unchanged, so UpgradeFirmware is
                          // never attempted and the test sees the bootloader's own failure. Only a
                          // successful entry lets the file be fed to the reader.
                          return entered;
                      } return facade.UpgradeFirmware(file.Path().c_str());),
    };
    // The array has static storage, so the span stays valid for every caller until exit.
    return kCatalogue;
}

#undef TAV_OPERATION

}  // namespace TavTest
