/*
 * Keeps time series of values seen on the bus and gives them names, legends, ranges and a time
 * axis. Take passes each new frame to the series of its identifier and node, Follow turns it into
 * a point, and Trim drops what has left the span. Fill rebuilds a series from the capture's log
 * through the same Follow, so live and replayed frames are read by the same rules. Lever, switch
 * and knob series hold their last value between frames, so they keep one point from before the
 * span and are replayed from the oldest logged frame. Offers lists what can be plotted, using the
 * frames remembered in seen_.
 */
#include "modules/Plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "bus/Decoding.h"
#include "bus/NumberText.h"
#include "bus/StandardIds.h"
#include "modules/BusCapture.h"
#include "modules/BusReading.h"
#include "modules/ModuleState.h"
#include "modules/OperatingFrames.h"

namespace modules {

namespace {

/// The item our module of the identifier's block sends; Value for every other identifier.
PlotItem ItemOfBlock(uint16_t id) {
    if (Info(kEncoder).Holds(id)) return PlotItem::Knob;
    if (Info(kSwitch).Holds(id)) return PlotItem::Switch;
    if (Info(kAnalog).Holds(id)) return PlotItem::Lever;
    return PlotItem::Value;
}

/// The item an operation is of, and its number.
std::pair<PlotItem, int> ItemNumberOf(const Operation& operation) {
    if (const auto* event = std::get_if<encoder::Event>(&operation)) return {PlotItem::Knob, event->encoder};
    if (const auto* change = std::get_if<switches::Change>(&operation)) return {PlotItem::Switch, change->number};
    return {PlotItem::Lever, std::get<analog::Value>(operation).number};
}

// snprintf cuts a text that would exceed the 47 characters the buffer can hold, rather than
// overrunning it.
std::string Printed(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/// A decoded number: whole ones as they are, others to three decimals.
std::string NumberText(double v) { return Printed(v == std::floor(v) ? "%.0f" : "%.3f", v); }

// The node fills the low 8 bits, so the pairs never collide: identifier 0x708 with node 3 gives
// 0x70803.
uint32_t NodeKey(uint16_t id, uint8_t node) { return uint32_t{id} << 8 | node; }

}  // namespace

std::string NameOf(const PlotKey& key) {
    const char* item = "";
    switch (key.item) {
        case PlotItem::Value: break;
        case PlotItem::Lever: item = " lever "; break;
        case PlotItem::Switch: item = " switch "; break;
        case PlotItem::Knob: item = " knob "; break;
    }
    if (key.item != PlotItem::Value) return MeaningOf(key.id, key.node) + item + std::to_string(key.index);
    std::string name = bus::Hex(key.id, 3) + " node " + std::to_string(key.node);
    // Only identifiers of class NOD are looked up; for the others the pointer stays null, and name
    // and unit are left out.
    const bus::StandardId* standard = bus::ClassOf(key.id) == bus::IdClass::NOD ? bus::StandardIdOf(key.id) : nullptr;
    if (standard != nullptr) name += " " + bus::NameInText(*standard);
    // Only the second and later numbers of a frame are marked, so index 0 has no suffix and index
    // 1 reads " [1]".
    if (key.index > 0) name += " [" + std::to_string(key.index) + "]";
    if (standard != nullptr && *standard->unit != '\0') name += std::string(", ") + standard->unit;
    return name;
}

double Series::Min() const {
    // Starts from the first point, not from 0, so that a series of only positive values does not
    // report a minimum of 0. An empty series gives 0.
    double m = points.empty() ? 0 : points.front().value;
    for (const PlotPoint& p : points) m = std::min(m, p.value);
    return m;
}

double Series::Max() const {
    double m = points.empty() ? 0 : points.front().value;
    for (const PlotPoint& p : points) m = std::max(m, p.value);
    return m;
}

std::string Series::ValueText(double value) const {
    switch (key.item) {
        case PlotItem::Value: break;
        case PlotItem::Lever: return Printed("%.1f %%", value);
        case PlotItem::Switch: return value > 0.5 ? "on" : "off";
        // A knob's value is a count of steps relative to its start, so it carries a sign, except
        // at 0.
        case PlotItem::Knob: return Printed(value == 0 ? "%.0f" : "%+.0f", value);
    }
    return NumberText(value);
}

std::string Series::Legend() const {
    if (points.empty()) return Name() + ": no value in the span";
    // Follow appends in the order of arrival, so the last point is the current value. The empty
    // case has to be dealt with first, as back() needs a point.
    const std::string now = ValueText(points.back().value);
    switch (key.item) {
        case PlotItem::Value: break;
        case PlotItem::Lever:
            return Name() + ": " + Printed("%.1f", Min()) + " to " + ValueText(Max()) + ", now " + now;
        case PlotItem::Switch: {
            long changes = 0;
            // Counts differences between neighbours, not frames: on, on, off, on is two changes.
            // The first point has no neighbour before it and counts as none.
            for (std::size_t i = 1; i < points.size(); ++i) changes += points[i].value != points[i - 1].value;
            return Name() + ": switched " + std::to_string(changes) + (changes == 1 ? " time" : " times") + ", now " +
                   now;
        }
        case PlotItem::Knob: {
            const auto fast = std::count_if(points.begin(), points.end(), [](const PlotPoint& p) { return p.marked; });
            return Name() + ": " + ValueText(Min()) + " to " + ValueText(Max()) + " steps, now " + now +
                   (fast > 0 ? ", " + std::to_string(fast) + " fast" : "");
        }
    }
    return Name() + ": " + ValueText(Min()) + " to " + ValueText(Max()) + ", now " + now;
}

// Levers and switches have a fixed scale so that small movements are not stretched to full height.
// For the other items both ends are equal when all values are the same, so a caller that scales by
// the difference must allow for 0.
std::pair<double, double> Series::Range() const {
    switch (key.item) {
        case PlotItem::Lever: return {0, 100};
        case PlotItem::Switch: return {0, 1};
        case PlotItem::Value:
        case PlotItem::Knob: break;
    }
    return {Min(), Max()};
}

bool Series::Steps() const { return key.item == PlotItem::Switch || key.item == PlotItem::Knob; }

bool Series::Holds() const { return key.item != PlotItem::Value; }

// Picks the smallest step that divides the span into at most ten parts: 60 s is too long for 5 s
// steps (50 s) and gets 10 s, with ticks from -60 s to now. Above 6000 s the step stays at 600 s
// and the ticks grow in number.
std::vector<TimeTick> TimeAxis(int64_t span_micros) {
    constexpr int64_t kSecond = 1000000;
    constexpr int64_t kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    int64_t step = kSteps[std::size(kSteps) - 1] * kSecond;
    for (int64_t s : kSteps) {
        if (span_micros <= 10 * s * kSecond) {
            step = s * kSecond;
            break;
        }
    }
    std::vector<TimeTick> ticks;
    // The integer division rounds down to a whole step, so a span of 47 s with 5 s steps starts at
    // -45 s. Ticks run from oldest to newest and end at 0.
    for (int64_t before = span_micros / step * step; before >= 0; before -= step) {
        ticks.push_back({before, before == 0 ? "now" : "-" + std::to_string(before / kSecond) + " s"});
    }
    return ticks;
}

std::vector<PlotKey> Plots::Offers() const {
    std::vector<PlotKey> keys;
    for (const bus::IdStats& s : capture_.reader().stats().Ids()) {
        if (ItemOfBlock(s.id) == PlotItem::Value) {
            // A node-service channel carries answers to whatever was asked, one service after another: no series.
            if (bus::ChannelOf(s.id).channel >= 0) continue;
            for (int i = 0; i < s.numbers; ++i) keys.push_back({s.id, s.node, PlotItem::Value, i});
            continue;
        }
        const auto seen = seen_.find(NodeKey(s.id, s.node));
        if (seen == seen_.end()) continue;
        const auto offset = capture_.modules().OffsetOf(s.id, s.node);
        // Marks where this module's keys begin, so that the sort below leaves the keys of earlier
        // identifiers in place.
        const std::size_t first = keys.size();
        for (const auto& [code, f] : seen->second) {
            // The remembered frames are decoded anew with the offset known now, so a changed
            // offset renumbers the items on offer. Codes that give no item are dropped.
            if (const auto operation = OperationOf(f.frame, f.length, offset)) {
                const auto [item, number] = ItemNumberOf(*operation);
                keys.push_back({s.id, s.node, item, number});
            }
        }
        // By number: the service codes wrap round with the offset.
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end(),
                  [](const PlotKey& a, const PlotKey& b) { return a.index < b.index; });
    }
    return keys;
}

bool Plots::Add(const PlotKey& key) {
    if (std::any_of(series_.begin(), series_.end(), [&](const Series& s) { return s.key == key; })) return false;
    series_.push_back({key, {}});
    // The new series starts with what the log already holds instead of waiting for the next frame.
    Fill(series_.back());
    return true;
}

void Plots::Remove(const PlotKey& key) {
    series_.erase(std::remove_if(series_.begin(), series_.end(), [&](const Series& s) { return s.key == key; }),
                  series_.end());
}

void Plots::Take(const BusReading& r) {
    const bus::TimedFrame& f = r.frame;
    // The node-ID is data byte 0, so a frame without data belongs to no node.
    if (f.length < 1) return;
    const uint16_t id = f.frame.id;
    const uint8_t node = f.frame.data[0];
    if (ItemOfBlock(id) != PlotItem::Value && f.length >= 3) {
        // Keeps one frame per service code, which is data byte 2; hence the length of at least 3
        // above.
        const auto [kept, first] = seen_[NodeKey(id, node)].try_emplace(f.frame.data[2], f);
        if (!first && f.length >= kept->second.length) kept->second = f;  // a shorter frame hides no item
    }
    // What our module did counted from the offset the capture knows, as the series of its items count.
    for (Series& s : series_) {
        if (s.key.id == id && s.key.node == node) Follow(s, f.micros, r.decoded.value, r.operation);
        // Trims every series, not only the one the frame belongs to, because the frame's time
        // moves the span on for all of them.
        Trim(s, f.micros);
    }
}

void Plots::Follow(Series& s, int64_t micros, const bus::Value& v, const std::optional<Operation>& operation) const {
    PlotPoint point{micros, 0};
    if (s.key.item == PlotItem::Value) {
        // A frame may carry fewer numbers than the one the series was made from; it then adds no
        // point.
        if (s.key.index < 0 || static_cast<std::size_t>(s.key.index) >= v.numbers.size()) return;
        point.value = v.numbers[static_cast<std::size_t>(s.key.index)];
        if (!std::isfinite(point.value)) return;  // a float's NaN or infinity: no place on a strip
    } else {
        // Compares item and number, so a frame for knob 2 adds nothing to the series of knob 3 on
        // the same module.
        if (!operation || ItemNumberOf(*operation) != std::pair{s.key.item, s.key.index}) return;
        if (const auto* value = std::get_if<analog::Value>(&*operation)) {
            point.value = LeverPercent(value->value);
        } else if (const auto* change = std::get_if<switches::Change>(&*operation)) {
            point.value = change->on ? 1 : 0;
        } else {
            const auto& event = std::get<encoder::Event>(*operation);
            if (event.action != encoder::kStepUp && event.action != encoder::kStepDown) return;  // a press
            // The position is carried by the last point alone: after points 1 and 2, a step down
            // gives 1. Dropping old points therefore loses no count, but clearing them all starts
            // again at 0.
            const double position = s.points.empty() ? 0 : s.points.back().value;
            point.value = position + (event.action == encoder::kStepUp ? 1 : -1);
            point.marked = event.fast;
        }
    }
    s.points.push_back(point);
    // One point is added per call, so removing one is enough to keep to the limit.
    if (s.points.size() > kMostPoints) s.points.pop_front();
}

// Moves the span on when no frame arrives, since Take trims only on a frame.
void Plots::Trim(int64_t now) {
    for (Series& s : series_) Trim(s, now);
}

void Plots::Trim(Series& s, int64_t now) const {
    const int64_t from = now - span_;
    // With the span starting at 90 s and points at 80, 85 and 95 s, the point at 80 goes and the
    // one at 85 stays, as it gives the value at 90. At least one point always remains.
    if (s.Holds()) {
        // The newest point before the span stays: its value held at the span's start.
        while (s.points.size() >= 2 && s.points[1].micros <= from) s.points.pop_front();
    } else {
        while (!s.points.empty() && s.points.front().micros < from) s.points.pop_front();
    }
}

void Plots::Fill(Series& s) const {
    s.points.clear();
    const bus::FrameLog& log = capture_.log();
    uint64_t first = log.first();
    // A series that does not hold needs nothing from before the span, so a binary search skips the
    // older frames. It relies on the log's time order.
    if (!s.Holds()) {
        // The first frame within the span: the log keeps them in time order.
        const int64_t from = capture_.now() - span_;
        for (uint64_t high = log.end(); first < high;) {
            const uint64_t middle = first + (high - first) / 2;
            if (log.at(middle).micros < from) {
                first = middle + 1;
            } else {
                high = middle;
            }
        }
    }
    // What holds, from the oldest frame kept: the state at the span's start, a knob's steps counted from there.
    const auto offset = capture_.modules().OffsetOf(s.key.id, s.key.node);
    // All logged frames are read with the offset known now, whatever it was when they arrived.
    for (uint64_t n = first; n < log.end(); ++n) {
        const bus::TimedFrame& f = log.at(n);
        if (f.frame.id != s.key.id || f.length < 1 || f.frame.data[0] != s.key.node) continue;
        if (s.key.item == PlotItem::Value) {
            Follow(s, f.micros, bus::Decode(f.frame, f.length).value, std::nullopt);
        } else {
            Follow(s, f.micros, {}, OperationOf(f.frame, f.length, offset));
        }
    }
    Trim(s, capture_.now());
}

void Plots::set_span_micros(int64_t span) {
    span_ = span;
    // Refilled, not just trimmed: a longer span needs points that Trim has already dropped, and
    // only the log still has them.
    for (Series& s : series_) Fill(s);
}

// The series themselves stay and fill again with new frames; a knob counts from 0 again. With
// seen_ empty, Offers lists no knob, switch or lever until its module sends again.
void Plots::ClearPoints() {
    for (Series& s : series_) s.points.clear();
    seen_.clear();
}

}  // namespace modules
