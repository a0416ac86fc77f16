// A machine that sleeps ten minutes during a countdown: the countdown is
// caught up once and the user is told once.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "support/app_fixture.h"
#include "timer/engine.h"

using namespace tempiro;

struct ReliabilitySleep : test::ContextFixture {};

TEST_F(ReliabilitySleep, TenMinuteSleepIsCaughtUpAndReportedOnce) {
    db.execute("UPDATE steps SET duration_sec = 1800 WHERE kind = 2");
    ASSERT_TRUE(select_stored_scenario(ctx.sv, ctx.timer));
    ctx.timer.flags.persistence_enabled = true;
    start_selected(ctx.sv, ctx.timer);
    for (int i = 0; i < 50; ++i) {
        clock.advance_ms(100);
        timer_pass(ctx);
    }
    EXPECT_EQ(ctx.timer.steps[0].RemainingSec, 1795);
    EXPECT_TRUE(ctx.timer.status.text.empty());

    clock.sleep_s(600); // the wall and boot clocks run on, the tick does not
    clock.advance_ms(100);
    timer_pass(ctx);
    const std::string expected = "L'ordinateur s'est mis en veille 10:00 : le décompte a été "
                                 "rattrapé, vérifiez vos temps";
    EXPECT_EQ(ctx.timer.status.text, expected);
    EXPECT_EQ(ctx.timer.steps[0].RemainingSec, 1195);
    const std::int64_t shown = ctx.timer.status.shown_at_tick;

    for (int i = 0; i < 20; ++i) {
        clock.advance_ms(100);
        timer_pass(ctx);
    }
    EXPECT_EQ(ctx.timer.status.shown_at_tick, shown) << "reported once";
    EXPECT_EQ(ctx.timer.steps[0].RemainingSec, 1193);
    // The bath went on while the machine slept: the saved end instant, on the
    // wall clock, agrees with the caught-up countdown.
    EXPECT_EQ(db.query_int("SELECT end_epoch FROM run_state") - clock.wall_s, 1193);
    shutdown(ctx);
}
