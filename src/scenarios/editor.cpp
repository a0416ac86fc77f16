/*
 * Runs the scenario editor on a plain EditorState, so each user action is a function that changes
 * the state and asks through dialogs where needed. The choices are composed into a step list, and
 * the choices used are kept in st.basis. Composing again from that basis and comparing shows
 * whether the user has retouched the steps; if so, a change of choice asks before the list is
 * replaced. Controls therefore run ahead of the basis until recompose accepts them or
 * revert_controls_to_basis puts them back. Confirming checks the entries and saves the steps with
 * the basis, not with the raw controls.
 */
#include "scenarios/editor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "knowledge/correction.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "seams/dialogs.h"
#include "seams/windows.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "timer/agitation.h"

namespace tempiro {

namespace {

constexpr const char* kBadStep = "Indiquez un nom et une durée valide (ex. 05:00, 30s, 2min).";
constexpr const char* kBadPrewash =
    "Durée du prémouillage invalide (ex. 01:00, 30s, 2min) : entre 1 s et 24 h.";

// The pre-wash entry, when the pre-wash is on, must be a step's duration;
// otherwise the user is told and the entry stays as typed.
bool prewash_entry_ok(Dialogs& dialogs, const EditorState& st) {
    // With the pre-wash off the entry is not even parsed, so a bad text left there blocks nothing.
    if (!st.prewash || plausible_step_duration(parse_duration(st.prewash_text, 1))) return true;
    warn(dialogs, "Prémouillage", kBadPrewash);
    return false;
}

std::string selected_sequence_text(const EditorState& st) {
    const auto& items = st.sequences.items;
    // Index 0 gives an empty text here, while selected_sequence_id accepts it and returns that
    // item's id.
    if (st.sequences.selected < 1 || st.sequences.selected >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<size_t>(st.sequences.selected)].second;
}

// Shows a plan in the agitation choice: its preset, else "Personnalisée..."
// with the plan kept as the custom agitation.
void show_plan(EditorState& st, const AgitationPlan& plan) {
    // When a preset matches, custom_agitation is left alone, so the last custom plan is still
    // there to come back to.
    st.agitation_choice = preset_choice_for(plan);
    if (st.agitation_choice == kCustomPreset) st.custom_agitation = plan;
}

// A row past the end counts as no selection, so a caller may index st.steps with step_row once
// this is true.
bool step_selected(const EditorState& st) {
    return st.step_row >= 0 && st.step_row < static_cast<int>(st.steps.size());
}

// The "Étape :" and "Durée mm:ss :" entries as a step, or nothing after the
// warning titled `title`.
std::optional<StepDef> entered_step(Dialogs& dialogs, const EditorState& st,
                                    std::string_view title) {
    const std::string name = trim(st.step_name);
    const std::int64_t seconds = parse_duration(st.step_duration, 1);
    if (name.empty() || !plausible_step_duration(seconds)) {
        warn(dialogs, title, kBadStep);
        return std::nullopt;
    }
    // The kind is a plain KindOther and no bath is set. That suits an added step;
    // editor_modify_step copies just the label, duration and agitation out of it.
    return StepDef{name, static_cast<int>(seconds), KindOther, current_choice_plan(st)};
}

// Baths are left out of the comparison on purpose of the result: giving a step a bottle does not
// make the list hand-edited, and recompose carries baths over by itself.
bool same_list(const std::vector<StepDef>& a, const std::vector<StepDef>& b) {
    // The size test comes first because the loop indexes both lists with the same i.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Label != b[i].Label || a[i].DurationSec != b[i].DurationSec ||
            a[i].Kind != b[i].Kind || !(a[i].Agit == b[i].Agit))
            return false;
    }
    return true;
}

} // namespace

EditorEnabling editor_enabling(const EditorState& st) {
    return EditorEnabling{!st.process, !st.process, st.process};
}

// The trim matters when the dilution is empty: developer "X" gives "Révélateur X" without a
// trailing space. The label is also what recompose matches baths on.
std::string developer_step_label(const DevTimeLine& line) {
    return trim("Révélateur " + line.developer + " " + line.dilution);
}

// The ISO part is dropped together with its dash when the line has none, so the name has either
// three or four parts.
std::string line_scenario_name(const DevTimeLine& line) {
    std::string name = line.film + " - " + trim(line.developer + " " + line.dilution);
    if (!line.iso.empty()) name += " - " + line.iso;
    return name + " - " + format_temperature_ui(line.temperature_c) + " °C";
}

