// Values over time, for the bus window's plot: each series one lever, switch or knob of our modules in the terms of
// its own reading, or one number of the value of another identifier and node, kept for a span of time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bus/TimedFrame.h"
#include "modules/BusReading.h"

namespace modules {

class BusCapture;

/// What a series follows.
enum class PlotItem : uint8_t {
    Value,   ///< a number of the decoded value of any identifier and node
    Lever,   ///< an analog module's lever, in percent of its 12-bit range
    Switch,  ///< a switch module's switch: 1 on, 0 off
    Knob,    ///< an encoder module's knob: its position in steps, +1 a step right, -1 a step left
};

struct PlotKey {
    uint16_t id = 0;
    uint8_t node = 0;
    PlotItem item = PlotItem::Value;
    int index = 0;  ///< Value: which number of the value, 0 the first; Lever, Switch, Knob: its number, 1 the first
    bool operator==(const PlotKey& o) const {
        return id == o.id && node == o.node && item == o.item && index == o.index;
    }
};

/// The series' name: "13B node 10 indicated airspeed, m/s" (a standard identifier with its unit), "7A0 node 3" and
/// "7A0 node 3 [1]" (the second number), "analog node 3 lever 5", "switch node 2 switch 12", "encoder node 1 knob 3".
std::string NameOf(const PlotKey& key);

struct PlotPoint {
    int64_t micros;
    double value;
    bool marked = false;  ///< a knob's fast step
};

struct Series {
    PlotKey key;
    /// Oldest first, within the span; where the value holds (Holds), the newest before the span too: the state at
    /// its start. A knob's position counts the steps from the oldest frame the log keeps.
    std::deque<PlotPoint> points;

    double Min() const;
    double Max() const;
    std::string Name() const { return NameOf(key); }
    /// A value as the series' reading says it: "37.5 %", "on", "+3", "123.456".
    std::string ValueText(double value) const;
    /// "13B node 10 indicated airspeed, m/s: 123.456 to 124, now 124", "analog node 3 lever 5: 12.5 to 75.0 %, now
    /// 50.0 %", "switch node 2 switch 12: switched 3 times, now on", "encoder node 1 knob 3: -1 to +4 steps, now +2,
    /// 2 fast"; "...: no value in the span" without a point.
    std::string Legend() const;
    /// The values a strip spans: a lever's 0-100 %, a switch's off and on, else the least and the greatest value.
    std::pair<double, double> Range() const;
    /// Drawn as steps: the value changes at a point and holds until the next (a switch, a knob).
    bool Steps() const;
    /// The last value stands until a frame says otherwise, so the line goes on to now: our modules send a lever, a
    /// switch or a knob when it moves, not over and over.
    bool Holds() const;
};

/// Points a series keeps at most, whatever its span: some 3 minutes of a value sent every millisecond.
constexpr std::size_t kMostPoints = 200000;

/// A mark on the time axis: so long before now, and its label ("-8 s", "now").
struct TimeTick {
    int64_t before_micros;
    std::string label;
};
/// The marks over a span, oldest first: every 1, 2, 5, 10, 15, 30 or 60 s, the first of these that gives at most
/// ten steps, from the span's start to now.
std::vector<TimeTick> TimeAxis(int64_t span_micros);

/// The series of a capture of the bus: their past from the frames its log keeps, the items of our modules counted
/// by the offsets its scan read (the factory offset until then).
class Plots {
public:
    explicit Plots(const BusCapture& capture) : capture_(capture) {}

    /// What can be plotted, by identifier and node: each lever, switch and knob of our modules that a frame named,
    /// the numbers of the last value of every other identifier but the node services'.
    std::vector<PlotKey> Offers() const;
    /// A series of the key with its past within the span from the frames the log keeps, if it is not plotted yet;
    /// false when it is.
    bool Add(const PlotKey& key);
    void Remove(const PlotKey& key);
    /// Adds the frame's value to the series it belongs to, and lets every series go the points older than the span
    /// before it. Called with the reading of every frame as the capture took it (BusCapture::Take).
    void Take(const BusReading& r);
    /// Lets every series go the points older than the span before now, the capture's time, which runs on while the
    /// bus is quiet.
    void Trim(int64_t now);
    /// A new span: each series taken anew from the frames the log keeps.
    void set_span_micros(int64_t span);
    int64_t span_micros() const { return span_; }
    const std::vector<Series>& series() const { return series_; }
    /// Forgets every point and every item seen (the capture was cleared or replaced).
    void ClearPoints();

private:
    /// A point of the frame at micros: of its value, or of what our module did.
    void Follow(Series& s, int64_t micros, const bus::Value& v, const std::optional<Operation>& operation) const;
    /// Lets go the points older than the span before now.
    void Trim(Series& s, int64_t now) const;
    void Fill(Series& s) const;

    const BusCapture& capture_;
    std::vector<Series> series_;
    int64_t span_ = 60000000;
    /// Of each node in the blocks of the encoder, switch and analog modules (identifier << 8 | node), the newest
    /// frame of each service code: the items it names, by the offset known when they are offered.
    std::unordered_map<uint32_t, std::map<uint8_t, bus::TimedFrame>> seen_;
};

}  // namespace modules
