#pragma once
// The pieces the scenario editor and the wizard show alike: the dev-time
// line chooser (developer choice, film filter, list of lines) and the
// process entries (target temperature, tolerance, notes). Each window lays
// them out its own way; building, signals and refreshes are shared here.
#include <gtk/gtk.h>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/dev_time_store.h"
#include "ui/scenarios/scenario_widgets.h"

namespace tempiro {

struct LineChooserView {
    GtkWidget* developer = nullptr; // the combo
    GtkWidget* filter = nullptr;    // the film filter entry
    GtkWidget* list = nullptr;      // the tree view
    GtkWidget* scroll = nullptr;    // the list's scrolled window, to pack
    // What is shown, so that a refresh only rebuilds what changed.
    std::vector<std::pair<std::int64_t, std::string>> shown_developers;
    std::vector<LineChooserRow> shown_rows;
    bool rows_shown = false;
};

struct LineChooserLayout {
    int developer_width = 0;
    int filter_width = 0;   // 0: as its row gives
    int column_widths[5]{}; // "Film", "Dilution", "ISO", "Température", "Temps"
    int list_width = 0;
    int list_height = 0;
};

// Shows an (id, name) choice: its items are replaced only when they differ
// from `shown` (so that the open list does not jump), then `index` chosen.
void render_choice(GtkWidget* combo, const std::vector<std::pair<std::int64_t, std::string>>& items,
                   std::vector<std::pair<std::int64_t, std::string>>& shown, int index);

GtkWidget* new_line_list(const LineChooserLayout& layout, GtkWidget** view);

// The three controls, each change running its action on the view (which
// then shows its state again). on_row runs when the selected row changes.
template <typename View>
void build_line_chooser(LineChooserView& w, const LineChooserLayout& layout, View& view,
                        std::type_identity_t<void (*)(View&)> on_developer,
                        std::type_identity_t<void (*)(View&)> on_filter,
                        std::type_identity_t<void (*)(View&)> on_row) {
    w.developer = new_combo(layout.developer_width);
    on_signal(w.developer, "changed", view, on_developer);
    w.filter = entry(layout.filter_width, view, on_filter);
    w.scroll = new_line_list(layout, &w.list);
    set_accessible_name(w.developer, "Révélateur");
    set_accessible_name(w.filter, "Filtre film");
    set_accessible_name(w.list, "Temps publiés");
    on_signal(gtk_tree_view_get_selection(GTK_TREE_VIEW(w.list)), "changed", view, on_row);
}

// Shows the chooser: the developers and rows are rebuilt only when they
// changed (every field of a row counts), the choice and selection always.
void render_line_chooser(LineChooserView& w, const LineChooser& chooser);

struct ProcessEntriesView {
    GtkWidget* labels[3] = {}; // of the target, the tolerance and the notes
    GtkWidget* target = nullptr;
    GtkWidget* tolerance = nullptr;
    GtkWidget* notes = nullptr;
};

// The labels and entries of a process: their texts are copied into the
// view's state (st.target_temp, st.temp_tol, st.notes) at every change.
// View::process_entries is the ProcessEntriesView being built.
template <typename View>
void build_process_entries(View& view, const char* const (&labels)[3], int target_width,
                           int tolerance_width) {
    ProcessEntriesView& w = view.process_entries;
    for (int i = 0; i < 3; ++i)
        w.labels[i] = new_label(labels[i]);
    w.target = entry(target_width, view,
                     [](View& v) { v.st.target_temp = entry_text(v.process_entries.target); });
    w.tolerance = entry(tolerance_width, view,
                        [](View& v) { v.st.temp_tol = entry_text(v.process_entries.tolerance); });
    w.notes = entry(0, view, [](View& v) { v.st.notes = entry_text(v.process_entries.notes); });
}

void render_process_entries(ProcessEntriesView& w, const std::string& target,
                            const std::string& tolerance, const std::string& notes, bool enabled);

} // namespace tempiro
