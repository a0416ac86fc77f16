/*
 * Shows the database's tables in a modal GTK window and turns clicks and key presses into actions
 * on an AdminState, which holds the real data. Nearly every control goes through act(): pull()
 * copies the controls into the state, the action changes the state, push() redraws everything from
 * it. The syncing flag, raised while push() sets the controls, keeps their signals from starting a
 * second round. run_admin_window() fixes the order at the start: widgets first, then the state,
 * then the table list, then the first push().
 */
#include "ui/admin/admin_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "admin/admin_state.h"
#include "app/context.h"
#include "ui/admin/edit_row_dialog.h"
#include "ui/admin/fixed_layout.h"
#include "ui/gtk/lists.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/style.h"
#include "ui/gtk/widgets.h"

#include "csv/resources_import.h"
#include "ui/gtk/window_stack.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

constexpr int kRowHeight = 28;
constexpr int kButtonHeight = 30;
constexpr int kGap = 6;

// The state is given this view and the reference data, so reference has to stay declared before
// state: members are built in that order. Signal handlers hold a reference to this object, which
// therefore must not move and must outlive its widgets.
struct AdminWindow final : AdminView {
    explicit AdminWindow(AppContext& ctx)
        : reference(CsvLocation{ctx.args.csv, ctx.places.resources}),
          state(ctx.sv.db, ctx.sv.dialogs, ctx.sv.clock, ctx.places.database, ctx.places.home,
                *this, reference) {}
    CsvReferenceData reference;
    AdminState state;

    bool edit_row(const std::string& title, std::vector<AdminColumn>& columns, bool add) override {
        return run_edit_row_dialog(GTK_WINDOW(window), title, columns, add);
    }
    void status_changed() override {
        // The state knows this view from its construction on, before build() has made the label; a
        // status set that early is kept in status_text and shown by push().
        if (status_label) gtk_label_set_text(GTK_LABEL(status_label), state.status_text.c_str());
    }

    GtkWidget* window = nullptr;
    // The search row, the rows, the page row and the status, top to bottom.
    GtkWidget *table_combo{}, *search_entry{}, *sort_combo{}, *descending{}, *tree{};
    // In the order first, previous, next, last: push() enables 0 and 1 together for going back, 2
    // and 3 for going forward.
    GtkWidget* page_buttons[4] = {};
    GtkWidget *page_label{}, *size_combo{}, *status_label{};
    bool syncing = false; // signals raised while the view is being filled
    bool layout_shown = false;
    // The browser's layout number for which the tree's columns were built. It means nothing until
    // layout_shown is true, so the first push() builds the columns whatever the number.
    unsigned shown_layout = 0;
};

// Places widgets left to right on one row, each at least as wide as it
// needs to be.
struct RowPlacer {
    GtkWidget* fixed;
    int x;
    int y;
    int height;
    // A width of -1 lets the widget's own size decide. With x at 10, a width of 190 and a gap of
    // 14, the next widget lands at 214, or further right if this one needs more than 190.
    GtkWidget* add(GtkWidget* widget, int width = -1, int gap = kGap) {
        gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
        gtk_widget_set_size_request(widget, width, height);
        gtk_widget_show(widget); // a hidden widget asks for no room at all
        int min = 0, natural = 0;
        gtk_widget_get_preferred_width(widget, &min, &natural);
        // The measured need wins over the width asked for, so a long label or a large font pushes
        // the rest of the row along instead of overlapping it.
        const int w = std::max(width, std::max(min, natural));
        gtk_widget_set_size_request(widget, w, height);
        x += w + gap;
        return widget;
    }
};

// A combo box whose width is the one it is given, whatever its items.
GtkWidget* fixed_width_combo() {
    // Cells that may shrink to one character and an ellipsis keep long items from raising the
    // natural width, which RowPlacer::add would otherwise honour.
    GtkWidget* c = gtk_combo_box_text_new();
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
    for (GList* l = cells; l; l = l->next)
        g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", 1, nullptr);
    // Only the list belongs to the caller; the cells stay with the combo.
    g_list_free(cells);
    return c;
}

