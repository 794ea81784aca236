#include "app/MireloApp.h"

#include <wx/image.h>

#include "ui/MireloFrame.h"

bool MireloApp::OnInit() {
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();
    auto* frame = new MireloFrame(nullptr, -1);
    frame->Show();
    SetTopWindow(frame);
    return true;
}
