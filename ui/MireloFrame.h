// The main window: monitor, notebook with the seven pages, menu, status bar and the polling timer.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bus/Reports.h"
#include "link/Tick.h"
#include "modules/ModuleSettings.h"
#include "modules/PanelFrames.h"

// Ties the whole main window together in one class: controls, handlers, bus sending and the
// answers from the polling loop. A sending handler reads its page's controls, builds a bus frame
// and passes it to SendFrame with a SendSteps value that says what happens around the send. The
// timer drives the other direction: what arrives comes back through the TickTargets overrides. The
// pages share this one object, so the module table, the sent-frame box and monitor_batch_ are
// common state. Control pointers are null until the Build methods have run.
class wxBitmap;
class wxBitmapButton;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFileDialog;
class wxNotebook;
class wxPanel;
class wxSpinButton;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticBox;
class wxStaticText;
class wxStatusBar;
class wxSlider;
class wxTextCtrl;
class wxToggleButton;

// The TickTargets base is private, so outside code cannot treat the window as one; only the
// class's own members can hand it to the polling code. A new pure virtual method in TickTargets
// has to be implemented here, or the window can no longer be created.
class MireloFrame : public wxFrame, private usb::poll::TickTargets {
public:
    // The default id of -1 is wxID_ANY, which lets wxWidgets choose one. The controls exist on
    // return, but the first tick comes only when the event loop runs.
    MireloFrame(wxWindow* parent, wxWindowID id = -1);
    ~MireloFrame() override;

    /// Shows the page of the module's type with the module as Find shows one it found: its node-ID and CAN-ID, the
    /// parameters given in their boxes. It becomes the page's module; nothing is sent.
    void ShowModule(const modules::ModuleSettings& module);
    /// Adds File > Cockpit..., which calls open: the program that holds the bus window as well gives it.
    void OfferCockpit(std::function<void()> open);

