#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/DeviceModel.h"

namespace TavSim {

// An id whose first bytes are `idBytes` (at most 32; zeros behind them).
QueuedCardId MakeQueuedCardId(const std::vector<uint8_t>& idBytes, std::array<uint8_t, 4> value = {},
                              uint8_t lastByte = 0);

// Whether the flag byte `flags` of a read's last part takes the id read off the queue.
bool QueuedIdFlagTakes(QueuedIdFlag flag, uint8_t flags);

// The id that part `part` of a queued-id read is answered from (parts 0-3 its id bytes 8 × part
// onwards, part 4 its value and last byte), by the model's hold. Part 4 also records `flags` and
// does what the model's flag does with them. Both wires answer through this, each in its own
// framing.
QueuedCardId AnswerQueuedIdPart(DeviceModel& model, uint8_t part, uint8_t flags);

}  // namespace TavSim
