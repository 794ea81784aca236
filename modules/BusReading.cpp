/*
 * Turns a bus frame into a BusReading and writes readings and bus statistics as text or JSON.
 * ReadingOf decodes a frame on its own; BusReader::Take calls it first and then hands the decoded
 * frame to its statistics, whose note supplies the gap and the latency, so frames have to be taken
 * in the order they came. ReadingText and ReadingJson print what the reading already holds and
 * leave out header fields the frame is too short to carry. StatsTable and StatsJson draw the same
 * totals and per-identifier figures from a BusStatistics and name the identifiers through
 * MeaningOf.
 */
#include "modules/BusReading.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "bus/CanLog.h"
#include "bus/LogFormats.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"
#include "modules/OperatingFrames.h"

namespace modules {

namespace {

// A negative channel marks a frame outside the node-service channels.
bool IsService(const bus::Decoded& d) { return d.channel.channel >= 0; }

/// Node-ID, data type, service code and message code: a frame shorter than this carries only the first of them.
constexpr int kHeaderBytes = 4;
// How many header bytes the frame really has: length 2 gives 2, length 8 gives 4. The printers
// compare against it before they use a decoded header field.
int HeaderBytes(const bus::TimedFrame& f) { return std::clamp<int>(f.length, 0, kHeaderBytes); }

// The bytes after the header, joined by dots: length 6 gives data bytes 4 and 5. The test for more
// than 4 also keeps the unsigned length - 4 from wrapping round on a short frame.
std::string DataText(const bus::TimedFrame& f) {
    const size_t length = std::min<size_t>(f.length, 8);
    return length > 4 ? bus::HexBytes(f.frame.data.data() + 4, length - 4, ".") : "";
}

// Milliseconds with three decimals, worked out in integers so nothing is rounded: 12045 gives
// 12.045, where %03 keeps the leading zero. Takes zero or more, as a negative remainder would
// print a sign of its own.
std::string Millis(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, micros / 1000, micros % 1000);
    return text;
}

std::string JsonString(const std::string& text) { return "\"" + text + "\""; }  // our own names: nothing to escape

// The decimal mark follows the C locale, and the JSON built from this needs a point.
std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string DataHex(const bus::TimedFrame& f) {
    return bus::HexBytes(f.frame.data.data(), std::min<size_t>(f.length, 8));
}

/// The totals' time, rate and load: over the time read, or from the first frame to the last.
struct Totals {
    double seconds, rate, load;
};
// Asks whether a time was given, not whether it is above zero: a given 0 is still passed on.
Totals TotalsOf(const bus::BusStatistics& s, std::optional<double> read_seconds) {
    if (read_seconds) return {*read_seconds, s.FramesPerSecondOver(*read_seconds), s.BusLoadPercentOver(*read_seconds)};
    return {s.Seconds(), s.FramesPerSecond(), s.BusLoadPercent()};
}

}  // namespace

// A module block's name goes before the general meaning of the identifier, and the node is added
// only in that case.
std::string MeaningOf(uint16_t id, uint8_t node) {
    const std::string module = ModuleOfId(id);
    if (!module.empty()) return module + " node " + std::to_string(node);
    return bus::MeaningOf(id);
}

// The offset actually used is stored in the reading, the factory's where none is known, so that
// ReadingFrom can later tell whether the words still fit. The note keeps its default, and the
// reading stays empty when the frame is no operating frame.
BusReading ReadingOf(const bus::TimedFrame& f, std::optional<uint8_t> offset) {
    BusReading r;
    r.frame = f;
    r.decoded = bus::Decode(f.frame, f.length);
    r.module = ModuleOfId(f.frame.id);
    r.offset = offset.value_or(kFactoryOffset);
    r.operation = OperationOf(f.frame, f.length, r.offset);
    if (r.operation) r.reading = OperatingReading(*r.operation);
    return r;
}

// An unknown offset counts as the factory's, so a frame first read without an offset gets its
// stored words back when asked without one. Any other difference decodes the raw frame again.
std::string ReadingFrom(const BusReading& r, std::optional<uint8_t> offset) {
    if (offset.value_or(kFactoryOffset) == r.offset) return r.reading;
    return OperatingReading(r.frame.frame, r.frame.length, offset);
}

