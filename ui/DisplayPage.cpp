// The Display page: module management, the whole-screen and one-line text sends, Clear and Store of an OLED
// display module.
#include <wx/panel.h>
#include <wx/spinctrl.h>

#include <algorithm>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/DisplayFrames.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;
namespace display = modules::display;

namespace {

const wxColour kScreenText(255, 255, 0);

// A fixed-width face gives every character the same width, so the text stands in columns. If
// Courier New is missing, the MODERN family asks for another fixed-width font.
wxFont CourierFont(int points) {
    return wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Courier New");
}

wxStaticText* WhiteLabel(wxWindow* parent, long id, const char* text, wxPoint pos) {
    auto* label = new wxStaticText(parent, id, wxGetTranslation(text), pos, kUnsized, 0);
    label->SetForegroundColour(*wxWHITE);
    label->SetFont(ArialFont(12));
    // Measures the label after the font is set; measured earlier, the size would fit the default
    // font and could cut the text off.
    label->SetInitialSize(label->GetTextExtent(label->GetLabel()));
    return label;
}

// The value starts at 1 and cannot go below it, so the handlers can subtract 1 to get a position
// from 0 without a negative result.
wxSpinCtrl* NumberSpin(wxWindow* parent, long id, wxPoint pos, wxSize size, int max, int points) {
    auto* spin = new wxSpinCtrl(parent, id, "1", pos, size, wxALIGN_CENTRE_HORIZONTAL, 1, max, 1);
    spin->SetFont(ArialFont(points));
    ui::MakeNarrowSpinCtrl(spin);
    return spin;
}

// Turns the box's text into the char32_t form that the display functions take; TextOf goes the
// other way for the monitor.
std::u32string CharactersOf(const wxString& text) {
    std::u32string characters;
    characters.reserve(text.length());
    for (wxUniChar c : text) characters.push_back(static_cast<char32_t>(c.GetValue()));
    return characters;
}

wxString TextOf(std::u32string_view characters) {
    wxString text;
    for (char32_t c : characters) text += wxUniChar(static_cast<wxUint32>(c));
    return text;
}

}  // namespace

// Fills slot 6 of Modules. This page sets no can_spin, set_can or parameter controls: the CAN ID
// is shown but not offered for change here.
void MireloFrame::BuildDisplayPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(128, 0, 128));
    ModuleControls& m = Modules[6];
    ColouredBox(p, ID_STATICBOX37, "OLED Display", {16, 16}, {152, 64}, *wxWHITE);
    Button53 = Button(p, ID_BUTTON53, "Send", {48, 40}, {88, 28});
    ColouredBox(p, ID_STATICBOX36, "Node - ID", {192, 16}, {152, 64}, *wxWHITE);
    m.node_box = NumberBox(p, ID_TEXTCTRL19, {208, 40});
    m.set_node = Button(p, ID_BUTTON54, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX35, "CAN - ID", {368, 16}, {88, 64}, *wxWHITE);
    m.can_label = CanIdLabel(p, ID_STATICTEXT23, "740", {392, 40});
    m.can_label->SetForegroundColour(*wxWHITE);
    BuildScreenControls(p);
    ColouredBox(p, ID_STATICBOX38, "Module", {368, 88}, {88, 72}, *wxWHITE);
    m.find = FindButton(p, ID_BUTTON55, {384, 112}, {56, 32}, ArialFont(10));
    BuildLineControls(p);
}

void MireloFrame::BuildScreenControls(wxWindow* p) {
    ColouredBox(p, ID_STATICBOX39, "OLED Display 8 x 18", {16, 88}, {210, 192}, *wxWHITE);
    TextCtrl15 = new wxTextCtrl(p, ID_TEXTCTRL15, wxEmptyString, wxPoint(25, 116), wxSize(192, 154),
                                wxTE_MULTILINE | wxTE_NO_VSCROLL);
    TextCtrl15->SetForegroundColour(kScreenText);
    TextCtrl15->SetBackgroundColour(*wxBLACK);
    TextCtrl15->SetFont(CourierFont(12));
    ColouredBox(p, ID_STATICBOX16, "Screen", {248, 88}, {96, 120}, *wxWHITE);
    Button37 = Button(p, ID_BUTTON37, "Store", {268, 112}, {56, 32});
    Button21 = Button(p, ID_BUTTON21, "Clear", {268, 160}, {56, 32});
}

