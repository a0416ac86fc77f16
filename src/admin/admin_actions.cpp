/*
 * Runs the whole-database operations as a chain of early exits: ask, copy the database, change it,
 * report. The clean-up and the reset take that order, so a refusal or an abandoned backup returns
 * false before anything is written. Compaction and the integrity check start at once, without
 * question or copy. The return value tells the caller whether the operation went through, and with
 * it whether its displayed rows may be out of date.
 */
#include "admin/admin_actions.h"

#include <utility>

#include "csv/csv_writer.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/maintenance.h"

namespace tempiro {

bool backup_before_operation(Db& db, Dialogs& dialogs, const std::string& database,
                             std::int64_t wall, std::string_view label, StatusSink& status) {
    const std::string path = operation_backup_path(database, wall);
    if (copy_database_file(db, database, path)) {
        status.status("Sauvegarde créée avant " + std::string(label) + " : " + path);
        return true;
    }
    // A failed copy doesn't block the operation by itself: the user decides, with No as the
    // default answer, and anything but Yes stops it.
    const std::string text = "La sauvegarde automatique a échoué.\nContinuer " +
                             std::string(label) + " SANS sauvegarde ?";
    return dialogs.ask("Sauvegarde impossible", text, Buttons::YesNo, Icon::Warning, Answer::No) ==
           Answer::Yes;
}

bool manual_backup(Db& db, Dialogs& dialogs, const std::string& database, std::int64_t wall,
                   StatusSink& status) {
    const std::string path = operation_backup_path(database, wall);
    if (!copy_database_file(db, database, path)) {
        // Unlike backup_before_operation, a failure here offers no choice, since no operation is
        // waiting behind the copy.
        fail(dialogs, "Sauvegarde", "La sauvegarde a échoué.");
        return false;
    }
    inform(dialogs, "Sauvegarde", "Base copiée vers :\n" + path);
    status.status("Sauvegarde créée : " + path);
    return true;
}

AdminOperation admin_operation(Db& db, Dialogs& dialogs, Clock& clock, const std::string& database,
                               const std::string& home, OperationHost& host) {
    return AdminOperation{db, dialogs, clock, dialog_start_folder(database, home), host};
}

bool clean_orphans(const AdminOperation& op) {
    if (!ask_yes_no(op.dialogs, "Nettoyer les orphelins",
                    "Supprime les lignes qui ne sont plus rattachées à rien (étapes sans "
                    "scénario, temps sans film, films sans temps...).\n\nCette opération est "
                    "IRRÉVERSIBLE (une sauvegarde est créée avant). Continuer ?",
                    Icon::Warning, Answer::No))
        return false;
    // False here means that the copy failed and the user declined to go on, so the clean-up hasn't
    // touched a row.
    if (!op.backup_first("le nettoyage")) return false;
    inform(op.dialogs, "Nettoyage terminé", run_orphan_cleanup(op.db));
    return true;
}

void check_integrity(Db& db, Dialogs& dialogs) {
    inform(dialogs, "Contrôle d'intégrité", integrity_report(db));
}

bool compact_database(const AdminOperation& op) {
    if (!vacuum_database(op.db)) {
        // last_error is read right after the failure, before another statement can replace it.
        fail(op.dialogs, "Compactage impossible", "VACUUM a échoué.\n\n" + op.db.last_error());
        return false;
    }
    op.status("Base compactée.");
    return true;
}

bool reset_to_sample_data(const AdminOperation& op) {
    auto answer =
        op.dialogs.prompt("Réinitialiser la base",
                          "ATTENTION : TOUTES les tables seront vidées (temps, films, "
                          "révélateurs, suites, scénarios, réglages) puis remplacées par les "
                          "données d'exemple.\nOpération IRRÉVERSIBLE (une sauvegarde est créée "
                          "avant).\n\nPour confirmer, tapez : REINITIALISER",
                          "");
    if (!answer || answer->empty()) return false;
    // Compared as typed, with no trimming and no change of case: "reinitialiser" or a trailing
    // space cancels the reset.
    if (*answer != kResetWord) {
        inform(op.dialogs, "Réinitialiser la base", "Confirmation incorrecte : opération annulée.");
        return false;
    }
    if (!op.backup_first("la réinitialisation")) return false;
    // The failure message tells the user that the database is unchanged, so emptying and refilling
    // must stay one all-or-nothing step in storage.
    if (!empty_and_write_sample_data(op.db)) {
        fail(op.dialogs, "Réinitialisation impossible",
             "La base n'a pas été modifiée.\n\n" + op.db.last_error());
        return false;
    }
    op.status("Base réinitialisée avec les données d'exemple.");
    return true;
}

} // namespace tempiro
