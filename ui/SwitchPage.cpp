// The Switch page: module management, the 24 switch toggles and Fetch of all switch states.
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/tglbtn.h>

#include "modules/ModuleState.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;

// Boxes and controls are all children of the page, so every position counts from the page's
// corner: the Offset box sits at 16,16 and its number field at 24,40. Moving a box therefore does
// not move what is inside it. The box pointers are dropped because nothing here needs them again;
// the page deletes them.
void MireloFrame::BuildSwitchPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(0, 128, 192));
    const wxColour kInactiveBorder = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    ModuleControls& m = Modules[2];
    ColouredBox(p, ID_STATICBOX9, "CAN - ID", {368, 16}, {88, 160}, kInactiveBorder);
    m.set_can = Button(p, ID_BUTTON10, "SET", {384, 136}, {56, 28});
    m.can_label = CanIdLabel(p, ID_STATICTEXT9, "7xx", {392, 40});
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON4, {392, 80}, true);
    ColouredBox(p, ID_STATICBOX12, "Offset", {16, 16}, {152, 64}, kInactiveBorder);
    // The offset is the one parameter on this page and is filed under index 1 in parameter_box,
    // set_parameter and get_parameter alike. The other elements are not touched here.
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL7, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON17, "SET", {80, 40}, {40, 28});
    ColouredBox(p, ID_STATICBOX24, "Node - ID", {192, 16}, {152, 64}, kInactiveBorder);
    m.node_box = NumberBox(p, ID_TEXTCTRL17, {208, 40});
    m.set_node = Button(p, ID_BUTTON25, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX28, "Module", {368, 184}, {88, 88}, kInactiveBorder);
    m.find = FindButton(p, ID_BUTTON31, {384, 208}, {56, 47},
                        ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, wxFONTFAMILY_SWISS));
    m.get_parameter[1] = Button(p, ID_BUTTON39, "Get", {128, 40}, {32, 28});
    ColouredBox(p, ID_STATICBOX33, "Toggle Switch", {16, 88}, {328, 184}, kInactiveBorder);
    BuildSwitchToggles(p);
}

namespace {
const wxColour kOn(0, 255, 0);
const wxColour kOff(255, 255, 255);
}  // namespace

// Lays the toggles out in rows of eight, 40 pixels apart. Switch 10 has index 9, so column 1 and
// row 1, which puts it at 64,152; switch 24 ends the third row at 304,192, above the Fetch button
// at y 232.
void MireloFrame::BuildSwitchToggles(wxWindow* p) {
    // Holds the addresses of the ID variables, so each ID is read when its button is made. The
    // list must have as many entries as kCount: a larger kCount would leave null pointers at its
    // end for the loop to follow.
    static const long* const kIds[modules::switches::kCount] = {
        &ID_TOGGLEBUTTON33, &ID_TOGGLEBUTTON34, &ID_TOGGLEBUTTON35, &ID_TOGGLEBUTTON36, &ID_TOGGLEBUTTON37,
        &ID_TOGGLEBUTTON38, &ID_TOGGLEBUTTON39, &ID_TOGGLEBUTTON40, &ID_TOGGLEBUTTON41, &ID_TOGGLEBUTTON42,
        &ID_TOGGLEBUTTON43, &ID_TOGGLEBUTTON44, &ID_TOGGLEBUTTON45, &ID_TOGGLEBUTTON46, &ID_TOGGLEBUTTON47,
        &ID_TOGGLEBUTTON48, &ID_TOGGLEBUTTON49, &ID_TOGGLEBUTTON50, &ID_TOGGLEBUTTON51, &ID_TOGGLEBUTTON52,
        &ID_TOGGLEBUTTON53, &ID_TOGGLEBUTTON54, &ID_TOGGLEBUTTON55, &ID_TOGGLEBUTTON56,
    };
    for (int n = 1; n <= modules::switches::kCount; ++n) {
        auto* toggle =
            new wxToggleButton(p, *kIds[n - 1], wxString::Format("%d", n),
                               wxPoint(24 + 40 * ((n - 1) % 8), 112 + 40 * ((n - 1) / 8)), wxSize(24, 23), 0);
        toggle->SetForegroundColour(wxColour(0, 0, 255));
        ui::MakeCompact(toggle);
        // Switch numbers start at 1 and the array at 0, so switch n is kept at n - 1 throughout
        // this page.
        SwitchToggles[n - 1] = toggle;
    }
    Button50 = new wxButton(p, ID_BUTTON50, _("Fetch"), wxPoint(138, 232), wxDefaultSize, 0);
}

