/*
 * Guides the user through five pages, from the kind of scenario to a summary, and returns what
 * came of it. The pages are children of one GtkStack, built at once and named by number; st.page
 * says which is visible. A control's handler copies its value into the WizardState or hands it to
 * a wizard_ function that works out what depends on it; on_signal then has render show the whole
 * state, hidden pages included. The navigation buttons go the same way, and wizard_close turns the
 * final state into the result.
 */
#include "ui/scenarios/wizard_window.h"

#include <cstdio>
#include <span>

#include "app/context.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/wizard.h"
#include "seams/windows.h"
#include "ui/gtk/dialog_fonts.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/style.h"
#include "ui/gtk/window_stack.h"
#include "ui/knowledge/proposal_plot_view.h"
#include "ui/scenarios/line_chooser_view.h"
#include "ui/scenarios/scenario_widgets.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

// The widgets of the five pages and, for the choices and lists refreshed by comparison, what they
// last showed. The signal handlers keep a reference to the view, so it must not move or end before
// the window closes.
struct WizardView : ScenarioView<WizardState> {
    GtkWidget *heading{}, *explanation{}, *stack{}, *previous{}, *next{};
    // Page 0.
    GtkWidget *black_white{}, *process{}, *expert{};
    // Page 1; no_lines holds the notice and its import button.
    LineChooserView chooser;
    GtkWidget *line_source{}, *no_lines{}, *no_lines_label{};
    // Page 2; basis, under the factors, says what the time rests on.
    GtkWidget *temperature{}, *dilution{}, *agitation{}, *push{}, *basis{}, *outside{};
    // In order: the time, the factors behind it, the warnings.
    GtkWidget* proposal[3] = {};
    ScenarioList shown_agitations;
    ProposalPlotView plot;
    // Page 3.
    GtkWidget *sequence{}, *sequence_steps{};
    ScenarioList shown_sequences;
    GtkWidget *prewash{}, *prewash_entry{}, *prewash_unit{};
    ProcessEntriesView process_entries;
    // Page 4.
    GtkWidget *name{}, *summary{}, *total{};
};

// set_list_rows takes rows of cells, so each line becomes a row of one cell: two lines give two
// rows.
std::vector<std::vector<std::string>> one_column(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : lines)
        rows.push_back({l});
    return rows;
}

// The page title, in the bold 16 font of the windows.
const std::string kBoldSpan = std::string("font=\"") + kDialogBoldFont + "\"";

// Refreshes all the pages, not just the visible one, so that a page is already right when the
// stack turns to it. It follows any action, so it goes by the state alone and not by what the
// action changed.
void render(WizardView& v) {
    WizardState& st = v.st;
    v.syncing = true;
    set_span_markup(v.heading, wizard_heading(st), kBoldSpan);
    set_label_text(v.explanation, wizard_explanation(st));
    gtk_stack_set_visible_child_name(GTK_STACK(v.stack), std::to_string(st.page).c_str());
    gtk_widget_set_sensitive(v.previous, st.page != 0);
    gtk_button_set_label(GTK_BUTTON(v.next), wizard_next_label(st).c_str());

    // The two radio buttons form a group, so setting one clears the other; the toggled signal this
    // raises is ignored while syncing.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(st.process_option ? v.process : v.black_white),
                                 TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.expert), st.new_expert);

    render_line_chooser(v.chooser, st.lines);
    gtk_widget_set_visible(v.no_lines, !st.has_lines);
    set_label_text(v.line_source, wizard_line_source(st));

    set_entry_text(v.temperature, st.temperature);
    set_entry_text(v.dilution, st.dilution);
    // The line's own sheet may bring its agitation first.
    render_choice(v.agitation, st.agitations, v.shown_agitations, st.agitation);
    // Its items are fixed when the page is built, so only the choice is set.
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.push), st.push);
    // Beyond the tables, the time and its reasons in the warning colour.
    const bool night = v.ctx->display.night_mode;
    const Rgb w = palette_for(night).warning;
    char colour[16];
    // The markup wants the colour as text: 255, 128, 0 gives "#ff8000", which with its final zero
    // takes 8 of the 16 bytes.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", w.r, w.g, w.b);
    const std::string warning = std::string("foreground=\"") + colour + "\"";
    // The time is bold in either case; a proposal outside the tables adds the warning colour to
    // it.
    set_span_markup(v.proposal[0], st.proposal_time,
                    st.proposal_outside.empty() ? "weight=\"bold\"" : "weight=\"bold\" " + warning);
    set_span_markup(v.outside, st.proposal_outside, warning);
    gtk_widget_set_visible(v.outside, !st.proposal_outside.empty());
    // With no base there is nothing to draw, so empty curves are passed whatever st.curves holds.
    show_proposal_plot(v.plot, st.has_base ? st.curves : ProposalCurves{}, night);
    set_label_text(v.proposal[1], st.proposal_factors);
    set_span_markup(v.basis, st.proposal_basis, "size=\"small\"");
    set_label_text(v.proposal[2], st.proposal_warnings);

    // A black-and-white scenario is offered fewer sequences than a process.
    render_choice(v.sequence, st.sequences, v.shown_sequences, st.sequence_index);
    set_list_rows(v.sequence_steps, one_column(st.sequence_lines));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.prewash), st.prewash);
    set_entry_text(v.prewash_entry, st.prewash_text);
    // Each kind of scenario uses only its own controls of the page.
    for (GtkWidget* w : {v.prewash, v.prewash_entry, v.prewash_unit})
        gtk_widget_set_sensitive(w, !st.process);
    render_process_entries(v.process_entries, st.target_temp, st.temp_tol, st.notes, st.process);

    set_entry_text(v.name, st.name);
    set_list_rows(v.summary, one_column(st.step_lines));
    set_label_text(v.total, st.total_text);
    v.syncing = false;
}

