#include "bus/MonitorLine.h"

#include <cstdio>

namespace bus {

namespace {

constexpr const char* kBytesFormat = "%3.3X %3.2X%3.2X%3.2X%3.2X %3.2X%3.2X%3.2X%3.2X  ";

std::string FormatColumns(unsigned id, const uint8_t* bytes, const char* distance) {
    char line[96];
    int n = std::snprintf(line, sizeof line, kBytesFormat, id, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                          bytes[5], bytes[6], bytes[7]);
    return std::string(line, static_cast<size_t>(n)) + distance;
}

}  // namespace

// Unsigned subtraction wraps: from FFFFFFFE to 5 gives 7.
uint32_t TimeDistance(uint32_t timestamp, uint32_t previous) { return timestamp - previous; }

std::string FormatMonitorLine(const Frame& frame, uint32_t distance_micros) {
    const uint8_t* bytes = frame.data.data();
    uint32_t millis = distance_micros / 1000;
    if (millis > kMaxShownMillis) return FormatColumns(frame.id, bytes, "-----\n");
    char distance[16];
    std::snprintf(distance, sizeof distance, "%5.0f\n", static_cast<double>(millis));
    return FormatColumns(frame.id, bytes, distance);
}

std::string FormatSentLine(const uint8_t* output_report) {
    // The identifier's high byte comes first: 07 D1 gives 7D1. Byte 0 is not shown.
    unsigned id = static_cast<unsigned>(output_report[1]) << 8 | output_report[2];
    return FormatColumns(id, output_report + 3, "-----");
}

}  // namespace bus
