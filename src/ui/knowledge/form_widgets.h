#pragma once
// The few widget shapes the secondary windows are made of: labels, entries,
// drop-down lists, buttons and frames with French texts, and signal
// handlers as plain functions of the window's own state.
#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace tempiro {

struct AppContext;

// The window that is innermost now: the dialogs' parent while a modal
// window runs, else the fallback (the main window).
GtkWindow* innermost_window(AppContext& ctx, GtkWindow* fallback);

GtkWidget* form_label(const char* text, float xalign = 0.0f);
// A label that wraps its lines within the width it is given.
GtkWidget* wrapping_label(const std::string& text);
GtkWidget* form_entry(const std::string& text, int width_chars);
// A drop-down list of fixed texts, with one selected.
GtkWidget* form_combo(const char* const* items, int count, int active);
GtkWidget* form_button(const char* text);
GtkWidget* form_frame(const char* title, GtkWidget* child);
GtkWidget* form_grid();
// A row of a two-column grid: the label, then the control with what stands
// beside it (a hint, a list).
void grid_row(GtkWidget* grid, int row, const char* label, GtkWidget* control,
              GtkWidget* beside = nullptr);

// Entries, lists and buttons of the window with less padding: for the
// fixed-size windows that hold many rows.
void compact_controls(GtkWidget* window);

std::string entry_text(GtkWidget* entry);
// Writes the text only when it differs, so the cursor of an entry being
// typed in does not move.
void set_entry_text(GtkWidget* entry, const std::string& text);
void set_label_text(GtkWidget* label, const std::string& text);
int combo_active(GtkWidget* combo);
bool check_active(GtkWidget* check);

// Connects a handler taking no argument to a signal whose handler has the
// shape (instance, user data) and returns nothing: "changed", "clicked",
// "toggled".
void on_signal(gpointer instance, const char* signal, std::function<void()> handler);

} // namespace tempiro
