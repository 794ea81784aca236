// Figures of tavrin-cli serve on the virtual adapter, in-process, with socketcand clients over TCP on this machine:
//   (g) frames a second from the bus to two clients without losing one, on an idle machine
//   (h) frames a second one client sends through the adapter and to another client
//   (i) what one client that never reads costs two others at 1000 frames/s: frames they lost, how long until it is
//       closed, and the memory the server held meanwhile
// Frames arrive at their rate whatever the program's threads are doing, as the kernel queues a real adapter's
// reports (the adapter's queue of 63 drops those that find it full).
// bench_serve [--seconds S] [--sends N] [--stalled S]     (0 leaves a part out)
#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Machine.h"
#include "ServeThread.h"
#include "cli/Cli.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"

namespace {

using Clock = std::chrono::steady_clock;

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

/// A client in raw mode that counts the frames it reads, on a thread of its own, until the server closes it.
class CountingClient {
public:
    CountingClient(uint16_t port, bool reads) : socket_(io_) {
        socket_.open(asio::ip::tcp::v4());
        if (!reads) socket_.set_option(asio::socket_base::receive_buffer_size(4096));
        socket_.connect({asio::ip::make_address("127.0.0.1"), port});
        asio::write(socket_, asio::buffer(std::string("< open mirelo0 >< rawmode >")));
        char greeting[18];  // "< hi >< ok >< ok >"
        asio::read(socket_, asio::buffer(greeting));
        if (reads) thread_ = std::thread([this] { Read(); });
    }
    ~CountingClient() {
        std::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        if (thread_.joinable()) thread_.join();
    }
    long frames() const { return frames_; }
    /// For a client that never read: reads what waits for it now, until the server's close or `patience`; whether
    /// the server had closed it.
    bool DrainClosed(std::chrono::seconds patience) {
        socket_.non_blocking(true);
        const auto give_up = Clock::now() + patience;
        char buffer[65536];
        while (Clock::now() < give_up) {
            std::error_code error;
            const size_t length = socket_.read_some(asio::buffer(buffer), error);
            frames_ += std::count(buffer, buffer + length, '>');
            if (error == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (error) {
                return true;
            }
        }
        return false;
    }
    void Send(const std::string& text) { asio::write(socket_, asio::buffer(text)); }

private:
    void Read() {
        char buffer[65536];
        std::error_code error;
        while (!error) {
            const size_t length = socket_.read_some(asio::buffer(buffer), error);
            frames_ += std::count(buffer, buffer + length, '>');
        }
    }

    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    std::thread thread_;
    std::atomic<long> frames_{0};
};

sim::BusFrame Numbered(uint64_t n) {
    return {0x123,
            {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
             static_cast<uint8_t>(n), 0x5A, 0xA5, 0x3C, 0xC3}};
}

struct FeedFigures {
    uint64_t fed = 0;
    std::vector<long> read;
    long stalled_read = -1;  ///< the frames the client that never read could read after its close; -1: not closed
    long most_kib = 0;
    size_t queue_dropped = 0;  ///< frames that found the adapter's queue of 63 full
};

/// Frames at `rate` for `seconds` to `readers` clients that read and `stalled` that never do.
FeedFigures Feed(int rate, int seconds, int readers, int stalled) {
    FeedFigures f;
    Server server;
    std::vector<std::unique_ptr<CountingClient>> clients;
    for (int i = 0; i < readers + stalled; ++i)
        clients.push_back(std::make_unique<CountingClient>(server.port(), i < readers));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the wait before a client's first frame
    const long kib_before = ResidentKiB();
    const auto start = Clock::now();
    adapter().FeedAtRate(rate, Numbered);
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        f.most_kib = std::max(f.most_kib, ResidentKiB() - kib_before);
    }
    f.fed = adapter().StopFeeding();
    f.queue_dropped = adapter().DroppedReports();
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    const auto all_read = [&] {
        for (int i = 0; i < readers; ++i) {
            if (static_cast<uint64_t>(clients[i]->frames()) < f.fed) return false;
        }
        return true;
    };
    while (!all_read() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < readers; ++i) f.read.push_back(clients[i]->frames());
    if (stalled > 0 && clients.back()->DrainClosed(std::chrono::seconds(5))) f.stalled_read = clients.back()->frames();
    return f;
}

void BusToClients(int seconds) {
    std::printf("(g) serve, from the bus to two clients, %d s a rate, idle machine\n", seconds);
    std::printf("  %8s %10s %10s %10s %10s %18s\n", "frames/s", "arrived", "client 1", "client 2", "lost",
                "in adapter's queue");
    int kept = 0;
    for (int rate : {1000, 2000, 4000, 8000, 16000, 32000}) {
        const FeedFigures f = Feed(rate, seconds, 2, 0);
        const long least = std::min(f.read[0], f.read[1]);
        const auto lost = static_cast<long long>(f.fed) - least;
        std::printf("  %8d %10llu %10ld %10ld %10lld %18zu\n", rate, static_cast<unsigned long long>(f.fed), f.read[0],
                    f.read[1], lost, f.queue_dropped);
        if (lost > 0) break;
        kept = rate;
    }
    std::printf("  kept without loss: %d frames/s\n", kept);
}

void ClientToBus(int sends) {
    Server server;
    CountingClient sender(server.port(), true);
    CountingClient other(server.port(), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string batch;
    for (int n = 0; n < sends; ++n) {
        char command[64];
        std::snprintf(command, sizeof command, "< send 123 8 %02X %02X %02X %02X 5A A5 3C C3 >", (n >> 24) & 0xFF,
                      (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
        batch += command;
    }
    const auto start = Clock::now();
    sender.Send(batch);
    const auto give_up = start + std::chrono::seconds(60);
    while ((adapter().SentFrames().size() < static_cast<size_t>(sends) || other.frames() < sends) &&
           Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "(h) serve, %d frames sent by one client as fast as it writes: %zu reached the adapter, %ld the other "
        "client, in %.2f s: %.0f frames/s\n",
        sends, adapter().SentFrames().size(), other.frames(), took, sends / took);
}

void StalledClient(int seconds) {
    const FeedFigures f = Feed(1000, seconds, 2, 1);
    std::printf(
        "(i) serve at 1000 frames/s for %d s, two clients reading and one that never reads: %llu arrived, the "
        "readers got %ld and %ld; the one that never read was %s (the system's buffers had taken %ld frames for "
        "it); the server held at most %ld KiB more meanwhile\n",
        seconds, static_cast<unsigned long long>(f.fed), f.read[0], f.read[1],
        f.stalled_read >= 0 ? "closed" : "still open", f.stalled_read, f.most_kib);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    int sends = 100000;
    int stalled = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--sends") == 0) sends = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--stalled") == 0) stalled = std::atoi(argv[i + 1]);
    }
    if (seconds > 0) BusToClients(seconds);
    if (sends > 0) ClientToBus(sends);
    if (stalled > 0) StalledClient(stalled);
    return 0;
}
