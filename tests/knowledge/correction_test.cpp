/*
 * Checks how a published development time becomes the time for the real bath, and which French
 * warnings go with it. The building blocks come first: dilution ratio, single factors and the
 * exponent drawn from other published lines. compute_correction then multiplies the factors into
 * the base time and joins the warnings in a fixed order, with fill_from_base_line preparing its
 * input from the table. The last tests cover the labels of derived lines, the warning on hour-long
 * steps, and the stock notice, which reads the database and keeps its text in a cache.
 */
#include "knowledge/correction.h"

#include <cmath>
#include <gtest/gtest.h>

#include "domain/records.h"
#include "knowledge/dev_time_store.h"
#include "storage/bottles.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

using enum AgitationMode;

// These texts are compared whole. Each ends with a newline because warnings are joined without a
// separator: an expected result is simply these constants added in order.
const char* const kUnrecognised = "Dilution non reconnue (formats : Stock, 1+1, 1+25, 1:50) : "
                                  "aucune correction de dilution appliquée.\n";
// Comes first whenever auto_corr is false, even if no other condition calls for a correction.
const char* const kAutoOff = "Corrections automatiques désactivées pour ce révélateur : seuls le "
                             "temps publié pour la dilution et le facteur manuel agissent.\n";
// A time of 200 s brings it, one of 384 s does not.
const char* const kShort =
    "Temps inférieur à 5 min : risque de développement irrégulier (recommandation Ilford).\n";
// Both bounds count as inside: 18 and 24 °C stay silent, 17 and 24.5 °C don't. With automatic
// corrections off it isn't given, even at 10 °C.
const char* const kOutOfRange = "Température hors de 18-24 °C : correction moins fiable "
                                "(l'abaque Ilford s'arrête à 18 °C).\n";
// Added after kOutOfRange, not put in its place: 15 °C gets both, 17 °C only the first.
const char* const kCold = "Sous environ 16 °C, l'hydroquinone perd fortement en activité (retours "
                          "de praticiens) : le temps réel peut être plus long que calculé.\n";
const char* const kRotary = "Agitation rotative : réduction indicative. Ilford : jusqu'à 15 % sans "
                            "prérinçage ; Jobo : environ 15 %, de -25 % à +10 % selon le film et "
                            "le révélateur. À valider par un essai.\n";
// Replaces kRotary when a prewash goes with rotary agitation; the two never appear together in the
// expected results. A prewash without rotary gives no warning.
const char* const kRotaryPrewash =
    "Prémouillage de 5 min en rotatif : Jobo conseille de garder le temps manuel, mais Ilford "
    "déconseille le prérinçage (risque d'irrégularité). Deux méthodes : gardez celle que vous avez "
    "validée par un essai.\n";
// Depends on agitation_choice, not on the rotary flag, and comes with an unchanged time.
const char* const kSpaced = "Agitation espacée : le développement est un peu moins actif qu'en "
                            "agitation manuelle classique. Le temps n'est PAS modifié : à valider "
                            "par un essai (ou utilisez le facteur manuel).\n";
// One text for both the semi-stand and the stand choice.
const char* const kStand = "Semi-stand / stand : les temps publiés sont nettement plus longs "
                           "(dilutions fortes) et ne se déduisent pas par un simple facteur. Le "
                           "temps n'est PAS modifié : saisissez le temps publié pour cette méthode "
                           "(facteur manuel ou ligne dédiée).\n";
// Same text for positive and negative stops; absent at zero.
const char* const kPushPull = "Poussée / retrait : facteur générique. Selon la pellicule, l'écart "
                              "réel varie beaucoup : les temps publiés pour votre pellicule font "
                              "foi.\n";

// The exponent is passed as text because the warning prints it with two decimals: 0.5 must read
// "0.50".
std::string generic_exponent(const char* e) {
    return std::string("Dilution estimée avec un exposant générique (") + e +
           ") : le temps réel dépend du révélateur. Ajoutez le temps publié pour cette dilution si "
           "vous le connaissez.\n";
}

// Developer, film, speed and temperature stay fixed, so lines differ only by dilution and time,
// the two things the table functions compare here.
DevTimeLine line(const char* dilution, std::int64_t seconds) {
    return DevTimeLine{0, "Dev", "Film", dilution, "400", 20.0, seconds};
}

