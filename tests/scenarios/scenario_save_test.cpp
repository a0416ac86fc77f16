/*
 * Checks how a scenario is saved, at two levels. write_scenario is the transaction: it inserts or
 * updates the row and its steps, and can remove a replaced scenario at the same time.
 * save_scenario sits above it, takes the editor's request, checks the name and the process values,
 * asks its questions and calls for a backup where existing data will be overwritten. Both return
 * the scenario's id, or 0 when nothing was saved. Refusals are checked by comparing the whole
 * database file before and after. The remaining tests cover the default developer agitation kept
 * in the settings.
 */
#include <gtest/gtest.h>

#include "knowledge/correction.h"
#include "scenario_fixture.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

const char* const kStandWarning = "Révélateur de 60 min avec agitation régulière.";

// Adds one film, one developer and two lines that differ in dilution and time: 780 s for line and
// 480 s for other_line. The different times let a test tell which line a reference time belongs
// to.
struct Save : ScenarioFixture {
    std::int64_t line = 0, other_line = 0;

    void SetUp() override {
        ScenarioFixture::SetUp();
        db.execute("INSERT INTO developers (name) VALUES ('D76')");
        db.execute("INSERT INTO films (name) VALUES ('HP5+')");
        // The literal 1s are the ids of the film and developer just inserted, so both tables must
        // have been empty before.
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                   "temperature_c, duration_sec) VALUES (1, 1, '1+1', '400', 20, 780)");
        line = db.last_insert_id();
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                   "temperature_c, duration_sec) VALUES (1, 1, 'Stock', '400', 20, 480)");
        other_line = db.last_insert_id();
    }

    // A new black-and-white scenario on `line`, linked to sequence 1.
    ScenarioSaveRequest linked_request(const std::string& name) {
        ScenarioSaveRequest r;
        r.name = name;
        r.steps = {prewash(), developer(780)};
        for (const auto& s : read_sequence_steps(db, kSimple))
            r.steps.push_back(s);
        r.basis_line_id = line;
        r.basis_sequence = {kSimple, kSimpleName};
        return r;
    }
    ScenarioRecord record(std::int64_t id) {
        ScenarioRecord rec;
        // EXPECT reports a missing scenario but goes on, so the caller then receives a default
        // record.
        EXPECT_TRUE(read_scenario(db, id, rec));
        return rec;
    }
    // Gives the memo, the active flag and the order values that a new scenario would not have, so
    // that a test can see whether a save kept them or started afresh.
    void set_memo(std::int64_t id) {
        db.execute("UPDATE developments SET memo_orig_sec = 700, memo_last_sec = 800, "
                   "memo_films = 3, memo_note = 'bien', active = 0, sort_order = 7 "
                   "WHERE id = ?",
                   {id});
    }
    // Comparing the whole file spares a test from naming the tables that a refused save might have
    // touched.
    std::string database() { return read_file(places.database); }
};

TEST_F(Save, TransactionInsertsPlacesLastAndStoresOnlyOwnStepsWhenLinked) {
    ScenarioRecord rec;
    rec.name = "Lié";
    rec.dev_time_id = line;
    rec.sequence_id = kSimple;
    rec.memo_orig_sec = 780;
    auto request = linked_request("x");
    // The record has no id yet, which makes this an insert. The last argument is the scenario to
    // replace, 0 for none.
    std::int64_t id = write_scenario(db, rec, request.steps, 0);
    ASSERT_GT(id, 1);
    // The example scenario is at 1, so the new one takes 2.
    EXPECT_EQ(db.query_int("SELECT sort_order FROM developments WHERE id = ?", {id}), 2);
    EXPECT_EQ(steps_text(stored_steps(id)), steps_text({prewash(), developer(780)}));
    EXPECT_EQ(positions(id), "1,2");
    // The request holds the sequence's steps too, but with a link only the first two are stored.
    // The rest is reached through the link when the scenario is read, so a later change to the
    // sequence shows here as well.
    EXPECT_EQ(link_of(id), kSimple);
    // The timer gets the whole list back.
    EXPECT_EQ(steps_text(read_scenario_steps(db, id)), steps_text(request.steps));

    // Without a link every step is the scenario's own.
    rec.name = "Copie";
    rec.sequence_id = 0;
    std::int64_t copy = write_scenario(db, rec, request.steps, 0);
    EXPECT_EQ(steps_text(stored_steps(copy)), steps_text(request.steps));
    EXPECT_EQ(link_of(copy), 0);
    EXPECT_TRUE(db.query_int("SELECT dev_time_id IS NULL FROM developments WHERE id = 1"));
}

