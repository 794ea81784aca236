// The Keyboard page: module management, the keystroke editor of one key, SET, Fetch and Store of all 24 keys, and
// the key assignment file.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>

#include "bus/NumberText.h"
#include "keyfile/KeyFile.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"
#include "ui/CompactStyle.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;
namespace keyboard = modules::keyboard;

void MireloFrame::BuildKeyboardPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(255, 0, 0));
    const wxColour kInactiveBorder = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    ModuleControls& m = Modules[4];
    ColouredBox(p, ID_STATICBOX4, "Offset", {16, 16}, {160, 64}, kInactiveBorder);
    ColouredBox(p, ID_STATICBOX2, "Keystroke", {16, 88}, {336, 184}, kInactiveBorder);
    BuildKeystrokeEditor(p);
    ColouredBox(p, ID_STATICBOX3, "CAN - ID", {368, 16}, {88, 160}, kInactiveBorder);
    m.can_label = CanIdLabel(p, ID_STATICTEXT7, "7xx", {392, 40}, {40, 30});
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON2, {392, 80}, false);
    m.set_can = Button(p, ID_BUTTON2, "SET", {384, 136}, {56, 28});
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL2, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON3, "SET", {88, 40}, {40, 28});
    ColouredBox(p, ID_STATICBOX5, "Configuration File", {16, 280}, {208, 72}, kInactiveBorder);
    Button4 = Button(p, ID_BUTTON4, "Open", {32, 312}, {80, 28});
    Button5 = Button(p, ID_BUTTON5, "Save", {128, 312}, {80, 28});
    // The eighth modifier box; BuildKeystrokeEditor makes boxes 0 to 6. UpdateKeystroke and
    // OnSetKeystrokeClick go through all eight, so both builders must have run before either is
    // called.
    ModifierBoxes[7] = new wxCheckBox(p, ID_CHECKBOX1, _("right gui"), wxPoint(136, 192));
    Button6 = Button(p, ID_BUTTON6, "SET", {280, 230}, {56, 26});
    ColouredBox(p, ID_STATICBOX6, "Board Configuration", {248, 280}, {208, 72}, kInactiveBorder);
    Button7 = Button(p, ID_BUTTON7, "Fetch", {264, 312}, {80, 28});
    Button8 = Button(p, ID_BUTTON8, "Store", {360, 312}, {80, 28});
    ColouredBox(p, ID_STATICBOX20, "Node - ID", {192, 16}, {160, 64}, kInactiveBorder);
    m.node_box = NumberBox(p, ID_TEXTCTRL13, {208, 40});
    m.set_node = Button(p, ID_BUTTON22, "SET", {280, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX22, "Module", {368, 184}, {88, 88}, kInactiveBorder);
    m.find = FindButton(p, ID_BUTTON29, {384, 208}, {56, 47}, ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC));
    m.get_parameter[1] = Button(p, ID_BUTTON44, "GET", {136, 40}, {32, 28});
    Button52 = Button(p, ID_BUTTON52, "Test", {280, 112}, {56, 24});
    // Starts disabled, so a click cannot send the test frame until the button is enabled.
    Button52->Disable();
    Button52->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
}

namespace {
// The index is not checked here: callers keep usage from 0 to kUsageCount - 1.
wxString UsageName(int usage) { return wxGetTranslation(wxString::FromUTF8(keyboard::kUsageNames[usage])); }
}  // namespace

void MireloFrame::BuildKeystrokeEditor(wxWindow* p) {
    Choice2 = new wxChoice(p, ID_CHOICE2, wxPoint(32, 232), wxSize(232, 28), 0, nullptr, 0);
    ui::MeasureShownItemOnly(Choice2);
    // Only the name shown at start: the other 231 come with the page (FillUsageList), a sixth of the window's start
    // otherwise.
    Choice2->Append(UsageName(0));
    Choice2->SetSelection(0);
    ui::MakeCompact(Choice2);
    SpinButton1 =
        new wxSpinButton(p, ID_SPINBUTTON1, wxPoint(296, 154), wxSize(40, 58), wxSP_VERTICAL | wxSP_ARROW_KEYS);
    SpinButton1->SetRange(1, keyboard::kKeys);
    SpinButton1->SetValue(1);
    SpinButton1->SetFont(wxFontInfo(1));  // its number field is never shown
    ui::MakeVerticalSpin(SpinButton1);
    StaticText5 = new wxStaticText(p, ID_STATICTEXT5, _(" 1"), wxPoint(256, 184), kUnsized, 0);
    StaticText5->SetFont(ArialFont(18));
    // Reserves the width of two digits, although the label starts with a one-digit number.
    StaticText5->SetInitialSize(StaticText5->GetTextExtent("24"));
    new wxStaticText(p, ID_STATICTEXT6, _("key"), wxPoint(262, 160), wxDefaultSize, 0);
    // Holds the addresses of the IDs, so their values are read when the boxes are made, not when
    // this table is set up.
    static const long* const kIds[7] = {&ID_CHECKBOX2, &ID_CHECKBOX3, &ID_CHECKBOX4, &ID_CHECKBOX5,
                                        &ID_CHECKBOX6, &ID_CHECKBOX7, &ID_CHECKBOX8};
    for (int bit = 0; bit < 7; ++bit) {
        // Boxes 0 to 3 fill the left column and 4 to 6 the right one, 24 pixels apart: bit 5 lands
        // at (136, 144). Bit 7 would land at (136, 192), which is where BuildKeyboardPage puts its
        // box.
        const wxPoint at(bit < 4 ? 40 : 136, 120 + 24 * (bit % 4));
        ModifierBoxes[bit] = new wxCheckBox(p, *kIds[bit], wxGetTranslation(keyboard::kModifierBits[bit].label), at);
    }
}