// The order of the blocks is the order of the process: pre-wash, developer, then the steps of the
// sequence. Each block is optional, and with none of them the list is empty.
std::vector<StepDef> compose_steps(Db& db, bool prewash, std::int64_t prewash_sec,
                                   const DevTimeLine* line, const AgitationPlan& dev_agitation,
                                   std::int64_t sequence_id) {
    std::vector<StepDef> steps;
    if (prewash) {
        // An unreadable entry arrives as -1 and, like an implausible duration, becomes 60 seconds,
        // so the list can be composed while the entry is still wrong.
        const int seconds =
            plausible_step_duration(prewash_sec) ? static_cast<int>(prewash_sec) : 60;
        steps.push_back({"Prémouillage", seconds, KindPrewash, AgitationPlan{}});
    }
    if (line) {
        // The stored duration is 64-bit and the step's is an int. Clamping before the cast keeps
        // it in range: 0 becomes 1, and anything above INT_MAX becomes INT_MAX.
        const int seconds =
            static_cast<int>(std::clamp<std::int64_t>(line->duration_sec, 1, INT_MAX));
        steps.push_back({developer_step_label(*line), seconds, KindDeveloper, dev_agitation});
    }
    if (sequence_id >= 1)
        for (auto& s : read_sequence_steps(db, sequence_id))
            steps.push_back(std::move(s));
    return steps;
}

Composition compose(Db& db, bool prewash, std::int64_t prewash_sec, std::int64_t line_id,
                    std::int64_t sequence_id) {
    Composition c;
    // The line stays empty both for an id below 1 and for an id that load_line does not find;
    // either way no developer step is composed.
    if (line_id >= 1) c.line = load_line(db, line_id);
    c.steps = compose_steps(db, prewash, prewash_sec, c.line ? &*c.line : nullptr,
                            read_default_dev_agitation(db), sequence_id);
    return c;
}

std::int64_t selected_developer_id(const EditorState& st) {
    return chosen_developer_id(st.lines);
}

// An index outside the items gives 0, which compose_steps takes as no sequence.
std::int64_t selected_sequence_id(const EditorState& st) {
    const auto& items = st.sequences.items;
    if (st.sequences.selected < 0 || st.sequences.selected >= static_cast<int>(items.size()))
        return 0;
    return items[static_cast<size_t>(st.sequences.selected)].first;
}

// Both tests are needed: recompose and open_editor_state keep the id even when the line could not
// be loaded, and then only basis_line_found tells.
bool has_basis_line(const EditorState& st) {
    return st.basis.line_id >= 1 && st.basis_line_found;
}

// Goes by what was asked for, requested_id, whereas editing_id is set once the record has been
// read and is what the save uses.
std::string editor_title(const EditorState& st) {
    return st.requested_id >= 1 ? "Modifier le scénario" : "Nouveau scénario";
}

std::string editor_confirm_label(const EditorState& st) {
    return st.requested_id >= 1 ? "Enregistrer" : "Créer et charger";
}

std::string editor_hint(const EditorState& st) {
    if (!st.lines.developers.empty())
        return "Choisissez un révélateur, puis une ligne film / dilution. Si vous modifiez la "
               "séquence à la main puis changez ces choix, un avertissement vous proposera de "
               "l'enregistrer comme suite.";
    return "Aucun temps de développement en base : cliquez sur « Importer un CSV... » ou « Gérer "
           "les temps... ».";
}

std::string editor_total_text(const EditorState& st) {
    // Summed in 64 bits, so long int durations cannot overflow the total. Steps of 60, 600 and 300
    // seconds give 960.
    std::int64_t total = 0;
    for (const auto& s : st.steps)
        total += s.DurationSec;
    return "Durée totale : " + format_duration(total);
}

std::vector<StepRow> editor_step_rows(const EditorState& st) {
    std::vector<StepRow> rows;
    rows.reserve(st.steps.size());
    for (const auto& s : st.steps)
        rows.push_back({s.Label, format_duration(s.DurationSec), agitation_summary(s.Agit)});
    return rows;
}

