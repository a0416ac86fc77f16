/*
 * Runs the reusable sequences of post-development steps through their life: listing, creating,
 * rewriting, saving from the editor, deciding about edits at save time, and deleting. Tests start
 * from a database that holds three sequences, and script the dialogs by queueing the expected
 * title, text and answer before the call that will show them. A SequenceBasis carries the id and
 * name of the sequence the edited steps came from, and the save and delete calls update it in
 * place. Checks then compare the returned result, the basis and the stored rows, so that a refused
 * or failed operation is seen to leave both memory and database as they were.
 */
#include <gtest/gtest.h>

#include "scenario_fixture.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/sequence_pool.h"
#include "storage/scenario_reads.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

// Dialog texts are written out here rather than taken from the production code, so a change of
// wording there has to be repeated here or the scripted dialog no longer matches.
const char* const kNoTailStep =
    "La séquence ne contient aucune étape de suite.\nChoisissez une suite du pool ou ajoutez des "
    "étapes (bouton « Ajouter après »).";
const char* const kNameTaken = "La suite n'a pas pu être créée : ce nom existe peut-être déjà.";

// Rebuilds the three-way question asked when the edited steps have a basis sequence. Yes rewrites
// that sequence, No leads to the name prompt, Cancel stores nothing.
std::string save_question(const std::string& name) {
    return "Cette séquence repose sur la suite « " + name +
           " ».\n\nOui : mettre à jour cette suite avec les étapes actuelles\nNon : enregistrer "
           "sous un nouveau nom\nAnnuler : ne rien enregistrer";
}
// The user count is part of the expected text, so a test that uses this also checks how many
// scenarios were found to be linked to the sequence.
std::string retouch_question(const std::string& name, int users) {
    return "Vous avez retouché les étapes de la suite « " + name +
           " ».\nCette suite est utilisée par " + std::to_string(users) +
           " scénario(s).\n\nOui : modifier la suite PARTOUT (tous les scénarios qui la "
           "référencent)\nNon : garder ces étapes pour CE scénario seulement (copie "
           "autonome)\nAnnuler : revenir à la fenêtre";
}

// Two steps where sequence 1 has three. A rewrite of sequence 1 with this list therefore has to
// remove old rows as well as change them, and a leftover third step would show in the comparison.
const std::vector<StepDef> kTail = {{"Arrêt", 30, KindOther, kContinuousPlan},
                                    {"Fixateur", 240, KindOther, kRegularPlan}};

// Shared base for these tests. Sequence 1 (kSimple) is the usual basis, and its three steps follow
// the scenario's own ones in the edited list.
struct Pool : ScenarioFixture {
    // The developer's list as the editor holds it: own steps, then sequence 1's.
    std::vector<StepDef> linked_list() {
        // Fixes the indexes that later tests rely on: 0 is the pre-wash, 1 the developer, 2 to 4
        // the steps of sequence 1. Adding a step here shifts the edits made to list[2] and
        // list[3].
        std::vector<StepDef> list{prewash(), developer()};
        for (const auto& s : read_sequence_steps(db, kSimple))
            list.push_back(s);
        return list;
    }
    // Returns a new value at each call because saving or deleting can change the basis it is
    // given. A shared one would carry the result of one case into the next.
    SequenceBasis simple_basis() { return {kSimple, kSimpleName}; }
};

TEST_F(Pool, ListAndChoice) {
    ScenarioList seqs = list_sequences(db);
    ASSERT_EQ(seqs.size(), 3u);
    EXPECT_EQ(seqs[0], (std::pair<std::int64_t, std::string>{1, kSimpleName}));
    // sort_order wins over the name.
    db.execute("INSERT INTO sequences (name, sort_order) VALUES ('A premier', 0)");
    EXPECT_EQ(list_sequences(db).front().second, "A premier");

    SequenceChoice c = sequence_choice(db, 2);
    // Four sequences at this point, the three initial ones and "A premier", plus the leading entry
    // with id 0 that stands for no sequence.
    ASSERT_EQ(c.items.size(), 5u);
    EXPECT_EQ(c.items[0], (std::pair<std::int64_t, std::string>{0, kNoSequenceItem}));
    EXPECT_EQ(c.items[c.selected].first, 2);
    EXPECT_EQ(sequence_choice(db, 0).selected, 0);
    // An id that matches no entry falls back to index 1, the first real sequence, while 0 is a
    // valid choice and stays on index 0.
    for (std::int64_t unlisted : {-1, 99})
        EXPECT_EQ(sequence_choice(db, unlisted).selected, 1);

    db.execute("DELETE FROM sequences");
    // With the table empty there is no first sequence to fall back to, so the same unlisted id now
    // gives index 0. Keeping 1 would point past the single entry.
    c = sequence_choice(db, -1);
    EXPECT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.selected, 0);
}

