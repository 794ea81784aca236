/*
 * Makes GTK draw small controls whole by tagging their widgets with style classes and giving those
 * classes rules in one style sheet. The sheet is loaded for the whole screen at the first call
 * that needs it, so each function that adds a class installs it first and then tags the widget.
 * Window font, choice measuring and text limit work without the sheet. The functions that reach
 * into a widget need its GTK handle, so the control must already be created.
 */
#include <gtk/gtk.h>
#include <wx/font.h>
#include <wx/window.h>

#include "ui/CompactStyle.h"

namespace ui {

namespace {

// The same name is written out in kCss, so the two must change together; otherwise the rules match
// nothing.
constexpr const char* kStyleClass = "tavrin-compact";

// Theme nodes of the controls we use: buttons (also toggle and bitmap buttons), entries, combo boxes (wxChoice),
// spin buttons and scales (wxSlider).
constexpr const char* kCss = R"css(
.tavrin-compact, .tavrin-compact * {
    min-height: 0;
    min-width: 0;
    padding: 0;
    margin: 0;
}
entry.tavrin-compact, .tavrin-compact entry {
    padding-left: 2px;
    padding-right: 2px;
}
button.tavrin-compact, .tavrin-compact button {
    padding-left: 1px;
    padding-right: 1px;
}
button.tavrin-compact label, .tavrin-compact button label, .tavrin-compact cellview {
    margin-top: -1px;
    margin-bottom: -1px;
}
.tavrin-compact arrow {
    min-width: 12px;
    min-height: 12px;
}
scale.tavrin-compact slider, .tavrin-compact scale slider {
    min-width: 10px;
    min-height: 10px;
    margin: -3px;
}
scale.tavrin-compact trough, .tavrin-compact scale trough {
    min-height: 4px;
}
spinbutton.tavrin-spin.vertical > entry {
    min-height: 0;
    padding: 0;
    margin: 0;
    border-width: 0;
    font-size: 1px;
    color: transparent;
    caret-color: transparent;
}
spinbutton.tavrin-spin.vertical > button {
    min-height: 0;
    min-width: 0;
    padding: 0;
    margin: 0;
}
spinbutton.tavrin-numspin:not(.vertical) > button {
    margin-left: -5px;
    margin-right: -5px;
    -gtk-icon-transform: scale(0.5);
}
spinbutton.tavrin-numspin > entry {
    min-width: 0;
}
notebook.tavrin-tabs > header tab {
    padding: 2px 5px;
    min-width: 0;
    min-height: 0;
}
)css";

// Runs its body once per process, however many controls ask for it. The default screen exists only
// after GTK has started, so the first call must come after that. Application priority ranks above
// the theme, which lets these rules override its padding and minimum sizes.
void InstallStyleOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the provider, so only the one from
    // gtk_css_provider_new is given back.
    g_object_unref(provider);
}

// Tags the widget and, recursively, the children it has at this moment; parts added later do not
// get the class themselves. The returned list belongs to the caller but the widgets in it do not,
// so only the list is freed.
void AddClass(GtkWidget* widget) {
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), kStyleClass);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) AddClass(GTK_WIDGET(child->data));
        g_list_free(children);
    }
}

}  // namespace

void SetWindowFont(wxWindow* window, const wxFont& font) { window->SetOwnFont(font); }

void FitTabs(wxWindow* notebook) {
    InstallStyleOnce();
    auto* widget = static_cast<GtkWidget*>(notebook->GetHandle());
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "tavrin-tabs");
}

// The orientation matters to the style as well: GTK gives a vertical spin button the class
// "vertical", which the tavrin-spin rules require.
void MakeVerticalSpin(wxWindow* spin) {
    InstallStyleOnce();
    auto* widget = static_cast<GtkWidget*>(spin->GetHandle());
    gtk_orientable_set_orientation(GTK_ORIENTABLE(widget), GTK_ORIENTATION_VERTICAL);
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "tavrin-spin");
}

void MakeCompact(wxWindow* window) {
    InstallStyleOnce();
    AddClass(static_cast<GtkWidget*>(window->GetHandle()));
}

// A combo box without an entry shows its current item in a cell view, its only child. The type
// check leaves a choice built in another way unchanged.
void MeasureShownItemOnly(wxWindow* choice) {
    GtkWidget* cell_view = gtk_bin_get_child(GTK_BIN(choice->GetHandle()));
    if (GTK_IS_CELL_VIEW(cell_view)) gtk_cell_view_set_fit_model(GTK_CELL_VIEW(cell_view), FALSE);
}

// In GTK 3 a spin button is itself an entry, which is why the same widget can be given an entry
// width.
void MakeNarrowSpinCtrl(wxWindow* spin) {
    MakeCompact(spin);
    auto* widget = static_cast<GtkWidget*>(spin->GetHandle());
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "tavrin-numspin");
    // GTK reserves room for every digit of the range; one is enough for the entry to ask for, the two digits
    // still show in the width the control is given.
    gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
}

void LiftTextLimit(wxTextCtrl*) {}

}  // namespace ui