// The line and column spins run from 1 to kLines and kColumns, as the user counts them; the
// senders subtract 1.
void MireloFrame::BuildLineControls(wxWindow* p) {
    ColouredBox(p, ID_STATICBOX40, "Display No", {368, 168}, {88, 72}, *wxWHITE);
    SpinCtrl3 = NumberSpin(p, ID_SPINCTRL3, {386, 194}, {56, 32}, 16, 16);
    ColouredBox(p, ID_STATICBOX41, "OLED Text", {16, 288}, {328, 104}, *wxWHITE);
    WhiteLabel(p, ID_STATICTEXT21, "Line", {34, 314});
    SpinCtrl5 = NumberSpin(p, ID_SPINCTRL5, {82, 312}, {44, 22}, display::kLines, 12);
    WhiteLabel(p, ID_STATICTEXT24, "Column", {140, 314});
    SpinCtrl4 = NumberSpin(p, ID_SPINCTRL4, {216, 312}, {44, 22}, display::kColumns, 12);
    Button20 = Button(p, ID_BUTTON20, "Send", {278, 312}, {52, 22});
    Button20->SetFont(ArialFont(12));
    TextCtrl20 = new wxTextCtrl(p, ID_TEXTCTRL20, wxEmptyString, wxPoint(56, 344), wxSize(248, 31), 0);
    TextCtrl20->SetMaxLength(display::kLineFieldLimit);
    TextCtrl20->SetForegroundColour(kScreenText);
    TextCtrl20->SetBackgroundColour(*wxBLACK);
    TextCtrl20->SetFont(CourierFont(16));
    ui::MakeCompact(TextCtrl20);
}

// A display frame waits for no answer, leaves the sent box alone and reports no success; a failure
// still reaches the status bar through SendFrame. With node_service, service is set to 1 before
// the frame goes out.
void MireloFrame::SendDisplayFrame(const bus::Frame& frame, bool node_service) {
    SendFrame(frame, {node_service, AnswerWait::None, SentBox::Leave, nullptr});
}

// Line and column count from 0. The node is read from the box at every call, and without a valid
// one nothing is sent. The text may take several frames, sent in order; a failed one does not stop
// those after it.
void MireloFrame::SendLine(int line, int column, std::u32string_view text) {
    const auto node = NodeIdInBox(modules::kDisplay);
    if (!node) return;
    for (const bus::Frame& frame : display::LineFrames(*node, line, column, text)) SendDisplayFrame(frame);
}

// Lays the box's text out into display lines, then for each line keeps it, sends it from column 0,
// writes it to the monitor with its next_position and pauses. The pause follows the last line as
// well.
void MireloFrame::OnTransmitButtonClick(wxCommandEvent&) {
    // Checked once before the loop, so without a node no line is laid out, logged or waited for.
    // SendLine checks again for itself.
    if (!NodeIdInBox(modules::kDisplay)) return;
    const auto lines = display::LayOutScreen(CharactersOf(TextCtrl15->GetValue()));
    for (int i = 0; i < display::kLines; ++i) {
        // The screen's lines fill display_line from index 0; index 8 belongs to the single-line
        // text and is not written here.
        display_line[i] = lines[i].text;
        SendLine(i, 0, display_line[i]);
        AppendToMonitor(TextOf(display_line[i]) + wxString::Format(" %zu\n", lines[i].next_position));
        usb::PauseHoldingReports(display::kLinePauseMillis);
    }
}

void MireloFrame::OnSendTextButtonClick(wxCommandEvent&) {
    SendLine(SpinCtrl5->GetValue() - 1, SpinCtrl4->GetValue() - 1, display_line[8]);
}

void MireloFrame::OnDisplayLineText(wxCommandEvent&) { display_line[8] = CharactersOf(TextCtrl20->GetValue()); }

