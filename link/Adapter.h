// Finding, opening and talking to the USB adapter through hidapi.
#pragma once

#include <hidapi.h>

#include <optional>
#include <string>
#include <vector>

#include "bus/Reports.h"
#include "link/LinkState.h"

namespace usb {

constexpr unsigned short kVendorId = 0x04D8;
constexpr unsigned short kProductId = 0xEC86;

enum class OpenOutcome { Opened, InitFailed, NotFound, OpenFailed };

/// The entry to open: the first if its interface is 0, else the second if its interface is 0, else none.
const hid_device_info* ChooseAdapterEntry(const hid_device_info* list);

/// Initialises hidapi, enumerates, opens the chosen entry into CAN_FD_Device, reads the three identity strings
/// and switches to non-blocking reads. The enumeration is released before it returns.
OpenOutcome OpenAdapter();

/// What a window tells its user when the adapter did not open, whatever was asked: empty when it opened.
std::string OpenAdvice(OpenOutcome outcome);

/// One adapter entry of the enumeration, and whether it can be opened.
struct AdapterEntry {
    std::string path;
    int interface_number;
    std::wstring manufacturer;
    std::wstring product;
    std::wstring serial;
    bool opens;
    int open_error;  ///< errno of the failed open, 0 when it opened
};

/// Every entry with the adapter's vendor and product, each opened and closed again to see whether it can be; none
/// when the HID library cannot be initialised.
std::optional<std::vector<AdapterEntry>> ListAdapters();

/// Whether adapters opened from now on are read by a background thread that holds every report for
/// ReadInputReport as it arrives (the programs turn it on; tests that count the adapter's queue leave it off). It
/// runs only where output reports go through the program's own node to the adapter (outnode).
void SetBackgroundReading(bool on);
/// True while the background thread reads the open adapter.
bool ReadingInBackground();
/// Returns once the background reader has found the adapter empty in a read begun after the call, so that every
/// report that reached the computer before the call is held: a deadline then means that nothing came in time, not
/// that the system had not run the reader. At once when no reader runs; a second at most, for a reader that does not
/// run.
void CatchUpWithReader();

/// Closes the open adapter, if any, the background reader first; afterwards no adapter counts as open.
void CloseAdapter();

/// Hands a 15-byte output report to the open adapter as a HID Output report (control pipe); only where the kernel
/// cannot do that, as an interrupt transfer. False when none is open or the adapter refused it.
bool SendOutputReport(const unsigned char* report);

/// Reads one waiting input report into InputReport, the held reports first: 15 for a frame, 0 when none waits, -1 on
/// a read error, any other count for a report of another length. While the background reader runs, only held
/// reports are handed out.
int ReadInputReport();

/// What one read off the adapter gave: a frame with the adapter's time, nothing waiting, a report of another
/// length (no frame), or a failed read (the adapter is gone).
struct FrameRead {
    enum class Kind { Frame, Nothing, OtherReport, Failed };
    Kind kind = Kind::Nothing;
    bus::Received received;  ///< for a Frame
};

/// Reads one report as ReadInputReport does and takes the frame and its time out of it.
FrameRead ReadFrame();
/// The oldest report copied for a second window while tapping, as ReadFrame gives it.
FrameRead TakeTappedFrame();

/// The pause between two paced sends. The adapter keeps only 63 reports waiting and drops newer ones, so meanwhile
/// every report that arrives is taken off it and held, in arrival order, for ReadInputReport.
void PauseHoldingReports(int millis);

/// The node-service request payload as start-up and Reset leave it: identifier 0x7D0, eight zero data bytes.
void PresetRequestPayload();

/// The request payload USB_Report as a frame, and a frame put into it.
bus::Frame RequestPayload();
void SetRequestPayload(const bus::Frame& frame);

/// Sends a frame to the open adapter as its output report; false as SendOutputReport.
bool SendFrame(const bus::Frame& frame);

/// Sends OutputReport as it stands.
inline bool SendOutputReport() { return SendOutputReport(OutputReport); }

}  // namespace usb
