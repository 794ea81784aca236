/*
 * Starts the configuration window and ties it to a bus window made on demand. The two call each
 * other: the frame's cockpit offer goes through ShowBusWindow, and the Cockpit view's configure
 * callback comes back to frame_, so frame_ must be set before ShowBusWindow runs.
 */
#include "app/MireloApp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "link/Adapter.h"
#include "modules/ModuleSettings.h"
#include "ui/Idle.h"
#include "ui/MireloFrame.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/CockpitView.h"

bool MireloApp::OnInit() {
    usb::SetBackgroundReading(true);
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();
    frame_ = new MireloFrame(nullptr, -1);
    frame_->OfferCockpit([this] {
        BusWindow* window = ShowBusWindow();
        window->ShowView(window->cockpit_view());
    });
    frame_->Show();
    SetTopWindow(frame_);
    // The bound keeps argv[i + 1] within the arguments; a --module given last, with no value, is
    // passed over.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] != "--module") continue;
        std::string why;
        if (const auto module = modules::ReadModuleSettings(argv[i + 1].utf8_string(), why)) {
            frame_->ShowModule(*module);
        } else {
            // A box, not the status bar: the adapter's opening writes over that at once.
            frame_->ShowMessage("--module " + argv[i + 1] + " is not shown: " + wxString::FromUTF8(why),
                                "Tavrin - Configuration Tool", wxICON_WARNING);
        }
    }
    return true;
}

BusWindow* MireloApp::ShowBusWindow() {
    // The weak reference turns null when the window is destroyed, so the next call builds a new
    // one instead of raising a dead pointer.
    if (bus_window_) {
        bus_window_->Raise();
        return bus_window_.get();
    }
    BusWindow* window = BusWindow::Beside(frame_, BusName());
    window->cockpit_view()->SetConfigure([this](const modules::ModuleSettings& module) {
        frame_->ShowModule(module);
        return wxString("opened in the configuration window");
    });
    const wxRect r = frame_->GetScreenRect();
    window->Move(r.GetLeft(), r.GetBottom() + 8);
    window->Show();
    bus_window_ = window;
    return window;
}

int MireloApp::OnExit() {
    usb::CloseAdapter();
    return wxApp::OnExit();
}
