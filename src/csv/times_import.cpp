#include "csv/times_import.h"

#include <algorithm>
#include <unordered_map>

#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
#include "base/wall_time.h"
#include "csv/dialect.h"
#include "csv/times_rows.h"
#include "csv/times_sniff.h"
#include "knowledge/dev_time_store.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// Name -> id with a cache keyed like the NOCASE collation of the names
// (ASCII letters folded), so the cache never merges what the table keeps apart.
class NameIds {
  public:
    NameIds(Db& db, const char* table) : db_(db), table_(table) {}
    std::int64_t id(std::string_view name) {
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

// A line as the report quotes it: trimmed, and cut (at a character) when
// it is too long to read in a message.
std::string quoted_line(std::string_view line) {
    constexpr size_t kLongest = 300;
    std::string t = trim(line);
    if (t.size() <= kLongest) return t;
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80)
        --cut;
    return t.substr(0, cut) + "…";
}

// The key of a stored line within one file: ids, texts and temperature.
// The key of a stored line within one file: ids, the dilution and ISO texts
// as numbers of their own (a file has few of each), and the temperature.
// Small, since a file may hold half a million lines.
struct LineKey {
    std::int64_t film, developer;
    std::int32_t dilution, iso;
    double temperature;
    bool operator==(const LineKey&) const = default;
};
struct LineKeyHash {
    size_t operator()(const LineKey& k) const {
        size_t h = std::hash<std::int64_t>()(k.film) * 31 + std::hash<std::int64_t>()(k.developer);
        h = h * 31 + std::hash<std::int32_t>()(k.dilution);
        h = h * 31 + std::hash<std::int32_t>()(k.iso);
        return h * 31 + std::hash<double>()(k.temperature);
    }
};
struct FirstSeen {
    std::int64_t line;
    std::int64_t time;
};

// Texts numbered in the order met.
class TextNumbers {
  public:
    std::int32_t of(std::string_view text) {
        auto [it, fresh] = numbers_.try_emplace(std::string(text), 0);
        if (fresh) it->second = static_cast<std::int32_t>(numbers_.size());
        return it->second;
    }

  private:
    std::unordered_map<std::string, std::int32_t> numbers_;
};

} // namespace

std::string refused_line_text(const RefusedLine& r) {
    return "ligne " + std::to_string(r.line) + " : « " + r.text + " » : " + r.reason + ".";
}

namespace {

// "lignes 3 à 5, 8"
std::string line_ranges(const std::vector<std::int64_t>& numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (j < i + 2) j = i; // two in a row read better named
        if (!out.empty()) out += ", ";
        out += std::to_string(numbers[i]);
        if (j > i) out += " à " + std::to_string(numbers[j]);
        i = j + 1;
    }
    return (numbers.size() > 1 ? "lignes " : "ligne ") + out;
}

// A cell that says a chart has no time for that format.
bool no_time(std::string_view cell) {
    return cell.empty() || cell == "-" || cell == "\xE2\x80\x93" || cell == "\xE2\x80\x94" ||
           cell == "/" || ascii_lower(cell) == "n/a" || ascii_lower(cell) == "na" ||
           ascii_lower(cell) == "nd" || ascii_lower(cell) == "n.d.";
}

std::string_view field_of(const std::vector<std::string>& fields, int at) {
    if (at < 0 || static_cast<size_t>(at) >= fields.size()) return {};
    return fields[static_cast<size_t>(at)];
}

// The roles whose empty cell continues the row above, as merged cells
// export, and how the note names them: from the outer group in. An empty
// dilution is often one the sheet does not print, so it continues only
// with the film of its row (a film merged over its dilutions).
constexpr std::pair<TimesRole, const char*> kContinued[] = {
    {TimesRole::Developer, "révélateur"},
    {TimesRole::Film, "film"},
    {TimesRole::Dilution, "dilution"},
};

std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where each developer stands in counts.stored, and which of its films have
// been counted: a file of half a million films is counted in one pass, and
// only the first films of each developer are kept by name.
struct StoredIndex {
    std::unordered_map<std::int64_t, size_t> developers;
    std::unordered_map<std::uint64_t, std::int32_t> films; // developer and film: place, or -1
};

