// Every control identifier of the window, taken from the identifier generator at start-up in the order the
// window is described.
#include <wx/window.h>

#include "ui/MireloFrame.h"

// Gives the frame's static identifier members their values at program start-up, with one wxNewId
// call for each. C++ initialises them from top to bottom within a file, so the numbers rise with
// the lines, and inserting a line shifts the values after it. The page builders hand these members
// to the control constructors and the Bind functions name the same members, which is how an event
// reaching the frame finds its handler.
const long MireloFrame::ID_TEXTCTRL1 = wxNewId();
// The digits in a name are part of the name, not the value. Since the values are not constant
// expressions, they cannot serve as case labels; handlers are attached at run time with Bind
// instead.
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
// The values depend on the position of the line, so they should not be saved or compared between
// builds. Refer to a control by its member name.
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
// These identifiers come from successive calls, yet it is better to list them by name, as
// BuildEncoderTest does with its buttons, than to compute one from another: a line inserted
// between them would break the arithmetic.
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

// Encoder page
const long MireloFrame::ID_STATICBOX15 = wxNewId();
// The static boxes of this page are frames with a caption. No handler on the Encoder page is bound
// to them.
const long MireloFrame::ID_STATICBOX29 = wxNewId();
const long MireloFrame::ID_STATICBOX13 = wxNewId();
const long MireloFrame::ID_STATICBOX10 = wxNewId();
// The SET button under the CAN - ID; ID_STATICTEXT8 and ID_SPINBUTTON3 below are the label and the
// arrows of the same group.
const long MireloFrame::ID_BUTTON11 = wxNewId();
const long MireloFrame::ID_STATICTEXT8 = wxNewId();
const long MireloFrame::ID_SPINBUTTON3 = wxNewId();
const long MireloFrame::ID_STATICBOX14 = wxNewId();
// The Offset group of the Encoder page is this box with ID_BUTTON18 to set and ID_BUTTON35 to get
// the value.
const long MireloFrame::ID_TEXTCTRL3 = wxNewId();
// The Threshold group is this box with ID_BUTTON19 to set and ID_BUTTON36 to get the value.
const long MireloFrame::ID_TEXTCTRL4 = wxNewId();
const long MireloFrame::ID_BUTTON18 = wxNewId();
const long MireloFrame::ID_BUTTON19 = wxNewId();
const long MireloFrame::ID_STATICBOX25 = wxNewId();
// Shows the Node - ID, which ID_BUTTON24 assigns to the device.
const long MireloFrame::ID_TEXTCTRL16 = wxNewId();
const long MireloFrame::ID_BUTTON24 = wxNewId();
// The button that looks for an Encoder module on the bus; the Keyboard page has its own in
// ID_BUTTON29.
const long MireloFrame::ID_BUTTON30 = wxNewId();
const long MireloFrame::ID_BUTTON35 = wxNewId();
const long MireloFrame::ID_BUTTON36 = wxNewId();

// Switch page
const long MireloFrame::ID_STATICBOX9 = wxNewId();
const long MireloFrame::ID_BUTTON10 = wxNewId();
const long MireloFrame::ID_STATICTEXT9 = wxNewId();
const long MireloFrame::ID_SPINBUTTON4 = wxNewId();
const long MireloFrame::ID_STATICBOX12 = wxNewId();
const long MireloFrame::ID_TEXTCTRL7 = wxNewId();
const long MireloFrame::ID_BUTTON17 = wxNewId();
const long MireloFrame::ID_STATICBOX24 = wxNewId();
const long MireloFrame::ID_TEXTCTRL17 = wxNewId();
const long MireloFrame::ID_BUTTON25 = wxNewId();
const long MireloFrame::ID_STATICBOX28 = wxNewId();
const long MireloFrame::ID_BUTTON31 = wxNewId();
const long MireloFrame::ID_BUTTON39 = wxNewId();
const long MireloFrame::ID_STATICBOX33 = wxNewId();