BusReading BusReader::Take(const bus::TimedFrame& f, std::optional<uint8_t> offset) {
    BusReading r = ReadingOf(f, offset);
    r.note = stats_.Take(f, r.decoded);
    return r;
}

// The header tests build on each other: a frame without data bytes gives its class, the channel if
// it has one, and short=0.
std::string ReadingText(const BusReading& r) {
    const bus::Decoded& d = r.decoded;
    const int header = HeaderBytes(r.frame);
    std::string text = std::string("class=") + bus::ClassName(d.id_class);
    if (IsService(d))
        text += " channel=" + std::to_string(d.channel.channel) + (d.channel.request ? " request" : " answer");
    if (header >= 1) text += " node=" + std::to_string(d.node);
    if (header >= 2) text += " type=" + bus::DataTypeName(d.data_type);
    if (header >= 3) text += " service=" + (IsService(d) ? bus::ServiceName(d.service) : std::to_string(d.service));
    if (header == kHeaderBytes) {
        text += " code=" + std::to_string(d.code) + " data=" + DataText(r.frame);
    } else {
        text += " short=" + std::to_string(r.frame.length);
    }
    const std::string value = bus::ValueText(d.value);
    if (!value.empty()) text += " value=" + value;
    // Looks at the first character, so module must point to a string, empty when there is none,
    // and never be null.
    if (*r.module != '\0') text += std::string(" module=") + r.module;
    if (r.note.gap > 0) text += " gap=" + std::to_string(r.note.gap);
    if (r.note.answer_micros) text += " latency_ms=" + Millis(*r.note.answer_micros);
    if (!r.reading.empty()) text += " reading=\"" + r.reading + "\"";
    return text;
}

// Differs from ReadingText in that gap is written even when 0, and service stays a number with its
// name in a field beside it.
std::string ReadingJson(const BusReading& r) {
    const bus::Decoded& d = r.decoded;
    const int header = HeaderBytes(r.frame);
    std::string json = "{\"t\":" + bus::FormatTime(r.frame.micros) + ",\"id\":" + std::to_string(r.frame.frame.id) +
                       ",\"data\":" + JsonString(DataHex(r.frame)) +
                       ",\"class\":" + JsonString(bus::ClassName(d.id_class));
    if (IsService(d)) {
        json += ",\"channel\":" + std::to_string(d.channel.channel) +
                ",\"request\":" + (d.channel.request ? "true" : "false");
    }
    if (header >= 1) json += ",\"node\":" + std::to_string(d.node);
    if (header >= 2) json += ",\"type\":" + JsonString(bus::DataTypeName(d.data_type));
    if (header >= 3) json += ",\"service\":" + std::to_string(d.service);
    if (header >= 3 && IsService(d)) json += ",\"service_name\":" + JsonString(bus::ServiceName(d.service));
    if (header == kHeaderBytes) {
        json += ",\"code\":" + std::to_string(d.code);
    } else {
        json += ",\"short\":" + std::to_string(r.frame.length);
    }
    const std::string value = bus::ValueJson(d.value);
    // Goes in without added quotes, so ValueJson has to deliver a complete JSON value.
    if (!value.empty()) json += ",\"value\":" + value;
    if (*r.module != '\0') json += ",\"module\":" + JsonString(r.module);
    json += ",\"gap\":" + std::to_string(r.note.gap);
    if (r.note.answer_micros) json += ",\"latency_ms\":" + Millis(*r.note.answer_micros);
    if (!r.reading.empty()) json += ",\"reading\":" + JsonString(r.reading);
    return json + "}";
}

std::string DecodedLine(const BusReading& r, bool json) {
    return json ? ReadingJson(r) : bus::CandumpLine(r.frame) + "  " + ReadingText(r);
}

