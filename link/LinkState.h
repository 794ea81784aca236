// The adapter handle and the report buffers, shared by every sender and the polling loop.
#pragma once

#include <hidapi.h>

#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

constexpr int kIdentityChars = 64;

extern hid_device* CAN_FD_Device;     ///< the open adapter, null while none is open
extern hid_device_info* device_info;  ///< the last enumeration, released before the search returns
extern wchar_t ManufacturerString[kIdentityChars];
extern wchar_t ProductString[kIdentityChars];
extern wchar_t SerialString[kIdentityChars];
extern unsigned char OutputReport[15];  ///< the output report under construction or last sent
extern unsigned char InputReport[15];   ///< the last input report read
extern unsigned char USB_Report[11];    ///< node-service request payload: bytes 1-2 identifier, 3-10 data
extern unsigned char Initialized;       ///< 1 while the adapter opened by start-up or Reset is open
extern int OutputReportNode;            ///< the program's own node to the adapter for output reports, -1 when none

namespace usb {

/// A report taken off the adapter before the polling loop asked for it, handed on later in arrival order.
struct HeldReport {
    int length;  ///< as the read returned it: 15 for a frame, -1 for a failed read
    std::array<unsigned char, 15> bytes;
};

/// The reports held for the polling loop, filled by the background reader's thread and by paced sends. Every access
/// takes the lock: no caller sees the queue itself.
class HeldReports {
public:
    /// About 20 MB, some 17 minutes of a bus carrying the adapter's 1000 frames a second that nobody takes.
    static constexpr std::size_t kDefaultCapacity = 1000000;

    /// Holds the report after the others; false when capacity() are held already: it is dropped and counted.
    bool Hold(const HeldReport& report);
    /// The oldest held report, taken off the queue; none when nothing is held.
    std::optional<HeldReport> TakeOldest();
    std::size_t Count() const;
    /// Reports dropped since the session began because the hold was full.
    std::size_t Dropped() const;
    std::size_t capacity() const;
    void SetCapacity(std::size_t capacity);
    /// Drops every held report and the count of dropped ones: they belong to the adapter session that is ending.
    void Drop();

private:
    mutable std::mutex mutex_;
    std::deque<HeldReport> reports_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t dropped_ = 0;
};
extern HeldReports held_reports;

/// A copy of every report taken off the adapter, while tapping is on: a second reader in the same program (a bus
/// window beside the configuration window on the demo bus) gets them as a second open handle on the adapter gets
/// them from the system.
extern HeldReports tapped_reports;
/// Turning it off drops what was copied.
void SetTapping(bool on);
bool Tapping();

/// Forgets the adapter (without closing it), zeroes every buffer and gives the hold its default capacity.
void ResetState();

}  // namespace usb
