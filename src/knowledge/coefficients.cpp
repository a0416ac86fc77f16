/*
 * Carries a developer's correction coefficients between its database row, the model and the texts
 * of the panel. Loading starts from the defaults and lets the row replace them. The model's form
 * adds an origin to the correction values, found by comparing the value in use with the stored one
 * and the default. Saving parses the panel's texts back into numbers and marks the row as the
 * user's, which changes the origins worked out at the next load.
 */
#include "knowledge/coefficients.h"

#include <cmath>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

DeveloperCoefficients default_coefficients() {
    return DeveloperCoefficients{};
}

DeveloperCoefficients load_coefficients(Db& db, std::string_view developer) {
    DeveloperCoefficients k = default_coefficients();
    // Columns and variables are paired by position, so a column added to the SELECT needs its
    // variable at the same place.
    if (!developer.empty())
        db.query_row("SELECT temp_coeff_pct, rotary_reduction, push_factor, pull_factor, "
                     "dilution_exponent, auto_corr, stock_film_pct, coeff_validated FROM "
                     "developers WHERE name = ?",
                     {developer}, k.temp_coeff_pct, k.rotary_reduction, k.push_factor,
                     k.pull_factor, k.dilution_exponent, k.auto_corr, k.stock_film_pct,
                     k.coeff_validated);
    return k;
}

CoefficientCounts load_coefficient_counts(Db& db, std::string_view developer) {
    CoefficientCounts c;
    if (!developer.empty())
        db.query_row("SELECT temp_lines, push_lines, pull_lines, dilution_lines, rotary_30s, "
                     "rotary_30s_lines, coeff_user FROM developers WHERE name = ?",
                     {developer}, c.temp_lines, c.push_lines, c.pull_lines, c.dilution_lines,
                     c.rotary_30s, c.rotary_30s_lines, c.user);
    return c;
}

namespace {

// Compares with a tolerance of 0.0005, as the values are doubles. With a default of 10 and 12
// stored, 11 in use is User, while 10 in use is Default even if lines were measured.
CoefficientOrigin origin_of(double used, double stored, double fallback, std::int64_t lines,
                            bool user) {
    // Typed in the panel, or put back to the default with "Par défaut".
    if (std::fabs(used - stored) > 0.0005)
        return std::fabs(used - fallback) > 0.0005 ? CoefficientOrigin::User
                                                   : CoefficientOrigin::Default;
    // From here on the value in use is the stored one, so the row's flag and the line count
    // decide.
    if (user && std::fabs(used - fallback) > 0.0005) return CoefficientOrigin::User;
    // A saved value equal to the default is still the user's choice when lines exist; with no
    // lines it is simply the default.
    if (user) return lines > 0 ? CoefficientOrigin::User : CoefficientOrigin::Default;
    // A measured value that happens to equal the default still counts as Measured.
    return lines > 0 ? CoefficientOrigin::Measured : CoefficientOrigin::Default;
}

} // namespace

ModelCoefficients model_coefficients(const DeveloperCoefficients& used,
                                     const DeveloperCoefficients& stored,
                                     const CoefficientCounts& c) {
    const DeveloperCoefficients d = default_coefficients();
    ModelCoefficients k;
    k.values = used;
    k.temp_origin = origin_of(used.temp_coeff_pct, stored.temp_coeff_pct, d.temp_coeff_pct,
                              c.temp_lines, c.user);
    k.push_origin =
        origin_of(used.push_factor, stored.push_factor, d.push_factor, c.push_lines, c.user);
    k.pull_origin =
        origin_of(used.pull_factor, stored.pull_factor, d.pull_factor, c.pull_lines, c.user);
    k.dilution_origin = origin_of(used.dilution_exponent, stored.dilution_exponent,
                                  d.dilution_exponent, c.dilution_lines, c.user);
    // The line count is given as 0, so this origin is User or Default, never Measured.
    k.rotary_origin =
        origin_of(used.rotary_reduction, stored.rotary_reduction, d.rotary_reduction, 0, c.user);
    k.temp_lines = c.temp_lines;
    k.push_lines = c.push_lines;
    k.pull_lines = c.pull_lines;
    k.dilution_lines = c.dilution_lines;
    // Both must be positive; otherwise k keeps the initial values of its two rotary_30s fields.
    if (c.rotary_30s > 0 && c.rotary_30s_lines > 0) {
        k.rotary_30s = c.rotary_30s;
        k.rotary_30s_lines = c.rotary_30s_lines;
    }
    return k;
}

