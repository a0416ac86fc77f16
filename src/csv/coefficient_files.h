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

// Alias lists of the coefficient file's columns.
namespace coefficient_columns {
inline constexpr const char* kDeveloper = "revelateur|developer|developpeur";
inline constexpr const char* kTempCoeff = "temp_pct_par_c|temp_pct";
inline constexpr const char* kRotary = "rotatif|rotatif_facteur";
inline constexpr const char* kPush = "push_par_stop|push";
inline constexpr const char* kPull = "pull_par_stop|pull";
inline constexpr const char* kExponent = "exposant_dilution|exposant";
inline constexpr const char* kAuto = "corrections_auto|correction_auto";
// How many published lines each coefficient was measured on; a file without
// these columns reads as coefficients that rest on no line.
inline constexpr const char* kTempLines = "lignes_temp";
inline constexpr const char* kPushLines = "lignes_push";
inline constexpr const char* kPullLines = "lignes_pull";
inline constexpr const char* kDilutionLines = "lignes_dilution";
// The rotary factor of the maker's own rotary tables, for lines whose
// small-tank reference already agitates every 30 s; empty or 0: none.
inline constexpr const char* kRotary30s = "rotatif_30s";
inline constexpr const char* kRotary30sLines = "lignes_rotatif_30s";
} // namespace coefficient_columns

// Imports a decoded coefficient file (line ends not yet normalised) in one
// transaction. With keep on, developers whose coefficients the user saved
// (coeff_user 1) are left entirely as they are.
void import_coefficients_text(Db& db, std::string_view text, bool keep, ImportTally& tally);

// Every developer, in name order. The number of data lines, or nothing when
// the file cannot be written.
std::optional<std::int64_t> write_coefficients_file(Db& db, const std::string& path);

} // namespace tempiro
