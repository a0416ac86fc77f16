/*
 * Tests the scenario editor's logic on a plain state, calling the handlers as the window would.
 * The step list is composed from the chosen developer line, pre-wash and sequence, and the state
 * keeps a basis, the choices behind the last composition. A list that differs from what its basis
 * gives counts as hand-edited, and changing a choice or closing then asks before the steps are
 * lost. The tests compare the steps as text, the basis and the selected rows. Message boxes and
 * child windows are scripted by the fixture, so their answers and results must be set before the
 * call that opens them.
 */
#include <functional>
#include <gtest/gtest.h>

#include "base/values.h"
#include "lines_fixture.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/editor.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"
#include "timer/agitation.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

// Each step reads as label, duration, kind after k, then the agitation mode and its four numbers
// after a. Mode 0 is none, 1 continuous and 2 scheduled; kind 0 is an ordinary step and 2 the
// developer.
const char* const kSimpleSteps = "Bain d'arrêt 30s k0 a1/0/0/0/0\n"
                                 "Fixateur 300s k0 a2/60/60/10/0\n"
                                 "Rinçage 600s k0 a0/0/0/0/0\n";

// The warning is the same for each cause except for one phrase, so the tests pass only the phrase
// that names what the user was about to do.
std::string hand_edit_text(const std::string& phrase) {
    return "Vous avez modifié la séquence à la main (étapes ajoutées, modifiées ou "
           "supprimées).\nSi vous " +
           phrase +
           ", ces modifications seront PERDUES.\n\nOui : enregistrer les étapes comme suite, puis "
           "continuer\nNon : continuer sans enregistrer (les étapes seront perdues)\nAnnuler : "
           "revenir en arrière";
}

// Everything a refusal must leave alone, as text.
std::string dump(const EditorState& st) {
    // State is compared as one string, so a failed comparison prints both versions and shows which
    // field moved.
    std::string out = steps_text(st.steps);
    out += "process=" + std::to_string(st.process) +
           " dev=" + std::to_string(st.lines.developer_index) +
           " line=" + std::to_string(st.lines.selected) + "/" +
           std::to_string(st.lines.rows.size()) + " seq=" + std::to_string(st.sequences.selected) +
           "/" + std::to_string(st.sequences.items.size()) +
           " prewash=" + std::to_string(st.prewash) + ":" + st.prewash_text +
           " row=" + std::to_string(st.step_row) + " agit=" + std::to_string(st.agitation_choice) +
           " name=" + st.name + " tab=" + std::to_string(st.tab);
    // The basis is part of the comparison because a refused change could leave the visible
    // controls right and still damage the basis, which would upset the next hand-edit check.
    out += " basis=" + std::to_string(st.basis.developer_id) + "," +
           std::to_string(st.basis.line_id) + "," + std::to_string(st.basis.sequence.id) + "," +
           st.basis.sequence.name + "," + std::to_string(st.basis.prewash) + "," +
           st.basis.prewash_text + "," + std::to_string(st.basis.prewash_sec) +
           " found=" + std::to_string(st.basis_line_found);
    return out;
}

// The controls that the hand-edit warning's Cancel puts back.
std::string controls(const EditorState& st) {
    return "process=" + std::to_string(st.process) +
           " dev=" + std::to_string(st.lines.developer_index) +
           " line=" + std::to_string(st.lines.selected) + "/" +
           std::to_string(st.lines.rows.size()) + " seq=" + std::to_string(st.sequences.selected) +
           " prewash=" + std::to_string(st.prewash) + ":" + st.prewash_text;
}

struct Editor : LinesFixture {
    // Id 0 opens the editor on a new scenario; any other id loads that scenario if it exists.
    EditorState fresh() { return open_editor_state(db, 0); }

    // Finds a row by its line id, since filters, imports and deletions move rows about. The -1 for
    // an absent line is also the value that lines.selected has when nothing is selected.
    int row_of(const EditorState& st, std::int64_t line) {
        for (size_t i = 0; i < st.lines.rows.size(); ++i)
            if (st.lines.rows[i].id == line) return static_cast<int>(i);
        return -1;
    }
    // A new scenario on HP5+ D76 1+1 with the first sequence.
    EditorState on_line(std::int64_t line = 0) {
        // Goes through the real handler instead of setting fields, so the steps, the basis and the
        // suggested name are all in place as after a click. Leaving out the line means HP5+ in D76
        // 1+1, 780 s.
        EditorState st = fresh();
        editor_line_chosen(db, dialogs, st, row_of(st, line ? line : hp5_11));
        return st;
    }
    // Changes the developer step's time by hand.
    void retouch(EditorState& st, int row = 0, const char* duration = "14:00") {
        // Selecting comes first because it loads the row into the entry fields; done after the
        // assignment, it would overwrite the new duration. Row 0 is the developer only while there
        // is no pre-wash.
        editor_select_step(st, row);
        st.step_duration = duration;
        editor_modify_step(dialogs, st);
    }
    std::int64_t stored_scenario(const std::string& name, std::int64_t sequence,
                                 const std::vector<StepDef>& own, std::int64_t line) {
        // Stores a scenario whose own steps come with a linked sequence, or with none for 0, and
        // ties it to a line of times, which gives the editor a basis when it opens.
        std::int64_t id = add_scenario(name, sequence, own);
        link_line(id, line);
        return id;
    }
};

