/*
 * Runs one catalogue row in process against a simulated reader and records what crossed the line.
 * A transport subclass stores each phrase sent, each reply, and the index of the phrase it
 * answered into a CatalogueRun. Step failures and facade errors are kept as messages rather than
 * thrown.
 */
#include "support/CatalogueRun.h"

#include <memory>

#include "Tavelin/ElvarinException.h"
#include "facade/ProtocolFacade.h"
#include "support/InProcessTransport.h"
#include "support/ScopedTimeDelayOverride.h"
#include "support/ScopedTransportOverride.h"
#include "support/SimulatedProtocolReader.h"
#include "support/StockedReader.h"

namespace TavTest {

namespace {

class RecordingTransport : public InProcessTransport {
public:
    RecordingTransport(TavSim::FrontEnd& frontEnd, const TavCommon::ReaderDefinition& definition, CatalogueRun& run)
        : InProcessTransport(frontEnd, definition), run_(run) {}

    // The phrase is recorded before it is forwarded, so it is in sent even when the inner transmit
    // throws because the reader is gone.
    void transmit(TavTransport::TransportPayload& payload) override {
        run_.sent.push_back(payload.data);
        InProcessTransport::transmit(payload);
    }
    std::vector<uint8_t> receive(TavTransport::TransportPayload& payload) override {
        // Pairs this reply with the phrase sent most recently.
        run_.answered.push_back(run_.sent.size() - 1);
        std::vector<uint8_t>& reply = run_.replies.emplace_back(InProcessTransport::receive(payload));
        // UnansweredReceives only grows over the transport's life, so timedOut stays true once any
        // receive has gone unanswered.
        run_.timedOut = UnansweredReceives() != 0;
        return reply;
    }

private:
    CatalogueRun& run_;
};

}  // namespace

CatalogueRun RunOnSimulatedReader(const CommandEntry& command) {
    SimulatedProtocolReader reader(command.protocol);
    StockAsInUse(reader.Reader());
    // Setup traffic goes through a separate transport that records nothing, so the bootloader
    // entry phrase and its reply stay out of run.
    InProcessTransport setUp(reader.FrontEnd());
    if (command.name == "UpgradeFirmwareWithFeatureReportProtocol") {
        TavTransport::TransportPayload enter{{0xF0, 0x00, 0, 0, 0, 0, 0, 0}, 8, TavTransport::ReportType::Feature};
        setUp.transmit(enter);
        setUp.receive(enter);
    }
    CatalogueRun run;
    RecordingTransport transport(reader.FrontEnd(), TavCommon::ReaderDefinition{}, run);
    // Each step runs inside this callback, so an ElvarinException from one step is recorded and
    // the following steps still run.
    command.run(transport, 0, [&](const Step& step) {
        try {
            step();
        } catch (const ElvarinException& error) {
            run.failures.push_back(error.Message());
        }
    });
    return run;
}

CatalogueRun RunOnSimulatedFacade(const OperationEntry& operation, uint8_t protocolType,
                                  const std::optional<PhraseFault>& fault) {
    SimulatedProtocolReader reader(Wire{protocolType});
    StockAsInUse(reader.Reader());
    if (fault) {
        reader.InjectFault(
            fault->phrase ? TavSim::FaultTrigger::OnPhrase(*fault->phrase) : TavSim::FaultTrigger::OnCommand({}),
            fault->fault);
    }
    CatalogueRun run;
    const ScopedTimeDelayOverride noWaits;
    // Every transport the facade creates within this scope is a RecordingTransport on this reader,
    // so its traffic lands in run.
    const ScopedTransportOverride transports([&](const TavCommon::ReaderDefinition& definition) {
        return std::make_unique<RecordingTransport>(reader.FrontEnd(), definition, run);
    });
    TavCommon::ReaderDefinition definition{};
    definition.ProtocolType = protocolType;
    ProtocolCommandResult opened{};
    const auto handle = TavProtocol::ProtocolFacade::CreateInstance(definition, 0, &opened);
    // A zero handle means the facade did not open; its message is the only failure and no
    // operation runs.
    if (handle == 0) {
        run.failures.emplace_back(opened.Message);
        return run;
    }
    CallerRecords held;
    const ProtocolCommandResult result = operation.run(*TavProtocol::ProtocolFacade::GetInstance(handle), 0, held);
    run.recordsUntouched = held.Untouched();
    run.recordsZero = held.AllZero();
    TavProtocol::ProtocolFacade::DestroyInstance(handle);
    if (result.HasException) {
        run.failures.emplace_back(result.Message);
    }
    return run;
}

}  // namespace TavTest
