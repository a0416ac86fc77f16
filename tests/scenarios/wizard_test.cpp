/*
 * Drives the five-page scenario wizard through its state object: a test opens a WizardState, sets
 * fields as the user would, and moves between pages 0 and 4 with wizard_next and wizard_previous.
 * wizard_next checks the page being left, and on page 4 it saves and returns true when the wizard
 * is done. Message boxes are answered from a queue, so each expected question has to be queued
 * before the call that raises it. Results are read both from the state and from the database of
 * the fixture, which the helpers share.
 */
#include <functional>
#include <gtest/gtest.h>

#include "knowledge/correction.h"
#include "lines_fixture.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/scenario_save.h"
#include "scenarios/sequence_pool.h"
#include "scenarios/wizard.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"

namespace tempiro::test {
namespace {

constexpr int kRotary = 1; // position of "Rotative (Jobo, continue)"

struct Wizard : LinesFixture {
    WizardState open() { return open_wizard_state(db); }

    // Black and white, on a D76 line, standing on page 2.
    WizardState conditions(std::int64_t line) {
        // Opening leaves black and white selected and the first developer chosen, so only lines of
        // that developer can be found by the loop below.
        WizardState st = open();
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        EXPECT_EQ(st.page, 1);
        // Rows are matched by id because selected holds a position, which depends on the order of
        // the list. A line that is absent leaves nothing selected, and the next step then stops on
        // page 1.
        for (size_t i = 0; i < st.lines.rows.size(); ++i)
            if (st.lines.rows[i].id == line) st.lines.selected = static_cast<int>(i);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        EXPECT_EQ(st.page, 2);
        return st;
    }
    // From page 2 to page 4 with the first sequence.
    void to_summary(WizardState& st, int sequence = 1) {
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        EXPECT_EQ(st.page, 3);
        // The argument is a position in st.sequences, where 0 means no sequence; it is not a
        // database id.
        wizard_choose_sequence(db, st, sequence);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        EXPECT_EQ(st.page, 4);
    }
    // Presses the last button of page 4. The non-fatal EXPECT is needed because a GoogleTest
    // ASSERT cannot be used in a function that returns a value; a refused save gives id 0 instead.
    std::int64_t create(WizardState& st) {
        const bool closed = wizard_next(ScenarioDeps(sv, places), st);
        EXPECT_TRUE(closed);
        return closed ? st.result.scenario_id : 0;
    }
    ScenarioRecord record(std::int64_t id) {
        ScenarioRecord rec;
        EXPECT_TRUE(read_scenario(db, id, rec));
        return rec;
    }
};

TEST_F(Wizard, OpensOnTheFirstPage) {
    // The setting has to be in the database before the state is opened, since opening is what
    // copies it into new_expert.
    write_setting(db, settings::new_expert, true);
    WizardState st = open();
    EXPECT_EQ(st.page, 0);
    // Headings count pages from 1 while st.page counts from 0, so page 0 reads 1 / 5 and page 3
    // reads 4 / 5.
    EXPECT_EQ(wizard_heading(st), "Que voulez-vous développer ?   (1 / 5)");
    EXPECT_EQ(wizard_explanation(st),
              "Choisissez le type de scénario. Vous pourrez revenir en arrière à tout moment.");
    EXPECT_EQ(wizard_next_label(st), "Suivant >");
    EXPECT_TRUE(st.new_expert);
    EXPECT_FALSE(st.process_option);
    EXPECT_EQ(st.lines.developer_index, 0);
    EXPECT_EQ(st.lines.rows.size(), 3u);
    // Three stored sequences plus the entry for no sequence at position 0. The size check is fatal
    // because the next line indexes the list.
    ASSERT_EQ(st.sequences.size(), 4u);
    EXPECT_EQ(st.sequences[0].second, "(aucune suite)");
    EXPECT_EQ(st.sequence_index, 0);
    EXPECT_EQ(st.prewash_text, "01:00");
}

TEST_F(Wizard, AProcessSkipsTheDeveloperPages) {
    WizardState st = open();
    st.process_option = true;
    wizard_next(ScenarioDeps(sv, places), st);
    // Pages 1 and 2 concern a film line and a developer bath, which a process has none of. The
    // jump from 0 to 3 must also work backwards, hence the return to 0 below.
    EXPECT_EQ(st.page, 3);
    EXPECT_EQ(wizard_heading(st), "Les étapes du procédé   (4 / 5)");
    wizard_previous(st);
    EXPECT_EQ(st.page, 0);
    wizard_next(ScenarioDeps(sv, places), st);

    // Position 0, no sequence, is still chosen here. It is acceptable for black and white, where
    // the developer step comes from the line, but would leave a process with no steps.
    dialogs.expect("Assistant",
                   "Un procédé a besoin d'une suite d'étapes : choisissez-en une dans la liste.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 3);

    wizard_choose_sequence(db, st, 2);
    EXPECT_EQ(st.sequence_lines,
              (std::vector<std::string>{"00:30   Bain d'arrêt", "03:00   Fixateur 1",
                                        "03:00   Fixateur 2", "10:00   Rinçage"}));
    st.prewash = true; // no effect for a process
    st.target_temp = "38";
    st.temp_tol = "abc";
    st.notes = " Kit maison ";
    dialogs.expect("Assistant",
                   "Tolérance invalide : indiquez une valeur entre 0 et 5 °C, ou laissez le champ "
                   "vide.",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 3);
    // A refused value stays as typed so that the user can correct it; clearing it is what makes
    // the page pass, and the record then holds a tolerance of 0.
    EXPECT_EQ(st.temp_tol, "abc");
    st.temp_tol = "";
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 4);
    EXPECT_EQ(wizard_next_label(st), "Enregistrer");
    EXPECT_EQ(st.name, "Arrêt + Fixateur double (2 x 3 min) + Rinçage 10 min");
    // Equality with the stored sequence also shows that the ticked prewash added no step.
    EXPECT_EQ(steps_text(st.steps), steps_text(read_sequence_steps(db, 2)));
    EXPECT_EQ(st.step_lines[0], "00:30   Bain d'arrêt   [Continue]");
    // 30 + 180 + 180 + 600 s = 990 s, which is 16:30.
    EXPECT_EQ(st.total_text, "Durée totale : 16:30");

    const std::int64_t id = create(st);
    const ScenarioRecord rec = record(id);
    EXPECT_EQ(rec.proc_kind, ProcKind::Process);
    EXPECT_EQ(rec.sequence_id, 2);
    EXPECT_DOUBLE_EQ(rec.target_temp, 38);
    EXPECT_DOUBLE_EQ(rec.temp_tol, 0);
    EXPECT_EQ(rec.notes, "Kit maison");
    EXPECT_EQ(rec.dev_time_id, 0);
    EXPECT_TRUE(stored_steps(id).empty()) << "the linked sequence holds every step";
    // The fallback text comes back only when the setting is absent: saving a process must not
    // write the default developer agitation, unlike a black and white save.
    EXPECT_EQ(read_setting_text(db, settings::agit_dev_default, "none"), "none");
}

TEST_F(Wizard, AfterABlackAndWhiteDeveloperNoProcessSequenceIsOffered) {
    const std::int64_t c41 =
        create_sequence(db, "C-41 kit", {{"Révélateur C-41", 195, KindOther, {}}}, false);
    ASSERT_GT(c41, 0);
    // The sequence is created as an ordinary one, then turned into a process sequence directly in
    // the table, so that the filter on proc_kind has something to exclude.
    db.execute("UPDATE sequences SET proc_kind = 1 WHERE id = ?", {c41});
    // Collects the ids in list order; id 0 stands for the entry without a sequence.
    auto offered = [](const WizardState& st) {
        std::vector<std::int64_t> ids;
        for (const auto& [id, name] : st.sequences)
            ids.push_back(id);
        return ids;
    };
    const std::vector<std::int64_t> plain{0, 1, 2, 3};
    std::vector<std::int64_t> all = plain;
    all.push_back(c41);

    WizardState st = open();
    EXPECT_EQ(offered(st), plain);
    st.process_option = true;
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(offered(st), all) << "a process may run it";
    // Position 4 is the fifth entry, the process sequence appended after the four plain ones.
    wizard_choose_sequence(db, st, 4);
    EXPECT_EQ(wizard_sequence_id(st), c41);
    // Back to black and white: the process sequence is no longer offered, nor chosen.
    wizard_previous(st);
    st.process_option = false;
    // Leaving page 0 rebuilds the list for the chosen kind. A selection that is no longer offered
    // falls back to position 0, and its displayed steps have to go with it.
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(offered(st), plain);
    EXPECT_EQ(st.sequence_index, 0);
    EXPECT_TRUE(st.sequence_lines.empty());
    // A sequence chosen before stays chosen while it is offered.
    wizard_choose_sequence(db, st, 2);
    wizard_previous(st);
    st.process_option = true;
    wizard_next(ScenarioDeps(sv, places), st);
    // Checked by id rather than by position, since the list was rebuilt with one more entry in
    // between.
    EXPECT_EQ(wizard_sequence_id(st), 2);
}

// The filter of page 1 finds lines as people type names; typed for another
// developer, it chooses that developer.
TEST_F(Wizard, TheFilterFindsLinesAndTheirDeveloper) {
    WizardState st = open();
    wizard_next(ScenarioDeps(sv, places), st);
    ASSERT_EQ(chosen_developer_id(st.lines), d76);
    // Case and punctuation do not count: this text has neither the capitals nor the hyphen of the
    // film name it finds.
    wizard_filter_changed(db, st, "trix");
    ASSERT_EQ(st.lines.rows.size(), 1u);
    EXPECT_EQ(st.lines.rows[0].film, "Tri-X");
    wizard_filter_changed(db, st, "hp 5+");
    // Both matches belong to the chosen developer. The other developer has a line for this film
    // too, but is not searched into the list while the current one has matches.
    EXPECT_EQ(st.lines.rows.size(), 2u);
    // A Rodinal line typed while D-76 is chosen: Rodinal is chosen.
    wizard_filter_changed(db, st, "rodinal");
    EXPECT_EQ(chosen_developer_id(st.lines), rodinal);
    ASSERT_EQ(st.lines.rows.size(), 1u);
    EXPECT_EQ(st.lines.rows[0].id, hp5_rodinal);
    // Switching developer keeps the typed text, so the filter still applies to the new list and
    // the field does not change under the user's hands.
    EXPECT_EQ(st.lines.film_filter, "rodinal");
    // Nothing found anywhere: the developer stays, the list is empty.
    wizard_filter_changed(db, st, "delta 3200");
    EXPECT_EQ(chosen_developer_id(st.lines), rodinal);
    EXPECT_TRUE(st.lines.rows.empty());
}

TEST_F(Wizard, PagesOneAndTwoCheckTheirInput) {
    WizardState st = open();
    wizard_next(ScenarioDeps(sv, places), st);
    // The message is queued first because wizard_next asks and reads the answer before it returns.
    dialogs.expect("Assistant", "Choisissez une ligne dans la liste (film, dilution, température).",
                   Answer::Ok, Buttons::Ok, Icon::Warning);
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 1);

