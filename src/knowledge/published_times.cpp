/*
 * Estimates development times from the makers' published lines, working in the logarithm of the
 * seconds. The lines of one film and sheet become a grid of dilution, EI and temperature. Empty
 * cells are completed, targets between levels are interpolated, and targets beyond them are
 * carried on by a slope. A PublishedModel indexes its lines when built, makes a grid at its first
 * use and keeps it, with pointers into those lines. published_basis asks it for up to four
 * estimates, changing one condition at a time, and turns them into factors and the French text
 * that explains them.
 */
#include "knowledge/published_times.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/values.h"
#include "knowledge/coefficient_fit.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// These three tolerances are in the units of coordinate(): °C, stops, and the natural logarithm of
// the dilution ratio. They decide both which printed values share a level and when a target counts
// as lying on one. EI 800 and EI 805 differ by 0.009 stop and merge; EI 100 and EI 101 differ by
// 0.014 and stay apart.
constexpr double kSameTemperature = 0.001;
constexpr double kSameStops = 0.01;
constexpr double kSameLogRatio = 0.001;
// A warmer bath is always a little shorter, even where a cell is completed
// between two equal published times of other lines.
constexpr double kLeastTemperatureSlope = 0.002; // ln of the time per °C
// Beyond the printed temperatures no slope is steeper than 6 % of time per
// half degree: a steeper one, measured on two distant columns, would be
// carried on far past what it rests on.
const double kSteepestTemperatureSlope = 2 * std::log(1.06);
// A film's own coefficient rests on something only over a real span.
constexpr double kFilmTemperatureSpan = 2.0; // °C
constexpr double kFilmStopsSpan = 1.0;       // stops of EI
const double kFilmDilutionSpan = std::log(1.5);
// What one unit of each direction weighs when the nearest published
// neighbour of a cell is looked for: 4 °C, one stop, a doubled dilution.
constexpr double kTemperatureUnit = 4.0;
const double kDilutionUnit = std::log(2.0);

// The directions of the grid.
enum Axis : int { AxDilution = 0, AxStops = 1, AxTemperature = 2 };

// Film names, dilutions and ISO texts are compared in this form, so other capitals or outer spaces
// still find the same series. A new lookup in the model's maps has to fold its key too, or it
// misses.
std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

std::string temperature_text(double c) {
    return format_temperature(c) + " °C";
}

std::string ei_text(double ei) {
    return "EI " + format_trimmed(ei, 0);
}

// Turns a slope into the loss of time per degree: -0.0834 gives 1 - exp(-0.0834) = 0.08, shown as
// 8 %/°C. A negative slope, the usual one, reads as a positive percentage.
std::string pct_text(double ln_per_degree) {
    return format_trimmed((1.0 - std::exp(ln_per_degree)) * 100.0, 2) + " %/°C";
}

// The count of lines appears only for the two measured origins, so callers pass 0 where the
// coefficient is the user's.
std::string origin_text(CoefficientOrigin origin, std::int64_t lines) {
    switch (origin) {
    case CoefficientOrigin::Measured:
        return "mesuré sur " + std::to_string(lines) + " lignes publiées";
    case CoefficientOrigin::Film:
        return "mesuré sur " + std::to_string(lines) + " lignes publiées de ce film";
    case CoefficientOrigin::User:
        return "(vos coefficients)";
    case CoefficientOrigin::Default:
        break;
    }
    return "par défaut (non mesuré pour ce révélateur)";
}

// One published point of a series.
struct Point {
    // Borrowed from the model's own vector of lines, as Cell::line is later. It holds as long as
    // that vector is neither changed nor destroyed.
    const EvidenceLine* e;
    double ratio; // 0 when the dilution is not readable
    std::string dil_key;
    double ei; // 0 when the ISO has no number
    std::string iso_key;
    double t;
    double y; // ln of the seconds
};

// The duration must be at least 1 second, since a zero would give a logarithm of minus infinity
// and spoil each mean it enters. is_makers_line() sees to that; lines handed straight to the
// model's first constructor must already meet it.
Point point_of(const EvidenceLine& e) {
    const DevTimeLine& l = e.line;
    return {&e,
            parse_dilution_ratio(l.dilution),
            folded(l.dilution),
            iso_value(l.iso),
            folded(l.iso),
            l.temperature_c,
            std::log(static_cast<double>(l.duration_sec))};
}

// Logarithms make equal factors equal steps: a dilution ratio going from 2 to 4 moves as far as
// one going from 4 to 8. The 0 given for an unreadable value is also the coordinate of a ratio of
// 1, so it cannot serve as a mark; test the ratio or the EI itself.
double coordinate(const Point& p, int axis) {
    switch (axis) {
    case AxDilution:
        return p.ratio > 0 ? std::log(p.ratio) : 0;
    case AxStops:
        return p.ei > 0 ? std::log2(p.ei) : 0;
    default:
        return p.t;
    }
}

double tolerance(int axis) {
    return axis == AxDilution ? kSameLogRatio : axis == AxStops ? kSameStops : kSameTemperature;
}

// Scales a distance so that the three directions can be compared and added: 20 to 22 °C counts
// 0.5, EI 400 to 800 counts 1, a ratio of 2 to 4 counts 1. The search for the nearest line in
// estimate() uses the same constants directly, so the two have to stay in step.
double unit(int axis) {
    return axis == AxDilution ? kDilutionUnit : axis == AxStops ? 1.0 : kTemperatureUnit;
}

// The distinct values, ascending, those closer than the tolerance merged.
std::vector<double> levels_of(std::vector<double> values, double tol) {
    // Each value is compared with the last one kept, not with the last one seen, so a chain of
    // close values cannot collapse into one level. With a tolerance of 0.01, the values 0, 0.009
    // and 0.018 give the levels 0 and 0.018. The lowest of a merged group stands for it, which is
    // why the sort comes first.
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    for (double v : values)
        if (out.empty() || v - out.back() > tol) out.push_back(v);
    return out;
}

// Gives -1 when no level is close enough. With the tolerance that levels_of() used, a value that
// helped make the levels is found again; grid() relies on this, since it uses the result as an
// index without a test.
int level_index(const std::vector<double>& levels, double v, double tol) {
    for (size_t i = 0; i < levels.size(); ++i)
        if (std::fabs(levels[i] - v) <= tol) return static_cast<int>(i);
    return -1;
}

// The film's own slope along one direction: least squares within rows (the
// other conditions fixed), with the pairs and the widest span it rests on.
struct Slope {
    double value = 0;
    std::int64_t pairs = 0;
    std::int64_t lines = 0;
    double span = 0;
};

