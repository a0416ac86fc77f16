// The stored numbers of an agitation mode and of a scenario's kind, read
// from the database as the user (or the administration table) left them.
#include <gtest/gtest.h>

#include <cstdint>

#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "support/fixtures.h"

using namespace tempiro;

namespace {

TEST(StoredNumbers, AgitationModeAndKindBothWays) {
    for (AgitationMode m :
         {AgitationMode::None, AgitationMode::Continuous, AgitationMode::Scheduled})
        EXPECT_EQ(agitation_mode_from(stored_number(m)), m) << stored_number(m);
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
