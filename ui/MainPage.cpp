// The Main page: compose any frame field by field and send it; Reset re-opens the adapter.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "bus/CanAerospace.h"
#include "bus/MonitorLine.h"
#include "bus/NumberText.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"

namespace {

// Lays out the message composer, turns its nine text fields into one CAN frame and hands that to
// SendFrame. ComposerFields ties each text box to its base toggle, and its order is shared by
// sending, base conversion and the two choice handlers: entry 0 is the CAN-ID, entries 1 to 8
// become data bytes 0 to 7. The controls themselves hold the state, so BuildMainPage has to run
// before a handler does. Text is read as a number only when a field is converted or a message is
// sent.
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;

wxFont FieldFont() { return wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"); }

int BaseOf(const wxToggleButton* toggle) { return toggle->GetValue() ? kHexBase : kDecimalBase; }

}  // namespace

void MireloFrame::BuildMainPage(wxPanel* panel) {
    panel->SetBackgroundColour(wxColour(208, 208, 208));
    StaticBox30 = new wxStaticBox(panel, ID_STATICBOX30, _("Message"), wxPoint(16, 8), wxSize(192, 376), 0);

    // Holds the address of the frame's pointer member, not the control, so that the loop below can
    // create each box and store it in the member in one step.
    struct Row {
        wxTextCtrl** text;
        long text_id;
        const char* initial;
        int text_y;
        long label_id;
        const char* label;
    };
    const Row rows[] = {
        {&TextCtrl23, ID_TEXTCTRL23, "7D0", 32, ID_STATICTEXT12, "CAN-ID"},
        {&TextCtrl24, ID_TEXTCTRL24, "0", 72, ID_STATICTEXT13, "Node"},
        {&TextCtrl25, ID_TEXTCTRL25, "0", 104, ID_STATICTEXT14, "Data Type"},
        {&TextCtrl26, ID_TEXTCTRL26, "0", 136, ID_STATICTEXT15, "Service Code"},
        {&TextCtrl27, ID_TEXTCTRL27, "0", 168, ID_STATICTEXT16, "Message Code"},
        {&TextCtrl28, ID_TEXTCTRL28, "0", 200, ID_STATICTEXT17, "Data 1"},
        {&TextCtrl29, ID_TEXTCTRL29, "0", 232, ID_STATICTEXT18, "Data 2"},
        {&TextCtrl30, ID_TEXTCTRL30, "0", 264, ID_STATICTEXT19, "Data 3"},
        {&TextCtrl31, ID_TEXTCTRL31, "0", 296, ID_STATICTEXT20, "Data 4"},
    };
    for (const Row& r : rows) {
        *r.text = new wxTextCtrl(panel, r.text_id, r.initial, wxPoint(64, r.text_y), wxSize(48, 28), wxTE_CENTRE);
        (*r.text)->SetFont(FieldFont());
        ui::MakeCompact(*r.text);
    }
    for (const Row& r : rows) {
        new wxStaticText(panel, r.label_id, wxGetTranslation(r.label), wxPoint(120, r.text_y + 3), wxDefaultSize, 0);
    }

    Button27 = new wxButton(panel, ID_BUTTON27, _("Send Message"), wxPoint(44, 336), wxSize(88, 28), 0);
    Button27->SetToolTip(_("Send the message above"));
    ui::MakeCompact(Button27);
    Button34 = new wxButton(panel, ID_BUTTON34, _("Reset"), wxPoint(384, 12), wxDefaultSize, 0);
    Button34->SetToolTip(_("Reset and reread USB device"));

    struct Toggle {
        wxToggleButton** toggle;
        long id;
        int y;
    };
    const Toggle toggles[] = {
        {&ToggleButton25, ID_TOGGLEBUTTON25, 76},  {&ToggleButton26, ID_TOGGLEBUTTON26, 108},
        {&ToggleButton27, ID_TOGGLEBUTTON27, 140}, {&ToggleButton28, ID_TOGGLEBUTTON28, 172},
        {&ToggleButton29, ID_TOGGLEBUTTON29, 204}, {&ToggleButton30, ID_TOGGLEBUTTON30, 236},
        {&ToggleButton31, ID_TOGGLEBUTTON31, 268}, {&ToggleButton32, ID_TOGGLEBUTTON32, 300},
    };
    // Each toggle sits 4 pixels below the top of its text box (Node: 72 and 76). All eight start
    // released, which means decimal, and the "-" label has to match that state.
    for (const Toggle& t : toggles) {
        *t.toggle = new wxToggleButton(panel, t.id, _("-"), wxPoint(32, t.y), wxSize(20, 20), 0);
        ui::MakeCompact(*t.toggle);
    }
    new wxStaticText(panel, ID_STATICTEXT22, _("hex"), wxPoint(33, 58), wxDefaultSize, 0);
    ToggleButton57 = new wxToggleButton(panel, ID_TOGGLEBUTTON57, _("X"), wxPoint(32, 36), wxSize(20, 20), 0);
    // The CAN-ID box starts with 7D0, which is a number only in base 16 (2000 decimal), so its
    // toggle must start pressed. SetValue sends no toggle event, so nothing is converted here.
    ToggleButton57->SetValue(true);
    ToggleButton57->SetToolTip(_("X -> hex input\n- -> decimal"));
    ui::MakeCompact(ToggleButton57);

    Choice3 = new wxChoice(panel, ID_CHOICE3, wxPoint(216, 104), wxSize(80, 23), 0, nullptr, 0);
    ui::MeasureShownItemOnly(Choice3);
    // The position in this list is the code that OnTypeCtrlSelect writes into the Data Type field,
    // so the entries must stay in table order and unsorted.
    for (const bus::DataTypeInfo& type : bus::kDataTypes) Choice3->Append(wxGetTranslation(type.name));
    Choice3->SetSelection(0);
    Choice3->SetToolTip(_("Select a Data Type"));
    ui::MakeCompact(Choice3);
    Choice4 = new wxChoice(panel, ID_CHOICE4, wxPoint(216, 136), wxSize(80, 23), 0, nullptr, 0);
    ui::MeasureShownItemOnly(Choice4);
    for (const char* name : bus::kServiceCodeNames) Choice4->Append(wxGetTranslation(name));
    Choice4->SetSelection(0);
    Choice4->SetToolTip(_("Select a Service Code"));
    ui::MakeCompact(Choice4);
}

void MireloFrame::BindMainPage() {
    Bind(wxEVT_BUTTON, &MireloFrame::OnSendMessageClick, this, ID_BUTTON27);
    Bind(wxEVT_BUTTON, &MireloFrame::OnResetDeviceClick, this, ID_BUTTON34);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXNodeToggle, this, ID_TOGGLEBUTTON25);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXTypeToggle, this, ID_TOGGLEBUTTON26);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXServiceToggle, this, ID_TOGGLEBUTTON27);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXMessageToggle, this, ID_TOGGLEBUTTON28);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXData1Toggle, this, ID_TOGGLEBUTTON29);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXData2Toggle, this, ID_TOGGLEBUTTON30);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXData3Toggle, this, ID_TOGGLEBUTTON31);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXData4Toggle, this, ID_TOGGLEBUTTON32);
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnXCanToggle, this, ID_TOGGLEBUTTON57);
    Bind(wxEVT_CHOICE, &MireloFrame::OnTypeCtrlSelect, this, ID_CHOICE3);
    Bind(wxEVT_CHOICE, &MireloFrame::OnServiceCtrlSelect, this, ID_CHOICE4);
}

