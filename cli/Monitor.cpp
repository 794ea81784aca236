// tavrin-cli monitor: every frame on the bus in candump's log format, decoded on request, and a log in candump's,
// Vector's ASC or PEAK's TRC format.
#include <filesystem>
#include <fstream>
#include <limits>

#include "bus/CanLog.h"
#include "bus/LogFormats.h"
#include "cli/Commands.h"
#include "link/LinkState.h"
#include "modules/BusReading.h"
#include "modules/SeenModules.h"

namespace cli {

namespace {

// Applies in Pump's second callback; the frame callback waits a full second between flushes, so a
// busy bus does not cause a flush for each frame.
constexpr auto kFlushInterval = std::chrono::milliseconds(250);

// The id goes out as a decimal number, since JSON has no hexadecimal: 7D1 in a candump line is
// 2001 here. The time stands unquoted, as a number, and the data as a string.
std::string JsonLine(const bus::TimedFrame& f) {
    return "{\"t\":" + bus::FormatTime(f.micros) + ",\"id\":" + std::to_string(f.frame.id) + ",\"data\":\"" +
           bus::FormatData(f.frame) + "\"}";
}

}  // namespace

int Commands::Monitor() {
    int status = kDone;
    if (!Words(1, status)) return status;
    const auto seconds = NumberOption("--seconds", 0, 1, 31 * 24 * 3600);  // 0: until Ctrl-C
    const auto count = NumberOption("--count", 0, 1, std::numeric_limits<long>::max());
    if (!seconds) return Usage("--seconds takes a whole number of seconds, at least 1");
    if (!count) return Usage("--count takes a number of frames, at least 1");
    const bool decode = options_.Has("--decode");
    bus::FilterSet filter;
    if (!FilterOption(filter, status)) return status;
    auto format = bus::LogFormat::Candump;
    const auto log_path = options_.values.find("--log");
    if (const auto it = options_.values.find("--format"); it != options_.values.end()) {
        const auto named = bus::FormatNamed(it->second);
        if (!named) return Usage("--format takes candump, asc or trc");
        // The format reaches only the log's writer; standard output stays candump or JSON lines,
        // so without a log the option would have no effect.
        if (log_path == options_.values.end()) return Usage("--format goes with --log FILE");
        format = *named;
    }
    std::ofstream log;
    // Opened before the link, so a path that cannot be written ends the command before the adapter
    // is used.
    if (log_path != options_.values.end()) {
        log.open(std::filesystem::u8path(log_path->second), std::ios::binary | std::ios::trunc);
        if (!log) return Usage("cannot write " + log_path->second + ": check the folder and its access rights");
    }
    bus::LogWriter writer(format, log);
    if ((status = OpenLink()) != kDone) return status;

    bus::LogClock clock;
    modules::BusReader reader;
    modules::SeenModules seen;  // the offsets a scan on the bus read, also of frames the filter drops
    long shown = 0;
    auto last_flush = BusLink::Clock::now();
    bool unflushed = false;
    const auto flush = [&] {
        io_.out.flush();
        if (log.is_open()) log.flush();
        last_flush = BusLink::Clock::now();
        unflushed = false;
    };
    // Counted from here, after OpenLink, so the time spent opening the link does not shorten
    // --seconds.
    const auto deadline =
        *seconds > 0 ? BusLink::Clock::now() + std::chrono::seconds(*seconds) : BusLink::Clock::time_point::max();
    const BusLink::End end = link_.Pump(
        deadline,
        [&](const bus::Received& in) {
            const bus::TimedFrame f = bus::ReceivedFrame(clock, in, io_.wall_clock_micros());
            // Must come before the filter: a later frame that passes it may need an offset learned
            // from one that does not.
            if (decode) seen.Take(f);
            if (!filter.Keeps(f.frame.id)) return false;
            if (decode) {
                const modules::BusReading r = reader.Take(f, seen.OffsetOf(f.frame.id, f.frame.data[0]));
                io_.out << modules::DecodedLine(r, options_.json) << '\n';
            } else {
                io_.out << (options_.json ? JsonLine(f) : bus::CandumpLine(f)) << '\n';
            }
            if (log.is_open()) writer.Write(f);
            unflushed = true;
            if (BusLink::Clock::now() - last_flush >= std::chrono::seconds(1)) flush();
            // Only frames the filter keeps are counted. Without --count the limit is 0, which the
            // count, raised before it is compared, does not match.
            return ++shown == *count;
        },
        [&] {
            if (unflushed && BusLink::Clock::now() - last_flush >= kFlushInterval) flush();
        });
    // Finish comes before the last flush so that what it writes is flushed too. A stream keeps its
    // error state, so the one test after the flush also catches writes that failed much earlier.
    if (log.is_open()) writer.Finish(io_.wall_clock_micros());
    flush();
    if (log.is_open() && !log) return Fail(kUsage, "the log could not be written completely: check the disk");
    const std::size_t dropped = link_.DroppedFrames();
    if (dropped > 0) {
        io_.err << "tavrin-cli: " << dropped << " frames were lost: the output was not read for so long that more than "
                << usb::held_reports.capacity() << " frames waited for it\n";
    }
    // A lost link decides the exit status ahead of dropped frames, whose message has been printed
    // by then either way.
    if (end == BusLink::End::Lost) return NoAnswer("");
    return dropped > 0 ? kNoAnswer : kDone;
}

}  // namespace cli
