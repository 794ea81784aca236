// Figures of tavrin-cli monitor on the virtual adapter, in-process, with no display:
//   (e) the frames a second it keeps without losing one, on an idle machine and with both cores kept busy by two
//       other processes
//   (f) a reader of its output that stalls for some seconds at 1000 frames/s: frames lost, and what waited
// Frames arrive at their rate whatever the program's threads are doing, as the kernel queues a real adapter's
// reports: the adapter's queue of 63 drops those that find it full. A frame is lost when that queue or the
// program's hold dropped it, or when it never reached the output.
// bench_monitor [--seconds S] [--stall S]     (seconds of each run, at least 2; 0 leaves a part out)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "Machine.h"
#include "cli/Cli.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"

namespace {

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

/// Counts the lines written to it; the first write waits `stall` first, as a reader that is not there yet.
class CountingOutput : public std::streambuf {
public:
    explicit CountingOutput(std::chrono::milliseconds stall) : stall_(stall) {}
    long lines() const { return lines_; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (stall_.count() > 0) {
            std::this_thread::sleep_for(stall_);
            stall_ = {};
        }
        lines_ += std::count(s, s + n, '\n');
        return n;
    }
    int_type overflow(int_type c) override {
        if (c == '\n') ++lines_;
        return traits_type::not_eof(c);
    }

private:
    std::chrono::milliseconds stall_;
    long lines_ = 0;
};

struct RunFigures {
    uint64_t fed = 0;
    long shown = 0;
    size_t most_held = 0;
    uint64_t lost() const { return fed - static_cast<uint64_t>(shown); }
};

/// monitor for `seconds` while frames arrive at `rate` a second, from its first wait for the bus until a second
/// before its end, so that what it has at its end is what it kept.
RunFigures MonitorRun(int rate, int seconds, std::chrono::milliseconds stall) {
    using Clock = std::chrono::steady_clock;
    adapter().Reset();
    usb::ResetState();
    CountingOutput output(stall);
    std::ostream out(&output);
    std::ostringstream err;
    RunFigures f;
    std::optional<Clock::time_point> feed_start;
    bool fed = false;
    const auto feed = [&] {
        if (!feed_start) {
            feed_start = Clock::now();
            adapter().FeedAtRate(rate, [](uint64_t n) {
                return sim::BusFrame{0x123,
                                     {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                      static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0x5A, 0xA5, 0x3C, 0xC3}};
            });
        } else if (!fed && Clock::now() - *feed_start >= std::chrono::seconds(seconds - 1)) {
            f.fed = adapter().StopFeeding();
            fed = true;
        }
    };
    std::atomic<bool> running{true};
    std::thread hold_watch([&] {
        while (running) {
            f.most_held = std::max(f.most_held, usb::held_reports.Count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    cli::Io io{out, err, cli::SystemClockMicros, feed, nullptr};
    cli::Run({"monitor", "--seconds", std::to_string(seconds)}, io);
    running = false;
    hold_watch.join();
    if (!fed) f.fed = adapter().StopFeeding();
    f.shown = output.lines();
    adapter().Reset();
    return f;
}

void FindHighestRate(int seconds, bool busy) {
    std::printf("(e) monitor, %d s a rate, %s\n", seconds, busy ? "both cores busy" : "idle machine");
    std::printf("  %8s %10s %10s %10s %10s\n", "frames/s", "arrived", "shown", "lost", "most held");
    int kept = 0;
    for (int rate : {1000, 2000, 4000, 8000, 16000, 32000}) {
        RunFigures f;
        if (busy) {
            BusyCores cores;
            f = MonitorRun(rate, seconds, {});
        } else {
            f = MonitorRun(rate, seconds, {});
        }
        std::printf("  %8d %10llu %10ld %10llu %10zu\n", rate, static_cast<unsigned long long>(f.fed), f.shown,
                    static_cast<unsigned long long>(f.lost()), f.most_held);
        if (f.lost() > 0) break;
        kept = rate;
    }
    std::printf("  kept without loss: %d frames/s\n", kept);
}

void StalledReader(int stall_seconds) {
    const int seconds = stall_seconds + 4;
    const RunFigures f = MonitorRun(1000, seconds, std::chrono::seconds(stall_seconds));
    std::printf(
        "(f) a reader stalled for %d s at 1000 frames/s: %llu arrived, %ld shown, %llu lost, at most %zu "
        "held (%.1f MiB at %zu bytes each)\n",
        stall_seconds, static_cast<unsigned long long>(f.fed), f.shown, static_cast<unsigned long long>(f.lost()),
        f.most_held, static_cast<double>(f.most_held * sizeof(usb::HeldReport)) / (1 << 20), sizeof(usb::HeldReport));
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    int stall = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--stall") == 0) stall = std::atoi(argv[i + 1]);
    }
    if (seconds > 0) {
        FindHighestRate(seconds, false);
        FindHighestRate(seconds, true);
    }
    if (stall > 0) StalledReader(stall);
    return 0;
}