    // Identifiers, allocated at start-up in the order the window is described (Ids.cpp).
    static const long ID_TEXTCTRL1;
    // The page-change event is bound to this ID only after the pages have been added, so filling
    // the notebook does not call OnNotebook1PageChanged.
    static const long ID_NOTEBOOK1;
    // Like the other IDs this is a run-time value: it cannot serve as a case label, and static
    // initialisers elsewhere must not rely on it being set.
    static const long ID_PANEL1;
    static const long ID_PANEL2;
    static const long ID_PANEL3;
    static const long ID_PANEL4;
    static const long ID_PANEL5;
    static const long ID_PANEL6;
    static const long ID_PANEL7;
    static const long ID_STATICTEXT1;
    static const long ID_STATICTEXT2;
    static const long ID_STATICTEXT3;
    static const long ID_STATICTEXT4;
    static const long ID_BUTTON28;
    static const long ID_TEXTCTRL32;
    static const long idMenuQuit;
    static const long idMenuAbout;
    // No menu entry carries this ID until OfferCockpit has been called.
    static const long idMenuCockpit;
    static const long ID_STATUSBAR1;
    // Given both to Timer1.SetOwner and to the timer binding; the two must be the same or ticks do
    // not reach OnTimer1Trigger.
    static const long ID_TIMER1;
    // Main page
    static const long ID_STATICBOX30;
    // Text box IDs 23 to 31 follow the frame: 23 is the CAN-ID and 24 to 31 are data bytes 0 to 7,
    // so box n holds byte n - 24.
    static const long ID_TEXTCTRL23;
    static const long ID_TEXTCTRL24;
    static const long ID_TEXTCTRL25;
    static const long ID_TEXTCTRL26;
    static const long ID_TEXTCTRL27;
    static const long ID_TEXTCTRL28;
    static const long ID_TEXTCTRL29;
    static const long ID_TEXTCTRL30;
    static const long ID_TEXTCTRL31;
    static const long ID_STATICTEXT12;
    static const long ID_STATICTEXT13;
    static const long ID_STATICTEXT14;
    static const long ID_STATICTEXT15;
    static const long ID_STATICTEXT16;
    static const long ID_STATICTEXT17;
    static const long ID_STATICTEXT18;
    static const long ID_STATICTEXT19;
    static const long ID_STATICTEXT20;
    static const long ID_BUTTON27;
    static const long ID_BUTTON34;
    // Base toggles 25 to 32 belong to text boxes 24 to 31, one number off: toggle 28 converts box
    // 27, the Message Code.
    static const long ID_TOGGLEBUTTON25;
    static const long ID_TOGGLEBUTTON26;
    static const long ID_TOGGLEBUTTON27;
    static const long ID_TOGGLEBUTTON28;
    static const long ID_TOGGLEBUTTON29;
    static const long ID_TOGGLEBUTTON30;
    static const long ID_TOGGLEBUTTON31;
    static const long ID_TOGGLEBUTTON32;
    static const long ID_STATICTEXT22;
    // Base toggle of the CAN-ID box, numbered apart from the other eight.
    static const long ID_TOGGLEBUTTON57;
    // Choosing here fills text box 25; ID_CHOICE4 does the same for box 26.
    static const long ID_CHOICE3;
    static const long ID_CHOICE4;
    // Encoder page
    static const long ID_STATICBOX15;
    static const long ID_STATICBOX29;
    static const long ID_STATICBOX13;
    static const long ID_STATICBOX10;
    static const long ID_BUTTON11;
    static const long ID_STATICTEXT8;
    static const long ID_SPINBUTTON3;
    static const long ID_STATICBOX14;
    static const long ID_TEXTCTRL3;
    static const long ID_TEXTCTRL4;
    static const long ID_BUTTON18;
    static const long ID_BUTTON19;
    static const long ID_STATICBOX25;
    static const long ID_TEXTCTRL16;
    static const long ID_BUTTON24;
    static const long ID_BUTTON30;
    static const long ID_BUTTON35;
    static const long ID_BUTTON36;
    // Twenty-four bitmap buttons: eight encoders with three each, push, up and down.
    static const long ID_BITMAPBUTTON1;
    static const long ID_BITMAPBUTTON2;
    static const long ID_BITMAPBUTTON3;
    static const long ID_BITMAPBUTTON4;
    static const long ID_BITMAPBUTTON5;
    static const long ID_BITMAPBUTTON6;
    static const long ID_BITMAPBUTTON7;
    static const long ID_BITMAPBUTTON8;
    static const long ID_BITMAPBUTTON9;
    static const long ID_BITMAPBUTTON10;
    static const long ID_BITMAPBUTTON11;
    static const long ID_BITMAPBUTTON12;
    static const long ID_BITMAPBUTTON13;
    static const long ID_BITMAPBUTTON14;
    static const long ID_BITMAPBUTTON15;
    static const long ID_BITMAPBUTTON16;
    static const long ID_BITMAPBUTTON17;
    static const long ID_BITMAPBUTTON18;
    static const long ID_BITMAPBUTTON19;
    static const long ID_BITMAPBUTTON20;
    static const long ID_BITMAPBUTTON21;
    static const long ID_BITMAPBUTTON22;
    static const long ID_BITMAPBUTTON23;
    static const long ID_BITMAPBUTTON24;
    static const long ID_TOGGLEBUTTON58;
    // Switch page
    static const long ID_STATICBOX9;
    static const long ID_BUTTON10;
    static const long ID_STATICTEXT9;
    static const long ID_SPINBUTTON4;
    static const long ID_STATICBOX12;
    static const long ID_TEXTCTRL7;
    static const long ID_BUTTON17;
    static const long ID_STATICBOX24;
    static const long ID_TEXTCTRL17;
    static const long ID_BUTTON25;
    static const long ID_STATICBOX28;
    static const long ID_BUTTON31;
    static const long ID_BUTTON39;
    static const long ID_STATICBOX33;
    static const long ID_TOGGLEBUTTON33;
    static const long ID_TOGGLEBUTTON34;
    static const long ID_TOGGLEBUTTON35;
    static const long ID_TOGGLEBUTTON36;
    static const long ID_TOGGLEBUTTON37;
    static const long ID_TOGGLEBUTTON38;
    static const long ID_TOGGLEBUTTON39;
    static const long ID_TOGGLEBUTTON40;
    static const long ID_TOGGLEBUTTON41;
    static const long ID_TOGGLEBUTTON42;
    static const long ID_TOGGLEBUTTON43;
    static const long ID_TOGGLEBUTTON44;
    static const long ID_TOGGLEBUTTON45;
    static const long ID_TOGGLEBUTTON46;
    static const long ID_TOGGLEBUTTON47;
    static const long ID_TOGGLEBUTTON48;
    static const long ID_TOGGLEBUTTON49;
    static const long ID_TOGGLEBUTTON50;
    static const long ID_TOGGLEBUTTON51;
    static const long ID_TOGGLEBUTTON52;
    static const long ID_TOGGLEBUTTON53;
    static const long ID_TOGGLEBUTTON54;
    static const long ID_TOGGLEBUTTON55;
    static const long ID_TOGGLEBUTTON56;
    static const long ID_BUTTON50;
    // Analog page
    static const long ID_STATICBOX8;
    static const long ID_BUTTON9;
    static const long ID_STATICTEXT10;
    static const long ID_SPINBUTTON5;
    static const long ID_STATICBOX11;
    static const long ID_STATICBOX17;
    static const long ID_STATICBOX18;
    static const long ID_STATICBOX19;
    static const long ID_TEXTCTRL8;
    static const long ID_TEXTCTRL9;
    static const long ID_TEXTCTRL10;
    static const long ID_TEXTCTRL11;
    static const long ID_BUTTON13;
    static const long ID_BUTTON14;
    static const long ID_BUTTON15;
    static const long ID_BUTTON16;
    static const long ID_STATICBOX23;
    static const long ID_TEXTCTRL18;
    static const long ID_BUTTON26;
    static const long ID_STATICBOX27;
    static const long ID_BUTTON32;
    static const long ID_BUTTON40;
    static const long ID_BUTTON41;
    static const long ID_BUTTON42;
    static const long ID_BUTTON43;
    static const long ID_SLIDER1;
    static const long ID_SLIDER2;
    static const long ID_SLIDER3;
    static const long ID_SLIDER4;
    static const long ID_SLIDER5;
    static const long ID_SLIDER6;
    static const long ID_SLIDER7;
    static const long ID_SLIDER8;
    static const long ID_SLIDER9;
    static const long ID_SLIDER10;
    static const long ID_SLIDER11;
    static const long ID_SLIDER12;
    static const long ID_SLIDER13;
    static const long ID_SLIDER14;
    static const long ID_SLIDER15;
    static const long ID_SLIDER16;
    static const long ID_BUTTON51;
    // Keyboard page
    static const long ID_STATICBOX4;
    static const long ID_STATICBOX2;
    static const long ID_CHOICE2;
    static const long ID_SPINBUTTON1;
    static const long ID_STATICTEXT5;
    static const long ID_STATICTEXT6;
    // Seven of the eight check box IDs; ID_CHECKBOX1 stands further down, so the numbers cannot be
    // taken as one run in declaration order.
    static const long ID_CHECKBOX2;
    static const long ID_CHECKBOX3;
    static const long ID_CHECKBOX4;
    static const long ID_CHECKBOX5;
    static const long ID_CHECKBOX6;
    static const long ID_CHECKBOX7;
    static const long ID_CHECKBOX8;
    static const long ID_STATICBOX3;
    static const long ID_STATICTEXT7;
    static const long ID_SPINBUTTON2;
    static const long ID_BUTTON2;
    static const long ID_TEXTCTRL2;
    static const long ID_BUTTON3;
    static const long ID_STATICBOX5;
    static const long ID_BUTTON4;
    static const long ID_BUTTON5;
    static const long ID_CHECKBOX1;
    static const long ID_BUTTON6;
    static const long ID_STATICBOX6;
    static const long ID_BUTTON7;
    static const long ID_BUTTON8;
    static const long ID_STATICBOX20;
    static const long ID_TEXTCTRL13;
    static const long ID_BUTTON22;
    static const long ID_STATICBOX22;
    static const long ID_BUTTON29;
    static const long ID_BUTTON44;
    static const long ID_BUTTON52;
    // Digital page
    static const long ID_STATICBOX1;
    static const long ID_TEXTCTRL12;
    static const long ID_BUTTON12;
    static const long ID_BUTTON45;
    static const long ID_STATICBOX21;
    static const long ID_TEXTCTRL14;
    static const long ID_BUTTON23;
    static const long ID_STATICBOX26;
    static const long ID_BUTTON47;
    static const long ID_BUTTON46;
    static const long ID_STATICBOX32;
    static const long ID_CHOICE1;
    static const long ID_BUTTON48;
    static const long ID_BUTTON49;
    static const long ID_STATICBOX31;
    static const long ID_TOGGLEBUTTON1;
    static const long ID_TOGGLEBUTTON2;
    static const long ID_TOGGLEBUTTON3;
    static const long ID_TOGGLEBUTTON4;
    static const long ID_TOGGLEBUTTON5;
    static const long ID_TOGGLEBUTTON6;
    static const long ID_TOGGLEBUTTON7;
    static const long ID_TOGGLEBUTTON8;
    static const long ID_TOGGLEBUTTON9;
    static const long ID_TOGGLEBUTTON10;
    static const long ID_TOGGLEBUTTON11;
    static const long ID_TOGGLEBUTTON12;
    static const long ID_TOGGLEBUTTON13;
    static const long ID_TOGGLEBUTTON14;
    static const long ID_TOGGLEBUTTON15;
    static const long ID_TOGGLEBUTTON16;
    static const long ID_TOGGLEBUTTON17;
    static const long ID_TOGGLEBUTTON18;
    static const long ID_TOGGLEBUTTON19;
    static const long ID_TOGGLEBUTTON20;
    static const long ID_TOGGLEBUTTON21;
    static const long ID_TOGGLEBUTTON22;
    static const long ID_TOGGLEBUTTON23;
    static const long ID_TOGGLEBUTTON24;
    static const long ID_STATICBOX7;
    static const long ID_STATICTEXT11;
    static const long ID_SPINBUTTON6;
    static const long ID_BUTTON1;
    static const long ID_STATICBOX34;
    static const long ID_BUTTON33;
    // Display page
    static const long ID_STATICBOX37;
    static const long ID_BUTTON53;
    static const long ID_STATICBOX36;
    static const long ID_TEXTCTRL19;
    static const long ID_BUTTON54;
    static const long ID_STATICBOX35;
    static const long ID_STATICTEXT23;
    static const long ID_STATICBOX39;
    static const long ID_TEXTCTRL15;
    static const long ID_STATICBOX16;
    static const long ID_BUTTON37;
    static const long ID_BUTTON21;
    static const long ID_STATICBOX38;
    static const long ID_BUTTON55;
    static const long ID_STATICBOX40;
    static const long ID_SPINCTRL3;
    static const long ID_STATICBOX41;
    static const long ID_STATICTEXT21;
    static const long ID_SPINCTRL5;
    static const long ID_STATICTEXT24;
    static const long ID_SPINCTRL4;
    static const long ID_BUTTON20;
    static const long ID_TEXTCTRL20;

