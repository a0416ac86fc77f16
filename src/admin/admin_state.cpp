/*
 * Holds the logic behind the administration window: button tables whose handlers all take the
 * AdminState, and the functions for browsing, editing, import and export that they share. The
 * browser keeps the current table, its columns and one page of rows, and the selection holds
 * positions in that page. A handler that changes data therefore ends by rebuilding the page and
 * clearing the selection, since old positions would point at other rows. Imports, emptying and
 * reset go through backup_first before they write. AdminState also serves as host and status sink
 * for the operations in admin_actions and the reference data.
 */
#include "admin/admin_state.h"

#include <algorithm>
#include <glib.h>
#include <optional>

#include "admin/admin_actions.h"
#include "admin/row_editing.h"
#include "admin/table_csv.h"
#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/reference_folder.h"
#include "csv/resources_import.h"
#include "csv/times_export.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/db.h"
#include "storage/maintenance.h"
#include "storage/settings.h"

namespace tempiro {

// Each entry pairs a label and an explanatory text, which may be empty, with the handler to run.
// The array sizes are spelled out, so adding a button means changing the number too.
const AdminButton kRowButtons[4] = {
    {"Ajouter", "", add_row},
    {"Modifier", "", modify_row},
    {"Dupliquer", "", duplicate_row},
    {"Supprimer la sélection", "", delete_selection},
};

const AdminButton kMaintenanceButtons[7] = {
    {"Sauvegarder la base", "", backup_database},
    {"Nettoyer les orphelins", "", clean_orphans_button},
    {"Vérifier l'intégrité", "", check_integrity_button},
    {"Compacter", "", compact_button},
    {"Vider cette table...", "", empty_table},
    {"Réinitialiser les données...", "", reset_button},
    {"Dernier import...",
     "Le compte rendu du dernier import des ressources : chaque fichier et chaque ligne refusée",
     last_import_button},
};

const AdminButton kFileButtons[6] = {
    {"Exporter la table...", "Écrit la table affichée dans un fichier CSV (UTF-8, séparateur ;)",
     export_table},
    {"Importer dans la table...",
     "Importe un CSV dans la table affichée (colonnes reconnues par leur nom, tout ou rien)",
     import_into_table},
    {"Exporter tout...", "Un fichier <table>.csv par table de données, dans un sous-dossier daté",
     export_all_tables},
    {"Importer un dossier...",
     "Importe les fichiers <table>.csv d'un dossier, parents avant enfants, en une transaction",
     import_folder},
    {"Exporter les temps...",
     "Temps de développement au format des ressources : un fichier par révélateur",
     export_times_button},
    {"Réimporter ressources", "Réimporte tous les CSV du dossier de ressources, même inchangés",
     reimport_resources_button},
};

const AdminButton kFolderButtons[2] = {
    {"Exporter dév. + suites...",
     "Écrit Revelateurs.csv, Coefficients.csv et Suites.csv (format du jeu de départ) dans un "
     "sous-dossier daté",
     export_dev_and_sequences_button},
    {"Importer dév. + suites...",
     "Importe les CSV d'un dossier (développements, coefficients, suites) en fusionnant par nom",
     import_dev_and_sequences_button},
};

namespace {

const FileFilter kCsvFilters[] = {
    {"Fichiers CSV (*.csv)", {"*.csv", "*.CSV"}},
    {"Tous les fichiers (*.*)", {"*"}},
};

Db& db_of(AdminState& w) {
    return w.db;
}
const std::string& table_of(const AdminState& w) {
    return w.browser.table;
}

// The grid is rebuilt with every page: nothing stays selected.
void refresh(AdminState& w) {
    refresh_page(db_of(w), w.browser);
    w.selection.clear();
}

// Loads the table again by name, where refresh only renews the page; used after operations that
// may have rewritten any table.
void reload(AdminState& w) {
    load_table(db_of(w), w.browser, w.browser.table);
    w.selection.clear();
}

std::string lower_extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "/data.old/times" has no extension,
    // while "/data/Times.CSV" gives "csv".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return ascii_lower(path.substr(dot + 1));
}

std::string count_text(std::int64_t n) {
    return std::to_string(n);
}

// The row of the grid is gone from the table (deleted meanwhile): say so
// and show the table as it is now.
void row_gone(AdminState& w, std::string_view title) {
    warn(w.dialogs, title, "La ligne sélectionnée n'existe plus dans la table.");
    refresh(w);
}

std::string start_folder(const AdminState& w) {
    return dialog_start_folder(w.database, w.home);
}

// w is passed a last time as the OperationHost, so the operation's backups and status messages can
// come back to this window's state.
AdminOperation operation(AdminState& w) {
    return admin_operation(w.db, w.dialogs, w.clock, w.database, w.home, w);
}

// Shared end of adding and duplicating. On refusal the page is left as it was, since no row was
// added.
void insert_edited(AdminState& w, bool ok) {
    if (ok) {
        w.status("Ligne ajoutée dans " + table_of(w) + ".");
        refresh(w);
    } else {
        admin_error(w, "Ajout impossible",
                    "La base a refusé la ligne (contrainte non respectée ?).");
    }
}

} // namespace

