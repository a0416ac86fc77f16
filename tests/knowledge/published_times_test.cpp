// The correction model on the published lines: a line at the real
// conditions first, interpolation between lines of one key, then the
// developer's coefficients, each with the basis it shows.
#include "knowledge/published_times.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "csv/coefficient_files.h"
#include "csv/import_tally.h"
#include "knowledge/coefficient_fit.h"
#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"
#include "scenarios/correction_dialog.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// The developer comes last here so that it can be left out, while DevTimeLine has it before the
// film.
DevTimeLine line(std::int64_t id, const char* film, const char* dilution, const char* iso,
                 double temp, std::int64_t seconds, const char* developer = "Kodak XTOL") {
    return DevTimeLine{id, developer, film, dilution, iso, temp, seconds};
}

// A basis or warning text is built from several parts, and most tests look for one part without
// fixing the rest.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The generic values that show when nothing better is known: 7 % per °C, ×1.23 per stop of push,
// ×0.80 per stop of pull and a dilution exponent of 0.76.
ModelCoefficients defaults() {
    return ModelCoefficients{};
}

// Goes through the same two steps for each test: published_basis looks for evidence among the
// family's lines, then compute_correction turns it, or the coefficients, into a time and its
// explanation. The base is passed apart from the family because the tests vary which line the user
// chose.
CorrectionResult correct(const DevTimeLine& base, const std::vector<DevTimeLine>& family,
                         const LineSources& sources, BasisConditions c,
                         const ModelCoefficients& k = defaults()) {
    CorrectionInput in;
    // The conditions go in twice, copied here into the input and passed whole to published_basis
    // below. Both must describe the same bath, or the time and its basis would drift apart.
    in.real_temp_c = c.real_temp_c;
    in.real_dilution = c.real_dilution;
    in.stops = c.stops;
    in.rotary = c.rotary;
    in.prewash = c.prewash;
    in.agitation_choice = c.rotary ? AgitRotary : AgitManual;
    in.coefficients = k.values;
    // fill_from_base_line needs somewhere to put the other lines. They are dropped here, since the
    // evidence comes from the family.
    std::vector<DevTimeLine> others;
    fill_from_base_line(in, base, others);
    in.published = published_basis(base, family, sources, c, k);
    return compute_correction(in);
}

// Conditions not named here, such as the prewash, stay at their defaults.
BasisConditions at(double temp, const char* dilution, std::int64_t stops = 0, bool rotary = false) {
    BasisConditions c;
    c.real_temp_c = temp;
    c.real_dilution = dilution;
    c.stops = stops;
    c.rotary = rotary;
    return c;
}

// Every line of one sheet: the lines of a series.
LineSources sheet(const std::vector<DevTimeLine>& lines, const char* source) {
    // Sources are looked up by line id, so the ids within one family have to differ. The false
    // marks each line as a sheet's and not the user's.
    LineSources out;
    for (const auto& l : lines)
        out[l.id] = {source, false};
    return out;
}
// The maker's name at the start matters: the agitation a line assumes is told from its source.
constexpr const char* kTriX = "Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3";

const LineSources kKodak = {
    {1, {"Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3", false}},
    {2, {"Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3", false}},
    {3, {"Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 5", false}},
    {4, {"Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3", false}},
};