    // Frame-level handlers
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnClearDisplayClick(wxCommandEvent& event);
    void OnTxStringText(wxCommandEvent& event);
    void OnNotebook1PageChanged(wxBookCtrlEvent& event);

    // Polling loop
    void OnTimer1Trigger(wxTimerEvent& event);

    // Adapter link
    bool AppInit();
    bool FindDevice();
    bool Write_Report();
    void ReopenAdapter();

    // Main page
    void OnSendMessageClick(wxCommandEvent& event);
    // Re-opens the adapter first and then clears the data fields; the CAN-ID and the base toggles
    // stay as the user set them.
    void OnResetDeviceClick(wxCommandEvent& event);
    // The nine toggle handlers differ only in the index they pass: 0 for the CAN-ID, 1 for Node,
    // up to 8 for Data 4. The index has to match ComposerFields, which is what connects a button
    // to its text box.
    void OnXCanToggle(wxCommandEvent& event);
    void OnXNodeToggle(wxCommandEvent& event);
    void OnXTypeToggle(wxCommandEvent& event);
    void OnXServiceToggle(wxCommandEvent& event);
    void OnXMessageToggle(wxCommandEvent& event);
    void OnXData1Toggle(wxCommandEvent& event);
    void OnXData2Toggle(wxCommandEvent& event);
    void OnXData3Toggle(wxCommandEvent& event);
    void OnXData4Toggle(wxCommandEvent& event);
    // Copies the chosen position into the Data Type box as a number. The link runs one way:
    // BindMainPage connects no text event, so editing the box leaves the list where it is.
    void OnTypeCtrlSelect(wxCommandEvent& event);
    void OnServiceCtrlSelect(wxCommandEvent& event);
    bool SendCANMessage();
    void ShowOutputString();
    void ClearVars();

