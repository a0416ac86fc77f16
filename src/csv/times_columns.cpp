#include "csv/times_columns.h"

#include "base/values.h"
#include "csv/dialect.h"

namespace tempiro {

namespace {

// Folded (lower case, no accents), with dots and underscores as spaces and
// the spaces collapsed: "Dil." is "dil", "ASA/ISO" "asa iso".
std::string tidy_header(std::string_view text) {
    const std::string folded = fold_header(text);
    std::string out;
    for (char c : folded) {
        if (c == '.' || c == '_' || c == '/' || c == '-' || c == ':' || c == '\t') c = ' ';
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
        return name.substr(0, n.text.size()) == n.text;
    case HeaderMatch::Contains:
        return name.find(n.text) != std::string_view::npos;
    }
    return false;
}

// The unit written after a header's name, in brackets or as its last word:
// "Durée (min)", "Temp [°F]", "Temp °F". Removed from the name.
std::string take_unit(std::string& name) {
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

} // namespace

const TimesColumn& times_column(TimesRole role) {
    return kTimesColumns[static_cast<std::size_t>(role) - 1];
}

TimesColumns positional_times_columns() {
    TimesColumns c;
    for (const TimesColumn& column : kTimesColumns)
        c[column.role] = column.headerless_at;
    return c;
}

TimesRole times_header_role(std::string_view field, int* time_unit, bool* fahrenheit) {
    const HeaderMatchFound m = match_header(field);
    if (!m.column) return TimesRole::None;
    if (time_unit) *time_unit = m.time_unit;
    if (fahrenheit) *fahrenheit = m.fahrenheit;
    return m.column->role;
}

TimesColumns find_times_columns(const std::vector<std::string>& header) {
    TimesColumns c;
    std::array<int, kTimesRoleCount> ranks;
    ranks.fill(-1);
    for (size_t i = 0; i < header.size(); ++i) {
        const HeaderMatchFound m = match_header(header[i]);
        if (!m.column) continue;
        const TimesRole role = m.column->role;
        int& rank = ranks[static_cast<std::size_t>(role)];
        if (m.name->rank < rank) continue;
        rank = m.name->rank;
        c[role] = static_cast<int>(i);
        if (role == TimesRole::Time) c.time_unit = m.time_unit;
        if (role == TimesRole::Temperature) c.fahrenheit = m.fahrenheit;
    }
    return c;
}

const TimesColumn* missing_required_column(const TimesColumns& columns) {
    for (const TimesColumn& c : kTimesColumns)
        if (c.required() && columns[c.role] < 0) return &c;
    return nullptr;
}

namespace {
std::vector<const TimesColumn*> columns_in_order(TimesFile file) {
    std::vector<const TimesColumn*> out;
    for (const TimesColumn& c : kTimesColumns)
        if (c.place(file).at >= 0) {
            const auto at = static_cast<std::size_t>(c.place(file).at);
            if (out.size() <= at) out.resize(at + 1, nullptr);
            out[at] = &c;
        }
    return out;
}
} // namespace

const std::vector<const TimesColumn*>& times_file_columns(TimesFile file) {
    // Worked out once: the exports ask for every line.
    static const std::vector<const TimesColumn*> all = columns_in_order(TimesFile::AllTimes);
    static const std::vector<const TimesColumn*> one = columns_in_order(TimesFile::DeveloperFile);
    return file == TimesFile::AllTimes ? all : one;
}

std::string times_file_header(TimesFile file) {
    std::string out;
    for (const TimesColumn* c : times_file_columns(file)) {
        if (!out.empty()) out += ';';
        out += c->header;
    }
    return out;
}

} // namespace tempiro