// Analog page
const long MireloFrame::ID_STATICBOX8 = wxNewId();
const long MireloFrame::ID_BUTTON9 = wxNewId();
const long MireloFrame::ID_STATICTEXT10 = wxNewId();
const long MireloFrame::ID_SPINBUTTON5 = wxNewId();
const long MireloFrame::ID_STATICBOX11 = wxNewId();
const long MireloFrame::ID_STATICBOX17 = wxNewId();
const long MireloFrame::ID_STATICBOX18 = wxNewId();
const long MireloFrame::ID_STATICBOX19 = wxNewId();
const long MireloFrame::ID_TEXTCTRL8 = wxNewId();
const long MireloFrame::ID_TEXTCTRL9 = wxNewId();
const long MireloFrame::ID_TEXTCTRL10 = wxNewId();
const long MireloFrame::ID_TEXTCTRL11 = wxNewId();
const long MireloFrame::ID_BUTTON13 = wxNewId();
const long MireloFrame::ID_BUTTON14 = wxNewId();
const long MireloFrame::ID_BUTTON15 = wxNewId();
const long MireloFrame::ID_BUTTON16 = wxNewId();
const long MireloFrame::ID_STATICBOX23 = wxNewId();
const long MireloFrame::ID_TEXTCTRL18 = wxNewId();
const long MireloFrame::ID_BUTTON26 = wxNewId();
const long MireloFrame::ID_STATICBOX27 = wxNewId();
const long MireloFrame::ID_BUTTON32 = wxNewId();
const long MireloFrame::ID_BUTTON40 = wxNewId();
const long MireloFrame::ID_BUTTON41 = wxNewId();
const long MireloFrame::ID_BUTTON42 = wxNewId();
const long MireloFrame::ID_BUTTON43 = wxNewId();

// Keyboard page
const long MireloFrame::ID_STATICBOX4 = wxNewId();
// BuildKeyboardPage uses this for its CAN - ID box, together with ID_STATICTEXT7, ID_SPINBUTTON2
// and ID_BUTTON2.
const long MireloFrame::ID_STATICBOX3 = wxNewId();
const long MireloFrame::ID_STATICTEXT7 = wxNewId();
const long MireloFrame::ID_SPINBUTTON2 = wxNewId();
const long MireloFrame::ID_BUTTON2 = wxNewId();
// The Offset box of the Keyboard page, set with ID_BUTTON3 and read with ID_BUTTON44. The numbers
// in the names do not show that the three belong together; BuildKeyboardPage does, by giving them
// index 1.
const long MireloFrame::ID_TEXTCTRL2 = wxNewId();
const long MireloFrame::ID_BUTTON3 = wxNewId();
const long MireloFrame::ID_STATICBOX20 = wxNewId();
// The Node - ID box of the Keyboard page, with ID_BUTTON22 as its SET button.
const long MireloFrame::ID_TEXTCTRL13 = wxNewId();
const long MireloFrame::ID_BUTTON22 = wxNewId();
const long MireloFrame::ID_STATICBOX22 = wxNewId();
const long MireloFrame::ID_BUTTON29 = wxNewId();
const long MireloFrame::ID_BUTTON44 = wxNewId();

// Digital page
const long MireloFrame::ID_STATICBOX1 = wxNewId();
const long MireloFrame::ID_TEXTCTRL12 = wxNewId();
const long MireloFrame::ID_BUTTON12 = wxNewId();
const long MireloFrame::ID_BUTTON45 = wxNewId();
const long MireloFrame::ID_STATICBOX21 = wxNewId();
const long MireloFrame::ID_TEXTCTRL14 = wxNewId();
const long MireloFrame::ID_BUTTON23 = wxNewId();
const long MireloFrame::ID_STATICBOX7 = wxNewId();
const long MireloFrame::ID_STATICTEXT11 = wxNewId();
const long MireloFrame::ID_SPINBUTTON6 = wxNewId();
const long MireloFrame::ID_BUTTON1 = wxNewId();
const long MireloFrame::ID_STATICBOX34 = wxNewId();
const long MireloFrame::ID_BUTTON33 = wxNewId();

// Display page
const long MireloFrame::ID_STATICBOX36 = wxNewId();
const long MireloFrame::ID_TEXTCTRL19 = wxNewId();
const long MireloFrame::ID_BUTTON54 = wxNewId();
const long MireloFrame::ID_STATICBOX35 = wxNewId();
const long MireloFrame::ID_STATICTEXT23 = wxNewId();
const long MireloFrame::ID_STATICBOX38 = wxNewId();
const long MireloFrame::ID_BUTTON55 = wxNewId();

// Menu, status bar, timer
const long MireloFrame::idMenuQuit = wxNewId();
// The menu identifiers are generated like the others, not the stock wxID_EXIT and wxID_ABOUT, so
// code that handles the menu has to name these members.
const long MireloFrame::idMenuAbout = wxNewId();
const long MireloFrame::ID_STATUSBAR1 = wxNewId();
// A timer event carries the identifier of its timer, so this one comes from the same generator to
// stay distinct from the controls.
const long MireloFrame::ID_TIMER1 = wxNewId();
