// tavrin-gadget: plays the adapter's firmware on a USB HID gadget (/dev/hidg0), so that a host sees a real adapter
// through its own USB and HID stack. Each output report the host sends becomes a frame on a virtual bus with the
// virtual modules; each frame on that bus goes back as a 15-byte input report with the adapter's 32-bit big-endian
// microsecond timestamp.
//   tavrin-gadget [--device PATH] [--modules N] [--stream RATE --seconds S [--paced-by FILE]] [--activity MS]
//                 [--received FILE] [--bus FILE] [--sent FILE]
// --stream sends numbered frames (identifier 0x123, data bytes 0-3 the number, high byte first, bytes 4-7 those
// four inverted, so that every byte of a frame tells when it was lost or moved) at RATE per second
// for S seconds, each when it is due or as soon after as the host takes it (none is dropped, so what the host misses
// is the host's), then goes on serving; --paced-by keeps the stream at most 32 frames ahead of the lines a reader on
// the host has written to FILE, one a frame it got, so that no queue on the way (hidraw's holds 64) overflows
// however the machine is loaded: what is then lost, the program under test lost; --activity turns an encoder, flips a
// switch or moves an analog input every MS milliseconds, as the demo programs do; --received writes every output report
// received, one hex line each, as it comes; --sent writes every input report that the host took (the stream's too), the
// same way; --bus writes the modules (type, node, identifier and memory) when the program ends (SIGTERM or SIGINT). A
// summary goes to standard output at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) { stop_requested = 1; }

/// Writes one input report, waiting up to millis for the host to take the one before; false when it does not (no
/// program on the host has the adapter open, or the gadget is unbound): the frame is lost, as from a real adapter.
bool WriteReport(int gadget, const uint8_t* report, int millis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!stop_requested) {
        if (write(gadget, report, 15) == 15) return true;
        if (errno != EAGAIN && errno != EINTR) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{gadget, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return false;
}

struct Options {
    std::string device = "/dev/hidg0";
    int modules = 1;
    double stream_rate = 0;
    double stream_seconds = 0;
    int activity_millis = 0;
    std::string received_path;
    std::string bus_path;
    std::string sent_path;
    std::string paced_by;
};

/// The stream may run this far ahead of what the pacing reader got: half of the 64 reports hidraw keeps waiting.
constexpr uint64_t kAhead = 32;

/// How many lines a reader on the host has written to its file so far; none while the file is not there yet.
class ReaderProgress {
public:
    explicit ReaderProgress(std::string path) : path_(std::move(path)) {}
    ~ReaderProgress() {
        if (file_ >= 0) close(file_);
    }
    ReaderProgress(const ReaderProgress&) = delete;
    ReaderProgress& operator=(const ReaderProgress&) = delete;

    uint64_t Lines() {
        if (file_ < 0) file_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        ssize_t length = 0;
        while (file_ >= 0 && (length = read(file_, buffer, sizeof buffer)) > 0) {
            lines_ += static_cast<uint64_t>(std::count(buffer, buffer + length, '\n'));
        }
        return lines_;
    }

private:
    std::string path_;
    int file_ = -1;
    uint64_t lines_ = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--device") {
            o.device = value;
        } else if (name == "--modules") {
            o.modules = std::atoi(value);
        } else if (name == "--stream") {
            o.stream_rate = std::atof(value);
        } else if (name == "--seconds") {
            o.stream_seconds = std::atof(value);
        } else if (name == "--activity") {
            o.activity_millis = std::atoi(value);
        } else if (name == "--received") {
            o.received_path = value;
        } else if (name == "--bus") {
            o.bus_path = value;
        } else if (name == "--sent") {
            o.sent_path = value;
        } else if (name == "--paced-by") {
            o.paced_by = value;
        } else {
            return false;
        }
    }
    return o.modules >= 0 && o.modules <= 40 && o.stream_rate >= 0;
}

/// Input report n of a stream: identifier 0x123, the number in data bytes 0-3, high byte first, in bytes 4-7 the
/// same inverted, and the adapter's 32-bit big-endian microsecond timestamp.
void NumberedReport(uint64_t n, uint32_t micros, uint8_t* report) {
    const auto number = static_cast<uint32_t>(n);
    const uint8_t bytes[15] = {1,
                               0x01,
                               0x23,
                               static_cast<uint8_t>(number >> 24),
                               static_cast<uint8_t>(number >> 16),
                               static_cast<uint8_t>(number >> 8),
                               static_cast<uint8_t>(number),
                               static_cast<uint8_t>(~number >> 24),
                               static_cast<uint8_t>(~number >> 16),
                               static_cast<uint8_t>(~number >> 8),
                               static_cast<uint8_t>(~number),
                               static_cast<uint8_t>(micros >> 24),
                               static_cast<uint8_t>(micros >> 16),
                               static_cast<uint8_t>(micros >> 8),
                               static_cast<uint8_t>(micros)};
    std::memcpy(report, bytes, sizeof bytes);
}

