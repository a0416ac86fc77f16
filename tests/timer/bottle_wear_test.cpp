// The makers' rules as the shipped file gives them, on bottles of every
// kind, and the count the timer makes at a step end: shared between
// scenarios, kept whole through a crash.
#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/text_file.h"
#include "csv/bath_rules_file.h"
#include "storage/bottles.h"
#include "storage/scenario_reads.h"
#include "storage/schema.h"
#include "support/temp_dir.h"
#include "timer/bottle_wear.h"
#include "timer/pending_writes.h"
#include "timer/run_state.h"
#include "timer_fixture.h"

namespace tempiro {
namespace {

const std::string kRulesFile = std::string(TEMPIRO_SOURCE_DIR) + "/resources/csv/Bains.csv";
constexpr double kGallon = 3785.411784;

struct BathWearTest : test::TimerFixture {
    std::vector<BathRule> rules;
    void SetUp() override {
        TimerFixture::SetUp();
        ImportTally tally;
        // A file with one good line would pass this check; the empty Errors below asks that the
        // import reported nothing. A fatal failure in SetUp keeps the test body from running on a
        // partial set of rules.
        ASSERT_GT(import_bath_rules_text(db, read_text_file(kRulesFile), tally), 0) << tally.Errors;
        ASSERT_EQ(tally.Errors, "");
        rules = read_bath_rules(db);
    }
    static Bottle bottle(std::string name, std::string product, std::string dilution, double volume,
                         double films) {
        Bottle b;
        b.name = std::move(name);
        b.product = std::move(product);
        b.dilution = std::move(dilution);
        b.volume_ml = volume;
        b.films = films;
        return b;
    }
    BathWear wear(const Bottle& b, int kind = KindDeveloper, int nominal = 420, double tank = 1) {
        BathInput in;
        in.bottle = &b;
        in.kind = kind;
        in.nominal_sec = nominal;
        in.tank_films = tank;
        // The shelf life is judged against the test clock, so a test ages a bottle by moving
        // wall_s.
        in.now = clock.wall_s;
        return bath_wear(in, rules);
    }
};

// Roll n is developed after n - 1 rolls went through the bottle.
TEST_F(BathWearTest, KodakTMaxDeveloperByTheGallon) {
    struct Case {
        int roll;
        int seconds; // 0: the normal time
        const char* basis;
        bool spent;
    };
    // Each band is tested on both sides of its edge. From the default 420 s, +1 min is 480 and +2
    // min is 540. Film 49 is over the 48 of the gallon: the bottle gives an alarm, with no time
    // and no basis.
    const Case cases[] = {
        {16, 0, "T-MAX, 16e film du gallon : temps normal (Kodak J-86)", false},
        {17, 480, "T-MAX, 17e film du gallon : +1 min (Kodak J-86)", false},
        {32, 480, "T-MAX, 32e film du gallon : +1 min (Kodak J-86)", false},
        {33, 540, "T-MAX, 33e film du gallon : +2 min (Kodak J-86)", false},
        {48, 540, "T-MAX, 48e film du gallon : +2 min (Kodak J-86)", false},
        {49, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        const BathWear w =
            wear(bottle("T-MAX", "Kodak T-MAX Developer", "1+4", kGallon, c.roll - 1));
        EXPECT_EQ(w.time_sec, c.seconds);
        EXPECT_EQ(w.basis, c.basis);
        EXPECT_EQ(!w.alarm.empty(), c.spent) << w.alarm;
    }
    EXPECT_EQ(wear(bottle("T-MAX", "Kodak T-MAX Developer", "1+4", kGallon, 48)).alarm,
              "La bouteille « T-MAX » est épuisée : 48 films du gallon au plus (Kodak J-86). "
              "Jetez-la et préparez un bain neuf.");
    // Half a gallon wears twice as fast: 8 rolls in it are 16 by the gallon.
    EXPECT_EQ(wear(bottle("T-MAX", "Kodak T-MAX Developer", "1+4", kGallon / 2, 8)).basis,
              "T-MAX, 17e film du gallon : +1 min (Kodak J-86)");
}

// The second +15 % applies to the lengthened time, and the fraction is dropped at the end. Adding
// the percents instead, 420 × 1.30, would give 546 and not 555.
TEST_F(BathWearTest, KodakXtolStockCompoundsItsPercents) {
    struct Case {
        int roll;
        int seconds;
        const char* basis;
        bool spent;
    };
    // 7:00 normal; +15 % is 8:03; another +15 % on that is 9:15.45, 9:15.
    const Case cases[] = {
        {5, 0, "XTOL, 5e film du litre : temps normal (Kodak J-109)", false},
        {6, 483, "XTOL, 6e film du litre : +15 % (Kodak J-109)", false},
        {7, 483, "XTOL, 7e film du litre : +15 % (Kodak J-109)", false},
        {10, 483, "XTOL, 10e film du litre : +15 % (Kodak J-109)", false},
        {11, 555, "XTOL, 11e film du litre : +15 % puis +15 % (Kodak J-109)", false},
        {15, 555, "XTOL, 15e film du litre : +15 % puis +15 % (Kodak J-109)", false},
        {16, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        // The dilution is written Stock here and stock further down, and both must find the same
        // rule.
        const BathWear w = wear(bottle("XTOL", "Kodak XTOL", "Stock", 1000, c.roll - 1));
        EXPECT_EQ(w.time_sec, c.seconds);
        EXPECT_EQ(w.basis, c.basis);
        EXPECT_EQ(!w.alarm.empty(), c.spent) << w.alarm;
    }
    // Two films left in the litre and three in the tank: not enough.
    EXPECT_EQ(wear(bottle("XTOL", "Kodak XTOL", "stock", 1000, 13), KindDeveloper, 420, 3).alarm,
              "La bouteille « XTOL » n'a plus la capacité de cette cuve : il reste 2 films sur "
              "15 films du litre (Kodak J-109). Préparez un bain neuf.");
    // Without its volume the rule cannot be applied, and the time is not guessed.
    const BathWear unknown = wear(bottle("XTOL", "Kodak XTOL", "stock", 0, 9));
    // A time of 0 leaves the step at its normal time; the basis text then carries the request for
    // the volume, so the user sees why no correction was made.
    EXPECT_EQ(unknown.time_sec, 0);
    EXPECT_EQ(unknown.basis, "XTOL : indiquez le volume de la bouteille pour appliquer la règle "
                             "du fabricant (Kodak J-109)");
    // XTOL 1+1 is one-shot: a bottle of it is not used twice.
    EXPECT_NE(wear(bottle("X11", "Kodak XTOL", "1+1", 1000, 1)).alarm.find("usage unique"),
              std::string::npos);
    // A one-shot dilution raises no alarm while the bottle has treated nothing; one film is enough
    // to refuse it.
    EXPECT_EQ(wear(bottle("X11", "Kodak XTOL", "1+1", 1000, 0)).alarm, "");
}

TEST_F(BathWearTest, OneShotXtolNeedsItsStockPerFilm) {
    struct Case {
        double mixed_ml;
        double films;
        const char* alarm;
        const char* basis;
    };
    // Half of a 1:1 bath is stock, and 100 mL of stock are needed per film: 250 / 2 = 125 is short
    // of 3 × 100 = 300, hence the 600 mL of bath. 400 / 2 = 200 is exactly enough for 2 films. A
    // volume of 0 is taken as not given: the need is stated and no alarm is raised.
    const Case cases[] = {
        {250, 3, // 125 mL of stock in 250 mL of 1+1, for 3 films
         "Kodak XTOL 1:1 à usage unique : 125 mL de stock pour 3 films, il en faut au moins "
         "300 mL (Kodak J-109). Préparez au moins 600 mL de bain.",
         ""},
        {400, 2, "",
         "Kodak XTOL 1:1 à usage unique : 200 mL de stock pour 2 films, au moins 200 mL (Kodak "
         "J-109)"},
        {0, 2, "",
         "Kodak XTOL 1:1 à usage unique : au moins 200 mL de stock pour 2 films (Kodak J-109)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mixed_ml);
        // No bottle is set: the product, the dilution and the volume come from the input itself.
        BathInput in;
        in.one_shot = true;
        in.one_shot_ml = c.mixed_ml;
        in.product = "Kodak XTOL";
        in.dilution = "1:1";
        in.kind = KindDeveloper;
        in.nominal_sec = 600;
        in.tank_films = c.films;
        const BathWear w = bath_wear(in, rules);
        EXPECT_EQ(w.alarm, c.alarm);
        EXPECT_EQ(w.basis, c.basis);
        EXPECT_EQ(w.time_sec, 0);
    }
}

TEST_F(BathWearTest, RapidFixerKeepsByItsStorage) {
    // Mixed on 15/01/2024 at noon.
    const std::int64_t mixed = 1705320000;
    struct Case {
        BottleStorage storage;
        std::int64_t still_good, expired; // wall times
    };
    const std::int64_t day = 86400;
    // Each limit is tried one second before and one second after. Months follow the calendar and
    // so have no fixed number of seconds; the open dish is counted in days, 7 × 86400 s.
    const Case cases[] = {
        {BottleStorage::FullCapped, add_months(mixed, 6) - 1, add_months(mixed, 6) + 1},
        {BottleStorage::FloatingLid, add_months(mixed, 2) - 1, add_months(mixed, 2) + 1},
        {BottleStorage::HalfFull, add_months(mixed, 1) - 1, add_months(mixed, 1) + 1},
        {BottleStorage::OpenDish, mixed + 7 * day - 1, mixed + 7 * day + 1},
    };
    EXPECT_EQ(wall_date_text(add_months(mixed, 6)), "15/07/2024");
    for (const Case& c : cases) {
        SCOPED_TRACE(bottle_storage_text(c.storage));
        // Two films in a litre are far from the 24 allowed, so an alarm here can come from the age
        // alone.
        Bottle b = bottle("Fixateur", "Ilford Rapid Fixer", "1+4", 1000, 2);
        b.mixed_at = mixed;
        b.storage = c.storage;
        clock.wall_s = c.still_good;
        EXPECT_EQ(wear(b, KindOther).alarm, "");
        clock.wall_s = c.expired;
        EXPECT_NE(wear(b, KindOther)
                      .alarm.find("a dépassé sa durée de conservation : mélangée le "
                                  "15/01/2024"),
                  std::string::npos);
    }
    Bottle b = bottle("Fixateur", "Ilford Rapid Fixer", "1+4", 1000, 2);
    b.mixed_at = mixed;
    b.storage = BottleStorage::HalfFull;
    clock.wall_s = mixed + 40 * day;
    EXPECT_EQ(wear(b, KindOther).alarm,
              "La bouteille « Fixateur » a dépassé sa durée de conservation : mélangée le "
              "15/01/2024, 1 mois en bouteille à moitié pleine (Ilford RAPID FIXER). Jetez-la et "
              "préparez un bain neuf.");
}

TEST_F(BathWearTest, FixerTimeAndExhaustionFromTheClearingTest) {
    Bottle b = bottle("Fixateur", "Ilford Rapid Fixer", "1+4", 1000, 4);
    EXPECT_EQ(wear(b, KindOther, 300).time_sec, 0) << "no test yet: the step's own time";
    // The two clearing times have different uses: the fresh one sets the limit, the last one sets
    // the fixing time. 2 × 35 = 70 s replaces the 300 s of the step, although it is shorter.
    b.fresh_clear_sec = 30;
    b.last_clear_sec = 35;
    BathWear w = wear(b, KindOther, 300);
    EXPECT_EQ(w.time_sec, 70);
    EXPECT_EQ(w.basis, "Fixateur : fixage 2 × l'éclaircissement de 00:35 = 01:10 (Ilford RAPID "
                       "FIXER)");
    EXPECT_EQ(w.alarm, "");
    b.last_clear_sec = 60; // twice, not more than twice
    EXPECT_EQ(wear(b, KindOther, 300).alarm, "");
    b.last_clear_sec = 61;
    EXPECT_EQ(wear(b, KindOther, 300).alarm,
              "La bouteille « Fixateur » s'éclaircit en 01:01 au lieu de 00:30 quand elle était "
              "neuve : plus de 2 fois (Ilford RAPID FIXER). Jetez-la et préparez un fixateur "
              "neuf.");
    // 24 films per litre of it.
    b.last_clear_sec = 40;
    // The clearing time was put back under its limit of 60 first, so that this alarm comes from
    // the count: 24 films done and 1 in the tank pass the 24 of the litre.
    b.films = 24;
    EXPECT_NE(wear(b, KindOther)
                  .alarm.find("épuisée : 24 films du litre au plus (Ilford HP5 "
                              "PLUS)"),
              std::string::npos);
}

TEST_F(BathWearTest, WithoutAPublishedRuleNothingIsGuessed) {
    Bottle b = bottle("Rodinal", "Agfa Rodinal", "1+25", 500, 7);
    b.mixed_at = 1705320000;
    BathWear w = wear(b);
    EXPECT_EQ(w.time_sec, 0);
    EXPECT_EQ(w.alarm, "");
    EXPECT_EQ(w.basis, "Rodinal : 7 films déjà traités, mélangée le 15/01/2024 (pas de règle "
                       "publiée)");
    // The capacity the user gave it.
    b.capacity_films = 8;
    // 7 films done and 1 in the tank make exactly 8, which is allowed; a tank of 2 is one film too
    // many.
    EXPECT_EQ(wear(b).alarm, "");
    EXPECT_EQ(wear(b, KindDeveloper, 420, 2).alarm,
              "La bouteille « Rodinal » n'a plus la capacité de cette cuve : il reste 1 film sur "
              "les 8 films que vous lui avez donnés.");
    b.films = 8;
    EXPECT_EQ(wear(b).alarm, "La bouteille « Rodinal » a atteint la capacité que vous lui avez "
                             "donnée (8 films). Préparez un bain neuf.");
    // A push through T-MAX Developer: poured away after that batch.
    Bottle t = bottle("T-MAX", "Kodak T-MAX Developer", "1+4", kGallon, 2);
    // Two films are well under the 48 of the gallon, so the alarm comes from the flag alone.
    t.pushed = true;
    EXPECT_EQ(wear(t).alarm, "La bouteille « T-MAX » a servi à un développement poussé : à jeter "
                             "après ce bain (Kodak J-86). Préparez un bain neuf.");
}

// A developer step and a fixer, the developer on a line of Kodak XTOL stock.
struct BottleCountTest : BathWearTest {
    // The development time row shared by the scenarios of a test; 0 means not added yet, and the
    // first call of add creates it.
    std::int64_t line = 0;
    std::int64_t add(const std::string& name, double tank) {
        if (line == 0) line = add_line("Kodak XTOL", "Kodak Tri-X 400", "stock", 20, 420);
        const std::int64_t id = add_scenario(
            {name,
             {test::step("Révélateur", 420, KindDeveloper), test::step("Fixateur", 300)},
             10,
             ProcKind::Development,
             0,
             line});
        // The tank size is set in the row once the scenario exists. It is what one developer step
        // end adds to the bottle, before any equivalent for the film format.
        db.execute("UPDATE developments SET tank_films = ? WHERE id = ?", {tank, id});
        return id;
    }
    void bind(std::int64_t scenario, std::int64_t bottle_id) {
        // The list is read, changed and written back whole because write_step_baths takes all the
        // steps. Tests call bind before select_scenario_by_id, so that the timer loads the step
        // with its bottle.
        std::vector<StepDef> steps = read_scenario_steps(db, scenario);
        steps[0].Bath.bottle_id = bottle_id;
        ASSERT_TRUE(write_step_baths(db, scenario, steps));
    }
    std::int64_t new_bottle() {
        return write_bottle(db, bottle("XTOL", "Kodak XTOL", "stock", 1000, 0));
    }
    double films(std::int64_t bottle_id) { return read_bottle(db, bottle_id)->films; }
    void develop() {
        timer.selected = 0;
        start_or_pause(sv, timer);
        // The duration is read after the start, so a time lengthened by wear is followed. The
        // extra second carries the run past the end, where the count is made.
        run_s(at(0).DurationSec + 1);
        ASSERT_TRUE(at(0).finished());
    }
};

TEST_F(BottleCountTest, TwoScenariosShareOneBottle) {
    const std::int64_t bottle_id = new_bottle();
    const std::int64_t two = add("Deux films", 2), one = add("Un film", 1);
    bind(two, bottle_id);
    bind(one, bottle_id);
    ASSERT_TRUE(select_scenario_by_id(sv, timer, two));
    develop();
    // Starting the finished step again stands for a second tank: 2 + 2 = 4 films.
    develop();
    EXPECT_DOUBLE_EQ(films(bottle_id), 4);
    // The other scenario sees the bottle the first one wore: its 5th film.
    ASSERT_TRUE(select_scenario_by_id(sv, timer, one));
    EXPECT_EQ(at(0).DurationSec, 420);
    EXPECT_EQ(at(0).BathBasis, "XTOL, 5e film du litre : temps normal (Kodak J-109)");
    develop();
    EXPECT_DOUBLE_EQ(films(bottle_id), 5);
    // Its next tank, the 6th film, takes 15 % more; so does the first scenario's.
    EXPECT_EQ(at(0).DurationSec, 483);
    EXPECT_EQ(at(0).BathBasis, "XTOL, 6e film du litre : +15 % (Kodak J-109)");
    ASSERT_TRUE(select_scenario_by_id(sv, timer, two));
    EXPECT_EQ(at(0).DurationSec, 483);
    // The nominal time stays as it was, so that each correction starts from 420 and not from a
    // time already lengthened.
    EXPECT_EQ(at(0).NominalSec, 420);
    // The fixer has no bottle: its end counts nothing.
    timer.selected = 1;
    start_or_pause(sv, timer);
    run_s(301);
    EXPECT_DOUBLE_EQ(films(bottle_id), 5);
    // The history says who wore it, and an undone record no longer counts.
    const auto uses = read_bottle_uses(db, bottle_id);
    // Two tanks of the first scenario and one of the second; the newest comes first. Undoing that
    // one-film use takes the bottle from 5 back to 4.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].scenario_name, "Un film");
    EXPECT_EQ(uses[0].step_label, "Révélateur");
    EXPECT_TRUE(set_use_undone(db, uses[0].id, true));
    EXPECT_DOUBLE_EQ(films(bottle_id), 4);
}

TEST_F(BottleCountTest, ABottleGoneSinceTheLoadCountsNothingAndTheStepEndIsKept) {
    const std::int64_t bottle_id = new_bottle();
    const std::int64_t id = add("Dev", 1);
    bind(id, bottle_id);
    ASSERT_TRUE(select_scenario_by_id(sv, timer, id));
    // The bottle goes after the load, so the step was loaded with a bottle that no longer exists
    // when it ends. That must not cost the run_log row, nor leave a message.
    db.execute("DELETE FROM bottles");
    develop();
    EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bottle_uses"), 0);
    EXPECT_EQ(timer.status.text, "");
}

// The program killed at the count, inside the step end's transaction, or
// just after the step end: a restart never counts the tank twice and never
// loses it.
TEST_F(BottleCountTest, AKillBetweenTheEndOfTheDeveloperAndTheCount) {
    for (const bool at_the_count : {true, false}) {
        SCOPED_TRACE(at_the_count ? "killed at the count" : "killed after the step end");
        // Both cases run in one fixture, so the rows of the previous one are removed; the checks
        // below expect exactly one run_log row.
        db.execute("DELETE FROM bottles");
        db.execute("DELETE FROM run_log");
        db.execute("DELETE FROM run_state");
        db.execute("DELETE FROM developments");
        const std::int64_t bottle_id = new_bottle();
        const std::int64_t id = add("Dev", 2);
        bind(id, bottle_id);
        db.execute("INSERT OR REPLACE INTO settings VALUES ('selected_development_id', ?)",
                   {std::to_string(id)});
        // The end that the step reaches in the child, 420 s after its start. The restart comes
        // later, and the log must still show this time.
        const std::int64_t ends_at = clock.wall_s + 420;

        // A separate process is needed because SIGKILL runs no destructor and no rollback code.
        // The child has its own copy of the clock, so the time it advances does not pass in the
        // parent.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SQLite does not allow a connection to be carried across a fork, so the child opens
            // its own.
            Db own;
            // _exit skips the exit handlers inherited from the test program. The different codes
            // tell which step failed, and the parent prints them with its status check.
            if (!open_database(own, places.database).ok) _exit(2);
            Services run_sv{own, clock, sounds, dialogs, windows, awake};
            TimerState t;
            t.flags.persistence_enabled = true;
            if (!select_scenario_by_id(run_sv, t, id)) _exit(3);
            start_or_pause(run_sv, t);
            // The hook runs while the row is being written, with the transaction still open, so
            // this kill leaves it uncommitted.
            if (at_the_count)
                sqlite3_update_hook(
                    own.handle(),
                    [](void*, int, const char*, const char* table, sqlite3_int64) {
                        if (std::string_view(table) == "bottle_uses") kill(getpid(), SIGKILL);
                    },
                    nullptr);
            // 4300 ticks of 100 ms are 430 s, 10 s past the end of the step. In the first case the
            // hook stops the process before the loop is over.
            for (int i = 0; i < 4300; ++i) {
                clock.advance_ms(100);
                countdown_pass(run_sv, t);
            }
            kill(getpid(), SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that failed early exits with a code instead of dying by the signal, and the
        // checks that follow would then mean nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // Killed at the count, the log row and the films are both gone, because they share one
        // transaction; killed afterwards, both are there. One without the other would lose or
        // repeat the tank at the restart.
        EXPECT_DOUBLE_EQ(films(bottle_id), at_the_count ? 0 : 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), at_the_count ? 0 : 1);

        // The restart, some time later; the resume accepted if it is offered.
        clock.sleep_s(600);
        // The second start finds the work of the first already done and must leave the figures as
        // they are.
        for (int start = 0; start < 2; ++start) {
            TimerState again;
            read_pending_run_state(sv, again);
            if (again.flags.resume_pending) {
                EXPECT_NE(apply_resume(sv, again), "");
            }
            EXPECT_DOUBLE_EQ(films(bottle_id), 2) << "start " << start;
            EXPECT_EQ(count("SELECT COUNT(*) FROM run_log"), 1);
            // 600 s have passed since the start of the step, so a log row stamped with the time of
            // the restart would be 180 s late.
            EXPECT_EQ(count("SELECT finished_at FROM run_log"), ends_at);
        }
        clock.wall_s -= 600 + 430; // back to where the child left it, for the next case
        clock.tick -= 430'000;
    }
}

// A full disk at the end of the developer: the count waits with the step
// end, the next tank already sees it, and the journal the killed run left
// counts it once at the next start, even when that start is replayed.
TEST_F(BottleCountTest, ACountTheBaseRefusesWaitsAndIsCountedOnce) {
    const std::int64_t bottle_id = new_bottle();
    db.execute("UPDATE bottles SET films = 0");
    const std::int64_t id = add("Dev", 2);
    bind(id, bottle_id);
    ASSERT_TRUE(select_scenario_by_id(sv, timer, id));
    timer.flags.persistence_enabled = true;
    // A TEMP trigger belongs to this connection and is not stored in the file, so the connections
    // opened further down accept the same insert.
    db.execute("CREATE TEMP TRIGGER full_log BEFORE INSERT ON run_log "
               "BEGIN SELECT RAISE(ABORT, 'full'); END");
    for (int tank = 0; tank < 3; ++tank)
        develop();
    EXPECT_DOUBLE_EQ(films(bottle_id), 0) << "nothing reached the base";
    // Each tank waits as one write; 3 × 2 = 6 films are not in the base yet, which makes the next
    // film the 7th.
    ASSERT_EQ(timer.pending.writes.size(), 3u);
    // The fourth tank is the 7th film of the litre: the waiting counts are in its time.
    EXPECT_EQ(at(0).BathBasis, "XTOL, 7e film du litre : +15 % (Kodak J-109)");
    // The journal is copied now so that the second pass can put it back and replay writes already
    // made.
    const std::string kept = test::read_file(journal_path(places.database));
    db.close(); // killed

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "the journal came back");
        if (run == 1) test::write_file(journal_path(places.database), kept);
        Db next;
        ASSERT_TRUE(open_database(next, places.database).ok);
        const Services nsv{next, clock, sounds, dialogs, windows, awake};
        TimerState t;
        ASSERT_TRUE(load_journal(places.database, t.pending));
        EXPECT_TRUE(write_pending(nsv, t));
        // Still 6 after the replay: applying the journal a second time would give 12, with six
        // uses and six log rows.
        EXPECT_DOUBLE_EQ(read_bottle(next, bottle_id)->films, 6);
        EXPECT_EQ(read_bottle_uses(next, bottle_id).size(), 3u);
        EXPECT_EQ(next.query_int("SELECT COUNT(*) FROM run_log"), 3);
    }
}

TEST_F(BottleCountTest, TheFormatOfTheFilmsCounts) {
    const std::int64_t bottle_id = new_bottle();
    const std::int64_t id = add("Plans-films", 4);
    db.execute("UPDATE developments SET film_format = 'plan-film 4x5' WHERE id = ?", {id});
    bind(id, bottle_id);
    ScenarioRecord sc;
    // The record is read once, yet tank_equivalent gives 4 and later 1 for it, since the
    // equivalent is looked up in the database at each call: 4 sheets × 0.25 = 1 film.
    ASSERT_TRUE(read_scenario(db, id, sc));
    EXPECT_FALSE(film_equivalent(db, "plan-film 4x5"));
    EXPECT_DOUBLE_EQ(tank_equivalent(db, sc), 4) << "never asked: film for film";
    ASSERT_TRUE(write_film_equivalent(db, "plan-film 4x5", 0.25));
    ASSERT_TRUE(write_film_equivalent(db, "220", 2));
    EXPECT_DOUBLE_EQ(*film_equivalent(db, "plan-film 4x5"), 0.25);
    EXPECT_DOUBLE_EQ(*film_equivalent(db, "120"), 1);
    EXPECT_DOUBLE_EQ(tank_equivalent(db, sc), 1);
    ASSERT_TRUE(select_scenario_by_id(sv, timer, id));
    develop();
    EXPECT_DOUBLE_EQ(films(bottle_id), 1);
}

// An older file's count of films in reused stock moves to a bottle of the
// scenario's own, which its developer step then uses.
TEST(BottleUpgrade, EachScenarioCountMovesToABottleOfItsOwn) {
    test::TempDir dir;
    const std::string path = dir.file("older.db");
    {
        // The raw opening leaves the schema steps to the test, so the file can be stopped one step
        // before the bottles.
        test::write_file(path, "");
        Db db;
        ASSERT_TRUE(db.open_raw(path));
        ASSERT_TRUE(db.execute("PRAGMA foreign_keys = ON"));
        // The file as it was just before the bottles came.
        ASSERT_EQ(run_schema_steps(db, schema_step_number("bottles") - 1), 0);
        db.execute("INSERT INTO developers (name) VALUES ('Kodak XTOL')");
        db.execute("INSERT INTO films (name) VALUES ('Tri-X')");
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, temperature_c, "
                   "duration_sec) VALUES (1, 1, 'stock', 20, 420)");
        // Scenario 5 has 6 in memo_stock_films and 9 in memo_films; the different figures show
        // which one the bottle takes. Scenario 6 has none and must get no bottle.
        db.execute("INSERT INTO developments (id, name, dev_time_id, memo_stock_films, "
                   "memo_films, memo_last_date) VALUES (5, 'XTOL Tri-X', 1, 6, 9, 1700000000), "
                   "(6, 'Jamais', 1, 0, 0, 0)");
        // The developer is the second step of scenario 5, so a binding made by position instead of
        // kind would land on the first.
        db.execute("INSERT INTO steps (development_id, position, label, duration_sec, kind) "
                   "VALUES (5, 1, 'Prémouillage', 60, 1), (5, 2, 'Révélateur Kodak XTOL stock', "
                   "420, 2), (6, 1, 'Révélateur', 420, 2)");
    }
    Db db;
    // This opening runs the schema steps left out above, the bottles among them.
    ASSERT_TRUE(open_database(db, path).ok);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments"), 2) << "every row kept";
    EXPECT_EQ(db.query_int("SELECT memo_films FROM developments WHERE id = 5"), 9);
    const auto bottles = read_bottles(db, true);
    ASSERT_EQ(bottles.size(), 1u);
    EXPECT_EQ(bottles[0].name, "XTOL Tri-X");
    EXPECT_EQ(bottles[0].product, "Kodak XTOL");
    EXPECT_EQ(bottles[0].dilution, "stock");
    EXPECT_DOUBLE_EQ(bottles[0].films, 6);
    EXPECT_EQ(bottles[0].last_used_at, 1700000000);
    std::vector<StepDef> steps = read_scenario_steps(db, 5);
    read_step_baths(db, 5, steps);
    // The step before the developer keeps 0, which stands for no bottle.
    EXPECT_EQ(steps[0].Bath.bottle_id, 0);
    EXPECT_EQ(steps[1].Bath.bottle_id, bottles[0].id);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM step_baths WHERE development_id = 6"), 0);
}

} // namespace
} // namespace tempiro
