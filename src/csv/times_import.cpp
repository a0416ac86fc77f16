#include "csv/times_import.h"

#include <unordered_map>

#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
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
    constexpr size_t kLongest = 100;
    std::string t = trim(line);
    if (t.size() <= kLongest) return t;
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80)
        --cut;
    return t.substr(0, cut) + "…";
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

    // The first line decides before anything is begun: a file whose header
    // lacks a column is refused whole.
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
    seen.reserve(text.size() / 32);
    PublishedLineWriter writer(db);
    bool written = writer.ok();

    auto refuse = [&](std::int64_t& count, std::int64_t at, std::string_view line,
                      std::string reason) {
        ++count;
        if (counts.refused.size() < kMostRefusedLines)
            counts.refused.push_back({at, quoted_line(line), std::move(reason)});
    };

    TimesLines lines(text, layout.data_start, layout.data_line);
    std::vector<std::string> fields;
    TimesRow row;
    std::string why;
    std::string_view line;
    while (written && lines.next(line)) {
        const std::int64_t line_no = lines.number();
        split_times_line(line, layout.separator, fields);
        switch (read_times_row(fields, layout.columns, row, why)) {
        case RowFate::ZeroTime:
            refuse(counts.zero_time, line_no, line, std::move(why));
            continue;
        case RowFate::Refused:
            refuse(counts.ignored, line_no, line, std::move(why));
            continue;
        case RowFate::Readable:
            break;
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
        if (developer_id < 1 || film_id < 1) {
            written = false;
            break;
        }

        // A key met twice in one file is one published line: the first
        // stands, the repeat is named, so that the counts match the table.
        auto [it, fresh] =
            seen.try_emplace(LineKey{film_id, developer_id, std::string(row.dilution),
                                     std::string(row.iso), *row.temperature},
                             FirstSeen{line_no, row.seconds});
        if (!fresh) {
            const FirstSeen& first = it->second;
            refuse(counts.duplicates, line_no, line,
                   first.time == row.seconds
                       ? "doublon de la ligne " + std::to_string(first.line)
                       : "doublon de la ligne " + std::to_string(first.line) +
                             " avec un autre temps (" + format_duration(first.time) + " puis " +
                             format_duration(row.seconds) + ") : le premier est gardé");
            continue;
        }

        PublishedLine published{
            film_id, developer_id, row.dilution, row.iso, *row.temperature, row.seconds, {}};
        if (row.source) published.source = source_from_file(*row.source);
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