std::string admin_prompt_text() {
    return "ATTENTION : cette page donne un accès direct à toutes les tables.\nLes opérations sont "
           "délicates et IRRÉVERSIBLES.\n\nPour continuer, tapez le mot " +
           std::string(kAdminWord) + " :";
}

AdminAccess confirm_admin_access(Dialogs& dialogs) {
    auto answer = dialogs.prompt(kAdminTitle, admin_prompt_text(), "");
    if (!answer) return AdminAccess::Cancelled;
    // Trimmed and put in upper case before the comparison, so the word passes in lower case or
    // with spaces around it. An answer of spaces alone counts as a cancellation, not as a wrong
    // word.
    const std::string word = trim(*answer);
    if (word.empty()) return AdminAccess::Cancelled;
    const bool right =
        kAdminWord == take_gstr(g_utf8_strup(word.c_str(), static_cast<gssize>(word.size())));
    return right ? AdminAccess::Granted : AdminAccess::WrongWord;
}

bool CsvReferenceData::reimport_resources(const AdminOperation& op) {
    // The tempiro:: is needed: inside the class the bare name finds the member first. Here that
    // would not compile, and in the three methods below, whose arguments match, the method would
    // call itself without end.
    return tempiro::reimport_resources(op, where);
}
void CsvReferenceData::export_times(const AdminOperation& op) {
    tempiro::export_times(op);
}
void CsvReferenceData::export_dev_and_sequences(const AdminOperation& op) {
    tempiro::export_dev_and_sequences(op);
}
bool CsvReferenceData::import_dev_and_sequences(const AdminOperation& op) {
    return tempiro::import_dev_and_sequences(op);
}

// The wall time is read at each call, because the name of the copy is made from it.
bool AdminState::backup_first(std::string_view label) {
    return backup_before_operation(db, dialogs, database, clock.wall(), label, *this);
}

void AdminState::status(const std::string& text) {
    // Stored before the view is told, so that a view reading status_text in status_changed gets
    // the new text.
    status_text = text;
    view.status_changed();
}

void open_admin_window(AdminState& w) {
    // Starts from a fresh browser, so a search, a sort or a page left from an earlier opening
    // doesn't carry over.
    w.browser = TableBrowser{};
    w.browser.page_size = kDefaultPageSize;
    w.browser.tables = list_tables(db_of(w));
    w.selection.clear();
    w.status_text.clear();
    // Without tables nothing is loaded, which is why handlers such as add_row and export_table
    // first test for an empty table name.
    if (!w.browser.tables.empty()) load_table(db_of(w), w.browser, w.browser.tables.front());
}

// Call it right after the failure: the text ends with the database's last error, which a later
// statement could replace.
void admin_error(AdminState& w, std::string_view title, std::string_view text) {
    fail(w.dialogs, title, std::string(text) + "\n\n" + w.db.last_error());
}

