// Every write whole or not at all, every failure told: each operation that
// changes the user's data runs with its n-th writing statement failing, for
// every n until it runs through. After each failure the database is exactly
// as before the operation and the user saw an error.
#include <gtest/gtest.h>

#include <functional>
#include <glib/gstdio.h>

#include "app/context.h"
#include "csv/coefficient_files.h"
#include "csv/csv_fixture.h"
#include "csv/import_tally.h"
#include "csv/times_import.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/time_manager.h"
#include "scenarios/manager.h"
#include "scenarios/memo.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "storage/settings.h"
#include "support/failing_statements.h"
#include "support/temp_dir.h"
#include "timer/engine.h"
#include "timer/pending_writes.h"
#include "timer/run_state.h"

namespace tempiro::test {
namespace {

// Answers Yes to every question and the reply to every prompt, and keeps the
// icons of what was shown: the errors are what these tests look for.
struct AnsweringDialogs final : Dialogs {
    // Title and text of the error dialogs, joined by "|". Questions, warnings and information are
    // answered but not kept.
    std::vector<std::string> errors;
    std::optional<std::string> reply;
    Answer message(std::string_view title, std::string_view text, Buttons b, Icon i) override {
        if (i == Icon::Error) errors.push_back(std::string(title) + "|" + std::string(text));
        // Agreeing to each question lets deletions and other confirmed operations reach their
        // writing statements, where the failures are injected.
        return b == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    std::optional<std::string> prompt(std::string_view, std::string_view,
                                      std::string_view) override {
        // Empty until a test sets it. The duplication test uses it to supply the name of the copy.
        return reply;
    }
    std::optional<std::string> open_file(std::string_view, const std::string&,
                                         std::span<const FileFilter>) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file(std::string_view, const std::string&, std::string_view,
                                         std::span<const FileFilter>) override {
        return std::nullopt;
    }
    std::optional<std::string> choose_folder(std::string_view, const std::string&) override {
        return std::nullopt;
    }
};

// Holds a complete set of services around a real database in a temporary folder. The order of the
// members matters: sv is built from the ones above it, ctx from sv, and places and timer are
// references into ctx.
struct FailureInjection : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    RecordingSounds sounds;
    AnsweringDialogs dialogs;
    FakeWindows windows;
    RecordingKeepAwake awake;
    Db db;
    Services sv{db, clock, sounds, dialogs, windows, awake};
    AppContext ctx{sv};
    Places& places = ctx.places;
    TimerState& timer = ctx.timer;
    FailingStatements inject;
    std::int64_t scenario = 0;

