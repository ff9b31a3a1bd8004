/*
 * Builds queued ids and answers the five parts of a queued-id read from the model's queue; both
 * wires' handlers go through AnswerQueuedIdPart. Parts 0-3 only read, and part 4 alone records the
 * flags and may erase an id. Under CopyAtPartZero the copy is refreshed only by part 0, so later
 * parts read whatever the last part 0 stored.
 */
#include "sim/QueuedCardIds.h"

#include <algorithm>

namespace TavSim {

QueuedCardId MakeQueuedCardId(const std::vector<uint8_t>& idBytes, std::array<uint8_t, 4> value, uint8_t lastByte) {
    QueuedCardId id{{}, value, lastByte};
    // Longer input is cut at 32 bytes; shorter input leaves zeros behind it, e.g. three bytes fill
    // id[0..2] and id[3..31] stay 0.
    std::copy_n(idBytes.begin(), std::min(idBytes.size(), id.id.size()), id.id.begin());
    return id;
}

bool QueuedIdFlagTakes(QueuedIdFlag flag, uint8_t flags) {
    switch (flag) {
    case QueuedIdFlag::Ignored:
        return false;
    case QueuedIdFlag::TakesWhenNonZero:
        return flags != 0;
    case QueuedIdFlag::TakesAlways:
        return true;
    }
    return false;
}

QueuedCardId AnswerQueuedIdPart(DeviceModel& model, uint8_t part, uint8_t flags) {
    auto& queue = model.queuedIds;
    const QueuedCardId head = queue.empty() ? QueuedCardId{} : queue.front();
    const bool live = model.queuedIdHold == QueuedIdHold::Live;
    if (!live && part == 0) {
        model.queuedIdCopy = head;
    }
    const QueuedCardId answer = live ? head : model.queuedIdCopy;
    if (part < 4) {
        return answer;
    }
    model.queuedIdFlags = flags;
    if (QueuedIdFlagTakes(model.queuedIdFlag, flags)) {
        // A live reader takes its head; a holding one the id it read, which may have moved or gone.
        const auto taken = live ? queue.begin() : std::find(queue.begin(), queue.end(), answer);
        if (taken != queue.end()) {
            queue.erase(taken);
        }
    }
    return answer;
}

}  // namespace TavSim