std::string StatsTable(const bus::BusStatistics& s, std::size_t dropped, std::optional<double> read_seconds) {
    const std::vector<bus::IdStats> ids = s.Ids();
    int width = 28;  // the meaning column, as wide as its longest meaning
    for (const bus::IdStats& id : ids) width = std::max(width, static_cast<int>(MeaningOf(id.id, id.node).size()));
    // Holds one row at a time. The other columns take some 70 characters, and snprintf would cut a
    // row that does not fit, its line break included.
    char line[320];
    std::snprintf(line, sizeof line, "id   node  class  %-*s %8s  %8s  %9s  %-16s  %4s\n", width, "meaning", "count",
                  "Hz", "cycle ms", "last data", "gaps");
    std::string table = line;
    for (const bus::IdStats& id : ids) {
        const std::string meaning = MeaningOf(id.id, id.node);
        // A single frame has no distance to another, so rate and cycle show "-" until the count
        // reaches 2. The strings made by Fixed and DataHex live until the end of this statement,
        // which keeps their c_str() pointers valid for the call.
        std::snprintf(line, sizeof line, "%03X  %4u  %-5s  %-*s %8" PRIu64 "  %8s  %9s  %-16s  %4" PRIu64 "\n", id.id,
                      id.node, bus::ClassName(bus::ClassOf(id.id)), width, meaning.c_str(), id.count,
                      id.count > 1 ? Fixed(id.Hz(), 1).c_str() : "-",
                      id.count > 1 ? Fixed(id.CycleMillis(), 3).c_str() : "-", DataHex(id.last_frame).c_str(), id.gaps);
        table += line;
    }
    const Totals totals = TotalsOf(s, read_seconds);
    table += std::to_string(s.frames()) + (read_seconds ? " frames read in " : " frames in ") +
             Fixed(totals.seconds, 3) + " s, " + Fixed(totals.rate, 1) + " frames/s, bus load " +
             Fixed(totals.load, 1) + " % at " + std::to_string(s.bitrate()) + " bit/s\n" + std::to_string(dropped) +
             " dropped by the adapter link, " + std::to_string(s.gaps()) + " lost in gaps, " +
             std::to_string(s.answered()) + " answers, " + std::to_string(s.late_answers()) + " late (over " +
             std::to_string(bus::kAnswerDeadlineMicros / 1000) + " ms), " + std::to_string(s.unanswered()) +
             " requests unanswered\n";
    return table;
}

// Unlike the table, writes hz and cycle_ms as numbers even for an identifier seen once.
std::string StatsJson(const bus::BusStatistics& s, std::size_t dropped, std::optional<double> read_seconds) {
    const Totals totals = TotalsOf(s, read_seconds);
    std::string json = "{\"frames\":" + std::to_string(s.frames()) + ",\"seconds\":" + Fixed(totals.seconds, 6) +
                       ",\"frames_per_second\":" + Fixed(totals.rate, 3) +
                       ",\"bus_load_percent\":" + Fixed(totals.load, 3) +
                       ",\"bitrate\":" + std::to_string(s.bitrate()) + ",\"dropped\":" + std::to_string(dropped) +
                       ",\"gaps\":" + std::to_string(s.gaps()) + ",\"answers\":" + std::to_string(s.answered()) +
                       ",\"late_answers\":" + std::to_string(s.late_answers()) +
                       ",\"unanswered\":" + std::to_string(s.unanswered()) + ",\"ids\":[";
    bool first = true;
    for (const bus::IdStats& id : s.Ids()) {
        // The comma goes before each entry but the first, so the list never ends in one.
        json += std::string(first ? "" : ",") + "{\"id\":" + std::to_string(id.id) +
                ",\"node\":" + std::to_string(id.node) + ",\"class\":\"" + bus::ClassName(bus::ClassOf(id.id)) +
                "\",\"meaning\":\"" + MeaningOf(id.id, id.node) + "\",\"count\":" + std::to_string(id.count) +
                ",\"hz\":" + Fixed(id.Hz(), 3) + ",\"cycle_ms\":" + Fixed(id.CycleMillis(), 3) +
                ",\"gaps\":" + std::to_string(id.gaps) + ",\"last\":\"" + DataHex(id.last_frame) + "\"}";
        first = false;
    }
    return json + "]}";
}

}  // namespace modules
