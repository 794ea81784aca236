// tavrin-cli serve: the adapter's bus as a socketcand server in raw mode, for python-can, SavvyCAN and Kayak on any
// system. Every frame the adapter reports goes to every client in raw mode; a frame a client sends goes out through
// the adapter and to the other clients, as on a bus.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bus/CanLog.h"
#include "bus/HostPort.h"
#include "bus/Socketcand.h"
#include "cli/Commands.h"
#include "cli/Network.h"

namespace socketcand = bus::socketcand;

namespace cli {

namespace {

/// A client this many frames behind is closed: some 10 seconds of a full bus, 470 kB.
constexpr std::size_t kMostWaitingFrames = 10000;
constexpr std::size_t kLongestFrameLine = 47;  // "< frame 7D1 1734352645.123456 040C0C0007080000 >"
constexpr std::size_t kMostWaitingBytes = kMostWaitingFrames * kLongestFrameLine;
/// Frames reach a client this long after the answer to its rawmode, not before: clients such as python-can 4.1 read
/// that answer with one receive and take it for an error when a frame came with it.
constexpr auto kFirstFrameDelay = std::chrono::milliseconds(50);

struct Client {
    std::string peer;
    socketcand::CommandReader reader;
    socketcand::Session session;
    BusLink::Clock::time_point frames_from{};
    std::string early;                                 ///< frames that came before frames_from
    std::chrono::milliseconds statistics_interval{0};  ///< control mode: 0 for none
    BusLink::Clock::time_point next_statistics{};
    bool closed = false;  ///< gone; its entry is removed between two turns, never while one of its reads is taken
};

struct ServeCounts {
    long from_bus = 0;
    long to_bus = 0;
    long clients = 0;
    long refused = 0;
};

/// The clients and what goes between them and the bus. Everything runs on the command's thread: the network's
/// events come from Turn, the bus's frames from FromBus.
class BusServer {
public:
    BusServer(Io& io, BusLink& link) : io_(io), link_(link) {
        net::ServerEvents events;
        events.connected = [this](net::ConnectionId id, const std::string& peer) { Connected(id, peer); };
        events.received = [this](net::ConnectionId id, std::string_view bytes) {
            Client& client = clients_[id];
            client.reader.Feed(bytes, [&](std::optional<std::string_view> command) { Take(id, client, command); });
        };
        events.closed = [this](net::ConnectionId id) {
            Client& client = clients_[id];
            io_.out << "client " << client.peer << " left" << std::endl;
            client.closed = true;
        };
        network_ = std::make_unique<net::TcpServer>(std::move(events), kMostWaitingBytes);
    }

    net::TcpServer& network() { return *network_; }
    const ServeCounts& counts() const { return counts_; }
    void SendBeacons(const std::string& address, uint16_t port) {
        beacon_.emplace(address, port, socketcand::kBusName);
    }

    /// A frame the adapter reported: to every client in raw mode.
    void FromBus(const bus::Received& received) {
        ++counts_.from_bus;
        const int64_t micros = clock_.HostMicros(received.adapter_micros, io_.wall_clock_micros());
        Broadcast(socketcand::FormatFrame(micros, received.frame), 0);
        Turn();
    }

    /// Takes what the network has, and sends what is due.
    void Turn() {
        network_->Poll();
        for (auto it = clients_.begin(); it != clients_.end();) it = it->second.closed ? clients_.erase(it) : ++it;
        const auto now = BusLink::Clock::now();
        for (auto& [id, client] : clients_) {
            SendStatisticsWhenDue(id, client, now);
            if (client.early.empty() || now < client.frames_from) continue;
            Write(id, client, client.early);
            client.early.clear();
        }
        if (beacon_) beacon_->SendWhenDue(now);
    }

    /// Closes every client.
    void Close() { network_.reset(); }

private:
    void Connected(net::ConnectionId id, const std::string& peer) {
        Client& client = clients_[id];
        client.peer = peer;
        ++counts_.clients;
        io_.out << "client " << peer << " connected" << std::endl;
        Write(id, client, socketcand::kGreeting);
    }

    void Take(net::ConnectionId id, Client& client, std::optional<std::string_view> command) {
        if (client.closed) return;  // by an earlier command of the same read
        if (!command) return Write(id, client, socketcand::kOverlong);
        const socketcand::Mode before = client.session.mode();
        const socketcand::Outcome outcome = client.session.Take(*command);
        if (outcome.refused) ++counts_.refused;
        if (outcome.send && link_.Send(*outcome.send)) {
            ++counts_.to_bus;
            Broadcast(socketcand::FormatFrame(io_.wall_clock_micros(), *outcome.send), id);
        }
        if (outcome.statistics_millis) {
            client.statistics_interval = std::chrono::milliseconds(*outcome.statistics_millis);
            client.next_statistics = BusLink::Clock::now() + client.statistics_interval;
        }
        if (before != socketcand::Mode::Raw && client.session.mode() == socketcand::Mode::Raw) {
            client.frames_from = BusLink::Clock::now() + kFirstFrameDelay;
        }
        if (!outcome.reply.empty()) Write(id, client, outcome.reply);
    }