    void SetUp() override {
        places.home = places.data_folder = places.program_folder = dir.path;
        places.database = dir.file("Tempiro.db");
        ASSERT_TRUE(open_database(db, places.database).ok);
        ASSERT_TRUE(db.execute("INSERT INTO developers (name) VALUES ('Rodinal')"));
        ASSERT_TRUE(db.execute("INSERT INTO films (name) VALUES ('HP5+')"));
        ASSERT_TRUE(db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, "
                               "temperature_c, duration_sec) VALUES (1, 1, '1+50', 20, 660)"));
        ASSERT_TRUE(db.execute("INSERT INTO developments (name, sort_order, dev_time_id, "
                               "memo_films, memo_note) VALUES ('HP5 Rodinal', 5, 1, 3, "
                               "'Négatifs denses')"));
        // Read before the steps are inserted, since their inserts would replace the last id.
        scenario = db.last_insert_id();
        // Three steps of 60 seconds, the first a developer step. The step end tests rely on this
        // length.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(db.execute(
                "INSERT INTO steps (development_id, position, label, duration_sec, kind) "
                "VALUES (?, ?, ?, ?, ?)",
                {scenario, i + 1, i == 0 ? "Révélateur" : "Fixateur " + std::to_string(i), 60,
                 i == 0 ? KindDeveloper : KindOther}));
        // Starts at false, so that writing true in the settings test is a real change that shows
        // in the dump.
        ASSERT_TRUE(write_setting(db, settings::mute_melody, false));
    }

    // Runs setup then op with the n-th writing statement failing, for n = 1,
    // 2 ... until op runs through without reaching a failing statement.
    // told() says whether the user learnt of the failure.
    void sweep(const std::string& name, const std::function<void()>& setup,
               const std::function<void()>& op, const std::function<bool()>& told) {
        int n = 1;
        for (; n < 300; ++n) {
            // Runs before the failure is armed, so its own writes succeed. It must also reset what
            // the last attempt left in memory, because the database check below doesn't cover
            // that.
            setup();
            // Taken after setup, so that writes made by setup are not blamed on the operation.
            const std::string before = dump_database(db);
            dialogs.errors.clear();
            timer.status = StatusMessage{};
            inject.arm(n);
            inject.attach(db);
            op();
            inject.disarm();
            // Nothing failed, so the operation has fewer than n writing statements and has just
            // succeeded. Its changes stay in the database for the checks after the sweep. With
            // three such statements, n = 1, 2 and 3 fail and the loop ends at 4.
            if (!inject.fired()) break;
            SCOPED_TRACE(name + ", statement " + std::to_string(n) + " failing: " + inject.what());
            // A transaction left open would hide the fault: the dump on the same connection might
            // look right while later writes joined the abandoned transaction.
            EXPECT_FALSE(db.in_transaction());
            EXPECT_EQ(dump_database(db), before);
            EXPECT_TRUE(told());
        }
        // Guards against an empty test: if the operation wrote nothing, the loop would end at n =
        // 1 without checking a failure.
        EXPECT_GT(n, 1) << name << ": no statement ever failed";
        // Once nothing fails, the operation is no longer reported as failing.
        EXPECT_TRUE(dialogs.errors.empty()) << name;
    }
    bool error_shown() const { return !dialogs.errors.empty(); }
    bool status_shown() const { return !timer.status.text.empty(); }
};

TEST_F(FailureInjection, MemoDialog) {
    std::optional<MemoState> st;
    auto open = [&] { st = open_memo_state(db, scenario); };
    // The probe case: a failed save leaves the note unsaved, so closing asks.
    sweep(
        "memo_save",
        [&] {
            // Reloads the memo on each pass, so that the edited note is always compared with the
            // record as stored.
            open();
            st->note = "Négatifs denses, réduire de 5 %";
        },
        [&] {
            if (!memo_save(db, dialogs, *st)) {
                // The note must still differ from the record after a failure. If the record had
                // taken the new text, the edit would count as saved and be lost on closing.
                EXPECT_NE(st->note, st->record.memo_note);
            }
        },
        [&] { return error_shown(); });
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {scenario}),
              "Négatifs denses, réduire de 5 %");
    sweep(
        "memo_change_films", open, [&] { memo_change_films(db, dialogs, *st, +1); },
        [&] { return error_shown(); });
    sweep(
        "memo_reset_statistics", open, [&] { memo_reset_statistics(db, dialogs, *st); },
        [&] { return error_shown(); });
}

TEST_F(FailureInjection, ScenarioManager) {
    ManagerState st;
    auto open = [&] {
        st = open_manager_state(db, timer.scenario_id);
        manager_refill(db, st, scenario);
    };
    sweep(
        "manager_toggle_active", open, [&] { manager_toggle_active(db, dialogs, st); },
        [&] { return error_shown() && !st.changed; });
    // Relies on the sweep before it, whose last pass succeeded and left the scenario toggled.
    // Loading then has a change to write, which the sweep needs in order to fail at least once.
    sweep(
        "manager_load (reactivation)", open, [&] { manager_load(db, dialogs, st); },
        [&] { return error_shown() && st.load_id == 0; });
    dialogs.reply = "HP5 Rodinal bis";
    sweep(
        "manager_duplicate", open, [&] { manager_duplicate(db, dialogs, st); },
        [&] { return error_shown(); });
    // The probe case: a scenario never survives without its steps.
    sweep(
        "manager_delete",
        [&] {
            open();
            // An ASSERT in a lambda leaves the lambda and not the test, but the failure is
            // recorded all the same.
            ASSERT_EQ(manager_selected_id(st), scenario);
        },
        [&] { manager_delete(ScenarioDeps(sv, places), st); },
        [&] { return error_shown() && !st.changed; });
    // The steps must go with their scenario, leaving no rows that refer to a deleted one.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = ?", {scenario}), 0);
}

