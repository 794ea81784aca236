#include <wx/string.h>

#include "ui/Accessible.h"

namespace ui {

// Windows' list view and status bar are its own controls, which tell screen readers their text themselves.
void SetAccessibleText(wxWindow*, AccessibleRole, const wxString&) {}

void SpokenStatusBar::DoUpdateStatusText(int field) { wxStatusBar::DoUpdateStatusText(field); }

}  // namespace ui