std::array<MireloFrame::ComposerField, 9> MireloFrame::ComposerFields() const {
    // Reordering these entries changes which field a toggle handler converts and which data byte a
    // field fills, as the handlers and SendCANMessage go by index. The last number is the count of
    // hex digits given to Rebase.
    return {{
        {TextCtrl23, ToggleButton57, "CAN-ID", 3},
        {TextCtrl24, ToggleButton25, "Node", 2},
        {TextCtrl25, ToggleButton26, "Data Type", 2},
        {TextCtrl26, ToggleButton27, "Service Code", 2},
        {TextCtrl27, ToggleButton28, "Message Code", 2},
        {TextCtrl28, ToggleButton29, "Data 1", 2},
        {TextCtrl29, ToggleButton30, "Data 2", 2},
        {TextCtrl30, ToggleButton31, "Data 3", 2},
        {TextCtrl31, ToggleButton32, "Data 4", 2},
    }};
}

void MireloFrame::OnSendMessageClick(wxCommandEvent&) { SendCANMessage(); }

// Reads all nine fields before anything is sent: the first one that is no number in its own base
// is named in the status bar and ends the send, so a half-filled frame does not go out. Otherwise
// the result is that of SendFrame.
bool MireloFrame::SendCANMessage() {
    int32_t values[9];
    const auto fields = ComposerFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        auto value = bus::ReadNumber(fields[i].text->GetValue().ToStdString(), BaseOf(fields[i].hex));
        if (!value) {
            SetStatus(wxString::Format("%s is not a number: nothing sent", fields[i].name));
            return false;
        }
        values[i] = *value;
    }
    bus::Frame frame;
    // Keeps the low 16 bits of the entered number: 7D0 stays as it is, and 107D0 becomes 7D0 too.
    frame.id = static_cast<uint16_t>(values[0] & 0xFFFF);
    // Field i + 1 fills data byte i, since field 0 was the CAN-ID: Node goes to byte 0, Data 4 to
    // byte 7.
    for (int i = 0; i < 8; ++i) frame.data[i] = bus::LowByte(values[i + 1]);
    return SendFrame(frame, {true, AnswerWait::None, SentBox::Before, kSentOk});
}