// Run by the "Suivant" button and by a double click on a line. When wizard_next returns false the
// window stays open, and the render that follows shows whichever page st.page now names.
void next(WizardView& v) {
    if (wizard_next(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st)) close_modal(v.window);
}

using Action = void (*)(WizardView&);

// Filled before the signal is connected, so the first items do not run the action. An empty list
// is for the combos that render_choice fills from the state.
GtkWidget* combo(const std::vector<std::string>& items, int width, WizardView& v, Action action) {
    GtkWidget* c = new_combo(width);
    set_combo_items(c, items);
    on_signal(c, "changed", v, action);
    return c;
}

std::vector<std::string> texts_of(std::span<const char* const> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

// A row of the conditions grid: its label, then its control at the
// control's own width.
void condition_row(GtkWidget* grid, int row, const char* label, GtkWidget* control) {
    gtk_grid_attach(GTK_GRID(grid), new_label(label), 0, row, 1, 1);
    // A grid cell stretches its child by default, which would draw the control as wide as the
    // whole column.
    gtk_widget_set_halign(control, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), control, 1, row, 1, 1);
    set_accessible_name(control, label);
}

GtkWidget* page_box() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    return box;
}

// The margin of 28 sets the text in below the radio button it explains; the wrap and the 70
// characters keep it from widening the page.
GtkWidget* indented(const char* text) {
    GtkWidget* l = new_label(text);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 70);
    gtk_widget_set_margin_start(l, 28);
    gtk_widget_set_margin_bottom(l, 10);
    return l;
}

GtkWidget* build_choice_page(WizardView& v) {
    GtkWidget* box = page_box();
    gtk_widget_set_margin_top(box, 10);
    v.black_white =
        gtk_radio_button_new_with_label(nullptr, "Noir et blanc : un révélateur et un film");
    pack(box, v.black_white);
    pack(box, indented("Vous choisissez le révélateur, le film et la température. Le temps est "
                       "calculé pour vous."));
    v.process = gtk_radio_button_new_with_label_from_widget(
        GTK_RADIO_BUTTON(v.black_white),
        "Un procédé complet : couleur (C-41, E-6, RA-4) ou bain unique");
    // Choosing either radio button toggles this one too, so a single handler follows both choices.
    on_signal(v.process, "toggled", v,
              [](WizardView& v) { v.st.process_option = is_active(v.process); });
    pack(box, v.process);
    pack(box, indented("Pas de révélateur à choisir : vous choisissez la suite d'étapes (bains, "
                       "rinçages) et la température cible."));
    v.expert =
        gtk_check_button_new_with_label("La touche N ouvre directement l'éditeur complet (W : cet "
                                        "assistant)");
    gtk_widget_set_margin_top(v.expert, 20);
    on_signal(v.expert, "toggled", v, [](WizardView& v) { v.st.new_expert = is_active(v.expert); });
    pack(box, v.expert);
    return box;
}

