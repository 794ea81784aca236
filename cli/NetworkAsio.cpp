/*
 * Runs the TCP server and the beacon on the caller's thread, with no thread of their own. Each
 * accept, read and write is started asynchronously, and its handler runs, and starts the next one,
 * only inside Poll; the server's events are therefore called from Poll alone. Outgoing bytes pass
 * from Write through two strings per connection, so that one write is in progress at a time. A
 * connection can be closed from within an event, which is why handlers check its open flag before
 * they go on. The beacon has its own socket and sends when its caller's clock says it is due.
 */
#include <asio.hpp>
#include <map>

#include "bus/HostPort.h"
#include "bus/Socketcand.h"
#include "cli/Network.h"
#include "cli/NetworkSystem.h"

namespace socketcand = bus::socketcand;

namespace cli::net {

namespace {

// The most one received event carries; a longer message arrives in several, so the receiver has to
// join the pieces.
constexpr std::size_t kReadBytes = 4096;
/// The system's send buffer of each connection, fixed: left to grow, it would hold megabytes for a client that does
/// not read, out of sight of the bounded queue that decides when a client is too far behind.
constexpr int kSendBufferBytes = 64 * 1024;

std::string Text(const asio::ip::tcp::endpoint& endpoint) {
    return bus::HostPortText(endpoint.address().to_string(), endpoint.port());
}

}  // namespace

// Shared between the map and the handlers in flight: the buffers a read or write uses stay valid
// after the map has dropped the connection, until its last handler is gone.
struct Connection {
    explicit Connection(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    asio::ip::tcp::socket socket;
    std::array<char, kReadBytes> read{};
    std::string waiting;  ///< queued, not yet handed to a write
    std::string writing;  ///< handed to the write in progress
    bool open = true;
};

// The io_context is declared before the acceptor and the connections, so it is destroyed after
// them; their sockets need it while they close.
struct TcpServer::State {
    ServerEvents events;
    std::size_t max_waiting;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::map<ConnectionId, std::shared_ptr<Connection>> connections;
    // Starts at 1, so 0 is no connection's id; BusServer passes 0 to Broadcast for a frame that
    // came from the bus.
    ConnectionId next_id = 1;

    void Accept() {
        acceptor.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
            // Closing the acceptor ends the chain here; after another error it goes on accepting,
            // so one failed connection does not stop the server.
            if (error == asio::error::operation_aborted) return;
            if (!error) Add(std::move(socket));
            Accept();
        });
    }

    void Add(asio::ip::tcp::socket socket) {
        std::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
        const asio::ip::tcp::endpoint peer = socket.remote_endpoint(ignored);
        const ConnectionId id = next_id++;
        auto connection = std::make_shared<Connection>(std::move(socket));
        // Stored before the connected event, because its receiver may already call Write or Close
        // with this id, and both look it up in the map.
        connections[id] = connection;
        if (events.connected) events.connected(id, Text(peer));
        Read(id, connection);
    }

    void Read(ConnectionId id, const std::shared_ptr<Connection>& c) {
        c->socket.async_read_some(asio::buffer(c->read), [this, id, c](std::error_code error, std::size_t length) {
            if (!c->open) return;
            if (error) return Lost(id, c);
            if (events.received) events.received(id, std::string_view(c->read.data(), length));
            // Checked again because the received event may have closed the connection. The next
            // read reuses the buffer, so the bytes given to the event hold only during the call.
            if (c->open) Read(id, c);
        });
    }

    // Hands over all that waits, unless a write is in progress. With lines of 47 bytes, the first
    // goes out alone; two more queued meanwhile wait as 94 bytes and leave together when its
    // handler calls this again. The swap keeps the bytes being sent in a string that Write does
    // not append to, which could move them.
    void StartWrite(ConnectionId id, const std::shared_ptr<Connection>& c) {
        if (!c->writing.empty() || c->waiting.empty()) return;
        c->writing.swap(c->waiting);
        asio::async_write(c->socket, asio::buffer(c->writing), [this, id, c](std::error_code error, std::size_t) {
            if (!c->open) return;
            if (error) return Lost(id, c);
            c->writing.clear();
            StartWrite(id, c);
        });
    }

    void Lost(ConnectionId id, const std::shared_ptr<Connection>& c) {
        // Shut comes first, so a Write for this id from within the closed event finds no
        // connection and returns false.
        Shut(id, c);
        if (events.closed) events.closed(id);
    }

    // Calls no event. Handlers still pending run in a later Poll, find open false and return, so
    // closing does not come back as a loss.
    void Shut(ConnectionId id, const std::shared_ptr<Connection>& c) {
        c->open = false;
        std::error_code ignored;
        c->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        c->socket.close(ignored);
        // Has to stay last: from Close, c refers to the map's own pointer, which this erases.
        connections.erase(id);
    }
};