    // Every refill of the list clears the chosen line.
    st.lines.selected = 0;
    wizard_filter_changed(db, st, "tri");
    EXPECT_EQ(st.lines.rows.size(), 1u);
    EXPECT_EQ(st.lines.selected, -1);
    // Choosing a developer by hand keeps the filter but respects the choice even when nothing
    // matches, whereas typing in the filter may switch developer.
    wizard_choose_developer(db, st, 1);
    EXPECT_EQ(st.lines.rows.size(), 0u) << "Rodinal has no Tri-X";
    wizard_filter_changed(db, st, "");
    st.lines.selected = 0;
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 2);
    // Entering page 2 loads the selected line as the base and fills temperature and dilution from
    // it, so the published conditions are the starting point.
    EXPECT_EQ(st.base.id, hp5_rodinal);
    EXPECT_EQ(st.temperature, "20");
    EXPECT_EQ(st.dilution, "1+25");

    // A bath that is no bath is refused, never replaced by the published one.
    for (const char* bad : {"vingt", "99", "5", "20-24", ""}) {
        st.temperature = bad;
        wizard_conditions_changed(db, st);
        EXPECT_EQ(st.proposal_time, kWizardBadBath) << bad;
        dialogs.expect("Assistant", kWizardBadBath, Answer::Ok, Buttons::Ok, Icon::Warning);
        wizard_next(ScenarioDeps(sv, places), st);
        // Verified inside the loop so that a value which wrongly passes is caught in its own round
        // instead of leaving its message queued for the next one.
        dialogs.verify_all_answered();
        EXPECT_EQ(st.page, 2);
        EXPECT_EQ(st.temperature, bad);
    }
    // Going back must work with an invalid field, otherwise the user would be held on the page
    // until it was corrected.
    st.temperature = "vingt";
    wizard_previous(st);
    EXPECT_EQ(st.page, 1);
    wizard_previous(st);
    EXPECT_EQ(st.page, 0);
}