GtkWidget* build_line_page(WizardView& v) {
    GtkWidget* box = page_box();
    // The filter's 0 leaves its width to the row, where it is packed to expand. The columns add up
    // to 610 of the list's 628.
    const LineChooserLayout layout{220, 0, {250, 110, 70, 100, 80}, 628, 230};
    build_line_chooser(
        v.chooser, layout, v,
        [](WizardView& v) {
            wizard_choose_developer(v.ctx->sv.db, v.st, chosen_index(v.chooser.developer));
        },
        [](WizardView& v) {
            // Runs at each keystroke; render then rebuilds the list only if the filtered rows
            // differ from those shown.
            wizard_filter_changed(v.ctx->sv.db, v.st, entry_text(v.chooser.filter));
        },
        [](WizardView& v) {
            // Render selects st.lines.selected again after this, so a click not stored here would
            // be undone.
            v.st.lines.selected = selected_list_row(v.chooser.list);
            set_label_text(v.line_source, wizard_line_source(v.st));
        });
    GtkWidget* row = new_row();
    pack(row, new_label("Révélateur :"));
    pack(row, v.chooser.developer);
    pack(row, new_label("Film :"));
    pack(row, v.chooser.filter, true);
    pack(box, row);
    pack(box, v.chooser.scroll);
    v.line_source = new_label("");
    gtk_label_set_line_wrap(GTK_LABEL(v.line_source), TRUE);
    gtk_label_set_xalign(GTK_LABEL(v.line_source), 0.0f);
    gtk_label_set_max_width_chars(GTK_LABEL(v.line_source), 80);
    pack(box, v.line_source);
    on_row_activated(v.chooser.list, v, [](WizardView& v) {
        // A negative index means no row is chosen, and activation then does nothing; otherwise it
        // acts like a click on "Suivant".
        if (v.st.page == 1 && v.st.lines.selected >= 0) next(v);
    });
    v.no_lines = new_row();
    v.no_lines_label = new_label(kWizardNoLines);
    gtk_label_set_line_wrap(GTK_LABEL(v.no_lines_label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(v.no_lines_label), 60);
    pack(v.no_lines, v.no_lines_label, true);
    // The render after the import hides the notice if st.has_lines has become true.
    GtkWidget* import = button("Importer un CSV...", v, [](WizardView& v) {
        wizard_import_times(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st);
    });
    pack(v.no_lines, import);
    // Shown by render only when no line exists; its children are shown
    // here, since show_all does not reach them.
    gtk_widget_show(v.no_lines_label);
    gtk_widget_show(import);
    gtk_widget_set_no_show_all(v.no_lines, TRUE);
    pack(box, v.no_lines);
    return box;
}

GtkWidget* build_conditions_page(WizardView& v) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 4);
    v.temperature = entry(80, v, [](WizardView& v) {
        // Stored first: wizard_conditions_changed is given only the database and the state, not
        // the entry.
        v.st.temperature = entry_text(v.temperature);
        wizard_conditions_changed(v.ctx->sv.db, v.st);
    });
    condition_row(grid, 0, "Température du bain (°C) :", v.temperature);

    v.dilution = entry(120, v, [](WizardView& v) {
        v.st.dilution = entry_text(v.dilution);
        wizard_conditions_changed(v.ctx->sv.db, v.st);
    });
    gtk_widget_set_tooltip_text(v.dilution,
                                "Stock, 1+1, 1+25, 1:50... Le temps est ajusté (temps "
                                "publié pour cette dilution s'il existe dans la table)");
    // condition_row names the box around this entry, so the entry needs a name of its own.
    set_accessible_name(v.dilution, "Dilution");
    GtkWidget* row = new_row();
    pack(row, v.dilution);
    pack(row, new_label("ex. 1+25"));
    condition_row(grid, 1, "Dilution :", row);

    // Starts empty: render_choice fills it from st.agitations, and refills it when they change.
    v.agitation = combo({}, 380, v, [](WizardView& v) {
        v.st.agitation = chosen_index(v.agitation);
        wizard_conditions_changed(v.ctx->sv.db, v.st);
    });
    condition_row(grid, 2, "Agitation :", v.agitation);

    v.push = combo(texts_of(labels_of(kWizardPushItems)), 260, v, [](WizardView& v) {
        v.st.push = chosen_index(v.push);
        wizard_conditions_changed(v.ctx->sv.db, v.st);
    });
    condition_row(grid, 3, "Poussée / retrait :", v.push);

    // The three labels share their wrap and width. The first is set off by 10 pixels above; the
    // third has the warning role and goes into the scrolling box further down, not straight into
    // the grid.
    for (int i = 0; i < 3; ++i) {
        v.proposal[i] = new_label("");
        gtk_label_set_line_wrap(GTK_LABEL(v.proposal[i]), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(v.proposal[i]), 70);
        gtk_widget_set_size_request(v.proposal[i], 600, -1);
        gtk_widget_set_margin_top(v.proposal[i], i == 0 ? 10 : 0);
        if (i == 2) use_text_role(v.proposal[i], TextRole::Warning);
    }
    // The grid rows are numbered by hand: 0 to 3 the conditions, 4 the time, 5 why it is outside
    // the tables, 6 the factors, 7 the plot, 8 the scrolling notes. A row put in between shifts
    // the numbers after it.
    gtk_grid_attach(GTK_GRID(grid), v.proposal[0], 0, 4, 2, 1);
    v.outside = new_label("");
    gtk_label_set_line_wrap(GTK_LABEL(v.outside), TRUE);
    gtk_label_set_xalign(GTK_LABEL(v.outside), 0.0f);
    gtk_widget_set_size_request(v.outside, 600, -1);
    // Visibility is left to render, which shows the label when it has a text; show_all would
    // otherwise bring it up empty.
    gtk_widget_set_no_show_all(v.outside, TRUE);
    gtk_grid_attach(GTK_GRID(grid), v.outside, 0, 5, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), v.proposal[1], 0, 6, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), new_proposal_plot(v.plot, 620, kWizardPlotHeight), 0, 7, 2, 1);
    v.basis = new_label("");
    gtk_label_set_line_wrap(GTK_LABEL(v.basis), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(v.basis), 90);
    gtk_widget_set_size_request(v.basis, 600, -1);
    // The basis and the warnings scroll in the room left, so that the page
    // keeps the window's fixed size however many lines they hold.
    GtkWidget* notes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(notes), v.basis, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(notes), v.proposal[2], FALSE, FALSE, 0);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // No sideways scrolling: the labels wrap to the width, and extra lines scroll vertically.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroller), notes);
    gtk_widget_set_size_request(scroller, 620, 100);
    // The 100 above is the least height; the scroller grows into what the other rows leave.
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_grid_attach(GTK_GRID(grid), scroller, 0, 8, 2, 1);
    return grid;
}