TEST_F(Save, TransactionUpdateKeepsActiveOrderAndMemo) {
    std::int64_t id = add_scenario("Ancien", 0, {developer()});
    set_memo(id);
    // The record read back carries its id, and that makes write_scenario update the row instead of
    // inserting one.
    ScenarioRecord rec = record(id);
    rec.name = "Nouveau";
    rec.proc_kind = ProcKind::Process;
    rec.target_temp = 38.5;
    rec.notes = "kit";
    rec.active = 1;        // not written for an existing scenario
    rec.memo_last_sec = 1; // nor the memo statistics
    ASSERT_EQ(write_scenario(db, rec, {{"Bain", 300, KindOther, kNoPlan}}, 0), id);
    ScenarioRecord back = record(id);
    EXPECT_EQ(back.name, "Nouveau");
    EXPECT_EQ(back.proc_kind, ProcKind::Process);
    EXPECT_EQ(back.target_temp, 38.5);
    EXPECT_EQ(back.notes, "kit");
    EXPECT_EQ(back.active, 0);
    EXPECT_EQ(back.memo_last_sec, 800);
    EXPECT_EQ(back.memo_films, 3);
    EXPECT_EQ(back.memo_note, "bien");
    EXPECT_EQ(db.query_int("SELECT sort_order FROM developments WHERE id = ?", {id}), 7);
    // The former developer step is gone: an update replaces the whole step list and does not add
    // to it.
    EXPECT_EQ(steps_text(stored_steps(id)), "Bain 300s k0 a0/0/0/0/0\n");
}

TEST_F(Save, AFailedTransactionWritesNothing) {
    std::int64_t old = add_scenario("Remplacé", 0, {developer()});
    const std::string before = database();
    ScenarioRecord rec;
    rec.name = "Neuf";
    // A duration of 0 is refused. The bad step follows a valid one, so checking the first step
    // would not be enough, and old must survive although it was named for replacement.
    std::vector<StepDef> bad{developer(), {"Vide", 0, KindOther, kNoPlan}};
    EXPECT_EQ(write_scenario(db, rec, bad, old), 0);
    // An update of a scenario that no longer exists.
    rec.id = 999;
    EXPECT_EQ(write_scenario(db, rec, {developer()}, 0), 0);
    EXPECT_EQ(database(), before);
    EXPECT_EQ(stored_steps(old).size(), 1u);
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(Save, NewBlackAndWhiteScenarioKeepsItsLink) {
    auto request = linked_request("HP5+ - D76 1+1 - 400 - 20 °C");
    request.target_temp = "21"; // ignored without "Procédé"
    request.notes = "x";
    std::int64_t id = save_scenario(ScenarioDeps(sv, places), request);
    ASSERT_GT(id, 0);
    ScenarioRecord rec = record(id);
    EXPECT_EQ(rec.name, "HP5+ - D76 1+1 - 400 - 20 °C");
    EXPECT_EQ(rec.proc_kind, ProcKind::Development);
    EXPECT_EQ(rec.dev_time_id, line);
    EXPECT_EQ(rec.sequence_id, kSimple);
    EXPECT_EQ(rec.memo_orig_sec, 780);
    EXPECT_EQ(rec.target_temp, 0);
    EXPECT_EQ(rec.notes, "");
    EXPECT_EQ(rec.active, 1);
    EXPECT_EQ(steps_text(stored_steps(id)), steps_text({prewash(), developer(780)}));
    // Nothing that existed was overwritten, so no backup is made.
    EXPECT_TRUE(automatic_backups().empty());
}

// The same clash has two outcomes. While another scenario is being edited it is a plain refusal;
// for a new scenario it becomes an offer to replace. The spaces around the name are trimmed before
// the comparison, as the quoted name in the messages shows.
TEST_F(Save, NameClashes) {
    std::int64_t a = add_scenario("Mon scénario", 0, {developer()});
    std::int64_t b = add_scenario("Autre", 0, {developer()});
    const std::string before = database();

    // Modifying into another scenario's name is refused.
    auto request = linked_request(" Mon scénario ");
    request.editing_id = b;
    dialogs.expect("Enregistrer",
                   "Un autre scénario porte déjà le nom « Mon scénario ». Choisissez un autre nom.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), 0);
    // Creating with it asks; No keeps everything.
    request.editing_id = 0;
    dialogs
        .expect("Scénario existant",
                "Un scénario nommé « Mon scénario » existe déjà.\nLe remplacer ?", Answer::No,
                Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), 0);
    dialogs.verify_all_answered();
    EXPECT_EQ(database(), before);

    // Letter case makes another name; keeping one's own name is no clash.
    EXPECT_GT(save_scenario(ScenarioDeps(sv, places), linked_request("mon scénario")), 0);
    request = linked_request("Mon scénario");
    request.editing_id = a;
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), a);
}

