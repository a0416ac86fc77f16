#include "knowledge/coefficients.h"

#include "app/dialogs.h"
#include "knowledge/values.h"
#include "storage/db.h"

namespace tempiro {

DeveloperCoefficients default_coefficients() {
    return DeveloperCoefficients{};
}

DeveloperCoefficients load_coefficients(Db& db, std::string_view developer) {
    DeveloperCoefficients k = default_coefficients();
    if (developer.empty()) return k;
    Stmt s(db,
           "SELECT temp_coeff_pct, rotary_reduction, push_factor, pull_factor, dilution_exponent, "
           "auto_corr, stock_film_pct, coeff_validated FROM developers WHERE name = ?",
           {developer});
    if (s.step()) {
        k.temp_coeff_pct = s.real(0);
        k.rotary_reduction = s.real(1);
        k.push_factor = s.real(2);
        k.pull_factor = s.real(3);
        k.dilution_exponent = s.real(4);
        k.auto_corr = s.int64(5) != 0;
        k.stock_film_pct = s.real(6);
        k.coeff_validated = s.int64(7) != 0;
    }
    return k;
}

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

CoefficientPanel panel_from_coefficients(const DeveloperCoefficients& k) {
    CoefficientPanel p;
    p.temp_coeff_pct = format_trimmed(k.temp_coeff_pct, 2);
    p.rotary_reduction = format_trimmed(k.rotary_reduction, 2);
    p.push_factor = format_trimmed(k.push_factor, 2);
    p.pull_factor = format_trimmed(k.pull_factor, 2);
    p.dilution_exponent = format_trimmed(k.dilution_exponent, 2);
    p.auto_corr = k.auto_corr;
    p.coeff_validated = k.coeff_validated;
    p.stock_film_pct = format_trimmed(k.stock_film_pct, 1);
    return p;
}

DeveloperCoefficients coefficients_from_panel(const CoefficientPanel& p) {
    const DeveloperCoefficients d = default_coefficients();
    DeveloperCoefficients k;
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
    panel = panel_from_coefficients(default_coefficients());
}

bool save_panel(Db& db, Dialogs& dialogs, std::string_view developer, const CoefficientPanel& panel,
                StockNoticeCache& notice) {
    if (!save_coefficients(db, developer, coefficients_from_panel(panel))) {
        fail(dialogs, "Coefficients", "Enregistrement impossible.");
        return false;
    }
    notice.clear();
    inform(dialogs, "Coefficients",
           "Coefficients enregistrés pour « " + std::string(developer) + " ».");
    return true;
}

} // namespace tempiro
