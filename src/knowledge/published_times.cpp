/*
 * Estimates a development time for given conditions from a developer's published lines, then turns
 * it into factors and an explanatory text. estimate_published_time drops derived lines, lets a fit
 * of the film's own lines replace coefficients and calls resolve, which nests three steps:
 * dilution outside, then EI, then temperature. Each step uses matching lines if it can, else
 * interpolates between the two neighbours, else extrapolates from the nearest level. Times travel
 * as natural logarithms, so factors add up and blends are geometric. published_basis runs the
 * estimate three times, changing one condition at a time, and divides the results into separate
 * factors.
 */
#include "knowledge/published_times.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/values.h"
#include "knowledge/coefficient_fit.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// In degrees Celsius, the same tolerance as the 0.001 in the SQL of find_line_id and other_lines.
constexpr double kSameTemperature = 0.001;
// In stops, on a log2 scale: EI 400 and 402 differ by about 0.007 and count as equal, 400 and 410
// by about 0.036 and do not.
constexpr double kSameStops = 0.01;
// On a natural log scale, so about 0.1 %: ratios 50 and 51 differ by about 0.02 and stay separate
// dilutions.
constexpr double kSameLogRatio = 0.001;

// A line with its texts parsed once, so the many comparisons below need no parsing. It only points
// at the line: the span or vector that holds the line must outlive the point.
struct Point {
    const DevTimeLine* line;
    double ratio;        // 0 when the dilution is not readable
    std::string dil_key; // folded text, for unreadable dilutions
    double ei;           // 0 when the ISO has no number
    std::string iso_key;
};

std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

// Ratios decide when both are readable, so different spellings of one dilution match; otherwise
// the folded texts must be equal.
bool same_dilution(const Point& p, double ratio, const std::string& key) {
    if (p.ratio > 0 && ratio > 0) return std::fabs(std::log(p.ratio / ratio)) < kSameLogRatio;
    return p.dil_key == key;
}

bool same_ei(const Point& p, double ei, const std::string& key) {
    if (p.ei > 0 && ei > 0) return std::fabs(std::log2(p.ei / ei)) < kSameStops;
    // The text counts only when the target has no EI. published_basis shifts ei for a push but
    // leaves iso at the base line's text, which must not match then.
    return ei <= 0 && p.iso_key == key;
}

// Needs a duration of at least 1 s; estimate_published_time filters out shorter ones before any
// point is built.
double ln_time(const Point& p) {
    return std::log(static_cast<double>(p.line->duration_sec));
}

std::string origin_text(CoefficientOrigin origin, std::int64_t lines) {
    switch (origin) {
    case CoefficientOrigin::Measured:
        return "mesuré sur " + std::to_string(lines) + " lignes publiées";
    case CoefficientOrigin::Film:
        return "mesuré sur " + std::to_string(lines) + " lignes publiées de ce film";
    case CoefficientOrigin::User:
        return "(vos coefficients)";
    case CoefficientOrigin::Default:
        // Leaves the switch for the shared return below, so an origin without a case of its own
        // also reads as a default.
        break;
    }
    return "par défaut (non mesuré pour ce révélateur)";
}

std::string temperature_text(double c) {
    return format_temperature(c) + " °C";
}

std::string ei_text(double ei) {
    return "EI " + format_trimmed(ei, 0);
}

std::string dilution_text(const Point& p) {
    const std::string d = trim(p.line->dilution);
    return d.empty() ? "(sans dilution)" : d;
}

// What one resolution step found: the log of the time, the lines it rests
// on and how each condition was met.
struct Resolution {
    // False means that no published line could be used; the other fields then have no meaning.
    bool ok = false;
    double ln_t = 0;
    // Ids of the lines the time rests on. published_basis looks up their sources to name the
    // sheets and the reference agitation.
    std::vector<std::int64_t> anchors;
    std::vector<std::string> temp_notes, ei_notes, dil_notes;
    // When both stay false, the time is that of one published line, unchanged;
    // estimate_published_time derives `exact` from this.
    bool interpolated = false, extrapolated = false;
    // Set only when a default coefficient really entered the time, not when a default merely
    // exists.
    bool temp_default = false, push_default = false, dilution_default = false;
    double dilution_exponent = -1;
};