// Runs after the click, when wxWidgets has already changed the button, so GetValue gives the new
// state to paint and send. The number must lie within 1 to kCount, as it is used as an index
// unchecked.
void MireloFrame::FlipSwitch(int number) {
    wxToggleButton* toggle = SwitchToggles[number - 1];
    const bool on = toggle->GetValue();
    toggle->SetBackgroundColour(on ? kOn : kOff);
    SendSwitchMessage(static_cast<uint8_t>(number), on);
}

// Without a sender from SenderOf nothing is sent and the count stays as it is. Otherwise the frame
// carries the present count and the count then goes up by one, whatever SendFrame returns.
void MireloFrame::SendSwitchMessage(uint8_t number, bool on) {
    const auto from = SenderOf(modules::kSwitch);
    if (!from) return;
    SendFrame(modules::switches::SwitchFrame(*from, number, SwitchMessageCount++, on), kPanelFrame);
}

// Handles the Fetch button, which BindSwitchPage ties to it through ID_BUTTON50. GetSwitchStates
// is raised only if SendFrame accepts the request, so a request that was not sent leaves no flag
// behind.
void MireloFrame::OnButton1Click(wxCommandEvent&) {
    if (SendFrame(modules::switches::StatesRequest(actual_nodeID_switch), kAwaitedRequest)) GetSwitchStates = 1;
}

// Decodes the frame held in can_msg and shows it on the matching button. Without an offset the
// switch number cannot be worked out, so the frame is passed over.
void MireloFrame::UpdateSwitch() {
    const auto offset = OffsetForDecoding(modules::kSwitch);
    if (!offset) return;
    const auto change = modules::switches::Decode(can_msg, *offset);
    // Keeps the array index in range: a number outside 1 to kCount changes no button, yet still
    // appears in the status line.
    if (change.number >= 1 && change.number <= modules::switches::kCount) {
        wxToggleButton* toggle = SwitchToggles[change.number - 1];
        toggle->SetValue(change.on);  // raises no event: nothing is sent back
        toggle->SetBackgroundColour(change.on ? kOn : kOff);
    }
    SetStatus(wxString::Format("item: %d", change.number));
}

// The three bytes give 24 bits, one for each switch; BitOf picks the bit of switch n, and a set
// bit paints its button green.
void MireloFrame::UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) {
    for (int n = 1; n <= modules::switches::kCount; ++n) {
        SwitchToggles[n - 1]->SetBackgroundColour(modules::BitOf(b4, b5, b6, n) ? kOn : kOff);
    }
}

