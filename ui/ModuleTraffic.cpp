// Answers and operating frames handed over by the polling loop that later pages take.
#include "ui/MireloFrame.h"

void MireloFrame::UpdateKeys() {}

void MireloFrame::UpdateOpenDrain(uint8_t, uint8_t, uint8_t) {}

void MireloFrame::UpdateOutputState(uint8_t, uint8_t, uint8_t) {}
