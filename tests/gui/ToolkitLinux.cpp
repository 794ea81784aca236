/*
 * Collects GTK's log warnings into one process-wide list and drives or queries wx controls through
 * the GTK widgets behind their handles.
 */
#include <gtk/gtk.h>
#include <wx/spinbutt.h>
#include <wx/window.h>

#include <cstdlib>

#include "Toolkit.h"

namespace {

GLogWriterOutput RecordWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        for (gsize i = 0; i < count; ++i) {
            if (std::string(fields[i].key) == "MESSAGE") {
                GtkWarnings().push_back(static_cast<const char*>(fields[i].value));
            }
        }
    }
    // Passing every message on keeps GLib's normal output; the list is only an extra copy.
    return g_log_writer_default(level, fields, count, data);
}

}  // namespace

std::vector<std::string>& GtkWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

// GLib accepts a writer function only once per process, so call this a single time.
void WatchToolkit() { g_log_set_writer_func(RecordWarnings, nullptr, nullptr); }

void DispatchToolkitEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void StepSpinButton(wxSpinButton* spin, int steps) {
    // The last argument is an amount, not a click count: -3 steps backward by 3 in one call.
    gtk_spin_button_spin(GTK_SPIN_BUTTON(spin->GetHandle()), steps > 0 ? GTK_SPIN_STEP_FORWARD : GTK_SPIN_STEP_BACKWARD,
                         std::abs(steps));
}

bool FocusIsWithin(wxWindow* top, wxWindow* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->GetHandle()));
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    // A widget is not its own ancestor, hence the separate equality test.
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}
