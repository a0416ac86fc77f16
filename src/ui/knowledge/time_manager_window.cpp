/*
 * Runs the window that lists development times and edits them through a form. The TimeManagerState
 * is the common ground: the form is read into it, a time_manager function changes it, and the show
 * functions write it back to the widgets. Choosing a row goes the other way, from the list to the
 * state and then to the form. The handlers refer to a TimeManagerWindow that is local to
 * run_time_manager_window, so the GTK window must not outlive that call.
 */
#include "ui/knowledge/time_manager_window.h"

#include <initializer_list>
#include <utility>

#include "app/context.h"
#include "knowledge/time_manager.h"
#include "ui/gtk/lists.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/widgets.h"
#include "ui/gtk/window_stack.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

namespace t = time_manager_text;

// Counts the table's own columns, without the source added after them. The sort orders below
// therefore need one entry more than this.
constexpr int kColumnCount = static_cast<int>(std::size(kTimeManagerColumns));
// Indices start at 0, so the count is also the index of the column that follows: after columns 0
// to 5 the source is column 6.
constexpr int kSourceColumn = kColumnCount; // after the six columns

// What each column holds, for the sort of a click on its header.
constexpr CellOrder kColumnOrders[] = {
    CellOrder::Text,        CellOrder::Text,     CellOrder::Dilution, CellOrder::Number,
    CellOrder::Temperature, CellOrder::Duration, CellOrder::Text};

// The state and the widgets that show it. build_list and build_form set most of the pointers, and
// both must have run before show_all.
struct TimeManagerWindow {
    AppContext* ctx = nullptr;
    TimeManagerState st;
    // While true, selection_changed ignores the signal. Replacing the rows can change the
    // selection, which would otherwise reset the selected index or overwrite the form in the
    // middle of a refill.
    bool filling = false; // the window rewrites its own list

    GtkWidget *window{}, *filter{}, *count{}, *view{};
    // The form: developer and film are combo boxes with an entry; the
    // source is shown only (a source is never typed).
    GtkWidget *developer{}, *film{}, *dilution{}, *iso{}, *temperature{}, *duration{}, *source{};
};

// A combo box made with an entry holds that entry as its child. Use it only on developer and film,
// which are created that way.
GtkWidget* combo_entry(GtkWidget* combo) {
    return gtk_bin_get_child(GTK_BIN(combo));
}

// The source is not read back: it is display only and does not belong to the form's typed fields.
void read_form(TimeManagerWindow& w) {
    TimeManagerForm& f = w.st.form;
    f.developer = entry_text(combo_entry(w.developer));
    f.film = entry_text(combo_entry(w.film));
    f.dilution = entry_text(w.dilution);
    f.iso = entry_text(w.iso);
    f.temperature = entry_text(w.temperature);
    f.duration = entry_text(w.duration);
}

void show_form(TimeManagerWindow& w) {
    const TimeManagerForm& f = w.st.form;
    set_entry_text(combo_entry(w.developer), f.developer);
    set_entry_text(combo_entry(w.film), f.film);
    set_entry_text(w.dilution, f.dilution);
    set_entry_text(w.iso, f.iso);
    set_entry_text(w.temperature, f.temperature);
    set_entry_text(w.duration, f.duration);
    set_entry_text(w.source, w.st.form_source);
}

// The text is copied before the list is emptied and put back afterwards. It need not be one of the
// names, so a new name being typed survives as well.
void fill_names(GtkWidget* combo, const std::vector<std::string>& names) {
    // Refilling the list keeps what the user typed.
    const std::string typed = entry_text(combo_entry(combo));
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
    for (const auto& n : names)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), n.c_str());
    set_entry_text(combo_entry(combo), typed);
}

void show_names(TimeManagerWindow& w) {
    fill_names(w.developer, w.st.developers);
    fill_names(w.film, w.st.films);
}

// Rebuilds the rows from the state, in the order of st.lines, then restores the selection and the
// count. The form is not touched, so callers that changed it must call show_form too.
void show_list(TimeManagerWindow& w) {
    w.filling = true;
    std::vector<std::vector<std::string>> rows;
    rows.reserve(w.st.lines.size());
    for (size_t i = 0; i < w.st.lines.size(); ++i) {
        const auto cells = time_manager_cells(w.st.lines[i]);
        std::vector<std::string> row(cells.begin(), cells.end());
        // A line without a known source gets an empty cell, so that the last column is filled for
        // each row.
        row.push_back(i < w.st.sources.size() ? w.st.sources[i] : std::string());
        rows.push_back(std::move(row));
    }
    set_list_rows(w.view, rows);
    // Still under the filling flag: this selection comes from the state and must not be taken for
    // a click that reloads the form.
    select_list_row(w.view, w.st.selected);
    set_label_text(w.count, w.st.count_text);
    w.filling = false;
}

