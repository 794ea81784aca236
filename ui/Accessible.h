// What a screen reader is told of the controls that draw their text themselves. Under GTK, wx's list control and
// status bar are drawn by wx, and the desktop's accessibility interface (ATK, seen by screen readers through AT-SPI)
// would find nameless panels there; Windows' own list view and status bar tell their text themselves.
#pragma once

#include <wx/statusbr.h>

namespace ui {

enum class AccessibleRole { List, StatusBar };

/// Gives a control drawn by wx its role and the text a screen reader says of it, and tells the screen reader that
/// the text changed. Nothing where the toolkit's own control already tells its text.
void SetAccessibleText(wxWindow* window, AccessibleRole role, const wxString& text);

/// A status bar that tells a screen reader its fields' texts, in order, whenever one changes.
class SpokenStatusBar : public wxStatusBar {
public:
    SpokenStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxStatusBar(parent, id, style, name) {}
    /// The fields' texts as a screen reader is told them: those not empty, one after the other.
    wxString SpokenText() const;

protected:
    void DoUpdateStatusText(int field) override;
};

}  // namespace ui