TEST_F(Pool, CreatePlacesLastWithFlagAndPositions) {
    std::int64_t id = create_sequence(db, "Perso", kTail, true);
    ASSERT_GT(id, 3);
    // The three initial sequences come first, so the new one gets 4 and the next one 5. The last
    // argument of create_sequence ends up in user_modified.
    EXPECT_EQ(db.query_int("SELECT sort_order FROM sequences WHERE id = ?", {id}), 4);
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = ?", {id}), 1);
    EXPECT_EQ(steps_text(read_sequence_steps(db, id)), steps_text(kTail));
    // Positions are numbered from 1 in list order, so two steps give "1,2".
    EXPECT_EQ(db.query_text("SELECT group_concat(position, ',') FROM sequence_steps WHERE "
                            "sequence_id = ?",
                            {id}),
              "1,2");

    std::int64_t imported = create_sequence(db, "perso", kTail, false); // case counts
    ASSERT_GT(imported, id);
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = ?", {imported}), 0);
    EXPECT_EQ(db.query_int("SELECT sort_order FROM sequences WHERE id = ?", {imported}), 5);
}

TEST_F(Pool, StoredPlansThatAreNotScheduledHaveNoSeconds) {
    // The four fives are deliberate noise: a continuous plan has no use for them, and they must
    // not reach the table.
    std::vector<StepDef> steps{{"Arrêt", 30, KindOther, {Continuous, 5, 5, 5, 5}}};
    std::int64_t id = create_sequence(db, "Brute", steps, true);
    // Joins the five columns into one string, mode first. The mode is stored as 1 and the four
    // durations as 0, hence "10000"; a value that slipped through would give something like
    // "15555".
    EXPECT_EQ(db.query_text("SELECT agit_mode || agit_init_sec || agit_every_sec || "
                            "agit_dur_sec || agit_mid_sec FROM sequence_steps WHERE "
                            "sequence_id = ?",
                            {id}),
              "10000");
}

TEST_F(Pool, CreateWritesNothingOnFailure) {
    const std::int64_t sequences = count("sequences"), steps = count("sequence_steps");
    // Creation reports failure by returning 0, here because the name is already taken.
    EXPECT_EQ(create_sequence(db, kSimpleName, kTail, true), 0);
    // A step the table refuses fails the whole creation.
    std::vector<StepDef> bad = kTail;
    // The bad step comes last, after two acceptable ones. The sequence row and the first steps may
    // already be written when it is refused, so the unchanged counts show that they were undone.
    bad.push_back({"Vide", 0, KindOther, kNoPlan});
    EXPECT_EQ(create_sequence(db, "Neuve", bad, true), 0);
    EXPECT_EQ(count("sequences"), sequences);
    EXPECT_EQ(count("sequence_steps"), steps);
    // A transaction left open by the failed call would swallow the caller's later writes or make
    // its next begin fail.
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(Pool, RewriteReplacesStepsOrChangesNothing) {
    // The last argument sets user_modified here too, so a rewritten built-in sequence can be told
    // from an untouched one.
    ASSERT_TRUE(rewrite_sequence(db, kSimple, kTail, true));
    EXPECT_EQ(steps_text(read_sequence_steps(db, kSimple)), steps_text(kTail));
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = 1"), 1);

    const std::string two = steps_text(read_sequence_steps(db, 2));
    std::vector<StepDef> bad = kTail;
    bad.push_back({"Vide", 0, KindOther, kNoPlan});
    // Replacing steps means removing the old ones first. When the third new step is refused, the
    // old steps and the flag must both come back, not just the steps.
    EXPECT_FALSE(rewrite_sequence(db, 2, bad, true));
    EXPECT_EQ(steps_text(read_sequence_steps(db, 2)), two);
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = 2"), 0);

    // An unknown id is refused, and no step rows are left behind that belong to no sequence.
    EXPECT_FALSE(rewrite_sequence(db, 99, kTail, true));
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequence_steps WHERE sequence_id = 99"), 0);
}

TEST_F(Pool, SaveAsSequenceNeedsPostDevelopmentSteps) {
    SequenceBasis basis = simple_basis();
    dialogs.expect("Enregistrer la suite", kNoTailStep, Answer::Ok, Buttons::Ok, Icon::Warning);
    // The current choice (2) differs from the basis (1) on purpose. A result of 2 shows that
    // select_id repeats the choice passed in and is not derived from the basis.
    auto r = save_steps_as_sequence(db, dialogs, {prewash(), developer()}, basis, 2,
                                    SaveSequenceForm::Button);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.select_id, 2);
    EXPECT_EQ(basis.id, kSimple);
}

