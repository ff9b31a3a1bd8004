/*
 * Arms a one-shot change to the simulated reader's model. Send counts down the phrases that begin
 * with the armed prefix and marks the change due at zero. The next Receive runs the change once
 * the inner front end has replied, so it falls between that reply and the next phrase.
 */
#include "sim/TearingFrontEnd.h"

#include <algorithm>
#include <utility>

namespace TavSim {

void TearingFrontEnd::TearAfter(std::vector<uint8_t> prefix, Change change, int nth) {
    const std::lock_guard lock(mutex_);
    prefix_ = std::move(prefix);
    change_ = std::move(change);
    phrasesToGo_ = nth;
    due_ = false;
    torn_ = false;
}

bool TearingFrontEnd::Torn() const {
    const std::lock_guard lock(mutex_);
    return torn_;
}

bool TearingFrontEnd::Send(std::span<const uint8_t> phrase, PhraseKind kind) {
    {
        const std::lock_guard lock(mutex_);
        const bool matches =
            prefix_.size() <= phrase.size() && std::equal(prefix_.begin(), prefix_.end(), phrase.begin());
        // With nth of zero or less, phrasesToGo_ starts not above zero, so the change never
        // becomes due.
        if (change_ && phrasesToGo_ > 0 && matches && --phrasesToGo_ == 0) {
            due_ = true;
        }
    }
    return inner_.Send(phrase, kind);
}

FrontEndReply TearingFrontEnd::AfterReply(FrontEndReply reply) {
    Change change;
    {
        const std::lock_guard lock(mutex_);
        if (!due_) {
            return reply;
        }
        due_ = false;
        torn_ = true;
        // The change is moved out and the mutex released before it runs, so a change that takes
        // its time blocks no Send on another thread.
        change = std::move(change_);
        change_ = nullptr;
    }
    change(*reader_.Model());
    return reply;
}

}  // namespace TavSim