// Copies search, sort and selection from the controls. Table and page size are left out: their own
// handlers pass the chosen text to the action.
void pull(AdminWindow& v) {
    TableBrowser& b = v.state.browser;
    b.search = gtk_entry_get_text(GTK_ENTRY(v.search_entry));
    const int sort = gtk_combo_box_get_active(GTK_COMBO_BOX(v.sort_combo));
    // GTK reports -1 when no item is active; that reads as item 0, the one that stands for no
    // column.
    b.sort = sort < 0 ? 0 : sort;
    b.descending = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(v.descending));
    v.state.selection.clear();
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(v.tree));
    GList* rows = gtk_tree_selection_get_selected_rows(sel, nullptr);
    for (GList* r = rows; r; r = r->next) {
        // The list is flat, so the first index of a path is the row's position on the shown page,
        // the same as in browser.rows because fill_grid() appends in that order.
        const gint* indices = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(r->data));
        if (indices) v.state.selection.push_back(indices[0]);
    }
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
}

// Runs under push()'s syncing flag, since emptying the sort list can raise "changed". It leaves
// that list without an active item and the tree without a model; push() sets both afterwards.
void rebuild_columns(AdminWindow& v) {
    GtkTreeView* tree = GTK_TREE_VIEW(v.tree);
    // The old rows have another number of columns than the new ones.
    gtk_tree_view_set_model(tree, nullptr);
    while (GtkTreeViewColumn* c = gtk_tree_view_get_column(tree, 0))
        gtk_tree_view_remove_column(tree, c);
    const auto& columns = v.state.browser.columns;
    auto add = [&](const char* title, int index, int width) {
        // Stored texts may hold line breaks: each row stays one line high.
        GtkTreeViewColumn* c = add_text_column(v.tree, title, index, width, true);
        // A title of its own: the default one reads "_" as a mnemonic.
        GtkWidget* header = gtk_label_new(title);
        gtk_widget_show(header);
        gtk_tree_view_column_set_widget(c, header);
        return c;
    };
    // A browser without columns still gets one placeholder column, matching the single column
    // fill_grid() then gives its store.
    if (columns.empty()) add(kNoColumnTitle, 0, 300);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        GtkTreeViewColumn* c =
            add(columns[i].Name.c_str(), static_cast<int>(i), grid_column_width(columns[i], i));
        // A click on a header sorts by its column, a second the other way
        // round: the same as "Trier par" and "décroissant", which it sets.
        gtk_tree_view_column_set_clickable(c, TRUE);
        // Item 0 of the sort list is not a column, so column 2 is item 3.
        const int item = static_cast<int>(i) + 1;
        on_signal(c, "clicked", [&v, item] {
            const bool again = gtk_combo_box_get_active(GTK_COMBO_BOX(v.sort_combo)) == item;
            // Changing either control raises its own signal, and that handler does the sorting;
            // calling an action here as well would sort twice.
            if (again)
                gtk_toggle_button_set_active(
                    GTK_TOGGLE_BUTTON(v.descending),
                    !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(v.descending)));
            else
                gtk_combo_box_set_active(GTK_COMBO_BOX(v.sort_combo), item);
        });
    }

    GtkComboBoxText* sort = GTK_COMBO_BOX_TEXT(v.sort_combo);
    gtk_combo_box_text_remove_all(sort);
    for (const auto& item : sort_items(v.state.browser))
        gtk_combo_box_text_append_text(sort, item.c_str());
}