// The ratio is total volume over the first part: "2+3" gives (2 + 3) / 2 = 2.5, and "1+0" gives 1.
// Zero means not recognised, which is also the answer when the first part is 0, as it could not be
// divided by. A third part is ignored ("1+1+1" is 2), a leading "Stock" wins over numbers after
// it, and single letters from a to h have fixed ratios.
TEST(DilutionRatio, Grammar) {
    const std::pair<const char*, double> cases[] = {
        {"1:50", 51},
        {"1+50", 51},
        {"1/50", 51},
        {"1+1", 2},
        {"1+25", 26},
        {"2+3", 2.5},
        {"1+0", 1},
        {"1 + 3", 4},
        {"1,5+1,5", 2},
        {"1+1+1", 2},
        {"Stock", 1},
        {"  stock  ", 1},
        {"Pur", 1},
        {"neat", 1},
        {"Stock 1+1", 1},
        {"B", 32},
        {"a", 16},
        {"h", 64},
        {"Dilution B", 32},
        {"dil. h", 64},
        {"Dil.h", 64},
        {"dil e", 48},
        {"DILUTION  G", 120},
        {"i", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"1", 0},
        {"1-3", 0},
        {"0+1", 0},
        {"+5", 0},
        {"1+", 0},
        {"Xtol 1+1", 2},
        {"dilution 1+3", 4},
        {".+.", 0},
        {"1:50 (rotatif)", 51},
    };
    for (const auto& [text, ratio] : cases)
        EXPECT_DOUBLE_EQ(parse_dilution_ratio(text), ratio) << '"' << text << '"';
}

// The factor is (1 - percent / 100) raised to the real minus the reference temperature. At 7 %,
// four degrees warmer gives 0.93^4 = 0.748, and two degrees colder gives 0.93^-2 = 1.156.
TEST(CorrectionFactors, Temperature) {
    EXPECT_NEAR(temperature_factor(20, 24, 7), std::pow(0.93, 4), 1e-12);
    EXPECT_NEAR(temperature_factor(20, 24, 7), 0.748, 0.0005);
    EXPECT_NEAR(temperature_factor(20, 18, 7), 1.156, 0.0005);
    EXPECT_DOUBLE_EQ(temperature_factor(20, 20, 7), 1.0);
    // From 95 % on the base is held at 0.05.
    EXPECT_NEAR(temperature_factor(20, 21, 100), 0.05, 1e-12);
    // Unclamped, 250 % would make the base -1.5, and a negative base has no real power for a
    // fractional temperature difference.
    EXPECT_NEAR(temperature_factor(20, 21, 250), 0.05, 1e-12);
    // A negative percentage lengthens the time when warmer.
    EXPECT_NEAR(temperature_factor(20, 21, -10), 1.1, 1e-12);
}