TEST_F(Wizard, ProposalLinesFollowTheConditions) {
    WizardState st = conditions(hp5_11);
    EXPECT_EQ(st.proposal_time, "Temps proposé : 13:00   (table : 13:00 à 20 °C)");
    EXPECT_EQ(st.proposal_factors, "Facteurs : température ×1,00  |  dilution ×1,00  |  agitation "
                                   "×1,00  |  poussée / retrait ×1,00");
    EXPECT_EQ(st.proposal_warnings, "");

    // D76 publishes 20 °C only: 22 °C is beyond its tables, and says why.
    st.temperature = "22";
    // Setting a field alone leaves the proposal texts as they were; this call recomputes them, so
    // it has to follow every group of changes.
    wizard_conditions_changed(db, st);
    // Two degrees above the table multiply the time by 0.93 twice: 780 s x 0.8649 = 674.6 s, shown
    // as 11:15, and the factor is shown as 0,86.
    EXPECT_EQ(st.proposal_time,
              "Temps proposé : 11:15   (table : 13:00 à 20 °C) — hors des tables");
    EXPECT_EQ(st.proposal_outside,
              "Hors des tables : 22 °C alors que les fiches de ce révélateur ne publient que "
              "20 °C.");
    EXPECT_EQ(st.proposal_factors, "Facteurs : température ×0,86  |  dilution ×1,00  |  agitation "
                                   "×1,00  |  poussée / retrait ×1,00");

    // A published line at the real dilution gives the dilution factor.
    st.temperature = "20";
    // The spaces check that the dilution is trimmed before lookup. The published undiluted line
    // lasts 480 s against 780 s for the base, so the factor is 480 / 780 = 0.615, shown as 0,62.
    st.dilution = " stock ";
    st.push = 1;
    wizard_conditions_changed(db, st);
    EXPECT_EQ(st.proposal_factors, "Facteurs : température ×1,00  |  dilution ×0,62  |  agitation "
                                   "×1,00  |  poussée / retrait ×1,23");
    // Only part of the text is searched for, as other warnings may stand beside this one.
    EXPECT_NE(st.proposal_warnings.find("Poussée / retrait : facteur générique."),
              std::string::npos);
}