// Linear search keeps the order of first mention, which is the order the user reads.
void add_unique(std::vector<std::string>& list, const std::string& s) {
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

void add_unique(std::vector<std::int64_t>& list, std::int64_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// a and b blended with weight w on b; the notes of both are kept.
Resolution blend(const Resolution& a, const Resolution& b, double w) {
    Resolution r = a;
    // Linear in the logarithm, so geometric in time: 300 s and 600 s with w 0.5 give about 424 s,
    // not 450 s.
    r.ln_t = a.ln_t + (b.ln_t - a.ln_t) * w;
    for (auto id : b.anchors)
        add_unique(r.anchors, id);
    for (const auto& n : b.temp_notes)
        add_unique(r.temp_notes, n);
    for (const auto& n : b.ei_notes)
        add_unique(r.ei_notes, n);
    for (const auto& n : b.dil_notes)
        add_unique(r.dil_notes, n);
    r.interpolated = true;
    // One extrapolated end makes the blend extrapolated too, although it is also marked as
    // interpolated. published_basis tests extrapolated first, so the text names the weaker basis.
    r.extrapolated = a.extrapolated || b.extrapolated;
    r.temp_default = a.temp_default || b.temp_default;
    r.push_default = a.push_default || b.push_default;
    r.dilution_default = a.dilution_default || b.dilution_default;
    return r;
}

// Text key for grouping lines by dilution. The "t:" prefix keeps an unreadable dilution from
// sharing a group with a formatted ratio.
std::string dil_group(const Point& p) {
    return p.ratio > 0 ? format_fixed(p.ratio, 3) : "t:" + p.dil_key;
}
std::string ei_group(const Point& p) {
    return p.ei > 0 ? format_fixed(p.ei, 0) : "t:" + p.iso_key;
}

// The step from one condition to another as the film's other keys show it:
// the mean log ratio over the keys published at both, with how many keys.
struct Step {
    double ln_ratio = 0;
    int keys = 0;
};
// Compares like with like: key_of names what stays the same, at_from and at_to pick the two ends
// of the changing condition. A key published at one end only adds nothing, so differences between
// keys do not leak into the step.
template <class KeyOf, class From, class To>
Step parallel_step(const std::vector<Point>& all, KeyOf key_of, From at_from, To at_to) {
    // The optional tells a missing end from a logarithm of 0, the value of a 1 s time. If several
    // lines share a key and an end, the last one counts.
    std::map<std::string, std::pair<std::optional<double>, std::optional<double>>> keys;
    for (const Point& p : all) {
        if (at_from(p)) keys[key_of(p)].first = ln_time(p);
        if (at_to(p)) keys[key_of(p)].second = ln_time(p);
    }
    Step s;
    for (const auto& [key, ends] : keys)
        if (ends.first && ends.second) {
            s.ln_ratio += *ends.second - *ends.first;
            ++s.keys;
        }
    // A mean of logarithms is a geometric mean of factors: two keys showing x0.80 and x0.90 give
    // about x0.85. Without keys ln_ratio stays 0 and callers must look at keys first.
    if (s.keys > 0) s.ln_ratio /= s.keys;
    return s;
}

// The lines of the film, and every line of the developer.
struct Lines {
    const std::vector<Point>& film;
    const std::vector<Point>& developer;
};

// Lines of one dilution and one EI, at the target temperature.
Resolution resolve_temperature(const Lines& all, const std::vector<const Point*>& points, double t,
                               const ModelCoefficients& k) {
    Resolution r;
    // The closest published temperature on each side of the target.
    const Point* below = nullptr;
    const Point* above = nullptr;
    for (const Point* p : points) {
        const double pt = p->line->temperature_c;
        // An exact temperature wins at once, whatever neighbours were seen before; this is the
        // only way to a result that is neither interpolated nor extrapolated.
        if (std::fabs(pt - t) < kSameTemperature) {
            r.ok = true;
            r.ln_t = ln_time(*p);
            r.anchors.push_back(p->line->id);
            return r;
        }
        if (pt < t && (!below || pt > below->line->temperature_c)) below = p;
        if (pt > t && (!above || pt < above->line->temperature_c)) above = p;
    }
    if (below && above) {
        const double t0 = below->line->temperature_c, t1 = above->line->temperature_c;
        // Position of the target between the two temperatures. With 390 s at 20 °C and 300 s at 24
        // °C, 22 °C gives w 0.5 and about 342 s. t1 is above t0, so there is no division by zero.
        const double w = (t - t0) / (t1 - t0);
        r.ok = true;
        r.ln_t = ln_time(*below) + (ln_time(*above) - ln_time(*below)) * w;
        r.anchors = {below->line->id, above->line->id};
        r.temp_notes.push_back("Température : interpolée entre " + temperature_text(t0) + " et " +
                               temperature_text(t1) + " (lignes publiées)");
        r.interpolated = true;
        return r;
    }
    // At most one side exists here, and it already holds the published temperature closest to the
    // target.
    const Point* nearest = below ? below : above;
    if (!nearest) return r;
    double base = 1.0 - k.values.temp_coeff_pct / 100.0;
    // Keeps the logarithm below defined for a coefficient of 95 % or more. Written as a negated
    // test so that NaN is caught as well.
    if (!(base >= 0.05)) base = 0.05;
    r.ok = true;
    r.anchors.push_back(nearest->line->id);
    r.extrapolated = true;
    const double tn = nearest->line->temperature_c;
    // Other dilutions or EIs of the film published at both temperatures
    // show the step better than any coefficient, except the user's own.
    auto at_tn = [tn](const Point& p) {
        return std::fabs(p.line->temperature_c - tn) < kSameTemperature;
    };
    auto at_t = [t](const Point& p) {
        return std::fabs(p.line->temperature_c - t) < kSameTemperature;
    };
    // The same dilution at other EIs first, then any key of the film, then
    // the developer's other films.
    Step step;
    {
        const std::string dg = dil_group(*nearest);
        // The key still holds the dilution although the filter fixes it, so the keys look alike in
        // all three searches.
        step = parallel_step(
            all.film, [](const Point& p) { return dil_group(p) + "|" + ei_group(p); },
            [&](const Point& p) { return at_tn(p) && dil_group(p) == dg; },
            [&](const Point& p) { return at_t(p) && dil_group(p) == dg; });
    }
    if (step.keys == 0)
        step = parallel_step(
            all.film, [](const Point& p) { return dil_group(p) + "|" + ei_group(p); }, at_tn, at_t);
    const char* whose = "de ce film";
    if (step.keys == 0) {
        step = parallel_step(
            all.developer,
            [](const Point& p) {
                // The film joins the key here: without it, a line of one film could be paired with
                // a line of another and their speed difference taken for a temperature step.
                return folded(p.line->film) + "|" + dil_group(p) + "|" + ei_group(p);
            },
            at_tn, at_t);
        whose = "de ce révélateur";
    }
    // A step read from published lines beats the coefficient unless the user set that coefficient.
    // temp_default stays false here since no coefficient entered the time.
    if (step.keys > 0 && k.temp_origin != CoefficientOrigin::User) {
        r.ln_t = ln_time(*nearest) + step.ln_ratio;
        r.temp_notes.push_back("Température : extrapolée depuis " + temperature_text(tn) +
                               " comme les lignes " + whose + " publiées à " +
                               temperature_text(tn) + " et à " + temperature_text(t) + " (x" +
                               format_fixed(std::exp(step.ln_ratio), 2) + ")");
        return r;
    }
    const double slope = std::log(base);
    // The coefficient compounds per degree: 7 % gives a base of 0.93, so 2 °C warmer multiplies
    // the time by 0.93 squared, about 0.865, and 2 °C colder divides by it.
    r.ln_t = ln_time(*nearest) + (t - nearest->line->temperature_c) * slope;
    r.temp_notes.push_back("Température : extrapolée depuis " +
                           temperature_text(nearest->line->temperature_c) + " avec " +
                           format_trimmed(k.values.temp_coeff_pct, 2) + " %/°C " +
                           origin_text(k.temp_origin, k.temp_lines));
    r.temp_default = k.temp_origin == CoefficientOrigin::Default;
    return r;
}

// Lines of one dilution, at the target EI and temperature.
Resolution resolve_ei(const Lines& all, const std::vector<const Point*>& points,
                      const PublishedTarget& target, const std::string& iso_key,
                      const ModelCoefficients& k) {
    std::vector<const Point*> same;
    for (const Point* p : points)
        if (same_ei(*p, target.ei, iso_key)) same.push_back(p);
    // Lines at the target EI settle this step, even if their temperature has to be extrapolated;
    // other EIs are then not looked at.
    if (!same.empty()) return resolve_temperature(all, same, target.temperature_c, k);
    // Without a numeric EI there is no distance in stops, so only an equal ISO text could have
    // matched.
    if (!(target.ei > 0)) return {};

    // The published EIs, each resolved at the target temperature.
    struct Level {
        double ei;
        Resolution r;
    };
    // Distinct EIs, each listed once so that its lines are resolved together below.
    std::vector<double> eis;
    for (const Point* p : points)
        if (p->ei > 0 && std::none_of(eis.begin(), eis.end(), [&](double e) {
                return std::fabs(std::log2(e / p->ei)) < kSameStops;
            }))
            eis.push_back(p->ei);
    std::optional<Level> below, above;
    for (double e : eis) {
        std::vector<const Point*> at;
        for (const Point* p : points)
            if (p->ei > 0 && std::fabs(std::log2(p->ei / e)) < kSameStops) at.push_back(p);
        // The temperature is settled within each EI before EIs are compared, so the interpolation
        // below sees two times at the same temperature.
        Resolution r = resolve_temperature(all, at, target.temperature_c, k);
        if (!r.ok) continue;
        // Keeps the highest EI below the target and the lowest above it. The target itself cannot
        // turn up, since lines that match it returned earlier.
        if (e < target.ei && (!below || e > below->ei))
            below = Level{e, std::move(r)};
        else if (e > target.ei && (!above || e < above->ei))
            above = Level{e, std::move(r)};
    }
    if (below && above) {
        // EI is measured in stops: between 400 and 1600, EI 800 lies halfway with w 0.5, where a
        // linear scale would give a third.
        const double s0 = std::log2(below->ei), s1 = std::log2(above->ei);
        Resolution r = blend(below->r, above->r, (std::log2(target.ei) - s0) / (s1 - s0));
        r.ei_notes.push_back("Poussée / retrait : interpolé entre " + ei_text(below->ei) + " et " +
                             ei_text(above->ei) + " (lignes publiées)");
        return r;
    }
    if (below) { // pushed beyond the highest published EI
        Resolution r = below->r;
        const double stops = std::log2(target.ei / below->ei);
        // The factor applies per stop: from EI 400 to 1600 is 2 stops, so 1.23 multiplies the time
        // by about 1.51.
        r.ln_t += stops * std::log(k.values.push_factor);
        r.ei_notes.push_back("Poussée : extrapolée depuis " + ei_text(below->ei) + " avec x" +
                             format_fixed(k.values.push_factor, 2) + " par stop " +
                             origin_text(k.push_origin, k.push_lines));
        r.extrapolated = true;
        // The default may already come from the level's own result, so it is added to and not
        // overwritten.
        r.push_default = r.push_default || k.push_origin == CoefficientOrigin::Default;
        return r;
    }
    if (above) { // pulled below the lowest published EI
        Resolution r = above->r;
        // Counted downwards, so stops is positive and pull_factor below 1 shortens the time: from
        // EI 400 to 200, 0.8 applies once.
        const double stops = std::log2(above->ei / target.ei);
        r.ln_t += stops * std::log(k.values.pull_factor);
        r.ei_notes.push_back("Retrait : extrapolé depuis " + ei_text(above->ei) + " avec x" +
                             format_fixed(k.values.pull_factor, 2) + " par stop " +
                             origin_text(k.pull_origin, k.pull_lines));
        r.extrapolated = true;
        r.push_default = r.push_default || k.pull_origin == CoefficientOrigin::Default;
        return r;
    }
    return {};
}

Resolution resolve(const Lines& all, const PublishedTarget& target, const ModelCoefficients& k) {
    const std::vector<Point>& points = all.film;
    const double ratio = parse_dilution_ratio(target.dilution);
    const std::string dil_key = folded(target.dilution);
    const std::string iso_key = folded(target.iso);

    std::vector<const Point*> same;
    for (const Point& p : points)
        if (same_dilution(p, ratio, dil_key)) same.push_back(&p);
    if (!same.empty()) {
        Resolution r = resolve_ei(all, same, target, iso_key, k);
        // A failure falls through to the other dilutions, for instance when the lines at this
        // dilution have no readable EI but the target has one.
        if (r.ok) return r;
    }
    // An unreadable target dilution has no place on the ratio scale, so neither interpolation nor
    // an exponent can reach it.
    if (!(ratio > 0)) return {};

    struct Level {
        double ratio;
        std::string label;
        Resolution r;
    };
    std::optional<Level> below, above;
    // Ratios already handled. Their lines are resolved as one group, and the label comes from the
    // first line met.
    std::vector<double> done;
    for (const Point& p : points) {
        if (!(p.ratio > 0) || same_dilution(p, ratio, dil_key)) continue;
        if (std::any_of(done.begin(), done.end(),
                        [&](double d) { return std::fabs(std::log(d / p.ratio)) < kSameLogRatio; }))
            continue;
        done.push_back(p.ratio);
        std::vector<const Point*> at;
        for (const Point& q : points)
            if (q.ratio > 0 && std::fabs(std::log(q.ratio / p.ratio)) < kSameLogRatio)
                at.push_back(&q);
        // EI and temperature are settled within this dilution first, so the levels compared below
        // differ in dilution alone.
        Resolution r = resolve_ei(all, at, target, iso_key, k);
        if (!r.ok) continue;
        if (p.ratio < ratio && (!below || p.ratio > below->ratio))
            below = Level{p.ratio, dilution_text(p), std::move(r)};
        else if (p.ratio > ratio && (!above || p.ratio < above->ratio))
            above = Level{p.ratio, dilution_text(p), std::move(r)};
    }
    if (below && above) {
        // Position on a log scale: between ratios 2 and 4, a ratio of 3 lies at about 0.585. This
        // matches the power law used for extrapolation.
        const double x0 = std::log(below->ratio), x1 = std::log(above->ratio);
        Resolution r = blend(below->r, above->r, (std::log(ratio) - x0) / (x1 - x0));
        r.dil_notes.push_back("Dilution : interpolée entre " + below->label + " et " +
                              above->label + " (lignes publiées)");
        return r;
    }
    // Only one side can be set here; it is the published ratio nearest to the target.
    const Level* nearest = below ? &*below : above ? &*above : nullptr;
    if (!nearest) return {};
    // A copy that keeps the anchors, notes and flags of the inner steps; the dilution step only
    // adds to it.
    Resolution r = nearest->r;
    // Other EIs or temperatures of the film published at both dilutions,
    // then the developer's other films, before the exponent.
    {
        const double rn = nearest->ratio;
        auto at_rn = [rn](const Point& p) {
            return p.ratio > 0 && std::fabs(std::log(p.ratio / rn)) < kSameLogRatio;
        };
        auto at_r = [ratio](const Point& p) {
            return p.ratio > 0 && std::fabs(std::log(p.ratio / ratio)) < kSameLogRatio;
        };
        // EI and temperature stay fixed while the dilution changes, the counterpart of the
        // dilution and EI key in resolve_temperature.
        auto key = [](const Point& p) {
            return ei_group(p) + "|" + format_fixed(p.line->temperature_c, 2);
        };
        Step step = parallel_step(all.film, key, at_rn, at_r);
        const char* whose = "de ce film";
        if (step.keys == 0) {
            step = parallel_step(
                all.developer,
                [&key](const Point& p) { return folded(p.line->film) + "|" + key(p); }, at_rn,
                at_r);
            whose = "de ce révélateur";
        }
        // As for temperature, a step seen in published lines gives way only to the user's own
        // exponent. dilution_exponent then stays -1 because none was used.
        if (step.keys > 0 && k.dilution_origin != CoefficientOrigin::User) {
            r.ln_t += step.ln_ratio;
            r.dil_notes.push_back("Dilution : extrapolée depuis " + nearest->label +
                                  " comme les lignes " + whose + " publiées aux deux dilutions (x" +
                                  format_fixed(std::exp(step.ln_ratio), 2) + ")");
            r.extrapolated = true;
            return r;
        }
    }
    const double e = k.values.dilution_exponent;
    // Time grows as the ratio to the power e: from ratio 2 to 4 with 0.76 the factor is about
    // 1.69. A target ratio below the nearest one gives a negative logarithm and a shorter time.
    r.ln_t += e * std::log(ratio / nearest->ratio);
    r.dil_notes.push_back("Dilution : extrapolée depuis " + nearest->label + " avec l'exposant " +
                          format_fixed(e, 2) + " " +
                          origin_text(k.dilution_origin, k.dilution_lines));
    r.extrapolated = true;
    r.dilution_default = k.dilution_origin == CoefficientOrigin::Default;
    r.dilution_exponent = e;
    return r;
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

} // namespace

// A parenthesis marks a figure that is not a published one, such as the "(copie)" added by
// duplicate_line. Letting such lines in would make the estimate rest on its own derivatives.
bool is_derived_line(const DevTimeLine& line) {
    return line.dilution.find('(') != std::string::npos || line.iso.find('(') != std::string::npos;
}

// Reads the first run of digits: "400/27°" gives 400, "EI 800" gives 800, and a text without
// digits gives 0, which the callers treat as unreadable.
double iso_value(std::string_view iso) {
    size_t start = 0;
    while (start < iso.size() && !(iso[start] >= '0' && iso[start] <= '9'))
        ++start;
    size_t end = start;
    while (end < iso.size() && iso[end] >= '0' && iso[end] <= '9')
        ++end;
    if (start == end) return 0;
    return std::strtod(std::string(iso.substr(start, end - start)).c_str(), nullptr);
}

// Searches for the name anywhere in the text, so a time the user changed, whose source still names
// the sheet after the prefix, keeps that sheet's agitation. The first matching branch wins.
AgitationReference agitation_reference(std::string_view source) {
    const std::string s = ascii_lower(source);
    AgitationReference ref;
    ref.known = true;
    // The makers' small-tank agitation, as their sheets describe it.
    if (contains(s, "kodak")) {
        ref.every_30s = true;
        ref.measured_rotary = true;
        ref.text = "Kodak : 5 à 7 retournements au début puis 5 s toutes les 30 s";
    } else if (contains(s, "ilford") || contains(s, "harman") || contains(s, "kentmere")) {
        ref.text = "ILFORD : 4 retournements au début puis toutes les minutes";
    } else if (contains(s, "foma")) {
        ref.text = "FOMA : 30 s au début puis 10 s par minute";
    } else if (contains(s, "rollei") || contains(s, "maco")) {
        ref.every_30s = true;
        ref.text = "Rollei : 60 s au début puis 5 s toutes les 30 s";
    } else if (contains(s, "agfaphoto")) {
        ref.every_30s = true;
        ref.text = "AgfaPhoto : 60 s au début puis toutes les 30 s";
    } else {
        ref.known = false;
        ref.text = "non précisée par la ligne";
    }
    return ref;
}

std::vector<DevTimeLine> family_lines(Db& db, const DevTimeLine& base, LineSources& sources) {
    std::vector<LineSource> in_order;
    std::vector<DevTimeLine> lines = developer_lines(db, base.developer, in_order);
    // developer_lines returns both vectors in the same order, so index i pairs them. Entries for
    // other ids already in sources stay.
    for (size_t i = 0; i < lines.size(); ++i)
        sources[lines[i].id] = std::move(in_order[i]);
    return lines;
}

std::string line_provenance(const LineSource& source) {
    // The user's own figures are never shown as the maker's.
    if (source.user || source.text.empty()) return source_label(source);
    return "publié : " + source.text;
}

PublishedEstimate estimate_published_time(std::span<const DevTimeLine> family,
                                          const PublishedTarget& target,
                                          const ModelCoefficients& k) {
    std::vector<Point> points, developer;
    points.reserve(family.size());
    const std::string film = folded(target.film);
    for (const auto& line : family) {
        // A duration below 1 s has no usable logarithm.
        if (is_derived_line(line) || line.duration_sec < 1) continue;
        Point p{&line, parse_dilution_ratio(line.dilution), folded(line.dilution),
                iso_value(line.iso), folded(line.iso)};
        // An empty film name lets every line of the developer count as the film's own. The point
        // is copied here and moved only afterwards into the developer list.
        if (film.empty() || folded(line.film) == film) points.push_back(p);
        developer.push_back(std::move(p));
    }
    PublishedEstimate out;
    // The film's own lines at other conditions tell its slopes better than
    // the developer's, which mixes films; the user's values still win.
    ModelCoefficients kf = k;
    {
        std::vector<DevTimeLine> own;
        for (const auto& p : points)
            own.push_back(*p.line);
        const DeveloperFit film = fit_developer(own, film_box_speeds(own));
        auto adopt = [](double& value, CoefficientOrigin& origin, std::int64_t& lines,
                        const FittedValue& f) {
            // A user's coefficient stays, and a fit that rests on no lines has nothing to offer.
            // Each coefficient is decided on its own, so one may come from the film and another
            // from the caller.
            if (origin == CoefficientOrigin::User || f.lines == 0) return;
            value = f.value;
            origin = CoefficientOrigin::Film;
            lines = f.lines;
        };
        adopt(kf.values.temp_coeff_pct, kf.temp_origin, kf.temp_lines, film.temp_coeff_pct);
        adopt(kf.values.push_factor, kf.push_origin, kf.push_lines, film.push_factor);
        adopt(kf.values.pull_factor, kf.pull_origin, kf.pull_lines, film.pull_factor);
        adopt(kf.values.dilution_exponent, kf.dilution_origin, kf.dilution_lines,
              film.dilution_exponent);
    }
    const Resolution r = resolve(Lines{points, developer}, target, kf);
    if (!r.ok) return out;
    out.found = true;
    // Back from the logarithm to seconds, unrounded, so the ratios in published_basis carry no
    // rounding error.
    out.seconds = std::exp(r.ln_t);
    out.interpolated = r.interpolated;
    out.extrapolated = r.extrapolated;
    out.exact = !r.interpolated && !r.extrapolated;
    out.temp_default = r.temp_default;
    out.push_default = r.push_default;
    out.dilution_default = r.dilution_default;
    out.dilution_exponent = r.dilution_exponent;
    out.anchor_ids = r.anchors;
    // Fixed order of temperature, EI and dilution, whatever order the steps ran in.
    for (const auto* list : {&r.temp_notes, &r.ei_notes, &r.dil_notes})
        for (const auto& n : *list)
            out.notes.push_back(n);
    return out;
}

namespace {

const DevTimeLine* line_by_id(std::span<const DevTimeLine> family, std::int64_t id) {
    for (const auto& l : family)
        if (l.id == id) return &l;
    return nullptr;
}

} // namespace

PublishedBasis published_basis(const DevTimeLine& base, std::span<const DevTimeLine> family,
                               const LineSources& sources, const BasisConditions& c,
                               const ModelCoefficients& k) {
    auto source_of = [&sources](std::int64_t id) {
        auto it = sources.find(id);
        // An unknown id gives an empty, unmarked source, without adding an entry to the caller's
        // map.
        return it == sources.end() ? LineSource{} : it->second;
    };
    PublishedBasis out;
    if (is_derived_line(base) || base.duration_sec < 1) return out;
    // The base line is published data too, even when the caller's family
    // was read before it was stored.
    std::vector<DevTimeLine> lines(family.begin(), family.end());
    // Id 0 is a line not stored yet, so finding an id 0 in the family does not prove that it is
    // this one.
    if (!line_by_id(lines, base.id) || base.id == 0) lines.push_back(base);

    const double base_ei = iso_value(base.iso);
    PublishedTarget t;
    t.film = base.film;
    t.dilution = base.dilution;
    t.ei = base_ei;
    t.iso = base.iso;
    // The first target differs from the base line in temperature alone. The later ones reuse t and
    // add one change each, so the order of these assignments defines what each factor measures.
    t.temperature_c = c.real_temp_c;
    const PublishedEstimate at_temp = estimate_published_time(lines, t, k);
    // Each stop doubles or halves the EI: 400 becomes 800 at +1 and 200 at -1.
    if (base_ei > 0) t.ei = base_ei * std::ldexp(1.0, static_cast<int>(c.stops));
    const PublishedEstimate at_ei = base_ei > 0 ? estimate_published_time(lines, t, k) : at_temp;
    t.dilution = c.real_dilution;
    const PublishedEstimate real = estimate_published_time(lines, t, k);
    if (!at_temp.found || !at_ei.found) return out;

    out.valid = true;
    const double b = static_cast<double>(base.duration_sec);
    // With a readable EI and a reached dilution, the three factors multiply back to the real
    // estimate. Base 390 s, then 312, 468 and 936 s give 0.8, 1.5 and 2.0; their product 2.4 times
    // 390 is 936.
    out.temperature_factor = at_temp.seconds / b;
    if (base_ei > 0) {
        out.push_pull_factor = at_ei.seconds / at_temp.seconds;
    } else {
        // Without an EI the lines cannot be told apart by speed: the
        // coefficient alone.
        out.push_pull_factor =
            push_pull_factor(c.stops, k.values.push_factor, k.values.pull_factor);
        // Only the coefficient that was applied counts: push above 0, pull below 0, none at 0
        // stops.
        out.push_default = c.stops > 0   ? k.push_origin == CoefficientOrigin::Default
                           : c.stops < 0 ? k.pull_origin == CoefficientOrigin::Default
                                         : false;
    }
    // When the real dilution cannot be reached, the text and flags describe the estimate before
    // the dilution step, and the factor of -1 tells the caller to get it elsewhere.
    const PublishedEstimate& used = real.found ? real : at_ei;
    out.dilution_factor = real.found ? real.seconds / at_ei.seconds : -1;
    out.temp_default = used.temp_default;
    out.push_default = out.push_default || used.push_default;
    out.dilution_default = real.found && real.dilution_default;
    out.dilution_exponent = real.dilution_exponent;
    out.exact = used.exact && c.stops == 0;

    // The agitation the lines used assume; the rotary factor follows it.
    std::vector<std::string> refs;
    // Starts false without anchors, so the measured rotary factor cannot be chosen on no evidence.
    bool all_measured = !used.anchor_ids.empty();
    bool any_known = false;
    for (auto id : used.anchor_ids) {
        const AgitationReference ref = agitation_reference(source_of(id).text);
        // Lines from the same maker give the same text, which is then shown once.
        add_unique(refs, ref.text);
        any_known = any_known || ref.known;
        all_measured = all_measured && ref.measured_rotary;
    }
    std::string rotary_note;
    // rotary_30s applies only if every line used comes from a sheet flagged measured_rotary. A
    // single other line, or a coefficient set by the user, leads to the general factor instead.
    if (all_measured && k.rotary_30s > 0 && k.rotary_origin != CoefficientOrigin::User) {
        out.rotary_factor = k.rotary_30s;
        rotary_note = "Rotatif : x" + format_fixed(k.rotary_30s, 2) + " mesuré sur " +
                      std::to_string(k.rotary_30s_lines) +
                      " lignes des tables rotatives du fabricant (sa référence agite déjà "
                      "toutes les 30 s)";
    } else {
        out.rotary_factor = k.values.rotary_reduction;
        rotary_note = "Rotatif : x" + format_fixed(k.values.rotary_reduction, 2) + " " +
                      origin_text(k.rotary_origin, 0);
    }

    std::string text;
    if (used.exact) {
        // An exact estimate rests on one line, so its first anchor is the whole provenance.
        text = "Base : " + line_provenance(used.anchor_ids.empty() ? LineSource{}
                                                                   : source_of(used.anchor_ids[0]));
    } else {
        text = used.extrapolated ? "Base : extrapolé depuis la ligne publiée la plus proche"
                                 : "Base : interpolé entre lignes publiées";
        std::vector<std::string> provenances;
        for (auto id : used.anchor_ids)
            add_unique(provenances, line_provenance(source_of(id)));
        // The notes say how each condition was met; the provenances after them name the lines,
        // with the user's own figures labelled as such.
        for (const auto& n : used.notes)
            text += "\n" + n;
        for (const auto& s : provenances)
            text += "\nLigne : " + s;
    }
    // With a readable EI this step is already covered by the estimate's notes; here the
    // coefficient was applied outside the estimate and has to be reported separately.
    if (base_ei <= 0 && c.stops != 0)
        text += "\nPoussée / retrait : x" + format_fixed(out.push_pull_factor, 2) +
                " sans EI lisible dans la ligne";
    // A reference no line states is only worth saying for rotary agitation.
    if (any_known || (c.rotary && !c.prewash)) {
        text += "\nAgitation de référence : ";
        for (size_t i = 0; i < refs.size(); ++i)
            text += (i ? " ; " : "") + refs[i];
    }
    // Left out with a prewash, under the same condition that hides an unknown reference above.
    if (c.rotary && !c.prewash) text += "\n" + rotary_note;
    out.text = text;
    return out;
}

} // namespace tempiro