TEST_F(Pool, SaveAsSequenceUnderANewNameThenAgainFails) {
    // The basis goes in as sequence 1 and comes out as the new sequence, which makes the second
    // save below ask about "Personnalisée".
    SequenceBasis basis = simple_basis();
    std::vector<StepDef> list{developer(), kTail[0], kTail[1]};
    dialogs.expect("Enregistrer la suite", save_question(kSimpleName), Answer::No,
                   Buttons::YesNoCancel, Icon::None);
    dialogs.expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", "Personnalisée");
    auto r = save_steps_as_sequence(db, dialogs, list, basis, kSimple, SaveSequenceForm::Button);
    dialogs.verify_all_answered();
    ASSERT_TRUE(r.saved);
    std::int64_t id = db.query_int("SELECT id FROM sequences WHERE name = 'Personnalisée'");
    EXPECT_EQ(r.select_id, id);
    EXPECT_EQ(basis.id, id);
    EXPECT_EQ(basis.name, "Personnalisée");
    // The developer step at the head of the list is not stored: a sequence keeps the steps that
    // follow development, here the two of kTail.
    EXPECT_EQ(steps_text(read_sequence_steps(db, id)), steps_text(kTail));
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = ?", {id}), 1);

    // The basis is now "Personnalisée": No again, and the same name.
    dialogs.expect("Enregistrer la suite", save_question("Personnalisée"), Answer::No,
                   Buttons::YesNoCancel, Icon::None);
    // The blanks around the name do not make it a different one. It still collides with the
    // sequence created above, so the save fails and the basis stays on that sequence.
    dialogs.expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", " Personnalisée ");
    dialogs.expect("Enregistrer la suite", kNameTaken, Answer::Ok, Buttons::Ok, Icon::Error);
    r = save_steps_as_sequence(db, dialogs, list, basis, id, SaveSequenceForm::Button);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(basis.id, id);
    // The three initial sequences plus the one from the first save; the second attempt added none.
    EXPECT_EQ(count("sequences"), 4);
}

TEST_F(Pool, SaveAsSequenceUpdatesTheBasisSequence) {
    SequenceBasis basis = simple_basis();
    std::vector<StepDef> list{developer(), kTail[0], kTail[1]};
    dialogs.expect("Enregistrer la suite", save_question(kSimpleName), Answer::Yes,
                   Buttons::YesNoCancel, Icon::None);
    auto r = save_steps_as_sequence(db, dialogs, list, basis, kSimple, SaveSequenceForm::Button);
    ASSERT_TRUE(r.saved);
    // Updating in place keeps the id and the name, so the links held by scenarios stay valid and
    // the number of sequences does not change.
    EXPECT_EQ(r.select_id, kSimple);
    EXPECT_EQ(basis.name, kSimpleName);
    EXPECT_EQ(steps_text(read_sequence_steps(db, kSimple)), steps_text(kTail));
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = 1"), 1);
    EXPECT_EQ(count("sequences"), 3);
}