TEST(PublishedTimes, APublishedLineAtTheBathIsUsedAsItStands) {
    // The base is the first line in each case, so a result of 285 or 555 can only come from
    // finding another line. EI 1600 is two stops above 400, as 400 × 2 × 2.
    const std::vector<DevTimeLine> family = {line(1, "Tri-X", "stock", "400", 20, 420),
                                             line(2, "Tri-X", "stock", "400", 24, 285),
                                             line(3, "Tri-X", "stock", "1600", 24, 555)};
    struct Case {
        const char* name;
        BasisConditions c;
        std::int64_t seconds;
        const char* source_page;
    };
    const Case cases[] = {
        {"the base line itself", at(20, "stock"), 420, "p. 3"},
        {"another temperature", at(24, "stock"), 285, "p. 3"},
        {"a push table", at(24, "stock", 2), 555, "p. 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorrectionResult r = correct(family[0], family, kKodak, c.c);
        // Correcting the base by the default 7 % per °C would give 420 × 0.93⁴, about 314 s at 24
        // °C, instead of the published 285.
        EXPECT_EQ(r.time_sec, c.seconds);
        EXPECT_TRUE(has(r.basis, std::string("Base : publié : Kodak F-4017, TRI-X 320 and 400 "
                                             "Films, décembre 2016, ") +
                                     c.source_page))
            << r.basis;
        EXPECT_TRUE(has(r.basis, "Agitation de référence : Kodak")) << r.basis;
        // Published push times are not a generic factor.
        EXPECT_FALSE(has(r.warnings, "facteur générique")) << r.warnings;
        // An exact published line lies within the published range, so nothing is reported as
        // outside it.
        EXPECT_EQ(r.outside, "");
    }
}

// Only the makers' lines are evidence: the user's own line, chosen
// directly, keeps its time and says whose it is; it never feeds the
// proposal of another line, and a line of unknown origin is no maker's
// sheet either.
TEST(PublishedTimes, TheUsersLinesFeedNoOtherProposal) {
    // Both dilutions have lines at 20 and 24 °C. When the stock line at 24 °C stops counting, the
    // 1+1 pair can still show what those four degrees do.
    const std::vector<DevTimeLine> family = {
        line(1, "Tri-X", "stock", "400", 20, 420), line(2, "Tri-X", "stock", "400", 24, 285),
        line(3, "Tri-X", "1+1", "400", 20, 600), line(4, "Tri-X", "1+1", "400", 24, 420)};
    LineSources sources = sheet(family, kTriX);
    // Taken while the four lines are still the sheet's, to show that interpolation is at work
    // before one line changes hands.
    const CorrectionResult before = correct(family[2], family, sources, at(22, "1+1"));
    ASSERT_TRUE(has(before.basis, "Température : interpolée entre 20 °C et 24 °C")) << before.basis;

    // Line 2 typed (or changed) by the user, with a time far from the sheet's.
    struct Own {
        LineSource source;
        const char* basis;
    };
    const Own own[] = {
        {{"", true}, "Base : saisi par vous"},
        {{std::string("modifié par vous, d'après : ") + kTriX, true},
         "Base : modifié par vous, d'après : Kodak F-4017"},
    };
    std::vector<DevTimeLine> changed = family;
    // Three minutes against the sheet's 285 s, far enough that any influence on another time would
    // show.
    changed[1].duration_sec = 180;
    std::vector<DevTimeLine> without = family;
    without.erase(without.begin() + 1);
    for (const auto& o : own) {
        SCOPED_TRACE(o.basis);
        // Only this entry changes from round to round; the other three stay the sheet's.
        sources[2] = o.source;
        // Every proposal from the sheet's lines is as if the line were not there.
        for (const BasisConditions& c : {at(22, "1+1"), at(24, "1+1"), at(24, "stock", 0)}) {
            // The base has to have the dilution asked for, so that the comparison is about
            // temperature alone.
            const DevTimeLine& base = c.real_dilution == "stock" ? changed[0] : changed[2];
            // The same base is corrected twice, once with the user's line present and once without
            // it. Equal times show that the line had no part in the proposal.
            EXPECT_EQ(correct(base, changed, sources, c).time_sec,
                      correct(base, without, sheet(without, kTriX), c).time_sec);
        }
        // The user's line chosen directly keeps its own time...
        const CorrectionResult mine = correct(changed[1], changed, sources, at(24, "stock"));
        EXPECT_EQ(mine.time_sec, 180);
        EXPECT_TRUE(has(mine.basis, o.basis)) << mine.basis;
        // ...and moves by the steps of the sheet's lines, never by its own.
        // (stock at 24 °C as the sheet's 1+1 lines show it: 420 x 420 / 600)
        const CorrectionResult warmer = correct(changed[1], changed, sources, at(22, "stock"));
        // Stock at 24 °C is no longer published, so it is derived: 420 s at 20 °C times the 1+1
        // step of 420 / 600 gives 294 s.
        const double stock_24 = 420.0 * 420.0 / 600.0;
        // Half-way between 420 and 294 on the logarithm is about 351 s, which is 1.195 times the
        // value at 24 °C. The user's 180 s moves by that factor to 215 s.
        EXPECT_EQ(warmer.time_sec, std::llround(180 * std::sqrt(420.0 * stock_24) / stock_24));
        EXPECT_TRUE(has(warmer.basis, "avec les écarts des lignes publiées de ce film"))
            << warmer.basis;
        // The first seven characters, "Base : ", are cut off to leave the source's own words,
        // which must not be listed among the lines used as evidence.
        EXPECT_FALSE(has(warmer.basis, "Ligne : " + std::string(o.basis).substr(7)))
            << warmer.basis;
    }
    // Without a single line of a maker's sheet, the coefficients, named as such.
    const CorrectionResult alone =
        correct(family[0], family,
                LineSources{{1, {"", true}}, {2, {"", true}}, {3, {"", true}}, {4, {"", true}}},
                at(24, "stock"));
    // A line at exactly 24 °C is in the family, but it is the user's. The answer is therefore 314
    // s from the default coefficient and not that line's 285 s.
    EXPECT_EQ(alone.time_sec, std::llround(420 * std::pow(0.93, 4)));
    EXPECT_EQ(alone.basis, "Base : saisi par vous, corrigé avec les coefficients du révélateur");
}

TEST(PublishedTimes, InterpolatesBetweenTheNearestLinesOfTheSameKey) {
    // The 18 °C line is there to be passed over: 22 °C must be read between 20 and 24. Taking 18
    // and 24 instead would give about 487 s, not 490.
    const std::vector<DevTimeLine> family = {
        line(1, "Tri-X", "stock", "400", 18, 720), line(2, "Tri-X", "stock", "400", 20, 600),
        line(3, "Tri-X", "stock", "400", 24, 400), line(4, "Tri-X", "stock", "1600", 20, 1200),
        line(5, "Tri-X", "1+1", "400", 20, 900),   line(6, "Tri-X", "1+3", "400", 20, 1500)};
    struct Case {
        const char* name;
        BasisConditions c;
        double seconds;
        const char* note;
    };
    // Times fall by a ratio per degree, not by a fixed number of seconds. At 22 °C that means
    // √(600 × 400), about 490 s, where a straight average would give 500. The same rule gives 849
    // s for EI 800 and 1213 s for 1+2.
    const Case cases[] = {
        // log-linear: the geometric mean half-way.
        {"22 °C between 20 and 24", at(22, "stock"), std::sqrt(600.0 * 400.0),
         "Température : interpolée entre 20 °C et 24 °C"},
        {"21 °C, a quarter of the way", at(21, "stock"), 600.0 * std::pow(400.0 / 600.0, 0.25),
         "Température : interpolée entre 20 °C et 24 °C"},
        // One stop of two between EI 400 and EI 1600.
        {"EI 800 between 400 and 1600", at(20, "stock", 1), std::sqrt(600.0 * 1200.0),
         "Poussée / retrait : interpolé entre EI 400 et EI 1600"},
        // 1+2 (ratio 3) between 1+1 (2) and 1+3 (4), on the logarithm.
        {"1+2 between 1+1 and 1+3", at(20, "1+2"),
         900.0 * std::pow(1500.0 / 900.0, std::log(1.5) / std::log(2.0)),
         "Dilution : interpolée entre 1+1 et 1+3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The base is the 20 °C line, from which each case changes one condition.
        const CorrectionResult r = correct(family[1], family, sheet(family, kTriX), c.c);
        EXPECT_EQ(r.time_sec, std::llround(c.seconds));
        EXPECT_TRUE(has(r.basis, "Base : interpolé entre lignes publiées")) << r.basis;
        EXPECT_TRUE(has(r.basis, c.note)) << r.basis;
        // A time found between two published lines rests on no generic factor, so it must carry no
        // such warning.
        EXPECT_FALSE(has(r.warnings, "générique")) << r.warnings;
    }
}

TEST(PublishedTimes, WithoutANeighbourTheFittedCoefficientThenTheDefault) {
    // One line only: nothing to interpolate or to take a step from.
    const std::vector<DevTimeLine> family = {line(1, "Tri-X", "stock", "400", 20, 600)};
    ModelCoefficients measured;
    measured.values.temp_coeff_pct = 6;
    measured.values.push_factor = 1.3;
    measured.values.dilution_exponent = 0.5;
    // The pull origin is left alone, so a pull would still count as a default. The pull case below
    // uses plain defaults.
    measured.temp_origin = measured.push_origin = measured.dilution_origin =
        CoefficientOrigin::Measured;
    measured.temp_lines = 42;
    measured.push_lines = 30;
    measured.dilution_lines = 12;
    ModelCoefficients user = measured;
    // Same value, other origin: the user's case must give the same time as the fitted one and
    // differ only in the wording.
    user.temp_origin = CoefficientOrigin::User;

    // Each case changes one condition, so a single coefficient decides the time.
    struct Case {
        const char* name;
        ModelCoefficients k;
        BasisConditions c;
        double seconds;
        const char* note;
        const char* warning; // empty: none of the default warnings
    };
    // At 24 °C the fitted 6 % gives 468 s and the default 7 % gives 449 s. One stop of push gives
    // 780 or 738 s. From stock to 1+1 the volume doubles, so the factor is 2 to the power of the
    // exponent: 849 s with 0.50 and 1016 s with 0.76.
    const Case cases[] = {
        {"fitted temperature", measured, at(24, "stock"), 600 * std::pow(0.94, 4),
         "Température : extrapolée depuis 20 °C avec 6 %/°C mesuré sur 42 lignes publiées", ""},
        {"default temperature", defaults(), at(24, "stock"), 600 * std::pow(0.93, 4),
         "Température : extrapolée depuis 20 °C avec 7 %/°C par défaut (non mesuré pour ce "
         "révélateur)",
         "Température hors des lignes publiées, corrigée avec le coefficient par défaut (7 %/°C)"},
        {"the user's temperature", user, at(24, "stock"), 600 * std::pow(0.94, 4),
         "avec 6 %/°C (vos coefficients)", ""},
        {"fitted push", measured, at(20, "stock", 1), 600 * 1.3,
         "Poussée : extrapolée depuis EI 400 avec x1.30 par stop mesuré sur 30 lignes publiées",
         ""},
        {"default push", defaults(), at(20, "stock", 1), 600 * 1.23,
         "Poussée : extrapolée depuis EI 400 avec x1.23 par stop par défaut",
         "Poussée / retrait : facteur générique"},
        {"default pull", defaults(), at(20, "stock", -1), 600 * 0.8,
         "Retrait : extrapolé depuis EI 400 avec x0.80 par stop par défaut",
         "Poussée / retrait : facteur générique"},
        {"fitted dilution", measured, at(20, "1+1"), 600 * std::pow(2.0, 0.5),
         "Dilution : extrapolée depuis stock avec l'exposant 0.50 mesuré sur 12 lignes publiées",
         ""},
        {"default dilution", defaults(), at(20, "1+1"), 600 * std::pow(2.0, 0.76),
         "Dilution : extrapolée depuis stock avec l'exposant 0.76 par défaut",
         "Dilution estimée avec un exposant générique (0.76)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorrectionResult r = correct(family[0], family, kKodak, c.c, c.k);
        EXPECT_EQ(r.time_sec, std::llround(c.seconds));
        EXPECT_TRUE(has(r.basis, "Base : extrapolé depuis la ligne publiée la plus proche"))
            << r.basis;
        EXPECT_TRUE(has(r.basis, c.note)) << r.basis;
        // An empty text means that the warnings must mention neither a generic nor a default
        // value. Fitted and user coefficients are not to be doubted in front of the user.
        if (*c.warning)
            EXPECT_TRUE(has(r.warnings, c.warning)) << r.warnings;
        else
            EXPECT_FALSE(has(r.warnings, "générique") || has(r.warnings, "par défaut"))
                << r.warnings;
    }
}

TEST(PublishedTimes, OtherLinesOfTheFilmShowTheStepBeyondTheRange) {
    // 1+1 is published at 20 and 24 °C, stock only at 20 °C: stock at 24 °C
    // takes the step 1+1 shows rather than a coefficient.
    const std::vector<DevTimeLine> family = {line(1, "Tri-X", "stock", "400", 20, 600),
                                             line(2, "Tri-X", "1+1", "400", 20, 900),
                                             line(3, "Tri-X", "1+1", "400", 24, 630)};
    const CorrectionResult r = correct(family[0], family, kKodak, at(24, "stock"));
    // 1+1 falls from 900 to 630 s between 20 and 24 °C, a factor of 0.70, and 600 × 0.70 is 420.
    // The default coefficient would have given 449.
    EXPECT_EQ(r.time_sec, 420);
    EXPECT_TRUE(has(r.basis, "stock, EI 400, 24 °C : non publié, complété depuis 20 °C comme les "
                             "autres lignes de ce film publiées (x0.70)"))
        << r.basis;
    // The basis also names the published line behind the step, so the user can look it up.
    EXPECT_TRUE(has(r.basis, "Ligne : publié : Kodak F-4017")) << r.basis;

    // The user's own coefficient wins over the step.
    ModelCoefficients user;
    // The origin decides, not the number: marked as the user's, 10 % per °C gives 600 × 0.9⁴,
    // about 394 s, and the step from 1+1 is not used.
    user.values.temp_coeff_pct = 10;
    user.temp_origin = CoefficientOrigin::User;
    const CorrectionResult mine = correct(family[0], family, kKodak, at(24, "stock"), user);
    EXPECT_EQ(mine.time_sec, std::llround(600 * std::pow(0.9, 4)));
    EXPECT_TRUE(has(mine.basis, "avec 10 %/°C (vos coefficients)")) << mine.basis;
}

TEST(PublishedTimes, RotaryFollowsTheAgitationTheLineAssumes) {
    const std::vector<DevTimeLine> family = {line(1, "Tri-X", "stock", "400", 20, 600)};
    ModelCoefficients k;
    // Rotary processing agitates without pause, so its factor depends on how often the line's own
    // time assumes agitation. This one is for lines agitated every 30 s; a neutral 1.0 is easy to
    // tell from the default of 0.85.
    k.rotary_30s = 1.0;
    k.rotary_30s_lines = 116;
    struct Case {
        const char* name;
        LineSources sources;
        std::int64_t seconds;
        const char* reference;
        const char* rotary;
    };
    // The wording of the source decides which agitation is assumed. Kodak's takes the measured
    // factor and stays at 600 s. The other two fall back to 0.85, which gives 510 s; for the last
    // one the map is empty, so nothing is known of the line.
    const Case cases[] = {
        {"Kodak agitates every 30 s",
         {{1, {"Kodak J-109, XTOL Developer, février 2018", false}}},
         600,
         "Kodak : 5 à 7 retournements au début puis 5 s toutes les 30 s",
         "Rotatif : x1.00 mesuré sur 116 lignes des tables rotatives du fabricant"},
        {"ILFORD every minute",
         {{1, {"Ilford, HP5 PLUS Technical Information", false}}},
         510,
         "ILFORD : 4 retournements au début puis toutes les minutes",
         "Rotatif : x0.85 par défaut"},
        {"a line the user typed",
         {},
         510,
         "non précisée par la ligne",
         "Rotatif : x0.85 par défaut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorrectionResult r =
            correct(family[0], family, c.sources, at(20, "stock", 0, true), k);
        EXPECT_EQ(r.time_sec, c.seconds);
        EXPECT_TRUE(has(r.basis, std::string("Agitation de référence : ") + c.reference))
            << r.basis;
        EXPECT_TRUE(has(r.basis, c.rotary)) << r.basis;
    }
}

TEST(PublishedTimes, DerivedLinesAndAutomaticCorrectionsOffKeepTheCoefficientModel) {
    // The second and third lines carry the marks of a saved correction in their dilution or ISO.
    // Their times would be corrected twice if they served as evidence.
    const std::vector<DevTimeLine> family = {line(1, "Tri-X", "stock", "400", 20, 600),
                                             line(2, "Tri-X", "stock (rotatif)", "400", 24, 300),
                                             line(3, "Tri-X", "stock", "800 (push +1)", 20, 999)};
    // Lines saved from a corrected time are not published data.
    const CorrectionResult r = correct(family[0], family, kKodak, at(20, "stock", 1));
    // 600 × 1.23, the default push. A result of 999 would mean that the line marked "push +1" had
    // been taken as published.
    EXPECT_EQ(r.time_sec, 738);
    // Such a line can still be the user's choice of base, and the result must then explain itself
    // too.
    EXPECT_FALSE(correct(family[1], family, kKodak, at(20, "stock")).basis.empty());

    ModelCoefficients off;
    // With automatic corrections off, the chosen time stands even though the bath is 4 °C warmer,
    // and the basis says so.
    off.values.auto_corr = false;
    const CorrectionResult manual = correct(family[0], family, kKodak, at(24, "stock"), off);
    EXPECT_EQ(manual.time_sec, 600);
    EXPECT_EQ(manual.basis, "Base : la ligne choisie, sans correction automatique");
}

TEST(CoefficientFit, LeastSquaresOnTheLogarithmWithAMinimumOfPairs) {
    // Three keys at 20 and 24 °C, 8 % per °C exactly; EI 400 and 1600 at
    // ×1.25 per stop; stock and 1+1 with exponent 0.5.
    std::vector<DevTimeLine> lines;
    // The ids run on across the films, so that no two lines share one.
    std::int64_t id = 1;
    // Each film gives one pair for temperature, one for push and one for dilution, so every fit
    // rests on three pairs. Films are never compared with each other.
    for (const char* film : {"A", "B", "C"}) {
        lines.push_back(line(id++, film, "stock", "400", 20, 600));
        lines.push_back(
            line(id++, film, "stock", "400", 24, std::llround(600 * std::pow(0.92, 4))));
        lines.push_back(line(id++, film, "stock", "1600", 20, std::llround(600 * 1.25 * 1.25)));
        lines.push_back(line(id++, film, "1+1", "400", 20, std::llround(600 * std::sqrt(2.0))));
    }
    const BoxSpeeds box = film_box_speeds(lines);
    // Film names are lowered to form the key. The box speed is 400 although each film also has a
    // line at 1600; pushes and pulls are counted from it.
    EXPECT_EQ(box.at("a"), 400);
    const DeveloperFit fit = fit_developer(lines, box);
    // The 24 °C time rounds to 430 s, which gives back 7.99 % instead of 8, so the tolerance is
    // just over one hundredth.
    EXPECT_NEAR(fit.temp_coeff_pct.value, 8.0, 0.011); // times in whole seconds
    // A pair has two lines, so three pairs count six lines. The basis text shows the number of
    // lines.
    EXPECT_EQ(fit.temp_coeff_pct.lines, 6);
    EXPECT_EQ(fit.temp_coeff_pct.pairs, 3);
    // The push time is also rounded, to 938 s, and √(938 / 600) is 1.2503. The exact comparison
    // holds because the fitted value has two decimals.
    EXPECT_DOUBLE_EQ(fit.push_factor.value, 1.25);
    EXPECT_DOUBLE_EQ(fit.dilution_exponent.value, 0.5);
    // A count of 0 lines means that no fit was made, so the value beside it must not be used as a
    // measured one.
    EXPECT_EQ(fit.pull_factor.lines, 0); // nothing below box speed

    // Two pairs are not enough: the default stays.
    lines.resize(8);
    // The first eight lines are those of films A and B, which leaves two pairs for each
    // coefficient.
    const DeveloperFit thin = fit_developer(lines, box);
    EXPECT_EQ(thin.temp_coeff_pct.lines, 0);
    // fitted_coefficients puts the generic 7 % wherever the fit has no lines behind it.
    EXPECT_DOUBLE_EQ(fitted_coefficients(thin).temp_coeff_pct, 7.0);
}

// Rows edited by hand that hold no usable number place nothing and break
// nothing: an EI of too many digits, a temperature that is no number.
TEST(PublishedTimes, LinesWithoutUsableNumbersAreLeftOut) {
    const std::vector<DevTimeLine> family = {
        line(1, "Tri-X", "stock", "400", 20, 600), line(2, "Tri-X", "stock", "400", 24, 400),
        line(3, "Tri-X", "stock", std::string(400, '9').c_str(), 20, 900),
        line(4, "Tri-X", "stock", "400", std::numeric_limits<double>::infinity(), 60)};
    const LineSources sources = sheet(family, kTriX);
    // 400 digits fit no integer type, and the answer must be 0, meaning no usable speed, not a
    // wrapped number or an exception.
    EXPECT_EQ(iso_value(std::string(400, '9')), 0);
    // The source names a sheet, but an infinite temperature cannot be placed between others, so
    // the label alone does not make it a maker's line.
    EXPECT_FALSE(is_makers_line(family[3], sources.at(4)));
    const CorrectionResult r = correct(family[0], family, sources, at(22, "stock", 1));
    // Wide bounds on purpose: they catch a time spoiled by the two bad rows, such as zero, a
    // negative or an enormous one, without fixing the model's exact answer.
    EXPECT_GT(r.time_sec, 400);
    EXPECT_LT(r.time_sec, 3 * 3600);
    // The two good lines still interpolate to 490 s as if the bad ones were not there.
    EXPECT_EQ(correct(family[0], family, sources, at(22, "stock")).time_sec,
              std::llround(std::sqrt(600.0 * 400.0)));
}

// Adds nothing to the database fixture except a suite name for the tests that go through stored
// coefficients.
struct ShippedCoefficients : test::DbFixture {};

TEST_F(ShippedCoefficients, LineCountsTravelThroughTheFileAndTheUserStillWins) {
    ImportTally tally;
    // The second row stops after the sixth column, as a file without the later columns would. The
    // fields it lacks must be read as absent, not as an error.
    import_coefficients_text(
        db,
        "Révélateur;Temp_pct_par_C;Rotatif;Push_par_stop;Pull_par_stop;Exposant_dilution;"
        "Corrections_auto;Lignes_temp;Lignes_push;Lignes_pull;Lignes_dilution;Rotatif_30s;"
        "Lignes_rotatif_30s\n"
        "Kodak XTOL;8.39;0.85;1.17;0.92;0.42;1;651;498;224;568;1.00;134\n"
        "Old;7;0.85;1.23;0.8;0.76\n",
        true, tally);
    EXPECT_EQ(tally.Errors, "");
    const CoefficientCounts xtol = load_coefficient_counts(db, "Kodak XTOL");
    EXPECT_EQ(xtol.temp_lines, 651);
    EXPECT_EQ(xtol.dilution_lines, 568);
    EXPECT_DOUBLE_EQ(xtol.rotary_30s, 1.0);
    // The rotary factor has a line count of its own, apart from the general rotary value of 0.85
    // in the third column.
    EXPECT_EQ(xtol.rotary_30s_lines, 134);
    // A file of the earlier format: the coefficients rest on no line.
    EXPECT_EQ(load_coefficient_counts(db, "Old").temp_lines, 0);
    // Without lines behind them, the values count as defaults, even though they were read from a
    // file.
    EXPECT_EQ(load_model_coefficients(db, "Old").temp_origin, CoefficientOrigin::Default);

    ModelCoefficients k = load_model_coefficients(db, "Kodak XTOL");
    EXPECT_EQ(k.temp_origin, CoefficientOrigin::Measured);
    EXPECT_EQ(k.temp_lines, 651);
    // A value typed in the panel is the user's; "Par défaut" puts the default back.
    DeveloperCoefficients typed = k.values;
    // Differs both from the stored 8.39 and from the default 7, so it can only be the user's.
    typed.temp_coeff_pct = 9;
    // The stored push is 1.17, so this is a change too, but back to the generic value, which must
    // not be shown as the user's own.
    typed.push_factor = 1.23;
    // Compares what the panel holds with what is stored, value by value. The dilution exponent was
    // not touched, so it keeps its measured origin and its count of lines.
    k = model_coefficients(typed, load_coefficients(db, "Kodak XTOL"),
                           load_coefficient_counts(db, "Kodak XTOL"));
    EXPECT_EQ(k.temp_origin, CoefficientOrigin::User);
    EXPECT_EQ(k.push_origin, CoefficientOrigin::Default);
    EXPECT_EQ(k.dilution_origin, CoefficientOrigin::Measured);

    // Saved by the user: the file no longer changes it, and its values are the user's.
    ASSERT_TRUE(save_coefficients(db, "Kodak XTOL", typed));
    // The tally adds up over an import, so it starts afresh to count the second file alone.
    tally = ImportTally{};
    // This header has three columns where the first file had thirteen: columns are found by name,
    // and those missing are left out.
    import_coefficients_text(db, "Révélateur;Temp_pct_par_C;Lignes_temp\nKodak XTOL;8.39;651\n",
                             true, tally);
    // The row is counted as kept, not as an error: the user's 9 % stays and the file's 8.39 is
    // passed over.
    EXPECT_EQ(tally.CoeffKept, 1);
    EXPECT_EQ(load_model_coefficients(db, "Kodak XTOL").temp_origin, CoefficientOrigin::User);
}

TEST_F(ShippedCoefficients, TheCorrectionDialogShowsTheBasis) {
    ImportTally tally;
    // The 6 % rests on 40 lines, so it counts as measured. It is used below until the two lines
    // become a sheet's.
    import_coefficients_text(db, "Révélateur;Temp_pct_par_C;Lignes_temp\nRodinal;6;40\n", true,
                             tally);
    const LineSource sheet{"Rodinal, fiche", false};
    // The helper's id of 0 has no effect; the 0 passed to save_line asks for a new row. Both lines
    // start out as typed by the user.
    const std::int64_t base = save_line(db, 0, line(0, "HP5", "1+25", "400", 20, 600, "Rodinal"));
    const std::int64_t warm = save_line(db, 0, line(0, "HP5", "1+25", "400", 24, 400, "Rodinal"));
    auto st = open_correction_dialog(db, base);
    ASSERT_TRUE(st);
    // The dialog opens at the line's own conditions, so the first time shown is the stored 600 s.
    EXPECT_EQ(st->time_text, "Temps corrigé : 10:00");
    EXPECT_TRUE(has(st->basis_text, "Base : saisi par vous")) << st->basis_text;
    // Typed by the user, the other line is no evidence: the coefficients.
    st->temperature = "22";
    // Setting the field alone changes nothing. The update reads the typed text and renews the time
    // and the basis together.
    correction_dialog_update(*st);
    // Two degrees at 6 % give 530 s. Had the other typed line served as evidence, interpolation
    // would have given 490.
    EXPECT_EQ(st->result.time_sec, std::llround(600 * 0.94 * 0.94));
    EXPECT_TRUE(has(st->basis_text, "Base : saisi par vous, corrigé avec les coefficients"))
        << st->basis_text;

    set_line_source(db, base, sheet);
    set_line_source(db, warm, sheet);
    // The dialog is opened again so that its state is built from the new sources.
    st = open_correction_dialog(db, base);
    ASSERT_TRUE(st);
    EXPECT_TRUE(has(st->basis_text, "Base : publié : Rodinal, fiche")) << st->basis_text;

    // The same 22 °C as before, so the change from 530 to 490 s comes from the sources alone.
    st->temperature = "22";
    correction_dialog_update(*st);
    EXPECT_EQ(st->time_text, "Temps corrigé : 08:10"); // √(600 × 400) = 489.9
    EXPECT_TRUE(has(st->basis_text, "Température : interpolée entre 20 °C et 24 °C"));

    // Beyond both lines, so there is nothing to interpolate, and the nearest line at 24 °C becomes
    // the starting point.
    st->temperature = "26";
    correction_dialog_update(*st);
    // The film's own slope (a 4 °C span) rather than the developer's.
    EXPECT_EQ(st->result.time_sec, std::llround(400 * std::pow(400.0 / 600.0, 0.5)));
    // The same slope written per degree: 1 − (2/3)^(1/4) is 9.64 %. The text names the film and
    // its two lines, so it cannot be mistaken for the developer's coefficient.
    EXPECT_TRUE(has(st->basis_text, "extrapolée depuis 24 °C avec 9,64 %/°C mesuré sur 2 lignes "
                                    "publiées de ce film"))
        << st->basis_text;
}

} // namespace
} // namespace tempiro
