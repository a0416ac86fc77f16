#include "ui/gtk/signals.h"

#include <gtk/gtk.h>

namespace tempiro {

namespace {

using Handler = std::function<void()>;

// The widget a signal's instance belongs to.
GtkWidget* owner_of(gpointer instance) {
    if (GTK_IS_WIDGET(instance)) return GTK_WIDGET(instance);
    if (GTK_IS_TREE_SELECTION(instance))
        return GTK_WIDGET(gtk_tree_selection_get_tree_view(GTK_TREE_SELECTION(instance)));
    return nullptr;
}

void run_handler(gpointer instance, gpointer data) {
    // A window being destroyed takes its lists and selections down with
    // it, which may emit "changed" while the window is half taken apart:
    // the handlers would read widgets already gone.
    if (GtkWidget* owner = owner_of(instance))
        if (gtk_widget_in_destruction(owner) ||
            gtk_widget_in_destruction(gtk_widget_get_toplevel(owner)))
            return;
    (*static_cast<Handler*>(data))();
}

void free_handler(gpointer data, GClosure*) {
    delete static_cast<Handler*>(data);
}

} // namespace

gulong on_signal(gpointer instance, const char* signal, std::function<void()> handler) {
    return g_signal_connect_data(instance, signal, G_CALLBACK(run_handler),
                                 new Handler(std::move(handler)), free_handler,
                                 static_cast<GConnectFlags>(0));
}

} // namespace tempiro