// After a button: the lists and the form as the state now has them.
void show_all(TimeManagerWindow& w) {
    show_names(w);
    show_list(w);
    show_form(w);
}

// Loads the chosen row into the state and shows it in the form, replacing what was typed there.
void selection_changed(TimeManagerWindow& w) {
    if (w.filling) return;
    const int row = selected_list_row(w.view);
    // A row that loses its selection leaves the form as it is.
    if (row < 0) {
        // Only the index is dropped, so the state agrees that no row is chosen.
        w.st.selected = -1;
        return;
    }
    time_manager_select(w.st, row);
    show_form(w);
}

// The six columns are wider together than the window: the two name columns
// give up what is missing, in proportion, so that every column shows.
int column_width(int c) {
    // The two window borders of 10 pixels and 4 for the list's own: a window 800 wide would leave
    // 776.
    constexpr int kRoom = kTimeManagerWindow.width - 2 * 10 - 4; // borders of the window and list
    int names = 0, others = 0;
    for (int i = 0; i < kColumnCount; ++i)
        (i < 2 ? names : others) += kTimeManagerColumns[i].width;
    const int width = kTimeManagerColumns[c].width;
    if (c >= 2 || names + others <= kRoom) return width;
    // With 776 of room, two names of 300 and 376 for the others, each name gets 300 * 400 / 600 =
    // 200, and the sum is exactly 776. Multiplying first matters: 300 / 600 would be 0 in whole
    // numbers. The division rounds down, so the names never take more than is left.
    return width * (kRoom - others) / names;
}

GtkWidget* build_list(TimeManagerWindow& w) {
    std::vector<ListColumn> columns;
    for (int c = 0; c < kColumnCount; ++c)
        columns.push_back({kTimeManagerColumns[c].title, column_width(c)});
    // Past the right edge: the list scrolls to it, the form shows it whole.
    columns.push_back(kTimeManagerSourceColumn);
    // Also sets w.view, which the lines below and show_list depend on.
    GtkWidget* scroller = new_text_list(columns, -1, -1, &w.view);
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(w.view), GTK_TREE_VIEW_GRID_LINES_NONE);
    // The source column lies past the window's edge: every row tells it too.
    gtk_tree_view_set_tooltip_column(GTK_TREE_VIEW(w.view), kSourceColumn);
    // Each column is compared by its kind of content: as plain text, "100" would come before "25".
    make_list_sortable(w.view, kColumnOrders, "temps de développement");
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(w.view));
    // Connected before the list is first filled; the filling flag keeps that first fill from being
    // handled as a choice.
    on_signal(sel, "changed", [&w] { selection_changed(w); });
    gtk_widget_set_vexpand(scroller, TRUE);
    set_accessible_name(w.view, kTimeManagerWindow.title);
    return scroller;
}

// One row of the form: labels and their controls, left to right.
GtkWidget* form_row(std::initializer_list<std::pair<const char*, GtkWidget*>> items) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    bool first = true;
    for (const auto& [label, control] : items) {
        GtkWidget* l = new_label(label);
        // The extra margin separates a pair from the one before it, so the first label has none.
        if (!first) gtk_widget_set_margin_start(l, 6);
        first = false;
        gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), control, FALSE, FALSE, 0);
        set_accessible_name(control, label);
    }
    return box;
}

// Creates the form's controls empty; show_form fills them from the state.
GtkWidget* build_form(TimeManagerWindow& w) {
    w.developer = gtk_combo_box_text_new_with_entry();
    w.film = gtk_combo_box_text_new_with_entry();
    gtk_entry_set_width_chars(GTK_ENTRY(combo_entry(w.developer)), 30);
    gtk_entry_set_width_chars(GTK_ENTRY(combo_entry(w.film)), 30);
    w.dilution = form_entry("", 14);
    w.iso = form_entry("", 8);
    w.temperature = form_entry("", 6);
    w.duration = form_entry("", 8);
    // Asks for no width of its own, as it expands over what the row has left.
    w.source = form_entry("", 0);
    gtk_editable_set_editable(GTK_EDITABLE(w.source), FALSE);
    // Tab skips the field, since nothing can be typed in it.
    gtk_widget_set_can_focus(w.source, FALSE);
    gtk_widget_set_hexpand(w.source, TRUE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(box), form_row({{t::kDeveloper, w.developer}, {t::kFilm, w.film}}),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box),
                       form_row({{t::kDilution, w.dilution},
                                 {t::kIso, w.iso},
                                 {t::kTemperature, w.temperature},
                                 {t::kDuration, w.duration}}),
                       FALSE, FALSE, 0);
    GtkWidget* source_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(source_row), new_label(t::kSource), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(source_row), w.source, TRUE, TRUE, 0);
    set_accessible_name(w.source, t::kSource);
    gtk_box_pack_start(GTK_BOX(box), source_row, FALSE, FALSE, 0);
    return box;
}

