/*
 * Brings the CSV files of one folder into the database and words the outcome for the user.
 * import_resources lists the folder, drops the files whose fingerprint is already recorded, then
 * imports the others in passes chosen by file type and records the successes. What happened is
 * gathered in a ResourceImportResult, which import_needs_report, resources_summary and
 * import_report read without touching the database. reimport_resources puts a question and a
 * backup before the same import, and stores and shows its report afterwards.
 */
#include "csv/resources_import.h"

#include <glib.h>
#include <unordered_map>

#include "base/path_names.h"
#include "csv/file_fingerprint.h"
#include "csv/file_types.h"
#include "csv/typed_file_import.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/db.h"
#include "storage/settings.h"

namespace tempiro {

namespace {

// The tally grows over the whole run, so one file's share is the difference between two calls: 40
// before and 55 after means 15 times read from it.
std::int64_t times_read(const ImportTally& t) {
    return t.TimesAdded + t.TimesUpdated + t.TimesUnchanged;
}

std::string decimal(std::int64_t n) {
    return std::to_string(n);
}

} // namespace

void import_resources(Db& db, Clock& clock, const CsvLocation& where, bool force, bool keep,
                      ResourceImportResult& result) {
    // Cleared before the early return below, so a result used twice carries nothing over from the
    // run before.
    result = ResourceImportResult{};
    result.Folder = csv_folder(db, where);
    result.Chosen = csv_folder_chosen(db, where);
    result.FolderExists = g_file_test(result.Folder.c_str(), G_FILE_TEST_IS_DIR);
    if (!result.FolderExists) return;
    std::vector<std::string> names;
    result.Unreadable = !list_csv_files(result.Folder, names);
    result.CsvCount = static_cast<std::int64_t>(names.size());

    // Fingerprints first: an unchanged file costs its digest and one lookup,
    // and is never opened again. Only the files to import are peeked.
    struct Candidate {
        std::string name, path, fingerprint;
        FileType type = FileUnrecognised;
    };
    std::vector<Candidate> candidates;
    // The recorded fingerprints in one read: a statement per file outside a
    // transaction would lock and check the database file a hundred times.
    std::unordered_map<std::string, std::string> known;
    // With force the map stays empty and no file is skipped, whatever its fingerprint.
    if (!force) {
        Stmt rows(db, "SELECT file_name, fingerprint FROM csv_imports");
        while (rows.step())
            known.emplace(rows.text(0), rows.text(1));
    }
    for (const std::string& name : names) {
        std::string path = join_path(result.Folder, name);
        Candidate c{name, path, file_fingerprint(path), FileUnrecognised};
        // An empty fingerprint is neither compared here nor recorded further down, so such a file
        // is imported again at the next run.
        if (!c.fingerprint.empty() && !force) {
            const auto it = known.find(name);
            if (it != known.end() && it->second == c.fingerprint) {
                ++result.Unchanged;
                continue;
            }
        }
        c.type = peek_file_type(c.path);
        candidates.push_back(std::move(c));
    }

    // Developers and films from the time files exist before the coefficient
    // files update them; sequences, and whatever is not recognised, last.
    Stmt record(db, "INSERT OR REPLACE INTO csv_imports (file_name, fingerprint, imported, "
                    "skipped, imported_at) VALUES (?, ?, ?, ?, ?)");
    ImportTally& tally = result.Tally;
    for (int pass = 0; pass < kImportPasses; ++pass) {
        for (const auto& c : candidates) {
            // The passes are the outer loop, so the files of pass 0 are finished before the first
            // of pass 1. A type whose pass lies outside 0 to kImportPasses - 1 would be left out
            // silently.
            if (import_pass(c.type) != pass) continue;
            const std::int64_t failed_before = tally.FilesFailed;
            const std::int64_t read_before = times_read(tally);
            import_typed_file(db, c.path, keep, tally);
            // A file that failed gets no new record: a changed one still differs from its recorded
            // fingerprint and is tried again at the next run.
            if (tally.FilesFailed != failed_before || c.fingerprint.empty()) continue;
            record.reset();
            record.bind_all(
                {c.name, c.fingerprint, times_read(tally) - read_before, 0, clock.wall()});
            record.run();
        }
    }
}

// The folder is judged before the tally, which is still empty when the folder was missing. A
// missing folder counts only if it was chosen; after that, one failed file or one reported line is
// enough.
bool import_needs_report(const ResourceImportResult& r) {
    if (!r.FolderExists) return r.Chosen;
    if (r.Unreadable) return true;
    const ImportTally& t = r.Tally;
    if (t.FilesFailed > 0 || t.TimesIgnored + t.TimesZero + t.TimesDuplicate > 0) return true;
    for (const FileReport& f : t.Reports)
        if (!f.Lines.empty() || f.HiddenLines > 0) return true;
    return false;
}

std::string import_report(const ResourceImportResult& r) {
    if (!r.FolderExists)
        return "Dossier des fichiers CSV introuvable :\n" + r.Folder +
               "\n\nAucun fichier n'a été importé. Vérifiez le chemin donné par csv= (ou le "
               "dossier d'import réglé).";
    if (r.Unreadable)
        return "Dossier des fichiers CSV illisible :\n" + r.Folder +
               "\n\nAucun fichier n'a été importé. Vérifiez ses droits d'accès.";
    return "Dossier : " + r.Folder + "\n\n" + resources_summary(r, false);
}

std::string resources_summary(const ResourceImportResult& r, bool short_form) {
    if (!r.FolderExists || r.CsvCount == 0) return {};
    const ImportTally& t = r.Tally;
    if (short_form) {
        // When 12 files are listed and all 12 are unchanged, none is read and the short line is
        // empty; only the long text mentions unchanged files.
        if (t.Files == 0) return {};
        std::string s = "Import auto : " + decimal(t.TimesAdded + t.TimesUpdated) + " temps, " +
                        decimal(t.SeqAdded + t.SeqUpdated) + " suite(s), " +
                        decimal(t.CoeffUpdated) + " coefficient(s)";
        if (t.TimesZero > 0) s += " (" + decimal(t.TimesZero) + " ligne(s) à temps nul ignorée(s))";
        if (t.FilesFailed > 0) s += ", " + decimal(t.FilesFailed) + " fichier(s) non importé(s)";
        return s;
    }
    std::string s;
    if (r.Unchanged > 0)
        s = decimal(r.Unchanged) + " fichier(s) inchangé(s) depuis le dernier import (ignorés).\n";
    return s + tally_summary(t);
}

bool reimport_resources(const AdminOperation& op, const CsvLocation& where) {
    const std::string title = "Réimporter les ressources";
    const std::string question =
        "Réimporte TOUS les fichiers .csv du dossier de ressources :\n" + csv_folder(op.db, where) +
        "\n\nLes temps, suites et coefficients de même nom seront remis aux valeurs des "
        "fichiers\n(vos corrections manuelles de ces lignes seront écrasées), sauf les temps "
        "que vous avez\nsaisis ou modifiés, qui sont conservés. Continuer ?";
    if (op.dialogs.ask(title, question, Buttons::YesNo, Icon::Warning, Answer::No) != Answer::Yes)
        return false;
    // The backup comes after the user's consent and before the first write; if it is not made,
    // nothing is imported.
    if (!op.backup_first("la réimportation")) return false;
    ResourceImportResult r;
    // force is true, so recorded fingerprints are ignored; keep is false.
    import_resources(op.db, op.clock, where, true, false, r);
    if (!r.FolderExists) {
        warn(op.dialogs, title,
             "Dossier introuvable :\n" + r.Folder + "\n\nCréez-le et déposez-y vos fichiers .csv.");
        return false;
    }
    const std::string report = import_report(r);
    // Stored before the dialog opens, so the report does not depend on the dialog being closed.
    write_setting(op.db, settings::last_import_report, "Réimportation des ressources\n\n" + report);
    if (import_needs_report(r))
        warn(op.dialogs, title, report);
    else
        inform(op.dialogs, title, report);
    const ImportTally& t = r.Tally;
    op.status("Ressources réimportées : " + decimal(t.TimesAdded + t.TimesUpdated) + " temps, " +
              decimal(t.SeqAdded + t.SeqUpdated) + " suite(s).");
    return true;
}

} // namespace tempiro
