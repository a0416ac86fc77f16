/*
 * Works out what a bath's past use means for a timer step: the time to propose, a line saying what
 * it rests on, and a warning. apply_bath_times walks the steps and calls step_bath_wear, which
 * gathers database values into a BathInput; bath_wear then works from that data alone, through
 * bottle_wear or one_shot_wear. Rules are narrowed to the product and dilution, then looked up by
 * name. The checks share one BathWear in which the first alarm stays, so their order is their
 * priority. A time_sec of 0 leaves the step its nominal time.
 */
#include "timer/bottle_wear.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "base/text_fold.h"
#include "base/ui_numbers.h"
#include "base/values.h"
#include "base/wall_time.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "storage/db.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// Slack for comparing film counts, which can become inexact once scaled to a maker's volume;
// without it a count that should equal a limit could land just below it.
constexpr double kEpsilon = 1e-9;
// The US gallon, 231 cubic inches exactly: the volume of Kodak's figures.
constexpr double kGallonMl = 3785.411784;

// An empty first name is refused, so a rule without a product never applies to a bottle without
// one.
bool same_product(std::string_view a, std::string_view b) {
    return !trim(a).empty() && fold_text(trim(a)) == fold_text(trim(b));
}

// Keeps the product's rules that are for this dilution or, when their own dilution is blank, for
// every dilution. The input order is kept, because first_rule takes the earliest match. The
// pointers refer into the caller's rules, which must outlive the result.
std::vector<const BathRule*> rules_for(std::span<const BathRule> rules, std::string_view product,
                                       std::string_view dilution) {
    std::vector<const BathRule*> out;
    const std::string key = dilution_key(dilution);
    for (const BathRule& r : rules)
        if (same_product(r.product, product) &&
            (trim(r.dilution).empty() || dilution_key(r.dilution) == key))
            out.push_back(&r);
    return out;
}

// Both names are folded before the comparison, so case does not matter. Null means the product has
// no such rule, and callers then skip that check.
const BathRule* first_rule(const std::vector<const BathRule*>& rules, std::string_view name) {
    for (const BathRule* r : rules)
        if (fold_text(r->rule) == fold_text(name)) return r;
    return nullptr;
}

std::string number(double x) {
    return format_trimmed_ui(x, 2);
}

std::string films_text(double films) {
    return number(films) + (films > 1 + kEpsilon ? " films" : " film");
}

// "du litre", "du gallon", "pour 0,5 L": the volume a maker's figure is for.
std::string per_volume(double per_ml) {
    // Within a millionth of a mL rather than equal, so that a tiny rounding in a figure does not
    // turn it into a number of litres.
    if (std::fabs(per_ml - 1000) < 1e-6) return "du litre";
    if (std::fabs(per_ml - kGallonMl) < 1e-6) return "du gallon";
    return "pour " + number(per_ml / 1000) + " L";
}

std::string ordinal(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? "er" : "e");
}

std::string cite(const BathRule& r) {
    return " (" + short_source(r.source) + ")";
}

// The ratio of parts of working solution to one of stock: "stock" 1, "1+1" 2.
double stock_ratio(std::string_view dilution) {
    // A blank dilution is taken as undiluted stock.
    const std::string key = dilution_key(dilution);
    if (key == "stock" || key.empty()) return 1;
    const size_t plus = key.find('+');
    if (plus == std::string::npos) return 0;
    const auto a = parse_loose_number(key.substr(0, plus));
    const auto b = parse_loose_number(key.substr(plus + 1));
    // A dilution that cannot be read, or that has no stock in it, gives 0. Callers must test for
    // that before dividing by the ratio.
    if (!a || !b || *a <= 0 || *b < 0) return 0;
    // For "1+3" this is (1 + 3) / 1 = 4, so 400 mL of bath hold 100 mL of stock.
    return (*a + *b) / *a;
}

// Bounds a computed time to between one second and one day. The lower bound keeps a result from
// becoming 0, which in BathWear means that no time is proposed.
int rounded(double seconds) {
    return static_cast<int>(std::min(86400.0, std::max(1.0, std::round(seconds))));
}

// Later alarms are dropped silently once one is set, so the order of the calls decides which one
// the user sees.
void add_alarm(BathWear& w, const std::string& text) {
    if (w.alarm.empty()) w.alarm = text;
}