// The rotary reduction applies only without a prewash; the prewash cancels it and has no effect
// alone.
TEST(CorrectionFactors, AgitationAndPushPull) {
    EXPECT_DOUBLE_EQ(agitation_factor(true, false, 0.85), 0.85);
    EXPECT_DOUBLE_EQ(agitation_factor(true, true, 0.85), 1.0);
    EXPECT_DOUBLE_EQ(agitation_factor(false, false, 0.85), 1.0);
    EXPECT_DOUBLE_EQ(agitation_factor(false, true, 0.85), 1.0);

    // Stops act as an exponent on the factor of their own direction: 1.23 x 1.23 = 1.5129 for two
    // up, 0.8 x 0.8 = 0.64 for two down. The count is taken without its sign for a pull, since
    // 0.8^-2 would lengthen the time.
    EXPECT_NEAR(push_pull_factor(2, 1.23, 0.8), 1.5129, 1e-12);
    EXPECT_NEAR(push_pull_factor(-2, 1.23, 0.8), 0.64, 1e-12);
    EXPECT_NEAR(push_pull_factor(1, 1.23, 0.8), 1.23, 1e-12);
    EXPECT_NEAR(push_pull_factor(-1, 1.23, 0.8), 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(push_pull_factor(0, 1.23, 0.8), 1.0);
}

// Surrounding spaces and letter case don't matter, so " 1+9" and "1+9 " are the same dilution and
// the later 950 replaces 900. Zero stands for no published time.
TEST(CorrectionTable, PublishedTimeAtUsesTheLastMatchingLine) {
    const std::vector<DevTimeLine> others = {line("1+3", 800), line(" 1+9", 900), line("1+9 ", 950),
                                             line("STOCK", 300)};
    EXPECT_EQ(published_time_at("1+3", others), 800);
    EXPECT_EQ(published_time_at("1+9", others), 950);
    EXPECT_EQ(published_time_at(" stock ", others), 300);
    EXPECT_EQ(published_time_at("1+4", others), 0);
    EXPECT_EQ(published_time_at("1+3", {}), 0);
}

TEST(CorrectionTable, ExponentFromTwoLines) {
    EXPECT_NEAR(exponent_from_two_lines(2, 4, 600, 840), std::log(1.4) / std::log(2.0), 1e-12);
    EXPECT_NEAR(exponent_from_two_lines(2, 4, 600, 840), 0.485, 0.0005);
    EXPECT_EQ(exponent_from_two_lines(2, 4, 0, 840), -1);
    EXPECT_EQ(exponent_from_two_lines(2, 4, 600, 0), -1);
    EXPECT_EQ(exponent_from_two_lines(0, 4, 600, 840), -1);
    EXPECT_EQ(exponent_from_two_lines(2, -4, 600, 840), -1);
    EXPECT_EQ(exponent_from_two_lines(2, 2.00005, 600, 840), -1);
    // Falling time with rising dilution: a negative exponent, returned as is.
    EXPECT_LT(exponent_from_two_lines(2, 4, 600, 500), 0);
}

// The first argument is the real dilution's ratio, so 3 stands for 1+2. The exponent is computed
// between the base line and the chosen other line, then meant for use at that real ratio.
TEST(CorrectionTable, TableExponentPicksTheClosestUsableLine) {
    const DevTimeLine base = line("1+1", 600);
    // 1+3 is the closest to 1+2 on a log scale; 1+9 is farther.
    std::vector<DevTimeLine> others = {line("1+3", 840), line("1+9", 1500)};
    // On the log scale ratio 4 is about 0.29 away from 3, ratio 10 about 1.20, so the 840 s line
    // is taken.
    EXPECT_NEAR(table_dilution_exponent(3, base, others), std::log(1.4) / std::log(2.0), 1e-12);

    // Derived lines (with a parenthesis) and lines at the base ratio are skipped.
    others = {line("1+3 (rotatif)", 5000), line("2+2", 9000), line("1+9", 1500)};
    // Only 1+9 is left: 1500 / 600 = 2.5 over 10 / 2 = 5 gives about 0.57. "2+2" has ratio 2 like
    // the base, and a log of 1 would put a zero under the division.
    EXPECT_NEAR(table_dilution_exponent(3, base, others), std::log(2.5) / std::log(5.0), 1e-12);

    // A closer line with a falling time is not used; the farther one is.
    others = {line("1+3", 500), line("1+9", 1500)};
    EXPECT_NEAR(table_dilution_exponent(3, base, others), std::log(2.5) / std::log(5.0), 1e-12);

    // Equal distance on the log scale (ratios 2 and 8 around a real 4):
    // the first line in order wins.
    const DevTimeLine stock = line("Stock", 300);
    // The times are chosen so that the two candidates give different exponents, about 0.42 for 1+1
    // and 0.53 for 1+7; the result therefore shows which line was used.
    others = {line("1+1", 400), line("1+7", 900)};
    EXPECT_NEAR(table_dilution_exponent(4, stock, others), std::log(400.0 / 300) / std::log(2.0),
                1e-12);

    // Capped at 1.5.
    others = {line("1+3", 6000)};
    // Uncapped, ten times the time for twice the ratio would give an exponent of about 3.32.
    EXPECT_DOUBLE_EQ(table_dilution_exponent(3, base, others), 1.5);

    // Nothing usable, or unknown ratios.
    EXPECT_EQ(table_dilution_exponent(3, base, {}), -1);
    // The list still holds the usable 1+3 line from the cap check, so the -1 comes from the
    // unknown ratio alone: first the real one, then the base line's.
    EXPECT_EQ(table_dilution_exponent(0, base, others), -1);
    EXPECT_EQ(table_dilution_exponent(3, line("", 600), others), -1);
    // With nothing but a falling line the answer is -1, not the negative exponent that line would
    // give.
    others = {line("1+3", 500)};
    EXPECT_EQ(table_dilution_exponent(3, base, others), -1);
}

// Real conditions equal to the published ones. Tests start from this and change what they are
// about, so a factor or warning that turns up comes from that change.
CorrectionInput base_input() {
    CorrectionInput in;
    in.base_time_sec = 600;
    in.ref_temp_c = 20;
    in.real_temp_c = 20;
    in.ref_dilution = "1+1";
    in.real_dilution = "1+1";
    return in;
}

// The neutral case the other tests lean on: factors of 1 and no text at all.
TEST(ComputeCorrection, PlainPublishedConditionsChangeNothing) {
    CorrectionResult r = compute_correction(base_input());
    EXPECT_EQ(r.time_sec, 600);
    EXPECT_DOUBLE_EQ(r.temperature_factor, 1);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1);
    EXPECT_DOUBLE_EQ(r.agitation_factor, 1);
    EXPECT_DOUBLE_EQ(r.push_pull_factor, 1);
    EXPECT_DOUBLE_EQ(r.manual_factor, 1);
    EXPECT_EQ(r.warnings, "");
}

