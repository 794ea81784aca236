// Every control identifier of the window, taken from the identifier generator at start-up in the order the
// window is described.
#include <wx/window.h>

#include "ui/MireloFrame.h"

const long MireloFrame::ID_TEXTCTRL1 = wxNewId();
const long MireloFrame::ID_NOTEBOOK1 = wxNewId();
const long MireloFrame::ID_STATICTEXT1 = wxNewId();
const long MireloFrame::ID_STATICTEXT2 = wxNewId();
const long MireloFrame::ID_STATICTEXT3 = wxNewId();
const long MireloFrame::ID_STATICTEXT4 = wxNewId();
const long MireloFrame::ID_BUTTON28 = wxNewId();
const long MireloFrame::ID_TEXTCTRL32 = wxNewId();
const long MireloFrame::ID_PANEL1 = wxNewId();
const long MireloFrame::ID_PANEL2 = wxNewId();
const long MireloFrame::ID_PANEL3 = wxNewId();
const long MireloFrame::ID_PANEL4 = wxNewId();
const long MireloFrame::ID_PANEL5 = wxNewId();
const long MireloFrame::ID_PANEL6 = wxNewId();
const long MireloFrame::ID_PANEL7 = wxNewId();

// Main page
const long MireloFrame::ID_STATICBOX30 = wxNewId();
const long MireloFrame::ID_TEXTCTRL23 = wxNewId();
const long MireloFrame::ID_TEXTCTRL24 = wxNewId();
const long MireloFrame::ID_TEXTCTRL25 = wxNewId();
const long MireloFrame::ID_TEXTCTRL26 = wxNewId();
const long MireloFrame::ID_TEXTCTRL27 = wxNewId();
const long MireloFrame::ID_TEXTCTRL28 = wxNewId();
const long MireloFrame::ID_TEXTCTRL29 = wxNewId();
const long MireloFrame::ID_TEXTCTRL30 = wxNewId();
const long MireloFrame::ID_TEXTCTRL31 = wxNewId();
const long MireloFrame::ID_STATICTEXT12 = wxNewId();
const long MireloFrame::ID_STATICTEXT13 = wxNewId();
const long MireloFrame::ID_STATICTEXT14 = wxNewId();
const long MireloFrame::ID_STATICTEXT15 = wxNewId();
const long MireloFrame::ID_STATICTEXT16 = wxNewId();
const long MireloFrame::ID_STATICTEXT17 = wxNewId();
const long MireloFrame::ID_STATICTEXT18 = wxNewId();
const long MireloFrame::ID_STATICTEXT19 = wxNewId();
const long MireloFrame::ID_STATICTEXT20 = wxNewId();
const long MireloFrame::ID_BUTTON27 = wxNewId();
const long MireloFrame::ID_BUTTON34 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON25 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON26 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON27 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON28 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON29 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON30 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON31 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON32 = wxNewId();
const long MireloFrame::ID_STATICTEXT22 = wxNewId();
const long MireloFrame::ID_TOGGLEBUTTON57 = wxNewId();
const long MireloFrame::ID_CHOICE3 = wxNewId();
const long MireloFrame::ID_CHOICE4 = wxNewId();

// Menu, status bar, timer
const long MireloFrame::idMenuQuit = wxNewId();
const long MireloFrame::idMenuAbout = wxNewId();
const long MireloFrame::ID_STATUSBAR1 = wxNewId();
const long MireloFrame::ID_TIMER1 = wxNewId();
