/*
 * Asks Windows for the working set, and keeps cores busy with two threads that spin until the
 * destructor stops them.
 */
#include <atomic>
#include <thread>

// clang-format off
#include <windows.h>  // before psapi.h, which needs its types
#include <psapi.h>
// clang-format on

#include "Machine.h"

long ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    // Bytes to KiB: 5242880 gives 5120.
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

struct BusyCores::Spinners {
    std::atomic<bool> spinning{true};
    std::thread threads[2];
};

BusyCores::BusyCores() : spinners_(std::make_unique<Spinners>()) {
    for (std::thread& thread : spinners_->threads) {
        thread = std::thread([this] {
            // The counter is volatile so the loop keeps real work; relaxed order suffices because
            // the flag guards no other data.
            for (volatile unsigned long spin = 0; spinners_->spinning.load(std::memory_order_relaxed);
                 spin = spin + 1) {
            }
        });
    }
}

BusyCores::~BusyCores() {
    spinners_->spinning = false;
    for (std::thread& thread : spinners_->threads) thread.join();
}
