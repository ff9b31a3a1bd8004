// The reads only the classes give a host, refused by the reader at each of their phrases on both
// wires: the queued card id through Tav::Reader fails with a message and leaves the caller's record
// as it was; the card analyzer's status through DefaultCapabilityDataProvider is then no status.
//
// A serial reply is refused by its status word (6A 82, 6F 00, 90 01 in place of 90 00) or by an
// acknowledgement of another command (09 for 0C). On the feature-report wire the analyzer's status
// is refused by its acknowledgement (8C 08); the queued-id parts are data alone, with no
// acknowledgement or status, and what the read holds them to is their length: a cut part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Tavelin/DefaultCapabilityDataProvider.h"
#include "facade/ProtocolFacade.h"
#include "reader/ReaderOnSimulator.h"
#include "support/FacadeOnSimulatedReader.h"
#include "support/StockedReader.h"

namespace {

using TavSim::Fault;
using TavSim::FaultTrigger;
using TavTest::ReaderOnSimulator;
using TavTest::Wire;

struct Refusal {
    const char* name;
    Fault fault;
};

std::vector<Refusal> SerialRefusals() {
    return {{"status word 6A82", Fault::WrongStatusWord(0x6A82)},
            {"status word 6F00", Fault::WrongStatusWord(0x6F00)},
            {"status word 9001", Fault::WrongStatusWord(0x9001)},
            {"acknowledgement 09", Fault::CorruptByte(0, 0x09)}};
}

class ClassOnlyReadRefusals : public testing::TestWithParam<Wire> {};

// Each of the five parts refused alone, the flagged fifth among them.
TEST_P(ClassOnlyReadRefusals, QueuedCardIdFailsAtEachPart) {
    const Wire wire = GetParam();
    const auto refusals = wire == Wire::SerialBinary
                              ? SerialRefusals()
                              : std::vector<Refusal>{{"a part of four bytes", Fault::ShortReply(4)}};
    for (std::size_t part = 0; part < 5; ++part) {
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE("part " + std::to_string(part) + ", " + refusal.name);
            ReaderOnSimulator simulated(wire);
            TavTest::StockAsInUse(simulated.sim);
            Tav::Reader& reader = simulated.OpenInitialised();
            simulated.InjectFault(FaultTrigger::OnPhrase(part), refusal.fault, 1);

            TavProtocol::QueuedIdInformation information;
            std::memset(&information, 0xA5, sizeof information);
            const TavProtocol::QueuedIdInformation before = information;
            const Tav::ReaderException error = TavTest::Refusal(
                [&] { reader.GetQueuedCardData(TavProtocol::QueuedIdFlagParameters{0x01}, information); });
            EXPECT_NE(error.Message(), "");
            EXPECT_EQ(std::memcmp(&information, &before, sizeof information), 0) << "the record was written";
            EXPECT_EQ(simulated.Phrases().size(), 5u);
        }
    }
}

TEST_P(ClassOnlyReadRefusals, CardAnalyzerStatusIsNoneWhenRefused) {
    const Wire wire = GetParam();
    const auto refusals = wire == Wire::SerialBinary
                              ? SerialRefusals()
                              : std::vector<Refusal>{{"acknowledgement 00", Fault::CorruptByte(0, 0x00)}};
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        TavTest::FacadeOnSimulatedReader simulated(wire);
        TavTest::StockAsInUse(simulated.Reader());
        const Tav::DefaultCapabilityDataProvider provider(TavProtocol::ProtocolFacade::GetInstance(simulated.Handle()));
        ASSERT_TRUE(provider.GetCardAnalyzerStatus().has_value());
        simulated.InjectFault(FaultTrigger::OnCommand({}), refusal.fault);
        EXPECT_EQ(provider.GetCardAnalyzerStatus(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, ClassOnlyReadRefusals, testing::Values(Wire::FeatureReport, Wire::SerialBinary),
                         [](const testing::TestParamInfo<Wire>& info) { return TavTest::WireParamName(info.param); });

}  // namespace
