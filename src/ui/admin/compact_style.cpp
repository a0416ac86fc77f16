/*
 * Installs one screen-wide style sheet that tightens buttons, combo boxes and entries, and adds
 * two helpers for laying out widgets in a GtkFixed. The rules match only inside a window tagged
 * with the tempiro-compact class, so other windows keep the theme's sizes.
 */
#include "ui/admin/compact_style.h"

namespace tempiro {

namespace {

const char* const kCss = ".tempiro-compact button { min-height: 18px; padding: 2px 8px; }\n"
                         ".tempiro-compact combobox button { padding: 2px 6px; }\n"
                         ".tempiro-compact entry { min-height: 20px; padding-top: 2px; "
                         "padding-bottom: 2px; }\n";

} // namespace

void use_compact_controls(GtkWidget* window) {
    static GtkCssProvider* provider = nullptr;
    // The provider is created and added to the screen on the first call only; later calls just tag
    // their window.
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "tempiro-compact");
}

void fit_label(GtkWidget* label) {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
}

void place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int w, int h) {
    gtk_widget_set_size_request(widget, w, h);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
}

} // namespace tempiro
