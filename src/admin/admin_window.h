#pragma once
// The behaviour of the administration window: its confirmation word, the
// table browser's events, and what every button asks, writes and reports.
// The GTK window copies its controls into the state, calls these functions
// and shows the state again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/table_browser.h"
#include "storage/backups.h"

namespace tempiro {

struct AppContext;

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

struct AdminWindow;

// A button of the window: its label, its tooltip (empty when it has none)
// and what it does.
struct AdminButton {
    const char* label;
    const char* tooltip;
    void (*action)(AdminWindow&);
};
// The button rows at y = 426, 468, 506 and 544, left to right.
extern const AdminButton kRowButtons[4];
extern const AdminButton kMaintenanceButtons[7];
extern const AdminButton kFileButtons[6];
extern const AdminButton kFolderButtons[2];

// The confirmation prompt's text.
std::string admin_prompt_text();
// Asks for the confirmation word: true when the window may open. A wrong
// word shows a status message on the main display; cancelling, or an empty
// answer, does nothing.
bool confirm_admin_access(AppContext& ctx);

// Shows the edit dialog over the window: true on OK, the entries' texts then
// in the columns' Value.
using EditRowDialog =
    std::function<bool(const std::string& title, std::vector<AdminColumn>& columns, bool add)>;

struct AdminWindow {
    explicit AdminWindow(AppContext& c) : ctx(c) {}
    AdminWindow(const AdminWindow&) = delete;
    AdminWindow& operator=(const AdminWindow&) = delete;

    AppContext& ctx;
    TableBrowser browser;
    std::vector<int> selection; // positions in browser.rows, as the grid reports them
    std::string status;         // the status line

    // Filled by the window.
    EditRowDialog edit_row_dialog;
    std::function<void()> on_status; // redraws the status line at once
    // The reference-data operations that live with the CSV files. Unset
    // ones leave their button disabled.
    std::function<bool(AppContext&, const StatusLine&)> reimport_resources;
    std::function<void(AppContext&, const StatusLine&)> export_times;
    std::function<void(AppContext&, const StatusLine&)> export_dev_and_sequences;
    std::function<bool(AppContext&, const StatusLine&)> import_dev_and_sequences;
};

// Opening: page size 100, the table choice filled, the first table loaded.
void open_admin_window(AdminWindow& w);

void admin_status(AdminWindow& w, const std::string& text);
// An error dialog: text + "\n\n" + the database's last error text.
void admin_error(AdminWindow& w, std::string_view title, std::string_view text);
StatusLine admin_status_line(AdminWindow& w);
// Positions of the selected grid rows, ascending, duplicates and positions
// outside the page dropped.
std::vector<int> selected_rows(const AdminWindow& w);

// Browser events. The window has copied its search text, sort choice and
// check box into w.browser before calling them.
void choose_table(AdminWindow& w, const std::string& name);
void search_rows(AdminWindow& w);  // "Rechercher", Return in the search entry
void clear_search(AdminWindow& w); // "Effacer"
void change_sort(AdminWindow& w);  // sort choice or "décroissant"
void choose_page_size(AdminWindow& w, std::string_view text);
void first_page(AdminWindow& w);
void previous_page(AdminWindow& w);
void next_page(AdminWindow& w);
void last_page(AdminWindow& w);

// Row buttons.
void add_row(AdminWindow& w);
void duplicate_row(AdminWindow& w);
void modify_row(AdminWindow& w); // also a double-click on a row
void delete_selection(AdminWindow& w);

// Table files.
void export_table(AdminWindow& w);
void import_into_table(AdminWindow& w);
void export_all_tables(AdminWindow& w);
void import_folder(AdminWindow& w);
void empty_table(AdminWindow& w);

// Maintenance.
void backup_database(AdminWindow& w);
void clean_orphans_button(AdminWindow& w);
void check_integrity_button(AdminWindow& w);
void compact_button(AdminWindow& w);
void reset_button(AdminWindow& w);

// Reference data, through the operations the window was given.
void reimport_resources_button(AdminWindow& w);
void export_times_button(AdminWindow& w);
void export_dev_and_sequences_button(AdminWindow& w);
void import_dev_and_sequences_button(AdminWindow& w);
// "Dernier import...": the report of the last start-up import or re-import.
void last_import_button(AdminWindow& w);

} // namespace tempiro
