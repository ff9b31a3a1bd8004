#include "visitors/GetQueuedIdVisitor.h"

#include "featureReport/GetQueuedIdWithFeatureReportProtocol.h"
#include "serialBinary/GetQueuedIdWithSerialBinaryProtocol.h"

namespace TavProtocol {

void GetQueuedIdVisitor::ValidateArguments() {}

// On either wire the read is its five phrases and nothing more. What a reader does with the flag
// of the last one (take the id off its queue, perhaps), and whether it holds its head still from
// the first to the last, is its own: a phrase more, such as a part read again, would be a guess
// about firmware, and on some readers it loses the id the flag took.
void GetQueuedIdVisitor::Visit(FeatureReportProtocol&, TavTransport::Transport& transport) {
    GetQueuedIdWithFeatureReportProtocol command(flags_.Flags);
    command.Execute(transport);
    queuedId_ = command.GetResult();
}

void GetQueuedIdVisitor::Visit(Mfp24Protocol&, TavTransport::Transport&) {
    TAV_THROW(ProtocolException, kMfp24NotSupported);
}

void GetQueuedIdVisitor::Visit(SerialBinaryProtocol&, TavTransport::Transport& transport) {
    GetQueuedIdWithSerialBinaryProtocol command(flags_.Flags);
    command.Execute(transport);
    command.ValidateResponse();
    queuedId_ = command.GetResult();
}

}  // namespace TavProtocol
