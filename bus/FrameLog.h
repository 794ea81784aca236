// Every frame in order, up to a bound: the oldest are let go, and counted, when the bound is reached. Frames keep
// their number in arrival order, so a view of some of them stays right while old ones go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bus/TimedFrame.h"

namespace bus {

class FrameLog {
public:
    explicit FrameLog(std::size_t capacity) : capacity_(capacity) {}

    void Add(const TimedFrame& f);
    /// Number of the oldest frame kept, and one past the newest: frames first() to end() - 1 are kept.
    uint64_t first() const { return end_ - frames_.size(); }
    uint64_t end() const { return end_; }
    /// Frame number n, which must be kept.
    const TimedFrame& at(uint64_t n) const { return frames_[(head_ + (n - first())) % frames_.size()]; }
    std::size_t size() const { return frames_.size(); }
    std::size_t capacity() const { return capacity_; }
    /// Frames let go to keep within the bound.
    uint64_t let_go() const { return first(); }
    void Clear();

private:
    std::size_t capacity_;
    std::vector<TimedFrame> frames_;
    std::size_t head_ = 0;  ///< index of the oldest frame once the log is full
    uint64_t end_ = 0;
};

}  // namespace bus
