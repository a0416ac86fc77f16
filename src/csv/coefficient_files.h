#pragma once
// The developer-coefficient file ("Coefficients.csv"): its import, merged
// by developer name, and its writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "csv/import_tally.h"

namespace tempiro {

class Db;

// The header the writer puts first.
inline constexpr const char* kCoefficientsHeader =
    "Révélateur;Temp_pct_par_C;Rotatif;Push_par_stop;Pull_par_stop;Exposant_dilution;"
    "Corrections_auto;Lignes_temp;Lignes_push;Lignes_pull;Lignes_dilution;Rotatif_30s;"
    "Lignes_rotatif_30s";

// Imports a decoded coefficient file (line ends not yet normalised) in one
// transaction. With keep on, developers whose coefficients the user saved
// (coeff_user 1) are left entirely as they are.
void import_coefficients_text(Db& db, std::string_view text, bool keep, ImportTally& tally);

// Every developer, in name order. The number of data lines, or nothing when
// the file cannot be written.
std::optional<std::int64_t> write_coefficients_file(Db& db, const std::string& path);

} // namespace tempiro
