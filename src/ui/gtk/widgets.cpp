/*
 * Builds the plain controls of the secondary windows and moves text between them and strings. The
 * builders return widgets not yet shown; adding one to a container hands it over, as the container
 * takes the floating reference it is born with. Readers return copies that outlive the widget,
 * while the writers for entries, labels and text views read first and skip an equal text. The form
 * helpers run these over lists of widget and string pairs.
 */
#include "ui/gtk/widgets.h"

#include <algorithm>

#include "ui/gtk/refs.h"

namespace tempiro {

GtkWidget* wrapping_label(const std::string& text) {
    GtkWidget* l = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(l), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    // A word longer than the line is broken between characters, so it cannot force the label
    // wider.
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    // Without a width in characters a wrapping label asks for very little
    // and lets its parent decide; the windows are of fixed size.
    gtk_label_set_max_width_chars(GTK_LABEL(l), 1);
    // Takes the spare width of the parent, since the label itself asks for almost none.
    gtk_widget_set_hexpand(l, TRUE);
    return l;
}

GtkWidget* form_entry(const std::string& text, int width_chars) {
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), text.c_str());
    gtk_entry_set_width_chars(GTK_ENTRY(e), width_chars);
    return e;
}

GtkWidget* form_combo(std::span<const char* const> items, int active) {
    GtkWidget* c = gtk_combo_box_text_new();
    for (const char* item : items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), item);
    // Comes after the items are in, as the index counts from 0 among them; -1 leaves nothing
    // chosen.
    gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
    return c;
}

GtkWidget* form_button(const char* text) {
    return gtk_button_new_with_label(text);
}

GtkWidget* form_frame(const char* title, GtkWidget* child) {
    GtkWidget* f = gtk_frame_new(title);
    // Set on the child, not the frame, so the gap lies inside the frame's line. The child must
    // therefore be a container itself.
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

void set_accessible_name(GtkWidget* widget, const std::string& name) {
    std::string text = name;
    // "Name: " becomes "Name"; a text of only spaces and colons ends up empty.
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    atk_object_set_name(gtk_widget_get_accessible(widget), text.c_str());
}

// Column 0 takes the label and column 1 a box, in which the control keeps its natural width
// instead of filling the cell. With a null label column 0 stays empty and the control gets no
// accessible name here.
GtkWidget* grid_row(GtkWidget* grid, int row, const char* label, GtkWidget* control,
                    GtkWidget* beside) {
    if (label) {
        gtk_grid_attach(GTK_GRID(grid), new_label(label), 0, row, 1, 1);
        set_accessible_name(control, label);
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(box), control, FALSE, FALSE, 0);
    if (beside) gtk_box_pack_start(GTK_BOX(box), beside, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(grid), box, 1, row, 1, 1);
    return control;
}

std::string entry_text(GtkWidget* entry) {
    const char* t = gtk_entry_get_text(GTK_ENTRY(entry));
    return t ? t : "";
}

void set_entry_text(GtkWidget* entry, const std::string& text) {
    if (entry_text(entry) != text) gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

// The comparison uses the text without markup: the same words keep a span set by set_span_markup,
// other words replace it with plain text.
void set_label_text(GtkWidget* label, const std::string& text) {
    const char* now = gtk_label_get_text(GTK_LABEL(label));
    if (!now || text != now) gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

int chosen_index(GtkWidget* combo) {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
}

bool is_active(GtkWidget* toggle) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)) != FALSE;
}

// The limit in characters is a ninth of the width, at least 4: 180 gives 20, 27 gives 3 and is
// raised to 4, and 0 takes 40.
GtkWidget* new_combo(int width) {
    GtkWidget* combo = gtk_combo_box_text_new();
    // Long items are cut on screen instead of widening the window.
    // The natural width of a choice is its longest item's: bound it too.
    const int chars = width > 0 ? std::max(4, width / 9) : 40;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* c = cells; c; c = c->next)
        g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 4, "max-width-chars",
                     chars, nullptr);
    // Only the list is ours to free; the cells belong to the combo.
    g_list_free(cells);
    if (width > 0) gtk_widget_set_size_request(combo, width, -1);
    return combo;
}

// Removing the old items drops the choice too, so chosen_index gives -1 until the caller selects
// again.
void set_combo_items(GtkWidget* combo, const std::vector<std::string>& items) {
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
    for (const auto& item : items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item.c_str());
}

void set_text_view(GtkWidget* view, const std::string& text) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    if (text_view_text(view) != text)
        gtk_text_buffer_set_text(buf, text.c_str(), static_cast<gint>(text.size()));
}

// Hidden text is left out (the FALSE). GTK returns a new string, which GStr frees once it is
// copied.
std::string text_view_text(GtkWidget* view) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buf, &a, &b);
    return GStr(gtk_text_buffer_get_text(buf, &a, &b, FALSE)).str();
}

GtkWidget* new_label(const char* text) {
    GtkWidget* l = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    return l;
}

GtkWidget* new_row(int spacing) {
    return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
}

GtkWidget* pack(GtkWidget* box, GtkWidget* child, bool expand) {
    gtk_box_pack_start(GTK_BOX(box), child, expand ? TRUE : FALSE, expand ? TRUE : FALSE, 0);
    return child;
}

// A window holds a single child, so this is called once per window and everything else goes into
// the box.
GtkWidget* window_box(GtkWidget* window, int spacing, int border) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_container_set_border_width(GTK_CONTAINER(box), border);
    gtk_container_add(GTK_CONTAINER(window), box);
    return box;
}

void read_entries(std::span<const EntryField> fields) {
    for (const auto& [entry, text] : fields)
        *text = entry_text(entry);
}

void read_entries(std::initializer_list<EntryField> fields) {
    read_entries(std::span(fields.begin(), fields.size()));
}

// Writing a differing entry emits "changed" at once, before the later entries are written. A
// handler that reads the whole form back at that moment would copy their old texts over the state
// still to be shown.
void show_entries(std::span<const EntryField> fields) {
    for (const auto& [entry, text] : fields)
        set_entry_text(entry, *text);
}

void show_entries(std::initializer_list<std::pair<GtkWidget*, const std::string*>> fields) {
    for (const auto& [entry, text] : fields)
        set_entry_text(entry, *text);
}

// Each connection owns its own copy of the handler, so values captured by copy are not shared
// between controls, and whatever is captured by reference must outlive them.
void on_changes(std::initializer_list<GtkWidget*> controls, const std::function<void()>& handler) {
    for (GtkWidget* c : controls)
        on_signal(c, "changed", handler);
}

GtkWidget* box_of(GtkOrientation orientation, int spacing,
                  std::initializer_list<GtkWidget*> children) {
    GtkWidget* box = gtk_box_new(orientation, spacing);
    for (GtkWidget* child : children)
        gtk_box_pack_start(GTK_BOX(box), child, FALSE, FALSE, 0);
    return box;
}

// Only the text is escaped ("a<b" becomes "a&lt;b"); the attributes go in as they stand and must
// be well-formed Pango ones, such as weight="bold".
void set_span_markup(GtkWidget* label, const std::string& text, const std::string& attributes) {
    const GStr escaped(g_markup_escape_text(text.c_str(), -1));
    const std::string markup = "<span " + attributes + ">" + escaped.str() + "</span>";
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
}

} // namespace tempiro
