/*
 * Carries out the export and the import of the reference data as whole user operations, from the
 * folder chooser to the closing message. The export fills a new dated folder with three files and
 * stops at the first that fails. The import asks how to treat entries changed in the application,
 * has a backup made, then hands the folder's files over in passes ordered by type. Results of
 * single files gather in one tally, from which the final report is made.
 */
#include "csv/reference_folder.h"

#include <optional>
#include <vector>

#include "base/path_names.h"
#include "csv/coefficient_files.h"
#include "csv/csv_folder.h"
#include "csv/csv_writer.h"
#include "csv/file_types.h"
#include "csv/sequence_files.h"
#include "csv/times_export.h"
#include "csv/typed_file_import.h"
#include "seams/dialogs.h"
#include "storage/db.h"

namespace tempiro {

void export_dev_and_sequences(const AdminOperation& op) {
    auto chosen = op.dialogs.choose_folder("Dossier où créer l'export (un sous-dossier daté sera "
                                           "créé)",
                                           op.start_folder);
    if (!chosen || chosen->empty()) return;
    const std::string folder = make_dated_folder(op.clock, *chosen, "Tempiro_dev_suites");
    if (folder.empty()) {
        fail(op.dialogs, "Exporter", "Impossible de créer le sous-dossier dans :\n" + *chosen);
        return;
    }
    // In this order; the first failure stops the writing.
    using Writer = std::optional<std::int64_t> (*)(Db&, const std::string&);
    const std::pair<const char*, Writer> files[] = {
        {"Revelateurs.csv", write_times_file},
        {"Coefficients.csv", write_coefficients_file},
        {"Suites.csv", write_sequences_file},
    };
    int written = 0;
    for (const auto& [name, writer] : files) {
        // A writer gives the number of data lines, and only a missing value is a failure: an empty
        // table, with 0 lines, still counts as written. On failure the folder and the files
        // already in it stay.
        if (!writer(op.db, join_path(folder, name))) {
            fail(op.dialogs, "Exporter",
                 "L'export a échoué : ce fichier n'a pas pu être écrit :\n" +
                     join_path(folder, name));
            return;
        }
        ++written;
    }
    inform(op.dialogs, "Export terminé",
           std::to_string(written) + " fichier(s) CSV créés dans :\n" + folder +
               "\n\nRevelateurs.csv, Coefficients.csv et Suites.csv : à garder comme "
               "sauvegarde,\nou à copier dans le dossier de ressources « csv ».");
    op.status("Développements et suites exportés vers " + folder);
}

bool import_typed_folder(Db& db, const std::string& folder, bool keep, ImportTally& tally) {
    std::vector<std::string> names;
    // Leaves before the tally is touched, so false means an unreadable folder and nothing
    // imported. Files that fail later are recorded in the tally and the result is still true.
    if (!list_csv_files(folder, names)) return false;
    std::vector<std::pair<std::string, FileType>> files;
    files.reserve(names.size());
    for (const auto& name : names) {
        std::string path = join_path(folder, name);
        // Each type is read once, before any import, and then serves all the passes.
        const FileType type = peek_file_type(path);
        files.emplace_back(std::move(path), type);
    }
    for (int pass = 0; pass < kImportPasses; ++pass) {
        for (const auto& [path, type] : files)
            if (import_pass(type) == pass) import_typed_file(db, path, keep, tally);
    }
    return true;
}

bool import_dev_and_sequences(const AdminOperation& op) {
    auto folder = op.dialogs.choose_folder(
        "Dossier contenant les CSV (développements, coefficients, suites)", op.start_folder);
    if (!folder || folder->empty()) return false;
    const Answer answer = op.dialogs.ask(
        "Importer développements + suites",
        "Fusion par nom : rien n'est supprimé, les lignes nouvelles sont ajoutées,\nles lignes "
        "existantes sont mises à jour.\n\nOui : les suites et coefficients modifiés dans "
        "l'application sont aussi REMPLACÉS\nNon : ces suites et coefficients modifiés sont "
        "conservés\nAnnuler : ne rien importer",
        Buttons::YesNoCancel, Icon::Warning, Answer::No);
    // Anything but a clear yes or no imports nothing.
    if (answer != Answer::Yes && answer != Answer::No) return false;
    // "Non" still imports: it only protects the sequences and coefficients changed in the
    // application.
    const bool keep = answer == Answer::No;
    // Comes after the user has confirmed and before the first write to the database; without a
    // backup the import does not start.
    if (!op.backup_first("l'import")) return false;
    ImportTally tally;
    if (!import_typed_folder(op.db, *folder, keep, tally)) {
        fail(op.dialogs, "Importer", "Dossier illisible :\n" + *folder);
        return false;
    }
    inform(op.dialogs, "Import terminé", tally_summary(tally));
    op.status("Import ciblé : " + std::to_string(tally.TimesAdded + tally.TimesUpdated) +
              " temps, " + std::to_string(tally.SeqAdded + tally.SeqUpdated) + " suite(s), " +
              std::to_string(tally.CoeffUpdated) + " coefficient(s).");
    return true;
}

} // namespace tempiro
