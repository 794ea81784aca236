/*
 * Connects to a socketcand server over TCP and passes bytes between the socket and the protocol
 * client, which turns them into frames and replies. Open makes both anew, Read is called
 * repeatedly to drain the socket without blocking, and Send writes what the client encodes. Losing
 * the connection drops the socket but keeps the client, whose state and counts can still be asked
 * for until Close or the next Open.
 */
#include "ui/bus/ServerSource.h"

#include <asio.hpp>
#include <optional>
#include <utility>

#include "bus/HostPort.h"
#include "bus/Socketcand.h"

namespace {
// Bounds the attempt as a whole, not each of the addresses a host name resolves to.
constexpr auto kConnectPatience = std::chrono::seconds(3);
}  // namespace

std::string ServerAddress::Text() const { return bus::HostPortText(host, port); }

std::optional<ServerAddress> ReadServerAddress(const std::string& text) {
    const auto read = bus::ReadHostPort(text, bus::socketcand::kDefaultPort);
    if (!read) return std::nullopt;
    ServerAddress a;
    a.host = read->host;
    a.port = read->port;
    return a;
}

// io is declared before socket because the socket is built on it and has to be destroyed first.
struct ServerSource::Connection {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
};

ServerSource::ServerSource(ServerAddress address)
    : address_(std::move(address)), name_("the socketcand server at " + address_.Text()) {}

// Defined here, where Connection is complete, as the unique_ptr needs that to delete it.
ServerSource::~ServerSource() = default;

bool ServerSource::Open(std::string& why) {
    connection_ = std::make_unique<Connection>();
    client_.emplace(address_.bus);
    unread_told_ = 0;
    Connection& c = *connection_;
    std::error_code error = asio::error::timed_out;
    asio::ip::tcp::resolver resolver(c.io);
    const auto endpoints = resolver.resolve(address_.host, std::to_string(address_.port), error);
    if (!error) {
        // Stands if the time runs out before the handler has stored a result, so an unfinished
        // connect reads as a timeout.
        error = asio::error::timed_out;
        asio::async_connect(c.socket, endpoints, [&](std::error_code e, const auto&) { error = e; });
        c.io.run_for(kConnectPatience);
    }
    if (error) {
        why = "cannot reach " + name_ + ": " + error.message() + ": Bus > Connect tries again";
        // Also destroys a connect still pending, whose handler refers to the local error.
        connection_.reset();
        return false;
    }
    // From here on a read with nothing to fetch returns would_block, which ends the loop in Read
    // instead of stalling the caller.
    c.socket.non_blocking(true);
    return true;
}

void ServerSource::Close() {
    connection_.reset();
    client_.reset();
}

bool ServerSource::Read(Clock::time_point now, const Take& take, std::string& why) {
    if (!connection_) {
        why = "not connected";
        return false;
    }
    const auto gone = [&] {
        why = client_->EndText(address_.Text());
        connection_.reset();
        return false;
    };
    Connection& c = *connection_;
    char buffer[16384];
    while (true) {
        std::error_code error;
        const std::size_t length = c.socket.read_some(asio::buffer(buffer), error);
        if (error == asio::error::would_block) break;
        if (error) return gone();
        std::string reply;
        // The chunk is fed before the end is checked, so what arrived ahead of a refusal is still
        // handled. A failed write of the reply leaves its error for the check below.
        client_->Feed(std::string_view(buffer, length), take, reply);
        if (!reply.empty()) asio::write(c.socket, asio::buffer(reply), error);
        if (client_->ended() || error) return gone();
    }
    // Told the time only after the socket is drained, so that bytes already here count before
    // silence is judged.
    client_->Wait(now);
    if (client_->ended()) return gone();
    return true;
}

// False when unconnected, when the client refuses the frame or when the write fails; closing the
// connection is left to Read.
bool ServerSource::Send(const bus::Frame& frame) {
    if (!connection_) return false;
    std::string send;
    if (!client_->Send(frame, send)) return false;
    if (send.empty()) return true;  // waits for the bus to open
    std::error_code error;
    asio::write(connection_->socket, asio::buffer(send), error);
    return !error;
}

bool ServerSource::begun() const { return client_ && client_->state() == bus::socketcand::Client::State::Reading; }

// Tells of the total, not the increase: after 3 were told and 2 more came, the text covers all 5,
// and the next call returns nothing until the total changes.
std::string ServerSource::TakeNotice() {
    if (!client_ || client_->unread().total() == unread_told_) return {};
    unread_told_ = client_->unread().total();
    return bus::socketcand::UnreadText(client_->unread());
}
