/*
 * Feeds each frame to a reader with statistics, a log and a module list, and selects the logged
 * frames that pass a filter and a search text. The selection stores frame numbers, not frames. It
 * must therefore follow the log before its rows are looked up, as the log may have let some go.
 */
#include "modules/BusCapture.h"

#include <algorithm>
#include <cctype>

#include "bus/LogFormats.h"

namespace modules {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<SeenModule> BusCapture::Take(const bus::TimedFrame& f) {
    reader_.Take(f);
    log_.Add(f);
    newest_ = f.micros;
    return modules_.Take(f);
}

void BusCapture::Clear() {
    // A fresh reader drops the old counts; the bitrate is handed over, or the constructor's
    // default would replace it.
    reader_ = BusReader(reader_.stats().bitrate());
    log_.Clear();
    modules_.Clear();
    newest_ = 0;
}

std::string SearchText(const bus::TimedFrame& f) { return bus::CandumpLine(f) + "  " + ReadingText(ReadingOf(f)); }

void LogSelection::Set(const bus::FilterSet& filter, const std::string& search, const bus::FrameLog& log) {
    filter_ = filter;
    search_ = Lower(search);
    numbers_.clear();
    next_ = log.first();
    Follow(log);
}

void LogSelection::Follow(const bus::FrameLog& log) {
    while (!numbers_.empty() && numbers_.front() < log.first()) numbers_.pop_front();
    // Frames that left the log unseen are skipped: with next_ at 10 and a log holding 15 to 19,
    // the loop starts at 15.
    for (uint64_t n = std::max(next_, log.first()); n < log.end(); ++n) {
        if (Keeps(log.at(n))) numbers_.push_back(n);
    }
    next_ = log.end();
}

bool LogSelection::Keeps(const bus::TimedFrame& f) const {
    // The cheap identifier test comes first, sparing rejected frames the decoding and formatting
    // in SearchText.
    if (!filter_.Keeps(f.frame.id)) return false;
    return search_.empty() || Lower(SearchText(f)).find(search_) != std::string::npos;
}

}  // namespace modules
