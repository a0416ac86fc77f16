#pragma once
// Lists of text columns: a GtkListStore shown by a GtkTreeView, filled by
// rows of strings, with one row selected at most.
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace tempiro {

// Appends a fixed-width (0: as wide as it is given), resizable column
// showing the text of the model's column; long texts are ellipsized, and
// with `one_line` their line breaks do not make a row taller.
GtkTreeViewColumn* add_text_column(GtkWidget* tree, const char* title, int model_column, int width,
                                   bool one_line = false);

struct ListColumn {
    const char* title;
    int width;
};

// A single-selection list of text columns with grid lines, in a scrolled
// window of the given size. The tree view is returned through `view`.
GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers = true);
// Replaces the rows (one string per column).
void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows);
// Selects a row (-1: none) and scrolls to it.
void select_list_row(GtkWidget* view, int row);
// The selected row, -1 when none.
int selected_list_row(GtkWidget* view);

} // namespace tempiro