// Turns the raw selection into positions that can index browser.rows directly. With 3 rows on the
// page, a selection of 2, 0, 2, 7 gives 0, 2.
std::vector<int> selected_rows(const AdminState& w) {
    std::vector<int> out;
    const int n = static_cast<int>(w.browser.rows.size());
    for (int p : w.selection)
        if (p >= 0 && p < n) out.push_back(p);
    std::sort(out.begin(), out.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void choose_table(AdminState& w, const std::string& name) {
    load_table(db_of(w), w.browser, name);
    w.selection.clear();
}

void search_rows(AdminState& w) {
    // Back to the first page: fewer rows may match, and the old page number could lie past the
    // last of them.
    w.browser.page = 0;
    refresh(w);
}

void clear_search(AdminState& w) {
    w.browser.search.clear();
    w.browser.page = 0;
    refresh(w);
}

void change_sort(AdminState& w) {
    w.browser.page = 0;
    refresh(w);
}

void choose_page_size(AdminState& w, std::string_view text) {
    w.browser.page_size = page_size_from_text(text);
    w.browser.page = 0;
    refresh(w);
}

void first_page(AdminState& w) {
    w.browser.page = 0;
    refresh(w);
}

void previous_page(AdminState& w) {
    w.browser.page = std::max(0, w.browser.page - 1);
    refresh(w);
}

void next_page(AdminState& w) {
    // Capped at the number last_page asks for, so repeated clicks can't push the page beyond it or
    // overflow the int.
    w.browser.page = std::min(kLastPageRequest, w.browser.page + 1);
    refresh(w);
}

void last_page(AdminState& w) {
    // Asks for the highest page number allowed instead of counting rows here.
    w.browser.page = kLastPageRequest;
    refresh(w);
}

void add_row(AdminState& w) {
    if (table_of(w).empty()) return;
    // A copy: the editor writes into Value, and the browser's own columns must not keep what was
    // typed, above all after a cancel.
    std::vector<AdminColumn> columns = w.browser.columns;
    for (auto& c : columns)
        c.Value.clear();
    if (!w.view.edit_row("Ajouter une ligne - " + table_of(w), columns, true)) return;
    insert_edited(w, insert_row(db_of(w), table_of(w), columns));
}

namespace {

// values runs parallel to browser.columns: values[i] is the stored text of columns[i], and both
// callers index the two together.
struct StoredRow {
    std::int64_t rowid = 0;
    std::vector<std::string> values;
};

// The first row selected in the grid with its stored values, not the
// grid's cells: those have their line breaks turned into spaces. None, said
// under `title`, when no row is selected or the row is gone.
std::optional<StoredRow> selected_stored_row(AdminState& w, std::string_view title) {
    const auto sel = selected_rows(w);
    if (sel.empty()) {
        warn(w.dialogs, title, "Sélectionnez d'abord une ligne dans la grille.");
        return std::nullopt;
    }
    // selected_rows is sorted, so with several rows selected this is the topmost one, not the
    // first clicked. Its bounds check also makes the index valid.
    const std::int64_t rowid = w.browser.rows[static_cast<std::size_t>(sel.front())].RowId;
    auto values = read_row_texts(db_of(w), table_of(w), w.browser.columns, rowid);
    if (!values) {
        row_gone(w, title);
        return std::nullopt;
    }
    return StoredRow{rowid, std::move(*values)};
}

} // namespace

void duplicate_row(AdminState& w) {
    std::optional<StoredRow> row = selected_stored_row(w, "Dupliquer");
    if (!row) return;
    std::vector<AdminColumn> columns = w.browser.columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Emptied in row->values too, not just in the entry: insert_row_copy gets both, and a key
        // differing between them would look like an edit by the user.
        if (is_integer_key(columns[i])) row->values[i].clear(); // a new key
        columns[i].Value = row->values[i];
    }
    if (!w.view.edit_row("Dupliquer une ligne - " + table_of(w), columns, true)) return;
    // The source rowid goes along with the entries and their starting texts, so the copy can be
    // made from the stored row and not from displayed text alone.
    insert_edited(w, insert_row_copy(db_of(w), table_of(w), row->rowid, columns, row->values));
}

void modify_row(AdminState& w) {
    const std::optional<StoredRow> row = selected_stored_row(w, "Modifier");
    if (!row) return;
    std::vector<AdminColumn> columns = w.browser.columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].Value = row->values[i];
    if (!w.view.edit_row("Modifier une ligne - " + table_of(w), columns, false)) return;
    // Only what the user changed is written: an untouched entry keeps its
    // stored value exactly (a text "NULL", line breaks, every digit of a REAL).
    if (update_row(db_of(w), table_of(w), row->rowid, changed_columns(columns, row->values))) {
        w.status("Ligne modifiée dans " + table_of(w) + ".");
        refresh(w);
    } else {
        admin_error(w, "Modification impossible",
                    "La base a refusé la modification (contrainte non respectée ?).");
    }
}

void delete_selection(AdminState& w) {
    const auto sel = selected_rows(w);
    if (sel.empty()) {
        warn(w.dialogs, "Supprimer",
             "Sélectionnez d'abord une ou plusieurs lignes dans la grille.");
        return;
    }
    if (!ask_yes_no(w.dialogs, "Supprimer",
                    "Supprimer " + count_text(static_cast<std::int64_t>(sel.size())) +
                        " ligne(s) de la table « " + table_of(w) +
                        " » ?\n\nCette opération est IRRÉVERSIBLE. Les lignes liées peuvent être "
                        "supprimées en cascade.",
                    Icon::Warning, Answer::No))
        return;
    // Positions become rowids before anything is deleted, while browser.rows still describes the
    // page the user selected from.
    std::vector<std::int64_t> rowids;
    for (int p : sel)
        rowids.push_back(w.browser.rows[static_cast<std::size_t>(p)].RowId);
    const std::int64_t n = delete_rows(db_of(w), table_of(w), rowids);
    // Only a negative count is a failure. Zero, for rows already gone, is reported as a normal
    // result and the page is refreshed.
    if (n < 0) {
        admin_error(w, "Suppression impossible", "Aucune ligne n'a été supprimée.");
        return;
    }
    w.status(count_text(n) + " ligne(s) supprimée(s) de " + table_of(w) + ".");
    refresh(w);
}