    // Module management: discovery, node-ID and CAN-ID setting, parameters (one handler per control)
    void OnFindEncoderClick(wxCommandEvent& event);
    void OnFindSwitchClick(wxCommandEvent& event);
    void OnFindAnalogClick(wxCommandEvent& event);
    void OnFindKeyboardClick(wxCommandEvent& event);
    void OnFindDigitalClick(wxCommandEvent& event);
    void OnFindDisplayClick(wxCommandEvent& event);
    // Five spin handlers for six module types, as the Display page has no CAN-ID spin. They take
    // wxCommandEvent, a base class of wxSpinEvent, so they can be bound to spin events as well.
    void OnSpinButtonEncoderChange(wxCommandEvent& event);
    void OnSpinButtonSwitchChange(wxCommandEvent& event);
    void OnSpinButtonAnalogChange(wxCommandEvent& event);
    void OnSpinCanKeyboardChange(wxCommandEvent& event);
    void OnSpinButtonDigitalChange(wxCommandEvent& event);
    void OnSetCanEncoderClick(wxCommandEvent& event);
    void OnSetCanSwitchClick(wxCommandEvent& event);
    void OnSetCanAnalogClick(wxCommandEvent& event);
    void OnSetCanKeyboardClick(wxCommandEvent& event);
    void OnSetCanDigitalClick(wxCommandEvent& event);
    // Six this time: unlike the CAN-ID, the node-ID has a set handler for the Display page too.
    void OnSetNodeEncoderClick(wxCommandEvent& event);
    void OnSetNodeSwitchClick(wxCommandEvent& event);
    void OnSetNodeAnalogClick(wxCommandEvent& event);
    void OnSetNodeKeyboardClick(wxCommandEvent& event);
    void OnSetNodeDigitalClick(wxCommandEvent& event);
    void OnSetNodeDisplayClick(wxCommandEvent& event);
    // Nine set handlers, matched by nine get handlers below. Analog has four parameters, Encoder
    // two, Switch, Keyboard and Digital one each, and Display none: 4 + 2 + 3 = 9.
    void OnSetOffEncoderClick(wxCommandEvent& event);
    void OnSetThreshEncoderClick(wxCommandEvent& event);
    void OnSetOffSwitchClick(wxCommandEvent& event);
    void OnSetOffAnalogClick(wxCommandEvent& event);
    void OnSetThreshAnalogClick(wxCommandEvent& event);
    void OnSetSlowAnalogClick(wxCommandEvent& event);
    void OnSetFastAnalogClick(wxCommandEvent& event);
    void OnSetOffKeyboardClick(wxCommandEvent& event);
    void OnSetOffDigitalClick(wxCommandEvent& event);
    void OnGetOffEncoderClick(wxCommandEvent& event);
    void OnGetThreshEncoderClick(wxCommandEvent& event);
    void OnGetOffSwitchClick(wxCommandEvent& event);
    void OnGetOffAnalogClick(wxCommandEvent& event);
    void OnGetThreshAnalogClick(wxCommandEvent& event);
    void OnGetSlowAnalogClick(wxCommandEvent& event);
    void OnGetFastAnalogClick(wxCommandEvent& event);
    void OnGetOffKeyboardClick(wxCommandEvent& event);
    void OnGetOffDigitalClick(wxCommandEvent& event);
    void OnThresholdAnalogText(wxCommandEvent& event);
    void OnSlowStepAnalogText(wxCommandEvent& event);
    void OnFastStepAnalogText(wxCommandEvent& event);
    void SendMIScommand();