GtkWidget* build_sequence_page(WizardView& v) {
    GtkWidget* box = page_box();
    GtkWidget* row = new_row();
    pack(row, new_label("Suite (bain d'arrêt, fixateur, rinçage) :"));
    // Given no items and no width: render_choice supplies the sequences, and the row stretches the
    // combo.
    v.sequence = combo({}, 0, v, [](WizardView& v) {
        wizard_choose_sequence(v.ctx->sv.db, v.st, chosen_index(v.sequence));
    });
    pack(row, v.sequence, true);
    set_accessible_name(v.sequence, "Suite");
    pack(box, row);
    pack(box, new_text_list({{"", 0}}, 628, 130, &v.sequence_steps, false));
    set_accessible_name(v.sequence_steps, "Étapes de la suite");

    row = new_row();
    v.prewash = gtk_check_button_new_with_label("Prémouillage de");
    // The tick and the typed duration are separate fields of the state, so unticking does not lose
    // the text.
    on_signal(v.prewash, "toggled", v, [](WizardView& v) { v.st.prewash = is_active(v.prewash); });
    pack(row, v.prewash);
    v.prewash_entry =
        entry(70, v, [](WizardView& v) { v.st.prewash_text = entry_text(v.prewash_entry); });
    pack(row, v.prewash_entry);
    set_accessible_name(v.prewash_entry, "Durée du prémouillage");
    v.prewash_unit = new_label("(mm:ss)");
    pack(row, v.prewash_unit);
    pack(box, row);

    static const char* const kProcessLabels[3] = {"Température cible (°C) :", "± :", "Notes :"};
    // Creates and connects the labels and entries but places none of them, so it must come before
    // the rows below, which pack them.
    build_process_entries(v, kProcessLabels, 70, 60);
    ProcessEntriesView& p = v.process_entries;
    row = new_row();
    pack(row, p.labels[0]);
    pack(row, p.target);
    pack(row, p.labels[1]);
    pack(row, p.tolerance);
    pack(box, row);
    row = new_row();
    pack(row, p.labels[2]);
    pack(row, p.notes, true);
    pack(box, row);
    return box;
}

