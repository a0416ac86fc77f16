#pragma once
// The columns of a times file, in one table that the import, the two exports
// and the README's list all follow: each column's role, the header names
// that find it, whether the import requires it, and where and how each file
// the program writes puts it. A new column is a role, a row and a line of
// the README.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

// What a column holds; the roles follow the table's rows.
enum class TimesRole { None, Developer, Film, Dilution, Iso, Time, Temperature, Source };
inline constexpr std::size_t kTimesRoleCount = 8; // None included

enum class HeaderMatch { Equals, Prefix, Contains };

// One header name of a column. Compared with the header field folded (lower
// case, no accents), its dots, underscores, slashes, hyphens and colons made
// spaces, its spaces collapsed and its unit taken off ("Durée (min)" is
// "duree", unit "min").
struct HeaderName {
    HeaderMatch match = HeaderMatch::Equals;
    std::string_view text;
    int rank = 0;            // two fields of one role: the higher rank wins
    int time_unit = 0;       // time: what a bare number means; 0, as the unit says
    bool fahrenheit = false; // temperature: the column is in °F
    bool early = false;      // tried before every other column's names

    static constexpr HeaderName equals(std::string_view t) { return {HeaderMatch::Equals, t}; }
    static constexpr HeaderName prefix(std::string_view t) { return {HeaderMatch::Prefix, t}; }
    static constexpr HeaderName contains(std::string_view t) { return {HeaderMatch::Contains, t}; }
    constexpr HeaderName ranked(int r) const {
        HeaderName n = *this;
        n.rank = r;
        return n;
    }
    constexpr HeaderName in_seconds() const {
        HeaderName n = *this;
        n.time_unit = 1;
        return n;
    }
    constexpr HeaderName in_minutes() const {
        HeaderName n = *this;
        n.time_unit = 60;
        return n;
    }
    constexpr HeaderName in_fahrenheit() const {
        HeaderName n = *this;
        n.fahrenheit = true;
        return n;
    }
    constexpr HeaderName before_other_columns() const {
        HeaderName n = *this;
        n.early = true;
        return n;
    }
};

// The files the program writes.
enum class TimesFile {
    AllTimes,      // "Revelateurs.csv": every line with its developer
    DeveloperFile, // one file per developer, named after it
};

// How a file writes a column's values.
enum class TimesCell {
    Absent,  // the file has no such column
    Text,    // as stored, quoted when it holds ";", a double quote or a line break
    Clock,   // minutes and seconds: 06:45
    Minutes, // 6:45 min
    Degrees, // 20.5°
    Celsius, // 20.5 °C
};

struct TimesPlace {
    int at = -1; // position in the file, from 0; -1 when absent
    TimesCell cell = TimesCell::Absent;
};

struct TimesColumn {
    TimesRole role;
    std::string_view header; // as the exports write it
    const char* noun;        // how a refusal of two such columns names it: "le temps"
    const char* missing;     // required: how a refusal names it; nullptr when optional
    std::span<const HeaderName> names;
    int headerless_at;         // its place in a file without header; -1: not read there
    TimesPlace all_times;      // in "Revelateurs.csv"
    TimesPlace developer_file; // in the file of one developer

    constexpr bool required() const { return missing != nullptr; }
    constexpr const TimesPlace& place(TimesFile file) const {
        return file == TimesFile::AllTimes ? all_times : developer_file;
    }
};

namespace times_names {
using H = HeaderName;
inline constexpr HeaderName kDeveloper[] = {H::contains("revel"), H::prefix("dev")};
inline constexpr HeaderName kFilm[] = {H::contains("film"), H::prefix("pellicule"),
                                       H::equals("emulsion")};
inline constexpr HeaderName kDilution[] = {H::prefix("dilu"), H::equals("dil")};
// The exposure index a time is published for wins over the box speed.
inline constexpr HeaderName kIso[] = {
    H::equals("ei").ranked(1), H::equals("ie").ranked(1), H::prefix("indice").ranked(1),
    H::contains("iso"),        H::prefix("asa"),          H::prefix("sensibilite"),
};
// "Development time" starts like a developer, and "Temps de développement
// (film 35 mm)" holds a film: the time's phrases are tried first.
inline constexpr HeaderName kTime[] = {
    H::prefix("temps de dev").before_other_columns(),
    H::equals("development time").before_other_columns(),
    H::equals("developing time").before_other_columns(),
    H::equals("dev time").before_other_columns(),
    H::prefix("temps"),
    H::prefix("time"),
    H::prefix("duree"),
    H::equals("duration"),
    H::equals("minutes").in_minutes(),
    H::equals("min").in_minutes(),
    H::equals("mn").in_minutes(),
    H::equals("secondes").in_seconds(),
    H::equals("seconds").in_seconds(),
};
// After the time, which "temps" also starts.
inline constexpr HeaderName kTemperature[] = {
    H::prefix("temp"),
    H::equals("celsius"),
    H::equals("°c"),
    H::equals("degres"),
    H::equals("fahrenheit").in_fahrenheit(),
    H::equals("°f").in_fahrenheit(),
};
inline constexpr HeaderName kSource[] = {H::equals("source")};
} // namespace times_names

