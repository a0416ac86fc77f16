/*
 * Draws development times as curves on a logarithmic time axis, one panel for each set of samples
 * and dots, and tells which dot lies under a point. Drawing, position lookup and hit test all
 * derive their geometry afresh from the surface size and the plot through the same frame
 * computation, so nothing is kept between calls. A caller must therefore pass the same size and
 * plot to all three for the answers to match the picture. Within a panel, later layers cover
 * earlier ones: grid, marker line, curve, dots, then the marker's ring.
 */
#include "ui/paint/proposal_plot.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tempiro {

namespace {

// Margins around the axes: time labels go in the left one, the title in the top one and the x
// labels in the bottom one.
constexpr double kLeft = 48, kRight = 10, kTop = 20, kBottom = 24;
constexpr double kDotRadius = 4.5, kHitRadius = 7;

// The plotting area of a panel and the ranges it shows.
struct Frame {
    double x0 = 0, y0 = 0, w = 0, h = 0; // the area inside the axes
    double lo = 0, hi = 1;               // x, in °C or stops
    double ylo = 0, yhi = 1;             // ln of the seconds
    // When set, lo and hi are base-2 logarithms, so each doubling takes the same width: 100, 200
    // and 400 are evenly spaced.
    bool ei = false;

    // Takes the raw x, never its logarithm. The floor of 1e-9 keeps log2 finite for zero or
    // negative input.
    double px(double x) const {
        const double v = ei ? std::log2(std::max(x, 1e-9)) : x;
        return x0 + (v - lo) / (hi - lo) * w;
    }
    // Subtracts from the bottom edge because cairo's y grows downwards: longer times sit higher.
    // Anything under one second counts as one.
    double py(double seconds) const {
        const double v = std::log(std::max(seconds, 1.0));
        return y0 + h - (v - ylo) / (yhi - ylo) * h;
    }
};

// The part of the surface a panel has: side by side, or one above the other.
struct Cell {
    double x = 0, y = 0, w = 0, h = 0;
};

// Cells divide the surface evenly: with two panels side by side on a width of 600, panel 1 starts
// at 300 and is 300 wide.
Cell cell_of(int width, int height, const ProposalPlot& plot, int index) {
    const double n = static_cast<double>(plot.panels.size());
    const double i = static_cast<double>(index);
    if (plot.stacked) return {0, height / n * i, static_cast<double>(width), height / n};
    return {width / n * i, 0, width / n, static_cast<double>(height)};
}

// Fits the ranges to the samples, dots and marker of one panel. The index is not checked here, so
// callers must pass a valid one.
Frame frame_of(int width, int height, const ProposalPlot& plot, int index) {
    const PlotPanel& p = plot.panels[static_cast<size_t>(index)];
    const Cell c = cell_of(width, height, plot, index);
    Frame f;
    f.ei = p.ei;
    f.x0 = c.x + kLeft;
    f.y0 = c.y + kTop;
    // A tiny cell still gets an area of positive size; what then exceeds the cell is clipped when
    // drawing.
    f.w = std::max(10.0, c.w - kLeft - kRight);
    f.h = std::max(10.0, c.h - kTop - kBottom);
    bool first = true;
    double ymin = 0, ymax = 0;
    auto take = [&](double x, double seconds) {
        // These two conversions must stay the same as those in px and py, or points would land
        // outside the ranges computed for them.
        const double v = p.ei ? std::log2(std::max(x, 1e-9)) : x;
        const double y = std::log(std::max(seconds, 1.0));
        // The first point replaces the initial zeros, which would otherwise stretch the ranges
        // down to 0.
        if (first) {
            f.lo = f.hi = v;
            ymin = ymax = y;
            first = false;
        }
        f.lo = std::min(f.lo, v);
        f.hi = std::max(f.hi, v);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    for (const auto& s : p.samples)
        take(s.x, s.seconds);
    for (const auto& d : p.dots)
        take(d.x, d.seconds);
    if (p.has_marker) take(p.marker_x, p.marker_seconds);
    // With a single x value, px would divide by zero. One dot at 20 °C gives 19 to 21 here, then
    // 18.94 to 21.06 after the padding.
    if (f.hi - f.lo < 1e-6) {
        f.lo -= 1;
        f.hi += 1;
    }
    // Room for the last tick's label and the dots at the ends.
    const double xpad = 0.03 * (f.hi - f.lo);
    f.lo -= xpad;
    f.hi += xpad;
    // A little room above and below the curve, at least a tenth of its time.
    const double pad = std::max(0.08 * (ymax - ymin), 0.05);
    // The minimum padding also keeps py from dividing by zero when all times are equal: 600 s
    // alone gives about 571 to 631 s.
    f.ylo = ymin - pad;
    f.yhi = ymax + pad;
    return f;
}

void set_colour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// One small text, its reference point placed by (ax, ay) in 0..1 of its size.
void text(cairo_t* cr, const std::string& s, double x, double y, double ax, double ay, Rgb c) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial 8");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    set_colour(cr, c);
    // For example, ax = 1 and ay = 0.5 end the text at x and centre it vertically on y, as the
    // time labels need.
    cairo_move_to(cr, x - ax * tw, y - ay * th);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Durations worth a tick, in seconds.
constexpr double kTicks[] = {15,  30,   60,   90,   120,  180,  240,  300,   420,  600,
                             900, 1200, 1800, 2700, 3600, 5400, 7200, 10800, 14400};

// Gives "45 s", "1:30 min" for 90, "2 h" for 7200 and "1 h 30" for 5400. Whole hours are tested
// before other long times so that they carry no minutes.
std::string tick_text(double seconds) {
    const auto s = static_cast<long long>(seconds);
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", s);
    else if (s % 3600 == 0)
        std::snprintf(text, sizeof text, "%lld h", s / 3600);
    else if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld h %02lld", s / 3600, s % 3600 / 60);
    else if (s % 60)
        std::snprintf(text, sizeof text, "%lld:%02lld min", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld min", s / 60);
    return text;
}

std::string whole(double x) {
    return std::to_string(std::llround(x));
}

void draw_panel(cairo_t* cr, const Frame& f, const PlotPanel& p, const Palette& k) {
    // The area and its frame.
    set_colour(cr, k.panel);
    cairo_rectangle(cr, f.x0, f.y0, f.w, f.h);
    cairo_fill(cr);
    text(cr, p.title, f.x0, f.y0 - kTop + 3, 0, 0, k.row_text);

    cairo_set_line_width(cr, 1);
    // Time ticks, thinned to about five.
    std::vector<double> ticks;
    for (double t : kTicks)
        if (std::log(t) >= f.ylo && std::log(t) <= f.yhi) ticks.push_back(t);
    // Rounds up, so at most six ticks remain: 7 ticks give a step of 2 and four labels, 13 give a
    // step of 3 and five.
    const size_t every = ticks.size() > 6 ? (ticks.size() + 5) / 6 : 1;
    for (size_t i = 0; i < ticks.size(); i += every) {
        // The half pixel centres a line of width 1 on a pixel row; on a whole coordinate it would
        // blur over two.
        const double y = std::round(f.py(ticks[i])) + 0.5;
        set_colour(cr, k.highlight);
        cairo_move_to(cr, f.x0, y);
        cairo_line_to(cr, f.x0 + f.w, y);
        cairo_stroke(cr);
        text(cr, tick_text(ticks[i]), f.x0 - 4, y, 1, 0.5, k.grey);
    }
    // Temperature every 2 °C, EI at each whole stop from the user's.
    if (p.ei) {
        const double from = p.has_marker ? std::log2(p.marker_x) : std::round(f.lo);
        // Starts at the lowest whole stop from the reference that is not below lo. With a marker
        // at 400 (8.644) and lo at 7.5, it starts at 7.644, labelled 200.
        for (double s = from - std::floor(from - f.lo); s <= f.hi + 1e-9; s += 1) {
            // Here s is already a logarithm, so the position is worked out directly: px would take
            // the logarithm again.
            const double x = std::round(f.x0 + (s - f.lo) / (f.hi - f.lo) * f.w) + 0.5;
            set_colour(cr, k.highlight);
            cairo_move_to(cr, x, f.y0);
            cairo_line_to(cr, x, f.y0 + f.h);
            cairo_stroke(cr);
            text(cr, whole(std::exp2(s)), x, f.y0 + f.h + 3, 0.5, 0, k.grey);
        }
    } else {
        // The first even degree inside the range: 19.2 gives 20. The small tolerance keeps a last
        // tick that rounding puts just past the end.
        for (double t = std::ceil(f.lo / 2) * 2; t <= f.hi + 1e-9; t += 2) {
            const double x = std::round(f.px(t)) + 0.5;
            set_colour(cr, k.highlight);
            cairo_move_to(cr, x, f.y0);
            cairo_line_to(cr, x, f.y0 + f.h);
            cairo_stroke(cr);
            text(cr, whole(t), x, f.y0 + f.h + 3, 0.5, 0, k.grey);
        }
    }

    // The user's conditions: a line up to the curve.
    if (p.has_marker) {
        const double x = f.px(p.marker_x);
        const double dashes[] = {3, 3};
        cairo_set_dash(cr, dashes, 2, 0);
        set_colour(cr, k.grey);
        cairo_move_to(cr, x, f.y0 + f.h);
        cairo_line_to(cr, x, f.py(p.marker_seconds));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // The curve: solid within the tables, dashed in the warning colour
    // beyond, each run one path so that its dashes follow on.
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Each run ends on the sample where the next begins, so the curve has no gap. Samples flagged
    // outside, inside, inside, outside give three runs: 0 to 1, 1 to 2 and 2 to 3. Fewer than two
    // samples draw no curve.
    for (size_t start = 0; start + 1 < p.samples.size();) {
        // A segment counts as beyond the tables as soon as either of its ends does.
        auto outside = [&p](size_t i) { return p.samples[i].outside || p.samples[i + 1].outside; };
        const bool beyond = outside(start);
        size_t end = start + 1;
        while (end + 1 < p.samples.size() && outside(end) == beyond)
            ++end;
        const double dashes[] = {6, 5};
        cairo_set_dash(cr, beyond ? dashes : nullptr, beyond ? 2 : 0, 0);
        // Round caps would lengthen each dash by the line width of 2 and narrow the gaps from 5 to
        // 3.
        cairo_set_line_cap(cr, beyond ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
        set_colour(cr, beyond ? k.warning : k.white);
        cairo_move_to(cr, f.px(p.samples[start].x), f.py(p.samples[start].seconds));
        for (size_t i = start + 1; i <= end; ++i)
            cairo_line_to(cr, f.px(p.samples[i].x), f.py(p.samples[i].seconds));
        cairo_stroke(cr);
        start = end;
    }
    // Dashes stay set in the context; after a dashed last run the rings of the dots would be
    // broken too.
    cairo_set_dash(cr, nullptr, 0, 0);

    // The published lines, ringed in the background so that they stand out
    // from the curve by night too.
    cairo_set_line_width(cr, 2);
    for (const PlotDot& d : p.dots) {
        cairo_arc(cr, f.px(d.x), f.py(d.seconds), kDotRadius, 0, 2 * M_PI);
        set_colour(cr, k.amber);
        // Keeps the circle as the path for the ring. The ring straddles the edge, leaving amber
        // out to a radius of 3.5.
        cairo_fill_preserve(cr);
        set_colour(cr, k.background);
        cairo_stroke(cr);
    }
    if (p.has_marker) {
        // Beyond the tables the ring is broken too: by night the colours
        // alone would not tell.
        cairo_set_line_width(cr, 2.5);
        const double dashes[] = {3.4, 2.4};
        cairo_set_dash(cr, p.marker_outside ? dashes : nullptr, p.marker_outside ? 2 : 0, 0);
        cairo_arc(cr, f.px(p.marker_x), f.py(p.marker_seconds), 6.5, 0, 2 * M_PI);
        set_colour(cr, p.marker_outside ? k.warning : k.orange);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

} // namespace

void draw_proposal_plot(cairo_t* cr, int width, int height, const ProposalPlot& plot,
                        const Palette& palette) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    cairo_save(cr);
    set_colour(cr, palette.background);
    cairo_paint(cr);
    for (size_t i = 0; i < plot.panels.size(); ++i) {
        const PlotPanel& p = plot.panels[i];
        // A marker alone does not get a panel drawn, but the skipped panel keeps its cell, so the
        // others do not move.
        if (p.samples.empty() && p.dots.empty()) continue;
        // Clips only ever shrink until restored: without this pair the second panel would be
        // clipped to its overlap with the first, and vanish.
        cairo_save(cr);
        // Nothing of a panel spills into its neighbour.
        const Cell c = cell_of(width, height, plot, static_cast<int>(i));
        cairo_rectangle(cr, c.x, c.y, c.w, c.h);
        cairo_clip(cr);
        draw_panel(cr, frame_of(width, height, plot, static_cast<int>(i)), p, palette);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Gives the default point for a panel index out of range. The result is not clipped and can lie
// outside the panel when the values are beyond its ranges.
PlotPoint proposal_plot_position(int width, int height, const ProposalPlot& plot, int panel,
                                 double x, double seconds) {
    if (panel < 0 || panel >= static_cast<int>(plot.panels.size())) return {};
    const Frame f = frame_of(width, height, plot, panel);
    return {f.px(x), f.py(seconds)};
}

// Finds the nearest dot within kHitRadius, which reaches a little past the drawn dot, or returns
// the default hit when none is that close.
PlotHit proposal_plot_hit(int width, int height, const ProposalPlot& plot, double x, double y) {
    PlotHit best;
    double nearest = kHitRadius * kHitRadius;
    for (size_t i = 0; i < plot.panels.size(); ++i) {
        const PlotPanel& p = plot.panels[i];
        if (p.samples.empty() && p.dots.empty()) continue;
        const Frame f = frame_of(width, height, plot, static_cast<int>(i));
        for (size_t d = 0; d < p.dots.size(); ++d) {
            const double dx = f.px(p.dots[d].x) - x, dy = f.py(p.dots[d].seconds) - y;
            // Squared distances spare the root: an offset of (3, 4) gives 25 against 49 and hits,
            // (5, 5) gives 50 and misses. On a tie the later dot wins, the one drawn on top.
            if (dx * dx + dy * dy <= nearest) {
                nearest = dx * dx + dy * dy;
                best = {static_cast<int>(i), static_cast<int>(d)};
            }
        }
    }
    return best;
}

} // namespace tempiro
