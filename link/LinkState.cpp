/*
 * Defines the adapter state shared by the senders and the polling loop, and two bounded queues of
 * reports. Hold appends at the back and TakeOldest removes from the front, each under the queue's
 * own lock, so the background reader can fill a queue while another thread empties it. The plain
 * globals have no lock of their own.
 */
#include "link/LinkState.h"

#include <algorithm>
#include <atomic>
#include <iterator>

hid_device* CAN_FD_Device = nullptr;
hid_device_info* device_info = nullptr;
wchar_t ManufacturerString[kIdentityChars] = {};
wchar_t ProductString[kIdentityChars] = {};
wchar_t SerialString[kIdentityChars] = {};
unsigned char OutputReport[15] = {};
unsigned char InputReport[15] = {};
unsigned char USB_Report[11] = {};
unsigned char Initialized = 0;
int OutputReportNode = -1;

namespace usb {

HeldReports held_reports;
HeldReports tapped_reports;

namespace {
// Atomic because the background reader tests it for each report while another thread may switch
// it.
std::atomic<bool> tapping{false};
}  // namespace

void SetTapping(bool on) {
    tapping = on;
    if (!on) tapped_reports.Drop();
}

bool Tapping() { return tapping; }

bool HeldReports::Hold(const HeldReport& report) {
    std::lock_guard lock(mutex_);
    // SetCapacity can lower the limit below what is held: with 5 held and a capacity of 2, four
    // must be taken before another is accepted.
    if (reports_.size() >= capacity_) {
        ++dropped_;
        return false;
    }
    reports_.push_back(report);
    return true;
}

std::optional<HeldReport> HeldReports::TakeOldest() {
    std::lock_guard lock(mutex_);
    if (reports_.empty()) return std::nullopt;
    // Copied first, since pop_front destroys the element that front refers to.
    const HeldReport oldest = reports_.front();
    reports_.pop_front();
    return oldest;
}

std::size_t HeldReports::Count() const {
    std::lock_guard lock(mutex_);
    return reports_.size();
}

std::size_t HeldReports::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t HeldReports::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

void HeldReports::SetCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
}

void HeldReports::Drop() {
    std::lock_guard lock(mutex_);
    reports_.clear();
    dropped_ = 0;
}

void ResetState() {
    // CloseAdapter closes only what this pointer and OutputReportNode still name, so it must run
    // before this.
    CAN_FD_Device = nullptr;
    device_info = nullptr;
    std::fill(std::begin(ManufacturerString), std::end(ManufacturerString), L'\0');
    std::fill(std::begin(ProductString), std::end(ProductString), L'\0');
    std::fill(std::begin(SerialString), std::end(SerialString), L'\0');
    std::fill(std::begin(OutputReport), std::end(OutputReport), 0);
    std::fill(std::begin(InputReport), std::end(InputReport), 0);
    std::fill(std::begin(USB_Report), std::end(USB_Report), 0);
    Initialized = 0;
    OutputReportNode = -1;
    held_reports.Drop();
    // Drop leaves the capacity as it was.
    held_reports.SetCapacity(HeldReports::kDefaultCapacity);
    SetTapping(false);  // drops the copies
    tapped_reports.SetCapacity(HeldReports::kDefaultCapacity);
}

}  // namespace usb
