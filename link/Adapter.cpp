#include "link/Adapter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <thread>

#include "bus/Reports.h"
#include "link/LinkState.h"
#include "link/OutputNode.h"

namespace usb {

namespace {

#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 15, 0)
constexpr bool kHidapiSendsOutputReports = true;
#else
constexpr bool kHidapiSendsOutputReports = false;
#endif

// The background reader: it takes every report off the adapter as it arrives, so that the adapter's queue of 63
// never fills while the GUI thread is busy (a long redraw, a paced send). The polling loop then reads held_reports
// only, in arrival order. It runs only while output reports go through the program's own node (outnode): hidapi 0.13
// keeps one error text per device that hid_read and hid_write both rewrite, so the two must not overlap.
constexpr int kReaderWaitMillis = 10;
bool background_reading = false;
// Cleared by the reader only after it has held its last report, so whoever sees it clear finds that report held.
std::atomic<bool> reader_active{false};
std::atomic<bool> reader_stop{false};
/// The reader's reads, and those that found the adapter empty, counted for CatchUpWithReader.
std::atomic<uint64_t> reader_reads{0};
std::atomic<uint64_t> reader_found_empty{0};
// The most reports the system keeps waiting for a reader: hidraw's ring, and the 64 input buffers hidapi asks of
// Windows.
constexpr uint64_t kMostReportsWaiting = 64;
constexpr auto kCatchUpLimit = std::chrono::seconds(1);
/// Joined when the program ends without closing the adapter first (the programs close it on exit).
struct ReaderThread {
    std::thread thread;
    ~ReaderThread() {
        reader_stop = true;
        if (thread.joinable()) thread.join();
    }
} reader;

/// Every report taken off the adapter passes here: copied for a second reader in the program, while it taps.
void Taken(const HeldReport& report) {
    if (Tapping()) tapped_reports.Hold(report);
}

void ReadInBackground(hid_device* device) {
    while (!reader_stop) {
        HeldReport held{};
        held.length = hid_read_timeout(device, held.bytes.data(), held.bytes.size(), kReaderWaitMillis);
        ++reader_reads;
        if (held.length == 0) {
            ++reader_found_empty;
            continue;
        }
        held_reports.Hold(held);
        Taken(held);
        if (held.length < 0) {  // handed on once; from then on the polling loop reads, and fails, itself
            reader_active = false;
            return;
        }
    }
}

void StartReader() {
    if (!background_reading || CAN_FD_Device == nullptr || OutputReportNode < 0) return;
    reader_stop = false;
    reader_active = true;
    reader.thread = std::thread(ReadInBackground, CAN_FD_Device);
}

void StopReader() {
    reader_stop = true;
    if (reader.thread.joinable()) reader.thread.join();
    reader_active = false;
}

void ReadIdentity(int (*read)(hid_device*, wchar_t*, size_t), wchar_t* target) {
    if (read(CAN_FD_Device, target, kIdentityChars) != 0) target[0] = L'\0';
    target[kIdentityChars - 1] = L'\0';
}

}  // namespace

const hid_device_info* ChooseAdapterEntry(const hid_device_info* list) {
    if (list == nullptr) return nullptr;
    if (list->interface_number == 0) return list;
    if (list->next != nullptr && list->next->interface_number == 0) return list->next;
    return nullptr;
}

OpenOutcome OpenAdapter() {
    if (hid_init() != 0) return OpenOutcome::InitFailed;

    device_info = hid_enumerate(kVendorId, kProductId);
    const hid_device_info* chosen = ChooseAdapterEntry(device_info);
    if (chosen != nullptr) CAN_FD_Device = hid_open_path(chosen->path);
    if (CAN_FD_Device != nullptr && !kHidapiSendsOutputReports) OutputReportNode = outnode::Open(chosen->path);
    hid_free_enumeration(device_info);
    device_info = nullptr;

    if (chosen == nullptr) return OpenOutcome::NotFound;
    if (CAN_FD_Device == nullptr) return OpenOutcome::OpenFailed;

    ReadIdentity(hid_get_manufacturer_string, ManufacturerString);
    ReadIdentity(hid_get_product_string, ProductString);
    ReadIdentity(hid_get_serial_number_string, SerialString);
    hid_set_nonblocking(CAN_FD_Device, 1);
    StartReader();
    return OpenOutcome::Opened;
}

std::optional<std::vector<AdapterEntry>> ListAdapters() {
    if (hid_init() != 0) return std::nullopt;
    std::vector<AdapterEntry> entries;
    hid_device_info* list = hid_enumerate(kVendorId, kProductId);
    for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        const auto text = [](const wchar_t* s) { return std::wstring(s != nullptr ? s : L""); };
        errno = 0;
        hid_device* device = hid_open_path(d->path);
        const int error = device != nullptr ? 0 : errno;
        if (device != nullptr) hid_close(device);
        entries.push_back({d->path != nullptr ? d->path : "", d->interface_number, text(d->manufacturer_string),
                           text(d->product_string), text(d->serial_number), device != nullptr, error});
    }
    hid_free_enumeration(list);
    return entries;
}

