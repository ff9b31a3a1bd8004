#pragma once

#include <cstdint>
#include <vector>

namespace TavTest {

// The form of a serial-binary reply, known by the request it answers (its INS, and P1 where a
// group needs it). Most are acknowledged: the INS echoed, the data, the status word 90 00.
enum class SerialReplyForm {
    Acknowledged,
    AcknowledgedNoStatus,  // the INS echoed and data; no status word the wire gives a meaning
    StatusOnly,            // the status word alone
    CardData,              // acknowledged, and 6A 82 is no card
};

inline SerialReplyForm SerialReplyFormOf(const std::vector<uint8_t>& request) {
    if (request.size() < 3 || request[0] != 0xFA) {
        return SerialReplyForm::StatusOnly;  // the LUID write's data phrase
    }
    const uint8_t ins = request[1];
    const auto is = [&](uint8_t i, uint8_t p1) { return ins == i && request[2] == p1; };
    if (ins == 0x00) {
        return SerialReplyForm::CardData;
    }
    // Writing and loading the configuration, and the beep.
    if (ins == 0x02 || ins == 0x03 || is(0x0C, 0x03)) {
        return SerialReplyForm::StatusOnly;
    }
    // The ESN, the part number, a reader string, the baud rate, the beeper volume, the active
    // configuration, and the LUID write's header (answered 06 alone).
    if (ins == 0x08 || ins == 0x06 || is(0x0C, 0x01) || is(0x0C, 0x04) || is(0x0D, 0x01) || is(0x0C, 0x06) ||
        is(0x09, 0x01)) {
        return SerialReplyForm::AcknowledgedNoStatus;
    }
    return SerialReplyForm::Acknowledged;
}

}  // namespace TavTest
