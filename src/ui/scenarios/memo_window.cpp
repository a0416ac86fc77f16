#include "ui/scenarios/memo_window.h"

#include "app/context.h"
#include "scenarios/memo.h"
#include "ui/modal.h"
#include "ui/scenarios/scenario_widgets.h"

namespace tempiro {

namespace {

struct MemoView {
    AppContext* ctx = nullptr;
    MemoState st;
    GtkWidget* window = nullptr;
    GtkWidget* statistics = nullptr;
    GtkWidget* films = nullptr;
    GtkWidget* note = nullptr;
    bool syncing = false;
};

void render(MemoView& v) {
    v.syncing = true;
    set_text_view(v.statistics, v.st.statistics);
    set_label_text(v.films, memo_films_text(v.st));
    set_text_view(v.note, v.st.note);
    v.syncing = false;
}

MemoView& view_of(gpointer data) {
    return *static_cast<MemoView*>(data);
}

void on_note(GtkTextBuffer*, gpointer data) {
    MemoView& v = view_of(data);
    if (!v.syncing) v.st.note = text_view_text(v.note);
}

void on_minus(GtkWidget*, gpointer data) {
    MemoView& v = view_of(data);
    memo_change_films(*v.ctx, v.st, -1);
    render(v);
}

void on_plus(GtkWidget*, gpointer data) {
    MemoView& v = view_of(data);
    memo_change_films(*v.ctx, v.st, +1);
    render(v);
}

void on_reset(GtkWidget*, gpointer data) {
    MemoView& v = view_of(data);
    memo_reset_statistics(*v.ctx, v.st);
    render(v);
}

void on_save(GtkWidget*, gpointer data) {
    MemoView& v = view_of(data);
    if (memo_save(*v.ctx, v.st)) close_modal(v.window);
}

void on_close(GtkWidget*, gpointer data) {
    MemoView& v = view_of(data);
    if (memo_close(*v.ctx, v.st)) close_modal(v.window);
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

GtkWidget* button(const char* label, GCallback handler, MemoView& v) {
    GtkWidget* b = gtk_button_new_with_label(label);
    g_signal_connect(b, "clicked", handler, &v);
    return b;
}

void build(MemoView& v) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 15);
    gtk_container_add(GTK_CONTAINER(v.window), box);

    pack(box, text_area(610, 170, false, &v.statistics));

    GtkWidget* row = new_row(6);
    v.films = new_label("");
    gtk_widget_set_size_request(v.films, 190, -1);
    pack(row, v.films);
    pack(row, button("-", G_CALLBACK(on_minus), v));
    pack(row, button("+", G_CALLBACK(on_plus), v));
    GtkWidget* gap = gtk_label_new("");
    gtk_widget_set_size_request(gap, 20, -1);
    pack(row, gap);
    pack(row, button("Remettre les statistiques à zéro", G_CALLBACK(on_reset), v));
    pack(box, row);

    pack(box, new_label("Mémo libre (réglages, remarques, contrôle des négatifs...) :"));
    pack(box, text_area(610, 220, true, &v.note));
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v.note)), "changed",
                     G_CALLBACK(on_note), &v);

    row = new_row(6);
    pack(row, gtk_label_new(""), true);
    pack(row, button("Enregistrer", G_CALLBACK(on_save), v));
    pack(row, button("Fermer", G_CALLBACK(on_close), v));
    pack(box, row);
}

} // namespace

bool run_memo_window(AppContext& ctx, GtkWindow* parent, std::int64_t scenario_id) {
    auto st = open_memo_state(ctx, scenario_id);
    if (!st) return false;
    MemoView v;
    v.ctx = &ctx;
    v.st = std::move(*st);
    v.window = new_modal_window(memo_title(v.st).c_str(), parent, kMemoWidth, kMemoHeight);
    build(v);
    render(v);
    WindowsParent windows_parent(ctx, v.window);
    ModalWindow modal{v.window, parent, [&v] { return memo_close(*v.ctx, v.st); }};
    run_modal(ctx, modal);
    return v.st.changed;
}

} // namespace tempiro
