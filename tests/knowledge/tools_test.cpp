/*
 * Checks the darkroom calculators: dilution, unit conversions, fixer capacity, push/pull and time
 * correction. Each tab is a plain struct whose entries hold text as typed; a test sets entries,
 * calls the tab's update function and compares the French result text or the fields it fills.
 * Dilution, conversions and capacity need only their own struct, while push/pull and correction
 * also read developer coefficients from the database. The last group loads a scenario into the
 * timer, opens the tools as the main window does, and follows a corrected time into the running
 * session. There the order matters, because the tab is filled from the selected step when it is
 * opened.
 */
#include "knowledge/tools.h"

#include <gtest/gtest.h>

#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"
#include "timer/timer_fixture.h"

namespace tempiro {
namespace {

// A number too long for a double: it reads as nothing rather than infinity.
const std::string kTooManyDigits(400, '9');

// Closes the push/pull result texts. It begins with its own blank line, so the tests append it
// directly after the factor or the time.
const char* const kGenericNote =
    "\n\nFacteur générique : selon la pellicule, l'écart réel varie beaucoup.\nLes temps publiés "
    "pour votre pellicule font foi. Les coefficients se règlent\npar révélateur dans « Corriger "
    "le temps... » (nouveau scénario, gestion des temps).";

struct Tools : test::TimerFixture {
    // Opens as from a parent other than the main window unless told otherwise, which leaves the
    // correction without a step to apply to.
    ToolsState open(bool from_main = false) { return open_tools_state(db, timer, from_main); }
};

TEST_F(Tools, DilutionResults) {
    DilutionTab tab;
    dilution_update(tab);
    EXPECT_EQ(tab.result, "Dilution 1+3\n\nStock : 100 ml\nEau : 300 ml\nVolume final : 400 ml");
    // The known item says what the volume measures: 0 the stock, 1 the water, 2 the final volume.
    // For 1+3, a final 500 ml gives 500 / 4 = 125 ml of stock, and 300 ml of water gives 300 / 3 =
    // 100 ml. With 1+1,5, 20 ml of stock takes 20 x 1.5 = 30 ml of water.
    struct Case {
        const char* ratio;
        int known;
        const char* volume;
        const char* result;
    } cases[] = {
        {"3", 2, "500", "Dilution 1+3\n\nStock : 125 ml\nEau : 375 ml\nVolume final : 500 ml"},
        {"3", 1, "300", "Dilution 1+3\n\nStock : 100 ml\nEau : 300 ml\nVolume final : 400 ml"},
        {"1,5", 0, "20 ml", "Dilution 1+1,5\n\nStock : 20 ml\nEau : 30 ml\nVolume final : 50 ml"},
        {"9", 2, "1000", "Dilution 1+9\n\nStock : 100 ml\nEau : 900 ml\nVolume final : 1000 ml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        tab = DilutionTab{c.ratio, c.known, c.volume, ""};
        dilution_update(tab);
        EXPECT_EQ(tab.result, c.result);
    }
}

TEST_F(Tools, DilutionBadInputShowsTheHint) {
    const std::string huge = "1" + std::string(307, '0'); // 1e307: its water overflows
    struct Case {
        std::string ratio, volume;
    } cases[] = {
        {"0", "100"}, {"abc", "100"},        {"", "100"},       {"-3", "100"},
        {"3", "0"},   {"3", "abc"},          {"3", ""},         {"3", "-100"},
        {"3", "-"},   {kTooManyDigits, "1"}, {"3", huge + "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio.substr(0, 9) + " / " + c.volume.substr(0, 9));
        // Each bad pair is tried with every meaning of the volume. The 1e308 volume is the
        // exception: as stock it needs 3e308 of water, over the double limit of about 1.8e308, but
        // as water or final volume its results stay finite, so the hint is not required there.
        for (int known = 0; known < static_cast<int>(std::size(kDilutionKnownItems)); ++known) {
            DilutionTab tab{c.ratio, known, c.volume, ""};
            dilution_update(tab);
            // 1e308 of stock is a number, but its water is not.
            if (known == 0 || c.volume.size() < 300) {
                EXPECT_EQ(tab.result, "Saisissez le rapport (ex. 3 pour 1+3) et un volume.");
            }
        }
    }
}

TEST_F(Tools, ConversionsFollowTheFocusedEntry) {
    ToolsState st = open();
    // A reference into st, so the edits below act on the opened state itself.
    ConversionsTab& c = st.conversions;
    EXPECT_EQ(c.oz, "3,38");
    EXPECT_EQ(c.fahrenheit, "68");

    // The imperial ounce is about 28.41 ml and the US one, item 0, about 29.57 ml. Hence 1 oz
    // gives 28,4 ml here, and 250 ml gives 8,45 oz below.
    c.ounce = 1; // UK
    c.oz = "1";
    EXPECT_TRUE(conversions_oz_changed(c, true));
    EXPECT_EQ(c.ml, "28,4");

    c.ounce = 0;
    c.ml = "250";
    EXPECT_TRUE(conversions_ml_changed(c, true));
    EXPECT_EQ(c.oz, "8,45");

    // The text written into the other entry does not come back.
    const std::string ml_before = c.ml;
    c.oz = "8.45";
    // False means the entry does not have the focus, so its change came from the program.
    // Converting it back would lose precision: 8.45 US oz is about 249,9 ml and would replace the
    // 250 the user typed.
    EXPECT_FALSE(conversions_oz_changed(c, false));
    EXPECT_EQ(c.ml, ml_before);
    c.ml = "999";
    EXPECT_FALSE(conversions_ml_changed(c, false));
    EXPECT_EQ(c.oz, "8.45");

    // The ounce list recomputes from the millilitres whatever the focus.
    c.ml = "100";
    c.ounce = 1;
    // 100 ml / 28.41 gives 3,52 imperial ounces. The millilitres are the source here, so changing
    // the unit leaves them as they are.
    conversions_ounce_changed(c);
    EXPECT_EQ(c.oz, "3,52");

    c.fahrenheit = "212";
    EXPECT_TRUE(conversions_fahrenheit_changed(c, true));
    EXPECT_EQ(c.celsius, "100");
    // -40 is the point where both scales agree, which also shows that a minus sign is read. Below,
    // 20,5 °C is 20.5 x 9 / 5 + 32 = 68,9 °F.
    c.celsius = "-40";
    EXPECT_TRUE(conversions_celsius_changed(c, true));
    EXPECT_EQ(c.fahrenheit, "-40");
    c.celsius = "20,5";
    EXPECT_TRUE(conversions_celsius_changed(c, true));
    EXPECT_EQ(c.fahrenheit, "68,9");
    EXPECT_FALSE(conversions_fahrenheit_changed(c, false));
    EXPECT_EQ(c.celsius, "20,5");
}

TEST_F(Tools, ConversionsEmptyTheOtherEntryWithoutANumber) {
    for (const std::string& bad :
         {std::string(), std::string("abc"), std::string("-"), kTooManyDigits}) {
        SCOPED_TRACE(bad.substr(0, 9));
        ConversionsTab c;
        c.ml = c.oz = c.celsius = c.fahrenheit = bad;
        // The \"x\" marks the entry that should be emptied: if it started empty, the check could
        // not tell clearing from doing nothing.
        c.oz = "x";
        conversions_ml_changed(c, true);
        EXPECT_EQ(c.oz, "");
        c.ml = "x";
        // Put back because the previous conversion has just emptied this entry. The Celsius entry
        // still holds the bad text from the start of the loop, and Fahrenheit is refilled later
        // for the same reason.
        c.oz = bad;
        conversions_oz_changed(c, true);
        EXPECT_EQ(c.ml, "");
        c.fahrenheit = "x";
        conversions_celsius_changed(c, true);
        EXPECT_EQ(c.fahrenheit, "");
        c.celsius = "x";
        c.fahrenheit = bad;
        conversions_fahrenheit_changed(c, true);
        EXPECT_EQ(c.celsius, "");
    }
}

TEST_F(Tools, CapacityResults) {
    CapacityTab tab;
    // The default tab holds 24 films, so one film needs 1/24 L, about 42 ml, shown as 0,04 L.
    capacity_update(tab);
    EXPECT_EQ(tab.result, "Capacité totale : 24 films 135-36 équivalents\nDéjà utilisé : 0 "
                          "éq.\nRestant : 24 éq., soit environ 24 × film 135-36\n\nPour 1 × film "
                          "135-36 : au moins 0,04 L (42 ml) de fixateur.");

    tab.format = 1; // 135-24
    // A 135-24 film counts as 24/36 = 2/3 of a 135-36. Thirty of them use 20 equivalents, the 4
    // left make 4 / (2/3) = 6 films, and one film needs 2/3 of 41.7 ml, about 28 ml.
    tab.used = "30";
    capacity_update(tab);
    EXPECT_EQ(tab.result, "Capacité totale : 24 films 135-36 équivalents\nDéjà utilisé : 20 "
                          "éq.\nRestant : 4 éq., soit environ 6 × film 135-24\n\nPour 1 × film "
                          "135-24 : au moins 0,03 L (28 ml) de fixateur.");

    // More films than the bath holds: nothing remains, never less.
    tab.used = "100";
    // 100 films would be about 67 equivalents against a capacity of 24; the remainder stops at 0.
    capacity_update(tab);
    EXPECT_NE(tab.result.find("Restant : 0 éq., soit environ 0 × film 135-24"), std::string::npos);

    // Counts that are not read, or negative, count 0.
    tab = CapacityTab{"0,5", "80", 3, "-4", "abc", ""};
    // 0,5 L at 80 films per litre is 40 equivalents. A 4x5 sheet counts as a quarter, hence 160
    // sheets.
    capacity_update(tab);
    EXPECT_EQ(tab.result, "Capacité totale : 40 films 135-36 équivalents\nDéjà utilisé : 0 "
                          "éq.\nRestant : 40 éq., soit environ 160 × feuille 4x5 in\n\nPour 0 × "
                          "feuille 4x5 in : au moins 0 L (0 ml) de fixateur.");
}

TEST_F(Tools, CapacityBadInputShowsTheHint) {
    const char* hint = "Saisissez le volume de fixateur (en litres) et sa capacité par litre.";
    for (const std::string& bad : {std::string("0"), std::string(""), std::string("abc"),
                                   std::string("-1"), std::string("-"), kTooManyDigits}) {
        SCOPED_TRACE(bad.substr(0, 9));
        CapacityTab tab;
        tab.litres = bad;
        capacity_update(tab);
        EXPECT_EQ(tab.result, hint);
        // Starts from the defaults again so that the capacity per litre is the single bad entry in
        // the second half.
        tab = CapacityTab{};
        tab.per_litre = bad;
        capacity_update(tab);
        EXPECT_EQ(tab.result, hint);
    }
    // Finite numbers whose product overflows are no result either.
    CapacityTab tab;
    // Each entry is a valid 1e200, but their product of 1e400 does not fit a double. Checking the
    // entries one by one would not catch it.
    tab.litres = tab.per_litre = "1" + std::string(200, '0');
    capacity_update(tab);
    EXPECT_EQ(tab.result, hint);
}

TEST_F(Tools, PushPullWithTheDefaults) {
    ToolsState st = open();
    PushPullTab& p = st.push_pull;
    // Opening the state already computes a result, here for one stop of push, so no update call is
    // needed first.
    EXPECT_EQ(p.result, "Facteur : ×1,23  (1 stop(s) de poussée, ×1,23 par stop)" +
                            std::string(kGenericNote));
    // The list runs from -3 at item 0 to +3 at item 6. Two stops of pull give 0.80 x 0.80 = 0.64,
    // and 600 s x 0.64 = 384 s, or 06:24.
    p.stops_item = 1; // -2
    p.base = "10:00";
    push_pull_update(db, p);
    EXPECT_EQ(p.result, "Facteur : ×0,64  (2 stop(s) de retrait, ×0,80 par stop)\n\nTemps : 10:00 "
                        "-> 06:24" +
                            std::string(kGenericNote));
    p.stops_item = kToolsNormalStops;
    p.base = "6"; // minutes
    push_pull_update(db, p);
    EXPECT_EQ(p.result,
              "Facteur : ×1,00  (pas de poussée ni de retrait)\n\nTemps : 06:00 -> 06:00" +
                  std::string(kGenericNote));
    for (const char* bad : {"", "abc", "0", "0:00", "1:2:3:4"}) {
        SCOPED_TRACE(bad);
        p.base = bad;
        push_pull_update(db, p);
        // Without a usable base the line with the two times is left out. A zero duration counts as
        // unusable too.
        EXPECT_EQ(p.result.find("Temps :"), std::string::npos);
    }
    // A base that is no duration is said so, not dropped in silence.
    for (const char* bad : {"abc", "99999999999999999999", "25:99"}) {
        p.base = bad;
        push_pull_update(db, p);
        EXPECT_NE(p.result.find("Temps de base illisible"), std::string::npos) << bad;
    }
}

TEST_F(Tools, PushPullUsesTheChosenDeveloper) {
    add_line("Xtol", "HP5", "Stock", 20, 420);
    add_line("D-76", "HP5", "Stock", 20, 480);
    DeveloperCoefficients k;
    k.push_factor = 1.5;
    ASSERT_TRUE(save_coefficients(db, "Xtol", k));
    ToolsState st = open();
    PushPullTab& p = st.push_pull;
    // The names are sorted, D-76 before Xtol, although Xtol was added first.
    EXPECT_EQ(p.developers, (std::vector<std::string>{"D-76", "Xtol"}));
    // The list position is one more than the index in developers, where Xtol is at 1; position 0
    // belongs to no developer.
    p.developer = 2;
    p.stops_item = 5; // +2
    // Two stops of push give 1.5 x 1.5 = 2.25, and 240 s x 2.25 = 540 s, or 09:00.
    p.base = "4:00";
    push_pull_update(db, p);
    // Cuts the note off before comparing. If the note is absent, find gives npos and the whole
    // text is compared, so this does not check whether the note is there.
    EXPECT_EQ(p.result.substr(0, p.result.find(kGenericNote)),
              "Facteur : ×2,25  (2 stop(s) de poussée, ×1,50 par stop)\n\nTemps : 04:00 -> 09:00");

    // A strong pull on a short base: the product is rounded as it is, down to 00:00.
    k.pull_factor = 0.5;
    // Saved after the tab was opened: the update reads the coefficients from the database each
    // time, so the new pull factor applies without reopening.
    ASSERT_TRUE(save_coefficients(db, "Xtol", k));
    p.stops_item = 0; // -3: x0.125
    // Rounds to the nearest second with halves going up: 3 x 0.125 = 0.375 gives 0, 4 gives 0.5
    // and so 1, 12 gives 1.5 and so 2, 20 gives 2.5 and so 3.
    const std::pair<const char*, const char*> pulled[] = {
        {"3 s", "00:00"}, {"4 s", "00:01"}, {"12 s", "00:02"}, {"20 s", "00:03"}};
    for (const auto& [base, shown] : pulled) {
        SCOPED_TRACE(base);
        p.base = base;
        push_pull_update(db, p);
        EXPECT_NE(p.result.find(std::string("-> ") + shown), std::string::npos) << p.result;
    }
}

TEST_F(Tools, CorrectionResults) {
    ToolsState st = open();
    CorrectionTab& c = st.correction;
    EXPECT_EQ(c.pct, "7");
    c.start = "4:00";
    c.ref_temp = "20";
    c.real_temp = "24";
    // Four degrees above the reference at 7 % each give 0.93^4 = 0.748, and 240 s x 0.748 = 179.5,
    // rounded to 180. The text shows the factor as ×0,75, but the time is computed from the
    // unrounded one.
    correction_tab_update(db, c);
    EXPECT_EQ(c.result, "Temps corrigé : 03:00    (départ : 04:00)\n\nTempérature ×0,75   |   "
                        "push/pull ×1,00   |   facteur ×1,00   |   0,0 %   |   ajout 0 s\n\nTemps "
                        "inférieur à 5 min : risque de développement irrégulier (Ilford).");
    EXPECT_EQ(c.result_sec, 180);
    EXPECT_DOUBLE_EQ(c.remembered_temp, 24);

    c.real_temp = "18"; // longer than the start: no warning
    correction_tab_update(db, c);
    // Two degrees below the reference lengthen the time: 240 / 0.93^2 = 277.5, just under the
    // half, so 277.
    EXPECT_EQ(c.result_sec, 277);
    EXPECT_EQ(c.result.find("Temps inférieur"), std::string::npos);

    // One temperature left empty: no temperature correction.
    c.ref_temp = "";
    correction_tab_update(db, c);
    EXPECT_EQ(c.result_sec, 240);
    // 0 stands for no temperature to remember, since the correction did not use one.
    EXPECT_DOUBLE_EQ(c.remembered_temp, 0);
    EXPECT_NE(c.result.find("Température ×1,00"), std::string::npos);
    // A temperature that is no bath is refused, the entries kept as typed.
    for (const char* ref : {"abc", "-", "99", "5", "20-24"}) {
        c.ref_temp = ref;
        // \"99\" and \"5\" are numbers outside 10 to 45 °C, and the others are not a single
        // number. Unlike an empty entry, they are not treated as no correction; the result and the
        // copy button are withdrawn.
        correction_tab_update(db, c);
        EXPECT_EQ(c.result_sec, 0) << ref;
        EXPECT_FALSE(c.copy_enabled) << ref;
        EXPECT_EQ(c.result, "Température invalide : indiquez une valeur entre 10 et 45 °C.") << ref;
        EXPECT_EQ(c.ref_temp, ref);
    }

    // Taking away more than the time leaves no step to run: refused, never 00:01.
    c = CorrectionTab{};
    c.start = "00:20";
    c.add = "-1:00";
    correction_tab_update(db, c);
    // 20 s less 60 s is below zero. A result of 0 means there is no time to use, and both buttons
    // go off with it.
    EXPECT_EQ(c.result_sec, 0);
    EXPECT_FALSE(c.copy_enabled);
    EXPECT_FALSE(c.apply_enabled);
    EXPECT_EQ(c.result, "Le temps corrigé serait inférieur à 1 s : vérifiez l'ajout / retrait et "
                        "les facteurs.");
    c.start = "6:00";
    c.add = "-5:59";
    correction_tab_update(db, c);
    // 360 s less 359 s leaves 1 s, the shortest result accepted.
    EXPECT_EQ(c.result_sec, 1);

    // The start is 5 minutes, 300 s, in every case. Three stops of push give 300 x 1.23^3 = 558.
    // The added time comes after the factors and the percentage: 300 x 1.5 x 0.9 + 30 = 435. A
    // factor of zero or below counts as 1, and an unread percentage as 0. An unreadable addition
    // is refused, while an empty one is 0. A bare number there means seconds, so \"-45\" gives
    // 255.
    struct Case {
        const char* pct;
        int stops_item;
        const char* factor;
        const char* adjust;
        const char* add;
        std::int64_t seconds;
        const char* factors;
    } cases[] = {
        {"7", 6, "1.00", "0", "0", 558, "push/pull ×1,86   |   facteur ×1,00   |   0,0 %"},
        {"7", 3, "1,5", "-10", "+30", 435, "push/pull ×1,00   |   facteur ×1,50   |   -10,0 %"},
        {"-3", 3, "0", "abc", "", 300, "push/pull ×1,00   |   facteur ×1,00   |   0,0 %"},
        {"", 0, "-2", "", "", 154, "push/pull ×0,51   |   facteur ×1,00   |   0,0 %"},
        {"7", 3, "1", "0", "1:2:3:4", 0, "« Ajouter / retirer » n'est pas une durée"},
        {"7", 3, "1", "0", "abc", 0, "« Ajouter / retirer » n'est pas une durée"},
        {"7", 3, "1", "0", "", 300, "|   0,0 %   |   ajout 0 s"},
        {"7", 3, "1", "0", "-45", 255, "|   0,0 %   |   ajout -45 s"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.factors);
        c = CorrectionTab{};
        c.start = "5";
        c.pct = k.pct;
        c.stops_item = k.stops_item;
        c.factor = k.factor;
        c.adjust = k.adjust;
        c.add = k.add;
        correction_tab_update(db, c);
        EXPECT_EQ(c.result_sec, k.seconds);
        EXPECT_NE(c.result.find(k.factors), std::string::npos) << c.result;
    }
}

TEST_F(Tools, CorrectionWithoutAStartShowsTheHintAndDisablesTheButtons) {
    for (const std::string& bad : {std::string(""), std::string("abc"), std::string("0"),
                                   std::string("0:00"), std::string("1:2:3:4"), std::string("-")}) {
        SCOPED_TRACE(bad);
        ToolsState st = open();
        CorrectionTab& c = st.correction;
        // A valid start comes first so that the buttons are seen to go off again, not merely to
        // have never been on.
        c.start = "6:30";
        correction_tab_update(db, c);
        ASSERT_TRUE(c.copy_enabled);
        c.start = bad;
        correction_tab_update(db, c);
        EXPECT_EQ(
            c.result,
            "Saisissez le temps de départ (ex. 6:30 ; un nombre seul est compté en minutes).");
        EXPECT_FALSE(c.copy_enabled);
        EXPECT_FALSE(c.apply_enabled);
        EXPECT_EQ(c.result_sec, 0);
        // With no result there is no text at all, rather than an empty or zero duration to paste.
        EXPECT_FALSE(correction_copy_text(c).has_value());
    }
}

TEST_F(Tools, CorrectionRefusesWhatNoStepCouldRun) {
    ToolsState st = open();
    CorrectionTab& c = st.correction;
    c.start = "99999999999999999999"; // no duration anyone wrote
    c.adjust = kTooManyDigits;        // nothing read: 0
    correction_tab_update(db, c);
    EXPECT_EQ(c.result_sec, 0);
    EXPECT_EQ(c.result, tools_text::kStartHint);
    // One second over the limit of 24 h. It reads as a duration, so the message names the range
    // instead of repeating the hint on how to type a time.
    c.start = "24:00:01";
    correction_tab_update(db, c);
    EXPECT_EQ(c.result_sec, 0);
    EXPECT_EQ(c.result, "Temps de départ hors limites : entre 1 s et 24 h.");
    // 20 h is an accepted start, but doubled it makes 40 h, so the limit is checked on the result
    // as well.
    c.start = "20:00:00";
    c.factor = "2";
    correction_tab_update(db, c);
    EXPECT_EQ(c.result_sec, 0);
    EXPECT_EQ(c.result, "Le temps corrigé dépasserait 24 h : vérifiez les valeurs.");
    c.start = "10";
    c.factor = "1";
    c.ref_temp = "20";
    // -1e300 fits in a double, so it is refused for lying outside the bath range and not as
    // unreadable text.
    c.real_temp = "-1" + std::string(300, '0'); // no temperature
    correction_tab_update(db, c);
    EXPECT_EQ(c.result_sec, 0);
    EXPECT_FALSE(c.copy_enabled);
}

TEST_F(Tools, CopyGivesTheResultAsADuration) {
    ToolsState st = open();
    CorrectionTab& c = st.correction;
    c.start = "6:30";
    c.factor = "2";
    correction_tab_update(db, c);
    EXPECT_TRUE(c.copy_enabled);
    EXPECT_FALSE(c.apply_enabled); // not opened from the main window
    // 390 s x 2 = 780 s, given as 13:00 alone, without the labels of the result text.
    EXPECT_EQ(correction_copy_text(c), "13:00");
}

// Puts a two-step scenario in the timer, a developer step and a fixer step, tied to a stored
// development line. That line says 540 s and the step 390 s, so a test can see which of them a
// value came from.
struct ToolsFromMain : Tools {
    std::int64_t line = 0;
    void SetUp() override {
        Tools::SetUp();
        line = add_line("Rodinal", "HP5", "1+25", 20, 540);
        DeveloperCoefficients k;
        // Differs from the default of 7, which shows that the percentage was taken from this
        // developer.
        k.temp_coeff_pct = 8.25;
        ASSERT_TRUE(save_coefficients(db, "Rodinal", k));
        load({"HP5",
              {test::step("Révélateur", 390, KindDeveloper), test::step("Fixateur", 300)},
              10,
              ProcKind::Development,
              0,
              line});
        // The run has to be stored for the test that reads run_steps back after an apply.
        timer.flags.persistence_enabled = true;
    }
    // "Appliquer...", wired to the running timer and the main display as
    // the window wires it.
    bool apply(const CorrectionTab& c) {
        // The correction reaches the timer through two callbacks: the first changes the step and
        // reports whether it could, the second shows the status text. The tab itself needs no
        // knowledge of the session.
        return correction_apply(
            timer, c,
            [this](int index, int seconds, double temperature) {
                return apply_session_correction(sv, timer, index, seconds, temperature);
            },
            [this](const std::string& text) { show_status(sv, timer, text); });
    }
};

TEST_F(ToolsFromMain, FilledFromTheSelectedStep) {
    ToolsState st = open(true);
    CorrectionTab& c = st.correction;
    EXPECT_TRUE(c.may_apply);
    // 06:30 is the time of the step, not the 09:00 of the line, while the reference temperature
    // comes from the line.
    EXPECT_EQ(c.start, "06:30");
    EXPECT_EQ(c.step_label, "Étape : Révélateur");
    EXPECT_EQ(c.developer, "Rodinal");
    EXPECT_EQ(c.ref_temp, "20");
    EXPECT_EQ(c.real_temp, "20");
    EXPECT_EQ(c.pct, "8.25");
    // The real temperature starts equal to the reference, so the factor is 1 and the time is
    // unchanged until the user edits something.
    EXPECT_EQ(c.result_sec, 390);
    EXPECT_TRUE(c.apply_enabled);

    timer.selected = 1; // not a developer step: no developer, no temperatures
    // The tab is filled on opening, so a new selection shows only in a newly opened state.
    st = open(true);
    EXPECT_EQ(st.correction.start, "05:00");
    EXPECT_EQ(st.correction.step_label, "Étape : Fixateur");
    EXPECT_EQ(st.correction.developer, "");
    EXPECT_EQ(st.correction.ref_temp, "");
    EXPECT_EQ(st.correction.pct, "7");
}

TEST_F(ToolsFromMain, OtherParentsCannotApply) {
    ToolsState st = open(false);
    EXPECT_FALSE(st.correction.may_apply);
    EXPECT_EQ(st.correction.start, "");
    EXPECT_EQ(st.correction.step_label, "(saisissez le temps à corriger)");
    st.correction.start = "6:00";
    correction_tab_update(db, st.correction);
    EXPECT_FALSE(st.correction.apply_enabled);
    // The refusal does not depend on the button being off: the call itself gives false and the
    // step keeps its 390 s.
    EXPECT_FALSE(apply(st.correction));
    EXPECT_EQ(at(0).DurationSec, 390);

    // The main window without a scenario.
    timer.scenario_id = 0;
    timer.steps.clear();
    EXPECT_FALSE(open(true).correction.may_apply);
}

TEST_F(ToolsFromMain, ApplyCorrectsTheStepForThisSession) {
    ToolsState st = open(true);
    CorrectionTab& c = st.correction;
    c.real_temp = "22";
    correction_tab_update(db, c);
    ASSERT_EQ(c.result_sec, 328); // 390 x 0.9175^2
    ASSERT_TRUE(apply(c));
    EXPECT_EQ(at(0).DurationSec, 328);
    // The step has not started, so its remaining time follows the new duration. The nominal time
    // stays at 390 as the origin to return to.
    EXPECT_EQ(at(0).RemainingSec, 328);
    EXPECT_EQ(at(0).NominalSec, 390);
    EXPECT_TRUE(at(0).SessionCorrected);
    EXPECT_DOUBLE_EQ(at(0).CorrectedTempC, 22);
    EXPECT_EQ(timer.status.text, "Étape corrigée pour cette session : 05:28 (origine 06:30)");
    // The stored run numbers its steps from 0 and the scenario from 1, so this query and the next
    // one read the same step.
    EXPECT_EQ(count("SELECT duration_sec FROM run_steps WHERE position = 0"), 328);
    // The scenario itself keeps its time.
    EXPECT_EQ(count("SELECT duration_sec FROM steps WHERE position = 1"), 390);

    // Back to the nominal time: no longer a correction.
    st = open(true);
    // The reopened tab starts from the corrected time, so a second correction would build on the
    // first.
    EXPECT_EQ(st.correction.start, "05:28");
    st.correction.start = "6:30";
    // An empty real temperature turns the temperature correction off, so the result is exactly
    // 6:30. That equals the nominal time, which clears the corrected mark and the remembered
    // temperature.
    st.correction.real_temp = "";
    correction_tab_update(db, st.correction);
    ASSERT_TRUE(apply(st.correction));
    EXPECT_FALSE(at(0).SessionCorrected);
    EXPECT_DOUBLE_EQ(at(0).CorrectedTempC, 0);
    EXPECT_EQ(timer.status.text, "Étape corrigée pour cette session : 06:30 (origine 06:30)");
}

TEST_F(ToolsFromMain, ApplyIsRefusedWhileAStepRuns) {
    ToolsState st = open(true);
    // Started after the tab was opened, so the tab was filled while applying was still possible.
    // The refusal therefore has to look at the timer at the moment of the call.
    start_selected(sv, timer);
    ASSERT_TRUE(timer.counting_down());
    st.correction.start = "7:00";
    correction_tab_update(db, st.correction);
    EXPECT_FALSE(apply(st.correction));
    EXPECT_EQ(at(0).DurationSec, 390);
    EXPECT_FALSE(at(0).SessionCorrected);
}

} // namespace
} // namespace tempiro
