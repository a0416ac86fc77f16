/*
 * Tests the correction of a stored development time without a window: the tests fill a plain
 * state, call the functions and read the texts and table rows that result. A state is opened from
 * one saved line, its entries are changed as a user would type them, an update recomputes the
 * shown time, factors and warnings, and adoption returns the id of a line, or 0 when it is
 * refused. Adoption reuses the base or a matching line before it stores a new one. The tests share
 * the fixture's database and its scripted message boxes, whose answers must be queued before the
 * call that asks.
 */
#include "scenarios/correction_dialog.h"

#include <gtest/gtest.h>

#include "knowledge/dev_time_store.h"
#include "storage/settings.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// Each test starts with one stored line, 540 s at 20 °C for ISO 400, saved without a source and so
// shown as typed by the user. The expected times are worked from it unless a test moves base_id to
// another line.
struct CorrectionDialog : test::ServicesFixture {
    std::int64_t base_id = 0;

    void SetUp() override {
        // The base class goes first because the next statement already writes to the database it
        // provides.
        ServicesFixture::SetUp();
        base_id = save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 20, 540});
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works
        // on a base line that was not stored.
        ASSERT_GT(base_id, 0);
    }

    CorrectionDialogState open() {
        auto st = open_correction_dialog(db, base_id);
        // ASSERT macros need a function that returns void, so a failed open is recorded with
        // EXPECT and an empty state is handed back to let the test go on.
        EXPECT_TRUE(st.has_value());
        return st ? *st : CorrectionDialogState{};
    }

    std::int64_t lines() { return db.query_int("SELECT COUNT(*) FROM dev_times"); }
    std::string agitation_setting() {
        // The fallback text differs from every stored plan, so a test can tell a setting that was
        // not written from one written with the default.
        return read_setting_text(db, settings::agit_dev_default, "(none)");
    }

    // A line of the base's developer and film under other conditions.
    std::int64_t add_line(const std::string& dilution, const std::string& iso, double temp,
                          std::int64_t seconds) {
        // Id 0 makes save_line insert a row and return its id. The row counts as the user's own
        // until set_line_source gives it a sheet.
        return save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", dilution, iso, temp, seconds});
    }
};

TEST_F(CorrectionDialog, OpensOnTheBaseLineAndComputesOnce) {
    CorrectionDialogState st = open();
    EXPECT_EQ(st.base_text, "Temps de base : HP5 - Rodinal 1+25 - 400 - 20 °C : 09:00");
    EXPECT_EQ(st.panel_title, "Coefficients du révélateur « Rodinal » (modifiables)");
    EXPECT_EQ(st.temperature, "20");
    EXPECT_EQ(st.dilution, "1+25");
    EXPECT_EQ(st.agitation, 0);
    EXPECT_FALSE(st.prewash);
    // stops_item is an index and not a number of stops: 1 is -1, 2 is 0, 3 is +1 and 4 is +2.
    EXPECT_EQ(std::string(kCorrectionStopsItems[st.stops_item].label), "0 (normal)");
    EXPECT_EQ(st.manual_factor, "1,00");
    EXPECT_EQ(st.panel.temp_coeff_pct, "7");
    EXPECT_EQ(st.time_text, "Temps corrigé : 09:00");
    EXPECT_EQ(st.factors_text, "Facteurs : température ×1,00  |  dilution ×1,00  |  agitation "
                               "×1,00  |  push/pull ×1,00  |  manuel ×1,00");
    EXPECT_EQ(st.warnings_text, "");
}

TEST_F(CorrectionDialog, MissingLineDoesNotOpen) {
    EXPECT_FALSE(open_correction_dialog(db, base_id + 100).has_value());
    EXPECT_FALSE(open_correction_dialog(db, 0).has_value());
}