// Both the custom entry and -1 (nothing chosen) fall through to custom_agitation, so a step can be
// added before any agitation is picked.
AgitationPlan current_choice_plan(const EditorState& st) {
    if (st.agitation_choice >= 0 && st.agitation_choice < kPresetCount)
        return preset_plan(st.agitation_choice);
    return st.custom_agitation;
}

std::string editor_agitation_summary(const EditorState& st) {
    return agitation_summary(current_choice_plan(st));
}

// Follows the choices until the user types a name. If the last suggestion was "A" and the field
// still reads "A", the new suggestion replaces it; if it reads "B", it stays. A blank field is
// filled again.
void suggest_name(EditorState& st) {
    std::string suggestion;
    if (st.process) {
        if (st.basis.sequence.id >= 1) suggestion = st.basis.sequence.name;
    } else if (st.basis_line_found) {
        suggestion = line_scenario_name(st.basis_line);
    }
    const std::string typed = trim(st.name);
    // With no line or sequence the suggestion is empty, and this then clears a name that was
    // itself a suggestion.
    if (typed.empty() || typed == st.last_suggested) st.name = suggestion;
    // Recorded even when the typed name was kept, so the next comparison is against the latest
    // suggestion.
    st.last_suggested = suggestion;
}

// Replaces the step list without asking, so callers settle hand edits first. It reads the
// pre-wash, sequence and developer from the controls; the line comes as an argument because the
// caller may want none, or one other than the selected row.
void recompose(Db& db, EditorState& st, std::int64_t line_id) {
    const std::int64_t sequence_id = selected_sequence_id(st);
    const std::int64_t prewash_sec = parse_duration(st.prewash_text, 1);
    Composition c = compose(db, st.prewash, prewash_sec, line_id, sequence_id);

    // From here the basis must mirror exactly what compose was given, otherwise is_hand_edited
    // would report edits the user did not make.
    st.basis.line_id = line_id;
    st.basis.developer_id = selected_developer_id(st);
    st.basis.sequence = {sequence_id, sequence_id >= 1 ? selected_sequence_text(st) : ""};
    st.basis.prewash = st.prewash;
    st.basis.prewash_text = st.prewash_text;
    st.basis.prewash_sec = prewash_sec;
    st.basis_line_found = c.line.has_value();
    st.basis_line = c.line ? *c.line : DevTimeLine{};

    // A bath chosen for a step stays with the step of the same label.
    std::vector<StepDef> old = std::move(st.steps);
    st.steps = std::move(c.steps);
    // A bath is taken from the old step once it is handed over. With two old steps labelled
    // "Lavage" holding baths A and B, the first new "Lavage" gets A and the second gets B, instead
    // of both getting A.
    for (StepDef& fresh : st.steps)
        for (StepDef& was : old)
            if (was.Bath.said() && was.Label == fresh.Label) {
                fresh.Bath = was.Bath;
                was.Bath = StepBath{};
                break;
            }
    // The old row number means nothing in the new list.
    st.step_row = -1;
    suggest_name(st);
}

// Composes from the basis, not the controls, since these already hold the new choice when this is
// asked. The database is read again, so a dev-time or sequence changed there also makes the lists
// differ; callers that open such windows ask beforehand.
bool is_hand_edited(Db& db, const EditorState& st) {
    const Composition fresh =
        compose(db, st.basis.prewash, st.basis.prewash_sec, st.basis.line_id, st.basis.sequence.id);
    return !same_list(fresh.steps, st.steps);
}

void revert_controls_to_basis(Db& db, EditorState& st) {
    // The developer is restored before the rows, because the rows listed are those of the chosen
    // developer.
    refill_line_developers(db, st.lines, st.basis.developer_id);
    refill_line_rows(db, st.lines, st.basis.line_id);
    // st.process is not part of the basis and is not touched here; editor_process_toggled restores
    // it itself.
    st.sequences = sequence_choice(db, st.basis.sequence.id);
    st.prewash = st.basis.prewash;
    st.prewash_text = st.basis.prewash_text;
}

