/*
 * Builds scrolled text lists on GTK tree views and lets callers name a row by its index in the
 * rows they supplied, however the list is sorted. Each store made here has one string column per
 * visible column plus a hidden trailing int, the row's place, which selection and tie-breaking
 * read back. A list is built first, then optionally made sortable, and can be refilled at will.
 * Sort choices go into one map for the whole process, so a list built again under the same key
 * starts with the last order chosen.
 */
#include "ui/gtk/lists.h"

#include <map>

#include "ui/gtk/refs.h"
#include "ui/gtk/signals.h"

namespace tempiro {

namespace {

GtkTreeModel* model_of(GtkWidget* view) {
    return gtk_tree_view_get_model(GTK_TREE_VIEW(view));
}

// The model's last column holds each row's place, when it is an int column.
int place_column(GtkTreeModel* model) {
    // Three text columns make a four-column model, so the place is column 3. A model ending in
    // another type, or with no columns, gives -1.
    const gint n = gtk_tree_model_get_n_columns(model);
    return n > 0 && gtk_tree_model_get_column_type(model, n - 1) == G_TYPE_INT ? n - 1 : -1;
}

// Without a place column, the row's current position in the model stands in for it, and that
// position changes with sorting.
int place_of(GtkTreeModel* model, GtkTreeIter* it) {
    const int column = place_column(model);
    if (column < 0) {
        GtkTreePath* path = gtk_tree_model_get_path(model, it);
        const int row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return row;
    }
    gint place = -1;
    gtk_tree_model_get(model, it, column, &place, -1);
    return place;
}

// The sort chosen in each list, for the rest of the session.
struct Sorted {
    gint column;
    GtkSortType order;
};
std::map<std::string, Sorted>& remembered() {
    static std::map<std::string, Sorted> sorts;
    return sorts;
}

// The column and its order packed in the sort function's data.
gint compare_rows(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer data) {
    // Undoes the packing of make_list_sortable: column 2 with order value 1 arrives as 33, and 33
    // / 16 = 2, 33 % 16 = 1. This holds only while order values stay below 16.
    const int packed = GPOINTER_TO_INT(data);
    const int column = packed / 16;
    const auto order = static_cast<CellOrder>(packed % 16);
    gchar *x = nullptr, *y = nullptr;
    // The model hands out copies of the strings, freed below. A cell never filled comes back null
    // and is compared as empty text.
    gtk_tree_model_get(model, a, column, &x, -1);
    gtk_tree_model_get(model, b, column, &y, -1);
    int c = compare_cells(order, x ? x : "", y ? y : "");
    g_free(x);
    g_free(y);
    // Equal cells keep the order the rows were given.
    if (c == 0) c = place_of(model, a) - place_of(model, b);
    return c;
}

} // namespace

// A width of zero or less sets no fixed width; text too long for its column ends in an ellipsis.
GtkTreeViewColumn* add_text_column(GtkWidget* tree, const char* title, int model_column, int width,
                                   bool one_line) {
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "single-paragraph-mode", one_line,
                 nullptr);
    GtkTreeViewColumn* col =
        gtk_tree_view_column_new_with_attributes(title, cell, "text", model_column, nullptr);
    gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
    if (width > 0) gtk_tree_view_column_set_fixed_width(col, width);
    gtk_tree_view_column_set_resizable(col, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), col);
    return col;
}

GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers) {
    std::vector<GType> types(columns.size(), G_TYPE_STRING);
    types.push_back(G_TYPE_INT); // each row's place
    const auto store =
        adopt_ref(gtk_list_store_newv(static_cast<gint>(types.size()), types.data()));
    // The view takes its own reference on the store, which therefore outlives the local one.
    GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store.get()));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(tree), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), headers ? TRUE : FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)),
                                GTK_SELECTION_SINGLE);
    // View column i shows model column i. make_list_sortable relies on this match, and the place
    // column gets no view column.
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

