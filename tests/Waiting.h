// Waits with a deadline for the tests: a wait that runs out fails and says what it waited for, so that no test hangs
// on a busy machine and none passes on a bet about how the threads are scheduled.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "sim/VirtualAdapter.h"

namespace waiting {

/// Long enough for a machine whose cores are busy with other work; a wait this long means something is wrong.
constexpr std::chrono::seconds kPatience{20};

/// Waits until `done` holds; fails naming `what` when it still does not after `patience`.
inline ::testing::AssertionResult Until(const std::string& what, const std::function<bool()>& done,
                                        std::chrono::milliseconds patience = kPatience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return ::testing::AssertionFailure() << "waited " << patience.count() << " ms for " << what << ", in vain";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return ::testing::AssertionSuccess();
}

/// Waits until the program has taken every report off the virtual adapter.
inline ::testing::AssertionResult AdapterEmptied() {
    return Until("the adapter's queue to be emptied",
                 [] { return sim::VirtualAdapter::Instance().WaitingReports() == 0; });
}

/// Frame n of a numbered run: n in the first two bytes (the second masked, so it is not zero), and six bytes that
/// differ from each other and change from frame to frame, so that a lost, zeroed, moved or repeated byte shows.
inline sim::BusFrame Numbered(uint16_t id, int n) {
    const auto b = [n](int salt) { return static_cast<uint8_t>(n * 7 + salt); };
    return {id,
            {static_cast<uint8_t>(n), static_cast<uint8_t>((n >> 8) ^ 0xA5), b(0x13), b(0x35), b(0x57), b(0x79),
             b(0x9B), b(0xBD)}};
}

/// Feeds frames `from` to `to` - 1 to the adapter once it is opened, each as soon as its queue has room: at the pace
/// the program takes them, so a frame missing at the other end was lost by the program. Frame n is `frame(n)`,
/// stamped `stamp(n)`. Returns how many went in; a failure says where the feed stopped and why.
inline int FeedAsTaken(int from, int to, const std::function<sim::BusFrame(int)>& frame,
                       const std::function<uint32_t(int)>& stamp) {
    auto& adapter = sim::VirtualAdapter::Instance();
    if (!Until("the program to open the adapter", [&] { return adapter.OpenHandles() > 0; })) {
        ADD_FAILURE() << "the program never opened the adapter";
        return 0;
    }
    for (int n = from; n < to; ++n) {
        if (!adapter.ReceiveWhenRoom(frame(n), stamp(n), std::chrono::steady_clock::now() + kPatience)) {
            ADD_FAILURE() << "frame " << n << " found the adapter's queue full for " << kPatience.count()
                          << " s: nobody was reading it";
            return n - from;
        }
    }
    return to - from;
}

}  // namespace waiting
