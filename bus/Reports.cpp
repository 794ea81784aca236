/*
 * Converts one CAN frame between bus::Frame, the 15-byte report and _msg. Both _msg conversions go
 * through byte and set_byte, which must share one numbering of the eight data bytes or a round
 * trip would reorder them.
 */
#include "bus/Reports.h"

#include <algorithm>

// Indexes 4 to 7 are data[0] to data[3]. The index is not checked, so callers keep it within 0 to
// 7.
uint8_t _msg::byte(int index) const {
    switch (index) {
        case 0: return node_id;
        case 1: return data_type;
        case 2: return service_code;
        case 3: return message_code;
        default: return data[index - 4];
    }
}

void _msg::set_byte(int index, uint8_t value) {
    switch (index) {
        case 0: node_id = value; break;
        case 1: data_type = value; break;
        case 2: service_code = value; break;
        case 3: message_code = value; break;
        default: data[index - 4] = value; break;
    }
}

namespace bus {

void BuildOutputReport(const Frame& frame, uint8_t* out) {
    out[0] = kReportId;
    out[1] = static_cast<uint8_t>(frame.id >> 8);
    out[2] = static_cast<uint8_t>(frame.id & 0xFF);
    std::copy(frame.data.begin(), frame.data.end(), out + 3);
    std::fill(out + 11, out + kReportSize, 0);
}

Frame FrameOf(const uint8_t* report_bytes) {
    Frame frame;
    frame.id = static_cast<uint16_t>(report_bytes[1] << 8 | report_bytes[2]);
    std::copy(report_bytes + 3, report_bytes + 11, frame.data.begin());
    return frame;
}

Received ReceivedOf(const uint8_t* in) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return {FrameOf(in), uint32_t{in[11]} << 24 | uint32_t{in[12]} << 16 | uint32_t{in[13]} << 8 | uint32_t{in[14]}};
}

}  // namespace bus

_msg::operator bus::Frame() const {
    bus::Frame frame{identifier, {}};
    for (int i = 0; i < 8; ++i) frame.data[static_cast<size_t>(i)] = byte(i);
    return frame;
}

namespace bus {

_msg MessageOf(const Frame& frame) {
    _msg msg;
    msg.identifier = frame.id;
    for (int i = 0; i < 8; ++i) msg.set_byte(i, frame.data[i]);
    return msg;
}

}  // namespace bus