TEST_F(CorrectionDialog, BaseTextTrimsAnEmptyDilution) {
    // The space after the developer goes when the dilution is empty, but an empty ISO keeps both
    // its separators. 3723 s is 1 h, 2 min and 3 s, so an hours part appears only here.
    EXPECT_EQ(correction_base_text(DevTimeLine{0, "Xtol", "Tri-X", "", "", 20.5, 3723}),
              "Temps de base : Tri-X - Xtol -  - 20.5 °C : 01:02:03");
}

TEST_F(CorrectionDialog, EveryChangeRecomputes) {
    CorrectionDialogState st = open();
    // The 7 % coefficient compounds for each degree above the base: 0.93 four times over is 0.748,
    // shown as 0,75, and 540 s becomes 404 s.
    st.temperature = "24";
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 06:44"); // 540 x 0.93^4
    EXPECT_EQ(st.factors_text, "Facteurs : température ×0,75  |  dilution ×1,00  |  agitation "
                               "×1,00  |  push/pull ×1,00  |  manuel ×1,00");

    st.agitation = 1; // rotary
    correction_dialog_update(st);
    EXPECT_NE(st.factors_text.find("agitation ×0,85"), std::string::npos);
    EXPECT_NE(st.warnings_text.find("Agitation rotative"), std::string::npos);
    // A pre-wash cancels the rotary reduction, so the agitation factor goes from 0,85 back to 1,00
    // while the rotary choice stays selected.
    st.prewash = true;
    correction_dialog_update(st);
    EXPECT_NE(st.factors_text.find("agitation ×1,00"), std::string::npos);

    st.panel.rotary_reduction = "0.5"; // the prewash still cancels it
    st.stops_item = 4;                 // +2
    // The push factor compounds for each stop: 1.23 x 1.23 = 1.513, shown as 1,51. The comma is
    // read as a decimal sign in the manual factor.
    st.manual_factor = "1,5";
    correction_dialog_update(st);
    EXPECT_NE(st.factors_text.find("push/pull ×1,51  |  manuel ×1,50"), std::string::npos);

    // Switching the corrections off drops the 24 °C bath and the +2 stops but not the manual
    // factor: 540 x 1.5 = 810 s, or 13:30.
    st.panel.auto_corr = false;
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 13:30"); // only the manual factor acts
    EXPECT_EQ(st.warnings_text.rfind("Corrections automatiques désactivées", 0), 0u);
}

TEST_F(CorrectionDialog, EntriesWithoutNumbersActAsTheirDefaults) {
    CorrectionDialogState st = open();
    for (const char* text : {"", "abc", "   "}) {
        SCOPED_TRACE(text);
        st.manual_factor = text;
        // The bath is still at the base's 20 °C, so the temperature factor is 1,00 whatever
        // coefficient replaces the text. Only the default push factor moves the time: 540 x 1.23 =
        // 664.2 s.
        st.panel.temp_coeff_pct = text;
        st.panel.push_factor = text;
        st.stops_item = 3; // +1 with the default push factor
        correction_dialog_update(st);
        EXPECT_EQ(st.time_text, "Temps corrigé : 11:04"); // 540 x 1.23
        EXPECT_NE(st.factors_text.find("température ×1,00"), std::string::npos);
        EXPECT_NE(st.factors_text.find("manuel ×1,00"), std::string::npos);
    }
}

TEST_F(CorrectionDialog, NumbersBeyondADoubleActAsDefaults) {
    CorrectionDialogState st = open();
    // Four hundred nines exceed the largest double, about 1.8 x 10^308. The entry must then count
    // as 1 and not as infinity, and the conditions stay those of the base, so adoption returns it
    // and stores nothing.
    st.manual_factor = std::string(400, '9');
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 09:00");
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), base_id);
    EXPECT_EQ(lines(), 1);
}