TEST_F(Editor, NewScenarioOpensOnTheFirstDeveloperAndSequence) {
    EditorState st = fresh();
    EXPECT_EQ(editor_title(st), "Nouveau scénario");
    EXPECT_EQ(editor_confirm_label(st), "Créer et charger");
    EXPECT_EQ(selected_developer_id(st), d76);
    // D76 only, by film then dilution: stock first, then by the share of water.
    ASSERT_EQ(st.lines.rows.size(), 3u);
    EXPECT_EQ(st.lines.rows[0].id, hp5_stock);
    EXPECT_EQ(st.lines.rows[1].id, hp5_11);
    EXPECT_EQ(st.lines.rows[2].duration, "10:00");
    // Opening selects a developer and a sequence but no line, so the list holds the sequence's
    // steps only.
    EXPECT_EQ(st.lines.selected, -1);
    EXPECT_EQ(selected_sequence_id(st), kSimple);
    // The first entry of the sequence list stands for no sequence, so index 0 in the tests below
    // removes the sequence from the composition.
    EXPECT_EQ(st.sequences.items[0].second, "(aucune suite : développement seul)");
    EXPECT_FALSE(st.prewash);
    EXPECT_EQ(st.prewash_text, "01:00");
    // Composed from the first sequence alone, and that is the basis.
    EXPECT_EQ(steps_text(st.steps), kSimpleSteps);
    EXPECT_EQ(st.basis.sequence.id, kSimple);
    EXPECT_EQ(st.basis.sequence.name, kSimpleName);
    EXPECT_FALSE(is_hand_edited(db, st));
    // 30 + 300 + 600 = 930 s, which is 15:30.
    EXPECT_EQ(editor_total_text(st), "Durée totale : 15:30");
    EXPECT_EQ(st.name, "");
    EXPECT_TRUE(editor_enabling(st).film_controls);
    EXPECT_FALSE(editor_enabling(st).process_entries);
    // substr counts bytes: the phrase has 34 characters, and each of its two accented letters
    // takes two bytes in UTF-8, which makes 36.
    EXPECT_EQ(st.hint.substr(0, 36), "Choisissez un révélateur, puis une");
}

TEST_F(Editor, HintWithoutAnyDeveloper) {
    db.execute("DELETE FROM developers");
    EditorState st = fresh();
    EXPECT_EQ(st.hint, "Aucun temps de développement en base : cliquez sur « Importer un CSV... » "
                       "ou « Gérer les temps... ».");
    EXPECT_TRUE(st.lines.rows.empty());
}

TEST_F(Editor, ChoosingALineComposesTheDeveloperStepAndSuggestsAName) {
    EditorState st = on_line();
    EXPECT_EQ(steps_text(st.steps),
              std::string("Révélateur D76 1+1 780s k2 a2/60/60/10/0\n") + kSimpleSteps);
    EXPECT_EQ(st.basis.line_id, hp5_11);
    EXPECT_TRUE(has_basis_line(st));
    EXPECT_EQ(st.name, "HP5+ - D76 1+1 - 400 - 20 °C");
    // Composing replaces the whole list, so no step stays selected from the list before it.
    EXPECT_EQ(st.step_row, -1);

    // A suggestion follows the choices while the user has not typed a name.
    editor_line_chosen(db, dialogs, st, row_of(st, trix_11));
    EXPECT_EQ(st.name, "Tri-X - D76 1+1 - 400 - 20 °C");
    // Typing over the suggestion stops it for good: the next line changes the steps but leaves the
    // user's name alone.
    st.name = "Mon Tri-X";
    editor_line_chosen(db, dialogs, st, row_of(st, hp5_stock));
    EXPECT_EQ(st.name, "Mon Tri-X");
    EXPECT_EQ(st.steps[0].Label, "Révélateur D76 Stock");

    // Without an ISO the part is left out; an empty dilution leaves no space.
    const std::int64_t bare = add_line("Pan F", d76, "", "", 21.5, 300);
    st = fresh();
    editor_line_chosen(db, dialogs, st, row_of(st, bare));
    EXPECT_EQ(st.name, "Pan F - D76 - 21,5 °C");
    EXPECT_EQ(st.steps[0].Label, "Révélateur D76");
}

TEST_F(Editor, PrewashDurationIsReadAsSecondsAndFallsBackToOneMinute) {
    // A bare number counts as seconds, so "90" and "01:30" agree. What is no valid duration
    // between 1 s and 24 h gives 60 s: "25:99" is malformed and "24:00:01" is one second too long.
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"", 60}, {"abc", 60},   {"0", 60},     {"25:99", 60},   {"90", 90},
                 {"2", 2}, {"01:30", 90}, {"2min", 120}, {"24:00:01", 60}};
    for (const auto& c : cases) {
        EditorState st = on_line();
        st.prewash_text = c.text;
        // What is no step's duration is said, the entry kept as typed.
        if (!plausible_step_duration(parse_duration(c.text, 1)))
            dialogs.expect("Prémouillage",
                           "Durée du prémouillage invalide (ex. 01:00, 30s, 2min) : entre 1 s et "
                           "24 h.",
                           Answer::Ok, Buttons::Ok, Icon::Warning);
        editor_prewash_toggled(db, dialogs, st, true);
        dialogs.verify_all_answered();
        // The entry keeps the bad text even though the step runs for one minute, so the user sees
        // what was refused.
        EXPECT_EQ(st.prewash_text, c.text);
        ASSERT_FALSE(st.steps.empty());
        EXPECT_EQ(st.steps[0].Label, "Prémouillage") << c.text;
        EXPECT_EQ(st.steps[0].DurationSec, c.seconds) << c.text;
        EXPECT_EQ(st.steps[0].Kind, KindPrewash);
        EXPECT_EQ(st.steps[0].Agit.Mode, None);
        EXPECT_EQ(st.steps[1].Kind, KindDeveloper) << "pre-wash first, then the developer";
    }
}

