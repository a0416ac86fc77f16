// The shipped Coefficients.csv is what the fitting tool measures on the
// shipped time files: a changed time file without a new fit fails here.
#include <gtest/gtest.h>

#include <map>

#include "csv/resources_import.h"
#include "csv_fixture.h"
#include "knowledge/coefficient_fit.h"
#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"
#include "support/admin_operation.h"

namespace tempiro::test {
namespace {

// The base SetUp runs first and the path is set after it, so the import below reads the csv folder
// of the source tree.
struct ShippedFit : CsvFixture {
    void SetUp() override {
        CsvFixture::SetUp();
        csv_arg = TEMPIRO_SOURCE_DIR "/resources/csv";
    }
};

TEST_F(ShippedFit, CoefficientsAreTheFitOfTheShippedLines) {
    ResourceImportResult r;
    import_resources(db, clock, csv_location_of(csv_arg, places), false, true, r);
    ASSERT_EQ(r.Tally.FilesFailed, 0);
    const std::vector<DevTimeLine> lines = list_lines(db, "");
    ASSERT_FALSE(lines.empty());
    // Box speeds come from the lines of all developers together, before the grouping, so every fit
    // below measures against the same film speeds.
    const BoxSpeeds box = film_box_speeds(lines);
    std::map<std::string, std::vector<DevTimeLine>> by_developer;
    for (const auto& l : lines)
        by_developer[l.developer].push_back(l);

    int measured = 0;
    for (const auto& [developer, own] : by_developer) {
        SCOPED_TRACE(developer);
        const DeveloperFit fit = fit_developer(own, box);
        const DeveloperCoefficients want = fitted_coefficients(fit);
        const DeveloperCoefficients got = load_coefficients(db, developer);
        const CoefficientCounts counts = load_coefficient_counts(db, developer);
        // A tolerance of 0.005 is half a step of the second decimal: a fit of 1.234 stored as 1.23
        // passes, stored as 1.24 it fails.
        EXPECT_NEAR(got.temp_coeff_pct, want.temp_coeff_pct, 0.005);
        EXPECT_NEAR(got.push_factor, want.push_factor, 0.005);
        EXPECT_NEAR(got.pull_factor, want.pull_factor, 0.005);
        EXPECT_NEAR(got.dilution_exponent, want.dilution_exponent, 0.005);
        // Line counts are compared exactly, so a changed number of usable lines fails even where
        // the coefficient itself stays within its tolerance.
        EXPECT_EQ(counts.temp_lines, fit.temp_coeff_pct.lines);
        EXPECT_EQ(counts.push_lines, fit.push_factor.lines);
        EXPECT_EQ(counts.pull_lines, fit.pull_factor.lines);
        EXPECT_EQ(counts.dilution_lines, fit.dilution_exponent.lines);
        if (counts.temp_lines > 0) ++measured;
    }
    // Without this floor the loop could pass with no developer having any temperature lines to
    // measure.
    EXPECT_GE(measured, 10);
    // Kodak's own developers carry the rotary factor of its rotary tables.
    const CoefficientCounts xtol = load_coefficient_counts(db, "Kodak XTOL");
    // The count is checked as well as the value, so a factor near 1.0 that rests on no line does
    // not pass.
    EXPECT_GT(xtol.rotary_30s_lines, 0);
    EXPECT_NEAR(xtol.rotary_30s, 1.0, 0.05);
}

} // namespace
} // namespace tempiro::test
