/*
 * Reads a text table of development times and merges it into dev_times in one transaction. The
 * first non-blank line gives the separator and the column positions; every later line is split,
 * checked, tied to a film id and a developer id, then inserted, compared with the stored line or
 * skipped, and a counter records which. Bad data costs one line, while a statement refused for
 * another reason ends the import and clears the counts. The dialog at the end supplies the path
 * and the default developer, and turns the counts into a report.
 */
#include "knowledge/times_import.h"

#include <limits>
#include <sqlite3.h>
#include <unordered_map>

#include "app/context.h"
#include "app/dialogs.h"
#include "app/paths.h"
#include "csv/csv_writer.h"
#include "csv/dialect.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/text_file.h"
#include "knowledge/values.h"
#include "storage/db.h"

namespace tempiro {

namespace {

bool has(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}
// A text shorter than the prefix compares unequal, as substr stops at its end.
bool starts(std::string_view s, std::string_view what) {
    return s.substr(0, what.size()) == what;
}

// Ends the field being built and empties the buffer, so split_into can go on with the same string.
void finish_field(std::string& field, std::vector<std::string>& out) {
    // U+00A0 (C2 A0) becomes a plain space before trimming.
    size_t pos = 0;
    // The search resumes at the space just written, which cannot match, so runs of U+00A0 are
    // replaced one by one.
    while ((pos = field.find("\xC2\xA0", pos)) != std::string::npos)
        field.replace(pos, 2, " ");
    out.push_back(trim(field));
    field.clear();
}

// Walks the line once, with quoted telling whether a separator counts. A quote switches the mode
// wherever it stands, not just at the start of a field, and one left open runs to the end of the
// line. With ";", the line a;"b;c";d gives a, b;c and d. Even an empty line gives one empty field.
void split_into(std::string_view line, char sep, std::vector<std::string>& out) {
    out.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // Inside quotes a doubled quote stands for one: "4"" x" reads 4" x. The index
                // skips the second so that it does not close the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == sep) {
            finish_field(field, out);
        } else {
            field += c;
        }
    }
    // No separator follows the last field, so it is finished here; a line that ends in a separator
    // thus gets an empty last field.
    finish_field(field, out);
}

// Short lines and the absent developer column (-1) read as empty text. The result refers into
// fields, so it holds just until the next line is split into that vector.
const std::string& field_or_empty(const std::vector<std::string>& fields, int pos) {
    static const std::string empty;
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return empty;
    return fields[static_cast<size_t>(pos)];
}

// A constraint or a trigger turned the statement away: the line's data,
// not the base, is at fault.
bool refused_by_a_rule(Db& db) {
    // The low byte is the primary code, so extended codes such as SQLITE_CONSTRAINT_CHECK (275,
    // low byte 19) match too. Call it straight after the failed statement, before another call on
    // the connection replaces the error.
    return (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_CONSTRAINT;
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
        // A failed lookup is returned but not cached, so the caller sees an id below 1 and the
        // cache holds usable ids only.
        if (id >= 1) ids_.emplace(std::move(key), id);
        return id;
    }

  private:
    Db& db_;
    const char* table_;
    std::unordered_map<std::string, std::int64_t> ids_;
};

} // namespace

// Counts over the whole header, quoted parts included. "Film;Dilution, ISO;Temps" has two
// semicolons against one comma and gives ";". A tie with the commas goes to the comma.
char times_separator(std::string_view header) {
    size_t semi = 0, comma = 0, tab = 0;
    for (char c : header) {
        if (c == ';') ++semi;
        if (c == ',') ++comma;
        if (c == '\t') ++tab;
    }
    if (semi > comma) return ';';
    if (tab > comma) return '\t';
    return ',';
}

std::vector<std::string> split_times_line(std::string_view line, char separator) {
    std::vector<std::string> out;
    split_into(line, separator, out);
    return out;
}