TEST_F(Editor, NewDeveloperStepsTakeTheStoredDefaultAgitation) {
    // A stored text with too few fields, or an empty one, must give the same plan as a missing
    // setting and not a plan filled in halfway.
    struct Case {
        const char* stored; // nullptr: no setting
        AgitationPlan plan;
    } cases[] = {
        {nullptr, {Scheduled, 60, 60, 10, 0}},
        {"2;10;60;10;0", {Scheduled, 60, 60, 10, 0}}, // the ten-second burst reads as one minute
        {"2;30;0;0;0", {Scheduled, 30, 0, 0, 0}},
        {"1;0;0;0;0", {Continuous, 0, 0, 0, 0}},
        {"2;30;60", {Scheduled, 60, 60, 10, 0}},
        {"", {Scheduled, 60, 60, 10, 0}},
    };
    for (const auto& c : cases) {
        if (c.stored)
            write_setting(db, settings::agit_dev_default, c.stored);
        else
            db.execute("DELETE FROM settings WHERE setting_key = ?",
                       {settings::agit_dev_default.key});
        // The setting is read when a developer step is composed, so a new state is made after each
        // write.
        EditorState st = on_line();
        EXPECT_TRUE(st.steps[0].Agit == c.plan) << (c.stored ? c.stored : "(none)");
        // The initial agitation is the one number in which the second case's stored text and its
        // expected plan differ, 10 against 60.
        EXPECT_EQ(st.steps[0].Agit.InitSec, c.plan.InitSec) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(Editor, OpeningAnExistingScenarioLoadsItsChoicesAndSteps) {
    // 780 s is the linked line's own time and the 45 s pre-wash is read back into its control, so
    // the stored steps equal the composition and the scenario does not open as hand-edited.
    std::vector<StepDef> own = {prewash(45), developer(780)};
    const std::int64_t id = stored_scenario("Mon HP5", 2, own, hp5_11);
    // The notes are written straight to the table because the helper that stores the scenario
    // takes none.
    db.execute("UPDATE developments SET notes = 'à 20' WHERE id = ?", {id});

    EditorState st = open_editor_state(db, id);
    EXPECT_EQ(editor_title(st), "Modifier le scénario");
    EXPECT_EQ(editor_confirm_label(st), "Enregistrer");
    EXPECT_EQ(st.editing_id, id);
    EXPECT_EQ(st.name, "Mon HP5");
    EXPECT_FALSE(st.process);
    EXPECT_EQ(selected_developer_id(st), d76);
    EXPECT_EQ(st.lines.selected, row_of(st, hp5_11));
    EXPECT_EQ(selected_sequence_id(st), 2);
    EXPECT_TRUE(st.prewash);
    EXPECT_EQ(st.prewash_text, "00:45");
    EXPECT_EQ(st.basis.prewash_sec, 45);
    EXPECT_EQ(st.notes, "à 20");
    EXPECT_EQ(st.target_temp, "");
    // The full list as the timer runs it, first row selected and shown.
    EXPECT_EQ(steps_text(st.steps), steps_text(read_scenario_steps(db, id)));
    EXPECT_EQ(st.step_row, 0);
    EXPECT_EQ(st.step_name, "Prémouillage");
    EXPECT_EQ(st.step_duration, "00:45");
    EXPECT_EQ(st.agitation_choice, PresetNone);
    EXPECT_TRUE(has_basis_line(st));
    // A loaded scenario has no suggestion on record: its name comes from the table.
    EXPECT_EQ(st.last_suggested, "");
    EXPECT_FALSE(is_hand_edited(db, st));

    // A process shows its entries above 0 only, on the "Suite" tab.
    const std::int64_t proc = add_scenario("C-41", 3, {});
    db.execute("UPDATE developments SET proc_kind = 1, target_temp = 37.8, temp_tol = 0 "
               "WHERE id = ?",
               {proc});
    st = open_editor_state(db, proc);
    EXPECT_TRUE(st.process);
    EXPECT_EQ(st.target_temp, "37,8");
    EXPECT_EQ(st.temp_tol, "");
    EXPECT_EQ(st.tab, 1);
    EXPECT_FALSE(editor_enabling(st).film_controls);
    EXPECT_TRUE(editor_enabling(st).process_entries);
    EXPECT_FALSE(has_basis_line(st));

    // A scenario that is gone opens as a new one.
    st = open_editor_state(db, 999);
    EXPECT_EQ(st.editing_id, 0);
    EXPECT_EQ(steps_text(st.steps), kSimpleSteps);
}

TEST_F(Editor, AStoredScenarioThatDiffersFromItsCompositionIsHandEditedFromTheStart) {
    std::vector<StepDef> sequence = read_sequence_steps(db, kSimple);
    // The private copy holds the same steps that the linked sequence would give, but with no link
    // the basis yields the developer step only. The copied steps then count as made by hand.
    std::vector<StepDef> private_copy = {developer(780)};
    private_copy.insert(private_copy.end(), sequence.begin(), sequence.end());
    struct Case {
        const char* what;
        std::int64_t link;
        std::vector<StepDef> own;
        bool hand_edited;
    } cases[] = {
        {"as composed", kSimple, {developer(780)}, false},
        {"retouched developer time", kSimple, {developer(700)}, true},
        {"another agitation", kSimple, {developer(780, kContinuousPlan)}, true},
        {"private copy of the sequence", 0, private_copy, true},
    };
    // The counter gives each stored scenario its own name.
    int n = 0;
    for (const auto& c : cases) {
        const std::int64_t id =
            stored_scenario("Scénario " + std::to_string(n++), c.link, c.own, hp5_11);
        EditorState st = open_editor_state(db, id);
        EXPECT_EQ(is_hand_edited(db, st), c.hand_edited) << c.what;
        // Closing asks first when the steps would be lost.
        if (c.hand_edited) {
            dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseClose), Answer::Cancel,
                           Buttons::YesNoCancel, Icon::Warning);
            // False means that the editor must stay open: the user cancelled, and the steps are
            // still there for the next question.
            EXPECT_FALSE(editor_cancel(db, dialogs, st)) << c.what;
            // So does the first change of choice.
            dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseChoice), Answer::Cancel,
                           Buttons::YesNoCancel, Icon::Warning);
            // Index 0 is no sequence. For the private copy this is already the selected entry, and
            // the question comes all the same.
            editor_sequence_chosen(db, dialogs, st, 0);
            EXPECT_EQ(selected_sequence_id(st), c.link) << c.what;
        } else {
            EXPECT_TRUE(editor_cancel(db, dialogs, st)) << c.what;
        }
        dialogs.verify_all_answered();
    }
}

