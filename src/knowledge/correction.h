#pragma once
// The correction model: a published development time adapted to the real
// bath (temperature, dilution, agitation, push / pull, a free factor), the
// grammar of dilution texts, the labels of a line derived from a corrected
// time and two notices shown around the timer. Pure computations, except
// stock_reuse_notice which reads the database.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"

namespace tempiro {

class Db;

struct DeveloperCoefficients {
    double temp_coeff_pct = 7.0;
    double rotary_reduction = 0.85;
    double push_factor = 1.23;
    double pull_factor = 0.8;
    double dilution_exponent = 0.76;
    bool auto_corr = true;
    double stock_film_pct = 0.0;
    bool coeff_validated = false;
    bool operator==(const DeveloperCoefficients&) const = default;
};

// The agitation methods of the correction dialog and the wizard.
enum AgitationChoice : int {
    AgitManual = 1, // inversions, the reference of published times
    AgitRotary = 2,
    AgitSpaced = 3,
    AgitSemiStand = 4,
    AgitStand = 5,
};

// What the published lines of the base line's developer and film give for
// the real conditions (published_basis): when valid, its factors replace
// the coefficient model's and its text says what the time rests on.
struct PublishedBasis {
    bool valid = false;
    double temperature_factor = 1;
    double push_pull_factor = 1;
    double dilution_factor = -1; // below 0: the real dilution is not reached
    double rotary_factor = 0.85; // for the agitation reference of the lines used
    // The factor rests on a default coefficient.
    bool temp_default = false;
    bool push_default = false;
    bool dilution_default = false;
    double dilution_exponent = -1; // the exponent of an extrapolated dilution
    bool exact = false;            // a published line at the real conditions
    std::string text;              // one line per condition
    // The maker's rotary tables print its small-tank times: rotary
    // agitation changes nothing and needs no warning.
    bool rotary_as_tank = false;
    // The agitation chosen is not the one the sheet's times assume.
    std::string agitation_warning;
    // Why the real conditions lie beyond the developer's published ones,
    // one reason a line; empty when they lie within.
    std::string outside;
    // The published time nearest to the real conditions, for the limit of
    // twice or half of it, and how it reads ("20:00, stock, EI 400, 20 °C").
    double nearest_seconds = 0;
    std::string nearest_text;
    double nearest_temp_c = 0; // its temperature
};

struct CorrectionInput {
    std::int64_t base_time_sec = 0;
    double ref_temp_c = 20;
    double real_temp_c = 20;
    std::string ref_dilution;
    std::string real_dilution;
    bool rotary = false;
    bool prewash = false;
    std::int64_t stops = 0;
    double manual_factor = 1;
    std::int64_t agitation_choice = AgitManual;
    std::int64_t published_real_sec = 0; // 0: no line at the real dilution
    double table_exponent = -1;          // below 0: none from the table
    DeveloperCoefficients coefficients;
    PublishedBasis published;
};

struct CorrectionResult {
    std::int64_t time_sec = 1;
    double temperature_factor = 1;
    double dilution_factor = 1;
    double agitation_factor = 1;
    double push_pull_factor = 1;
    double manual_factor = 1;
    std::string warnings; // each warning ends with a line feed
    std::string basis;    // what the time rests on, one line each
    // Beyond the makers' tables (their conditions, or more than twice or
    // less than half the nearest published time): the reasons, one a line.
    // Such a time is adopted only after the user says so.
    std::string outside;
    // Not a development time at all (outside 1 s to 3 h): never adopted.
    bool refused = false;
};

// Parts of working solution per part of stock (stock 1, "1+1" 2, "1:50" 51),
// 0 when the text is not a dilution.
double parse_dilution_ratio(std::string_view text);
double temperature_factor(double ref_c, double real_c, double temp_coeff_pct);
double agitation_factor(bool rotary, bool prewash, double rotary_reduction);
double push_pull_factor(std::int64_t stops, double push_factor, double pull_factor);
// Published time of the last other line at the real dilution, 0 when none.
std::int64_t published_time_at(std::string_view real_dilution, std::span<const DevTimeLine> others);
double exponent_from_two_lines(double r1, double r2, std::int64_t t1, std::int64_t t2);
double table_dilution_exponent(double real_ratio, const DevTimeLine& base,
                               std::span<const DevTimeLine> others);
CorrectionResult compute_correction(const CorrectionInput& in);

// Fills the parts of an input that come from a base line and its other
// lines: base time, reference temperature and dilution, published time at
// the real dilution and table exponent. real_dilution must be set first.
void fill_from_base_line(CorrectionInput& in, const DevTimeLine& base,
                         std::span<const DevTimeLine> others);

std::string derived_dilution_label(std::string_view real_dilution, bool rotary, bool prewash,
                                   double manual_factor);
std::string derived_iso_label(std::string_view iso, std::int64_t stops);

// The last key and text of stock_reuse_notice: the notice is asked for at
// every draw and only recomputed when its inputs change. clear() after the
// coefficients were saved.
struct StockNoticeCache {
    std::string key;
    std::string text;
    bool valid = false;
    bool warning = false; // the text says a bath is unfit (knowledge/bottle_rules)
    void clear() {
        key.clear();
        text.clear();
        valid = false;
        warning = false;
    }
};

// The notice about the baths of the selected scenario (nullptr or id 0:
// none selected): a bath that is spent or past its shelf life, or else the
// basis of the developer's time after what its bottle has processed
// (knowledge/bottle_rules).
std::string stock_reuse_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache);

// The warning about a developer step of an hour or more with regular or
// continuous agitation; empty when there is none.
std::string stand_time_warning(std::span<const StepDef> steps);

} // namespace tempiro