TimesColumns find_times_columns(const std::vector<std::string>& header) {
    TimesColumns c;
    int developer = -1, film = -1, dilution = -1, iso = -1, time = -1, temperature = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string h = unicode_lower(header[i]);
        const int pos = static_cast<int>(i);
        // The first test that matches decides, so the order matters: "temps" must come before
        // "temp", or "Temps de développement" would be taken for a temperature. "Température"
        // fails the "temps" test and reaches the last one. When two headers fit one role, the
        // later one wins.
        if (has(h, "révél") || has(h, "revel") || starts(h, "dev"))
            developer = pos;
        else if (has(h, "film"))
            film = pos;
        else if (has(h, "dilu"))
            dilution = pos;
        else if (has(h, "iso"))
            iso = pos;
        else if (starts(h, "temps") || starts(h, "time"))
            time = pos;
        else if (starts(h, "temp"))
            temperature = pos;
    }
    // Copied even at -1, as this is what sends each line to the default developer.
    c.developer = developer;
    if (film >= 0) c.film = film;
    if (dilution >= 0) c.dilution = dilution;
    if (iso >= 0) c.iso = iso;
    if (time >= 0) c.time = time;
    if (temperature >= 0) c.temperature = temperature;
    return c;
}

int find_source_column(const std::vector<std::string>& header) {
    int source = -1;
    // Here the whole trimmed name must match, unlike the partial matches above: "Source du temps"
    // is no source column.
    for (size_t i = 0; i < header.size(); ++i)
        if (unicode_lower(trim(header[i])) == "source") source = static_cast<int>(i);
    return source;
}

