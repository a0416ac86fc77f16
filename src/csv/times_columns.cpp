/*
 * Works out which column of a development-times file holds what, from its header, and supplies the
 * columns and header line for writing such files. A header field is folded and tidied, stripped of
 * its unit, then looked up first as a film format and otherwise in kTimesColumns.
 * find_times_columns does this for a whole header and reports ambiguity as text in conflict rather
 * than by failing, so its caller has to look at that text. missing_required_column then tells
 * whether the result is complete.
 */
#include "csv/times_columns.h"

#include "base/values.h"
#include "csv/dialect.h"

namespace tempiro {

namespace {

// Folded (lower case, no accents), with dots and underscores as spaces and
// the spaces collapsed: "Dil." is "dil", "ASA/ISO" "asa iso".
std::string tidy_header(std::string_view text) {
    std::string folded = fold_header(text);
    // "4×5": the multiplication sign as a letter x.
    for (size_t at; (at = folded.find("\xC3\x97")) != std::string::npos;)
        folded.replace(at, 2, "x");
    std::string out;
    for (char c : folded) {
        // Works on bytes: these separators are ASCII and cannot occur inside a multi-byte UTF-8
        // character, so "°" passes through whole.
        if (c == '.' || c == '_' || c == '/' || c == '-' || c == ':' || c == '\t') c = ' ';
        // Drops leading spaces and runs of them, which lets the rest of the code split on single
        // spaces: "Temps_-_135" becomes "temps 135".
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool name_matches(const HeaderName& n, std::string_view name) {
    switch (n.match) {
    case HeaderMatch::Equals:
        return name == n.text;
    case HeaderMatch::Prefix:
        // substr stops at the end of a shorter name, which then simply compares unequal.
        return name.substr(0, n.text.size()) == n.text;
    case HeaderMatch::Contains:
        return name.find(n.text) != std::string_view::npos;
    }
    return false;
}

// The unit written after a header's name, in brackets or as its last word:
// "Durée (min)", "Temp [°F]", "Temp °F". Removed from the name.
std::string take_unit(std::string& name) {
    // Round brackets are tried before square ones, and the last opening bracket wins. A missing
    // closing bracket takes the rest of the text: "duree (min" gives the unit "min" and the name
    // "duree".
    for (const char* brackets : {"()", "[]"}) {
        const size_t open = name.rfind(brackets[0]);
        if (open == std::string::npos) continue;
        const size_t close = name.find(brackets[1], open);
        const size_t end = close == std::string::npos ? name.size() : close;
        std::string unit = trim(name.substr(open + 1, end - open - 1));
        name = trim(name.substr(0, open) +
                    (close == std::string::npos ? std::string() : name.substr(close + 1)));
        return unit;
    }
    // Needs a space, so a header that is nothing but "min" or "s" stays a name. "temp °f" gives
    // the unit "°f" and leaves "temp".
    const size_t space = name.rfind(' ');
    if (space != std::string::npos) {
        const std::string last = name.substr(space + 1);
        if (last == "°c" || last == "°f" || last == "c" || last == "f" || last == "min" ||
            last == "mn" || last == "s" || last == "sec") {
            name = trim(name.substr(0, space));
            return last;
        }
    }
    return {};
}

// Compared whole with tidied text; a unit not listed here makes match_header fall back to 60,
// unless the matched name sets its own.
bool seconds_unit(std::string_view unit) {
    static constexpr std::string_view seconds[] = {
        "s", "sec", "secs", "seconde", "secondes", "second", "seconds", "en s", "en secondes"};
    for (auto u : seconds)
        if (unit == u) return true;
    return false;
}

bool fahrenheit_unit(std::string_view unit) {
    return unit == "°f" || unit == "f" || unit == "fahrenheit" || unit == "en °f" ||
           unit == "degres f" || unit == "deg f";
}

// Both pointers lead into the kTimesColumns table and own nothing; a null column means the field
// was not recognised.
struct HeaderMatchFound {
    const TimesColumn* column = nullptr;
    const HeaderName* name = nullptr;
    int time_unit = 60;      // for a time column
    bool fahrenheit = false; // for a temperature column
};

HeaderMatchFound match_header(std::string_view field) {
    std::string name = tidy_header(field);
    const std::string unit = take_unit(name);
    HeaderMatchFound found;
    if (name.empty()) return found;
    // Early names are tried over the whole table before any other name, so an early name in the
    // last column beats an ordinary one in the first. Within a round, the table's order decides.
    for (const bool early : {true, false}) {
        for (const TimesColumn& c : kTimesColumns) {
            for (const HeaderName& n : c.names) {
                if (n.early != early || !name_matches(n, name)) continue;
                found.column = &c;
                found.name = &n;
                // The name's own unit first, then the one the header gives.
                found.time_unit = n.time_unit ? n.time_unit : seconds_unit(unit) ? 1 : 60;
                found.fahrenheit = n.fahrenheit || fahrenheit_unit(unit);
                return found;
            }
        }
    }
    return found;
}

// The film formats charts give a time column each, by their name with the
// spaces taken out, and how the film's line names them.
struct FilmFormat {
    std::string_view name;
    std::string_view label;
};
// Matched whole, after tidy_header and the removal of spaces, so an entry must be lower case
// without spaces, slashes or hyphens: "120/220" arrives as "120220", "24×36" as "24x36".
constexpr FilmFormat kFilmFormats[] = {
    {"135", "135"},
    {"35mm", "135"},
    {"24x36", "135"},
    {"petitformat", "135"},
    {"kb", "135"},
    {"kleinbild", "135"},
    {"120", "120"},
    {"moyenformat", "120"},
    {"rollfilm", "120"},
    {"220", "220"},
    {"120220", "120/220"},
    {"planfilm", "plan-film"},
    {"plan", "plan-film"},
    {"sheet", "plan-film"},
    {"sheetfilm", "plan-film"},
    {"sheetfilms", "plan-film"},
    {"feuille", "plan-film"},
    {"feuilles", "plan-film"},
    {"grandformat", "plan-film"},
    {"largeformat", "plan-film"},
    {"lf", "plan-film"},
    {"4x5", "4x5"},
    {"5x7", "5x7"},
    {"8x10", "8x10"},
    {"9x12", "9x12"},
    {"13x18", "13x18"},
    {"10x12", "10x12"},
};

// Words a format's time column may carry besides the format.
bool time_word(std::string_view w) {
    // header_format sets these aside before looking for a format; a word missing here, like "film"
    // in "film 135", stays in the name and prevents the match.
    static constexpr std::string_view words[] = {
        "temps",       "time",       "times", "duree", "duration", "dev",    "developpement",
        "development", "developing", "de",    "en",    "pour",     "for",    "min",
        "minutes",     "mn",         "s",     "sec",   "secondes", "seconds"};
    for (auto x : words)
        if (w == x) return true;
    return false;
}

// The view returned points into the constant table, not at the argument, so it outlives the
// caller's strings.
std::string_view format_label(std::string_view spaced) {
    std::string name;
    for (char c : spaced)
        if (c != ' ') name += c;
    if (name.empty()) return {};
    for (const FilmFormat& f : kFilmFormats)
        if (name == f.name) return f.label;
    return {};
}

// The format of a tidied header: the words that are not time words must
// name one, or the unit in brackets must ("Temps (135)").
std::string_view header_format(const std::string& tidy, const std::string& unit) {
    std::string rest;
    size_t start = 0;
    // The bound is inclusive because start may equal the size, after a trailing space or in an
    // empty text; the empty word found there is skipped.
    while (start <= tidy.size()) {
        size_t end = tidy.find(' ', start);
        if (end == std::string::npos) end = tidy.size();
        const std::string_view w = std::string_view(tidy).substr(start, end - start);
        if (!w.empty() && !time_word(w)) rest += (rest.empty() ? "" : " ") + std::string(w);
        start = end + 1;
    }
    // The bracket is consulted only when no word is left. "temps (135)" is the format 135, while
    // "film (135)" leaves "film", which names none, and is no format column.
    if (!rest.empty()) return format_label(rest);
    return format_label(unit);
}

} // namespace

std::string format_of_header(std::string_view field, int* time_unit) {
    std::string name = tidy_header(field);
    // Copied before take_unit shortens the name, for the test of the last words below.
    const std::string whole = name;
    const std::string unit = take_unit(name);
    std::string_view label = header_format(name, unit);
    if (label.empty()) return {};
    // Written only when a format was found; otherwise the caller's value is untouched.
    if (time_unit) {
        // "120 (s)": the unit still says what a bare number means; the
        // words too ("Temps 135 en secondes").
        bool seconds = seconds_unit(unit);
        // The leading space makes each a whole word, so "temps feuilles" does not pass for seconds
        // because of its final s. "Temps 135 en secondes" gives the format 135 with a unit of 1.
        for (const char* w : {" s", " sec", " secondes", " seconds"}) {
            const std::string_view ws = w;
            if (whole.size() >= ws.size() &&
                whole.compare(whole.size() - ws.size(), ws.size(), ws) == 0)
                seconds = true;
        }
        *time_unit = seconds ? 1 : 60;
    }
    return std::string(label);
}

// The role's number less one is its row, so kTimesColumns must follow the order of the TimesRole
// values. A role numbered 0 must not be passed: the index would wrap round.
const TimesColumn& times_column(TimesRole role) {
    return kTimesColumns[static_cast<std::size_t>(role) - 1];
}

// For files without a header line: each role takes the fixed position its table entry gives.
TimesColumns positional_times_columns() {
    TimesColumns c;
    for (const TimesColumn& column : kTimesColumns)
        c[column.role] = column.headerless_at;
    return c;
}

// Film formats are not tried here, unlike in find_times_columns. On None neither output is
// written, so the caller's defaults stand.
TimesRole times_header_role(std::string_view field, int* time_unit, bool* fahrenheit) {
    const HeaderMatchFound m = match_header(field);
    if (!m.column) return TimesRole::None;
    if (time_unit) *time_unit = m.time_unit;
    if (fahrenheit) *fahrenheit = m.fahrenheit;
    return m.column->role;
}

namespace {

// An empty field is shown as "(vide)": the names "Film" and "" give "« Film », « (vide) »".
std::string quoted_names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "« " : ", « ") + (n.empty() ? std::string("(vide)") : n) + " »";
    return out;
}

} // namespace

TimesColumns find_times_columns(const std::vector<std::string>& header) {
    TimesColumns c;
    // -1 lies below the rank of a usable name, so the first match for a role is accepted.
    std::array<int, kTimesRoleCount> ranks;
    ranks.fill(-1);
    // Every field of each role and rank, for the refusal that names them.
    std::array<std::vector<std::string>, kTimesRoleCount> same;
    std::vector<std::string> repeated_formats;
    for (size_t i = 0; i < header.size(); ++i) {
        // "Temps plan-film" holds "film", "Temps 135" starts like a time:
        // the formats are tried first.
        int unit = 60;
        std::string format = format_of_header(header[i], &unit);
        if (!format.empty()) {
            // The normalised names are compared, so "35mm" and "135" clash. Only the first clash
            // is kept for the message, though each format column is still added to the list.
            for (const FormatColumn& f : c.formats)
                if (f.format == format && repeated_formats.empty())
                    repeated_formats = {f.header, header[i]};
            c.formats.push_back({static_cast<int>(i), std::move(format), trim(header[i]), unit});
            continue;
        }
        const HeaderMatchFound m = match_header(header[i]);
        if (!m.column) continue;
        const TimesRole role = m.column->role;
        const auto r = static_cast<std::size_t>(role);
        int& rank = ranks[r];
        if (m.name->rank < rank) continue;
        // A better rank replaces what came before and settles an earlier tie. Ranks 1, 2, 1 leave
        // the second field alone in the list; ranks 1, 1 leave two and end in a conflict.
        if (m.name->rank > rank) same[r].clear();
        same[r].push_back(trim(header[i]));
        rank = m.name->rank;
        if (same[r].size() > 1) continue; // the first is kept until the refusal
        c[role] = static_cast<int>(i);
        // Unit and scale belong to the column just chosen, so a better match found later
        // overwrites them together with the index.
        if (role == TimesRole::Time) c.time_unit = m.time_unit;
        if (role == TimesRole::Temperature) c.fahrenheit = m.fahrenheit;
    }
    // Only one conflict is reported. Doubled roles come first, in table order, then repeated
    // formats, then a general time column beside format columns.
    for (const TimesColumn& column : kTimesColumns) {
        const auto& fields = same[static_cast<std::size_t>(column.role)];
        if (fields.size() > 1 && c.conflict.empty())
            c.conflict = std::string("deux colonnes pour ") + column.noun + " (" +
                         quoted_names(fields) + ")";
    }
    if (c.conflict.empty() && !repeated_formats.empty())
        c.conflict =
            "deux colonnes de temps pour le même format (" + quoted_names(repeated_formats) + ")";
    if (c.conflict.empty() && !c.formats.empty() && c[TimesRole::Time] >= 0) {
        std::vector<std::string> names = {trim(header[static_cast<size_t>(c[TimesRole::Time])])};
        for (const FormatColumn& f : c.formats)
            names.push_back(f.header);
        c.conflict = "une colonne de temps et des colonnes de temps par format (" +
                     quoted_names(names) + ")";
    }
    return c;
}

// Returns the first gap in table order, or null when there is none. Format columns stand in for
// the time column, but for no other required one.
const TimesColumn* missing_required_column(const TimesColumns& columns) {
    for (const TimesColumn& c : kTimesColumns)
        if (c.required() && columns[c.role] < 0 &&
            !(c.role == TimesRole::Time && !columns.formats.empty()))
            return &c;
    return nullptr;
}

namespace {
std::vector<const TimesColumn*> columns_in_order(TimesFile file) {
    std::vector<const TimesColumn*> out;
    for (const TimesColumn& c : kTimesColumns)
        if (c.place(file).at >= 0) {
            const auto at = static_cast<std::size_t>(c.place(file).at);
            // Places may come in any order: 2 before 0 grows the list to three and fills slot 0
            // later. A number left out would remain null, and times_file_header dereferences each
            // entry, so the places must run from 0 without gaps.
            if (out.size() <= at) out.resize(at + 1, nullptr);
            out[at] = &c;
        }
    return out;
}
} // namespace

const std::vector<const TimesColumn*>& times_file_columns(TimesFile file) {
    // Worked out once: the exports ask for every line.
    static const std::vector<const TimesColumn*> all = columns_in_order(TimesFile::AllTimes);
    // Both lists live until the program ends, so the reference returned may be kept.
    static const std::vector<const TimesColumn*> one = columns_in_order(TimesFile::DeveloperFile);
    return file == TimesFile::AllTimes ? all : one;
}

std::string times_file_header(TimesFile file) {
    std::string out;
    // Taken from the same ordered list the caller gets from times_file_columns, so header and data
    // lines agree if the latter follow that list.
    for (const TimesColumn* c : times_file_columns(file)) {
        if (!out.empty()) out += ';';
        out += c->header;
    }
    return out;
}

} // namespace tempiro
