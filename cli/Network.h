// The network for tavrin-cli serve: a TCP server whose connections are read and written without ever blocking the
// caller, and the UDP beacon by which CAN tools find a server. NetworkAsio.cpp builds both on standalone Asio, one
// code for Linux and Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cli::net {

using ConnectionId = uint64_t;

/// What the server reports from Poll.
struct ServerEvents {
    std::function<void(ConnectionId, const std::string& peer)> connected;  ///< peer: "127.0.0.1:50412"
    std::function<void(ConnectionId, std::string_view bytes)> received;
    /// The peer closed the connection, or it failed; not called for connections closed by Close.
    std::function<void(ConnectionId)> closed;
};

class TcpServer {
public:
    /// A connection with more than max_waiting_bytes still to go out takes no more (Write returns false).
    TcpServer(ServerEvents events, std::size_t max_waiting_bytes);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    enum class Listening { Yes, Taken, NotHere, Failed };
    /// Listens at an IP address of this machine and a port (0: any free one); why says what went wrong.
    Listening Listen(const std::string& address, uint16_t port, std::string& why);
    /// The port it listens at, also when it was given 0.
    uint16_t port() const;

    /// Does what is ready (connections accepted, bytes read, writes done) and calls the events; never waits.
    void Poll();
    /// Queues bytes for a connection; false, with nothing queued, when they would make more than the limit wait.
    bool Write(ConnectionId id, std::string_view bytes);
    void Close(ConnectionId id);
    std::size_t Connections() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// True for an IP address, v4 or v6, as Listen takes it; loopback tells whether it is this machine's own.
bool ReadAddress(const std::string& text, bool& loopback);

/// socketcand's discovery beacon: a UDP broadcast to port 42000, every 2 seconds, that names the bus and the URL of
/// the server, "can://192.168.1.20:29536".
class Beacon {
public:
    Beacon(const std::string& address, uint16_t port, const std::string& bus);
    ~Beacon();
    Beacon(const Beacon&) = delete;
    Beacon& operator=(const Beacon&) = delete;
    /// Sends the beacon when 2 seconds have passed since the last one.
    void SendWhenDue(std::chrono::steady_clock::time_point now);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace cli::net
