// Windows' own controls draw whole at the sizes the pages give them, and a choice measures only what it shows:
// nothing to adjust there.
#include "ui/CompactStyle.h"

namespace compact {

void MakeCompact(wxWindow*) {}
void MakeVerticalSpin(wxWindow*) {}
void MakeNarrowSpinCtrl(wxWindow*) {}
void MeasureShownItemOnly(wxWindow*) {}
void FitTabs(wxWindow*) {}

}  // namespace compact