void SetBackgroundReading(bool on) { background_reading = on; }

bool ReadingInBackground() { return reader_active; }

void CatchUpWithReader() {
    // The read under way may have begun before the call. After it, one read that finds the adapter empty, or as
    // many as the system can have kept waiting (reports that keep coming leave no read empty), took all that was
    // there at the call.
    const uint64_t found_empty = reader_found_empty + 2;
    const uint64_t reads = reader_reads + kMostReportsWaiting + 2;
    const auto give_up = std::chrono::steady_clock::now() + kCatchUpLimit;
    while (reader_active && reader_found_empty < found_empty && reader_reads < reads &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void CloseAdapter() {
    StopReader();
    held_reports.Drop();  // they belong to this session: a new one starts with what its own adapter reports
    if (OutputReportNode >= 0) outnode::Close(OutputReportNode);
    OutputReportNode = -1;
    if (CAN_FD_Device != nullptr) hid_close(CAN_FD_Device);
    CAN_FD_Device = nullptr;
    Initialized = 0;
}

int ReadInputReport() {
    const bool reader_feeds = reader_active;  // read first: once it is clear, the reader's last report is held
    if (const auto held = held_reports.TakeOldest()) {
        std::copy(held->bytes.begin(), held->bytes.end(), InputReport);
        return held->length;
    }
    if (reader_feeds) return 0;
    if (CAN_FD_Device == nullptr) return -1;
    const int length = hid_read(CAN_FD_Device, InputReport, bus::kReportSize);
    if (length != 0) {
        HeldReport taken{length, {}};
        std::copy(std::begin(InputReport), std::end(InputReport), taken.bytes.begin());
        Taken(taken);
    }
    return length;
}

namespace {
FrameRead FrameReadOf(int length, const unsigned char* bytes) {
    if (length == bus::kReportSize) return {FrameRead::Kind::Frame, bus::ReceivedOf(bytes)};
    if (length == 0) return {FrameRead::Kind::Nothing, {}};
    return {length < 0 ? FrameRead::Kind::Failed : FrameRead::Kind::OtherReport, {}};
}
}  // namespace

FrameRead ReadFrame() {
    const int length = ReadInputReport();
    return FrameReadOf(length, InputReport);
}

FrameRead TakeTappedFrame() {
    const auto taken = tapped_reports.TakeOldest();
    return taken ? FrameReadOf(taken->length, taken->bytes.data()) : FrameRead{};
}

void PauseHoldingReports(int millis) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
    bool readable = CAN_FD_Device != nullptr && !reader_active;  // else the reader is taking them already
    while (true) {
        while (readable) {
            HeldReport held{};
            held.length = hid_read(CAN_FD_Device, held.bytes.data(), held.bytes.size());
            if (held.length == 0) break;
            held_reports.Hold(held);
            Taken(held);
            readable = held.length != -1;  // the failure is handed on once; the polling loop reports it
        }
        const auto now = Clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::microseconds(500)));
    }
}

void PresetRequestPayload() {
    std::fill(std::begin(USB_Report), std::end(USB_Report), 0);
    USB_Report[1] = 0x07;
    USB_Report[2] = 0xD0;
}

bus::Frame RequestPayload() { return bus::FrameOf(USB_Report); }

void SetRequestPayload(const bus::Frame& frame) {
    USB_Report[1] = static_cast<uint8_t>(frame.id >> 8);
    USB_Report[2] = static_cast<uint8_t>(frame.id & 0xFF);
    std::copy(frame.data.begin(), frame.data.end(), USB_Report + 3);
}

std::string OpenAdvice(OpenOutcome outcome) {
    switch (outcome) {
        case OpenOutcome::Opened: return "";
        case OpenOutcome::InitFailed: return "The HID library cannot be started";
        case OpenOutcome::NotFound: return "No Mirelo adapter found (USB 04D8:EC86): plug it in, then Bus > Connect";
        case OpenOutcome::OpenFailed:
            return "The Mirelo adapter cannot be opened: run 'tavrin-cli adapters' to see why";
    }
    return "";
}

bool SendFrame(const bus::Frame& frame) {
    uint8_t report[bus::kReportSize];
    bus::BuildOutputReport(frame, report);
    return SendOutputReport(report);
}

bool SendOutputReport(const unsigned char* report) {
    if (CAN_FD_Device == nullptr) return false;
#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 15, 0)
    return hid_send_output_report(CAN_FD_Device, report, bus::kReportSize) != -1;
#else
    // An Output report on the control pipe, as hidapi 0.15 sends it; the interrupt pipe only where the kernel
    // cannot (the node did not open, or the request is unknown to it).
    if (OutputReportNode >= 0 && outnode::SendOutputReport(OutputReportNode, report, bus::kReportSize) != -1)
        return true;
    StopReader();  // hid_write and hid_read must not overlap: from now on the polling loop reads itself
    return hid_write(CAN_FD_Device, report, bus::kReportSize) != -1;
#endif
}

}  // namespace usb