TEST_F(Pool, SaveAsSequenceStoppedChangesNothing) {
    std::vector<StepDef> list{developer(), kTail[0], kTail[1]};
    const std::string before = steps_text(read_sequence_steps(db, kSimple));
    // The ways to back out: cancel the question, cancel the name prompt (no value), or confirm a
    // name made of blanks. The blank name ends quietly, with no error dialog scripted for it.
    struct Case {
        Answer question;
        bool prompted;
        std::optional<std::string> reply;
    } cases[] = {
        {Answer::Cancel, false, {}}, // also the question's close button
        {Answer::No, true, std::nullopt},
        {Answer::No, true, std::string("   ")},
    };
    for (const auto& c : cases) {
        SequenceBasis basis = simple_basis();
        dialogs.expect("Enregistrer la suite", save_question(kSimpleName), c.question,
                       Buttons::YesNoCancel, Icon::None);
        // The prompt is scripted just for the No cases. After Cancel on the question it must not
        // appear at all.
        if (c.prompted)
            dialogs.expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", c.reply);
        auto r = save_steps_as_sequence(db, dialogs, list, basis, 3, SaveSequenceForm::Button);
        // Checked inside the loop so that a dialog left unanswered in one case cannot be used up
        // by the next.
        dialogs.verify_all_answered();
        EXPECT_FALSE(r.saved);
        // The choice passed in (3) comes back although the basis is 1, so backing out does not
        // move the selection.
        EXPECT_EQ(r.select_id, 3);
        EXPECT_EQ(basis.id, kSimple);
    }
    EXPECT_EQ(count("sequences"), 3);
    EXPECT_EQ(steps_text(read_sequence_steps(db, kSimple)), before);
}

TEST_F(Pool, SaveAsSequenceFromTheWarningKeepsTheNewChoice) {
    // No basis sequence: straight to the name.
    SequenceBasis basis;
    dialogs.expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", "Ma suite");
    // The form changes what happens after a successful save. With Button the selection and basis
    // move to the new sequence; with HandEditWarning the sequence is created, but the choice 2 and
    // the empty basis stay.
    auto r = save_steps_as_sequence(db, dialogs, {developer(), kTail[0]}, basis, 2,
                                    SaveSequenceForm::HandEditWarning);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.select_id, 2);
    EXPECT_EQ(basis.id, 0);
    EXPECT_EQ(basis.name, "");
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences WHERE name = 'Ma suite'"), 1);
}

// Covers the silent outcomes. A result of 0 means the scenario keeps its steps as its own, and a
// sequence id means it stays linked. The second case has a basis but no steps left after
// development, so there is nothing to link and nothing to ask.
TEST_F(Pool, DecisionWithoutASequenceOrWithUntouchedSteps) {
    // Nothing asked in any of these.
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), linked_list(), SequenceBasis{}),
              0);
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), {prewash(), developer()},
                                        simple_basis()),
              0);
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), linked_list(), simple_basis()),
              kSimple);
}

