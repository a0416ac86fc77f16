#pragma once
// Small pieces shared by the scenario windows: lists with fixed columns,
// texts set only when they changed (so a refresh never moves the cursor of
// an entry being typed in), and the parent of the windows they open.
#include <gtk/gtk.h>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/knowledge/form_widgets.h"

namespace tempiro {

struct AppContext;
struct GtkWindows;

// While alive, the windows opened through ctx.windows sit over `window`.
class WindowsParent {
  public:
    WindowsParent(AppContext& ctx, GtkWidget* window);
    ~WindowsParent();
    WindowsParent(const WindowsParent&) = delete;
    WindowsParent& operator=(const WindowsParent&) = delete;

  private:
    GtkWindows* windows_ = nullptr;
    GtkWindow* previous_ = nullptr;
};

// Connects a signal whose handler takes only its instance and data
// ("clicked", "toggled", "changed") to action(view). The signals the view
// raises while it shows its state again (view.syncing) are ignored; after
// the action the view shows its state again with render(view).
template <typename View>
void on_signal(gpointer instance, const char* signal, View& view,
               std::type_identity_t<void (*)(View&)> action) {
    struct Connection {
        View* view;
        void (*action)(View&);
    };
    auto handler = +[](gpointer, gpointer data) {
        auto* c = static_cast<Connection*>(data);
        if (c->view->syncing) return;
        c->action(*c->view);
        render(*c->view);
    };
    auto release = +[](gpointer data, GClosure*) { delete static_cast<Connection*>(data); };
    g_signal_connect_data(instance, signal, G_CALLBACK(handler), new Connection{&view, action},
                          release, GConnectFlags(0));
}

// A button whose click runs the action on the view, then renders it.
template <typename View>
GtkWidget* action_button(const char* label, View& view,
                         std::type_identity_t<void (*)(View&)> action) {
    GtkWidget* b = gtk_button_new_with_label(label);
    on_signal(b, "clicked", view, action);
    return b;
}

// An entry whose text is copied into the state at every change; a width
// above 0 fixes its size.
template <typename View>
GtkWidget* action_entry(int width, View& view, std::type_identity_t<void (*)(View&)> action) {
    GtkWidget* e = gtk_entry_new();
    if (width > 0) {
        gtk_widget_set_size_request(e, width, -1);
        gtk_entry_set_width_chars(GTK_ENTRY(e), 1);
    }
    on_signal(e, "changed", view, action);
    return e;
}

struct ListColumn {
    const char* title;
    int width;
};

// A single-selection list of text columns with grid lines, in a scrolled
// window of the given size. The tree view is returned through `view`.
GtkWidget* new_text_list(const std::vector<ListColumn>& columns, int width, int height,
                         GtkWidget** view, bool headers = true);
// Replaces the rows (one string per column).
void set_list_rows(GtkWidget* view, const std::vector<std::vector<std::string>>& rows);
// Selects a row (-1: none) and scrolls to it.
void select_list_row(GtkWidget* view, int row);
// The selected row, -1 when none.
int selected_list_row(GtkWidget* view);

// A text choice of the given width (0: as its container gives) whose long
// items are ellipsized.
GtkWidget* new_combo(int width);
void set_combo_items(GtkWidget* combo, const std::vector<std::string>& items);
// set_entry_text, entry_text and set_label_text are shared with the other
// windows' forms.
void set_text_view(GtkWidget* view, const std::string& text);
std::string text_view_text(GtkWidget* view);

// A left-aligned label, and a row packing widgets from the left.
GtkWidget* new_label(const char* text);
GtkWidget* new_row(int spacing = 6);
void pack(GtkWidget* box, GtkWidget* child, bool expand = false);

// Tight paddings on the controls of `window`, so that the fixed sizes of
// the windows hold their content under the usual themes.
void compact_style(GtkWidget* window);

// The state of a check box and the index chosen in a drop-down list.
inline bool is_active(GtkWidget* toggle) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}
inline int chosen_index(GtkWidget* combo) {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
}

} // namespace tempiro
