// The memo opens where it leaves the countdown in sight, and says itself
// how long the running step has left.
#include "display/memo_placement.h"

#include <gtest/gtest.h>

#include "display/display_model.h"
#include "display/display_scenes.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

int overlap(const Rect& a, const Rect& b) {
    int w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    int h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

TEST(MemoPlacement, BesideTheWindowOrBelowThePanelWhenTheScreenHasRoom) {
    const int w = 640, h = 560;
    struct Case {
        const char* name;
        Rect work, main;
        const char* where; // "right", "left", "below", "least"
    };
    const Case cases[] = {
        // A wide screen: beside the main window.
        {"2560 x 1440, window centred", {0, 0, 2560, 1440}, {830, 380, 900, 680}, "right"},
        {"window against the right edge", {0, 0, 1920, 1080}, {1010, 200, 900, 680}, "left"},
        // 1920 x 1080, window centred: neither beside nor below; the panel's
        // bottom edge at most.
        {"1920 x 1080, window centred", {0, 0, 1920, 1080}, {510, 200, 900, 680}, "least"},
        // 1400 x 1000: no room beside; below the panel the memo fits.
        {"1400 x 1000, window at the top", {0, 0, 1400, 1000}, {250, 0, 900, 680}, "below"},
        // Full screen on 1920 x 1200: below the panel.
        {"full screen 1920 x 1200", {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, "below"},
        // 1280 x 1024, window centred: no room anywhere; the least of the panel.
        {"1280 x 1024, window centred", {0, 0, 1280, 1024}, {190, 172, 900, 680}, "least"},
        // A work area that does not start at 0 (a panel at the top of the screen).
        {"work area below a top bar", {0, 32, 2560, 1408}, {830, 380, 900, 680}, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect panel = main_panel_on_screen(c.main.x, c.main.y, c.main.w, c.main.h, 1.0, 1.0);
        Rect at = place_memo(c.work, c.main, panel, w, h);
        Rect frame{at.x, at.y, w, h + kTitleBarAllowance};
        EXPECT_GE(frame.x, c.work.x);
        EXPECT_GE(frame.y, c.work.y);
        EXPECT_LE(frame.right(), c.work.right());
        EXPECT_LE(frame.bottom(), c.work.bottom());
        std::string where = c.where;
        if (where == "right") {
            EXPECT_GE(at.x, c.main.right());
        } else if (where == "left") {
            EXPECT_LE(frame.right(), c.main.x);
        } else if (where == "below") {
            EXPECT_GE(at.y, panel.bottom());
            EXPECT_EQ(overlap(frame, panel), 0);
        } else {
            // The digits stay clear: only the panel's last lines may be
            // covered.
            Rect box = countdown_box(c.main.w, 1.0);
            Rect digits{c.main.x + box.x, c.main.y + box.y + 25, box.w, box.h - 60};
            EXPECT_EQ(overlap(frame, digits), 0);
            EXPECT_LE(overlap(frame, panel), panel.w * panel.h * 15 / 100);
        }
    }
}

TEST(MemoPlacement, ThePanelFollowsTheLayoutOfTheWindow) {
    EXPECT_EQ(main_panel_on_screen(100, 50, 900, 680, 1.0, 1.0), (Rect{130, 150, 840, 200}));
    // Twice the window, twice the panel.
    EXPECT_EQ(main_panel_on_screen(0, 0, 1800, 1360, 1.0, 1.0), (Rect{60, 200, 1680, 400}));
    // A screen of density 2 at scale 2: the same logical panel.
    EXPECT_EQ(main_panel_on_screen(0, 0, 900, 680, 2.0, 2.0), (Rect{30, 100, 840, 200}));
}

struct CountdownLine : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        set_film_run(timer);
    }
};

TEST_F(CountdownLine, SaysTheRunningStepItsTimeLeftAndItsAgitation) {
    EXPECT_EQ(countdown_line(timer), "");
    set_running(timer, 1, 265, true, 5, -1);
    EXPECT_EQ(countdown_line(timer), "Révélateur : 04:25 — AGITATION / RETOURNEMENT (encore 5 s)");
    set_running(timer, 1, 260, false, 0, 50);
    EXPECT_EQ(countdown_line(timer), "Révélateur : 04:20 — prochaine agitation dans 00:50");
    set_film_run(timer);
    set_running(timer, 0, 42, true, 0, -1); // continuous
    EXPECT_EQ(countdown_line(timer), "Prémouillage : 00:42 — agitation continue");
    set_film_run(timer);
    set_running(timer, 2, 30, false, 0, -1);
    EXPECT_EQ(countdown_line(timer), "Bain d'arrêt : 00:30");
}

} // namespace
} // namespace tempiro::test
