// The Digital page: module management, the 24 output toggles with their OC (open-drain) mode, Save and Fetch.
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>

#include "modules/DigitalFrames.h"
#include "modules/ModuleState.h"
#include "modules/PanelFrames.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;
namespace digital = modules::digital;

namespace {
// Each toggle shows two states at once: its background tells whether the output is on, its label
// colour whether OC mode is set. The code that paints one never touches the other, so the two can
// be updated separately.
const wxColour kOn(0, 255, 0);
const wxColour kOff(255, 255, 255);
const wxColour kOcSet(255, 0, 0);
const wxColour kOcClear(0, 0, 255);
}  // namespace

// Fills slot 5 of Modules and the page's own buttons. Of the parameter arrays only index 1, the
// Offset, is used here.
void MireloFrame::BuildDigitalPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(32, 32, 32));
    // Set before any control is made, because wx passes a parent's font to a child when the child
    // is created; controls with a font of their own replace it.
    p->SetFont(ArialFont(10));
    ModuleControls& m = Modules[5];
    ColouredBox(p, ID_STATICBOX1, "Offset", {16, 16}, {152, 72}, *wxWHITE);
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL12, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON12, "SET", {80, 40}, {40, 28});
    m.get_parameter[1] = Button(p, ID_BUTTON45, "GET", {128, 40}, {32, 28});
    ColouredBox(p, ID_STATICBOX21, "Node - ID", {192, 16}, {152, 72}, *wxWHITE);
    m.node_box = NumberBox(p, ID_TEXTCTRL14, {208, 40});
    m.set_node = Button(p, ID_BUTTON23, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX26, "Status", {16, 96}, {152, 72}, *wxWHITE);
    Button47 = Button(p, ID_BUTTON47, "Fetch", {30, 120}, {56, 28});
    Button46 = Button(p, ID_BUTTON46, "Save", {98, 120}, {56, 28});
    ColouredBox(p, ID_STATICBOX32, "OC Output", {192, 96}, {152, 72}, *wxWHITE);
    Choice1 = new wxChoice(p, ID_CHOICE1, wxPoint(208, 122), wxSize(48, 23), 0, nullptr, 0);
    ui::MeasureShownItemOnly(Choice1);
    // The entries run from 1 upwards in order, so entry k stands for output k + 1. SetOcMode works
    // out the output from the position, not from the text.
    for (int n = 1; n <= digital::kCount; ++n) Choice1->Append(wxGetTranslation(wxString::Format("%d", n)));
    // Without this the choice would start with nothing selected, and SET and CLR would do nothing
    // until the user picked an output.
    Choice1->SetSelection(0);
    Choice1->SetFont(ArialFont(12, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, wxFONTFAMILY_SWISS));
    ui::MakeCompact(Choice1);
    Button48 = Button(p, ID_BUTTON48, "SET", {272, 114}, {56, 16});
    Button49 = Button(p, ID_BUTTON49, "CLR", {272, 140}, {56, 16});
    ColouredBox(p, ID_STATICBOX31, "Digital Output", {16, 176}, {328, 140}, *wxWHITE)
        ->SetFont(ArialFont(10, wxFONTWEIGHT_NORMAL));
    BuildDigitalToggles(p);
    ColouredBox(p, ID_STATICBOX7, "CAN - ID", {368, 16}, {88, 160}, *wxWHITE);
    m.can_label = CanIdLabel(p, ID_STATICTEXT11, "7xx", {392, 40});
    m.can_label->SetForegroundColour(*wxWHITE);
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON6, {392, 80}, true);
    m.set_can = Button(p, ID_BUTTON1, "SET", {384, 136}, {56, 28});
    ColouredBox(p, ID_STATICBOX34, "Module", {368, 184}, {88, 88}, *wxWHITE);
    m.find = FindButton(p, ID_BUTTON33, {384, 208}, {56, 47}, ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC));
}

