// Decoded values over time, for the bus window's plot: each series one number of the value of an identifier and
// node (an analog channel, an encoder's count, a NOD value), kept for a span of time, with its minimum and maximum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bus/TimedFrame.h"

namespace modules {

struct PlotKey {
    uint16_t id = 0;
    uint8_t node = 0;
    int index = 0;  ///< which number of the value: 0 for a single one
    bool operator==(const PlotKey& o) const { return id == o.id && node == o.node && index == o.index; }
};

struct PlotPoint {
    int64_t micros;
    double value;
};

struct Series {
    PlotKey key;
    std::deque<PlotPoint> points;  ///< oldest first, within the span
    double Min() const;
    double Max() const;
    /// "708 node 1 [0]"
    std::string Name() const;
};

/// Points a series keeps at most, whatever its span: some 3 minutes of a value sent every millisecond.
constexpr std::size_t kMostPoints = 200000;

class Plots {
public:
    /// A series of the key, if it is not plotted yet; false when it is.
    bool Add(const PlotKey& key);
    void Remove(const PlotKey& key);
    /// Adds the frame's value to the series it belongs to, and lets go the points older than span before it.
    void Take(const bus::TimedFrame& f);
    void set_span_micros(int64_t span) { span_ = span; }
    int64_t span_micros() const { return span_; }
    const std::vector<Series>& series() const { return series_; }
    void ClearPoints();

private:
    std::vector<Series> series_;
    int64_t span_ = 60000000;
};

}  // namespace modules
