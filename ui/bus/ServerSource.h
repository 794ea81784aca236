// Frames from a socketcand server (tavrin-cli serve on another machine, or socketcand itself) in place of the
// adapter: the bus opened in raw mode, every frame it sends taken as the adapter's would be.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bus/Reports.h"
#include "bus/Socketcand.h"
#include "bus/TimedFrame.h"

struct ServerAddress {
    std::string host;
    uint16_t port = bus::socketcand::kDefaultPort;
    std::string bus = bus::socketcand::kBusName;
    /// "HOST:PORT", the IPv6 address in brackets.
    std::string Text() const;
};

/// HOST, HOST:PORT or [IPv6]:PORT; none when the port is not a number from 1 to 65535.
std::optional<ServerAddress> ReadServerAddress(const std::string& text);

class ServerSource {
public:
    explicit ServerSource(ServerAddress address);
    ~ServerSource();

    /// Connects, waiting up to 3 seconds, and asks for the bus in raw mode; false, with why, when it cannot.
    bool Connect(std::string& why);
    /// Hands every frame that has come to take; false, with why, once the connection is gone or the server
    /// refused the bus.
    bool Poll(const std::function<void(const bus::TimedFrame&)>& take, std::string& why);
    /// Asks the server to send a frame on its bus.
    bool Send(const bus::Frame& frame);
    const ServerAddress& address() const { return address_; }

private:
    struct Connection;
    ServerAddress address_;
    std::unique_ptr<Connection> connection_;
};
