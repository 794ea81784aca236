// The bus read frame by frame, as tavrin-cli's monitor, decode and stats show it: each frame decoded, named by the
// module whose block holds its identifier, with the messages lost before it, for an answer its latency and for our
// modules' own frames what they did; and the statistics of all of them.
#pragma once

#include <optional>
#include <string>

#include "bus/BusStatistics.h"
#include "bus/Decoding.h"
#include "bus/TimedFrame.h"
#include "modules/OperatingFrames.h"

namespace modules {

struct BusReading {
    bus::TimedFrame frame;
    bus::Decoded decoded;
    const char* module = "";  ///< "encoder" ... "display" for our blocks, else empty
    bus::FrameNote note;
    std::string reading;  ///< what an operating frame of ours says: "knob 3 turned right"; else empty
    /// What it did, as reading says it (OperationOf), and the offset of its module both count from.
    std::optional<Operation> operation;
    uint8_t offset = kFactoryOffset;
};

/// A frame read on its own, without what the frames before it tell (no gap, no latency); offset: that of the module
/// that sent it, where known (see OperatingReading).
BusReading ReadingOf(const bus::TimedFrame& f, std::optional<uint8_t> offset = std::nullopt);
/// What an operating frame of ours says counted from an offset (where unknown, the factory's), as OperatingReading
/// says it: the reading's own words where it counted from the same, else the frame read again.
std::string ReadingFrom(const BusReading& r, std::optional<uint8_t> offset);
/// What an identifier and node stand for: "encoder node 1", "channel 100 request", "navigation", ...
std::string MeaningOf(uint16_t id, uint8_t node);

class BusReader {
public:
    explicit BusReader(int64_t bitrate = 1000000) : stats_(bitrate) {}
    /// Reads a frame after those taken before; offset as for ReadingOf.
    BusReading Take(const bus::TimedFrame& f, std::optional<uint8_t> offset = std::nullopt);
    bus::BusStatistics& stats() { return stats_; }
    const bus::BusStatistics& stats() const { return stats_; }

private:
    bus::BusStatistics stats_;
};

/// The table tavrin-cli stats prints: a row per identifier and node, then the totals; dropped: frames the adapter
/// link had to let go. With read_seconds, the time the bus was read for, the totals' rate and load are over that
/// time; without (a log), from the first frame to the last.
std::string StatsTable(const bus::BusStatistics& s, std::size_t dropped,
                       std::optional<double> read_seconds = std::nullopt);
/// The same as one JSON object.
std::string StatsJson(const bus::BusStatistics& s, std::size_t dropped,
                      std::optional<double> read_seconds = std::nullopt);

/// The fields in one line: class=UDL node=1 type=BCHAR service=5 code=3 data=01.00.00.00 value=0b00000001
/// module=encoder gap=2 reading="knob 6 turned right"; value, module, gap, latency_ms and reading (in quotes: it
/// holds spaces) only where there are some. A frame shorter than its four header bytes has only the fields it
/// carries, then short=N (its data bytes) in place of code and data: class=NOD node=10 type=SHORT2 short=2.
std::string ReadingText(const BusReading& r);
/// One JSON object: t, id, data, class, channel and request (node services), node, type, service, service_name
/// (node services), code, value, module, gap, latency_ms, reading; of a frame shorter than its header, the fields it
/// carries and "short" (its data bytes) in place of code.
std::string ReadingJson(const BusReading& r);
/// The line decode and monitor --decode print for a frame: its JSON object, or its candump log line, two blanks
/// and ReadingText.
std::string DecodedLine(const BusReading& r, bool json);

}  // namespace modules
