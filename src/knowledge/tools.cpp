/*
 * Computes the results of a calculator window: dilution, unit conversions, fixer capacity, push or
 * pull, and a corrected time. open_tools_state fills the tabs once, partly from the timer's
 * selected step, and runs each calculation so that the window opens with its results. After that,
 * each update function reads the typed texts of its own tab and writes a result text back. Only
 * the correction leads further: correction_tab_update leaves its seconds and temperature in the
 * tab, and copying or applying uses those stored values, so it must run after every change of an
 * entry.
 */
#include "knowledge/tools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "knowledge/coefficients.h"
#include "knowledge/correction.h"
#include "knowledge/dev_time_store.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// A number as the calculators read it. So many digits that the value is no
// longer a finite double count as nothing read, like letters.
std::optional<double> read_number(const std::string& text) {
    std::optional<double> v = parse_loose_number(text);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

bool all_finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Whole seconds, halves away from zero, at least 1 and at most the given
// limit; what is not a number (infinity times zero) counts as 1.
std::int64_t whole_seconds(double x, std::int64_t limit) {
    // The test is negated because every comparison with NaN is false: NaN leaves here instead of
    // reaching the integer cast, where it would be undefined.
    if (!(x >= 1)) return 1;
    // The limit is tested before the cast, since converting a double too large for the integer
    // type is undefined.
    if (x >= static_cast<double>(limit)) return limit;
    return static_cast<std::int64_t>(std::round(x));
}

// A time shown as the push / pull result: below half a second it reads 00:00.
std::int64_t shown_seconds(double x, std::int64_t limit) {
    // Starts at the point where rounding gives 1: 0.5 shows one second, 0.49 shows none. NaN also
    // ends here.
    if (!(x >= 0.5)) return 0;
    if (x >= static_cast<double>(limit)) return limit;
    return static_cast<std::int64_t>(std::round(x));
}

// A shown time, as long as it may be.
constexpr std::int64_t kLongestShown = INT64_MAX / 4;
// A time that may go to a step, whose seconds are an int.
constexpr std::int64_t kLongestStep = INT_MAX;

// The item is a position in the drop-down list; the value found there is the signed number of
// stops, positive for a push and negative for a pull.
std::int64_t stops_of(int item) {
    return kToolsStopsItems[entry_index(kToolsStopsItems, item, kToolsNormalStops)].value;
}

} // namespace

ToolsState open_tools_state(Db& db, const TimerState& timer, bool from_main) {
    ToolsState st;
    for (auto& [id, name] : list_names(db, "developers"))
        st.push_pull.developers.push_back(std::move(name));

    CorrectionTab& c = st.correction;
    const TimerState& t = timer;
    // Fixed once, at opening. The has_step test also protects the indexing of t.steps just below.
    c.may_apply = from_main && t.scenario_id != 0 && !t.steps.empty() && t.has_step(t.selected);
    if (c.may_apply) {
        const RunStep& s = t.steps[static_cast<size_t>(t.selected)];
        c.start = format_duration(s.DurationSec);
        c.step_label = "Étape : " + s.Label;
        // Only a development step takes the scenario's developer and bath temperature; another
        // step gives its duration and label alone.
        if (s.Kind == KindDeveloper) {
            c.developer = t.scenario.developer;
            if (t.scenario.temperature_c > 0)
                c.ref_temp = c.real_temp = format_temperature(t.scenario.temperature_c);
        }
    } else {
        c.step_label = tools_text::kNoStep;
    }
    // Read after the developer is set, because the percentage shown is that developer's own
    // coefficient.
    c.pct = format_trimmed(load_coefficients(db, c.developer).temp_coeff_pct, 2);

    dilution_update(st.dilution);
    // No entry has the focus yet, so true is passed to force the first conversion from millilitres
    // to ounces and from Celsius to Fahrenheit.
    conversions_ml_changed(st.conversions, true);
    conversions_celsius_changed(st.conversions, true);
    capacity_update(st.capacity);
    push_pull_update(db, st.push_pull);
    correction_tab_update(db, c);
    return st;
}