void export_table(AdminState& w) {
    if (table_of(w).empty()) return;
    const std::string& t = table_of(w);
    auto chosen = w.dialogs.save_file("Exporter la table « " + t + " » en CSV", start_folder(w),
                                      table_file_name(t), kCsvFilters);
    if (!chosen || chosen->empty()) return;
    std::string path = *chosen;
    // "times" becomes "times.csv" and "times.txt" becomes "times.txt.csv", while "times.CSV" stays
    // as typed.
    if (lower_extension(path) != "csv") path += ".csv";
    // Tested after the extension is added, because the file about to be replaced may not be the
    // one whose name the chooser returned.
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) &&
        w.dialogs.ask("Exporter", "Le fichier existe déjà :\n" + path + "\n\nLe remplacer ?",
                      Buttons::YesNo, Icon::Warning, Answer::No) != Answer::Yes)
        return;
    const std::int64_t n = write_table_file(db_of(w), t, path);
    if (n < 0) {
        fail(w.dialogs, "Exporter", "L'export a échoué (fichier non créé ?) :\n" + path);
        return;
    }
    w.status(count_text(n) + " ligne(s) exportée(s) vers " + path);
}

void import_into_table(AdminState& w) {
    if (table_of(w).empty()) return;
    const std::string t = table_of(w);
    auto path = w.dialogs.open_file("Importer un CSV dans la table « " + t + " »", start_folder(w),
                                    kCsvFilters);
    if (!path || path->empty()) return;
    // Asked before the backup, so that cancelling leaves no copy behind.
    const ImportMode mode = ask_import_mode(w.dialogs, "la table « " + t + " »");
    if (mode == ImportCancel) return;
    if (!w.backup_first("l'import")) return;
    TableImportReport report;
    // The report is shown on both paths: it carries the counts of a finished import and the
    // reasons of a cancelled one.
    if (import_table_file(db_of(w), t, *path, mode == ImportReplace, report)) {
        inform(w.dialogs, "Import terminé", report_text(report));
        w.status("Import CSV dans " + t + " : " + count_text(report.Imported) + " ligne(s).");
    } else {
        fail(w.dialogs, "Import annulé", report_text(report));
    }
    // Runs after a failure as well, so the grid shows what the table really holds.
    refresh(w);
}

void export_all_tables(AdminState& w) {
    auto chosen = w.dialogs.choose_folder(
        "Dossier où créer l'export (un sous-dossier daté sera créé)", start_folder(w));
    if (!chosen || chosen->empty()) return;
    const std::string folder = make_dated_folder(w.clock, *chosen, "Tempiro_export");
    if (folder.empty()) {
        fail(w.dialogs, "Exporter", "Impossible de créer le sous-dossier dans :\n" + *chosen);
        return;
    }
    int count = 0;
    for (const auto& t : data_tables(db_of(w))) {
        const std::string path = join_path(folder, table_file_name(t));
        // The first file that can't be written ends the export. Files written before it stay in
        // the dated folder, and no success message is shown.
        if (write_table_file(db_of(w), t, path) < 0) {
            fail(w.dialogs, "Exporter",
                 "L'export a échoué : ce fichier n'a pas pu être écrit :\n" + path);
            return;
        }
        ++count;
    }
    inform(w.dialogs, "Export terminé",
           count_text(count) + " fichier(s) CSV créés dans :\n" + folder +
               "\n\n(les tables techniques - reprise après incident, suivi des imports - ne sont "
               "pas exportées)");
    w.status("Export de " + count_text(count) + " table(s) vers " + folder);
}