GtkWidget* button_row(std::initializer_list<GtkWidget*> buttons) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    for (GtkWidget* b : buttons)
        gtk_box_pack_start(GTK_BOX(box), b, FALSE, FALSE, 0);
    return box;
}

// A button whose action may change the table: the form is read first and
// everything is shown again afterwards.
void on_action(TimeManagerWindow& w, GtkWidget* button,
               bool (*action)(Db&, Dialogs&, TimeManagerState&)) {
    // When the action returns false nothing is shown again, so the lists stay and the form keeps
    // the user's text. The four table buttons share this path because their functions have the
    // same signature.
    on_signal(button, "clicked", [&w, action] {
        read_form(w);
        if (action(w.ctx->sv.db, w.ctx->sv.dialogs, w.st)) show_all(w);
    });
}

} // namespace

void run_time_manager_window(AppContext& ctx, GtkWindow* parent) {
    TimeManagerWindow w;
    w.ctx = &ctx;
    // Opened before the widgets are built, though they only take its content at show_all.
    w.st = open_time_manager(ctx.sv.db);
    w.window = new_modal_window(kTimeManagerWindow, parent);

    GtkWidget* box = window_box(w.window, 8, 10);

    w.filter = form_entry("", 30);
    w.count = new_label("");
    GtkWidget* filter_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(filter_row), new_label(t::kFilter), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(filter_row), w.filter, FALSE, FALSE, 0);
    set_accessible_name(w.filter, "Filtre");
    gtk_box_pack_start(GTK_BOX(filter_row), w.count, FALSE, FALSE, 8);
    gtk_box_pack_start(GTK_BOX(box), filter_row, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), build_list(w), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), build_form(w), FALSE, FALSE, 0);

    GtkWidget* add = form_button(t::kAdd);
    GtkWidget* modify = form_button(t::kModify);
    GtkWidget* duplicate = form_button(t::kDuplicate);
    GtkWidget* remove = form_button(t::kDelete);
    GtkWidget* clear = form_button(t::kClear);
    gtk_box_pack_start(GTK_BOX(box), button_row({add, modify, duplicate, remove, clear}), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), wrapping_label(t::kHelp), FALSE, FALSE, 0);

    GtkWidget* correct = form_button(t::kCorrect);
    gtk_widget_set_tooltip_text(correct, t::kCorrectTip);
    GtkWidget* tools = form_button(t::kTools);
    GtkWidget* close = form_button(t::kClose);
    GtkWidget* bottom = button_row({correct, tools});
    // Packed from the end, so it stands at the right edge, away from the other two.
    gtk_box_pack_end(GTK_BOX(bottom), close, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);

    // The first fill of names, list and form, made before the filter and the buttons have
    // handlers.
    show_all(w);

    // Runs at each change of the filter text. Only the list and its count are redrawn, so an entry
    // being prepared in the form is not lost.
    on_signal(w.filter, "changed", [&w] {
        time_manager_set_filter(w.ctx->sv.db, w.st, entry_text(w.filter));
        show_list(w);
    });
    on_action(w, add, time_manager_add);
    on_action(w, modify, time_manager_modify);
    on_action(w, duplicate, time_manager_duplicate);
    on_action(w, remove, time_manager_delete);
    // Does not read the form, since its content is being discarded. The list is redrawn so that
    // its selection follows the state, while the name lists are left as they are.
    on_signal(clear, "clicked", [&w] {
        time_manager_clear_form(w.st);
        show_list(w);
        show_form(w);
    });
    // Follows the same steps as on_action but is written out, because this function also takes the
    // windows interface. The form is read first so that the correction starts from what the user
    // sees.
    on_signal(correct, "clicked", [&w] {
        read_form(w);
        if (time_manager_correct(w.ctx->sv.db, w.ctx->sv.dialogs, w.ctx->sv.windows, w.st))
            show_all(w);
    });
    on_signal(tools, "clicked", [&w] { time_manager_tools(w.ctx->sv.windows); });
    on_signal(close, "clicked", [&w] { close_modal(w.window); });

    // The handlers above all refer to w, which is destroyed when this function returns.
    ModalWindow modal{w.window, parent, {}};
    run_modal_window(modal);
}

// Opened from another window, it is modal over that one.
void GtkWindows::open_time_manager() {
    // Without a context the call does nothing.
    if (ctx) run_time_manager_window(*ctx, window_stack().innermost());
}

} // namespace tempiro
