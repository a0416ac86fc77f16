// How close the correction model comes to the makers' own tables, and
// whether it is a function a photographer can trust between the printed
// points. On the shipped starter set:
//
// Leave one out: each published time is predicted by the model from the
// other lines, with coefficients fitted without that line's
// developer-film-dilution key, and by the default coefficients applied
// from the nearest other published line of the same key (the baseline),
// for kind = temperature, push (push and pull) and dilution:
//   BENCH correction_error_<kind>_p90 <x> % baseline <y> % ratio <r>
//   BENCH correction_error_<kind>_median <x> % baseline <y> % ratio <r>
// Column out: every line of a developer at one printed temperature held
// out (coefficients fitted without them), each asked at that temperature
// where the same key is printed at another one; baseline as above:
//   BENCH correction_error_temperature_column_p90 <x> % baseline <y> % ratio <r>
// Sweeps, every shipped line as the base line of the correction, its own
// dilution, manual agitation:
//   BENCH correction_temperature_reversals <n>   12-30 °C by 0.5 °C, adjacent
//                                                steps where the colder bath
//                                                gets the shorter time
//   BENCH correction_push_reversals <n>          -2...+3 stops, adjacent steps
//                                                where one more stop is shorter
//   BENCH correction_max_step_jump <x> % published <y> %
//                                                largest change between 0.5 °C
//                                                neighbours; `published`: the
//                                                largest the makers' own
//                                                adjacent temperatures force
//   BENCH correction_max_step_jump_beyond_printed <x> %
//                                                the same, beyond the printed
//                                                temperatures of the base's film
//                                                on its sheet: the model's own
//                                                slopes
// With --detail, stderr shows the worst cases of each figure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../tools/starter_lines.h"
#include "base/values.h"
#include "knowledge/coefficient_fit.h"
#include "knowledge/coefficients.h"
#include "knowledge/published_times.h"

using namespace tempiro;

