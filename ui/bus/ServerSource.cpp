#include "ui/bus/ServerSource.h"

#include <asio.hpp>
#include <optional>
#include <utility>

#include "bus/HostPort.h"
#include "bus/Socketcand.h"

namespace {
constexpr auto kConnectPatience = std::chrono::seconds(3);
/// Sends asked for before the server has opened the bus wait, up to this many bytes of them (a scan's first
/// requests, a replay's first frames).
constexpr std::size_t kMostWaitingSends = 64 * 1024;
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

struct ServerSource::Connection {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
};

ServerSource::ServerSource(ServerAddress address) : address_(std::move(address)) {}

ServerSource::~ServerSource() = default;

bool ServerSource::Connect(std::string& why) {
    connection_ = std::make_unique<Connection>();
    client_.emplace(address_.bus);
    greeting_since_.reset();
    waiting_sends_.clear();
    Connection& c = *connection_;
    std::error_code error = asio::error::timed_out;
    asio::ip::tcp::resolver resolver(c.io);
    const auto endpoints = resolver.resolve(address_.host, std::to_string(address_.port), error);
    if (!error) {
        error = asio::error::timed_out;
        asio::async_connect(c.socket, endpoints, [&](std::error_code e, const auto&) { error = e; });
        c.io.run_for(kConnectPatience);
    }
    if (error) {
        why = "cannot reach the socketcand server at " + address_.Text() + ": " + error.message();
        connection_.reset();
        return false;
    }
    c.socket.non_blocking(true);
    return true;
}

bool ServerSource::Poll(Clock::time_point now, const std::function<void(const bus::TimedFrame&)>& take,
                        std::string& why) {
    using State = bus::socketcand::Client::State;
    if (!connection_) {
        why = "not connected";
        return false;
    }
    const std::string server = "the socketcand server at " + address_.Text();
    const std::string no_server = " (not a socketcand server?)";
    const auto gone = [&](std::string text) {
        why = std::move(text);
        connection_.reset();
        return false;
    };
    Connection& c = *connection_;
    char buffer[16384];
    while (true) {
        std::error_code error;
        const std::size_t length = c.socket.read_some(asio::buffer(buffer), error);
        if (error == asio::error::would_block) break;
        if (error && client_->state() == State::Greeting) {
            return gone(address_.Text() + " closed the connection without a socketcand greeting" + no_server);
        }
        if (error) return gone(server + " went away");
        std::string reply;
        client_->Feed(std::string_view(buffer, length), take, reply);
        if (client_->state() == State::Reading) reply += std::exchange(waiting_sends_, {});
        if (!reply.empty()) asio::write(c.socket, asio::buffer(reply), error);
        if (client_->state() == State::Refused) return gone(server + " answered: " + client_->why());
        if (client_->state() == State::NotAServer) {
            return gone(address_.Text() + " sent \"" + client_->why() + "\" in place of a socketcand greeting" +
                        no_server);
        }
        if (error) return gone(server + " went away");
    }
    if (client_->state() == State::Greeting) {
        if (!greeting_since_) greeting_since_ = now;
        if (now - *greeting_since_ >= std::chrono::seconds(bus::socketcand::kGreetingSeconds)) {
            return gone(address_.Text() + " sent no socketcand greeting within " +
                        std::to_string(bus::socketcand::kGreetingSeconds) + " s" + no_server);
        }
    }
    return true;
}

bool ServerSource::Send(const bus::Frame& frame) {
    if (!connection_) return false;
    const std::string send = bus::socketcand::FormatSend(frame);
    if (!reading()) {
        if (waiting_sends_.size() + send.size() > kMostWaitingSends) return false;
        waiting_sends_ += send;
        return true;
    }
    std::error_code error;
    asio::write(connection_->socket, asio::buffer(send), error);
    return !error;
}

bool ServerSource::reading() const { return client_ && client_->state() == bus::socketcand::Client::State::Reading; }

const bus::socketcand::UnreadCounts& ServerSource::unread() const {
    static const bus::socketcand::UnreadCounts none;
    return client_ ? client_->unread() : none;
}
