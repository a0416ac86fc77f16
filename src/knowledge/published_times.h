#pragma once
// The time the makers' own lines give for the real bath. A published line
// at the real conditions is used as it stands; between two published lines
// of the same developer, film and dilution the time is interpolated
// (temperature log-linearly, EI in stops, dilution on the logarithm of the
// ratio); beyond the published range it is extrapolated from the nearest
// line, by the step the film's other lines (or the developer's other films)
// show between the two conditions, else by the film's own slope measured
// on its lines, else by the developer's coefficients (the user's, the
// fitted ones, or the defaults). Every result says what it rests on, so
// that the user can check it against the maker's sheet.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/correction.h"
#include "knowledge/dev_time_store.h"

namespace tempiro {

// The source of each line, by id; a line without one reads as of unknown
// origin.
using LineSources = std::map<std::int64_t, LineSource>;

// Where a coefficient comes from: measured on the developer's published
// lines, on the film's own lines with this developer, typed by the user, or
// the program's default.
enum class CoefficientOrigin { Default, Measured, Film, User };

// The developer's coefficients as the model uses them, with where each one
// comes from and how many published lines a measured one rests on.
struct ModelCoefficients {
    DeveloperCoefficients values;
    CoefficientOrigin temp_origin = CoefficientOrigin::Default;
    CoefficientOrigin push_origin = CoefficientOrigin::Default;
    CoefficientOrigin pull_origin = CoefficientOrigin::Default;
    CoefficientOrigin dilution_origin = CoefficientOrigin::Default;
    CoefficientOrigin rotary_origin = CoefficientOrigin::Default;
    std::int64_t temp_lines = 0;
    std::int64_t push_lines = 0;
    std::int64_t pull_lines = 0;
    std::int64_t dilution_lines = 0;
    // Rotary factor for a line whose sheet already agitates every 30 s
    // (Kodak), measured on that maker's rotary tables; below 0 when none.
    double rotary_30s = -1;
    std::int64_t rotary_30s_lines = 0;
};

// The agitation a published line assumes, read from its source.
struct AgitationReference {
    bool known = false;
    bool every_30s = false;       // the maker's small-tank reference agitates every 30 s
    bool measured_rotary = false; // the maker publishes rotary tables (Kodak)
    std::string text;             // "Kodak : 5 s toutes les 30 s"
};
AgitationReference agitation_reference(std::string_view source);

// A line saved from a corrected time carries its conditions in
// parentheses: it is not published data.
bool is_derived_line(const DevTimeLine& line);
// The EI of an ISO text (its first run of digits), 0 when it has none.
double iso_value(std::string_view iso);

struct PublishedTarget {
    std::string film; // empty: every line given is of the film
    std::string dilution;
    double ei = 0;   // 0: unknown, then only lines with the same ISO text
    std::string iso; // used when ei is 0
    double temperature_c = 20;
};

struct PublishedEstimate {
    bool found = false;
    double seconds = 0;
    bool exact = false; // a published line at these very conditions
    bool interpolated = false;
    bool extrapolated = false;
    // The extrapolation rested on a default coefficient.
    bool temp_default = false;
    bool push_default = false;
    bool dilution_default = false;
    // The coefficient used (when extrapolated), for the warnings.
    double dilution_exponent = -1;
    std::vector<std::int64_t> anchor_ids; // the published lines used
    std::vector<std::string> notes;       // one per condition, in order
};

// The time at the target from the published lines of one developer: those
// of the target's film, and the others for the steps they show (derived
// lines are skipped); not found when no line fits at all
// (an unreadable dilution, or an ISO without number and no line with it).
PublishedEstimate estimate_published_time(std::span<const DevTimeLine> family,
                                          const PublishedTarget& target,
                                          const ModelCoefficients& k);

// The basis for a base line, real conditions and the family of the base
// line (all lines of its developer, family_lines).
struct BasisConditions {
    double real_temp_c = 20;
    std::string real_dilution;
    std::int64_t stops = 0;
    bool rotary = false;
    bool prewash = false;
};
PublishedBasis published_basis(const DevTimeLine& base, std::span<const DevTimeLine> family,
                               const LineSources& sources, const BasisConditions& c,
                               const ModelCoefficients& k);

// Every line of the base line's developer (its film's and the others'),
// sources included.
class Db;
std::vector<DevTimeLine> family_lines(Db& db, const DevTimeLine& base, LineSources& sources);

// "publié : <sheet>" for a maker's line; the user's own lines say so.
std::string line_provenance(const LineSource& source);

} // namespace tempiro
