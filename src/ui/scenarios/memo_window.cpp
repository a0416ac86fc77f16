/*
 * Shows a scenario's statistics, film count, developer stock and free note, and lets the user act
 * on them while a step runs. Buttons pass the MemoState to a memo_ function and render shows the
 * outcome; the note goes straight from its buffer to the state as it is typed. The countdown is
 * apart from both, refreshed by a timer every 200 ms. run_memo_window does the steps of run_view
 * itself, since the countdown and the placement come between the first render and the modal loop.
 */
#include "ui/scenarios/memo_window.h"

#include "app/context.h"
#include "display/display_model.h"
#include "display/memo_placement.h"
#include "scenarios/memo.h"
#include "seams/clock.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/window_stack.h"
#include "ui/scenarios/scenario_widgets.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

// stock stays null when the scenario has no developer count, so code using it must test it first.
struct MemoView : ScenarioView<MemoState> {
    GtkWidget *statistics{}, *films{}, *stock{}, *note{};
    GtkWidget* countdown = nullptr; // the running step, live
    std::string countdown_shown;
};

// The memo may be open while a step runs: it says how long is left, in
// case the countdown behind it is out of sight.
void show_countdown(MemoView& v) {
    std::string line = countdown_line(v.ctx->timer);
    // Called five times a second, so an unchanged text returns here without touching the label.
    // The visibility is compared too: with no step at the start, both texts are empty and the
    // hidden label already agrees.
    if (line == v.countdown_shown && gtk_widget_get_visible(v.countdown) == !line.empty()) return;
    v.countdown_shown = line;
    set_span_markup(v.countdown, line, "size=\"x-large\" weight=\"bold\"");
    gtk_widget_set_visible(v.countdown, !line.empty());
}

// Opened over the main window: beside it or below its panel when the
// screen has room, never on the countdown if it can be helped.
void place_beside_countdown(AppContext& ctx, GtkWindow* parent, GtkWidget* memo) {
    if (!parent) return;
    GtkWidget* area = gtk_bin_get_child(GTK_BIN(parent));
    // Only a parent whose child is a realized drawing area has a countdown to avoid; over another
    // window the memo keeps the position it was given.
    if (!area || !GTK_IS_DRAWING_AREA(area) || !gtk_widget_get_realized(area)) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(parent));
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk);
    if (!monitor) return;
    GdkRectangle wa;
    gdk_monitor_get_workarea(monitor, &wa);
    int x = 0, y = 0, ax = 0, ay = 0;
    gdk_window_get_origin(gtk_widget_get_window(area), &x, &y);
    GtkAllocation alloc;
    gtk_widget_get_allocation(area, &alloc);
    ax = x + alloc.x;
    ay = y + alloc.y;
    // The plan needs the layout as it stands now, so a fresh model is built from the timer and the
    // display, with the scale factor of the area it is drawn on.
    DisplayModel shown = build_display_model(ctx.timer, ctx.display, ctx.sv.clock.tick_ms());
    shown.device_ratio = gtk_widget_get_scale_factor(area);
    const MemoPlan plan =
        plan_memo({wa.x, wa.y, wa.width, wa.height}, {ax, ay, alloc.width, alloc.height},
                  layout_input(shown, 0, 0), kMemoWidth, kMemoHeight);
    // The display makes room for it when it has to lie over the window.
    ctx.display.memo = plan.room;
    // With no standing rule such as centring on the parent, the move decides where the window
    // appears.
    gtk_window_set_position(GTK_WINDOW(memo), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(memo), plan.at.x, plan.at.y);
}

void render(MemoView& v) {
    // Setting the note raises its buffer's changed signal; the flag keeps that handler from
    // copying the text back to the state.
    v.syncing = true;
    set_text_view(v.statistics, v.st.statistics);
    set_label_text(v.films, memo_films_text(v.st));
    if (v.stock) set_label_text(v.stock, memo_stock_text(v.st));
    set_text_view(v.note, v.st.note);
    v.syncing = false;
}

GtkWidget* text_area(int width, int height, bool editable, GtkWidget** view) {
    *view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(*view), editable ? TRUE : FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(*view), editable ? TRUE : FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(*view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(*view), 4);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(*view), 2);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroll, width, height);
    gtk_container_add(GTK_CONTAINER(scroll), *view);
    return scroll;
}

