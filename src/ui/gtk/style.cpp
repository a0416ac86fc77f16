#include "ui/gtk/style.h"

#include <cstdio>
#include <string>

#include "display/palette.h"

namespace tempiro {

namespace {

// Each family's rules stand under its own class.
const char* const kCss = R"css(
.tempiro-tools entry { min-height: 24px; padding-top: 1px; padding-bottom: 1px; }
.tempiro-tools button { min-height: 22px; padding-top: 2px; padding-bottom: 2px; }

.tempiro-scenario entry, .tempiro-scenario button, .tempiro-scenario combobox button {
  min-height: 24px; padding-top: 2px; padding-bottom: 2px;
}
.tempiro-scenario notebook tab { padding-top: 3px; padding-bottom: 3px; }
.tempiro-scenario treeview header button { padding-left: 3px; padding-right: 3px; }

.tempiro-table button { min-height: 18px; padding: 2px 8px; }
.tempiro-table combobox button { padding: 2px 6px; }
.tempiro-table entry { min-height: 20px; padding-top: 2px; padding-bottom: 2px; }
)css";

std::string hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r & 0xff, c.g & 0xff, c.b & 0xff);
    return buf;
}

// The theme dims a list's column titles and its own hints by opacity, down
// to below 4.5:1 by day; they take the palette's secondary colour instead.
std::string quiet_texts_css(const Palette& k) {
    return "treeview header button, treeview header button label, .dim-label { opacity: 1; "
           "color: " +
           hex(k.secondary) + "; }\n";
}

// The texts whose colour says what they are, on the day theme's own grounds
// (held to the palette's, whatever theme the desktop has).
std::string day_css(const Palette& k) {
    return ".background { background-color: " + hex(k.window) + "; color: " + hex(k.window_text) +
           "; }\n"
           ".tempiro-warning, .tempiro-warning * { color: " +
           hex(k.warning) +
           "; }\n"
           ".tempiro-secondary, .tempiro-secondary * { color: " +
           hex(k.secondary) + "; }\n" + quiet_texts_css(k);
}

// Red only, on near black. Every property that carries a colour is set for
// every node, above the theme, so that nothing of the theme's own blues and
// greys shows through; images and shadows, which would bring their own
// colours, are dropped; icons are taken in their one-colour form, which
// follows the text colour. Each colour is a role of the night palette.
std::string night_css(const Palette& k) {
    const std::string text = hex(k.window_text), ground = hex(k.window), field = hex(k.field);
    std::string css;
    css += "* {\n  color: " + text + ";\n  background-color: " + ground +
           ";\n  background-image: none;\n  border-color: " + hex(k.border) +
           ";\n  outline-color: " + hex(k.disabled) + ";\n  caret-color: " + hex(k.warning) +
           ";\n  -gtk-secondary-caret-color: " + hex(k.warning) +
           ";\n  box-shadow: none;\n  text-shadow: none;\n  -gtk-icon-shadow: none;\n"
           "  -gtk-icon-style: symbolic;\n}\n";
    // Lists and their rows, headers and views have grounds of their own in
    // the theme: every one of them, in every state, is set here.
    css += "entry, textview, textview text, treeview, treeview.view, treeview.view:hover, "
           "treeview.view:nth-child(even), treeview.view:nth-child(odd), list, row, row:hover, "
           "iconview, spinbutton, scrolledwindow, viewport, undershoot, overshoot, "
           "treeview.view.separator, treeview.view.expander {\n  background-color: " +
           field + ";\n}\n";
    css += "button, combobox button, notebook > header > tabs > tab:checked, headerbar, "
           "treeview header button, treeview.view header button, column-header button {\n"
           "  background-color: " +
           hex(k.button) + ";\n}\n";
    css += "button:hover, notebook > header > tabs > tab:hover, treeview header button:hover { "
           "background-color: " +
           hex(k.border) + "; color: " + hex(k.white) + "; }\n";
    css += "button:active, button:checked { background-color: " + hex(k.selection) + "; }\n";
    css += "*:selected, *:selected:focus, *:selected:backdrop, treeview.view:selected, "
           "treeview.view:selected:backdrop, row:selected, selection, textview text selection, "
           "entry selection {\n  background-color: " +
           hex(k.selection) + ";\n  color: " + hex(k.selection_text) + ";\n}\n";
    css += "*:disabled, *:disabled label { color: " + hex(k.disabled) + "; }\n";
    css += "notebook > header > tabs > tab:checked { box-shadow: inset 0 -3px " + text +
           "; color: " + hex(k.white) + "; }\n";
    css +=
        "scale trough, progressbar trough, scrollbar trough { background-color: " + hex(k.border) +
        "; }\n";
    css += "scale highlight, progressbar progress { background-color: " + hex(k.disabled) + "; }\n";
    css += "scale slider, scrollbar slider { background-color: " + hex(k.secondary) +
           "; border-color: " + hex(k.secondary) + "; }\n";
    css += "check:checked, radio:checked, switch:checked { background-color: " + hex(k.selection) +
           "; }\n";
    css += "tooltip, tooltip * { background-color: " + hex(k.panel) + "; color: " + text + "; }\n";
    css += ".tempiro-warning, .tempiro-warning * { color: " + hex(k.warning) + "; }\n";
    css += ".tempiro-secondary, .tempiro-secondary * { color: " + hex(k.secondary) + "; }\n";
    css += quiet_texts_css(k);
    return css;
}