GtkWidget* build_summary_page(WizardView& v) {
    GtkWidget* box = page_box();
    GtkWidget* row = new_row();
    pack(row, new_label("Nom du scénario :"));
    v.name = entry(0, v, [](WizardView& v) { v.st.name = entry_text(v.name); });
    pack(row, v.name, true);
    set_accessible_name(v.name, "Nom du scénario");
    pack(box, row);
    pack(box, new_text_list({{"", 0}}, 628, 170, &v.summary, false));
    set_accessible_name(v.summary, "Étapes du scénario");
    v.total = new_label("");
    pack(box, v.total);
    // When wizard_save_then_edit returns false the wizard stays open on the same state, and the
    // user can go on from there.
    GtkWidget* edit = button("Enregistrer puis ouvrir l'éditeur complet", v, [](WizardView& v) {
        if (wizard_save_then_edit(ScenarioDeps(v.ctx->sv, v.ctx->places), v.st))
            close_modal(v.window);
    });
    gtk_widget_set_halign(edit, GTK_ALIGN_START);
    pack(box, edit);
    return box;
}

// The heading, the explanation and the bottom buttons are outside the stack, so the pages share
// them and render only changes their texts.
void build(WizardView& v) {
    GtkWidget* outer = window_box(v.window, 4, 10);
    v.heading = new_label("");
    pack(outer, v.heading);
    v.explanation = new_label("");
    // A long explanation wraps rather than widening the fixed window.
    gtk_label_set_line_wrap(GTK_LABEL(v.explanation), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(v.explanation), 80);
    // A single line of explanation stays at the top of its two-line room instead of being centred
    // in it.
    gtk_label_set_yalign(GTK_LABEL(v.explanation), 0.0f);
    // Room for two lines on every page, so that the pages do not move.
    gtk_widget_set_size_request(v.explanation, -1, 36);
    pack(outer, v.explanation);

    v.stack = gtk_stack_new();
    gtk_widget_set_size_request(v.stack, 640, kWizardPageHeight);
    gtk_widget_set_margin_top(v.stack, 6);
    // The names must be the decimal page numbers, since render looks the child up with
    // std::to_string(st.page).
    gtk_stack_add_named(GTK_STACK(v.stack), build_choice_page(v), "0");
    gtk_stack_add_named(GTK_STACK(v.stack), build_line_page(v), "1");
    gtk_stack_add_named(GTK_STACK(v.stack), build_conditions_page(v), "2");
    gtk_stack_add_named(GTK_STACK(v.stack), build_sequence_page(v), "3");
    gtk_stack_add_named(GTK_STACK(v.stack), build_summary_page(v), "4");
    pack(outer, v.stack, true);

    GtkWidget* row = new_row(6);
    // Closes without calling a wizard_ function, so wizard_close gets the state as the pages left
    // it.
    pack(row, button("Annuler", v, [](WizardView& v) { close_modal(v.window); }));
    pack(row, button("Outils", v, [](WizardView& v) { v.ctx->sv.windows.open_tools(false); }));
    GtkWidget* full = button("Éditeur complet", v, [](WizardView& v) {
        // Recorded in the state before closing, because the result is made from the state alone,
        // after the window has gone.
        wizard_full_editor(v.st);
        close_modal(v.window);
    });
    gtk_widget_set_tooltip_text(full, "Abandonner l'assistant et ouvrir la fenêtre complète de "
                                      "création de scénario");
    pack(row, full);
    // An empty label that expands pushes the two page buttons to the right.
    pack(row, gtk_label_new(""), true);
    // pack hands back the widget, kept so that render can grey this button and relabel the next
    // one.
    v.previous = pack(row, button("< Précédent", v, [](WizardView& v) { wizard_previous(v.st); }));
    v.next = pack(row, button("Suivant >", v, next));
    pack(outer, row);
}

} // namespace

WizardResult run_wizard_window(AppContext& ctx, GtkWindow* parent) {
    WizardView v;
    v.window = new_modal_window(kWizardWindow, parent);
    use_window_look(v.window, WindowLook::Scenario);
    // The context and the state must be in place before run_view: its first render reads the night
    // mode and the values of the pages.
    v.ctx = &ctx;
    v.st = open_wizard_state(ctx.sv.db);
    run_view(v, parent);
    return wizard_close(ctx.sv.db, v.st);
}

// Opened from another window, it is modal over that one.
WizardResult GtkWindows::open_wizard() {
    // Without a context no window opens, and the result is a default one.
    return ctx ? run_wizard_window(*ctx, window_stack().innermost()) : WizardResult{};
}

} // namespace tempiro
