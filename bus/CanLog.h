// Frames from the adapter timed for a log, and the times, identifiers and data as the logs write them (the logs
// themselves, and a frame's "ID#DATA" text, are bus/LogFormats').
#pragma once

#include <cstdint>
#include <string>

#include "bus/Reports.h"
#include "bus/TimedFrame.h"

namespace bus {

constexpr const char* kLogInterface = "mirelo0";

/// Host times of received frames from the adapter's 32-bit microsecond clock: the first frame gets the host time
/// it was read at, each later one that plus the adapter's time since, carried across the clock's wrap.
class LogClock {
public:
    int64_t HostMicros(uint32_t adapter_micros, int64_t host_now_micros);

private:
    bool anchored_ = false;
    int64_t anchor_ = 0;
    int64_t elapsed_ = 0;
    uint32_t previous_ = 0;
};

/// A frame from the adapter, timed by the clock.
TimedFrame ReceivedFrame(LogClock& clock, const Received& received, int64_t host_now_micros);

/// Seconds since 1970 with six decimals, "1734352645.123456".
std::string FormatTime(int64_t host_micros);
/// The identifier and data as a candump log line writes them, "7D1" and "040C0C0007080000".
std::string FormatId(const Frame& frame);
std::string FormatData(const Frame& frame);

}  // namespace bus
