/*
 * Two threads spin from construction until the destructor clears a shared flag and joins them.
 */
#include <atomic>
#include <thread>

#include "BusyCores.h"

struct BusyCores::Spinners {
    std::atomic<bool> spinning{true};
    std::thread threads[2];
};

BusyCores::BusyCores() : spinners_(std::make_unique<Spinners>()) {
    for (std::thread& thread : spinners_->threads) {
        thread = std::thread([this] {
            for (volatile unsigned long spin = 0; spinners_->spinning.load(std::memory_order_relaxed);
                 spin = spin + 1) {
            }
        });
    }
}

BusyCores::~BusyCores() {
    // Cleared first: join would otherwise wait forever on a loop that still sees true.
    spinners_->spinning = false;
    for (std::thread& thread : spinners_->threads) thread.join();
}
