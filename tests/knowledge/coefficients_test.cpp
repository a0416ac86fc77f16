/*
 * Follows one developer's correction coefficients through the three forms they take: database row,
 * DeveloperCoefficients, and the texts of the editing panel. The fixture saves a development time
 * line first, because that creates the "Rodinal" row which later saves update. From there the
 * tests go row to struct to panel and back, and check what a successful or failed save does to the
 * user's dialog and to the cached stock notice.
 */
#include "knowledge/coefficients.h"

#include <gtest/gtest.h>

#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// Compares field by field, so a coefficient added to the struct goes unchecked until it gets a
// line here.
void expect_same(const DeveloperCoefficients& a, const DeveloperCoefficients& b) {
    EXPECT_DOUBLE_EQ(a.temp_coeff_pct, b.temp_coeff_pct);
    EXPECT_DOUBLE_EQ(a.rotary_reduction, b.rotary_reduction);
    EXPECT_DOUBLE_EQ(a.push_factor, b.push_factor);
    EXPECT_DOUBLE_EQ(a.pull_factor, b.pull_factor);
    EXPECT_DOUBLE_EQ(a.dilution_exponent, b.dilution_exponent);
    EXPECT_EQ(a.auto_corr, b.auto_corr);
    EXPECT_DOUBLE_EQ(a.stock_film_pct, b.stock_film_pct);
    EXPECT_EQ(a.coeff_validated, b.coeff_validated);
}

// No field equals its default, so a value dropped on the way to or from the database shows up as a
// mismatch in expect_same.
DeveloperCoefficients custom() {
    DeveloperCoefficients k;
    k.temp_coeff_pct = 8.5;
    k.rotary_reduction = 0.9;
    k.push_factor = 1.3;
    k.pull_factor = 0.75;
    k.dilution_exponent = 0.6;
    k.auto_corr = false;
    k.stock_film_pct = 2.5;
    k.coeff_validated = true;
    return k;
}

struct Coefficients : test::ServicesFixture {
    StockNoticeCache notice;
    void SetUp() override {
        ServicesFixture::SetUp();
        // Creates the developer row; save_coefficients updates an existing row and adds none. A
        // failed assertion in SetUp keeps the test body from running.
        ASSERT_GT(save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 20, 540}), 0);
    }
    // Reads the mark straight from the row, since the coefficients struct doesn't carry it: 0 on a
    // fresh row, 1 once coefficients were saved.
    std::int64_t coeff_user() {
        return db.query_int("SELECT coeff_user FROM developers WHERE name = 'Rodinal'");
    }
};

// Ties two sources together: the defaults in code and those of a fresh row. Changing only one of
// them fails here.
TEST_F(Coefficients, DefaultsMatchTheNewRowColumns) {
    const DeveloperCoefficients d = default_coefficients();
    EXPECT_DOUBLE_EQ(d.temp_coeff_pct, 7.0);
    EXPECT_DOUBLE_EQ(d.rotary_reduction, 0.85);
    EXPECT_DOUBLE_EQ(d.push_factor, 1.23);
    EXPECT_DOUBLE_EQ(d.pull_factor, 0.8);
    EXPECT_DOUBLE_EQ(d.dilution_exponent, 0.76);
    EXPECT_TRUE(d.auto_corr);
    EXPECT_DOUBLE_EQ(d.stock_film_pct, 0.0);
    EXPECT_FALSE(d.coeff_validated);
    // A developer created by a line carries the same values.
    expect_same(load_coefficients(db, "Rodinal"), d);
}

TEST_F(Coefficients, SaveThenLoadInAnyAsciiCase) {
    ASSERT_TRUE(save_coefficients(db, "Rodinal", custom()));
    expect_same(load_coefficients(db, "Rodinal"), custom());
    expect_same(load_coefficients(db, "RODINAL"), custom());
    expect_same(load_coefficients(db, "rodinal"), custom());
    EXPECT_EQ(coeff_user(), 1);
}

// Custom values are stored first, so a lookup that wrongly fell on the existing row would not look
// like the defaults.
TEST_F(Coefficients, UnknownOrEmptyNameGivesDefaults) {
    save_coefficients(db, "Rodinal", custom());
    expect_same(load_coefficients(db, ""), default_coefficients());
    expect_same(load_coefficients(db, "Xtol"), default_coefficients());
}

// Writes back exactly what was loaded: the mark records the act of saving, not a difference in
// values.
TEST_F(Coefficients, SavingMarksTheRowEvenWhenNothingChanged) {
    EXPECT_EQ(coeff_user(), 0);
    ASSERT_TRUE(save_coefficients(db, "Rodinal", load_coefficients(db, "Rodinal")));
    EXPECT_EQ(coeff_user(), 1);
}

TEST_F(Coefficients, SavingForANameWithoutRowFails) {
    EXPECT_FALSE(save_coefficients(db, "Xtol", custom()));
    // The one row is Rodinal's, from SetUp: a refused save leaves no new developer behind.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers"), 1);
}