// Saving a scenario, new or modified: every statement of the save may fail,
// the COMMIT included, and then nothing is written and the user is told.
TEST_F(FailureInjection, ScenarioSave) {
    // Id 0 stands for a new scenario, the other value for the existing one, which is saved under
    // its present name.
    for (const std::int64_t editing : {std::int64_t{0}, scenario}) {
        SCOPED_TRACE(editing == 0 ? "new" : "modified");
        ScenarioSaveRequest req;
        req.editing_id = editing;
        req.name = editing == 0 ? "HP5 Rodinal 1+100" : "HP5 Rodinal";
        req.basis_line_id = 1;
        req.steps = {StepDef{"Révélateur", 900, KindDeveloper, {}},
                     StepDef{"Fixateur", 300, KindOther, {}}};
        std::int64_t saved = 0;
        sweep(
            "save_scenario", [&] { saved = 0; },
            [&] { saved = save_scenario(ScenarioDeps(sv, places), req); },
            [&] { return error_shown() && saved == 0; });
        EXPECT_GT(saved, 0);
    }
}

TEST_F(FailureInjection, TimeManagerDeletion) {
    TimeManagerState st;
    sweep(
        "time_manager_delete",
        [&] {
            st = open_time_manager(db);
            // Selects the first entry, which is the developer created in SetUp. The count below
            // shows that the deletion reached its row.
            time_manager_select(st, 0);
        },
        [&] { time_manager_delete(db, dialogs, st); }, [&] { return error_shown(); });
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers"), 0);
}

TEST_F(FailureInjection, SettingsAndCoefficients) {
    bool written = true;
    // No dialog is involved here: write_setting reports the failure through its return value, and
    // that is what told() looks at.
    sweep(
        "write_setting", [] {}, [&] { written = write_setting(db, settings::mute_melody, true); },
        [&] { return !written; });
    ImportTally tally;
    // The tally is cleared before each pass, because the check expects exactly one failed file and
    // no coefficient counted from rows that were rolled back.
    sweep(
        "import_coefficients_text", [&] { tally = ImportTally{}; },
        [&] {
            import_coefficients_text(
                db, "Révélateur;Temp_pct_par_C\nRodinal;9\nXtol;8.5\nHC-110;7\n", true, tally);
        },
        [&] { return tally.FilesFailed == 1 && tally.CoeffUpdated == 0; });
    EXPECT_EQ(tally.CoeffUpdated, 2); // HC-110 at 7 already has the default

    write_file(
        dir.file("Xtol.csv"),
        "Film;Dilution;ISO;Temps;Température\nTri-X;1+9;400;7:00;20\nFP4;stock;125;8 min;20\n");
    TimesImportCounts counts;
    bool imported = true;
    sweep(
        "import_times_file", [] {},
        [&] { imported = import_times_file(db, dir.file("Xtol.csv"), "Xtol", counts); },
        [&] { return !imported && counts.imported == 0; });
    // One for Tri-X and one for FP4, the two lines of the file.
    EXPECT_EQ(counts.added, 2);
}