TEST_F(Wizard, TheCorrectionInput) {
    WizardState st = conditions(hp5_11);
    struct Case {
        const char* temperature;
        // Temperature expected in the correction, in °C. Text that is empty or out of range gives
        // 20, the bath of the base line; 10 and 45 are still accepted, and 77 °F converts to (77 -
        // 32) x 5 / 9 = 25.
        double used;
    } cases[] = {{"22,5", 22.5}, {"75", 20}, {"-3", 20}, {"", 20},
                 {"60", 20},     {"45", 45}, {"10", 10}, {"77 °F", 25}};
    for (const auto& c : cases) {
        st.temperature = c.temperature;
        EXPECT_DOUBLE_EQ(wizard_correction_input(db, st).real_temp_c, c.used) << c.temperature;
    }
    // A blank dilution counts as the base line's own, which is why 1+1 is expected below.
    st.dilution = "  ";
    st.agitation = kRotary;
    // push is a position in a list and not a number of stops: position 1 means +1 and position 5
    // means -2.
    st.push = 5;
    const CorrectionInput in = wizard_correction_input(db, st);
    EXPECT_EQ(in.real_dilution, "1+1");
    EXPECT_TRUE(in.rotary);
    EXPECT_FALSE(in.prewash);
    EXPECT_EQ(in.stops, -2);
    // Presets are numbered from 1 here while st.agitation counts from 0, so the rotary position 1
    // becomes 2.
    EXPECT_EQ(in.agitation_choice, 2);
    EXPECT_EQ(in.base_time_sec, 780);
    EXPECT_EQ(in.published_real_sec, 0) << "the base line is not one of its other lines";
    st.dilution = "stock";
    EXPECT_EQ(wizard_correction_input(db, st).published_real_sec, 480);
    // With no agitation chosen, the preset falls back to the first one, number 1.
    st.agitation = -1;
    EXPECT_EQ(wizard_preset_index(st), 1);
}

// Conditions that amount to the published ones must link the scenario to the existing line. A
// plain text comparison would fail on these spellings and store a duplicate line for each.
TEST_F(Wizard, ThePublishedConditionsUseThePublishedLine) {
    struct Case {
        const char* what;
        std::int64_t line;
        const char* temperature;
        const char* dilution;
        int agitation;
    } cases[] = {
        {"dilution in other letter case", hp5_stock, "20", "STOCK", 0},
        {"the published bath in Fahrenheit", hp5_11, "68 °F", "1+1", 0},
        {"stand agitation keeps the time", hp5_11, "20.0", "", 4},
    };
    for (const auto& c : cases) {
        const std::int64_t lines_before = count("dev_times");
        WizardState st = conditions(c.line);
        st.temperature = c.temperature;
        st.dilution = c.dilution;
        st.agitation = c.agitation;
        to_summary(st);
        // Set after to_summary, because entering page 4 proposes a name. Two of the cases would
        // get the same proposal, and the second save would then raise the replacement question.
        st.name = c.what;
        const std::int64_t id = create(st);
        EXPECT_EQ(record(id).dev_time_id, c.line) << c.what;
        EXPECT_EQ(count("dev_times"), lines_before) << c.what;
    }
}

TEST_F(Wizard, RotaryAgitationStoresThenReusesADerivedLine) {
    WizardState st = conditions(hp5_11);
    st.agitation = kRotary;
    to_summary(st);
    EXPECT_EQ(st.steps[0].Label, "Révélateur D76 1+1 (rotatif)");
    // Rotary agitation shortens the time: 780 s x 0.85 = 663 s.
    EXPECT_EQ(st.steps[0].DurationSec, 663);
    EXPECT_EQ(st.name, "HP5+ - D76 1+1 (rotatif) - 400 - 20 °C");
    EXPECT_EQ(count("dev_times"), 4) << "a preview writes nothing";

    const std::int64_t first = create(st);
    const std::int64_t derived = record(first).dev_time_id;
    auto line = load_line(db, derived);
    ASSERT_TRUE(line);
    // The agitation is written into the dilution text, which keeps the derived line apart from the
    // published one with the same film, temperature and speed.
    EXPECT_EQ(line->dilution, "1+1 (rotatif)");
    EXPECT_EQ(line->iso, "400");
    EXPECT_EQ(line->duration_sec, 663);
    EXPECT_EQ(record(first).memo_orig_sec, 663);
    // Saving a developer also remembers its agitation as the default for later.
    EXPECT_EQ(read_setting(db, settings::agit_dev_default), "1;0;0;0;0");
    EXPECT_EQ(steps_text(stored_steps(first)), "Révélateur D76 1+1 (rotatif) 663s k2 a1/0/0/0/0\n");

    WizardState again = conditions(hp5_11);
    again.agitation = kRotary;
    to_summary(again);
    // A different name avoids the replacement question, so this save tests only whether the
    // derived line is found again.
    again.name = "Second HP5 rotatif";
    const std::int64_t second = create(again);
    EXPECT_EQ(record(second).dev_time_id, derived);
    // Four lines from the fixture plus the single derived one.
    EXPECT_EQ(count("dev_times"), 5);
}