const std::string& day_sheet() {
    static const std::string css = day_css(kDayPalette);
    return css;
}
const std::string& night_sheet() {
    static const std::string css = night_css(kNightPalette);
    return css;
}

struct Providers {
    GtkCssProvider* base = nullptr;
    GtkCssProvider* day = nullptr;   // the palette's colours by day
    GtkCssProvider* night = nullptr; // added over the base by night only
    bool night_applied = false;
};

Providers& providers() {
    static Providers p;
    return p;
}

// The -1 lets GTK measure the text up to its final nul. The caller owns the returned reference.
GtkCssProvider* new_provider(const char* css) {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, css, -1, nullptr);
    return p;
}

} // namespace

const char* stylesheet_text() {
    return kCss;
}

const char* day_stylesheet_text() {
    return day_sheet().c_str();
}

const char* night_stylesheet_text() {
    return night_sheet().c_str();
}

// These names must match the class selectors in kCss, or a window silently keeps the theme's own
// sizes. Table leaves the switch for the last return, which also gives any value outside the enum
// a class.
const char* window_look_class(WindowLook look) {
    switch (look) {
    case WindowLook::Tools:
        return "tempiro-tools";
    case WindowLook::Scenario:
        return "tempiro-scenario";
    case WindowLook::Table:
        break;
    }
    return "tempiro-table";
}

void load_stylesheet() {
    Providers& p = providers();
    if (p.base) return;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    p.base = new_provider(kCss);
    p.day = new_provider(day_sheet().c_str());
    p.night = new_provider(night_sheet().c_str());
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(p.base),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(p.day),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void use_text_role(GtkWidget* widget, TextRole role) {
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), role == TextRole::Warning
                                                                          ? "tempiro-warning"
                                                                          : "tempiro-secondary");
}

// Classes add up on a style context: a second look given to the same window would stand beside the
// first, not replace it.
void use_window_look(GtkWidget* window, WindowLook look) {
    gtk_style_context_add_class(gtk_widget_get_style_context(window), window_look_class(look));
}

void apply_window_theme(bool night) {
    load_stylesheet();
    Providers& p = providers();
    GdkScreen* screen = gdk_screen_get_default();
    // Adding or removing happens on a real change alone. A first call with `night` false equals
    // the initial flag and so ends here, with just the base sheet in place.
    if (!screen || !p.night || night == p.night_applied) return;
    // Between providers, GTK lets priority win over how specific a selector is, so one step higher
    // is enough for the night sheet's plain * rule to beat any base rule on the same property. It
    // sets no heights or paddings, and the tighter sizes of each family remain in force.
    if (night)
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(p.night),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    else
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(p.night));
    p.night_applied = night;
}

} // namespace tempiro