// Uses the line and column stored last, so changing one spin keeps the other's position. The focus
// goes to the screen box so that typing continues at the new caret.
void MireloFrame::PlaceScreenCaret() {
    TextCtrl15->SetInsertionPoint(display::CaretPosition(TextLine, TextColumn));
    TextCtrl15->SetFocus();
}

void MireloFrame::OnDisplayTextYChange(wxSpinEvent&) {
    TextLine = static_cast<uint8_t>(SpinCtrl5->GetValue() - 1);
    PlaceScreenCaret();
}

void MireloFrame::OnDisplayTextXChange(wxSpinEvent&) {
    TextColumn = static_cast<uint8_t>(SpinCtrl4->GetValue() - 1);
    PlaceScreenCaret();
}

void MireloFrame::OnButton2Click2(wxCommandEvent&) {
    if (const auto node = NodeIdInBox(modules::kDisplay)) SendDisplayFrame(display::ClearFrame(*node));
}

void MireloFrame::OnStoreScreenButtonClick(wxCommandEvent&) {
    const auto node = NodeIdInBox(modules::kDisplay);
    if (!node) return;
    // Unlike Clear, this sets service before sending.
    SendDisplayFrame(display::StoreRequest(*node), true);
}

// GTK offers no length limit for a multi-line box: an edit that passes the limit is taken back, once GTK has
// finished inserting it (changing the text inside its own change would break GTK's text buffer).
void MireloFrame::OnOledDisplayText(wxCommandEvent&) {
    // A text within the limit becomes the one to go back to, so accepted_screen_text_ is never
    // longer than the limit.
    if (TextCtrl15->GetValue().length() <= display::kScreenTextLimit) {
        accepted_screen_text_ = TextCtrl15->GetValue();
        return;
    }
    CallAfter([this] {
        // Read again because the text may have changed before this runs. If several edits were
        // queued, the first call restores the text and the later ones return here.
        const wxString text = TextCtrl15->GetValue();
        if (text.length() <= display::kScreenTextLimit) return;
        // Counted from the accepted text, not from the limit. If the limit were 100, the accepted
        // text 95 long and a paste made it 105 with the caret at 30, the excess is 10 and the
        // caret goes back to 20, where the paste began.
        const long excess = static_cast<long>(text.length() - accepted_screen_text_.length());
        const long caret = std::max(0L, TextCtrl15->GetInsertionPoint() - excess);
        // ChangeValue raises no text event, unlike SetValue, so this handler is not called again.
        // The caret is set afterwards because replacing the text moves it.
        TextCtrl15->ChangeValue(accepted_screen_text_);
        TextCtrl15->SetInsertionPoint(caret);
    });
}

void MireloFrame::OnDisplayNumChange(wxSpinEvent&) {}

// All handlers are bound on the frame by control id, which keeps the text events of the screen box
// and of the line box apart.
void MireloFrame::BindDisplayPage() {
    Bind(wxEVT_BUTTON, &MireloFrame::OnTransmitButtonClick, this, ID_BUTTON53);
    Bind(wxEVT_TEXT, &MireloFrame::OnOledDisplayText, this, ID_TEXTCTRL15);
    Bind(wxEVT_BUTTON, &MireloFrame::OnStoreScreenButtonClick, this, ID_BUTTON37);
    Bind(wxEVT_BUTTON, &MireloFrame::OnButton2Click2, this, ID_BUTTON21);
    Bind(wxEVT_SPINCTRL, &MireloFrame::OnDisplayNumChange, this, ID_SPINCTRL3);
    Bind(wxEVT_SPINCTRL, &MireloFrame::OnDisplayTextYChange, this, ID_SPINCTRL5);
    Bind(wxEVT_SPINCTRL, &MireloFrame::OnDisplayTextXChange, this, ID_SPINCTRL4);
    Bind(wxEVT_BUTTON, &MireloFrame::OnSendTextButtonClick, this, ID_BUTTON20);
    Bind(wxEVT_TEXT, &MireloFrame::OnDisplayLineText, this, ID_TEXTCTRL20);
}
