// Frames sent again with the spacing they had: which of them are due a given time after the start, at a speed, once
// or over and over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bus/TimedFrame.h"

namespace bus {

class Replay {
public:
    /// speed 2 sends twice as fast; frames must be in time order (a frame earlier than the one before is due at once).
    Replay(std::vector<TimedFrame> frames, double speed, bool loop);

    /// The frames due by elapsed microseconds since the start, in order, each once.
    std::vector<TimedFrame> Due(int64_t elapsed_micros);
    bool done() const { return !loop_ && next_ == frames_.size(); }
    /// The elapsed microseconds at which the next frame falls due; only while not done().
    int64_t next_due() const { return DueAt(next_); }
    uint64_t sent() const { return sent_; }
    /// Frames a pass sends.
    std::size_t size() const { return frames_.size(); }
    /// Passes begun, the first counted as 1.
    uint64_t pass() const { return sent_ / (frames_.empty() ? 1 : frames_.size()) + 1; }

private:
    int64_t DueAt(std::size_t i) const;

    std::vector<TimedFrame> frames_;
    double speed_;
    bool loop_;
    std::size_t next_ = 0;
    int64_t pass_start_ = 0;  ///< elapsed time at which the current pass began
    uint64_t sent_ = 0;
};

}  // namespace bus