// The replaced scenario is removed with its steps, and the new one gets a new id with an empty
// memo. The order is worked out without the old row: counting its 7 would have given 8.
TEST_F(Save, ReplacingTakesABackupAndGivesANewScenario) {
    std::int64_t old = add_scenario("Mon scénario", 0, {developer(), {"Bain", 60, 0, kNoPlan}});
    set_memo(old);
    dialogs.expect("Scénario existant",
                   "Un scénario nommé « Mon scénario » existe déjà.\nLe remplacer ?", Answer::Yes,
                   Buttons::YesNo, Icon::Warning);
    std::int64_t id = save_scenario(ScenarioDeps(sv, places), linked_request("Mon scénario"));
    ASSERT_GT(id, old);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments WHERE id = ?", {old}), 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM steps WHERE development_id = ?", {old}), 0);
    // Placed last among what is left: the example scenario, at 1.
    EXPECT_EQ(db.query_int("SELECT sort_order FROM developments WHERE id = ?", {id}), 2);
    ScenarioRecord rec = record(id);
    EXPECT_EQ(rec.memo_films, 0);
    EXPECT_EQ(rec.active, 1);

    auto backups = automatic_backups();
    // The full file name can be compared because the time in it comes from the fixture and not
    // from the machine's clock.
    ASSERT_EQ(backups,
              std::vector<std::string>{"Tempiro_auto_20240315_142530_remplacement_scenario.db"});
    Db copy;
    ASSERT_TRUE(copy.open_raw(dir.file("backups/") + backups[0]));
    // The old row is still in the copy with its three films, so the backup was taken before the
    // replacement.
    EXPECT_EQ(copy.query_int("SELECT memo_films FROM developments WHERE id = ?", {old}), 3);
}

// The question appears when the request carries a warning and quotes it above "Enregistrer quand
// même ?". A No returns 0 and writes nothing.
TEST_F(Save, OneHourQuestionForBlackAndWhiteOnly) {
    const std::string question = std::string(kStandWarning) + "\n\nEnregistrer quand même ?";
    auto request = linked_request("Long");
    request.steps[1].DurationSec = 3600;
    request.stand_warning = kStandWarning;

    const std::string before = database();
    dialogs.expect("Temps d'1 heure : à vérifier", question, Answer::No, Buttons::YesNo,
                   Icon::Warning);
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), 0);
    EXPECT_EQ(database(), before);

    dialogs.expect("Temps d'1 heure : à vérifier", question, Answer::Yes, Buttons::YesNo,
                   Icon::Warning);
    EXPECT_GT(save_scenario(ScenarioDeps(sv, places), request), 0);
    dialogs.verify_all_answered();

    // A process has no developer step to warn about.
    request.name = "Procédé";
    request.process = true;
    EXPECT_GT(save_scenario(ScenarioDeps(sv, places), request), 0);
}

