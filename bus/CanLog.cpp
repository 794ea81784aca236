/*
 * Gives received frames their host times, writes frames as log text and reads typed frames back.
 * ReceivedFrame takes the time from a LogClock, which keeps the previous adapter time, so frames
 * must pass through the same clock in the order received. FormatLogLine joins the texts of
 * FormatTime, FormatId and FormatData. ParseCansend goes the other way and returns nothing at the
 * first character out of place.
 */
#include "bus/CanLog.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace bus {

int64_t LogClock::HostMicros(uint32_t adapter_micros, int64_t host_now_micros) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = host_now_micros;
    } else {
        // From 0xFFFFFFF0 to 0x10 the difference is 0x20, so 32 microseconds are added. This holds
        // while two frames are less than 2^32 microseconds, about 71 minutes, apart.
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
    // Negated as unsigned because negating the smallest int64_t would overflow. -1500000 gives
    // 1500000 and prints as "-1.500000".
    const uint64_t magnitude = host_micros < 0 ? 0 - static_cast<uint64_t>(host_micros) : host_micros;
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, host_micros < 0 ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

std::string FormatId(const Frame& frame) {
    char text[8];
    std::snprintf(text, sizeof text, "%03X", frame.id);
    return text;
}

std::string FormatData(const Frame& frame) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : frame.data) text += {kDigits[b >> 4], kDigits[b & 15]};
    return text;
}

std::string FormatLogLine(int64_t host_micros, const Frame& frame) {
    return "(" + FormatTime(host_micros) + ") " + kLogInterface + " " + FormatId(frame) + "#" + FormatData(frame);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Frame> ParseCansend(std::string_view text) {
    const size_t hash = text.find('#');
    if (hash != 3) return std::nullopt;
    Frame frame;
    for (size_t i = 0; i < 3; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        frame.id = static_cast<uint16_t>(frame.id << 4 | digit);
    }
    // Three digits reach FFF, but an 11-bit identifier ends at 7FF.
    if (frame.id > 0x7FF) return std::nullopt;
    size_t count = 0;
    for (size_t i = hash + 1; i < text.size();) {
        // A dot is skipped only after a byte and with more text behind it; a leading or final one
        // falls through and is refused.
        if (text[i] == '.' && count > 0 && i + 1 < text.size()) {
            ++i;
            continue;
        }
        // Refuses a ninth byte and a single digit left over at the end.
        if (count == frame.data.size() || i + 1 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        frame.data[count++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return frame;
}

}  // namespace bus