// The developer's time after the films its bottle processed, by the maker's
// table of bands (from film - to film, per a volume).
bool time_by_bands(BathWear& w, const BathInput& in, const Bottle& b,
                   const std::vector<const BathRule*>& rules) {
    std::vector<const BathRule*> bands;
    for (const BathRule* r : rules)
        if (fold_text(r->rule) == "temps") bands.push_back(r);
    // False sends bottle_wear on to its other ways of finding a time. True means the table has
    // settled the matter, even when it proposes no time.
    if (bands.empty()) return false;
    // The loop below stops at the first band that starts too late, so the bands must be in
    // ascending order.
    std::sort(bands.begin(), bands.end(),
              [](const BathRule* a, const BathRule* c) { return a->from_film < c->from_film; });
    const BathRule& first = *bands.front();
    // A figure per volume cannot be applied to a bottle of unknown volume. The step keeps its own
    // time and the basis asks for the volume.
    if (first.per_ml > 0 && !(b.volume_ml > 0)) {
        w.basis = b.name +
                  " : indiquez le volume de la bouteille pour appliquer la règle du "
                  "fabricant" +
                  cite(first);
        return true;
    }
    // Films weigh more in a small bottle: with a table per 1000 mL and a bottle of 500 mL the
    // scale is 2, and 3 films count as 6. The first band's volume stands for the whole table, so
    // the bands must share one.
    const double scale = first.per_ml > 0 ? first.per_ml / b.volume_ml : 1.0;
    const double done = b.films * scale; // films already through, on the maker's volume
    double factor = 1;
    std::string steps;
    for (const BathRule* r : bands) {
        // from_film counts from 1 while done counts films already through, so a band from film 5
        // is reached once 4 are done.
        if (done + kEpsilon < r->from_film - 1) break;
        const bool percent = trim(r->unit) == "%";
        // Percentages compound over the bands reached: +10 % then +15 % give 1.10 x 1.15 = 1.265,
        // and 480 s become 607 s. A band of 0 % changes neither the factor nor the text.
        if (percent && r->value != 0) {
            factor *= 1 + r->value / 100;
            steps += std::string(steps.empty() ? "" : " puis ") + "+" + number(r->value) + " %";
        }
        // The band holds the next film while done is below to_film. In a band from 1 to 5, 4 films
        // done make the next one the fifth, still inside; with 5 done the loop goes on to the next
        // band.
        if (done + kEpsilon < r->to_film) {
            const std::string lead =
                b.name + ", " +
                ordinal(static_cast<std::int64_t>(std::floor(done + kEpsilon)) + 1) + " film " +
                per_volume(first.per_ml > 0 ? first.per_ml : 1000) + " : ";
            // Any unit other than "%" is read as minutes. They are added to the nominal time
            // alone, without those of earlier bands: 2 minutes on 480 s give 600 s.
            if (!percent) {
                const double minutes = r->value;
                w.time_sec = rounded(in.nominal_sec + minutes * 60);
                w.basis =
                    lead +
                    (minutes == 0 ? std::string("temps normal") : "+" + number(minutes) + " min") +
                    cite(*r);
            } else {
                w.time_sec = rounded(in.nominal_sec * factor);
                w.basis = lead + (steps.empty() ? std::string("temps normal") : steps) + cite(*r);
            }
            // A result equal to the nominal time is no change to propose, but its basis is still
            // shown.
            if (w.time_sec == in.nominal_sec) w.time_sec = 0;
            return true;
        }
    }
    // Beyond the last band the maker gives no time: the capacity says spent.
    add_alarm(w, "La bouteille « " + b.name +
                     " » a dépassé le dernier nombre de films du "
                     "tableau du fabricant" +
                     cite(*bands.back()) + ". Jetez-la et préparez un bain neuf.");
    return true;
}

// A published capacity takes the place of the one the user gave the bottle. Either way a bottle
// already used up is told apart from one with too little left for this tank, and a tank that takes
// exactly what is left raises no alarm.
void check_capacity(BathWear& w, const BathInput& in, const Bottle& b,
                    const std::vector<const BathRule*>& rules) {
    const std::string what = "La bouteille « " + b.name + " » ";
    if (const BathRule* cap = first_rule(rules, "capacité")) {
        if (cap->per_ml > 0 && !(b.volume_ml > 0)) return; // said in the basis
        // The counts are brought to the maker's volume. For 10 films per 1000 mL and a bottle of
        // 500 mL the scale is 2: 4 films done count as 8 and a tank of 2 as 4, so 12 exceeds 10.
        // What is left, 10 - 8, is divided by the scale again to give 1 real film.
        const double scale = cap->per_ml > 0 ? cap->per_ml / b.volume_ml : 1.0;
        const double done = b.films * scale;
        const double tank = in.tank_films * scale;
        const std::string per = cap->per_ml > 0 ? " " + per_volume(cap->per_ml) : "";
        if (done + kEpsilon >= cap->value)
            add_alarm(w, what + "est épuisée : " + films_text(cap->value) + per + " au plus" +
                             cite(*cap) + ". Jetez-la et préparez un bain neuf.");
        else if (done + tank > cap->value + kEpsilon)
            add_alarm(w, what + "n'a plus la capacité de cette cuve : il reste " +
                             films_text((cap->value - done) / scale) + " sur " +
                             films_text(cap->value) + per + cite(*cap) +
                             ". Préparez un bain neuf.");
        return;
    }
    // Zero means that no capacity was given. The count is not scaled here, since this figure is
    // for the bottle itself.
    if (b.capacity_films > 0) {
        if (b.films + kEpsilon >= b.capacity_films)
            add_alarm(w, what + "a atteint la capacité que vous lui avez donnée (" +
                             films_text(b.capacity_films) + "). Préparez un bain neuf.");
        else if (b.films + in.tank_films > b.capacity_films + kEpsilon)
            add_alarm(w, what + "n'a plus la capacité de cette cuve : il reste " +
                             films_text(b.capacity_films - b.films) + " sur les " +
                             films_text(b.capacity_films) + " que vous lui avez donnés.");
    }
}

