/*
 * Splits a host and port written as one word and joins them again, with brackets around an IPv6
 * host in both directions.
 */
#include "bus/HostPort.h"

#include "bus/NumberText.h"

namespace bus {

std::optional<HostPort> ReadHostPort(std::string_view text, std::optional<uint16_t> default_port,
                                     uint16_t lowest_port) {
    HostPort a;
    std::optional<std::string_view> port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[]" the length is 0, and the empty host is refused below.
        a.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return std::nullopt;
            port = text.substr(close + 2);
        }
    } else {
        const std::size_t colon = text.rfind(':');
        // Without a colon, npos takes the whole text as the host.
        a.host = text.substr(0, colon);
        if (colon != std::string_view::npos) {
            if (text.find(':') != colon) return std::nullopt;  // IPv6 wants brackets
            port = text.substr(colon + 1);
        }
    }
    if (a.host.empty()) return std::nullopt;
    // A colon with nothing after it still sets port, so "host:" does not fall back to the default
    // port.
    if (!port) {
        if (!default_port) return std::nullopt;
        a.port = *default_port;
        return a;
    }
    const auto value = ReadDigits(*port, 10);
    // The range is checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (!value || *value < lowest_port || *value > 65535) return std::nullopt;
    a.port = static_cast<uint16_t>(*value);
    return a;
}

std::string HostPortText(std::string_view host, uint16_t port) {
    const std::string shown(host);
    return (shown.find(':') != std::string::npos ? "[" + shown + "]" : shown) + ":" + std::to_string(port);
}

}  // namespace bus