template <class InSide>
Slope row_slope(const std::vector<Point>& points, int axis, InSide in_side) {
    std::map<std::string, std::vector<std::pair<double, double>>> rows;
    for (const Point& p : points) {
        if (!in_side(p)) continue;
        std::string key;
        for (int a = 0; a < 3; ++a)
            if (a != axis) key += format_fixed(coordinate(p, a), 3) + "|";
        key += p.dil_key + "|" + p.iso_key;
        rows[key].push_back({coordinate(p, axis), p.y});
    }
    double sxy = 0, sxx = 0;
    Slope out;
    for (auto& [key, samples] : rows) {
        if (samples.size() < 2) continue;
        double mx = 0, my = 0;
        for (const auto& [x, y] : samples) {
            mx += x;
            my += y;
        }
        mx /= static_cast<double>(samples.size());
        my /= static_cast<double>(samples.size());
        double kxx = 0, lo = samples[0].first, hi = samples[0].first;
        for (const auto& [x, y] : samples) {
            sxy += (x - mx) * (y - my);
            kxx += (x - mx) * (x - mx);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // Samples that all share one x show no slope. Skipping the row here, before the counts,
        // keeps it out of the pairs, lines and span by which film_slope() judges the evidence.
        if (kxx < 1e-12) continue;
        sxx += kxx;
        out.pairs += static_cast<std::int64_t>(samples.size()) - 1;
        out.lines += static_cast<std::int64_t>(samples.size());
        out.span = std::max(out.span, hi - lo);
    }
    // Without a usable row the division would be by zero. The empty Slope has no pairs, and
    // film_slope() turns it down for that.
    if (sxx < 1e-12) return Slope{};
    out.value = sxy / sxx;
    return out;
}

// The slopes of one series: per °C, per stop above and below box speed, per
// unit of the logarithm of the dilution.
struct FilmSlopes {
    std::string film;
    Slope temperature, push, pull, dilution;
};

// A line at box speed passes both the push and the pull selection, with 0.01 stop of margin for
// rounding. When the box speed is 0 the two sides cannot be told apart and share one result.
FilmSlopes film_slopes(const std::string& film, const std::vector<Point>& points, double box) {
    FilmSlopes f;
    f.film = film;
    auto any = [](const Point&) { return true; };
    auto numeric_ei = [](const Point& p) { return p.ei > 0; };
    f.temperature = row_slope(points, AxTemperature, any);
    if (box > 0) {
        const double b = std::log2(box);
        f.push = row_slope(points, AxStops,
                           [b](const Point& p) { return p.ei > 0 && std::log2(p.ei) >= b - 0.01; });
        f.pull = row_slope(points, AxStops,
                           [b](const Point& p) { return p.ei > 0 && std::log2(p.ei) <= b + 0.01; });
    } else {
        f.push = f.pull = row_slope(points, AxStops, numeric_ei);
    }
    f.dilution = row_slope(points, AxDilution, [](const Point& p) { return p.ratio > 0; });
    return f;
}

// How one direction goes on beyond the series' own levels.
struct Reach {
    // Both slopes multiply a signed distance from the nearest level, negative below it. So a
    // positive slope for the EI shortens the time under the lowest level, and a negative one for
    // the temperature lengthens it when colder.
    double below = 0, above = 0; // ln of the time per unit, below and above
    std::string below_note, above_note;
    bool below_default = false, above_default = false;
    // Temperatures only: past the maker's printed ones, the maker's rule.
    bool has_rule = false;
    // Where the maker's rule takes over on each side. Between the series' own last level and this
    // temperature the ordinary slope still applies; temperature_reach() joins the two parts.
    double rule_from_low = 0, rule_from_high = 0;
    double rule_below = 0, rule_above = 0;
    std::string rule_note;
    double exponent = -1; // dilution: the exponent used, for the warnings
};

// The maker's own rule for the temperatures its tables do not print.
struct TemperatureRule {
    bool known = false;
    double colder = 0, warmer = 0; // ln of the time per °C, below and above
    double low = 0, high = 0;      // the temperatures the maker's tables print
    std::string text;
};

// The slope for colder baths is negative because it multiplies a negative distance: 2 °C below the
// limit adds 2 x ln 1.10, a time x1.21. For the makers without a rule here, known stays false and
// grid() keeps to the slope alone.
TemperatureRule temperature_rule(Maker maker) {
    TemperatureRule r;
    if (maker == Maker::Ilford) {
        r.known = true;
        r.colder = -std::log(1.10); // 10 % more per °C colder
        r.warmer = std::log(0.90);  // 10 % less per °C warmer
        // ILFORD's tables print 20 and 24 °C, its usable range.
        r.low = 20;
        r.high = 24;
        r.text = "règle ILFORD hors des températures des tableaux : 10 % de temps en plus par °C "
                 "plus froid, 10 % en moins par °C plus chaud (ILFOTEC DD-X Technical "
                 "Information, août 2019 ; PERCEPTOL, ID-11 and MICROPHEN Film Developers "
                 "Technical Information, juin 2010)";
    }
    return r;
}

// The maker's own rule for EIs its tables do not print.
struct PushRule {
    bool known = false;
    double per_stop = 0; // ln of the time per stop, either way
    std::string text;
};

// One positive slope serves both ways, since the signed distance in stops gives the direction: one
// stop up multiplies the time by 1.33, one stop down divides it by 1.33.
PushRule push_rule(Maker maker) {
    PushRule r;
    if (maker == Maker::Rollei) {
        r.known = true;
        r.per_stop = std::log(1.33);
        r.text = "règle Rollei : x1.33 par stop de poussée, ÷1.33 par stop de retrait (RETRO 400S "
                 "et RETRO 80S Data Sheet, R 210701)";
    }
    return r;
}

// One cell of the grid of a series.
struct Cell {
    // The logarithm of the seconds, as in Point. Interpolating or averaging it acts on ratios of
    // time, not on differences.
    double y = 0;
    bool known = false;
    const EvidenceLine* line = nullptr; // a published cell
    std::vector<std::int64_t> from;     // a completed one: the lines it rests on
    std::string how;                    // ... and how it was completed
    // Counted in the scale of unit(), and 0 for a published cell. A cell completed from a
    // completed one adds that one's distance to its own, so long chains lose against direct
    // neighbours.
    double distance = 0;                // how far its nearest published neighbour is
};

// A series as a grid: the printed levels of each direction, a cell for each
// combination, and the reach of each direction beyond its levels.
struct Grid {
    // Held as coordinate() gives them: logarithm of the ratio, base-2 logarithm of the EI, °C. A
    // direction that is not readable is off and keeps a single level of 0, so the loops over three
    // directions need no special case.
    std::array<std::vector<double>, 3> levels;
    std::array<bool, 3> on{false, false, false};
    std::array<int, 3> n{1, 1, 1};
    std::array<int, 3> dir{1, 1, -1}; // the time rises (+1) or falls (-1) along each
    std::vector<Cell> cells;
    std::array<Reach, 3> reach;
    // The labels of the levels, for the notes.
    std::vector<std::string> dilution_labels;
    std::vector<double> eis;

    // Temperature varies fastest, then EI, then dilution. The cells are stored in this order and
    // nowhere else is the position worked out by hand, so a change of layout belongs here.
    size_t index(int i, int j, int k) const {
        return (static_cast<size_t>(i) * static_cast<size_t>(n[1]) + static_cast<size_t>(j)) *
                   static_cast<size_t>(n[2]) +
               static_cast<size_t>(k);
    }
    size_t index(const std::array<int, 3>& at) const { return index(at[0], at[1], at[2]); }
    // A direction that is off is left out of the text, since its only level is a placeholder
    // without a printed value.
    std::string cell_text(const std::array<int, 3>& at) const {
        std::string s;
        if (on[AxDilution]) s += dilution_labels[static_cast<size_t>(at[AxDilution])] + ", ";
        if (on[AxStops]) s += ei_text(eis[static_cast<size_t>(at[AxStops])]) + ", ";
        return s + temperature_text(levels[AxTemperature][static_cast<size_t>(at[AxTemperature])]);
    }
    std::string level_text(int axis, int i) const {
        const size_t k = static_cast<size_t>(i);
        if (axis == AxDilution) return dilution_labels[k];
        if (axis == AxStops) return ei_text(eis[k]);
        return temperature_text(levels[AxTemperature][k]);
    }
};

std::string dilution_label(const std::string& dilution) {
    const std::string d = trim(dilution);
    return d.empty() ? "(sans dilution)" : d;
}

// The profile of one direction: the level effects that the rows with
// several levels show (least squares, each row keeping its own level).
// Levels that no row joins are set apart by `join_slope` per unit, the
// coefficient `join_note` says.
struct Profile {
    std::vector<double> m;
    std::vector<int> group; // levels of one group are joined by published rows
    std::string join_note;
};

// Splits the known cells into a level for each row plus an effect for each level, so a film that
// is slow at one dilution still shows the same step between two temperatures. If two full rows
// show steps of -0.30 and -0.40 between the same two levels, the effect is -0.35. Callers use only
// differences between effects; the common offset means nothing.
Profile axis_profile(const Grid& g, int axis, double join_slope, const std::string& join_note) {
    const int nl = g.n[axis];
    Profile out;
    out.join_note = join_note;
    out.group.assign(static_cast<size_t>(nl), 0);
    std::vector<double>& m = out.m;
    m.assign(static_cast<size_t>(nl), 0.0);
    if (nl < 2) return out;
    struct Row {
        std::vector<std::pair<int, double>> cells; // level, y
        double level = 0;
    };
    std::vector<Row> rows;
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    for (int i = 0; i < g.n[a1]; ++i)
        for (int j = 0; j < g.n[a2]; ++j) {
            Row r;
            for (int l = 0; l < nl; ++l) {
                std::array<int, 3> at{};
                at[static_cast<size_t>(axis)] = l;
                at[static_cast<size_t>(a1)] = i;
                at[static_cast<size_t>(a2)] = j;
                const Cell& c = g.cells[g.index(at)];
                if (c.known) r.cells.push_back({l, c.y});
            }
            // A row with one known cell would be matched by its own level whatever the effects
            // are, so it says nothing about a step and is left out.
            if (r.cells.size() >= 2) rows.push_back(std::move(r));
        }
    // Which levels the rows join.
    std::vector<int> component(static_cast<size_t>(nl));
    // A small union-find: each level starts as its own root, and the levels met in one row are
    // linked to the root of that row's first cell. Two levels can be joined through a third: rows
    // with 20 and 22 °C and with 22 and 24 °C put all three in one group.
    for (int l = 0; l < nl; ++l)
        component[static_cast<size_t>(l)] = l;
    auto find = [&component](int l) {
        while (component[static_cast<size_t>(l)] != l)
            l = component[static_cast<size_t>(l)];
        return l;
    };
    std::vector<bool> seen(static_cast<size_t>(nl), false);
    for (const Row& r : rows)
        for (const auto& [l, y] : r.cells) {
            seen[static_cast<size_t>(l)] = true;
            component[static_cast<size_t>(find(l))] = find(r.cells[0].first);
        }
    // Alternating means: the row levels, then the level effects.
    for (int pass = 0; pass < 60; ++pass) {
        // Each half step uses the latest values of the other half: row levels first, with the
        // effects starting at 0, then the effects as the mean of what remains. Levels that no row
        // touches have a count of 0 and keep their 0 until they are placed below.
        for (Row& r : rows) {
            double s = 0;
            for (const auto& [l, y] : r.cells)
                s += y - m[static_cast<size_t>(l)];
            r.level = s / static_cast<double>(r.cells.size());
        }
        std::vector<double> sum(static_cast<size_t>(nl), 0.0), count(static_cast<size_t>(nl), 0.0);
        for (const Row& r : rows)
            for (const auto& [l, y] : r.cells) {
                sum[static_cast<size_t>(l)] += y - r.level;
                count[static_cast<size_t>(l)] += 1;
            }
        for (int l = 0; l < nl; ++l)
            if (count[static_cast<size_t>(l)] > 0)
                m[static_cast<size_t>(l)] =
                    sum[static_cast<size_t>(l)] / count[static_cast<size_t>(l)];
    }
    // Each group of joined levels (or a level alone) is placed against the
    // first group by the slope, on its mean position.
    const std::vector<double>& x = g.levels[static_cast<size_t>(axis)];
    // A level outside the rows forms a group of its own under its own index. That cannot clash
    // with another group, because the roots of joined levels are levels the rows have seen.
    std::map<int, std::vector<int>> groups;
    for (int l = 0; l < nl; ++l)
        groups[seen[static_cast<size_t>(l)] ? find(l) : l].push_back(l);
    // The mean height of a group above the line of the join slope. Giving all groups the same
    // height puts them on one line of that slope without changing the steps inside a group.
    auto offset = [&](const std::vector<int>& ls) {
        double s = 0;
        for (int l : ls)
            s += m[static_cast<size_t>(l)] - join_slope * x[static_cast<size_t>(l)];
        return s / static_cast<double>(ls.size());
    };
    // The map is ordered by root, so the reference is the group with the smallest root index. Its
    // own shift is 0; the others move to it.
    const double reference = offset(groups.begin()->second);
    for (const auto& [root, ls] : groups) {
        const double shift = reference - offset(ls);
        for (int l : ls) {
            m[static_cast<size_t>(l)] += shift;
            out.group[static_cast<size_t>(l)] = root;
        }
    }
    return out;
}

// A profile that is the coefficient alone (the user's own).
Profile coefficient_profile(const std::vector<double>& levels, double slope,
                            const std::string& note) {
    // Each level gets a group of its own, so that complete() explains each step by the
    // coefficient's note and never as one shown by the film's other lines.
    Profile out;
    out.join_note = note;
    for (size_t i = 0; i < levels.size(); ++i) {
        out.m.push_back(slope * levels[i]);
        out.group.push_back(static_cast<int>(i));
    }
    return out;
}

// Every cell the sheet leaves empty is completed from its nearest published
// neighbour along one direction, by the step the film's other lines show
// (the profile of that direction); then the completed cells are held
// monotone against their neighbours. Published cells never move.
void complete(Grid& g, const std::array<Profile, 3>& profile) {
    const size_t total = g.cells.size();
    // Kept apart from Cell::known on purpose: known stays true for published cells alone, while
    // usable also takes in completed ones as the passes go on. The monotone step and estimate()
    // still need to tell the two kinds apart.
    std::vector<bool> usable(total);
    for (size_t c = 0; c < total; ++c)
        usable[c] = g.cells[c].known;
    // Completed cells may in turn complete others, a pass later.
    for (int pass = 0; pass < 6; ++pass) {
        // Results are held back until the pass ends, so a pass reads only cells that were usable
        // when it began. Writing them at once would make the outcome depend on the order of the
        // loops.
        std::vector<std::pair<size_t, Cell>> found;
        for (int i = 0; i < g.n[0]; ++i)
            for (int j = 0; j < g.n[1]; ++j)
                for (int k = 0; k < g.n[2]; ++k) {
                    const std::array<int, 3> at{i, j, k};
                    const size_t c = g.index(at);
                    if (usable[c]) continue;
                    std::optional<Cell> best;
                    // The order settles ties. A later direction replaces the best estimate only
                    // when it is nearer by more than 1e-9, so at equal distance temperature wins
                    // over EI, and EI over dilution.
                    for (int axis : {AxTemperature, AxStops, AxDilution}) {
                        if (g.n[axis] < 2) continue;
                        const std::vector<double>& lv = g.levels[static_cast<size_t>(axis)];
                        const Profile& pr = profile[static_cast<size_t>(axis)];
                        const std::vector<double>& m = pr.m;
                        // The step the film's other lines show, or the coefficient.
                        const int here = at[static_cast<size_t>(axis)];
                        // A step inside one group was shown by published rows; a step between
                        // groups rests on the coefficient. The note has to say which.
                        auto how = [&pr, here](int from) {
                            return pr.group[static_cast<size_t>(from)] ==
                                           pr.group[static_cast<size_t>(here)]
                                       ? std::string("comme les autres lignes de ce film publiées")
                                       : pr.join_note;
                        };
                        int lo = -1, hi = -1;
                        for (int l = here - 1; l >= 0 && lo < 0; --l) {
                            std::array<int, 3> o = at;
                            o[static_cast<size_t>(axis)] = l;
                            if (usable[g.index(o)]) lo = l;
                        }
                        for (int l = here + 1; l < g.n[axis] && hi < 0; ++l) {
                            std::array<int, 3> o = at;
                            o[static_cast<size_t>(axis)] = l;
                            if (usable[g.index(o)]) hi = l;
                        }
                        if (lo < 0 && hi < 0) continue;
                        auto at_level = [&](int l) -> const Cell& {
                            std::array<int, 3> o = at;
                            o[static_cast<size_t>(axis)] = l;
                            return g.cells[g.index(o)];
                        };
                        const double xh = lv[static_cast<size_t>(here)];
                        Cell est;
                        double d = 0;
                        if (lo >= 0 && hi >= 0) {
                            const Cell &a = at_level(lo), &b = at_level(hi);
                            const double xa = lv[static_cast<size_t>(lo)],
                                         xb = lv[static_cast<size_t>(hi)];
                            const double w = (xh - xa) / (xb - xa);
                            // Takes the profile out of both ends, interpolates what is left, then
                            // adds the profile of this level, so the curve the other lines show is
                            // kept. With effects 0, -0.20 and -0.30 at 20, 22 and 24 °C and ends
                            // at 6.40 and 6.00, the remainders are 6.40 and 6.30, and 22 °C gets
                            // 6.35 - 0.20 = 6.15. A straight line would give 6.20.
                            const double ra = a.y - m[static_cast<size_t>(lo)],
                                         rb = b.y - m[static_cast<size_t>(hi)];
                            est.y = ra + (rb - ra) * w + m[static_cast<size_t>(here)];
                            // The distance to the nearer end, plus the worse distance of the two
                            // ends, so a value between one published and one completed cell is
                            // rated by the weaker of them.
                            d = std::min(xh - xa, xb - xh) / unit(axis) +
                                std::max(a.distance, b.distance);
                            est.how = g.cell_text(at) + " : non publié, complété entre " +
                                      g.level_text(axis, lo) + " et " + g.level_text(axis, hi) +
                                      " " + (how(lo) == how(hi) ? how(lo) : pr.join_note);
                            // Passes on the published lines behind each end. A published end adds
                            // its own id, a completed one the ids it inherited, so a completed
                            // cell names real lines however many passes it took. Ids may repeat
                            // here; estimate() drops the doubles.
                            for (const Cell* s : {&a, &b}) {
                                if (s->line) est.from.push_back(s->line->line.id);
                                for (auto id : s->from)
                                    est.from.push_back(id);
                            }
                        } else {
                            const int l = lo >= 0 ? lo : hi;
                            const Cell& a = at_level(l);
                            // With a neighbour on one side only, the whole step comes from the
                            // profile and the note shows it as a factor: a step of -0.20 reads
                            // x0.82.
                            const double step =
                                m[static_cast<size_t>(here)] - m[static_cast<size_t>(l)];
                            est.y = a.y + step;
                            d = std::fabs(xh - lv[static_cast<size_t>(l)]) / unit(axis) +
                                a.distance;
                            est.how = g.cell_text(at) + " : non publié, complété depuis " +
                                      g.level_text(axis, l) + " " + how(l) + " (x" +
                                      format_fixed(std::exp(step), 2) + ")";
                            if (a.line) est.from.push_back(a.line->line.id);
                            for (auto id : a.from)
                                est.from.push_back(id);
                        }
                        est.distance = d;
                        if (!best || d < best->distance - 1e-9) best = std::move(est);
                    }
                    if (best) found.emplace_back(c, std::move(*best));
                }
        // Nothing new means later passes would find nothing either. A cell still empty six passes
        // after the start is left out of the monotone step as well.
        if (found.empty()) break;
        for (auto& [c, cell] : found) {
            g.cells[c] = std::move(cell);
            usable[c] = true;
        }
    }

    // Monotone: each completed cell within what its neighbours allow.
    for (int pass = 0; pass < 60; ++pass) {
        // Moving one cell can put a completed neighbour out of bounds, so the sweep repeats until
        // nothing moves, 60 times at most. Cells are changed in place, so later ones in the same
        // sweep see the new values.
        bool moved = false;
        for (int i = 0; i < g.n[0]; ++i)
            for (int j = 0; j < g.n[1]; ++j)
                for (int k = 0; k < g.n[2]; ++k) {
                    const std::array<int, 3> at{i, j, k};
                    Cell& c = g.cells[g.index(at)];
                    if (c.known || !usable[g.index(at)]) continue;
                    // The limits start wide open. Published and completed neighbours both narrow
                    // them, but only the next level on each side counts.
                    double low = -1e300, high = 1e300;
                    for (int axis = 0; axis < 3; ++axis) {
                        const int here = at[static_cast<size_t>(axis)];
                        const std::vector<double>& lv = g.levels[static_cast<size_t>(axis)];
                        const int dir = g.dir[static_cast<size_t>(axis)];
                        // Along temperature a completed cell must differ from its neighbour by at
                        // least 0.002 per °C, about 0.8 % over 4 °C. Along EI and dilution equal
                        // times are allowed.
                        const double least = axis == AxTemperature ? kLeastTemperatureSlope : 0;
                        for (int side : {-1, 1}) {
                            const int l = here + side;
                            if (l < 0 || l >= g.n[axis]) continue;
                            std::array<int, 3> o = at;
                            o[static_cast<size_t>(axis)] = l;
                            if (!usable[g.index(o)]) continue;
                            const double y = g.cells[g.index(o)].y;
                            const double gap = least * std::fabs(lv[static_cast<size_t>(l)] -
                                                                 lv[static_cast<size_t>(here)]);
                            // side * dir > 0: the neighbour's time is the longer.
                            if (side * dir > 0)
                                high = std::min(high, y - gap);
                            else
                                low = std::max(low, y + gap);
                        }
                    }
                    // When the neighbours contradict each other and leave no room, the midpoint
                    // shares the error between them. Otherwise the cell moves no further than the
                    // nearest limit.
                    double y = c.y;
                    if (low <= high)
                        y = std::clamp(y, low, high);
                    else
                        y = (low + high) / 2;
                    if (std::fabs(y - c.y) > 1e-12) {
                        c.y = y;
                        moved = true;
                    }
                }
        if (!moved) break;
    }
}

} // namespace