    void SendStatisticsWhenDue(net::ConnectionId id, Client& client, BusLink::Clock::time_point now) {
        if (client.closed || client.statistics_interval.count() == 0 || now < client.next_statistics) return;
        if (client.session.mode() != socketcand::Mode::Control) return;
        client.next_statistics = now + client.statistics_interval;
        Write(id, client,
              socketcand::FormatStatistics(static_cast<uint64_t>(counts_.from_bus),
                                           static_cast<uint64_t>(counts_.to_bus)));
    }

    /// A frame to every client in raw mode but the one it came from.
    void Broadcast(const std::string& line, net::ConnectionId from) {
        const auto now = BusLink::Clock::now();
        for (auto& [id, client] : clients_) {
            if (id == from || client.closed || client.session.mode() != socketcand::Mode::Raw) continue;
            if (now >= client.frames_from) {
                Write(id, client, line);
            } else if (client.early.size() + line.size() <= kMostWaitingBytes) {
                client.early += line;
            } else {
                CloseBehind(id, client);
            }
        }
    }

    void Write(net::ConnectionId id, Client& client, const std::string& text) {
        if (!client.closed && !network_->Write(id, text)) CloseBehind(id, client);
    }

    void CloseBehind(net::ConnectionId id, Client& client) {
        io_.err << "tavrin-cli: client " << client.peer << " fell " << kMostWaitingFrames
                << " frames behind and was closed\n";
        network_->Close(id);
        client.closed = true;
    }

    Io& io_;
    BusLink& link_;
    std::map<net::ConnectionId, Client> clients_;
    ServeCounts counts_;
    bus::LogClock clock_;
    std::unique_ptr<net::TcpServer> network_;
    std::optional<net::Beacon> beacon_;
};

std::string Summary(const ServeCounts& c, std::size_t held_lost) {
    return std::string("serve ") + socketcand::kBusName + ": " + std::to_string(c.from_bus) + " frames from the bus, " +
           std::to_string(c.to_bus) + " from clients to the bus, " + std::to_string(c.clients) + " clients served, " +
           std::to_string(c.refused) + " frames refused, " + std::to_string(held_lost) + " lost\n";
}

}  // namespace

int Commands::Serve() {
    int status = kDone;
    if (!Words(1, status)) return status;
    const auto listen = options_.values.find("--listen");
    std::string address = "127.0.0.1";
    uint16_t port = socketcand::kDefaultPort;
    bool loopback = true;
    if (listen != options_.values.end()) {
        const auto read = bus::ReadHostPort(listen->second, std::nullopt, 0);  // port 0: any free one
        if (!read || !net::ReadAddress(read->host, loopback)) {
            return Usage("--listen takes an IP address and a port, 127.0.0.1:29536 or 0.0.0.0:29536");
        }
        address = read->host;
        port = read->port;
    }

    BusServer server(io_, link_);
    std::string why;
    switch (server.network().Listen(address, port, why)) {
        case net::TcpServer::Listening::Yes: break;
        case net::TcpServer::Listening::Taken:
            return Fail(kUsage, bus::HostPortText(address, port) +
                                    " is taken by another program: end it, or choose another port with --listen");
        case net::TcpServer::Listening::NotHere:
            return Fail(kUsage, address + " is not an address of this machine: " + why);
        case net::TcpServer::Listening::Failed:
            return Fail(kUsage, "cannot listen at " + bus::HostPortText(address, port) + ": " + why);
    }
    if ((status = OpenLink()) != kDone) return status;
    port = server.network().port();
    if (options_.Has("--beacon")) server.SendBeacons(address, port);

    const std::string where = bus::HostPortText(address, port);
    io_.out << "serving " << socketcand::kBusName << " at " << where
            << " to socketcand clients in raw mode, until Ctrl-C\n";
    if (!loopback) {
        io_.out << "whoever can reach " << where << " can send on the bus: listen there only on a network "
                << "you trust\n";
    }
    io_.out << std::flush;

    const BusLink::End end = link_.Pump(
        BusLink::Clock::time_point::max(),
        [&](const bus::Received& received) {
            server.FromBus(received);
            return false;
        },
        [&] { server.Turn(); });
    server.Close();
    io_.out << Summary(server.counts(), link_.DroppedFrames());
    if (end == BusLink::End::Lost) return Fail(kNoAdapter, "the adapter was unplugged: every client was closed");
    return kDone;
}

}  // namespace cli