std::string Hex(const uint8_t* bytes, size_t length) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += two;
    }
    return text;
}

/// One hex line per report, written at once: the tests read the file while the program runs.
void LogReport(FILE* log, const uint8_t* report, size_t length = 15) {
    if (log == nullptr) return;
    std::fprintf(log, "%s\n", Hex(report, length).c_str());
    std::fflush(log);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: tavrin-gadget [--device PATH] [--modules N] [--stream RATE --seconds S [--paced-by FILE]] "
                     "[--activity MS] [--received FILE] [--bus FILE] [--sent FILE]\n");
        return 2;
    }
    struct sigaction stop {};
    stop.sa_handler = RequestStop;  // no SA_RESTART: a signal ends a wait at once
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    const auto start = std::chrono::steady_clock::now();
    adapter.UseClockSource([start] {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    });
    sim::VirtualBus bus(adapter);
    bus.AddOfEachType(options.modules);
    sim::DemoActivity activity(bus);
    auto next_activity = std::chrono::steady_clock::now();
    const int handle =
        adapter.Open(adapter.Enumerate(sim::VirtualAdapter::kVendorId, sim::VirtualAdapter::kProductId).front().path);
    adapter.SetNonBlocking(handle, 1);

    const int gadget = open(options.device.c_str(), O_RDWR | O_NONBLOCK);
    if (gadget < 0) {
        std::fprintf(stderr, "tavrin-gadget: cannot open %s: %s\n", options.device.c_str(), std::strerror(errno));
        return 3;
    }
    FILE* received = options.received_path.empty() ? nullptr : std::fopen(options.received_path.c_str(), "w");
    FILE* sent = options.sent_path.empty() ? nullptr : std::fopen(options.sent_path.c_str(), "w");

    unsigned long reports_in = 0, reports_out = 0, write_failures = 0;
    uint64_t streamed = 0;
    const uint64_t stream_total = static_cast<uint64_t>(options.stream_rate * options.stream_seconds);
    double late_millis = 0;  // how far behind its time the stream fell at most
    ReaderProgress pacing(options.paced_by);
    std::deque<std::vector<uint8_t>> to_host;
    while (!stop_requested) {
        while (streamed < stream_total && !stop_requested) {
            if (!options.paced_by.empty() && streamed >= pacing.Lines() + kAhead) break;
            const auto due =
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(streamed) / options.stream_rate));
            const auto now = std::chrono::steady_clock::now();
            if (now < due) break;
            late_millis = std::max(late_millis, std::chrono::duration<double, std::milli>(now - due).count());
            uint8_t report[15];
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
            NumberedReport(streamed, static_cast<uint32_t>(micros), report);
            if (!WriteReport(gadget, report, 1000)) {
                ++write_failures;
                break;  // the same frame again, after a look at what the host sent
            }
            ++reports_out;
            LogReport(sent, report);
            ++streamed;
        }
        if (options.activity_millis > 0 && options.modules > 0 && std::chrono::steady_clock::now() >= next_activity) {
            activity.Step();
            next_activity += std::chrono::milliseconds(options.activity_millis);
        }
        // Frames on the bus go to the host first, in order, each kept until the host has polled for it (an emulated
        // machine may not for a while); a write that waits long gives way to what the host sends meanwhile.
        uint8_t report[64];
        while (adapter.Read(handle, report, sizeof report) == 15) to_host.emplace_back(report, report + 15);
        while (!to_host.empty()) {
            if (!WriteReport(gadget, to_host.front().data(), 100)) {
                ++write_failures;
                break;
            }
            ++reports_out;
            LogReport(sent, to_host.front().data());
            to_host.pop_front();
        }
        pollfd p{gadget, POLLIN, 0};
        if (poll(&p, 1, 1) <= 0 || !(p.revents & POLLIN)) continue;
        const ssize_t length = read(gadget, report, sizeof report);
        if (length <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ++reports_in;
        LogReport(received, report, static_cast<size_t>(length));
        if (length == 15 && report[0] == 1) adapter.Write(handle, report, 15);
    }
    if (received != nullptr) std::fclose(received);
    if (sent != nullptr) std::fclose(sent);
    if (!options.bus_path.empty()) std::ofstream(options.bus_path) << sim::SaveBus(bus);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "output reports received %lu\ninput reports sent %lu\nwrites failed %lu\nstreamed %llu\n"
        "stream late at most %.1f ms\ndropped by the adapter queue %zu\nran %.1f s\n",
        reports_in, reports_out, write_failures, static_cast<unsigned long long>(streamed), late_millis,
        adapter.DroppedReports(), elapsed);
    close(gadget);
    return 0;
}
