#include "csv/times_export.h"

#include <glib.h>
#include <set>

#include "base/path_names.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "knowledge/dev_time_store.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

namespace {

LineSource source_of(const Stmt& rows, int col) {
    return {rows.text(col), rows.int64(col + 1) != 0};
}

} // namespace

std::optional<std::int64_t> write_times_file(Db& db, const std::string& path) {
    auto file = create_csv_file(path);
    if (!file) return std::nullopt;
    write_csv_line(*file, kAllTimesHeader);
    Stmt rows(
        db, "SELECT d.name, f.name, t.iso, t.dilution, t.duration_sec, t.temperature_c, "
            "t.source, t.user_modified FROM dev_times t JOIN developers d ON d.id = t.developer_id "
            "JOIN films f ON f.id = t.film_id "
            "ORDER BY d.name COLLATE NOCASE, f.name COLLATE NOCASE, t.dilution, "
            "t.temperature_c");
    if (!rows.ok()) return std::nullopt;
    std::int64_t lines = 0;
    while (rows.step()) {
        write_csv_line(*file, csv_quote(rows.text(0)) + ";" + csv_quote(rows.text(1)) + ";" +
                                  csv_quote(rows.text(2)) + ";" + csv_quote(rows.text(3)) + ";" +
                                  format_csv_duration(rows.int64(4)) + ";" +
                                  format_temperature(rows.real(5)) + "°;" +
                                  csv_quote(source_for_file(source_of(rows, 6))));
        ++lines;
    }
    if (rows.failed() || !finish_csv_file(*file)) return std::nullopt;
    return lines;
}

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
            break;
        }
    }
    const auto b = out.find_first_not_of(' ');
    if (b == std::string::npos) return "sans_nom";
    const auto e = out.find_last_not_of(' ');
    return out.substr(b, e - b + 1);
}

std::string format_export_minutes(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + " min";
}

std::string unique_file_stem(const std::string& stem, std::set<std::string>& taken) {
    // Compared case-folded: a FAT or exFAT stick keeps "a_b" and "A_B" as one file.
    auto key = [](const std::string& s) {
        gchar* folded = g_utf8_casefold(s.c_str(), static_cast<gssize>(s.size()));
        std::string out = folded ? folded : s;
        g_free(folded);
        return out;
    };
    std::string candidate = stem;
    for (int n = 2; taken.count(key(candidate)) > 0; ++n)
        candidate = stem + " (" + std::to_string(n) + ")";
    taken.insert(key(candidate));
    return candidate;
}

std::optional<std::int64_t> write_times_per_developer(Db& db, const std::string& folder) {
    Stmt rows(
        db, "SELECT d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec, "
            "t.source, t.user_modified FROM dev_times t JOIN developers d ON d.id = t.developer_id "
            "JOIN films f ON f.id = t.film_id "
            "ORDER BY d.name COLLATE NOCASE, f.name COLLATE NOCASE, t.dilution, "
            "t.temperature_c");
    if (!rows.ok()) return std::nullopt;
    std::optional<CsvFile> file;
    std::string developer;
    std::set<std::string> taken; // file stems already used in this export
    std::int64_t files = 0;      // files put in place
    while (rows.step()) {
        std::string name = rows.text(0);
        if (!file || name != developer) {
            if (file) {
                if (!finish_csv_file(*file)) return std::nullopt;
                ++files;
            }
            file = create_csv_file(
                join_path(folder, unique_file_stem(safe_file_name(name), taken) + ".csv"));
            if (!file) return std::nullopt;
            developer = std::move(name);
            write_csv_line(*file, kDeveloperTimesHeader);
        }
        write_csv_line(*file, csv_quote(rows.text(1)) + ";" + csv_quote(rows.text(2)) + ";" +
                                  csv_quote(rows.text(3)) + ";" +
                                  format_export_minutes(rows.int64(5)) + ";" +
                                  format_temperature(rows.real(4)) + " °C;" +
                                  csv_quote(source_for_file(source_of(rows, 6))));
    }
    if (rows.failed()) return std::nullopt;
    if (file) {
        if (!finish_csv_file(*file)) return std::nullopt;
        ++files;
    }
    return files;
}

void export_times(const AdminOperation& op) {
    auto chosen = op.dialogs.choose_folder(
        "Dossier où créer l'export des temps (un sous-dossier daté sera créé)", op.start_folder);
    if (!chosen || chosen->empty()) return;
    const std::string folder = make_dated_folder(op.clock, *chosen, "Tempiro_temps");
    if (folder.empty()) {
        fail(op.dialogs, "Exporter", "Impossible de créer le sous-dossier dans :\n" + *chosen);
        return;
    }
    const auto files = write_times_per_developer(op.db, folder);
    if (!files) {
        fail(op.dialogs, "Exporter", "L'export a échoué dans :\n" + folder);
        return;
    }
    inform(op.dialogs, "Export terminé",
           std::to_string(*files) + " fichier(s) (un par révélateur) créés dans :\n" + folder +
               "\n\nCopiez-les dans le dossier de ressources « csv » pour les importer "
               "automatiquement.");
    op.status("Temps exportés vers " + folder);
}

} // namespace tempiro
