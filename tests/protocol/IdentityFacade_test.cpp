/*
 * Checks the identity operations of ProtocolFacade on a simulated reader over each of three wire
 * protocols. SimulatedIdentityReader seeds every model field these operations read; Text and
 * RecordOf wrap an operation so its output is rendered as a string, starting from a known fill so
 * that an untouched buffer or record can be recognised. One table pairs each operation and
 * protocol with the phrases it must send and the rendering it must produce; a second drives
 * protocol refusals and injected reply faults and requires the caller's output to keep its fill.
 * The last two tests pin the terminator rule and the null-buffer check for the three text
 * operations.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/BluetoothFirmwareVersion.h"
#include "common/FelicaSamFirmwareVersion.h"
#include "common/HidSeSamFirmwareVersion.h"
#include "common/MicrocontrollerFirmwareVersion.h"
#include "common/NxpSamFirmwareVersion.h"
#include "facade/ProtocolFacade.h"
#include "records/InstalledHardwareInformation.h"
#include "records/LuidResponseInformation.h"
#include "records/TransparentModeStatusInformation.h"
#include "sim/CommandTables.h"
#include "sim/Fault.h"
#include "sim/FeatureReportFrontEnd.h"
#include "sim/SerialBinaryFrontEnd.h"
#include "sim/SimulatedReader.h"
#include "support/FacadeOnSimulatedReader.h"
#include "support/Wire.h"

namespace {

using namespace TavProtocol;
using Bytes = std::vector<uint8_t>;
using TavTest::Phrase;
using TavTest::WireName;
using ::testing::IsEmpty;

// Protocol selectors handed to FacadeOnSimulatedReader; WireName turns them into the trace label,
// and the MFP24 value also switches how sent phrases are compared.
constexpr uint8_t kFeatureReport = 1;
constexpr uint8_t kMfp24 = 2;
constexpr uint8_t kSerialBinary = 3;

// A reader with something in every identity field, each value telling where it came from.
class SimulatedIdentityReader : public TavTest::FacadeOnSimulatedReader {
public:
    // Each value is distinct so a rendering shows which field it came from; the expected results
    // in IdentityRows depend on these exact values.
    explicit SimulatedIdentityReader(uint8_t protocol) : FacadeOnSimulatedReader(protocol) {
        auto model = Reader().Model();
        // Only the 32 characters are copied into the model; GetESN must hand all 32 back.
        const std::string esn = "ESN-0123456789ABCDEFGHIJKLMNOPQR";
        std::copy(esn.begin(), esn.end(), model->esn.begin());
        model->partNumber = "TAV-PN-4711";
        model->strings[1] = "Simulated Reader";
        // Entry 7 matches kModule7. The first value equals the selector byte of the phrase (0 for
        // control, 1 for radio) and appears as the record's fifth byte, the module as its sixth:
        // control renders "01 02 03 04 00 07", radio "05 06 07 08 01 07".
        model->controlFirmware[7] = {0, {0x01, 0x02, 0x03, 0x04}};
        model->radioFirmware[7] = {1, {0x05, 0x06, 0x07, 0x08}};
        // Only SAM entry 3 is filled: the Felica read, selector 4 then 3, renders "0C 0B 0A 09 04
        // 03" with the four bytes reversed, while the NXP and HID SE reads show zeros in those
        // positions.
        model->samFirmware[3] = {4, {0x09, 0x0A, 0x0B, 0x0C}};
        // Renders as "00000003.00000004.0506": the second and third values become Major and Minor,
        // the last Build; the leading 2 matches the selector byte of the Bluetooth phrase 89 03 2
        // 7.
        model->bluetoothFirmware = {2, 3, 4, 0x0506};
        // The 18 flags are the ten supported bits then the eight installed bits, lowest bit first:
        // 0b1000000101 gives 1010000001 and 0b10000010 gives 01000001, together
        // "101000000101000001".
        model->hardwareSupported = 0b1000000101;
        model->hardwareInstalled = 0b10000010;
        // Rendered as "01020304" by the uptime rows; the LUID 0x1234 shows up in both words of the
        // LUID record.
        model->uptimeSeconds = 0x01020304;
        model->luid = 0x1234;
        model->transparentModeState = 1;
        model->transparentModeStatus = 2;
    }
};

// A packed record as its bytes, in memory order.
template <typename Record>
std::string RecordBytes(const Record& record) {
    // Copies every byte of the object and prints each as two hex digits joined by single spaces,
    // so a six-byte record gives 17 characters such as "01 02 03 04 00 07".
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return fmt::format("{:02X}", fmt::join(bytes, " "));
}

// What the renderings above give when the operation wrote nothing.
bool Untouched(const std::string& rendering) {
    // 63 'x' is what Text leaves when nothing was written, since the last of its 64 bytes is the
    // terminator.
    if (rendering == std::string(63, 'x')) {
        return true;
    }
    // Otherwise the rendering must be the RecordOf fill: '7' everywhere except a space at every
    // third position, as in "77 77 77".
    for (std::size_t i = 0; i < rendering.size(); ++i) {
        if (rendering[i] != (i % 3 == 2 ? ' ' : '7')) {
            return false;
        }
    }
    // An empty rendering counts as written; the failure test's setLuid writes the 63 'x' itself so
    // a refused write can pass.
    return !rendering.empty();
}

// What one operation reports: the record, and its result rendered as text.
using Operation = std::function<ProtocolCommandResult(const ProtocolFacade&, std::string&)>;

// Adapts a (buffer, size) operation: fills with 'x', keeps the last byte as a terminator and
// passes size 63, so the copy into out always stops at a NUL inside the buffer.
Operation Text(std::function<ProtocolCommandResult(const ProtocolFacade&, char*, unsigned long)> operation) {
    return [operation](const ProtocolFacade& facade, std::string& out) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        buffer[sizeof buffer - 1] = '\0';
        const ProtocolCommandResult result = operation(facade, buffer, sizeof buffer - 1);
        out = buffer;
        return result;
    };
}

// Adapts an operation that fills a record: every byte starts as 0x77, so fields the operation
// leaves alone render as "77", which Untouched recognises.
template <typename Record>
Operation RecordOf(std::function<ProtocolCommandResult(const ProtocolFacade&, Record&)> operation) {
    return [operation](const ProtocolFacade& facade, std::string& out) {
        Record record;
        std::memset(static_cast<void*>(&record), 0x77, sizeof record);
        const ProtocolCommandResult result = operation(facade, record);
        out = RecordBytes(record);
        return result;
    };
}

// One expected exchange: the operation, the protocol it runs on, the phrases the reader must
// receive in order, and the rendering of the result.
struct Row {
    const char* operation;
    uint8_t protocol;
    Operation run;
    std::vector<Bytes> phrases;  // MFP24: the letters each phrase starts with
    std::string result;
};

// The identity reader fills its firmware entries at index 7, so the firmware reads ask for that
// module.
const FirmwareVersionModuleType kModule7 = static_cast<FirmwareVersionModuleType>(7);

std::vector<Row> IdentityRows() {
    // The same 32 characters SimulatedIdentityReader stores; GetESN must return every one of them.
    const std::string esn = "ESN-0123456789ABCDEFGHIJKLMNOPQR";
    const Operation getEsn = Text([](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetESN(b, s); });
    const Operation getPartNumber =
        Text([](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetPartNumber(b, s); });
    const Operation getString = Text([](const ProtocolFacade& f, char* b, unsigned long s) {
        return f.GetString(b, s, static_cast<GetStringIndex>(2));
    });
    const Operation control =
        RecordOf<MicrocontrollerFirmwareVersion>([](const ProtocolFacade& f, MicrocontrollerFirmwareVersion& v) {
            return f.GetControlFirmwareVersion(v, kModule7);
        });
    const Operation radio =
        RecordOf<MicrocontrollerFirmwareVersion>([](const ProtocolFacade& f, MicrocontrollerFirmwareVersion& v) {
            return f.GetRadioFirmwareVersion(v, kModule7);
        });
    const Operation bluetooth = [](const ProtocolFacade& f, std::string& out) {
        BluetoothFirmwareVersion version{};
        const ProtocolCommandResult result = f.GetBluetoothFirmwareVersion(version, kModule7);
        // Major and Minor print as eight hex digits and Build as four, so the MFP24 row shows the
        // byte value of each character received.
        out = fmt::format("{:08X}.{:08X}.{:04X}", version.Major, version.Minor, version.Build);
        return result;
    };
    const Operation hardware = [](const ProtocolFacade& f, std::string& out) {
        InstalledHardwareInformation information{};
        const ProtocolCommandResult result = f.GetInstalledHardware(information);
        // One character per flag, in the order of Flags.
        for (const bool flag : information.Flags) {
            out += flag ? '1' : '0';
        }
        return result;
    };
    const Operation uptime = [](const ProtocolFacade& f, std::string& out) {
        unsigned int seconds = 0;
        const ProtocolCommandResult result = f.GetSystemUptime(seconds);
        out = fmt::format("{:08X}", seconds);
        return result;
    };
    const Operation luid = [](const ProtocolFacade& f, std::string& out) {
        LuidResponseInformation information{};
        const ProtocolCommandResult result = f.GetLuid(information);
        out = fmt::format("{:08X} {:08X}", information.FirstWord, information.SecondWord);
        return result;
    };
    // Renders nothing, so a successful write matches the empty expected result;
    // SetLuidChangesTheReadersLuid checks its effect.
    const Operation setLuid = [](const ProtocolFacade& f, std::string&) { return f.SetLuid(0xBEEF); };
    const Operation transparent = RecordOf<TransparentModeStatusInformation>(
        [](const ProtocolFacade& f, TransparentModeStatusInformation& s) { return f.GetTransparentModeStatus(s); });
    const Operation nxp = RecordOf<NxpSamFirmwareVersion>(
        [](const ProtocolFacade& f, NxpSamFirmwareVersion& v) { return f.GetNxpAvxSamFirmwareVersion(v); });
    const Operation hidSe = RecordOf<HidSeSamFirmwareVersion>(
        [](const ProtocolFacade& f, HidSeSamFirmwareVersion& v) { return f.GetHidSeSamFirmwareVersion(v); });
    const Operation felica = RecordOf<FelicaSamFirmwareVersion>(
        [](const ProtocolFacade& f, FelicaSamFirmwareVersion& v) { return f.GetFelicaSamFirmwareVersion(v); });

    // MFP24 rows give only the five leading letters of each phrase, as text.
    auto mfp24 = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    // On feature report the last byte of each text-read phrase counts up from 0, 0 to 3 for the
    // ESN; serial binary takes five phrases for it. SetLuid sends 0xBEEF low byte first, as EF BE,
    // after its request phrase. The three SAM rows share 89 03 4 and differ only in the last byte.
    return {
        {"GetESN",
         kFeatureReport,
         getEsn,
         {Phrase({0x8C, 0x05, 0}), Phrase({0x8C, 0x05, 1}), Phrase({0x8C, 0x05, 2}), Phrase({0x8C, 0x05, 3})},
         esn},
        {"GetESN",
         kSerialBinary,
         getEsn,
         {{0xFA, 0x08, 0, 0, 0},
          {0xFA, 0x08, 1, 0, 0},
          {0xFA, 0x08, 2, 0, 0},
          {0xFA, 0x08, 3, 0, 0},
          {0xFA, 0x08, 4, 0, 0}},
         esn},
        {"GetPartNumber",
         kFeatureReport,
         getPartNumber,
         {Phrase({0x8C, 0x01, 0}), Phrase({0x8C, 0x01, 1}), Phrase({0x8C, 0x01, 2})},
         "TAV-PN-4711"},
        {"GetPartNumber", kMfp24, getPartNumber, {mfp24("QRZ01")}, "TAV-PN-4711"},
        {"GetPartNumber",
         kSerialBinary,
         getPartNumber,
         {{0xFA, 0x0C, 0x01, 0, 0}, {0xFA, 0x0C, 0x01, 1, 0}, {0xFA, 0x0C, 0x01, 2, 0}},
         "TAV-PN-4711"},
        // Sixteen characters and the NUL: three phrases.
        {"GetString",
         kFeatureReport,
         getString,
         {Phrase({0x8C, 0x04, 2, 0}), Phrase({0x8C, 0x04, 2, 1}), Phrase({0x8C, 0x04, 2, 2})},
         "Simulated Reader"},
        {"GetString",
         kSerialBinary,
         getString,
         {{0xFA, 0x0C, 0x04, 2, 0}, {0xFA, 0x0C, 0x04, 2, 1}, {0xFA, 0x0C, 0x04, 2, 2}},
         "Simulated Reader"},
        {"GetControlFirmwareVersion", kFeatureReport, control, {Phrase({0x89, 0x03, 0, 7})}, "01 02 03 04 00 07"},
        {"GetControlFirmwareVersion", kSerialBinary, control, {{0xFA, 0x09, 0x03, 0, 7}}, "01 02 03 04 00 07"},
        {"GetRadioFirmwareVersion", kFeatureReport, radio, {Phrase({0x89, 0x03, 1, 7})}, "05 06 07 08 01 07"},
        {"GetRadioFirmwareVersion", kSerialBinary, radio, {{0xFA, 0x09, 0x03, 1, 7}}, "05 06 07 08 01 07"},
        {"GetBluetoothFirmwareVersion",
         kFeatureReport,
         bluetooth,
         {Phrase({0x89, 0x03, 2, 7})},
         "00000003.00000004.0506"},
        // An MFP24 reader sends major and minor as four characters each, taken as they come.
        {"GetBluetoothFirmwareVersion", kMfp24, bluetooth, {mfp24("QSX05")}, "30303033.30303034.0000"},
        // One reply, decoded three ways; each operation reads the decoding of its own selector.
        {"GetNxpAvxSamFirmwareVersion", kFeatureReport, nxp, {Phrase({0x89, 0x03, 4, 1})}, "00 00 00 00 04 01"},
        {"GetHidSeSamFirmwareVersion", kFeatureReport, hidSe, {Phrase({0x89, 0x03, 4, 0})}, "00 00 00 00 04 00"},
        {"GetFelicaSamFirmwareVersion", kFeatureReport, felica, {Phrase({0x89, 0x03, 4, 3})}, "0C 0B 0A 09 04 03"},
        {"GetInstalledHardware", kFeatureReport, hardware, {Phrase({0x89, 0x05})}, "101000000101000001"},
        {"GetInstalledHardware", kMfp24, hardware, {mfp24("QSX07")}, "101000000101000001"},
        {"GetInstalledHardware", kSerialBinary, hardware, {{0xFA, 0x09, 0x05, 0, 0}}, "101000000101000001"},
        {"GetSystemUptime", kFeatureReport, uptime, {Phrase({0x89, 0x06})}, "01020304"},
        {"GetSystemUptime", kSerialBinary, uptime, {{0xFA, 0x09, 0x06, 0, 0}}, "01020304"},
        {"GetLuid", kFeatureReport, luid, {Phrase({0x8A})}, "00001234 00001234"},
        {"GetLuid", kSerialBinary, luid, {{0xFA, 0x05, 0, 0, 0x08}}, "00001234 00001234"},
        // No reply is read on a feature-report reader.
        {"SetLuid", kFeatureReport, setLuid, {Phrase({0x8A}), Phrase({0x00, 0xEF, 0xBE})}, ""},
        {"SetLuid", kSerialBinary, setLuid, {{0xFA, 0x06, 0, 0, 0x02}, {0xEF, 0xBE}}, ""},
        {"GetTransparentModeStatus", kFeatureReport, transparent, {Phrase({0x8C, 0x00})}, "01 01 02"},
    };
}

// Each row gets a fresh reader, so phrases from one row never appear in the next row's Sent().
TEST(IdentityFacadeTest, EachOperationSendsItsPhrasesAndCopiesItsResultOut) {
    for (const Row& row : IdentityRows()) {
        SCOPED_TRACE(std::string(row.operation) + " on " + WireName(row.protocol));
        SimulatedIdentityReader reader(row.protocol);
        std::string result;
        const ProtocolCommandResult record = row.run(reader.Facade(), result);
        ASSERT_FALSE(record.HasException) << record.Message;
        EXPECT_EQ(result, row.result);
        const std::vector<Bytes> sent = reader.Sent();
        // MFP24 phrases are compared by their first five bytes only, and each must be exactly 24
        // bytes long.
        if (row.protocol == kMfp24) {
            ASSERT_EQ(sent.size(), row.phrases.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                EXPECT_EQ(Bytes(sent[i].begin(), sent[i].begin() + 5), row.phrases[i]);
                EXPECT_EQ(sent[i].size(), 24U);
            }
        } else {
            // Other protocols must send exactly the listed phrases, in order and nothing more.
            EXPECT_EQ(sent, row.phrases);
        }
    }
}

// Reads the model after the write, so a phrase that was sent but not applied fails here.
TEST(IdentityFacadeTest, SetLuidChangesTheReadersLuid) {
    for (const uint8_t protocol : {kFeatureReport, kSerialBinary}) {
        SCOPED_TRACE(WireName(protocol));
        SimulatedIdentityReader reader(protocol);
        ASSERT_FALSE(reader.Facade().SetLuid(0xBEEF).HasException);
        EXPECT_EQ(reader.Reader().Model()->luid, 0xBEEF);
    }
}

// Operations a protocol lacks, with arguments their own checks would refuse: the refusal comes
// first, and the caller's values stay as they were.
TEST(IdentityFacadeTest, RefusedProtocolsAndReplyFaultsLeaveTheOutParametersAlone) {
    // One refused or faulted call: arrange runs before the operation, and an empty message
    // requires an exception without fixing its text.
    struct FailureRow {
        const char* operation;
        uint8_t protocol;
        std::function<void(SimulatedIdentityReader&)> arrange;
        Operation run;
        const char* message;  // empty: the command's own reply check
    };
    // Refusal texts; a message starting "This command" is also checked for where it was raised and
    // that nothing was sent.
    const char* const mfp24 = "This command is not yet supported with the MFP24 Protocol";
    const char* const serial = "This command is not yet supported with the Serial Binary Protocol";
    const auto none = [](SimulatedIdentityReader&) {};
    const Operation getString = Text([](const ProtocolFacade& f, char* b, unsigned long s) {
        return f.GetString(b, s, static_cast<GetStringIndex>(0));
    });
    const Operation control = RecordOf<MicrocontrollerFirmwareVersion>([](const ProtocolFacade& f, auto& v) {
        return f.GetControlFirmwareVersion(v, FirmwareVersionModuleType::Unspecified);
    });
    const Operation bluetooth = RecordOf<BluetoothFirmwareVersion>([](const ProtocolFacade& f, auto& v) {
        return f.GetBluetoothFirmwareVersion(v, FirmwareVersionModuleType::Unspecified);
    });
    const Operation hidSe = RecordOf<HidSeSamFirmwareVersion>(
        [](const ProtocolFacade& f, auto& v) { return f.GetHidSeSamFirmwareVersion(v); });
    const Operation luid =
        RecordOf<LuidResponseInformation>([](const ProtocolFacade& f, auto& v) { return f.GetLuid(v); });
    const Operation radio = RecordOf<MicrocontrollerFirmwareVersion>([](const ProtocolFacade& f, auto& v) {
        return f.GetRadioFirmwareVersion(v, FirmwareVersionModuleType::Unspecified);
    });
    const Operation felica = RecordOf<FelicaSamFirmwareVersion>(
        [](const ProtocolFacade& f, auto& v) { return f.GetFelicaSamFirmwareVersion(v); });
    // A write has nothing to copy out: its rendering is what the caller had.
    const Operation setLuid = [](const ProtocolFacade& f, std::string& out) {
        out = std::string(63, 'x');
        return f.SetLuid(0xBEEF);
    };
    const Operation transparent = RecordOf<TransparentModeStatusInformation>(
        [](const ProtocolFacade& f, auto& v) { return f.GetTransparentModeStatus(v); });
    const Operation uptime =
        RecordOf<unsigned int>([](const ProtocolFacade& f, auto& v) { return f.GetSystemUptime(v); });
    const Operation hardware = RecordOf<InstalledHardwareInformation>(
        [](const ProtocolFacade& f, auto& v) { return f.GetInstalledHardware(v); });
    const Operation esn = Text([](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetESN(b, s); });
    // The last five rows are faults, not refusals: an uptime reply with a wrong status word or
    // only 4 bytes, an MFP24 error packet for QSX07, a 3-byte LUID reply, and a serial ESN read
    // whose reply to one phrase is withheld partway through the text.
    const std::vector<FailureRow> rows = {
        {"GetESN", kMfp24, none, esn, mfp24},
        {"GetString", kMfp24, none, getString, mfp24},
        {"GetControlFirmwareVersion", kMfp24, none, control, mfp24},
        {"GetBluetoothFirmwareVersion", kSerialBinary, none, bluetooth, serial},
        {"GetHidSeSamFirmwareVersion", kSerialBinary, none, hidSe, serial},
        {"GetLuid", kMfp24, none, luid, mfp24},
        {"GetTransparentModeStatus", kSerialBinary, none, transparent, serial},
        {"GetTransparentModeStatus", kMfp24, none, transparent, mfp24},
        {"GetRadioFirmwareVersion", kMfp24, none, radio, mfp24},
        {"GetFelicaSamFirmwareVersion", kMfp24, none, felica, mfp24},
        {"GetFelicaSamFirmwareVersion", kSerialBinary, none, felica, serial},
        {"SetLuid", kMfp24, none, setLuid, mfp24},
        {"GetSystemUptime", kMfp24, none, uptime, mfp24},
        {"GetSystemUptime", kSerialBinary,
         [](SimulatedIdentityReader& r) {
             // Only the exception is checked here, not its message.
             r.InjectFault(TavSim::FaultTrigger::OnCommand({0xFA, 0x09, 0x06}), TavSim::Fault::WrongStatusWord(0x6A80));
         },
         uptime, ""},
        // Four bytes would hold the count, but a reply shorter than its phrase is no answer.
        {"GetSystemUptime", kFeatureReport,
         [](SimulatedIdentityReader& r) {
             r.InjectFault(TavSim::FaultTrigger::OnCommand({0x89, 0x06}), TavSim::Fault::ShortReply(4));
         },
         uptime, "No valid response has been received for GetSystemUptime command."},
        {"GetInstalledHardware", kMfp24,
         [](SimulatedIdentityReader& r) { r.Reader().Model()->mfp24ErrorPackets.insert("QSX07"); }, hardware,
         "Received an error packet or the reader does not support this command."},
        {"GetLuid", kFeatureReport,
         [](SimulatedIdentityReader& r) {
             // A 3-byte reply to the feature-report LUID request.
             r.InjectFault(TavSim::FaultTrigger::OnCommand({0x8A}), TavSim::Fault::ShortReply(3));
         },
         luid, ""},
        {"GetESN", kSerialBinary,
         [](SimulatedIdentityReader& r) { r.InjectFault(TavSim::FaultTrigger::OnPhrase(2), TavSim::Fault::NoReply()); },
         esn, ""},
    };
    // A fresh reader per row, so a fault armed in one row cannot reach the next.
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + " on " + WireName(row.protocol));
        SimulatedIdentityReader fresh(row.protocol);
        row.arrange(fresh);
        std::string result;
        const ProtocolCommandResult record = row.run(fresh.Facade(), result);
        EXPECT_TRUE(record.HasException);
        // Every failure here, refusal or reply fault, must surface as the same exception type.
        EXPECT_STREQ(record.ExceptionType, "ElvarinException");
        if (*row.message != '\0') {
            EXPECT_STREQ(record.Message, row.message);
        }
        // Refusals are raised by a visitor named after the operation plus "Visitor"; the three SAM
        // reads, ending in "SamFirmwareVersion", share GetSamFirmwareVersionVisitor.
        if (std::string(row.message).starts_with("This command")) {
            // The visitor of the operation refuses: the SAM reads share one.
            const std::string operation = row.operation;
            const std::string visitor =
                operation.ends_with("SamFirmwareVersion") ? "GetSamFirmwareVersionVisitor" : operation + "Visitor";
            EXPECT_EQ(record.File, visitor);
            EXPECT_STREQ(record.Function, "Visit");
            // Refused before the exchange: the reader must not have received any phrase.
            EXPECT_THAT(fresh.Sent(), IsEmpty());
        }
        // Faulted rows do send phrases, yet the buffer or record must still hold its fill: nothing
        // partial is copied out.
        EXPECT_TRUE(Untouched(result)) << result;
    }
}

// line is the value record.Line must hold when the buffer is too small; length is the text the
// reader holds, without its terminator.
struct BufferCase {
    const char* operation;
    int line;
    std::function<ProtocolCommandResult(const ProtocolFacade&, char*, unsigned long)> run;
    std::size_t length;  // of the text the reader holds
};

// The check follows the exchange: the reader is asked either way.
TEST(IdentityFacadeTest, ATextNeedsRoomForItsTerminator) {
    // The ESN is 32 characters, "TAV-PN-4711" 11 and "Simulated Reader" 16.
    const BufferCase cases[] = {
        {"GetESN", 958, [](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetESN(b, s); }, 32},
        {"GetPartNumber", 978, [](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetPartNumber(b, s); },
         11},
        {"GetString", 1053,
         [](const ProtocolFacade& f, char* b, unsigned long s) {
             return f.GetString(b, s, static_cast<GetStringIndex>(2));
         },
         16},
    };
    for (const BufferCase& check : cases) {
        SCOPED_TRACE(check.operation);
        SimulatedIdentityReader reader(kSerialBinary);
        // One byte more than the text, e.g. 33 for the 32-character ESN, is enough.
        std::vector<char> buffer(check.length + 1, 'x');
        ProtocolCommandResult record = check.run(reader.Facade(), buffer.data(), check.length + 1);
        ASSERT_FALSE(record.HasException) << record.Message;
        // The terminator lands in the last byte, so strlen equals the text length.
        EXPECT_EQ(std::strlen(buffer.data()), check.length);

        std::fill(buffer.begin(), buffer.end(), 'x');
        // Exactly the text length, e.g. 32 for the ESN, leaves no room for the NUL and is refused.
        record = check.run(reader.Facade(), buffer.data(), check.length);
        EXPECT_TRUE(record.HasException);
        EXPECT_STREQ(record.Message, "Input buffer is too small to hold the result.");
        EXPECT_STREQ(record.File, "ProtocolFacade");
        EXPECT_EQ(record.Line, check.line);
        // Function reports "operator()" here, not the operation's name as the null-pointer refusal
        // does.
        EXPECT_STREQ(record.Function, "operator()");
        // The whole buffer keeps its fill, last byte included: none of the text is copied when it
        // does not fit.
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(check.length + 1, 'x'));
    }
}

TEST(IdentityFacadeTest, ANullTextBufferOfSomeSizeIsRefusedBeforeAnyPhrase) {
    // The line and length fields are unused here.
    const BufferCase cases[] = {
        {"GetESN", 0, [](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetESN(b, s); }, 0},
        {"GetPartNumber", 0, [](const ProtocolFacade& f, char* b, unsigned long s) { return f.GetPartNumber(b, s); },
         0},
        {"GetString", 0,
         [](const ProtocolFacade& f, char* b, unsigned long s) {
             return f.GetString(b, s, static_cast<GetStringIndex>(2));
         },
         0},
    };
    for (const BufferCase& check : cases) {
        SCOPED_TRACE(check.operation);
        SimulatedIdentityReader reader(kFeatureReport);
        // Size 64 is room enough, so only the null pointer is refused; Function names the
        // operation itself.
        const ProtocolCommandResult record = check.run(reader.Facade(), nullptr, 64);
        EXPECT_TRUE(record.HasException);
        EXPECT_STREQ(record.ExceptionType, "InvalidArgument");
        EXPECT_STREQ(record.Message, "buffer pointer cannot be null");
        EXPECT_STREQ(record.Function, check.operation);
        // The null check runs before any phrase goes out.
        EXPECT_THAT(reader.Sent(), IsEmpty());

        // With no room at all nothing can be written: the text is too large for it, as for any
        // buffer too small.
        const ProtocolCommandResult empty = check.run(reader.Facade(), nullptr, 0);
        // With size 0 the null pointer is not what is reported: the too-small message comes
        // instead.
        EXPECT_STREQ(empty.Message, "Input buffer is too small to hold the result.");
    }
}

}  // namespace
