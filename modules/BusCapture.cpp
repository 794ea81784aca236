#include "modules/BusCapture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "bus/CanLog.h"
#include "bus/LogFormats.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"

namespace modules {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// The frames that say what an encoder, switch or analog module did, counted from the module's offset.
bool CountsFromOffset(uint16_t id) {
    return Info(kEncoder).Holds(id) || Info(kSwitch).Holds(id) || Info(kAnalog).Holds(id);
}

}  // namespace

BusReading BusCapture::Take(const bus::TimedFrame& f) {
    // Its module's offset as a scan read it, known before the frame: one that tells an offset is an answer.
    const auto offset = CountsFromOffset(f.frame.id) ? modules_.OffsetOf(f.frame.id, f.frame.data[0]) : std::nullopt;
    BusReading r = reader_.Take(f, offset);
    if (log_.end() == 0) started_ = f.micros;
    // The note of frame n at n modulo the log's bound, as the log keeps its frames.
    KeptNote note{r.note.gap, -1};
    if (r.note.answer_micros) {
        note.answer_micros = static_cast<int32_t>(std::clamp<int64_t>(*r.note.answer_micros, 0, INT32_MAX));
    }
    if (notes_.size() < log_.capacity()) {
        notes_.push_back(note);
    } else {
        notes_[log_.end() % log_.capacity()] = note;
    }
    log_.Add(f);
    newest_ = f.micros;
    modules_.Take(r);
    return r;
}

void BusCapture::Clear() {
    reader_ = BusReader(reader_.stats().bitrate());
    log_.Clear();
    notes_.clear();
    modules_.Clear();
    newest_ = 0;
    started_ = 0;
    anchored_frames_ = 0;
}

void BusCapture::FollowClock(std::chrono::steady_clock::time_point now) {
    const uint64_t frames = reader_.stats().frames();
    if (frames == 0) return;
    if (frames != anchored_frames_) {
        anchored_frames_ = frames;
        anchor_ = now;
    }
    reader_.stats().AdvanceTo(newest_ + std::chrono::duration_cast<std::chrono::microseconds>(now - anchor_).count());
}

BusReading BusCapture::ReadingOf(const bus::TimedFrame& f) const {
    return modules::ReadingOf(f, modules_.OffsetOf(f.frame.id, f.frame.data[0]));
}

BusReading BusCapture::ReadingAt(uint64_t n) const {
    BusReading r = ReadingOf(log_.at(n));
    const KeptNote& note = notes_[n % log_.capacity()];
    r.note.gap = note.gap;
    if (note.answer_micros >= 0) r.note.answer_micros = note.answer_micros;
    return r;
}

std::string SearchText(const BusReading& r) {
    // What the Log shows (the identifier, the bytes one by one, the reading), and the candump form ID#DATA.
    std::string text = bus::FormatId(r.frame.frame) + "  " + SpacedData(r.frame) + "  " + ReadingText(r) + "  ";
    return text + bus::CandumpLine(r.frame);
}

std::string SpacedData(const bus::TimedFrame& f) {
    return bus::HexBytes(f.frame.data.data(), std::min<size_t>(f.length, 8), " ");
}

void LogSelection::Set(const bus::FilterSet& filter, const std::string& search, const BusCapture& capture) {
    filter_ = filter;
    search_ = Lower(search);
    numbers_.clear();
    next_ = capture.log().first();
    Follow(capture);
}

void LogSelection::Follow(const BusCapture& capture) {
    const bus::FrameLog& log = capture.log();
    while (!numbers_.empty() && numbers_.front() < log.first()) numbers_.pop_front();
    for (uint64_t n = std::max(next_, log.first()); n < log.end(); ++n) {
        if (Keeps(capture, n)) numbers_.push_back(n);
    }
    next_ = log.end();
}

bool LogSelection::Keeps(const BusCapture& capture, uint64_t n) const {
    if (!filter_.Keeps(capture.log().at(n).frame.id)) return false;
    return search_.empty() || Lower(SearchText(capture.ReadingAt(n))).find(search_) != std::string::npos;
}

}  // namespace modules
