/*
 * Turns the stored development times back into semicolon-separated text, as one file of all lines
 * or as one file per developer. Both exports run the same query, and a row takes the same path in
 * each: read into a line and its source, made into cells as the column table says for that kind of
 * file, then joined. The per-developer export also derives distinct file names from the
 * developers' names, and the administration command wraps it with the folder choice and the
 * messages.
 */
#include "csv/times_export.h"

#include <glib.h>
#include <set>

#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "knowledge/dev_time_store.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// Every line with its developer, grouped by developer, the way both files
// list them.
constexpr const char* kExportedLines =
    "SELECT d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec, t.source, "
    "t.user_modified FROM dev_times t JOIN developers d ON d.id = t.developer_id "
    "JOIN films f ON f.id = t.film_id "
    "ORDER BY d.name COLLATE NOCASE, f.name COLLATE NOCASE, t.dilution, t.temperature_c";

// The arguments follow the SELECT list of kExportedLines by position, so a column added or moved
// there must change here too.
void read_exported_line(Stmt& rows, DevTimeLine& line, LineSource& source) {
    rows.read_into(line.developer, line.film, line.dilution, line.iso, line.temperature_c,
                   line.duration_sec, source.text, source.user);
}

std::string text_of(TimesRole role, const DevTimeLine& line, const LineSource& source) {
    switch (role) {
    case TimesRole::Developer:
        return line.developer;
    case TimesRole::Film:
        return line.film;
    case TimesRole::Dilution:
        return line.dilution;
    case TimesRole::Iso:
        return line.iso;
    case TimesRole::Source:
        return source_for_file(source);
    // These two are numbers, which cell() formats from the line itself; a Text place given to one
    // of them would come out empty.
    case TimesRole::Time:
    case TimesRole::Temperature:
    case TimesRole::None:
        break;
    }
    return {};
}

std::string cell(const TimesColumn& column, TimesCell form, const DevTimeLine& line,
                 const LineSource& source) {
    // The form comes from the column's place in the file, so one role can look different in each:
    // 405 seconds is a Clock cell in one and "6:45 min" in the other.
    switch (form) {
    case TimesCell::Text:
        return csv_text(text_of(column.role, line, source));
    case TimesCell::Clock:
        return format_csv_duration(line.duration_sec);
    case TimesCell::Minutes:
        return format_export_minutes(line.duration_sec);
    case TimesCell::Degrees:
        return format_temperature(line.temperature_c) + "°";
    case TimesCell::Celsius:
        return format_temperature(line.temperature_c) + " °C";
    case TimesCell::Absent:
        break;
    }
    return {};
}

} // namespace

std::vector<std::string> times_file_cells(TimesFile file, const DevTimeLine& line,
                                          const LineSource& source) {
    std::vector<std::string> out;
    for (const TimesColumn* column : times_file_columns(file))
        out.push_back(cell(*column, column->place(file).cell, line, source));
    return out;
}

std::string times_file_line(TimesFile file, const DevTimeLine& line, const LineSource& source) {
    std::string out;
    for (const std::string& c : times_file_cells(file, line, source)) {
        if (!out.empty()) out += ';';
        out += c;
    }
    return out;
}

std::optional<std::int64_t> write_times_file(Db& db, const std::string& path) {
    // Both live outside the lambda, which refills them for each row.
    DevTimeLine line;
    LineSource source;
    return write_query_file(db, path, times_file_header(TimesFile::AllTimes), kExportedLines,
                            [&](Stmt& rows) {
                                read_exported_line(rows, line, source);
                                return times_file_line(TimesFile::AllTimes, line, source);
                            });
}

// Works byte by byte: the bytes of an accented UTF-8 letter are all 0x80 or above, so they pass
// unchanged. "A/B 1:4" becomes "A_B 1_4".
std::string safe_file_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = '_';
            break;
        default:
            // Without the cast, a signed char would make accented bytes negative, below 0x20, and
            // turn them into "_".
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
            break;
        }
    }
    const auto b = out.find_first_not_of(' ');
    if (b == std::string::npos) return "sans_nom";
    const auto e = out.find_last_not_of(' ');
    return out.substr(b, e - b + 1);
}