TEST_F(Pool, DecisionOnRetouchedSteps) {
    // Both scenarios are linked to sequence 1, which gives the count of 2 in the question. This
    // one is kept to check later that a change to the sequence reaches it.
    std::int64_t other = add_scenario("Autre", kSimple, {developer()});
    add_scenario("Encore", kSimple, {developer()});
    const std::string before = steps_text(read_sequence_steps(db, kSimple));
    std::vector<StepDef> list = linked_list();
    list[3].Agit = {Scheduled, 30, 60, 5, 0}; // the fixer's agitation

    // Cancel (or the close button): back to the editor.
    dialogs.expect("Suite modifiée", retouch_question(kSimpleName, 2), Answer::Cancel,
                   Buttons::YesNoCancel, Icon::Warning);
    // An empty optional means the save must stop, and is distinct from 0, which means save without
    // a link. A caller that treats the two alike would store a scenario the user chose not to
    // save.
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), list, simple_basis()),
              std::nullopt);
    // No: a private copy, the sequence is unchanged.
    dialogs.expect("Suite modifiée", retouch_question(kSimpleName, 2), Answer::No,
                   Buttons::YesNoCancel, Icon::Warning);
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), list, simple_basis()), 0);
    EXPECT_EQ(steps_text(read_sequence_steps(db, kSimple)), before);
    // The backup belongs to the Yes branch alone, since Cancel and No leave the sequence as it is.
    EXPECT_TRUE(automatic_backups().empty());

    // Yes: a backup first, then the sequence changes for every user.
    dialogs.expect("Suite modifiée", retouch_question(kSimpleName, 2), Answer::Yes,
                   Buttons::YesNoCancel, Icon::Warning);
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), list, simple_basis()), kSimple);
    dialogs.verify_all_answered();
    // The name includes the time to the second, so this exact comparison depends on the fixture's
    // clock standing still.
    EXPECT_EQ(automatic_backups(),
              std::vector<std::string>{"Tempiro_auto_20240315_142530_modification_suite.db"});
    // Opens the backup as a second database. It still holds the old steps, which proves that it
    // was written before the rewrite and not after.
    Db backup;
    ASSERT_TRUE(backup.open_raw(dir.file("backups/") + automatic_backups()[0]));
    EXPECT_EQ(steps_text(read_sequence_steps(backup, kSimple)), before);

    // A linked scenario stores its own developer step and reads the rest from the sequence, so it
    // shows the new fixer agitation without having been saved again.
    EXPECT_EQ(steps_text(read_scenario_steps(db, other)),
              steps_text({developer(), list[2], list[3], list[4]}));
    EXPECT_EQ(db.query_int("SELECT user_modified FROM sequences WHERE id = 1"), 1);
}

TEST_F(Pool, DecisionYesThatCannotRewriteRefuses) {
    std::vector<StepDef> list = linked_list();
    // list[2] is the first step of the sequence, 30 seconds long. Changing it to 45 makes the list
    // differ, so the question is asked, even though no scenario uses the sequence (count 0).
    list[2].DurationSec = 45;
    // Makes the rewrite fail inside the database: it has to delete the old steps, and the trigger
    // aborts that delete.
    db.execute("CREATE TRIGGER frozen BEFORE DELETE ON sequence_steps "
               "BEGIN SELECT RAISE(ABORT, 'gelée'); END");
    dialogs.expect("Suite modifiée", retouch_question(kSimpleName, 0), Answer::Yes,
                   Buttons::YesNoCancel, Icon::Warning);
    dialogs.expect("Suite modifiée", "La suite n'a pas pu être mise à jour.", Answer::Ok,
                   Buttons::Ok, Icon::Error);
    // A failed update gives the same empty result as Cancel, so the editor stays open and no
    // scenario is saved against steps that were not stored.
    EXPECT_EQ(sequence_decision_at_save(ScenarioDeps(sv, places), list, simple_basis()),
              std::nullopt);
    EXPECT_EQ(read_sequence_steps(db, kSimple)[0].DurationSec, 30);
}

TEST_F(Pool, UsersTextListsEightNamesAndDots) {
    ScenarioList users;
    // Ten users exceed the limit of eight names. The header still gives the full count of 10, and
    // the dots stand for the two that are left out.
    for (int i = 1; i <= 10; ++i)
        users.emplace_back(i, "Scénario " + std::to_string(i));
    EXPECT_EQ(sequence_users_text("Fix", users),
              "La suite « Fix » est utilisée par 10 scénario(s) :\n"
              "  - Scénario 1\n  - Scénario 2\n  - Scénario 3\n  - Scénario 4\n"
              "  - Scénario 5\n  - Scénario 6\n  - Scénario 7\n  - Scénario 8\n...\n"
              "\nOui : supprimer la suite ; ces scénarios en gardent une copie de ses étapes\n"
              "Non : supprimer la suite ET mettre ces scénarios de côté\n"
              "Annuler : ne rien supprimer");
    // Exactly eight is the boundary: all the names fit, so the dots must be absent.
    users.resize(8);
    EXPECT_EQ(sequence_users_text("Fix", users).find("..."), std::string::npos);
}

