/*
 * Runs a window in a nested main loop, so that the caller waits while events go on being handled.
 * The caller creates the window with new_modal_window, fills it and passes it to run_modal; any
 * handler can end the wait with close_modal, which finds the loop through the window itself.
 */
#include "ui/modal.h"

#include "app/context.h"
#include "ui/dialogs_gtk.h"

namespace tempiro {

namespace {

struct LoopState {
    GMainLoop* loop = nullptr;
    ModalWindow* w = nullptr;
};

const char* const kLoopKey = "tempiro-modal-loop";

// Without an on_cancel the window just closes; with one, a false answer keeps it open. Escape
// takes this same path.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* st = static_cast<LoopState*>(data);
    if (!st->w->on_cancel || st->w->on_cancel()) close_modal(widget);
    return TRUE; // destroyed by run_modal
}

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    return on_delete(widget, nullptr, data);
}

} // namespace

GtkWidget* new_modal_window(const char* title, GtkWindow* parent, int width, int height,
                            bool resizable) {
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w), title);
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(w), parent);
    gtk_window_set_modal(GTK_WINDOW(w), TRUE);
    gtk_window_set_position(GTK_WINDOW(w),
                            parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(w), width, height);
    // A window that cannot be resized shrinks to its content and ignores the default size; the
    // size request holds it open.
    if (!resizable) gtk_widget_set_size_request(w, width, height);
    gtk_window_set_resizable(GTK_WINDOW(w), resizable ? TRUE : FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_DIALOG);
    return w;
}

// Destroys the window before returning and clears w.window, so the caller must read its controls
// earlier.
void run_modal(AppContext& ctx, ModalWindow& w) {
    LoopState st;
    st.loop = g_main_loop_new(nullptr, FALSE);
    st.w = &w;
    g_object_set_data(G_OBJECT(w.window), kLoopKey, st.loop);
    gulong del = g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &st);
    gulong key = g_signal_connect(w.window, "key-press-event", G_CALLBACK(on_key), &st);
    if (w.parent) gtk_widget_set_sensitive(GTK_WIDGET(w.parent), FALSE);
    {
        // This scope ends before the window is destroyed, so dialogs never keep a dead parent.
        DialogParent scope(ctx, GTK_WINDOW(w.window));
        gtk_widget_show_all(w.window);
        gtk_window_present(GTK_WINDOW(w.window));
        g_main_loop_run(st.loop);
    }
    // The handlers point to st, which lives on this stack.
    g_signal_handler_disconnect(w.window, del);
    g_signal_handler_disconnect(w.window, key);
    if (w.parent) {
        gtk_widget_set_sensitive(GTK_WIDGET(w.parent), TRUE);
        gtk_window_present(w.parent);
    }
    gtk_widget_destroy(w.window);
    w.window = nullptr;
    g_main_loop_unref(st.loop);
}

// Does nothing without a running loop, so a second call is harmless.
void close_modal(GtkWidget* window) {
    auto* loop = static_cast<GMainLoop*>(g_object_get_data(G_OBJECT(window), kLoopKey));
    if (loop && g_main_loop_is_running(loop)) g_main_loop_quit(loop);
}

// Nested windows restore each other's parent in reverse order. With another kind of dialogs, both
// ends do nothing.
DialogParent::DialogParent(AppContext& ctx, GtkWindow* window)
    : dialogs_(dynamic_cast<GtkDialogs*>(&ctx.dialogs)) {
    if (!dialogs_) return;
    previous_ = dialogs_->parent;
    dialogs_->parent = window;
}

DialogParent::~DialogParent() {
    if (dialogs_) dialogs_->parent = previous_;
}

} // namespace tempiro