void fill_grid(AdminWindow& v) {
    const TableBrowser& b = v.state.browser;
    // A list store needs at least one column, even when the browser has none.
    const int n = std::max<int>(1, static_cast<int>(b.columns.size()));
    std::vector<GType> types(static_cast<std::size_t>(n), G_TYPE_STRING);
    const auto store = adopt_ref(gtk_list_store_newv(n, types.data()));
    std::vector<gint> positions(static_cast<std::size_t>(n));
    std::vector<GValue> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        positions[static_cast<std::size_t>(i)] = i;
        g_value_init(&values[static_cast<std::size_t>(i)], G_TYPE_STRING);
    }
    for (const auto& row : b.rows) {
        // The store copies each text on insertion, so the values may simply point into the row.
        for (int i = 0; i < n && i < static_cast<int>(row.Text.size()); ++i)
            g_value_set_static_string(&values[static_cast<std::size_t>(i)],
                                      row.Text[static_cast<std::size_t>(i)].c_str());
        // Only the cells this row has are passed. A row of 3 texts under 5 columns hands over 3,
        // and the last two stay empty instead of repeating the texts of the row before.
        gtk_list_store_insert_with_valuesv(store.get(), nullptr, -1, positions.data(),
                                           values.data(),
                                           std::min<int>(n, static_cast<int>(row.Text.size())));
    }
    for (auto& value : values)
        g_value_unset(&value);
    // Attached once full, so the tree does not follow each insertion. The tree takes its own
    // reference; the local one ends with this function.
    gtk_tree_view_set_model(GTK_TREE_VIEW(v.tree), GTK_TREE_MODEL(store.get()));
}

// Redraws the whole window from the state. The columns come first because rebuilding them empties
// the sort list, whose active item is set further down, and the rows must match the new columns.
void push(AdminWindow& v) {
    const TableBrowser& b = v.state.browser;
    v.syncing = true;
    if (!v.layout_shown || v.shown_layout != b.layout) {
        rebuild_columns(v);
        v.layout_shown = true;
        v.shown_layout = b.layout;
    }
    // Stays -1, no item chosen, when the current table is not in the list.
    int table_index = -1;
    for (std::size_t i = 0; i < b.tables.size(); ++i)
        if (b.tables[i] == b.table) table_index = static_cast<int>(i);
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.table_combo), table_index);
    if (b.search != gtk_entry_get_text(GTK_ENTRY(v.search_entry)))
        gtk_entry_set_text(GTK_ENTRY(v.search_entry), b.search.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.sort_combo), b.sort);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.descending), b.descending);
    // The sorted column's header shows its arrow.
    for (int i = 0; GtkTreeViewColumn* c = gtk_tree_view_get_column(GTK_TREE_VIEW(v.tree), i);
         ++i) {
        // The same shift by one as in the sort list: a sort of 3 marks column 2, and 0 marks none.
        gtk_tree_view_column_set_sort_indicator(c, i + 1 == b.sort);
        gtk_tree_view_column_set_sort_order(c, b.descending ? GTK_SORT_DESCENDING
                                                            : GTK_SORT_ASCENDING);
    }
    int size_index = -1;
    for (std::size_t i = 0; i < std::size(kPageSizes); ++i)
        if (kPageSizes[i] == b.page_size) size_index = static_cast<int>(i);
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.size_combo), size_index);

    // A new model also drops the tree's selection, so the next pull() finds only rows picked after
    // this redraw.
    fill_grid(v);
    gtk_label_set_text(GTK_LABEL(v.page_label), page_text(b).c_str());
    for (int i = 0; i < 2; ++i)
        gtk_widget_set_sensitive(v.page_buttons[i], can_go_back(b));
    for (int i = 2; i < 4; ++i)
        gtk_widget_set_sensitive(v.page_buttons[i], can_go_forward(b));
    gtk_label_set_text(GTK_LABEL(v.status_label), v.state.status_text.c_str());
    v.syncing = false;
}

// Every control's handler: copy the controls into the state, act, show.
template <typename F> void act(AdminWindow& v, F&& f) {
    // Stops the signals push() itself causes; without this, setting a combo would run its action
    // and push again.
    if (v.syncing) return;
    pull(v);
    f(v.state);
    push(v);
}

// The text chosen in a drop-down list, "" for none.
std::string active_text(GtkWidget* combo) {
    return GStr(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo))).str();
}