// A bath that is no bath never silently keeps the published temperature's
// time: the window says so and nothing is adopted.
TEST_F(CorrectionDialog, ABathOutsideTenToFortyFiveIsRefused) {
    CorrectionDialogState st = open();
    for (const std::string& text :
         {std::string(""), std::string("abc"), std::string("99"), std::string("5"),
          std::string("20-24"), std::string(400, '9')}) {
        // The trace is cut to eight characters so that the 400-digit entry does not flood a
        // failure message.
        SCOPED_TRACE(text.substr(0, 8));
        st.temperature = text;
        correction_dialog_update(st);
        EXPECT_EQ(st.time_text, kBadBathText);
        dialogs.expect("Corriger le temps", kBadBathText, Answer::Ok, Buttons::Ok, Icon::Warning);
        EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), 0);
        dialogs.verify_all_answered();
        // A refusal leaves the entry as typed, so the user can correct it instead of finding it
        // replaced by a default.
        EXPECT_EQ(st.temperature, text);
        EXPECT_EQ(lines(), 1);
    }
    st.temperature = "68 °F"; // 20 °C, the published temperature
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 09:00");
}

TEST_F(CorrectionDialog, AFactorThatIsNotAppliedIsNotInTheLabel) {
    for (const char* factor : {"0", "-2", "0,0"}) {
        SCOPED_TRACE(factor);
        CorrectionDialogState st = open();
        st.manual_factor = factor;
        st.temperature = "21";
        // The three factors give the same label and the same 21 °C, so the first round stores the
        // line and the later ones find it again.
        auto line = load_line(db, correction_dialog_adopt(db, dialogs, st));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->dilution, "1+25");
        EXPECT_EQ(line->duration_sec, 502); // 540 x 0.93, manual x1
    }
}

// The makers' lines of the base feed the model; the user's own never do.
TEST_F(CorrectionDialog, OtherLinesOfTheBaseFeedTheModel) {
    const LineSource sheet{"Rodinal, fiche", false};
    set_line_source(db, base_id, sheet);
    const std::int64_t first = base_id;
    // open() reads base_id, so moving it makes 1+1 the base and turns the first line, 1+25, into
    // one of the others.
    base_id = add_line("1+1", "400", 20, 600);
    const std::int64_t three = add_line("1+3", "400", 20, 840);
    const std::int64_t other_iso = add_line("1+3", "800", 20, 1200); // not one of the base's lines
    for (std::int64_t id : {base_id, three, other_iso})
        set_line_source(db, id, sheet);
    add_line("1+7", "400", 20, 300); // typed by the user: never evidence
    CorrectionDialogState st = open();
    ASSERT_EQ(st.others.size(), 2u); // 1+3 and the first base line 1+25
    // The spaces around the dilution must not prevent the match with the sheet's 1+3 line. That
    // line's own time is taken: 840 s against the base's 600 s gives the factor 1,40.
    st.dilution = " 1+3 ";
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 14:00");
    EXPECT_NE(st.factors_text.find("dilution ×1,40"), std::string::npos);

    // The user's 1+7 is not the time at 1+7: the sheet's lines around it are.
    st.dilution = "1+7";
    correction_dialog_update(st);
    // 300 s is what the user's 1+7 line says. Getting it here would mean that typed lines had
    // slipped into the evidence.
    EXPECT_NE(st.result.time_sec, 300);
    EXPECT_NE(st.basis_text.find("Dilution : interpolée entre 1+3 et 1+25"), std::string::npos)
        << st.basis_text;
    EXPECT_EQ(st.basis_text.find("saisi par vous"), std::string::npos) << st.basis_text;
    EXPECT_GT(first, 0);
}

TEST_F(CorrectionDialog, UnchangedConditionsAdoptTheBaseLineWithoutStoring) {
    CorrectionDialogState st = open();
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), base_id);
    EXPECT_EQ(lines(), 1);
    // Adopting writes the agitation choice as the default even when the base itself is returned
    // and the table does not change.
    EXPECT_EQ(agitation_setting(), "2;60;60;10;0");
}