// Header names are tried row by row in this order, first match wins (the
// names marked early before all others). Dilution comes before ISO in a
// developer's file, after it in "Revelateurs.csv".
// clang-format off
inline constexpr TimesColumn kTimesColumns[] = {
    // role, header, its noun, how a refusal names it (required only),
    //     header names, place without header, in "Revelateurs.csv", in a developer's file
    {TimesRole::Developer, "Révélateur", "le révélateur", nullptr,
        times_names::kDeveloper, -1, {0, TimesCell::Text}, {}},
    {TimesRole::Film, "Film", "le film", "du film",
        times_names::kFilm, 0, {1, TimesCell::Text}, {0, TimesCell::Text}},
    {TimesRole::Dilution, "Dilution", "la dilution", nullptr,
        times_names::kDilution, 1, {3, TimesCell::Text}, {1, TimesCell::Text}},
    {TimesRole::Iso, "ISO", "l'ISO", nullptr,
        times_names::kIso, 2, {2, TimesCell::Text}, {2, TimesCell::Text}},
    {TimesRole::Time, "Temps", "le temps", "du temps",
        times_names::kTime, 3, {4, TimesCell::Clock}, {3, TimesCell::Minutes}},
    {TimesRole::Temperature, "Température", "la température", "de la température",
        times_names::kTemperature, 4, {5, TimesCell::Degrees}, {4, TimesCell::Celsius}},
    {TimesRole::Source, "Source", "la source", nullptr,
        times_names::kSource, -1, {6, TimesCell::Text}, {5, TimesCell::Text}},
};
// clang-format on

namespace times_table_check {
// Each row is the role of its rank and has its noun, and the places of
// every file (and of a file without header) are 0, 1, 2 ... without a gap
// or a repeat.
template <class Place> constexpr bool places_ok(Place place) {
    int count = 0;
    for (const TimesColumn& c : kTimesColumns)
        if (place(c) >= 0) ++count;
    for (int at = 0; at < count; ++at) {
        int found = 0;
        for (const TimesColumn& c : kTimesColumns)
            if (place(c) == at) ++found;
        if (found != 1) return false;
    }
    return true;
}
constexpr bool table_ok() {
    std::size_t i = 1;
    for (const TimesColumn& c : kTimesColumns)
        if (static_cast<std::size_t>(c.role) != i++ || c.noun == nullptr) return false;
    return i == kTimesRoleCount &&
           places_ok([](const TimesColumn& c) { return c.headerless_at; }) &&
           places_ok([](const TimesColumn& c) { return c.all_times.at; }) &&
           places_ok([](const TimesColumn& c) { return c.developer_file.at; });
}
static_assert(table_ok(),
              "kTimesColumns: one row per role, in order, with its noun, and whole places");
} // namespace times_table_check

const TimesColumn& times_column(TimesRole role);

// A time column of one film format, as charts print them side by side:
// "Temps 135", "120", "Temps plan-film", "4x5 (min)".
struct FormatColumn {
    int at = -1;
    std::string format; // as the film's line names it: "135", "120/220", "plan-film", "4x5"
    std::string header; // as the file writes it
    int time_unit = 60;
};

// Column positions by role, -1 for a column the file does not have. A
// header's units apply to their column: "Durée (s)" makes a bare number
// seconds, "Temp (°F)" and "Fahrenheit" make the temperatures Fahrenheit.
struct TimesColumns {
    std::array<int, kTimesRoleCount> at;
    int time_unit = 60;      // what a bare number in the time column means
    bool fahrenheit = false; // temperatures in °F, converted to °C
    // A chart with one time column per film format, left to right; the
    // time role is then absent.
    std::vector<FormatColumn> formats;
    // Two columns for one role: which, in French ("deux colonnes pour le
    // temps (« Temps », « Durée »)"). The file cannot be read without
    // taking one for the other, and is refused. Empty otherwise.
    std::string conflict;

    TimesColumns() { at.fill(-1); }
    int operator[](TimesRole role) const { return at[static_cast<std::size_t>(role)]; }
    int& operator[](TimesRole role) { return at[static_cast<std::size_t>(role)]; }
};

// The order of a file without header: film, dilution, ISO, time, temperature.
TimesColumns positional_times_columns();
// The role and units of one header field.
TimesRole times_header_role(std::string_view field, int* time_unit = nullptr,
                            bool* fahrenheit = nullptr);
// The film format a header names a time column for ("Temps 135" -> "135",
// "Plan-film" -> "plan-film", "120/220" -> "120/220"); empty for any other.
std::string format_of_header(std::string_view field, int* time_unit = nullptr);
// A field of a role already found is a conflict, unless its rank is other
// (an EI column wins over an ISO column); time columns per format and a
// plain time column together are one too.
TimesColumns find_times_columns(const std::vector<std::string>& header);
// The first required column the positions lack, nullptr when none is
// missing; time columns per format stand for the time column.
const TimesColumn* missing_required_column(const TimesColumns& columns);

// The columns of a file the program writes, in their order, and its header
// line ("Film;Dilution;ISO;Temps;Température;Source").
const std::vector<const TimesColumn*>& times_file_columns(TimesFile file);
std::string times_file_header(TimesFile file);

} // namespace tempiro
