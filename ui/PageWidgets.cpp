/*
 * Makes the small wxWidgets controls that pages place by hand at fixed positions. The builders
 * hang each control on the parent passed in, which deletes it along with itself, so the returned
 * pointers must not be deleted by the caller. Button and box labels, CAN-ID texts and tooltips
 * arrive untranslated and are looked up here, and the special builders rest on the plain ones:
 * ColouredBox on Box, FindButton on Button.
 */
#include "ui/PageWidgets.h"

#include "ui/CompactStyle.h"

namespace ui {

namespace {
// A null tooltip leaves the window without one, so the builders can hand on their optional
// argument unchecked.
void SetTip(wxWindow* window, const char* tooltip) {
    if (tooltip != nullptr) window->SetToolTip(wxGetTranslation(tooltip));
}
}  // namespace

// wxFont wants family, style, weight, the reverse of the order here, so the arguments are swapped
// round in the call.
wxFont ArialFont(int points, wxFontWeight weight, wxFontStyle style, wxFontFamily family) {
    return wxFont(points, family, style, weight, false, "Arial");
}

wxStaticBox* Box(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size) {
    return new wxStaticBox(parent, id, wxGetTranslation(label), pos, size, 0);
}

wxStaticBox* ColouredBox(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size,
                         const wxColour& colour) {
    wxStaticBox* box = Box(parent, id, label, pos, size);
    box->SetForegroundColour(colour);
    return box;
}

wxTextCtrl* NumberBox(wxWindow* parent, long id, wxPoint pos, const char* tooltip) {
    auto* box = new wxTextCtrl(parent, id, "-", pos, wxSize(48, 28), wxTE_CENTRE);
    box->SetFont(ArialFont(12));
    SetTip(box, tooltip);
    ui::MakeCompact(box);
    return box;
}

wxButton* Button(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size, const char* tooltip) {
    auto* button = new wxButton(parent, id, wxGetTranslation(label), pos, size, 0);
    SetTip(button, tooltip);
    ui::MakeCompact(button);
    return button;
}

wxButton* FindButton(wxWindow* parent, long id, wxPoint pos, wxSize size, const wxFont& font, const char* tooltip) {
    wxButton* button = Button(parent, id, "Find", pos, size, tooltip);
    button->SetFont(font);
    return button;
}

wxStaticText* CanIdLabel(wxWindow* parent, long id, const char* text, wxPoint pos, wxSize size, const char* tooltip) {
    // A size given by the caller is used as it stands; only a default one becomes kUnsized until
    // the text is measured below.
    auto* label = new wxStaticText(parent, id, wxGetTranslation(text), pos, size == wxDefaultSize ? kUnsized : size, 0);
    label->SetFont(ArialFont(18));
    // GTK measures a default size before the new font reaches the widget: measure the text in that font instead.
    label->SetInitialSize(size == wxDefaultSize ? label->GetTextExtent(label->GetLabel()) : size);
    SetTip(label, tooltip);
    return label;
}

wxSpinButton* CanIdSpin(wxWindow* parent, long id, wxPoint pos, bool start_at_one, const char* tooltip) {
    auto* spin = new wxSpinButton(parent, id, pos, wxSize(40, 42), wxSP_VERTICAL | wxSP_ARROW_KEYS);
    spin->SetRange(1, 8);
    if (start_at_one) spin->SetValue(1);
    SetTip(spin, tooltip);
    spin->SetFont(wxFontInfo(1));  // the number field of a GTK spin button is never shown: keep it one pixel high
    ui::MakeVerticalSpin(spin);
    return spin;
}

}  // namespace ui