// Each handler only supplies its fixed switch number to FlipSwitch; the event itself is not looked
// at.
void MireloFrame::OnSwitch1Toggle(wxCommandEvent&) { FlipSwitch(1); }
void MireloFrame::OnSwitch2Toggle(wxCommandEvent&) { FlipSwitch(2); }
void MireloFrame::OnSwitch3Toggle(wxCommandEvent&) { FlipSwitch(3); }
void MireloFrame::OnSwitch4Toggle(wxCommandEvent&) { FlipSwitch(4); }
void MireloFrame::OnSwitch5Toggle(wxCommandEvent&) { FlipSwitch(5); }
void MireloFrame::OnSwitch6Toggle(wxCommandEvent&) { FlipSwitch(6); }
void MireloFrame::OnSwitch7Toggle(wxCommandEvent&) { FlipSwitch(7); }
void MireloFrame::OnSwitch8Toggle(wxCommandEvent&) { FlipSwitch(8); }
void MireloFrame::OnSwitch9Toggle(wxCommandEvent&) { FlipSwitch(9); }
void MireloFrame::OnSwitch10Toggle(wxCommandEvent&) { FlipSwitch(10); }
void MireloFrame::OnSwitch11Toggle(wxCommandEvent&) { FlipSwitch(11); }
void MireloFrame::OnSwitch12Toggle(wxCommandEvent&) { FlipSwitch(12); }
void MireloFrame::OnSwitch13Toggle(wxCommandEvent&) { FlipSwitch(13); }
void MireloFrame::OnSwitch14Toggle(wxCommandEvent&) { FlipSwitch(14); }
void MireloFrame::OnSwitch15Toggle(wxCommandEvent&) { FlipSwitch(15); }
void MireloFrame::OnSwitch16Toggle(wxCommandEvent&) { FlipSwitch(16); }
void MireloFrame::OnSwitch17Toggle(wxCommandEvent&) { FlipSwitch(17); }
void MireloFrame::OnSwitch18Toggle(wxCommandEvent&) { FlipSwitch(18); }
void MireloFrame::OnSwitch19Toggle(wxCommandEvent&) { FlipSwitch(19); }
void MireloFrame::OnSwitch20Toggle(wxCommandEvent&) { FlipSwitch(20); }
void MireloFrame::OnSwitch21Toggle(wxCommandEvent&) { FlipSwitch(21); }
void MireloFrame::OnSwitch22Toggle(wxCommandEvent&) { FlipSwitch(22); }
void MireloFrame::OnSwitch23Toggle(wxCommandEvent&) { FlipSwitch(23); }
void MireloFrame::OnSwitch24Toggle(wxCommandEvent&) { FlipSwitch(24); }

// Must run after BuildSwitchToggles, since it asks each button for its ID. The handlers are bound
// on the frame, which works because wxWidgets passes command events up from the button through its
// parents.
void MireloFrame::BindSwitchPage() {
    using CommandHandler = void (MireloFrame::*)(wxCommandEvent&);
    // The order matters: entry i is bound to SwitchToggles[i], so swapping two entries would make
    // two buttons send each other's number.
    static const CommandHandler kSwitches[24] = {
        &MireloFrame::OnSwitch1Toggle,  &MireloFrame::OnSwitch2Toggle,  &MireloFrame::OnSwitch3Toggle,
        &MireloFrame::OnSwitch4Toggle,  &MireloFrame::OnSwitch5Toggle,  &MireloFrame::OnSwitch6Toggle,
        &MireloFrame::OnSwitch7Toggle,  &MireloFrame::OnSwitch8Toggle,  &MireloFrame::OnSwitch9Toggle,
        &MireloFrame::OnSwitch10Toggle, &MireloFrame::OnSwitch11Toggle, &MireloFrame::OnSwitch12Toggle,
        &MireloFrame::OnSwitch13Toggle, &MireloFrame::OnSwitch14Toggle, &MireloFrame::OnSwitch15Toggle,
        &MireloFrame::OnSwitch16Toggle, &MireloFrame::OnSwitch17Toggle, &MireloFrame::OnSwitch18Toggle,
        &MireloFrame::OnSwitch19Toggle, &MireloFrame::OnSwitch20Toggle, &MireloFrame::OnSwitch21Toggle,
        &MireloFrame::OnSwitch22Toggle, &MireloFrame::OnSwitch23Toggle, &MireloFrame::OnSwitch24Toggle,
    };
    for (size_t i = 0; i < SwitchToggles.size(); ++i) {
        Bind(wxEVT_TOGGLEBUTTON, kSwitches[i], this, SwitchToggles[i]->GetId());
    }
    Bind(wxEVT_BUTTON, &MireloFrame::OnButton1Click, this, ID_BUTTON50);
}