// Looks at the start of the text first, then anywhere in it. In the second search the order of the
// table decides, not the position in the text, so a source that mentions two makers late gets the
// one listed first here. Several names lead to one maker.
Maker maker_of(std::string_view source) {
    const std::string s = ascii_lower(trim(source));
    struct Name {
        const char* word;
        Maker maker;
    };
    static constexpr Name kNames[] = {
        {"kodak", Maker::Kodak},     {"ilford", Maker::Ilford},       {"harman", Maker::Ilford},
        {"kentmere", Maker::Ilford}, {"foma", Maker::Foma},           {"rollei", Maker::Rollei},
        {"maco", Maker::Rollei},     {"agfaphoto", Maker::AgfaPhoto},
    };
    // The sheet names its maker first; a title may name others after.
    for (const Name& n : kNames)
        if (starts_with(s, n.word)) return n.maker;
    for (const Name& n : kNames)
        if (contains(s, n.word)) return n.maker;
    return Maker::Unknown;
}

// Fills what published_basis() needs: the text for the explanation, the plan to compare with the
// user's agitation, and whether the rotary factor measured from the model may be used. An unknown
// maker still gets a text, with known set to false.
AgitationReference agitation_reference(std::string_view source) {
    AgitationReference ref;
    ref.known = true;
    using enum AgitationMode;
    // The makers' small-tank agitation, as their sheets describe it.
    switch (maker_of(source)) {
    case Maker::Kodak:
        ref.every_30s = true;
        // Set for this maker alone. published_basis() takes the measured rotary factor only when
        // all lines behind an estimate carry this flag, so one line of another maker is enough to
        // fall back on the general factor.
        ref.measured_rotary = true;
        ref.has_plan = true;
        ref.plan = AgitationPlan::make(Scheduled, 5, 30, 5, 0);
        ref.text = "Kodak : 5 à 7 retournements au début puis 5 s toutes les 30 s";
        break;
    case Maker::Ilford:
        ref.has_plan = true;
        ref.plan = AgitationPlan::make(Scheduled, 10, 60, 10, 0);
        ref.text = "ILFORD : 4 retournements au début puis toutes les minutes";
        break;
    case Maker::Foma:
        ref.has_plan = true;
        ref.plan = AgitationPlan::make(Scheduled, 30, 60, 10, 0);
        ref.text = "FOMA : 30 s au début puis 10 s par minute";
        break;
    case Maker::Rollei:
        ref.every_30s = true;
        ref.has_plan = true;
        ref.plan = AgitationPlan::make(Scheduled, 60, 30, 5, 0);
        ref.text = "Rollei : 60 s au début puis 5 s toutes les 30 s";
        break;
    case Maker::AgfaPhoto:
        // The sheet does not say how long each agitation lasts.
        ref.every_30s = true;
        ref.text = "AgfaPhoto : 60 s au début puis toutes les 30 s";
        break;
    case Maker::Unknown:
        ref.known = false;
        ref.text = "non précisée par la ligne";
        break;
    }
    return ref;
}