// Uses the default 7 % coefficient: 600 x 0.748 rounds to 449 s. 24 °C is still within the range
// and less than 5 °C from the published 20 °C, so nothing is warned.
TEST(ComputeCorrection, WarmerBath) {
    CorrectionInput in = base_input();
    in.real_temp_c = 24;
    CorrectionResult r = compute_correction(in);
    EXPECT_NEAR(r.temperature_factor, 0.748, 0.0005);
    EXPECT_EQ(r.time_sec, std::llround(600 * std::pow(0.93, 4)));
    EXPECT_EQ(r.warnings, "");
}

// A difference in spelling must not pass for a change of dilution, which would bring in a factor
// or a warning for the same bath.
TEST(ComputeCorrection, SameDilutionInOtherCaseOrSpaces) {
    CorrectionInput in = base_input();
    in.ref_dilution = "Stock";
    in.real_dilution = "  stock ";
    CorrectionResult r = compute_correction(in);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1.0);
    EXPECT_EQ(r.warnings, "");
    // Accented capitals count as the same text too.
    in.ref_dilution = "Dilué 1+1";
    in.real_dilution = "DILUÉ 1+1";
    r = compute_correction(in);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1.0);
    EXPECT_EQ(r.warnings, "");
}

// The factor is the published time over the base time, 900 / 600 = 1.5. It is a published value
// and not an estimate, so switching the automatic corrections off doesn't drop it, and no generic
// exponent is mentioned.
TEST(ComputeCorrection, PublishedLineAtTheRealDilutionWinsEvenWithAutoOff) {
    CorrectionInput in = base_input();
    in.real_dilution = "1+3";
    in.published_real_sec = 900;
    in.coefficients.auto_corr = false;
    CorrectionResult r = compute_correction(in);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1.5);
    EXPECT_EQ(r.time_sec, 900);
    EXPECT_EQ(r.warnings, kAutoOff);
}

TEST(ComputeCorrection, TableExponentFromOtherLines) {
    const DevTimeLine base = line("1+1", 600);
    const std::vector<DevTimeLine> others = {line("1+3", 840)};
    CorrectionInput in;
    // Set before fill_from_base_line, which looks among the other lines for this dilution and
    // computes the exponent for its ratio.
    in.real_dilution = "1+2";
    in.real_temp_c = 20;
    // Copies time and dilution from the base line. With no line at 1+2 the published time stays 0,
    // and the exponent from 1+1 and 1+3 takes over.
    fill_from_base_line(in, base, others);
    EXPECT_EQ(in.base_time_sec, 600);
    EXPECT_EQ(in.ref_dilution, "1+1");
    EXPECT_EQ(in.published_real_sec, 0);
    EXPECT_NEAR(in.table_exponent, 0.485, 0.0005);
    CorrectionResult r = compute_correction(in);
    // The ratio goes from 2 to 3, so the factor is 1.5^0.485, about 1.2175, and 600 s becomes 731
    // s. An exponent drawn from published lines needs no generic warning.
    EXPECT_NEAR(r.dilution_factor, std::pow(1.5, std::log(1.4) / std::log(2.0)), 1e-12);
    EXPECT_EQ(r.time_sec, std::llround(600 * r.dilution_factor));
    EXPECT_EQ(r.warnings, "");
}

// The one other line has a falling time, so the table yields -1 and the developer's own
// dilution_exponent is used: 1.5^0.76, about 1.36. The warning tells the user that this is an
// estimate.
TEST(ComputeCorrection, NegativeTableExponentFallsBackToTheGenericOne) {
    const DevTimeLine base = line("1+1", 600);
    const std::vector<DevTimeLine> others = {line("1+3", 500)};
    CorrectionInput in;
    in.real_dilution = "1+2";
    fill_from_base_line(in, base, others);
    EXPECT_EQ(in.table_exponent, -1);
    CorrectionResult r = compute_correction(in);
    EXPECT_NEAR(r.dilution_factor, std::pow(1.5, 0.76), 1e-12);
    EXPECT_EQ(r.warnings, generic_exponent("0.76"));

    // The warning quotes the coefficient in use, not a fixed 0.76.
    in.coefficients.dilution_exponent = 0.5;
    EXPECT_EQ(compute_correction(in).warnings, generic_exponent("0.50"));
}

// An empty reference dilution has ratio 0, which leaves nothing to scale from: the factor stays 1
// and the user is told that no dilution correction was applied.
TEST(ComputeCorrection, UnrecognisedDilution) {
    CorrectionInput in = base_input();
    in.ref_dilution = "";
    in.real_dilution = "1+1";
    CorrectionResult r = compute_correction(in);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1);
    EXPECT_EQ(r.warnings, kUnrecognised);

    in.coefficients.auto_corr = false; // then no dilution warning, only auto-off
    EXPECT_EQ(compute_correction(in).warnings, kAutoOff);
}

