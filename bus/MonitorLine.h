// The text of the CAN message monitor and of the sent-frame box.
#pragma once

#include <cstdint>
#include <string>

#include "bus/Reports.h"

namespace bus {

/// Distances above this many milliseconds show as "-----".
constexpr uint32_t kMaxShownMillis = 99999;

/// Microseconds between two adapter timestamps; a smaller new timestamp (the clock wrapped) counts modulo 2^32.
uint32_t TimeDistance(uint32_t timestamp, uint32_t previous);

/// One monitor line with its line break: identifier, header, data and the distance in whole milliseconds.
std::string FormatMonitorLine(const Frame& frame, uint32_t distance_micros);

/// The sent-frame line of a 15-byte output report, "-----" in the distance column, no line break.
std::string FormatSentLine(const uint8_t* output_report);

}  // namespace bus
