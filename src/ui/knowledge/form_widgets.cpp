/*
 * Builds the labels, entries, lists, frames and grid rows of the secondary windows, and reads and
 * writes their texts. The builders return plain GTK widgets that the caller places in a container,
 * which then owns them. on_signal ties a std::function to a signal: the function is moved to the
 * heap, called through run_handler, and deleted by free_handler when the connection goes.
 * run_handler stays silent while the window is being destroyed.
 */
#include "ui/knowledge/form_widgets.h"

#include "app/context.h"
#include "ui/dialogs_gtk.h"

namespace tempiro {

GtkWindow* innermost_window(AppContext& ctx, GtkWindow* fallback) {
    // The parent is known only to the GTK dialogs; with any other implementation the cast gives
    // null and the fallback is returned.
    auto* dialogs = dynamic_cast<GtkDialogs*>(&ctx.dialogs);
    return dialogs && dialogs->parent ? dialogs->parent : fallback;
}

GtkWidget* form_label(const char* text, float xalign) {
    GtkWidget* l = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(l), xalign);
    return l;
}

GtkWidget* wrapping_label(const std::string& text) {
    GtkWidget* l = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    // Breaks between words where it can, and inside a word too long for the line.
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    // Without a width in characters a wrapping label asks for very little
    // and lets its parent decide; the windows are of fixed size.
    gtk_label_set_max_width_chars(GTK_LABEL(l), 1);
    gtk_widget_set_hexpand(l, TRUE);
    return l;
}

GtkWidget* form_entry(const std::string& text, int width_chars) {
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), text.c_str());
    gtk_entry_set_width_chars(GTK_ENTRY(e), width_chars);
    return e;
}

// The items are copied into the list. An active of -1 leaves nothing chosen.
GtkWidget* form_combo(const char* const* items, int count, int active) {
    GtkWidget* c = gtk_combo_box_text_new();
    for (int i = 0; i < count; ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), items[i]);
    gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
    return c;
}

GtkWidget* form_button(const char* text) {
    return gtk_button_new_with_label(text);
}

GtkWidget* form_frame(const char* title, GtkWidget* child) {
    GtkWidget* f = gtk_frame_new(title);
    // The border is set on the child, which puts the space inside the frame's line. The child must
    // therefore be a container, such as a grid or a box.
    gtk_container_set_border_width(GTK_CONTAINER(child), 6);
    gtk_container_add(GTK_CONTAINER(f), child);
    return f;
}

GtkWidget* form_grid() {
    GtkWidget* g = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(g), 4);
    gtk_grid_set_column_spacing(GTK_GRID(g), 8);
    return g;
}

void compact_controls(GtkWidget* window) {
    // One provider serves the whole program: the first call loads it and adds it to the screen,
    // later calls only mark their window with the class.
    static GtkCssProvider* provider = nullptr;
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider,
            ".tempiro-compact entry { min-height: 24px; padding-top: 1px; padding-bottom: 1px; }"
            ".tempiro-compact button { min-height: 22px; padding-top: 2px; padding-bottom: 2px; }",
            -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // The rules are all written under this class, so windows without it keep their normal padding.
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "tempiro-compact");
}

void grid_row(GtkWidget* grid, int row, const char* label, GtkWidget* control, GtkWidget* beside) {
    // With no label the first column stays empty and the control still lines up with those of the
    // other rows.
    if (label) gtk_grid_attach(GTK_GRID(grid), form_label(label), 0, row, 1, 1);
    // The control and what stands beside it share one box, which keeps the grid at two columns.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(box), control, FALSE, FALSE, 0);
    if (beside) gtk_box_pack_start(GTK_BOX(box), beside, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(grid), box, 1, row, 1, 1);
}

std::string entry_text(GtkWidget* entry) {
    const char* t = gtk_entry_get_text(GTK_ENTRY(entry));
    return t ? t : "";
}

void set_entry_text(GtkWidget* entry, const std::string& text) {
    // An equal text is left alone, so no "changed" handler runs for it either.
    if (entry_text(entry) != text) gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

void set_label_text(GtkWidget* label, const std::string& text) {
    const char* now = gtk_label_get_text(GTK_LABEL(label));
    if (!now || text != now) gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

// Gives -1 when nothing is chosen.
int combo_active(GtkWidget* combo) {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
}

bool check_active(GtkWidget* check) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != FALSE;
}

namespace {

using Handler = std::function<void()>;

// The widget a signal's instance belongs to.
GtkWidget* owner_of(gpointer instance) {
    if (GTK_IS_WIDGET(instance)) return GTK_WIDGET(instance);
    // A tree selection is an object but not a widget; its tree view answers for it.
    if (GTK_IS_TREE_SELECTION(instance))
        return GTK_WIDGET(gtk_tree_selection_get_tree_view(GTK_TREE_SELECTION(instance)));
    // For any other object the handler runs without the destruction test.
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

// GObject calls this when the closure is finalized, after a disconnect or when the instance goes,
// so the handler needs no other owner.
void free_handler(gpointer data, GClosure*) {
    delete static_cast<Handler*>(data);
}

} // namespace

// What the handler captures by reference must live as long as the instance can emit the signal.
// The instance has to be a widget or a tree selection for the destruction test to apply.
void on_signal(gpointer instance, const char* signal, std::function<void()> handler) {
    g_signal_connect_data(instance, signal, G_CALLBACK(run_handler),
                          new Handler(std::move(handler)), free_handler,
                          static_cast<GConnectFlags>(0));
}

} // namespace tempiro
