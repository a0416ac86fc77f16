// What a finished step leaves behind: the log row and the scenario's memo.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/context.h"
#include "timer/completion.h"
#include "timer_fixture.h"

namespace tempiro::test {
namespace {

// The same label appears under two kinds to show that the step's kind is looked at before its
// text: "Révélateur" is "developer" through KindDeveloper, but only "other" under KindOther, so
// the word itself is not matched. "Blanchiment-fixage" shares its first word with "Blanchiment"
// and must still give "blix", so a change to the matching must keep the combined bath ahead of the
// plain bleach.
TEST(ChemicalKind, FromTheStepKindThenTheFoldedLabel) {
    struct Case {
        const char* label;
        int kind;
        const char* chem;
    };
    const Case cases[] = {
        {"Révélateur", KindDeveloper, "developer"},
        {"Révélateur", KindOther, "other"},
        {"Prémouillage", KindPrewash, "prewash"},
        {"Prémouillage", KindOther, "other"},
        {"Fixateur", KindDeveloper, "developer"}, // the kind comes first
        {"Bain d'arrêt", KindOther, "stop"},
        {"Stop bath", KindOther, "stop"},
        {"Fixateur 1", KindOther, "fixer"},
        {"FIXER", KindOther, "fixer"},
        {"Blanchiment-fixage", KindOther, "blix"},
        {"Blix", KindOther, "blix"},
        {"Blanchiment", KindOther, "bleach"},
        {"Bleach", KindOther, "bleach"},
        {"Rinçage 2 (10 inversions)", KindOther, "wash"},
        {"Lavage final", KindOther, "wash"},
        {"Wash", KindOther, "wash"},
        {"Mouillant", KindOther, "wetting"},
        {"Wetting agent", KindOther, "wetting"},
        {"Séchage", KindOther, "other"},
        {"", KindOther, "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chemical_kind(c.label, c.kind), c.chem) << c.label;
}

TEST(FoldLabel, TrimsLowersAndDropsFrenchAccents) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Rinçage  ", "rincage"},
        {"ÉTÉ À L'ÎLE", "ete a l'ile"},
        {"éèêë àâä îï ôö ùûü ç", "eeee aaa ii oo uuu c"},
        {"Blanchiment-Fixage", "blanchiment-fixage"},
        {"Œuvre", "œuvre"}, // only the listed accents are folded
        {"\tArrêt\n", "arret"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fold_label(in), out) << in;
    // A label that is not UTF-8 still folds its plain letters.
    EXPECT_EQ(fold_label("Fix\xE9"), "fix\xE9");
}

// Each test runs steps through the timer on the fixture's clock, then reads the database back, so
// what is checked is what was really stored.
struct CompletionTest : TimerFixture {
    struct LogRow {
        std::int64_t finished_at, scenario_id;
        std::string scenario_name, step_label, chem_kind;
        int duration;
        double temp;
        std::string developer, film, dilution;
        int corrected;
    };
    // The rows come in the order they were written, so rows[1] is the second completion. The
    // column numbers follow the SELECT list and fill LogRow by position: a field added to one must
    // be added at the same place in the others.
    std::vector<LogRow> log_rows() {
        std::vector<LogRow> out;
        Stmt s(db, "SELECT finished_at, scenario_id, scenario_name, step_label, chem_kind, "
                   "duration_sec, temp_c, developer, film, dilution, corrected FROM run_log "
                   "ORDER BY id");
        while (s.step())
            out.push_back({s.int64(0), s.int64(1), s.text(2), s.text(3), s.text(4), s.integer(5),
                           s.real(6), s.text(7), s.text(8), s.text(9), s.integer(10)});
        return out;
    }
    // A column name cannot be bound as an SQL parameter, so it is joined into the text; pass
    // literals only. The row is found through timer.scenario_id, which must still be the loaded
    // scenario's. The value is read as an integer, which is why the tests read memo_last_temp with
    // query_double instead.
    std::int64_t memo(const char* column) {
        return db.query_int(std::string("SELECT ") + column + " FROM developments WHERE id = ?",
                            {timer.scenario_id});
    }
    // Step 0 is the 390 s developer and step 1 a 300 s fixer. The scenario's own temperature is 0,
    // so the 20.0 expected in the log can only come from the dev-time line.
    std::int64_t load_developer() {
        const auto line = add_line("Rodinal", "HP5+", "1+50", 20.0, 390);
        return load({"HP5 Rodinal",
                     {step("Révélateur", 390, KindDeveloper), step("Fixateur", 300)},
                     10,
                     ProcKind::Development,
                     0,
                     line});
    }
    // The duration is read after the start, so a correction applied beforehand is run in full: 420
    // s instead of 390. A failed ASSERT leaves only this helper, and the calling test goes on.
    void run_step(int index) {
        timer.selected = index;
        start_or_pause(sv, timer);
        run_s(timer.steps[static_cast<size_t>(index)].DurationSec);
        ASSERT_TRUE(timer.steps[static_cast<size_t>(index)].finished());
    }
};

TEST_F(CompletionTest, ACorrectedDeveloperStepLogsItsConditionsAndCountsAFilm) {
    const auto id = load_developer();
    ASSERT_TRUE(apply_session_correction(sv, timer, 0, 420, 22.0));
    run_step(0);

    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows[0];
    EXPECT_EQ(r.finished_at, clock.wall_s);
    EXPECT_EQ(r.scenario_id, id);
    EXPECT_EQ(r.scenario_name, "HP5 Rodinal");
    EXPECT_EQ(r.step_label, "Révélateur");
    EXPECT_EQ(r.chem_kind, "developer");
    EXPECT_EQ(r.duration, 420);
    EXPECT_DOUBLE_EQ(r.temp, 22.0);
    EXPECT_EQ(r.developer, "Rodinal");
    EXPECT_EQ(r.film, "HP5+");
    EXPECT_EQ(r.dilution, "1+50");
    EXPECT_EQ(r.corrected, 1);

    // The memo keeps two times: the 420 s really run, and the nominal 390 s from before the
    // correction.
    EXPECT_EQ(memo("memo_last_sec"), 420);
    EXPECT_DOUBLE_EQ(db.query_double("SELECT memo_last_temp FROM developments"), 22.0);
    EXPECT_EQ(memo("memo_orig_sec"), 390);
    EXPECT_EQ(memo("memo_films"), 1);
    EXPECT_EQ(memo("memo_last_date"), clock.wall_s);
    // The information line reads the reloaded record.
    EXPECT_EQ(timer.scenario.memo_films, 1);
    EXPECT_EQ(timer.scenario.memo_last_sec, 420);
}

TEST_F(CompletionTest, WithoutCorrectionTheLineTemperatureIsUsed) {
    load_developer();
    run_step(0);
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].temp, 20.0);
    EXPECT_EQ(rows[0].corrected, 0);
    EXPECT_EQ(rows[0].duration, 390);
    EXPECT_EQ(memo("memo_last_sec"), 390);
}

TEST_F(CompletionTest, TheFirstNominalTimeIsKeptAndEveryRunCountsAgain) {
    load_developer();
    // This writes to the database directly, not through timer.scenario. The two runs below must
    // add to the stored count, 4 + 2 = 6, and leave the 300 s in place although the step is
    // nominally 390 s.
    db.execute("UPDATE developments SET memo_orig_sec = 300, memo_films = 4");
    run_step(0);
    run_step(0); // restarted after it finished
    EXPECT_EQ(log_rows().size(), 2u);
    EXPECT_EQ(memo("memo_orig_sec"), 300);
    EXPECT_EQ(memo("memo_films"), 6);
}

TEST_F(CompletionTest, OtherStepsAreLoggedWithoutTouchingTheMemo) {
    load_developer();
    run_step(1);
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].chem_kind, "fixer");
    EXPECT_DOUBLE_EQ(rows[0].temp, 20.0);
    EXPECT_EQ(memo("memo_films"), 0);
    EXPECT_EQ(memo("memo_last_date"), 0);
}