TEST_F(FailureInjection, RunStateAndStepEnd) {
    timer.flags.persistence_enabled = true;
    // Selects the scenario afresh and starts its first step, so each pass begins from the stored
    // data and not from the timer left by the last one.
    auto loaded = [&] {
        ASSERT_TRUE(select_scenario_by_id(sv, timer, scenario));
        timer.selected = 0;
        start_or_pause(sv, timer);
    };
    sweep(
        "save_run_state", loaded,
        [&] {
            // Moves to another step first, so the state to save differs from the one stored at the
            // start.
            timer.selected = 1;
            save_run_state(sv, timer);
        },
        [&] { return status_shown(); });
    sweep(
        "clear_run_state", loaded, [&] { clear_run_state(sv, timer); },
        [&] { return status_shown(); });
    // The record, the memo and the saved state of a step end: refused, they
    // wait to be written, the film counted all the same.
    sweep(
        "step end",
        [&] {
            // A failed pass leaves its writes waiting in memory. Without this reset they would add
            // up, and the check for exactly one waiting write would fail.
            timer.pending = PendingWrites{};
            loaded();
            // 599 passes of 100 ms make 59.9 of the 60 seconds. The step ends on the next pass,
            // the one run with the failure armed.
            for (int i = 0; i < 599; ++i) {
                clock.advance_ms(100);
                countdown_pass(sv, timer);
            }
            ASSERT_FALSE(timer.steps[0].finished());
        },
        [&] {
            clock.advance_ms(100);
            countdown_pass(sv, timer);
            EXPECT_TRUE(timer.steps[0].finished());
            // Three films in the database plus this one. The count in memory rises even when the
            // write is refused, and the next setup reloads the stored 3.
            EXPECT_EQ(timer.scenario.memo_films, 4);
        },
        [&] {
            // The step end must be queued as a single write with the run state beside it, so that
            // nothing is lost and the user still sees a message.
            return status_shown() && timer.pending.writes.size() == 1 &&
                   timer.pending.run_state.has_value();
        });
    // One film and one log line, however many attempts failed before: a partial write or a retry
    // from an earlier pass would show up here.
    EXPECT_EQ(db.query_int("SELECT memo_films FROM developments WHERE id = ?", {scenario}), 4);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_log"), 1);
}

// What waits is written whole when the base takes it again, whichever of
// its statements failed before: each failure leaves it all waiting.
TEST_F(FailureInjection, PendingWritesAreWrittenWholeOrWaitWhole) {
    timer.flags.persistence_enabled = true;
    ASSERT_TRUE(select_scenario_by_id(sv, timer, scenario));
    start_or_pause(sv, timer);
    // Armed once the step is running, so the first write made during the countdown is the one
    // refused.
    inject.arm(1);
    inject.attach(db);
    // 600 passes of 100 ms cover the whole 60 seconds, so the step ends inside this loop.
    for (int i = 0; i < 600; ++i) {
        clock.advance_ms(100);
        countdown_pass(sv, timer);
    }
    inject.disarm();
    ASSERT_TRUE(timer.steps[0].finished());
    // The memo is given the waiting writes, so its own save can join the queue behind them instead
    // of going to the database ahead of them.
    auto memo = open_memo_state(db, scenario, &timer.pending);
    ASSERT_TRUE(memo);
    memo->note = "Réduire de 5 %";
    ASSERT_TRUE(memo_save(db, dialogs, *memo)) << "kept behind the step end";
    ASSERT_EQ(timer.pending.writes.size(), 2u);
    const std::string before = dump_database(db);
    int n = 1;
    // There is no setup between the passes: the same queue is tried again and again, so a failure
    // that dropped or altered an entry would show in the next pass or in the final checks.
    for (; n < 100; ++n) {
        inject.arm(n);
        inject.attach(db);
        const bool written = write_pending(sv, timer);
        inject.disarm();
        SCOPED_TRACE("statement " + std::to_string(n) + " failing: " + inject.what());
        if (!inject.fired()) {
            EXPECT_TRUE(written);
            break;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(dump_database(db), before);
        EXPECT_EQ(timer.pending.writes.size(), 2u);
    }
    // At least two statements failed in turn, so the queue was also interrupted after part of it
    // had been executed.
    EXPECT_GT(n, 2);
    EXPECT_TRUE(timer.pending.empty());
    // The retries must not repeat the record: one step ended, so there is one line.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(db.query_int("SELECT memo_films FROM developments WHERE id = ?", {scenario}), 4);
    EXPECT_EQ(db.query_text("SELECT memo_note FROM developments WHERE id = ?", {scenario}),
              "Réduire de 5 %");
    // The first step, index 0, is finished, and the saved state points to the next one.
    EXPECT_EQ(db.query_int("SELECT selected_index FROM run_state"), 1);
    // Once the writes are in the database their journal file must be gone, otherwise they could be
    // taken for writes still waiting.
    EXPECT_FALSE(g_file_test(journal_path(places.database).c_str(), G_FILE_TEST_EXISTS));
}

} // namespace
} // namespace tempiro::test
