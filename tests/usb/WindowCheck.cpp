// The real window on the real adapter link (hidapi and the program's own output node, on Linux's hidraw or, under
// Wine, Windows' HID calls), run inside the virtual machine of the USB stack tests against the gadget: it opens the
// adapter, the Encoder page finds the encoder and shows its frames, a Digital toggle sends its report, an unplug
// reads "Failed reading device", and Reset opens the adapter again once it is back.
//   usb-window-check UDC_FILE UDC_NAME SCREENSHOT.png
// Prints one line per check; the exit status is the number of failed checks. Under Wine the paths are as Wine names
// them (Z:\sys\...), and the screenshot is asked for with a file SCREENSHOT.png.wanted holding the window's place on
// the X server (WxH+X+Y): the check goes on once the picture is there.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CheckKit.h"
#include "link/Adapter.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"

namespace {

using usbcheck::Pump;
using usbcheck::Write;
constexpr int kEncoderPage = 1;
constexpr int kDigitalPage = 5;

#ifdef _WIN32
// Under Wine the identity strings are Wine's own (manufacturer "hidraw", a product made from the kernel's name):
// the window is checked to show what the program read, and to say that it opened the adapter.
wxString Identity() { return wxString(ManufacturerString) + "\n" + ProductString + "\n" + SerialString + "\n"; }
bool Opened(const wxString& status) {
    return ProductString[0] != L'\0' && status == "Success opening " + wxString(ProductString);
}
#else
wxString Identity() { return "Korvane\nMirelo CAN-USB\nVM0001\n"; }
bool Opened(const wxString& status) { return status == "Success opening Mirelo CAN-USB"; }
#endif

void Check(const std::string& what, bool passed) { usbcheck::Check("window", what, passed); }

void Tick(MireloFrame& frame) {
    wxTimerEvent tick(frame.Timer1);
    frame.OnTimer1Trigger(tick);
    Pump();
}

/// Ticks the polling loop as its 1 ms timer would, until the condition holds or the time is up.
bool TickUntil(MireloFrame& frame, const std::function<bool()>& condition, int millis) {
    return usbcheck::TickUntil([&frame] { Tick(frame); }, condition, millis);
}

void TickFor(MireloFrame& frame, int millis) {
    TickUntil(
        frame, [] { return false; }, millis);
}

wxString Status(MireloFrame& frame) { return frame.GetStatusBar()->GetStatusText(0); }

void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void Toggle(wxToggleButton* toggle, bool pressed) {
    toggle->SetValue(pressed);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(pressed ? 1 : 0);
    toggle->GetEventHandler()->ProcessEvent(event);
}

void ShowPage(MireloFrame& frame, int page) {
    frame.Notebook1->SetSelection(page);  // showing a module's page starts its search
    Pump();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: usb-window-check UDC_FILE UDC_NAME SCREENSHOT.png\n");
        return 100;
    }
    const std::string udc_file = argv[1], udc_name = argv[2], screenshot = argv[3];
    if (!usbcheck::StartWx(argv)) return 100;
    ui::SetMessageBoxHandler([](const ui::Message& box) {
        std::printf("       message box: %s\n", box.text.utf8_str().data());
        return wxOK;
    });

    auto* frame = new MireloFrame(nullptr, -1);
    frame->Timer1.Stop();  // the checks tick the loop themselves
#ifdef _WIN32
    // Under Wine, which centres a new window, the bus window's check shares the X server: this one to the left.
    frame->Move(0, 0);
#endif
    frame->Show();
    Pump();
    const auto monitor = [frame] { return frame->TextCtrl1->GetValue(); };
    TickFor(*frame, 200);
    Check("the adapter's identity opens the monitor", monitor().StartsWith(Identity()));
    Check("status: " + Status(*frame).ToStdString(), Opened(Status(*frame)));

    ShowPage(*frame, kEncoderPage);
    Check("the Encoder page finds the encoder",
          TickUntil(
              *frame, [frame] { return frame->Modules[kEncoderPage].can_label->GetLabel() == "708"; }, 5000));
    Check("its node-ID", frame->Modules[kEncoderPage].node_box->GetValue() == "1");
    Check("the monitor shows the encoder's frames",
          TickUntil(
              *frame, [&] { return monitor().Contains("\n708  01 0B"); }, 5000));
    usbcheck::Screenshot("window", frame, screenshot);

    ShowPage(*frame, kDigitalPage);
    Check("the Digital page finds the digital module",
          TickUntil(
              *frame, [frame] { return frame->Modules[kDigitalPage].node_box->GetValue() == "5"; }, 5000));
    Toggle(frame->DigitalToggles[2], true);  // output 3 on: the gadget's log shows the report
    Tick(*frame);
    Check("output 3 on: " + Status(*frame).ToStdString(), Status(*frame) == "Sending message ok");

    Check("unplugging through " + udc_file, Write(udc_file, ""));
    Check("unplugged: Failed reading device",
          TickUntil(
              *frame, [frame] { return Status(*frame) == "Failed reading device"; }, 5000));
    Write(udc_file, udc_name);
    // The system lists the adapter again a few seconds after it is back: Reset is pressed every half second until
    // then, as a user would.
    bool reopened = false;
    for (int attempt = 0; attempt < 40 && !reopened; ++attempt) {
        Click(frame->Button34);
        reopened = Opened(Status(*frame));
        if (!reopened) TickFor(*frame, 500);
    }
    Check("plugged in again, Reset opens it: " + Status(*frame).ToStdString(), reopened);
    Check("the monitor starts again with the identity", monitor().StartsWith(Identity()));

    frame->Destroy();
    Pump();
    return usbcheck::Finish();
}