TEST_F(Wizard, AWarmerBathStoresTheCorrectedTimeAsItsOwnLine) {
    WizardState st = conditions(hp5_11);
    st.temperature = "22";
    st.push = 1;
    to_summary(st);
    // Both departures from the tables, temperature and push, are listed in one question, asked at
    // the save and not while the page is being filled in.
    dialogs.expect("Hors des tables",
                   "Le temps proposé (13:50) est hors des tables des fabricants :\n"
                   "Hors des tables : 22 °C alors que les fiches de ce révélateur ne publient que "
                   "20 °C.\nHors des tables : EI 800 (+1 stop par rapport à EI 400) alors que "
                   "les fiches de ce révélateur ne publient aucune poussée ni aucun retrait."
                   "\n\nUtiliser ce temps quand même ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    const std::int64_t id = create(st);
    auto line = load_line(db, record(id).dev_time_id);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->dilution, "1+1");
    // The speed text records the push, so the stored line shows that its time is not meant for the
    // nominal speed.
    EXPECT_EQ(line->iso, "800 (push +1)");
    EXPECT_DOUBLE_EQ(line->temperature_c, 22);
    EXPECT_EQ(line->duration_sec, 830); // 780 x 0.93^2 x 1.23
    EXPECT_EQ(record(id).name, "HP5+ - D76 1+1 - 800 (push +1) - 22 °C");
}

// The wizard saves through the editor's procedure: a question answered
// "Non" stores nothing, not even the corrected line, and a step list the
// editor would refuse is refused here too.
TEST_F(Wizard, TheSaveAsksBeforeStoringAndRefusesWhatTheEditorRefuses) {
    add_scenario("HP5+ - D76 1+1 - 800 (push +1) - 22 °C", 0, {developer(700)});
    const std::int64_t lines_before = count("dev_times");
    WizardState st = conditions(hp5_11);
    st.temperature = "22";
    st.push = 1;
    to_summary(st);
    // These conditions are also outside the tables, yet only this question is queued: the name is
    // settled first, and a refusal ends the save before the other question is reached.
    dialogs.expect("Scénario existant",
                   "Un scénario nommé « HP5+ - D76 1+1 - 800 (push +1) - 22 °C » existe déjà.\nLe "
                   "remplacer ?",
                   Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    EXPECT_EQ(count("dev_times"), lines_before) << "no corrected line without the scenario";
    // The fixture's own scenario and the one added above; the refused save adds none.
    EXPECT_EQ(count("developments"), 2);
    EXPECT_EQ(st.page, 4);

    // A process on a sequence without steps would be a scenario with none.
    const std::int64_t empty = create_sequence(db, "Vide", {}, true);
    ASSERT_GT(empty, 0);
    WizardState process = open();
    process.process_option = true;
    wizard_next(ScenarioDeps(sv, places), process);
    // The new sequence is looked up by id because its place in the list is not assumed.
    int index = -1;
    for (size_t i = 0; i < process.sequences.size(); ++i)
        if (process.sequences[i].first == empty) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    wizard_choose_sequence(db, process, index);
    wizard_next(ScenarioDeps(sv, places), process);
    ASSERT_EQ(process.page, 4);
    // Page 3 lets an empty sequence through, since a sequence has been chosen; the missing steps
    // are only refused at the save.
    EXPECT_TRUE(process.steps.empty());
    dialogs.expect("Assistant", "La séquence est vide.", Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), process));
    EXPECT_EQ(count("developments"), 2);
    EXPECT_TRUE(dialogs.queue.empty());
}

