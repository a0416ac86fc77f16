/*
 * Turns a developer's published development times into correction coefficients by fitting slopes
 * to the logarithm of the time. film_box_speeds has to run first, since fit_developer counts push
 * and pull stops from the speeds it returns. fit_developer sorts each usable line into up to four
 * sets of samples, shared_slope reduces a set to one slope, and mapped turns that slope into a
 * bounded coefficient. fitted_coefficients then lays the results over the defaults.
 */
#include "knowledge/coefficient_fit.h"

#include <algorithm>
#include <cmath>

#include "base/values.h"
#include "knowledge/coefficients.h"
#include "knowledge/published_times.h"

namespace tempiro {

namespace {

std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

std::string number_key(double v) {
    return format_fixed(v, 3);
}

// The dilution as a key: its ratio when readable, else its text.
std::string dilution_key(const DevTimeLine& l) {
    // The "t:" prefix keeps a text key from equalling a numeric one. 1+1 and 1:1 both have the
    // ratio 2 and share a key.
    const double r = parse_dilution_ratio(l.dilution);
    return r > 0 ? number_key(r) : "t:" + folded(l.dilution);
}

std::string ei_key(const DevTimeLine& l) {
    const double ei = iso_value(l.iso);
    return ei > 0 ? number_key(ei) : "t:" + folded(l.iso);
}

struct Sample {
    double x, y;
};

// Within-key least squares: the slope of y on x shared by every key, each
// key with its own mean. Keys with a single x take no part.
FittedValue shared_slope(const std::map<std::string, std::vector<Sample>>& keys) {
    double sxy = 0, sxx = 0;
    FittedValue out;
    for (const auto& [key, samples] : keys) {
        if (samples.size() < 2) continue;
        double mx = 0, my = 0;
        for (const auto& s : samples) {
            mx += s.x;
            my += s.y;
        }
        mx /= static_cast<double>(samples.size());
        my /= static_cast<double>(samples.size());
        double kxx = 0;
        for (const auto& s : samples) {
            // Only deviations from the key's own mean count, so slow and fast films can share a
            // slope: samples (20, 2.0) and (22, 1.8) add -0.2 here and 2 to kxx, a slope of -0.1.
            sxy += (s.x - mx) * (s.y - my);
            kxx += (s.x - mx) * (s.x - mx);
        }
        if (kxx < 1e-12) continue;
        sxx += kxx;
        out.lines += static_cast<std::int64_t>(samples.size());
        // A key of n lines gives n - 1 independent pairs, so one key of four lines reaches
        // kMinFitPairs.
        out.pairs += static_cast<std::int64_t>(samples.size()) - 1;
    }
    if (out.pairs < kMinFitPairs || sxx < 1e-12) return FittedValue{};
    out.value = sxy / sxx;
    return out;
}

FittedValue mapped(FittedValue f, double (*map)(double), double low, double high) {
    // An unfitted slope must stay unmapped: its value 0 would become a plausible factor, exp(0) =
    // 1.
    if (f.lines == 0) return f;
    f.value = std::clamp(map(f.value), low, high);
    // Two decimals, as the coefficient file writes them.
    f.value = std::round(f.value * 100.0) / 100.0;
    return f;
}

} // namespace

BoxSpeeds film_box_speeds(std::span<const DevTimeLine> lines) {
    std::map<std::string, std::map<double, int>> counts;
    for (const auto& l : lines) {
        if (is_derived_line(l)) continue;
        const double ei = iso_value(l.iso);
        if (ei > 0) ++counts[folded(l.film)][ei];
    }
    BoxSpeeds box;
    for (const auto& [film, by_ei] : counts) {
        double best = 0;
        int most = 0;
        for (const auto& [ei, n] : by_ei) // ascending EI: the lower wins a tie
            if (n > most) {
                most = n;
                best = ei;
            }
        box[film] = best;
    }
    return box;
}

DeveloperFit fit_developer(std::span<const DevTimeLine> lines, const BoxSpeeds& box) {
    DeveloperFit fit;
    std::map<std::string, std::vector<Sample>> temp, push, pull, dilution;
    for (const auto& l : lines) {
        if (is_derived_line(l) || l.duration_sec < 1) continue;
        // The lines are taken to belong to one developer; later names are not compared.
        if (fit.developer.empty()) fit.developer = l.developer;
        const std::string film = folded(l.film);
        const std::string temperature = number_key(l.temperature_c);
        const double y = std::log(static_cast<double>(l.duration_sec));
        temp[film + "|" + dilution_key(l) + "|" + ei_key(l)].push_back({l.temperature_c, y});

        const double ei = iso_value(l.iso);
        auto b = box.find(film);
        if (ei > 0 && b != box.end() && b->second > 0) {
            // EI 800 on a box speed of 400 is log2(2) = 1 stop.
            const double stops = std::log2(ei / b->second);
            const std::string key = film + "|" + dilution_key(l) + "|" + temperature;
            // A line at box speed enters both sets as their common reference; the 0.01 margin
            // absorbs small differences.
            if (stops >= -0.01) push[key].push_back({stops, y});
            if (stops <= 0.01) pull[key].push_back({stops, y});
        }
        const double ratio = parse_dilution_ratio(l.dilution);
        if (ratio > 0)
            dilution[film + "|" + ei_key(l) + "|" + temperature].push_back({std::log(ratio), y});
    }
    // Slopes per °C and per stop become the model's coefficients.
    fit.temp_coeff_pct = mapped(
        shared_slope(temp), [](double s) { return (1.0 - std::exp(s)) * 100.0; }, 0.0, 20.0);
    fit.push_factor = mapped(
        shared_slope(push), [](double s) { return std::exp(s); }, 1.0, 3.0);
    // Pull stops are negative here, but push_pull_factor raises the factor to a positive count,
    // hence the minus sign: a slope of 0.25 gives about 0.78.
    fit.pull_factor = mapped(
        shared_slope(pull), [](double s) { return std::exp(-s); }, 0.3, 1.2);
    fit.dilution_exponent = mapped(
        shared_slope(dilution), [](double s) { return s; }, 0.0, 2.5);
    return fit;
}

DeveloperCoefficients fitted_coefficients(const DeveloperFit& fit) {
    // The rotary factor, stock percentage and switches are not fitted and keep their defaults.
    DeveloperCoefficients k = default_coefficients();
    if (fit.temp_coeff_pct.lines > 0) k.temp_coeff_pct = fit.temp_coeff_pct.value;
    if (fit.push_factor.lines > 0) k.push_factor = fit.push_factor.value;
    if (fit.pull_factor.lines > 0) k.pull_factor = fit.pull_factor.value;
    if (fit.dilution_exponent.lines > 0) k.dilution_exponent = fit.dilution_exponent.value;
    return k;
}

} // namespace tempiro