namespace {

// Gives the form in which developer and film names are compared. It is also the key of
// by_developer, so a lookup there must fold the name first or it finds nothing.
std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

// Compares dilutions as ratios when both parse, so two spellings of one ratio match; the tolerance
// of 0.001 on the logarithm is about 0.1 %. If either does not parse, the folded texts decide.
bool same_dilution(const DevTimeLine& a, const DevTimeLine& b) {
    const double ra = parse_dilution_ratio(a.dilution), rb = parse_dilution_ratio(b.dilution);
    if (ra > 0 && rb > 0) return std::fabs(std::log(ra / rb)) < 0.001;
    return folded(a.dilution) == folded(b.dilution);
}

// The tolerance is a hundredth of a stop: 400 and 402 differ by 0.007 stop and match, 400 and 500
// by 0.32 and do not. Speeds without a positive value are compared as text.
bool same_ei(const DevTimeLine& a, const DevTimeLine& b) {
    const double ea = iso_value(a.iso), eb = iso_value(b.iso);
    if (ea > 0 && eb > 0) return std::fabs(std::log2(ea / eb)) < 0.01;
    return folded(a.iso) == folded(b.iso);
}

bool same_temperature(const DevTimeLine& a, const DevTimeLine& b) {
    return std::fabs(a.temperature_c - b.temperature_c) < 0.001;
}

// The values index both kKindNames and the errors array of leave_one_out, and the loops there run
// from Temperature to Dilution, so the order here and in the names must stay the same.
enum Kind { Temperature, Push, Dilution };
const char* const kKindNames[] = {"temperature", "push", "dilution"};

// model and baseline are filled in pairs, one entry each per judged line, so their percentiles
// describe the same set of lines. worst is filled only with --detail.
struct Errors {
    std::vector<double> model, baseline;
    std::vector<std::pair<double, std::string>> worst;
};

// Nearest-rank percentile, without interpolation: for 25 values and p = 0.9, 22.5 rounds up to
// rank 23, which is v[22]. The vector is taken by value because it gets sorted. An empty one gives
// 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    if (rank < 1) rank = 1;
    return v[rank - 1];
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wraps a fit in the form PublishedModel takes. A coefficient counts as Measured once at least one
// line supported it, and as Default otherwise, each of the four judged separately.
ModelCoefficients as_model(const DeveloperFit& fit) {
    ModelCoefficients k;
    k.values = fitted_coefficients(fit);
    auto origin = [](const FittedValue& f) {
        return f.lines > 0 ? CoefficientOrigin::Measured : CoefficientOrigin::Default;
    };
    k.temp_origin = origin(fit.temp_coeff_pct);
    k.push_origin = origin(fit.push_factor);
    k.pull_origin = origin(fit.pull_factor);
    k.dilution_origin = origin(fit.dilution_exponent);
    k.temp_lines = fit.temp_coeff_pct.lines;
    k.push_lines = fit.push_factor.lines;
    k.pull_lines = fit.pull_factor.lines;
    k.dilution_lines = fit.dilution_exponent.lines;
    return k;
}

std::string describe(const DevTimeLine& l) {
    return l.developer + " / " + l.film + " / " + l.dilution + " / " + l.iso + " / " +
           format_temperature(l.temperature_c) + " °C / " + format_duration(l.duration_sec);
}

// A baseline of zero, as when no line could be judged, prints a ratio of 0.00 instead of dividing
// by zero.
void print_ratio(const char* name, double value, double baseline) {
    std::printf("BENCH %s %.1f %% baseline %.1f %% ratio %.2f\n", name, value, baseline,
                baseline > 0 ? value / baseline : 0.0);
}

// Sorting through reverse iterators puts the largest error first. The list stops at 30 entries
// unless BENCH_ALL is set in the environment, while the heading gives the full size.
void show_worst(std::vector<std::pair<double, std::string>> worst, const char* what) {
    std::sort(worst.rbegin(), worst.rend());
    std::fprintf(stderr, "%s: %zu\n", what, worst.size());
    for (size_t i = 0; i < worst.size() && i < (std::getenv("BENCH_ALL") ? worst.size() : 30); ++i)
        std::fprintf(stderr, "  %6.1f  %s\n", worst[i].first, worst[i].second.c_str());
}

// by_developer holds pointers into lines, so lines must not grow, shrink or be reordered once the
// map is filled. A copy of this struct would still point into the original's lines.
struct Shipped {
    std::vector<DevTimeLine> lines;
    LineSources sources;
    BoxSpeeds box;
    std::map<std::string, std::vector<const DevTimeLine*>> by_developer;