// Toggle n is stored as DigitalToggles[n - 1], the order that the send, update and bind methods
// all rely on. The table holds addresses, so each id is read when its toggle is made.
void MireloFrame::BuildDigitalToggles(wxWindow* p) {
    static const long* const kIds[digital::kCount] = {
        &ID_TOGGLEBUTTON1,  &ID_TOGGLEBUTTON2,  &ID_TOGGLEBUTTON3,  &ID_TOGGLEBUTTON4,  &ID_TOGGLEBUTTON5,
        &ID_TOGGLEBUTTON6,  &ID_TOGGLEBUTTON7,  &ID_TOGGLEBUTTON8,  &ID_TOGGLEBUTTON9,  &ID_TOGGLEBUTTON10,
        &ID_TOGGLEBUTTON11, &ID_TOGGLEBUTTON12, &ID_TOGGLEBUTTON13, &ID_TOGGLEBUTTON14, &ID_TOGGLEBUTTON15,
        &ID_TOGGLEBUTTON16, &ID_TOGGLEBUTTON17, &ID_TOGGLEBUTTON18, &ID_TOGGLEBUTTON19, &ID_TOGGLEBUTTON20,
        &ID_TOGGLEBUTTON21, &ID_TOGGLEBUTTON22, &ID_TOGGLEBUTTON23, &ID_TOGGLEBUTTON24,
    };
    for (int n = 1; n <= digital::kCount; ++n) {
        // Eight toggles to a row, 40 pixels apart both ways. Output 1 is at (28, 200), output 9
        // starts the second row at (28, 240), and output 24 has column 23 % 8 = 7 and row 23 / 8 =
        // 2, so it is at (308, 280).
        auto* toggle =
            new wxToggleButton(p, *kIds[n - 1], wxString::Format("%d", n),
                               wxPoint(28 + 40 * ((n - 1) % 8), 200 + 40 * ((n - 1) / 8)), wxSize(24, 23), 0);
        // Blue is only the starting colour; it is not read from the module. UpdateOpenDrain or
        // SetOcMode changes it later.
        toggle->SetForegroundColour(kOcClear);
        ui::MakeCompact(toggle);
        DigitalToggles[n - 1] = toggle;
    }
}

// The toggle has already changed when its event arrives, so GetValue gives the new state. The
// background follows the click at once, whether or not the frame then goes out.
void MireloFrame::SwitchOutput(int output) {
    wxToggleButton* toggle = DigitalToggles[output - 1];
    toggle->SetBackgroundColour(toggle->GetValue() ? kOn : kOff);
    SendDigitalOutputMessage(static_cast<uint8_t>(output));
}

// Reads the state from the toggle itself, so the toggle must hold the wanted value before the
// call. Outputs count from 1 here and in the frame call; only the array index is shifted.
void MireloFrame::SendDigitalOutputMessage(uint8_t output) {
    const bool on = DigitalToggles[output - 1]->GetValue();
    SendFrame(digital::OutputCommand(actual_CANID_digital, actual_nodeID_digital, output, on), kPanelFrameUnshown);
}

// A value of exactly 1 sets OC mode; any other value clears it.
void MireloFrame::SendOCOutputMessage(uint8_t value, uint8_t output) {
    SendFrame(digital::OcSetting(actual_nodeID_digital, value == 1, output), kPanelFrameUnshown);
}

// Shared by SET and CLR. Both checks come before the label is coloured, so a refused click changes
// neither the page nor the module. As with the outputs, the colour shows the request and does not
// wait for an answer.
void MireloFrame::SetOcMode(bool set) {
    const int selection = Choice1->GetSelection();
    // GetSelection returns -1 when nothing is selected, which would otherwise become output 0 and
    // an index before the array.
    if (selection < 0 || selection >= digital::kCount) return;
    // The OC setting goes to node 0, every node, until a module has been found.
    if (RefuseWhileNotFound(modules::kDigital)) return;
    // With the first entry selected, selection 0 gives output 1 and DigitalToggles[0].
    const int output = selection + 1;
    DigitalToggles[output - 1]->SetForegroundColour(set ? kOcSet : kOcClear);
    SendOCOutputMessage(set ? 1 : 0, static_cast<uint8_t>(output));
}

