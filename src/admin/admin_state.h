#pragma once
// The behaviour of the administration window: its confirmation word, the
// table browser's events, and what every button asks, writes and reports.
// The GTK window copies its controls into the state, calls these functions
// and shows the state again.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/table_browser.h"
#include "csv/admin_operation.h"
#include "csv/resources_import.h"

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
enum class AdminAccess { Granted, WrongWord, Cancelled };
// Asks for the confirmation word. The caller tells a wrong word on the main
// display's information line; cancelling, or an empty answer, says nothing.
AdminAccess confirm_admin_access(Dialogs& dialogs);
inline constexpr const char* kAdminWrongWord =
    "Mot de confirmation incorrect : administration non ouverte";

// The GTK window as the state sees it.
struct AdminView {
    virtual ~AdminView() = default;
    // Shows the edit dialog over the window: true on OK, the entries' texts
    // then in the columns' Value.
    virtual bool edit_row(const std::string& title, std::vector<AdminColumn>& columns,
                          bool add) = 0;
    // Redraws the status line at once.
    virtual void status_changed() = 0;
};

// The reference-data operations that live with the CSV files.
struct ReferenceData {
    virtual ~ReferenceData() = default;
    // True when the database changed.
    virtual bool reimport_resources(const AdminOperation& op) = 0;
    virtual void export_times(const AdminOperation& op) = 0;
    virtual void export_dev_and_sequences(const AdminOperation& op) = 0;
    virtual bool import_dev_and_sequences(const AdminOperation& op) = 0;
};

// The program's: the CSV files' own operations, the resources read where
// the start-up import reads them.
struct CsvReferenceData final : ReferenceData {
    explicit CsvReferenceData(CsvLocation resources) : where(std::move(resources)) {}
    CsvLocation where;
    bool reimport_resources(const AdminOperation& op) override;
    void export_times(const AdminOperation& op) override;
    void export_dev_and_sequences(const AdminOperation& op) override;
    bool import_dev_and_sequences(const AdminOperation& op) override;
};

// The window's state is the host of every operation it runs: it takes the
// copy before one changes the database and shows its status.
struct AdminState final : OperationHost {
    AdminState(Db& d, Dialogs& g, Clock& c, std::string database_path, std::string home_folder,
               AdminView& v, ReferenceData& r)
        : db(d), dialogs(g), clock(c), database(std::move(database_path)),
          home(std::move(home_folder)), view(v), reference(r) {}
    AdminState(const AdminState&) = delete;
    AdminState& operator=(const AdminState&) = delete;

    Db& db;
    Dialogs& dialogs;
    Clock& clock;
    std::string database; // the database file: backups beside it, choosers in its folder
    std::string home;     // where the choosers open without a database file
    AdminView& view;
    ReferenceData& reference;
    TableBrowser browser;
    std::vector<int> selection; // positions in browser.rows, as the grid reports them
    std::string status_text;    // the status line

    bool backup_first(std::string_view label) override;
    void status(const std::string& text) override;
};

// Opening: page size 100, the table choice filled, the first table loaded.
void open_admin_window(AdminState& w);

// An error dialog: text + "\n\n" + the database's last error text.
void admin_error(AdminState& w, std::string_view title, std::string_view text);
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
