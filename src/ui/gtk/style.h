#pragma once
// The look of every window besides the main display, from stylesheets
// loaded at start: a dark theme, tighter controls in the windows whose
// fixed sizes need them, the colours of the texts that say what they are
// (warnings, secondary texts), and by night a dark red layer with no green
// or blue light in it. The colours are the palette's (display/palette.h).
#include <gtk/gtk.h>

namespace tempiro {

// The windows whose controls are tighter than the theme's, each family with
// its own rules so that none reaches into another's windows.
enum class WindowLook {
    Tools,    // the tools window: a notebook of short forms
    Scenario, // the editor and the wizard: many rows in a fixed size
    Table,    // the administration windows: controls at fixed pixel positions
};

// Once, after GTK is initialised and before the first window opens.
void load_stylesheet();
// What a text is, for its colour: a warning or error, or a secondary text
// (a hint, a source), each readable against its window by day and by night.
enum class TextRole { Warning, Secondary };
void use_text_role(GtkWidget* widget, TextRole role);

// Gives the window, and every control inside it, the look of its family.
void use_window_look(GtkWidget* window, WindowLook look);
// The class use_window_look() gives (for the tests of the stylesheet).
const char* window_look_class(WindowLook look);
// The rules, as loaded (for the tests of the stylesheet).
const char* stylesheet_text();
const char* day_stylesheet_text();
const char* night_stylesheet_text();

// Applies to every window of the program, open or to come.
void apply_window_theme(bool night);

} // namespace tempiro
