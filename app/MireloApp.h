// The application object: builds and shows the main window, and beside it the bus window with the cockpit when asked.
#pragma once

#include <wx/app.h>
#include <wx/weakref.h>

class BusWindow;
class MireloFrame;

class MireloApp : public wxApp {
public:
    /// The window; with --module TYPE:NODE:CAN-ID[:PARAMETER=VALUE...] it shows that module on the page of its type
    /// (how the bus window's Cockpit view opens a module here when this program did not run yet).
    bool OnInit() override;
    /// Stops the adapter's background reader before the program's statics go.
    int OnExit() override;

protected:
    /// What the bus window calls the bus it reads beside the configuration window.
    virtual wxString BusName() const { return "the adapter"; }
    /// The bus window beside the configuration window, made the first time, raised after; its Cockpit view opens
    /// modules in the configuration window.
    BusWindow* ShowBusWindow();

    MireloFrame* frame_ = nullptr;

private:
    wxWeakRef<BusWindow> bus_window_;
};
