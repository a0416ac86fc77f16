// The proposals on the shipped starter set, through the correction dialog
// a photographer uses: the cases that were wrong between and beyond the
// printed points, checked against the makers' sheets.
#include <gtest/gtest.h>

#include <cmath>

#include "base/values.h"
#include "csv/csv_fixture.h"
#include "csv/resources_import.h"
#include "knowledge/dev_time_store.h"
#include "scenarios/agitation_presets.h"
#include "scenarios/correction_dialog.h"
#include "scenarios/scenario_deps.h"
#include "scenarios/wizard.h"
#include "storage/scenario_reads.h"
#include "storage/settings.h"

namespace tempiro::test {
namespace {

struct Shipped : CsvFixture {
    void SetUp() override {
        CsvFixture::SetUp();
        csv_arg = TEMPIRO_SOURCE_DIR "/resources/csv";
        ResourceImportResult r;
        import_resources(db, clock, csv_location_of(csv_arg, places), false, true, r);
        ASSERT_EQ(r.Tally.FilesFailed, 0);
    }
    std::int64_t line(const char* developer, const char* film, const char* dilution,
                      const char* iso, double temperature) {
        const std::int64_t id = find_line_id(db, temperature, film, developer, dilution, iso);
        EXPECT_GT(id, 0) << developer << " / " << film << " / " << dilution << " / " << iso;
        return id;
    }
    CorrectionDialogState at(std::int64_t base, double temperature, const char* dilution = nullptr,
                             int stops = 0) {
        auto st = open_correction_dialog(db, base);
        EXPECT_TRUE(st);
        if (!st) return {};
        st->temperature = format_temperature(temperature);
        if (dilution) st->dilution = dilution;
        for (int i = 0; i < static_cast<int>(std::size(kCorrectionStopsItems)); ++i)
            if (kCorrectionStopsItems[i].value == stops) st->stops_item = i;
        correction_dialog_update(*st);
        return *st;
    }
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Series where the proposal used to switch between rules at a printed
// temperature or a push table, or to splice two sheets: swept now, a
// warmer bath is never longer and one more stop never shorter.
TEST_F(Shipped, TheSeriesThatReversedAreMonotone) {
    struct Series {
        const char* developer;
        const char* film;
        const char* dilution;
        const char* iso;
        double temperature;
    };
    const Series cases[] = {
        {"Ilford ID-11", "Agfa APX 100", "stock", "100", 20},  // 6:51, 7:11, 6:20 at 23.5-24.5
        {"Kodak HC-110", "Kodak T-MAX 100", "B", "100", 21},   // 5:25 pushed one stop
        {"Kodak XTOL", "Ilford Delta 400", "1+1", "1600", 20}, // two sheets spliced
        {"Kodak XTOL", "Ilford Delta 400", "1+1", "1600", 21}, // ... from the other sheet
        {"Ilford Microphen", "Ilford Pan F Plus", "stock", "50", 20},
        {"Kodak D-76", "Kodak Tri-X 400", "stock", "400", 20},
        {"Foma Fomadon Excel", "Foma Fomapan 100", "stock", "100", 20},
        {"Tetenal Neofin Blau", "Rollei Retro 400S", "stock", "400", 20},
    };
    for (const Series& c : cases) {
        SCOPED_TRACE(std::string(c.developer) + " / " + c.film + " / " + c.dilution + " / " +
                     c.iso + " / " + format_temperature(c.temperature));
        const std::int64_t base = line(c.developer, c.film, c.dilution, c.iso, c.temperature);
        std::int64_t previous = 0;
        for (double t = 12; t <= 30; t += 0.5) {
            const std::int64_t now = at(base, t).result.time_sec;
            if (t > 12) {
                EXPECT_LE(now, previous) << t << " °C";
            }
            previous = now;
        }
        for (int stops = -2; stops <= 3; ++stops) {
            const std::int64_t now = at(base, c.temperature, nullptr, stops).result.time_sec;
            if (stops > -2) {
                EXPECT_GE(now, previous) << stops << " stops";
            }
            previous = now;
        }
    }
}

// XTOL 1+1 / Delta 400 at EI 1600 is printed by ILFORD at 20 and 24 °C and
// by Kodak at 21 °C: from ILFORD's line 21 °C lies between ILFORD's own
// figures, and the basis names that sheet only.
TEST_F(Shipped, ASeriesReadsFromOneSheet) {
    const std::int64_t ilford = line("Kodak XTOL", "Ilford Delta 400", "1+1", "1600", 20);
    const CorrectionDialogState st = at(ilford, 21);
    EXPECT_EQ(st.result.time_sec, std::llround(1200 * std::pow(840.0 / 1200.0, 0.25)));
    EXPECT_TRUE(has(st.basis_text, "Température : interpolée entre 20 °C et 24 °C"))
        << st.basis_text;
    EXPECT_TRUE(has(st.basis_text, "Ligne : publié : Ilford, DELTA 400 PROFESSIONAL"))
        << st.basis_text;
    EXPECT_FALSE(has(st.basis_text, "J-109")) << st.basis_text;
    // From Kodak's own line, Kodak's sheet: the printed 13:00 as it stands.
    const std::int64_t kodak = line("Kodak XTOL", "Ilford Delta 400", "1+1", "1600", 21);
    const CorrectionDialogState k = at(kodak, 21);
    EXPECT_EQ(k.result.time_sec, 13 * 60);
    EXPECT_TRUE(has(k.basis_text, "Base : publié : Kodak J-109")) << k.basis_text;
    EXPECT_FALSE(has(at(kodak, 22).basis_text, "DELTA 400 PROFESSIONAL"));
}

// A line the user types, and the line the wizard or the dialog stores for a
// corrected time, never move another proposal.
TEST_F(Shipped, AUserLineLeavesEveryOtherProposalUnchanged) {
    const std::int64_t one_one = line("Ilford ID-11", "Kodak Tri-X 400", "1+1", "400", 20);
    const std::int64_t stock = line("Ilford ID-11", "Kodak Tri-X 400", "stock", "400", 20);
    const std::int64_t hp5 = line("Ilford ID-11", "Ilford HP5 Plus", "1+1", "400", 20);
    struct Ask {
        std::int64_t base;
        double temperature;
        const char* dilution;
        int stops;
    };
    const Ask asks[] = {{one_one, 24, nullptr, 0}, {one_one, 22, nullptr, 0},
                        {one_one, 24, "1+3", 0},   {stock, 22, nullptr, 0},
                        {stock, 20, nullptr, 1},   {hp5, 24, nullptr, 0}};
    std::vector<std::int64_t> before;
    for (const Ask& a : asks)
        before.push_back(at(a.base, a.temperature, a.dilution, a.stops).result.time_sec);

    // Typed in the time manager: stock, EI 400, 24 °C, 3:00.
    ASSERT_GT(save_line(db, 0,
                        DevTimeLine{0, "Ilford ID-11", "Kodak Tri-X 400", "stock", "400", 24, 180}),
              0);
    // Adopted from the dialog: 1+1 at 24 °C.
    CorrectionDialogState adopt = at(one_one, 24);
    ASSERT_GT(correction_dialog_adopt(db, dialogs, adopt), one_one);
    for (size_t i = 0; i < std::size(asks); ++i) {
        const Ask& a = asks[i];
        const CorrectionDialogState st = at(a.base, a.temperature, a.dilution, a.stops);
        EXPECT_EQ(st.result.time_sec, before[i]) << i;
        EXPECT_FALSE(has(st.basis_text, "saisi par vous")) << st.basis_text;
        EXPECT_FALSE(has(st.basis_text, "modifié par vous")) << st.basis_text;
    }
    // The user's own line, chosen directly, says whose it is.
    const std::int64_t mine = line("Ilford ID-11", "Kodak Tri-X 400", "stock", "400", 24);
    const CorrectionDialogState own = at(mine, 24);
    EXPECT_EQ(own.result.time_sec, 180);
    EXPECT_TRUE(has(own.basis_text, "Base : saisi par vous")) << own.basis_text;
}

// Beyond what the makers print, the proposal says so and asks before it is
// adopted: the Neofin Blau stock line taken to 1+10 without the printed
// 1+10 line (the exponent makes 2:03:44 of 20:00), and a bath beyond every
// sheet of the developer.
TEST_F(Shipped, BeyondTheTablesItIsSaidAndAsked) {
    const std::int64_t printed =
        line("Tetenal Neofin Blau", "Rollei Retro 400S", "1+10", "400", 20);
    ASSERT_TRUE(delete_line(db, printed));
    const std::int64_t stock = line("Tetenal Neofin Blau", "Rollei Retro 400S", "stock", "400", 20);
    CorrectionDialogState st = at(stock, 20, "1+10");
    EXPECT_GT(st.result.time_sec, 2 * 20 * 60);
    EXPECT_TRUE(has(st.outside_text, "plus du double du temps publié le plus proche (20:00, "
                                     "stock, EI 400, 20 °C)"))
        << st.outside_text;
    EXPECT_TRUE(has(st.time_text, "hors des tables")) << st.time_text;
    EXPECT_TRUE(st.curves.temperature.marker_outside);
    const std::int64_t lines = count("SELECT COUNT(*) FROM dev_times");
    dialogs.expect(kOutsideTitle, outside_question(st.result.time_sec, st.outside_text), Answer::No,
                   Buttons::YesNo, Icon::Warning);
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, st), 0);
    dialogs.verify_all_answered();
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times"), lines) << "nothing adopted";

