// The one palette, by day and by night: every text against the ground it
// is drawn on, from the palette's own values.
#include "display/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "display/display_scenes.h"

namespace tempiro::test {
namespace {

TEST(Palette, EveryTextReadsAgainstItsGround) {
    for (bool night : {false, true}) {
        const Palette& k = palette_for(night);
        for (const TextOnGround& pair : kTextGrounds) {
            SCOPED_TRACE(std::string(night ? "night: " : "day: ") + pair.what);
            const double ratio = contrast_ratio(k.*pair.text, k.*pair.ground);
            EXPECT_GE(ratio, minimum_contrast(pair.kind, night))
                << testing::PrintToString(k.*pair.text) << " on "
                << testing::PrintToString(k.*pair.ground);
        }
    }
}

// The formula itself, on pairs whose ratio is known: white on black is
// 21:1, a colour on itself 1:1, and the day warning of old (rgb(190, 0, 0)
// on the windows' rgb(53, 53, 53)) the 1.9:1 that could not be read.
TEST(Palette, ContrastRatiosOfKnownPairs) {
    EXPECT_NEAR(contrast_ratio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio({53, 53, 53}, {53, 53, 53}), 1.0, 1e-9);
    EXPECT_NEAR(contrast_ratio({190, 0, 0}, {53, 53, 53}), 1.86, 0.01);
    EXPECT_NEAR(contrast_ratio({118, 118, 118}, {255, 255, 255}), 4.54, 0.01);
}

// By night no colour of the palette carries green or blue light.
TEST(Palette, TheNightIsRedOnly) {
    const Rgb Palette::*all[] = {&Palette::background,
                                 &Palette::panel,
                                 &Palette::panel_blink,
                                 &Palette::highlight,
                                 &Palette::amber,
                                 &Palette::grey,
                                 &Palette::white,
                                 &Palette::row_text,
                                 &Palette::orange,
                                 &Palette::green,
                                 &Palette::red,
                                 &Palette::warning,
                                 &Palette::paused,
                                 &Palette::countdown_ready,
                                 &Palette::countdown_running,
                                 &Palette::countdown_agitating,
                                 &Palette::countdown_finished,
                                 &Palette::frame,
                                 &Palette::window,
                                 &Palette::window_text,
                                 &Palette::field,
                                 &Palette::secondary,
                                 &Palette::selection,
                                 &Palette::selection_text,
                                 &Palette::button,
                                 &Palette::border,
                                 &Palette::disabled};
    static_assert(sizeof all / sizeof all[0] * sizeof(Rgb) == sizeof(Palette),
                  "every colour of the palette is listed");
    for (const auto member : all) {
        const Rgb c = kNightPalette.*member;
        EXPECT_EQ(c.g, 0) << testing::PrintToString(c);
        EXPECT_EQ(c.b, 0) << testing::PrintToString(c);
    }
    // The running countdown stands out from one at rest.
    EXPECT_GE(kNightPalette.countdown_running.r - kNightPalette.countdown_ready.r, 50);
}

} // namespace
} // namespace tempiro::test