// Each change of choice on a hand-edited list, as the window reports it.
struct ChoiceEvent {
    // One user action that changes a choice, with the phrase its warning must contain. run
    // receives the fixture because the lambdas are made in a free function and need its database
    // and dialogs.
    const char* what;
    const char* phrase;
    std::function<void(Editor&, EditorState&)> run;
};

// The events assume a state with a line chosen and the pre-wash on: one of them switches the
// pre-wash off, and another types a new duration before leaving the field.
std::vector<ChoiceEvent> choice_events() {
    return {
        {"Procédé", kPhraseNature,
         [](Editor& t, EditorState& st) { editor_process_toggled(t.db, t.dialogs, st, true); }},
        {"developer", kPhraseDeveloper,
         [](Editor& t, EditorState& st) { editor_developer_chosen(t.db, t.dialogs, st, 1); }},
        {"line", kPhraseLine,
         [](Editor& t, EditorState& st) {
             editor_line_chosen(t.db, t.dialogs, st, t.row_of(st, t.trix_11));
         }},
        {"pre-wash", kPhraseChoice,
         [](Editor& t, EditorState& st) { editor_prewash_toggled(t.db, t.dialogs, st, false); }},
        {"sequence", kPhraseChoice,
         [](Editor& t, EditorState& st) { editor_sequence_chosen(t.db, t.dialogs, st, 3); }},
        {"pre-wash duration", kPhrasePrewash,
         [](Editor& t, EditorState& st) {
             // The new text is already in the state when the handler runs, as in a window where
             // leaving the field reports the change. Cancel must therefore bring the old text back
             // from elsewhere, the basis.
             st.prewash_text = "2:00";
             editor_prewash_duration_left(t.db, t.dialogs, st);
         }},
    };
}

TEST_F(Editor, EveryChangeOfChoiceWarnsAboutHandEditsAndCancelRevertsTheControls) {
    for (const auto& e : choice_events()) {
        EditorState st = on_line();
        editor_prewash_toggled(db, dialogs, st, true);
        // With the pre-wash in row 0, the developer step is row 1.
        retouch(st, 1);
        ASSERT_TRUE(is_hand_edited(db, st));
        // Both snapshots are taken before the event runs, because the event itself alters the
        // controls that Cancel has to restore.
        const std::string before_controls = controls(st);
        const std::string before = dump(st);

        // Cancel, and the question closed with its window button (also Cancel).
        dialogs.expect("Séquence modifiée", hand_edit_text(e.phrase), Answer::Cancel,
                       Buttons::YesNoCancel, Icon::Warning);
        e.run(*this, st);
        // Checked inside the loop, so an event that fails to ask is reported for its own round and
        // not for a later one.
        dialogs.verify_all_answered();
        EXPECT_EQ(controls(st), before_controls) << e.what;
        EXPECT_EQ(dump(st), before) << e.what;
    }
}

TEST_F(Editor, AnsweringNoGoesOnAndRecomposes) {
    for (const auto& e : choice_events()) {
        EditorState st = on_line();
        editor_prewash_toggled(db, dialogs, st, true);
        retouch(st, 1);
        dialogs.expect("Séquence modifiée", hand_edit_text(e.phrase), Answer::No,
                       Buttons::YesNoCancel, Icon::Warning);
        e.run(*this, st);
        dialogs.verify_all_answered();
        // No recomposes the list from the new choices, so it matches its basis again and the 14:00
        // typed by hand no longer counts.
        EXPECT_FALSE(is_hand_edited(db, st)) << e.what << ": the retouch is gone";
    }
    EditorState st = on_line();
    retouch(st);
    dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseClose), Answer::No,
                   Buttons::YesNoCancel, Icon::Warning);
    EXPECT_TRUE(editor_cancel(db, dialogs, st));
}

TEST_F(Editor, WithoutHandEditsChoicesRecomposeSilently) {
    EditorState st = on_line();
    // Index 1 is Rodinal. The line selected before belongs to D76 and cannot stay, so the
    // developer step disappears with it.
    editor_developer_chosen(db, dialogs, st, 1);
    EXPECT_EQ(selected_developer_id(st), rodinal);
    EXPECT_EQ(st.lines.selected, -1);
    EXPECT_EQ(steps_text(st.steps), kSimpleSteps) << "no line, no developer step";
    EXPECT_EQ(st.basis.developer_id, rodinal);
    EXPECT_FALSE(has_basis_line(st));

    // With neither a line nor a sequence nothing is left to compose, and the empty list still
    // matches its basis, so closing asks nothing.
    editor_sequence_chosen(db, dialogs, st, 0);
    EXPECT_TRUE(st.steps.empty());
    EXPECT_EQ(st.basis.sequence.id, 0);
    EXPECT_TRUE(editor_cancel(db, dialogs, st));
}

TEST_F(Editor, YesSavesTheStepsAsASequenceThenGoesOn) {
    EditorState st = on_line();
    // The retouch goes to a sequence step because the developer step is not part of a saved
    // sequence. That is why the first step read back below is the stop bath, at 45 s.
    retouch(st, 1, "00:45"); // the stop bath, a sequence step
    dialogs
        .expect("Séquence modifiée", hand_edit_text(kPhraseChoice), Answer::Yes,
                Buttons::YesNoCancel, Icon::Warning)
        .expect_any("Enregistrer la suite", Answer::No, Buttons::YesNoCancel, Icon::None)
        .expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", "Arrêt long");
    // Saving adds a sequence in the middle of this change. The entry the user picked must win over
    // the new one, and the composition must follow it.
    editor_sequence_chosen(db, dialogs, st, 2);
    dialogs.verify_all_answered();
    // The new sequence is listed, the user's choice stands and is composed.
    EXPECT_EQ(st.sequences.items.size(), 5u);
    EXPECT_EQ(selected_sequence_id(st), 2);
    EXPECT_EQ(st.basis.sequence.id, 2);
    const std::int64_t saved = db.query_int("SELECT id FROM sequences WHERE name = 'Arrêt long'");
    ASSERT_GT(saved, 0);
    EXPECT_EQ(read_sequence_steps(db, saved)[0].DurationSec, 45);

    // Yes that saves nothing acts as Cancel.
    retouch(st, 1, "00:50");
    // The snapshot is taken after the retouch, since the retouched list is what must survive when
    // the save is cancelled.
    const std::string before = dump(st);
    dialogs
        .expect("Séquence modifiée", hand_edit_text(kPhraseChoice), Answer::Yes,
                Buttons::YesNoCancel, Icon::Warning)
        .expect_any("Enregistrer la suite", Answer::Cancel, Buttons::YesNoCancel, Icon::None);
    editor_sequence_chosen(db, dialogs, st, 1);
    dialogs.verify_all_answered();
    EXPECT_EQ(dump(st), before);
}

