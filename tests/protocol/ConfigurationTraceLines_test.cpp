/*
 * Checks trace-level log lines from the protocol code, with TAV_PROTOCOL_LOG_LEVEL set to trace
 * through InChildWith. One test runs block-writer visitors directly on simulated readers and
 * expects exactly one ValidateArguments line carrying the field values, even when validation then
 * fails. The other test checks the exact entry lines the facade writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/HidSeSamFirmwareVersion.h"
#include "common/ReaderConfiguration.h"
#include "common/ReaderConfigurationBlock4.h"
#include "common/ReaderConfigurationBlock5.h"
#include "records/ActiveConfigurationInformation.h"
#include "support/ChildProcess.h"
#include "support/FacadeOnSimulatedReader.h"
#include "support/LogCapture.h"
#include "support/ProtocolFailure.h"
#include "support/SimulatedProtocolReader.h"
#include "visitors/SetConfigurationBlock4Visitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"

namespace {

using namespace TavProtocol;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Returns each captured message containing text as a substring, in capture order; the result is
// empty when none match.
std::vector<std::string> LinesWith(const TavTest::LogCapture& log, const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& message : log.Messages()) {
        if (message.find(text) != std::string::npos) {
            lines.push_back(message);
        }
    }
    return lines;
}

// A refused block can be read in the log: the writer logs it whole before it checks it. A reader
// that lacks the command refuses before that.
TEST(ConfigurationTraceLinesTest, BlockWritersLogTheBlockBeforeTheirChecks) {
    // When InChildWith returns false the test returns without checking anything; the checks run
    // only where it returns true.
    if (!TavTest::InChildWith("TAV_PROTOCOL_LOG_LEVEL", "trace")) {
        return;
    }
    ReaderConfigurationBlock4 refused;
    refused.LeadingParityBig = 128;
    {
        const TavTest::LogCapture log;
        TavTest::SimulatedProtocolReader reader(1);
        SetConfigurationBlock4Visitor visitor(refused);
        EXPECT_FALSE(TavTest::CatchProtocolFailure([&] { reader.Run(visitor); }).message.empty());
        // The refused 128 appears in the logged line as LargeStripLeadingParityCount, so the block
        // was logged before validation rejected it.
        EXPECT_THAT(LinesWith(log, "ValidateArguments"),
                    ElementsAre(AllOf(StartsWith("[PROTOCOL] SetConfigurationBlock4Visitor::ValidateArguments() \n "),
                                      HasSubstr("LargeStripLeadingParityCount: 128"))));
    }
    // A block 5 with every field at its maximum is run on protocols 3 and 1 with no failure
    // expected, and each run still logs one ValidateArguments line with CardType in decimal.
    for (const uint8_t protocol : {3, 1}) {
        SCOPED_TRACE(int{protocol});
        const TavTest::LogCapture log;
        TavTest::SimulatedProtocolReader reader(protocol);
        SetConfigurationBlock5Visitor visitor(ReaderConfigurationBlock5{255, 0xFFFF, 255, 255, 255, 255, 255});
        reader.Run(visitor);
        EXPECT_THAT(LinesWith(log, "ValidateArguments"),
                    ElementsAre(AllOf(StartsWith("[PROTOCOL] SetConfigurationBlock5Visitor::ValidateArguments() \n "),
                                      HasSubstr("CardType: 65535"))));
    }
    {
        const TavTest::LogCapture log;
        TavTest::SimulatedProtocolReader reader(2);
        SetConfigurationBlock4Visitor visitor(refused);
        // On protocol 2 the failure comes from Visit and no ValidateArguments line appears, so
        // this refusal comes before the block is logged.
        EXPECT_EQ(TavTest::CatchProtocolFailure([&] { reader.Run(visitor); }).function, "Visit");
        EXPECT_THAT(LinesWith(log, "ValidateArguments"), IsEmpty());
    }
}

// Two lines log readers look for as they have always been written.
TEST(ConfigurationTraceLinesTest, FacadeLinesKeepTheirFamiliarForm) {
    if (!TavTest::InChildWith("TAV_PROTOCOL_LOG_LEVEL", "trace")) {
        return;
    }
    TavTest::FacadeOnSimulatedReader reader(1);
    {
        const TavTest::LogCapture log;
        HidSeSamFirmwareVersion version;
        ASSERT_FALSE(reader.Facade().GetHidSeSamFirmwareVersion(version).HasException);
        // The expected text is matched exactly as written, not built from the method's name.
        EXPECT_THAT(log.Messages(), Contains("[PROTOCOL] Facade: GetHideSeSamFirmwareVersion"));
        EXPECT_THAT(LinesWith(log, "Returning result from RunCheckedFacadeFunction"), Not(IsEmpty()));
    }
    {
        const TavTest::LogCapture log;
        ActiveConfigurationInformation information{};
        ASSERT_FALSE(reader.Facade().GetActiveConfiguration(information).HasException);
        EXPECT_THAT(log.Messages(), Contains("[PROTOCOL] Facade: GetActiveConfiguration"));
        // GetActiveConfiguration logs its facade line but, unlike the firmware-version call above,
        // no RunCheckedFacadeFunction return line.
        EXPECT_THAT(LinesWith(log, "Returning result from RunCheckedFacadeFunction"), IsEmpty());
    }
}

}  // namespace
