// Frames from a socketcand server (tavrin-cli serve on another machine, or socketcand itself) in place of the
// adapter: the bus opened in raw mode, every frame it sends taken as the adapter's would be. The protocol is
// bus/Socketcand's Client; this is its socket.
#pragma once

#include <chrono>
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

    using Clock = std::chrono::steady_clock;

    /// Connects, waiting up to 3 seconds; false, with why, when it cannot. The bus is asked for once the server
    /// has greeted.
    bool Connect(std::string& why);
    /// Hands every frame that has come to take; false, with why, once the connection is gone, the server refused
    /// the bus, or the peer turned out to be no socketcand server: it sent something else first, or nothing for
    /// kGreetingSeconds from the first poll by now's clock.
    bool Poll(Clock::time_point now, const std::function<void(const bus::TimedFrame&)>& take, std::string& why);
    /// Asks the server to send a frame on its bus: at once when the bus is open, else as soon as it opens.
    bool Send(const bus::Frame& frame);
    const ServerAddress& address() const { return address_; }
    /// The server has opened the bus in raw mode (also after the connection is gone): what came since is its bus.
    bool reading() const;
    /// The lines from the server not taken as frames, by why.
    const bus::socketcand::UnreadCounts& unread() const;

private:
    struct Connection;
    ServerAddress address_;
    std::unique_ptr<Connection> connection_;
    std::optional<bus::socketcand::Client> client_;
    std::optional<Clock::time_point> greeting_since_;
    std::string waiting_sends_;  ///< sends asked for before the bus was open
};
