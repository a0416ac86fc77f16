#pragma once
// The proposed time as a picture: against the bath temperature (the real
// dilution and EI), and against the EI (the real bath and dilution), with
// the published lines of the series as points and the user's conditions
// marked. The correction dialog and the wizard draw it.
#include <cstdint>
#include <string>
#include <vector>

#include "knowledge/correction.h"
#include "knowledge/published_times.h"

namespace tempiro {

struct CurveSample {
    double x = 0; // °C, or EI
    double seconds = 0;
    bool outside = false; // beyond the makers' tables
    bool operator==(const CurveSample&) const = default;
};

// A published line of the series, where the curve passes through it.
struct CurveDot {
    double x = 0;
    double seconds = 0;
    std::string text;   // "09:00 — stock, EI 100, 20 °C"
    std::string source; // the maker's sheet
    bool operator==(const CurveDot&) const = default;
};

struct ProposalCurve {
    bool valid = false;
    std::vector<CurveSample> samples; // ascending x
    std::vector<CurveDot> dots;
    double marker_x = 0; // the user's conditions and the time proposed
    double marker_seconds = 0;
    bool marker_outside = false;
    bool operator==(const ProposalCurve&) const = default;
};

struct ProposalCurves {
    ProposalCurve temperature; // x: °C
    ProposalCurve ei;          // x: EI, drawn in stops
    bool operator==(const ProposalCurves&) const = default;
};

// The curves of the proposal `in` (as the dialog or the wizard filled it,
// with `c` the conditions of its published basis), sampled through the same
// computation; `shown` is the time the window shows for `in`.
ProposalCurves proposal_curves(const DevTimeLine& base, const LineSource& base_source,
                               const PublishedModel& model, const CorrectionInput& in,
                               const BasisConditions& c, const CorrectionResult& shown);

// What the plot says in words, for a screen reader and the tests:
// "Température : 20 °C 09:00 publié ; ... Votre bain : 23 °C, 07:37".
std::string describe_curves(const ProposalCurves& curves);

} // namespace tempiro