void build(MemoView& v) {
    GtkWidget* box = window_box(v.window, 8, 15);

    v.countdown = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(v.countdown), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(v.countdown), PANGO_ELLIPSIZE_END);
    // A show_all on the window skips this label, which leaves its visibility to show_countdown.
    gtk_widget_set_no_show_all(v.countdown, TRUE);
    pack(box, v.countdown);
    pack(box, text_area(610, 130, false, &v.statistics));
    set_accessible_name(v.statistics, "Statistiques");

    GtkWidget* row = new_row(6);
    v.films = new_label("");
    gtk_widget_set_size_request(v.films, 190, -1);
    pack(row, v.films);
    pack(row, button("-", v, [](MemoView& v) {
             memo_change_films(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, -1);
         }));
    pack(row, button("+", v, [](MemoView& v) {
             memo_change_films(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, +1);
         }));
    GtkWidget* gap = gtk_label_new("");
    gtk_widget_set_size_request(gap, 20, -1);
    pack(row, gap);
    pack(row, button("Remettre les statistiques à zéro", v, [](MemoView& v) {
             memo_reset_statistics(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
         }));
    pack(box, row);

    // The stock-developer count of the main display's notice.
    const bool has_developer = !memo_stock_text(v.st).empty();
    // Decided once, when the window is built. The note area further down is 180 high with this row
    // and 220 without, so it takes up the room the row leaves.
    if (has_developer) {
        row = new_row(6);
        v.stock = new_label("");
        gtk_widget_set_size_request(v.stock, 300, -1);
        pack(row, v.stock);
        pack(row, button("Révélateur neuf", v, [](MemoView& v) {
                 memo_renew_developer(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
             }));
        pack(box, row);
    }

    pack(box, new_label("Mémo libre (réglages, remarques, contrôle des négatifs...) :"));
    pack(box, text_area(610, has_developer ? 180 : 220, true, &v.note));
    set_accessible_name(v.note, "Mémo libre");
    // Connected without the view's render, so typing does not rewrite the text under the cursor;
    // syncing is therefore tested here by hand.
    on_signal(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v.note)), "changed", [&v] {
        if (!v.syncing) v.st.note = text_view_text(v.note);
    });

    row = new_row(6);
    pack(row, gtk_label_new(""), true);
    pack(row, button("Enregistrer", v, [](MemoView& v) {
             if (memo_save(v.ctx->sv.db, v.ctx->sv.dialogs, v.st)) close_modal(v.window);
         }));
    // When memo_close returns false the window stays open. Cancelling the dialog asks the same
    // function, through the callback given to ModalWindow.
    pack(row, button("Fermer", v, [](MemoView& v) {
             if (memo_close(v.ctx->sv.db, v.ctx->sv.dialogs, v.st)) close_modal(v.window);
         }));
    pack(box, row);
}

} // namespace

bool run_memo_window(AppContext& ctx, GtkWindow* parent, std::int64_t scenario_id) {
    auto st = open_memo_state(ctx.sv.db, scenario_id, &ctx.timer.pending);
    if (!st) return false;
    MemoView v;
    v.ctx = &ctx;
    v.st = std::move(*st);
    v.window = new_modal_window(memo_title(v.st).c_str(), parent, kMemoWidth, kMemoHeight);
    build(v);
    render(v);
    show_countdown(v);
    place_beside_countdown(ctx, parent, v.window);
    // Declared after v, so that it is destroyed before the view its callback uses.
    const SourceId tick = SourceId::every(200, [&v] {
        show_countdown(v);
        return true;
    });
    ModalWindow modal{v.window, parent,
                      [&v] { return memo_close(v.ctx->sv.db, v.ctx->sv.dialogs, v.st); }};
    run_modal_window(modal);
    return v.st.changed;
}

// Opened from another window, it is modal over that one.
bool GtkWindows::open_memo(std::int64_t scenario_id) {
    return ctx && run_memo_window(*ctx, window_stack().innermost(), scenario_id);
}

} // namespace tempiro