void dilution_update(DilutionTab& tab) {
    const std::optional<double> r = read_number(tab.ratio);
    const std::optional<double> v = read_number(tab.volume);
    // The hint is set first, so each early return below leaves it in place of an outdated result.
    tab.result = tools_text::kDilutionHint;
    if (!r || !v || *r <= 0 || *v <= 0) return;
    double stock = *v;
    // The typed volume is the stock by default, the water in case 1 and the final volume in case
    // 2. For 1+9 and a final volume of 500 ml, stock is 500 / 10 = 50 ml and water 50 × 9 = 450
    // ml.
    switch (entry_index(kDilutionKnownItems, tab.known)) {
    case 1:
        stock = *v / *r;
        break;
    case 2:
        stock = *v / (*r + 1);
        break;
    default:
        break;
    }
    const double water = stock * *r;
    const double final_volume = stock * (*r + 1);
    // Finite entries can still overflow when multiplied; the hint then stays.
    if (!all_finite({stock, water, final_volume})) return;
    tab.result = "Dilution 1+" + format_trimmed(*r, 2) + "\n\nStock : " + format_trimmed(stock, 1) +
                 " ml\nEau : " + format_trimmed(water, 1) +
                 " ml\nVolume final : " + format_trimmed(final_volume, 1) + " ml";
    tab.result = decimal_comma(tab.result);
}

namespace {

// One entry writes the other through a conversion, or empties it.
template <typename F>
void convert_into(const std::string& from, std::string& to, int decimals, F convert) {
    // An unreadable source empties the other entry, so that no old value stays beside it. The 0.0
    // is only a filler and is not shown in that case.
    const std::optional<double> v = read_number(from);
    const double out = v ? convert(*v) : 0.0;
    to = v && std::isfinite(out) ? format_trimmed_ui(out, decimals) : std::string();
}

double ounce_ml(const ConversionsTab& tab) {
    return kOunceItems[entry_index(kOunceItems, tab.ounce)].value;
}

} // namespace

bool conversions_ml_changed(ConversionsTab& tab, bool focused) {
    if (!focused) return false;
    const double ml = ounce_ml(tab);
    convert_into(tab.ml, tab.oz, 2, [ml](double v) { return v / ml; });
    return true;
}

bool conversions_oz_changed(ConversionsTab& tab, bool focused) {
    if (!focused) return false;
    const double ml = ounce_ml(tab);
    convert_into(tab.oz, tab.ml, 1, [ml](double v) { return v * ml; });
    return true;
}

bool conversions_celsius_changed(ConversionsTab& tab, bool focused) {
    if (!focused) return false;
    convert_into(tab.celsius, tab.fahrenheit, 1, [](double c) { return c * 9 / 5 + 32; });
    return true;
}

bool conversions_fahrenheit_changed(ConversionsTab& tab, bool focused) {
    if (!focused) return false;
    convert_into(tab.fahrenheit, tab.celsius, 1, [](double f) { return (f - 32) * 5 / 9; });
    return true;
}

// The millilitres are kept and the ounces recomputed, whichever of the two was typed last.
void conversions_ounce_changed(ConversionsTab& tab) {
    conversions_ml_changed(tab, true);
}

void capacity_update(CapacityTab& tab) {
    const std::optional<double> litres = read_number(tab.litres);
    const std::optional<double> per_litre = read_number(tab.per_litre);
    tab.result = tools_text::kCapacityHint;
    if (!litres || !per_litre || *litres <= 0 || *per_litre <= 0) return;
    // An empty, unreadable or negative count is taken as 0, so these two entries may stay blank;
    // the litres and the capacity per litre may not.
    auto count = [](const std::string& text) {
        const std::optional<double> v = read_number(text);
        return v && *v > 0 ? *v : 0.0;
    };
    const double used_units = count(tab.used);
    const double now_units = count(tab.now);
    const ListItem<double>& format = kFilmFormatItems[entry_index(kFilmFormatItems, tab.format)];
    // The weight of one film of this format in 135-36 equivalents. With k = 2, 1 L at 20 films per
    // litre and 6 films used, 12 equivalents are gone and 8 remain, which is 4 films; 5 more films
    // need 5 × 2 / 20 = 0.5 L.
    const double k = format.value;
    const std::string name = format.label;

    const double total = *litres * *per_litre;
    const double used = used_units * k;
    // A bath used beyond its capacity shows 0 remaining, not a negative number.
    const double remaining = std::max(0.0, total - used);
    const double remaining_units = remaining / k;
    const double needed = now_units * k / *per_litre;
    // needed * 1000 is tested by itself because it can overflow while needed is still finite.
    if (!all_finite({total, used, remaining, remaining_units, needed, needed * 1000})) return;
    tab.result = "Capacité totale : " + format_trimmed(total, 1) +
                 " films 135-36 équivalents\nDéjà utilisé : " + format_trimmed(used, 1) +
                 " éq.\nRestant : " + format_trimmed(remaining, 1) + " éq., soit environ " +
                 format_trimmed(remaining_units, 1) + " × " + name + "\n\nPour " +
                 format_trimmed(now_units, 1) + " × " + name + " : au moins " +
                 format_trimmed(needed, 2) + " L (" + format_trimmed(needed * 1000, 0) +
                 " ml) de fixateur.";
    tab.result = decimal_comma(tab.result);
}

