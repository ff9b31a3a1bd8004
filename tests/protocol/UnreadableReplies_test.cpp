// Which failed serial-binary operations tell the transport that a reply could not be read: those
// whose reply was too short, too long or echoed another request, never a refusal the command reads,
// a silent reader (the transport saw that itself) nor a failure before anything was sent. The serial
// transport lets its line go quiet after each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/BEEP_DURATION.h"
#include "records/ConfigurationLocation.h"
#include "records/FirmwareVersionModuleType.h"
#include "records/GetStringIndex.h"
#include "support/RecordingTimeDelay.h"
#include "support/SimulatedProtocolReader.h"
#include "visitors/BeepVisitor.h"
#include "visitors/CopyConfigurationVisitor.h"
#include "visitors/GetBeeperVolumeVisitor.h"
#include "visitors/GetCardAnalyzerStatusVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetControlFirmwareVersionVisitor.h"
#include "visitors/GetInstalledHardwareVisitor.h"
#include "visitors/GetLuidVisitor.h"
#include "visitors/GetPartNumberVisitor.h"
#include "visitors/GetRadioFirmwareVersionVisitor.h"
#include "visitors/GetStringVisitor.h"
#include "visitors/GetSupportedCardsVisitor.h"
#include "visitors/GetSystemUptimeVisitor.h"
#include "visitors/LoadStoredDefaultsVisitor.h"
#include "visitors/SetActiveConfigurationVisitor.h"
#include "visitors/SetBeeperVolumeVisitor.h"
#include "visitors/SetCardAnalyzerControlVisitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"
#include "visitors/WriteConfigurationVisitor.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavSim::FaultTrigger;
using TavTest::CatchProtocolFailure;
using TavTest::SimulatedProtocolReader;
using TavTest::Wire;

// One faulted operation: the request prefix that triggers the fault, a factory for the visitor
// that runs it, the message it must fail with, and whether the transport must count its reply as
// unreadable.
struct Case {
    const char* name;
    std::vector<uint8_t> command;  // the faulted command's leading bytes
    Fault fault;
    std::function<std::unique_ptr<CommandVisitor>()> visitor;
    const char* message;
    // True when the failure must raise the transport's UnreadableReplies count to 1, false when it
    // must leave it at 0.
    bool unreadable;
};

// Copies the arguments into a factory that builds a new visitor each time it is called, so every
// case runs an unused visitor.
template <typename Visitor, typename... Arguments>
std::function<std::unique_ptr<CommandVisitor>()> Make(Arguments... arguments) {
    // Capturing by value keeps the arguments alive after Make returns, since the factory is only
    // called later in the loop.
    return [=] { return std::make_unique<Visitor>(arguments...); };
}

// Module type 1, shared by the firmware-version cases.
const auto kModule = static_cast<FirmwareVersionModuleType>(1);

