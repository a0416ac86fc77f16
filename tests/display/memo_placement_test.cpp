// The memo opens where it leaves the countdown in sight, and says itself
// how long the running step has left.
#include "display/memo_placement.h"

#include <gtest/gtest.h>

#include "app/commands.h"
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

// The display of the starter scenario, as the memo's placement reads it.
LayoutInput starter_display(double scale = 1.0, double ratio = 1.0) {
    LayoutInput in;
    in.scale = scale;
    in.device_ratio = ratio;
    in.legend = key_legend();
    in.steps = 4;
    in.widest_countdown = "10:00";
    return in;
}

TEST(MemoPlacement, BesideTheWindowOrOverItWithTheDisplayMakingRoom) {
    const int w = 640, h = 560;
    struct Case {
        const char* name;
        Rect work, main;
        const char* where; // "right", "left", "below": the display keeps all its room
        MemoRoom::Side room;
    };
    const Case cases[] = {
        // A wide screen: beside the main window.
        {"2560 x 1440, window centred",
         {0, 0, 2560, 1440},
         {830, 380, 900, 680},
         "right",
         MemoRoom::None},
        {"window against the right edge",
         {0, 0, 1920, 1080},
         {1010, 200, 900, 680},
         "left",
         MemoRoom::None},
        {"work area below a top bar",
         {0, 32, 2560, 1408},
         {830, 380, 900, 680},
         "right",
         MemoRoom::None},
        // No room beside it: over the window, the display making room.
        {"1920 x 1080, window centred",
         {0, 0, 1920, 1080},
         {510, 200, 900, 680},
         "",
         MemoRoom::Right},
        {"1280 x 1024, window centred",
         {0, 0, 1280, 1024},
         {190, 172, 900, 680},
         "",
         MemoRoom::Right},
        {"full screen 1920 x 1080", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, "", MemoRoom::Right},
        {"full screen 1920 x 1200", {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, "", MemoRoom::Right},
        {"full screen 1280 x 1024", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, "", MemoRoom::Right},
        // Tall enough: below the panel, over the list.
        {"tall and narrow, full screen",
         {0, 0, 900, 1600},
         {0, 0, 900, 1600},
         "below",
         MemoRoom::None},
        {"900 x 1000, full screen", {0, 0, 900, 1000}, {0, 0, 900, 1000}, "", MemoRoom::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutInput display = starter_display();
        const MemoPlan plan = plan_memo(c.work, c.main, display, w, h);
        const Rect frame{plan.at.x, plan.at.y, w, h + kTitleBarAllowance};
        EXPECT_EQ(plan.at.w, w);
        EXPECT_GE(frame.x, c.work.x);
        EXPECT_GE(frame.y, c.work.y);
        EXPECT_LE(frame.right(), c.work.right());
        EXPECT_LE(frame.bottom(), c.work.bottom());
        EXPECT_EQ(plan.room.side, c.room);
        LayoutInput drawn = display;
        drawn.memo = plan.room;
        const Rect panel = main_panel_on_screen(c.main, drawn);
        EXPECT_EQ(overlap(frame, panel), 0) << "the countdown's panel stays in sight";
        const std::string where = c.where;
        if (where == "right") {
            EXPECT_GE(plan.at.x, c.main.right());
        }
        if (where == "left") {
            EXPECT_LE(frame.right(), c.main.x);
        }
        if (where == "below") {
            EXPECT_GE(plan.at.y, panel.bottom());
        }
        if (plan.room.side != MemoRoom::None) {
            // The display gives up no more than the memo covers, and keeps
            // digits of a readable size.
            drawn.width = c.main.w;
            drawn.height = c.main.h;
            const DisplayLayout l = layout_display(drawn);
            EXPECT_GE(l.countdown_px * kDigitInkHeight, 80);
        }
    }
}

// Full screen at 1920 x 1080, the memo open: the digits still stand a
// quarter of the screen tall.
TEST(MemoPlacement, FullHdKeepsAQuarterOfTheHeightForTheDigits) {
    const Rect screen{0, 0, 1920, 1080};
    const MemoPlan plan = plan_memo(screen, screen, starter_display(), 640, 560);
    LayoutInput drawn = starter_display();
    drawn.width = 1920;
    drawn.height = 1080;
    drawn.memo = plan.room;
    EXPECT_GE(layout_display(drawn).countdown_px * kDigitInkHeight, 0.25 * 1080);
}

TEST(MemoPlacement, ThePanelFollowsTheLayoutOfTheWindow) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        LayoutInput in = starter_display(ratio, ratio);
        in.width = static_cast<int>(900 * ratio);
        in.height = static_cast<int>(680 * ratio);
        const Rect p = layout_display(in).panel;
        const Rect on_screen = main_panel_on_screen({100, 50, 900, 680}, in);
        EXPECT_EQ(on_screen.x, 100 + static_cast<int>(p.x / ratio));
        EXPECT_EQ(on_screen.y, 50 + static_cast<int>(p.y / ratio));
        EXPECT_NEAR(on_screen.w, p.w / ratio, 1);
        EXPECT_NEAR(on_screen.h, p.h / ratio, 1);
    }
    // A strip for the memo on the right: the panel ends before it.
    LayoutInput in = starter_display();
    in.memo = {MemoRoom::Right, 700};
    EXPECT_LE(main_panel_on_screen({0, 0, 1920, 1080}, in).right(), 1920 - 700);
    in.memo = {MemoRoom::Bottom, 600};
    EXPECT_LE(main_panel_on_screen({0, 0, 1920, 1080}, in).bottom(), 1080 - 600);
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