void push_pull_update(Db& db, PushPullTab& tab) {
    // Item 0 means no particular developer, so the names start at item 1 and are read at item - 1.
    // An item outside the list falls back to 0.
    const int item = tab.developer >= 1 && tab.developer <= static_cast<int>(tab.developers.size())
                         ? tab.developer
                         : 0;
    const std::string developer = item == 0 ? std::string() : tab.developers[item - 1];
    const DeveloperCoefficients k = load_coefficients(db, developer);
    const std::int64_t stops = stops_of(tab.stops_item);
    const std::int64_t base = parse_duration(tab.base, 60);
    const double factor = push_pull_factor(stops, k.push_factor, k.pull_factor);

    std::string text = "Facteur : ×" + format_fixed(factor, 2);
    if (stops > 0)
        text += "  (" + std::to_string(stops) + " stop(s) de poussée, ×" +
                format_fixed(k.push_factor, 2) + " par stop)";
    else if (stops < 0)
        text += "  (" + std::to_string(-stops) + " stop(s) de retrait, ×" +
                format_fixed(k.pull_factor, 2) + " par stop)";
    else
        text += "  (pas de poussée ni de retrait)";
    // The time uses the unrounded factor, although the text shows two decimals: 6:30 is 390 s, and
    // × 1.5 gives 585 s, or 9:45. An empty base adds no message; an unreadable one does.
    if (base >= 1)
        text += "\n\nTemps : " + format_duration(base) + " -> " +
                format_duration(shown_seconds(static_cast<double>(base) * factor, kLongestShown));
    else if (!trim(tab.base).empty())
        text += "\n\nTemps de base illisible (ex. 6:30 ; un nombre seul = minutes).";
    text += "\n\nFacteur générique : selon la pellicule, l'écart réel varie beaucoup.\nLes temps "
            "publiés pour votre pellicule font foi. Les coefficients se règlent\npar révélateur "
            "dans « Corriger le temps... » (nouveau scénario, gestion des temps).";
    tab.result = decimal_comma(text);
}

namespace {

// A correction that cannot be given: the text says why, nothing is copied
// or applied, and the entries stay as typed for the user to correct.
void refuse_correction(CorrectionTab& tab, std::string text) {
    tab.result_sec = 0;
    tab.remembered_temp = 0;
    tab.result = std::move(text);
    tab.copy_enabled = tab.apply_enabled = false;
}

// A temperature entry: empty is "not given", anything else must be a bath.
bool bath_entry(const std::string& text, std::optional<double>& out) {
    // The return value tells whether the entry is acceptable, and out whether there is a
    // temperature: an empty text gives true with out empty.
    out.reset();
    if (trim(text).empty()) return true;
    out = parse_temperature(text);
    return out && plausible_bath_temperature(*out);
}

} // namespace