    // Encoder page: the 24 buttons act as the module's push buttons and arrows
    void OnEncButton1LeftDown(wxMouseEvent& event);
    // Press and release are separate events, so each of the 24 buttons has two handlers, 48 in
    // all; the arguments of EncoderMouse span the same set with encoder, kind and down.
    void OnEncButton1LeftUp(wxMouseEvent& event);
    void OnEncUp1LeftDown(wxMouseEvent& event);
    void OnEncUp1LeftUp(wxMouseEvent& event);
    void OnEncDown1LeftDown(wxMouseEvent& event);
    void OnEncDown1LeftUp(wxMouseEvent& event);
    void OnEncButton2LeftDown(wxMouseEvent& event);
    void OnEncButton2LeftUp(wxMouseEvent& event);
    void OnEncUp2LeftDown(wxMouseEvent& event);
    void OnEncUp2LeftUp(wxMouseEvent& event);
    void OnEncDown2LeftDown(wxMouseEvent& event);
    void OnEncDown2LeftUp(wxMouseEvent& event);
    void OnEncButton3LeftDown(wxMouseEvent& event);
    void OnEncButton3LeftUp(wxMouseEvent& event);
    void OnEncUp3LeftDown(wxMouseEvent& event);
    void OnEncUp3LeftUp(wxMouseEvent& event);
    void OnEncDown3LeftDown(wxMouseEvent& event);
    void OnEncDown3LeftUp(wxMouseEvent& event);
    void OnEncButton4LeftDown(wxMouseEvent& event);
    void OnEncButton4LeftUp(wxMouseEvent& event);
    void OnEncUp4LeftDown(wxMouseEvent& event);
    void OnEncUp4LeftUp(wxMouseEvent& event);
    void OnEncDown4LeftDown(wxMouseEvent& event);
    void OnEncDown4LeftUp(wxMouseEvent& event);
    void OnEncButton5LeftDown(wxMouseEvent& event);
    void OnEncButton5LeftUp(wxMouseEvent& event);
    void OnEncUp5LeftDown(wxMouseEvent& event);
    void OnEncUp5LeftUp(wxMouseEvent& event);
    void OnEncDown5LeftDown(wxMouseEvent& event);
    void OnEncDown5LeftUp(wxMouseEvent& event);
    void OnEncButton6LeftDown(wxMouseEvent& event);
    void OnEncButton6LeftUp(wxMouseEvent& event);
    void OnEncUp6LeftDown(wxMouseEvent& event);
    void OnEncUp6LeftUp(wxMouseEvent& event);
    void OnEncDown6LeftDown(wxMouseEvent& event);
    void OnEncDown6LeftUp(wxMouseEvent& event);
    void OnEncButton7LeftDown(wxMouseEvent& event);
    void OnEncButton7LeftUp(wxMouseEvent& event);
    void OnEncUp7LeftDown(wxMouseEvent& event);
    void OnEncUp7LeftUp(wxMouseEvent& event);
    void OnEncDown7LeftDown(wxMouseEvent& event);
    void OnEncDown7LeftUp(wxMouseEvent& event);
    void OnEncButton8LeftDown(wxMouseEvent& event);
    void OnEncButton8LeftUp(wxMouseEvent& event);
    void OnEncUp8LeftDown(wxMouseEvent& event);
    void OnEncUp8LeftUp(wxMouseEvent& event);
    void OnEncDown8LeftDown(wxMouseEvent& event);
    void OnEncDown8LeftUp(wxMouseEvent& event);
    void OnFastToggleButtonToggle(wxCommandEvent& event);
    // The action comes first here, but the encoder comes first in EncoderMouse. Both parameters
    // are uint8_t, so swapped arguments compile without complaint.
    void SendEncButtonMessage(uint8_t action, uint8_t encoder);
    // Switch page
    void OnSwitch1Toggle(wxCommandEvent& event);
    void OnSwitch2Toggle(wxCommandEvent& event);
    void OnSwitch3Toggle(wxCommandEvent& event);
    void OnSwitch4Toggle(wxCommandEvent& event);
    void OnSwitch5Toggle(wxCommandEvent& event);
    void OnSwitch6Toggle(wxCommandEvent& event);
    void OnSwitch7Toggle(wxCommandEvent& event);
    void OnSwitch8Toggle(wxCommandEvent& event);
    void OnSwitch9Toggle(wxCommandEvent& event);
    void OnSwitch10Toggle(wxCommandEvent& event);
    void OnSwitch11Toggle(wxCommandEvent& event);
    void OnSwitch12Toggle(wxCommandEvent& event);
    void OnSwitch13Toggle(wxCommandEvent& event);
    void OnSwitch14Toggle(wxCommandEvent& event);
    void OnSwitch15Toggle(wxCommandEvent& event);
    void OnSwitch16Toggle(wxCommandEvent& event);
    void OnSwitch17Toggle(wxCommandEvent& event);
    void OnSwitch18Toggle(wxCommandEvent& event);
    void OnSwitch19Toggle(wxCommandEvent& event);
    void OnSwitch20Toggle(wxCommandEvent& event);
    void OnSwitch21Toggle(wxCommandEvent& event);
    void OnSwitch22Toggle(wxCommandEvent& event);
    void OnSwitch23Toggle(wxCommandEvent& event);
    void OnSwitch24Toggle(wxCommandEvent& event);
    void SendSwitchMessage(uint8_t number, bool on);
    void OnButton1Click(wxCommandEvent& event);
    // Analog page
    void OnSlider1CmdScroll(wxScrollEvent& event);
    void OnSlider2CmdScroll(wxScrollEvent& event);
    void OnSlider3CmdScroll(wxScrollEvent& event);
    void OnSlider4CmdScroll(wxScrollEvent& event);
    void OnSlider5CmdScroll(wxScrollEvent& event);
    void OnSlider6CmdScroll(wxScrollEvent& event);
    void OnSlider7CmdScroll(wxScrollEvent& event);
    void OnSlider8CmdScroll(wxScrollEvent& event);
    void OnSlider9CmdScroll(wxScrollEvent& event);
    void OnSlider10CmdScroll(wxScrollEvent& event);
    void OnSlider11CmdScroll(wxScrollEvent& event);
    void OnSlider12CmdScroll(wxScrollEvent& event);
    void OnSlider13CmdScroll(wxScrollEvent& event);
    void OnSlider14CmdScroll(wxScrollEvent& event);
    void OnSlider15CmdScroll(wxScrollEvent& event);
    void OnSlider16CmdScroll(wxScrollEvent& event);
    // Index first, then value. A swapped call can still compile, and a value above 255 would then
    // be cut to its low byte as the index: 1000 becomes 232.
    void SendAnalogMessage(uint8_t index, uint16_t value);
    void OnFetchAnalogValuesClick(wxCommandEvent& event);

    // Keyboard page
    void OnSpinButtonKeyChange(wxSpinEvent& event);
    // usage comes before modifier and both are unsigned char, so the compiler does not catch a
    // swap.
    void UpdateKeystroke(unsigned char usage, unsigned char modifier);
    void FillUsageList();
    void OnSetKeystrokeClick(wxCommandEvent& event);
    void OnFetchKeyoardConfigClick(wxCommandEvent& event);
    void OnStoreKeyboardConfigClick(wxCommandEvent& event);
    void OnKeyTestButtonClick(wxCommandEvent& event);
    void OnLoadKeyboardFileClick(wxCommandEvent& event);
    void OnSaveKeyboardFileClick(wxCommandEvent& event);
    // Digital page
    void OnDigitalOutput1Toggle(wxCommandEvent& event);
    void OnDigitalOutput2Toggle(wxCommandEvent& event);
    void OnDigitalOutput3Toggle(wxCommandEvent& event);
    void OnDigitalOutput4Toggle(wxCommandEvent& event);
    void OnDigitalOutput5Toggle(wxCommandEvent& event);
    void OnDigitalOutput6Toggle(wxCommandEvent& event);
    void OnDigitalOutput7Toggle(wxCommandEvent& event);
    void OnDigitalOutput8Toggle(wxCommandEvent& event);
    void OnDigitalOutput9Toggle(wxCommandEvent& event);
    void OnDigitalOutput10Toggle(wxCommandEvent& event);
    void OnDigitalOutput11Toggle(wxCommandEvent& event);
    void OnDigitalOutput12Toggle(wxCommandEvent& event);
    void OnDigitalOutput13Toggle(wxCommandEvent& event);
    void OnDigitalOutput14Toggle(wxCommandEvent& event);
    void OnDigitalOutput15Toggle(wxCommandEvent& event);
    void OnDigitalOutput16Toggle(wxCommandEvent& event);
    void OnDigitalOutput17Toggle(wxCommandEvent& event);
    void OnDigitalOutput18Toggle(wxCommandEvent& event);
    void OnDigitalOutput19Toggle(wxCommandEvent& event);
    void OnDigitalOutput20Toggle(wxCommandEvent& event);
    void OnDigitalOutput21Toggle(wxCommandEvent& event);
    void OnDigitalOutput22Toggle(wxCommandEvent& event);
    void OnDigitalOutput23Toggle(wxCommandEvent& event);
    void OnDigitalOutput24Toggle(wxCommandEvent& event);
    // Takes only the output number, while SendSwitchMessage gets the state as an argument too;
    // here the state cannot come from the caller and has to be held by the window.
    void SendDigitalOutputMessage(uint8_t output);
    // The value comes before the output number and both are uint8_t: a swapped call compiles and
    // addresses the wrong output.
    void SendOCOutputMessage(uint8_t value, uint8_t output);
    void OnSetOCDigitalClick(wxCommandEvent& event);
    void OnClearOCDigitalClick(wxCommandEvent& event);
    void OnSaveButtonDigitalClick(wxCommandEvent& event);
    void OnFetchButtonDigitalClick(wxCommandEvent& event);
    // Display page
    void OnTransmitButtonClick(wxCommandEvent& event);
    void OnSendTextButtonClick(wxCommandEvent& event);
    // text is only a view: the characters belong to the caller and must stay alive until the call
    // returns. One char32_t element is one code point, so the length counts code points and not
    // UTF-8 bytes.
    void SendLine(int line, int column, std::u32string_view text);
    void OnDisplayLineText(wxCommandEvent& event);
    void OnDisplayTextYChange(wxSpinEvent& event);
    void OnDisplayTextXChange(wxSpinEvent& event);
    void OnButton2Click2(wxCommandEvent& event);
    void OnStoreScreenButtonClick(wxCommandEvent& event);
    void OnOledDisplayText(wxCommandEvent& event);
    void OnDisplayNumChange(wxSpinEvent& event);

