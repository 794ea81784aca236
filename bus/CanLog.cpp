/*
 * Gives host times to frames stamped by the adapter's clock, and writes times, identifiers and
 * data as text.
 */
#include "bus/CanLog.h"

#include <cinttypes>
#include <cstdio>

#include "bus/NumberText.h"

namespace bus {

int64_t LogClock::HostMicros(uint32_t adapter_micros, int64_t host_now_micros) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = host_now_micros;
    } else {
        // From 0xFFFFFFF0 to 0x00000010 this adds 32 microseconds. It holds while two frames in a
        // row are less than 2^32 microseconds (about 71 minutes) apart and come in order.
        elapsed_ += static_cast<uint32_t>(adapter_micros - previous_);  // modulo 2^32: the clock may have wrapped
    }
    previous_ = adapter_micros;
    return anchor_ + elapsed_;
}

TimedFrame ReceivedFrame(LogClock& clock, const Received& received, int64_t host_now_micros) {
    TimedFrame f;
    f.micros = clock.HostMicros(received.adapter_micros, host_now_micros);
    f.frame = received.frame;
    return f;
}

std::string FormatTime(int64_t host_micros) {
    char text[32];
    // Negated as unsigned, so that even the lowest int64_t has a magnitude; -1500000 is written
    // -1.500000.
    const uint64_t magnitude = host_micros < 0 ? 0 - static_cast<uint64_t>(host_micros) : host_micros;
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, host_micros < 0 ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

std::string FormatId(const Frame& frame) { return Hex(frame.id, 3); }

std::string FormatData(const Frame& frame) { return HexBytes(frame.data.data(), frame.data.size()); }

}  // namespace bus
