#include <gtk/gtk.h>
#include <wx/window.h>

#include "ui/Accessible.h"

namespace ui {

namespace {

void Tell(GtkWidget* widget, AtkRole role, const char* text) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (accessible == nullptr) return;
    if (atk_object_get_role(accessible) != role) atk_object_set_role(accessible, role);
    // ATK tells the screen reader of a new name (its name-changed event): only when it is new.
    const char* now = atk_object_get_name(accessible);
    if (now == nullptr || g_strcmp0(now, text) != 0) atk_object_set_name(accessible, text);
}

}  // namespace

void SetAccessibleText(wxWindow* window, AccessibleRole role, const wxString& text) {
    const AtkRole atk_role = role == AccessibleRole::List ? ATK_ROLE_LIST : ATK_ROLE_STATUSBAR;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The outer widget is what the accessibility tree shows; the inner one, where wx draws, takes the focus.
    auto* outer = static_cast<GtkWidget*>(window->GetHandle());
    GtkWidget* inner = window->GetConnectWidget();
    if (outer != nullptr) Tell(outer, atk_role, utf8.data());
    if (inner != nullptr && inner != outer) Tell(inner, atk_role, utf8.data());
}

void SpokenStatusBar::DoUpdateStatusText(int field) {
    wxStatusBar::DoUpdateStatusText(field);
    SetAccessibleText(this, AccessibleRole::StatusBar, SpokenText());
}

}  // namespace ui