TEST_F(CorrectionDialog, AdoptingStoresANewLine) {
    CorrectionDialogState st = open();
    st.temperature = "24";
    const std::int64_t id = correction_dialog_adopt(db, dialogs, st);
    ASSERT_GT(id, 0);
    EXPECT_NE(id, base_id);
    auto line = load_line(db, id);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->developer, "Rodinal");
    EXPECT_EQ(line->film, "HP5");
    EXPECT_EQ(line->dilution, "1+25");
    EXPECT_EQ(line->iso, "400");
    EXPECT_DOUBLE_EQ(line->temperature_c, 24);
    EXPECT_EQ(line->duration_sec, 404);

    // The same conditions again: the line is found, nothing is asked.
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), id);
    EXPECT_EQ(lines(), 2);
}

TEST_F(CorrectionDialog, DerivedLabelsOfTheAdoptedLine) {
    // The adopted line carries its corrections in its labels: agitation, pre-wash and manual
    // factor after the dilution, push or pull after an ISO that doubles or halves with each stop.
    // A neutral value adds nothing, so factors typed as "1" and "1.00" leave no mark, while "0,9"
    // is written x0.90.
    struct Case {
        int agitation;
        bool prewash;
        int stops_item;
        const char* manual;
        const char* dilution;
        const char* iso;
        // The last case shows that pulling has its own factor: 540 x 0.80 x 0.90 = 388.8, so 389
        // s, where dividing by the push factor 1.23 would give 395.
        std::int64_t seconds;
    } cases[] = {
        {1, true, 2, "1.10", "1+25 (rotatif, prémouillage, x1.10)", "400", 594},
        {1, false, 2, "1", "1+25 (rotatif)", "400", 459},
        {0, false, 3, "1.00", "1+25", "800 (push +1)", 664},
        {0, false, 1, "0,9", "1+25 (x0.90)", "200 (pull -1)", 389},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dilution);
        CorrectionDialogState st = open();
        st.agitation = c.agitation;
        st.prewash = c.prewash;
        st.stops_item = c.stops_item;
        st.manual_factor = c.manual;
        auto line = load_line(db, correction_dialog_adopt(db, dialogs, st));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->dilution, c.dilution);
        EXPECT_EQ(line->iso, c.iso);
        EXPECT_DOUBLE_EQ(line->temperature_c, 20);
        EXPECT_EQ(line->duration_sec, c.seconds);
    }
}

TEST_F(CorrectionDialog, ExistingLineWithinOneSecondAsksNothing) {
    // The computed time is 404 s, so 403 and 405 are the widest differences that pass without a
    // question. The stored time is then kept and not rewritten.
    for (std::int64_t stored : {403, 404, 405}) {
        SCOPED_TRACE(stored);
        const std::int64_t existing = add_line("1+25", "400", 24, stored);
        CorrectionDialogState st = open();
        st.temperature = "24.0004"; // within 0.001 °C of the stored line
        EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), existing);
        EXPECT_EQ(load_line(db, existing)->duration_sec, stored);
        // The line is removed after each round. Otherwise the next round would have two lines for
        // the same conditions and the id found would be unclear.
        delete_line(db, existing);
    }
}

TEST_F(CorrectionDialog, ExistingLineFartherAsksAndEitherAnswerAdoptsIt) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        // A time adopted earlier with a manual factor: its label keeps it
        // out of the published lines, so the model does not simply return it.
        const std::int64_t existing = add_line("1+25 (x1.10)", "400", 24, 410);
        CorrectionDialogState st = open();
        st.temperature = "24";
        // 540 x 0.93^4 x 1.10 = 444 s, or 07:24, is 34 s away from the stored 410 s, so the
        // question comes. Answering No still adopts the line, with its old time.
        st.manual_factor = "1.10";
        st.agitation = 4; // stand: no effect on the time
        dialogs.expect("Ligne existante",
                       "Une ligne existe déjà pour ces conditions (06:50).\nRemplacer par le "
                       "temps calculé (07:24) ?",
                       answer, Buttons::YesNo, Icon::Warning);
        EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), existing);
        dialogs.verify_all_answered();
        EXPECT_EQ(load_line(db, existing)->duration_sec, answer == Answer::Yes ? 444 : 410);
        EXPECT_EQ(lines(), 2);
        EXPECT_EQ(agitation_setting(), "2;30;0;0;0");
        delete_line(db, existing);
    }
}

