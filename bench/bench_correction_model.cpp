// How close the correction model comes to the makers' own tables, leave
// one out over the shipped lines: each published time is predicted by the
// model from the other lines, with coefficients fitted without that line's
// developer-film-dilution key, and by the default coefficients applied from
// the nearest other published line of the same key (the baseline). Prints,
// for kind = temperature, push (push and pull) and dilution:
//   BENCH correction_error_<kind>_p90 <x> % baseline <y> % ratio <r>
//   BENCH correction_error_<kind>_median <x> % baseline <y> % ratio <r>
// With --detail, stderr shows the worst predictions of each kind.
#include <algorithm>
#include <cmath>
#include <cstdio>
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

std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

// When both dilutions parse to a ratio, they match within about 0.1 %: 9 and 9.005 are the same, 9
// and 10 are not. If either has no ratio, the folded texts decide.
bool same_dilution(const DevTimeLine& a, const DevTimeLine& b) {
    const double ra = parse_dilution_ratio(a.dilution), rb = parse_dilution_ratio(b.dilution);
    if (ra > 0 && rb > 0) return std::fabs(std::log(ra / rb)) < 0.001;
    return folded(a.dilution) == folded(b.dilution);
}

// Speeds match within a hundredth of a stop: 400 and 402 differ by 0.007 and are the same, 400 and
// 800 differ by 1. Text that gives no speed is compared as folded text.
bool same_ei(const DevTimeLine& a, const DevTimeLine& b) {
    const double ea = iso_value(a.iso), eb = iso_value(b.iso);
    if (ea > 0 && eb > 0) return std::fabs(std::log2(ea / eb)) < 0.01;
    return folded(a.iso) == folded(b.iso);
}

bool same_temperature(const DevTimeLine& a, const DevTimeLine& b) {
    return std::fabs(a.temperature_c - b.temperature_c) < 0.001;
}

// The values index kKindNames and the errors array in main, and the loops run from Temperature to
// Dilution. A new kind needs its name at the same position, a larger array and new loop bounds.
enum Kind { Temperature, Push, Dilution };
const char* const kKindNames[] = {"temperature", "push", "dilution"};

struct Errors {
    std::vector<double> model, baseline;
    std::vector<std::pair<double, std::string>> worst;
};

// Nearest-rank percentile: the result is a value that occurs in the list, with no interpolation.
// For 25 values and p = 0.9 the rank is ceil(22.5) = 23, so v[22] is returned. An empty list gives
// 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    if (rank < 1) rank = 1;
    return v[rank - 1];
}

// An even count averages the two middle values: 2, 4, 6, 10 gives 5. An empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Adds to the fitted values where each came from. A coefficient backed by at least one line counts
// as Measured, one with no lines as Default, and each of the four is judged on its own.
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

} // namespace