    // Answers and module traffic handed over by the polling loop
    bool UpdateParameter() override;
    void UpdateKeys() override;
    // type is unsigned here but a plain int in methods such as StartSearch. The Modules table has
    // indexes 0 to 6 only, so a type taken from the bus needs a range check before it is used
    // there.
    void SeekModule(unsigned int type) override;
    // Three bytes hold 3 x 8 = 24 bits, which matches the 24 output toggles and, for
    // UpdateSwitchStates, the 24 switch toggles.
    void UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void ShowMonitorLine(const std::string& line) override;
    void ShowOperatingFrame(int type) override;
    void UpdateEncoder();
    void UpdateSwitch();
    void UpdateSlider();
    void ClearUpDown();

    // Status, monitor and boxes
    void SetStatus(const wxString& text);
    // Use this to write to the monitor: writing to TextCtrl1 directly during a tick would put the
    // text ahead of lines still waiting in the batch.
    void AppendToMonitor(const wxString& text);
    void ClearMonitor();
    // Returns only when the box is closed, while the timer goes on ticking; callers must expect
    // the window's state to have changed by then.
    void ShowMessage(const wxString& text, const wxString& caption, long icon = 0);

    // Controls
    wxTextCtrl* TextCtrl1 = nullptr;  // monitor
    // Child windows are held by plain pointers. Their parents delete them, so the frame must not,
    // and each pointer stays null until its Build method has stored the control.
    wxNotebook* Notebook1 = nullptr;
    // Panel1 to Panel7 follow the order of the notebook tabs, Main to Display, and are children of
    // the notebook, not of the frame.
    wxPanel* Panel1 = nullptr;
    wxPanel* Panel2 = nullptr;
    wxPanel* Panel3 = nullptr;
    wxPanel* Panel4 = nullptr;
    wxPanel* Panel5 = nullptr;
    wxPanel* Panel6 = nullptr;
    wxPanel* Panel7 = nullptr;
    wxStaticText* StaticText1 = nullptr;
    wxStaticText* StaticText2 = nullptr;
    wxStaticText* StaticText3 = nullptr;
    wxStaticText* StaticText4 = nullptr;
    wxButton* Button28 = nullptr;      // clear monitor
    wxTextCtrl* TextCtrl32 = nullptr;  // sent frame
    // SetStatus uses this without a null check, so it can be called only after
    // BuildMenuAndStatusBar.
    wxStatusBar* StatusBar1 = nullptr;
    // A member object, not a pointer: SetOwner has to name the frame before ticks can be delivered
    // to it, and the destructor stops it.
    wxTimer Timer1;
    modules::requests::Stopwatch ResponseStopWatch;

    // Main page controls
    wxStaticBox* StaticBox30 = nullptr;
    wxTextCtrl* TextCtrl23 = nullptr;
    wxTextCtrl* TextCtrl24 = nullptr;
    wxTextCtrl* TextCtrl25 = nullptr;
    wxTextCtrl* TextCtrl26 = nullptr;
    wxTextCtrl* TextCtrl27 = nullptr;
    wxTextCtrl* TextCtrl28 = nullptr;
    wxTextCtrl* TextCtrl29 = nullptr;
    wxTextCtrl* TextCtrl30 = nullptr;
    wxTextCtrl* TextCtrl31 = nullptr;
    wxButton* Button27 = nullptr;  // Send Message
    wxButton* Button34 = nullptr;  // Reset
    wxToggleButton* ToggleButton25 = nullptr;
    wxToggleButton* ToggleButton26 = nullptr;
    wxToggleButton* ToggleButton27 = nullptr;
    wxToggleButton* ToggleButton28 = nullptr;
    wxToggleButton* ToggleButton29 = nullptr;
    wxToggleButton* ToggleButton30 = nullptr;
    wxToggleButton* ToggleButton31 = nullptr;
    wxToggleButton* ToggleButton32 = nullptr;
    wxToggleButton* ToggleButton57 = nullptr;
    wxChoice* Choice3 = nullptr;  // data type
    wxChoice* Choice4 = nullptr;  // service code