// Reduces a source to the sheet it comes from, which is half of the key of a series. "Sheet A, p.
// 3, table 2 — note" becomes "Sheet A", so lines from different pages of one sheet share a grid.
// Whatever is not cut here splits a series in two.
std::string document_of(std::string_view source) {
    std::string s = trim(source);
    // Notes follow a dash; the page, table or note follow the edition.
    if (size_t dash = s.find(" — "); dash != std::string::npos) s = trim(s.substr(0, dash));
    // Strips one trailing part at a time and stops at the first that is not a page, table or note,
    // so a comma inside the title survives. The view into the string is not used after the resize.
    for (;;) {
        const size_t comma = s.rfind(", ");
        if (comma == std::string::npos) break;
        const std::string_view last = std::string_view(s).substr(comma + 2);
        if (!(starts_with(last, "p. ") || starts_with(last, "tableau") ||
              starts_with(last, "table ") || starts_with(last, "note ")))
            break;
        s.resize(comma);
    }
    return s;
}

// A parenthesis in the dilution or the ISO is the whole test. Such a line is no evidence for the
// model and gives no basis either.
bool is_derived_line(const DevTimeLine& line) {
    return line.dilution.find('(') != std::string::npos || line.iso.find('(') != std::string::npos;
}

bool is_makers_line(const DevTimeLine& line, const LineSource& source) {
    // A temperature that is no number (a row edited by hand) places nothing.
    return !source.user && !is_derived_line(line) && line.duration_sec >= 1 &&
           std::isfinite(line.temperature_c);
}