TcpServer::TcpServer(ServerEvents events, std::size_t max_waiting_bytes) : state_(std::make_unique<State>()) {
    state_->events = std::move(events);
    state_->max_waiting = max_waiting_bytes;
}

TcpServer::~TcpServer() {
    while (!state_->connections.empty()) Close(state_->connections.begin()->first);
}

// Each step runs only if those before it succeeded, so error keeps the first failure. The acceptor
// is then closed, with an error code of its own so that the reason survives.
TcpServer::Listening TcpServer::Listen(const std::string& address, uint16_t port, std::string& why) {
    std::error_code error;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address, error), port);
    if (error) {
        why = "'" + address + "' is not an IP address";
        return Listening::NotHere;
    }
    asio::ip::tcp::acceptor& a = state_->acceptor;
    a.open(endpoint.protocol(), error);
    // Between open and bind: the option needs an open socket and takes effect when the port is
    // bound.
    if (!error) ClaimPort(a, error);
    if (!error) a.bind(endpoint, error);
    if (!error) a.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        std::error_code ignored;
        a.close(ignored);
        why = error.message();
        if (error == asio::error::address_in_use) return Listening::Taken;
        if (AddressNotHere(error)) return Listening::NotHere;
        return Listening::Failed;
    }
    state_->Accept();
    return Listening::Yes;
}

uint16_t TcpServer::port() const {
    std::error_code error;
    const auto endpoint = state_->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

void TcpServer::Poll() {
    // Once the io_context has run out of work it counts as stopped, and poll would return at once
    // without running handlers added since.
    state_->io.restart();
    state_->io.poll();
}

bool TcpServer::Write(ConnectionId id, std::string_view bytes) {
    const auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return false;
    Connection& c = *it->second;
    // The limit covers queued bytes and those of the write in progress. With a limit of 470000 and
    // 469990 held, a line of 47 is refused whole; one of 10 still fits.
    if (c.waiting.size() + c.writing.size() + bytes.size() > state_->max_waiting) return false;
    c.waiting.append(bytes);
    state_->StartWrite(id, it->second);
    return true;
}

void TcpServer::Close(ConnectionId id) {
    const auto it = state_->connections.find(id);
    if (it != state_->connections.end()) state_->Shut(id, it->second);
}

std::size_t TcpServer::Connections() const { return state_->connections.size(); }

bool ReadAddress(const std::string& text, bool& loopback) {
    std::error_code error;
    const asio::ip::address address = asio::ip::make_address(text, error);
    if (error) return false;
    loopback = address.is_loopback();
    return true;
}

struct Beacon::State {
    asio::io_context io;
    asio::ip::udp::socket socket{io};
    asio::ip::udp::endpoint to;
    std::string text;
    // Starts at the clock's epoch, so the first call normally sends at once.
    std::chrono::steady_clock::time_point last{};
};

Beacon::Beacon(const std::string& address, uint16_t port, const std::string& bus) : state_(std::make_unique<State>()) {
    std::error_code error;
    asio::ip::address own = asio::ip::make_address(address, error);
    const std::string host = asio::ip::host_name(error);
    if (own.is_unspecified()) {
        // Listening at every address: the beacon names the one its broadcast leaves from, which others reach.
        asio::ip::udp::socket probe(state_->io);
        probe.open(asio::ip::udp::v4(), error);
        if (!error) probe.set_option(asio::socket_base::broadcast(true), error);
        // Connecting a UDP socket sends nothing; it makes the system choose a route and with it
        // the local address. If that fails, the local address stays unspecified and own is left as
        // it was.
        if (!error) probe.connect({asio::ip::address_v4::broadcast(), socketcand::kBeaconPort}, error);
        const asio::ip::udp::endpoint from = probe.local_endpoint(error);
        if (!error && !from.address().is_unspecified()) own = from.address();
    }
    // Taken after the probe may have replaced own. A server at a loopback address can be reached
    // only from this machine, so its beacon goes to loopback instead of the network.
    const bool local = own.is_loopback();
    state_->to = asio::ip::udp::endpoint(local ? asio::ip::address_v4::loopback() : asio::ip::address_v4::broadcast(),
                                         socketcand::kBeaconPort);
    state_->socket.open(asio::ip::udp::v4(), error);
    if (!error && !local) state_->socket.set_option(asio::socket_base::broadcast(true), error);
    state_->text = socketcand::BeaconText(host, bus::HostPortText(own.to_string(), port), bus);
}

Beacon::~Beacon() = default;

void Beacon::SendWhenDue(std::chrono::steady_clock::time_point now) {
    if (now - state_->last < std::chrono::seconds(socketcand::kBeaconSeconds)) return;
    // Set before sending, so a failed send also waits the full interval rather than being tried
    // again on each call.
    state_->last = now;
    std::error_code ignored;  // a network without a route for it: the server serves all the same
    state_->socket.send_to(asio::buffer(state_->text), state_->to, 0, ignored);
}

}  // namespace cli::net
