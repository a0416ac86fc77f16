/*
 * Drives the scenario chooser through opening, moving, choosing and closing, and checks which rows
 * it shows, which one is highlighted and what ends up loaded in the timer. A test fills the
 * database first, may then make one scenario current, and opens the chooser before sending it
 * moves or a choice. The fixture's db, timer and display carry the state from one call to the
 * next. Expected rows are built from the same ids that the inserts returned, so they can be
 * compared with the display model's text.
 */
#include "display/chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_model.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"
#include "support/fixtures.h"
#include "timer/engine.h"

namespace tempiro::test {
namespace {

// ids[i] belongs to the scenario at list position i, whose name carries the number i + 1. The
// helpers rely on this pairing.
struct ChooserTest : RunFixture {
    std::vector<std::int64_t> ids;

    // Active scenarios "Scénario 01" … in sort order, two steps each, plus
    // one set aside that the chooser must not offer.
    void make_scenarios(int count) {
        // Anything already stored would shift the list positions away from ids. It also lets a
        // test call this again with another count.
        db.execute("DELETE FROM developments");
        ids.clear();
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Scénario %02d", i);
            // Sort order against the name order, so the list order is checked.
            db.execute("INSERT INTO developments (name, sort_order) VALUES (?, ?)",
                       {std::string(name), i});
            // Read before the steps are inserted, since that insert would replace the last id.
            std::int64_t id = db.last_insert_id();
            ids.push_back(id);
            db.execute("INSERT INTO steps (development_id, position, label, duration_sec) "
                       "VALUES (?, 0, 'Révélateur', 390), (?, 1, 'Fixateur', 300)",
                       {id, id});
        }
        // It would come first by sort order as well as by name, so offering it by mistake would
        // shift every expected row. Its id is not kept in ids.
        db.execute("INSERT INTO developments (name, sort_order, active) VALUES "
                   "('Aaa de côté', 0, 0)");
    }
    // The timer as a selection of position `pos` leaves it.
    void make_current(int pos) {
        // select_scenario takes a position in this list, so the list has to match the database
        // first.
        timer.scenarios = read_scenario_list(db);
        ASSERT_TRUE(select_scenario(sv, timer, pos));
        ASSERT_EQ(timer.scenario_id, ids[static_cast<size_t>(pos)]);
    }
    // Rows are taken from the display model, so the checks cover the text to be drawn and not only
    // the chooser's own state.
    std::vector<std::string> shown_rows() {
        return build_display_model(timer, display, 0).chooser.rows;
    }
    // Names first to last (1-based, inclusive), "   (actif)" after the current one.
    std::vector<std::string> names(int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Scénario %02d", i);
            out.push_back(name);
            if (timer.scenario_id == ids[static_cast<size_t>(i - 1)]) out.back() += "   (actif)";
        }
        return out;
    }
};

TEST_F(ChooserTest, OpensOnTheCurrentScenarioAndLoadsTheHighlightedOne) {
    make_scenarios(3);
    make_current(1);
    timer.scenario_pos = 0; // stale, corrected by the opening
    chooser_open(sv, timer, display);
    ASSERT_TRUE(display.chooser.open);
    EXPECT_EQ(display.chooser.highlight, 1);
    EXPECT_EQ(timer.scenario_pos, 1);
    ASSERT_EQ(timer.scenarios.size(), 3u); // the one set aside is not offered
    ChooserView v = build_display_model(timer, display, 0).chooser;
    EXPECT_EQ(v.rows,
              (std::vector<std::string>{"Scénario 01", "Scénario 02   (actif)", "Scénario 03"}));
    EXPECT_EQ(v.highlight_row, 1);

    chooser_move(timer, display, 1);
    // With three scenarios the highlight goes 1, 2, then wraps to 0.
    EXPECT_EQ(display.chooser.highlight, 2);
    chooser_move(timer, display, 1);
    EXPECT_EQ(display.chooser.highlight, 0);
    EXPECT_EQ(timer.scenario_id, ids[1]); // moving the highlight loads nothing

    chooser_choose(sv, timer, display); // Return
    EXPECT_FALSE(display.chooser.open);
    EXPECT_EQ(timer.scenario_id, ids[0]);
    EXPECT_EQ(timer.scenario_pos, 0);
    // Choosing also stores the scenario's id in the settings, as text.
    EXPECT_EQ(read_setting_text(db, settings::selected_development_id, "0"),
              std::to_string(ids[0]));
    EXPECT_FALSE(build_display_model(timer, display, 0).chooser.open);
}