std::string format_export_minutes(std::int64_t seconds) {
    // A negative time is written as "0:00 min".
    if (seconds < 0) seconds = 0;
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + " min";
}

std::string unique_file_stem(const std::string& stem, std::set<std::string>& taken) {
    // Compared case-folded: a FAT or exFAT stick keeps "a_b" and "A_B" as one file.
    auto key = [](const std::string& s) {
        std::string folded = take_gstr(g_utf8_casefold(s.c_str(), static_cast<gssize>(s.size())));
        return folded.empty() ? s : folded;
    };
    std::string candidate = stem;
    // Numbering starts at 2 because the bare stem counts as the first: with "a_b" taken, "A_B"
    // becomes "A_B (2)".
    for (int n = 2; taken.count(key(candidate)) > 0; ++n)
        candidate = stem + " (" + std::to_string(n) + ")";
    // The set holds folded keys, not the names as written, so a caller must not fill it with raw
    // stems.
    taken.insert(key(candidate));
    return candidate;
}

// Keeps one file open at a time and starts another when the name differs from the row before. On
// failure, the files already finished are not removed here.
std::optional<std::int64_t> write_times_per_developer(Db& db, const std::string& folder,
                                                      std::string* failed_file) {
    Stmt rows(db, kExportedLines);
    if (!rows.ok()) return std::nullopt;
    std::string path;
    // Reads path when called, so it names the file being worked on; failures of the query leave
    // *failed_file untouched.
    auto failed = [&]() -> std::optional<std::int64_t> {
        if (failed_file) *failed_file = path;
        return std::nullopt;
    };
    std::optional<CsvFile> file;
    std::string developer;
    std::set<std::string> taken; // file stems already used in this export
    std::int64_t files = 0;      // files put in place
    DevTimeLine line;
    LineSource source;
    while (rows.step()) {
        read_exported_line(rows, line, source);
        const std::string& name = line.developer;
        // Testing file as well opens the first one even if the first name is empty, which would
        // equal the initial developer.
        if (!file || name != developer) {
            if (file) {
                // Done before path changes, so a failure here names the file being closed.
                if (!finish_csv_file(*file)) return failed();
                ++files;
            }
            // Made unique after the replacement, since "a/b" and "a:b" differ as names but both
            // give "a_b".
            path = join_path(folder, unique_file_stem(safe_file_name(name), taken) + ".csv");
            file = create_csv_file(path);
            if (!file) return failed();
            developer = name;
            write_csv_line(*file, times_file_header(TimesFile::DeveloperFile));
        }
        write_csv_line(*file, times_file_line(TimesFile::DeveloperFile, line, source));
    }
    // The loop ends on an error as well as after the last row; checking first keeps a partial last
    // file from being finished and counted.
    if (rows.failed()) return std::nullopt;
    // No change of name follows the last developer, so its file is closed here. With no rows there
    // is no file and the result is 0.
    if (file) {
        if (!finish_csv_file(*file)) return failed();
        ++files;
    }
    return files;
}

void export_times(const AdminOperation& op) {
    auto chosen = op.dialogs.choose_folder(
        "Dossier où créer l'export des temps (un sous-dossier daté sera créé)", op.start_folder);
    // A cancelled choice ends the command without a message.
    if (!chosen || chosen->empty()) return;
    const std::string folder = make_dated_folder(op.clock, *chosen, "Tempiro_temps");
    if (folder.empty()) {
        fail(op.dialogs, "Exporter", "Impossible de créer le sous-dossier dans :\n" + *chosen);
        return;
    }
    std::string failed_file;
    const auto files = write_times_per_developer(op.db, folder, &failed_file);
    if (!files) {
        fail(op.dialogs, "Exporter",
             failed_file.empty()
                 ? "L'export a échoué dans :\n" + folder
                 : "L'export a échoué : ce fichier n'a pas pu être écrit :\n" + failed_file);
        return;
    }
    inform(op.dialogs, "Export terminé",
           std::to_string(*files) + " fichier(s) (un par révélateur) créés dans :\n" + folder +
               "\n\nCopiez-les dans le dossier de ressources « csv » pour les importer "
               "automatiquement.");
    op.status("Temps exportés vers " + folder);
}

} // namespace tempiro
