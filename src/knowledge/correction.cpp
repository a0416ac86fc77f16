/*
 * Adapts a development time to the real bath by multiplying the base seconds by factors for
 * temperature, dilution, agitation, push or pull and the user's own adjustment. The caller sets
 * the real dilution, lets fill_from_base_line copy the base line's figures and search its
 * neighbours, then hands the input to compute_correction. Dilution texts are parsed into ratios,
 * so that a power law can link them to time. Published factors take precedence over coefficients,
 * and the result carries warnings, reasons for doubt and a refusal flag beside the time. The
 * remaining functions build labels for derived lines and notices for the timer.
 */
#include "knowledge/correction.h"

#include <algorithm>
#include <cmath>

#include "base/values.h"
#include "domain/records.h"
#include "knowledge/bottle_rules.h"
#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"

namespace tempiro {

namespace {

// substr cuts the length to what is there, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Signs are left out on purpose of the scan: "+" has to end a run so that parse_dilution_ratio can
// find it as the separator.
bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

// A run of digits, points and commas read as strtod reads it, "," as ".".
double read_run(std::string_view run) {
    std::string t(run);
    for (char& c : t)
        if (c == ',') c = '.';
    // A run without a readable number counts as 0. As the first part that makes the dilution
    // unreadable; as the second part it gives ratio 1.
    auto v = leading_decimal(t);
    return v ? *v : 0.0;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN is tested first because it fails
// both comparisons below and would reach the cast, which is undefined for it. The 9.0e18 limits
// lie just inside the 64-bit range and also catch the infinities.
std::int64_t round_half_away(double x) {
    double r = std::round(x);
    if (std::isnan(r)) return 0;
    if (r > 9.0e18) return static_cast<std::int64_t>(9.0e18);
    if (r < -9.0e18) return static_cast<std::int64_t>(-9.0e18);
    return static_cast<std::int64_t>(r);
}

// Dilutions compare trimmed and lower-cased ("Stock" and " stock " agree).
std::string folded_dilution(std::string_view text) {
    return unicode_lower(trim(text));
}

void add_warning(std::string& warnings, std::string_view text) {
    warnings += text;
    warnings += '\n';
}

} // namespace

// Tries the words for an undiluted bath, then a one-letter code, then two numbers around a
// separator. The three separators mean the same, parts added to parts: "1+25" gives (1 + 25) / 1 =
// 26 and "2:3" gives 2.5. Callers test the result for > 0 before dividing by it or taking a
// logarithm.
double parse_dilution_ratio(std::string_view text) {
    const std::string t = ascii_lower(trim(text));
    if (t.empty()) return 0;
    if (starts_with(t, "stock") || starts_with(t, "pur") || starts_with(t, "neat")) return 1;

    // One-letter codes of the developer makers (Dilution B, dil. h ...).
    std::string code = t;
    // Each count given to substr is the length of the prefix just tested. A text without a prefix
    // stays whole, so a bare "b" is accepted as a code too.
    if (starts_with(code, "dilution "))
        code = trim(std::string_view(code).substr(9));
    else if (starts_with(code, "dil."))
        code = trim(std::string_view(code).substr(4));
    else if (starts_with(code, "dil "))
        code = trim(std::string_view(code).substr(4));
    // A longer rest is no code: "dilution 1+31" goes on to the number search, which reads t and
    // skips the leading word itself.
    if (code.size() == 1) {
        // The entries are already total parts, not parts of water: "dil b" gives 32, the same as
        // "1+31".
        static constexpr double kCodes[] = {16, 32, 20, 40, 48, 80, 120, 64}; // a .. h
        char c = code[0];
        if (c >= 'a' && c <= 'h') return kCodes[c - 'a'];
    }

    // "A+B", "A:B" or "A/B" after any leading words.
    size_t i = 0;
    while (i < t.size() && !is_number_char(t[i]))
        ++i;
    size_t a_start = i;
    while (i < t.size() && is_number_char(t[i]))
        ++i;
    std::string_view a_run = std::string_view(t).substr(a_start, i - a_start);
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    // A number with no separator after it is not a ratio, so "50" gives 0. Blanks around the
    // separator are skipped, so "1 + 1" and "1+1" agree.
    if (i >= t.size() || (t[i] != '+' && t[i] != ':' && t[i] != '/')) return 0;
    ++i;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    size_t b_start = i;
    while (i < t.size() && is_number_char(t[i]))
        ++i;
    // Whatever follows the second number is ignored: "1+1 (rotatif)" still gives 2. Callers that
    // must tell such labels apart have to look at the text.
    std::string_view b_run = std::string_view(t).substr(b_start, i - b_start);
    if (a_run.empty() || b_run.empty()) return 0;
    double a = read_run(a_run);
    double b = read_run(b_run);
    // Written as a negation so that NaN is rejected along with zero, before a becomes the divisor.
    if (!(a > 0)) return 0;
    double r = (a + b) / a;
    return std::isfinite(r) ? r : 0;
}

double temperature_factor(double ref_c, double real_c, double temp_coeff_pct) {
    double base = 1.0 - temp_coeff_pct / 100.0;
    // The floor keeps the base positive, since pow of a negative base with a fractional difference
    // is NaN. The negated test also replaces a NaN coefficient.
    if (!(base >= 0.05)) base = 0.05;
    return std::pow(base, real_c - ref_c);
}

double agitation_factor(bool rotary, bool prewash, double rotary_reduction) {
    return rotary && !prewash ? rotary_reduction : 1.0;
}

// The factor applies once per stop: two stops at 1.23 give 1.513. For a pull the count is made
// positive, because pull_factor is itself the shortening per stop and a negative power would
// lengthen the time.
double push_pull_factor(std::int64_t stops, double push_factor, double pull_factor) {
    if (stops > 0) return std::pow(push_factor, static_cast<double>(stops));
    if (stops < 0) return std::pow(pull_factor, static_cast<double>(-stops));
    return 1.0;
}

// The scan has no early exit, so among several matches the last one wins and the order of the span
// matters. Texts are compared, not ratios: "1:1" is not found when "1+1" is wanted.
std::int64_t published_time_at(std::string_view real_dilution,
                               std::span<const DevTimeLine> others) {
    const std::string wanted = folded_dilution(real_dilution);
    std::int64_t found = 0;
    for (const auto& line : others)
        if (folded_dilution(line.dilution) == wanted) found = line.duration_sec;
    return found;
}

// Solves t2 / t1 = (r2 / r1)^e for e. From stock at 360 s to "1+1" at 600 s: ln(1.667) / ln(2) =
// 0.74. Times below 1 s, ratios that are not positive and nearly equal ratios, whose logarithm
// would divide by almost zero, give -1.
double exponent_from_two_lines(double r1, double r2, std::int64_t t1, std::int64_t t2) {
    if (t1 < 1 || t2 < 1 || !(r1 > 0) || !(r2 > 0) || !(std::fabs(r2 - r1) >= 0.0001)) return -1;
    return std::log(static_cast<double>(t2) / static_cast<double>(t1)) / std::log(r2 / r1);
}

// Uses the line whose ratio is nearest to the real one on a logarithmic scale. For a real "1+2"
// (ratio 3), "1+3" lies at ln(4/3) = 0.29 and "1+1" at ln(3/2) = 0.41, so the exponent comes from
// the base and "1+3". The result is -1 when no line will do.
double table_dilution_exponent(double real_ratio, const DevTimeLine& base,
                               std::span<const DevTimeLine> others) {
    const double ref = parse_dilution_ratio(base.dilution);
    if (!(ref > 0) || !(real_ratio > 0)) return -1;
    double best_distance = 1000000;
    double best = -1;
    for (const auto& line : others) {
        // Lines saved from a corrected time carry their conditions in
        // parentheses: they are not published data.
        if (line.dilution.find('(') != std::string::npos) continue;
        double r = parse_dilution_ratio(line.dilution);
        if (!(r > 0) || std::fabs(r - ref) <= 0.0001) continue;
        double d = std::fabs(std::log(r / real_ratio));
        if (d < best_distance) {
            double e = exponent_from_two_lines(ref, r, base.duration_sec, line.duration_sec);
            // The distance is updated only with an accepted exponent. A near line whose time falls
            // as the dilution rises therefore does not shut out a usable line further away.
            if (e >= 0) {
                best_distance = d;
                best = e;
            }
        }
    }
    // Limits how far one steep pair of lines can stretch a time: doubling the ratio then lengthens
    // it by at most 2^1.5 = 2.83. The -1 for "none" passes unchanged.
    if (best > 1.5) best = 1.5;
    return best;
}

// Picks a source for each factor, multiplies, and then adds warnings, which leave the time as it
// is. With 360 s at 20 °C, a real bath at 22 °C, 7 % and the other factors at 1, the product is
// 311.4 and the time 311 s.
CorrectionResult compute_correction(const CorrectionInput& in) {
    CorrectionResult out;
    const DeveloperCoefficients& k = in.coefficients;
    const double ref_ratio = parse_dilution_ratio(in.ref_dilution);
    const double real_ratio = parse_dilution_ratio(in.real_dilution);
    // Equal texts settle the dilution factor at 1 even when neither can be parsed, so an unusual
    // but identical wording brings no warning.
    const bool same_dilution =
        folded_dilution(in.ref_dilution) == folded_dilution(in.real_dilution);
    const bool automatic = k.auto_corr;
    // Zero, a negative number or NaN counts as no manual factor, which keeps an unset field from
    // wiping out the time.
    const double manual = in.manual_factor > 0 ? in.manual_factor : 1.0;

    // The published lines, when the caller read them, come before any
    // coefficient; the automatic-corrections switch turns them off too.
    const PublishedBasis& pub = in.published;
    const bool published = automatic && pub.valid;

    out.temperature_factor =
        published   ? pub.temperature_factor
        : automatic ? temperature_factor(in.ref_temp_c, in.real_temp_c, k.temp_coeff_pct)
                    : 1.0;

    // The order of these branches is the order of trust. A published time at the real dilution is
    // tested before the automatic switch, so it still acts when corrections are off, as the
    // message further down tells the user. The power law comes last, once both ratios are known to
    // be positive.
    if (same_dilution) {
        out.dilution_factor = 1;
    } else if (published && pub.dilution_factor > 0) {
        out.dilution_factor = pub.dilution_factor;
        if (pub.dilution_default)
            add_warning(out.warnings,
                        "Dilution estimée avec un exposant générique (" +
                            format_fixed(pub.dilution_exponent, 2) +
                            ") : le temps réel dépend du révélateur. Ajoutez le temps publié pour "
                            "cette dilution si vous le connaissez.");
    } else if (in.published_real_sec >= 1 && in.base_time_sec >= 1) {
        // The quotient of two published times: 600 s over 360 s gives 1.67. The test above keeps
        // the divisor at 1 or more.
        out.dilution_factor =
            static_cast<double>(in.published_real_sec) / static_cast<double>(in.base_time_sec);
    } else if (!automatic) {
        out.dilution_factor = 1;
    } else if (!(ref_ratio > 0) || !(real_ratio > 0)) {
        out.dilution_factor = 1;
        add_warning(out.warnings, "Dilution non reconnue (formats : Stock, 1+1, 1+25, 1:50) : "
                                  "aucune correction de dilution appliquée.");
    } else {
        // A negative exponent means the table offered none, so the developer's coefficient steps
        // in with a warning. From stock to "1+1" with 0.76 the factor is 2^0.76 = 1.69.
        double exponent = in.table_exponent;
        if (exponent < 0) {
            exponent = k.dilution_exponent;
            add_warning(out.warnings,
                        "Dilution estimée avec un exposant générique (" +
                            format_fixed(exponent, 2) +
                            ") : le temps réel dépend du révélateur. Ajoutez le temps publié pour "
                            "cette dilution si vous le connaissez.");
        }
        out.dilution_factor = std::pow(real_ratio / ref_ratio, exponent);
    }

    if (published) {
        // The published rotary factor goes through the same function as the coefficient, so a
        // prewash cancels the reduction in both branches.
        out.agitation_factor = agitation_factor(in.rotary, in.prewash, pub.rotary_factor);
        out.push_pull_factor = pub.push_pull_factor;
    } else if (automatic) {
        out.agitation_factor = agitation_factor(in.rotary, in.prewash, k.rotary_reduction);
        out.push_pull_factor = push_pull_factor(in.stops, k.push_factor, k.pull_factor);
    } else {
        out.agitation_factor = 1;
        out.push_pull_factor = 1;
        add_warning(out.warnings,
                    "Corrections automatiques désactivées pour ce révélateur : seuls "
                    "le temps publié pour la dilution et le facteur manuel agissent.");
    }
    out.manual_factor = manual;

    // Rounding happens once, on the full product, so errors do not add up from factor to factor.
    // The raw figure is kept beside the clamped time_sec because the refusal at the end must judge
    // what was computed, not the 1 s floor.
    const std::int64_t raw_seconds =
        round_half_away(static_cast<double>(in.base_time_sec) * out.temperature_factor *
                        out.dilution_factor * out.agitation_factor * out.push_pull_factor * manual);
    out.time_sec = raw_seconds < 1 ? 1 : raw_seconds;

    if (automatic && (in.real_temp_c < 18 || in.real_temp_c > 24))
        add_warning(out.warnings, "Température hors de 18-24 °C : correction moins fiable "
                                  "(l'abaque Ilford s'arrête à 18 °C).");
    // The temperature factor holds over the span of the makers' charts
    // around their published bath (Ilford's runs 18-24 °C for 20 °C);
    // further away it is a guess, whatever the absolute temperature. The
    // published bath is the nearest one the time rests on.
    constexpr double kReliableSpanC = 5;
    // A nearest temperature of 0 means the basis gave none, and the base line's own temperature is
    // used. With 20 °C published, 25 °C passes and 25.5 °C warns; this check runs even when
    // automatic corrections are off.
    const double published_c =
        published && pub.nearest_temp_c > 0 ? pub.nearest_temp_c : in.ref_temp_c;
    if (std::fabs(in.real_temp_c - published_c) > kReliableSpanC)
        add_warning(out.warnings, "Bain à " + format_temperature(in.real_temp_c) +
                                      " °C pour un temps publié à " +
                                      format_temperature(published_c) +
                                      " °C : au-delà de 5 °C d'écart la correction n'est pas "
                                      "fiable. Cherchez un temps publié à cette température.");
    // Adds to the earlier temperature warnings instead of replacing them: 14 °C against a 20 °C
    // reference brings all three.
    if (automatic && in.real_temp_c < 16)
        add_warning(out.warnings, "Sous environ 16 °C, l'hydroquinone perd fortement en activité "
                                  "(retours de praticiens) : le temps réel peut être plus long que "
                                  "calculé.");
    if (out.time_sec < 300)
        add_warning(out.warnings, "Temps inférieur à 5 min : risque de développement irrégulier "
                                  "(recommandation Ilford).");
    // A maker whose rotary tables print its small-tank times gives nothing
    // to warn about.
    if (automatic && in.rotary && !in.prewash && !(published && pub.rotary_as_tank))
        add_warning(out.warnings,
                    "Agitation rotative : réduction indicative. Ilford : jusqu'à 15 % sans "
                    "prérinçage ; Jobo : environ 15 %, de -25 % à +10 % selon le film et le "
                    "révélateur. À valider par un essai.");
    if (automatic && in.rotary && in.prewash)
        add_warning(
            out.warnings,
            "Prémouillage de 5 min en rotatif : Jobo conseille de garder le temps manuel, "
            "mais Ilford déconseille le prérinçage (risque d'irrégularité). Deux méthodes : "
            "gardez celle que vous avez validée par un essai.");
    // The messages follow agitation_choice while the factor follows the separate rotary flag, and
    // nothing here derives one from the other, so a caller has to set both consistently.
    if (in.agitation_choice == AgitManual && published && !pub.agitation_warning.empty())
        add_warning(out.warnings, pub.agitation_warning);
    if (in.agitation_choice == AgitSpaced)
        add_warning(out.warnings,
                    "Agitation espacée : le développement est un peu moins actif qu'en agitation "
                    "manuelle classique. Le temps n'est PAS modifié : à valider par un essai (ou "
                    "utilisez le facteur manuel).");
    if (in.agitation_choice == AgitSemiStand || in.agitation_choice == AgitStand)
        add_warning(out.warnings,
                    "Semi-stand / stand : les temps publiés sont nettement plus longs (dilutions "
                    "fortes) et ne se déduisent pas par un simple facteur. Le temps n'est PAS "
                    "modifié : saisissez le temps publié pour cette méthode (facteur manuel ou "
                    "ligne dédiée).");
    if (published && pub.temp_default)
        add_warning(out.warnings,
                    "Température hors des lignes publiées, corrigée avec le coefficient par "
                    "défaut (" +
                        format_trimmed(k.temp_coeff_pct, 2) +
                        " %/°C) : non mesuré pour ce révélateur, à valider par un essai.");
    // Push and pull published or measured for the film are not generic.
    if (automatic && in.stops != 0 && (!published || pub.push_default))
        add_warning(out.warnings, "Poussée / retrait : facteur générique. Selon la pellicule, "
                                  "l'écart réel varie beaucoup : les temps publiés pour votre "
                                  "pellicule font foi.");

    // Beyond the tables: the conditions the makers publish for the
    // developer, and twice or half the nearest published time. The manual
    // factor is the user's own and does not count.
    if (published) out.outside = pub.outside;
    if (automatic) {
        // Leaves out the manual factor and the rounding. With a nearest time of 360 s, a model
        // above 720 s or below 180 s is reported; exactly 720 or 180 is not.
        const double model = static_cast<double>(in.base_time_sec) * out.temperature_factor *
                             out.dilution_factor * out.agitation_factor * out.push_pull_factor;
        const bool from_sheet = published && pub.nearest_seconds > 0;
        const double nearest =
            from_sheet ? pub.nearest_seconds : static_cast<double>(in.base_time_sec);
        if (nearest >= 1 && (model > 2 * nearest || model < nearest / 2)) {
            if (!out.outside.empty()) out.outside += '\n';
            // Both branches of the last choice open a parenthesis that the final string closes, so
            // they must be changed together.
            out.outside +=
                "Hors des tables : le temps proposé (" + format_duration(round_half_away(model)) +
                ") est " + (model > 2 * nearest ? "plus du double" : "moins de la moitié") +
                (from_sheet
                     ? " du temps publié le plus proche (" + pub.nearest_text
                     : " du temps de la ligne choisie (" + format_duration(in.base_time_sec)) +
                ").";
        }
    }
    out.refused = !plausible_development_time(raw_seconds);

    // The basis can carry a text without being valid. With automatic corrections on, that text is
    // still shown although the factors came from the coefficients.
    if (published)
        out.basis = pub.text;
    else if (automatic)
        out.basis = !pub.text.empty()
                        ? pub.text
                        : "Base : la ligne choisie, corrigée avec les coefficients du révélateur";
    else
        out.basis = "Base : la ligne choisie, sans correction automatique";
    return out;
}

// Leaves temperatures of the real bath, agitation, stops, coefficients and the published basis as
// the caller set them. With no other lines the two searches give 0 and -1, which sends
// compute_correction to the coefficients.
void fill_from_base_line(CorrectionInput& in, const DevTimeLine& base,
                         std::span<const DevTimeLine> others) {
    in.base_time_sec = base.duration_sec;
    in.ref_temp_c = base.temperature_c;
    in.ref_dilution = base.dilution;
    in.published_real_sec = published_time_at(in.real_dilution, others);
    in.table_exponent =
        table_dilution_exponent(parse_dilution_ratio(in.real_dilution), base, others);
}

// Gives for example "1+1 (rotatif, prémouillage)". The opening parenthesis is more than style:
// table_dilution_exponent recognises corrected lines by it. A prewash without rotary agitation
// leaves no trace, as it does not change the time either.
std::string derived_dilution_label(std::string_view real_dilution, bool rotary, bool prewash,
                                   double manual_factor) {
    std::string extras;
    if (rotary) {
        extras = "rotatif";
        if (prewash) extras += ", prémouillage";
    }
    if (std::fabs(manual_factor - 1.0) > 0.0005) {
        if (!extras.empty()) extras += ", ";
        extras += "x" + format_fixed(manual_factor, 2);
    }
    if (extras.empty()) return std::string(real_dilution);
    return trim(std::string(real_dilution) + " (" + extras + ")");
}

// Doubles or halves the first run of digits per stop and keeps the text around it: "ISO 400" with
// +1 becomes "ISO 800 (push +1)", with -1 "ISO 200 (pull -1)". The minus sign comes from the
// number itself.
std::string derived_iso_label(std::string_view iso, std::int64_t stops) {
    if (stops == 0) return std::string(iso);
    const std::string tag =
        stops > 0 ? "push +" + std::to_string(stops) : "pull " + std::to_string(stops);
    size_t start = 0;
    while (start < iso.size() && !(iso[start] >= '0' && iso[start] <= '9'))
        ++start;
    if (start == iso.size()) return trim(std::string(iso) + " (" + tag + ")");
    size_t end = start;
    while (end < iso.size() && iso[end] >= '0' && iso[end] <= '9')
        ++end;
    const double n = read_run(iso.substr(start, end - start));
    // Stops beyond the dialog's range only matter for absurd input; keep the
    // power finite.
    const int exponent = static_cast<int>(std::clamp<std::int64_t>(stops, -60, 60));
    // A push multiplies, so a whole number stays whole; a pull may not divide evenly and is
    // rounded, 125 at one stop down giving 62.5 and then 63.
    double value =
        exponent > 0 ? n * std::ldexp(1.0, exponent) : std::round(n / std::ldexp(1.0, -exponent));
    return std::string(iso.substr(0, start)) + format_fixed(value, 0) +
           std::string(iso.substr(end)) + " (" + tag + ")";
}

std::string stock_reuse_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache) {
    // The count of films in reused stock is the bottle's.
    return bath_notice(db, scenario, cache);
}

// Stops at the first developer step that qualifies; exactly 3600 s already does. A schedule with a
// zero interval or a zero duration does not count as regular agitation.
std::string stand_time_warning(std::span<const StepDef> steps) {
    for (const auto& s : steps) {
        if (s.Kind != KindDeveloper || s.DurationSec < 3600) continue;
        const bool regular =
            s.Agit.Mode == AgitationMode::Continuous ||
            (s.Agit.Mode == AgitationMode::Scheduled && s.Agit.EverySec > 0 && s.Agit.DurSec > 0);
        if (!regular) continue;
        return "Le temps du révélateur est de " + format_duration(s.DurationSec) +
               " (1 h) alors que l'agitation prévue est régulière ou continue.\nCe temps "
               "correspond probablement à un développement STAND (agitation au début seulement) "
               ":\nvérifiez l'agitation de l'étape (préset « Stand » ou « Semi-stand »).";
    }
    return {};
}

} // namespace tempiro
