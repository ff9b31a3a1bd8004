/*
 * Adapts a simulated reader's front end to the Transport interface, so protocol code runs in
 * process. Transmit and receive forward to the front end, and a gone device becomes a
 * runtime_error. Unanswered receives are counted, and traffic is added to a timeline when one is
 * attached.
 */
#include "support/InProcessTransport.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "common/ReaderDefinitionText.h"

namespace TavTest {

namespace {

constexpr const char* kGone = "Simulated reader is gone";

}  // namespace

InProcessTransport::InProcessTransport(TavSim::FrontEnd& frontEnd)
    : InProcessTransport(frontEnd, TavCommon::MakeUsbReaderDefinition(0x1234, 0x5678, "", "SIM0001")) {}

InProcessTransport::InProcessTransport(TavSim::FrontEnd& frontEnd, const TavCommon::ReaderDefinition& definition)
    : Transport(definition), frontEnd_(frontEnd) {}

void InProcessTransport::init(uint32_t retryCount) {
    // Only counts the call, keeps the retry count for tests, and checks presence; nothing is
    // retried.
    ++initCalls_;
    lastRetryCount_ = retryCount;
    if (!frontEnd_.DevicePresent()) {
        throw std::runtime_error(kGone);
    }
}

void InProcessTransport::transmit(TavTransport::TransportPayload& payload) {
    // Any report type other than Output is sent as a feature phrase.
    const auto kind =
        payload.kind == TavTransport::ReportType::Output ? TavSim::PhraseKind::Output : TavSim::PhraseKind::Feature;
    if (!frontEnd_.Send(payload.data, kind)) {
        throw std::runtime_error(kGone);
    }
    if (timeline_) {
        timeline_->AddSent(payload.data);
    }
}

void InProcessTransport::discardPendingInput() { frontEnd_.DiscardPendingInput(); }

std::vector<uint8_t> InProcessTransport::receive(TavTransport::TransportPayload& payload) {
    // The receive window is this transport's own receiveDelayMs.
    TavSim::FrontEndReply reply = frontEnd_.Receive(payload.length, std::chrono::milliseconds(receiveDelayMs()));
    if (reply.status == TavSim::FrontEndReply::Status::DeviceGone) {
        throw std::runtime_error(kGone);
    }
    // A NoReply still returns whatever bytes the front end gave; callers see it only through
    // UnansweredReceives.
    if (reply.status == TavSim::FrontEndReply::Status::NoReply) {
        ++unansweredReceives_;
    }
    if (timeline_) {
        timeline_->AddReceived(reply.bytes);
    }
    return std::move(reply.bytes);
}

}  // namespace TavTest