// Formats OutputReport as it stands at the call, so the report has to be filled in first.
void MireloFrame::ShowOutputString() {
    TextCtrl32->Clear();
    TextCtrl32->ChangeValue(bus::FormatSentLine(OutputReport));
}

void MireloFrame::ConvertFieldBase(const ComposerField& field) {
    // The button has already flipped when its event arrives: its value is the base wanted now,
    // while the text is still in the other one. With 255 in a byte field, pressing the toggle asks
    // Rebase to go from 10 to 16 with 2 digits, which gives FF.
    const bool to_hex = field.hex->GetValue();
    auto text = bus::Rebase(field.text->GetValue().ToStdString(), to_hex ? kDecimalBase : kHexBase,
                            to_hex ? kHexBase : kDecimalBase, field.hex_digits);
    if (!text) {
        // Switching the base of text that holds no number would make it read as some other number later.
        field.hex->SetValue(!to_hex);
        SetStatus(wxString::Format("%s holds no %s number: base not changed", field.name,
                                   to_hex ? "decimal" : "hexadecimal"));
        return;
    }
    // Reached only after a successful conversion, so label, toggle and text change together; a
    // refused one keeps the old label, which fits the toggle that was set back.
    field.hex->SetLabel(to_hex ? _("X") : _("-"));
    field.text->ChangeValue(*text);
}

void MireloFrame::OnXCanToggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[0]); }
void MireloFrame::OnXNodeToggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[1]); }
void MireloFrame::OnXTypeToggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[2]); }
void MireloFrame::OnXServiceToggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[3]); }
void MireloFrame::OnXMessageToggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[4]); }
void MireloFrame::OnXData1Toggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[5]); }
void MireloFrame::OnXData2Toggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[6]); }
void MireloFrame::OnXData3Toggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[7]); }
void MireloFrame::OnXData4Toggle(wxCommandEvent&) { ConvertFieldBase(ComposerFields()[8]); }

// Writes the code in the base the field's toggle shows, so that a later send reads the same number
// back: code 10 is written as 10 in decimal and as 0A in hex.
void MireloFrame::WriteChoiceCode(const ComposerField& field, int code) {
    field.text->ChangeValue(field.hex->GetValue() ? bus::Hex(code, 2) : bus::Decimal(code));
}

void MireloFrame::OnTypeCtrlSelect(wxCommandEvent&) { WriteChoiceCode(ComposerFields()[2], Choice3->GetSelection()); }

void MireloFrame::OnServiceCtrlSelect(wxCommandEvent&) {
    WriteChoiceCode(ComposerFields()[3], Choice4->GetSelection());
}

void MireloFrame::OnResetDeviceClick(wxCommandEvent&) {
    ReopenAdapter();
    ClearVars();
}

// Puts the eight data fields and both lists back to 0 but keeps the CAN-ID. The toggles can stay
// as they are, because 0 reads the same in both bases.
void MireloFrame::ClearVars() {
    for (wxTextCtrl* field :
         {TextCtrl24, TextCtrl25, TextCtrl26, TextCtrl27, TextCtrl28, TextCtrl29, TextCtrl30, TextCtrl31}) {
        field->ChangeValue("0");
    }
    Choice3->SetSelection(0);
    Choice4->SetSelection(0);
}
