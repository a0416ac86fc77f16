/*
 * Builds tree views over a GtkListStore whose columns are all strings, and moves rows and the
 * selection in and out of them by row number. new_text_list() makes the store, the view and the
 * scrolled window together, numbering the view's columns like the model's; the later calls take
 * the view alone and recover its model or selection from it, so no other state is kept. Rows go in
 * before one is selected, since refilling clears the store and the selection with it.
 */
#include "ui/gtk/lists.h"

#include "ui/gtk/refs.h"

namespace tempiro {

GtkTreeViewColumn* add_text_column(GtkWidget* tree, const char* title, int model_column, int width,
                                   bool one_line) {
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "single-paragraph-mode", one_line,
                 nullptr);
    GtkTreeViewColumn* col =
        gtk_tree_view_column_new_with_attributes(title, cell, "text", model_column, nullptr);
    // Fixed sizing keeps a column from growing with its texts, which is what leaves the ellipsis
    // something to cut.
    gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
    if (width > 0) gtk_tree_view_column_set_fixed_width(col, width);
    gtk_tree_view_column_set_resizable(col, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), col);
    return col;
}

GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers) {
    std::vector<GType> types(columns.size(), G_TYPE_STRING);
    // The view takes a reference of its own on the model, so ours can go at return and the store
    // then lives as long as the view.
    const auto store =
        adopt_ref(gtk_list_store_newv(static_cast<gint>(types.size()), types.data()));
    GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store.get()));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(tree), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), headers ? TRUE : FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)),
                                GTK_SELECTION_SINGLE);
    for (size_t i = 0; i < columns.size(); ++i)
        add_text_column(tree, columns[i].title, static_cast<int>(i), columns[i].width);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroll, width, height);
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    *view = tree;
    return scroll;
}

void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows) {
    // The model must be the list store itself: a sorting or filtering model around it would fail
    // this cast.
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_list_store_clear(store);
    const gint columns = gtk_tree_model_get_n_columns(GTK_TREE_MODEL(store));
    for (const auto& row : rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // Bounded by both sides: in a three-column list, a row of two strings leaves its third
        // cell unset and a row of five loses its last two.
        for (gint c = 0; c < columns && c < static_cast<gint>(row.size()); ++c)
            gtk_list_store_set(store, &it, c, row[static_cast<size_t>(c)].c_str(), -1);
    }
}

void select_list_row(GtkWidget* view, int row) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (row < 0) {
        gtk_tree_selection_unselect_all(sel);
        return;
    }
    // A row already selected is not scrolled to again, so a list the user has scrolled meanwhile
    // stays where it is.
    if (selected_list_row(view) == row) return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

int selected_list_row(GtkWidget* view) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model,
                                         &it))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    // The list is flat, so the path has one index, the row number. The array belongs to the path
    // and has to be read before the path is freed.
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

} // namespace tempiro