    std::vector<DevTimeLine> developer(const DevTimeLine& of) const {
        std::vector<DevTimeLine> out;
        for (const DevTimeLine* l : by_developer.at(folded(of.developer)))
            out.push_back(*l);
        return out;
    }
    // A line without a recorded source gives an empty name, so two such lines compare as being
    // from the same document.
    std::string document(const DevTimeLine& l) const {
        auto it = sources.find(l.id);
        return it == sources.end() ? "" : document_of(it->second.text);
    }
};

// Leave one out, three kinds.
void leave_one_out(const Shipped& s, bool detail) {
    const DeveloperCoefficients defaults = default_coefficients();
    // Coefficients fitted without one developer-film-dilution key.
    std::map<std::string, ModelCoefficients> fitted;
    // Lines that share a key need the same fit, so it is computed once and kept. The returned
    // reference stays valid while later fits are added, because std::map does not move its
    // elements.
    auto coefficients_without = [&](const DevTimeLine& held) -> const ModelCoefficients& {
        const double r = parse_dilution_ratio(held.dilution);
        const std::string key = folded(held.developer) + "|" + folded(held.film) + "|" +
                                (r > 0 ? format_fixed(r, 3) : folded(held.dilution));
        auto it = fitted.find(key);
        if (it != fitted.end()) return it->second;
        // The whole key is left out, at all its temperatures and speeds, so that the held line's
        // siblings do not shape the coefficients it is judged with.
        std::vector<DevTimeLine> kept;
        for (const DevTimeLine* l : s.by_developer.at(folded(held.developer)))
            if (!(folded(l->film) == folded(held.film) && same_dilution(*l, held)))
                kept.push_back(*l);
        return fitted.emplace(key, as_model(fit_developer(kept, s.box))).first->second;
    };

    Errors errors[3];
    for (const auto& held : s.lines) {
        // Only the held line itself is missing here: its siblings of the same key stay available
        // to the model as printed points, although the coefficients passed with them were fitted
        // without that key.
        std::vector<DevTimeLine> family;
        for (const DevTimeLine* l : s.by_developer.at(folded(held.developer)))
            if (l->id != held.id) family.push_back(*l);
        const PublishedModel model(family, s.sources, coefficients_without(held));

        const double actual = static_cast<double>(held.duration_sec);
        for (int kind = Temperature; kind <= Dilution; ++kind) {
            // The nearest other line of the same key, for the baseline.
            const DevTimeLine* nearest = nullptr;
            double distance = 0, baseline = 0;
            // A candidate must differ from the held line in the one condition being judged and
            // agree in the others; d measures how far apart the two are in that condition.
            for (const auto& l : family) {
                if (folded(l.film) != folded(held.film)) continue;
                double d = 0, predicted = 0;
                if (kind == Temperature) {
                    if (!same_dilution(l, held) || !same_ei(l, held) || same_temperature(l, held))
                        continue;
                    d = std::fabs(l.temperature_c - held.temperature_c);
                    predicted = static_cast<double>(l.duration_sec) *
                                temperature_factor(l.temperature_c, held.temperature_c,
                                                   defaults.temp_coeff_pct);
                } else if (kind == Push) {
                    const double e0 = iso_value(l.iso), e1 = iso_value(held.iso);
                    if (!same_dilution(l, held) || !same_temperature(l, held) || !(e0 > 0) ||
                        !(e1 > 0) || same_ei(l, held))
                        continue;
                    // One stop is a doubling of the speed: from 400 to 1600 is +2 and squares the
                    // push factor, from 400 to 200 is -1 and applies the pull factor once.
                    const double stops = std::log2(e1 / e0);
                    d = std::fabs(stops);
                    predicted = static_cast<double>(l.duration_sec) *
                                (stops > 0 ? std::pow(defaults.push_factor, stops)
                                           : std::pow(defaults.pull_factor, -stops));
                } else {
                    const double r0 = parse_dilution_ratio(l.dilution),
                                 r1 = parse_dilution_ratio(held.dilution);
                    if (!same_ei(l, held) || !same_temperature(l, held) || !(r0 > 0) || !(r1 > 0) ||
                        same_dilution(l, held))
                        continue;
                    // The distance is logarithmic, so halving and doubling the ratio count as
                    // equally far. The time scales by a power of the ratio: twice the ratio
                    // multiplies it by 2 to the dilution exponent.
                    d = std::fabs(std::log(r1 / r0));
                    predicted = static_cast<double>(l.duration_sec) *
                                std::pow(r1 / r0, defaults.dilution_exponent);
                }
                // The strict comparison keeps the first of two equally near lines, so on a tie the
                // order of the shipped lines decides the baseline.
                if (!nearest || d < distance) {
                    nearest = &l;
                    distance = d;
                    baseline = predicted;
                }
            }
            // Without a neighbour there is no baseline, and the line is left out of this kind for
            // the model too, which keeps the two sides comparable.
            if (!nearest) continue;

            // The target does not depend on the kind: a line with neighbours in two kinds enters
            // both with the same model estimate, and only its baseline differs.
            PublishedTarget target;
            target.film = held.film;
            target.document = s.document(held);
            target.dilution = held.dilution;
            target.ei = iso_value(held.iso);
            target.iso = held.iso;
            target.temperature_c = held.temperature_c;
            const PublishedEstimate e = model.estimate(target);
            if (!e.found) continue;
            // Error relative to the printed time, whatever its direction: 330 s estimated for 300
            // s printed gives 10, and so does 270 s.
            const double model_error = std::fabs(e.seconds / actual - 1) * 100;
            errors[kind].model.push_back(model_error);
            errors[kind].baseline.push_back(std::fabs(baseline / actual - 1) * 100);
            // The prefix tells an extrapolated estimate, E, from the others, I.
            if (detail)
                errors[kind].worst.emplace_back(model_error,
                                                (e.extrapolated ? "E " : "I ") + describe(held));
        }
    }

    for (int kind = Temperature; kind <= Dilution; ++kind) {
        const Errors& e = errors[kind];
        const std::string p90 = std::string("correction_error_") + kKindNames[kind] + "_p90";
        const std::string med = std::string("correction_error_") + kKindNames[kind] + "_median";
        print_ratio(p90.c_str(), percentile(e.model, 0.9), percentile(e.baseline, 0.9));
        print_ratio(med.c_str(), median(e.model), median(e.baseline));
        if (detail) show_worst(e.worst, kKindNames[kind]);
    }
}

// Every line of a developer at one printed temperature held out.
void column_out(const Shipped& s, bool detail) {
    const DeveloperCoefficients defaults = default_coefficients();
    std::vector<double> model_errors, baseline_errors;
    std::vector<std::pair<double, std::string>> worst;
    for (const auto& [developer, lines] : s.by_developer) {
        // The distinct temperatures of this developer, with the same 0.001 tolerance as the split
        // below, so that each line is held out in exactly one column.
        std::vector<double> temperatures;
        for (const DevTimeLine* l : lines)
            if (std::none_of(temperatures.begin(), temperatures.end(),
                             [l](double t) { return std::fabs(t - l->temperature_c) < 0.001; }))
                temperatures.push_back(l->temperature_c);
        for (double column : temperatures) {
            std::vector<DevTimeLine> kept, held;
            for (const DevTimeLine* l : lines)
                (std::fabs(l->temperature_c - column) < 0.001 ? held : kept).push_back(*l);
            // A developer printed at a single temperature leaves nothing to predict from.
            if (kept.empty()) continue;
            // Both the points and the coefficients come from the kept lines, so nothing printed at
            // the held temperature reaches the estimate. The fit is redone for each column.
            const PublishedModel model(kept, s.sources, as_model(fit_developer(kept, s.box)));
            for (const DevTimeLine& h : held) {
                const DevTimeLine* nearest = nullptr;
                // Nearest in temperature among the kept lines of the same film, dilution and
                // speed. Held lines without one are skipped, since they would have no baseline.
                for (const DevTimeLine& l : kept)
                    if (folded(l.film) == folded(h.film) && same_dilution(l, h) && same_ei(l, h) &&
                        (!nearest || std::fabs(l.temperature_c - column) <
                                         std::fabs(nearest->temperature_c - column)))
                        nearest = &l;
                if (!nearest) continue;
                PublishedTarget target;
                target.film = h.film;
                target.document = s.document(h);
                target.dilution = h.dilution;
                target.ei = iso_value(h.iso);
                target.iso = h.iso;
                target.temperature_c = column;
                const PublishedEstimate e = model.estimate(target);
                if (!e.found) continue;
                const double actual = static_cast<double>(h.duration_sec);
                const double baseline =
                    static_cast<double>(nearest->duration_sec) *
                    temperature_factor(nearest->temperature_c, column, defaults.temp_coeff_pct);
                model_errors.push_back(std::fabs(e.seconds / actual - 1) * 100);
                baseline_errors.push_back(std::fabs(baseline / actual - 1) * 100);
                if (detail) worst.emplace_back(model_errors.back(), describe(h));
            }
        }
    }
    print_ratio("correction_error_temperature_column_p90", percentile(model_errors, 0.9),
                percentile(baseline_errors, 0.9));
    if (detail) show_worst(worst, "column out");
}

// The proposal of the correction dialog on every shipped line, swept.
void sweeps(const Shipped& s, bool detail) {
    // One model per developer, fitted on all its lines and built ahead of the sweep, since many
    // base lines share it.
    std::map<std::string, PublishedModel> models;
    for (const auto& [developer, lines] : s.by_developer) {
        std::vector<DevTimeLine> own;
        for (const DevTimeLine* l : lines)
            own.push_back(*l);
        models.emplace(developer,
                       PublishedModel(own, s.sources, as_model(fit_developer(own, s.box))));
    }
    long reversals = 0, push_reversals = 0;
    double jump = 0, beyond_jump = 0, published_jump = 0;
    std::vector<std::pair<double, std::string>> worst_t, worst_p, worst_jump;
    for (const DevTimeLine& b : s.lines) {
        const PublishedModel& model = models.at(folded(b.developer));
        const LineSource source = s.sources.at(b.id);
        // The time shown, and the curve before its rounding to the second.
        auto proposal = [&](double temperature, std::int64_t stops, double* curve = nullptr) {
            // The temperature, dilution and stops go in twice, to the correction input and to the
            // conditions of the published basis; the two sets must agree, or the result would mix
            // two different requests.
            CorrectionInput in;
            in.real_temp_c = temperature;
            in.real_dilution = b.dilution;
            in.stops = stops;
            in.coefficients = model.coefficients().values;
            fill_from_base_line(in, b, {});
            BasisConditions c;
            c.real_temp_c = temperature;
            c.real_dilution = b.dilution;
            c.stops = stops;
            in.published = published_basis(b, source, model, c);
            const CorrectionResult r = compute_correction(in);
            // The product of the base time and the factors carries no rounding to the second, so
            // the step sizes measured below reflect the curve and not the jumps of whole seconds.
            if (curve)
                *curve = static_cast<double>(b.duration_sec) * r.temperature_factor *
                         r.dilution_factor * r.agitation_factor * r.push_pull_factor *
                         r.manual_factor;
            return r.time_sec;
        };
        // The printed temperatures of the base's series (its film on its
        // sheet), and of its own row.
        double row_low = b.temperature_c, row_high = b.temperature_c;
        for (const DevTimeLine* l : s.by_developer.at(folded(b.developer))) {
            if (folded(l->film) != folded(b.film) || s.document(*l) != s.document(b)) continue;
            row_low = std::min(row_low, l->temperature_c);
            row_high = std::max(row_high, l->temperature_c);
            if (same_dilution(*l, b) && same_ei(*l, b)) {
                // What the sheet itself forces between two printed temperatures.
                for (const DevTimeLine* m : s.by_developer.at(folded(b.developer)))
                    if (m->temperature_c > l->temperature_c && folded(m->film) == folded(b.film) &&
                        same_dilution(*m, b) && same_ei(*m, b) && s.document(*m) == s.document(b)) {
                        // Only neighbouring temperatures count: with 18, 20 and 24 °C printed, the
                        // pair 18 and 24 is dropped because 20 lies between them.
                        bool adjacent = true;
                        for (const DevTimeLine* o : s.by_developer.at(folded(b.developer)))
                            if (o->temperature_c > l->temperature_c &&
                                o->temperature_c < m->temperature_c &&
                                folded(o->film) == folded(b.film) && same_dilution(*o, b) &&
                                same_ei(*o, b) && s.document(*o) == s.document(b))
                                adjacent = false;
                        if (!adjacent) continue;
                        // Spreads the change between two printed temperatures evenly over its
                        // half-degree steps: a time that halves from 20 to 24 °C has r = 2 over 8
                        // steps, and 2^(1/8) - 1 is about 9.1 % per step. The larger time is on
                        // top, so r is at least 1.
                        const double steps = (m->temperature_c - l->temperature_c) / 0.5;
                        const double r =
                            static_cast<double>(std::max(l->duration_sec, m->duration_sec)) /
                            static_cast<double>(std::min(l->duration_sec, m->duration_sec));
                        published_jump = std::max(published_jump, std::pow(r, 1 / steps) - 1);
                    }
            }
        }
        std::int64_t previous = 0;
        double previous_curve = 0;
        // 37 points from 12 to 30 °C; the first has no colder neighbour and only sets the previous
        // values.
        for (int i = 0; i <= 36; ++i) {
            const double t = 12 + 0.5 * i;
            double curve = 0;
            const std::int64_t now = proposal(t, 0, &curve);
            if (i > 0) {
                // The sweep goes from cold to warm, so a longer time than at the previous point is
                // a reversal. It is judged on the whole seconds shown, and equal times do not
                // count.
                if (now > previous) {
                    ++reversals;
                    if (detail)
                        worst_t.emplace_back(static_cast<double>(now - previous),
                                             describe(b) + " at " + format_temperature(t));
                }
                const double j =
                    std::max(curve, previous_curve) / std::min(curve, previous_curve) - 1;
                jump = std::max(jump, j);
                // A step runs from t - 0.5 to t and counts as beyond when either end lies outside
                // the printed range. For 20 to 24 °C printed, 19.5 to 20 and 24 to 24.5 are
                // beyond, 20 to 20.5 is not.
                const bool beyond = t - 0.5 < row_low - 0.001 || t > row_high + 0.001;
                if (beyond) beyond_jump = std::max(beyond_jump, j);
                if (detail)
                    worst_jump.emplace_back(j * 100, (beyond ? "beyond " : "") + describe(b) +
                                                         " at " + format_temperature(t));
            }
            previous = now;
            previous_curve = curve;
        }
        previous = 0;
        // Stops are swept at the base line's own temperature. Here a later point should not be
        // shorter, so the test is the opposite of the temperature sweep's; -2 has nothing before
        // it to compare with.
        for (std::int64_t stops = -2; stops <= 3; ++stops) {
            const std::int64_t now = proposal(b.temperature_c, stops);
            if (stops > -2 && now < previous) {
                ++push_reversals;
                if (detail)
                    worst_p.emplace_back(static_cast<double>(previous - now),
                                         describe(b) + " at " + std::to_string(stops));
            }
            previous = now;
        }
    }
    std::printf("BENCH correction_temperature_reversals %ld\n", reversals);
    std::printf("BENCH correction_push_reversals %ld\n", push_reversals);
    std::printf("BENCH correction_max_step_jump %.1f %% published %.1f %%\n", jump * 100,
                published_jump * 100);
    std::printf("BENCH correction_max_step_jump_beyond_printed %.1f %%\n", beyond_jump * 100);
    if (detail) {
        show_worst(worst_t, "temperature reversals (s)");
        show_worst(worst_p, "push reversals (s)");
        worst_jump.resize(std::min<size_t>(worst_jump.size(), 100000));
        show_worst(worst_jump, "steps (%)");
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool detail = argc > 1 && std::strcmp(argv[1], "--detail") == 0;
    Shipped s;
    std::vector<LineSource> sources;
    // The sources come back in a list parallel to the lines. They are filed by line id before any
    // line is removed, because removal would shift the positions that pair the two.
    s.lines = read_starter_lines(TEMPIRO_SOURCE_DIR "/resources/csv", &sources);
    for (size_t i = 0; i < s.lines.size(); ++i)
        s.sources[s.lines[i].id] = sources[i];
    std::erase_if(s.lines,
                  [&s](const DevTimeLine& l) { return !is_makers_line(l, s.sources[l.id]); });
    if (s.lines.empty()) {
        std::fprintf(stderr, "bench_correction_model: no lines\n");
        return 1;
    }
    // Taken after the filter, so the box speeds rest on the makers' lines alone; the fits in all
    // three parts use them.
    s.box = film_box_speeds(s.lines);
    // The pointers are taken last, once lines has its final content: removing elements moves the
    // ones behind them, and pointers taken earlier would then refer to other lines.
    for (const auto& l : s.lines)
        s.by_developer[folded(l.developer)].push_back(&l);

    leave_one_out(s, detail);
    column_out(s, detail);
    sweeps(s, detail);
    return 0;
}
