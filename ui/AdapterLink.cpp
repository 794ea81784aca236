// Opening the adapter at start-up and on Reset, and the one path every frame the window sends takes.
#include <wx/textctrl.h>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "ui/MireloFrame.h"

namespace {
const char* const kCannotFind = "Cannot find Mirelo!";
const char* const kAlert = "Alert";
}  // namespace

// The monitor is cleared first, so after a success it holds only the three strings of this
// adapter. Each failure returns false before anything is appended; NotFound shows the alert but
// leaves the status text as it was.
bool MireloFrame::FindDevice() {
    ClearMonitor();
    switch (usb::OpenAdapter()) {
        case usb::OpenOutcome::InitFailed:
            ShowMessage(kCannotFind, kAlert);
            SetStatus("Failed opening Tavrin-Interface");
            return false;
        case usb::OpenOutcome::NotFound: ShowMessage(kCannotFind, kAlert); return false;
        case usb::OpenOutcome::OpenFailed:
            SetStatus("Mirelo found but cannot be opened: in use by another program, or no access rights");
            return false;
        case usb::OpenOutcome::Opened: break;
    }
    AppendToMonitor(wxString(ManufacturerString) + "\n" + wxString(ProductString) + "\n" + wxString(SerialString) +
                    "\n");
    SetStatus("Success opening " + wxString(ProductString));
    return true;
}

bool MireloFrame::AppInit() {
    SetStatus("Status 1");
    if (!FindDevice()) return false;
    usb::PresetRequestPayload();
    return true;
}

// Neither usb::SendOutputReport nor ShowOutputString is handed the frame, so the report has to be
// in OutputReport before either runs.
bool MireloFrame::SendFrame(const bus::Frame& frame, const SendSteps& steps) {
    bus::BuildOutputReport(frame, OutputReport);
    if (steps.service_first) service = 1;
    // BeforeSend arms the wait even when the send then fails; OnSuccess below arms it only for a
    // frame that went out.
    if (steps.wait == AnswerWait::BeforeSend) ArmAnswerWait();
    if (steps.box == SentBox::Before) ShowOutputString();
    const bool sent = usb::SendOutputReport();
    if (!sent) {
        SetStatus("Failed sending message");
    } else {
        if (steps.wait == AnswerWait::OnSuccess) ArmAnswerWait();
        if (steps.sent_status != nullptr) SetStatus(steps.sent_status);
    }
    if (steps.box == SentBox::After) ShowOutputString();
    return sent;
}

// The request is stored as the payload before it is sent, so a later Write_Report sends the stored
// payload without being given a frame.
bool MireloFrame::SendPayload(const bus::Frame& request, const SendSteps& steps) {
    usb::SetRequestPayload(request);
    return SendFrame(usb::RequestPayload(), steps);
}

bool MireloFrame::Write_Report() { return SendFrame(usb::RequestPayload(), kPayloadRequest); }

// Sets service too, so a send that arms the wait needs no service_first. Starting the stopwatch
// again counts from zero for this request.
void MireloFrame::ArmAnswerWait() {
    service = 1;
    wait_for_response = 1;
    ResponseStopWatch.Start();
}

// Closes first, so FindDevice opens afresh. Initialized and the preset payload are touched only
// when that succeeds.
void MireloFrame::ReopenAdapter() {
    usb::CloseAdapter();
    if (FindDevice()) {
        Initialized = 1;
        usb::PresetRequestPayload();
    }
}
