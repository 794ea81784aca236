/*
 * Sets process-wide modes; windows then need wxWS_EX_PROCESS_IDLE or wxWS_EX_PROCESS_UI_UPDATES.
 */
#include "ui/Idle.h"

#include <wx/event.h>

void SendIdleEventsOnlyWhereAsked() {
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}