TEST_F(ChooserTest, UpWrapsToTheLastAndSLoadsLikeReturn) {
    make_scenarios(3);
    make_current(0);
    chooser_open(sv, timer, display);
    chooser_move(timer, display, -1);
    EXPECT_EQ(display.chooser.highlight, 2);
    chooser_choose(sv, timer, display); // S
    EXPECT_FALSE(display.chooser.open);
    EXPECT_EQ(timer.scenario_id, ids[2]);
}

TEST_F(ChooserTest, TwelveScenariosScrollSoTheHighlightIsTheLastRow) {
    make_scenarios(12);
    make_current(0);
    chooser_fit(timer, display, 680);
    chooser_open(sv, timer, display);
    EXPECT_EQ(shown_rows(), names(1, 8));
    // Nine moves take the highlight from 0 to 9. With eight rows the first one shown is 9 - 7 = 2,
    // which puts the highlight on row 7, the last.
    for (int i = 0; i < 9; ++i)
        chooser_move(timer, display, 1);
    ASSERT_EQ(display.chooser.highlight, 9); // the tenth
    EXPECT_EQ(display.chooser.first_row, 2);
    EXPECT_EQ(shown_rows(), names(3, 10));
    EXPECT_EQ(build_display_model(timer, display, 0).chooser.highlight_row, 7);

    chooser_move(timer, display, -1); // the ninth stays at the bottom
    // The highlight is now 8 and the first row 8 - 7 = 1: the rows scroll up with it at once,
    // instead of waiting until it reaches the top row.
    EXPECT_EQ(shown_rows(), names(2, 9));
    while (display.chooser.highlight != 1)
        chooser_move(timer, display, -1);
    EXPECT_EQ(display.chooser.first_row, 0);
    EXPECT_EQ(shown_rows(), names(1, 8));
    EXPECT_EQ(build_display_model(timer, display, 0).chooser.highlight_row, 1);

    // Up from the first wraps to the twelfth, shown last.
    chooser_move(timer, display, -1);
    chooser_move(timer, display, -1);
    EXPECT_EQ(display.chooser.highlight, 11);
    // Highlight 11 gives first row 11 - 7 = 4, so the fifth to the twelfth are shown.
    EXPECT_EQ(shown_rows(), names(5, 12));
}

TEST_F(ChooserTest, OpeningOnALateCurrentScenarioShowsItAtTheBottom) {
    make_scenarios(12);
    make_current(10);
    chooser_open(sv, timer, display);
    std::vector<std::string> expected = names(4, 11);
    EXPECT_EQ(expected.back(), "Scénario 11   (actif)");
    EXPECT_EQ(shown_rows(), expected);
}

TEST_F(ChooserTest, EscapeChangesNothing) {
    make_scenarios(3);
    make_current(1);
    timer.steps[0].RemainingSec = 100; // paused
    timer.steps[1].State = StepState::Finished;
    timer.steps[1].RemainingSec = 0;
    timer.selected = 1;
    chooser_open(sv, timer, display);
    // Moves off the current scenario, so that a close which loaded the highlighted one would
    // change the id.
    chooser_move(timer, display, 1);
    chooser_close(display); // Escape
    EXPECT_FALSE(display.chooser.open);
    EXPECT_EQ(timer.scenario_id, ids[1]);
    // A reload would have put the full 390 seconds back.
    EXPECT_EQ(timer.steps[0].RemainingSec, 100);
    EXPECT_TRUE(timer.steps[1].finished());
    EXPECT_EQ(timer.selected, 1);
}

