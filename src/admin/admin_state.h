#pragma once
// The behaviour of the administration window: its confirmation word, the
// table browser's events, and what every button asks, writes and reports.
// The GTK window copies its controls into the state, calls these functions
// and shows the state again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/table_browser.h"
#include "csv/admin_operation.h"

namespace tempiro {

class Db;
struct Clock;
struct Dialogs;

inline constexpr const char* kAdminTitle = "Administration de la base";
inline constexpr std::string_view kAdminWord = "CONFIRMERACCES";
inline constexpr int kAdminWidth = 1110;
inline constexpr int kAdminHeight = 626;
inline constexpr const char* kAdminWarning =
    "ATTENTION : page d'administration. Les opérations sont délicates et IRRÉVERSIBLES (aucune "
    "annulation possible).\nSauvegardez la base avant toute modification (bouton « Sauvegarder "
    "la base »).";
inline constexpr const char* kAdminRowHint =
    "Double-clic sur une ligne : modifier. Plusieurs lignes : Ctrl ou Maj + clic.";
inline constexpr const char* kAdminFolderHint =
    "Sauvegarde / restauration ciblée : fusion par nom, rien n'est supprimé, aucun abandon sur "
    "un doublon.";

struct AdminState;

// A button of the window: its label, its tooltip (empty when it has none)
// and what it does.
struct AdminButton {
    const char* label;
    const char* tooltip;
    void (*action)(AdminState&);
};
// The button rows at y = 426, 468, 506 and 544, left to right.
extern const AdminButton kRowButtons[4];
extern const AdminButton kMaintenanceButtons[7];
extern const AdminButton kFileButtons[6];
extern const AdminButton kFolderButtons[2];

// The confirmation prompt's text.
std::string admin_prompt_text();
// Asks for the confirmation word: true when the window may open. A wrong
// word is told through main_status (the main display's information line);
// cancelling, or an empty answer, does nothing.
bool confirm_admin_access(Dialogs& dialogs, const StatusLine& main_status);

// Shows the edit dialog over the window: true on OK, the entries' texts then
// in the columns' Value.
using EditRowDialog =
    std::function<bool(const std::string& title, std::vector<AdminColumn>& columns, bool add)>;

struct AdminState {
    AdminState(Db& d, Dialogs& g, Clock& c, std::string database_path, std::string home_folder)
        : db(d), dialogs(g), clock(c), database(std::move(database_path)),
          home(std::move(home_folder)) {}
    AdminState(const AdminState&) = delete;
    AdminState& operator=(const AdminState&) = delete;

    Db& db;
    Dialogs& dialogs;
    Clock& clock;
    std::string database; // the database file: backups beside it, choosers in its folder
    std::string home;     // where the choosers open without a database file
    TableBrowser browser;
    std::vector<int> selection; // positions in browser.rows, as the grid reports them
    std::string status;         // the status line

    // Filled by the window.
    EditRowDialog edit_row_dialog;
    std::function<void()> on_status; // redraws the status line at once
    // The reference-data operations that live with the CSV files. Unset
    // ones leave their button disabled.
    std::function<bool(const AdminOperation&)> reimport_resources;
    std::function<void(const AdminOperation&)> export_times;
    std::function<void(const AdminOperation&)> export_dev_and_sequences;
    std::function<bool(const AdminOperation&)> import_dev_and_sequences;
};

// Opening: page size 100, the table choice filled, the first table loaded.
void open_admin_window(AdminState& w);

void admin_status(AdminState& w, const std::string& text);
// An error dialog: text + "\n\n" + the database's last error text.
void admin_error(AdminState& w, std::string_view title, std::string_view text);
StatusLine admin_status_line(AdminState& w);
// Positions of the selected grid rows, ascending, duplicates and positions
// outside the page dropped.
std::vector<int> selected_rows(const AdminState& w);

// Browser events. The window has copied its search text, sort choice and
// check box into w.browser before calling them.
void choose_table(AdminState& w, const std::string& name);
void search_rows(AdminState& w);  // "Rechercher", Return in the search entry
void clear_search(AdminState& w); // "Effacer"
void change_sort(AdminState& w);  // sort choice or "décroissant"
void choose_page_size(AdminState& w, std::string_view text);
void first_page(AdminState& w);
void previous_page(AdminState& w);
void next_page(AdminState& w);
void last_page(AdminState& w);

// Row buttons.
void add_row(AdminState& w);
void duplicate_row(AdminState& w);
void modify_row(AdminState& w); // also a double-click on a row
void delete_selection(AdminState& w);

// Table files.
void export_table(AdminState& w);
void import_into_table(AdminState& w);
void export_all_tables(AdminState& w);
void import_folder(AdminState& w);
void empty_table(AdminState& w);

// Maintenance.
void backup_database(AdminState& w);
void clean_orphans_button(AdminState& w);
void check_integrity_button(AdminState& w);
void compact_button(AdminState& w);
void reset_button(AdminState& w);

// Reference data, through the operations the window was given.
void reimport_resources_button(AdminState& w);
void export_times_button(AdminState& w);
void export_dev_and_sequences_button(AdminState& w);
void import_dev_and_sequences_button(AdminState& w);
// "Dernier import...": the report of the last start-up import or re-import.
void last_import_button(AdminState& w);

} // namespace tempiro