void MireloFrame::OnSetOCDigitalClick(wxCommandEvent&) { SetOcMode(true); }

void MireloFrame::OnClearOCDigitalClick(wxCommandEvent&) { SetOcMode(false); }

void MireloFrame::OnSaveButtonDigitalClick(wxCommandEvent&) {
    // Stops here until a module has been found, so no save request goes out with a node ID that
    // belongs to no known module.
    if (RefuseWhileNotFound(modules::kDigital)) return;
    SendFrame(digital::SaveRequest(actual_nodeID_digital), kPanelFrameUnshown);
}

// Asks for the OC states first and then for the output states, in two separate requests. Each flag
// is raised only if its own request was sent, so a failed send leaves no flag for an answer nobody
// asked for, and one failure does not stop the other request.
void MireloFrame::OnFetchButtonDigitalClick(wxCommandEvent&) {
    const auto request = [this](uint8_t code) {
        return SendFrame(digital::StatesRequest(actual_nodeID_digital, code), kPanelFrameUnshown);
    };
    if (request(digital::kOcStatesCode)) GetOpenDrain = 1;
    if (request(digital::kOutputStatesCode)) GetOutputState = 1;
}

// The three bytes carry one bit per output, and BitOf picks the bit of output n, counted from 1.
// All toggles are repainted, so bits that are 0 turn a red label back to blue.
void MireloFrame::UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) {
    for (int n = 1; n <= digital::kCount; ++n) {
        DigitalToggles[n - 1]->SetForegroundColour(modules::BitOf(b4, b5, b6, n) ? kOcSet : kOcClear);
    }
}

// Works like UpdateOpenDrain but paints the background. Changing a colour raises no toggle event,
// so showing the received states sends nothing back to the module.
void MireloFrame::UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) {
    for (int n = 1; n <= digital::kCount; ++n) {
        DigitalToggles[n - 1]->SetBackgroundColour(modules::BitOf(b4, b5, b6, n) ? kOn : kOff);
    }
}

// One handler for each output, passing its fixed number to SwitchOutput. The number must agree
// with the handler's place in the table of BindDigitalPage, or a click would switch a different
// output from the one shown.
void MireloFrame::OnDigitalOutput1Toggle(wxCommandEvent&) { SwitchOutput(1); }
void MireloFrame::OnDigitalOutput2Toggle(wxCommandEvent&) { SwitchOutput(2); }
void MireloFrame::OnDigitalOutput3Toggle(wxCommandEvent&) { SwitchOutput(3); }
void MireloFrame::OnDigitalOutput4Toggle(wxCommandEvent&) { SwitchOutput(4); }
void MireloFrame::OnDigitalOutput5Toggle(wxCommandEvent&) { SwitchOutput(5); }
void MireloFrame::OnDigitalOutput6Toggle(wxCommandEvent&) { SwitchOutput(6); }
void MireloFrame::OnDigitalOutput7Toggle(wxCommandEvent&) { SwitchOutput(7); }
void MireloFrame::OnDigitalOutput8Toggle(wxCommandEvent&) { SwitchOutput(8); }
void MireloFrame::OnDigitalOutput9Toggle(wxCommandEvent&) { SwitchOutput(9); }
void MireloFrame::OnDigitalOutput10Toggle(wxCommandEvent&) { SwitchOutput(10); }
void MireloFrame::OnDigitalOutput11Toggle(wxCommandEvent&) { SwitchOutput(11); }
void MireloFrame::OnDigitalOutput12Toggle(wxCommandEvent&) { SwitchOutput(12); }
void MireloFrame::OnDigitalOutput13Toggle(wxCommandEvent&) { SwitchOutput(13); }
void MireloFrame::OnDigitalOutput14Toggle(wxCommandEvent&) { SwitchOutput(14); }
void MireloFrame::OnDigitalOutput15Toggle(wxCommandEvent&) { SwitchOutput(15); }
void MireloFrame::OnDigitalOutput16Toggle(wxCommandEvent&) { SwitchOutput(16); }
void MireloFrame::OnDigitalOutput17Toggle(wxCommandEvent&) { SwitchOutput(17); }
void MireloFrame::OnDigitalOutput18Toggle(wxCommandEvent&) { SwitchOutput(18); }
void MireloFrame::OnDigitalOutput19Toggle(wxCommandEvent&) { SwitchOutput(19); }
void MireloFrame::OnDigitalOutput20Toggle(wxCommandEvent&) { SwitchOutput(20); }
void MireloFrame::OnDigitalOutput21Toggle(wxCommandEvent&) { SwitchOutput(21); }
void MireloFrame::OnDigitalOutput22Toggle(wxCommandEvent&) { SwitchOutput(22); }
void MireloFrame::OnDigitalOutput23Toggle(wxCommandEvent&) { SwitchOutput(23); }
void MireloFrame::OnDigitalOutput24Toggle(wxCommandEvent&) { SwitchOutput(24); }

