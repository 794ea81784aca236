/*
 * Keeps the newest frames in a ring: once it is full, head_ marks the oldest, overwritten next.
 * end_ also counts frames not kept.
 */
#include "bus/FrameLog.h"

namespace bus {

void FrameLog::Add(const TimedFrame& f) {
    ++end_;
    if (capacity_ == 0) return;
    if (frames_.size() < capacity_) {
        frames_.push_back(f);
        return;
    }
    frames_[head_] = f;
    head_ = (head_ + 1) % frames_.size();
}

void FrameLog::Clear() {
    frames_.clear();
    head_ = 0;
    end_ = 0;
}

}  // namespace bus
