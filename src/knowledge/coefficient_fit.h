#pragma once
// The developers' correction coefficients measured on their published
// lines: least squares on the logarithm of the time, one slope per
// developer shared by all its keys (each key keeps its own level). A key is
// the film with the other conditions fixed: for the temperature, the film,
// dilution and EI; for push and pull, the film, dilution and temperature;
// for the dilution, the film, EI and temperature.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "knowledge/correction.h"

namespace tempiro {

// A coefficient needs at least this many pairs of lines (two lines of one
// key that differ only in that condition); below, the default stays.
inline constexpr std::int64_t kMinFitPairs = 3;

struct FittedValue {
    double value = 0;
    std::int64_t lines = 0; // lines of the keys that took part; 0 when not fitted
    std::int64_t pairs = 0;
};

struct DeveloperFit {
    std::string developer;
    FittedValue temp_coeff_pct;
    FittedValue push_factor;
    FittedValue pull_factor;
    FittedValue dilution_exponent;
};

// The box speed of each film (folded name): the EI its lines are most
// often published at, the lower one on a tie. Push pairs lie at or above
// it, pull pairs at or below.
using BoxSpeeds = std::map<std::string, double>;
BoxSpeeds film_box_speeds(std::span<const DevTimeLine> lines);

// Fits one developer's lines (derived lines are skipped). Each value is
// kept within the range the coefficient file accepts.
DeveloperFit fit_developer(std::span<const DevTimeLine> lines, const BoxSpeeds& box);

// The coefficients as the model uses them: the fitted ones where there
// were enough pairs, the defaults elsewhere.
DeveloperCoefficients fitted_coefficients(const DeveloperFit& fit);

} // namespace tempiro