void correction_tab_update(Db& db, CorrectionTab& tab) {
    const std::int64_t start = parse_duration(tab.start, 60);
    // Cleared before anything is checked, so a result from earlier entries can never be copied or
    // applied after a refusal.
    tab.result_sec = 0;
    tab.remembered_temp = 0;
    if (start < 1) {
        refuse_correction(tab, tools_text::kStartHint);
        return;
    }
    if (!plausible_step_duration(start)) {
        refuse_correction(tab, std::string("Temps de départ hors limites : ") + kStepDurationRange +
                                   ".");
        return;
    }
    const DeveloperCoefficients k = load_coefficients(db, tab.developer);
    const std::optional<double> pct_read = read_number(tab.pct);
    // An unreadable or negative percentage falls back to the developer's coefficient, but a typed
    // 0 is kept. The factor falls back to 1 and the adjustment to 0, whereas an unreadable offset
    // is refused.
    const double pct = pct_read && *pct_read >= 0 ? *pct_read : k.temp_coeff_pct;
    const std::optional<double> factor_read = read_number(tab.factor);
    const double factor = factor_read && *factor_read > 0 ? *factor_read : 1.0;
    const double adjust = read_number(tab.adjust).value_or(0.0);
    const std::optional<std::int64_t> add_read = parse_signed_offset(tab.add);
    if (!add_read) {
        refuse_correction(tab, "« Ajouter / retirer » n'est pas une durée (ex. +30 ou -0:45).");
        return;
    }
    const std::int64_t add = *add_read;
    const std::int64_t stops = stops_of(tab.stops_item);

    double temperature = 1;
    std::optional<double> ref, real;
    if (!bath_entry(tab.ref_temp, ref) || !bath_entry(tab.real_temp, real)) {
        refuse_correction(tab, std::string("Température invalide : indiquez une valeur ") +
                                   kBathRange + ".");
        return;
    }
    // With only one of the two temperatures given there is nothing to compare, and the factor
    // stays 1.
    if (ref && real) temperature = temperature_factor(*ref, *real, pct);
    const double push_pull = push_pull_factor(stops, k.push_factor, k.pull_factor);
    // The offset is added last, so that its seconds are not scaled. From 600 s, a temperature
    // factor of 0.9 and +10 % give 594 s; with -30 s the result is 564 s, or 9:24.
    const double raw =
        static_cast<double>(start) * temperature * push_pull * factor * (1 + adjust / 100) +
        static_cast<double>(add);
    // Rounded as the result would be: below one second there is no step to
    // run, and a clamp to 1 s would hide that the entries are wrong.
    if (!(std::round(raw) >= 1)) {
        refuse_correction(tab, "Le temps corrigé serait inférieur à 1 s : vérifiez l'ajout / "
                               "retrait et les facteurs.");
        return;
    }
    // This also stops infinity, and it keeps the result small enough for the int cast in
    // correction_apply.
    if (!(std::round(raw) <= static_cast<double>(kLongestStepSec))) {
        refuse_correction(tab, "Le temps corrigé dépasserait 24 h : vérifiez les valeurs.");
        return;
    }
    // Set only after every refusal has been passed, and only when both temperatures were given;
    // otherwise 0 goes to the session as the temperature.
    if (ref && real) tab.remembered_temp = *real;
    const std::int64_t result = whole_seconds(raw, kLongestStep);
    tab.result_sec = result;

    std::string text = "Temps corrigé : " + format_duration(result) +
                       "    (départ : " + format_duration(start) + ")\n\nTempérature ×" +
                       format_fixed(temperature, 2) + "   |   push/pull ×" +
                       format_fixed(push_pull, 2) + "   |   facteur ×" + format_fixed(factor, 2) +
                       "   |   " + format_fixed(adjust, 1) + " %   |   ajout " +
                       format_fixed(static_cast<double>(add), 0) + " s";
    // Shown only when the correction shortened the time to 4:59 or less. A start of 4:00 left
    // unchanged, or lengthened to 4:30, gives no warning.
    if (result != start && result <= 299 && result < start)
        text += "\n\nTemps inférieur à 5 min : risque de développement irrégulier (Ilford).";
    tab.result = decimal_comma(text);
    tab.copy_enabled = true;
    // Copying needs only a result; applying also needs the timer step found at opening.
    tab.apply_enabled = tab.may_apply;
}

std::optional<std::string> correction_copy_text(const CorrectionTab& tab) {
    if (tab.result_sec < 1) return std::nullopt;
    return format_duration(tab.result_sec);
}

bool correction_apply(const TimerState& timer, const CorrectionTab& tab,
                      const SessionCorrection& correct,
                      const std::function<void(const std::string&)>& tell) {
    if (tab.result_sec < 1 || !tab.may_apply) return false;
    // The step is the one selected in the timer now, which may differ from the one named when the
    // window opened.
    const int index = timer.selected;
    if (!correct(index, static_cast<int>(tab.result_sec), tab.remembered_temp)) return false;
    // Read after correct has succeeded, so that DurationSec is the step's duration after the
    // change, shown beside its NominalSec.
    const RunStep& s = timer.steps[static_cast<size_t>(index)];
    if (tell)
        tell("Étape corrigée pour cette session : " + format_duration(s.DurationSec) +
             " (origine " + format_duration(s.NominalSec) + ")");
    return true;
}

} // namespace tempiro
