/*
 * Lists the scenarios with details of the selected one, and runs the actions on it: loading,
 * editing, copying, deleting, setting aside, memo. A selection change or a scenario button goes
 * through on_signal to a manager_ function, and render then brings the widgets into line with the
 * ManagerState. The window blocks in run_view, and its result is read from the state afterwards.
 */
#include "ui/scenarios/manager_window.h"

#include "app/context.h"
#include "scenarios/manager.h"
#include "scenarios/scenario_deps.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/window_stack.h"
#include "ui/scenarios/scenario_widgets.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

// The widgets that render refreshes, with the rows last put in the list. The handlers hold a
// reference to the view, so it must stay in place until the window has closed.
struct ManagerView : ScenarioView<ManagerState> {
    GtkWidget *list{}, *info{}, *toggle{};
    GtkWidget* buttons[6] = {}; // "Charger" to "Mémo..."
    std::vector<ManagerRow> shown;
    bool shown_valid = false;
};

void render(ManagerView& v) {
    // Setting the rows or the selection can raise the selection's changed signal; without the
    // flag, manager_select would run from inside render and start another one.
    v.syncing = true;
    std::vector<ManagerRow> rows;
    for (const auto& rec : v.st.scenarios)
        rows.push_back(manager_row(rec));
    // Render follows every selection change, so unchanged rows are left in place. shown_valid
    // covers the first call: with no scenario, rows and shown are both empty and would compare
    // equal.
    if (!v.shown_valid || rows != v.shown) {
        std::vector<std::vector<std::string>> cells;
        for (const auto& r : rows)
            cells.push_back({r.name, r.state, r.nature, r.duration, r.films});
        set_list_rows(v.list, cells);
        v.shown = rows;
        v.shown_valid = true;
    }
    select_list_row(v.list, v.st.selected);
    set_text_view(v.info, v.st.info);
    // "Outils" and "Fermer" are not in the array, so they stay usable when these six are greyed.
    for (GtkWidget* b : v.buttons)
        gtk_widget_set_sensitive(b, v.st.buttons_enabled);
    gtk_button_set_label(GTK_BUTTON(v.toggle), v.st.toggle_label.c_str());
    v.syncing = false;
}

// Shared by the button and the activated row. When manager_load returns false the window stays
// open, and the render that follows shows the state it left.
void load(ManagerView& v) {
    if (manager_load(v.ctx->sv.db, v.ctx->sv.dialogs, v.st)) close_modal(v.window);
}

void build(ManagerView& v) {
    GtkWidget* box = window_box(v.window, 6, 10);

    pack(box, new_text_list(
                  {{"Scénario", 380}, {"État", 90}, {"Nature", 110}, {"Durée", 90}, {"Films", 60}},
                  840, 290, &v.list));
    // Matched to the columns by position: a column added above needs its order here and its cell
    // in render.
    static constexpr CellOrder orders[] = {CellOrder::Text, CellOrder::Text, CellOrder::Text,
                                           CellOrder::Duration, CellOrder::Number};
    make_list_sortable(v.list, orders, "scénarios");
    on_signal(gtk_tree_view_get_selection(GTK_TREE_VIEW(v.list)), "changed", v, [](ManagerView& v) {
        manager_select(v.ctx->sv.db, v.st, selected_list_row(v.list));
    });
    set_accessible_name(v.list, "Scénarios");
    on_row_activated(v.list, v, load);

    v.info = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(v.info), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(v.info), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v.info), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(v.info), 4);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroll, 840, 130);
    gtk_container_add(GTK_CONTAINER(scroll), v.info);
    set_accessible_name(v.info, "Informations du scénario");
    pack(box, scroll);

    GtkWidget* row = new_row(6);
    v.buttons[0] = button("Charger", v, load);
    v.buttons[1] = button("Modifier...", v, [](ManagerView& v) {
        manager_modify(v.ctx->sv.db, v.ctx->sv.windows, v.st);
    });
    v.buttons[2] = button("Dupliquer...", v, [](ManagerView& v) {
        manager_duplicate(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
    });
    v.buttons[3] = button("Supprimer...", v, [](ManagerView& v) {
        manager_delete(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    });
    // Kept under two names: as buttons[4] it is greyed with the others, as toggle it gets its
    // label from the state.
    v.buttons[4] = v.toggle = button("Mettre de côté", v, [](ManagerView& v) {
        manager_toggle_active(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
    });
    v.buttons[5] = button(
        "Mémo...", v, [](ManagerView& v) { manager_memo(v.ctx->sv.db, v.ctx->sv.windows, v.st); });
    for (GtkWidget* b : v.buttons)
        pack(row, b);
    pack(row, button("Outils", v, [](ManagerView& v) { manager_tools(v.ctx->sv.windows); }));
    pack(box, row);

    row = new_row(10);
    GtkWidget* note =
        new_label("Seuls les scénarios actifs apparaissent dans la liste de la touche "
                  "S. Un scénario mis de côté est conservé et peut être réactivé ici.");
    gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(note), 90);
    pack(row, note, true);
    GtkWidget* close = button("Fermer", v, [](ManagerView& v) { close_modal(v.window); });
    gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
    pack(row, close);
    pack(box, row);
}

} // namespace

ManagerResult run_manager_window(AppContext& ctx, GtkWindow* parent) {
    ManagerView v;
    v.ctx = &ctx;
    v.st = open_manager_state(ctx.sv.db, ctx.timer.scenario_id);
    v.window = new_modal_window(kManagerWindow, parent);
    run_view(v, parent);
    return manager_result(v.st);
}

// Opened from another window, it is modal over that one.
ManagerResult GtkWindows::open_manager() {
    return ctx ? run_manager_window(*ctx, window_stack().innermost()) : ManagerResult{};
}

} // namespace tempiro
