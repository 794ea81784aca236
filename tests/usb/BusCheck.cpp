// The bus window on the real adapter link while the configuration window has the adapter open too: two programs
// reading one adapter, run inside the virtual machine of the USB stack tests against the gadget, on Linux's hidraw
// and, under Wine, Windows' HID calls. It sees the encoder's frames and the answers to the configuration window's
// search, keeps its frames when the configuration window's check unplugs the adapter, and reads again after Connect.
//   usb-bus-check SCREENSHOT.png
// Prints one line per check; the exit status is the number of failed checks. Under Wine the screenshot is asked for
// as by usb-window-check.
#include <wx/frame.h>
#include <wx/statusbr.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CheckKit.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/Views.h"

namespace {

constexpr uint16_t kEncoderId = 0x708;
constexpr uint16_t kAnswerId = 0x7D1;
// Under emulation the configuration window's check takes a minute or more to reach its unplug.
constexpr int kUnplugMillis = 300000;
#ifdef _WIN32
constexpr int kBesideX = 1000;
#endif

void Check(const std::string& what, bool passed) { usbcheck::Check("bus window", what, passed); }

wxString Status(BusWindow& window) { return window.GetStatusBar()->GetStatusText(0); }

bool TickUntil(BusWindow& window, const std::function<bool()>& condition, int millis) {
    return usbcheck::TickUntil([&window] { window.OnTick(); }, condition, millis);
}

/// How many frames of the identifier the window has taken since it last connected.
uint64_t Seen(const BusWindow& window, uint16_t id) {
    uint64_t count = 0;
    for (const bus::IdStats& row : window.capture().reader().stats().Ids()) {
        if (row.id == id) count += row.count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: usb-bus-check SCREENSHOT.png\n");
        return 100;
    }
    const std::string screenshot = argv[1];
    if (!usbcheck::StartWx(argv)) return 100;

    auto* window = new BusWindow("the adapter");
    window->timer().Stop();  // the check ticks it itself
#ifdef _WIN32
    // Under Wine both windows share the X server, where the screenshots are cut out: this one to the right of the
    // configuration window.
    window->Move(kBesideX, 0);
#endif
    window->Show();
    usbcheck::Pump();
    Check("status: " + Status(*window).ToStdString(), Status(*window) == "Reading the adapter");
    Check("the encoder's frames arrive", TickUntil(
                                             *window, [window] { return Seen(*window, kEncoderId) >= 3; }, 60000));
    // Printed for the script, which starts the configuration window now.
    std::printf("reading\n");
    std::fflush(stdout);
    Check("the answers to the configuration window's search arrive too",
          TickUntil(
              *window, [window] { return Seen(*window, kAnswerId) >= 1; }, 120000));
    window->ShowView(window->identifiers());
    usbcheck::Screenshot("bus window", window, screenshot);

    const bool unplugged = TickUntil(
        *window, [window] { return Status(*window).StartsWith("The adapter stopped (unplugged?)"); }, kUnplugMillis);
    Check("the configuration window's unplug: " + Status(*window).ToStdString(), unplugged);
    const uint64_t kept = window->capture().log().end();
    Check("  the frames so far are kept (" + std::to_string(kept) + ")",
          kept > 0 && window->identifiers()->rows() > 0 && Seen(*window, kEncoderId) >= 3);

    // The system lists the adapter again a few seconds after it is back: Connect every half second until then.
    bool reading = false;
    for (int attempt = 0; attempt < 240 && !reading && unplugged; ++attempt) {
        window->Connect();
        reading = Status(*window) == "Reading the adapter";
        if (!reading)
            TickUntil(
                *window, [] { return false; }, 500);
    }
    Check("plugged in again, Connect reads it: " + Status(*window).ToStdString(), reading);
    Check("  and the encoder's frames arrive again",
          TickUntil(
              *window, [window] { return Seen(*window, kEncoderId) >= 1; }, 60000));

    window->Destroy();
    usbcheck::Pump();
    return usbcheck::Finish();
}
