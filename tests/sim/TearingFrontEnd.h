#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "sim/DeviceModel.h"
#include "sim/FrontEnd.h"
#include "sim/SimulatedReader.h"

namespace TavSim {

// Stands in front of another front end and changes the reader right after it has answered a chosen
// phrase: a card that leaves, arrives or is swapped, or an id queued or taken, between two
// exchanges of one read. A real reader's card changes at any moment; this puts the moment in a
// chosen gap. Passes everything else through unchanged. Thread-safe.
class TearingFrontEnd : public FrontEnd {
public:
    using Change = std::function<void(DeviceModel&)>;

    TearingFrontEnd(FrontEnd& inner, SimulatedReader& reader) : inner_(inner), reader_(reader) {}

    // Once: after the reply to the `nth` phrase from now that begins with `prefix` (any phrase when
    // the prefix is empty), `change` runs on the model, before the next phrase arrives.
    void TearAfter(std::vector<uint8_t> prefix, Change change, int nth = 1);
    // Whether the armed change has run.
    bool Torn() const;

    bool Send(std::span<const uint8_t> phrase, PhraseKind kind) override;
    FrontEndReply Receive(std::size_t length) override { return AfterReply(inner_.Receive(length)); }
    FrontEndReply Receive(std::size_t length, std::chrono::milliseconds window) override {
        return AfterReply(inner_.Receive(length, window));
    }
    void DiscardPendingInput() override { inner_.DiscardPendingInput(); }
    bool DevicePresent() override { return inner_.DevicePresent(); }

private:
    FrontEndReply AfterReply(FrontEndReply reply);

    FrontEnd& inner_;
    SimulatedReader& reader_;
    mutable std::mutex mutex_;
    std::vector<uint8_t> prefix_;
    Change change_;
    int phrasesToGo_ = 0;  // matching phrases still to come, the chosen one included
    bool due_ = false;     // the chosen phrase was sent: change after its reply
    bool torn_ = false;
};

}  // namespace TavSim
