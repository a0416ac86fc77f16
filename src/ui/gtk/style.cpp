/*
 * Puts two style sheets on the default screen: a base one that tightens controls, and a night one
 * laid over it or taken off again. Both providers and the night flag are shared by the whole
 * process, so a change of theme reaches all windows at once. use_window_look() merely tags a
 * window with a class; the base rules, written for descendants of that class, then apply to the
 * controls inside. apply_window_theme() loads the sheets itself if that has not been done yet.
 */
#include "ui/gtk/style.h"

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

// Red only, on near black. Every property that carries a colour is set for
// every node, above the theme, so that nothing of the theme's own blues and
// greys shows through; images and shadows, which would bring their own
// colours, are dropped; icons are taken in their one-colour form, which
// follows the text colour.
const char* const kNightCss = R"css(
* {
  color: #b40000;
  background-color: #0c0000;
  background-image: none;
  border-color: #3c0000;
  outline-color: #780000;
  caret-color: #ff0000;
  -gtk-secondary-caret-color: #ff0000;
  box-shadow: none;
  text-shadow: none;
  -gtk-icon-shadow: none;
  -gtk-icon-style: symbolic;
}
entry, textview, textview text, treeview, treeview.view, list, row, iconview, spinbutton {
  background-color: #160000;
}
button, combobox button, notebook > header > tabs > tab:checked, headerbar {
  background-color: #220000;
}
button:hover, notebook > header > tabs > tab:hover { background-color: #300000; color: #d00000; }
button:active, button:checked { background-color: #420000; }
*:selected, *:selected:focus, treeview.view:selected, row:selected, selection,
textview text selection, entry selection {
  background-color: #560000;
  color: #ff0000;
}
*:disabled, *:disabled label { color: #5a0000; }
notebook > header > tabs > tab:checked { box-shadow: inset 0 -3px #b40000; color: #e00000; }
scale trough, progressbar trough, scrollbar trough { background-color: #2a0000; }
scale highlight, progressbar progress { background-color: #780000; }
scale slider, scrollbar slider { background-color: #900000; border-color: #900000; }
check:checked, radio:checked, switch:checked { background-color: #560000; }
tooltip, tooltip * { background-color: #1a0000; color: #c00000; }
)css";

// A non-null `base` also marks the sheets as loaded. The providers are kept, so that night can
// come and go without its rules being parsed again.
struct Providers {
    GtkCssProvider* base = nullptr;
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

const char* night_stylesheet_text() {
    return kNightCss;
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
    // Nothing has been recorded at this point, so a later call, made once there is a screen,
    // starts afresh.
    if (!screen) return;
    // The base rules set sizes and no colours: the dark look by day comes from the theme's own
    // dark variant.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    p.base = new_provider(kCss);
    // Parsed here but not yet added to the screen; apply_window_theme() does that.
    p.night = new_provider(kNightCss);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(p.base),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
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
