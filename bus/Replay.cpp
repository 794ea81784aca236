#include "bus/Replay.h"

namespace bus {

Replay::Replay(std::vector<TimedFrame> frames, double speed, bool loop)
    : frames_(std::move(frames)), speed_(speed), loop_(loop && !frames_.empty()) {}

int64_t Replay::DueAt(std::size_t i) const {
    const int64_t since_first = frames_[i].micros - frames_.front().micros;
    return pass_start_ + static_cast<int64_t>(double(since_first > 0 ? since_first : 0) / speed_);
}

std::vector<TimedFrame> Replay::Due(int64_t elapsed_micros) {
    std::vector<TimedFrame> due;
    while (next_ < frames_.size() && DueAt(next_) <= elapsed_micros) {
        due.push_back(frames_[next_++]);
        ++sent_;
        if (next_ == frames_.size() && loop_) {
            // The next pass starts right after the last frame of this one.
            const int64_t pass_end = DueAt(frames_.size() - 1);
            const bool instant = pass_end == pass_start_;
            pass_start_ = pass_end;
            next_ = 0;
            if (instant) break;  // a log of frames all at one time: one pass a call
        }
    }
    return due;
}

}  // namespace bus
