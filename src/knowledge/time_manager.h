#pragma once
// The behaviour of the window "Temps de développement": the table of
// published times filtered, listed and edited through a form. The GTK window
// copies the filter and the form into the state, calls these functions and
// shows the list, the selection, the count and the form again.
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/window_parts.h"
#include "knowledge/correction.h"

namespace tempiro {

class Db;
struct Dialogs;
struct Windows;

inline constexpr WindowFrame kTimeManagerWindow{"Temps de développement", 940, 640};

// The list's columns: a cell of each in time_manager_cells.
inline constexpr ListColumn kTimeManagerColumns[] = {
    {"Révélateur", 300}, {"Film", 280},        {"Dilution", 130},
    {"ISO", 100},        {"Température", 110}, {"Temps", 90},
};
// The last column, after those above: where each time comes from.
inline constexpr ListColumn kTimeManagerSourceColumn{"Source", 420};

namespace time_manager_text {
inline constexpr const char* kFilter = "Filtre (film ou révélateur) :";
inline constexpr const char* kDeveloper = "Révélateur :";
inline constexpr const char* kFilm = "Film :";
inline constexpr const char* kDilution = "Dilution :";
inline constexpr const char* kIso = "ISO :";
inline constexpr const char* kTemperature = "Température (°C) :";
inline constexpr const char* kDuration = "Temps :";
inline constexpr const char* kSource = "Source :";
inline constexpr const char* kAdd = "Ajouter";
inline constexpr const char* kModify = "Modifier";
inline constexpr const char* kDuplicate = "Dupliquer";
inline constexpr const char* kDelete = "Supprimer";
inline constexpr const char* kClear = "Vider le formulaire";
inline constexpr const char* kHelp =
    "Ajouter : crée une ligne avec les champs ci-dessus.\n"
    "Modifier : met à jour la ligne sélectionnée avec les champs ci-dessus.\n"
    "Dupliquer : crée une copie de la ligne sélectionnée (dilution suffixée « (copie) »), à "
    "ajuster ensuite avec Modifier.\n"
    "Temps acceptés : 6:30, 9 min, 7,5 min, 8½ ou 8 1/2, 45 s. Un nombre seul est compté en "
    "minutes.";
inline constexpr const char* kCorrect = "Corriger le temps...";
inline constexpr const char* kCorrectTip = "Température, dilution, agitation, poussée / retrait : "
                                           "propose une nouvelle ligne à partir de la ligne "
                                           "sélectionnée";
inline constexpr const char* kTools = "Outils";
inline constexpr const char* kClose = "Fermer";
} // namespace time_manager_text

struct TimeManagerForm {
    std::string developer;
    std::string film;
    std::string dilution;
    std::string iso;
    std::string temperature;
    std::string duration;
};

struct TimeManagerState {
    std::string filter;
    std::vector<DevTimeLine> lines;      // the list's rows; their ids are the item data
    std::vector<std::string> sources;    // the Source cell of each row (source_label)
    int selected = -1;                   // row index, -1 when none
    std::string count_text;              // "12 ligne(s)"
    std::vector<std::string> developers; // the drop-down lists, in name order
    std::vector<std::string> films;
    TimeManagerForm form;
    std::string form_source; // the selected line's source, shown, never typed

    std::int64_t selected_id() const;
};

// The cells of a row: developer, film, dilution, ISO, "20 °C", "06:30".
std::array<std::string, std::size(kTimeManagerColumns)> time_manager_cells(const DevTimeLine& line);

// The window as it opens: lists filled, nothing selected, the form empty.
TimeManagerState open_time_manager(Db& db);
// Refills the list from the filter and selects the row of select_id when it
// is listed; a selected row is loaded into the form.
void time_manager_refresh(Db& db, TimeManagerState& st, std::int64_t select_id);
// Refills the drop-down lists; the texts of the form stay as typed.
void time_manager_refresh_names(Db& db, TimeManagerState& st);
// A change of the filter text: the selected line stays selected when it is
// still listed; the form keeps what the user typed.
void time_manager_set_filter(Db& db, TimeManagerState& st, std::string filter);
// A row chosen in the list (-1: none); a row loads its line into the form.
void time_manager_select(TimeManagerState& st, int row);
void time_manager_load_form(TimeManagerForm& form, const DevTimeLine& line);

// The form as a line, or nothing after the warning that says what is wrong.
std::optional<DevTimeLine> read_time_form(Dialogs& dialogs, const TimeManagerForm& form);

// The buttons. Each returns true when it changed the table; a refusal or a
// failure has shown its message and left the table and the form unchanged.
bool time_manager_add(Db& db, Dialogs& dialogs, TimeManagerState& st);
bool time_manager_modify(Db& db, Dialogs& dialogs, TimeManagerState& st);
bool time_manager_duplicate(Db& db, Dialogs& dialogs, TimeManagerState& st);
bool time_manager_delete(Db& db, Dialogs& dialogs, TimeManagerState& st);
void time_manager_clear_form(TimeManagerState& st);
// "Corriger le temps..." opens the correction dialog through windows; true
// when it returned a line, which is then selected and in the form.
bool time_manager_correct(Db& db, Dialogs& dialogs, Windows& windows, TimeManagerState& st);
// "Outils": the tools window over this one.
void time_manager_tools(Windows& windows);

} // namespace tempiro
