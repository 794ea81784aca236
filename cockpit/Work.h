// Work on many modules at once, written without any input or output of its own: a front end sends the frames it
// asks for, offers it every frame it reads and tells it the time. tavrin-cli drives it in a loop, a window on its
// timer; tests step its clock themselves.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "bus/Reports.h"

namespace cockpit {

using Clock = std::chrono::steady_clock;

/// How far a piece of work has come: steps done of the steps it has in sight (both may grow as it learns more).
struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
};

class Work {
public:
    virtual ~Work() = default;

    /// Lets the deadlines up to now pass, then hands out the frames to send now, in order. The caller first offers
    /// every frame that reached the computer before now: once now is past NextDeadline(), that means catching up
    /// with whatever reads the adapter, so that a deadline means that nothing came in time.
    virtual std::vector<bus::Frame> Advance(Clock::time_point now) = 0;
    /// A frame read from the bus, in the order read.
    virtual void Offer(const bus::Frame& frame) = 0;
    /// The next time at which a wait for an answer ends; none when no answer is waited for.
    virtual std::optional<Clock::time_point> NextDeadline() const = 0;
    virtual bool Done() const = 0;
    /// Sends nothing new from now on; Done() once what was sent has been answered or given up.
    virtual void Stop() = 0;
    virtual Progress progress() const = 0;
    /// The front end had to let frames go unread (its own hold was full): answers may be lost.
    virtual void NoteLostFrames() {}
};

/// What a front end does with the work at each turn: the frames it hands out now (Advance), each to send, in order.
/// How many went; none when send refused one, the work then stopped and the frames after it not sent.
std::optional<std::size_t> SendDue(Work& work, Clock::time_point now,
                                   const std::function<bool(const bus::Frame&)>& send);

}  // namespace cockpit
