#include "ui/admin/edit_row_dialog.h"

#include <algorithm>

#include "admin/row_editing.h"
#include "ui/admin/fixed_layout.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/style.h"
#include "ui/gtk/widgets.h"

namespace tempiro {

namespace {

struct EditDialog {
    GtkWidget* window = nullptr;
    std::vector<GtkWidget*> entries;
    std::vector<std::string> texts; // copied on OK, before the window goes
    bool ok = false;
};

constexpr int kLabelWidth = 215;

// A long "name  [type, PK, NOT NULL]" is drawn a little smaller rather than
// cut; only what is still too long after that is ellipsized. Measured once
// the label is realized, with the font it is drawn in.
void shrink_to_fit(GtkWidget* label) {
    const auto layout =
        adopt_ref(gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label))));
    int width = 0;
    pango_layout_get_pixel_size(layout.get(), &width, nullptr);
    if (width <= kLabelWidth - 8) return; // what the label itself needs around its text
    const double scale = std::max(0.75, static_cast<double>(kLabelWidth - 10) / width);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
}

} // namespace

bool run_edit_row_dialog(GtkWindow* parent, const std::string& title,
                         std::vector<AdminColumn>& columns, bool add) {
    const EditDialogLayout layout = edit_dialog_layout(columns.size());
    const int h = layout.field_area_height;
    EditDialog d;
    d.window = new_modal_window(title.c_str(), parent, layout.width, layout.height);
    use_window_look(d.window, WindowLook::Table);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(d.window), fixed);

    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    place(fixed, scroll, 10, 10, 560, h);
    GtkWidget* fields = gtk_fixed_new();
    gtk_widget_set_size_request(fields, 540, static_cast<int>(34 * columns.size() + 10));
    gtk_container_add(GTK_CONTAINER(scroll), fields);

    GtkWidget* first_editable = nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const AdminColumn& c = columns[i];
        const int y = 8 + 34 * static_cast<int>(i);
        const std::string text = edit_label(c);
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        fit_label(label);
        gtk_widget_set_tooltip_text(label, text.c_str()); // the whole label when it is cut
        place(fields, label, 8, y + 4, kLabelWidth, 22);
        on_signal(label, "realize", [label] { shrink_to_fit(label); });

        GtkWidget* entry = gtk_entry_new();
        // Line breaks stay in the text (the entry shows them as a mark).
        gtk_entry_set_text(GTK_ENTRY(entry), c.Value.c_str());
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        if (entry_read_only(c, add)) {
            gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
            gtk_widget_set_sensitive(entry, FALSE);
        } else if (!first_editable) {
            first_editable = entry;
        }
        place(fields, entry, 228, y, 290, 26);
        set_accessible_name(entry, c.Name);
        d.entries.push_back(entry);
    }

    GtkWidget* note = gtk_label_new(kEditNote);
    // A fixed container measures a wrapping label at its minimum width: give
    // it one a little under the 560 pixels it gets, so that it asks for its
    // two lines and no more.
    gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
    gtk_label_set_width_chars(GTK_LABEL(note), 70);
    gtk_label_set_max_width_chars(GTK_LABEL(note), 70);
    gtk_label_set_xalign(GTK_LABEL(note), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(note), 0.0f);
    place(fixed, note, 10, h + 18, 560, 40);

    GtkWidget* ok = gtk_button_new_with_label("OK");
    GtkWidget* cancel = gtk_button_new_with_label("Annuler");
    place(fixed, ok, 380, h + 66, 90, 30);
    place(fixed, cancel, 480, h + 66, 90, 30);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(GTK_WINDOW(d.window), ok);
    on_signal(ok, "clicked", [&d] {
        d.texts.clear();
        for (GtkWidget* e : d.entries)
            d.texts.emplace_back(gtk_entry_get_text(GTK_ENTRY(e)));
        d.ok = true;
        close_modal(d.window);
    });
    on_signal(cancel, "clicked", [&d] { close_modal(d.window); });
    if (first_editable) gtk_window_set_focus(GTK_WINDOW(d.window), first_editable);

    ModalWindow modal{d.window, parent, nullptr};
    run_modal_window(modal);
    if (!d.ok) return false;
    for (std::size_t i = 0; i < columns.size() && i < d.texts.size(); ++i)
        columns[i].Value = d.texts[i];
    return true;
}

} // namespace tempiro
