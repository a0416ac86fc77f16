/*
 * Carries out the actions of a window that edits development times, working on a plain state
 * struct instead of widgets. The row list, the source labels and the selected index are rebuilt
 * together by refill_list, so that a label and a row share one index. A button that needs a line
 * checks the selection first, then the store is written, then the lists are read again and the
 * affected line is found by its id, since row numbers do not survive a refill. A line hidden by
 * the filter can still be put in the form.
 */
#include "knowledge/time_manager.h"
#include "base/ui_numbers.h"

#include <climits>
#include <cmath>

#include "base/values.h"
#include "knowledge/dev_time_store.h"
#include "seams/dialogs.h"
#include "seams/windows.h"

namespace tempiro {

namespace {

constexpr const char* kNeedSelection = "Sélectionnez d'abord une ligne dans la liste.";
constexpr const char* kSaveFailed =
    "Enregistrement impossible : une ligne identique (même révélateur, film, dilution, ISO et "
    "température) existe peut-être déjà.";

// Only the ASCII letters a to z are raised; a text that starts with an accented UTF-8 letter is
// returned as it is.
std::string upper_first(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// A true result also means that st.selected is a valid index into st.lines, which
// time_manager_delete relies on when it reads the row directly.
bool need_selection(Dialogs& dialogs, const TimeManagerState& st, const char* title) {
    if (st.selected_id() > 0) return true;
    warn(dialogs, title, kNeedSelection);
    return false;
}

std::vector<std::string> names_of(Db& db, const char* table) {
    std::vector<std::string> out;
    for (auto& [id, name] : list_names(db, table))
        out.push_back(std::move(name));
    return out;
}

// The form shows the source of the line it was loaded from.
void show_selected_source(TimeManagerState& st) {
    // With no row selected the label is emptied, so it cannot describe a line loaded earlier.
    st.form_source = st.selected >= 0 && st.selected < static_cast<int>(st.sources.size())
                         ? st.sources[static_cast<size_t>(st.selected)]
                         : std::string();
}

// Refreshes both lists after a change of the table, with a line selected.
void refresh_all(Db& db, TimeManagerState& st, std::int64_t select_id) {
    time_manager_refresh_names(db, st);
    time_manager_refresh(db, st, select_id);
}

// The list, its selection and its count; the form is left alone.
void refill_list(Db& db, TimeManagerState& st, std::int64_t select_id) {
    std::vector<LineSource> sources;
    std::vector<LineOrigin> origins;
    // The sources and origins come back beside the lines, in the same order; each pair becomes the
    // Source cell of the row with the same index.
    st.lines = list_lines(db, st.filter, sources, &origins);
    st.sources.clear();
    for (size_t i = 0; i < sources.size(); ++i)
        st.sources.push_back(source_label(sources[i], origins[i]));
    // The old index is dropped because the refilled rows may differ. It stays -1 when select_id is
    // 0 or when the filter hides that line.
    st.selected = -1;
    if (select_id > 0)
        for (size_t i = 0; i < st.lines.size(); ++i)
            if (st.lines[i].id == select_id) st.selected = static_cast<int>(i);
    st.count_text = std::to_string(st.lines.size()) + " ligne(s)";
}

} // namespace

std::int64_t TimeManagerState::selected_id() const {
    // Id 0 stands for "no line" throughout: refill_list then selects nothing, and save_form would
    // create a line, hence the selection check before modifying.
    if (selected < 0 || selected >= static_cast<int>(lines.size())) return 0;
    return lines[static_cast<size_t>(selected)].id;
}

// The order must follow kTimeManagerColumns. The array takes its size from that table, so a column
// added there without a value here would give an empty cell, not a compile error.
std::array<std::string, std::size(kTimeManagerColumns)> time_manager_cells(const DevTimeLine& l) {
    return {l.developer,
            l.film,
            l.dilution,
            l.iso,
            format_temperature_ui(l.temperature_c) + " °C",
            format_duration(l.duration_sec)};
}

TimeManagerState open_time_manager(Db& db) {
    TimeManagerState st;
    refresh_all(db, st, 0);
    return st;
}

void time_manager_refresh(Db& db, TimeManagerState& st, std::int64_t select_id) {
    // When the line is not listed, the form and its source keep their previous contents.
    refill_list(db, st, select_id);
    if (st.selected >= 0) {
        time_manager_load_form(st.form, st.lines[static_cast<size_t>(st.selected)]);
        show_selected_source(st);
    }
}

void time_manager_refresh_names(Db& db, TimeManagerState& st) {
    st.developers = names_of(db, "developers");
    st.films = names_of(db, "films");
}

void time_manager_set_filter(Db& db, TimeManagerState& st, std::string filter) {
    // The form may hold text the user is typing: filtering never touches it.
    st.filter = std::move(filter);
    // The id is read before refill_list replaces the rows, so it still names the line selected
    // under the old filter.
    refill_list(db, st, st.selected_id());
}

void time_manager_select(TimeManagerState& st, int row) {
    // A row outside the list counts as no selection; the form then keeps its text.
    st.selected = row >= 0 && row < static_cast<int>(st.lines.size()) ? row : -1;
    if (st.selected >= 0) {
        time_manager_load_form(st.form, st.lines[static_cast<size_t>(row)]);
        show_selected_source(st);
    }
}

void time_manager_load_form(TimeManagerForm& form, const DevTimeLine& l) {
    form.developer = l.developer;
    form.film = l.film;
    form.dilution = l.dilution;
    form.iso = l.iso;
    form.temperature = format_temperature_ui(l.temperature_c);
    form.duration = format_duration(l.duration_sec);
}

// Checks run in the order names, temperature, time, and the first failure ends the reading with
// one warning. Dilution and ISO may be empty.
std::optional<DevTimeLine> read_time_form(Dialogs& dialogs, const TimeManagerForm& form) {
    DevTimeLine line;
    line.developer = trim(form.developer);
    line.film = trim(form.film);
    line.dilution = trim(form.dilution);
    line.iso = trim(form.iso);
    if (line.developer.empty() || line.film.empty()) {
        warn(dialogs, kTimeManagerWindow.title, "Indiquez au moins un révélateur et un film.");
        return std::nullopt;
    }
    const std::optional<double> temperature = parse_temperature(form.temperature);
    if (!temperature || !plausible_bath_temperature(*temperature)) {
        warn(dialogs, kTimeManagerWindow.title,
             "Température invalide (ex. 20 ou 20 °C) : indiquez une valeur entre 10 et 45 °C.");
        return std::nullopt;
    }
    line.temperature_c = *temperature;
    // The 60 makes a bare number count as minutes: "9" gives 540 s, while "45 s" stays 45.
    line.duration_sec = parse_duration(form.duration, 60);
    if (!plausible_development_time(line.duration_sec)) {
        const std::string why = duration_refusal(form.duration, 60);
        warn(dialogs, kTimeManagerWindow.title,
             "Temps invalide (ex. 6:30, 9 min, 7,5 min, 8½, 45 s) : entre 1 s et 3 h.\nUn nombre "
             "seul est compté en minutes." +
                 (why.empty() ? std::string() : "\n" + upper_first(why) + "."));
        return std::nullopt;
    }
    return line;
}

namespace {

// Writes the form as a new line (`id` 0) or over the line `id`, then lists
// the lines again with the one written selected.
bool save_form(Db& db, Dialogs& dialogs, TimeManagerState& st, std::int64_t id) {
    // Nothing is written until the whole form has been read, so a refused entry leaves both the
    // table and the form alone.
    std::optional<DevTimeLine> line = read_time_form(dialogs, st.form);
    if (!line) return false;
    const std::int64_t saved = save_line(db, id, *line);
    if (saved < 1) {
        fail(dialogs, kTimeManagerWindow.title, kSaveFailed);
        return false;
    }
    // The names are refilled too, because the saved line may bring in a new developer or film. If
    // the line is listed, the form is reloaded from it and shows the stored values in their usual
    // format.
    refresh_all(db, st, saved);
    return true;
}

// A line the filter does not list (a copy, a corrected time) is still
// shown in the form, with its source.
void show_unlisted(Db& db, TimeManagerState& st, std::int64_t id) {
    // When the ids match, the refresh has already loaded the form. Otherwise the line is read by
    // its id, and st.selected stays -1 because it has no row.
    if (st.selected_id() != id)
        if (std::optional<StoredLine> l = load_stored_line(db, id)) {
            time_manager_load_form(st.form, l->line);
            st.form_source = source_label(l->source, l->origin);
        }
}

} // namespace

bool time_manager_add(Db& db, Dialogs& dialogs, TimeManagerState& st) {
    return save_form(db, dialogs, st, 0);
}

bool time_manager_modify(Db& db, Dialogs& dialogs, TimeManagerState& st) {
    if (!need_selection(dialogs, st, "Modifier")) return false;
    return save_form(db, dialogs, st, st.selected_id());
}

bool time_manager_duplicate(Db& db, Dialogs& dialogs, TimeManagerState& st) {
    if (!need_selection(dialogs, st, "Dupliquer")) return false;
    const std::int64_t copy = duplicate_line(db, st.selected_id());
    if (copy < 1) {
        fail(dialogs, "Dupliquer", "La copie n'a pas pu être créée.");
        return false;
    }
    time_manager_refresh(db, st, copy);
    show_unlisted(db, st, copy);
    return true;
}

bool time_manager_delete(Db& db, Dialogs& dialogs, TimeManagerState& st) {
    if (!need_selection(dialogs, st, "Supprimer")) return false;
    // This reference points into st.lines and dies when refresh_all refills them, so the question
    // and the deletion must come before that.
    const DevTimeLine& l = st.lines[static_cast<size_t>(st.selected)];
    const std::string question = "Supprimer cette ligne ?\n" + l.developer + " / " + l.film +
                                 " / " + l.dilution +
                                 "\n\nLes scénarios déjà créés ne sont pas modifiés.";
    if (!ask_yes_no(dialogs, "Supprimer", question, Icon::Warning, Answer::No)) return false;
    if (!delete_line(db, l.id)) {
        fail(dialogs, "Supprimer", "La ligne n'a pas pu être supprimée.");
        return false;
    }
    refresh_all(db, st, 0);
    return true;
}

// The selection goes too, so that Modifier cannot overwrite the line that was shown before. The
// filter and the list stay.
void time_manager_clear_form(TimeManagerState& st) {
    st.form = TimeManagerForm{};
    st.form_source.clear();
    st.selected = -1;
}

bool time_manager_correct(Db& db, Dialogs& dialogs, Windows& windows, TimeManagerState& st) {
    if (!need_selection(dialogs, st, "Corriger le temps")) return false;
    const std::int64_t id = windows.open_correction(st.selected_id());
    // An id of 0 or less means the dialog gave no line, so there is nothing to refresh.
    if (id <= 0) return false;
    refresh_all(db, st, id);
    show_unlisted(db, st, id);
    return true;
}

void time_manager_tools(Windows& windows) {
    windows.open_tools(false);
}

} // namespace tempiro
