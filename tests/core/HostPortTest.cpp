// HOST:PORT as --server and --listen take it and as the programs write it.
#include "bus/HostPort.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPort, ReadsHostAndPortWithIpv6InBrackets) {
    const struct {
        const char* text;
        std::optional<uint16_t> default_port;
        uint16_t lowest_port;
        const char* read;  // as HostPortText writes it; nullptr: no address
    } cases[] = {
        {"192.168.1.20:4000", 29536, 1, "192.168.1.20:4000"},
        {"192.168.1.20", 29536, 1, "192.168.1.20:29536"},
        {"cockpit.local:65535", 29536, 1, "cockpit.local:65535"},
        {"[::1]:29537", 29536, 1, "[::1]:29537"},
        {"[::1]", 29536, 1, "[::1]:29536"},
        {"[127.0.0.1]:7", std::nullopt, 0, "127.0.0.1:7"},
        {"127.0.0.1:0", std::nullopt, 0, "127.0.0.1:0"},  // serve: any free port
        {"0.0.0.0:029536", std::nullopt, 0, "0.0.0.0:29536"},
        {"127.0.0.1", std::nullopt, 0, nullptr},  // the port must be there
        {"[::1]", std::nullopt, 0, nullptr},
        {"host:0", 29536, 1, nullptr},
        {"host:65536", 29536, 1, nullptr},
        {"host:99999999999", 29536, 1, nullptr},
        {"host:", 29536, 1, nullptr},
        {"host:x", 29536, 1, nullptr},
        {"host:+1", 29536, 1, nullptr},
        {"host:-1", std::nullopt, 0, nullptr},
        {"", 29536, 1, nullptr},
        {":29536", 29536, 1, nullptr},
        {"::1", 29536, 1, nullptr},
        {"::1:8080", std::nullopt, 0, nullptr},  // itself an IPv6 address: which colon starts the port?
        {"[::1", 29536, 1, nullptr},
        {"[::1]x", 29536, 1, nullptr},
        {"[]:29536", 29536, 1, nullptr},
    };
    for (const auto& c : cases) {
        const auto read = bus::ReadHostPort(c.text, c.default_port, c.lowest_port);
        ASSERT_EQ(read.has_value(), c.read != nullptr) << c.text;
        if (read) {
            EXPECT_EQ(bus::HostPortText(read->host, read->port), c.read) << c.text;
        }
    }
    EXPECT_EQ(bus::HostPortText("fe80::1%eth0", 29536), "[fe80::1%eth0]:29536");
}

}  // namespace