TEST(ComputeCorrection, PushAndPull) {
    CorrectionInput in = base_input();
    in.stops = 2;
    CorrectionResult r = compute_correction(in);
    EXPECT_NEAR(r.push_pull_factor, 1.5129, 1e-12);
    EXPECT_EQ(r.time_sec, 908); // 907.74
    EXPECT_EQ(r.warnings, kPushPull);
    in.stops = -2;
    r = compute_correction(in);
    EXPECT_NEAR(r.push_pull_factor, 0.64, 1e-12);
    // 600 x 0.64; still above five minutes, so the push and pull text stands alone.
    EXPECT_EQ(r.time_sec, 384);
    EXPECT_EQ(r.warnings, kPushPull);
}

// A factor of zero or less counts as 1, and the result reports that 1 rather than the value given.
// Multiplying by it would bring the time down to the one-second floor.
TEST(ComputeCorrection, ManualFactorAndItsGuard) {
    CorrectionInput in = base_input();
    in.manual_factor = 1.1;
    EXPECT_EQ(compute_correction(in).time_sec, 660);
    for (double bad : {0.0, -2.0}) {
        in.manual_factor = bad;
        CorrectionResult r = compute_correction(in);
        EXPECT_DOUBLE_EQ(r.manual_factor, 1.0);
        EXPECT_EQ(r.time_sec, 600);
    }
}

// 1 s x 0.1 rounds to 0 and is raised to 1, and so is a base time of 0: the result is a usable
// duration even from empty input.
TEST(ComputeCorrection, RoundsToAtLeastOneSecond) {
    CorrectionInput in = base_input();
    in.base_time_sec = 1;
    in.manual_factor = 0.1;
    CorrectionResult r = compute_correction(in);
    EXPECT_EQ(r.time_sec, 1);
    EXPECT_EQ(r.warnings, kShort);

    in.base_time_sec = 0;
    in.manual_factor = 1;
    EXPECT_EQ(compute_correction(in).time_sec, 1);

    // Halves round away from zero: 299 x 1.5 = 448.5.
    in.base_time_sec = 299;
    // Rounding halves to the even number would give 448 here.
    in.manual_factor = 1.5;
    EXPECT_EQ(compute_correction(in).time_sec, 449);
}

// Rotary, stops, temperature and dilution are set together to show that none of them acts. The 1+9
// bath has no published time in the input, so its dilution factor stays 1 too.
TEST(ComputeCorrection, AutoOffLeavesOnlyPublishedDilutionAndManualFactor) {
    CorrectionInput in = base_input();
    in.base_time_sec = 200;
    in.coefficients.auto_corr = false;
    in.rotary = true;
    in.stops = 1;
    in.real_temp_c = 30;
    in.real_dilution = "1+9";
    CorrectionResult r = compute_correction(in);
    EXPECT_DOUBLE_EQ(r.temperature_factor, 1);
    EXPECT_DOUBLE_EQ(r.dilution_factor, 1);
    EXPECT_DOUBLE_EQ(r.agitation_factor, 1);
    EXPECT_DOUBLE_EQ(r.push_pull_factor, 1);
    EXPECT_EQ(r.time_sec, 200);
    // A bath 10 °C from the published one is named even when nothing corrects it.
    const std::string far = "Bain à 30 °C pour un temps publié à 20 °C : au-delà de 5 °C d'écart "
                            "la correction n'est pas fiable. Cherchez un temps publié à cette "
                            "température.\n";
    EXPECT_EQ(r.warnings, std::string(kAutoOff) + far + kShort);

    // The same bath at 600 s: only the five-minute warning goes away.
    in.base_time_sec = 600;
    EXPECT_EQ(compute_correction(in).warnings, std::string(kAutoOff) + far);
    // Exactly 5 °C of difference is still accepted; the warning starts beyond it.
    in.real_temp_c = 25;
    EXPECT_EQ(compute_correction(in).warnings, kAutoOff);
}

