/*
 * Draws how the proposed time varies with temperature and with the EI by running the correction
 * again at many points and keeping each time as a sample. The two curves share the base line, the
 * published model and the dilution in use, and each varies one condition while the other stays at
 * the user's value. Dots are published lines matching that fixed condition, and the marker repeats
 * the result already shown. The caller therefore computes that result first, then passes it in
 * with the same input and conditions. The finished curves can also be put into words.
 */
#include "knowledge/proposal_curves.h"

#include <algorithm>
#include <cmath>

#include "base/values.h"

namespace tempiro {

namespace {

std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

// Ratios match within about 0.1 %: 50 and 50.04 are the same, 50 and 51 are not. When either text
// gives no positive ratio, both are compared as text, ignoring case and outer spaces.
bool same_dilution(std::string_view a, std::string_view b) {
    const double ra = parse_dilution_ratio(a), rb = parse_dilution_ratio(b);
    if (ra > 0 && rb > 0) return std::fabs(std::log(ra / rb)) < 0.001;
    return folded(a) == folded(b);
}

// The tolerance is a hundredth of a stop: 400 matches 402 but not 403. If either value is not
// positive, the ISO texts decide.
bool same_ei(double a, std::string_view iso_a, double b, std::string_view iso_b) {
    if (a > 0 && b > 0) return std::fabs(std::log2(a / b)) < 0.01;
    return folded(iso_a) == folded(iso_b);
}

std::string dot_text(const DevTimeLine& l) {
    const std::string d = trim(l.dilution);
    return format_duration(l.duration_sec) + " — " + (d.empty() ? "(sans dilution)" : d) + ", " +
           (trim(l.iso).empty() ? "" : "EI " + trim(l.iso) + ", ") +
           format_temperature(l.temperature_c) + " °C";
}

// The time the window would show for these conditions.
CorrectionResult proposal_at(const DevTimeLine& base, const LineSource& base_source,
                             const PublishedModel& model, CorrectionInput in, BasisConditions c,
                             double temperature, double ei) {
    // The temperature goes into both copies, because published_basis reads one and
    // compute_correction the other. The basis is rebuilt for each point; otherwise every sample
    // would keep the one found for the conditions on screen.
    in.real_temp_c = temperature;
    c.real_temp_c = temperature;
    c.ei = ei;
    in.published = published_basis(base, base_source, model, c);
    return compute_correction(in);
}

} // namespace

ProposalCurves proposal_curves(const DevTimeLine& base, const LineSource& base_source,
                               const PublishedModel& model, const CorrectionInput& in,
                               const BasisConditions& c, const CorrectionResult& shown) {
    ProposalCurves out;
    const double base_ei = iso_value(base.iso);
    // An explicit EI wins over the stops. Otherwise a base of 400 with stops 1 gives 800, and with
    // -1 gives 200. Zero means the base has no usable EI, which leaves the EI curve empty.
    const double real_ei =
        base_ei > 0 ? (c.ei > 0 ? c.ei : base_ei * std::ldexp(1.0, static_cast<int>(c.stops))) : 0;
    const PublishedRange& range = model.range();
    const std::string document = model.series_document(
        base.film, is_makers_line(base, base_source) ? document_of(base_source.text) : "");
    // Dots come from one document only, and their dilution is compared with the one in use, which
    // may differ from the base line's.
    auto series = [&](const EvidenceLine& e) {
        return folded(e.line.film) == folded(base.film) && e.document == document &&
               same_dilution(e.line.dilution, in.real_dilution);
    };

    // Against temperature: a few degrees around everything shown.
    {
        ProposalCurve& t = out.temperature;
        double lo = std::min(c.real_temp_c, base.temperature_c);
        double hi = std::max(c.real_temp_c, base.temperature_c);
        if (range.known) {
            lo = std::min(lo, range.min_temp);
            hi = std::max(hi, range.max_temp);
        }
        // Conditions spanning 20.5 to 24 °C give 16 to 28 °C before the bath limits cut in.
        lo = std::max(kColdestBathC, std::floor(lo) - 4);
        hi = std::min(kWarmestBathC, std::ceil(hi) + 4);
        for (double x = lo; x <= hi + 1e-9; x += 0.25) {
            const CorrectionResult r = proposal_at(base, base_source, model, in, c, x, real_ei);
            t.samples.push_back({x, static_cast<double>(r.time_sec), !r.outside.empty()});
        }
        for (const EvidenceLine& e : model.lines())
            if (series(e) && same_ei(iso_value(e.line.iso), e.line.iso, real_ei, base.iso))
                t.dots.push_back({e.line.temperature_c, static_cast<double>(e.line.duration_sec),
                                  dot_text(e.line), e.source});
        // The marker takes the result passed in, so it agrees with the time on screen even when it
        // falls between two samples.
        t.marker_x = c.real_temp_c;
        t.marker_seconds = static_cast<double>(shown.time_sec);
        t.marker_outside = !shown.outside.empty();
        t.valid = !t.samples.empty();
    }
    // Against the EI, in eighths of a stop, where the line has one.
    if (base_ei > 0) {
        ProposalCurve& e = out.ei;
        // Limits are in log2 units, so adding 1 doubles the EI: a base of 400 spans at least 100
        // to 3200. The next two lines keep a full stop on each side of the marker.
        double lo = std::log2(base_ei) - 2, hi = std::log2(base_ei) + 3;
        lo = std::min(lo, std::log2(real_ei) - 1);
        hi = std::max(hi, std::log2(real_ei) + 1);
        for (const EvidenceLine& l : model.lines())
            if (series(l) && std::fabs(l.line.temperature_c - c.real_temp_c) < 0.001 &&
                iso_value(l.line.iso) > 0) {
                // Published lines can widen the axis, so this loop must finish before sampling
                // starts.
                const double s = std::log2(iso_value(l.line.iso));
                lo = std::min(lo, s);
                hi = std::max(hi, s);
                e.dots.push_back({iso_value(l.line.iso), static_cast<double>(l.line.duration_sec),
                                  dot_text(l.line), l.source});
            }
        // Whole stops only where no published line gives the step: the
        // coefficients then work by whole stops.
        const bool published = in.published.valid;
        const double step = published ? 0.125 : 1.0;
        for (double s = std::floor(lo / step) * step; s <= hi + 1e-9; s += step) {
            const double ei = std::exp2(s);
            CorrectionInput at = in;
            BasisConditions cc = c;
            const double stops = std::log2(ei / base_ei);
            at.stops = static_cast<std::int64_t>(std::llround(stops));
            cc.stops = at.stops;
            if (!published && std::fabs(stops - static_cast<double>(at.stops)) > 1e-6) continue;
            const CorrectionResult r =
                proposal_at(base, base_source, model, at, cc, c.real_temp_c, ei);
            e.samples.push_back({ei, static_cast<double>(r.time_sec), !r.outside.empty()});
        }
        e.marker_x = real_ei;
        e.marker_seconds = static_cast<double>(shown.time_sec);
        e.marker_outside = !shown.outside.empty();
        // A single sample makes no line, so the curve counts only from two.
        e.valid = e.samples.size() >= 2;
    }
    return out;
}

// Curves that are not valid are skipped, so the text is empty when neither is.
std::string describe_curves(const ProposalCurves& curves) {
    std::string out;
    auto panel = [&out](const char* title, const ProposalCurve& p, bool ei) {
        if (!p.valid) return;
        if (!out.empty()) out += "\n";
        out += title;
        auto x_text = [ei](double x) {
            return ei ? "EI " + format_trimmed(x, 0) : format_temperature(x) + " °C";
        };
        for (const CurveDot& d : p.dots)
            out += "\npublié : " + d.text;
        bool outside = false;
        for (const CurveSample& s : p.samples)
            outside = outside || s.outside;
        // Reading the first and last sample relies on valid implying a non-empty list. Samples run
        // in ascending order, so these are the ends of the axis.
        out += "\ncourbe de " + x_text(p.samples.front().x) + " à " + x_text(p.samples.back().x);
        if (outside) out += ", en partie hors des tables";
        out += "\nvos conditions : " + x_text(p.marker_x) + ", " +
               format_duration(static_cast<std::int64_t>(std::llround(p.marker_seconds))) +
               (p.marker_outside ? " (hors des tables)" : "");
    };
    panel("Temps selon la température", curves.temperature, false);
    panel("Temps selon l'EI", curves.ei, true);
    return out;
}

} // namespace tempiro
