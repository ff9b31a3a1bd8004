// A reader's refusal, at every phrase of every facade operation, on every wire that runs it: the
// operation fails with a message and writes nothing into the caller's records. The check that turns
// a refused reply into a failure sits in each visitor, so each row runs the operation a host calls.
//
// What a refusal looks like is the wire's:
// - serial binary: a status word other than 90 00 (6A 82, 6F 00, 90 01) over a reply that carries
//   one, and an acknowledgement byte that belongs to another command over a reply that has one;
// - MFP24: the reader's error packet, 'E' where the accepted reply has 'R';
// - feature report: what the command's own check refuses, where it has one (below).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/CatalogueRun.h"
#include "support/OperationCatalogue.h"
#include "support/Wire.h"

namespace {

using TavSim::Fault;
using TavTest::CatalogueRun;
using TavTest::OperationEntry;
using TavTest::Wire;
using Bytes = std::vector<uint8_t>;

struct Refusal {
    std::string name;
    Fault fault;
    bool everyPhrase = false;  // the reply of every phrase, not one at a time
};

// Serial-binary replies by the command they answer (the request's INS, and P1 where a group needs
// it). Most are acknowledged: the INS echoed, the data, the status word. These are not.
enum class SerialForm {
    Acknowledged,
    AcknowledgedNoStatus,  // the INS echoed and data, no status word (or none the wire gives meaning)
    StatusOnly,            // the status word alone
    CardData,              // card bytes, then the status word; 6A 82 is no card
};

SerialForm FormOf(const Bytes& request) {
    if (request.size() < 3 || request[0] != 0xFA) {
        return SerialForm::StatusOnly;  // the LUID write's data phrase
    }
    const uint8_t ins = request[1];
    const uint8_t p1 = request[2];
    const auto group = [&](uint8_t i, uint8_t p) { return ins == i && p1 == p; };
    if (ins == 0x00) {
        return SerialForm::CardData;
    }
    if (ins == 0x02 || ins == 0x03 || group(0x0C, 0x03)) {  // WriteConfiguration, LoadStoredDefaults, Beep
        return SerialForm::StatusOnly;
    }
    // The ESN, the part number, a reader string, the baud rate, the beeper volume, the active
    // configuration, and the LUID write's header (answered 06 alone).
    if (ins == 0x08 || ins == 0x06 || group(0x0C, 0x01) || group(0x0C, 0x04) || group(0x0D, 0x01) ||
        group(0x0C, 0x06) || group(0x09, 0x01)) {
        return SerialForm::AcknowledgedNoStatus;
    }
    return SerialForm::Acknowledged;
}

std::vector<Refusal> SerialRefusals(SerialForm form, const Bytes& request) {
    std::vector<Refusal> refusals;
    if (form != SerialForm::AcknowledgedNoStatus) {
        for (const uint16_t word : {0x6A82, 0x6F00, 0x9001}) {
            refusals.push_back({fmt::format("status word {:04X}", word), Fault::WrongStatusWord(word)});
        }
    }
    if (form == SerialForm::Acknowledged || form == SerialForm::AcknowledgedNoStatus) {
        // 0C and 09 acknowledge the card and the configuration groups.
        const uint8_t foreign = request[1] == 0x0C ? 0x09 : 0x0C;
        refusals.push_back({fmt::format("acknowledgement {:02X}", foreign), Fault::CorruptByte(0, foreign)});
    }
    return refusals;
}

// A feature-report command's acknowledgement is its code echoed from byte 0; 00 there is what a
// reader answers to a command it does not know.
const Refusal kEchoRefused{"acknowledgement 00", Fault::CorruptByte(0, 0x00)};
const Refusal kErrorCode{"error code 01 at byte 2", Fault::CorruptByte(2, 0x01)};

// Feature-report operations whose replies carry a check, and what each check refuses.
const std::map<std::string_view, std::vector<Refusal>>& FeatureReportRefusals() {
    static const std::map<std::string_view, std::vector<Refusal>> refusals = {
        {"ConfigureModuleState", {kEchoRefused}},
        {"CopyConfiguration", {kEchoRefused}},
        {"EnableTransparentMode", {kEchoRefused}},
        {"GetActiveConfiguration", {kEchoRefused}},
        {"GetBleConfiguration", {kEchoRefused}},
        {"GetBlob", {kEchoRefused}},
        {"SetBlob", {kEchoRefused}},
        {"SetActiveConfiguration", {kEchoRefused}},
        {"SetBeeperVolume", {kEchoRefused}},
        {"SetBleConfiguration", {kEchoRefused}},
        {"SetCardAnalyzerControl", {kEchoRefused}},
        {"GetMifareWriterStatus", {kEchoRefused, {"status 01 at byte 6", Fault::CorruptByte(6, 0x01)}}},
        {"MifareWriterChangeKey", {kEchoRefused, kErrorCode}},
        {"MifareWriterCreateAid", {kEchoRefused, kErrorCode}},
        {"MifareWriterCreateFile", {kEchoRefused, kErrorCode}},
        {"MifareWriterFormatCard", {kEchoRefused, kErrorCode}},
        // Replies without acknowledgement or status: what their checks do hold them to.
        {"GetTransparentModeStatus", {{"a reply of four bytes", Fault::ShortReply(4)}}},
        {"GetExtendedConfiguration", {{"a reply of four bytes", Fault::ShortReply(4)}}},
        {"GetCardAnalyzerData", {{"an empty reply", Fault::ShortReply(0)}}},
        {"GetString", {{"a text without end", Fault::EndlessReply(), true}}},
    };
    return refusals;
}

// Feature-report operations whose replies are data alone, which nothing on the wire can refuse:
// configuration blocks, card bits, identity and version texts and numbers, and the writes a
// reader does not answer.
const std::set<std::string_view> kFeatureReportDataOnly = {
    "GetSupportedCards", "GetCardData", "GetCardBitCount", "GetCardReadPayload", "GetQueuedId",
    "GetCardAnalyzerStatus", "GetESN", "GetPartNumber", "GetControlFirmwareVersion", "GetRadioFirmwareVersion",
    "GetBluetoothFirmwareVersion", "GetNxpAvxSamFirmwareVersion", "GetHidSeSamFirmwareVersion",
    "GetFelicaSamFirmwareVersion", "GetInstalledHardware", "GetSystemUptime", "GetLuid", "SetLuid",
    "GetConfigurationBlock1", "GetConfigurationBlock2", "GetConfigurationBlock3", "GetConfigurationBlock4",
    "GetConfigurationBlock5", "SetConfigurationBlock1", "SetConfigurationBlock2", "SetConfigurationBlock3",
    "SetConfigurationBlock4", "SetConfigurationBlock5", "GetConfiguration", "SetConfiguration",
    "WriteConfiguration", "LoadStoredDefaults", "SetExtendedConfiguration", "Beep", "GetBeeperVolume",
    // The BLE engine judges its sessions by their return codes; the bootloader by its own replies.
    "GetBleBlob", "SetBleBlob", "EnableBootloaderMode", "UpgradeFirmware",
};

std::string Describe(const OperationEntry& operation, Wire wire, std::optional<std::size_t> phrase,
                     const Refusal& refusal) {
    return fmt::format("{} on {}, {}, {}", operation.operation, TavTest::WireName(wire),
                       phrase ? fmt::format("phrase {}", *phrase) : std::string("every phrase"), refusal.name);
}

void ExpectRefused(const std::string& where, const CatalogueRun& run) {
    if (run.failures.empty()) {
        ADD_FAILURE() << where << ": a refused reply was taken for a success";
        return;
    }
    EXPECT_FALSE(run.failures.front().empty()) << where << ": a failure without a message";
    EXPECT_TRUE(run.recordsUntouched) << where << ": a failed call wrote into the caller's records";
}

class OperationRefusals : public testing::TestWithParam<Wire> {};

TEST_P(OperationRefusals, EveryReplyRefusedEndsTheOperationAsAFailure) {
    const Wire wire = GetParam();
    const auto protocol = static_cast<uint8_t>(wire);
    for (const OperationEntry& operation : TavTest::OperationCatalogue()) {
        const CatalogueRun clean = TavTest::RunOnSimulatedFacade(operation, protocol);
        if (!clean.failures.empty()) {
            continue;  // the wire does not run it
        }
        const auto runWith = [&](std::size_t phrase, const Refusal& refusal) {
            return TavTest::RunOnSimulatedFacade(operation, protocol, TavTest::PhraseFault{phrase, refusal.fault});
        };
        if (wire == Wire::FeatureReport) {
            const auto checked = FeatureReportRefusals().find(operation.operation);
            if (checked == FeatureReportRefusals().end()) {
                EXPECT_EQ(kFeatureReportDataOnly.count(operation.operation), 1u)
                    << operation.operation << ": say what refuses its replies, or that nothing can";
                continue;
            }
            for (const Refusal& refusal : checked->second) {
                if (refusal.everyPhrase) {
                    ExpectRefused(Describe(operation, wire, std::nullopt, refusal),
                                  TavTest::RunOnSimulatedFacade(operation, protocol,
                                                                TavTest::PhraseFault{std::nullopt, refusal.fault}));
                    continue;
                }
                for (const std::size_t phrase : clean.answered) {
                    ExpectRefused(Describe(operation, wire, phrase, refusal), runWith(phrase, refusal));
                }
            }
            continue;
        }
        for (std::size_t reply = 0; reply < clean.replies.size(); ++reply) {
            const std::size_t phrase = clean.answered[reply];
            const Bytes& request = clean.sent[phrase];
            const SerialForm form = wire == Wire::SerialBinary ? FormOf(request) : SerialForm::Acknowledged;
            const std::vector<Refusal> refusals = wire == Wire::SerialBinary
                                                      ? SerialRefusals(form, request)
                                                      : std::vector<Refusal>{{"error packet", Fault::CorruptByte(0, 'E')}};
            for (const Refusal& refusal : refusals) {
                const std::string where = Describe(operation, wire, phrase, refusal);
                const CatalogueRun run = runWith(phrase, refusal);
                if (form == SerialForm::CardData && refusal.fault.statusWord == 0x6A82) {
                    // No card: a success that leaves the caller no card bits.
                    EXPECT_TRUE(run.failures.empty()) << where << ": " << run.failures.front();
                    EXPECT_TRUE(run.recordsZero) << where << ": no card read as a card";
                    continue;
                }
                ExpectRefused(where, run);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, OperationRefusals,
                         testing::Values(Wire::FeatureReport, Wire::Mfp24, Wire::SerialBinary),
                         [](const testing::TestParamInfo<Wire>& info) { return TavTest::WireParamName(info.param); });

}  // namespace
