/*
 * Small GTK helpers shared by the scenario windows: text lists, combos, text views, labels, boxes
 * and a compact style, plus a scoped change of the parent used for further windows. The list
 * helpers belong together: new_text_list makes a store with string columns only, and the others
 * rely on that store and on single selection. Rows are known by their position, with -1 for none.
 * Refilling a list or combo loses its selection, so callers fill first and select afterwards.
 */
#include "ui/scenarios/scenario_widgets.h"

#include <algorithm>

#include "app/context.h"
#include "ui/windows_gtk.h"

namespace tempiro {

// Makes window the parent for as long as this object lives. When ctx.windows is not a GtkWindows
// the cast gives null and both constructor and destructor do nothing. Nested objects must end in
// reverse order: with A then B opened over it, B puts back A and A puts back the first parent.
WindowsParent::WindowsParent(AppContext& ctx, GtkWidget* window)
    : windows_(dynamic_cast<GtkWindows*>(ctx.windows)) {
    if (!windows_) return;
    previous_ = windows_->parent;
    windows_->parent = GTK_WINDOW(window);
}

WindowsParent::~WindowsParent() {
    if (windows_) windows_->parent = previous_;
}

GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers) {
    std::vector<GType> types(columns.size(), G_TYPE_STRING);
    GtkListStore* store = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
    GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The tree view holds its own reference, so dropping this one leaves the store to be freed
    // with the view.
    g_object_unref(store);
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(tree), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), headers ? TRUE : FALSE);
    // Otherwise typing while the list has the focus would open GTK's search box.
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)),
                                GTK_SELECTION_SINGLE);
    for (size_t i = 0; i < columns.size(); ++i) {
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        // Column i of the view shows column i of the store, so cells in set_list_rows follow the
        // order of columns.
        GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(
            columns[i].title, cell, "text", static_cast<gint>(i), nullptr);
        gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
        // A width of 0 sets no fixed width and leaves the column's size to GTK.
        if (columns[i].width > 0) gtk_tree_view_column_set_fixed_width(col, columns[i].width);
        gtk_tree_view_column_set_resizable(col, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(tree), col);
    }
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroll, width, height);
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    *view = tree;
    return scroll;
}

// Replaces every row. Clearing also drops the selection and can signal "changed" on it, so callers
// guard against that and select again afterwards.
void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows) {
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_list_store_clear(store);
    const gint columns = gtk_tree_model_get_n_columns(GTK_TREE_MODEL(store));
    for (const auto& row : rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // Stops at the shorter of the two: with 5 columns and 3 texts, cells 0 to 2 are set and
        // the last two stay empty; texts beyond the last column are ignored.
        for (gint c = 0; c < columns && c < static_cast<gint>(row.size()); ++c)
            gtk_list_store_set(store, &it, c, row[static_cast<size_t>(c)].c_str(), -1);
    }
}

// Any negative row clears the selection.
void select_list_row(GtkWidget* view, int row) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (row < 0) {
        gtk_tree_selection_unselect_all(sel);
        return;
    }
    // Without this, each refresh would scroll the list back to the selected row while the user
    // looks elsewhere in it.
    if (selected_list_row(view) == row) return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

// The position in the list, or -1 when nothing is selected. The list is flat, so the path has a
// single index; that array belongs to the path and must be read before the path is freed.
int selected_list_row(GtkWidget* view) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model,
                                         &it))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// The character limit follows the pixel width: 270 gives 270 / 9 = 30, 20 gives 2 and is raised to
// 4. A width of 0 asks for no size and limits the text to 40 characters.
GtkWidget* new_combo(int width) {
    GtkWidget* combo = gtk_combo_box_text_new();
    // Long items are cut on screen instead of widening the window.
    // The natural width of a choice is its longest item's: bound it too.
    const int chars = width > 0 ? std::max(4, width / 9) : 40;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* c = cells; c; c = c->next)
        g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 4, "max-width-chars",
                     chars, nullptr);
    // Only the list itself is ours to free; the renderers in it belong to the combo.
    g_list_free(cells);
    if (width > 0) gtk_widget_set_size_request(combo, width, -1);
    return combo;
}

void set_combo_items(GtkWidget* combo, const std::vector<std::string>& items) {
    // This leaves no active item, so the caller has to choose one again.
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
    for (const auto& item : items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item.c_str());
}

void set_text_view(GtkWidget* view, const std::string& text) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // Rewriting equal text would move the cursor and signal "changed" for nothing, so a refresh
    // during typing must not get past this test.
    if (text_view_text(view) != text)
        gtk_text_buffer_set_text(buf, text.c_str(), static_cast<gint>(text.size()));
}

std::string text_view_text(GtkWidget* view) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buf, &a, &b);
    // Returns a newly allocated copy, hence the g_free once it is in the string.
    char* s = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

GtkWidget* new_label(const char* text) {
    GtkWidget* l = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    return l;
}

GtkWidget* new_row(int spacing) {
    return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
}

// expand sets both GTK flags: the child gets the spare room and also fills it.
void pack(GtkWidget* box, GtkWidget* child, bool expand) {
    gtk_box_pack_start(GTK_BOX(box), child, expand ? TRUE : FALSE, expand ? TRUE : FALSE, 0);
}

void compact_style(GtkWidget* window) {
    // Created at the first call and then kept for the rest of the run, so every window shares one
    // provider.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* p = gtk_css_provider_new();
        gtk_css_provider_load_from_data(p,
                                        ".tempiro-compact entry, .tempiro-compact button, "
                                        ".tempiro-compact combobox button { min-height: 24px; "
                                        "padding-top: 2px; padding-bottom: 2px; }"
                                        ".tempiro-compact notebook tab { padding-top: 3px; "
                                        "padding-bottom: 3px; }"
                                        ".tempiro-compact treeview header button { "
                                        "padding-left: 3px; padding-right: 3px; }",
                                        -1, nullptr);
        return p;
    }();
    // The provider covers the whole screen, but its rules all start with the tempiro-compact
    // class; windows without that class keep their usual look.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "tempiro-compact");
}

} // namespace tempiro