// The warning follows the published line's temperature, not 20 °C: a bath
// of 38 °C for a line published at 38 °C is no guess, 24 °C for 18 °C is.
TEST(ComputeCorrection, WarnsWhenTheBathIsFarFromThePublishedOne) {
    // Only the fixed middle of the sentence is searched, because its start names the two
    // temperatures and other warnings may surround it, as for a 38 °C bath.
    const char* const kFar = "au-delà de 5 °C d'écart la correction n'est pas fiable";
    struct Case {
        double ref, real;
        bool warned;
    } cases[] = {{20, 25, false}, {20, 25.5, true}, {20, 14.5, true}, {38, 38, false},
                 {18, 24, true},  {24, 18, true},   {20, 68, true}};
    // The difference counts in both directions and strictly: 5 °C passes, while 5.5 °C above or
    // below is warned.
    for (const auto& c : cases) {
        CorrectionInput in = base_input();
        in.ref_temp_c = c.ref;
        in.real_temp_c = c.real;
        EXPECT_EQ(compute_correction(in).warnings.find(kFar) != std::string::npos, c.warned)
            << c.ref << " -> " << c.real;
    }
}

// The rotary flag and agitation_choice are separate inputs, so a case sets both where they should
// agree. The last case fixes the order: temperature, cold, rotary, then push and pull.
TEST(ComputeCorrection, WarningsInTheirOrder) {
    struct Case {
        const char* name;
        double temp;
        bool rotary;
        bool prewash;
        std::int64_t stops;
        std::int64_t choice;
        std::string expected;
    };
    const Case cases[] = {
        {"cold", 15, false, false, 0, AgitManual, std::string(kOutOfRange) + kCold},
        {"cool", 17, false, false, 0, AgitManual, kOutOfRange},
        {"edge 18", 18, false, false, 0, AgitManual, ""},
        {"edge 24", 24, false, false, 0, AgitManual, ""},
        {"warm", 24.5, false, false, 0, AgitManual, kOutOfRange},
        {"rotary", 20, true, false, 0, AgitRotary, kRotary},
        {"rotary prewash", 20, true, true, 0, AgitRotary, kRotaryPrewash},
        {"prewash alone", 20, false, true, 0, AgitManual, ""},
        {"spaced", 20, false, false, 0, AgitSpaced, kSpaced},
        {"semi-stand", 20, false, false, 0, AgitSemiStand, kStand},
        {"stand", 20, false, false, 0, AgitStand, kStand},
        {"all", 15, true, false, 1, AgitRotary,
         std::string(kOutOfRange) + kCold + kRotary + kPushPull},
    };
    for (const auto& c : cases) {
        CorrectionInput in = base_input();
        in.base_time_sec = 3000; // long enough: no 5-minute warning
        // The coldest case, 15 °C, lies exactly 5 °C from the published 20 °C, so the distant-bath
        // warning stays out of these results.
        in.real_temp_c = c.temp;
        in.rotary = c.rotary;
        in.prewash = c.prewash;
        in.stops = c.stops;
        in.agitation_choice = c.choice;
        EXPECT_EQ(compute_correction(in).warnings, c.expected) << c.name;
    }
}

// These choices only warn. The rotary flag is what shortens the time, 600 x 0.85 = 510 s, and a
// prewash brings it back to 600 s.
TEST(ComputeCorrection, SpacedAndStandNeverChangeTheTime) {
    for (std::int64_t choice : {AgitSpaced, AgitSemiStand, AgitStand}) {
        CorrectionInput in = base_input();
        in.agitation_choice = choice;
        EXPECT_EQ(compute_correction(in).time_sec, 600) << choice;
    }
    CorrectionInput in = base_input();
    in.rotary = true;
    EXPECT_EQ(compute_correction(in).time_sec, 510);
    in.prewash = true;
    EXPECT_EQ(compute_correction(in).time_sec, 600);
}

// With corrections off, the warnings about the bath's distance, the short time and the stand
// choice remain. Those on range, cold, rotary and push or pull are absent, although the input
// would otherwise bring them.
TEST(ComputeCorrection, WarningsKeptWithAutoOff) {
    CorrectionInput in = base_input();
    in.coefficients.auto_corr = false;
    in.base_time_sec = 100;
    in.agitation_choice = AgitStand;
    in.real_temp_c = 10;
    in.rotary = true;
    in.stops = -1;
    EXPECT_EQ(compute_correction(in).warnings,
              std::string(kAutoOff) +
                  "Bain à 10 °C pour un temps publié à 20 °C : au-delà de 5 °C d'écart la "
                  "correction n'est pas fiable. Cherchez un temps publié à cette température.\n" +
                  kShort + kStand);
}

