/*
 * Keeps long labels from widening their window and puts widgets at pixel positions in a GtkFixed
 * with a minimum size.
 */
#include "ui/admin/fixed_layout.h"

namespace tempiro {

void fit_label(GtkWidget* label) {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
}

void place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int w, int h) {
    gtk_widget_set_size_request(widget, w, h);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
}

} // namespace tempiro