TEST_F(Save, RetouchedSequenceIsDecidedBeforeWriting) {
    // This is the one scenario counted in the question, and the one used further down to see
    // whether the sequence changed for others.
    std::int64_t user = add_scenario("Utilisateur", kSimple, {developer()});
    auto request = linked_request("Retouché");
    // Index 3 of the request is index 1 of the sequence, after the prewash and developer steps.
    request.steps[3].Agit = preset_plan(PresetStand); // the fixer
    const std::string question =
        std::string("Vous avez retouché les étapes de la suite « ") + kSimpleName +
        " ».\nCette suite est utilisée par 1 scénario(s).\n\nOui : modifier la suite PARTOUT "
        "(tous les scénarios qui la référencent)\nNon : garder ces étapes pour CE scénario "
        "seulement (copie autonome)\nAnnuler : revenir à la fenêtre";

    const std::string before = database();
    dialogs.expect("Suite modifiée", question, Answer::Cancel, Buttons::YesNoCancel, Icon::Warning)
        .with_default(Answer::Cancel);
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), 0);
    EXPECT_EQ(database(), before);

    // No: a private copy with every step, the sequence untouched.
    dialogs.expect("Suite modifiée", question, Answer::No, Buttons::YesNoCancel, Icon::Warning);
    std::int64_t id = save_scenario(ScenarioDeps(sv, places), request);
    ASSERT_GT(id, 0);
    EXPECT_EQ(link_of(id), 0);
    EXPECT_EQ(steps_text(stored_steps(id)), steps_text(request.steps));
    EXPECT_EQ(read_sequence_steps(db, kSimple)[1].Agit, kRegularPlan);

    // Yes: the sequence changes everywhere and the scenario stays linked.
    request.name = "Partout";
    dialogs.expect("Suite modifiée", question, Answer::Yes, Buttons::YesNoCancel, Icon::Warning);
    id = save_scenario(ScenarioDeps(sv, places), request);
    dialogs.verify_all_answered();
    ASSERT_GT(id, 0);
    EXPECT_EQ(link_of(id), kSimple);
    // Only prewash and developer are stored with the scenario; the retouched fixer went into the
    // sequence.
    EXPECT_EQ(stored_steps(id).size(), 2u);
    // This scenario has a single step of its own, so the fixer is at index 2 here, not 3.
    EXPECT_EQ(read_scenario_steps(db, user)[2].Agit, preset_plan(PresetStand));
    // One backup for three attempts: only the Yes, which changes a shared sequence, makes one.
    EXPECT_EQ(automatic_backups(),
              std::vector<std::string>{"Tempiro_auto_20240315_142530_modification_suite.db"});
}

TEST_F(Save, SequenceStepsAllRemovedSavesWithoutLink) {
    auto request = linked_request("Sans suite");
    // Leaves prewash and developer. The request still names the sequence, but with none of its
    // steps left the link is dropped without a question.
    request.steps.resize(2);
    std::int64_t id = save_scenario(ScenarioDeps(sv, places), request);
    EXPECT_EQ(link_of(id), 0);
    EXPECT_EQ(steps_text(stored_steps(id)), steps_text(request.steps));
}