// Each data line raises one of ignored, zero_time, kept or imported, the last together with added,
// updated or unchanged. Blank lines and the header are not counted. On false the counts are all
// zero.
bool import_times_file(Db& db, const std::string& path, std::string_view default_developer,
                       TimesImportCounts& counts) {
    counts = TimesImportCounts{};
    const std::string fallback_developer = trim(default_developer);
    if (fallback_developer.empty()) return false;
    const std::string text = normalise_line_ends(read_text_file(path));
    if (text.empty()) return false;

    // The file's lines go in together, inside a caller's transaction too.
    Transaction scope(db);
    if (!scope.ok()) return false;
    NameIds developers(db, "developers");
    NameIds films(db, "films");
    std::int64_t fallback_id = 0; // looked up at its first use

    // Insert first and look at the stored line only when it exists: a first
    // import runs one statement per line, and the counts come from what changed.
    Stmt add(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
                 "duration_sec, source, user_modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (film_id, developer_id, dilution, iso, temperature_c) DO NOTHING");
    Stmt stored(db, "SELECT id, duration_sec, source, user_modified FROM dev_times WHERE "
                    "film_id = ? AND developer_id = ? AND dilution = ? AND iso = ? AND "
                    "temperature_c = ?");
    Stmt update(db, "UPDATE dev_times SET duration_sec = ?, source = ?, user_modified = ? "
                    "WHERE id = ?");

    bool written = add.ok() && update.ok();
    bool have_header = false;
    char sep = ',';
    TimesColumns cols;
    int source_col = -1;
    std::vector<std::string> fields;
    const std::string_view all(text);
    size_t start = 0;
    // After a final line end, start equals the size and gives one empty line, which is skipped;
    // without it, start goes one past the size and the loop ends.
    while (written && start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (trim(line).empty()) continue;
        // The first non-blank line is taken as the header whatever it holds, and is never stored.
        if (!have_header) {
            have_header = true;
            sep = times_separator(line);
            split_into(line, sep, fields);
            cols = find_times_columns(fields);
            source_col = find_source_column(fields);
            continue;
        }
        split_into(line, sep, fields);
        const std::string& film = field_or_empty(fields, cols.film);
        const std::int64_t time = parse_duration(field_or_empty(fields, cols.time), 60);
        // An unreadable temperature becomes minus infinity, so the single test below turns away
        // both missing and impossibly low values.
        const double temperature = parse_loose_number(field_or_empty(fields, cols.temperature))
                                       .value_or(-std::numeric_limits<double>::infinity());
        const bool temperature_ok = temperature >= -100;
        // Must come before the next test, whose time < 1 would also catch a zero and count it as
        // ignored.
        if (!film.empty() && time == 0 && temperature_ok) {
            ++counts.zero_time;
            continue;
        }
        if (film.empty() || time < 1 || !temperature_ok) {
            ++counts.ignored;
            continue;
        }
        const std::string& named = field_or_empty(fields, cols.developer);
        std::int64_t developer_id = 0;
        if (named.empty()) {
            // Asked for only when a line names no developer, so a file that names one on every
            // line never looks up the default name.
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

        // A file without the column names no source; a line it gives
        // another time then loses the source of the old time.
        const LineSource source =
            source_col >= 0 ? source_from_file(field_or_empty(fields, source_col)) : LineSource{};

        // SQLite refuses new bindings on a statement that has been stepped and not reset, and the
        // previous line may have left the loop by any of several ways.
        add.reset();
        add.bind_all({film_id, developer_id, dilution, iso, temperature, time, source.text,
                      static_cast<std::int64_t>(source.user ? 1 : 0)});
        if (!add.run()) {
            // A line the base's own rules refuse is an ignored line.
            if (refused_by_a_rule(db)) {
                ++counts.ignored;
                continue;
            }
            written = false;
            break;
        }
        // On a conflict the insert succeeds but changes no row. The count belongs to the latest
        // write, so it has to be read before the update below runs.
        if (sqlite3_changes64(db.handle()) > 0) {
            ++counts.imported;
            ++counts.added;
            continue;
        }
        stored.reset();
        stored.bind_all({film_id, developer_id, dilution, iso, temperature});
        if (!stored.step()) {
            ++counts.ignored;
            continue;
        }
        const std::int64_t id = stored.int64(0);
        const std::int64_t old_time = stored.int64(1);
        const LineSource old_source{stored.text(2), stored.int64(3) != 0};
        // The user's own figures win over any file but one of the user's own.
        if (old_source.user && !source.user) {
            ++counts.kept;
            continue;
        }
        LineSource next = source;
        // With 390 s stored and a file without sources, a line of 390 s keeps the old source and
        // ends as unchanged.
        if (source_col < 0 && old_time == time) next = old_source;
        if (old_time == time && next == old_source) {
            ++counts.imported;
            ++counts.unchanged;
            continue;
        }
        update.reset();
        update.bind_all({time, next.text, static_cast<std::int64_t>(next.user ? 1 : 0), id});
        if (!update.run()) {
            if (refused_by_a_rule(db)) {
                ++counts.ignored;
                continue;
            }
            written = false;
            break;
        }
        ++counts.imported;
        ++counts.updated;
    }
    // The figures gathered so far describe lines that are not kept, so they are cleared too.
    if (!written || !scope.commit()) {
        counts = TimesImportCounts{};
        return false;
    }
    return true;
}

// Cancelling either dialog, or giving a blank name, returns 0 without a message. The name prompt
// starts from the file name's stem.
int import_times_csv_dialog(AppContext& ctx) {
    const FileFilter filters[] = {{"Fichiers CSV (*.csv)", {"*.csv", "*.CSV"}},
                                  {"Tous les fichiers (*.*)", {"*"}}};
    auto path = ctx.dialogs.open_file("Importer un CSV de temps de développement",
                                      dialog_start_folder(ctx.paths), filters);
    if (!path || path->empty()) return 0;
    auto answer = ctx.dialogs.prompt(
        "Importer un CSV", "Nom du révélateur correspondant à ce fichier :", stem_of(*path));
    if (!answer) return 0;
    const std::string developer = trim(*answer);
    if (developer.empty()) return 0;
    TimesImportCounts counts;
    if (!import_times_file(ctx.db, *path, developer, counts)) {
        // The import's false does not say why it failed, so the file is read again to choose
        // between the two messages.
        if (trim(read_text_file(*path)).empty())
            fail(ctx.dialogs, "Import impossible", "Le fichier est vide ou illisible :\n" + *path);
        else
            fail(ctx.dialogs, "Import impossible",
                 "Les temps n'ont pas pu être enregistrés dans la base ; aucune ligne n'a été "
                 "importée :\n" +
                     *path);
        return 0;
    }
    std::string report = std::to_string(counts.imported) + " temps importés pour « " + developer +
                         " ».\n" + std::to_string(counts.ignored) +
                         " ligne(s) ignorée(s) (film, temps ou température illisibles).";
    if (counts.kept > 0)
        report += "\n" + std::to_string(counts.kept) +
                  " ligne(s) conservée(s) : vous les aviez saisies ou modifiées.";
    inform(ctx.dialogs, "Import terminé", report);
    return 1;
}

} // namespace tempiro