// Raises the alarms first, then looks for a time: the maker's bands for a developer, then the
// clearing test, then the percent per film of a reused stock developer. The first that applies
// writes the basis and returns. When none does, the basis gives the use made of the bottle and no
// time is proposed.
void bottle_wear(BathWear& w, const BathInput& in, const Bottle& b, std::span<const BathRule> all) {
    const std::string what = "La bouteille « " + b.name + " » ";
    // A discarded bottle ends here, with neither time nor basis, since another bath has to be
    // chosen anyway.
    if (b.retired_at > 0) {
        add_alarm(w, what + "a été jetée le " + wall_date_text(b.retired_at) +
                         " : choisissez un autre bain dans l'éditeur du scénario.");
        return;
    }
    const auto rules = rules_for(all, b.product, b.dilution);
    // The mark on the bottle comes before the checks by rule, so its wording is shown even when a
    // rule would object too.
    if (b.spent) add_alarm(w, what + "est marquée épuisée. Jetez-la et préparez un bain neuf.");

    // The first use is allowed: only a bottle that has already processed film goes against the
    // rule.
    if (const BathRule* once = first_rule(rules, "usage unique"); once && b.films > kEpsilon)
        add_alarm(w, what + "(" + trim(b.product + " " + b.dilution) + ") est à usage unique" +
                         cite(*once) + " : ne réutilisez pas ce bain.");
    if (const BathRule* push = first_rule(rules, "après poussée"); push && b.pushed)
        add_alarm(w, what + "a servi à un développement poussé : à jeter après ce bain" +
                         cite(*push) + ". Préparez un bain neuf.");
    // The rule's value is a ratio to the clearing time when fresh. With 2 and 30 s, 60 s still
    // passes and 61 s raises the alarm. Without a fresh time there is nothing to compare with, so
    // the check is skipped.
    if (const BathRule* spent = first_rule(rules, "épuisement");
        spent && b.fresh_clear_sec > 0 && b.last_clear_sec > spent->value * b.fresh_clear_sec)
        add_alarm(w, what + "s'éclaircit en " + format_duration(b.last_clear_sec) + " au lieu de " +
                         format_duration(b.fresh_clear_sec) + " quand elle était neuve : plus de " +
                         number(spent->value) + " fois" + cite(*spent) +
                         ". Jetez-la et préparez un fixateur neuf.");
    // All the rules are walked instead of taking the first, because a shelf life depends on how
    // the bottle is stored and only the matching one counts. Without a mixing date there is no age
    // to check.
    for (const BathRule* r : rules) {
        if (fold_text(r->rule) != "conservation" || r->storage != static_cast<int>(b.storage) ||
            b.mixed_at <= 0)
            continue;
        // Units that start with "mois" follow the calendar, in whole months. Any other unit is
        // read as days of 86400 s, which may be fractional.
        const bool months = fold_text(r->unit).rfind("mois", 0) == 0;
        const std::int64_t until =
            months ? add_months(b.mixed_at, static_cast<int>(r->value))
                   : b.mixed_at + static_cast<std::int64_t>(std::llround(r->value * 86400.0));
        if (in.now > until)
            add_alarm(w, what + "a dépassé sa durée de conservation : mélangée le " +
                             wall_date_text(b.mixed_at) + ", " + number(r->value) + " " +
                             trim(r->unit) + " en " + bottle_storage_text(b.storage) + cite(*r) +
                             ". Jetez-la et préparez un bain neuf.");
    }
    // Must come before the returns below, or a bottle with a published time would never be checked
    // against its capacity.
    check_capacity(w, in, b, rules);

    // Bands apply to developers alone. Once they have answered, nothing below may overwrite their
    // basis.
    if (in.kind == KindDeveloper && time_by_bands(w, in, b, rules)) return;
    // The rule's value multiplies the last clearing time, and the nominal time plays no part: 2 x
    // 45 s gives 90 s. Without a clearing test the bath falls through to the plain count.
    if (const BathRule* fix = first_rule(rules, "fixage"); fix && b.last_clear_sec > 0) {
        w.time_sec = rounded(fix->value * b.last_clear_sec);
        w.basis = b.name + " : fixage " + number(fix->value) + " " + kTimesSign +
                  " l'éclaircissement de " + format_duration(b.last_clear_sec) + " = " +
                  format_duration(w.time_sec) + cite(*fix);
        // Cleared only now, because the basis above quotes the time.
        if (w.time_sec == in.nominal_sec) w.time_sec = 0;
        return;
    }
    // No published time: the count and the age, and for a reused stock
    // developer the percent per film of its coefficients.
    const std::string count = films_text(b.films) + " déjà traité" + (b.films > 1 ? "s" : "");
    // The percent is for reused, undiluted developer with at least one film through it.
    // stock_ratio returns exactly 1 for stock, so plain equality holds.
    if (in.kind == KindDeveloper && in.stock_film_pct > 0 && b.films >= 1 - kEpsilon &&
        stock_ratio(b.dilution) == 1.0) {
        // This percent grows in a straight line, unlike the bands: 3 films at 10 % give +30 %, and
        // 400 s become 520 s.
        const double pct = b.films * in.stock_film_pct;
        w.time_sec = rounded(in.nominal_sec * (1 + pct / 100));
        w.basis = "Révélateur stock déjà utilisé : " + number(b.films) + " film(s). Temps " +
                  "suggéré " + format_duration(w.time_sec) + " au lieu de " +
                  format_duration(in.nominal_sec) + " (+" + format_fixed_ui(pct, 1) + " %).";
        if (w.time_sec == in.nominal_sec) w.time_sec = 0;
        return;
    }
    const std::string mixed =
        b.mixed_at > 0 ? ", mélangée le " + wall_date_text(b.mixed_at) : std::string();
    // A capacity per volume is shown only when the bottle's volume is known, since the scale
    // divides by it. Otherwise the plain count is given.
    if (const BathRule* cap = first_rule(rules, "capacité");
        cap && (cap->per_ml <= 0 || b.volume_ml > 0)) {
        const double scale = cap->per_ml > 0 ? cap->per_ml / b.volume_ml : 1.0;
        w.basis = b.name + " : " + films_text(b.films * scale) + " sur " + films_text(cap->value) +
                  (cap->per_ml > 0 ? " " + per_volume(cap->per_ml) : std::string()) + cite(*cap);
    } else {
        w.basis = b.name + " : " + count + mixed +
                  (rules.empty() ? " (pas de règle publiée)" : std::string());
    }
}