TEST_F(ChooserTest, LoadingTheCurrentScenarioAgainResetsItsSteps) {
    make_scenarios(3);
    make_current(1);
    timer.steps[0].RemainingSec = 100;
    timer.steps[1].State = StepState::Finished;
    timer.steps[1].RemainingSec = 0;
    timer.selected = 1;
    chooser_open(sv, timer, display);
    chooser_choose(sv, timer, display);
    EXPECT_EQ(timer.scenario_id, ids[1]);
    ASSERT_EQ(timer.steps.size(), 2u);
    for (const RunStep& s : timer.steps) {
        EXPECT_FALSE(s.finished());
        // Choosing the scenario that is already loaded is not skipped: both steps are back at
        // their full 390 and 300 seconds.
        EXPECT_EQ(s.RemainingSec, s.DurationSec);
    }
    EXPECT_EQ(timer.selected, 0);
}

TEST_F(ChooserTest, NothingOpensWithoutActiveScenarios) {
    make_scenarios(0); // only the one set aside
    chooser_open(sv, timer, display);
    EXPECT_FALSE(display.chooser.open);
    EXPECT_FALSE(build_display_model(timer, display, 0).chooser.open);
}

TEST_F(ChooserTest, CurrentScenarioMissingFromTheListHighlightsTheFirst) {
    make_scenarios(3);
    timer.scenario_id = 0;
    timer.scenario_pos = 2;
    // No list was read after the inserts, so the three rows below show that opening reads it from
    // the database itself.
    chooser_open(sv, timer, display);
    ASSERT_TRUE(display.chooser.open);
    EXPECT_EQ(display.chooser.highlight, 0);
    EXPECT_EQ(timer.scenario_pos, 0);
    // No row is marked as current, because no id matches the timer's.
    EXPECT_EQ(shown_rows(),
              (std::vector<std::string>{"Scénario 01", "Scénario 02", "Scénario 03"}));
}

TEST_F(ChooserTest, RefusedWhileAStepCountsDown) {
    make_scenarios(3);
    make_current(1);
    // A step index, not a flag: 0 means that the first step is the one counting down.
    timer.running = 0;
    timer.steps[0].EndTick = 5000;
    chooser_open(sv, timer, display);
    EXPECT_FALSE(display.chooser.open);
}

TEST_F(ChooserTest, KeysDoNothingWhenClosed) {
    make_scenarios(3);
    make_current(1);
    chooser_choose(sv, timer, display);
    EXPECT_EQ(timer.scenario_id, ids[1]);
    EXPECT_FALSE(display.chooser.open);
}

TEST_F(ChooserTest, RowsFollowTheWindowHeight) {
    struct Case {
        int height;
        double scale;
        // Between 1 and 8: a window too low for any row still gets one, and a tall one no more
        // than eight.
        int rows;
    };
    // Eight rows need S(70) + 8 * S(38) + S(50) plus S(10) above and below.
    for (Case c : {Case{680, 1.0, 8}, Case{444, 1.0, 8}, Case{443, 1.0, 7}, Case{300, 1.0, 4},
                   Case{100, 1.0, 1}, Case{0, 1.0, 1}, Case{1360, 2.0, 8}, Case{680, 2.0, 5},
                   Case{2160, 4.0, 8}}) {
        SCOPED_TRACE(std::to_string(c.height) + " @ " + std::to_string(c.scale));
        // At scale 1.0 the fixed parts take 70 + 50 + 20 = 140, so a height of 300 leaves 160,
        // room for four rows of 38. At scale 2.0 a height of 680 leaves 400, room for five rows of
        // 76.
        EXPECT_EQ(chooser_rows_fitting(c.height, c.scale), c.rows);
    }

    make_scenarios(12);
    make_current(0);
    chooser_open(sv, timer, display);
    for (int i = 0; i < 6; ++i)
        chooser_move(timer, display, 1);
    EXPECT_EQ(shown_rows(), names(1, 8));
    // The window shrinks: fewer rows, and the highlight stays in sight.
    chooser_fit(timer, display, 300);
    // Highlight 6 with four rows gives first row 6 - 3 = 3.
    EXPECT_EQ(shown_rows(), names(4, 7));
    chooser_fit(timer, display, 680);
    // Growing again brings the first row back to 0 rather than leaving it at 3.
    EXPECT_EQ(shown_rows(), names(1, 8));

    // Fewer scenarios than room: one row each.
    make_scenarios(3);
    // The chooser is not opened again here, so the timer's list has to be read again by hand.
    timer.scenarios = read_scenario_list(db);
    EXPECT_EQ(chooser_shown_rows(timer, display), 3);
}

} // namespace
} // namespace tempiro::test
