#pragma once
// The two fonts of every window but the main display, loaded once at start
// and never scaled with the display: regular 12 for all their text, bold 16
// for headings and the results read from a distance.
#include <gtk/gtk.h>

namespace tempiro {

constexpr const char* kDialogFont = "Arial 12px";
constexpr const char* kDialogBoldFont = "Arial Bold 16px";

// Once, after GTK is initialised and before the first window opens.
void load_dialog_fonts();
const PangoFontDescription* dialog_font();
const PangoFontDescription* dialog_bold_font();
// Draws a label in the bold 16 font.
void use_dialog_bold_font(GtkWidget* label);

} // namespace tempiro