// The two temperatures are typed text. A comma or a point is accepted as the decimal mark, a unit
// may follow, and an empty field is stored as 0. 100 °F becomes (100 - 32) x 5 / 9 = 37.78, stored
// as 37.8 °C.
TEST_F(Save, ProcessRecord) {
    struct Case {
        std::string temp, tol;
        double target, tolerance;
    } cases[] = {
        {"38", "0,3", 38, 0.3},
        {"  37.8 °C", "0.15", 37.8, 0.15},
        {"", "", 0, 0},
        {"100 °F", "", 37.8, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        ScenarioSaveRequest r;
        // The counter makes each name different; a repeated name would bring up the question about
        // replacing.
        r.name = "C-41 " + std::to_string(++n);
        r.process = true;
        r.steps = read_sequence_steps(db, 2);
        r.basis_line_id = line; // a process has no line whatever the basis says
        r.basis_sequence = {2, "Arrêt + Fixateur double (2 x 3 min) + Rinçage 10 min"};
        r.target_temp = c.temp;
        r.temp_tol = c.tol;
        r.notes = "  IE 400  ";
        std::int64_t id = save_scenario(ScenarioDeps(sv, places), r);
        ASSERT_GT(id, 0) << c.temp;
        ScenarioRecord rec = record(id);
        EXPECT_EQ(rec.proc_kind, ProcKind::Process);
        EXPECT_DOUBLE_EQ(rec.target_temp, c.target) << c.temp;
        EXPECT_DOUBLE_EQ(rec.temp_tol, c.tolerance) << c.tol;
        EXPECT_EQ(rec.notes, "IE 400");
        EXPECT_EQ(rec.dev_time_id, 0);
        EXPECT_EQ(rec.memo_orig_sec, 0);
        EXPECT_EQ(rec.sequence_id, 2);
        // Each step belongs to the linked sequence, so the scenario has no rows of its own.
        EXPECT_TRUE(stored_steps(id).empty());
    }
}

// A target that is no bath, or a tolerance beyond 5 °C, is refused with a
// message: never stored as 0 or as typed.
TEST_F(Save, ProcessEntriesOutOfRangeAreRefused) {
    const char* bad_target =
        "Température cible invalide : indiquez une valeur entre 10 et 45 °C, ou laissez le champ "
        "vide.";
    const char* bad_tol =
        "Tolérance invalide : indiquez une valeur entre 0 et 5 °C, ou laissez le champ vide.";
    // Each case has one bad field, so the message shows which check refused it. The entry of 400
    // nines is too large for a double and must be refused like any other value out of range. The
    // tolerance of 12 is a valid number, but above the limit of 5.
    struct Case {
        std::string temp, tol;
        const char* refusal;
    } cases[] = {
        {"999999", "", bad_target}, {"abc", "", bad_target},
        {"-5", "", bad_target},     {std::string(400, '9'), "", bad_target},
        {"38", "-1", bad_tol},      {"38", "x", bad_tol},
        {"38", "12", bad_tol},
    };
    const std::int64_t before = db.query_int("SELECT COUNT(*) FROM developments");
    for (const auto& c : cases) {
        ScenarioSaveRequest r;
        r.name = "C-41";
        r.process = true;
        r.steps = read_sequence_steps(db, 2);
        r.basis_sequence = {2, "Arrêt + Fixateur double (2 x 3 min) + Rinçage 10 min"};
        r.target_temp = c.temp;
        r.temp_tol = c.tol;
        dialogs.expect("Enregistrer", c.refusal, Answer::Ok, Buttons::Ok, Icon::Warning);
        EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), r), 0) << c.temp << " / " << c.tol;
        dialogs.verify_all_answered();
    }
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments"), before);
}

TEST_F(Save, ModifyingKeepsTheReferenceTimeOnlyWithTheSameLine) {
    auto request = linked_request("Réf");
    std::int64_t id = save_scenario(ScenarioDeps(sv, places), request);
    // Set apart from the 780 s of the step, so that a reference that was kept can be told from one
    // that was computed again.
    db.execute("UPDATE developments SET memo_orig_sec = 700 WHERE id = ?", {id});
    request.editing_id = id;
    request.steps[1].DurationSec = 820; // a retouched developer time
    ASSERT_EQ(save_scenario(ScenarioDeps(sv, places), request), id);
    EXPECT_EQ(record(id).memo_orig_sec, 700);

    request.basis_line_id = other_line;
    request.steps[1].DurationSec = 480;
    // With another line the old reference no longer applies, and the developer step's 480 s
    // replace the 700.
    ASSERT_EQ(save_scenario(ScenarioDeps(sv, places), request), id);
    EXPECT_EQ(record(id).memo_orig_sec, 480);
    EXPECT_EQ(record(id).dev_time_id, other_line);

    // A reference never recorded is taken from the developer step.
    db.execute("UPDATE developments SET memo_orig_sec = 0 WHERE id = ?", {id});
    request.steps[1].DurationSec = 500;
    ASSERT_EQ(save_scenario(ScenarioDeps(sv, places), request), id);
    EXPECT_EQ(record(id).memo_orig_sec, 500);
}

// A zero developer time passes through save_scenario without a question and is refused by the
// write below it. The user must then see an error, since a return value of 0 also stands for a
// cancelled save.
TEST_F(Save, FailedWriteIsReported) {
    auto request = linked_request("Cassé");
    request.steps[1].DurationSec = 0;
    const std::string before = database();
    dialogs.expect("Enregistrer", "Le scénario n'a pas pu être enregistré.", Answer::Ok,
                   Buttons::Ok, Icon::Error);
    EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request), 0);
    EXPECT_EQ(database(), before);
}

