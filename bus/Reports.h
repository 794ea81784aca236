// The 15-byte HID reports that carry one CAN frame each way.
#pragma once

#include <array>
#include <cstdint>

#include "bus/CanMsg.h"

namespace report {

constexpr int kSize = 15;
constexpr uint8_t kReportId = 1;

/// A frame to send: an identifier and always eight data bytes.
struct Frame {
    uint16_t id = 0;
    std::array<uint8_t, 8> data{};
};

/// Writes the output report of a frame: report ID 1, identifier high and low byte, eight data bytes, four zeros.
void BuildOutputReport(const Frame& frame, uint8_t* out);

/// The frame in bytes 1-10 (identifier high and low, eight data bytes) of a report or of the request payload.
Frame FrameOf(const uint8_t* report_bytes);

/// The adapter's microsecond timestamp in bytes 11-14 of an input report, most significant first.
uint32_t TimestampOf(const uint8_t* in);
/// The frame of an input report as the program holds it.
_msg MessageOf(const uint8_t* in);

}  // namespace report
