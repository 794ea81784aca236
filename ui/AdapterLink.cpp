// Opening the adapter at start-up and on Reset, and sending node-service requests.
#include <wx/textctrl.h>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "ui/MireloFrame.h"

namespace {
const char* const kCannotFind = "Cannot find Mirelo!";
const char* const kAlert = "Alert";
}  // namespace

bool MireloFrame::FindDevice() {
    ClearMonitor();
    switch (usb::OpenAdapter()) {
        case usb::OpenOutcome::InitFailed:
            ShowMessage(kCannotFind, kAlert);
            SetStatus("Failed opening Tavrin-Interface");
            return false;
        case usb::OpenOutcome::NotFound:
            ShowMessage(kCannotFind, kAlert);
            return false;
        case usb::OpenOutcome::OpenFailed:
            SetStatus("Mirelo found but cannot be opened: in use by another program, or no access rights");
            return false;
        case usb::OpenOutcome::Opened:
            break;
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

bool MireloFrame::Write_Report() {
    usb::BuildRequestReport();
    if (!usb::SendOutputReport()) {
        SetStatus("Failed sending message");
        return false;
    }
    wait_for_response = 1;
    ResponseStopWatch.Start(0);
    return true;
}

void MireloFrame::ReopenAdapter() {
    usb::CloseAdapter();
    if (FindDevice()) {
        Initialized = 1;
        usb::PresetRequestPayload();
    }
}
