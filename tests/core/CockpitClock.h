// The cockpit's work in tests runs on a clock the test moves: t0 is where each test starts it, an hour after the
// clock's zero so that no time in a test is the zero a default time point holds.
#pragma once

#include <chrono>

#include "cockpit/Work.h"

namespace cockpit_test {

using cockpit::Clock;
using std::chrono::milliseconds;

inline const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

}  // namespace cockpit_test