TEST(DerivedLabels, Dilution) {
    struct Case {
        const char* dilution;
        bool rotary, prewash;
        double manual;
        const char* expected;
    };
    const Case cases[] = {
        {"1+25", true, true, 1.1, "1+25 (rotatif, prémouillage, x1.10)"},
        {"1+25", false, false, 0.9, "1+25 (x0.90)"},
        {"1+25", true, false, 1.0, "1+25 (rotatif)"},
        {"1+25", false, true, 1.0, "1+25"},
        {"1+25", false, false, 1.0004, "1+25"},
        {"1+25", false, false, 1.0006, "1+25 (x1.00)"},
        {"", true, false, 1.0, "(rotatif)"},
        {"", false, false, 1.0, ""},
        {"Stock", false, true, 1.25, "Stock (x1.25)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(derived_dilution_label(c.dilution, c.rotary, c.prewash, c.manual), c.expected)
            << c.dilution << " " << c.manual;
}

// The first number in the text is multiplied by two to the power of the stops, and the rest is
// kept: "100/21" at +3 becomes "800/21". Without a number only the suffix is added, and zero stops
// leave the text as it was.
TEST(DerivedLabels, Iso) {
    const std::tuple<const char*, std::int64_t, const char*> cases[] = {
        {"400", 0, "400"},
        {"400", 1, "800 (push +1)"},
        {"400", -1, "200 (pull -1)"},
        {"ISO 125", 2, "ISO 500 (push +2)"},
        {"", 1, "(push +1)"},
        {"EI", -2, "EI (pull -2)"},
        {"125", -1, "63 (pull -1)"}, // 62.5 rounds away from zero
        {"100/21", 3, "800/21 (push +3)"},
        {"EI 400 Delta", 1, "EI 800 Delta (push +1)"},
    };
    for (const auto& [iso, stops, expected] : cases)
        EXPECT_EQ(derived_iso_label(iso, stops), expected) << iso << " " << stops;
}

// The warning needs three things in the same step: the developer kind, at least 3600 s, and
// regular or continuous agitation.
TEST(StandTimeWarning, OneHourWithRegularAgitation) {
    // Contains the duration 01:00:00, so it can be compared whole only for steps of exactly 3600
    // s; the longer step at the end is checked by a search.
    const std::string expected =
        "Le temps du révélateur est de 01:00:00 (1 h) alors que l'agitation prévue est régulière "
        "ou continue.\nCe temps correspond probablement à un développement STAND (agitation au "
        "début seulement) :\nvérifiez l'agitation de l'étape (préset « Stand » ou « Semi-stand »).";
    auto step = [](int kind, int seconds, AgitationPlan plan) {
        return StepDef{"Révélateur", seconds, kind, plan};
    };
    const AgitationPlan regular{Scheduled, 60, 60, 10, 0};
    const AgitationPlan continuous{Continuous, 0, 0, 0, 0};
    // Both are Scheduled like the regular plan, so the kind of plan alone can't decide: the
    // warning has to look at the plan's figures.
    const AgitationPlan stand{Scheduled, 30, 0, 0, 0};
    const AgitationPlan semi{Scheduled, 60, 0, 0, 10};
    const AgitationPlan none{None, 0, 0, 0, 0};
    struct Case {
        std::vector<StepDef> steps;
        bool warns;
    };
    // One second less than an hour is silent, and so is an empty list. The prewash case shows that
    // the search goes on past steps that don't match.
    const Case cases[] = {
        {{step(KindDeveloper, 3600, regular)}, true},
        {{step(KindDeveloper, 3600, continuous)}, true},
        {{step(KindDeveloper, 3599, regular)}, false},
        {{step(KindDeveloper, 3600, stand)}, false},
        {{step(KindDeveloper, 3600, semi)}, false},
        {{step(KindDeveloper, 3600, none)}, false},
        {{step(KindOther, 3600, regular)}, false},
        {{step(KindPrewash, 300, none), step(KindDeveloper, 3600, regular)}, true},
        {{}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stand_time_warning(cases[i].steps), cases[i].warns ? expected : "") << i;

    // The first offending step gives the duration.
    std::vector<StepDef> two = {step(KindDeveloper, 5400, continuous),
                                step(KindDeveloper, 3600, regular)};
    EXPECT_NE(stand_time_warning(two).find("01:30:00 (1 h)"), std::string::npos);
}

// The notice reads the scenario's developer bottle, the coefficients and the
// line from the database.
struct StockNotice : test::DbFixture {
    // The ids link the records: the line gives the published time, the step's bath points to the
    // bottle, and the uses of that bottle give the film count.
    std::int64_t line_id = 0, bottle_id = 0;
    ScenarioRecord scenario;
    StockNoticeCache cache;
    void SetUp() override {
        DbFixture::SetUp();
        // Also creates the "Rodinal" developer row, which the tests then update to set a
        // percentage per film.
        line_id = save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "Stock", "400", 20, 600});
        ASSERT_GT(line_id, 0);
        ASSERT_TRUE(db.execute("INSERT INTO developments (name, dev_time_id) VALUES ('Dev', ?)",
                               {line_id}));
        // Read before the step is inserted, as that next insert would replace the last id.
        const std::int64_t id = db.last_insert_id();
        ASSERT_TRUE(db.execute("INSERT INTO steps (development_id, position, label, "
                               "duration_sec, kind) VALUES (?, 1, 'Révélateur', 600, 2)",
                               {id}));
        Bottle b;
        b.name = "Rodinal stock";
        b.product = "Rodinal";
        b.dilution = "Stock";
        b.volume_ml = 500;
        bottle_id = write_bottle(db, b);
        ASSERT_GT(bottle_id, 0);
        // write_step_baths takes a list of steps, so the stored ones are read back, the bottle is
        // set on the developer step, and the list is written again.
        std::vector<StepDef> steps = read_scenario_steps(db, id);
        steps[0].Bath.bottle_id = bottle_id;
        ASSERT_TRUE(write_step_baths(db, id, steps));
        // Three films before any notice is asked for; the percentages below are multiplied by this
        // count.
        use(3);
        ASSERT_TRUE(read_scenario(db, id, scenario));
        // The count is the bottle's, not the scenario's lifetime one.
        scenario.memo_films = 12;
    }
    // Uses add up in the bottle: 3 from SetUp and 1 more make 4.
    void use(double films) {
        BottleUse u;
        u.bottle_id = bottle_id;
        u.films = films;
        ASSERT_TRUE(add_bottle_use(db, u));
    }
};

// A fresh developer row has stock_film_pct at 0, which means no rule: the count is shown without a
// suggested time, and it isn't flagged as a warning.
TEST_F(StockNotice, WithoutPercentageShowsTheCountOnly) {
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache),
              "Rodinal stock : 3 films déjà traités (pas de règle publiée)");
    EXPECT_FALSE(cache.warning);
}