TEST_F(CorrectionDialog, FailedInsertKeepsTheDialogOpen) {
    // The trigger is created after SetUp has stored the base line, so it blocks only the insert
    // that adoption attempts for 22 °C.
    db.execute("CREATE TRIGGER refuse BEFORE INSERT ON dev_times BEGIN "
               "SELECT RAISE(ABORT, 'refused'); END");
    CorrectionDialogState st = open();
    st.temperature = "22";
    dialogs.expect("Corriger le temps", "La ligne n'a pas pu être ajoutée à la table.", Answer::Ok,
                   Buttons::Ok, Icon::Error);
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), 0);
    dialogs.verify_all_answered();
    EXPECT_EQ(lines(), 1);
    // The default agitation must stay unset when no line could be stored: a failed adoption leaves
    // no trace in the settings.
    EXPECT_EQ(agitation_setting(), "(none)");
}

TEST_F(CorrectionDialog, AgitationChoiceBecomesTheDefaultDeveloperAgitation) {
    // One stored plan for each item of the agitation list, in the same order. An item added to
    // that list needs its entry here, because the loop runs over the list and indexes this array.
    const char* expected[] = {"2;60;60;10;0", "1;0;0;0;0", "2;30;60;5;0", "2;60;0;0;10",
                              "2;30;0;0;0"};
    for (int item = 0; item < static_cast<int>(std::size(kCorrectionAgitationItems)); ++item) {
        SCOPED_TRACE(kCorrectionAgitationItems[item]);
        CorrectionDialogState st = open();
        st.agitation = item;
        ASSERT_GT(correction_dialog_adopt(db, dialogs, st), 0);
        EXPECT_EQ(agitation_setting(), expected[item]);
        // This function counts choices from 1 where the dialog's list counts from 0, hence the
        // shift. The values 0 and 6 checked after the loop lie just outside the five plans and
        // fall back to the first.
        EXPECT_EQ(agitation_choice_setting(item + 1), expected[item]);
    }
    EXPECT_EQ(agitation_choice_setting(0), "2;60;60;10;0");
    EXPECT_EQ(agitation_choice_setting(6), "2;60;60;10;0");
}

TEST_F(CorrectionDialog, DefaultsRecomputeAndStoreNothing) {
    // The developer's stored 10 % replaces the built-in 7 % on opening, so 24 °C gives 540 x 0.9^4
    // = 354 s. Going back to the defaults changes the panel only: the stored 10 % must survive.
    DeveloperCoefficients k;
    k.temp_coeff_pct = 10;
    ASSERT_TRUE(save_coefficients(db, "Rodinal", k));
    CorrectionDialogState st = open();
    EXPECT_EQ(st.panel.temp_coeff_pct, "10");
    st.temperature = "24";
    correction_dialog_update(st);
    EXPECT_EQ(st.time_text, "Temps corrigé : 05:54"); // 540 x 0.9^4
    correction_dialog_defaults(st);
    EXPECT_EQ(st.panel.temp_coeff_pct, "7");
    EXPECT_EQ(st.time_text, "Temps corrigé : 06:44");
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 10);
}

