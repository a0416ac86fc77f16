#include "ui/theme.h"

#include <gtk/gtk.h>

namespace tempiro {

namespace {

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

GtkCssProvider* night_provider = nullptr;
bool night_applied = false;

} // namespace

void apply_window_theme(bool night) {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    if (!night_provider) {
        night_provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(night_provider, kNightCss, -1, nullptr);
    }
    if (night == night_applied) return;
    if (night)
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(night_provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    else
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(night_provider));
    night_applied = night;
}

} // namespace tempiro
