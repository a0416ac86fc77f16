// Where the display puts things, headless: from the smallest window to 4K
// and every user scale, with or without the memo's strip, everything lies
// inside what it was given and in the order it is read.
#include "display/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"

namespace tempiro::test {
namespace {

bool inside(const Rect& r, const Rect& area) {
    return r.x >= area.x && r.y >= area.y && r.right() <= area.right() &&
           r.bottom() <= area.bottom();
}

TEST(DisplayLayout, EverythingFitsInOrderAtEverySizeAndScale) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{640, 480},   {800, 600},   {900, 680},  {1280, 1024}, {1920, 1080},
                          {2560, 1440}, {3840, 2160}, {640, 1600}, {3840, 480}};
    // The memo takes a strip only where it leaves at least the smallest
    // window (the memo's placement sees to it).
    const MemoRoom memos[] = {{}, {MemoRoom::Right, 640}, {MemoRoom::Bottom, 592}};
    for (Size z : sizes)
        for (double scale : {0.5, 1.0, 2.0, 6.0})
            for (const MemoRoom& memo : memos)
                for (int steps : {1, 4, 12}) {
                    if ((memo.side == MemoRoom::Right && z.w - memo.size < 640) ||
                        (memo.side == MemoRoom::Bottom && z.h - memo.size < 480))
                        continue;
                    SCOPED_TRACE(std::to_string(z.w) + " x " + std::to_string(z.h) + " scale " +
                                 std::to_string(scale) + " memo " + std::to_string(memo.size) +
                                 " steps " + std::to_string(steps));
                    LayoutInput in;
                    in.width = z.w;
                    in.height = z.h;
                    in.scale = scale;
                    in.legend = key_legend();
                    in.steps = steps;
                    in.widest_countdown = "01:05:00";
                    in.memo = memo;
                    const DisplayLayout l = layout_display(in);
                    const Rect surface{0, 0, z.w, z.h};
                    EXPECT_TRUE(inside(l.area, surface));
                    EXPECT_GE(l.text_px, kMinTextPx);
                    EXPECT_GT(l.title_px, l.text_px);
                    // Top to bottom: title, legend, rule, information, panel, list.
                    int y = l.title_y + l.title_line;
                    for (const LegendLine& line : l.legend) {
                        EXPECT_GE(line.y, y);
                        y = line.y + l.line;
                        EXPECT_LE(arial_text_width(line.text, l.text_px, false),
                                  l.area.w - 2 * l.margin)
                            << line.text;
                    }
                    EXPECT_GE(l.rule_y, y);
                    EXPECT_GE(l.info_y, l.rule_y + l.line);
                    EXPECT_GE(l.panel.y, l.info_y + l.line);
                    EXPECT_TRUE(inside(l.panel, l.area));
                    EXPECT_TRUE(inside(l.countdown, l.panel));
                    EXPECT_GE(l.countdown.y, l.banner_y + l.title_line);
                    EXPECT_GE(l.summary_y, l.countdown.bottom());
                    EXPECT_LE(l.summary_y + l.line, l.panel.bottom());
                    EXPECT_GE(l.first_row, l.panel.bottom());
                    EXPECT_LE(l.first_row + l.rows * l.row_height, l.area.bottom());
                    // The digits, at their estimated width, inside their box.
                    EXPECT_LE(arial_text_width(in.widest_countdown, l.countdown_px, true),
                              l.countdown.w);
                    EXPECT_LT(l.row_x, l.agit_x - l.mark_w);
                    EXPECT_LT(l.agit_x, l.time_x);
                    EXPECT_LE(l.time_x, l.panel.right());
                }
}

// The texts follow the window; the legend keeps to 12 px and more lines
// when the window is small.
TEST(DisplayLayout, TextsScaleWithTheWindowAndNeverGoBelowTwelvePixels) {
    LayoutInput in;
    in.legend = key_legend();
    in.steps = 4;
    struct Case {
        int w, h;
        double scale, ratio;
        int text, legend_lines;
    };
    for (Case c : {Case{640, 480, 1.0, 1.0, 12, 4}, Case{900, 680, 1.0, 1.0, 12, 3},
                   Case{1920, 1080, 1.0, 1.0, 19, 2}, Case{900, 680, 0.5, 1.0, 12, 3},
                   Case{1800, 1360, 2.0, 2.0, 24, 3}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        in.width = c.w;
        in.height = c.h;
        in.scale = c.scale;
        in.device_ratio = c.ratio;
        const DisplayLayout l = layout_display(in);
        EXPECT_EQ(l.text_px, c.text);
        EXPECT_EQ(static_cast<int>(l.legend.size()), c.legend_lines);
    }
}

// What the table of widths says of texts whose width Arial fixes.
TEST(DisplayLayout, ArialWidthsOfTheProgramsTexts) {
    EXPECT_EQ(arial_width_milli("06:30", true), 2557);
    EXPECT_EQ(arial_width_milli("01:05:30", true), 4002);
    EXPECT_EQ(arial_width_milli("Haut/Bas : étape   Gauche/Droite : scénario", false), 19343);
    EXPECT_EQ(arial_text_width("00:00", 100, true), 256);
    EXPECT_GT(arial_width_milli("日本", false), 0) << "what the table lacks still takes room";
}

} // namespace
} // namespace tempiro::test
