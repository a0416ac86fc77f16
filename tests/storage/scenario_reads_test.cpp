// The stored numbers of an agitation mode and of a scenario's kind, read
// from the database as the user (or the administration table) left them.
#include <gtest/gtest.h>

#include <cstdint>

#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "support/fixtures.h"
#include "support/statement_work.h"

using namespace tempiro;

namespace {

TEST(StoredNumbers, AgitationModeAndKindBothWays) {
    for (const auto& row : kModes) {
        EXPECT_EQ(agitation_mode_from(row.stored), row.mode) << row.stored;
        EXPECT_EQ(stored_number(row.mode), row.stored);
    }
    EXPECT_EQ(stored_number(AgitationMode::None), 0);
    EXPECT_EQ(stored_number(AgitationMode::Continuous), 1);
    EXPECT_EQ(stored_number(AgitationMode::Scheduled), 2);
    EXPECT_EQ(stored_number(ProcKind::Development), 0);
    EXPECT_EQ(stored_number(ProcKind::Process), 1);

    // A number no mode has agitates nothing, even one whose low bits are 2.
    for (std::int64_t n : {std::int64_t{-1}, std::int64_t{3}, std::int64_t{7},
                           (std::int64_t{1} << 32) + 2, INT64_MIN})
        EXPECT_EQ(agitation_mode_from(n), AgitationMode::None) << n;
    EXPECT_EQ(proc_kind_from(1), ProcKind::Process);
    for (std::int64_t n :
         {std::int64_t{0}, std::int64_t{2}, std::int64_t{-1}, (std::int64_t{1} << 32) + 1})
        EXPECT_EQ(proc_kind_from(n), ProcKind::Development) << n;
}

struct Records : test::DbFixture {};

TEST_F(Records, HandEditedNumbersReadAsTheirMeaning) {
    db.execute("INSERT INTO sequences (name, sort_order) VALUES ('Suite', 1)");
    const std::int64_t seq = db.last_insert_id();
    db.execute("INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, "
               "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec) "
               "VALUES (?, 1, 'Fixateur', 300, 7, 30, 60, 10, 0), "
               "(?, 2, 'Lavage', 600, 1, 5, 5, 5, 5)",
               {seq, seq});
    db.execute("INSERT INTO developments (name, sort_order, proc_kind, sequence_id) "
               "VALUES ('Bizarre', 5, 2, ?)",
               {seq});
    const std::int64_t id = db.last_insert_id();
    db.execute("INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
               "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
               "VALUES (?, 1, 'Révélateur', 390, 2, 60, 60, 10, 0, 2)",
               {id});

    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, id, rec));
    EXPECT_EQ(rec.proc_kind, ProcKind::Development);

    const std::vector<StepDef> steps = read_scenario_steps(db, id);
    ASSERT_EQ(steps.size(), 3u);
    const AgitationPlan expected[] = {
        {AgitationMode::Scheduled, 60, 60, 10, 0},
        {AgitationMode::None, 0, 0, 0, 0},       // mode 7: no agitation, no seconds
        {AgitationMode::Continuous, 0, 0, 0, 0}, // seconds of a plan that is not scheduled
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].Label);
        const AgitationPlan& got = steps[i].Agit;
        EXPECT_EQ(got.Mode, expected[i].Mode);
        EXPECT_EQ(got.InitSec, expected[i].InitSec);
        EXPECT_EQ(got.EverySec, expected[i].EverySec);
        EXPECT_EQ(got.DurSec, expected[i].DurSec);
        EXPECT_EQ(got.MidSec, expected[i].MidSec);
    }

    db.execute("UPDATE developments SET proc_kind = 1 WHERE id = ?", {id});
    ASSERT_TRUE(read_scenario(db, id, rec));
    EXPECT_EQ(rec.proc_kind, ProcKind::Process);
}

} // namespace

// Counted in SQLite's steps, not timed: the scenario lists sum each
// scenario's steps and its sequence's, which must not read every step of the
// database for every scenario.
TEST(ScenarioLists, ReadingEveryScenarioGrowsLinearly) {
    test::TempDir dir;
    test::StatementWork work;
    auto list_steps = [&](int scenarios) -> std::int64_t {
        Db db;
        EXPECT_TRUE(open_database(db, dir.file(std::to_string(scenarios) + ".db")).ok);
        Transaction t(db);
        for (int i = 0; i < scenarios / 10; ++i)
            db.execute("INSERT INTO sequences (name) VALUES (?)", {"Suite " + std::to_string(i)});
        for (int i = 0; i < scenarios; ++i) {
            db.execute("INSERT INTO developments (name, sequence_id) VALUES (?, ?)",
                       {"Scénario " + std::to_string(i), 1 + i % (scenarios / 10)});
            const std::int64_t id = db.last_insert_id();
            db.execute("INSERT INTO sequence_steps (sequence_id, position, label, duration_sec) "
                       "VALUES (?, 1, 'Fixateur', 300)",
                       {1 + i % (scenarios / 10)});
            for (int p = 1; p <= 4; ++p)
                db.execute("INSERT INTO steps (development_id, position, label, duration_sec) "
                           "VALUES (?, ?, 'Bain', 60)",
                           {id, p});
        }
        EXPECT_TRUE(t.commit());
        work.start();
        std::int64_t total = 0;
        Stmt s(db, std::string(kScenarioSelect) + "ORDER BY d.active DESC, d.sort_order, d.name");
        while (s.step()) {
            ScenarioRecord rec;
            read_scenario_row(s, rec);
            total += rec.total_sec;
        }
        EXPECT_EQ(read_scenario_steps(db, 2).size(), 4u + 10u);
        // Each scenario: its four steps, and its sequence's one step per
        // scenario linked to it (ten each); the sample scenario its own four.
        EXPECT_EQ(total, std::int64_t{scenarios} * (240 + 3000) + 1320);
        return work.steps();
    };
    const std::int64_t small = list_steps(400);
    const std::int64_t large = list_steps(1600);
    EXPECT_LT(static_cast<double>(large) / static_cast<double>(small), 4.8)
        << small << " steps for 400 scenarios, " << large << " for 1600";
}
