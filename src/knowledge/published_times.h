#pragma once
// The time the makers' own lines give for the real bath. Only the makers'
// lines are evidence: a line the user typed or changed, and a time saved
// from a correction, never feed a proposal. For one developer and one film
// the lines of one sheet make a series, and the series is one continuous
// surface over the bath temperature, the EI and the dilution that passes
// through every published point:
//
// - the printed conditions form a grid (temperatures, EIs, dilutions); a
//   cell the sheet leaves empty is completed from its nearest published
//   neighbour by the step the film's other lines of the sheet show between
//   the two conditions, then held monotone (a warmer bath never longer, a
//   higher EI never shorter, more water never shorter unless the sheet's
//   own points say so);
// - between grid levels the logarithm of the time is interpolated
//   multilinearly (temperature in °C, EI in stops, dilution on the
//   logarithm of the ratio), which keeps each of those directions;
// - beyond the series' own range one slope per direction carries it on:
//   the user's coefficient, else, past the temperatures the maker prints
//   for the developer, the maker's own rule (ILFORD: about 10 % per °C),
//   else the film's own slope when it rests on a real span and lies within
//   what the developer's other films show, else the developer's fitted
//   coefficient, else the default.
//
// Every result says what it rests on, so that the user can check it against
// the maker's sheet.
#include <cstdint>
#include <map>
#include <memory>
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
    bool operator==(const ModelCoefficients&) const = default;
};

// The maker of a sheet, read from the line's source.
enum class Maker { Unknown, Kodak, Ilford, Foma, Rollei, AgfaPhoto };
Maker maker_of(std::string_view source);

// The agitation a published line assumes, read from its source.
struct AgitationReference {
    bool known = false;
    bool every_30s = false;       // the maker's small-tank reference agitates every 30 s
    bool measured_rotary = false; // the maker publishes rotary tables (Kodak)
    bool has_plan = false;        // the sheet gives its agitation in seconds
    AgitationPlan plan;           // ... and this is it, as a step's plan
    std::string text;             // "Kodak : 5 s toutes les 30 s"
};
AgitationReference agitation_reference(std::string_view source);

// The sheet a source names, without its page, table or notes: the lines of
// one sheet share it.
std::string document_of(std::string_view source);

// A line saved from a corrected time carries its conditions in
// parentheses: it is not published data.
bool is_derived_line(const DevTimeLine& line);
// A line of a maker's sheet: not the user's (typed or changed) and not
// derived from a correction. Only those are evidence.
bool is_makers_line(const DevTimeLine& line, const LineSource& source);
// The EI of an ISO text (its first run of digits), 0 when it has none.
double iso_value(std::string_view iso);

// One maker's line as the model reads it.
struct EvidenceLine {
    DevTimeLine line;
    std::string source;   // as the line cites it
    std::string document; // document_of(source)
};
// The makers' lines among a developer's lines.
std::vector<EvidenceLine> makers_lines(std::span<const DevTimeLine> family,
                                       const LineSources& sources);

struct PublishedTarget {
    std::string film;
    std::string document; // the sheet of the series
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
    // The published line of the series nearest to the target.
    std::int64_t nearest_id = 0;
    double nearest_seconds = 0;
};

// The published range of a developer, over every maker's line.
struct PublishedRange {
    bool known = false;
    double min_temp = 0, max_temp = 0;
    double min_ratio = 0, max_ratio = 0; // 0: no readable dilution
    double min_stops = 0, max_stops = 0; // EI relative to each film's box speed
};

// The makers' lines of one developer, ready to answer for any film, sheet
// and conditions. Built once per set of lines and coefficients.
class PublishedModel {
  public:
    PublishedModel(std::vector<EvidenceLine> lines, const ModelCoefficients& k);
    PublishedModel(std::span<const DevTimeLine> family, const LineSources& sources,
                   const ModelCoefficients& k);
    ~PublishedModel();
    PublishedModel(PublishedModel&&) noexcept;
    PublishedModel& operator=(PublishedModel&&) noexcept;

    // Not found when the film has no line of that sheet fitting the target
    // at all (an unreadable dilution, or an ISO without number and no line
    // with it).
    PublishedEstimate estimate(const PublishedTarget& target) const;
    // The sheet whose lines of the film make the series: `preferred` when
    // it has lines of the film, else the sheet with the most of them.
    std::string series_document(std::string_view film, std::string_view preferred) const;
    const PublishedRange& range() const;
    // The box speed of a film: its most published EI (0 when unknown).
    double box_speed(std::string_view film) const;
    const ModelCoefficients& coefficients() const;
    const std::vector<EvidenceLine>& lines() const;
    const EvidenceLine* line(std::int64_t id) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One estimate without keeping the model (tests and tools).
PublishedEstimate estimate_published_time(std::span<const DevTimeLine> family,
                                          const LineSources& sources, const PublishedTarget& target,
                                          const ModelCoefficients& k);

// The basis for a base line, real conditions and the family of the base
// line (all lines of its developer, family_lines).
struct BasisConditions {
    double real_temp_c = 20;
    std::string real_dilution;
    std::int64_t stops = 0;
    // The EI asked for, when it is not the base's pushed or pulled by whole
    // stops (the plot's curve); 0: the base's EI and `stops`.
    double ei = 0;
    bool rotary = false;
    bool prewash = false;
    // The agitation chosen, when it is a schedule the timer runs; compared
    // with the agitation of the base line's sheet.
    bool has_agitation = false;
    AgitationPlan agitation;
};
PublishedBasis published_basis(const DevTimeLine& base, const LineSource& base_source,
                               const PublishedModel& model, const BasisConditions& c);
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
