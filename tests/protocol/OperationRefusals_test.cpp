// A reader's refusal, at every phrase of every facade operation, on every wire that runs it: the
// operation fails with a message and writes nothing into the caller's records. The check that turns
// a refused reply into a failure sits in each visitor, so each row runs the operation a host calls.
// What a wire does not run is named in LeftOut(); every other operation must run clean on it.
//
// What a refusal looks like is the wire's:
// - serial binary: a status word other than 90 00 (6A 82, 6F 00, 90 01) over a reply that carries
//   one, and an acknowledgement byte that belongs to another command over a reply that has one;
// - MFP24: the reader's error packet, 'E' where the accepted reply has 'R', and a frame that does not
//   end in its carriage return;
// - feature report: a reply whose acknowledgement is not the command's, and what a command's own
//   checks refuse: a status byte, an echo read only in some replies, or the length or end of a
//   reply of data alone (named below).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/SerialReplyForm.h"
#include "support/Wire.h"

namespace {

using TavSim::Fault;
using TavTest::CatalogueRun;
using TavTest::OperationEntry;
using TavTest::SerialReplyForm;
using TavTest::SerialReplyFormOf;
using TavTest::Wire;
using Bytes = std::vector<uint8_t>;

struct Refusal {
    std::string name;
    Fault fault;
};

std::vector<Refusal> SerialRefusals(SerialReplyForm form, const Bytes& request) {
    std::vector<Refusal> refusals;
    if (form != SerialReplyForm::AcknowledgedNoStatus) {
        for (const uint16_t word : {0x6A82, 0x6F00, 0x9001}) {
            refusals.push_back({fmt::format("status word {:04X}", word), Fault::WrongStatusWord(word)});
        }
    }
    if (form != SerialReplyForm::StatusOnly) {
        // 0C and 09 acknowledge the card and the configuration groups.
        const uint8_t foreign = request[1] == 0x0C ? 0x09 : 0x0C;
        refusals.push_back({fmt::format("acknowledgement {:02X}", foreign), Fault::CorruptByte(0, foreign)});
    }
    return refusals;
}

// A feature-report reply is refused at byte 0, where a command's acknowledgement echoes its code;
// 00 there is what a reader answers to a command it does not know.
const Refusal kEchoRefused{"acknowledgement 00", Fault::CorruptByte(0, 0x00)};

// Feature-report replies whose command looks at no acknowledgement in them, by operation: the
// answered phrase from which on they are such. Most are data alone (configuration blocks, card
// bits, identity texts, the extended configuration's records after its header); a few echo their
// request (a firmware version, the beeper's volume) without the command reading the echo.
const std::map<std::string_view, std::size_t>& FeatureReportDataFrom() {
    static const std::map<std::string_view, std::size_t> data = {
        {"GetSupportedCards", 0},
        {"GetCardData", 0},
        {"GetCardBitCount", 0},
        {"GetCardReadPayload", 0},
        {"GetQueuedId", 0},
        {"GetCardAnalyzerData", 0},
        {"GetESN", 0},
        {"GetPartNumber", 0},
        {"GetString", 0},
        {"GetControlFirmwareVersion", 0},
        {"GetRadioFirmwareVersion", 0},
        {"GetBluetoothFirmwareVersion", 0},
        {"GetNxpAvxSamFirmwareVersion", 0},
        {"GetHidSeSamFirmwareVersion", 0},
        {"GetFelicaSamFirmwareVersion", 0},
        {"GetInstalledHardware", 0},
        {"GetSystemUptime", 0},
        {"GetLuid", 0},
        {"GetTransparentModeStatus", 0},
        {"GetConfigurationBlock1", 0},
        {"GetConfigurationBlock2", 0},
        {"GetConfigurationBlock3", 0},
        {"GetConfigurationBlock4", 0},
        {"GetConfigurationBlock5", 0},
        {"Beep", 0},
        {"GetBeeperVolume", 0},
        {"GetConfiguration", 1},
        {"GetExtendedConfiguration", 1},
    };
    return data;
}

// What the checks of feature-report replies hold them to beyond their acknowledgement: a status
// byte, or for replies of data alone their length.
const std::map<std::string_view, std::vector<Refusal>>& FeatureReportOwnChecks() {
    static const Refusal kErrorCode{"error code 01 at byte 2", Fault::CorruptByte(2, 0x01)};
    static const std::map<std::string_view, std::vector<Refusal>> checks = {
        {"GetMifareWriterStatus", {{"status 01 at byte 6", Fault::CorruptByte(6, 0x01)}}},
        {"MifareWriterChangeKey", {kErrorCode}},
        {"MifareWriterCreateAid", {kErrorCode}},
        {"MifareWriterCreateFile", {kErrorCode}},
        {"MifareWriterFormatCard", {kErrorCode}},
        // Eight zero bytes are a reader without transparent mode; any other reply must echo 8C 00.
        {"GetTransparentModeStatus",
         {{"a reply of four bytes", Fault::ShortReply(4)}, {"acknowledgement 8D", Fault::CorruptByte(0, 0x8D)}}},
        {"GetExtendedConfiguration", {{"a reply of four bytes", Fault::ShortReply(4)}}},
        {"GetCardAnalyzerData", {{"an empty reply", Fault::ShortReply(0)}}},
    };
    return checks;
}

// Checks only a fault on every reply can reach: a feature-report text or list that never ends.
const std::map<std::string_view, Refusal>& FeatureReportEveryReplyChecks() {
    static const std::map<std::string_view, Refusal> checks = {
        {"GetString", {"a text without end", Fault::EndlessReply()}},
        {"GetSupportedCards", {"a list without end", Fault::EndlessReply()}},
    };
    return checks;
}

std::vector<Refusal> FeatureReportRefusals(std::string_view operation, std::size_t reply) {
    std::vector<Refusal> refusals;
    const auto data = FeatureReportDataFrom().find(operation);
    if (data == FeatureReportDataFrom().end() || reply < data->second) {
        refusals.push_back(kEchoRefused);
    }
    if (const auto own = FeatureReportOwnChecks().find(operation); own != FeatureReportOwnChecks().end()) {
        refusals.insert(refusals.end(), own->second.begin(), own->second.end());
    }
    return refusals;
}

std::string Describe(const OperationEntry& operation, Wire wire, std::optional<std::size_t> phrase,
                     const Refusal& refusal) {
    return fmt::format("{} on {}, {}, {}", operation.operation, TavTest::WireName(wire),
                       phrase ? fmt::format("phrase {}", *phrase) : std::string("every phrase"), refusal.name);
}

// A refusal's own failure: the refused reply came, and no receive went unanswered.
void ExpectRefused(const std::string& where, const CatalogueRun& run, std::optional<std::size_t> phrase) {
    if (run.failures.empty()) {
        ADD_FAILURE() << where << ": a refused reply was taken for a success";
        return;
    }
    EXPECT_FALSE(run.failures.front().empty()) << where << ": a failure without a message";
    EXPECT_TRUE(run.recordsUntouched) << where << ": a failed call wrote into the caller's records";
    EXPECT_FALSE(run.timedOut) << where << ": failed on a reply that never came: " << run.failures.front();
    const bool refusedReplyCame =
        phrase ? std::find(run.answered.begin(), run.answered.end(), *phrase) != run.answered.end()
               : !run.replies.empty();
    EXPECT_TRUE(refusedReplyCame) << where << ": stopped before the refused reply: " << run.failures.front();
}

// What each wire leaves out: the operation's visitor refuses it as not (yet) supported, there being
// no command of that wire to run (or, for an operation made of several, none for one of them). Any
// other operation must run clean on the wire, so that its replies can be refused.
const std::map<Wire, std::set<std::string_view>>& LeftOut() {
    static const std::map<Wire, std::set<std::string_view>> leftOut = {
        {Wire::FeatureReport, {"GetBaudRate", "SetBaudRate"}},
        {Wire::Mfp24,
         {"GetCardData", "GetCardBitCount", "GetCardReadPayload", "GetQueuedId", "GetCardAnalyzerStatus",
          "SetCardAnalyzerControl", "GetCardAnalyzerData", "GetESN", "GetString", "GetControlFirmwareVersion",
          "GetRadioFirmwareVersion", "GetNxpAvxSamFirmwareVersion", "GetHidSeSamFirmwareVersion",
          "GetFelicaSamFirmwareVersion", "GetSystemUptime", "GetLuid", "SetLuid", "GetTransparentModeStatus",
          "SetActiveConfiguration", "GetActiveConfiguration", "GetConfigurationBlock1", "GetConfigurationBlock2",
          "GetConfigurationBlock3", "GetConfigurationBlock4", "GetConfigurationBlock5", "WriteConfiguration",
          "LoadStoredDefaults", "GetExtendedConfiguration", "SetExtendedConfiguration", "GetBeeperVolume",
          "GetBaudRate", "SetBaudRate", "ConfigureModuleState", "EnableTransparentMode", "GetBleConfiguration",
          "SetBleConfiguration", "GetBlob", "SetBlob", "GetBleBlob", "SetBleBlob", "GetMifareWriterStatus",
          "MifareWriterCreateAid", "MifareWriterFormatCard", "MifareWriterChangeKey", "MifareWriterCreateFile",
          "EnableBootloaderMode",
          // These select the configuration first, which MFP24 cannot.
          "SetConfigurationBlock1", "SetConfigurationBlock2", "SetConfigurationBlock3", "SetConfigurationBlock4",
          "SetConfigurationBlock5", "GetConfiguration", "SetConfiguration",
          // The upgrade enters the bootloader first.
          "UpgradeFirmware"}},
        {Wire::SerialBinary,
         {"GetBluetoothFirmwareVersion", "GetNxpAvxSamFirmwareVersion", "GetHidSeSamFirmwareVersion",
          "GetFelicaSamFirmwareVersion", "GetTransparentModeStatus", "ConfigureModuleState", "EnableTransparentMode",
          "GetBleConfiguration", "SetBleConfiguration", "GetBlob", "SetBlob", "GetBleBlob", "SetBleBlob",
          "GetMifareWriterStatus", "MifareWriterCreateAid", "MifareWriterFormatCard", "MifareWriterChangeKey",
          "MifareWriterCreateFile", "EnableBootloaderMode",
          // The upgrade enters the bootloader first.
          "UpgradeFirmware"}},
    };
    return leftOut;
}

// A wire refuses an operation as not (yet) supported before any phrase goes out.
bool RefusedAsNotSupported(const CatalogueRun& clean) {
    if (clean.failures.empty()) {
        return false;
    }
    const std::string& message = clean.failures.front();
    return clean.sent.empty() && (message.find("not supported") != std::string::npos ||
                                  message.find("not yet supported") != std::string::npos);
}

class OperationRefusals : public testing::TestWithParam<Wire> {};

TEST_P(OperationRefusals, EveryReplyRefusedEndsTheOperationAsAFailure) {
    const Wire wire = GetParam();
    const auto protocol = static_cast<uint8_t>(wire);
    const std::set<std::string_view>& leftOut = LeftOut().at(wire);
    std::set<std::string_view> catalogued;
    std::size_t judged = 0;  // operations with at least one reply refused
    for (const OperationEntry& operation : TavTest::OperationCatalogue()) {
        catalogued.insert(operation.operation);
        const std::string name = fmt::format("{} on {}", operation.operation, TavTest::WireName(wire));
        const CatalogueRun clean = TavTest::RunOnSimulatedFacade(operation, protocol);
        if (leftOut.contains(operation.operation)) {
            EXPECT_TRUE(RefusedAsNotSupported(clean))
                << name << " is listed as left out, but "
                << (clean.failures.empty() ? std::string("it runs")
                                           : fmt::format("its clean run failed after {} phrases: {}", clean.sent.size(),
                                                         clean.failures.front()));
            continue;
        }
        if (!clean.failures.empty()) {
            ADD_FAILURE() << name
                          << (RefusedAsNotSupported(clean) ? " is refused as not supported, unlisted: "
                                                           : " failed its clean run: ")
                          << clean.failures.front() << " (after " << clean.sent.size() << " phrases)";
            continue;
        }
        bool refusedOne = false;
        if (const auto every = FeatureReportEveryReplyChecks().find(operation.operation);
            wire == Wire::FeatureReport && every != FeatureReportEveryReplyChecks().end()) {
            const Refusal& refusal = every->second;
            refusedOne = true;
            ExpectRefused(
                Describe(operation, wire, std::nullopt, refusal),
                TavTest::RunOnSimulatedFacade(operation, protocol, TavTest::PhraseFault{std::nullopt, refusal.fault}),
                std::nullopt);
        }
        for (std::size_t reply = 0; reply < clean.replies.size(); ++reply) {
            const std::size_t phrase = clean.answered[reply];
            const Bytes& request = clean.sent[phrase];
            const SerialReplyForm form =
                wire == Wire::SerialBinary ? SerialReplyFormOf(request) : SerialReplyForm::Acknowledged;
            std::vector<Refusal> refusals;
            switch (wire) {
            case Wire::FeatureReport:
                refusals = FeatureReportRefusals(operation.operation, reply);
                break;
            case Wire::Mfp24:
                // An accepted reply is a whole frame, its carriage return last.
                refusals = {{"error packet", Fault::CorruptByte(0, 'E')},
                            {"a frame without its carriage return", Fault::CorruptByte(23, 0x00)}};
                break;
            case Wire::SerialBinary:
                refusals = SerialRefusals(form, request);
                break;
            }
            for (const Refusal& refusal : refusals) {
                refusedOne = true;
                const std::string where = Describe(operation, wire, phrase, refusal);
                const CatalogueRun run =
                    TavTest::RunOnSimulatedFacade(operation, protocol, TavTest::PhraseFault{phrase, refusal.fault});
                if (form == SerialReplyForm::CardData && refusal.fault.statusWord == 0x6A82) {
                    // No card: a success that leaves the caller no card bits.
                    EXPECT_TRUE(run.failures.empty()) << where << ": " << run.failures.front();
                    EXPECT_TRUE(run.recordsZero) << where << ": no card read as a card";
                    continue;
                }
                ExpectRefused(where, run, phrase);
            }
        }
        judged += refusedOne ? 1 : 0;
    }
    EXPECT_GT(judged, 0u) << "no operation on " << TavTest::WireName(wire) << " had a reply refused";
    for (const std::string_view listed : leftOut) {
        EXPECT_TRUE(catalogued.contains(listed)) << listed << " is listed as left out, but is no operation";
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, OperationRefusals,
                         testing::Values(Wire::FeatureReport, Wire::Mfp24, Wire::SerialBinary),
                         [](const testing::TestParamInfo<Wire>& info) { return TavTest::WireParamName(info.param); });

}  // namespace