void import_folder(AdminState& w) {
    auto folder =
        w.dialogs.choose_folder("Dossier contenant les fichiers <table>.csv", start_folder(w));
    if (!folder || folder->empty()) return;
    const ImportMode mode =
        ask_import_mode(w.dialogs, "TOUTES les tables présentes dans le dossier");
    if (mode == ImportCancel) return;
    if (!w.backup_first("l'import du dossier")) return;
    TableImportReport report;
    const int n = import_tables_folder(db_of(w), *folder, mode == ImportReplace, report);
    // Zero files is still a success here; a negative number alone means that the import was
    // cancelled.
    if (n >= 0) {
        inform(w.dialogs, "Import terminé",
               count_text(n) + " fichier(s) importé(s), " + count_text(report.Imported) +
                   " ligne(s).\n" + report_text(report));
        w.status("Import du dossier " + *folder + " : " + count_text(report.Imported) +
                 " ligne(s).");
    } else {
        fail(w.dialogs, "Import annulé", report_text(report));
    }
    // The folder may have replaced the table on display along with others, so it is loaded again
    // whatever the outcome.
    reload(w);
}

void empty_table(AdminState& w) {
    if (table_of(w).empty()) return;
    const std::string t = table_of(w);
    auto answer = w.dialogs.prompt(
        "Vider la table",
        "ATTENTION : toutes les lignes de « " + t +
            " » seront supprimées, ainsi que les lignes liées en cascade.\nOpération IRRÉVERSIBLE "
            "(une sauvegarde est créée avant).\n\nPour confirmer, tapez exactement le nom de la "
            "table :",
        "");
    if (!answer || answer->empty()) return;
    // Exact comparison, without trimming or change of case: for a table "films", "Films" cancels.
    if (*answer != t) {
        inform(w.dialogs, "Vider la table", "Le nom saisi ne correspond pas : opération annulée.");
        return;
    }
    if (!w.backup_first("le vidage")) return;
    Db& db = db_of(w);
    {
        // The inner block ends the transaction's life before the status and the refresh, which
        // then read the table outside it.
        Transaction tx(db);
        // The DELETE runs only if the transaction opened; otherwise it would take effect at once,
        // with nothing to roll back.
        bool ok = tx.ok() && db.execute_checked("DELETE FROM " + quote_identifier(t), {}, nullptr);
        // When the transaction itself didn't open, SQLite's message is copied into last_error,
        // since admin_error shows that text.
        if (!tx.ok()) db.set_last_error(db.sqlite_error());
        if (ok) {
            // New ids start again at 1; a database without AUTOINCREMENT
            // table has no sqlite_sequence, which is fine.
            if (db.query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_sequence'") >
                0)
                db.execute("DELETE FROM sqlite_sequence WHERE name = ?", {t});
            // The counter is reset within the same transaction as the DELETE, so a failed commit
            // doesn't leave new ids starting at 1 beside the old rows.
            ok = tx.commit();
        }
        if (!ok) {
            // Rolled back before the error dialog, so the transaction isn't held open while the
            // user reads it.
            tx.rollback();
            admin_error(w, "Vidage impossible", "La table n'a pas été vidée.");
            return;
        }
    }
    w.status("Table « " + t + " » vidée.");
    refresh(w);
}

void backup_database(AdminState& w) {
    manual_backup(w.db, w.dialogs, w.database, w.clock.wall(), w);
}

void clean_orphans_button(AdminState& w) {
    // A refused or cancelled clean-up changed nothing, so the page and the selection stay as they
    // are.
    if (clean_orphans(operation(w))) refresh(w);
}

void check_integrity_button(AdminState& w) {
    check_integrity(w.db, w.dialogs);
}

void compact_button(AdminState& w) {
    compact_database(operation(w));
}

void reset_button(AdminState& w) {
    // The reset rewrites every table, hence a full reload; without a current table there is no
    // name to load.
    if (reset_to_sample_data(operation(w)) && !table_of(w).empty()) reload(w);
}

void reimport_resources_button(AdminState& w) {
    if (w.reference.reimport_resources(operation(w))) refresh(w);
}

void export_times_button(AdminState& w) {
    // Exporting only reads the tables, so neither this handler nor the next one refreshes the
    // grid.
    w.reference.export_times(operation(w));
}

void export_dev_and_sequences_button(AdminState& w) {
    w.reference.export_dev_and_sequences(operation(w));
}

void last_import_button(AdminState& w) {
    // The report comes from the settings, not from the window's state, so it outlives the window.
    // An empty text is taken as no import so far.
    const std::string report = read_setting(db_of(w), settings::last_import_report);
    inform(w.dialogs, "Dernier import",
           report.empty() ? "Aucun import de fichiers CSV n'a encore été fait." : report);
}

void import_dev_and_sequences_button(AdminState& w) {
    if (w.reference.import_dev_and_sequences(operation(w))) refresh(w);
}

} // namespace tempiro