// Compares the stock in a fresh mix with the least the maker asks for. It writes either a basis or
// an alarm and never proposes a time.
void one_shot_wear(BathWear& w, const BathInput& in, std::span<const BathRule> all) {
    const auto rules = rules_for(all, in.product, in.dilution);
    const BathRule* once = first_rule(rules, "usage unique");
    const std::string what = trim(in.product + " " + in.dilution) + " à usage unique : ";
    if (!once) {
        w.basis = trim(in.product + " " + in.dilution) + " : bain à usage unique";
        return;
    }
    // The rule's value is read as mL of stock per film: 100 for a tank of 2 films needs 200 mL.
    const double need = once->value * in.tank_films;
    const double ratio = stock_ratio(in.dilution);
    // Without a volume or a readable dilution the stock cannot be worked out, so only the minimum
    // is stated. This also keeps a ratio of 0 out of the division below.
    if (!(in.one_shot_ml > 0) || ratio <= 0) {
        w.basis = what + "au moins " + number(need) + " mL de stock pour " +
                  films_text(in.tank_films) + cite(*once);
        return;
    }
    // 300 mL at 1+1 has a ratio of 2 and holds 150 mL of stock. If 200 mL are needed, the alarm
    // turns that back into 200 x 2 = 400 mL of bath.
    const double stock = in.one_shot_ml / ratio;
    if (stock + kEpsilon < need)
        add_alarm(w, what + number(stock) + " mL de stock pour " + films_text(in.tank_films) +
                         ", il en faut au moins " + number(need) + " mL" + cite(*once) +
                         ". Préparez au moins " + number(need * ratio) + " mL de bain.");
    else
        w.basis = what + number(stock) + " mL de stock pour " + films_text(in.tank_films) +
                  ", au moins " + number(need) + " mL" + cite(*once);
}

} // namespace