// The developer comes first here, yet the film waits for step 2, so a three-bath process counts as
// one film and not three. The memo takes the process temperature but no developer time, and both
// times stay 0.
TEST_F(CompletionTest, AProcessCountsItsFilmAtTheEndOfItsLastStep) {
    load({"C-41",
          {step("Révélateur couleur", 195, KindDeveloper), step("Blix", 390), step("Lavage", 180)},
          10,
          ProcKind::Process,
          38.0});
    run_step(0);
    run_step(1);
    EXPECT_EQ(memo("memo_films"), 0);
    run_step(2);
    EXPECT_EQ(memo("memo_films"), 1);
    EXPECT_EQ(memo("memo_last_sec"), 0);
    EXPECT_EQ(memo("memo_orig_sec"), 0);
    EXPECT_DOUBLE_EQ(db.query_double("SELECT memo_last_temp FROM developments"), 38.0);

    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(r.temp, 38.0);
    EXPECT_EQ(rows[1].chem_kind, "blix");
    EXPECT_EQ(rows[2].chem_kind, "wash");
    EXPECT_EQ(rows[0].developer, "") << "no dev-time line";
}

// The correction still marks the row as corrected, but its 37.0 gives way to the 38.0 of the
// process.
TEST_F(CompletionTest, AProcessIgnoresTheSessionCorrectionTemperature) {
    load({"E-6", {step("Premier révélateur", 360, KindDeveloper)}, 10, ProcKind::Process, 38.0});
    apply_session_correction(sv, timer, 0, 380, 37.0);
    run_step(0);
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].temp, 38.0);
    EXPECT_EQ(rows[0].corrected, 1);
}