    // Encoder button images, shared by the 24 encoder buttons
    wxBitmap* SquareGreenImg = nullptr;
    // The bitmaps are made once by BuildImages and deleted in the destructor. A second BuildImages
    // call would overwrite the pointers and leak the first set.
    wxBitmap* SquareImg = nullptr;
    wxBitmap* UpImg = nullptr;
    wxBitmap* DownImg = nullptr;
    wxBitmap* UpBluImg = nullptr;
    wxBitmap* DownBluImg = nullptr;

    // The 24 encoder bitmap buttons: push, up, down for encoder 1, then encoder 2, ...
    std::array<wxBitmapButton*, 24> EncoderButtons{};
    wxToggleButton* ToggleButton58 = nullptr;  // Fast
    // Switch page: the toggles of switches 1-24 and Fetch
    std::array<wxToggleButton*, 24> SwitchToggles{};
    wxButton* Button50 = nullptr;
    // Analog page: the sliders of channels 1-16 and Fetch
    std::array<wxSlider*, 16> Sliders{};
    wxButton* Button51 = nullptr;

    // Keyboard page: the usage list, the key-number spin and label, the modifier boxes (bit 0 first), the buttons
    wxChoice* Choice2 = nullptr;
    wxSpinButton* SpinButton1 = nullptr;
    wxStaticText* StaticText5 = nullptr;
    // Box i stands for bit i of the modifier byte, so boxes 0 and 2 ticked together mean 1 + 4 =
    // 5.
    std::array<wxCheckBox*, 8> ModifierBoxes{};
    wxButton* Button4 = nullptr;   // Open
    wxButton* Button5 = nullptr;   // Save
    wxButton* Button6 = nullptr;   // SET
    wxButton* Button7 = nullptr;   // Fetch
    wxButton* Button8 = nullptr;   // Store
    wxButton* Button52 = nullptr;  // Test
    // Digital page: the toggles of outputs 1-24, the OC choice and the buttons
    std::array<wxToggleButton*, 24> DigitalToggles{};
    wxChoice* Choice1 = nullptr;
    wxButton* Button46 = nullptr;  // Save
    wxButton* Button47 = nullptr;  // Fetch
    wxButton* Button48 = nullptr;  // OC SET
    wxButton* Button49 = nullptr;  // OC CLR
    // Display page
    wxButton* Button53 = nullptr;      // whole-screen Send
    wxTextCtrl* TextCtrl15 = nullptr;  // screen text
    wxButton* Button37 = nullptr;      // Store
    wxButton* Button21 = nullptr;      // Clear
    wxSpinCtrl* SpinCtrl3 = nullptr;   // Display No
    // Line is SpinCtrl5 and Column is SpinCtrl4, the reverse of the number order, which is easy to
    // mix up. SendLine takes the line first, then the column.
    wxSpinCtrl* SpinCtrl5 = nullptr;   // Line
    wxSpinCtrl* SpinCtrl4 = nullptr;   // Column
    wxButton* Button20 = nullptr;      // one-line Send
    wxTextCtrl* TextCtrl20 = nullptr;  // line field

    /// The module-management controls of one module page.
    struct ModuleControls {
        wxTextCtrl* node_box = nullptr;
        wxStaticText* can_label = nullptr;
        // Code that runs for all module types has to test this for null first.
        wxSpinButton* can_spin = nullptr;  // none on the Display page
        wxButton* find = nullptr;
        wxButton* set_node = nullptr;
        wxButton* set_can = nullptr;
        std::array<wxTextCtrl*, 5> parameter_box{};  // by parameter number 1-4
        // Five slots let the parameter number itself be the index, without subtracting 1. The
        // braces start every slot as null, and slots that are not filled stay so: test a slot
        // before using it on a page with fewer than four parameters.
        std::array<wxButton*, 5> set_parameter{};
        std::array<wxButton*, 5> get_parameter{};
    };
    /// By module type 1-6 (index 0 unused).
    std::array<ModuleControls, 7> Modules{};

    // Null until KeyFileDialog makes it, so go through that method rather than use the pointer
    // directly.
    wxFileDialog* FileDialogOpen = nullptr;  ///< made when Open is first pressed
    wxFileDialog* FileDialogSave = nullptr;  ///< made when Save is first pressed

private:
    // One composer field as the conversion and send code sees it. It owns nothing: both pointers
    // refer to controls of the Main page, so copies are cheap and name the same controls.
    struct ComposerField {
        wxTextCtrl* text;
        // Pressed means the text is base 16, released base 10. The text alone does not tell: 10 is
        // ten or sixteen depending on this button.
        wxToggleButton* hex;
        // Shown in the status message when the field holds no number.
        const char* name;
        // 3 for the CAN-ID and 2 for the byte fields: FF is the largest byte, and 7FF, the largest
        // standard 11-bit CAN identifier, needs three digits.
        int hex_digits;
    };

    // Like the other top-level Build methods, runs once from the constructor, after the frame's
    // font has been set, so that new controls inherit it.
    void BuildFrameControls();
    void BuildMenuAndStatusBar();
    void BuildImages();
    void BuildPages();
    // The seven page builders share this signature because BuildPages stores them as member
    // pointers in one table; changing one of them alone does not compile.
    void BuildMainPage(wxPanel* page);
    void BuildEncoderPage(wxPanel* page);
    void BuildSwitchPage(wxPanel* page);
    void BuildAnalogPage(wxPanel* page);
    void BuildKeyboardPage(wxPanel* page);
    void BuildDigitalPage(wxPanel* page);
    void BuildDisplayPage(wxPanel* page);
    void BindModuleControls();