// Text that begins with one of the stock words gives "stock" whatever follows it. In other text
// the spaces go and a colon becomes a plus, so "1 : 3" gives "1+3".
std::string dilution_key(std::string_view text) {
    std::string t = ascii_lower(trim(text));
    for (const char* word : {"stock", "pur", "neat", "full"})
        if (t.rfind(word, 0) == 0) return "stock";
    std::string out;
    for (char c : t) {
        if (c == ' ') continue;
        out += c == ':' ? '+' : c;
    }
    return out;
}

std::string short_source(std::string_view source) {
    // Without a comma, find returns npos and substr takes the whole text.
    const size_t comma = source.find(',');
    return trim(source.substr(0, comma));
}

std::int64_t add_months(std::int64_t wall, int months) {
    const std::time_t t = static_cast<std::time_t>(wall);
    std::tm parts{};
    // Both conversions are in UTC, so the local zone and summer time do not shift the result.
    gmtime_r(&t, &parts);
    // The month may pass 11 here, and timegm carries it into the year: November (10) plus 3 is 13,
    // February of the next year. A day the month lacks runs over, so 31 January plus one month
    // gives 3 March, or 2 March in a leap year.
    parts.tm_mon += months;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::string wall_date_text(std::int64_t wall) {
    const WallParts p = wall_parts(wall);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

BathWear bath_wear(const BathInput& in, std::span<const BathRule> rules) {
    // With neither a bottle nor a one-shot developer this stays empty: no time, basis or alarm. A
    // bottle takes precedence over one_shot.
    BathWear w;
    if (in.bottle)
        bottle_wear(w, in, *in.bottle, rules);
    else if (in.one_shot && in.kind == KindDeveloper)
        one_shot_wear(w, in, rules);
    return w;
}

BathWear step_bath_wear(Db& db, const ScenarioRecord& sc, const StepBath& bath, int kind,
                        int nominal_sec, std::int64_t now) {
    BathInput in;
    in.kind = kind;
    in.nominal_sec = nominal_sec;
    in.now = now;
    in.tank_films = tank_equivalent(db, sc);
    in.one_shot = bath.bottle_id == 0 && bath.one_shot;
    in.one_shot_ml = bath.one_shot_ml;
    in.product = sc.developer;
    in.dilution = sc.dilution;
    // Declared out here because in.bottle points into it until bath_wear has returned.
    std::optional<Bottle> bottle;
    if (bath.bottle_id > 0) {
        bottle = read_bottle(db, bath.bottle_id);
        // When no bottle is found for the id the result is empty, so the step keeps its own time.
        if (!bottle) return {};
        in.bottle = &*bottle;
        // Looked up by the bottle's product, not by the scenario's developer. For other kinds it
        // stays 0, which turns the percent per film off.
        if (kind == KindDeveloper)
            in.stock_film_pct = db.query_double(
                "SELECT stock_film_pct FROM developers WHERE name = ?", {bottle->product});
    } else if (!in.one_shot) {
        return {};
    }
    const std::vector<BathRule> rules = read_bath_rules(db);
    return bath_wear(in, rules);
}

void apply_bath_times(const Services& sv, TimerState& t) {
    // Read once, so that the shelf lives of all the steps are judged at the same instant.
    const std::int64_t now = sv.clock.wall();
    for (RunStep& s : t.steps) {
        // A countdown's cues are laid out from its duration and its end tick together, so the
        // duration must not change under it.
        if (s.State == StepState::Running || s.State == StepState::Paused) continue;
        const BathWear w =
            s.Bath.said() ? step_bath_wear(sv.db, t.scenario, s.Bath, s.Kind, s.NominalSec, now)
                          : BathWear{};
        // Set before the test for a corrected time, so such a step still shows its bath's
        // warnings. A step with no bath gets empty texts, which clears those of an earlier pass.
        s.BathBasis = w.basis;
        s.BathAlarm = w.alarm;
        // A time corrected for this session by the user stands.
        if (s.SessionCorrected) continue;
        // Falls back to the nominal time and not to the previous duration, so repeated calls never
        // add one adjustment to another.
        s.DurationSec = w.time_sec > 0 ? w.time_sec : s.NominalSec;
        // A finished step takes the new duration, but its remaining time is left alone.
        if (s.State == StepState::Ready) s.RemainingSec = s.DurationSec;
    }
}

} // namespace tempiro
