#include "csv/times_import.h"

#include <limits>
#include <optional>
#include <unordered_map>

#include "base/csv_tokens.h"
#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/dialect.h"
#include "knowledge/dev_time_store.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

namespace {

void split_into(std::string_view line, char sep, std::vector<std::string>& out) {
    read_csv_fields(line, 0, sep, CsvLineBreaks::Content, out);
    for (std::string& field : out) {
        // U+00A0 (C2 A0) becomes a plain space before trimming.
        size_t pos = 0;
        while ((pos = field.find("\xC2\xA0", pos)) != std::string::npos)
            field.replace(pos, 2, " ");
        // In place: a 100 000-line file keeps its field buffers from line
        // to line.
        trim_in_place(field);
    }
}

const std::string& field_or_empty(const std::vector<std::string>& fields, int pos) {
    static const std::string empty;
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return empty;
    return fields[static_cast<size_t>(pos)];
}

// Name -> id with a cache keyed like the NOCASE collation of the names
// (ASCII letters folded), so the cache never merges what the table keeps apart.
class NameIds {
  public:
    NameIds(Db& db, const char* table) : db_(db), table_(table) {}
    std::int64_t id(const std::string& name) {
        std::string key = ascii_lower(name);
        auto it = ids_.find(key);
        if (it != ids_.end()) return it->second;
        std::int64_t id = get_or_create_name_id(db_, table_, name);
        if (id >= 1) ids_.emplace(std::move(key), id);
        return id;
    }

  private:
    Db& db_;
    const char* table_;
    std::unordered_map<std::string, std::int64_t> ids_;
};

} // namespace

std::vector<std::string> split_times_line(std::string_view line, char separator) {
    std::vector<std::string> out;
    split_into(line, separator, out);
    return out;
}