// A stored plan has exactly five fields: mode, first burst, interval, burst length and middle
// burst. Three or six fields, or an empty text, give the default plan. Spaces and a plus sign are
// accepted, and fields that are not numbers read as 0, which gives no agitation. Mode 1 drops the
// four times. "2;10;60;10;0" reads with a first burst of 60 s, although a first burst of 30 s is
// kept as stored.
TEST(DefaultDevAgitation, ReadingRule) {
    struct Case {
        const char* stored;
        AgitationPlan plan;
    } cases[] = {
        {"", {Scheduled, 60, 60, 10, 0}},
        {"2;30;60", {Scheduled, 60, 60, 10, 0}},
        {"2;30;60;5;0;1", {Scheduled, 60, 60, 10, 0}},
        {"2;30;60;5;0", {Scheduled, 30, 60, 5, 0}},
        {" 2; 30;60;5;+4", {Scheduled, 30, 60, 5, 4}},
        {"1;5;5;5;5", {Continuous, 0, 0, 0, 0}},
        {"2;10;60;10;0", {Scheduled, 60, 60, 10, 0}}, // the ten-second burst
        {"x;y;z;w;v", {None, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        AgitationPlan p = parse_agitation_setting(c.stored);
        EXPECT_EQ(format_agitation_setting(p), format_agitation_setting(c.plan)) << c.stored;
    }
}

TEST_F(Save, DefaultDevAgitationWriteBack) {
    // With nothing stored yet, the default plan is the one-minute manual preset.
    EXPECT_EQ(read_default_dev_agitation(db), preset_plan(PresetManualMinute));
    // Neither step is a developer, so the setting is not written and the fallback text "absent"
    // comes back.
    write_default_dev_agitation(db, {prewash(), {"Arrêt", 30, KindOther, kContinuousPlan}});
    EXPECT_EQ(read_setting_text(db, settings::agit_dev_default, "absent"), "absent");

    write_default_dev_agitation(db, {prewash(), developer(600, preset_plan(PresetSemiStand)),
                                     developer(600, kContinuousPlan)});
    // Of two developer steps the first one counts. The semi-stand plan is written as mode 2, 60 s
    // at the start, no interval or burst length, and 10 s in the middle.
    EXPECT_EQ(read_setting(db, settings::agit_dev_default), "2;60;0;0;10");
    EXPECT_EQ(read_default_dev_agitation(db), preset_plan(PresetSemiStand));

    // The 4s have no meaning for continuous agitation and are written as zeros.
    write_default_dev_agitation(db, {developer(600, {Continuous, 4, 4, 4, 4})});
    EXPECT_EQ(read_setting(db, settings::agit_dev_default), "1;0;0;0;0");
}

// The editor passes the correction model's warning; with it the question
// follows the developer step's length and agitation.
TEST_F(Save, OneHourQuestionFromTheCorrectionModel) {
    // The limit is exactly 3600 s: one second less gives no warning, even with regular agitation.
    // At 3600 s the stand preset is accepted, while the manual and continuous presets bring up the
    // question.
    struct Case {
        int seconds;
        int preset;
        bool asked;
    } cases[] = {
        {3600, PresetStand, false},
        {3600, PresetManualMinute, true},
        {3600, PresetContinuous, true},
        {3599, PresetManualMinute, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s, " + preset_text(c.preset));
        // Duration and preset together make each name unique, so no question about replacing gets
        // in the way.
        auto request = linked_request("Une heure " + std::to_string(c.seconds) + " " +
                                      std::to_string(c.preset));
        request.steps[1] = developer(c.seconds, preset_plan(c.preset));
        request.stand_warning = stand_time_warning(request.steps);
        EXPECT_EQ(request.stand_warning.empty(), !c.asked);
        if (c.asked)
            dialogs.expect("Temps d'1 heure : à vérifier",
                           request.stand_warning + "\n\nEnregistrer quand même ?", Answer::No,
                           Buttons::YesNo, Icon::Warning);
        // The question is answered No, so a case that asks must return 0 and a case that does not
        // ask must return an id.
        EXPECT_EQ(save_scenario(ScenarioDeps(sv, places), request) > 0, !c.asked);
        dialogs.verify_all_answered();
    }
}

} // namespace
} // namespace tempiro::test