// Replaces all rows. A row shorter than the list leaves its remaining cells null, and surplus
// cells are dropped.
void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows) {
    GtkListStore* store = GTK_LIST_STORE(model_of(view));
    GtkTreeSortable* sortable = GTK_TREE_SORTABLE(store);
    // Filled unsorted, then sorted once: not a sort per row added.
    gint sort_column = GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID;
    GtkSortType order = GTK_SORT_ASCENDING;
    const bool sorted = gtk_tree_sortable_get_sort_column_id(sortable, &sort_column, &order);
    // This also fires "sort-column-changed"; the handler from make_list_sortable ignores the
    // unsorted state, so the remembered sort survives a refill.
    if (sorted)
        gtk_tree_sortable_set_sort_column_id(sortable, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                             order);
    gtk_list_store_clear(store);
    const int place = place_column(GTK_TREE_MODEL(store));
    const gint columns = place >= 0 ? place : gtk_tree_model_get_n_columns(GTK_TREE_MODEL(store));
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        for (gint c = 0; c < columns && c < static_cast<gint>(row.size()); ++c)
            gtk_list_store_set(store, &it, c, row[static_cast<size_t>(c)].c_str(), -1);
        // The place is the index in rows, written while the store is unsorted; the sort below
        // moves it along with its row.
        if (place >= 0) gtk_list_store_set(store, &it, place, static_cast<gint>(r), -1);
    }
    if (sorted) gtk_tree_sortable_set_sort_column_id(sortable, sort_column, order);
}

// A negative row clears the selection; a row not in the list leaves it unchanged.
void select_list_row(GtkWidget* view, int row) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (row < 0) {
        gtk_tree_selection_unselect_all(sel);
        return;
    }
    // Returning here also avoids scrolling the view when the row is already selected.
    if (selected_list_row(view) == row) return;
    GtkTreeModel* model = model_of(view);
    GtkTreeIter it;
    // Searches by place because sorting separates it from position: with "b", "a" supplied and
    // sorted ascending, row 0 is the second line.
    for (gboolean more = gtk_tree_model_get_iter_first(model, &it); more;
         more = gtk_tree_model_iter_next(model, &it)) {
        if (place_of(model, &it) != row) continue;
        gtk_tree_selection_select_iter(sel, &it);
        GtkTreePath* path = gtk_tree_model_get_path(model, &it);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
        return;
    }
}

// Gives an index into the rows last supplied, or -1 with nothing selected. It needs a
// single-selection list, as new_text_list sets up.
int selected_list_row(GtkWidget* view) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model,
                                         &it))
        return -1;
    return place_of(model, &it);
}

// orders[i] applies to column i, and columns past its end get no sorting here. memory must not be
// null; lists given the same key share one remembered sort.
void make_list_sortable(GtkWidget* view, std::span<const CellOrder> orders, const char* memory) {
    GtkTreeModel* model = model_of(view);
    GtkTreeSortable* sortable = GTK_TREE_SORTABLE(model);
    for (size_t i = 0; i < orders.size(); ++i) {
        const gint column = static_cast<gint>(i);
        gtk_tree_sortable_set_sort_func(sortable, column, compare_rows,
                                        GINT_TO_POINTER(column * 16 + static_cast<int>(orders[i])),
                                        nullptr);
        // Null when there are more orders than view columns.
        if (GtkTreeViewColumn* c = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column)) {
            gtk_tree_view_column_set_sort_column_id(c, column);
            gtk_tree_view_column_set_clickable(c, TRUE);
        }
    }
    // The handler below keeps its own copy of the key, as it outlives this call.
    const std::string key = memory;
    if (auto it = remembered().find(key); it != remembered().end())
        gtk_tree_sortable_set_sort_column_id(sortable, it->second.column, it->second.order);
    on_signal<void(GtkTreeSortable*)>(sortable, "sort-column-changed", [key](GtkTreeSortable* s) {
        gint column = 0;
        GtkSortType order = GTK_SORT_ASCENDING;
        // Only a sort on a real column is stored; the special unsorted ids are negative and make
        // the call return false.
        if (gtk_tree_sortable_get_sort_column_id(s, &column, &order) && column >= 0)
            remembered()[key] = {column, order};
    });
}

} // namespace tempiro
