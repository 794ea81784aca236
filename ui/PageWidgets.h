// The small controls the module pages are made of, created at their fixed positions and sizes.
#pragma once

#include <wx/button.h>
#include <wx/font.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace ui {

/// The size to make a label at that is sized to its text afterwards, in its own font: a default size would have it
/// measured once more, in the font it inherits.
const wxSize kUnsized(1, 1);

wxFont ArialFont(int points, wxFontWeight weight = wxFONTWEIGHT_BOLD, wxFontStyle style = wxFONTSTYLE_NORMAL,
                 wxFontFamily family = wxFONTFAMILY_DEFAULT);

wxStaticBox* Box(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size);
/// A static box whose label and frame take a colour of their own.
wxStaticBox* ColouredBox(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size,
                         const wxColour& colour);

/// A 48x28 box of centred Arial 12 pt bold text that starts as "-" (node-IDs and parameters).
wxTextCtrl* NumberBox(wxWindow* parent, long id, wxPoint pos, const char* tooltip = nullptr);

wxButton* Button(wxWindow* parent, long id, const char* label, wxPoint pos, wxSize size, const char* tooltip = nullptr);

/// The "Find" button of a page.
wxButton* FindButton(wxWindow* parent, long id, wxPoint pos, wxSize size, const wxFont& font,
                     const char* tooltip = nullptr);

/// The CAN-ID label: three hexadecimal digits in Arial 18 pt bold.
wxStaticText* CanIdLabel(wxWindow* parent, long id, const char* text, wxPoint pos, wxSize size = wxDefaultSize,
                         const char* tooltip = nullptr);

/// The 40x42 vertical spin button that steps the CAN-ID label through the type's block (range 1-8).
wxSpinButton* CanIdSpin(wxWindow* parent, long id, wxPoint pos, bool start_at_one, const char* tooltip = nullptr);

}  // namespace ui
