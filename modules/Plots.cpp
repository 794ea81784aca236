/*
 * Collects numbers from received frames into one series per key. Take compares each frame with
 * every series, decodes it on a match and appends one number, then trims that series from its old
 * end.
 */
#include "modules/Plots.h"

#include <algorithm>
#include <cstdio>

#include "bus/Decoding.h"

namespace modules {

double Series::Min() const {
    // Starting from the first point rather than 0 keeps 0 out of the result when all values are
    // positive.
    double m = points.empty() ? 0 : points.front().value;
    for (const PlotPoint& p : points) m = std::min(m, p.value);
    return m;
}

double Series::Max() const {
    double m = points.empty() ? 0 : points.front().value;
    for (const PlotPoint& p : points) m = std::max(m, p.value);
    return m;
}

std::string Series::Name() const {
    char text[32];
    std::snprintf(text, sizeof text, "%03X node %u [%d]", key.id, key.node, key.index);
    return text;
}

bool Plots::Add(const PlotKey& key) {
    if (std::any_of(series_.begin(), series_.end(), [&](const Series& s) { return s.key == key; })) return false;
    series_.push_back({key, {}});
    return true;
}

void Plots::Remove(const PlotKey& key) {
    series_.erase(std::remove_if(series_.begin(), series_.end(), [&](const Series& s) { return s.key == key; }),
                  series_.end());
}

void Plots::Take(const bus::TimedFrame& f) {
    for (Series& s : series_) {
        // The length test comes before data[0], the node-ID, is compared.
        if (s.key.id != f.frame.id || f.length < 1 || s.key.node != f.frame.data[0]) continue;
        const bus::Value v = bus::Decode(f.frame, f.length).value;
        if (s.key.index < 0 || static_cast<std::size_t>(s.key.index) >= v.numbers.size()) continue;
        s.points.push_back({f.micros, v.numbers[static_cast<std::size_t>(s.key.index)]});
        // A point exactly span old stays. Trimming follows an append only, so a series that gets
        // no new frames keeps its old points.
        while (!s.points.empty() && (s.points.front().micros < f.micros - span_ || s.points.size() > kMostPoints)) {
            s.points.pop_front();
        }
    }
}

void Plots::ClearPoints() {
    for (Series& s : series_) s.points.clear();
}

}  // namespace modules