    void StartSearch(int type, bool reset_controls);
    void ShowSpinCanId(int type);
    void SendCanIdSetting(int type);
    void SendNodeIdSetting(int type);
    // type and parameter are both int, so a swapped call compiles. type runs from 1 to 6 and
    // parameter from 1 to 4, the indexes of Modules and of the per-parameter arrays in it.
    void SendParameterWrite(int type, int parameter, bool arm_wait);
    void SendParameterRead(int type, int parameter);
    bool RefuseWhileNotFound(int type);
    // Test the optional, not the number: a uint8_t of 0 is still a value, so the lack of a node-ID
    // shows only as an empty result.
    std::optional<uint8_t> NodeIdInBox(int type);
    void ArmAnswerWait();

    // Pass the member FileDialogOpen or FileDialogSave, not a copy of it: the method stores the
    // new dialog through the reference, and a local pointer would forget it and make another
    // dialog at each call.
    wxFileDialog& KeyFileDialog(wxFileDialog*& dialog, long style);
    void BuildKeystrokeEditor(wxWindow* page);
    void BuildScreenControls(wxWindow* page);
    void BuildLineControls(wxWindow* page);
    void SendDisplayFrame(const bus::Frame& frame, bool node_service = false);
    void PlaceScreenCaret();
    void BuildDigitalToggles(wxWindow* page);
    void BindKeyboardPage();
    void BindDigitalPage();
    void BindDisplayPage();
    void SwitchOutput(int output);
    void SetOcMode(bool set);
    int ShownKeyNumber() const;
    void BuildEncoderTest(wxWindow* page);
    void BuildSwitchToggles(wxWindow* page);
    void BuildAnalogSliders(wxWindow* page);
    void BindEncoderPage();
    void BindSwitchPage();
    void BindAnalogPage();
    void EncoderMouse(int encoder, int kind, bool down);
    void FlipSwitch(int number);
    void MoveSlider(int number);

    // Every frame goes out through SendFrame; the senders differ only in these steps.
    /// When the sent-frame box shows the frame: before the send, after it, or not at all.
    enum class SentBox { Before, After, Leave };
    /// When the answer wait is armed: before the send (a failed send then ends in the timeout box as well), after a
    /// successful send, or not at all.
    enum class AnswerWait { None, BeforeSend, OnSuccess };
    // Filled by position: service_first, wait, box, sent_status. The two enum classes do not
    // convert to each other, so swapping wait and box fails to compile, but a member added in the
    // middle shifts all initialisers, including the one written out in SendCANMessage.
    struct SendSteps {
        bool service_first;  ///< service = 1 before the send, answers taken even without a wait
        AnswerWait wait;
        SentBox box;
        const char* sent_status;  ///< status after a successful send; nullptr leaves it to the caller
    };
    // Has to stand above the SendSteps constants, because their initialisers use it and a name
    // must be declared in the class before that.
    static constexpr const char* kSentOk = "Sending message ok";
    static constexpr const char* kConfigured = "Module Configuration Service";
    /// A module page's frame as a module would send it: no answer expected.
    static constexpr SendSteps kPanelFrame{false, AnswerWait::None, SentBox::Before, kSentOk};
    /// The same, leaving the sent-frame box as it is (the Digital page and the keyboard's Test).
    static constexpr SendSteps kPanelFrameUnshown{false, AnswerWait::None, SentBox::Leave, kSentOk};
    /// A module page's request whose answer it waits for.
    static constexpr SendSteps kAwaitedRequest{true, AnswerWait::BeforeSend, SentBox::Before, kSentOk};
    /// The request payload as the node-service requests of module management send it (Write_Report).
    static constexpr SendSteps kPayloadRequest{false, AnswerWait::OnSuccess, SentBox::Leave, nullptr};

    // The frame says what is sent, and steps say what happens around it. With kPanelFrame, for
    // example, the sent-frame box is filled first, no answer wait is armed, and the status text
    // follows only if the send succeeds. SendCANMessage passes the result on to its own caller.
    bool SendFrame(const bus::Frame& frame, const SendSteps& steps);
    /// Puts a node-service request into the request payload and sends it.
    bool SendPayload(const bus::Frame& request, const SendSteps& steps);
    // Arms the answer wait only after a successful send unless told otherwise, so a failed request
    // leaves no wait behind by default. node_id and parameter are both unsigned char and easily
    // swapped.
    void FetchParameter(unsigned char node_id, unsigned char parameter, AnswerWait wait = AnswerWait::OnSuccess);
    // Check for a value before building a frame from the result: dereferencing an empty optional
    // is undefined behaviour.
    std::optional<modules::Sender> SenderOf(int type);
    // Keeps a missing offset apart from an offset of 0; value_or(0) at a call would make the two
    // look alike.
    std::optional<uint8_t> OffsetForDecoding(int type);
    void BindFrameEvents();
    void BindMainPage();

    void CompleteStartUp();
    void ApplyIdleEncoderImages();
    void ReadWaitingReports();
    void CheckAnswerTimeout();
    // Moves the collected text into the monitor but leaves the batch running. Call it before
    // anything that blocks inside a tick, as ShowMessage does.
    void FlushMonitor();

    // Built anew at each call from the control pointers. The array is a copy but the controls in
    // it are the real ones, so callers can change them even though this method is const. Before
    // BuildMainPage has run, the pointers are null.
    std::array<ComposerField, 9> ComposerFields() const;
    void ConvertFieldBase(const ComposerField& field);
    void WriteChoiceCode(const ComposerField& field, int code);

    // Private here, yet these two overrides can be called through a TickTargets reference, because
    // access is checked against the type used in the call.
    void PauseResponseStopwatch() override;
    void RepeatMonitorLine() override;

    // Null between ticks, which is how AppendToMonitor tells whether to collect or to show. The
    // frame does not delete the string: the code that sets the pointer must reset it before the
    // string goes away, or the next append writes to dead memory.
    wxString* monitor_batch_ = nullptr;  // lines of the running tick, appended to the monitor in one go
    wxString accepted_screen_text_;      // the screen text box's text as long as it kept within its limit
};