// Does not change the steps itself: after a true result the caller recomposes or closes, and that
// is when they are lost.
bool hand_edit_warning(Db& db, Dialogs& dialogs, EditorState& st, std::string_view action_phrase) {
    if (!is_hand_edited(db, st)) return true;
    const Answer a = dialogs.message(
        "Séquence modifiée",
        "Vous avez modifié la séquence à la main (étapes ajoutées, modifiées ou supprimées).\nSi "
        "vous " +
            std::string(action_phrase) +
            ", ces modifications seront PERDUES.\n\nOui : enregistrer les étapes comme suite, "
            "puis continuer\nNon : continuer sans enregistrer (les étapes seront "
            "perdues)\nAnnuler : revenir en arrière",
        Buttons::YesNoCancel, Icon::Warning);
    if (a == Answer::No) return true;
    if (a == Answer::Yes) {
        // Offers the basis sequence, the one the steps came from, along with the one now selected
        // in the control, which may already differ.
        const SaveSequenceResult r =
            save_steps_as_sequence(db, dialogs, st.steps, st.basis.sequence,
                                   selected_sequence_id(st), SaveSequenceForm::HandEditWarning);
        if (r.saved) {
            // The new sequence joins the choice; the user's new choice stands.
            st.sequences = sequence_choice(db, r.select_id);
            return true;
        }
    }
    // Reached by Cancel and also by Yes when the sequence was not saved, so giving up the save
    // dialog loses no steps.
    revert_controls_to_basis(db, st);
    return false;
}

// A new scenario is composed from the choices. An existing one gets its saved steps as they are,
// and its controls and basis are rebuilt around them, so earlier retouches are kept and count as
// hand edits.
EditorState open_editor_state(Db& db, std::int64_t scenario_id) {
    EditorState st;
    st.requested_id = scenario_id;
    ScenarioRecord rec;
    const bool existing = scenario_id >= 1 && read_scenario(db, scenario_id, rec);

    if (!existing) {
        refill_line_developers(db, st.lines, 0);
        st.sequences = sequence_choice(db, -1);
        refill_line_rows(db, st.lines, 0);
        // Comes after the choosers are filled, since recompose reads the sequence and developer
        // from them.
        recompose(db, st, 0);
    } else {
        // Left at 0 in the other branch, so an unreadable scenario is not overwritten.
        st.editing_id = rec.id;
        st.steps = read_scenario_steps(db, rec.id);
        read_step_baths(db, rec.id, st.steps);
        st.tank_films = format_trimmed(rec.tank_films > 0 ? rec.tank_films : 1, 3);
        // A format missing from kFilmFormats leaves the index at 0, the first one.
        for (int i = 0; i < static_cast<int>(std::size(kFilmFormats)); ++i)
            if (rec.film_format == kFilmFormats[i]) st.film_format = i;
        st.name = rec.name;
        st.process = rec.proc_kind == ProcKind::Process;
        const std::int64_t developer = db.query_int(
            "SELECT COALESCE(developer_id, 0) FROM dev_times WHERE id = ?", {rec.dev_time_id});
        refill_line_developers(db, st.lines, developer);
        refill_line_rows(db, st.lines, rec.dev_time_id);
        st.sequences = sequence_choice(db, rec.sequence_id);
        // The pre-wash choice is deduced from the steps: a first KindPrewash step of 90 seconds
        // ticks the box and puts 90 seconds in the entry. Without one the box is off and the entry
        // shows 60 seconds.
        const auto prewash_step =
            std::find_if(st.steps.begin(), st.steps.end(),
                         [](const StepDef& s) { return s.Kind == KindPrewash; });
        st.prewash = prewash_step != st.steps.end();
        const int prewash_sec = st.prewash ? prewash_step->DurationSec : 60;
        st.prewash_text = format_duration(prewash_sec);
        if (rec.target_temp > 0) st.target_temp = format_temperature_ui(rec.target_temp);
        if (rec.temp_tol > 0) st.temp_tol = format_temperature_ui(rec.temp_tol);
        st.notes = rec.notes;

        // Set field by field instead of through recompose, which would replace the saved steps
        // with freshly composed ones.
        st.basis.developer_id = selected_developer_id(st);
        st.basis.line_id = rec.dev_time_id;
        const std::int64_t sequence_id = selected_sequence_id(st);
        st.basis.sequence = {sequence_id, sequence_id >= 1 ? selected_sequence_text(st) : ""};
        st.basis.prewash = st.prewash;
        st.basis.prewash_text = st.prewash_text;
        st.basis.prewash_sec = prewash_sec;
        // If the line no longer exists, its id stays in the basis but basis_line_found stays
        // false, and editor_confirm then asks for a line.
        if (rec.dev_time_id >= 1) {
            if (auto line = load_line(db, rec.dev_time_id)) {
                st.basis_line = *line;
                st.basis_line_found = true;
            }
        }
        if (!st.steps.empty()) editor_select_step(st, 0);
    }
    // Must follow the loading of the steps, whose bottles it adds to the choice. It also selects
    // the current step again: the selection just above ran while bath_ids was empty and could not
    // find the step's bath.
    refill_bath_items(db, st);
    st.tab = st.process ? 1 : 0;
    st.hint = editor_hint(st);
    return st;
}