ModelCoefficients load_model_coefficients(Db& db, std::string_view developer) {
    const DeveloperCoefficients stored = load_coefficients(db, developer);
    // The stored values serve as the ones in use too, so the first test of origin_of never holds
    // here.
    return model_coefficients(stored, stored, load_coefficient_counts(db, developer));
}

// The flag covers the whole row: after a save that changed one value, none of the others reads as
// Measured any more, though the line counts stay as they were.
bool save_coefficients(Db& db, std::string_view developer, const DeveloperCoefficients& k) {
    std::int64_t changed = 0;
    bool ok = db.execute_checked(
        "UPDATE developers SET temp_coeff_pct = ?, rotary_reduction = ?, push_factor = ?, "
        "pull_factor = ?, dilution_exponent = ?, auto_corr = ?, stock_film_pct = ?, "
        "coeff_validated = ?, coeff_user = 1 WHERE name = ?",
        {k.temp_coeff_pct, k.rotary_reduction, k.push_factor, k.pull_factor, k.dilution_exponent,
         k.auto_corr ? 1 : 0, k.stock_film_pct, k.coeff_validated ? 1 : 0, developer},
        &changed);
    // An update that reaches no row stored nothing: saying so beats
    // confirming a save that did not happen.
    return ok && changed > 0;
}

std::string coefficient_panel_title(std::string_view developer) {
    return "Coefficients du révélateur « " + std::string(developer) + " » (modifiables)";
}

// The inverse of coefficients_from_panel. A coefficient added to one must be added to the other,
// or a save would write its initial value over the stored one.
CoefficientPanel panel_from_coefficients(const DeveloperCoefficients& k) {
    CoefficientPanel p;
    p.temp_coeff_pct = format_trimmed_ui(k.temp_coeff_pct, 2);
    p.rotary_reduction = format_trimmed_ui(k.rotary_reduction, 2);
    p.push_factor = format_trimmed_ui(k.push_factor, 2);
    p.pull_factor = format_trimmed_ui(k.pull_factor, 2);
    p.dilution_exponent = format_trimmed_ui(k.dilution_exponent, 2);
    p.auto_corr = k.auto_corr;
    p.coeff_validated = k.coeff_validated;
    p.stock_film_pct = format_trimmed_ui(k.stock_film_pct, 1);
    return p;
}

DeveloperCoefficients coefficients_from_panel(const CoefficientPanel& p) {
    const DeveloperCoefficients d = default_coefficients();
    DeveloperCoefficients k;
    // An entry without a number falls back to the default, not to the value stored before: saving
    // with the push entry emptied stores the default push factor.
    k.temp_coeff_pct = read_number_field(p.temp_coeff_pct, d.temp_coeff_pct);
    k.rotary_reduction = read_number_field(p.rotary_reduction, d.rotary_reduction);
    k.push_factor = read_number_field(p.push_factor, d.push_factor);
    k.pull_factor = read_number_field(p.pull_factor, d.pull_factor);
    k.dilution_exponent = read_number_field(p.dilution_exponent, d.dilution_exponent);
    k.auto_corr = p.auto_corr;
    k.coeff_validated = p.coeff_validated;
    k.stock_film_pct = read_number_field(p.stock_film_pct, d.stock_film_pct);
    return k;
}

void reset_panel_to_defaults(CoefficientPanel& panel) {
    // Replaces the two check boxes as well as the texts.
    panel = panel_from_coefficients(default_coefficients());
}

bool save_panel(Db& db, Dialogs& dialogs, std::string_view developer, const CoefficientPanel& panel,
                StockNoticeCache& notice) {
    if (!save_coefficients(db, developer, coefficients_from_panel(panel))) {
        fail(dialogs, "Coefficients", "Enregistrement impossible.");
        return false;
    }
    // The key bath_notice compares holds no coefficient, so without this the old text would stay
    // until something else in the key changed. It is done only once the write has succeeded.
    notice.clear();
    inform(dialogs, "Coefficients",
           "Coefficients enregistrés pour « " + std::string(developer) + " ».");
    return true;
}

} // namespace tempiro