namespace {

enum class Match { Equals, Prefix, Contains };

struct HeaderRule {
    Match match;
    std::string_view text; // a header folded and tidied by tidy_header
    TimesRole role;
    int rank = 0;       // within a role, a higher rank wins over a lower one
    int time_unit = 0;  // for a time column: what a bare number means, 0 the default
    int fahrenheit = 0; // for a temperature column: 1 °F, 0 as the field's unit says
};

// The header names photographers use, first match wins. The time phrases
// come before the developer rule, which "Development time" also starts.
constexpr HeaderRule kHeaderRules[] = {
    {Match::Prefix, "temps de dev", TimesRole::Time},
    {Match::Equals, "development time", TimesRole::Time},
    {Match::Equals, "developing time", TimesRole::Time},
    {Match::Equals, "dev time", TimesRole::Time},
    {Match::Contains, "revel", TimesRole::Developer},
    {Match::Prefix, "dev", TimesRole::Developer},
    {Match::Contains, "film", TimesRole::Film},
    {Match::Prefix, "pellicule", TimesRole::Film},
    {Match::Equals, "emulsion", TimesRole::Film},
    {Match::Prefix, "dilu", TimesRole::Dilution},
    {Match::Equals, "dil", TimesRole::Dilution},
    // The exposure index a time is published for wins over the box speed.
    {Match::Equals, "ei", TimesRole::Iso, 1},
    {Match::Equals, "ie", TimesRole::Iso, 1},
    {Match::Prefix, "indice", TimesRole::Iso, 1},
    {Match::Contains, "iso", TimesRole::Iso},
    {Match::Prefix, "asa", TimesRole::Iso},
    {Match::Prefix, "sensibilite", TimesRole::Iso},
    {Match::Prefix, "temps", TimesRole::Time},
    {Match::Prefix, "time", TimesRole::Time},
    {Match::Prefix, "duree", TimesRole::Time},
    {Match::Equals, "duration", TimesRole::Time},
    {Match::Equals, "minutes", TimesRole::Time, 0, 60},
    {Match::Equals, "min", TimesRole::Time, 0, 60},
    {Match::Equals, "mn", TimesRole::Time, 0, 60},
    {Match::Equals, "secondes", TimesRole::Time, 0, 1},
    {Match::Equals, "seconds", TimesRole::Time, 0, 1},
    {Match::Prefix, "temp", TimesRole::Temperature},
    {Match::Equals, "celsius", TimesRole::Temperature},
    {Match::Equals, "°c", TimesRole::Temperature},
    {Match::Equals, "degres", TimesRole::Temperature},
    {Match::Equals, "fahrenheit", TimesRole::Temperature, 0, 0, 1},
    {Match::Equals, "°f", TimesRole::Temperature, 0, 0, 1},
};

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

bool rule_matches(const HeaderRule& r, std::string_view name) {
    switch (r.match) {
    case Match::Equals:
        return name == r.text;
    case Match::Prefix:
        return name.substr(0, r.text.size()) == r.text;
    case Match::Contains:
        return name.find(r.text) != std::string_view::npos;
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

int time_unit_of(std::string_view unit) {
    static constexpr std::string_view seconds[] = {
        "s", "sec", "secs", "seconde", "secondes", "second", "seconds", "en s", "en secondes"};
    for (auto u : seconds)
        if (unit == u) return 1;
    return 0;
}

bool fahrenheit_unit(std::string_view unit) {
    return unit == "°f" || unit == "f" || unit == "fahrenheit" || unit == "en °f" ||
           unit == "degres f" || unit == "deg f";
}

const HeaderRule* header_rule(std::string_view field, std::string* unit_out) {
    std::string name = tidy_header(field);
    std::string unit = take_unit(name);
    if (unit_out) *unit_out = unit;
    if (name.empty()) return nullptr;
    for (const HeaderRule& r : kHeaderRules)
        if (rule_matches(r, name)) return &r;
    return nullptr;
}

// What a bare number means in a column, and whether it holds °F: the rule's
// own unit first, then the one the header field names.
int rule_time_unit(const HeaderRule& r, const std::string& unit) {
    return r.time_unit ? r.time_unit : time_unit_of(unit) ? 1 : 60;
}
bool rule_fahrenheit(const HeaderRule& r, const std::string& unit) {
    return r.fahrenheit == 1 || fahrenheit_unit(unit);
}

} // namespace

TimesColumns positional_times_columns() {
    TimesColumns c;
    c.film = 0;
    c.dilution = 1;
    c.iso = 2;
    c.time = 3;
    c.temperature = 4;
    return c;
}

TimesRole times_header_role(std::string_view field, int* time_unit, bool* fahrenheit) {
    std::string unit;
    const HeaderRule* r = header_rule(field, &unit);
    if (!r) return TimesRole::None;
    if (time_unit) *time_unit = rule_time_unit(*r, unit);
    if (fahrenheit) *fahrenheit = rule_fahrenheit(*r, unit);
    return r->role;
}

TimesColumns find_times_columns(const std::vector<std::string>& header) {
    TimesColumns c;
    int ranks[7] = {-1, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < header.size(); ++i) {
        std::string unit;
        const HeaderRule* r = header_rule(header[i], &unit);
        if (!r) continue;
        const int role = static_cast<int>(r->role);
        // A later field of the same rank replaces an earlier one.
        if (r->rank < ranks[role]) continue;
        ranks[role] = r->rank;
        const int pos = static_cast<int>(i);
        switch (r->role) {
        case TimesRole::Developer:
            c.developer = pos;
            break;
        case TimesRole::Film:
            c.film = pos;
            break;
        case TimesRole::Dilution:
            c.dilution = pos;
            break;
        case TimesRole::Iso:
            c.iso = pos;
            break;
        case TimesRole::Time:
            c.time = pos;
            c.time_unit = rule_time_unit(*r, unit);
            break;
        case TimesRole::Temperature:
            c.temperature = pos;
            c.fahrenheit = rule_fahrenheit(*r, unit);
            break;
        case TimesRole::None:
            break;
        }
    }
    return c;
}

int find_source_column(const std::vector<std::string>& header) {
    int source = -1;
    for (size_t i = 0; i < header.size(); ++i)
        if (unicode_lower(trim(header[i])) == "source") source = static_cast<int>(i);
    return source;
}

bool is_headerless_line(const std::vector<std::string>& fields) {
    // No header holds a time and a temperature where the data would.
    const TimesColumns p = positional_times_columns();
    return parse_duration(field_or_empty(fields, p.time), 60) >= 0 &&
           parse_temperature(field_or_empty(fields, p.temperature)).has_value();
}

namespace {

// A line as the report quotes it: trimmed, and cut (at a character) when
// it is too long to read in a message.
std::string quoted_line(std::string_view line) {
    constexpr size_t kLongest = 100;
    std::string t = trim(line);
    if (t.size() <= kLongest) return t;
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80)
        --cut;
    return t.substr(0, cut) + "…";
}

std::string header_names(const std::vector<std::string>& header) {
    std::string out;
    for (const auto& h : header) {
        if (!out.empty()) out += ", ";
        out += h.empty() ? "(vide)" : h;
    }
    return out;
}

// The key of a stored line within one file: ids, texts and temperature.
struct LineKey {
    std::int64_t film, developer;
    std::string dilution, iso;
    double temperature;
    bool operator==(const LineKey&) const = default;
};
struct LineKeyHash {
    size_t operator()(const LineKey& k) const {
        size_t h = std::hash<std::int64_t>()(k.film) * 31 + std::hash<std::int64_t>()(k.developer);
        h = h * 31 + std::hash<std::string>()(k.dilution);
        h = h * 31 + std::hash<std::string>()(k.iso);
        return h * 31 + std::hash<double>()(k.temperature);
    }
};
struct FirstSeen {
    std::int64_t line;
    std::int64_t time;
};

} // namespace

std::string refused_line_text(const RefusedLine& r) {
    return "ligne " + std::to_string(r.line) + " : « " + r.text + " » : " + r.reason + ".";
}

bool import_times_file(Db& db, const std::string& path, std::string_view default_developer,
                       TimesImportCounts& counts) {
    counts = TimesImportCounts{};
    const std::string fallback_developer = trim(default_developer);
    if (fallback_developer.empty()) return false;
    const std::string text = normalise_line_ends(read_text_file(path));
    if (text.empty()) return false;

    // The header first, before anything is begun: a file whose header lacks
    // a column is refused whole, never read by position.
    const std::string_view all(text);
    std::vector<std::string> fields;
    size_t start = 0;
    std::int64_t line_no = 0;
    bool have_first = false;
    bool first_is_data = false;
    char sep = ',';
    TimesColumns cols;
    std::string_view first_line;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        ++line_no;
        start = end + 1;
        if (trim(line).empty()) continue;
        have_first = true;
        first_line = line;
        sep = detect_separator(line, SeparatorRule::SemicolonOutnumbersCommas);
        split_into(line, sep, fields);
        first_is_data = is_headerless_line(fields);
        cols = first_is_data ? positional_times_columns() : find_times_columns(fields);
        break;
    }
    if (!have_first) {
        // Only blank lines: nothing to import, nothing wrong.
        Transaction scope(db);
        return scope.ok() && scope.commit();
    }
    if (!first_is_data) {
        const char* missing = cols.film < 0          ? "du film"
                              : cols.time < 0        ? "du temps"
                              : cols.temperature < 0 ? "de la température"
                                                     : nullptr;
        if (missing) {
            counts.failure = std::string("colonne ") + missing + " introuvable dans l'en-tête (" +
                             header_names(fields) +
                             ") : aucune ligne n'est lue par position quand la première ligne "
                             "est un en-tête";
            return false;
        }
    }