TEST_F(CompletionTest, NothingIsRecordedWithoutAScenarioOrAStep) {
    load_developer();
    // The scenario has steps 0 and 1, so 5 is past the end and -1 before the start. The scenario
    // id is cleared only afterwards, so that these two calls are turned away by the index alone
    // and the last one, with a valid index, by the id alone.
    record_completion(sv, timer, 5);
    record_completion(sv, timer, -1);
    timer.scenario_id = 0;
    record_completion(sv, timer, 0);
    EXPECT_TRUE(log_rows().empty());
}

// SQLite hands back the pointer given at registration. A non-zero return would turn the commit
// into a rollback.
int count_commit(void* n) {
    ++*static_cast<int*>(n);
    return 0; // let it commit
}

TEST_F(CompletionTest, AStepEndIsOneCommit) {
    load_developer();
    timer.flags.persistence_enabled = true;
    timer.selected = 0;
    start_or_pause(sv, timer);
    // The hook goes in after 389 of the 390 s, so commits made by the start or during the
    // countdown are not counted, only those of the last second.
    run_s(389);
    int commits = 0;
    sqlite3_commit_hook(db.handle(), count_commit, &commits);
    run_s(1);
    // The hook holds the address of a local variable, so it is removed before that variable goes
    // out of scope.
    sqlite3_commit_hook(db.handle(), nullptr, nullptr);
    ASSERT_TRUE(timer.steps[0].finished());
    EXPECT_EQ(commits, 1);
    // ... holding the log row, the film and the saved state.
    EXPECT_EQ(log_rows().size(), 1u);
    EXPECT_EQ(memo("memo_films"), 1);
    EXPECT_EQ(db.query_int("SELECT finished FROM run_steps WHERE position = 0"), 1);
    EXPECT_EQ(db.query_int("SELECT running_index FROM run_state"), -1);
}

TEST_F(CompletionTest, AFailingSaveTakesTheRecordBackToo) {
    load_developer();
    timer.flags.persistence_enabled = true;
    // The WHEN clause lets the save at the start through, since no step is finished yet, and
    // aborts only the one at the end. The log row and the film, written in the same transaction,
    // must then vanish with it.
    db.execute("CREATE TEMP TRIGGER no_state BEFORE INSERT ON run_steps "
               "WHEN NEW.finished = 1 BEGIN SELECT RAISE(ABORT, 'full'); END");
    run_step(0);
    EXPECT_TRUE(log_rows().empty());
    EXPECT_EQ(memo("memo_films"), 0);
    // The copy in memory must agree with the rolled back database, or the screen would show a film
    // that was never stored.
    EXPECT_EQ(timer.scenario.memo_films, 0);
    // The state saved at the start stays: a crash now would find the step running.
    EXPECT_EQ(db.query_int("SELECT running_index FROM run_state"), 0);
    EXPECT_EQ(timer.status.text, "La fin de l'étape n'a pas pu être enregistrée dans la base");
}

TEST_F(CompletionTest, AFailingLogWriteDoesNotStopTheCountdown) {
    load_developer();
    // Here the log insert itself fails, whereas the previous test fails the later state save.
    db.execute("CREATE TEMP TRIGGER no_log BEFORE INSERT ON run_log "
               "BEGIN SELECT RAISE(ABORT, 'full'); END");
    run_step(0);
    EXPECT_EQ(sounds.count("end"), 1);
    EXPECT_TRUE(timer.steps[0].finished());
    // The film is not counted without its log row, and the user is told.
    EXPECT_EQ(memo("memo_films"), 0);
    EXPECT_EQ(timer.scenario.memo_films, 0);
    EXPECT_EQ(timer.status.text, "La fin de l'étape n'a pas pu être enregistrée dans la base");
}

} // namespace
} // namespace tempiro::test
