#pragma once

#include <cstdint>
#include <vector>

#include "core/Command.h"
#include "records/QueuedIdInformation.h"

namespace TavProtocol {

// Reads the queued card id in five phrases; the last carries the caller's flag byte.
class GetQueuedIdWithFeatureReportProtocol : public Command {
public:
    explicit GetQueuedIdWithFeatureReportProtocol(uint8_t flags) : flags_(flags) {}

    // The first phrase alone (id bytes 0-7, no flag): read again after a whole read, it shows
    // whether the queue changed under that read.
    static GetQueuedIdWithFeatureReportProtocol FirstPartOnly() { return GetQueuedIdWithFeatureReportProtocol(0, 1); }

    bool HasCommandPhrase() override { return commandPhrasesProduced_ < phraseCount_; }
    std::vector<uint8_t> NextCommandPhrase() override;
    bool ExpectsResponsePhrase() override { return responsePhrasesAdded_ < phraseCount_; }

    // What the phrases read; the bytes of phrases not read are 0.
    QueuedIdInformation GetResult() const;

private:
    static constexpr int32_t kPhraseCount = 5;

    GetQueuedIdWithFeatureReportProtocol(uint8_t flags, int32_t phraseCount)
        : flags_(flags), phraseCount_(phraseCount) {}

    uint8_t flags_;
    int32_t phraseCount_ = kPhraseCount;
};

}  // namespace TavProtocol