TEST_F(Editor, ProcedeSwitchesTheEnablingAndComposesWithoutALine) {
    EditorState st = on_line();
    editor_prewash_toggled(db, dialogs, st, true);
    editor_process_toggled(db, dialogs, st, true);
    EXPECT_TRUE(st.process);
    EXPECT_EQ(st.tab, 1);
    // A process has no film, so the pre-wash is switched off along with the developer step and
    // only the sequence remains.
    EXPECT_FALSE(st.prewash);
    EXPECT_EQ(steps_text(st.steps), kSimpleSteps);
    EXPECT_FALSE(has_basis_line(st));
    EXPECT_FALSE(editor_enabling(st).film_controls);
    EXPECT_FALSE(editor_enabling(st).prewash_controls);
    EXPECT_TRUE(editor_enabling(st).process_entries);
    EXPECT_EQ(st.name, kSimpleName) << "a process is named after its sequence";

    // Unchecked again: the line still selected in the list comes back.
    editor_process_toggled(db, dialogs, st, false);
    EXPECT_EQ(st.tab, 0);
    EXPECT_EQ(st.basis.line_id, hp5_11);
    // The pre-wash does not return when the process box is cleared: the first step is the
    // developer itself.
    EXPECT_EQ(st.steps[0].Kind, KindDeveloper);
    EXPECT_EQ(st.name, "HP5+ - D76 1+1 - 400 - 20 °C");

    // Refused, the checkbox is put back.
    retouch(st);
    dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseNature), Answer::Cancel,
                   Buttons::YesNoCancel, Icon::Warning);
    editor_process_toggled(db, dialogs, st, true);
    EXPECT_FALSE(st.process);
    // Cancel puts back the tab as well as the checkbox, so the user stays on the page where the
    // question arose.
    EXPECT_EQ(st.tab, 0);
}

TEST_F(Editor, FilterRefillsTheListAndKeepsTheBasisLineSelected) {
    EditorState st = on_line(trix_11);
    const std::string steps = steps_text(st.steps);
    // The filter ignores spaces around the text and the case of letters, so "  tri " finds Tri-X.
    editor_filter_changed(db, st, "  tri ");
    ASSERT_EQ(st.lines.rows.size(), 1u);
    EXPECT_EQ(st.lines.selected, 0);
    editor_filter_changed(db, st, "HP5");
    EXPECT_EQ(st.lines.rows.size(), 2u);
    // The basis line is filtered out of view and so cannot be selected, yet it stays the basis.
    // Losing it would make an untouched list look hand-edited.
    EXPECT_EQ(st.lines.selected, -1);
    EXPECT_EQ(steps_text(st.steps), steps) << "a filter composes nothing";
    EXPECT_EQ(st.basis.line_id, trix_11);
}

TEST_F(Editor, StepButtonsEditTheListInPlace) {
    EditorState st = on_line();
    ASSERT_EQ(st.steps.size(), 4u);

    // Add without a selection appends a hand-made step with the choice's plan.
    st.step_name = "  Mouillant ";
    // A bare 30 in the duration entry means 30 seconds, and the name loses its outer spaces before
    // it is stored.
    st.step_duration = "30";
    editor_choose_agitation(windows, st, PresetStand);
    EXPECT_TRUE(st.custom_agitation == preset_plan(PresetStand));
    editor_add_step(dialogs, st);
    ASSERT_EQ(st.steps.size(), 5u);
    EXPECT_EQ(steps_text({st.steps[4]}), "Mouillant 30s k0 a2/30/0/0/0\n");
    EXPECT_EQ(st.step_row, 4);

    // Add after the selected row inserts right after it.
    editor_select_step(st, 0);
    st.step_name = "Rinçage court";
    st.step_duration = "1:00";
    editor_add_step(dialogs, st);
    EXPECT_EQ(st.steps[1].Label, "Rinçage court");
    EXPECT_EQ(st.steps[1].Kind, KindOther);
    EXPECT_TRUE(st.steps[1].Agit == st.steps[0].Agit) << "the row's plan was on display";
    EXPECT_EQ(st.step_row, 1);

    // Modify keeps the kind.
    editor_select_step(st, 0);
    // Only the name, duration and agitation are replaced. The kind must remain 2, because it marks
    // the step as the developer whatever its label says.
    st.step_name = "Révélateur maison";
    st.step_duration = "12:00";
    editor_modify_step(dialogs, st);
    EXPECT_EQ(steps_text({st.steps[0]}), "Révélateur maison 720s k2 a2/60/60/10/0\n");
    EXPECT_EQ(st.step_row, 0);

    // Delete selects the row at the same index, clamped to the last.
    editor_select_step(st, 5);
    editor_delete_step(st);
    EXPECT_EQ(st.steps.size(), 5u);
    EXPECT_EQ(st.step_row, 4);
    EXPECT_EQ(st.step_name, "Rinçage");
    editor_select_step(st, 1);
    editor_delete_step(st);
    EXPECT_EQ(st.step_row, 1);
    EXPECT_EQ(st.step_name, "Bain d'arrêt");
    // Row -1 means no selection and must not reach the erase as an index.
    st.step_row = -1;
    editor_delete_step(st); // nothing selected: nothing happens
    EXPECT_EQ(st.steps.size(), 4u);
}