// The label, not the spin button, tells the other methods which key is being edited. Text that
// gives no number yields 0, which is no key's number, as keys count from 1.
int MireloFrame::ShownKeyNumber() const {
    return bus::ReadNumber(StaticText5->GetLabel().ToStdString(), 10).value_or(0);
}

// Shows the assignment held in the tables for the new key. Choices made in the editor for the
// previous key are lost unless SET was pressed first.
void MireloFrame::OnSpinButtonKeyChange(wxSpinEvent&) {
    const int k = SpinButton1->GetValue();
    // The tables are indexed by the key number itself, so k must be within 1 to kKeys before it is
    // used below.
    if (k < 1 || k > keyboard::kKeys) return;
    StaticText5->SetLabel(keynum[k]);
    UpdateKeystroke(Keycodes[k], Modifiers[k]);
}

// Completes the list once and returns at once on later calls. It goes on from the current count,
// so the name added at start is not repeated and each position in the list equals its usage
// number. UpdateKeystroke and OnSetKeystrokeClick rely on that equality: sorting the list or
// inserting an entry would make them show and send wrong keys.
void MireloFrame::FillUsageList() {
    if (Choice2->GetCount() == keyboard::kUsageCount) return;
    const int selection = Choice2->GetSelection();
    wxArrayString names;
    for (int usage = static_cast<int>(Choice2->GetCount()); usage < keyboard::kUsageCount; ++usage) {
        names.Add(UsageName(usage));
    }
    Choice2->Append(names);
    Choice2->SetSelection(selection);
}

// Changes only what the editor shows; the tables stay as they are and nothing is sent. The list
// must be filled first, because the usage is used as a position in it.
void MireloFrame::UpdateKeystroke(unsigned char usage, unsigned char modifier) {
    FillUsageList();
    if (usage < keyboard::kUsageCount) {
        Choice2->SetSelection(usage);
    } else {
        // With 232 names, usage 231 is the last that can be selected and 232 ends up here. The
        // cleared selection also makes SET refuse to send until a name is chosen.
        Choice2->SetSelection(wxNOT_FOUND);
        SetStatus("Usage ID 0x" + bus::Hex(usage, 2) + " has no name in the list");
    }
    // Ticks each box whose value in kModifierBits is set in the byte; OnSetKeystrokeClick builds
    // the byte back from the same table.
    for (int bit = 0; bit < 8; ++bit) {
        ModifierBoxes[bit]->SetValue((modifier & keyboard::kModifierBits[bit].value) != 0);
    }
}

void MireloFrame::OnSetKeystrokeClick(wxCommandEvent&) {
    // The assignment goes to node 0, every node, until a module has been found.
    if (RefuseWhileNotFound(modules::kKeyboard)) return;
    FillUsageList();
    const int usage = Choice2->GetSelection();
    // No selection is -1, which the cast to a byte below would turn into usage 255.
    if (usage < 0) {
        SetStatus("Choose a key usage from the list: nothing sent");
        return;
    }
    const int k = ShownKeyNumber();
    uint8_t modifier = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (ModifierBoxes[bit]->GetValue()) modifier |= keyboard::kModifierBits[bit].value;
    }
    // The tables are changed before the send and are not put back afterwards, so a later Store or
    // Save uses this assignment whatever became of the frame.
    Keycodes[k] = static_cast<uint8_t>(usage);
    Modifiers[k] = modifier;
    SendPayload(keyboard::KeyAssignment(actual_nodeID_keyboard, modifier, Keycodes[k], static_cast<uint8_t>(k)),
                {true, AnswerWait::OnSuccess, SentBox::After, kConfigured});
}

// Asks the node named in the box, not actual_nodeID_keyboard, for one key at a time. The answers
// are not awaited here; UpdateKeys deals with them.
void MireloFrame::OnFetchKeyoardConfigClick(wxCommandEvent&) {
    const auto node = NodeIdInBox(modules::kKeyboard);
    if (!node) return;
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        const auto request = keyboard::FetchRequest(*node, static_cast<uint8_t>(k));
        // A failed send ends the whole fetch: if key 5 fails, keys 1 to 4 have been asked for and
        // 5 to 24 have not.
        if (!SendFrame(request, {true, AnswerWait::None, SentBox::Leave, nullptr})) return;
        ShowOutputString();  // only once sent: a failed fetch leaves the box as it was
        ParseKeycode = 1;
        usb::PauseHoldingReports(keyboard::kFetchPauseMillis);
    }
}

