// Figures of the bus reading, in-process, with no display:
//   (j) decoding and statistics of one frame (BusReader::Take), and with the text or JSON line monitor --decode
//       writes, over a mix of a panel's frames: NOD values of 200 identifiers, our modules' frames, requests
//       and their answers
//   (k) tavrin-cli stats on the virtual adapter at 8000 frames/s, a full bus of eight-byte frames at 1 Mbit/s, on
//       an idle machine and with both cores kept busy: frames counted against frames that arrived
//   (l) what the bus window does with each frame of that mix, its views apart: the capture (decoding, statistics,
//       the log, the modules), a value and a lever plotted, and the cockpit's rows of the mix's modules lit
// bench_bus_reading [--frames N] [--seconds S]     (S: seconds of each stats run, at least 2; 0 leaves it out)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Machine.h"
#include "cli/Cli.h"
#include "cockpit/Cockpit.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/BusCapture.h"
#include "modules/BusReading.h"
#include "modules/ModuleState.h"
#include "modules/Plots.h"
#include "sim/VirtualAdapter.h"

namespace {

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

/// Frame n of a busy panel bus: each sender raises its message code by one a message, so no gap is counted.
bus::TimedFrame MixFrame(uint64_t n) {
    const uint64_t round = n / 8, slot = n % 8;
    const auto byte = [](uint64_t v) { return static_cast<uint8_t>(v); };
    bus::TimedFrame f;
    f.micros = 1734352645000000 + static_cast<int64_t>(n) * 125;  // 8000 frames a second
    if (slot < 4) {                                               // FLOAT values of identifiers 300-499, from 20 nodes
        const uint64_t k = 4 * round + slot;
        const auto id = static_cast<uint16_t>(300 + k % 200);
        f.frame = {id, {byte(1 + id % 20), 2, 0, byte(k / 200), 0x3F, byte(k), byte(k >> 8), 0x00}};
    } else if (slot < 6) {  // our encoder, switch and analog blocks
        const uint64_t k = 2 * round + slot - 4;
        const auto id = static_cast<uint16_t>(0x708 + k % 24);
        f.frame = {id, {byte(1 + id % 24), 11, byte(k % 16), byte(k / 24), byte(1 << k % 8), 0, 0, 0}};
    } else if (slot == 6) {  // a request
        f.frame = {0x7D0, {byte(1 + round % 20), 0, 12, 1, 0x11, 0x22, 0x33, 0x44}};
    } else {  // its answer
        f.frame = {0x7D1, {byte(1 + round % 20), 7, 12, 1, byte(round), byte(round >> 8), 0, 0}};
    }
    return f;
}

void DecodeFigures(uint64_t frames) {
    using Clock = std::chrono::steady_clock;
    const auto run = [&](const char* what, int line) {
        modules::BusReader reader;
        size_t written = 0;
        const auto start = Clock::now();
        for (uint64_t n = 0; n < frames; ++n) {
            const modules::BusReading r = reader.Take(MixFrame(n));
            if (line == 1) written += modules::ReadingText(r).size();
            if (line == 2) written += modules::ReadingJson(r).size();
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(frames);
        std::printf(
            "  %-34s %8.0f ns a frame  (%zu identifiers and nodes, %llu gaps, %llu answers, %zu bytes "
            "written)\n",
            what, ns, reader.stats().Ids().size(), static_cast<unsigned long long>(reader.stats().gaps()),
            static_cast<unsigned long long>(reader.stats().answered()), written);
    };
    std::printf("(j) decoding and statistics, %llu frames of a panel's mix\n", static_cast<unsigned long long>(frames));
    run("decode + statistics", 0);
    run("decode + statistics + text line", 1);
    run("decode + statistics + JSON line", 2);
}

void WindowFigures(uint64_t frames) {
    using Clock = std::chrono::steady_clock;
    modules::BusCapture capture;
    modules::Plots plots(capture);
    plots.Add({300, 1, modules::PlotItem::Value, 0});
    plots.Add({0x718, 17, modules::PlotItem::Lever, 1});
    // A row for each module of the mix's encoder, switch and analog blocks, as a scan finds them.
    cockpit::Cockpit cockpit;
    cockpit::ScanResult scan;
    for (uint16_t id = 0x708; id < 0x708 + 24; ++id) {
        const int type = modules::Info(modules::kEncoder).Holds(id)  ? modules::kEncoder
                         : modules::Info(modules::kSwitch).Holds(id) ? modules::kSwitch
                                                                     : modules::kAnalog;
        scan.modules.push_back({type, static_cast<uint8_t>(1 + id % 24), id});
    }
    const auto now = cockpit::Clock::now();
    cockpit.SetScan(scan, now);
    const auto start = Clock::now();
    for (uint64_t n = 0; n < frames; ++n) {
        const modules::BusReading r = capture.Take(MixFrame(n));
        plots.Take(r);
        cockpit.HeardAsRead(r, now);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(frames);
    std::size_t points = 0;
    for (const modules::Series& s : plots.series()) points += s.points.size();
    std::printf("(l) the bus window's work a frame, %llu frames of the mix\n", static_cast<unsigned long long>(frames));
    std::printf("  %-34s %8.0f ns a frame  (%zu points plotted, %zu rows)\n", "capture + plots + cockpit", ns, points,
                cockpit.rows().size());
}

struct StatsRun {
    uint64_t fed = 0;
    uint64_t counted = 0;
    std::string err;
};

/// stats for `seconds` while frames arrive at `rate` a second, from its first wait for the bus until a second
/// before its end.
StatsRun Stats(int rate, int seconds) {
    using Clock = std::chrono::steady_clock;
    adapter().Reset();
    usb::ResetState();
    std::ostringstream out, err;
    StatsRun run;
    std::optional<Clock::time_point> feed_start;
    bool fed = false;
    const auto feed = [&] {
        if (!feed_start) {
            feed_start = Clock::now();
            adapter().FeedAtRate(rate, [](uint64_t n) {
                const bus::TimedFrame f = MixFrame(n);
                return sim::BusFrame{f.frame.id, f.frame.data};
            });
        } else if (!fed && Clock::now() - *feed_start >= std::chrono::seconds(seconds - 1)) {
            run.fed = adapter().StopFeeding();
            fed = true;
        }
    };
    cli::Io io{out, err, cli::SystemClockMicros, feed, nullptr};
    cli::Run({"--json", "stats", "--seconds", std::to_string(seconds)}, io);
    if (!fed) run.fed = adapter().StopFeeding();
    run.counted = std::strtoull(out.str().c_str() + std::strlen("{\"frames\":"), nullptr, 10);
    run.err = err.str();
    adapter().Reset();
    return run;
}

void StatsFigures(int seconds, bool busy) {
    std::optional<BusyCores> cores;
    if (busy) cores.emplace();
    const StatsRun r = Stats(8000, seconds);
    std::printf("(k) stats at 8000 frames/s for %d s, %s: %llu arrived, %llu counted, %llu lost%s%s\n", seconds,
                busy ? "both cores busy" : "idle machine", static_cast<unsigned long long>(r.fed),
                static_cast<unsigned long long>(r.counted), static_cast<unsigned long long>(r.fed - r.counted),
                r.err.empty() ? "" : "; ", r.err.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t frames = 4000000;
    int seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    }
    if (frames > 0) DecodeFigures(frames);
    if (frames > 0) WindowFigures(frames);
    if (seconds > 1) {
        StatsFigures(seconds, false);
        StatsFigures(seconds, true);
    }
    return 0;
}
