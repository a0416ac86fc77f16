#pragma once
// Lists of text columns: a GtkListStore shown by a GtkTreeView, filled by
// rows of strings, with one row selected at most. Each row keeps its place
// in the rows it was given (a hidden last column), so that a list sorted by
// a click on a header still selects and reports rows by that place.
#include <gtk/gtk.h>
#include <span>
#include <string>
#include <vector>

#include "base/list_order.h"
#include "base/window_parts.h"

namespace tempiro {

// Appends a fixed-width (0: as wide as it is given), resizable column
// showing the text of the model's column; long texts are ellipsized, and
// with `one_line` their line breaks do not make a row taller.
GtkTreeViewColumn* add_text_column(GtkWidget* tree, const char* title, int model_column, int width,
                                   bool one_line = false);

// A single-selection list of text columns with grid lines, in a scrolled
// window of the given size. The tree view is returned through `view`. Its
// model has a column per list column, then the rows' places.
GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers = true);
// Replaces the rows (one string per column).
void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows);
// Selects a row by its place in the rows given (-1: none) and scrolls to it.
void select_list_row(GtkWidget* view, int row);
// The place of the selected row in the rows given, -1 when none.
int selected_list_row(GtkWidget* view);

// Every header sorts the list on a click, by what its column holds (one
// order per column, in their order), a second click the other way round.
// The order chosen is kept for the session under `memory`, the list's
// name: the list opened again sorts as it was left. Until a header is
// clicked the rows stay in the order they were given (best found first).
// The model's last column must be the rows' places (new_text_list's).
void make_list_sortable(GtkWidget* view, std::span<const CellOrder> orders, const char* memory);

} // namespace tempiro