    // The file's lines go in together, inside a caller's transaction too.
    Transaction scope(db);
    if (!scope.ok()) return false;
    NameIds developers(db, "developers");
    NameIds films(db, "films");
    std::int64_t fallback_id = 0; // looked up at its first use
    std::unordered_map<LineKey, FirstSeen, LineKeyHash> seen;
    seen.reserve(all.size() / 32);

    PublishedLineWriter writer(db);
    bool written = writer.ok();
    const int source_col = first_is_data ? -1 : find_source_column(fields);

    auto refuse = [&](std::int64_t& count, std::int64_t at, std::string_view line,
                      std::string reason) {
        ++count;
        if (counts.refused.size() < kMostRefusedLines)
            counts.refused.push_back({at, quoted_line(line), std::move(reason)});
    };

    // Data lines: the first line too when it is one.
    start = first_is_data ? static_cast<size_t>(first_line.data() - all.data()) : start;
    if (first_is_data) --line_no;
    while (written && start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        ++line_no;
        start = end + 1;
        if (trim(line).empty()) continue;
        split_into(line, sep, fields);
        const std::string& film = field_or_empty(fields, cols.film);
        const std::string& time_text = field_or_empty(fields, cols.time);
        const std::string& temp_text = field_or_empty(fields, cols.temperature);
        const std::int64_t time = parse_duration(time_text, cols.time_unit);
        const std::optional<double> temperature = parse_temperature(temp_text, cols.fahrenheit);
        if (!film.empty() && time == 0 && temperature) {
            refuse(counts.zero_time, line_no, line, "temps nul (" + time_text + ")");
            continue;
        }
        std::string why;
        if (film.empty())
            why = "film manquant";
        else if (time_text.empty())
            why = "temps manquant";
        else if (time < 0)
            why = "temps illisible (" + time_text + ")";
        else if (time == 0)
            why = "temps nul (" + time_text + ")";
        else if (!plausible_development_time(time))
            why = "temps hors limites (" + time_text + ", " + kDevelopmentTimeRange + ")";
        else if (temp_text.empty())
            why = "température manquante";
        else if (!temperature)
            why = "température illisible (" + temp_text + ")";
        else if (!plausible_bath_temperature(*temperature))
            why = "température hors limites (" + temp_text +
                  (cols.fahrenheit ? " °F = " + format_temperature(*temperature) + " °C" : "") +
                  ", " + kBathRange + ")";
        if (!why.empty()) {
            refuse(counts.ignored, line_no, line, std::move(why));
            continue;
        }
        const std::string& named = field_or_empty(fields, cols.developer);
        std::int64_t developer_id = 0;
        if (named.empty()) {
            if (fallback_id < 1) fallback_id = developers.id(fallback_developer);
            developer_id = fallback_id;
        } else {
            developer_id = developers.id(named);
        }
        const std::int64_t film_id = films.id(film);
        // Every line that can be stored is; a statement the base refuses
        // (a full disk ...) fails the whole file instead of thinning it out.
        if (developer_id < 1 || film_id < 1) {
            written = false;
            break;
        }
        const std::string& dilution = field_or_empty(fields, cols.dilution);
        const std::string& iso = field_or_empty(fields, cols.iso);

        // A key met twice in one file is one published line: the first
        // stands, the repeat is named, so that the counts match the table.
        auto [it, fresh] = seen.try_emplace(
            LineKey{film_id, developer_id, dilution, iso, *temperature}, FirstSeen{line_no, time});
        if (!fresh) {
            const FirstSeen& first = it->second;
            refuse(counts.duplicates, line_no, line,
                   first.time == time
                       ? "doublon de la ligne " + std::to_string(first.line)
                       : "doublon de la ligne " + std::to_string(first.line) +
                             " avec un autre temps (" + format_duration(first.time) + " puis " +
                             format_duration(time) + ") : le premier est gardé");
            continue;
        }

        PublishedLine published{film_id, developer_id, dilution, iso, *temperature, time, {}};
        if (source_col >= 0)
            published.source = source_from_file(field_or_empty(fields, source_col));
        switch (upsert_published_line(writer, published)) {
        case PublishedWrite::Added:
            ++counts.imported;
            ++counts.added;
            break;
        case PublishedWrite::Updated:
            ++counts.imported;
            ++counts.updated;
            break;
        case PublishedWrite::Unchanged:
            ++counts.imported;
            ++counts.unchanged;
            break;
        case PublishedWrite::Kept:
            ++counts.kept;
            break;
        case PublishedWrite::Refused:
            // A line the base's own rules refuse is an ignored line.
            refuse(counts.ignored, line_no, line, "refusée par la base de données");
            break;
        case PublishedWrite::Failed:
            written = false;
            break;
        }
    }
    if (!written || !scope.commit()) {
        counts = TimesImportCounts{};
        return false;
    }
    return true;
}