// Connects a control's signal ("clicked", "changed", "toggled",
// "activate") to an action on the state.
template <typename F> void on_action(AdminWindow& v, gpointer instance, const char* signal, F f) {
    // The action is copied into the handler, which lives on after this call.
    on_signal(instance, signal, [&v, f] { act(v, f); });
}

// Makes one button per table entry, placed in table order, so a new action needs only a new entry
// in its table.
void add_buttons(AdminWindow& v, RowPlacer& row, const AdminButton* buttons, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const AdminButton& b = buttons[i];
        GtkWidget* w = gtk_button_new_with_label(b.label);
        if (*b.tooltip) gtk_widget_set_tooltip_text(w, b.tooltip);
        on_action(v, w, "clicked", b.action);
        row.add(w);
    }
}

// Lays the window out at fixed coordinates and connects the handlers of the lists and the search
// row last, so filling the page sizes on the way triggers nothing.
void build(AdminWindow& v, GtkWindow* parent) {
    v.window = new_modal_window(kAdminTitle, parent, kAdminWidth, kAdminHeight);
    use_window_look(v.window, WindowLook::Table);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(v.window), fixed);

    GtkWidget* warning = gtk_label_new(nullptr);
    set_span_markup(warning, kAdminWarning, "font=\"Arial 12\"");
    use_text_role(warning, TextRole::Warning);
    gtk_label_set_xalign(GTK_LABEL(warning), 0.0f);
    place(fixed, warning, 10, 4, 1090, 36);

    RowPlacer top{fixed, 10, 46, kRowHeight};
    top.add(new_label("Table :"));
    v.table_combo = top.add(fixed_width_combo(), 190, 14);
    top.add(new_label("Rechercher :"));
    v.search_entry = top.add(gtk_entry_new(), 230);
    GtkWidget* search = top.add(gtk_button_new_with_label("Rechercher"));
    GtkWidget* clear = top.add(gtk_button_new_with_label("Effacer"), -1, 14);
    top.add(new_label("Trier par :"));
    v.sort_combo = top.add(fixed_width_combo(), 160);
    v.descending = top.add(gtk_check_button_new_with_label("décroissant"));
    set_accessible_name(v.table_combo, "Table");
    set_accessible_name(v.search_entry, "Rechercher");
    set_accessible_name(v.sort_combo, "Trier par");

    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    v.tree = gtk_tree_view_new();
    // GTK then uses one height for all rows, which holds because rebuild_columns() keeps each on
    // one line. This mode also requires every column to have fixed sizing.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(v.tree), TRUE);
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(v.tree), GTK_TREE_VIEW_GRID_LINES_VERTICAL);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(v.tree)),
                                GTK_SELECTION_MULTIPLE);
    gtk_container_add(GTK_CONTAINER(scroll), v.tree);
    set_accessible_name(v.tree, "Lignes");
    place(fixed, scroll, 10, 82, 1090, 300);

    RowPlacer pages{fixed, 10, 388, kRowHeight};
    const char* const page_texts[4] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i)
        v.page_buttons[i] = pages.add(gtk_button_new_with_label(page_texts[i]), 40, 4);
    // Widens the space before the page label: four buttons of 40 with gaps of 4 end at 186, and
    // the label starts at 194.
    pages.x += 8;
    v.page_label = pages.add(new_label(""), 330);
    fit_label(v.page_label);
    pages.add(new_label("Lignes par page :"));
    v.size_combo = pages.add(fixed_width_combo(), 80);
    for (int size : kPageSizes)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(v.size_combo),
                                       std::to_string(size).c_str());

    RowPlacer edits{fixed, 10, 426, kButtonHeight};
    add_buttons(v, edits, kRowButtons, std::size(kRowButtons));
    edits.x += 8;
    edits.add(new_label(kAdminRowHint));
    RowPlacer maintenance{fixed, 10, 468, kButtonHeight};
    add_buttons(v, maintenance, kMaintenanceButtons, std::size(kMaintenanceButtons));
    RowPlacer files{fixed, 10, 506, kButtonHeight};
    add_buttons(v, files, kFileButtons, std::size(kFileButtons));
    RowPlacer folders{fixed, 10, 544, kButtonHeight};
    add_buttons(v, folders, kFolderButtons, std::size(kFolderButtons));
    folders.x += 8;
    folders.add(new_label(kAdminFolderHint));

    v.status_label = new_label("");
    fit_label(v.status_label);
    gtk_label_set_ellipsize(GTK_LABEL(v.status_label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_selectable(GTK_LABEL(v.status_label), TRUE); // a backup's path can be copied
    // Has to follow the call above, since making a label selectable also makes it focusable, and
    // Tab would then stop here.
    gtk_widget_set_can_focus(v.status_label, FALSE);
    place(fixed, v.status_label, 10, 590, 950, kButtonHeight);
    GtkWidget* close = gtk_button_new_with_label("Fermer");
    place(fixed, close, kAdminWidth - 10 - 100, 588, 100, kButtonHeight);

    on_signal(v.table_combo, "changed", [&v] {
        // Tested here as well as in act(), so that the text is not even read while push() is
        // moving the list.
        if (v.syncing) return;
        const std::string table = active_text(v.table_combo);
        // No active item gives an empty text, which is not passed on as a table name.
        if (!table.empty()) act(v, [&](AdminState& w) { choose_table(w, table); });
    });
    on_action(v, v.search_entry, "activate", search_rows);
    on_action(v, search, "clicked", search_rows);
    on_action(v, clear, "clicked", clear_search);
    on_action(v, v.sort_combo, "changed", change_sort);
    on_action(v, v.descending, "toggled", change_sort);
    on_signal(v.size_combo, "changed", [&v] {
        if (v.syncing) return;
        const std::string size = active_text(v.size_combo);
        act(v, [&](AdminState& w) { choose_page_size(w, size); });
    });
    const std::pair<int, void (*)(AdminState&)> page_actions[] = {
        {0, first_page}, {1, previous_page}, {2, next_page}, {3, last_page}};
    for (const auto& [i, action] : page_actions)
        on_action(v, v.page_buttons[i], "clicked", action);
    // A double click or Enter on a row does the same as the modify action. The signature is
    // spelled out because this signal carries a path and a column too.
    on_signal<void(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*)>(
        v.tree, "row-activated",
        [&v](GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*) { act(v, modify_row); });
    on_signal(close, "clicked", [&v] { close_modal(v.window); });
}

} // namespace

