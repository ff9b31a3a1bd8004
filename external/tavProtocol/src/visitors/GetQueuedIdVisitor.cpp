#include "visitors/GetQueuedIdVisitor.h"

#include <algorithm>
#include <cstdint>

#include "common/Logger.h"
#include "featureReport/GetQueuedIdWithFeatureReportProtocol.h"
#include "serialBinary/GetQueuedIdWithSerialBinaryProtocol.h"

namespace TavProtocol {

namespace {

const TavCommon::Logger::Holder& logger = TavCommon::Logger::GetInstance();

template <typename QueuedIdCommand>
QueuedIdInformation Run(QueuedIdCommand& command, TavTransport::Transport& transport) {
    command.Execute(transport);
    if constexpr (requires { command.ValidateResponse(); }) {
        command.ValidateResponse();
    }
    return command.GetResult();
}

// The five phrases of a read are five exchanges, and an id can be queued or taken between any two
// of them. A read that shows anything asks for the first part again after the last: a queue that
// changed meanwhile answers other bytes, and the read counts as no id. An empty read costs no more.
template <typename QueuedIdCommand>
QueuedIdInformation ReadWhole(uint8_t flags, TavTransport::Transport& transport) {
    QueuedIdCommand command(flags);
    const QueuedIdInformation read = Run(command, transport);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&read);
    if (std::all_of(bytes, bytes + sizeof read, [](uint8_t byte) { return byte == 0; })) {
        return read;
    }
    QueuedIdCommand firstPart = QueuedIdCommand::FirstPartOnly();
    const QueuedIdInformation again = Run(firstPart, transport);
    if (std::equal(read.Data, read.Data + 8, again.Data)) {
        return read;
    }
    TavCommon::Logger::Debug(logger, TavCommon::kProtocolCategory,
                             "GetQueuedId: the queue changed during the read; returning an empty id.");
    return {};
}

}  // namespace

void GetQueuedIdVisitor::ValidateArguments() {}

void GetQueuedIdVisitor::Visit(FeatureReportProtocol&, TavTransport::Transport& transport) {
    queuedId_ = ReadWhole<GetQueuedIdWithFeatureReportProtocol>(flags_.Flags, transport);
}

void GetQueuedIdVisitor::Visit(Mfp24Protocol&, TavTransport::Transport&) {
    TAV_THROW(ProtocolException, kMfp24NotSupported);
}

void GetQueuedIdVisitor::Visit(SerialBinaryProtocol&, TavTransport::Transport& transport) {
    queuedId_ = ReadWhole<GetQueuedIdWithSerialBinaryProtocol>(flags_.Flags, transport);
}

}  // namespace TavProtocol
