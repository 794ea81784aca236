#include "bus/CanLog.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace canlog {

int64_t Clock::HostMicros(uint32_t adapter_micros, int64_t host_now_micros) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = host_now_micros;
    } else {
        elapsed_ += static_cast<uint32_t>(adapter_micros - previous_);  // modulo 2^32: the clock may have wrapped
    }
    previous_ = adapter_micros;
    return anchor_ + elapsed_;
}

std::string FormatLine(int64_t host_micros, const report::Frame& frame) {
    char line[80];
    const auto& d = frame.data;
    const int n = std::snprintf(line, sizeof line, "(%" PRId64 ".%06" PRId64 ") %s %03X#%02X%02X%02X%02X%02X%02X%02X%02X",
                                host_micros / 1000000, host_micros % 1000000, kInterface, frame.id, d[0], d[1], d[2],
                                d[3], d[4], d[5], d[6], d[7]);
    return std::string(line, static_cast<size_t>(n));
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<report::Frame> ParseCansend(std::string_view text) {
    const size_t hash = text.find('#');
    if (hash != 3) return std::nullopt;
    report::Frame frame;
    for (size_t i = 0; i < 3; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        frame.id = static_cast<uint16_t>(frame.id << 4 | digit);
    }
    if (frame.id > 0x7FF) return std::nullopt;
    size_t count = 0;
    for (size_t i = hash + 1; i < text.size();) {
        if (text[i] == '.' && count > 0 && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (count == frame.data.size() || i + 1 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        frame.data[count++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return frame;
}

}  // namespace canlog