void editor_process_toggled(Db& db, Dialogs& dialogs, EditorState& st, bool checked) {
    st.process = checked;
    if (!hand_edit_warning(db, dialogs, st, kPhraseNature)) {
        // The revert inside the warning does not cover this checkbox, so it is put back here.
        st.process = !checked;
        return;
    }
    st.tab = checked ? 1 : 0;
    if (checked) {
        // The pre-wash controls are disabled for a process, so the choice is cleared before
        // composing.
        st.prewash = false;
        recompose(db, st, 0);
    } else {
        recompose(db, st, chosen_line_id(st.lines));
    }
    suggest_name(st);
}

void editor_developer_chosen(Db& db, Dialogs& dialogs, EditorState& st, int index) {
    st.lines.developer_index = index;
    if (!hand_edit_warning(db, dialogs, st, kPhraseDeveloper)) return;
    // No row is selected after a change of developer, so the list loses its developer step until a
    // line is chosen.
    refill_line_rows(db, st.lines, 0);
    recompose(db, st, 0);
}

void editor_line_chosen(Db& db, Dialogs& dialogs, EditorState& st, int row) {
    if (row < 0 || row >= static_cast<int>(st.lines.rows.size())) return;
    st.lines.selected = row;
    const std::int64_t id = st.lines.rows[static_cast<size_t>(row)].id;
    // Choosing the current line again asks nothing and keeps any hand edits.
    if (id == st.basis.line_id) return;
    if (!hand_edit_warning(db, dialogs, st, kPhraseLine)) return;
    recompose(db, st, id);
}

// A bad duration does not stop the toggle, unlike in editor_prewash_duration_left, where the
// function returns and the list stays as it was.
void editor_prewash_toggled(Db& db, Dialogs& dialogs, EditorState& st, bool checked) {
    st.prewash = checked;
    prewash_entry_ok(dialogs, st); // told; the step takes the usual minute meanwhile
    if (!hand_edit_warning(db, dialogs, st, kPhraseChoice)) return;
    recompose(db, st, st.basis.line_id);
}

void editor_sequence_chosen(Db& db, Dialogs& dialogs, EditorState& st, int index) {
    st.sequences.selected = index;
    if (!hand_edit_warning(db, dialogs, st, kPhraseChoice)) return;
    recompose(db, st, st.basis.line_id);
}

void editor_prewash_duration_left(Db& db, Dialogs& dialogs, EditorState& st) {
    // Compares texts, not seconds, so leaving the field untouched neither asks nor recomposes.
    if (!st.prewash || st.prewash_text == st.basis.prewash_text) return;
    if (!prewash_entry_ok(dialogs, st)) return;
    if (!hand_edit_warning(db, dialogs, st, kPhrasePrewash)) return;
    recompose(db, st, st.basis.line_id);
}

bool editor_cancel(Db& db, Dialogs& dialogs, EditorState& st) {
    return hand_edit_warning(db, dialogs, st, kPhraseClose);
}

void editor_filter_changed(Db& db, EditorState& st, std::string_view text) {
    st.lines.film_filter = std::string(text);
    // The basis line is passed again so that filtering does not change the choice; the steps are
    // untouched.
    refill_line_rows(db, st.lines, st.basis.line_id);
}

void editor_import(const ScenarioDeps& deps, EditorState& st) {
    // Asked before the import, which may change the line itself. If its time goes from 600 to 660
    // seconds, an untouched list still holding 600 would afterwards look hand-edited.
    const bool hand_edited = is_hand_edited(deps.db, st);
    if (!deps.import_times_file()) return;
    refill_line_developers(deps.db, st.lines, st.basis.developer_id);
    refill_line_rows(deps.db, st.lines, st.basis.line_id);
    // An untouched list takes the imported values; a retouched one is kept as it stands.
    if (!hand_edited) recompose(deps.db, st, st.basis.line_id);
    st.hint = editor_hint(st);
}

