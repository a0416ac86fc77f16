/*
 * Builds the sortable list of dev-time lines and puts the state of the line chooser and of the
 * process entries into their widgets. The two chooser functions compare the new items with a copy
 * kept from the last call, so a refresh after each keystroke leaves an unchanged list alone.
 * Setting the widgets can raise their signals, so callers hold syncing true around these calls.
 */
#include "ui/scenarios/line_chooser_view.h"

namespace tempiro {

GtkWidget* new_line_list(const LineChooserLayout& l, GtkWidget** view) {
    const int* c = l.column_widths;
    GtkWidget* scroll = new_text_list(
        {{"Film", c[0]}, {"Dilution", c[1]}, {"ISO", c[2]}, {"Température", c[3]}, {"Temps", c[4]}},
        l.list_width, l.list_height, view);
    // One order per column, matched to the titles by position: sorted as text, ISO 400 would come
    // before 50.
    static constexpr CellOrder orders[] = {CellOrder::Text, CellOrder::Dilution, CellOrder::Number,
                                           CellOrder::Temperature, CellOrder::Duration};
    make_list_sortable(*view, orders, "lignes de temps");
    return scroll;
}

void render_choice(GtkWidget* combo, const std::vector<std::pair<std::int64_t, std::string>>& items,
                   std::vector<std::pair<std::int64_t, std::string>>& shown, int index) {
    if (items != shown) {
        std::vector<std::string> names;
        for (const auto& [id, name] : items)
            names.push_back(name);
        set_combo_items(combo, names);
        shown = items;
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index);
}

void render_line_chooser(LineChooserView& w, const LineChooser& c) {
    render_choice(w.developer, c.developers, w.shown_developers, c.developer_index);
    set_entry_text(w.filter, c.film_filter);
    // An empty first result equals the empty shown_rows, so rows_shown makes the first call fill
    // the list even then.
    if (!w.rows_shown || c.rows != w.shown_rows) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& r : c.rows)
            rows.push_back({r.film, r.dilution, r.iso, r.temperature, r.duration});
        set_list_rows(w.list, rows);
        w.shown_rows = c.rows;
        w.rows_shown = true;
    }
    select_list_row(w.list, c.selected);
}

void render_process_entries(ProcessEntriesView& w, const std::string& target,
                            const std::string& tolerance, const std::string& notes, bool enabled) {
    set_entry_text(w.target, target);
    set_entry_text(w.tolerance, tolerance);
    set_entry_text(w.notes, notes);
    for (GtkWidget* widget :
         {w.target, w.tolerance, w.notes, w.labels[0], w.labels[1], w.labels[2]})
        gtk_widget_set_sensitive(widget, enabled);
}

} // namespace tempiro
