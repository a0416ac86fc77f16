#pragma once
// The behaviour of "Bouteilles" (key B): the working solutions on the
// shelf, what each is and has processed, the count undone or added by hand,
// a bottle poured away or mixed again, and the clearing test of a fixer. The
// GTK window copies its entries into BottlesState and calls these.
#include <cstdint>
#include <string>
#include <vector>

#include "base/window_parts.h"
#include "storage/bottles.h"

namespace tempiro {

class Db;
struct Dialogs;

inline constexpr WindowFrame kBottlesWindow{"Bouteilles", 900, 640};

// The entries of the selected bottle, as the window shows them.
struct BottleForm {
    std::string name;
    int kind = 0; // index in kBottleKinds
    std::string product, dilution;
    std::string volume;   // mL
    std::string mixed;    // "15/03/2024"
    int storage = 0;      // BottleStorage
    std::string capacity; // films, for a chemical without published rule
    std::string notes;
};

struct BottlesState {
    std::vector<Bottle> bottles; // on the shelf, then those poured away
    int selected = -1;           // -1: a new bottle being typed
    BottleForm form;
    std::vector<BottleUse> history; // of the selected bottle, newest first
    int history_row = -1;
    std::string state_text; // its count, age and what the makers' rules say
    bool changed = false;
    std::vector<BathRule> rules; // the makers', as imported
    // The clearing test: a chronometer the user stops when the leader clears.
    bool clearing = false;
    std::int64_t clearing_since = 0; // tick, ms
};

// select_id: the bottle of the step selected in the timer, 0 for none.
BottlesState open_bottles_state(Db& db, std::int64_t select_id, std::int64_t now);
void bottles_select(Db& db, BottlesState& st, int row, std::int64_t now);
// "Nouvelle": an empty form, mixed today.
void bottles_new(BottlesState& st, std::int64_t now);
// "Enregistrer": the form checked and written; false after its message.
bool bottles_save(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now);
// "Jeter...", after its question.
bool bottles_retire(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now);
// "Refaire la même": a fresh bottle like it, used by the same steps.
bool bottles_renew(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now);
// "Compter un bain...": films developed in it without the timer (or in a
// step stopped before its end), asked for.
bool bottles_count_by_hand(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now);
// "Annuler ce passage" / "Rétablir ce passage" on the selected history row.
bool bottles_toggle_use(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t now);
std::string bottles_toggle_label(const BottlesState& st);

// The clearing test of the selected bottle, a fixer.
bool clearing_possible(const BottlesState& st);
void clearing_start(BottlesState& st, std::int64_t tick);
int clearing_seconds(const BottlesState& st, std::int64_t tick);
std::string clearing_text(const BottlesState& st, std::int64_t tick);
// Stopped when the leader cleared: the time is stored on the bottle.
bool clearing_stop(Db& db, Dialogs& dialogs, BottlesState& st, std::int64_t tick, std::int64_t now);

// The lists: "Bouteille", "Nature", "Produit", "Films", "Préparée le", "État";
// and "Date", "Films", "Scénario", "Étape", "Origine".
std::vector<std::vector<std::string>> bottles_rows(const BottlesState& st, std::int64_t now);
std::vector<std::vector<std::string>> history_rows(const BottlesState& st);

// "15/03/2024" as a wall time at midnight; -1 when it is not a date, 0
// for an empty text.
std::int64_t parse_day(const std::string& text);

} // namespace tempiro
