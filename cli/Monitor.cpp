// tavrin-cli monitor: every frame on the bus in candump's log format.
#include <cjson/cJSON.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "bus/CanLog.h"
#include "cli/Commands.h"
#include "link/LinkState.h"
#include "modules/FrameReading.h"

namespace cli {

namespace {

constexpr auto kFlushInterval = std::chrono::milliseconds(250);

std::string JsonLine(int64_t micros, const report::Frame& frame, const uint8_t* in, bool decode) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddStringToObject(o, "time", canlog::FormatTime(micros).c_str());
    cJSON_AddStringToObject(o, "id", canlog::FormatId(frame).c_str());
    cJSON_AddStringToObject(o, "data", canlog::FormatData(frame).c_str());
    if (decode) {
        const modules::FrameReading r = modules::ReadFrame(report::MessageOf(in));
        cJSON_AddNumberToObject(o, "node", r.node);
        cJSON_AddStringToObject(o, "data_type", r.data_type.c_str());
        cJSON_AddStringToObject(o, "service", r.service.c_str());
        cJSON_AddNumberToObject(o, "code", r.message_code);
        if (!r.module.empty()) cJSON_AddStringToObject(o, "module", r.module.c_str());
    }
    return TakeJsonLine(o);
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
    std::ofstream log;
    if (const auto it = options_.values.find("--log"); it != options_.values.end()) {
        log.open(std::filesystem::u8path(it->second), std::ios::binary | std::ios::trunc);
        if (!log) return Usage("cannot write " + it->second + ": check the folder and its access rights");
    }
    if ((status = OpenLink()) != kDone) return status;

    canlog::Clock clock;
    long shown = 0;
    auto last_flush = BusLink::Clock::now();
    bool unflushed = false;
    const auto flush = [&] {
        io_.out.flush();
        if (log.is_open()) log.flush();
        last_flush = BusLink::Clock::now();
        unflushed = false;
    };
    const auto deadline =
        *seconds > 0 ? BusLink::Clock::now() + std::chrono::seconds(*seconds) : BusLink::Clock::time_point::max();
    const BusLink::End end = link_.Pump(
        deadline,
        [&](const uint8_t* in) {
            const report::Frame frame = report::FrameOf(in);
            const int64_t micros = clock.HostMicros(report::TimestampOf(in), io_.wall_clock_micros());
            const std::string line = canlog::FormatLine(micros, frame);
            if (options_.json) {
                io_.out << JsonLine(micros, frame, in, decode) << '\n';
            } else if (decode) {
                io_.out << line << "  " << modules::FormatReading(modules::ReadFrame(report::MessageOf(in))) << '\n';
            } else {
                io_.out << line << '\n';
            }
            if (log.is_open()) log << line << '\n';
            unflushed = true;
            if (BusLink::Clock::now() - last_flush >= std::chrono::seconds(1)) flush();
            return ++shown == *count;
        },
        [&] {
            if (unflushed && BusLink::Clock::now() - last_flush >= kFlushInterval) flush();
        });
    flush();
    if (log.is_open() && !log) return Fail(kUsage, "the log could not be written completely: check the disk");
    const std::size_t dropped = link_.DroppedFrames();
    if (dropped > 0) {
        io_.err << "tavrin-cli: " << dropped << " frames were lost: the output was not read for so long that more than "
                << usb::held_reports.capacity() << " frames waited for it\n";
    }
    if (end == BusLink::End::Lost) return NoAnswer("");
    return dropped > 0 ? kNoAnswer : kDone;
}

}  // namespace cli
