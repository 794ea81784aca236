// Windows' own controls draw whole at the sizes the pages give them, and a choice measures only what it shows:
// nothing to adjust there but the edit control's text limit.
#include <wx/font.h>
#include <wx/textctrl.h>

#include "ui/CompactStyle.h"

namespace ui {

void MakeCompact(wxWindow*) {}
void MakeVerticalSpin(wxWindow*) {}
void MakeNarrowSpinCtrl(wxWindow*) {}
void MeasureShownItemOnly(wxWindow*) {}
void FitTabs(wxWindow*) {}
void SetWindowFont(wxWindow* window, const wxFont& font) { window->SetFont(font); }

void LiftTextLimit(wxTextCtrl* text) { text->SetMaxLength(0); }

}  // namespace ui
