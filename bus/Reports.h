// The 15-byte HID reports that carry one CAN frame each way.
#pragma once

#include <array>
#include <cstdint>

#include "bus/CanMsg.h"

namespace bus {

constexpr int kReportSize = 15;
constexpr uint8_t kReportId = 1;

/// The largest 11-bit identifier: the adapter's bus carries no other.
constexpr uint16_t kLargestStandardId = 0x7FF;

/// A frame to send: an identifier and always eight data bytes.
struct Frame {
    uint16_t id = 0;
    std::array<uint8_t, 8> data{};
};

/// Writes the output report of a frame: report ID 1, identifier high and low byte, eight data bytes, four zeros.
void BuildOutputReport(const Frame& frame, uint8_t* out);

/// The frame in bytes 1-10 (identifier high and low, eight data bytes) of a report or of the request payload.
Frame FrameOf(const uint8_t* report_bytes);

/// A frame as the adapter reported it, with the adapter's microsecond clock at its arrival.
struct Received {
    Frame frame;
    uint32_t adapter_micros = 0;
};

/// The frame of an input report and the adapter's time in its bytes 11-14, most significant first.
Received ReceivedOf(const uint8_t* in);

/// A frame as the program holds the last one received.
_msg MessageOf(const Frame& frame);

}  // namespace bus
