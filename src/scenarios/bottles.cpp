/*
 * Runs the bottle list with its form, its history of uses and a stopwatch test for fixers.
 * BottlesState carries everything between calls; when no row is selected, saving creates a new
 * bottle. Actions that write end in after_write, which reads the list again and reselects a row
 * through bottles_select, so the form, history and state text are rebuilt from the database.
 * Values called now are wall-clock seconds, while tick counts milliseconds and serves only the
 * stopwatch.
 */
#include "scenarios/bottles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "seams/dialogs.h"
#include "storage/db.h"
#include "timer/bottle_wear.h"

namespace tempiro {

namespace {

// A kind missing from kBottleKinds falls back to the last entry, so the form has a valid choice to
// show.
int kind_index(std::string_view chem_kind) {
    for (int i = 0; i < static_cast<int>(std::size(kBottleKinds)); ++i)
        if (chem_kind == kBottleKinds[i]) return i;
    return static_cast<int>(std::size(kBottleKinds)) - 1;
}

// Zero stands for "not given" and becomes an empty field; non_negative reads an empty field back
// as 0, so saving an untouched form keeps it.
std::string number_text(double x) {
    return x > 0 ? format_trimmed_ui(x, 3) : std::string();
}

BottleForm form_of(const Bottle& b) {
    BottleForm f;
    f.name = b.name;
    f.kind = kind_index(b.chem_kind);
    f.product = b.product;
    f.dilution = b.dilution;
    f.volume = number_text(b.volume_ml);
    f.mixed = b.mixed_at > 0 ? wall_date_text(b.mixed_at) : std::string();
    f.storage = static_cast<int>(b.storage);
    f.capacity = number_text(b.capacity_films);
    f.notes = b.notes;
    return f;
}

// The pointer leads into st.bottles and dies when refill replaces that list. Callers take the id
// or name they need before calling after_write.
const Bottle* selected_bottle(const BottlesState& st) {
    if (st.selected < 0 || st.selected >= static_cast<int>(st.bottles.size())) return nullptr;
    return &st.bottles[static_cast<size_t>(st.selected)];
}

std::string films_count(double films) {
    return format_trimmed_ui(films, 2) + (films > 1 ? " films" : " film");
}

// The bottle itself, with no step and no film in the tank, for the makers' rules.
BathInput bottle_alone(const Bottle& b, std::int64_t now) {
    BathInput in;
    in.bottle = &b;
    in.kind = b.chem_kind == "developer" ? KindDeveloper : KindOther;
    in.tank_films = 0;
    in.now = now;
    return in;
}

// What the makers' rules say of the bottle itself, whatever step uses it.
std::string state_text(Db& db, const Bottle& b, std::int64_t now) {
    std::string out = films_count(b.films) + " traité" + (b.films > 1 ? "s" : "");
    if (b.mixed_at > 0) {
        // Whole days of 86400 s, rounded down: 277200 s is 3 days and 5 hours, and gives 3. A date
        // typed in the form is stored as midnight, so its count grows when the day changes.
        const std::int64_t days = (now - b.mixed_at) / 86400;
        out +=
            ", préparée le " + wall_date_text(b.mixed_at) +
            (days < 1 ? std::string(" (aujourd'hui)")
                      : " (il y a " + std::to_string(days) + " jour" + (days > 1 ? "s" : "") + ")");
    } else {
        out += ", date de préparation non indiquée";
    }
    if (!(b.volume_ml > 0)) out += ", volume non indiqué";
    // The fresh time is added only when it differs from the last one. With no fresh time, or an
    // equal one, the last test is labelled as that of a fresh bath.
    if (b.last_clear_sec > 0)
        out += ".\nÉclaircissement : " + format_duration(b.last_clear_sec) +
               (b.fresh_clear_sec > 0 && b.fresh_clear_sec != b.last_clear_sec
                    ? " (neuve : " + format_duration(b.fresh_clear_sec) + ")"
                    : std::string(" (bain neuf)"));
    if (b.retired_at > 0) out += ".\nJetée le " + wall_date_text(b.retired_at);
    out += ".";
    const std::vector<BathRule> rules = read_bath_rules(db);
    const BathWear w = bath_wear(bottle_alone(b, now), rules);
    // The alarm is dropped for a bottle already thrown away, but the basis of the rules is still
    // shown.
    if (!w.alarm.empty() && b.retired_at == 0) out += "\n" + w.alarm;
    if (!w.basis.empty()) out += "\n" + w.basis;
    return out;
}

// Only a select_id of 0 falls back to the first bottle, and only if that one is not retired. Any
// other id that is not found leaves nothing selected.
void refill(Db& db, BottlesState& st, std::int64_t select_id, std::int64_t now) {
    st.bottles = read_bottles(db, true);
    int row = -1;
    for (size_t i = 0; i < st.bottles.size(); ++i)
        if (st.bottles[i].id == select_id) row = static_cast<int>(i);
    if (row < 0 && select_id == 0 && !st.bottles.empty() && st.bottles[0].retired_at == 0) row = 0;
    bottles_select(db, st, row, now);
}

// Ends an action that wrote to the base: a write refused is said with
// `failure`; a write done marks the bottles changed and reads them again,
// with the bottle `select_id` selected.
bool after_write(Db& db, Dialogs& dialogs, BottlesState& st, bool written, const char* failure,
                 std::int64_t select_id, std::int64_t now) {
    // A refused write returns before the refill, so the list is not read again and what was typed
    // in the form stays there.
    if (!written) {
        fail(dialogs, kBottlesWindow.title, failure);
        return false;
    }
    st.changed = true;
    refill(db, st, select_id, now);
    return true;
}

// An empty field is a valid 0, while nothing is returned for unreadable text, so callers must test
// the optional and not the number. The finite test also stops NaN, which the comparison with 0
// would let through.
std::optional<double> non_negative(const std::string& text) {
    if (trim(text).empty()) return 0.0;
    auto v = parse_loose_number(text);
    if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
    return *v;
}

} // namespace

// Gives midnight of the typed day in seconds, 0 for an empty text and -1 for a refused one.
std::int64_t parse_day(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) return 0;
    int d = 0, m = 0, y = 0;
    char tail = 0;
    // The extra %c catches trailing text: "15/03/2024x" fills four fields and "15/03" only two,
    // and both are refused.
    if (std::sscanf(t.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) != 3) return -1;
    // Starting at 1970 keeps valid results from going negative, since callers take a negative
    // value as a refusal.
    if (y < 1970 || y > 2200 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
    std::tm parts{};
    parts.tm_year = y - 1900;
    parts.tm_mon = m - 1;
    parts.tm_mday = d;
    const std::int64_t wall = static_cast<std::int64_t>(timegm(&parts));
    // 31/02 would silently be 03/03.
    char typed[32];
    // The numbers are written again with padding, so that "5/3/2024" is compared as "05/03/2024"
    // and is not refused for its missing zeros.
    std::snprintf(typed, sizeof typed, "%02d/%02d/%04d", d, m, y);
    return wall_date_text(wall) == typed ? wall : -1;
}

BottlesState open_bottles_state(Db& db, std::int64_t select_id, std::int64_t now) {
    BottlesState st;
    st.rules = read_bath_rules(db);
    refill(db, st, select_id, now);
    // Covers an empty list as well as an id that was not found: the window then opens on a blank
    // form for a new bottle.
    if (st.selected < 0) bottles_new(st, now);
    return st;
}

void bottles_select(Db& db, BottlesState& st, int row, std::int64_t now) {
    // Any selection, including the one made after a write, ends a running test, so its time cannot
    // be recorded for another bottle.
    st.clearing = false;
    st.history_row = -1;
    if (row < 0 || row >= static_cast<int>(st.bottles.size())) {
        // The form is deliberately not touched here; bottles_new is what resets it.
        st.selected = -1;
        st.history.clear();
        st.state_text.clear();
        return;
    }
    st.selected = row;
    const Bottle& b = st.bottles[static_cast<size_t>(row)];
    st.form = form_of(b);
    st.history = read_bottle_uses(db, b.id);
    st.state_text = state_text(db, b, now);
}

void bottles_new(BottlesState& st, std::int64_t now) {
    // Having no selection is what makes bottles_save start from an empty Bottle instead of
    // changing an existing one.
    st.selected = -1;
    st.form = BottleForm{};
    st.form.mixed = wall_date_text(now);
    st.form.volume = "1000";
    st.history.clear();
    st.history_row = -1;
    st.state_text = "Nouvelle bouteille : remplissez la fiche puis « Enregistrer ».";
    st.clearing = false;
}

bool bottles_save(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now) {
    const BottleForm& f = st.form;
    Bottle b;
    // Starting from the stored bottle keeps what the form does not show, such as the id, the film
    // count and the retirement date. A new bottle keeps the defaults.
    if (const Bottle* old = selected_bottle(st)) b = *old;
    b.name = trim(f.name);
    if (b.name.empty()) {
        warn(dialogs, kBottlesWindow.title, "Donnez un nom à la bouteille (ex. XTOL du 3 mars).");
        return false;
    }
    const auto volume = non_negative(f.volume);
    if (!volume) {
        warn(dialogs, kBottlesWindow.title,
             "Volume invalide : indiquez des millilitres (ex. 1000).");
        return false;
    }
    const std::int64_t mixed = parse_day(f.mixed);
    if (mixed < 0) {
        warn(dialogs, kBottlesWindow.title,
             "Date de préparation invalide : indiquez-la sous la forme 15/03/2024.");
        return false;
    }
    // The typed date is midnight, so today's date is accepted at whatever hour the form is saved.
    if (mixed > now) {
        warn(dialogs, kBottlesWindow.title, "La date de préparation est dans l'avenir.");
        return false;
    }
    const auto capacity = non_negative(f.capacity);
    if (!capacity) {
        warn(dialogs, kBottlesWindow.title,
             "Capacité invalide : indiquez un nombre de films, ou laissez le champ vide.");
        return false;
    }
    // The clamp keeps the index inside the table: a list with nothing selected, -1, gives the
    // first kind.
    b.chem_kind =
        kBottleKinds[std::clamp(f.kind, 0, static_cast<int>(std::size(kBottleKinds)) - 1)];
    b.product = trim(f.product);
    b.dilution = trim(f.dilution);
    b.volume_ml = *volume;
    b.mixed_at = mixed;
    b.storage = bottle_storage_from(f.storage);
    b.capacity_films = *capacity;
    b.notes = trim(f.notes);
    // An id of 0 means the write failed; otherwise the id selects the saved row, which is how a
    // new bottle becomes the selected one.
    const std::int64_t id = write_bottle(db, b);
    return after_write(db, dialogs, st, id != 0, "La bouteille n'a pas pu être enregistrée.", id,
                       now);
}

bool bottles_retire(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now) {
    const Bottle* b = selected_bottle(st);
    // A second retirement is ignored without a message, which keeps the first date.
    if (!b || b->retired_at > 0) return false;
    if (!ask_yes_no(dialogs, kBottlesWindow.title,
                    "Jeter la bouteille « " + b->name +
                        " » ?\nElle reste dans la liste avec son historique ; les étapes qui "
                        "l'utilisent le signaleront.",
                    Icon::Warning, Answer::No))
        return false;
    const std::int64_t id = b->id;
    const bool retired = retire_bottle(db, id, now);
    return after_write(db, dialogs, st, retired,
                       "La bouteille n'a pas pu être marquée comme jetée.", id, now);
}

bool bottles_renew(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now) {
    const Bottle* b = selected_bottle(st);
    // Unlike bottles_retire, there is no test of retired_at here, so the question is also asked
    // for a bottle already thrown away.
    if (!b) return false;
    if (!ask_yes_no(dialogs, kBottlesWindow.title,
                    "Bain neuf : jeter « " + b->name +
                        " » et en préparer une pareille aujourd'hui ?\nLes étapes qui "
                        "l'utilisaient utiliseront la nouvelle.",
                    Icon::Question))
        return false;
    const std::int64_t made = renew_bottle(db, b->id, now);
    // The id of the new bottle is passed on, so the selection moves from the old one to its
    // replacement.
    return after_write(db, dialogs, st, made != 0,
                       "La nouvelle bouteille n'a pas pu être enregistrée.", made, now);
}

bool bottles_count_by_hand(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now) {
    const Bottle* b = selected_bottle(st);
    if (!b) return false;
    const auto answer =
        dialogs.prompt(kBottlesWindow.title,
                       "Films (équivalents 135-36) passés dans « " + b->name +
                           " » sans le minuteur, ou dans une étape arrêtée avant la fin :",
                       "1");
    if (!answer) return false;
    const auto films = parse_loose_number(*answer);
    // Zero is refused, since a use must add something, and 1000 is the largest count taken; 0.5
    // passes.
    if (!films || !std::isfinite(*films) || *films <= 0 || *films > 1000) {
        warn(dialogs, kBottlesWindow.title, "Indiquez un nombre de films (ex. 1, 2 ou 0,5).");
        return false;
    }
    BottleUse u;
    u.bottle_id = b->id;
    u.used_at = now;
    u.films = *films;
    u.origin = "hand";
    const std::int64_t id = b->id;
    // The film count in the state is not changed here; the one displayed comes from the reread in
    // after_write.
    const bool added = add_bottle_use(db, u);
    return after_write(db, dialogs, st, added, "Le passage n'a pas pu être enregistré.", id, now);
}

std::string bottles_toggle_label(const BottlesState& st) {
    // With no valid row selected, the label stays on the cancelling text.
    if (st.history_row >= 0 && st.history_row < static_cast<int>(st.history.size()) &&
        st.history[static_cast<size_t>(st.history_row)].undone)
        return "Rétablir ce passage";
    return "Annuler ce passage";
}

bool bottles_toggle_use(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now) {
    const Bottle* b = selected_bottle(st);
    if (!b || st.history_row < 0 || st.history_row >= static_cast<int>(st.history.size())) {
        warn(dialogs, kBottlesWindow.title, "Sélectionnez d'abord un passage dans l'historique.");
        return false;
    }
    const BottleUse& u = st.history[static_cast<size_t>(st.history_row)];
    const std::int64_t id = b->id;
    // Saved because the refill inside after_write goes through bottles_select, which sets
    // history_row back to -1.
    const int row = st.history_row;
    const bool toggled = set_use_undone(db, u.id, !u.undone);
    if (!after_write(db, dialogs, st, toggled, "Le passage n'a pas pu être modifié.", id, now))
        return false;
    // Selecting the row again lets the label switch to the opposite action. This counts on
    // read_bottle_uses returning the uses in the same order.
    st.history_row = row;
    return true;
}

bool clearing_possible(const BottlesState& st) {
    const Bottle* b = selected_bottle(st);
    return b && b->chem_kind == "fixer" && b->retired_at == 0;
}

void clearing_start(BottlesState& st, std::int64_t tick) {
    // The request is ignored without a message unless a fixer still in service is selected.
    // Starting during a test begins it again from the new tick.
    if (!clearing_possible(st)) return;
    st.clearing = true;
    st.clearing_since = tick;
}

int clearing_seconds(const BottlesState& st, std::int64_t tick) {
    if (!st.clearing) return 0;
    // Adding 500 ms rounds to the nearest second: 12400 ms gives 12 and 12600 ms gives 13. The
    // maximum keeps a tick earlier than the start from giving a negative time.
    return static_cast<int>(std::max<std::int64_t>(0, tick - st.clearing_since + 500) / 1000);
}

std::string clearing_text(const BottlesState& st, std::int64_t tick) {
    if (!st.clearing)
        return "Amorce dans le fixateur : démarrez, puis arrêtez quand elle est claire.";
    return "Éclaircissement en cours : " + format_duration(clearing_seconds(st, tick));
}

bool clearing_stop(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t tick,
                   std::int64_t now) {
    const Bottle* b = selected_bottle(st);
    if (!b || !st.clearing) return false;
    const int seconds = clearing_seconds(st, tick);
    // Cleared after the seconds are read, because clearing_seconds returns 0 once the test is off.
    // A test that is too short is over as well and must be started again.
    st.clearing = false;
    // Because of the rounding, this refuses a test of less than 500 ms.
    if (seconds < 1) {
        warn(dialogs, kBottlesWindow.title, "Test trop court : recommencez.");
        return false;
    }
    const std::int64_t id = b->id;
    const bool recorded = record_clearing_test(db, id, seconds, now);
    return after_write(db, dialogs, st, recorded,
                       "Le test d'éclaircissement n'a pas pu être enregistré.", id, now);
}

std::vector<std::vector<std::string>> bottles_rows(const BottlesState& st, std::int64_t now) {
    std::vector<std::vector<std::string>> rows;
    for (const Bottle& b : st.bottles) {
        // Uses the rules read when the window opened, which avoids a database read at each refresh
        // of the list; state_text reads them afresh.
        const bool unfit = !bath_wear(bottle_alone(b, now), st.rules).alarm.empty();
        // Retirement is tested first, so a bottle thrown away shows its date even if the rules
        // would also raise an alarm.
        std::string state = b.retired_at > 0 ? "jetée le " + wall_date_text(b.retired_at)
                            : unfit          ? "à jeter"
                                             : "en service";
        // Rows keep the order of st.bottles, since the selected row is used as an index into it.
        // The trim removes the stray space left when the product or the dilution is empty.
        rows.push_back({b.name, bottle_kind_text(b.chem_kind), trim(b.product + " " + b.dilution),
                        format_trimmed_ui(b.films, 2),
                        b.mixed_at > 0 ? wall_date_text(b.mixed_at) : "", state});
    }
    return rows;
}

std::vector<std::vector<std::string>> history_rows(const BottlesState& st) {
    std::vector<std::vector<std::string>> rows;
    for (const BottleUse& u : st.history) {
        // Any origin other than these three is shown as the timer's.
        std::string origin = u.origin == "hand"      ? "à la main"
                             : u.origin == "carried" ? "compte repris du scénario"
                             : u.origin == "clearing"
                                 ? "test d'éclaircissement " + format_duration(u.clear_sec)
                                 : "minuteur";
        if (u.pushed) origin += ", poussé";
        if (u.undone) origin += " (annulé)";
        // A clearing test leaves the film column empty, as its result is the duration given in the
        // origin text. Rows follow st.history, which history_row indexes.
        rows.push_back({u.used_at > 0 ? wall_date_text(u.used_at) : "",
                        u.origin == "clearing" ? "" : format_trimmed_ui(u.films, 2),
                        u.scenario_name, u.step_label, origin});
    }
    return rows;
}

} // namespace tempiro
