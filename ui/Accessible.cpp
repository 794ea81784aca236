/*
 * Joins the non-empty status fields with ". ", so "Ready", "" and "ok" are told as "Ready. ok".
 */
#include "ui/Accessible.h"

namespace ui {

wxString SpokenStatusBar::SpokenText() const {
    wxString text;
    for (int field = 0; field < GetFieldsCount(); ++field) {
        const wxString field_text = GetStatusText(field);
        if (field_text.empty()) continue;
        text += (text.empty() ? "" : ". ") + field_text;
    }
    return text;
}

}  // namespace ui
