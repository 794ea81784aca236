// The real window on the real adapter link (Debian's hidapi, the hidraw node), run inside the virtual machine of the
// USB stack tests against the gadget: it opens the adapter, the Encoder page finds the encoder and shows its frames,
// an unplug reads "Failed reading device", and Reset opens the adapter again once it is back.
//   usb-window-check UDC_FILE UDC_NAME SCREENSHOT.png
// Prints one line per check; the exit status is the number of failed checks.
#include <glob.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "Capture.h"
#include "link/Adapter.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"

namespace {

int failures = 0;

void Check(const std::string& what, bool passed) {
    std::printf("%s  window: %s\n", passed ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!passed) ++failures;
}

void Pump() {
    wxTheApp->ProcessPendingEvents();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    wxTheApp->ProcessIdle();
}

/// Ticks the polling loop as its 1 ms timer would, until the condition holds or the time is up.
bool TickUntil(MireloFrame& frame, const std::function<bool()>& condition, int millis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    wxTimerEvent tick(frame.Timer1);
    while (std::chrono::steady_clock::now() < deadline) {
        frame.OnTimer1Trigger(tick);
        Pump();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

bool HidrawPresent() {
    glob_t found{};
    const bool present = glob("/dev/hidraw*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return present;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text << '\n'; }

wxString Status(MireloFrame& frame) { return frame.GetStatusBar()->GetStatusText(0); }

void Screenshot(MireloFrame& frame, const std::string& path) {
    for (int i = 0; i < 50; ++i) {  // drawn, also under emulation
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Check("screenshot " + path, CaptureWindow(&frame).SaveFile(path, wxBITMAP_TYPE_PNG));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: usb-window-check UDC_FILE UDC_NAME SCREENSHOT.png\n");
        return 100;
    }
    const std::string udc_file = argv[1], udc_name = argv[2], screenshot = argv[3];
    usb::SetBackgroundReading(true);  // as the program reads the adapter
    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv)) return 100;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();
    dialogs::SetMessageBoxHandler([](const dialogs::Message& box) {
        std::printf("       message box: %s\n", box.text.utf8_str().data());
        return wxOK;
    });

    auto* frame = new MireloFrame(nullptr, -1);
    frame->Timer1.Stop();  // the checks tick the loop themselves
    frame->Show();
    Pump();
    const auto monitor = [frame] { return frame->TextCtrl1->GetValue(); };
    TickUntil(
        *frame, [] { return false; }, 200);
    Check("the adapter's identity opens the monitor", monitor().StartsWith("Korvane\nMirelo CAN-USB\nVM0001\n"));
    Check("status: " + Status(*frame).ToStdString(), Status(*frame) == "Success opening Mirelo CAN-USB");

    frame->Notebook1->SetSelection(1);  // the Encoder page: showing it starts the search
    Pump();
    Check("the Encoder page finds the encoder",
          TickUntil(
              *frame, [frame] { return frame->Modules[1].can_label->GetLabel() == "708"; }, 3000));
    Check("its node-ID", frame->Modules[1].node_box->GetValue() == "1");
    Check("the monitor shows the encoder's frames",
          TickUntil(
              *frame, [&] { return monitor().Contains("\n708  01 0B"); }, 5000));
    Screenshot(*frame, screenshot);

    Write(udc_file, "");  // unplugged
    Check("unplugged: Failed reading device",
          TickUntil(
              *frame, [frame] { return Status(*frame) == "Failed reading device"; }, 3000));
    Write(udc_file, udc_name);
    for (int i = 0; i < 100 && !HidrawPresent(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wxCommandEvent reset(wxEVT_BUTTON, frame->Button34->GetId());
    frame->Button34->GetEventHandler()->ProcessEvent(reset);
    Check("plugged in again, Reset opens it: " + Status(*frame).ToStdString(),
          Status(*frame) == "Success opening Mirelo CAN-USB");
    Check("the monitor starts again with the identity", monitor().StartsWith("Korvane\nMirelo CAN-USB\nVM0001\n"));

    frame->Destroy();
    Pump();
    usb::CloseAdapter();
    wxEntryCleanup();
    return failures;
}
