/*
 * Checks the feature-report device-control commands (beeps, beeper volume, module state,
 * transparent mode and bootloader entry) against a simulated reader. Each success case may seed
 * the reader's model, runs one command through a transport, asserts the decoded result, and lists
 * the phrases the command must have sent; RunCommandCases drives that table. A separate test puts
 * the bootloader entry's send, wait and receipt on one shared timeline and checks their order. The
 * failure table pairs each injected reply fault, or a call made before any exchange, with the
 * message, class name and method name the resulting error must carry, so each check is tied to the
 * method that raises it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CommandCases.h"
#include "featureReport/BeepWithFeatureReportProtocol.h"
#include "featureReport/ConfigureModuleStateWithFeatureReportProtocol.h"
#include "featureReport/EnableBootloaderModeWithFeatureReportProtocol.h"
#include "featureReport/EnableTransparentModeWithFeatureReportProtocol.h"
#include "featureReport/GetBeeperVolumeWithFeatureReportProtocol.h"
#include "featureReport/GetTransparentModeStatusWithFeatureReportProtocol.h"
#include "featureReport/SetBeeperVolumeWithFeatureReportProtocol.h"
#include "support/RecordingTimeDelay.h"
#include "support/ScriptedTransport.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavTest::Executed;
using TavTest::Phrase;
using TavTest::RecordingTimeDelay;
using TavTest::SimulatedFeatureReportReader;
using ::testing::ElementsAre;

// Builds a bootloader-entry command for the given module with a RecordingTimeDelay, so the wait
// the command asks for is logged rather than left unseen (see the timing test below); both tables
// use this helper.
EnableBootloaderModeWithFeatureReportProtocol Bootloader(uint8_t module) {
    return EnableBootloaderModeWithFeatureReportProtocol(BootloaderModule{module},
                                                         std::make_unique<RecordingTimeDelay>());
}

TEST(DeviceControlCommandsTest, EachCommandSendsItsPhraseAndDecodesTheReply) {
    // Each case holds a name, an optional model setup (nullptr keeps the model as built), the
    // exchange to run, and the phrases expected on the wire. The beep cases pack count and second
    // argument into one byte: (2, 1) goes out as 0x82, that is 0x80 | 2, and (3, 0) goes out as
    // 0x03.
    TavTest::RunCommandCases({
        {"two long beeps",
         nullptr,
         [](auto& transport) { Executed(BeepWithFeatureReportProtocol(2, 1), transport); },
         {Phrase({0x8C, 0x03, 0x82})}},
        {"three short beeps",
         nullptr,
         [](auto& transport) { Executed(BeepWithFeatureReportProtocol(3, 0), transport); },
         {Phrase({0x8C, 0x03, 0x03})}},
        {"beeper volume",
         [](auto& model) { model.beeperVolume = 2; },
         [](auto& transport) {
             // The model's volume 2 comes back decoded as BeepVolume{2}; the query itself sends
             // only 8C 06, with no argument byte.
             EXPECT_EQ(Executed(GetBeeperVolumeWithFeatureReportProtocol(), transport).GetResult(), BeepVolume{2});
         },
         {Phrase({0x8C, 0x06})}},
        {"set the beeper volume, acknowledged with 8C 06",
         nullptr,
         [](auto& transport) {
             // The write goes out with sub-code 0x86 and the volume as third byte, but the
             // acknowledgement must carry 06 in its second byte; the failure table shows that an
             // echoed 0x86 is refused.
             Executed(SetBeeperVolumeWithFeatureReportProtocol(BeepVolume{3}), transport).ValidateResponse();
         },
         {Phrase({0x8C, 0x86, 3})}},
        {"read a module's state: the state byte is not sent",
         [](auto& model) { model.moduleStates[5] = 3; },
         [](auto& transport) {
             // The state 7 passed here is not sent for a read: the phrase carries action 1, module
             // 5 and a 0 in the state position, and the result is the model's 3, not the 7.
             const auto command = Executed(ConfigureModuleStateWithFeatureReportProtocol(
                                               ReaderModuleAction::Read, ReaderModuleId{5}, ReaderModuleState{7}),
                                           transport);
             command.ValidateResponse();
             EXPECT_EQ(command.GetResult(), ReaderModuleState{3});
         },
         {Phrase({0x8C, 0x0B, 1, 5, 0})}},
        {"set a module's state",
         nullptr,
         [](auto& transport) {
             // A set sends action 2 with module 5 and state 7, and GetResult then reports the 7
             // that was set.
             const auto command = Executed(ConfigureModuleStateWithFeatureReportProtocol(
                                               ReaderModuleAction::Set, ReaderModuleId{5}, ReaderModuleState{7}),
                                           transport);
             command.ValidateResponse();
             EXPECT_EQ(command.GetResult(), ReaderModuleState{7});
         },
         {Phrase({0x8C, 0x0B, 2, 5, 7})}},
        {"enable transparent mode",
         nullptr,
         [](auto& transport) {
             // The argument 1 is sent as the third byte; the failure table shows the reply must
             // echo it at the same position.
             Executed(EnableTransparentModeWithFeatureReportProtocol(1), transport).ValidateResponse();
         },
         {Phrase({0x8C, 0x80, 1})}},
        {"transparent-mode status",
         [](auto& model) {
             // These come back as the record's second and third fields, with 1 in its first field
             // when the reader supports transparent mode.
             model.transparentModeState = 1;
             model.transparentModeStatus = 2;
         },
         [](auto& transport) {
             const auto command = Executed(GetTransparentModeStatusWithFeatureReportProtocol(), transport);
             command.ValidateResponse();
             EXPECT_EQ(command.GetResult(),
                       (TransparentModeStatusInformation{1, TransparentModeState{1}, TransparentModeStatus{2}}));
         },
         {Phrase({0x8C, 0x00})}},
        {"transparent-mode status of a reader without it: eight zero bytes, no echo check",
         [](auto& model) { model.transparentModeSupported = false; },
         [](auto& transport) {
             // On a reader without transparent mode ValidateResponse still passes, and GetResult
             // yields a value-initialised record instead of failing.
             const auto command = Executed(GetTransparentModeStatusWithFeatureReportProtocol(), transport);
             command.ValidateResponse();
             EXPECT_EQ(command.GetResult(), TransparentModeStatusInformation{});
         },
         {Phrase({0x8C, 0x00})}},
        {"bootloader mode",
         [](auto& model) { model.bootloaderReadyByte = 0x3E; },
         [](auto& transport) { EXPECT_EQ(Executed(Bootloader(1), transport).ParseResult(), 0x3E); },
         {Phrase({0xF0, 1})}},
    });
}

// The reader needs 3 seconds in the bootloader before it answers: the reply is read only after
// the command's delay was asked for them.
TEST(DeviceControlCommandsTest, BootloaderModeWaitsThreeSecondsBeforeReadingTheReply) {
    // The delay's log is shared with the transport below, so sends, waits and receipts land on one
    // timeline in the order they happen.
    SimulatedFeatureReportReader device;
    auto delay = std::make_unique<RecordingTimeDelay>();
    const auto timeline = delay->Log();
    // Routes the transport's sends and receipts into the delay's log; without this the order of
    // wait and receipt could not be asserted.
    device.transport.RecordOn(timeline);
    EnableBootloaderModeWithFeatureReportProtocol command(BootloaderModule{1}, std::move(delay));
    command.Execute(device.transport);
    // The padded phrase goes out first, the 3-second wait follows, and only then is the reply
    // read; its third byte 3E is the same ready byte the table case sets explicitly.
    EXPECT_THAT(timeline->Lines(),
                ElementsAre("sent F0 01 00 00 00 00 00 00", "wait 3 s", "received 01 2E 3E 00 00 00 00 00"));
    // The simulated reader records both that it entered bootloader mode and which module the
    // phrase named.
    EXPECT_TRUE(device.reader.Model()->bootloaderMode);
    EXPECT_EQ(device.reader.Model()->bootloaderModule, 1);
    // The exchange is a single phrase: nothing remains to send after the reply.
    EXPECT_TRUE(command.NextCommandPhrase().empty());
}

TEST(DeviceControlCommandsTest, EveryCheckFailsWithItsOwnMessage) {
    // Returns a setup that makes the simulated reader answer the phrase matching these command
    // bytes with the given fault; nullptr in a case leaves the reader as built.
    const auto fault = [](std::vector<uint8_t> command, Fault fault) {
        return [command, fault](SimulatedFeatureReportReader& device) { device.FaultOnCommand(command, fault); };
    };
    // Executes a module-state read of module 5 and hands back the command, so each case chooses
    // ValidateResponse or GetResult. A 7-byte reply fails as too short, 0xFE in byte 2 is read as
    // a refusal, 06 in byte 3 (another module than 5) is refused the same way, and a 4-byte reply
    // fails in GetResult even without ValidateResponse, so GetResult checks length by itself.
    const auto moduleState = [](auto& transport) {
        return Executed(ConfigureModuleStateWithFeatureReportProtocol(ReaderModuleAction::Read, ReaderModuleId{5},
                                                                      ReaderModuleState{0}),
                        transport);
    };
    // A 7-byte reply fails on size first; an unsupported reader fails before the echo is compared;
    // a 0 in byte 2 in place of the 1 sent fails the echo check.
    const auto transparentMode = [](auto& transport) {
        Executed(EnableTransparentModeWithFeatureReportProtocol(1), transport).ValidateResponse();
    };
    // A 4-byte reply fails in ValidateResponse, but a wrong echo in byte 1 passes it and is caught
    // only in GetResult. With no reply at all, calling GetResult alone reports the size message,
    // not the missing-response one.
    const auto transparentStatus = [](auto& transport) {
        const auto command = Executed(GetTransparentModeStatusWithFeatureReportProtocol(), transport);
        command.ValidateResponse();
        command.GetResult();
    };
    // Class names each error must report as its source, next to the message and the method that
    // raised it.
    const char* volumeGet = "GetBeeperVolumeWithFeatureReportProtocol";
    const char* volumeSet = "SetBeeperVolumeWithFeatureReportProtocol";
    const char* module = "ConfigureModuleStateWithFeatureReportProtocol";
    const char* transparent = "EnableTransparentModeWithFeatureReportProtocol";
    const char* status = "GetTransparentModeStatusWithFeatureReportProtocol";
    const char* bootloader = "EnableBootloaderModeWithFeatureReportProtocol";
    // Each case gives a name, an optional fault setup, the calls to make, and the expected
    // message, class and method. Cases named before the exchange call a method on a command that
    // was never executed.
    TavTest::RunFailureCases({
        {"volume before the exchange",
         nullptr,
         [](auto&) { GetBeeperVolumeWithFeatureReportProtocol().GetResult(); },
         {"No response has been received. Did you execute the command?", volumeGet, "GetResult"}},
        {"volume, a reply too short for the volume",
         fault({0x8C, 0x06}, Fault::ShortReply(2)),
         [](auto& transport) { Executed(GetBeeperVolumeWithFeatureReportProtocol(), transport).GetResult(); },
         {"Invalid response received for GetBeeperVolume command.", volumeGet, "GetResult"}},
        {"set volume before the exchange",
         nullptr,
         [](auto&) { SetBeeperVolumeWithFeatureReportProtocol(BeepVolume{1}).ValidateResponse(); },
         {"No response received", volumeSet, "ValidateResponse"}},
        {"set volume, acknowledged with the write's sub-code",
         fault({0x8C, 0x86}, Fault::CorruptByte(1, 0x86)),
         [](auto& transport) {
             // Byte 1 of the reply is overwritten with 0x86, the write's own sub-code; the
             // acknowledgement must hold 06 there, so this is refused.
             Executed(SetBeeperVolumeWithFeatureReportProtocol(BeepVolume{1}), transport).ValidateResponse();
         },
         {"Invalid response received", volumeSet, "ValidateResponse"}},
        {"set volume, a short acknowledgement",
         fault({0x8C, 0x86}, Fault::ShortReply(2)),
         [](auto& transport) {
             // A 2-byte acknowledgement is refused with the same message as a wrong sub-code.
             Executed(SetBeeperVolumeWithFeatureReportProtocol(BeepVolume{1}), transport).ValidateResponse();
         },
         {"Invalid response received", volumeSet, "ValidateResponse"}},
        // A USB transport always hands over the 8 bytes asked for; another transport may not.
        {"set volume, a ninth byte after the acknowledgement",
         nullptr,
         [](auto&) {
             // A scripted transport hands back exactly the queued bytes, so a reply longer than 8
             // bytes can reach the command; this one starts with a valid 8C 06 and is still
             // refused, so the reply length is checked too.
             TavTest::ScriptedTransport transport;
             transport.QueueReply({0x8C, 0x06, 0, 0, 0, 0, 0, 0, 0});
             Executed(SetBeeperVolumeWithFeatureReportProtocol(BeepVolume{1}), transport).ValidateResponse();
         },
         {"Invalid response received", volumeSet, "ValidateResponse"}},
        {"module state before the exchange",
         nullptr,
         [](auto&) {
             // ValidateResponse and GetResult both refuse to run before Execute, each naming
             // itself as the method in the error.
             ConfigureModuleStateWithFeatureReportProtocol(ReaderModuleAction::Read, ReaderModuleId{5},
                                                           ReaderModuleState{0})
                 .ValidateResponse();
         },
         {"No response has been received", module, "ValidateResponse"}},
        {"module state read before the exchange",
         nullptr,
         [](auto&) {
             ConfigureModuleStateWithFeatureReportProtocol(ReaderModuleAction::Read, ReaderModuleId{5},
                                                           ReaderModuleState{0})
                 .GetResult();
         },
         {"No response has been received", module, "GetResult"}},
        {"module state, no reply",
         fault({0x8C, 0x0B}, Fault::NoReply()),
         [&](auto& transport) { moduleState(transport).ValidateResponse(); },
         {"No response has been received", module, "ValidateResponse"}},
        {"module state, a reply of 7 bytes",
         fault({0x8C, 0x0B}, Fault::ShortReply(7)),
         [&](auto& transport) { moduleState(transport).ValidateResponse(); },
         {"Response packet is too short", module, "ValidateResponse"}},
        {"module state, a refusal",
         fault({0x8C, 0x0B}, Fault::CorruptByte(2, 0xFE)),
         [&](auto& transport) { moduleState(transport).ValidateResponse(); },
         {"Invalid response packet received from reader after ConfigureModuleState command. (Does the reader "
          "support this command?)",
          module, "ValidateResponse"}},
        {"module state, another module's answer",
         fault({0x8C, 0x0B}, Fault::CorruptByte(3, 0x06)),
         [&](auto& transport) { moduleState(transport).ValidateResponse(); },
         {"Invalid response packet received from reader after ConfigureModuleState command. (Does the reader "
          "support this command?)",
          module, "ValidateResponse"}},
        {"module state read without its check, a reply too short for the state",
         fault({0x8C, 0x0B}, Fault::ShortReply(4)),
         [&](auto& transport) { moduleState(transport).GetResult(); },
         {"Response packet is too short", module, "GetResult"}},
        {"transparent mode before the exchange",
         nullptr,
         [](auto&) { EnableTransparentModeWithFeatureReportProtocol(1).ValidateResponse(); },
         {"No response has been received.", transparent, "ValidateResponse"}},
        {"transparent mode, a reply of 7 bytes",
         fault({0x8C, 0x80}, Fault::ShortReply(7)),
         transparentMode,
         {"Invalid response phrase size. Expected 8 bytes.", transparent, "ValidateResponse"}},
        {"transparent mode on a reader without it, before the echo is compared",
         [](auto& device) { device.reader.Model()->transparentModeSupported = false; },
         transparentMode,
         {"Transparent mode is not supported on this device.", transparent, "ValidateResponse"}},
        {"transparent mode, a wrong echo",
         fault({0x8C, 0x80}, Fault::CorruptByte(2, 0x00)),
         transparentMode,
         {"Invalid ACK data has been received.", transparent, "ValidateResponse"}},
        {"transparent status before the exchange",
         nullptr,
         [](auto&) { GetTransparentModeStatusWithFeatureReportProtocol().ValidateResponse(); },
         {"No response has been received.", status, "ValidateResponse"}},
        {"transparent status, a reply of 4 bytes",
         fault({0x8C, 0x00}, Fault::ShortReply(4)),
         transparentStatus,
         {"Invalid response phrase size. Expected 8 bytes.", status, "ValidateResponse"}},
        {"transparent status, a wrong echo",
         fault({0x8C, 0x00}, Fault::CorruptByte(1, 0x01)),
         transparentStatus,
         {"Invalid ACK data has been received.", status, "GetResult"}},
        {"transparent status read before the exchange",
         nullptr,
         [](auto&) { GetTransparentModeStatusWithFeatureReportProtocol().GetResult(); },
         {"No response has been received.", status, "GetResult"}},
        {"transparent status read without its check, no reply",
         fault({0x8C, 0x00}, Fault::NoReply()),
         [](auto& transport) { Executed(GetTransparentModeStatusWithFeatureReportProtocol(), transport).GetResult(); },
         {"Invalid response phrase size. Expected 8 bytes.", status, "GetResult"}},
        {"bootloader before the exchange",
         nullptr,
         [](auto&) { Bootloader(0).ParseResult(); },
         {"Result parsing of EnableBootloaderMode failed because the command did not receive a response from the "
          "reader.",
          bootloader, "ParseResult"}},
        {"bootloader, a ninth byte after the zeros",
         nullptr,
         [](auto&) {
             TavTest::ScriptedTransport transport;
             // A ninth byte after an otherwise well-formed reply gets the same no-response message
             // as no reply at all; a non-zero last byte, or another value than 2E in byte 1, gets
             // the invalid-packet message instead.
             transport.QueueReply({0x01, 0x2E, 0x00, 0, 0, 0, 0, 0, 0});
             Executed(Bootloader(0), transport).ParseResult();
         },
         {"Result parsing of EnableBootloaderMode failed because the command did not receive a response from the "
          "reader.",
          bootloader, "ParseResult"}},
        {"bootloader, no reply",
         fault({0xF0}, Fault::NoReply()),
         [](auto& transport) { Executed(Bootloader(0), transport).ParseResult(); },
         {"Result parsing of EnableBootloaderMode failed because the command did not receive a response from the "
          "reader.",
          bootloader, "ParseResult"}},
        {"bootloader, a stray last byte",
         fault({0xF0}, Fault::CorruptByte(7, 0x01)),
         [](auto& transport) { Executed(Bootloader(0), transport).ParseResult(); },
         {"Invalid response packet received for EnableBootloaderMode command.", bootloader, "ParseResult"}},
        {"bootloader, another status character",
         fault({0xF0}, Fault::CorruptByte(1, '!')),
         [](auto& transport) { Executed(Bootloader(0), transport).ParseResult(); },
         {"Invalid response packet received for EnableBootloaderMode command.", bootloader, "ParseResult"}},
    });
}

}  // namespace
