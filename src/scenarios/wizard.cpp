/*
 * Takes the user through five pages to a new scenario, with all entries and derived values held in
 * one WizardState. wizard_next checks the current page, prepares the following one and only then
 * changes the page number; a process jumps from the first page to the steps. For a developer, the
 * chosen time line brings its related lines and a model, from which the time is recomputed when
 * the conditions change. The steps are first composed as a preview that stores nothing.
 * wizard_create asks the remaining questions, stores a corrected line if one is needed, recomposes
 * the steps from it and writes the scenario.
 */
#include "scenarios/wizard.h"
#include "base/ui_numbers.h"

#include <cmath>

#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "knowledge/coefficients.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/correction_dialog.h"
#include "scenarios/editor.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "scenarios/sequence_pool.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"
#include "timer/agitation.h"

namespace tempiro {

std::string wizard_reference_text(const AgitationReference& reference) {
    return "Comme la fiche (" + reference.text + ")";
}

namespace {

// The agitation entries: the sheet's own first when it prints one.
ScenarioList agitation_entries(const AgitationReference* reference) {
    // Entries pair a preset number with its text. The numbers count up from 1, so
    // kWizardAgitationTexts must stay in the order of the presets. A sheet matching preset 3 gives
    // 3, 1, 2, 3 and so on: the preset appears twice, and both entries mean the same agitation.
    ScenarioList out;
    if (reference && reference->has_plan)
        if (const int preset = matching_preset(reference->plan); preset >= 0)
            out.emplace_back(preset, wizard_reference_text(*reference));
    int preset = 1;
    for (const char* text : kWizardAgitationTexts)
        out.emplace_back(preset++, text);
    return out;
}

// The correction model's agitation choice of a preset: the five of the
// correction's agitation list as they are, a maker's own agitation as the reference.
std::int64_t agitation_choice_of(int preset) {
    return preset >= PresetManualMinute && preset <= PresetStand ? preset : AgitManual;
}

// The correction input knows only a coarse agitation choice, so the preset is passed beside it to
// give the full plan. A maker's own preset has been mapped to AgitManual by then and is compared
// too.
BasisConditions basis_conditions(const CorrectionInput& in, int preset) {
    BasisConditions c = basis_conditions_of(in);
    // A hand agitation is compared with the one the sheet's times assume.
    c.has_agitation = in.agitation_choice == AgitManual;
    c.agitation = preset_plan(preset);
    return c;
}

struct Page {
    const char* title;
    const char* explanation;
};
// Indexed by the page number, which starts at 0: the order here is the order of the cases in
// wizard_next and wizard_previous.
const Page kPages[] = {
    {"Que voulez-vous développer ?",
     "Choisissez le type de scénario. Vous pourrez revenir en arrière à tout moment."},
    {"Révélateur et film",
     "Choisissez le révélateur, puis la ligne qui correspond à votre film et à votre dilution."},
    {"Vos conditions", "Indiquez la température du bain, la dilution et la façon dont vous agitez "
                       ": le temps est ajusté pour vous."},
    {"Après le révélateur", "Choisissez le bain d'arrêt, le fixateur et le rinçage (une suite), et "
                            "un éventuel prémouillage."},
    {"Récapitulatif", "Vérifiez les étapes, donnez un nom au scénario, puis enregistrez."},
};
const Page kProcessSteps = {"Les étapes du procédé",
                            "Choisissez la suite d'étapes (bains, rinçages) et, si vous le "
                            "souhaitez, la température cible."};

// Page 3 has two wordings, chosen by the type of scenario. A number out of range shows the first
// page's texts instead of reading past the table.
const Page& page_of(const WizardState& st) {
    if (st.page == 3 && st.process) return kProcessSteps;
    return kPages[st.page >= 0 && st.page < kWizardPages ? st.page : 0];
}

// Changing the rows drops the chosen line and what was derived from it. Without has_base,
// wizard_conditions_changed does nothing, and the next line picked counts as new even if it is the
// same one.
void refill_lines(Db& db, WizardState& st) {
    refill_line_rows(db, st.lines, 0);
    st.has_base = false;
    st.base = DevTimeLine{};
    st.others.clear();
    st.family.clear();
    st.sources.clear();
    st.model.reset();
}

std::string same_text(std::string_view s) {
    return unicode_lower(trim(s));
}

// A line without a recorded source gets an empty LineSource, so callers need no test of their own.
LineSource base_source(const WizardState& st) {
    auto it = st.sources.find(st.base.id);
    return it == st.sources.end() ? LineSource{} : it->second;
}

void fill_summary(WizardState& st) {
    st.step_lines.clear();
    std::int64_t total = 0;
    for (const auto& s : st.steps) {
        st.step_lines.push_back(format_duration(s.DurationSec) + "   " + s.Label + "   [" +
                                agitation_summary(s.Agit) + "]");
        total += s.DurationSec;
    }
    st.total_text = "Durée totale : " + format_duration(total);
}

void warn_assistant(Dialogs& dialogs, const char* text) {
    warn(dialogs, "Assistant", text);
}

// A black-and-white developer is followed by stop, fixer and wash, never by
// a process that brings its own developer (a C-41 bath at 37.8 °C). The
// chosen sequence stays chosen while it is still offered.
void fill_sequences(Db& db, WizardState& st) {
    // Remembered by id, because the two lists differ and a position in one means nothing in the
    // other. If the sequence is no longer offered, index stays 0, the "none" entry. Going through
    // wizard_choose_sequence also refreshes the displayed steps.
    const std::int64_t chosen = wizard_sequence_id(st);
    st.sequences.clear();
    st.sequences.emplace_back(0, kWizardNoSequenceItem);
    for (auto& s : st.process ? list_sequences(db) : list_sequences_after_developer(db))
        st.sequences.push_back(std::move(s));
    int index = 0;
    for (size_t i = 0; i < st.sequences.size(); ++i)
        if (st.sequences[i].first == chosen) index = static_cast<int>(i);
    wizard_choose_sequence(db, st, index);
}

} // namespace

std::optional<double> wizard_bath(const WizardState& st) {
    return bath_entry(st.temperature);
}

namespace {

// The developers that have lines, and whether any line exists at all.
void fill_developers(Db& db, WizardState& st) {
    refill_line_developers(db, st.lines, 0);
    // Counted over the whole table, whatever developer or filter is set: page 1 uses it to tell
    // "nothing to choose from" from "nothing chosen", and offers an import only in the first case.
    st.has_lines = db.query_int("SELECT COUNT(*) FROM dev_times") > 0;
    refill_lines(db, st);
}

} // namespace

// The refill after an import also drops the line chosen before it, since the rows may have
// changed.
bool wizard_import_times(const ScenarioDeps& deps, WizardState& st) {
    if (!deps.import_times_file()) return false;
    fill_developers(deps.db, st);
    return true;
}

WizardState open_wizard_state(Db& db) {
    WizardState st;
    st.agitations = agitation_entries(nullptr);
    st.new_expert = read_setting(db, settings::new_expert);
    fill_developers(db, st);
    fill_sequences(db, st);
    return st;
}

std::string wizard_heading(const WizardState& st) {
    // The page is shown counted from 1, so page 2 reads as 3. A process goes from 1 straight to 4,
    // having skipped the two developer pages.
    return std::string(page_of(st).title) + "   (" + std::to_string(st.page + 1) + " / " +
           std::to_string(kWizardPages) + ")";
}

std::string wizard_explanation(const WizardState& st) {
    return page_of(st).explanation;
}

std::string wizard_next_label(const WizardState& st) {
    return st.page == 4 ? "Enregistrer" : "Suivant >";
}

void wizard_choose_developer(Db& db, WizardState& st, int index) {
    st.lines.developer_index = index;
    refill_lines(db, st);
}

void wizard_filter_changed(Db& db, WizardState& st, std::string_view text) {
    st.lines.film_filter = std::string(text);
    refill_lines(db, st);
    // Typed for another developer ("ddx", "xtol hp5", a film it has no line
    // of): the developer whose lines it finds best is chosen.
    if (!st.lines.rows.empty() || trim(text).empty()) return;
    const std::vector<DevTimeLine> found = list_lines(db, text);
    if (found.empty()) return;
    const std::int64_t developer =
        db.query_int("SELECT id FROM developers WHERE name = ?", {found.front().developer});
    refill_line_developers(db, st.lines, developer);
    refill_lines(db, st);
}

std::string wizard_line_source(const WizardState& st) {
    if (st.lines.selected < 0 || st.lines.selected >= static_cast<int>(st.lines.rows.size()))
        return {};
    return "Source : " + st.lines.rows[static_cast<size_t>(st.lines.selected)].source;
}

// Gives the preset, not the position in the list: the two differ as soon as the sheet's own entry
// stands first. With no valid selection it is the manual agitation each minute.
int wizard_preset_index(const WizardState& st) {
    if (st.agitation < 0 || st.agitation >= static_cast<int>(st.agitations.size()))
        return PresetManualMinute;
    return static_cast<int>(st.agitations[static_cast<size_t>(st.agitation)].first);
}

bool wizard_rotary(const WizardState& st) {
    return wizard_preset_index(st) == PresetContinuous;
}

std::int64_t wizard_stops(const WizardState& st) {
    return kWizardPushItems[entry_index(kWizardPushItems, st.push)].value;
}

// Gathers everything the correction needs from the entries and the base line. An unreadable bath
// or an empty dilution takes the line's own value so that a result always comes out; callers must
// therefore test wizard_bath themselves before trusting the time. Pre-wash and manual factor are
// fixed at neutral values, as the labels in wizard_resolve_line also assume.
CorrectionInput wizard_correction_input(Db& db, const WizardState& st) {
    CorrectionInput in;
    in.real_temp_c = wizard_bath(st).value_or(st.base.temperature_c);
    const std::string dilution = trim(st.dilution);
    in.real_dilution = dilution.empty() ? st.base.dilution : dilution;
    in.rotary = wizard_rotary(st);
    in.prewash = false;
    in.stops = wizard_stops(st);
    in.manual_factor = 1.0;
    in.agitation_choice = agitation_choice_of(wizard_preset_index(st));
    in.coefficients = load_coefficients(db, st.base.developer);
    fill_from_base_line(in, st.base, st.others);
    const LineSource source = base_source(st);
    const BasisConditions c = basis_conditions(in, wizard_preset_index(st));
    // The model kept in the state is used when there is one; otherwise the basis is worked out
    // from the same family of lines, sources and coefficients.
    in.published = st.model ? published_basis(st.base, source, *st.model, c)
                            : published_basis(st.base, st.family, st.sources, c,
                                              load_model_coefficients(db, st.base.developer));
    return in;
}

void wizard_conditions_changed(Db& db, WizardState& st) {
    if (!st.has_base) return;
    // Built once per chosen line and kept while the conditions change. It must exist before the
    // curves below, which dereference it; refill_lines and a new choice on page 1 reset it.
    if (!st.model)
        st.model = std::make_shared<const PublishedModel>(
            st.family, st.sources, load_model_coefficients(db, st.base.developer));
    const CorrectionInput in = wizard_correction_input(db, st);
    const CorrectionResult r = compute_correction(in);
    st.proposal_time = "Temps proposé : " + format_duration(r.time_sec) +
                       "   (table : " + format_duration(st.base.duration_sec) + " à " +
                       format_temperature_ui(st.base.temperature_c) + " °C)";
    st.proposal_outside = decimal_comma(r.outside);
    st.proposal_refused = r.refused;
    if (!r.outside.empty()) st.proposal_time += " — hors des tables";
    st.curves = proposal_curves(st.base, base_source(st), *st.model, in,
                                basis_conditions(in, wizard_preset_index(st)), r);
    st.proposal_factors =
        decimal_comma("Facteurs : température ×" + format_fixed(r.temperature_factor, 2) +
                      "  |  dilution ×" + format_fixed(r.dilution_factor, 2) + "  |  agitation ×" +
                      format_fixed(r.agitation_factor, 2) + "  |  poussée / retrait ×" +
                      format_fixed(r.push_pull_factor, 2));
    // The model writes its numbers as files do; the page shows them the
    // French way, as every other number.
    st.proposal_warnings = decimal_comma(r.warnings);
    st.proposal_basis = decimal_comma(r.basis);
    // A bath that is no bath would propose the published time as if it were.
    if (!wizard_bath(st)) {
        st.proposal_time = kWizardBadBath;
        st.proposal_outside.clear();
    }
}

// Returns 0 for "none" as well as for an index out of range. An id of 1 or more thus proves that
// sequence_index is valid, which wizard_next and wizard_create rely on when they read the name.
std::int64_t wizard_sequence_id(const WizardState& st) {
    if (st.sequence_index < 0 || st.sequence_index >= static_cast<int>(st.sequences.size()))
        return 0;
    return st.sequences[static_cast<size_t>(st.sequence_index)].first;
}

void wizard_choose_sequence(Db& db, WizardState& st, int index) {
    st.sequence_index = index;
    st.sequence_lines.clear();
    const std::int64_t id = wizard_sequence_id(st);
    if (id < 1) return;
    for (const auto& s : read_sequence_steps(db, id))
        st.sequence_lines.push_back(format_duration(s.DurationSec) + "   " + s.Label);
}

// The time line behind the developer step: the base line when nothing was changed, else a stored
// line with the same values, else a new one. With store false the new line is only returned, for
// the preview; with store true it is saved, and nullopt means that saving failed after its
// message.
std::optional<DevTimeLine> wizard_resolve_line(Db& db, Dialogs& dialogs, const WizardState& st,
                                               bool store) {
    const CorrectionInput in = wizard_correction_input(db, st);
    const CorrectionResult r = compute_correction(in);
    // The base line stands only if the computed time also equals its own, since a hand agitation
    // can change the time while all the other conditions match. Temperatures less than 0.001 °C
    // apart count as equal, and dilutions are compared without case or outer spaces.
    if (in.stops == 0 && !in.rotary && std::fabs(in.real_temp_c - in.ref_temp_c) < 0.001 &&
        same_text(in.real_dilution) == same_text(st.base.dilution) &&
        r.time_sec == st.base.duration_sec)
        return st.base;

    DevTimeLine derived;
    derived.developer = st.base.developer;
    derived.film = st.base.film;
    derived.dilution = derived_dilution_label(in.real_dilution, in.rotary, false, 1.0);
    derived.iso = derived_iso_label(st.base.iso, in.stops);
    derived.temperature_c = in.real_temp_c;
    derived.duration_sec = r.time_sec;
    // Looked up by temperature, film, developer, dilution and sensitivity labels, so that
    // repeating the same correction does not add the line again.
    const std::int64_t found = find_line_id(db, derived.temperature_c, derived.film,
                                            derived.developer, derived.dilution, derived.iso);
    if (found >= 1)
        if (auto stored = load_line(db, found)) return stored;
    if (!store) return derived;
    derived.id = save_line(db, 0, derived);
    if (derived.id < 1) {
        fail(dialogs, "Assistant", "La ligne de temps n'a pas pu être enregistrée.");
        return std::nullopt;
    }
    // The corrected time is the user's, computed from the base line's sheet.
    set_line_source(db, derived.id, user_source(load_line_source(db, st.base.id)));
    return derived;
}

// A process has no pre-wash and no developer step, only its sequence, so resolved may be null
// there. For a developer it supplies the time; a pre-wash typed as "2" lasts 120 s.
std::vector<StepDef> wizard_build_steps(Db& db, const WizardState& st,
                                        const DevTimeLine* resolved) {
    const std::int64_t sequence_id = wizard_sequence_id(st);
    if (st.process) return compose_steps(db, false, 0, nullptr, AgitationPlan{}, sequence_id);
    // Here a bare number is minutes, unlike in the editor.
    return compose_steps(db, st.prewash, parse_duration(st.prewash_text, 60), resolved,
                         preset_plan(wizard_preset_index(st)), sequence_id);
}

// True only once the scenario is saved and the window can close. False covers both a move to
// another page and a refusal, which leaves the page number as it was.
bool wizard_next(const ScenarioDeps& deps, WizardState& st) {
    switch (st.page) {
    case 0:
        // The option takes effect only here. The sequences are refilled right after, because what
        // is offered depends on st.process.
        st.process = st.process_option;
        fill_sequences(deps.db, st);
        st.page = st.process ? 3 : 1;
        return false;
    case 1: {
        // The page stays the same whether or not the import took place: a line still has to be
        // chosen from the new rows.
        if (!st.has_lines) {
            if (ask_yes_no(deps.dialogs, "Assistant",
                           std::string(kWizardNoLines) +
                               "\n\nImporter un fichier CSV de temps maintenant ?"))
                wizard_import_times(deps, st);
            return false;
        }
        const std::int64_t chosen = chosen_line_id(st.lines);
        auto line = chosen >= 1 ? load_line(deps.db, chosen) : std::nullopt;
        if (!line) {
            warn_assistant(deps.dialogs,
                           "Choisissez une ligne dans la liste (film, dilution, température).");
            return false;
        }
        // Must be read before st.base is replaced. Going back and choosing the same line again
        // keeps the agitation picked for it, while temperature and dilution return to the line's
        // values.
        const bool same_line = st.has_base && st.base.id == line->id;
        st.base = *line;
        st.has_base = true;
        st.temperature = format_temperature_ui(st.base.temperature_c);
        st.dilution = st.base.dilution;
        st.others = other_lines(deps.db, st.base);
        // family_lines fills the sources along with the family, so the previous line's are cleared
        // first. The model was built from the old family and goes too; the recalculation further
        // down makes the new one.
        st.sources.clear();
        st.family = family_lines(deps.db, st.base, st.sources);
        st.model.reset();
        // A scenario built on a line starts from the agitation of its sheet.
        if (!same_line) {
            const LineSource source = base_source(st);
            // Only a maker's line passes on its sheet's text. Entry 0 is then the sheet's
            // agitation if a preset matches it, otherwise the first ordinary preset.
            const AgitationReference reference =
                agitation_reference(is_makers_line(st.base, source) ? source.text : "");
            st.agitations = agitation_entries(&reference);
            st.agitation = 0;
        }
        wizard_conditions_changed(deps.db, st);
        st.page = 2;
        return false;
    }
    case 2:
        // Checked before the recalculation, which would quietly use the table's temperature for an
        // unreadable entry. Recomputing then makes sure that proposal_refused belongs to the
        // conditions now on the page.
        if (!wizard_bath(st)) {
            warn_assistant(deps.dialogs, kWizardBadBath);
            return false;
        }
        wizard_conditions_changed(deps.db, st);
        if (st.proposal_refused) {
            warn_assistant(deps.dialogs, kWizardRefusedTime);
            return false;
        }
        st.page = 3;
        return false;
    case 3: {
        if (st.process && wizard_sequence_id(st) < 1) {
            warn_assistant(deps.dialogs,
                           "Un procédé a besoin d'une suite d'étapes : choisissez-en une "
                           "dans la liste.");
            return false;
        }
        if (st.process) {
            const std::string refusal = process_entries_refusal(st.target_temp, st.temp_tol);
            if (!refusal.empty()) {
                warn_assistant(deps.dialogs, refusal.c_str());
                return false;
            }
        } else if (st.prewash && !plausible_step_duration(parse_duration(st.prewash_text, 60))) {
            warn_assistant(deps.dialogs,
                           "Durée du prémouillage invalide (ex. 1:00, 30 s ; un nombre seul "
                           "= minutes) : entre 1 s et 24 h.");
            return false;
        }
        if (st.process) {
            st.steps = wizard_build_steps(deps.db, st, nullptr);
            st.name = st.sequences[static_cast<size_t>(st.sequence_index)].second;
        } else {
            // The preview resolves the line without storing it, so going back from the summary
            // leaves no corrected line behind. Each pass through this page composes the steps and
            // proposes the name again.
            auto line = wizard_resolve_line(deps.db, deps.dialogs, st, false);
            if (!line) return false;
            st.steps = wizard_build_steps(deps.db, st, &*line);
            st.name = line_scenario_name(*line);
        }
        fill_summary(st);
        st.page = 4;
        return false;
    }
    case 4: {
        const std::int64_t id = wizard_create(deps, st);
        if (id < 1) return false;
        st.result.scenario_id = id;
        return true;
    }
    default:
        return false;
    }
}

// Mirrors wizard_next: a process returns from its steps to the first page, as it never saw pages 1
// and 2. The entries are kept.
void wizard_previous(WizardState& st) {
    switch (st.page) {
    case 1:
        st.page = 0;
        break;
    case 2:
        st.page = 1;
        break;
    case 3:
        st.page = st.process ? 0 : 2;
        break;
    case 4:
        st.page = 3;
        break;
    default:
        break;
    }
}

// Order matters: the save questions run on the preview steps, then comes the question about a time
// outside the tables, and only after both is a corrected line stored and the scenario written.
// Returns 0 when the user stops or a write fails, and the wizard stays open.
std::int64_t wizard_create(const ScenarioDeps& deps, WizardState& st) {
    ScenarioSaveRequest request;
    request.title = "Assistant";
    request.name = st.name;
    request.process = st.process;
    request.steps = st.steps;
    const std::int64_t sequence_id = wizard_sequence_id(st);
    // The name goes with the id because the question about a modified sequence quotes it.
    if (sequence_id >= 1)
        request.basis_sequence = {sequence_id,
                                  st.sequences[static_cast<size_t>(st.sequence_index)].second};
    request.target_temp = st.target_temp;
    request.temp_tol = st.temp_tol;
    request.notes = st.notes;
    if (!st.process) request.stand_warning = stand_time_warning(st.steps);

    const std::optional<SaveDecision> decision = ask_before_saving(deps, request);
    if (!decision) return 0;
    // A time beyond the tables is the user's to take, knowingly.
    if (!st.process) {
        const CorrectionResult r = compute_correction(wizard_correction_input(deps.db, st));
        if (!r.outside.empty() &&
            deps.dialogs.ask(kOutsideTitle, outside_question(r.time_sec, r.outside), Buttons::YesNo,
                             Icon::Warning, Answer::No) != Answer::Yes)
            return 0;
    }
    if (!st.process) {
        // The corrected line is stored only now that the user has said yes.
        auto line = wizard_resolve_line(deps.db, deps.dialogs, st, true);
        if (!line) return 0;
        // Composed again from the line just resolved, so that the steps and basis_line_id refer to
        // the same stored line; the preview's line may have had no id yet.
        request.steps = wizard_build_steps(deps.db, st, &*line);
        request.basis_line_id = line->id;
    }
    const std::int64_t id = write_saved_scenario(deps, request, *decision);
    // The state takes the final steps only after a successful save. Moving them is fine here, as
    // the request is not used again.
    if (id >= 1) st.steps = std::move(request.steps);
    return id;
}

// Saves exactly as "Enregistrer" does, with the same questions; only the result differs, asking
// for the saved scenario to be opened in the editor.
bool wizard_save_then_edit(const ScenarioDeps& deps, WizardState& st) {
    const std::int64_t id = wizard_create(deps, st);
    if (id < 1) return false;
    st.result.scenario_id = id;
    st.result.open_in_editor = true;
    return true;
}

void wizard_full_editor(WizardState& st) {
    // Starts from a blank result so that no scenario id from earlier goes along with the request
    // for the full editor.
    st.result = WizardResult{};
    st.result.wants_full_editor = true;
}

// The new_expert preference is written whichever way the wizard ends, even when no scenario was
// created.
WizardResult wizard_close(Db& db, const WizardState& st) {
    write_setting(db, settings::new_expert, st.new_expert);
    return st.result;
}

} // namespace tempiro