// The wizard's list is rebuilt when a row it shows changes. It used to
// compare only the id, film, dilution and time, so a line whose ISO,
// temperature or source the time manager had changed kept its old cells.
TEST_F(Wizard, TheLineListSeesEveryChangeOfARow) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes accumulate in the database, but each round opens a new state, so a row is
    // compared with its content just before that round's change. The first case guards against a
    // comparison that reports a difference every time.
    const Case cases[] = {
        {"nothing", [] {}},
        {"ISO", [&] { db.execute("UPDATE dev_times SET iso = '800' WHERE id = ?", {hp5_11}); }},
        {"temperature",
         [&] { db.execute("UPDATE dev_times SET temperature_c = 21 WHERE id = ?", {hp5_11}); }},
        {"source",
         [&] {
             set_line_source(db, hp5_11, {"Fiche Ilford", false});
         }},
    };
    for (const auto& c : cases) {
        WizardState st = open();
        // A copy is needed, because the filter call below replaces the rows held by the state.
        const std::vector<LineChooserRow> shown = st.lines.rows;
        c.change();
        // The filter text is passed unchanged, so any difference in the rows comes from the
        // database and not from the search.
        wizard_filter_changed(db, st, st.lines.film_filter);
        EXPECT_EQ(st.lines.rows == shown, std::string(c.what) == "nothing") << c.what;
    }
}

TEST_F(Wizard, PrewashIsReadInMinutes) {
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"2", 120}, {"0:30", 30}, {"45s", 45}, {"7'30", 450}};
    // Zero is below the minimum of 1 s, and 25 h is above the maximum of 24 h.
    for (const char* bad : {"abc", "0", "25:99", "-5", "25 h"}) {
        WizardState st = conditions(hp5_11);
        wizard_next(ScenarioDeps(sv, places), st);
        st.prewash = true;
        st.prewash_text = bad;
        dialogs.expect("Assistant",
                       "Durée du prémouillage invalide (ex. 1:00, 30 s ; un nombre seul = "
                       "minutes) : entre 1 s et 24 h.",
                       Answer::Ok, Buttons::Ok, Icon::Warning);
        wizard_next(ScenarioDeps(sv, places), st);
        dialogs.verify_all_answered();
        EXPECT_EQ(st.page, 3) << bad;
        EXPECT_EQ(st.prewash_text, bad);
    }
    for (const auto& c : cases) {
        WizardState st = conditions(hp5_11);
        wizard_next(ScenarioDeps(sv, places), st);
        st.prewash = true;
        st.prewash_text = c.text;
        wizard_next(ScenarioDeps(sv, places), st);
        ASSERT_EQ(st.page, 4);
        // The prewash has to come first in the list, which moves the developer step from position
        // 0 to position 1.
        EXPECT_EQ(steps_text({st.steps[0]}),
                  "Prémouillage " + std::to_string(c.seconds) + "s k1 a0/0/0/0/0\n")
            << c.text;
        EXPECT_EQ(st.steps[1].Kind, KindDeveloper);
    }
}

// With no line in the table (a mistyped csv= folder, say), page 1 says so
// and offers the import instead of an empty list with no way forward.
TEST_F(Wizard, WithoutAnyLineItOffersTheImport) {
    db.execute("DELETE FROM dev_times");
    WizardState st = open();
    EXPECT_FALSE(st.has_lines);
    wizard_next(ScenarioDeps(sv, places), st);
    ASSERT_EQ(st.page, 1);
    const std::string question =
        std::string(kWizardNoLines) + "\n\nImporter un fichier CSV de temps maintenant ?";
    dialogs.expect("Assistant", question, Answer::No, Buttons::YesNo, Icon::Question);
    // Declining the import leaves the user on page 1, where the same question can be asked again
    // by the next attempt.
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.page, 1);

    const std::string path = dir.file("Xtol.csv");
    write_file(path, "Film;Dilution;ISO;Temps;Température\nHP5+;Stock;400;7'30;20\n");
    // The queue follows the order of the import: question, file choice, developer name, report.
    // The name has to be asked because the file has no column for it.
    dialogs.expect("Assistant", question, Answer::Yes, Buttons::YesNo, Icon::Question)
        .expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV",
                       "Nom du révélateur correspondant à ce fichier :", std::string("Xtol"))
        .expect_any("Import terminé", Answer::Ok, Buttons::Ok, Icon::Information);
    wizard_next(ScenarioDeps(sv, places), st);
    dialogs.verify_all_answered();
    EXPECT_TRUE(st.has_lines);
    // A successful import refreshes the page without leaving it, because a line still has to be
    // chosen.
    EXPECT_EQ(st.page, 1);
    ASSERT_GE(st.lines.developer_index, 0);
    EXPECT_EQ(st.lines.developers[static_cast<size_t>(st.lines.developer_index)].second, "D76");
    // The import keeps the current developer selected, though it has no lines left; the new one is
    // last in the list and must be chosen to see its line.
    wizard_choose_developer(db, st, static_cast<int>(st.lines.developers.size()) - 1);
    EXPECT_EQ(st.lines.developers.back().second, "Xtol");
    ASSERT_EQ(st.lines.rows.size(), 1u);
    EXPECT_EQ(st.lines.rows[0].duration, "07:30");
}