void editor_manage_times(const ScenarioDeps& deps, EditorState& st) {
    // Read before the window opens, for the same reason as in editor_import.
    const bool hand_edited = is_hand_edited(deps.db, st);
    deps.windows.open_time_manager();
    refill_line_developers(deps.db, st.lines, st.basis.developer_id);
    // The basis line may have been deleted in the window. Clearing it keeps the refill and the
    // recomposition below from using a dead id.
    if (st.basis.line_id >= 1 && !load_line(deps.db, st.basis.line_id)) {
        st.basis.line_id = 0;
        st.basis_line_found = false;
        st.basis_line = DevTimeLine{};
    }
    refill_line_rows(deps.db, st.lines, st.basis.line_id);
    if (!hand_edited) recompose(deps.db, st, st.basis.line_id);
    // Needed for a hand-edited list, which skips recompose: the developer selected after the
    // refill may no longer be the earlier one.
    st.basis.developer_id = selected_developer_id(st);
    st.hint = editor_hint(st);
}

void editor_correct_time(const ScenarioDeps& deps, EditorState& st) {
    if (!has_basis_line(st)) {
        warn(deps.dialogs, "Corriger le temps",
             "Sélectionnez d'abord une ligne film / dilution dans la liste.");
        return;
    }
    const bool hand_edited = is_hand_edited(deps.db, st);
    const std::int64_t basis_line = st.basis.line_id;
    // The result selects the case: the same id means the line may have new values, another id of
    // at least 1 is a change of line and goes through the warning, and anything lower leaves the
    // editor as it was.
    const std::int64_t chosen = deps.windows.open_correction(basis_line);
    if (chosen == basis_line) {
        refill_line_rows(deps.db, st.lines, chosen);
        if (!hand_edited) recompose(deps.db, st, chosen);
    } else if (chosen >= 1) {
        if (!hand_edit_warning(deps.db, deps.dialogs, st, kPhraseLine)) return;
        refill_line_rows(deps.db, st.lines, chosen);
        recompose(deps.db, st, chosen);
    }
}

// Loads the step into the entries, overwriting what was typed there. An invalid row just clears
// the selection and leaves the entries, which can still serve to add a step.
void editor_select_step(EditorState& st, int row) {
    if (row < 0 || row >= static_cast<int>(st.steps.size())) {
        st.step_row = -1;
        return;
    }
    st.step_row = row;
    const StepDef& s = st.steps[static_cast<size_t>(row)];
    st.step_name = s.Label;
    st.step_duration = format_duration(s.DurationSec);
    show_plan(st, s.Agit);
    // Item 0, no bath, stands unless the loop finds the step's bottle by id or, for a one-shot,
    // the item marked -1.
    st.bath_choice = 0;
    for (size_t i = 0; i < st.bath_ids.size(); ++i)
        if ((s.Bath.bottle_id > 0 && st.bath_ids[i] == s.Bath.bottle_id) ||
            (s.Bath.bottle_id == 0 && s.Bath.one_shot && st.bath_ids[i] == -1))
            st.bath_choice = static_cast<int>(i);
    st.one_shot_ml = s.Bath.one_shot_ml > 0 ? format_trimmed(s.Bath.one_shot_ml, 1) : "";
}

void refill_bath_items(Db& db, EditorState& st) {
    // bath_ids and bath_items run in parallel: every item added to one must be added to the other
    // at the same index.
    st.bath_ids = {0, -1};
    st.bath_items = {"(aucun bain désigné)", "Usage unique (préparé pour ce film)"};
    for (const Bottle& b : read_bottles(db, false)) {
        st.bath_ids.push_back(b.id);
        const std::string what = trim(b.product + " " + b.dilution);
        st.bath_items.push_back(b.name + (what.empty() ? "" : " (" + what + ")"));
    }
    // A bottle poured away since stays the step's until another is chosen.
    for (const StepDef& s : st.steps) {
        const std::int64_t id = s.Bath.bottle_id;
        // Bottles already listed are skipped, so one used by two steps appears once.
        if (id <= 0 || std::find(st.bath_ids.begin(), st.bath_ids.end(), id) != st.bath_ids.end())
            continue;
        if (auto b = read_bottle(db, id)) {
            st.bath_ids.push_back(id);
            st.bath_items.push_back(b->name + " (jetée)");
        }
    }
    // Rebuilding can move a bottle to another index, so bath_choice is worked out again. This also
    // reloads the name and duration entries from the step.
    if (st.step_row >= 0) editor_select_step(st, st.step_row);
}

