/*
 * Copies a widget's rectangle from the root window into a wxImage, so whatever covers the widget
 * on the screen is copied too.
 */
#include "Capture.h"

#include <gtk/gtk.h>
#include <wx/window.h>

wxImage CaptureWindow(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    int x = 0, y = 0;
    gdk_window_get_origin(gdk_window, &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // A widget without a GdkWindow of its own got its parent's origin above, so its offset within
    // the parent is added.
    if (!gtk_widget_get_has_window(widget)) {
        x += allocation.x;
        y += allocation.y;
    }
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, allocation.width, allocation.height);
    wxImage image(allocation.width, allocation.height);
    if (pixbuf == nullptr) return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int row = 0; row < allocation.height; ++row) {
        for (int col = 0; col < allocation.width; ++col) {
            // Rows are stepped by the stride, since they may be padded beyond width * channels.
            const guchar* p = pixels + row * stride + col * channels;
            image.SetRGB(col, row, p[0], p[1], p[2]);
        }
    }
    g_object_unref(pixbuf);
    return image;
}