TEST_F(Editor, DeletingTheOnlyStepLeavesAnEmptyListThatCannotBeSaved) {
    EditorState st = on_line();
    // Removing the sequence leaves the developer step alone, which gives a list of exactly one
    // step.
    editor_sequence_chosen(db, dialogs, st, 0);
    ASSERT_EQ(st.steps.size(), 1u);
    editor_select_step(st, 0);
    editor_delete_step(st);
    EXPECT_TRUE(st.steps.empty());
    EXPECT_EQ(st.step_row, -1);
    dialogs.expect("Enregistrer", "La séquence est vide.", Answer::Ok, Buttons::Ok, Icon::Warning);
    // Confirming returns the scenario's id, and 0 when nothing was saved. The line is still
    // selected, so the empty list is the reason for the refusal.
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), st), 0);
}

TEST_F(Editor, RefusalsWarnAndLeaveTheStateUnchanged) {
    // setup brings the state to the point of refusal and action triggers it. The state is dumped
    // between the two, so only changes made by the refused action count.
    struct Case {
        const char* what;
        std::function<void(EditorState&)> setup;
        std::function<void(EditorState&)> action;
        const char* title;
        const char* text;
    };
    const char* bad = "Indiquez un nom et une durée valide (ex. 05:00, 30s, 2min).";
    auto modify = [this](EditorState& st) { editor_modify_step(dialogs, st); };
    auto add = [this](EditorState& st) { editor_add_step(dialogs, st); };
    // The check on 0 sits in the shared lambda so that each refused confirmation also proves that
    // no id came back.
    auto confirm = [this](EditorState& st) {
        EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), st), 0);
    };
    auto entries = [](const char* name, const char* duration) {
        // Captures by value because the returned function runs after entries has ended; references
        // to its parameters would be dangling by then.
        return [=](EditorState& st) {
            st.step_row = 1;
            st.step_name = name;
            st.step_duration = duration;
        };
    };
    const Case cases[] = {
        {"modify without a row", [](EditorState& st) { st.step_row = -1; }, modify, "Modifier",
         "Sélectionnez d'abord une étape dans la séquence."},
        {"modify, empty name", entries("   ", "05:00"), modify, "Modifier", bad},
        {"modify, letters", entries("Fixateur", "abc"), modify, "Modifier", bad},
        {"modify, zero", entries("Fixateur", "0"), modify, "Modifier", bad},
        {"modify, empty duration", entries("Fixateur", ""), modify, "Modifier", bad},
        {"add, empty name", entries("", "30s"), add, "Ajouter", bad},
        {"add, letters", entries("Fixateur", "long"), add, "Ajouter", bad},
        {"add, zero seconds", entries("Fixateur", "0s"), add, "Ajouter", bad},
        {"correct without a line",
         [this](EditorState& st) { editor_developer_chosen(db, dialogs, st, 1); },
         [this](EditorState& st) { editor_correct_time(ScenarioDeps(sv, places), st); },
         "Corriger le temps", "Sélectionnez d'abord une ligne film / dilution dans la liste."},
        {"confirm without a line",
         [this](EditorState& st) { editor_developer_chosen(db, dialogs, st, 1); }, confirm,
         "Enregistrer",
         "Sélectionnez d'abord une ligne film / dilution dans la liste (ou cochez « Procédé »)."},
        {"confirm without a name", [](EditorState& st) { st.name = "  "; }, confirm, "Enregistrer",
         "Donnez un nom au scénario."},
    };
    for (const auto& c : cases) {
        EditorState st = on_line();
        c.setup(st);
        const std::string before = dump(st);
        dialogs.expect(c.title, c.text, Answer::Ok, Buttons::Ok, Icon::Warning);
        c.action(st);
        dialogs.verify_all_answered();
        EXPECT_EQ(dump(st), before) << c.what;
    }
    // One check after the whole table is enough: a refused confirmation that had stored a row
    // would raise this count.
    EXPECT_EQ(count("developments"), 1) << "only the sample scenario";
}

TEST_F(Editor, AgitationChoiceFollowsTheSelectedStep) {
    EditorState st = on_line();
    // A row shows its plan: a preset, or "Personnalisée..." with the plan copied.
    editor_select_step(st, 1);
    EXPECT_EQ(st.agitation_choice, PresetContinuous);
    // Set directly on the step because no preset has these numbers; the choice must then fall back
    // to the custom entry and copy the plan.
    st.steps[2].Agit = AgitationPlan{Scheduled, 15, 45, 5, 0};
    editor_select_step(st, 2);
    EXPECT_EQ(st.agitation_choice, kCustomPreset);
    EXPECT_TRUE(st.custom_agitation == (AgitationPlan{Scheduled, 15, 45, 5, 0}));
    EXPECT_EQ(editor_agitation_summary(st), agitation_summary(st.steps[2].Agit));

    // A preset applies at once to the selected step.
    editor_choose_agitation(windows, st, PresetSemiStand);
    EXPECT_TRUE(st.steps[2].Agit == preset_plan(PresetSemiStand));
    EXPECT_EQ(st.agitation_choice, PresetSemiStand);
    EXPECT_EQ(st.step_row, 2);

    // "Personnaliser..." edits a copy of the step's plan; OK stores it on the
    // step and as the custom agitation.
    windows.agitation_result = AgitationPlan{Scheduled, 20, 60, 10, 0};
    editor_customize_agitation(windows, st);
    EXPECT_TRUE(st.steps[2].Agit == (AgitationPlan{Scheduled, 20, 60, 10, 0}));
    EXPECT_TRUE(st.custom_agitation == (AgitationPlan{Scheduled, 20, 60, 10, 0}));
    EXPECT_EQ(st.agitation_choice, kCustomPreset);

    // Cancelled, nothing changes and the choice shows the step's plan again.
    windows.agitation_result.reset();
    editor_select_step(st, 1);
    // Choosing the custom entry opens the same window as the customize button, which is why two
    // openings are listed below. When it is cancelled, the choice must not stay on custom while
    // the step still has its preset.
    editor_choose_agitation(windows, st, kCustomPreset);
    EXPECT_TRUE(st.steps[1].Agit == preset_plan(PresetContinuous));
    EXPECT_EQ(st.agitation_choice, PresetContinuous);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"agitation", "agitation"}));

    // Without a row the choice sets the custom agitation only.
    const std::string steps = steps_text(st.steps);
    st.step_row = -1;
    // The plan is kept for the next step to be added, and the steps already in the list are left
    // as they are.
    editor_choose_agitation(windows, st, PresetNone);
    EXPECT_TRUE(st.custom_agitation == preset_plan(PresetNone));
    EXPECT_EQ(steps_text(st.steps), steps);
}