int import_times_csv_dialog(Db& db, Dialogs& dialogs, const std::string& start_folder) {
    const FileFilter filters[] = {{"Fichiers CSV (*.csv)", {"*.csv", "*.CSV"}},
                                  {"Tous les fichiers (*.*)", {"*"}}};
    auto path =
        dialogs.open_file("Importer un CSV de temps de développement", start_folder, filters);
    if (!path || path->empty()) return 0;
    auto answer = dialogs.prompt("Importer un CSV",
                                 "Nom du révélateur correspondant à ce fichier :", stem_of(*path));
    if (!answer) return 0;
    const std::string developer = trim(*answer);
    if (developer.empty()) return 0;
    TimesImportCounts counts;
    if (!import_times_file(db, *path, developer, counts)) {
        if (!counts.failure.empty())
            fail(dialogs, "Import impossible",
                 "Le fichier n'est pas importé :\n" + *path + "\n\n" + counts.failure + ".");
        else if (trim(read_text_file(*path)).empty())
            fail(dialogs, "Import impossible", "Le fichier est vide ou illisible :\n" + *path);
        else
            fail(dialogs, "Import impossible",
                 "Les temps n'ont pas pu être enregistrés dans la base ; aucune ligne n'a été "
                 "importée :\n" +
                     *path);
        return 0;
    }
    std::string text = std::to_string(counts.imported) + " temps importés pour « " + developer +
                       " ».\n" + std::to_string(counts.ignored) +
                       " ligne(s) ignorée(s) (film, temps ou température illisibles).";
    if (counts.zero_time > 0)
        text += "\n" + std::to_string(counts.zero_time) + " ligne(s) à temps nul ignorée(s).";
    if (counts.duplicates > 0)
        text += "\n" + std::to_string(counts.duplicates) + " doublon(s) ignoré(s).";
    if (counts.kept > 0)
        text += "\n" + std::to_string(counts.kept) +
                " ligne(s) conservée(s) : vous les aviez saisies ou modifiées.";
    if (!counts.refused.empty()) {
        text += "\n\nLignes non importées :";
        for (const RefusedLine& r : counts.refused)
            text += "\n" + refused_line_text(r);
        const std::int64_t total = counts.ignored + counts.zero_time + counts.duplicates;
        if (total > static_cast<std::int64_t>(counts.refused.size()))
            text += "\n… et " +
                    std::to_string(total - static_cast<std::int64_t>(counts.refused.size())) +
                    " autre(s).";
    }
    inform(dialogs, "Import terminé", text);
    return 1;
}

} // namespace tempiro
