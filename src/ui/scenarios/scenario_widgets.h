#pragma once
// The scenario windows' way with signals: each handler is an action on the
// window's view, after which the view shows its state again.
#include <functional>
#include <gtk/gtk.h>
#include <type_traits>

#include "ui/gtk/lists.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/widgets.h"

namespace tempiro {

struct AppContext;

// What the view of every scenario window holds, and what the functions
// below read of it: the run, the state of the window's behaviour, its
// window, and whether it is showing its state again (`syncing`).
template <typename State> struct ScenarioView {
    AppContext* ctx = nullptr;
    State st;
    GtkWidget* window = nullptr;
    bool syncing = false;
};

// Connects a signal whose handler takes only its instance and data
// ("clicked", "toggled", "changed") to action(view). The signals the view
// raises while it shows its state again (view.syncing) are ignored; after
// the action the view shows its state again with render(view).
template <typename View>
void on_signal(gpointer instance, const char* signal, View& view,
               std::type_identity_t<void (*)(View&)> action) {
    on_signal<void(gpointer)>(instance, signal, [&view, action](gpointer) {
        if (view.syncing) return;
        action(view);
        render(view);
    });
}

// A list whose activated row (double click, Return) runs the action on the
// view, then renders it.
template <typename View>
void on_row_activated(GtkWidget* tree, View& view, std::type_identity_t<void (*)(View&)> action) {
    on_signal<void(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*)>(
        tree, "row-activated", [&view, action](GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*) {
            action(view);
            render(view);
        });
}

// A button whose click runs the action on the view, then renders it.
template <typename View>
GtkWidget* button(const char* label, View& view, std::type_identity_t<void (*)(View&)> action) {
    GtkWidget* b = gtk_button_new_with_label(label);
    on_signal(b, "clicked", view, action);
    return b;
}

// An entry whose text is copied into the state at every change; a width
// above 0 fixes its size.
template <typename View>
GtkWidget* entry(int width, View& view, std::type_identity_t<void (*)(View&)> action) {
    GtkWidget* e = gtk_entry_new();
    if (width > 0) {
        gtk_widget_set_size_request(e, width, -1);
        gtk_entry_set_width_chars(GTK_ENTRY(e), 1);
    }
    on_signal(e, "changed", view, action);
    return e;
}

// Builds the view in its window, shows its state, and runs the window
// modally over the parent (on_cancel as in ModalWindow).
template <typename View>
void run_view(View& v, GtkWindow* parent, std::function<bool()> on_cancel = {}) {
    build(v);
    render(v);
    ModalWindow modal{v.window, parent, std::move(on_cancel)};
    run_modal_window(modal);
}

} // namespace tempiro
