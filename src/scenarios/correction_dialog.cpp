/*
 * Adapts one stored development time to the user's bath and, on acceptance, keeps the computed
 * time as a line in the table. Opening loads the base line with its source, related lines and
 * coefficients into a state, then runs the update that fills the texts and curves. Updating and
 * adopting both go through the same reading of the entries, which also keeps the cached model in
 * that state in step with the coefficients. Adoption checks the bath entry, then the time, then
 * asks about times beyond the tables before it writes to the database.
 */
#include "scenarios/correction_dialog.h"
#include "base/ui_numbers.h"

#include <cmath>
#include <cstdlib>

#include "base/values.h"
#include "knowledge/dev_time_store.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/scenario_save.h"
#include "seams/dialogs.h"
#include "storage/settings.h"

namespace tempiro {

namespace {

// A list with nothing selected reads as its first (agitation) or normal
// (push / pull) item.
int agitation_item(const CorrectionDialogState& st) {
    return entry_index(kCorrectionAgitationItems, st.agitation);
}

int stops_of(const CorrectionDialogState& st) {
    // The list position is not the number of stops: item 2 is "0 (normal)" and gives 0, item 5
    // gives +3.
    const int i = entry_index(kCorrectionStopsItems, st.stops_item, kCorrectionNormalStops);
    return kCorrectionStopsItems[i].value;
}

} // namespace

std::string correction_base_text(const DevTimeLine& b) {
    // The trim drops the space left after the developer when the line has no dilution.
    return "Temps de base : " + b.film + " - " + trim(b.developer + " " + b.dilution) + " - " +
           b.iso + " - " + format_temperature(b.temperature_c) +
           " °C : " + format_duration(b.duration_sec);
}

std::string correction_source_text(const LineSource& source, const LineOrigin& origin) {
    return "Source : " + source_label(source, origin);
}

std::optional<CorrectionDialogState> open_correction_dialog(Db& db, std::int64_t base_line_id) {
    std::optional<StoredLine> base = load_stored_line(db, base_line_id);
    if (!base) return std::nullopt;
    CorrectionDialogState st;
    st.base = base->line;
    st.stored = load_coefficients(db, st.base.developer);
    st.counts = load_coefficient_counts(db, st.base.developer);
    // The panel is a separate, editable copy; st.stored stays as loaded so that
    // read_correction_input can still compare the two.
    st.panel = panel_from_coefficients(st.stored);
    st.others = other_lines(db, st.base);
    st.family = family_lines(db, st.base, st.sources);
    st.temperature = format_temperature(st.base.temperature_c);
    st.dilution = st.base.dilution;
    st.base_text = decimal_comma(correction_base_text(st.base));
    st.base_source = base->source;
    st.source_text = correction_source_text(base->source, base->origin);
    st.panel_title = coefficient_panel_title(st.base.developer);
    // Must come last: it reads the base, the related lines, the sources, the coefficients and the
    // panel set above. The temperature and dilution entries start at the base line's own values,
    // so the first result is for the published conditions.
    correction_dialog_update(st);
    return st;
}

namespace {

// An entry's number, or the fallback when it holds none. So many digits that
// they are no longer a finite number count as none: an infinite temperature
// would be stored with the line.
double entry_number(const std::string& text, double fallback) {
    const double v = read_number_field(text, fallback);
    return std::isfinite(v) ? v : fallback;
}

} // namespace

std::optional<double> bath_entry(const std::string& text) {
    const std::optional<double> t = parse_temperature(text);
    // Text that is no number and a number outside the range both give nothing, so callers show one
    // message for the two cases.
    if (!t || !plausible_bath_temperature(*t)) return std::nullopt;
    return t;
}

std::optional<double> correction_bath(const CorrectionDialogState& st) {
    return bath_entry(st.temperature);
}

BasisConditions basis_conditions_of(const CorrectionInput& in) {
    BasisConditions c;
    c.real_temp_c = in.real_temp_c;
    c.real_dilution = in.real_dilution;
    c.stops = in.stops;
    c.rotary = in.rotary;
    c.prewash = in.prewash;
    return c;
}

namespace {

// The model for the coefficients the panel holds.
const PublishedModel& model_for(CorrectionDialogState& st, const ModelCoefficients& k) {
    // Only the coefficients are compared. The family and sources are taken in when the model is
    // built, so changing them later in the same state would not rebuild it. The returned reference
    // lasts until a call with other coefficients replaces the model.
    if (!st.model || !(st.model->coefficients() == k))
        st.model = std::make_shared<const PublishedModel>(st.family, st.sources, k);
    return *st.model;
}

} // namespace

// The state is not const because the cached model may be replaced here; the entries themselves are
// left as typed.
CorrectionInput read_correction_input(CorrectionDialogState& st) {
    CorrectionInput in;
    // An entry that is no bath computes at the published temperature; the
    // window says so and nothing is adopted from it.
    in.real_temp_c = correction_bath(st).value_or(st.base.temperature_c);
    in.real_dilution = trim(st.dilution);
    const int item = agitation_item(st);
    // List items count from 0 and agitation choices from 1: item 1, "Rotative", is choice 2.
    // Reordering the list would change what each item computes.
    in.rotary = item + 1 == AgitRotary;
    in.prewash = st.prewash;
    in.stops = stops_of(st);
    // An entry without a usable number gives 1, which leaves the time unchanged. A typed 0 gets
    // through here and is dealt with by the computation.
    in.manual_factor = entry_number(st.manual_factor, 1.0);
    in.agitation_choice = item + 1;
    in.coefficients = coefficients_from_panel(st.panel);
    fill_from_base_line(in, st.base, st.others);
    // Needs the bath, dilution, stops, rotary, prewash and coefficients already set in the input,
    // since the conditions and the model are both derived from them.
    in.published =
        published_basis(st.base, st.base_source,
                        model_for(st, model_coefficients(in.coefficients, st.stored, st.counts)),
                        basis_conditions_of(in));
    return in;
}

void correction_dialog_update(CorrectionDialogState& st) {
    const CorrectionInput in = read_correction_input(st);
    st.result = compute_correction(in);
    const CorrectionResult& r = st.result;
    st.time_text = "Temps corrigé : " + format_duration(r.time_sec);
    st.outside_text = decimal_comma(r.outside);
    if (!r.outside.empty()) st.time_text += " — hors des tables";
    // st.model is set by now, because read_correction_input has just gone through model_for. The
    // curves get the same input and conditions as the result, so the plot and the shown time
    // describe the same bath.
    st.curves = proposal_curves(st.base, st.base_source, *st.model, in, basis_conditions_of(in), r);
    st.factors_text = decimal_comma(
        "Facteurs : température ×" + format_fixed(r.temperature_factor, 2) + "  |  dilution ×" +
        format_fixed(r.dilution_factor, 2) + "  |  agitation ×" +
        format_fixed(r.agitation_factor, 2) + "  |  push/pull ×" +
        format_fixed(r.push_pull_factor, 2) + "  |  manuel ×" + format_fixed(r.manual_factor, 2));
    // The model writes its numbers as files do; the window shows them the
    // French way, as every other number.
    st.warnings_text = decimal_comma(r.warnings);
    st.basis_text = decimal_comma(r.basis);
    // Comes after the texts are written, to replace them. The result was computed at the published
    // temperature, and showing that time would pass it off as one for the typed bath.
    if (!correction_bath(st)) {
        st.time_text = kBadBathText;
        st.outside_text.clear();
    }
}

void correction_dialog_defaults(CorrectionDialogState& st) {
    reset_panel_to_defaults(st.panel);
    correction_dialog_update(st);
}

bool correction_dialog_save_coefficients(Db& db, Dialogs& dialogs, const CorrectionDialogState& st,
                                         StockNoticeCache& notice) {
    return save_panel(db, dialogs, st.base.developer, st.panel, notice);
}

std::string agitation_choice_setting(std::int64_t choice) {
    // The agitation choices name the presets of the same numbers.
    if (choice < AgitManual || choice > AgitStand) choice = AgitManual;
    // An unknown choice has become the manual one by now, so the cast only sees numbers from
    // AgitManual to AgitStand.
    return format_agitation_setting(preset_plan(static_cast<int>(choice)));
}

// The sheet's plan replaces the preset only for the manual choice or an unknown one, and only when
// the reference has a plan. Rotary, spaced, semi-stand and stand keep their presets.
std::string agitation_choice_setting(std::int64_t choice, const AgitationReference& reference) {
    // "Manuelle / inversions (référence)" is the agitation the sheet's times assume.
    if ((choice < AgitManual || choice > AgitStand || choice == AgitManual) && reference.has_plan)
        return format_agitation_setting(reference.plan);
    return agitation_choice_setting(choice);
}

std::string outside_question(std::int64_t seconds, const std::string& reasons) {
    return "Le temps proposé (" + format_duration(seconds) +
           ") est hors des tables des fabricants :\n" + reasons +
           "\n\nUtiliser ce temps quand même ?";
}

std::int64_t correction_dialog_adopt(Db& db, Dialogs& dialogs, CorrectionDialogState& st) {
    if (!correction_bath(st)) {
        warn(dialogs, "Corriger le temps", kBadBathText);
        return 0;
    }
    // Computed again from the current entries, so the stored time does not depend on an update
    // having run since the last change.
    const CorrectionInput in = read_correction_input(st);
    st.result = compute_correction(in);
    const std::int64_t computed = st.result.time_sec;
    if (st.result.refused || !plausible_development_time(computed)) {
        warn(dialogs, "Corriger le temps",
             "Le temps corrigé (" + format_duration(computed) +
                 ") n'est pas un temps de "
                 "développement plausible (" +
                 kDevelopmentTimeRange + ") : vérifiez les valeurs.");
        return 0;
    }
    // A time beyond the tables is the user's to take, knowingly.
    if (!st.result.outside.empty() &&
        dialogs.ask(kOutsideTitle, outside_question(computed, st.result.outside), Buttons::YesNo,
                    Icon::Warning, Answer::No) != Answer::Yes)
        return 0;

    DevTimeLine line;
    line.developer = st.base.developer;
    line.film = st.base.film;
    // The label names the factor the time was computed with: a factor of 0
    // or below is not applied, so it is not written either.
    line.dilution =
        derived_dilution_label(in.real_dilution, in.rotary, in.prewash, st.result.manual_factor);
    line.iso = derived_iso_label(st.base.iso, in.stops);
    line.temperature_c = in.real_temp_c;
    line.duration_sec = computed;

    // Looked up before adding, so that adopting twice under the same conditions reuses one line
    // instead of adding a duplicate.
    std::int64_t id =
        find_line_id(db, line.temperature_c, line.film, line.developer, line.dilution, line.iso);
    // A time computed from the base line is the user's, after the base's sheet.
    if (id == 0) {
        id = save_line(db, 0, line);
        if (id == 0) {
            fail(dialogs, "Corriger le temps", "La ligne n'a pas pu être ajoutée à la table.");
            return 0;
        }
        // The source is attached by id, so the line has to be saved first.
        set_line_source(db, id, user_source(st.base_source));
    } else if (std::optional<DevTimeLine> existing = load_line(db, id);
               existing && std::llabs(existing->duration_sec - computed) > 1) {
        // A difference of one second is taken as the same time: 390 s against 391 s asks nothing,
        // 390 s against 392 s asks. Refusing keeps the stored time and source, yet the adoption
        // still goes on and returns that line's id.
        const std::string question = "Une ligne existe déjà pour ces conditions (" +
                                     format_duration(existing->duration_sec) +
                                     ").\nRemplacer par le temps calculé (" +
                                     format_duration(computed) + ") ?";
        if (dialogs.ask("Ligne existante", question, Buttons::YesNo, Icon::Warning, Answer::No) ==
            Answer::Yes) {
            update_line_duration(db, id, computed);
            set_line_source(db, id, user_source(st.base_source));
        }
    }
    // Reached whether the line was added, replaced or kept, but not after an earlier return of 0.
    // The sheet's text is passed on only when the base is a makers' line.
    write_setting(db, settings::agit_dev_default,
                  agitation_choice_setting(
                      in.agitation_choice,
                      agitation_reference(
                          is_makers_line(st.base, st.base_source) ? st.base_source.text : "")));
    return id;
}

} // namespace tempiro
