/*
 * Edits a scenario in a modal window with two tabs, the film's development line and the sequence
 * of steps, and returns the number of the confirmed scenario or 0. An EditorState holds what is
 * being edited; the handlers put the user's input into it or pass it to the editor functions, and
 * render shows it again. Since writing to a widget raises the same signals as the user does, a
 * syncing flag marks the time spent in render. The lists keep a copy of what they last showed, so
 * that unchanged ones are not refilled.
 */
#include "ui/scenarios/editor_window.h"

#include <iterator>

#include "app/context.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/editor.h"
#include "scenarios/scenario_deps.h"
#include "seams/windows.h"
#include "storage/bottles.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/style.h"
#include "ui/gtk/window_stack.h"
#include "ui/scenarios/line_chooser_view.h"
#include "ui/scenarios/scenario_widgets.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

// Lives on the stack of run_editor_window; handlers and the idle call refer to it, so nothing may
// call them after that function returns.
struct EditorView : ScenarioView<EditorState> {
    // Stays 0 unless confirm receives a number of 1 or more.
    std::int64_t result = 0;
    // The pending check of the pre-wash duration, at most one at a time.
    SourceId prewash_idle;

    GtkWidget *process{}, *notebook{};
    // "Film"
    LineChooserView chooser;
    GtkWidget *import{}, *manage{}, *correct{}, *correct_text{};
    // "Suite"
    GtkWidget *prewash{}, *prewash_label{}, *prewash_entry{}, *sequence{}, *total{}, *steps{};
    GtkWidget *step_name{}, *step_duration{}, *agitation{}, *agitation_text{};
    GtkWidget *tank_films{}, *film_format{}, *bath{}, *one_shot{}, *bath_text{};
    // The bath choices last put in the list, compared with st.bath_items at each render.
    std::vector<std::string> shown_baths;
    ProcessEntriesView process_entries;
    // Bottom
    GtkWidget *name{}, *hint{};

    // What the lists and choices show, so that a refresh only rebuilds what changed.
    ScenarioList shown_sequences;
    std::vector<StepRow> shown_steps;
    // Tells "never filled" from "filled with no steps": shown_steps is empty in both cases, so
    // comparing rows alone would skip the first filling of an empty sequence.
    bool steps_shown = false;
};

// Shows the state again; the signals it raises are ignored.
void render(EditorView& v) {
    EditorState& st = v.st;
    v.syncing = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.process), st.process);
    const EditorEnabling e = editor_enabling(st);
    // The film tab's controls go grey together, as decided by editor_enabling; the pre-wash group
    // below has its own condition.
    for (GtkWidget* w : {v.chooser.developer, v.chooser.filter, v.import, v.manage,
                         v.chooser.scroll, v.correct, v.correct_text})
        gtk_widget_set_sensitive(w, e.film_controls);
    for (GtkWidget* w : {v.prewash, v.prewash_label, v.prewash_entry})
        gtk_widget_set_sensitive(w, e.prewash_controls);
    // Turns the page only when it differs from the state, so an ordinary refresh raises no
    // "switch-page".
    if (gtk_notebook_get_current_page(GTK_NOTEBOOK(v.notebook)) != st.tab)
        gtk_notebook_set_current_page(GTK_NOTEBOOK(v.notebook), st.tab);

    render_line_chooser(v.chooser, st.lines);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.prewash), st.prewash);
    set_entry_text(v.prewash_entry, st.prewash_text);
    // Takes the list last shown as well as the new one, to refill the choice only when they
    // differ.
    render_choice(v.sequence, st.sequences.items, v.shown_sequences, st.sequences.selected);
    set_label_text(v.total, editor_total_text(st));
    const std::vector<StepRow> step_rows = editor_step_rows(st);
    // One changed duration is enough to refill the whole list; identical rows leave it alone.
    if (!v.steps_shown || step_rows != v.shown_steps) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& r : step_rows)
            rows.push_back({r.label, r.duration, r.agitation});
        set_list_rows(v.steps, rows);
        v.shown_steps = step_rows;
        v.steps_shown = true;
    }
    // Done at each render, after any refilling, because the row number refers to the rows now in
    // the list.
    select_list_row(v.steps, st.step_row);
    set_entry_text(v.step_name, st.step_name);
    set_entry_text(v.step_duration, st.step_duration);
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.agitation), st.agitation_choice);
    set_label_text(v.agitation_text, editor_agitation_summary(st));
    set_entry_text(v.tank_films, st.tank_films);
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.film_format), st.film_format);
    if (st.bath_items != v.shown_baths) {
        set_combo_items(v.bath, st.bath_items);
        v.shown_baths = st.bath_items;
    }
    // With no step selected, -1 empties the choice without touching st.bath_choice, and the next
    // line greys it. The choice is set even when the items are unchanged, as another step may use
    // another bath.
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.bath), st.step_row >= 0 ? st.bath_choice : -1);
    gtk_widget_set_sensitive(v.bath, st.step_row >= 0);
    set_entry_text(v.one_shot, st.one_shot_ml);
    // The volume belongs to choice 1 of a selected step: step_row 2 with bath_choice 1 opens the
    // entry, while step_row -1 keeps it grey whatever the choice.
    gtk_widget_set_sensitive(v.one_shot, st.step_row >= 0 && st.bath_choice == 1);
    set_label_text(v.bath_text, editor_bath_text(v.ctx->sv.db, st));
    render_process_entries(v.process_entries, st.target_temp, st.temp_tol, st.notes,
                           e.process_entries);
    set_entry_text(v.name, st.name);
    set_label_text(v.hint, st.hint);
    v.syncing = false;
}