// Needs the toggles to exist, since it reads their ids from the objects, so BuildDigitalPage has
// to run first. The SET, GET and find buttons kept in Modules[5] are not bound here.
void MireloFrame::BindDigitalPage() {
    using Handler = void (MireloFrame::*)(wxCommandEvent&);
    static const Handler kOutputs[digital::kCount] = {
        &MireloFrame::OnDigitalOutput1Toggle,  &MireloFrame::OnDigitalOutput2Toggle,
        &MireloFrame::OnDigitalOutput3Toggle,  &MireloFrame::OnDigitalOutput4Toggle,
        &MireloFrame::OnDigitalOutput5Toggle,  &MireloFrame::OnDigitalOutput6Toggle,
        &MireloFrame::OnDigitalOutput7Toggle,  &MireloFrame::OnDigitalOutput8Toggle,
        &MireloFrame::OnDigitalOutput9Toggle,  &MireloFrame::OnDigitalOutput10Toggle,
        &MireloFrame::OnDigitalOutput11Toggle, &MireloFrame::OnDigitalOutput12Toggle,
        &MireloFrame::OnDigitalOutput13Toggle, &MireloFrame::OnDigitalOutput14Toggle,
        &MireloFrame::OnDigitalOutput15Toggle, &MireloFrame::OnDigitalOutput16Toggle,
        &MireloFrame::OnDigitalOutput17Toggle, &MireloFrame::OnDigitalOutput18Toggle,
        &MireloFrame::OnDigitalOutput19Toggle, &MireloFrame::OnDigitalOutput20Toggle,
        &MireloFrame::OnDigitalOutput21Toggle, &MireloFrame::OnDigitalOutput22Toggle,
        &MireloFrame::OnDigitalOutput23Toggle, &MireloFrame::OnDigitalOutput24Toggle,
    };
    // Handler n - 1 goes with toggle n - 1, so the table and DigitalToggles must stay in the same
    // order.
    for (int n = 1; n <= digital::kCount; ++n) {
        Bind(wxEVT_TOGGLEBUTTON, kOutputs[n - 1], this, DigitalToggles[n - 1]->GetId());
    }
    // These four are bound by id on the frame: button events travel up from the control through
    // its parents until a handler takes them.
    Bind(wxEVT_BUTTON, &MireloFrame::OnFetchButtonDigitalClick, this, ID_BUTTON47);
    Bind(wxEVT_BUTTON, &MireloFrame::OnSaveButtonDigitalClick, this, ID_BUTTON46);
    Bind(wxEVT_BUTTON, &MireloFrame::OnSetOCDigitalClick, this, ID_BUTTON48);
    Bind(wxEVT_BUTTON, &MireloFrame::OnClearOCDigitalClick, this, ID_BUTTON49);
}
