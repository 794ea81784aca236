/*
 * Sets background reading and idle handling before the main window exists, and closes the adapter
 * before wx's own exit work.
 */
#include "app/MireloApp.h"

#include <wx/image.h>

#include "link/Adapter.h"
#include "ui/MireloFrame.h"

bool MireloApp::OnInit() {
    usb::SetBackgroundReading(true);
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();
    auto* frame = new MireloFrame(nullptr, -1);
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int MireloApp::OnExit() {
    usb::CloseAdapter();
    return wxApp::OnExit();
}
