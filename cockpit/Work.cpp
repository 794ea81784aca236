/*
 * Advances the work once and sends what it hands out; an empty turn returns 0, while a refused
 * frame stops the work.
 */
#include "cockpit/Work.h"

namespace cockpit {

std::optional<std::size_t> SendDue(Work& work, Clock::time_point now,
                                   const std::function<bool(const bus::Frame&)>& send) {
    const std::vector<bus::Frame> due = work.Advance(now);
    for (const bus::Frame& frame : due) {
        if (!send(frame)) {
            work.Stop();
            return std::nullopt;
        }
    }
    return due.size();
}

}  // namespace cockpit