TEST_F(Editor, CorrectingTheTimeOfTheBasisLine) {
    EditorState st = on_line();
    // The dialog changed the line's time and returned it: the step follows.
    windows.correction_result = hp5_11;
    windows.on_open = [this] {
        db.execute("UPDATE dev_times SET duration_sec = 700 WHERE id = ?", {hp5_11});
    };
    editor_correct_time(ScenarioDeps(sv, places), st);
    EXPECT_EQ(windows.opened.back(), "correction(" + std::to_string(hp5_11) + ")");
    // The list still matched its basis before the window opened, so no step made by hand is at
    // risk and the new 700 s goes straight into the step.
    EXPECT_EQ(st.steps[0].DurationSec, 700);
    EXPECT_EQ(st.lines.rows[static_cast<size_t>(st.lines.selected)].duration, "11:40");

    // Hand-edited, the same line only refreshes the list.
    windows.on_open = [this] {
        db.execute("UPDATE dev_times SET duration_sec = 650 WHERE id = ?", {hp5_11});
    };
    retouch(st, 0, "12:00");
    editor_correct_time(ScenarioDeps(sv, places), st);
    // The step keeps the 720 s typed by hand although the same line now says 650 s, and no
    // question is asked because the choice has not changed. Only the row in the list shows 10:50.
    EXPECT_EQ(st.steps[0].DurationSec, 720);
    EXPECT_EQ(st.lines.rows[static_cast<size_t>(st.lines.selected)].duration, "10:50");

    // Another line goes through the hand-edit warning.
    windows.on_open = nullptr;
    windows.correction_result = hp5_stock;
    dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseLine), Answer::Cancel,
                   Buttons::YesNoCancel, Icon::Warning);
    editor_correct_time(ScenarioDeps(sv, places), st);
    // Cancel keeps the old basis even though the correction window has already returned another
    // line.
    EXPECT_EQ(st.basis.line_id, hp5_11);
    dialogs.expect("Séquence modifiée", hand_edit_text(kPhraseLine), Answer::No,
                   Buttons::YesNoCancel, Icon::Warning);
    editor_correct_time(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.basis.line_id, hp5_stock);
    EXPECT_EQ(st.lines.selected, row_of(st, hp5_stock));
    // No drops the hand-made 720 s and composes from the stock line, whose time is 480 s.
    EXPECT_EQ(st.steps[0].DurationSec, 480);

    // Nothing chosen changes nothing.
    windows.correction_result = 0;
    const std::string before = dump(st);
    editor_correct_time(ScenarioDeps(sv, places), st);
    EXPECT_EQ(dump(st), before);
}

TEST_F(Editor, TimeManagerForgetsADeletedBasisLine) {
    EditorState st = on_line(trix_11);
    // Deletes the basis line while the manager is open, so the editor comes back holding the id of
    // a row that no longer exists.
    windows.on_open = [this] { db.execute("DELETE FROM dev_times WHERE id = ?", {trix_11}); };
    editor_manage_times(ScenarioDeps(sv, places), st);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"time_manager"});
    // The id must be dropped and not kept for later: without its line the developer step cannot be
    // composed, and the list goes back to the sequence alone.
    EXPECT_EQ(st.basis.line_id, 0);
    EXPECT_FALSE(has_basis_line(st));
    EXPECT_EQ(st.lines.rows.size(), 2u);
    EXPECT_EQ(st.lines.selected, -1);
    EXPECT_EQ(steps_text(st.steps), kSimpleSteps);

    // A developer that disappears with its lines gives way to the first one.
    EditorState other = fresh();
    // Moves to Rodinal first, so that the developer deleted next is the one selected. Index 0
    // would leave the fallback untested.
    editor_developer_chosen(db, dialogs, other, 1);
    windows.on_open = [this] { db.execute("DELETE FROM developers WHERE id = ?", {rodinal}); };
    editor_manage_times(ScenarioDeps(sv, places), other);
    EXPECT_EQ(selected_developer_id(other), d76);
    EXPECT_EQ(other.basis.developer_id, d76);
}

