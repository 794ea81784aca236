// Frames as the adapter's reader hands them on, in tests: when each came, in microseconds, and its length.
#pragma once

#include <array>
#include <cstdint>

#include "bus/TimedFrame.h"

inline bus::TimedFrame At(int64_t micros, uint16_t id, std::array<uint8_t, 8> data, uint8_t length = 8) {
    return {micros, {id, data}, length};
}