TEST_F(CorrectionDialog, SavingThePanelStoresForTheBaseDeveloper) {
    CorrectionDialogState st = open();
    st.panel.temp_coeff_pct = "8,5";
    StockNoticeCache stock_notice; // the main display's, cleared by the save
    stock_notice.key = "1/2/3/Stock";
    // The cached notice starts as valid so that the last check proves the save cleared it; a cache
    // that was never valid would pass without proving anything.
    stock_notice.valid = true;
    dialogs.expect("Coefficients", "Coefficients enregistrés pour « Rodinal ».", Answer::Ok,
                   Buttons::Ok, Icon::Information);
    EXPECT_TRUE(correction_dialog_save_coefficients(db, dialogs, st, stock_notice));
    dialogs.verify_all_answered();
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 8.5);
    EXPECT_FALSE(stock_notice.valid);
}

// The source of the base time is shown under it; a time the dialog stores,
// or writes over a published line, is the user's, after the base's sheet.
TEST_F(CorrectionDialog, SourcesOfTheBaseAndOfTheAdoptedTime) {
    // The flag after the text tells the user's times from a sheet's: false for a maker's line,
    // true for one the user has changed.
    const LineSource sheet{"Ilford, HP5 PLUS Technical Information, novembre 2018", false};
    const LineSource mine{
        "modifié par vous, d'après : Ilford, HP5 PLUS Technical Information, novembre 2018", true};
    EXPECT_EQ(open().source_text, "Source : saisi par vous");
    set_line_source(db, base_id, sheet);
    EXPECT_EQ(open().source_text, "Source : Ilford, HP5 PLUS Technical Information, novembre 2018");
    // A line read from a file says which, and when, as the list of times does.
    db.execute("UPDATE dev_times SET source_file = 'Ilford HP5.csv', imported_on = 1705276800 "
               "WHERE id = ?",
               {base_id});
    EXPECT_EQ(open().source_text, "Source : Ilford, HP5 PLUS Technical Information, novembre 2018 "
                                  "(fichier « Ilford HP5.csv », importé le 15/01/2024)");
    // The file details are removed again because the source texts expected further down are those
    // of the sheet alone.
    db.execute("UPDATE dev_times SET source_file = '', imported_on = 0 WHERE id = ?", {base_id});

    // Unchanged conditions adopt the base itself, still the maker's.
    CorrectionDialogState same = open();
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, same), base_id);
    EXPECT_EQ(load_line_source(db, base_id), sheet);

    // The sheet prints 20 °C only: 22 °C is beyond it, and adopted when the
    // user says so.
    CorrectionDialogState warmer = open();
    warmer.temperature = "22";
    // The question depends on the base having a sheet as its source. The tests that leave the base
    // as typed by the user go to 22 or 24 °C without being asked.
    dialogs.expect_any(kOutsideTitle, Answer::Yes, Buttons::YesNo, Icon::Warning);
    const std::int64_t derived = correction_dialog_adopt(db, dialogs, warmer);
    ASSERT_GT(derived, base_id);
    EXPECT_EQ(load_line_source(db, derived), mine);

    // A published line of those conditions, replaced by the computed time.
    const LineSource other{"Ilford, HP5 PLUS, 24 °C", false};
    const std::int64_t published = add_line("1+25", "400", 24, 410);
    set_line_source(db, published, other);
    // No has to come before Yes. Yes writes 540 s over the stored 410 s, and a later round would
    // find the same time and ask nothing.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        CorrectionDialogState st = open();
        st.temperature = "24";
        // Corrections on, the proposal would be that line's own time: off,
        // the base time differs from it and the question comes.
        st.panel.auto_corr = false;
        dialogs.expect_any("Ligne existante", answer, Buttons::YesNo, Icon::Warning);
        EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), published);
        EXPECT_EQ(load_line_source(db, published), answer == Answer::Yes ? mine : other);
    }
    dialogs.verify_all_answered();
    EXPECT_EQ(open().source_text, "Source : Ilford, HP5 PLUS Technical Information, novembre 2018");
}

} // namespace
} // namespace tempiro
