// Any bytes as a log of one format (TAVRIN_LOG_FORMAT: candump, ASC or TRC), line by line: every frame read is
// one the adapter's bus can carry, every line not read says why, and what the writer of the same format writes of
// the frames read is read back as the same frames. The frames go through decoding and statistics too.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bus/LogFormats.h"
#include "modules/BusReading.h"

namespace {

constexpr bus::LogFormat kFormat = bus::LogFormat::TAVRIN_LOG_FORMAT;

std::vector<bus::TimedFrame> ReadLines(std::string_view text, bool bad_allowed) {
    bus::LogReader reader(kFormat);
    std::vector<bus::TimedFrame> frames;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const bus::LogLine line = reader.Read(text.substr(start, end - start));
        if (line.kind == bus::LogLine::Kind::Bad && (line.why.empty() || !bad_allowed)) __builtin_trap();
        if (line.kind == bus::LogLine::Kind::Frame) {
            if (line.frame.frame.id > 0x7FF || line.frame.length > 8) __builtin_trap();
            for (size_t i = line.frame.length; i < 8; ++i) {
                if (line.frame.frame.data[i] != 0) __builtin_trap();  // what a short frame did not carry is zero
            }
            frames.push_back(line.frame);
        }
        start = end + 1;
    }
    return frames;
}

bool Same(const bus::TimedFrame& a, const bus::TimedFrame& b) {
    return a.frame.id == b.frame.id && a.length == b.length && a.frame.data == b.frame.data &&
           (kFormat != bus::LogFormat::Candump || a.micros == b.micros);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<bus::TimedFrame> frames =
        ReadLines(std::string_view(reinterpret_cast<const char*>(data), size), true);
    modules::BusReader reader;
    for (const bus::TimedFrame& f : frames) {
        const modules::BusReading r = reader.Take(f);
        if (modules::ReadingText(r).empty() || modules::ReadingJson(r).empty()) __builtin_trap();
    }
    reader.stats().Finish();
    if (reader.stats().frames() != frames.size()) __builtin_trap();

    std::ostringstream written;
    bus::LogWriter writer(kFormat, written);
    for (const bus::TimedFrame& f : frames) writer.Write(f);
    writer.Finish(0);
    const std::vector<bus::TimedFrame> again = ReadLines(written.str(), false);
    if (again.size() != frames.size()) __builtin_trap();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!Same(frames[i], again[i])) __builtin_trap();
    }
    return 0;
}
