// The plot of a proposal: the published lines where they are, the curve in
// the warning colour where it leaves the tables, the user's conditions
// marked; red only by night. PNGs are written for a person to look at.
#include "ui/paint/proposal_plot.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "knowledge/proposal_curves.h"

namespace tempiro::test {
namespace {

// Drawing, position lookup and hit test must all be given this same size, or the pixels read below
// would not be where the plot was painted.
constexpr int kW = 760, kH = 180;

// Owns one cairo image for its lifetime. The pixel readers look at whatever the last draw left
// there.
struct Surface {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    ~Surface() { cairo_surface_destroy(s); }
    void draw(const ProposalPlot& plot, bool night) {
        cairo_t* cr = cairo_create(s);
        draw_proposal_plot(cr, kW, kH, plot, palette_for(night));
        cairo_destroy(cr);
        // Cairo may hold back drawing, so the flush has to come before at() reads the memory
        // directly.
        cairo_surface_flush(s);
    }
    Rgb at(double x, double y) const {
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // ARGB32 stores each pixel as one native-endian 32-bit word with alpha on top, so reading
        // a whole word makes the shifts below right on any byte order. Rows are stride bytes
        // apart. The offset is not checked: the rounded point must lie inside the image.
        const auto p = *reinterpret_cast<const std::uint32_t*>(
            data + static_cast<int>(std::lround(y)) * stride +
            static_cast<int>(std::lround(x)) * 4);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    // A line through a point: that colour within a pixel of it.
    bool near(const PlotPoint& p, Rgb c) const {
        // The match is exact, so one of the nine pixels must carry the pure colour; a blend from
        // antialiasing does not count.
        for (double dy = -1; dy <= 1; dy += 1)
            for (double dx = -1; dx <= 1; dx += 1)
                if (at(p.x + dx, p.y + dy) == c) return true;
        return false;
    }
    // The ring around a point: some pixel of its stroke, right of the point.
    bool ring(const PlotPoint& p, Rgb c) const {
        // Starts 5 pixels out, so that whatever is painted on the point itself cannot pass for the
        // ring.
        for (double dx = 5; dx <= 8; dx += 1)
            if (at(p.x + dx, p.y) == c) return true;
        return false;
    }
    bool no_green_or_blue() const {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Rgb c = at(x, y); c.g != 0 || c.b != 0) return false;
        return true;
    }
    void save(const std::string& name) const {
        // An empty variable counts as unset. The fallback is joined at compile time, so
        // TEMPIRO_BINARY_DIR must be a string literal.
        const char* env = std::getenv("TEMPIRO_SCREENS");
        const std::string dir = env && *env ? env : TEMPIRO_BINARY_DIR "/screens";
        g_mkdir_with_parents(dir.c_str(), 0755);
        const std::string path = dir + "/" + name + ".png";
        // Two tests save "plot-day-interpolated" and may run as separate processes. Each writes
        // under its own pid, and the rename then puts a complete PNG in place.
        const std::string part = path + "." + std::to_string(getpid()) + ".part";
        EXPECT_EQ(cairo_surface_write_to_png(s, part.c_str()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(g_rename(part.c_str(), path.c_str()), 0) << path;
    }
};

// 9:00 at 20 °C falling 7 % per °C; beyond 24 °C, outside the tables.
PlotPanel temperature_panel(double marker_c) {
    PlotPanel p;
    p.title = "Temps selon la température (°C)";
    // 65 samples, from 14 to 30 inclusive. The comparison is strict: 24 still belongs to the
    // tables, 24.25 is the first sample outside.
    for (double t = 14; t <= 30.001; t += 0.25)
        p.samples.push_back({t, 540 * std::pow(0.93, t - 20), t > 24});
    // The second time follows from the same formula: 540 * 0.93^4 is about 404 s, or 06:44.
    p.dots = {{20, 540, "09:00 — stock, EI 400, 20 °C\nfiche"},
              {24, 540 * std::pow(0.93, 4), "06:44 — stock, EI 400, 24 °C\nfiche"}};
    p.has_marker = true;
    p.marker_x = marker_c;
    p.marker_seconds = 540 * std::pow(0.93, marker_c - 20);
    p.marker_outside = marker_c > 24;
    return p;
}

PlotPanel ei_panel() {
    PlotPanel p;
    p.title = "Temps selon l'EI";
    p.ei = true;
    // s counts doublings from 400, so x runs from 100 to 3200 and each doubling takes 1.25 times
    // as long. At s = 2 that is 1600 and 843.75 s, the 14:04 of the last dot; beyond it samples
    // count as outside.
    for (double s = -2; s <= 3.001; s += 0.125)
        p.samples.push_back({400 * std::exp2(s), 540 * std::pow(1.25, s), s > 2});
    p.dots = {{400, 540, "09:00"}, {1600, 540 * 1.5625, "14:04"}};
    p.has_marker = true;
    p.marker_x = 400;
    p.marker_seconds = 540;
    return p;
}

TEST(ProposalPlot, DotsCurveAndMarkerWhereTheyBelong) {
    const Palette& day = palette_for(false);
    for (bool stacked : {false, true}) {
        SCOPED_TRACE(stacked ? "one above the other" : "side by side");
        ProposalPlot plot;
        plot.panels = {temperature_panel(22), ei_panel()};
        plot.stacked = stacked;
        Surface s;
        s.draw(plot, false);
        if (!stacked) s.save("plot-day-interpolated");
        // The second panel is right of the first, or under it.
        const PlotPoint first = proposal_plot_position(kW, kH, plot, 0, 20, 540);
        const PlotPoint second = proposal_plot_position(kW, kH, plot, 1, 400, 540);
        EXPECT_GT(stacked ? second.y : second.x, stacked ? kH / 2.0 : kW / 2.0);
        EXPECT_LT(stacked ? first.y : first.x, stacked ? kH / 2.0 : kW / 2.0);

        // Each published line is a dot in the dots' colour, at its place.
        for (int panel = 0; panel < 2; ++panel)
            for (const PlotDot& d : plot.panels[static_cast<size_t>(panel)].dots) {
                // The centre pixel itself must be amber, even at 400 in the second panel, where
                // the marker sits on the dot. The hit test is asked 2 pixels off, since a pointer
                // is rarely exact.
                const PlotPoint at = proposal_plot_position(kW, kH, plot, panel, d.x, d.seconds);
                EXPECT_EQ(s.at(at.x, at.y), day.amber) << d.label;
                EXPECT_TRUE(proposal_plot_hit(kW, kH, plot, at.x + 2, at.y - 2).found());
            }
        EXPECT_FALSE(proposal_plot_hit(kW, kH, plot, 2, 2).found());
        // The curve within the tables, then beyond them in the warning colour.
        const PlotPoint inside =
            proposal_plot_position(kW, kH, plot, 0, 17, 540 * std::pow(0.93, -3));
        // 17 °C, about 671 s, is clear of the dots at 20 and 24 and of the marker at 22, so only
        // the curve can give this colour.
        EXPECT_TRUE(s.near(inside, day.white));
        int warning = 0;
        // Some of these roughly 46 points fall in the gaps between dashes, so six hits are enough.
        for (double t = 25; t <= 29.5; t += 0.1) {
            const PlotPoint p =
                proposal_plot_position(kW, kH, plot, 0, t, 540 * std::pow(0.93, t - 20));
            warning += s.at(p.x, p.y) == day.warning;
        }
        EXPECT_GT(warning, 5) << "dashed, but in the warning colour";
        // The user's bath: a ring around the point, on the curve.
        const PlotPoint m = proposal_plot_position(kW, kH, plot, 0, 22, 540 * std::pow(0.93, 2));
        EXPECT_TRUE(s.ring(m, day.orange));
    }
}

TEST(ProposalPlot, ByNightRedOnlyAndBeyondTheTablesTheMarkerWarns) {
    // On a published dot, between two dots, and beyond the 24 °C limit.
    for (double marker : {20.0, 22.0, 27.0}) {
        SCOPED_TRACE(marker);
        ProposalPlot plot;
        plot.panels = {temperature_panel(marker), ei_panel()};
        Surface s;
        s.draw(plot, true);
        // Checks every pixel, so the background, text and blended edges must be pure red or black
        // too.
        EXPECT_TRUE(s.no_green_or_blue());
        const PlotPoint m =
            proposal_plot_position(kW, kH, plot, 0, marker, 540 * std::pow(0.93, marker - 20));
        EXPECT_TRUE(s.ring(m, marker > 24 ? palette_for(true).warning : palette_for(true).orange));
        const char* name = marker == 20 ? "published" : marker == 22 ? "interpolated" : "outside";
        s.save(std::string("plot-night-") + name);
        // The day version is only saved for viewing; nothing is asserted about its colours.
        Surface day;
        day.draw(plot, false);
        day.save(std::string("plot-day-") + name);
    }
}

TEST(ProposalPlot, AnEmptyPanelOrABrokenContextDrawsNothingWrong) {
    ProposalPlot plot;
    plot.panels = {temperature_panel(22), PlotPanel{}};
    Surface s;
    s.draw(plot, false);
    // A point in the right half, where the panel without samples has its place: it must show bare
    // background.
    EXPECT_EQ(s.at(kW - 20, kH / 2), palette_for(false).background);
    // For a negative size cairo returns a surface in an error state, not null, and the context
    // made from it is in error too. The check is simply that drawing returns without crashing.
    cairo_surface_t* bad = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1);
    cairo_t* cr = cairo_create(bad);
    draw_proposal_plot(cr, 10, 10, plot, palette_for(false));
    cairo_destroy(cr);
    cairo_surface_destroy(bad);
}

} // namespace
} // namespace tempiro::test