// A number below 1 means the scenario was not confirmed: the window stays open with the state as
// it is, and result keeps its 0.
void confirm(EditorView& v) {
    const std::int64_t id = editor_confirm(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    if (id >= 1) {
        v.result = id;
        close_modal(v.window);
    }
}

// The answer given to run_view when the window is asked to close: true lets it go. After a refusal
// the state is shown again, since the editing goes on.
bool try_cancel(EditorView& v) {
    if (editor_cancel(v.ctx->sv.db, v.ctx->sv.dialogs, v.st)) return true;
    render(v);
    return false;
}

// For the Annuler button: it asks the same question as try_cancel, but must close the window
// itself.
void cancel(EditorView& v) {
    if (editor_cancel(v.ctx->sv.db, v.ctx->sv.dialogs, v.st)) close_modal(v.window);
}

// The pre-wash duration is checked once the focus has settled elsewhere:
// a question asked from inside the focus change would fight the click
// that moved it.
gboolean on_prewash_focus_out(EditorView& v) {
    // Ignores a focus change caused by render, and a second one while a check is waiting, so the
    // user is not asked the same question twice.
    if (!v.syncing && !v.prewash_idle.pending())
        v.prewash_idle = SourceId::idle([&v] {
            // By now the focus has moved and the click is handled, so a question may open. The
            // check can alter the state, hence the render after it.
            editor_prewash_duration_left(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
            render(v);
        });
    // FALSE lets GTK go on with its own handling of the focus change, which the entry needs to
    // drop its cursor.
    return FALSE;
}

GtkWidget* build_film_tab(EditorView& v) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(box), 5);

    const LineChooserLayout layout{320, 240, {430, 140, 120, 130, 110}, 955, 300};
    // Makes the chooser's widgets, so it must come before the rows below, which only place them.
    // The three handlers are for the developer, the filter and the list, in that order.
    build_line_chooser(
        v.chooser, layout, v,
        [](EditorView& v) {
            editor_developer_chosen(v.ctx->sv.db, v.ctx->sv.dialogs, v.st,
                                    chosen_index(v.chooser.developer));
        },
        [](EditorView& v) {
            editor_filter_changed(v.ctx->sv.db, v.st, entry_text(v.chooser.filter));
        },
        [](EditorView& v) {
            const int row = selected_list_row(v.chooser.list);
            // The row is negative when the selection is empty, as can happen when the list is
            // refilled; the line already chosen must not be replaced then.
            if (row >= 0) editor_line_chosen(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, row);
        });

    GtkWidget* row = new_row();
    pack(row, new_label("Révélateur :"));
    pack(row, v.chooser.developer);
    pack(box, row);

    row = new_row();
    pack(row, new_label("Filtre film :"));
    pack(row, v.chooser.filter);
    v.import = button("Importer un CSV...", v, [](EditorView& v) {
        editor_import(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    });
    v.manage = button("Gérer les temps...", v, [](EditorView& v) {
        editor_manage_times(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    });
    pack(row, v.import);
    pack(row, v.manage);
    pack(box, row);
    pack(box, v.chooser.scroll);

    row = new_row(10);
    v.correct = button("Corriger le temps...", v, [](EditorView& v) {
        editor_correct_time(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    });
    pack(row, v.correct);
    v.correct_text =
        new_label("Adapter le temps choisi : température, dilution, agitation, poussée / retrait.");
    pack(row, v.correct_text);
    pack(box, row);
    return box;
}

// A choice packed on a row after its label, with a tooltip where one is
// given, and named for assistive tools.
GtkWidget* labelled_choice(GtkWidget* row, const char* label, int width, const char* name,
                           const char* tooltip = nullptr) {
    pack(row, new_label(label));
    GtkWidget* choice = new_combo(width);
    if (tooltip) gtk_widget_set_tooltip_text(choice, tooltip);
    set_accessible_name(choice, name);
    // Returns the choice still empty and unconnected: the caller fills it and connects its
    // handler.
    return pack(row, choice);
}

GtkWidget* build_sequence_tab(EditorView& v) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_container_set_border_width(GTK_CONTAINER(box), 5);

    GtkWidget* row = new_row();
    v.prewash = gtk_check_button_new_with_label("Prémouillage");
    on_signal(v.prewash, "toggled", v, [](EditorView& v) {
        editor_prewash_toggled(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, is_active(v.prewash));
    });
    pack(row, v.prewash);
    v.prewash_label = new_label("Durée :");
    pack(row, v.prewash_label);
    // Typing only stores the text, half-finished or not; the duration is checked when the entry
    // loses the focus.
    v.prewash_entry =
        entry(70, v, [](EditorView& v) { v.st.prewash_text = entry_text(v.prewash_entry); });
    // Connected with its full signature because this signal carries an event and expects an
    // answer, unlike the plain ones.
    on_signal<gboolean(GtkWidget*, GdkEvent*)>(
        v.prewash_entry, "focus-out-event",
        [&v](GtkWidget*, GdkEvent*) { return on_prewash_focus_out(v); });
    pack(row, v.prewash_entry);
    set_accessible_name(v.prewash_entry, "Durée du prémouillage");
    pack(row, gtk_label_new(""), true);
    // What goes in the tank, which the bottles count.
    pack(row, new_label("Films dans la cuve :"));
    v.tank_films = entry(50, v, [](EditorView& v) { v.st.tank_films = entry_text(v.tank_films); });
    set_accessible_name(v.tank_films, "Films dans la cuve");
    pack(row, v.tank_films);
    v.film_format = labelled_choice(row, "Format :", 150, "Format");
    // Filled before its handler is connected, so that filling cannot write a format into the
    // state.
    set_combo_items(v.film_format,
                    std::vector<std::string>(std::begin(kFilmFormats), std::end(kFilmFormats)));
    // No choice (-1) is kept as 0, the first format.
    on_signal(v.film_format, "changed", v,
              [](EditorView& v) { v.st.film_format = std::max(0, chosen_index(v.film_format)); });
    pack(box, row);

    row = new_row();
    v.sequence = labelled_choice(row, "Suite :", 560, "Suite",
                                 "Une suite choisie dans la liste est RÉFÉRENCÉE : la "
                                 "modifier la modifie dans tous les scénarios qui "
                                 "l'utilisent");
    // The position alone is passed on, so the items shown must be in the order of
    // st.sequences.items; render fills them from there.
    on_signal(v.sequence, "changed", v, [](EditorView& v) {
        editor_sequence_chosen(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, chosen_index(v.sequence));
    });
    pack(row, button("Enregistrer la suite...", v, [](EditorView& v) {
             editor_save_sequence(v.ctx->sv.db, v.ctx->sv.dialogs, v.st);
         }));
    pack(row, button("Supprimer", v, [](EditorView& v) {
             editor_delete_sequence(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
         }));
    pack(box, row);

    row = new_row();
    pack(row, new_label("Séquence du scénario (modifiable) :"), true);
    v.total = gtk_label_new("");
    pack(row, v.total);
    pack(box, row);

    GtkWidget* scroll =
        new_text_list({{"Étape", 480}, {"Durée", 90}, {"Agitation", 370}}, 955, 150, &v.steps);
    // Unlike the film list, this passes on a negative row too, so editor_select_step has to cope
    // with an empty selection.
    on_signal(gtk_tree_view_get_selection(GTK_TREE_VIEW(v.steps)), "changed", v,
              [](EditorView& v) { editor_select_step(v.st, selected_list_row(v.steps)); });
    set_accessible_name(v.steps, "Séquence du scénario");
    pack(box, scroll);

    row = new_row();
    pack(row, new_label("Étape :"));
    // Typing here and in the duration changes only the two texts of the state. The steps
    // themselves are left to the buttons that follow, which read those texts from the state.
    v.step_name = entry(330, v, [](EditorView& v) { v.st.step_name = entry_text(v.step_name); });
    pack(row, v.step_name);
    set_accessible_name(v.step_name, "Étape");
    pack(row, new_label("Durée mm:ss :"));
    v.step_duration =
        entry(80, v, [](EditorView& v) { v.st.step_duration = entry_text(v.step_duration); });
    pack(row, v.step_duration);
    set_accessible_name(v.step_duration, "Durée mm:ss");
    pack(row,
         button("Modifier", v, [](EditorView& v) { editor_modify_step(v.ctx->sv.dialogs, v.st); }));
    pack(row, button("Ajouter après", v,
                     [](EditorView& v) { editor_add_step(v.ctx->sv.dialogs, v.st); }));
    // Takes no dialogs, unlike the two buttons before it, so the step goes without a question.
    pack(row, button("Supprimer", v, [](EditorView& v) { editor_delete_step(v.st); }));
    pack(box, row);

    row = new_row();
    v.agitation = labelled_choice(row, "Agitation :", 360, "Agitation",
                                  "Consigne d'agitation de l'étape sélectionnée "
                                  "(burst, périodique, mi-parcours, continue)");
    std::vector<std::string> presets;
    // The bound is included: the custom preset is the last item, and position i in the list is
    // preset i. Were kCustomPreset 5, the list would have six items, 0 to 5.
    for (int i = 0; i <= kCustomPreset; ++i)
        presets.push_back(preset_text(i));
    set_combo_items(v.agitation, presets);
    // Connected after the filling above. The windows are passed because the agitation window can
    // be opened through them.
    on_signal(v.agitation, "changed", v, [](EditorView& v) {
        editor_choose_agitation(v.ctx->sv.windows, v.st, chosen_index(v.agitation));
    });
    pack(row, button("Personnaliser...", v,
                     [](EditorView& v) { editor_customize_agitation(v.ctx->sv.windows, v.st); }));
    v.agitation_text = new_label("");
    // A long summary is cut with an ellipsis at the end instead of widening the window.
    gtk_label_set_ellipsize(GTK_LABEL(v.agitation_text), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(v.agitation_text), 30);
    pack(row, v.agitation_text, true);
    pack(box, row);

    row = new_row();
    v.bath = labelled_choice(row, "Bain :", 330, "Bain",
                             "La bouteille que l'étape sélectionnée utilise, ou un "
                             "bain à usage unique : les bouteilles comptent les films "
                             "et allongent le temps selon le fabricant");
    // The list is still empty here, as its items depend on the state; render fills it, with
    // syncing set.
    on_signal(v.bath, "changed", v,
              [](EditorView& v) { editor_bath_chosen(v.st, chosen_index(v.bath)); });
    pack(row, new_label("Volume préparé (mL) :"));
    v.one_shot =
        entry(70, v, [](EditorView& v) { editor_one_shot_volume(v.st, entry_text(v.one_shot)); });
    set_accessible_name(v.one_shot, "Volume préparé");
    pack(row, v.one_shot);
    v.bath_text = new_label("");
    gtk_label_set_ellipsize(GTK_LABEL(v.bath_text), PANGO_ELLIPSIZE_END);
    pack(row, v.bath_text, true);
    pack(box, row);

    row = new_row();
    static const char* const kProcessLabels[3] = {"Température cible :", "± °C :", "Notes :"};
    // Makes the labels and the three entries in v.process_entries; the lines below read them, so
    // this call comes first.
    build_process_entries(v, kProcessLabels, 60, 50);
    ProcessEntriesView& p = v.process_entries;
    gtk_widget_set_tooltip_text(p.notes, "Procédé : remarques libres (ex. indice d'exposition "
                                         "recommandé, fabricant du kit...)");
    for (int i = 0; i < 3; ++i) {
        pack(row, p.labels[i]);
        // The order matches kProcessLabels: target, tolerance, notes. Only the notes, at i == 2,
        // take the spare width.
        pack(row, i == 0 ? p.target : i == 1 ? p.tolerance : p.notes, i == 2);
    }
    pack(box, row);
    return box;
}

void build(EditorView& v) {
    GtkWidget* outer = window_box(v.window, 4, 5);

    GtkWidget* row = new_row();
    v.process = gtk_check_button_new_with_label(
        "Procédé : suite seule, sans révélateur (kit C-41, E-6, RA-4, bains Diafine, MZB...)");
    on_signal(v.process, "toggled", v, [](EditorView& v) {
        editor_process_toggled(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, is_active(v.process));
    });
    pack(row, v.process, true);
    pack(row, button("Outils", v, [](EditorView& v) { v.ctx->sv.windows.open_tools(false); }));
    pack(outer, row);

    v.notebook = gtk_notebook_new();
    gtk_widget_set_size_request(v.notebook, 970, 440);
    // The order of the pages gives st.tab its meaning: 0 is the film, 1 the sequence. Inserting a
    // page before them would shift both.
    gtk_notebook_append_page(GTK_NOTEBOOK(v.notebook), build_film_tab(v), gtk_label_new("Film"));
    gtk_notebook_append_page(GTK_NOTEBOOK(v.notebook), build_sequence_tab(v),
                             gtk_label_new("Suite"));
    // The tab the user opens is remembered, so that a refresh keeps it.
    on_signal<void(GtkNotebook*, GtkWidget*, guint)>(v.notebook, "switch-page",
                                                     [&v](GtkNotebook*, GtkWidget*, guint page) {
                                                         // Tests syncing itself, so that only a page turned
                                                         // by the user is noted. It is connected after the
                                                         // pages are added because GTK raises "switch-page"
                                                         // for the first one, which would overwrite the tab
                                                         // of the state.
                                                         if (!v.syncing)
                                                             v.st.tab = static_cast<int>(page);
                                                     });
    pack(outer, v.notebook);

    row = new_row();
    pack(row, new_label("Nom du scénario :"));
    v.name = entry(0, v, [](EditorView& v) { v.st.name = entry_text(v.name); });
    pack(row, v.name, true);
    set_accessible_name(v.name, "Nom du scénario");
    pack(outer, row);

    v.hint = new_label("");
    gtk_label_set_line_wrap(GTK_LABEL(v.hint), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(v.hint), 110);
    gtk_label_set_lines(GTK_LABEL(v.hint), 2);
    pack(outer, v.hint);

    row = new_row();
    GtkWidget* spacer = gtk_label_new("");
    pack(row, spacer, true);
    // The label is read once, while the window is built, so a later change of state does not alter
    // it.
    pack(row, button(editor_confirm_label(v.st).c_str(), v, confirm));
    pack(row, button("Annuler", v, cancel));
    pack(outer, row);
}

} // namespace

std::int64_t run_editor_window(AppContext& ctx, GtkWindow* parent, std::int64_t scenario_id) {
    EditorView v;
    v.ctx = &ctx;
    // The state is opened before the window because the title, and later the label of the
    // confirming button, are read from it.
    v.st = open_editor_state(ctx.sv.db, scenario_id);
    v.window = new_modal_window(editor_title(v.st).c_str(), parent, kEditorWidth, kEditorHeight);
    use_window_look(v.window, WindowLook::Scenario);
    // Closing the window by other means than its buttons goes through try_cancel, so unsaved work
    // gets the same question as with Annuler.
    run_view(v, parent, [&v] { return try_cancel(v); });
    // Closing can itself take the focus from the pre-wash entry and leave a check waiting; it
    // would run on a view that is gone.
    v.prewash_idle.cancel();
    return v.result;
}

// Opened from another window, it is modal over that one.
std::int64_t GtkWindows::open_editor(std::int64_t scenario_id) {
    // Without a context the answer is 0, the same as for a cancelled edit.
    return ctx ? run_editor_window(*ctx, window_stack().innermost(), scenario_id) : 0;
}

} // namespace tempiro