// Shown the French way; read back with either separator.
TEST_F(Coefficients, PanelShowsTrimmedValues) {
    CoefficientPanel p = panel_from_coefficients(default_coefficients());
    EXPECT_EQ(p.temp_coeff_pct, "7");
    EXPECT_EQ(p.rotary_reduction, "0,85");
    EXPECT_EQ(p.push_factor, "1,23");
    EXPECT_EQ(p.pull_factor, "0,8");
    EXPECT_EQ(p.dilution_exponent, "0,76");
    EXPECT_TRUE(p.auto_corr);
    EXPECT_FALSE(p.coeff_validated);
    EXPECT_EQ(p.stock_film_pct, "0");
    EXPECT_EQ(coefficient_panel_title("Rodinal"),
              "Coefficients du révélateur « Rodinal » (modifiables)");

    DeveloperCoefficients k = custom();
    // The double nearest to 2.55 lies slightly below it, so rounding to one decimal goes down to
    // 2,5 and not up to 2,6.
    k.stock_film_pct = 2.55;
    p = panel_from_coefficients(k);
    EXPECT_EQ(p.temp_coeff_pct, "8,5");
    EXPECT_EQ(p.stock_film_pct, "2,5"); // one decimal, printf rounding of 2.55
}

// Entries are read independently: an empty or unreadable one takes its own default and leaves its
// neighbours alone. A typed "0" is a value, not a missing entry, and no range is enforced.
TEST_F(Coefficients, PanelReadBackUsesEachLineDefault) {
    CoefficientPanel p;
    p.temp_coeff_pct = "";
    p.rotary_reduction = "n/a";
    p.push_factor = "1,3";
    p.pull_factor = "-0.5"; // used as typed
    p.dilution_exponent = "0";
    p.auto_corr = false;
    p.coeff_validated = true;
    p.stock_film_pct = "";
    DeveloperCoefficients k = coefficients_from_panel(p);
    EXPECT_DOUBLE_EQ(k.temp_coeff_pct, 7.0);
    EXPECT_DOUBLE_EQ(k.rotary_reduction, 0.85);
    EXPECT_DOUBLE_EQ(k.push_factor, 1.3);
    EXPECT_DOUBLE_EQ(k.pull_factor, -0.5);
    EXPECT_DOUBLE_EQ(k.dilution_exponent, 0.0);
    EXPECT_FALSE(k.auto_corr);
    EXPECT_TRUE(k.coeff_validated);
    EXPECT_DOUBLE_EQ(k.stock_film_pct, 0.0);
}

// Holds because these values fit the decimals the panel shows; a stock_film_pct of 2.55 would come
// back as 2.5.
TEST_F(Coefficients, PanelRoundTripsThroughTheDatabase) {
    ASSERT_TRUE(save_coefficients(db, "Rodinal", custom()));
    expect_same(coefficients_from_panel(panel_from_coefficients(load_coefficients(db, "Rodinal"))),
                custom());
}

TEST_F(Coefficients, SavePanelStoresAnEmptiedEntryAsItsDefault) {
    CoefficientPanel p = panel_from_coefficients(custom());
    p.temp_coeff_pct = "";
    // A filled cache, so that the clearing done by a successful save can be seen.
    notice.key = "7/3/1/Stock";
    notice.valid = true;
    dialogs.expect("Coefficients", "Coefficients enregistrés pour « Rodinal ».", Answer::Ok,
                   Buttons::Ok, Icon::Information);
    EXPECT_TRUE(save_panel(db, dialogs, "Rodinal", p, notice));
    dialogs.verify_all_answered();
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 7.0);
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").pull_factor, 0.75);
    EXPECT_FALSE(notice.valid);
    EXPECT_EQ(notice.key, "");
    EXPECT_EQ(coeff_user(), 1);
}

// "Xtol" has no row, which makes the save fail. The stored coefficients are then unchanged, so the
// cached notice still holds, and the panel keeps what was typed.
TEST_F(Coefficients, FailedSaveTellsTheUserAndKeepsTheNotice) {
    CoefficientPanel p = panel_from_coefficients(custom());
    const CoefficientPanel before = p;
    notice.key = "k";
    notice.valid = true;
    dialogs.expect("Coefficients", "Enregistrement impossible.", Answer::Ok, Buttons::Ok,
                   Icon::Error);
    EXPECT_FALSE(save_panel(db, dialogs, "Xtol", p, notice));
    dialogs.verify_all_answered();
    EXPECT_TRUE(notice.valid);
    EXPECT_EQ(p.temp_coeff_pct, before.temp_coeff_pct);
}

// The reset touches the panel's texts alone; the row keeps its custom values until the panel is
// saved.
TEST_F(Coefficients, DefaultsButtonStoresNothing) {
    ASSERT_TRUE(save_coefficients(db, "Rodinal", custom()));
    CoefficientPanel p = panel_from_coefficients(load_coefficients(db, "Rodinal"));
    reset_panel_to_defaults(p);
    expect_same(coefficients_from_panel(p), default_coefficients());
    expect_same(load_coefficients(db, "Rodinal"), custom());
}

} // namespace
} // namespace tempiro