void editor_bath_chosen(EditorState& st, int index) {
    if (index < 0 || index >= static_cast<int>(st.bath_ids.size())) return;
    st.bath_choice = index;
    if (!step_selected(st)) return;
    StepBath& b = st.steps[static_cast<size_t>(st.step_row)].Bath;
    const std::int64_t id = st.bath_ids[static_cast<size_t>(index)];
    // The ids 0 and -1 are markers, not bottles. Item 1 has id -1 and gives bottle_id 0 with
    // one_shot true; item 0 gives 0 and false.
    b.bottle_id = id > 0 ? id : 0;
    b.one_shot = id == -1;
    // A volume belongs to a one-shot bath, so it goes when another bath is chosen.
    if (!b.one_shot) b.one_shot_ml = 0;
}

void editor_one_shot_volume(EditorState& st, std::string_view text) {
    st.one_shot_ml = std::string(text);
    if (!step_selected(st)) return;
    StepBath& b = st.steps[static_cast<size_t>(st.step_row)].Bath;
    const auto v = parse_loose_number(text);
    // The typed text is kept as it is, but the step gets 0 for an unreadable, infinite, zero or
    // negative number, or when its bath is not a one-shot.
    b.one_shot_ml = b.one_shot && v && std::isfinite(*v) && *v > 0 ? *v : 0;
}

std::string editor_bath_text(Db& db, const EditorState& st) {
    if (!step_selected(st)) return {};
    const StepBath& b = st.steps[static_cast<size_t>(st.step_row)].Bath;
    if (b.bottle_id > 0) {
        auto bottle = read_bottle(db, b.bottle_id);
        if (!bottle) return {};
        return format_trimmed_ui(bottle->films, 2) + " film(s) déjà traité(s)" +
               (bottle->retired_at > 0 ? " ; bouteille jetée : choisissez-en une autre" : "");
    }
    if (b.one_shot) return "Volume de bain préparé (mL), pour vérifier le minimum de stock";
    return {};
}

void editor_modify_step(Dialogs& dialogs, EditorState& st) {
    if (!step_selected(st)) {
        warn(dialogs, "Modifier", "Sélectionnez d'abord une étape dans la séquence.");
        return;
    }
    auto entered = entered_step(dialogs, st, "Modifier");
    if (!entered) return;
    // Kind and Bath are left as they were, so a renamed developer step is still the developer step
    // and keeps its bottle.
    StepDef& s = st.steps[static_cast<size_t>(st.step_row)];
    s.Label = entered->Label;
    s.DurationSec = entered->DurationSec;
    s.Agit = entered->Agit;
    // Shows the stored values again, with the duration in its standard form whatever way it was
    // typed.
    editor_select_step(st, st.step_row);
}

void editor_add_step(Dialogs& dialogs, EditorState& st) {
    auto entered = entered_step(dialogs, st, "Ajouter");
    if (!entered) return;
    // Inserted just after the selected step, or at the end without one: with row 1 of four steps
    // selected, the new step lands at row 2.
    const size_t at = step_selected(st) ? static_cast<size_t>(st.step_row) + 1 : st.steps.size();
    st.steps.insert(st.steps.begin() + static_cast<std::ptrdiff_t>(at), std::move(*entered));
    editor_select_step(st, static_cast<int>(at));
}

void editor_delete_step(EditorState& st) {
    if (!step_selected(st)) return;
    st.steps.erase(st.steps.begin() + st.step_row);
    // The same row now holds the following step. Deleting row 2 of three gives min(2, 1) = 1, the
    // new last step; deleting the sole step gives -1, no selection.
    editor_select_step(st, std::min(st.step_row, static_cast<int>(st.steps.size()) - 1));
}

void editor_choose_agitation(Windows& windows, EditorState& st, int index) {
    if (index == kCustomPreset) {
        editor_customize_agitation(windows, st);
        return;
    }
    if (index < 0 || index >= kPresetCount) return;
    const AgitationPlan plan = preset_plan(index);
    if (step_selected(st)) {
        st.steps[static_cast<size_t>(st.step_row)].Agit = plan;
        show_plan(st, plan);
    } else {
        // Without a step the preset also becomes the custom plan, so "Personnalisée..." opens on
        // it and a cancel there shows the same preset again.
        st.custom_agitation = plan;
        st.agitation_choice = index;
    }
}

