/*
 * Keeps the polling loop's clock and arrow countdown; each accepted timestamp becomes the base of
 * the next distance.
 */
#include "link/PollState.h"

#include "bus/MonitorLine.h"

unsigned char first = 1;
uint32_t Timestamp = 0;
uint32_t PreviousTime = 0;
uint32_t DeltaTime = 0;
uint8_t EncOneShot = 0;
int8_t UpDownFlag = 0;

namespace usb::poll {

std::string last_monitor_line;

void Reset() {
    first = 1;
    Timestamp = PreviousTime = DeltaTime = 0;
    EncOneShot = 0;
    UpDownFlag = 0;
    last_monitor_line.clear();
}

uint32_t AcceptTimestamp(uint32_t timestamp) {
    Timestamp = timestamp;
    DeltaTime = bus::TimeDistance(Timestamp, PreviousTime);
    PreviousTime = Timestamp;
    return DeltaTime;
}

bool CountDownArrow() {
    // Without this check the decrement would wrap from 0 to 255. From 2, successive calls give
    // false, true, false.
    if (EncOneShot == 0) return false;
    return --EncOneShot == 0;
}

}  // namespace usb::poll
