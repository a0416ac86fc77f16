#pragma once
// The few widget shapes the secondary windows are made of: labels, entries,
// drop-down lists, buttons, frames, rows and text areas, and the texts and
// choices read from them or written to them.
#include <functional>
#include <gtk/gtk.h>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/gtk/signals.h"

namespace tempiro {

// A label that wraps its lines within the width it is given.
GtkWidget* wrapping_label(const std::string& text);
GtkWidget* form_entry(const std::string& text, int width_chars);
// A drop-down list of fixed texts, with one selected.
GtkWidget* form_combo(std::span<const char* const> items, int active);
GtkWidget* form_button(const char* text);
GtkWidget* form_frame(const char* title, GtkWidget* child);
GtkWidget* form_grid();
// The name a screen reader (and an end-to-end test) gives a control; a
// label's text may be given as it stands, its closing colon is left out.
void set_accessible_name(GtkWidget* widget, const std::string& name);
// A row of a two-column grid: the label, then the control with what stands
// beside it (a hint, a list), named after the label. Returns the control.
GtkWidget* grid_row(GtkWidget* grid, int row, const char* label, GtkWidget* control,
                    GtkWidget* beside = nullptr);

std::string entry_text(GtkWidget* entry);
// Writes the text only when it differs, so the cursor of an entry being
// typed in does not move.
void set_entry_text(GtkWidget* entry, const std::string& text);
void set_label_text(GtkWidget* label, const std::string& text);
// The index chosen in a drop-down list (-1: none), the state of a check box.
int chosen_index(GtkWidget* combo);
bool is_active(GtkWidget* toggle);

// A form's entries and the texts of its state, copied one way or the other.
using EntryField = std::pair<GtkWidget*, std::string*>;
void read_entries(std::initializer_list<EntryField> fields);
void show_entries(std::initializer_list<std::pair<GtkWidget*, const std::string*>> fields);
// The same for a form whose entries are listed once, for both ways.
void read_entries(std::span<const EntryField> fields);
void show_entries(std::span<const EntryField> fields);
// The same handler for the "changed" signal of every control listed.
void on_changes(std::initializer_list<GtkWidget*> controls, const std::function<void()>& handler);

// A text choice of the given width (0: as its container gives) whose long
// items are ellipsized.
GtkWidget* new_combo(int width);
void set_combo_items(GtkWidget* combo, const std::vector<std::string>& items);
// Written only when it differs, as set_entry_text.
void set_text_view(GtkWidget* view, const std::string& text);
std::string text_view_text(GtkWidget* view);
// Markup from plain text: the text escaped inside <span ATTRIBUTES>.
void set_span_markup(GtkWidget* label, const std::string& text, const std::string& attributes);

// A left-aligned label, and a row packing widgets from the left.
GtkWidget* new_label(const char* text);
GtkWidget* new_row(int spacing = 6);
// Returns the child.
GtkWidget* pack(GtkWidget* box, GtkWidget* child, bool expand = false);
// A vertical box filling the window inside the given border.
GtkWidget* window_box(GtkWidget* window, int spacing, int border);
// A box of the given children, packed from the start without expanding.
GtkWidget* box_of(GtkOrientation orientation, int spacing,
                  std::initializer_list<GtkWidget*> children);

} // namespace tempiro