// Asks for access before any window is built. A wrong word is told on the main display's
// information line; any other refusal returns false without a message from here.
bool open_administration(AppContext& ctx, GtkWindow* parent) {
    const AdminAccess access = confirm_admin_access(ctx.sv.dialogs);
    if (access == AdminAccess::WrongWord) show_status(ctx.sv, ctx.timer, kAdminWrongWord);
    if (access != AdminAccess::Granted) return false;
    run_admin_window(ctx, parent);
    return true;
}

void run_admin_window(AppContext& ctx, GtkWindow* parent) {
    AdminWindow v(ctx);

    build(v, parent);
    // Comes after build(), so a status reported while opening has its label, and before the loop
    // below, which needs the list of tables.
    open_admin_window(v.state);
    v.syncing = true;
    // The only place where the table list is filled; push() merely selects an item in it.
    for (const auto& t : v.state.browser.tables)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(v.table_combo), t.c_str());
    v.syncing = false;
    push(v);
    gtk_widget_grab_focus(v.table_combo);

    ModalWindow modal{v.window, parent, nullptr};
    run_modal_window(modal);
}

// Opened from another window, it is modal over that one.
bool GtkWindows::open_admin() {
    // Without a program context nothing opens and the answer is false, as when access is refused.
    return ctx && open_administration(*ctx, window_stack().innermost());
}

} // namespace tempiro
