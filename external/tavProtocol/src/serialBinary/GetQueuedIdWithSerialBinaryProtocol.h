#pragma once

#include <cstdint>
#include <vector>

#include "records/QueuedIdInformation.h"
#include "serialBinary/SerialBinaryCommand.h"

namespace TavProtocol {

// The reader's queued card id, read in five parts; the last part carries the caller's flag byte.
class GetQueuedIdWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit GetQueuedIdWithSerialBinaryProtocol(uint8_t flags) : flags_(flags) {}

    // The first part alone (id bytes 0-7, no flag): read again after a whole read, it shows
    // whether the queue changed under that read.
    static GetQueuedIdWithSerialBinaryProtocol FirstPartOnly() { return GetQueuedIdWithSerialBinaryProtocol(0, 1); }

    bool HasCommandPhrase() override { return commandPhrasesProduced_ < parts_; }
    std::vector<uint8_t> NextCommandPhrase() override;
    bool ExpectsResponsePhrase() override { return responsePhrasesAdded_ < parts_; }

    void ValidateResponse();
    // What the parts read; the bytes of parts not read are 0.
    QueuedIdInformation GetResult();

private:
    static constexpr int32_t kParts = 5;

    GetQueuedIdWithSerialBinaryProtocol(uint8_t flags, int32_t parts) : flags_(flags), parts_(parts) {}

    uint8_t flags_;
    int32_t parts_ = kParts;
};

}  // namespace TavProtocol
