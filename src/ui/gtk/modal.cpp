/*
 * Runs a window in a nested main loop: the caller waits inside run_modal_window() while events go
 * on being handled. The loop is kept on the window as object data, where close_modal() finds it,
 * whether called by a button's handler or by the cancel path. Quitting the loop destroys nothing
 * by itself; the parent is enabled again and the window destroyed once run_modal_window() resumes.
 */
#include "ui/gtk/modal.h"

#include "ui/gtk/signals.h"
#include "ui/gtk/window_stack.h"

namespace tempiro {

namespace {

const char* const kLoopKey = "tempiro-modal-loop";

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
    // GTK sizes a non-resizable window by its size request, not by its default size.
    if (!resizable) gtk_widget_set_size_request(w, width, height);
    gtk_window_set_resizable(GTK_WINDOW(w), resizable ? TRUE : FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_DIALOG);
    return w;
}

void run_modal_window(ModalWindow& w) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_object_set_data(G_OBJECT(w.window), kLoopKey, loop);
    auto cancel = [&w] {
        if (!w.on_cancel || w.on_cancel()) close_modal(w.window);
        // TRUE also when on_cancel refuses: it stops GTK's own handling of the close button, which
        // would destroy the window under the running loop.
        return TRUE; // destroyed below
    };
    const gulong del = on_signal<gboolean(GtkWidget*, GdkEvent*)>(
        w.window, "delete-event", [&cancel](GtkWidget*, GdkEvent*) { return cancel(); });
    const gulong key = on_signal<gboolean(GtkWidget*, GdkEventKey*)>(
        w.window, "key-press-event", [&cancel](GtkWidget*, GdkEventKey* event) {
            return event->keyval == GDK_KEY_Escape ? cancel() : FALSE;
        });
    if (w.parent) gtk_widget_set_sensitive(GTK_WIDGET(w.parent), FALSE);
    {
        StackedWindow on_top(GTK_WINDOW(w.window));
        gtk_widget_show_all(w.window);
        gtk_window_present(GTK_WINDOW(w.window));
        g_main_loop_run(loop);
    }
    // Both handlers refer to the local `cancel`, so they must not outlive this call.
    g_signal_handler_disconnect(w.window, del);
    g_signal_handler_disconnect(w.window, key);
    if (w.parent) {
        gtk_widget_set_sensitive(GTK_WIDGET(w.parent), TRUE);
        gtk_window_present(w.parent);
    }
    gtk_widget_destroy(w.window);
    w.window = nullptr;
    g_main_loop_unref(loop);
}

void close_modal(GtkWidget* window) {
    // Without effect on a window that is not being run, or whose loop has already been told to
    // quit.
    auto* loop = static_cast<GMainLoop*>(g_object_get_data(G_OBJECT(window), kLoopKey));
    if (loop && g_main_loop_is_running(loop)) g_main_loop_quit(loop);
}

} // namespace tempiro