void tally_stored(TimesImportCounts& counts, StoredIndex& index, std::int64_t developer_id,
                  std::string_view developer, std::int64_t film_id, std::string_view film) {
    auto [it, fresh] = index.developers.try_emplace(developer_id, counts.stored.size());
    if (fresh) counts.stored.push_back({std::string(developer), 0, {}, 0});
    StoredDeveloper& d = counts.stored[it->second];
    ++d.lines;
    const std::uint64_t key =
        (static_cast<std::uint64_t>(developer_id) << 32) ^ static_cast<std::uint64_t>(film_id);
    auto [f, new_film] = index.films.try_emplace(key, -1);
    if (new_film) {
        if (d.films.size() < kFilmsNamed) {
            f->second = static_cast<std::int32_t>(d.films.size());
            d.films.emplace_back(std::string(film), 0);
        } else {
            ++d.other_films;
        }
    }
    if (f->second >= 0) ++d.films[static_cast<size_t>(f->second)].second;
}

} // namespace

bool import_times_file(Db& db, const std::string& path, std::string_view default_developer,
                       TimesImportCounts& counts, std::int64_t imported_on) {
    counts = TimesImportCounts{};
    const std::string fallback_developer = trim(default_developer);
    if (fallback_developer.empty()) return false;
    TextRead read = read_text_file_checked(path);
    if (!read.failure.empty()) {
        // An empty or missing file says so in the callers' own words.
        if (read.failure != "fichier vide" && read.failure != "fichier introuvable ou illisible")
            counts.failure = read.failure;
        return false;
    }
    const std::string text = normalise_line_ends(read.text);
    read.text.clear();
    read.text.shrink_to_fit();
    if (text.empty()) return false;
    if (imported_on == 0) imported_on = utc_now();
    const std::string file = file_name_of(path);

    // The first lines decide before anything is begun: a file whose header
    // lacks a column, or names one twice, is refused whole.
    const TimesLayout layout = sniff_times_text(text);
    if (layout.blank) {
        // Only blank lines: nothing to import, nothing wrong.
        Transaction scope(db);
        return scope.ok() && scope.commit();
    }
    if (!layout.failure.empty()) {
        counts.failure = layout.failure;
        return false;
    }

    // The file's lines go in together, inside a caller's transaction too.
    Transaction scope(db);
    if (!scope.ok()) return false;
    NameIds developers(db, "developers");
    NameIds films(db, "films");
    std::int64_t fallback_id = 0; // looked up at its first use
    std::unordered_map<LineKey, FirstSeen, LineKeyHash> seen;
    TextNumbers dilutions, isos;
    seen.reserve(text.size() / 32);
    StoredIndex stored_index;
    PublishedLineWriter writer(db);
    bool written = writer.ok();

    auto refuse = [&](std::int64_t& count, std::int64_t at, std::string_view line,
                      std::string reason) {
        ++count;
        if (counts.refused.size() < kMostRefusedLines)
            counts.refused.push_back({at, quoted_line(line), std::move(reason)});
    };

    const TimesColumns& columns = layout.columns;
    // Merged cells: the value of each continued role in the rows above.
    std::string group[std::size(kContinued)];
    std::vector<std::int64_t> continued[std::size(kContinued)];
    const auto has_values = [&](const std::vector<std::string>& f) {
        if (!field_of(f, columns[TimesRole::Time]).empty() ||
            !field_of(f, columns[TimesRole::Temperature]).empty())
            return true;
        for (const FormatColumn& c : columns.formats)
            if (!field_of(f, c.at).empty()) return true;
        return false;
    };

    TimesLines lines(text, layout.data_start, layout.data_line, layout.separator);
    std::vector<std::string> fields;
    TimesRow row;
    std::string why, film_in_format;
    std::string_view line;

    // Reads and stores the row by these columns (one format's, for a chart
    // by format); false when the base failed.
    auto store_row = [&](std::int64_t line_no, const TimesColumns& by,
                         const FormatColumn* format) -> bool {
        const RowFate fate = read_times_row(fields, by, row, why);
        if (fate != RowFate::Readable) {
            if (format) why = "format " + format->format + " : " + why;
            refuse(fate == RowFate::ZeroTime ? counts.zero_time : counts.ignored, line_no, line,
                   std::move(why));
            return true;
        }
        if (format) {
            const std::string suffix = " (" + format->format + ")";
            film_in_format = std::string(row.film);
            if (film_in_format.size() < suffix.size() ||
                film_in_format.compare(film_in_format.size() - suffix.size(), suffix.size(),
                                       suffix) != 0)
                film_in_format += suffix;
            row.film = film_in_format;
        }
        std::int64_t developer_id = 0;
        if (row.developer.empty()) {
            if (fallback_id < 1) fallback_id = developers.id(fallback_developer);
            developer_id = fallback_id;
        } else {
            developer_id = developers.id(row.developer);
        }
        const std::int64_t film_id = films.id(row.film);
        // Every line that can be stored is; a statement the base refuses
        // (a full disk ...) fails the whole file instead of thinning it out.
        if (developer_id < 1 || film_id < 1) return false;

        // A key met twice in one file is one published line: the first
        // stands, the repeat is named, so that the counts match the table.
        auto [it, fresh] =
            seen.try_emplace(LineKey{film_id, developer_id, dilutions.of(row.dilution),
                                     isos.of(row.iso), *row.temperature},
                             FirstSeen{line_no, row.seconds});
        if (!fresh) {
            const FirstSeen& first = it->second;
            refuse(counts.duplicates, line_no, line,
                   first.time == row.seconds
                       ? "doublon de la ligne " + std::to_string(first.line)
                       : "doublon de la ligne " + std::to_string(first.line) +
                             " avec un autre temps (" + format_duration(first.time) + " puis " +
                             format_duration(row.seconds) + ") : le premier est gardé");
            return true;
        }

        PublishedLine published;
        published.film_id = film_id;
        published.developer_id = developer_id;
        published.dilution = row.dilution;
        published.iso = row.iso;
        published.temperature_c = *row.temperature;
        published.duration_sec = row.seconds;
        if (row.source) published.source = source_from_file(*row.source);
        published.file = file;
        published.imported_on = imported_on;
        const PublishedWrite done = upsert_published_line(writer, published);
        switch (done) {
        case PublishedWrite::Added:
            ++counts.added;
            break;
        case PublishedWrite::Updated:
            ++counts.updated;
            break;
        case PublishedWrite::Unchanged:
            ++counts.unchanged;
            break;
        case PublishedWrite::Kept:
            ++counts.kept;
            return true;
        case PublishedWrite::Refused:
            // A line the base's own rules refuse is an ignored line.
            refuse(counts.ignored, line_no, line, "refusée par la base de données");
            return true;
        case PublishedWrite::Failed:
            return false;
        }
        ++counts.imported;
        tally_stored(counts, stored_index, developer_id,
                     row.developer.empty() ? std::string_view(fallback_developer) : row.developer,
                     film_id, row.film);
        return true;
    };

    while (written && lines.next(line)) {
        const std::int64_t line_no = lines.number();
        if (std::string refusal = record_refusal(line); !refusal.empty()) {
            refuse(counts.ignored, line_no, line, std::move(refusal));
            continue;
        }
        split_times_line(line, layout.separator, fields);
        // A spreadsheet's spacer row (";;;;;;") holds nothing to say.
        if (std::all_of(fields.begin(), fields.end(),
                        [](const std::string& f) { return f.empty(); }))
            continue;
        const bool values = has_values(fields);
        bool film_continued = false;
        for (size_t r = 0; r < std::size(kContinued); ++r) {
            const TimesRole role = kContinued[r].first;
            const int at = columns[role];
            if (at < 0) continue;
            if (fields.size() <= static_cast<size_t>(at))
                fields.resize(static_cast<size_t>(at) + 1);
            std::string& cell = fields[static_cast<size_t>(at)];
            if (!values) continue; // a note row: it starts no group, takes none
            if (!cell.empty()) {
                group[r] = cell;
            } else if (!group[r].empty() && (role != TimesRole::Dilution || film_continued)) {
                cell = group[r];
                continued[r].push_back(line_no);
                film_continued = film_continued || role == TimesRole::Film;
            }
        }
        if (columns.formats.empty()) {
            written = store_row(line_no, columns, nullptr);
            continue;
        }
        bool any = false;
        std::string names;
        for (const FormatColumn& format : columns.formats) {
            names += (names.empty() ? "« " : ", « ") + format.header + " »";
            if (no_time(field_of(fields, format.at))) continue;
            any = true;
            TimesColumns by = columns;
            by[TimesRole::Time] = format.at;
            by.time_unit = format.time_unit;
            written = store_row(line_no, by, &format);
            if (!written) break;
        }
        if (written && !any)
            refuse(counts.ignored, line_no, line, "aucun temps dans les colonnes " + names);
    }
    if (!written || !scope.commit()) {
        counts = TimesImportCounts{};
        return false;
    }

    if (layout.title_lines > 0)
        counts.notes.push_back("en-tête lu ligne " + std::to_string(layout.header_line) +
                               " : les lignes au-dessus (titre, notes) sont ignorées");
    if (!columns.formats.empty()) {
        std::string formats;
        for (const FormatColumn& f : columns.formats)
            formats += (formats.empty() ? "" : ", ") + f.format;
        counts.notes.push_back("un temps par format (" + formats +
                               ") : chaque film est importé une fois par format, le format entre "
                               "parenthèses après son nom");
    }
    for (size_t r = 0; r < std::size(kContinued); ++r)
        if (!continued[r].empty())
            counts.notes.push_back(std::string(kContinued[r].second) +
                                   " vide repris de la ligne du dessus (cellules fusionnées) : " +
                                   line_ranges(continued[r]));
    if (!read.marks_removed.empty())
        counts.notes.push_back("marque d'ordre des octets (BOM) retirée : " +
                               line_ranges(read.marks_removed));
    return true;
}