// Adds scenarios linked to sequence 1. Their ids are kept in creation order, so an index in users
// also tells whether that scenario has a pre-wash.
struct DeleteSequence : Pool {
    std::vector<std::int64_t> users;
    void add_users(int n) {
        for (int i = 0; i < n; ++i) {
            char name[32];
            // The two-digit number makes alphabetical order agree with creation order. Without it,
            // "Scénario 10" would sort before "Scénario 2" and the expected list of names would
            // depend on how users are sorted.
            std::snprintf(name, sizeof name, "Scénario %02d", i + 1);
            // Every other one has a pre-wash, so the copies start at 2 or 3.
            std::vector<StepDef> own{developer()};
            if (i % 2) own.insert(own.begin(), prewash());
            users.push_back(add_scenario(name, kSimple, own));
        }
    }
    // Builds the expected text with the production function, whose wording is checked literally
    // elsewhere. Call it after add_users, as it reads the names from the database.
    std::string question() {
        ScenarioList list;
        for (auto id : users)
            list.emplace_back(id,
                              db.query_text("SELECT name FROM developments WHERE id = ?", {id}));
        return sequence_users_text(kSimpleName, list);
    }
};

TEST_F(DeleteSequence, NothingSelected) {
    SequenceBasis basis = simple_basis();
    // No choice, a negative id and an id that does not exist are all answered with the same
    // warning, before any deletion is attempted.
    for (std::int64_t none : {0, -1, 42}) {
        dialogs.expect("Supprimer la suite", "Sélectionnez d'abord une suite dans la liste.",
                       Answer::Ok, Buttons::Ok, Icon::Warning);
        EXPECT_FALSE(delete_sequence(ScenarioDeps(sv, places), none, basis).deleted);
    }
    EXPECT_EQ(count("sequences"), 3);
}