// Sends the tables, not the editor: a choice not yet confirmed with SET is left out. Without a
// usable node number in the box nothing is sent. Unlike Fetch, the loop has no early exit, so it
// goes through all the keys.
void MireloFrame::OnStoreKeyboardConfigClick(wxCommandEvent&) {
    const auto node = NodeIdInBox(modules::kKeyboard);
    if (!node) return;
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        // The box is shown before the payload is sent: it shows the previous key's frame.
        ShowOutputString();
        SendPayload(keyboard::KeyAssignment(*node, Modifiers[k], Keycodes[k], static_cast<uint8_t>(k)),
                    {true, AnswerWait::OnSuccess, SentBox::Leave, kConfigured});
        usb::PauseHoldingReports(keyboard::kStorePauseMillis);
    }
}

// Addresses the module by the IDs the frame holds, whereas Fetch and Store take the node from the
// box.
void MireloFrame::OnKeyTestButtonClick(wxCommandEvent&) {
    SendFrame(keyboard::TestFrame(actual_CANID_keyboard, actual_nodeID_keyboard), kPanelFrameUnshown);
}

// Works on the frame in can_msg, which must still hold the answer when this is called. The editor
// is redrawn only for the key on show: with key 3 shown during a Fetch, the answer for key 3
// updates it and the others leave the user's view alone.
void MireloFrame::UpdateKeys() {
    const keyboard::KeyAnswer answer = keyboard::TakeKeyAnswer(can_msg);
    if (!answer.stored) {
        SetStatus(wxString::Format("Answer for key %d ignored: the keys are numbered 1 to 24", answer.key));
    } else if (answer.key == ShownKeyNumber()) {
        UpdateKeystroke(answer.usage, answer.modifier);
    }
}

// Writes the tables, so editor choices not confirmed with SET are not in the file. Success leaves
// the status bar as it was; cancelling and a failed write are reported there.
void MireloFrame::OnSaveKeyboardFileClick(wxCommandEvent&) {
    const auto path = ui::ChooseFile(KeyFileDialog(FileDialogSave, wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    if (!path) {
        SetStatus(" Save File Aborted");
        return;
    }
    if (!keyfile::WriteFile(path->utf8_string(), keyfile::Compose(Keycodes, Modifiers))) {
        SetStatus("Could not write " + *path + ": nothing saved");
    }
}

// Loading changes the tables and the display but sends nothing; Store passes the assignments on to
// a module.
void MireloFrame::OnLoadKeyboardFileClick(wxCommandEvent&) {
    const auto path = ui::ChooseFile(KeyFileDialog(FileDialogOpen, wxFD_OPEN));
    if (!path) {
        SetStatus(" Open File Aborted");
        return;
    }
    const int shown = ShownKeyNumber();
    const auto bytes = keyfile::ReadFile(path->utf8_string());
    // The file is read and parsed in full before the tables are touched, so an unreadable or
    // foreign file leaves them unchanged. Both cases end in the same message.
    const auto contents = bytes ? keyfile::Parse(*bytes) : std::nullopt;
    if (!contents) {
        ShowMessage("This is not a <Tavrin key assignments> file", "ERROR", wxICON_ERROR);
        return;
    }
    // Set before the loop, so that UpdateKeystroke's notice about a usage without a name can
    // replace it.
    SetStatus(keyfile::kMarker);
    // Must come before the loop, which reads the shown key's assignment back from the tables.
    keyfile::Apply(*contents, Keycodes, Modifiers);
    for (size_t i = 0; i < contents->keys.size(); ++i) {
        // The file's list counts from 0 and the keys from 1: entry 0 is key 1.
        const int k = static_cast<int>(i) + 1;
        if (k == shown) UpdateKeystroke(Keycodes[k], Modifiers[k]);
        AppendToMonitor(keyfile::MonitorLine(k, contents->keys[i]));
    }
    if (contents->ignored_elements > 0) {
        AppendToMonitor(wxString::Format("%zu elements after key 24 ignored\n", contents->ignored_elements));
    }
}

// Binds by ID on the frame, which works because button and spin events travel up from the page's
// controls. The buttons kept in Modules[4], such as the node and offset SET, are not bound here.
void MireloFrame::BindKeyboardPage() {
    Bind(wxEVT_SPIN, &MireloFrame::OnSpinButtonKeyChange, this, ID_SPINBUTTON1);
    Bind(wxEVT_BUTTON, &MireloFrame::OnLoadKeyboardFileClick, this, ID_BUTTON4);
    Bind(wxEVT_BUTTON, &MireloFrame::OnSaveKeyboardFileClick, this, ID_BUTTON5);
    Bind(wxEVT_BUTTON, &MireloFrame::OnSetKeystrokeClick, this, ID_BUTTON6);
    Bind(wxEVT_BUTTON, &MireloFrame::OnFetchKeyoardConfigClick, this, ID_BUTTON7);
    Bind(wxEVT_BUTTON, &MireloFrame::OnStoreKeyboardConfigClick, this, ID_BUTTON8);
    Bind(wxEVT_BUTTON, &MireloFrame::OnKeyTestButtonClick, this, ID_BUTTON52);
}
