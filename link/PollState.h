// The time and indication state of the polling loop.
#pragma once

#include <cstdint>
#include <string>

extern unsigned char first;    ///< 1 until the first tick has completed start-up
extern uint32_t Timestamp;     ///< adapter timestamp of the last accepted frame, microseconds
extern uint32_t PreviousTime;  ///< timestamp of the frame before it
extern uint32_t DeltaTime;     ///< distance between the two, microseconds
extern uint8_t EncOneShot;     ///< ticks left until the lit encoder arrow is put back; 0 = none pending
extern int8_t UpDownFlag;      ///< +n up arrow n lit, -n down arrow n lit, 0 none

namespace usb::poll {
/// The monitor line of the last accepted frame, for an answer that shows it once more.
extern std::string last_monitor_line;
}  // namespace usb::poll

namespace usb::poll {

/// Start values: first = 1, everything else 0 or empty.
void Reset();

/// Takes the timestamp of an accepted frame and returns its distance to the previous one.
uint32_t AcceptTimestamp(uint32_t timestamp);

/// One tick of the arrow countdown; true when it has just run out and the lit arrow must be put back.
bool CountDownArrow();

/// Reads handled in one tick at most: the kernel keeps 63 reports waiting, so this empties its queue.
constexpr int kMaxReportsPerTick = 64;

}  // namespace usb::poll