int main(int argc, char** argv) {
    const bool detail = argc > 1 && std::strcmp(argv[1], "--detail") == 0;
    std::vector<DevTimeLine> all = read_starter_lines(TEMPIRO_SOURCE_DIR "/resources/csv");
    // This must come before by_developer is built: that map keeps pointers into all, which erasing
    // would invalidate. From here on, all must not change.
    std::erase_if(all, [](const DevTimeLine& l) { return is_derived_line(l); });
    if (all.empty()) {
        std::fprintf(stderr, "bench_correction_model: no lines\n");
        return 1;
    }
    const BoxSpeeds box = film_box_speeds(all);
    const DeveloperCoefficients defaults = default_coefficients();

    std::map<std::string, std::vector<const DevTimeLine*>> by_developer;
    for (const auto& l : all)
        by_developer[folded(l.developer)].push_back(&l);

    // Coefficients fitted without one developer-film-dilution key.
    std::map<std::string, ModelCoefficients> fitted;
    // Fits once per key and keeps the result, since every line of a key asks for the same fit. The
    // returned reference stays valid while later keys are added, because a std::map doesn't move
    // its elements.
    auto coefficients_without = [&](const DevTimeLine& held) -> const ModelCoefficients& {
        const double r = parse_dilution_ratio(held.dilution);
        // A parsed ratio enters the key with three decimals, so two spellings of one dilution
        // share an entry. Without a ratio the folded text stands in.
        const std::string key = folded(held.developer) + "|" + folded(held.film) + "|" +
                                (r > 0 ? format_fixed(r, 3) : folded(held.dilution));
        auto it = fitted.find(key);
        if (it != fitted.end()) return it->second;
        // More is left out than the held line: every line of the same developer, film and dilution
        // goes, at whatever speed or temperature. A line at 24 °C therefore can't shape the
        // coefficients used to predict its neighbour at 20 °C.
        std::vector<DevTimeLine> kept;
        for (const DevTimeLine* l : by_developer[folded(held.developer)])
            if (!(folded(l->film) == folded(held.film) && same_dilution(*l, held)))
                kept.push_back(*l);
        return fitted.emplace(key, as_model(fit_developer(kept, box))).first->second;
    };

    Errors errors[3];
    for (const auto& held : all) {
        // Here only the held line itself is missing, told apart by its address, so its neighbours
        // of the same key remain for the estimate to start from. These are copies, and nearest
        // points into them until the next held line.
        std::vector<DevTimeLine> family;
        for (const DevTimeLine* l : by_developer[folded(held.developer)])
            if (l != &held) family.push_back(*l);

        const double actual = static_cast<double>(held.duration_sec);
        // The target and the family are the same for the three kinds, and so is the model's
        // estimate. The kind decides which baseline applies and which list gets the error; one
        // line can count under several kinds, or under none.
        for (int kind = Temperature; kind <= Dilution; ++kind) {
            // The nearest other line of the same key, for the baseline.
            const DevTimeLine* nearest = nullptr;
            double distance = 0, baseline = 0;
            for (const auto& l : family) {
                if (folded(l.film) != folded(held.film)) continue;
                double d = 0, predicted = 0;
                if (kind == Temperature) {
                    // A baseline line may differ from the held one in the kind's own quantity
                    // only. Here the dilution and speed must agree and the temperature must not.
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
                    // From 400 to 1600 is +2 stops, so the time is multiplied by push_factor
                    // squared. From 400 to 200 is -1, which applies pull_factor once, with the
                    // sign turned so that the exponent is positive.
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
                    // The distance is measured on a log scale, so halving and doubling the ratio
                    // are equally far. With ratios 10 and 20 and an exponent of 1, the predicted
                    // time would double.
                    d = std::fabs(std::log(r1 / r0));
                    predicted = static_cast<double>(l.duration_sec) *
                                std::pow(r1 / r0, defaults.dilution_exponent);
                }
                // The distance is in degrees, stops or log ratio depending on the kind, so it is
                // compared within one kind only. On a tie the earlier line stays.
                if (!nearest || d < distance) {
                    nearest = &l;
                    distance = d;
                    baseline = predicted;
                }
            }
            // Without a baseline the model isn't scored either. Together with the e.found test
            // below, this keeps the two error lists the same length.
            if (!nearest) continue;

            PublishedTarget target;
            target.film = held.film;
            target.dilution = held.dilution;
            target.ei = iso_value(held.iso);
            target.iso = held.iso;
            target.temperature_c = held.temperature_c;
            const PublishedEstimate e =
                estimate_published_time(family, target, coefficients_without(held));
            if (!e.found) continue;
            // The error is relative and has no sign: 330 s predicted for a published 300 s counts
            // as 10 %, and so does 270 s.
            const double model_error = std::fabs(e.seconds / actual - 1) * 100;
            errors[kind].model.push_back(model_error);
            errors[kind].baseline.push_back(std::fabs(baseline / actual - 1) * 100);
            if (detail)
                errors[kind].worst.emplace_back(model_error,
                                                (e.extrapolated ? "E " : "I ") + describe(held));
        }
    }

    for (int kind = Temperature; kind <= Dilution; ++kind) {
        const Errors& e = errors[kind];
        const double p90 = percentile(e.model, 0.9), base90 = percentile(e.baseline, 0.9);
        const double med = median(e.model), base_med = median(e.baseline);
        // A ratio below 1 means the model came closer than the baseline. A baseline of 0, as with
        // an empty list, prints 0.00 instead of dividing by zero.
        std::printf("BENCH correction_error_%s_p90 %.1f %% baseline %.1f %% ratio %.2f\n",
                    kKindNames[kind], p90, base90, base90 > 0 ? p90 / base90 : 0.0);
        std::printf("BENCH correction_error_%s_median %.1f %% baseline %.1f %% ratio %.2f\n",
                    kKindNames[kind], med, base_med, base_med > 0 ? med / base_med : 0.0);
        if (detail) {
            std::fprintf(stderr, "%s: %zu predictions\n", kKindNames[kind], e.model.size());
            std::vector<double> ex, in;
            for (const auto& [err, text] : e.worst)
                (text[0] == 'E' ? ex : in).push_back(err);
            std::fprintf(stderr, "  interpolated %zu p90 %.1f, extrapolated %zu p90 %.1f\n",
                         in.size(), percentile(in, 0.9), ex.size(), percentile(ex, 0.9));
            auto worst = e.worst;
            // Sorting through reverse iterators puts the largest error first, so the loop below
            // shows the 40 worst at most.
            std::sort(worst.rbegin(), worst.rend());
            for (size_t i = 0; i < worst.size() && i < 40; ++i)
                std::fprintf(stderr, "  %5.1f %%  %s\n", worst[i].first, worst[i].second.c_str());
        }
    }
    return 0;
}
