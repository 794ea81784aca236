#include "link/LinkState.h"

#include <algorithm>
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

void HeldReports::Hold(const HeldReport& report) {
    std::lock_guard lock(mutex_);
    reports_.push_back(report);
}

std::optional<HeldReport> HeldReports::TakeOldest() {
    std::lock_guard lock(mutex_);
    if (reports_.empty()) return std::nullopt;
    const HeldReport oldest = reports_.front();
    reports_.pop_front();
    return oldest;
}

std::size_t HeldReports::Count() const {
    std::lock_guard lock(mutex_);
    return reports_.size();
}

void HeldReports::Drop() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

void ResetState() {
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
}

}  // namespace usb