// Each case checks both the failure's message and the transport's count of unreadable replies
// after one faulted run.
TEST(UnreadableReplies, OnlyRepliesThatCannotBeReadUnsettleTheLine) {
    // A count of 0 beeps fails before sending, so its NoReply fault is never reached. The
    // part-number reply is 9 bytes, so two trailing bytes make the 11 in its message. Each
    // CorruptByte case changes one byte of an otherwise well-formed reply so that it echoes
    // another module, class or page index.
    const Case cases[] = {
        {"refused beep",
         {0xFA, 0x0C, 0x03},
         Fault::WrongStatusWord(0x6A82),
         Make<BeepVisitor>(1, BEEP_DURATION::Short),
         "Beep command received error response: CARD_NOT_FOUND",
         false},
        // The empty string's reply, 0C 00, becomes the status word alone.
        {"string refused",
         {0xFA, 0x0C, 0x04},
         Fault::WrongStatusWord(0x6B00),
         Make<GetStringVisitor>(static_cast<GetStringIndex>(4)),
         "Requested string is invalid - out of range for Get String command",
         false},
        {"beep refused before sending",
         {0xFA, 0x0C, 0x03},
         Fault::NoReply(),
         Make<BeepVisitor>(0, BEEP_DURATION::Short),
         "A count of 0 beeps does not make sense.",
         false},
        {"beep cut short",
         {0xFA, 0x0C, 0x03},
         Fault::ShortReply(1),
         Make<BeepVisitor>(1, BEEP_DURATION::Short),
         "Beep command response holds no status word.",
         true},
        {"LUID cut short",
         {0xFA, 0x05},
         Fault::ShortReply(9),
         Make<GetLuidVisitor>(),
         "Invalid ACK data received from reader after GetLuid command",
         true},
        {"part number too long",
         {0xFA, 0x0C, 0x01},
         Fault::TrailingBytes(2),
         Make<GetPartNumberVisitor>(),
         "Expected 1-byte ACK and an 8 byte part number in response phrase but received 11 bytes",
         true},
        {"control version of another module",
         {0xFA, 0x09, 0x03},
         Fault::CorruptByte(3, 0x02),
         Make<GetControlFirmwareVersionVisitor>(kModule),
         "Invalid response phrase",
         true},
        {"radio version of the control class",
         {0xFA, 0x09, 0x03},
         Fault::CorruptByte(2, 0x00),
         Make<GetRadioFirmwareVersionVisitor>(kModule),
         "Invalid response phrase",
         true},
        {"card page of another index",
         {0xFA, 0x09, 0x04},
         Fault::CorruptByte(2, 0x01),
         Make<GetSupportedCardsVisitor>(),
         "Invalid ACK data received from reader after GetSupportedCards command",
         true},
        // A silent reader: the command fails with its own message for the reply that never came,
        // and the line, quiet already, is left alone; a card read takes silence for a reply cut short.
        {"copy silent",
         {0xFA, 0x09, 0x82},
         Fault::NoReply(),
         Make<CopyConfigurationVisitor>(ConfigurationLocation::FactoryDefaults, ConfigurationLocation{2}, uint8_t{0},
                                        uint8_t{0}),
         "CopyConfiguration command response was empty.",
         false},
        {"beeper volume read silent",
         {0xFA, 0x0C, 0x06},
         Fault::NoReply(),
         Make<GetBeeperVolumeVisitor>(),
         "Response phrase is empty",
         false},
        {"card analyzer status silent",
         {0xFA, 0x0C, 0x08},
         Fault::NoReply(),
         Make<GetCardAnalyzerStatusVisitor>(),
         "No response has been received.",
         false},
        {"control version silent",
         {0xFA, 0x09, 0x03},
         Fault::NoReply(),
         Make<GetControlFirmwareVersionVisitor>(kModule),
         "Response phrase is empty",
         false},
        {"hardware silent",
         {0xFA, 0x09, 0x05},
         Fault::NoReply(),
         Make<GetInstalledHardwareVisitor>(),
         "Response phrase is empty",
         false},
        {"radio version silent",
         {0xFA, 0x09, 0x03},
         Fault::NoReply(),
         Make<GetRadioFirmwareVersionVisitor>(kModule),
         "Response phrase is empty",
         false},
        {"uptime silent",
         {0xFA, 0x09, 0x06},
         Fault::NoReply(),
         Make<GetSystemUptimeVisitor>(),
         "Response phrase is empty",
         false},
        {"card page silent",
         {0xFA, 0x09, 0x04},
         Fault::NoReply(),
         Make<GetSupportedCardsVisitor>(),
         "Response phrase at index 0 is empty",
         false},
        {"stored defaults silent",
         {0xFA, 0x03},
         Fault::NoReply(),
         [] { return std::make_unique<LoadStoredDefaultsVisitor>(std::make_unique<TavTest::RecordingTimeDelay>()); },
         "LoadStoredDefaults command response was empty.",
         false},
        {"configuration select silent",
         {0xFA, 0x09, 0x81},
         Fault::NoReply(),
         Make<SetActiveConfigurationVisitor>(1),
         "SetActiveConfiguration command response was empty.",
         false},
        {"beeper volume setting silent",
         {0xFA, 0x0C, 0x86},
         Fault::NoReply(),
         Make<SetBeeperVolumeVisitor>(BeepVolume{1}),
         "SetBeeperVolume command response was empty.",
         false},
        {"card analyzer control silent",
         {0xFA, 0x0C, 0x88},
         Fault::NoReply(),
         Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter{1}),
         "Empty response has been received from reader after SetCardAnalyzerControl command",
         false},
        {"configuration store silent",
         {0xFA, 0x02},
         Fault::NoReply(),
         Make<WriteConfigurationVisitor>(0),
         "Empty response has been received from reader after WriteConfiguration command",
         false},
        {"block 5 write silent",
         {0xFA, 0x81, 0x04},
         Fault::NoReply(),
         Make<SetConfigurationBlock5Visitor>(ReaderConfigurationBlock5{}),
         "SetConfigurationBlock5 command response was empty.",
         false},
        {"card data silent",
         {0xFA, 0x00},
         Fault::NoReply(),
         Make<GetCardDataVisitor>(GetCardDataSizeParameters::Short),
         "Response phrase at index 0 is empty",
         true},
    };
    // Each case builds a new reader, so the transport's count starts at zero and no fault carries
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedProtocolReader reader(Wire::SerialBinary);
        // The fault fires on a request that begins with the case's bytes.
        reader.InjectFault(FaultTrigger::OnCommand(c.command), c.fault);
        const auto visitor = c.visitor();
        // Only the message is compared here; the count below is checked whether or not the message
        // matched.
        EXPECT_EQ(CatchProtocolFailure([&] { reader.Run(*visitor); }).message, c.message);
        // Exactly one unreadable reply for the cases that count one, and none for the others.
        EXPECT_EQ(reader.Transport().UnreadableReplies(), c.unreadable ? 1u : 0u);
    }
}

}  // namespace
