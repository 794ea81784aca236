// A host and a port in one word, "192.168.1.20:29536" or "[::1]:29536": what tavrin-bus --server and tavrin-cli
// serve --listen take, and how the programs name where they connect and listen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bus {

struct HostPort {
    std::string host;
    uint16_t port = 0;
};

/// HOST:PORT, an IPv6 address in brackets ([::1]:29536: its own colons would leave the port unclear); without a
/// default port the port must be there, with one HOST and [IPv6] alone take it. None for an empty host, an IPv6
/// address without brackets, or a port that is not a number from lowest_port to 65535.
std::optional<HostPort> ReadHostPort(std::string_view text, std::optional<uint16_t> default_port,
                                     uint16_t lowest_port = 1);

/// HOST:PORT, an IPv6 address (a host with a colon) in brackets.
std::string HostPortText(std::string_view host, uint16_t port);

}  // namespace bus