TEST_F(DeleteSequence, UnusedSequenceAsksYesNo) {
    SequenceBasis basis = simple_basis();
    const std::string question = "Supprimer la suite « Arrêt + Fixateur double (2 x 3 min) + "
                                 "Rinçage 10 min » ?\nAucun scénario ne l'utilise.";
    // With no users there is nobody to copy steps to or set aside, so the question has two answers
    // instead of three, and No here means delete nothing.
    dialogs.expect("Supprimer la suite", question, Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(delete_sequence(ScenarioDeps(sv, places), 2, basis).deleted);
    EXPECT_TRUE(automatic_backups().empty());

    dialogs.expect("Supprimer la suite", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    auto r = delete_sequence(ScenarioDeps(sv, places), 2, basis);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.select_id, kSimple); // the basis is another sequence and stays
    EXPECT_EQ(basis.id, kSimple);
    EXPECT_EQ(count("sequences"), 2);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequence_steps WHERE sequence_id = 2"), 0);
    EXPECT_EQ(automatic_backups(),
              std::vector<std::string>{"Tempiro_auto_20240315_142530_suppression_suite.db"});
}

TEST_F(DeleteSequence, YesLeavesTenUsersWithCopiesAndActive) {
    add_users(10);
    // Taken before the deletion, while the steps are still read through the link, to be compared
    // afterwards with the copies.
    std::vector<std::string> loaded_before;
    for (auto id : users)
        loaded_before.push_back(steps_text(read_scenario_steps(db, id)));

    SequenceBasis basis = simple_basis();
    // Spelled out by hand instead of calling question(), so the dialog is compared with text that
    // does not come from the function under test. Eight names are listed, hence the fixed "0"
    // before a single digit.
    std::string names;
    for (int i = 1; i <= 8; ++i)
        names += "  - Scénario 0" + std::to_string(i) + "\n";
    dialogs.expect("Supprimer la suite",
                   std::string("La suite « ") + kSimpleName +
                       " » est utilisée par 10 scénario(s) :\n" + names +
                       "...\n\nOui : supprimer la suite ; ces scénarios en gardent une copie de "
                       "ses étapes\nNon : supprimer la suite ET mettre ces scénarios de "
                       "côté\nAnnuler : ne rien supprimer",
                   Answer::Yes, Buttons::YesNoCancel, Icon::Warning);
    auto r = delete_sequence(ScenarioDeps(sv, places), kSimple, basis);
    dialogs.verify_all_answered();
    ASSERT_TRUE(r.deleted);
    // The deleted sequence was the basis itself, so the basis is cleared and the selection goes to
    // 0. Otherwise the editor would still refer to a row that is gone.
    EXPECT_EQ(basis.id, 0);
    EXPECT_EQ(basis.name, "");
    EXPECT_EQ(r.select_id, 0);
    EXPECT_EQ(count("sequences"), 2);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequence_steps WHERE sequence_id = 1"), 0);

    for (size_t i = 0; i < users.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(link_of(users[i]), 0);
        EXPECT_EQ(db.query_int("SELECT active FROM developments WHERE id = ?", {users[i]}), 1);
        // The timer loads the same steps as before, now all the scenario's own.
        EXPECT_EQ(steps_text(read_scenario_steps(db, users[i])), loaded_before[i]);
        // The three copied steps are numbered after the scenario's own. With the developer alone
        // they take 2 to 4; with a pre-wash as well they take 3 to 5.
        EXPECT_EQ(positions(users[i]), i % 2 ? "1,2,3,4,5" : "1,2,3,4");
    }
}

TEST_F(DeleteSequence, NoSetsTheUsersAside) {
    add_users(3);
    // The basis is a different sequence from the one deleted, so it must survive and supply the id
    // to select.
    SequenceBasis basis{2, "Autre suite"};
    dialogs.expect("Supprimer la suite", question(), Answer::No, Buttons::YesNoCancel,
                   Icon::Warning);
    auto r = delete_sequence(ScenarioDeps(sv, places), kSimple, basis);
    ASSERT_TRUE(r.deleted);
    EXPECT_EQ(basis.id, 2);
    EXPECT_EQ(r.select_id, 2);
    for (auto id : users) {
        EXPECT_EQ(db.query_int("SELECT active FROM developments WHERE id = ?", {id}), 0);
        EXPECT_EQ(link_of(id), 0);
        auto own = stored_steps(id);
        // One developer step plus three copies give at least four. The assertion stops the test
        // here if the list is too short, since calling back() on an empty vector is undefined.
        ASSERT_GE(own.size(), 4u);
        EXPECT_EQ(own.back().Label, "Rinçage");
        EXPECT_EQ(own.back().Kind, KindOther);
    }
    EXPECT_EQ(read_scenario_list(db).size(), 1u); // only the example scenario is offered
}

TEST_F(DeleteSequence, CancelOrAFailureDeletesNothing) {
    add_users(2);
    SequenceBasis basis = simple_basis();
    dialogs.expect("Supprimer la suite", question(), Answer::Cancel, Buttons::YesNoCancel,
                   Icon::Warning);
    EXPECT_FALSE(delete_sequence(ScenarioDeps(sv, places), kSimple, basis).deleted);
    EXPECT_TRUE(automatic_backups().empty());

    // The copy into the second user fails: the first user's copy goes too.
    db.execute("CREATE TRIGGER refuse_copy BEFORE INSERT ON steps WHEN "
               "NEW.development_id = " +
               std::to_string(users[1]) + " BEGIN SELECT RAISE(ABORT, 'non'); END");
    // No is the answer with the most to undo: copied steps, cleared links, the active flag and the
    // sequence itself.
    dialogs.expect("Supprimer la suite", question(), Answer::No, Buttons::YesNoCancel,
                   Icon::Warning);
    dialogs.expect("Supprimer la suite", "La suite n'a pas pu être supprimée.", Answer::Ok,
                   Buttons::Ok, Icon::Error);
    auto r = delete_sequence(ScenarioDeps(sv, places), kSimple, basis);
    dialogs.verify_all_answered();
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(r.select_id, kSimple);
    EXPECT_EQ(basis.id, kSimple);
    EXPECT_EQ(count("sequences"), 3);
    for (auto id : users) {
        EXPECT_EQ(link_of(id), kSimple);
        EXPECT_EQ(db.query_int("SELECT active FROM developments WHERE id = ?", {id}), 1);
    }
    // The first user has no pre-wash, so one stored step means the developer alone, with none of
    // the three copies left over.
    EXPECT_EQ(stored_steps(users[0]).size(), 1u);
    EXPECT_FALSE(db.in_transaction());
}

} // namespace
} // namespace tempiro::test