TEST_F(StockNotice, WithPercentageSuggestsATime) {
    // Set before the first call: once a notice is cached, a direct update like this one would not
    // be seen.
    db.execute("UPDATE developers SET stock_film_pct = 2.5 WHERE name = 'Rodinal'");
    // (3 x 2.5 / 100 + 1) x 600 = 645
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache),
              "Révélateur stock déjà utilisé : 3 film(s). Temps suggéré 10:45 au lieu de 10:00 "
              "(+7,5 %).");
}

TEST_F(StockNotice, EmptyCases) {
    EXPECT_EQ(stock_reuse_notice(db, nullptr, cache), "");
    // A copy, so that the fixture's scenario is still valid for the last check.
    ScenarioRecord s = scenario;
    s.proc_kind = ProcKind::Process;
    EXPECT_EQ(stock_reuse_notice(db, &s, cache), "");
    s = ScenarioRecord{};
    EXPECT_EQ(stock_reuse_notice(db, &s, cache), "");
    // A scenario whose steps use no bottle has nothing to say.
    db.execute("DELETE FROM step_baths");
    // Makes the notice come from the tables as they are now, not from a text kept earlier.
    cache.clear();
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache), "");
}

// The key doesn't include the percentage but does react to the bottle's film count. That is why a
// change of coefficients has to clear the cache, as save_panel does, while a new use needs no
// clearing.
TEST_F(StockNotice, KeptUntilItsKeyChangesOrTheCacheIsCleared) {
    db.execute("UPDATE developers SET stock_film_pct = 10 WHERE name = 'Rodinal'");
    // 3 films x 10 % = 30 %, and 600 s x 1.3 = 780 s, shown as 13:00.
    const std::string first = stock_reuse_notice(db, &scenario, cache);
    EXPECT_EQ(first, "Révélateur stock déjà utilisé : 3 film(s). Temps suggéré 13:00 au lieu de "
                     "10:00 (+30,0 %).");
    // Goes round save_panel, so nothing clears the cache and the text for 10 % is returned again.
    db.execute("UPDATE developers SET stock_film_pct = 20 WHERE name = 'Rodinal'");
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache), first); // same key
    cache.clear();                                              // what saving the coefficients does
    // Recomputed with 20 %: 3 x 20 = 60 %, and 600 s x 1.6 = 960 s, shown as 16:00.
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache),
              "Révélateur stock déjà utilisé : 3 film(s). Temps suggéré 16:00 au lieu de 10:00 "
              "(+60,0 %).");
    use(1); // a count in the bottle recomputes
    // The fourth film gives 80 %, and 600 s x 1.8 = 1080 s, shown as 18:00, without a call to
    // clear.
    EXPECT_EQ(stock_reuse_notice(db, &scenario, cache),
              "Révélateur stock déjà utilisé : 4 film(s). Temps suggéré 18:00 au lieu de 10:00 "
              "(+80,0 %).");
}

} // namespace
} // namespace tempiro
