// Answers and operating frames of the modules, handed over by the polling loop.
#include "ui/MireloFrame.h"

bool MireloFrame::UpdateParameter() { return false; }

void MireloFrame::UpdateKeys() {}

void MireloFrame::SeekModule(unsigned int) { FindModule = 0; }

void MireloFrame::UpdateOpenDrain(uint8_t, uint8_t, uint8_t) {}

void MireloFrame::UpdateOutputState(uint8_t, uint8_t, uint8_t) {}

void MireloFrame::UpdateSwitchStates(uint8_t, uint8_t, uint8_t) {}

void MireloFrame::CheckModuleData() {}

void MireloFrame::ClearUpDown() {}

void MireloFrame::OnNotebook1PageChanged(wxBookCtrlEvent&) {}
