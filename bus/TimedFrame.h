// A frame as read off the bus or out of a log: its time and how many of its data bytes it carried.
#pragma once

#include <cstdint>

#include "bus/Reports.h"

namespace bus {

struct TimedFrame {
    int64_t micros = 0;  ///< microseconds since 1970, or since the start of a log that names no date
    Frame frame;
    uint8_t length = 8;  ///< data bytes on the wire, 0-8; the adapter always carries 8
};

}  // namespace bus
