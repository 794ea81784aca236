// Frames from a socketcand server (tavrin-cli serve on another machine, or socketcand itself) in place of the
// adapter: the bus opened in raw mode, every frame it sends taken as the adapter's would be. The protocol is
// bus/Socketcand's Client; this is its socket. No wx here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bus/Reports.h"
#include "bus/Socketcand.h"
#include "bus/TimedFrame.h"
#include "ui/bus/BusSource.h"

struct ServerAddress {
    std::string host;
    uint16_t port = bus::socketcand::kDefaultPort;
    std::string bus = bus::socketcand::kBusName;
    /// "HOST:PORT", the IPv6 address in brackets.
    std::string Text() const;
};

/// HOST, HOST:PORT or [IPv6]:PORT; none when the port is not a number from 1 to 65535.
std::optional<ServerAddress> ReadServerAddress(const std::string& text);

class ServerSource final : public BusSource {
public:
    explicit ServerSource(ServerAddress address);
    ~ServerSource() override;

    const std::string& name() const override { return name_; }
    /// Connects, waiting up to 3 seconds. The bus is asked for once the server has greeted.
    bool Open(std::string& why) override;
    void Close() override;
    bool open() const override { return connection_ != nullptr; }
    /// False, and the connection closed, once it is gone, the server refused the bus, or the peer turned out to be no
    /// socketcand server: it sent something else first, or nothing for kGreetingSeconds from the first read by
    /// now's clock.
    bool Read(Clock::time_point now, const Take& take, std::string& why) override;
    /// The server has opened the bus in raw mode (also after the connection is gone): what came since is its bus.
    bool begun() const override;
    /// Asks the server to send a frame on its bus: at once when the bus is open, else as soon as it opens.
    bool Send(const bus::Frame& frame) override;
    /// The server's frames are dropped, if at all, where this program cannot count them.
    std::size_t Dropped() const override { return 0; }
    /// The lines from the server not taken as frames, by why, each time there are more.
    std::string TakeNotice() override;
    const ServerAddress& address() const { return address_; }

private:
    struct Connection;
    ServerAddress address_;
    std::string name_;
    std::unique_ptr<Connection> connection_;
    std::optional<bus::socketcand::Client> client_;
    uint64_t unread_told_ = 0;  ///< the lines refused when TakeNotice last told of them
};