TEST_F(Editor, ImportRefillsTheChoicesAndRecomposes) {
    // A new table for the developer: one new line, and a new time for the basis line.
    const std::string file = dir.file("D76.csv");
    // D76 has three lines already. FP4+ is a fourth, while HP5+ 1+1 at ISO 400 and 20 °C exists
    // and must be updated in place, from 780 s to 13:20, or 800 s. A second row for it would make
    // five.
    write_file(file, "Film;Dilution;ISO;Temps;Température\nFP4+;Stock;125;08:30;20\n"
                     "HP5+;1+1;400;13:20;20\n");
    EditorState st = on_line();
    dialogs.expect_open("Importer un CSV de temps de développement", file)
        .expect_prompt("Importer un CSV", "Nom du révélateur correspondant à ce fichier :", "D76")
        .expect_any("Import terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    editor_import(ScenarioDeps(sv, places), st);
    dialogs.verify_all_answered();
    EXPECT_EQ(selected_developer_id(st), d76);
    EXPECT_EQ(st.lines.rows.size(), 4u);
    // The selection follows the line's id and not its old row number, since the imported film can
    // push the rows down.
    EXPECT_EQ(st.lines.selected, row_of(st, hp5_11));
    EXPECT_EQ(st.steps[0].DurationSec, 800) << "recomposed from the basis line";

    // Cancelled file choice: nothing happens.
    dialogs.expect_open("Importer un CSV de temps de développement", std::nullopt);
    const std::string before = dump(st);
    editor_import(ScenarioDeps(sv, places), st);
    EXPECT_EQ(dump(st), before);
}

TEST_F(Editor, SequenceButtonsSaveAndDeleteFromTheEditor) {
    EditorState st = on_line();
    // Row 3 is the rinse: developer, stop bath, fixer and rinse are rows 0 to 3.
    retouch(st, 3, "05:00");
    dialogs.expect_any("Enregistrer la suite", Answer::No, Buttons::YesNoCancel, Icon::None)
        .expect_prompt("Enregistrer la suite", "Nom de la nouvelle suite :", "Rinçage court");
    editor_save_sequence(db, dialogs, st);
    const std::int64_t saved =
        db.query_int("SELECT id FROM sequences WHERE name = 'Rinçage court'");
    EXPECT_EQ(selected_sequence_id(st), saved);
    // The basis moves to the saved sequence together with the selection. Were it left on the first
    // sequence, the shorter rinse would still count as a hand edit.
    EXPECT_EQ(st.basis.sequence.id, saved);
    EXPECT_EQ(st.basis.sequence.name, "Rinçage court");
    EXPECT_FALSE(is_hand_edited(db, st)) << "the list is the new sequence's composition";

    dialogs
        .expect("Supprimer la suite",
                "Supprimer la suite « Rinçage court » ?\nAucun scénario ne l'utilise.", Answer::Yes,
                Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    // Deleting removes the sequence from the basis but composes nothing. The four steps remain,
    // and since the basis now gives the developer step only, they count as hand-made and are
    // protected by the warning.
    editor_delete_sequence(ScenarioDeps(sv, places), st);
    EXPECT_EQ(selected_sequence_id(st), 0);
    EXPECT_EQ(st.basis.sequence.id, 0);
    EXPECT_EQ(st.steps.size(), 4u) << "the steps stay as hand-made ones";
    EXPECT_TRUE(is_hand_edited(db, st));
}

TEST_F(Editor, ConfirmSavesAndWritesTheDefaultAgitationBack) {
    EditorState st = on_line();
    editor_select_step(st, 0);
    // Applied to the selected developer step, whose agitation is the one that becomes the default
    // on saving.
    editor_choose_agitation(windows, st, PresetManualSpaced);
    const std::int64_t id = editor_confirm(ScenarioDeps(sv, places), st);
    ASSERT_GT(id, 0);
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, id, rec));
    EXPECT_EQ(rec.name, "HP5+ - D76 1+1 - 400 - 20 °C");
    EXPECT_EQ(rec.dev_time_id, hp5_11);
    // The link to the sequence survives because only the developer step was changed, not the steps
    // that come from the sequence.
    EXPECT_EQ(rec.sequence_id, kSimple);
    // The line's own time is stored beside the scenario, here 780 s.
    EXPECT_EQ(rec.memo_orig_sec, 780);
    EXPECT_EQ(steps_text(read_scenario_steps(db, id)), steps_text(st.steps));
    EXPECT_EQ(read_setting(db, settings::agit_dev_default), "2;30;60;5;0");
    // The next new scenario starts from it.
    EXPECT_TRUE(on_line().steps[0].Agit == preset_plan(PresetManualSpaced));

    // Modifying it updates the same row.
    EditorState again = open_editor_state(db, id);
    again.name = "HP5 du dimanche";
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), again), id);
    EXPECT_EQ(db.query_text("SELECT name FROM developments WHERE id = ?", {id}), "HP5 du dimanche");
}

TEST_F(Editor, NamesThatDifferOnlyInCaseAreTwoScenarios) {
    EditorState first = on_line();
    first.name = "Essai du soir";
    const std::int64_t a = editor_confirm(ScenarioDeps(sv, places), first);
    EditorState second = on_line();
    second.name = "ESSAI DU SOIR";
    const std::int64_t b = editor_confirm(ScenarioDeps(sv, places), second); // no question asked
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // The two new scenarios and the fixture's sample make three.
    EXPECT_EQ(count("developments"), 3);

    // The exact name asks to replace.
    EditorState third = on_line();
    third.name = "Essai du soir";
    dialogs.expect("Scénario existant",
                   "Un scénario nommé « Essai du soir » existe déjà.\nLe remplacer ?", Answer::No,
                   Buttons::YesNo, Icon::Warning);
    // Refusing to replace saves nothing and returns 0, the same answer as any other refusal.
    EXPECT_EQ(editor_confirm(ScenarioDeps(sv, places), third), 0);
}

TEST_F(Editor, AProcessSavesWithItsEntriesAndNoDefaultAgitation) {
    EditorState st = fresh();
    editor_process_toggled(db, dialogs, st, true);
    // The entries are typed as a user would: a comma as decimal sign in the tolerance and spaces
    // around the notes, which saving removes.
    st.target_temp = "38";
    st.temp_tol = "0,3";
    st.notes = "  Kit Tetenal ";
    const std::int64_t id = editor_confirm(ScenarioDeps(sv, places), st);
    ASSERT_GT(id, 0);
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, id, rec));
    EXPECT_EQ(rec.proc_kind, ProcKind::Process);
    // No name was typed, so the suggestion made on switching to a process, the name of its
    // sequence, is the one saved.
    EXPECT_EQ(rec.name, kSimpleName);
    EXPECT_DOUBLE_EQ(rec.temp_tol, 0.3);
    EXPECT_EQ(rec.notes, "Kit Tetenal");
    // The list has no developer step whose agitation could become the default, so the setting must
    // remain absent.
    EXPECT_EQ(read_setting_text(db, settings::agit_dev_default, "none"), "none");
}

} // namespace
} // namespace tempiro::test