TEST_F(Wizard, TheNameIsProposedAgainEachTimeThePageIsEntered) {
    WizardState st = conditions(hp5_11);
    to_summary(st);
    EXPECT_EQ(st.name, "HP5+ - D76 1+1 - 400 - 20 °C");
    st.name = "Mon nom";
    wizard_previous(st);
    EXPECT_EQ(st.page, 3);
    // Re-entering page 4 overwrites a name typed earlier. The conditions may have changed on the
    // way, and the proposal describes them.
    wizard_next(ScenarioDeps(sv, places), st);
    EXPECT_EQ(st.name, "HP5+ - D76 1+1 - 400 - 20 °C");

    // A name made only of spaces counts as empty.
    st.name = "   ";
    dialogs.expect("Assistant", "Donnez un nom au scénario.", Answer::Ok, Buttons::Ok,
                   Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    EXPECT_EQ(st.page, 4);
    EXPECT_EQ(count("developments"), 1);
}

TEST_F(Wizard, AnExistingNameIsReplacedOnlyWhenConfirmed) {
    const std::int64_t old = add_scenario("HP5+ - D76 1+1 - 400 - 20 °C", 0, {developer(700)});
    const char* question = "Un scénario nommé « HP5+ - D76 1+1 - 400 - 20 °C » existe déjà.\nLe "
                           "remplacer ?";
    WizardState st = conditions(hp5_11);
    to_summary(st);
    dialogs.expect("Scénario existant", question, Answer::No, Buttons::YesNo, Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    EXPECT_EQ(count("developments"), 2);

    // The same state is saved again after the refusal, which shows that answering no leaves the
    // wizard usable.
    dialogs.expect("Scénario existant", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    const std::int64_t id = create(st);
    // Replacing stores a new scenario and removes the old one with its steps, so an id kept from
    // before no longer refers to it. The total therefore stays at 2.
    EXPECT_NE(id, old);
    EXPECT_EQ(count("developments"), 2);
    EXPECT_TRUE(stored_steps(old).empty());
    // One backup after two attempts: the refused one made none.
    ASSERT_EQ(automatic_backups().size(), 1u);
    EXPECT_NE(automatic_backups()[0].find("remplacement_scenario"), std::string::npos);
}

TEST_F(Wizard, AnHourWithRegularAgitationAsksFirst) {
    const std::int64_t hour = add_line("HP5+", d76, "1+9", "400", 20, 3600);
    WizardState st = conditions(hour);
    to_summary(st);
    // The expected text is built from the same warning function, so the check on the duration
    // below makes sure that it really produced a warning and not an empty string.
    const std::string question = stand_time_warning(st.steps) + "\n\nEnregistrer quand même ?";
    ASSERT_NE(question.find("01:00:00"), std::string::npos);
    dialogs.expect("Temps d'1 heure : à vérifier", question, Answer::No, Buttons::YesNo,
                   Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    EXPECT_EQ(count("developments"), 1);

    // With stand agitation nothing is asked.
    wizard_previous(st);
    wizard_previous(st);
    st.agitation = 4;
    to_summary(st);
    EXPECT_GT(create(st), 0);
}

// What a refusal must leave alone.
std::string dump(const WizardState& st) {
    return std::to_string(st.page) + "|" + std::to_string(st.process) + "|" +
           std::to_string(st.lines.selected) + "|" + std::to_string(st.has_base) + "|" +
           st.temperature + "|" + st.dilution + "|" + std::to_string(st.sequence_index) + "|" +
           st.name + "|" + steps_text(st.steps) + "|" + std::to_string(st.result.scenario_id);
}

TEST_F(Wizard, RefusalsKeepThePageAndEverythingOnIt) {
    add_scenario("Pris", 0, {developer()});
    const std::int64_t hour = add_line("HP5+", d76, "1+9", "400", 20, 3600);
    struct Case {
        const char* what;
        // Builds a state that stands exactly one wizard_next before the refusal.
        std::function<WizardState()> setup;
        const char* title;
        const char* text; // nullptr: any text
        Answer answer;
    };
    auto summary_named = [this](std::int64_t line, const char* name) {
        // The inner lambda captures line and name by value because it runs after the outer call
        // has returned; references to those parameters would dangle.
        return [this, line, name] {
            WizardState st = conditions(line);
            to_summary(st);
            st.name = name;
            return st;
        };
    };
    const Case cases[] = {
        {"no line chosen",
         [this] {
             WizardState st = open();
             wizard_next(ScenarioDeps(sv, places), st);
             return st;
         },
         "Assistant", "Choisissez une ligne dans la liste (film, dilution, température).",
         Answer::Ok},
        {"temperature without a number",
         [this] {
             WizardState st = conditions(hp5_11);
             st.temperature = "chaud";
             return st;
         },
         "Assistant", kWizardBadBath, Answer::Ok},
        {"process without a sequence",
         [this] {
             WizardState st = open();
             st.process_option = true;
             wizard_next(ScenarioDeps(sv, places), st);
             return st;
         },
         "Assistant", "Un procédé a besoin d'une suite d'étapes : choisissez-en une dans la liste.",
         Answer::Ok},
        {"empty name", summary_named(hp5_11, ""), "Assistant", "Donnez un nom au scénario.",
         Answer::Ok},
        // Questions closed with their window button.
        {"replacement refused", summary_named(hp5_11, "Pris"), "Scénario existant", nullptr,
         Answer::No},
        {"one hour refused", summary_named(hour, "Une heure"), "Temps d'1 heure : à vérifier",
         nullptr, Answer::No},
    };
    for (const auto& c : cases) {
        WizardState st = c.setup();
        const std::string before = dump(st);
        // Counted after the setup, so the comparison concerns the refused call alone.
        const std::int64_t scenarios = count("developments"), lines = count("dev_times");
        // Cases with a text are plain messages with a single button; those without are yes or no
        // questions, whose wording is tested elsewhere.
        if (c.text)
            dialogs.expect(c.title, c.text, c.answer, Buttons::Ok, Icon::Warning);
        else
            dialogs.expect_any(c.title, c.answer, Buttons::YesNo, Icon::Warning);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st)) << c.what;
        dialogs.verify_all_answered();
        EXPECT_EQ(dump(st), before) << c.what;
        EXPECT_EQ(count("developments"), scenarios) << c.what;
        EXPECT_EQ(count("dev_times"), lines) << c.what;
    }
}

TEST_F(Wizard, ExitFlagsAndTheExpertSetting) {
    WizardState st = conditions(hp5_11);
    to_summary(st);
    // Does the same save as the last button and also marks the result, so that the caller opens
    // the stored scenario in the editor.
    EXPECT_TRUE(wizard_save_then_edit(ScenarioDeps(sv, places), st));
    WizardResult r = wizard_close(db, st);
    EXPECT_GT(r.scenario_id, 0);
    EXPECT_TRUE(r.open_in_editor);
    EXPECT_FALSE(r.wants_full_editor);

    WizardState full = open();
    wizard_full_editor(full);
    r = wizard_close(db, full);
    // Leaving for the full editor saves nothing, so the id stays 0 and only the flag tells the
    // caller what to do next.
    EXPECT_EQ(r.scenario_id, 0);
    EXPECT_TRUE(r.wants_full_editor);

    write_setting(db, settings::new_expert, true);
    WizardState cancelled = open();
    ASSERT_TRUE(cancelled.new_expert);
    cancelled.new_expert = false;
    // The expert setting is written at closing even though no scenario was saved, so cancelling
    // the wizard does not lose that choice.
    r = wizard_close(db, cancelled);
    EXPECT_EQ(r.scenario_id, 0);
    EXPECT_FALSE(r.wants_full_editor);
    EXPECT_EQ(read_setting_text(db, settings::new_expert), "0");
    cancelled.new_expert = true;
    wizard_close(db, cancelled);
    EXPECT_EQ(read_setting_text(db, settings::new_expert), "1");
}

// The line choice shows where the selected time comes from, and a
// corrected time stored for the scenario is the user's, after that sheet.
TEST_F(Wizard, TheChosenLinesSourceAndTheStoredCorrection) {
    set_line_source(db, hp5_11, {"Ilford, HP5 PLUS Technical Information, novembre 2018", false});
    WizardState st = open();
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    // Nothing is selected yet, so the text is empty; a selected line without a source gets an
    // explicit statement instead.
    EXPECT_EQ(wizard_line_source(st), "");
    for (size_t i = 0; i < st.lines.rows.size(); ++i)
        if (st.lines.rows[i].id == hp5_11) st.lines.selected = static_cast<int>(i);
    EXPECT_EQ(wizard_line_source(st),
              "Source : Ilford, HP5 PLUS Technical Information, novembre 2018");
    // Takes any row other than the current one; no other line was given a source.
    st.lines.selected = st.lines.selected == 0 ? 1 : 0;
    EXPECT_EQ(wizard_line_source(st), "Source : non indiquée");

    st = conditions(hp5_11);
    st.temperature = "22";
    to_summary(st);
    dialogs.expect_any("Hors des tables", Answer::Yes, Buttons::YesNo, Icon::Warning);
    const std::int64_t id = create(st);
    const std::int64_t line = record(id).dev_time_id;
    // Fatal, because the source check below means nothing if the scenario is linked to the
    // published line itself.
    ASSERT_NE(line, hp5_11);
    EXPECT_EQ(load_line_source(db, line),
              (LineSource{"modifié par vous, d'après : Ilford, HP5 PLUS Technical Information, "
                          "novembre 2018",
                          true}));
    // The derived line gets a source of its own, and the published line must not become marked as
    // the user's.
    EXPECT_EQ(load_line_source(db, hp5_11).user, false);
}

} // namespace
} // namespace tempiro::test
