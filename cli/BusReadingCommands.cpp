// tavrin-cli decode, stats and play: the bus read from a log or the adapter, decoded and counted, and a log sent
// back onto the bus with its spacing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bus/CanLog.h"
#include "bus/LogFormats.h"
#include "bus/Replay.h"
#include "cli/Commands.h"
#include "modules/BusReading.h"
#include "modules/SeenModules.h"

namespace cli {

namespace {

/// Lines that cannot be read are named up to this many times; the rest are counted.
constexpr long kMostBadLinesShown = 20;
// Paces the live table only; frames are counted as they arrive, whether or not it is redrawn.
constexpr auto kTableInterval = std::chrono::seconds(1);

}  // namespace

// False means status holds the exit status and the caller must return it. Without --filter the
// caller's set is left as it was passed in.
bool Commands::FilterOption(bus::FilterSet& filter, int& status) {
    const auto it = options_.values.find("--filter");
    if (it == options_.values.end()) return true;
    std::string why;
    const auto set = bus::FilterSet::Parse(it->second, why);
    if (!set) {
        status = Usage(why);
        return false;
    }
    filter = *set;
    return true;
}

// Gives kUsage when the file cannot be opened or is no known log, kNoAnswer when some lines were
// bad, else kDone. name_bad_lines silences only the messages: bad lines still count towards the
// status.
int Commands::ReadLogFile(const std::string& path, bool name_bad_lines,
                          const std::function<bool(const bus::TimedFrame&)>& take) {
    // The path is taken as UTF-8, which matters on Windows, where a plain narrow path would be
    // read in the system's code page.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return Usage("cannot read " + path + ": check its name and access rights");
    long bad = 0;
    const bool read = bus::ReadLog(
        in, take,
        [&](long line, const std::string& why) {
            // Counted before the limit is tested, so the totals stay right. With 25 bad lines, 20
            // are named, then 5 are reported as more, then 25 as the total.
            if (++bad <= kMostBadLinesShown && name_bad_lines) {
                io_.err << "tavrin-cli: " << path << ":" << line << ": " << why << '\n';
            }
        },
        [&] { return io_.interrupted != nullptr && *io_.interrupted; });
    if (!read) return Usage(path + " is not a candump, ASC or TRC log: its first line is not one");
    if (bad > kMostBadLinesShown && name_bad_lines) {
        io_.err << "tavrin-cli: " << path << ": " << bad - kMostBadLinesShown << " more lines could not be read\n";
    }
    if (bad > 0 && name_bad_lines) io_.err << "tavrin-cli: " << bad << " lines of " << path << " could not be read\n";
    return bad > 0 ? kNoAnswer : kDone;
}

int Commands::Decode() {
    int status = kDone;
    if (!Words(2, status)) return status;
    bus::FilterSet filter;
    if (!FilterOption(filter, status)) return status;
    modules::BusReader reader;
    modules::SeenModules seen;  // the offsets a scan in the log read, also of frames the filter drops
    status = ReadLogFile(options_.words[1], true, [&](const bus::TimedFrame& f) {
        seen.Take(f);
        if (!filter.Keeps(f.frame.id)) return false;
        const modules::BusReading r = reader.Take(f, seen.OffsetOf(f.frame.id, f.frame.data[0]));
        io_.out << modules::DecodedLine(r, options_.json) << '\n';
        return false;
    });
    io_.out.flush();
    return status;
}

int Commands::Stats() {
    int status = kDone;
    if (options_.words.size() > 2) return Usage("wrong number of arguments: see tavrin-cli stats --help");
    const auto seconds = NumberOption("--seconds", 0, 1, 31 * 24 * 3600);
    const auto bitrate = NumberOption("--bitrate", 1000000, 10000, 1000000);
    if (!seconds) return Usage("--seconds takes a whole number of seconds, at least 1");
    if (!bitrate) return Usage("--bitrate takes bits per second, 10000 to 1000000");
    bus::FilterSet filter;
    if (!FilterOption(filter, status)) return status;
    modules::BusReader reader(*bitrate);
    const auto show = [&](std::size_t dropped, std::optional<double> read_seconds) {
        reader.stats().Finish();
        io_.out << (options_.json ? modules::StatsJson(reader.stats(), dropped, read_seconds) + "\n"
                                  : modules::StatsTable(reader.stats(), dropped, read_seconds));
        io_.out.flush();
    };

    if (options_.words.size() == 2) {
        if (options_.values.count("--seconds") > 0) return Usage("--seconds goes with the bus, not with a log");
        status = ReadLogFile(options_.words[1], true, [&](const bus::TimedFrame& f) {
            if (filter.Keeps(f.frame.id)) reader.Take(f);
            return false;
        });
        if (status == kUsage) return status;
        show(0, std::nullopt);
        return status;
    }

    if ((status = OpenLink()) != kDone) return status;
    bus::LogClock clock;
    // The rate and the load are over the time read, however few frames came in it, and however early.
    const auto start = BusLink::Clock::now();
    const auto read_so_far = [&] { return std::chrono::duration<double>(BusLink::Clock::now() - start).count(); };
    auto next_table = start + kTableInterval;
    const auto redraw = [&] {
        if (!io_.out_is_terminal || options_.json || BusLink::Clock::now() < next_table) return;
        next_table += kTableInterval;
        io_.out << "\x1b[H\x1b[J" << modules::StatsTable(reader.stats(), link_.DroppedFrames(), read_so_far())
                << std::flush;
    };
    const auto deadline = *seconds > 0 ? start + std::chrono::seconds(*seconds) : BusLink::Clock::time_point::max();
    const BusLink::End end = link_.Pump(
        deadline,
        [&](const bus::Received& in) {
            const bus::TimedFrame f = bus::ReceivedFrame(clock, in, io_.wall_clock_micros());
            if (filter.Keeps(f.frame.id)) reader.Take(f);
            redraw();
            return false;
        },
        redraw);
    // Read until its deadline, the command read for the seconds asked; until Ctrl-C, as long as it ran.
    const double read_seconds = end == BusLink::End::Deadline ? double(*seconds) : read_so_far();
    const std::size_t dropped = link_.DroppedFrames();
    if (io_.out_is_terminal && !options_.json) io_.out << "\x1b[H\x1b[J";
    show(dropped, read_seconds);
    if (end == BusLink::End::Lost) return NoAnswer("");
    return dropped > 0 ? kNoAnswer : kDone;
}

int Commands::Play() {
    int status = kDone;
    if (!Words(2, status)) return status;
    double speed = 1;
    if (const auto it = options_.values.find("--speed"); it != options_.values.end()) {
        char* end = nullptr;
        speed = std::strtod(it->second.c_str(), &end);
        if (it->second.empty() || *end != '\0' || !(speed >= 0.01 && speed <= 1000)) {
            return Usage("--speed takes a factor from 0.01 to 1000: 2 plays twice as fast");
        }
    }
    const std::string& path = options_.words[1];
    if (!std::ifstream(std::filesystem::u8path(path), std::ios::binary)) {
        return Usage("cannot read " + path + ": check its name and access rights");
    }
    if ((status = OpenLink()) != kDone) return status;

    std::vector<bus::TimedFrame> frames;
    const int read_status = ReadLogFile(path, true, [&](const bus::TimedFrame& f) {
        frames.push_back(f);
        return false;
    });
    long sent = 0;
    if (read_status != kUsage) {
        bus::Replay replay(std::move(frames), speed, options_.Has("--loop"));
        const auto start = BusLink::Clock::now();
        bool stopped = false;
        while (!stopped && !replay.done()) {
            // Waiting, the frames that arrive are taken off the adapter, and the demo bus has its turn.
            const auto due = start + std::chrono::microseconds(replay.next_due());
            const BusLink::End end = link_.Pump(due, [](const bus::Received&) { return false; });
            if (end == BusLink::End::Lost || end == BusLink::End::Interrupted) break;
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(BusLink::Clock::now() - start);
            for (const bus::TimedFrame& f : replay.Due(elapsed.count())) {
                if ((stopped = !link_.Send(f.frame))) break;
                ++sent;
            }
        }
    }
    io_.out << "play: " << sent << " frames sent from " << path << '\n';
    if (link_.lost()) return NoAnswer("");
    return read_status;
}

}  // namespace cli