    // ID-11 is printed from 20 to 30 °C (ILFORD's and FOMA's sheets); APX
    // 100 at 20 °C only, 9:00, so that at 30 °C its time is under half of it.
    const std::int64_t apx = line("Ilford ID-11", "Agfa APX 100", "stock", "100", 20);
    EXPECT_EQ(at(apx, 26).outside_text, "");
    EXPECT_EQ(at(apx, 30).outside_text,
              "Hors des tables : le temps proposé (03:30) est moins de la moitié du temps publié "
              "le plus proche (09:00, stock, EI 100, 20 °C).");
    EXPECT_TRUE(has(at(apx, 31).outside_text,
                    "Hors des tables : 31 °C est en dehors des températures publiées pour ce "
                    "révélateur (de 20 à 30 °C).\n"));
}

// The makers' own rules where their tables stop: ILFORD's 10 % per °C past
// the temperatures it prints, with the sheets that say so.
TEST_F(Shipped, TheMakersOwnRuleWhereItsTablesStop) {
    const std::int64_t apx = line("Ilford ID-11", "Agfa APX 100", "stock", "100", 20);
    const CorrectionDialogState warm = at(apx, 26);
    // 7.5 %/°C (the developer's, measured) up to 24 °C, then 10 % per °C.
    EXPECT_EQ(warm.result.time_sec, std::llround(540 * std::pow(0.925, 4) * 0.9 * 0.9));
    EXPECT_TRUE(has(warm.basis_text, "jusqu'à 24 °C, puis la règle ILFORD hors des températures "
                                     "des tableaux"))
        << warm.basis_text;
    EXPECT_TRUE(has(warm.basis_text, "ILFOTEC DD-X Technical Information, août 2019"));
    const CorrectionDialogState cold = at(apx, 18);
    EXPECT_EQ(cold.result.time_sec, std::llround(540 * 1.1 * 1.1));
    EXPECT_TRUE(has(cold.basis_text, "avec la règle ILFORD")) << cold.basis_text;
    // Kodak states no such rule: its film's own slope carries on.
    const std::int64_t trix = line("Kodak D-76", "Kodak Tri-X 400", "stock", "400", 24);
    EXPECT_TRUE(has(at(trix, 26).basis_text, "lignes publiées de ce film"))
        << at(trix, 26).basis_text;
}

// Borrow before guessing, and fits that rest on something.
TEST_F(Shipped, BorrowedStepsAndFilmFitsThatRestOnSomething) {
    // Kentmere Pan 400 in Ilfosol 3 1+9, pulled from EI 800 without the
    // printed EI 400 line (6:30): the step 1+14 shows, not the coefficient.
    ASSERT_TRUE(delete_line(db, line("Ilford Ilfosol 3", "Kentmere Pan 400", "1+9", "400", 20)));
    const CorrectionDialogState pulled =
        at(line("Ilford Ilfosol 3", "Kentmere Pan 400", "1+9", "800", 20), 20, nullptr, -1);
    EXPECT_EQ(pulled.result.time_sec, std::llround(900 * 660.0 / 1500.0));
    EXPECT_TRUE(has(pulled.basis_text, "1+9, EI 400, 20 °C : non publié, complété depuis 1+14 "
                                       "comme les autres lignes de ce film publiées (x0,60)"))
        << pulled.basis_text;

    // Pan F Plus in Microphen prints EI 50 and 64, a third of a stop: no
    // film coefficient from that, the developer's.
    const CorrectionDialogState panf =
        at(line("Ilford Microphen", "Ilford Pan F Plus", "stock", "50", 20), 20, nullptr, 1);
    EXPECT_EQ(panf.result.time_sec, std::llround(360 * std::pow(1.28, std::log2(100.0 / 64.0))));
    EXPECT_TRUE(has(panf.basis_text, "Poussée : extrapolée depuis EI 64 avec x1,28 par stop "
                                     "mesuré sur 81 lignes publiées\n"))
        << panf.basis_text;
    // Ortho Plus prints one figure for EI 40 and 80: no push at all, which
    // no other film of the developer shows; the developer's again.
    const CorrectionDialogState ortho =
        at(line("Ilford Microphen", "Ilford Ortho Plus", "stock", "80", 20), 20, nullptr, 1);
    EXPECT_EQ(ortho.result.time_sec, std::llround(540 * 1.28));
}

// The agitation the sheet's times assume: Kodak's rotary tables print its
// small-tank times (no rotary warning), ILFORD's do not exist (the warning).
// A line's own agitation is what the adoption writes for new steps.
TEST_F(Shipped, TheSheetsOwnAgitation) {
    const std::int64_t kodak = line("Kodak XTOL", "Kodak Tri-X 400", "1+1", "400", 20);
    auto st = open_correction_dialog(db, kodak);
    ASSERT_TRUE(st);
    st->agitation = 1; // rotary
    correction_dialog_update(*st);
    EXPECT_EQ(st->result.time_sec, 540);
    EXPECT_FALSE(has(st->warnings_text, "Agitation rotative")) << st->warnings_text;
    EXPECT_TRUE(has(st->basis_text, "Rotatif : x1,00 mesuré sur")) << st->basis_text;

    const std::int64_t ilford = line("Ilford ID-11", "Ilford HP5 Plus", "1+1", "400", 20);
    st = open_correction_dialog(db, ilford);
    ASSERT_TRUE(st);
    st->agitation = 1;
    correction_dialog_update(*st);
    EXPECT_TRUE(has(st->warnings_text, "Agitation rotative")) << st->warnings_text;

    st = open_correction_dialog(db, kodak);
    ASSERT_TRUE(st);
    EXPECT_EQ(correction_dialog_adopt(db, dialogs, *st), kodak);
    EXPECT_EQ(read_setting_text(db, settings::agit_dev_default, ""), "2;5;30;5;0");
}

// The wizard on a shipped line: the sheet's own agitation first and
// chosen, its developer step agitated that way; a scenario saved on a
// corrected time moves no other proposal.
struct ShippedWizard : Shipped {
    WizardState on(std::int64_t line_id) {
        WizardState st = open_wizard_state(db);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        const DevTimeLine l = *load_line(db, line_id);
        for (size_t i = 0; i < st.lines.developers.size(); ++i)
            if (st.lines.developers[i].second == l.developer)
                wizard_choose_developer(db, st, static_cast<int>(i));
        for (size_t i = 0; i < st.lines.rows.size(); ++i)
            if (st.lines.rows[i].id == line_id) st.lines.selected = static_cast<int>(i);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        EXPECT_EQ(st.page, 2);
        return st;
    }
    std::int64_t save(WizardState& st, const char* name) {
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        wizard_choose_sequence(db, st, 1);
        EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
        st.name = name;
        EXPECT_TRUE(wizard_next(ScenarioDeps(sv, places), st));
        return st.result.scenario_id;
    }
};

TEST_F(ShippedWizard, TheSheetsAgitationFirstAndAStoredCorrectionMovesNothing) {
    const std::int64_t kodak = line("Kodak XTOL", "Kodak Tri-X 400", "1+1", "400", 20);
    WizardState st = on(kodak);
    ASSERT_FALSE(st.agitations.empty());
    EXPECT_EQ(st.agitations[0].second,
              "Comme la fiche (Kodak : 5 à 7 retournements au début puis 5 s toutes les 30 s)");
    EXPECT_EQ(st.agitation, 0);
    EXPECT_EQ(wizard_preset_index(st), PresetKodak);
    EXPECT_EQ(st.proposal_warnings, "");
    // Another hand agitation than the sheet's is said, the time kept.
    st.agitation = 1; // "À la main : 1 min au début puis 10 s par minute"
    wizard_conditions_changed(db, st);
    EXPECT_TRUE(has(st.proposal_warnings, "Agitation différente de celle de la fiche (Kodak"))
        << st.proposal_warnings;
    st.agitation = 0;
    wizard_conditions_changed(db, st);
    const std::int64_t scenario = save(st, "Tri-X XTOL");
    ASSERT_GT(scenario, 0);
    const std::vector<StepDef> steps = read_scenario_steps(db, scenario);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(steps[0].Agit == preset_plan(PresetKodak));

    // ID-11 / Tri-X 1+1 saved at 24 °C: 22 °C reads as it did.
    const std::int64_t one_one = line("Ilford ID-11", "Kodak Tri-X 400", "1+1", "400", 20);
    const std::int64_t before = at(one_one, 22).result.time_sec;
    st = on(one_one);
    st.temperature = "24";
    wizard_conditions_changed(db, st);
    const std::int64_t warm = save(st, "Tri-X ID-11 24");
    ASSERT_GT(warm, 0);
    ScenarioRecord rec;
    ASSERT_TRUE(read_scenario(db, warm, rec));
    EXPECT_NE(rec.dev_time_id, one_one);
    EXPECT_TRUE(load_line_source(db, rec.dev_time_id).user) << "the user's, never evidence";
    EXPECT_EQ(at(one_one, 22).result.time_sec, before);
}

// A proposal that is no development time (beyond 3 h) goes no further.
TEST_F(ShippedWizard, AProposalBeyondThreeHoursIsRefused) {
    WizardState st = on(line("Tetenal Neofin Blau", "Rollei Retro 400S", "stock", "400", 20));
    st.temperature = "10";
    st.dilution = "1+300";
    wizard_conditions_changed(db, st);
    ASSERT_TRUE(st.proposal_refused);
    dialogs.expect("Assistant", kWizardRefusedTime, Answer::Ok, Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(wizard_next(ScenarioDeps(sv, places), st));
    dialogs.verify_all_answered();
    EXPECT_EQ(st.page, 2);
}

} // namespace
} // namespace tempiro::test
