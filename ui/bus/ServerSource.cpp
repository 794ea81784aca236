/*
 * Takes frames from a socketcand server over TCP and sends frames through it. Connect reaches the
 * server and sends the opening commands without waiting for their answers; Poll reads those
 * answers and, once both have come, hands on the frames. Everything runs on the caller's thread,
 * and Poll returns as soon as nothing more is waiting, so it suits a timer. A failed Connect or
 * Poll drops the connection, and Connect must then succeed again before any other call does.
 */
#include "ui/bus/ServerSource.h"

#include <asio.hpp>
#include <charconv>
#include <optional>

#include "bus/Socketcand.h"

namespace {
// Bounds the TCP connection alone; the name lookup before it is not counted.
constexpr auto kConnectPatience = std::chrono::seconds(3);
}  // namespace

std::string ServerAddress::Text() const {
    // An IPv6 host gets its brackets back, so ReadServerAddress can read the text again: "::1" and
    // port 80 give "[::1]:80".
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Reads "host", "host:port", "[host]" or "[host]:port"; without a port, the default of
// ServerAddress stays. "[::1]:80" gives the host "::1" and port 80.
std::optional<ServerAddress> ReadServerAddress(const std::string& text) {
    ServerAddress a;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return std::nullopt;
            port = text.substr(close + 2);
        }
    } else {
        const std::size_t colon = text.rfind(':');
        a.host = text.substr(0, colon);
        if (colon != std::string::npos) port = text.substr(colon + 1);
        if (colon != std::string::npos && text.find(':') != colon) return std::nullopt;  // IPv6 wants brackets
    }
    // Also catches an empty text, which has no last character for the next test to read.
    if (a.host.empty()) return std::nullopt;
    // A colon with nothing after it is refused, not taken as the default port. So are trailing
    // characters, as in "80x", and numbers outside 1 to 65535.
    if (!port.empty() || text.back() == ':') {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
            return std::nullopt;
        }
        a.port = static_cast<uint16_t>(value);
    }
    return a;
}

struct ServerSource::Connection {
    asio::io_context io;
    // Declared after io because the socket is built on it and has to be destroyed first.
    asio::ip::tcp::socket socket{io};
    bus::socketcand::CommandReader reader;
    bool raw = false;  ///< the server has answered both the open and the rawmode
    int oks = 0;
};

ServerSource::ServerSource(ServerAddress address) : address_(std::move(address)) {}

ServerSource::~ServerSource() = default;

bool ServerSource::Connect(std::string& why) {
    connection_ = std::make_unique<Connection>();
    Connection& c = *connection_;
    std::error_code error = asio::error::timed_out;
    asio::ip::tcp::resolver resolver(c.io);
    const auto endpoints = resolver.resolve(address_.host, std::to_string(address_.port), error);
    if (!error) {
        // The lookup cleared the error. Setting it again makes a timeout the result if the time
        // runs out before the handler has run.
        error = asio::error::timed_out;
        asio::async_connect(c.socket, endpoints, [&](std::error_code e, const auto&) { error = e; });
        c.io.run_for(kConnectPatience);
    }
    if (error) {
        why = "cannot reach the socketcand server at " + address_.Text() + ": " + error.message();
        connection_.reset();
        return false;
    }
    // From here a read with nothing waiting returns would_block, which is how Poll knows to stop.
    c.socket.non_blocking(true);
    c.io.restart();
    const std::string hello = "< open " + address_.bus + " >< rawmode >";
    asio::write(c.socket, asio::buffer(hello), error);
    if (error) {
        why = "the socketcand server at " + address_.Text() + " closed the connection";
        connection_.reset();
        return false;
    }
    return true;
}

bool ServerSource::Poll(const std::function<void(const bus::TimedFrame&)>& take, std::string& why) {
    if (!connection_) {
        why = "not connected";
        return false;
    }
    Connection& c = *connection_;
    bool refused = false;
    char buffer[16384];
    while (true) {
        std::error_code error;
        const std::size_t length = c.socket.read_some(asio::buffer(buffer), error);
        if (error == asio::error::would_block) break;
        if (error) {
            why = "the socketcand server at " + address_.Text() + " went away";
            connection_.reset();
            return false;
        }
        c.reader.Feed(std::string_view(buffer, length), [&](std::optional<std::string_view> message) {
            if (!message || refused) return;
            // The first ok answers the open, the second the rawmode. Frames are passed on only
            // from then on.
            if (*message == "< ok >" && ++c.oks == 2) c.raw = true;
            if (message->rfind("< error", 0) == 0 && !c.raw) {
                why = "the socketcand server at " + address_.Text() +
                      " answered: " + std::string(message->substr(2, message->size() - 4));
                // Only noted here: the reader that is calling this function belongs to the
                // connection, which can be dropped only after Feed returns.
                refused = true;
                return;
            }
            if (const auto f = c.raw ? bus::socketcand::ReadFrame(*message) : std::nullopt) take(*f);
        });
        if (refused) {
            connection_.reset();
            return false;
        }
    }
    return true;
}

// A failed write returns false but leaves the connection in place; a later Poll drops it if
// reading fails too.
bool ServerSource::Send(const bus::Frame& frame) {
    if (!connection_) return false;
    std::error_code error;
    asio::write(connection_->socket, asio::buffer(bus::socketcand::FormatSend(frame)), error);
    return !error;
}