void editor_customize_agitation(Windows& windows, EditorState& st) {
    const bool on_step = step_selected(st);
    const AgitationPlan plan =
        on_step ? st.steps[static_cast<size_t>(st.step_row)].Agit : st.custom_agitation;
    const std::optional<AgitationPlan> edited = windows.open_agitation(plan);
    if (edited) {
        if (on_step) st.steps[static_cast<size_t>(st.step_row)].Agit = *edited;
        st.custom_agitation = *edited;
    }
    // Runs after a cancel too, moving the choice from "Personnalisée..." back to the plan really
    // in force. An edited plan equal to a preset is shown as that preset.
    show_plan(st, on_step ? st.steps[static_cast<size_t>(st.step_row)].Agit : st.custom_agitation);
}

void editor_save_sequence(Db& db, Dialogs& dialogs, EditorState& st) {
    const SaveSequenceResult r =
        save_steps_as_sequence(db, dialogs, st.steps, st.basis.sequence, selected_sequence_id(st),
                               SaveSequenceForm::Button);
    if (r.saved) st.sequences = sequence_choice(db, r.select_id);
}

void editor_delete_sequence(const ScenarioDeps& deps, EditorState& st) {
    // The steps are not passed on, so the list keeps those that came from the deleted sequence.
    const DeleteSequenceResult r =
        delete_sequence(deps, selected_sequence_id(st), st.basis.sequence);
    if (r.deleted) st.sequences = sequence_choice(deps.db, r.select_id);
}

// Each failed check or cancelled question returns 0 before save_scenario is reached.
std::int64_t editor_confirm(const ScenarioDeps& deps, EditorState& st) {
    if (!st.process && !has_basis_line(st)) {
        warn(deps.dialogs, "Enregistrer",
             "Sélectionnez d'abord une ligne film / dilution dans la liste (ou cochez « Procédé "
             "»).");
        return 0;
    }
    const auto tank = parse_loose_number(st.tank_films);
    // The finiteness test is needed because NaN would pass both range comparisons.
    if (!tank || !std::isfinite(*tank) || *tank <= 0 || *tank > 100) {
        warn(deps.dialogs, "Enregistrer",
             "Films dans la cuve : indiquez un nombre de films (ex. 1 ou 2).");
        return 0;
    }
    // The clamp keeps the control's index inside kFilmFormats, even at -1.
    const std::string format =
        kFilmFormats[std::clamp(st.film_format, 0, static_cast<int>(std::size(kFilmFormats)) - 1)];
    // Asked once per format: the makers print no equivalent for it.
    if (!film_equivalent(deps.db, format)) {
        const auto answer = deps.dialogs.prompt(
            "Enregistrer",
            "Pour l'usure des bains, combien de films 135-36 compte un film « " + format +
                " » ?\n(La question n'est posée qu'une fois pour ce format.)",
            "1");
        if (!answer) return 0;
        const auto films = parse_loose_number(*answer);
        // The write comes last in the chain, so it runs for a number in range only, and a failed
        // write is refused like a bad entry. Once written, the answer remains even if the save
        // below does not succeed.
        if (!films || !std::isfinite(*films) || *films <= 0 || *films > 100 ||
            !write_film_equivalent(deps.db, format, *films)) {
            warn(deps.dialogs, "Enregistrer",
                 "Indiquez un nombre de films 135-36 (ex. 0,25 pour une plan-film 4x5).");
            return 0;
        }
    }
    ScenarioSaveRequest request;
    request.tank_films = *tank;
    request.film_format = format;
    request.editing_id = st.editing_id;
    request.name = st.name;
    request.process = st.process;
    request.steps = st.steps;
    // The line and sequence come from the basis, so the scenario refers to the choices its steps
    // were composed from, even if a control shows something else.
    request.basis_line_id = st.basis.line_id;
    request.basis_sequence = st.basis.sequence;
    request.target_temp = st.target_temp;
    request.temp_tol = st.temp_tol;
    request.notes = st.notes;
    request.stand_warning = stand_time_warning(st.steps);
    return save_scenario(deps, request);
}

} // namespace tempiro