// Reads the first run of digits and ignores the rest: "ISO 100/21°" gives 100 and "EI 400" gives
// 400. The 0 for a text without digits means that the EI cannot be read, and the callers test for
// it before taking a logarithm.
double iso_value(std::string_view iso) {
    size_t start = 0;
    while (start < iso.size() && !(iso[start] >= '0' && iso[start] <= '9'))
        ++start;
    size_t end = start;
    while (end < iso.size() && iso[end] >= '0' && iso[end] <= '9')
        ++end;
    if (start == end) return 0;
    // So many digits that they make no number are no EI either.
    const double v = std::strtod(std::string(iso.substr(start, end - start)).c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// Keeps the order of the family, which later settles ties between documents and between equally
// near lines. The document is worked out once here and stored with the line.
std::vector<EvidenceLine> makers_lines(std::span<const DevTimeLine> family,
                                       const LineSources& sources) {
    std::vector<EvidenceLine> out;
    for (const auto& l : family) {
        auto it = sources.find(l.id);
        const LineSource source = it == sources.end() ? LineSource{} : it->second;
        if (!is_makers_line(l, source)) continue;
        out.push_back({l, source.text, document_of(source.text)});
    }
    return out;
}

// developer_lines() fills the sources in the order of the lines, so the two are matched by
// position before being stored by id. Entries already in the caller's map are kept unless they
// have the same id, in which case they are replaced.
std::vector<DevTimeLine> family_lines(Db& db, const DevTimeLine& base, LineSources& sources) {
    std::vector<LineSource> in_order;
    std::vector<DevTimeLine> lines = developer_lines(db, base.developer, in_order);
    for (size_t i = 0; i < lines.size(); ++i)
        sources[lines[i].id] = std::move(in_order[i]);
    return lines;
}

std::string line_provenance(const LineSource& source) {
    // The user's own figures are never shown as the maker's.
    if (source.user || source.text.empty()) return source_label(source);
    return "publié : " + source.text;
}

// ---------------------------------------------------------------------------

struct PublishedModel::Impl {
    // The indexes below hold positions in this vector, and cached grids hold pointers to its
    // elements. It must not change after build().
    std::vector<EvidenceLine> lines;
    ModelCoefficients k;
    std::map<std::int64_t, size_t> by_id;
    // Film first, folded, then the document. build() cuts the film off again at the first bar.
    std::map<std::string, std::vector<size_t>> by_series;                         // film|document
    std::map<std::string, std::vector<std::pair<std::string, size_t>>> documents; // film
    BoxSpeeds box;
    PublishedRange range;
    std::vector<FilmSlopes> slopes;                                // one per series
    std::map<Maker, std::pair<double, double>> maker_temperatures; // printed range per maker
    // Filled by estimate(), which is const, so even a const call may write here. Sharing one model
    // between threads takes a lock outside it.
    mutable std::map<std::string, std::shared_ptr<const Grid>> grids;

    void build();
    std::shared_ptr<const Grid> grid(const std::string& key, const std::vector<Point>& points,
                                     const std::string& film, Maker maker) const;
    // The film's slope when it rests on a span and lies within the others'.
    std::optional<Slope> film_slope(const std::string& film, const Slope& own,
                                    Slope FilmSlopes::*which, double least_span) const;
};

// The order matters: box speeds come from all the lines and must be ready before the range in
// stops and the slopes of each series, which both measure against them.
void PublishedModel::Impl::build() {
    std::vector<DevTimeLine> plain;
    for (size_t i = 0; i < lines.size(); ++i) {
        const EvidenceLine& e = lines[i];
        // If two lines share an id, the later one is what line() returns; both still count as
        // evidence in their series.
        by_id[e.line.id] = i;
        const std::string film = folded(e.line.film);
        by_series[film + "|" + e.document].push_back(i);
        auto& docs = documents[film];
        auto it = std::find_if(docs.begin(), docs.end(),
                               [&e](const auto& d) { return d.first == e.document; });
        if (it == docs.end())
            docs.push_back({e.document, 1});
        else
            ++it->second;
        plain.push_back(e.line);
    }
    box = film_box_speeds(plain);
    bool first = true;
    bool ratio_seen = false, stops_seen = false;
    for (const EvidenceLine& e : lines) {
        const double t = e.line.temperature_c;
        const double r = parse_dilution_ratio(e.line.dilution);
        const double ei = iso_value(e.line.iso);
        if (first) {
            range.min_temp = range.max_temp = t;
            first = false;
        }
        range.min_temp = std::min(range.min_temp, t);
        range.max_temp = std::max(range.max_temp, t);
        if (r > 0) {
            if (!ratio_seen) range.min_ratio = range.max_ratio = r;
            ratio_seen = true;
            range.min_ratio = std::min(range.min_ratio, r);
            range.max_ratio = std::max(range.max_ratio, r);
        }
        auto b = box.find(folded(e.line.film));
        // A line whose film has no box speed adds nothing to the range in stops, though its
        // temperature and dilution still count. Stops are counted from each film's own box speed,
        // so films of different speeds share one range: EI 800 on a 400 film counts as +1.
        if (ei > 0 && b != box.end() && b->second > 0) {
            const double s = std::log2(ei / b->second);
            if (!stops_seen) range.min_stops = range.max_stops = s;
            stops_seen = true;
            range.min_stops = std::min(range.min_stops, s);
            range.max_stops = std::max(range.max_stops, s);
        }
        const Maker m = maker_of(e.source);
        // Gathered over all films of the model, not per series, because it is compared with a rule
        // the maker states for its tables as a whole.
        auto [it, added] = maker_temperatures.try_emplace(m, t, t);
        if (!added) {
            it->second.first = std::min(it->second.first, t);
            it->second.second = std::max(it->second.second, t);
        }
    }
    range.known = !first;
    for (const auto& [key, indexes] : by_series) {
        std::vector<Point> points;
        for (size_t i : indexes)
            points.push_back(point_of(lines[i]));
        const std::string film = key.substr(0, key.find('|'));
        auto b = box.find(film);
        slopes.push_back(film_slopes(film, points, b == box.end() ? 0 : b->second));
    }
}

// Gives the film's own slope when it rests on at least one pair and a wide enough span, and is not
// an outlier among the other films; otherwise nothing, and the caller goes on to the developer's
// coefficient. If two others show -0.06 and -0.10, then -0.08 is taken and -0.12 refused.
std::optional<Slope> PublishedModel::Impl::film_slope(const std::string& film, const Slope& own,
                                                      Slope FilmSlopes::*which,
                                                      double least_span) const {
    if (own.pairs < 1 || own.span < least_span - 1e-9) return std::nullopt;
    double lo = 0, hi = 0;
    int others = 0;
    for (const FilmSlopes& f : slopes) {
        const Slope& s = f.*which;
        // The film's own series are left out, whichever sheet they come from, so it is not judged
        // against itself. The rest are counted by series, so a film printed on two sheets adds two
        // values.
        if (f.film == film || s.pairs < 1 || s.span < least_span - 1e-9) continue;
        lo = others ? std::min(lo, s.value) : s.value;
        hi = others ? std::max(hi, s.value) : s.value;
        ++others;
    }
    // With fewer than two other films there is no range to hold it to.
    if (others >= 2 && (own.value < lo - 1e-9 || own.value > hi + 1e-9)) return std::nullopt;
    return own;
}

// Needs at least one point, and points that agree on which directions are readable, since the
// first one decides for all. estimate() selects them that way. The key must name that same
// selection, as a cached grid is returned without looking at the points again.
std::shared_ptr<const Grid> PublishedModel::Impl::grid(const std::string& key,
                                                       const std::vector<Point>& points,
                                                       const std::string& film, Maker maker) const {
    if (auto it = grids.find(key); it != grids.end()) return it->second;
    auto g = std::make_shared<Grid>();
    g->on[AxDilution] = points.front().ratio > 0;
    g->on[AxStops] = points.front().ei > 0;
    g->on[AxTemperature] = true;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double> values;
        if (g->on[static_cast<size_t>(axis)])
            for (const Point& p : points)
                values.push_back(coordinate(p, axis));
        else
            values.push_back(0);
        g->levels[static_cast<size_t>(axis)] = levels_of(values, tolerance(axis));
        g->n[static_cast<size_t>(axis)] =
            static_cast<int>(g->levels[static_cast<size_t>(axis)].size());
    }
    g->dilution_labels.assign(static_cast<size_t>(g->n[AxDilution]), "");
    g->eis.assign(static_cast<size_t>(g->n[AxStops]), 0);
    g->cells.assign(static_cast<size_t>(g->n[0] * g->n[1] * g->n[2]), Cell{});
    std::vector<int> counts(g->cells.size(), 0);
    for (const Point& p : points) {
        std::array<int, 3> at{};
        for (int axis = 0; axis < 3; ++axis)
            at[static_cast<size_t>(axis)] = g->on[static_cast<size_t>(axis)]
                                                ? level_index(g->levels[static_cast<size_t>(axis)],
                                                              coordinate(p, axis), tolerance(axis))
                                                : 0;
        const size_t c = g->index(at);
        Cell& cell = g->cells[c];
        // Two lines of one cell (the same conditions written two ways): their mean.
        cell.y = (cell.y * counts[c] + p.y) / (counts[c] + 1);
        ++counts[c];
        cell.known = true;
        if (!cell.line) cell.line = p.e;
        // Where merged texts differ, the first line gives the label of the dilution, while the
        // last one gives the EI shown for its level.
        if (g->dilution_labels[static_cast<size_t>(at[AxDilution])].empty())
            g->dilution_labels[static_cast<size_t>(at[AxDilution])] =
                dilution_label(p.e->line.dilution);
        g->eis[static_cast<size_t>(at[AxStops])] = p.ei;
    }

    // The film's own slopes, and the direction of the dilution.
    FilmSlopes own;
    {
        auto b = box.find(film);
        own = film_slopes(film, points, b == box.end() ? 0 : b->second);
    }
    if (own.dilution.pairs > 0 && own.dilution.value < 0) g->dir[AxDilution] = -1;

    const ModelCoefficients& kc = k;
    const DeveloperCoefficients& kv = kc.values;
    // Turns a percentage lost per degree into a slope: 8 % gives ln 0.92 = -0.083. The negated
    // test also catches a value that is not a number, and the floor of 0.05 keeps the logarithm
    // finite at 100 % or more.
    auto ln_base = [](double pct) {
        double b = 1.0 - pct / 100.0;
        if (!(b >= 0.05)) b = 0.05;
        return std::log(b);
    };

    // Temperature: the user's, the film's own, the developer's, the default;
    // past the maker's printed temperatures, the maker's rule.
    {
        Reach& r = g->reach[AxTemperature];
        double slope = ln_base(kv.temp_coeff_pct);
        std::string note;
        if (kc.temp_origin == CoefficientOrigin::User) {
            note = "avec " + pct_text(slope) + " " + origin_text(kc.temp_origin, 0);
        } else if (auto f = film_slope(film, own.temperature, &FilmSlopes::temperature,
                                       kFilmTemperatureSpan)) {
            slope = f->value;
            note = "avec " + pct_text(slope) + " " + origin_text(CoefficientOrigin::Film, f->lines);
        } else {
            note = "avec " + pct_text(slope) + " " + origin_text(kc.temp_origin, kc.temp_lines);
            r.below_default = r.above_default = kc.temp_origin == CoefficientOrigin::Default;
        }
        // Holds for the slope whatever its source: at least 0.2 % and at most about 11 % of time
        // lost per °C. It also guarantees that a warmer bath never gets a longer time from the
        // slope.
        slope = std::clamp(slope, -kSteepestTemperatureSlope, -kLeastTemperatureSlope);
        r.below = r.above = slope;
        r.below_note = r.above_note = note;
        const TemperatureRule rule = temperature_rule(maker);
        auto printed = maker_temperatures.find(maker);
        if (rule.known && printed != maker_temperatures.end() &&
            kc.temp_origin != CoefficientOrigin::User) {
            r.has_rule = true;
            // Starts the rule at the wider of two limits, its own and the temperatures the maker's
            // lines in the model really print. If those go down to 18 °C, the rule for colder
            // baths begins at 18 and not at 20. A coefficient typed by the user switches the rule
            // off altogether.
            r.rule_from_low = std::min(rule.low, printed->second.first);
            r.rule_from_high = std::max(rule.high, printed->second.second);
            r.rule_below = rule.colder;
            r.rule_above = rule.warmer;
            r.rule_note = rule.text;
        }
    }
    // EI: the user's, the maker's rule, the film's own, the developer's.
    {
        Reach& r = g->reach[AxStops];
        const PushRule rule = push_rule(maker);
        // Both are positive or zero per stop; the minus sign turns a factor below 1 around. A pull
        // factor of 0.80 gives 0.223, and one stop down subtracts it, hence x0.80. The limits at 1
        // keep a push from shortening the time and a pull from lengthening it.
        double up = std::log(std::max(kv.push_factor, 1.0));
        double down = -std::log(std::min(kv.pull_factor, 1.0)); // per stop, the time falls
        std::string up_note = "avec x" + format_fixed(kv.push_factor, 2) + " par stop " +
                              origin_text(kc.push_origin, kc.push_lines);
        std::string down_note = "avec x" + format_fixed(kv.pull_factor, 2) + " par stop " +
                                origin_text(kc.pull_origin, kc.pull_lines);
        bool up_default = kc.push_origin == CoefficientOrigin::Default;
        bool down_default = kc.pull_origin == CoefficientOrigin::Default;
        // Push and pull are settled separately, so the user may type one and leave the other to
        // the maker's rule. That rule, where there is one, comes before any measured value.
        if (kc.push_origin != CoefficientOrigin::User) {
            if (rule.known) {
                up = rule.per_stop;
                up_note = "avec la " + rule.text;
                up_default = false;
            } else if (auto f = film_slope(film, own.push, &FilmSlopes::push, kFilmStopsSpan)) {
                up = std::max(f->value, 0.0);
                up_note = "avec x" + format_fixed(std::exp(up), 2) + " par stop " +
                          origin_text(CoefficientOrigin::Film, f->lines);
                up_default = false;
            }
        }
        if (kc.pull_origin != CoefficientOrigin::User) {
            if (rule.known) {
                down = rule.per_stop;
                down_note = "avec la " + rule.text;
                down_default = false;
            } else if (auto f = film_slope(film, own.pull, &FilmSlopes::pull, kFilmStopsSpan)) {
                down = std::max(f->value, 0.0);
                down_note = "avec x" + format_fixed(std::exp(-down), 2) + " par stop " +
                            origin_text(CoefficientOrigin::Film, f->lines);
                down_default = false;
            }
        }
        r.above = up;
        r.below = down;
        r.above_note = up_note;
        r.below_note = down_note;
        r.above_default = up_default;
        r.below_default = down_default;
    }
    // Dilution: the user's, the film's own, the developer's; a sheet whose
    // own times fall with more water is never carried on the other way.
    {
        Reach& r = g->reach[AxDilution];
        // The slope is an exponent on the dilution ratio: with 0.5, going from a ratio of 2 to 4
        // multiplies the time by 2^0.5 = 1.41.
        double e = kv.dilution_exponent;
        std::string note = "avec l'exposant " + format_fixed(e, 2) + " " +
                           origin_text(kc.dilution_origin, kc.dilution_lines);
        bool is_default = kc.dilution_origin == CoefficientOrigin::Default;
        if (kc.dilution_origin != CoefficientOrigin::User)
            if (auto f = film_slope(film, own.dilution, &FilmSlopes::dilution, kFilmDilutionSpan);
                f || g->dir[AxDilution] < 0) {
                e = f ? f->value : 0.0;
                note = f ? "avec l'exposant " + format_fixed(e, 2) + " " +
                               origin_text(CoefficientOrigin::Film, f->lines)
                         : "sans changement (les temps de la fiche raccourcissent avec la "
                           "dilution)";
                is_default = false;
            }
        // The exponent never goes against the direction of the grid, because complete() holds its
        // cells monotone that way and a reach of the other sign would bend the curve back at the
        // last level.
        if (g->dir[AxDilution] > 0)
            e = std::max(e, 0.0);
        else
            e = std::min(e, 0.0);
        r.below = r.above = e;
        r.below_note = r.above_note = note;
        r.below_default = r.above_default = is_default;
        r.exponent = e;
    }

    // The steps the rows show; where no row joins two levels, the reach.
    // A coefficient the user typed is the step itself: it wins over what
    // the other lines show, never over a published line.
    std::array<Profile, 3> profile;
    // For the EI the push coefficient speaks for the whole direction: its origin decides here, and
    // its slope is the one used between levels, below box speed as well.
    const std::array<bool, 3> users{kc.dilution_origin == CoefficientOrigin::User,
                                    kc.push_origin == CoefficientOrigin::User,
                                    kc.temp_origin == CoefficientOrigin::User};
    for (int axis = 0; axis < 3; ++axis) {
        const Reach& r = g->reach[static_cast<size_t>(axis)];
        const std::vector<double>& lv = g->levels[static_cast<size_t>(axis)];
        profile[static_cast<size_t>(axis)] = users[static_cast<size_t>(axis)]
                                                 ? coefficient_profile(lv, r.above, r.above_note)
                                                 : axis_profile(*g, axis, r.above, r.above_note);
    }
    // Comes after the reaches and profiles, which it uses, and before the grid is stored. Once in
    // the cache a grid is shared and read-only.
    complete(*g, profile);

    grids.emplace(key, g);
    return g;
}

// Takes the lines as they are, without the checks of makers_lines(). A caller that does not go
// through the other constructor has to filter them first.
PublishedModel::PublishedModel(std::vector<EvidenceLine> lines, const ModelCoefficients& k)
    : impl_(std::make_unique<Impl>()) {
    impl_->lines = std::move(lines);
    impl_->k = k;
    impl_->build();
}

PublishedModel::PublishedModel(std::span<const DevTimeLine> family, const LineSources& sources,
                               const ModelCoefficients& k)
    : PublishedModel(makers_lines(family, sources), k) {}

// The destructor and the moves are defined here because Impl is complete only in this file, and
// unique_ptr needs the full type to delete it.
PublishedModel::~PublishedModel() = default;
// Moving hands over the same Impl, so pointers from line() and those inside cached grids stay
// good. The model moved from has no Impl left and may only be destroyed or assigned to.
PublishedModel::PublishedModel(PublishedModel&&) noexcept = default;
PublishedModel& PublishedModel::operator=(PublishedModel&&) noexcept = default;

const PublishedRange& PublishedModel::range() const {
    return impl_->range;
}

const ModelCoefficients& PublishedModel::coefficients() const {
    return impl_->k;
}

const std::vector<EvidenceLine>& PublishedModel::lines() const {
    return impl_->lines;
}

// Null for an unknown id. The pointer belongs to the model and must not outlive it.
const EvidenceLine* PublishedModel::line(std::int64_t id) const {
    auto it = impl_->by_id.find(id);
    return it == impl_->by_id.end() ? nullptr : &impl_->lines[it->second];
}

double PublishedModel::box_speed(std::string_view film) const {
    auto it = impl_->box.find(folded(film));
    return it == impl_->box.end() ? 0 : it->second;
}

// The preferred document wins as soon as the film has any line in it, however few. Otherwise the
// one with the most lines is taken, and the first met when two are equal. For an unknown film the
// preferred name comes back as it is, and estimate() then finds no series.
std::string PublishedModel::series_document(std::string_view film,
                                            std::string_view preferred) const {
    auto it = impl_->documents.find(folded(film));
    if (it == impl_->documents.end()) return std::string(preferred);
    std::string best;
    size_t most = 0;
    for (const auto& [doc, count] : it->second) {
        if (doc == preferred) return doc;
        if (count > most) {
            most = count;
            best = doc;
        }
    }
    return best;
}

namespace {

// Where a value lies along one direction of a grid.
struct Place {
    // Three cases share this type. On a level, lo equals hi and delta is 0; between two, w is the
    // share of hi; beyond the ends, lo and hi both name the last level and delta is the signed
    // distance past it.
    int lo = 0, hi = 0;
    double w = 0;     // weight of hi
    double delta = 0; // beyond the levels: the distance past the nearest one
    bool exact = true;
};

// With levels 20 and 24 °C, 23 gives lo 0, hi 1 and w 0.75; 26 gives the last level and a delta of
// 2; 18 gives the first and -2. A value within the tolerance of a level snaps to it and stays
// exact. There must be at least one level.
Place place(const std::vector<double>& lv, double v, double tol) {
    Place p;
    const int n = static_cast<int>(lv.size());
    if (v < lv.front() - tol) {
        p.delta = v - lv.front();
        p.exact = false;
        return p;
    }
    if (v > lv.back() + tol) {
        p.lo = p.hi = n - 1;
        p.delta = v - lv.back();
        p.exact = false;
        return p;
    }
    if (int i = level_index(lv, v, tol); i >= 0) {
        p.lo = p.hi = i;
        return p;
    }
    for (int i = 0; i + 1 < n; ++i)
        if (v > lv[static_cast<size_t>(i)] && v < lv[static_cast<size_t>(i + 1)]) {
            p.lo = i;
            p.hi = i + 1;
            p.w = (v - lv[static_cast<size_t>(i)]) /
                  (lv[static_cast<size_t>(i + 1)] - lv[static_cast<size_t>(i)]);
            p.exact = false;
            break;
        }
    return p;
}

void add_unique(std::vector<std::string>& list, const std::string& s) {
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

void add_unique(std::vector<std::int64_t>& list, std::int64_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// The change of the logarithm of the time beyond the temperatures of the
// series, with what it rests on.
double temperature_reach(const Reach& r, double t, double low, double high, std::string& note) {
    // Inside the printed temperatures, tolerance included, the change is 0 and the note is left
    // untouched.
    if (t >= low - kSameTemperature && t <= high + kSameTemperature) return 0;
    const bool above = t > high;
    const double edge = above ? high : low;
    const double normal = above ? r.above : r.below;
    note = "Température : extrapolée depuis " + temperature_text(edge);
    if (!r.has_rule) {
        note += " " + (above ? r.above_note : r.below_note);
        return normal * (t - edge);
    }
    // The maker's rule starts where its printed temperatures end.
    const double from = above ? std::max(edge, r.rule_from_high) : std::min(edge, r.rule_from_low);
    // Three stretches are possible: the slope alone, the rule alone when it starts at the series'
    // own edge, or the slope and then the rule. With an edge at 20 °C, a rule from 24 °C and a
    // target of 26, the slope covers 4 degrees and the rule the last 2.
    const double rule = above ? r.rule_above : r.rule_below;
    const bool reaches_rule = above ? t > from : t < from;
    const bool before_rule = std::fabs(from - edge) > kSameTemperature;
    double y = 0;
    if (before_rule) {
        // Stops the ordinary slope at the target or at the start of the rule, whichever comes
        // first, so no degree is counted twice.
        const double until = above ? std::min(t, from) : std::max(t, from);
        y += normal * (until - edge);
        note += " " + (above ? r.above_note : r.below_note);
        if (reaches_rule) note += " jusqu'à " + temperature_text(from) + ", puis la " + r.rule_note;
    } else {
        note += " avec la " + r.rule_note;
    }
    if (reaches_rule) y += rule * (t - from);
    return y;
}

} // namespace

// Finds the series, picks the lines comparable with the target, interpolates in their grid and
// adds the reach beyond it. The result has found set to false when the film has no series or no
// line fits. Notes, origins and ids are gathered along the way, so the explanation follows the
// same path as the figure.
PublishedEstimate PublishedModel::estimate(const PublishedTarget& target) const {
    PublishedEstimate out;
    const Impl& m = *impl_;
    const std::string film = folded(target.film);
    const std::string doc = series_document(film, target.document);
    auto series = m.by_series.find(film + "|" + doc);
    if (series == m.by_series.end()) return out;

    const double ratio = parse_dilution_ratio(target.dilution);
    const std::string dil_key = folded(target.dilution);
    const std::string iso_key = folded(target.iso);
    std::vector<Point> points;
    for (size_t i : series->second) {
        Point p = point_of(m.lines[i]);
        // A readable dilution is compared by ratio, so the lines without one drop out. An
        // unreadable one can only be matched as text, and then the direction has a single level.
        // The EI follows the same rule.
        if (ratio > 0 ? !(p.ratio > 0) : p.dil_key != dil_key) continue;
        if (target.ei > 0 ? !(p.ei > 0) : p.iso_key != iso_key) continue;
        points.push_back(std::move(p));
    }
    if (points.empty()) return out;
    // The texts enter the key only when they took part in the selection. Targets that differ just
    // in readable values share one grid, which makes sampling a curve cheap.
    const std::string key =
        film + "|" + doc + "|" + (ratio > 0 ? "" : dil_key) + "|" + (target.ei > 0 ? "" : iso_key);
    const Maker maker = maker_of(points.front().e->source);
    std::shared_ptr<const Grid> gp = m.grid(key, points, film, maker);
    const Grid& g = *gp;

    std::array<double, 3> v{ratio > 0 ? std::log(ratio) : 0,
                            target.ei > 0 ? std::log2(target.ei) : 0, target.temperature_c};
    std::array<Place, 3> at;
    for (int axis = 0; axis < 3; ++axis)
        at[static_cast<size_t>(axis)] = g.on[static_cast<size_t>(axis)]
                                            ? place(g.levels[static_cast<size_t>(axis)],
                                                    v[static_cast<size_t>(axis)], tolerance(axis))
                                            : Place{};

    // The cells around the target, weighted.
    double y = 0;
    bool completed = false;
    std::vector<std::string> completed_notes;
    // Each of the eight numbers is a corner of the box around the target, one bit per direction
    // choosing the upper level. The weight is the product of the three shares. Halfway between 600
    // s at 20 °C and 420 s at 24 °C this gives the square root of 600 x 420, about 502 s, and not
    // 510.
    for (int ci = 0; ci < 8; ++ci) {
        std::array<int, 3> idx{};
        double w = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const Place& p = at[static_cast<size_t>(axis)];
            const bool high = (ci >> axis) & 1;
            // On a level, or beyond the last one, both ends are the same cell. Dropping the upper
            // corner keeps it from counting twice.
            if (p.lo == p.hi && high) {
                w = 0;
                break;
            }
            idx[static_cast<size_t>(axis)] = high ? p.hi : p.lo;
            w *= p.lo == p.hi ? 1.0 : (high ? p.w : 1.0 - p.w);
        }
        if (w <= 0) continue;
        const Cell& c = g.cells[g.index(idx)];
        y += w * c.y;
        // Too small a share to be cited as evidence, though it still enters the sum and the
        // weights keep adding up to 1.
        if (w < 1e-9) continue;
        if (c.known) {
            add_unique(out.anchor_ids, c.line->line.id);
        } else {
            completed = true;
            add_unique(completed_notes, c.how);
            for (auto id : c.from)
                add_unique(out.anchor_ids, id);
        }
    }

    // Beyond the levels.
    std::vector<std::string> notes;
    const Place& pt = at[AxTemperature];
    const std::vector<double>& tl = g.levels[AxTemperature];
    if (pt.lo != pt.hi) {
        notes.push_back("Température : interpolée entre " +
                        temperature_text(tl[static_cast<size_t>(pt.lo)]) + " et " +
                        temperature_text(tl[static_cast<size_t>(pt.hi)]) + " (lignes publiées)");
    } else if (pt.delta != 0) {
        std::string note;
        y += temperature_reach(g.reach[AxTemperature], target.temperature_c, tl.front(), tl.back(),
                               note);
        notes.push_back(note);
        // Tells the caller that the figure leans on a coefficient nobody measured. It is raised
        // only beyond the levels; a default used to complete a cell shows in that cell's note
        // instead.
        out.temp_default = pt.delta > 0 ? g.reach[AxTemperature].above_default
                                        : g.reach[AxTemperature].below_default;
        if (g.reach[AxTemperature].has_rule) {
            const Reach& r = g.reach[AxTemperature];
            const double edge = pt.delta > 0 ? tl.back() : tl.front();
            const double from =
                pt.delta > 0 ? std::max(edge, r.rule_from_high) : std::min(edge, r.rule_from_low);
            // The rule carries it all the way: no default coefficient.
            if (std::fabs(from - edge) <= kSameTemperature) out.temp_default = false;
        }
    }
    const Place& ps = at[AxStops];
    if (g.on[AxStops]) {
        if (ps.lo != ps.hi) {
            notes.push_back("Poussée / retrait : interpolé entre " + g.level_text(AxStops, ps.lo) +
                            " et " + g.level_text(AxStops, ps.hi));
        } else if (ps.delta > 0) {
            y += ps.delta * g.reach[AxStops].above;
            notes.push_back("Poussée : extrapolée depuis " + g.level_text(AxStops, ps.lo) + " " +
                            g.reach[AxStops].above_note);
            // One flag covers push and pull, since a target can lie beyond the levels on one side
            // only.
            out.push_default = g.reach[AxStops].above_default;
        } else if (ps.delta < 0) {
            y += ps.delta * g.reach[AxStops].below;
            notes.push_back("Retrait : extrapolé depuis " + g.level_text(AxStops, ps.lo) + " " +
                            g.reach[AxStops].below_note);
            out.push_default = g.reach[AxStops].below_default;
        }
    }
    const Place& px = at[AxDilution];
    if (g.on[AxDilution]) {
        if (px.lo != px.hi) {
            notes.push_back("Dilution : interpolée entre " + g.level_text(AxDilution, px.lo) +
                            " et " + g.level_text(AxDilution, px.hi) + " (lignes publiées)");
        } else if (px.delta != 0) {
            const Reach& r = g.reach[AxDilution];
            y += px.delta * (px.delta > 0 ? r.above : r.below);
            notes.push_back("Dilution : extrapolée depuis " + g.level_text(AxDilution, px.lo) +
                            " " + (px.delta > 0 ? r.above_note : r.below_note));
            out.dilution_default = px.delta > 0 ? r.above_default : r.below_default;
            // Given out only when the dilution was really carried beyond the levels, with the sign
            // the grid allowed.
            out.dilution_exponent = r.exponent;
        }
    }
    for (const auto& n : completed_notes)
        notes.push_back(n);

    out.found = true;
    out.seconds = std::exp(y);
    bool between = false, beyond = false, all_exact = true;
    for (int axis = 0; axis < 3; ++axis) {
        const Place& p = at[static_cast<size_t>(axis)];
        between = between || p.lo != p.hi;
        beyond = beyond || p.delta != 0;
        all_exact = all_exact && p.exact;
    }
    // Extrapolated and interpolated exclude each other, and going beyond the levels in any
    // direction wins. A target that falls on a completed cell counts as interpolated although it
    // lies on a level in each direction, and exact needs published cells throughout.
    out.extrapolated = beyond;
    out.interpolated = !beyond && (between || completed);
    out.exact = all_exact && !completed;
    out.notes = std::move(notes);

    // The nearest published line of the series.
    double best = 0;
    // Adds the distances of the directions instead of squaring them, so 2 °C and half a stop
    // together count 1. The first line wins a tie. This line is for display; the estimate itself
    // may rest on others.
    for (const Point& p : points) {
        double d = std::fabs(p.t - target.temperature_c) / kTemperatureUnit;
        if (g.on[AxStops]) d += std::fabs(std::log2(p.ei) - v[AxStops]);
        if (g.on[AxDilution]) d += std::fabs(std::log(p.ratio) - v[AxDilution]) / kDilutionUnit;
        if (!out.nearest_id || d < best - 1e-12) {
            best = d;
            out.nearest_id = p.e->line.id;
            out.nearest_seconds = static_cast<double>(p.e->line.duration_sec);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

namespace {

std::string stops_text(double stops) {
    const double r = std::round(stops * 10) / 10;
    return (r > 0 ? "+" : "") + format_trimmed(r, 1);
}

// The ratio counts the whole against the stock, so 4 reads "1+3" and 1 reads "stock".
std::string dilution_of_ratio(double ratio) {
    if (std::fabs(ratio - 1) < 1e-9) return "stock";
    return "1+" + format_trimmed(ratio - 1, 2);
}

// Why the real conditions lie beyond what the makers publish for the
// developer; empty when they lie within.
std::string outside_text(const PublishedModel& model, const DevTimeLine& base,
                         const BasisConditions& c, double target_ei) {
    // Compares with everything published for the developer, all films together, and not with the
    // film's own series. A time can therefore be extrapolated for one film and still draw no text
    // here. Several reasons are put on separate lines.
    const PublishedRange& r = model.range();
    if (!r.known) return {};
    std::string out;
    auto add = [&out](const std::string& s) {
        if (!out.empty()) out += '\n';
        out += s;
    };
    const double t = c.real_temp_c;
    if (t < r.min_temp - kSameTemperature || t > r.max_temp + kSameTemperature)
        add("Hors des tables : " + temperature_text(t) +
            (std::fabs(r.max_temp - r.min_temp) < kSameTemperature
                 ? " alors que les fiches de ce révélateur ne publient que " +
                       temperature_text(r.min_temp) + "."
                 : " est en dehors des températures publiées pour ce révélateur (de " +
                       format_temperature(r.min_temp) + " à " + temperature_text(r.max_temp) +
                       ")."));
    const double ratio = parse_dilution_ratio(c.real_dilution);
    // The margin is relative because ratios run from 1 to large numbers. It absorbs rounding only.
    if (ratio > 0 && r.min_ratio > 0 &&
        (ratio < r.min_ratio * (1 - 1e-6) || ratio > r.max_ratio * (1 + 1e-6)))
        add("Hors des tables : la dilution " + trim(c.real_dilution) +
            (std::fabs(r.max_ratio - r.min_ratio) < 1e-9
                 ? " alors que les fiches de ce révélateur ne publient que " +
                       dilution_of_ratio(r.min_ratio) + "."
                 : " est en dehors de celles publiées pour ce révélateur (de " +
                       dilution_of_ratio(r.min_ratio) + " à " + dilution_of_ratio(r.max_ratio) +
                       ")."));
    const double box = model.box_speed(base.film);
    const double base_ei = iso_value(base.iso);
    // Speaks of the EI only when it was changed from the base line's own: a film used at the EI
    // its line states is not outside the tables, however far that is from box speed.
    if (target_ei > 0 && box > 0 && std::fabs(std::log2(target_ei / base_ei)) > kSameStops) {
        const double s = std::log2(target_ei / box);
        if (s < r.min_stops - kSameStops || s > r.max_stops + kSameStops)
            add("Hors des tables : " + ei_text(target_ei) + " (" + stops_text(s) +
                " stop par rapport à " + ei_text(box) + ")" +
                (r.max_stops - r.min_stops < kSameStops
                     ? " alors que les fiches de ce révélateur ne publient aucune poussée ni "
                       "aucun retrait."
                     : " est en dehors des poussées et retraits publiés pour ce révélateur (de " +
                           stops_text(r.min_stops) + " à " + stops_text(r.max_stops) + " stops)."));
    }
    return out;
}

} // namespace

PublishedBasis published_basis(const DevTimeLine& base, const LineSource& base_source,
                               const PublishedModel& model, const BasisConditions& c) {
    PublishedBasis out;
    // Such a line gives an invalid basis without any text. A duration under 1 second has to stop
    // here too, because it is the divisor of the temperature factor below.
    if (is_derived_line(base) || base.duration_sec < 1) return out;
    const ModelCoefficients& k = model.coefficients();
    // A maker's line is a point of its own sheet's series; the user's own
    // line takes the steps of the sheet that prints the film the most.
    const bool makers = is_makers_line(base, base_source);
    const std::string doc =
        model.series_document(base.film, makers ? document_of(base_source.text) : "");

    const double base_ei = iso_value(base.iso);
    PublishedTarget t;
    t.film = base.film;
    t.document = doc;
    t.dilution = base.dilution;
    t.ei = base_ei;
    t.iso = base.iso;
    t.temperature_c = base.temperature_c;
    // The user's line needs this estimate as the reference its steps are counted from. A maker's
    // line does not, since its printed time is itself a point of the grid.
    const PublishedEstimate at_base = makers ? PublishedEstimate{} : model.estimate(t);
    t.temperature_c = c.real_temp_c;
    const PublishedEstimate at_temp = model.estimate(t);
    // An EI given outright wins over the stops; otherwise each stop doubles or halves the base, so
    // 400 and +1 give 800. It stays 0 when the base has no readable EI.
    const double target_ei =
        base_ei > 0 ? (c.ei > 0 ? c.ei : base_ei * std::ldexp(1.0, static_cast<int>(c.stops))) : 0;
    if (base_ei > 0) t.ei = target_ei;
    // The conditions change in a fixed order, temperature, then EI, then dilution, each estimate
    // keeping the changes before it. The factors below are ratios of neighbours in this chain, so
    // their product leads from the base time to the real conditions.
    const PublishedEstimate at_ei = base_ei > 0 ? model.estimate(t) : at_temp;
    t.dilution = c.real_dilution;
    const PublishedEstimate real = model.estimate(t);
    // The basis stays invalid, and the text is set just for the user's own line. A missing
    // estimate for the real dilution is not a reason to stop; it is handled below.
    if (!at_temp.found || !at_ei.found || (!makers && !at_base.found)) {
        // No published line of the film to take the steps from: the
        // developer's coefficients, from the user's own line as it stands.
        if (!makers)
            out.text = "Base : " + line_provenance(base_source) +
                       ", corrigé avec les coefficients du révélateur";
        return out;
    }

    out.valid = true;
    const double b = static_cast<double>(base.duration_sec);
    // The user's line keeps its own time; the sheet gives the steps from it.
    const double scale = makers ? 1.0 : b / at_base.seconds;
    // For the user's line the scale cancels the gap to the sheet. With 600 s typed where the sheet
    // gives 540, and 432 for the real bath, the factor is 432 x (600 / 540) / 600 = 0.80, the same
    // ratio as 432 / 540.
    out.temperature_factor = at_temp.seconds * scale / b;
    if (base_ei > 0) {
        out.push_pull_factor = at_ei.seconds / at_temp.seconds;
    } else {
        // Without an EI the lines cannot be told apart by speed: the
        // coefficient alone.
        out.push_pull_factor =
            push_pull_factor(c.stops, k.values.push_factor, k.values.pull_factor);
        out.push_default = c.stops > 0   ? k.push_origin == CoefficientOrigin::Default
                           : c.stops < 0 ? k.pull_origin == CoefficientOrigin::Default
                                         : false;
    }
    // When the sheet says nothing of the real dilution, the notes and lines cited come from the
    // step before it, and the dilution factor is -1. That value is a mark and must not be
    // multiplied into a time.
    const PublishedEstimate& used = real.found ? real : at_ei;
    out.dilution_factor = real.found ? real.seconds / at_ei.seconds : -1;
    out.temp_default = used.temp_default;
    out.push_default = out.push_default || used.push_default;
    out.dilution_default = real.found && real.dilution_default;
    out.dilution_exponent = real.dilution_exponent;
    out.exact = makers && used.exact && c.stops == 0;
    out.nearest_seconds = used.nearest_seconds * scale;
    if (const EvidenceLine* n = model.line(used.nearest_id)) {
        const DevTimeLine& l = n->line;
        out.nearest_temp_c = l.temperature_c;
        out.nearest_text = format_duration(l.duration_sec) + ", " + dilution_label(l.dilution) +
                           ", " + (l.iso.empty() ? "" : "EI " + trim(l.iso) + ", ") +
                           temperature_text(l.temperature_c);
    }
    out.outside = outside_text(model, base, c, target_ei);

    // The agitation the lines used assume; the rotary factor follows it.
    std::vector<std::string> refs;
    // Starts false when no line is cited, so that an empty list does not pass for one where all
    // are measured.
    bool all_measured = !used.anchor_ids.empty();
    bool any_known = false;
    std::optional<AgitationReference> first_ref;
    for (auto id : used.anchor_ids) {
        const EvidenceLine* e = model.line(id);
        const AgitationReference ref = agitation_reference(e ? e->source : "");
        // The first line cited sets the agitation that the user's plan is compared with, while the
        // text lists each distinct reference.
        if (!first_ref) first_ref = ref;
        add_unique(refs, ref.text);
        any_known = any_known || ref.known;
        all_measured = all_measured && ref.measured_rotary;
    }
    std::string rotary_note;
    // The measured factor needs three things: all cited lines from a maker with measured rotary
    // tables, a value above 0, and no coefficient typed by the user. Otherwise the general
    // reduction is used, with its origin in the note.
    if (all_measured && k.rotary_30s > 0 && k.rotary_origin != CoefficientOrigin::User) {
        out.rotary_factor = k.rotary_30s;
        // Rotary tables printing the small-tank times need no warning.
        out.rotary_as_tank = std::fabs(k.rotary_30s - 1.0) < 0.005;
        rotary_note = "Rotatif : x" + format_fixed(k.rotary_30s, 2) + " mesuré sur " +
                      std::to_string(k.rotary_30s_lines) +
                      " lignes des tables rotatives du fabricant (sa référence agite déjà "
                      "toutes les 30 s)";
    } else {
        out.rotary_factor = k.values.rotary_reduction;
        rotary_note = "Rotatif : x" + format_fixed(k.values.rotary_reduction, 2) + " " +
                      origin_text(k.rotary_origin, 0);
    }
    // Rotary agitation is left out because its own factor already accounts for it. The warning
    // leaves the time as it is.
    if (c.has_agitation && first_ref && first_ref->has_plan && !c.rotary &&
        !(used_seconds(c.agitation) == first_ref->plan))
        out.agitation_warning =
            "Agitation différente de celle de la fiche (" + first_ref->text +
            ") : le temps publié suppose celle-ci ; il n'est pas modifié, à valider par un "
            "essai.";

    auto source_of = [&model](std::int64_t id) {
        const EvidenceLine* e = model.line(id);
        return e ? LineSource{e->source, false} : LineSource{};
    };
    std::string text;
    // The user's line is always presented as the base with steps taken from published lines, even
    // where the grid was exact, so its time does not pass for the maker's.
    if (!makers) {
        text = "Base : " + line_provenance(base_source) +
               ", avec les écarts des lignes publiées "
               "de ce film";
        for (const auto& n : used.notes)
            text += "\n" + n;
        std::vector<std::string> provenances;
        for (auto id : used.anchor_ids)
            add_unique(provenances, line_provenance(source_of(id)));
        for (const auto& s : provenances)
            text += "\nLigne : " + s;
    } else if (used.exact) {
        // An exact estimate has published cells only, so its first id is enough to name the
        // source.
        text = "Base : " + line_provenance(used.anchor_ids.empty() ? LineSource{}
                                                                   : source_of(used.anchor_ids[0]));
    } else {
        text = used.extrapolated ? "Base : extrapolé depuis la ligne publiée la plus proche"
                                 : "Base : interpolé entre lignes publiées";
        std::vector<std::string> provenances;
        for (auto id : used.anchor_ids)
            add_unique(provenances, line_provenance(source_of(id)));
        for (const auto& n : used.notes)
            text += "\n" + n;
        for (const auto& s : provenances)
            text += "\nLigne : " + s;
    }
    if (base_ei <= 0 && c.stops != 0)
        text += "\nPoussée / retrait : x" + format_fixed(out.push_pull_factor, 2) +
                " sans EI lisible dans la ligne";
    // A reference no line states is only worth saying for rotary agitation.
    if (any_known || (c.rotary && !c.prewash)) {
        text += "\nAgitation de référence : ";
        for (size_t i = 0; i < refs.size(); ++i)
            text += (i ? " ; " : "") + refs[i];
    }
    // The rotary note is withheld with a prewash; the factor itself is filled in either way.
    if (c.rotary && !c.prewash) text += "\n" + rotary_note;
    out.text = text;
    return out;
}

PublishedBasis published_basis(const DevTimeLine& base, std::span<const DevTimeLine> family,
                               const LineSources& sources, const BasisConditions& c,
                               const ModelCoefficients& k) {
    auto it = sources.find(base.id);
    const LineSource base_source = it == sources.end() ? LineSource{} : it->second;
    // The base line is published data too, even when the caller's family
    // was read before it was stored.
    std::vector<DevTimeLine> lines(family.begin(), family.end());
    LineSources all = sources;
    const bool listed =
        base.id != 0 &&
        std::any_of(lines.begin(), lines.end(), [&base](const auto& l) { return l.id == base.id; });
    // A line with id 0 cannot be recognised in the family, so it is added. Being added does not
    // make it evidence: makers_lines() still drops it if it is the user's or derived.
    if (!listed) lines.push_back(base);
    // The model and its grids last only for this call. A caller that samples many conditions does
    // better to build one model and use the other overload.
    return published_basis(base, base_source, PublishedModel(lines, all, k), c);
}

} // namespace tempiro
