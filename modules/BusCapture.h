// What a bus window holds of the bus: every frame counted and decoded, the newest of them kept in order, and which
// of the kept frames a filter and a search text show.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "bus/CanFilter.h"
#include "bus/FrameLog.h"
#include "modules/BusReading.h"
#include "modules/SeenModules.h"

namespace modules {

/// Frames a bus window keeps: 32 MB at 24 bytes a frame and 8 of its note, some 2 minutes of a full bus at 8000
/// frames a second.
constexpr std::size_t kKeptFrames = 1000000;

class BusCapture {
public:
    explicit BusCapture(std::size_t kept = kKeptFrames, int64_t bitrate = 1000000) : reader_(bitrate), log_(kept) {}

    /// Counts, decodes and keeps a frame; frames come in time order. Its reading, as ReadingAt reads it now, for
    /// the views that follow the frames as they come.
    BusReading Take(const bus::TimedFrame& f);
    /// Forgets every frame and count.
    void Clear();

    const BusReader& reader() const { return reader_; }
    const bus::FrameLog& log() const { return log_; }
    const SeenModules& modules() const { return modules_; }
    /// Time of the newest frame, 0 before the first.
    int64_t newest() const { return newest_; }
    /// Time of the first frame taken since the capture began (or was cleared), 0 before it.
    int64_t started() const { return started_; }
    /// Keeps the time running by a steady clock while the bus is quiet: the frames taken since the last call are
    /// taken to have come by this time, and with none since, the time on the frames' scale runs on from the newest
    /// frame as the steady clock does. The statistics are told it (BusStatistics::AdvanceTo). Nothing before the
    /// first frame.
    void FollowClock(std::chrono::steady_clock::time_point now);
    /// The time on the frames' scale now: the newest frame's, run on by FollowClock; 0 before the first frame.
    int64_t now() const { return reader_.stats().now(); }
    /// A frame read on its own (ReadingOf), with the offset of its module where a scan has read it.
    BusReading ReadingOf(const bus::TimedFrame& f) const;
    /// Kept frame n (log().first() to log().end() - 1) as ReadingOf reads it, with what the frames before it told
    /// when it came: the messages lost before it and, for an answer, its latency.
    BusReading ReadingAt(uint64_t n) const;

private:
    BusReader reader_;
    bus::FrameLog log_;
    /// What the frames before a kept frame told when it came: 8 bytes, not a BusReading's note of 24.
    struct KeptNote {
        uint32_t gap;
        int32_t answer_micros;  ///< -1: no answer
    };
    std::vector<KeptNote> notes_;
    SeenModules modules_;
    int64_t newest_ = 0;
    int64_t started_ = 0;
    uint64_t anchored_frames_ = 0;  ///< the frames taken when the clock was last followed with new ones
    std::chrono::steady_clock::time_point anchor_{};
};

/// The text a search looks in: what the Log shows of the frame (its identifier, its bytes one by one, the reading)
/// and its candump form ID#DATA.
std::string SearchText(const BusReading& r);
/// The data bytes as the Log shows them: "01 0B 05 80".
std::string SpacedData(const bus::TimedFrame& f);

/// The numbers of the kept frames that a filter and a search text (any case, anywhere in SearchText) keep.
class LogSelection {
public:
    /// New conditions: the selection is made anew from what the capture's log keeps.
    void Set(const bus::FilterSet& filter, const std::string& search, const BusCapture& capture);
    /// Takes the frames added since the last call, and forgets those the log let go. A frame is searched with the
    /// offsets the capture knows when it is looked at: an offset a later scan reads changes what an older row says,
    /// not whether it is shown, until the conditions are set anew.
    void Follow(const BusCapture& capture);

    std::size_t size() const { return numbers_.size(); }
    /// The frame number in row r.
    uint64_t at(std::size_t row) const { return numbers_[row]; }

private:
    bool Keeps(const BusCapture& capture, uint64_t n) const;

    bus::FilterSet filter_;
    std::string search_;  ///< lower case
    std::deque<uint64_t> numbers_;
    uint64_t next_ = 0;  ///< the first frame number not looked at yet
};

}  // namespace modules
