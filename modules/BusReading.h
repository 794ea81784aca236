// The bus read frame by frame, as tavrin-cli's monitor, decode and stats show it: each frame decoded, named by the
// module whose block holds its identifier, with the messages lost before it and, for an answer, its latency; and
// the statistics of all of them.
#pragma once

#include <string>

#include "bus/BusStatistics.h"
#include "bus/Decoding.h"
#include "bus/TimedFrame.h"

namespace modules {

struct BusReading {
    bus::TimedFrame frame;
    bus::Decoded decoded;
    const char* module = "";  ///< "encoder" ... "display" for our blocks, else empty
    bus::FrameNote note;
};

/// A frame read on its own, without what the frames before it tell (no gap, no latency).
BusReading ReadingOf(const bus::TimedFrame& f);
/// What an identifier and node stand for: "encoder node 1", "channel 100 request", "navigation", ...
std::string MeaningOf(uint16_t id, uint8_t node);

class BusReader {
public:
    explicit BusReader(int64_t bitrate = 1000000) : stats_(bitrate) {}
    BusReading Take(const bus::TimedFrame& f);
    bus::BusStatistics& stats() { return stats_; }
    const bus::BusStatistics& stats() const { return stats_; }

private:
    bus::BusStatistics stats_;
};

/// The table tavrin-cli stats prints: a row per identifier and node, then the totals; dropped: frames the adapter
/// link had to let go.
std::string StatsTable(const bus::BusStatistics& s, std::size_t dropped);
/// The same as one JSON object.
std::string StatsJson(const bus::BusStatistics& s, std::size_t dropped);

/// "class=NSL channel=100 answer node=4 type=SHORT2 service=MIS code=0 data=07.08.00.00 value=1800,0
/// module=encoder gap=2 latency_ms=1.500": value, module, gap and latency only where there are some.
std::string ReadingText(const BusReading& r);
/// One JSON object: t, id, data, class, channel and request (node services), node, type, service, service_name
/// (node services), code, value, module, gap, latency_ms.
std::string ReadingJson(const BusReading& r);

}  // namespace modules