std::string stored_summary(const TimesImportCounts& counts, std::string_view default_developer) {
    auto films = [](const StoredDeveloper& d) {
        std::string out;
        for (size_t i = 0; i < d.films.size(); ++i)
            out +=
                (i ? ", " : "") + d.films[i].first + " (" + std::to_string(d.films[i].second) + ")";
        if (d.other_films > 0) out += " et " + std::to_string(d.other_films) + " autre(s) film(s)";
        return out;
    };
    const std::string n = std::to_string(counts.imported);
    if (counts.stored.empty())
        return n + " temps importés pour « " + std::string(default_developer) + " ».";
    if (counts.stored.size() == 1)
        return n + " temps importés pour « " + counts.stored[0].name +
               " » : " + films(counts.stored[0]) + ".";
    std::string out =
        n + " temps importés pour " + std::to_string(counts.stored.size()) + " révélateurs :";
    for (const StoredDeveloper& d : counts.stored)
        out += "\n« " + d.name + " » : " + std::to_string(d.lines) + " temps, " + films(d) + ".";
    return out;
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
    std::string text = stored_summary(counts, developer) + "\n" + std::to_string(counts.ignored) +
                       " ligne(s) ignorée(s) (film, temps ou température illisibles).";
    if (counts.zero_time > 0)
        text += "\n" + std::to_string(counts.zero_time) + " ligne(s) à temps nul ignorée(s).";
    if (counts.duplicates > 0)
        text += "\n" + std::to_string(counts.duplicates) + " doublon(s) ignoré(s).";
    if (counts.kept > 0)
        text += "\n" + std::to_string(counts.kept) +
                " ligne(s) conservée(s) : vous les aviez saisies ou modifiées.";
    if (!counts.notes.empty()) {
        text += "\n";
        for (const std::string& note : counts.notes)
            text += "\n" + note + ".";
    }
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
