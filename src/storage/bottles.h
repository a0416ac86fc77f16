#pragma once
// The bottles on the shelf: working solutions, what each has processed and
// when, which bath each step of a scenario uses, and the makers' rules for
// them as they were imported. Reads and writes only; what the rules make of
// a bottle is timer/bottle_wear.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"

namespace tempiro {

class Db;

// How a working solution is kept, as stored in bottles.storage.
enum class BottleStorage : int { FullCapped = 0, HalfFull = 1, FloatingLid = 2, OpenDish = 3 };
inline constexpr int kBottleStorageCount = 4;
// Any other stored number reads as a full capped bottle.
BottleStorage bottle_storage_from(std::int64_t stored);
// "bouteille pleine bouchée", "bouteille à moitié pleine"...
const char* bottle_storage_text(BottleStorage storage);
// The text of the rules file (letter case and accents ignored), -1 for none.
int bottle_storage_from_text(std::string_view text);

// What a bottle holds, in the words of run_log.chem_kind.
inline constexpr const char* kBottleKinds[] = {"developer", "stop", "fixer", "wetting", "other"};
// "Révélateur", "Bain d'arrêt", "Fixateur", "Mouillant", "Autre".
const char* bottle_kind_text(std::string_view chem_kind);

struct Bottle {
    std::int64_t id = 0;
    std::string name;
    std::string chem_kind = "developer";
    std::string product; // "Kodak XTOL", "Ilford Rapid Fixer"
    std::string dilution;
    double volume_ml = 0;      // 0: not said
    std::int64_t mixed_at = 0; // wall time, 0: not said
    BottleStorage storage = BottleStorage::FullCapped;
    double capacity_films = 0; // the user's, for a chemical with no published rule
    int fresh_clear_sec = 0;   // the first clearing test
    int last_clear_sec = 0;    // the latest one
    bool spent = false;        // marked spent (by its clearing test, or by hand)
    std::int64_t retired_at = 0;
    std::string notes;
    // From its history, what was not undone.
    double films = 0;    // 135-36 equivalents processed
    bool pushed = false; // a push was developed in it
    std::int64_t last_used_at = 0;
};

struct BottleUse {
    std::int64_t id = 0;
    std::int64_t bottle_id = 0;
    std::int64_t used_at = 0;
    double films = 0;
    std::int64_t scenario_id = 0;
    std::string scenario_name;
    std::string step_label;
    std::string origin = "timer"; // timer, hand, carried (from a scenario's count), clearing
    bool pushed = false;
    int clear_sec = 0;
    bool undone = false;
};

// One row of the makers' rules (resources/csv/Bains.csv).
struct BathRule {
    std::string product;
    std::string dilution; // empty: whatever the dilution
    std::string rule;     // temps, capacité, usage unique, conservation, après poussée,
                          // fixage, épuisement
    int storage = -1;     // conservation: the BottleStorage it is for
    double from_film = 0, to_film = 0;
    double value = 0;
    std::string unit;  // min, %, films, mL, mois, jours, ×
    double per_ml = 0; // the volume the maker's figure is for, 0: none
    std::string source;
};

std::optional<Bottle> read_bottle(Db& db, std::int64_t id);
// In name order; the bottles poured away last, when asked for.
std::vector<Bottle> read_bottles(Db& db, bool with_retired);
// Newest first.
std::vector<BottleUse> read_bottle_uses(Db& db, std::int64_t bottle_id);
std::vector<BathRule> read_bath_rules(Db& db);

// Inserts (id 0) or updates the bottle's own columns; its id, or 0.
std::int64_t write_bottle(Db& db, const Bottle& bottle);
bool retire_bottle(Db& db, std::int64_t id, std::int64_t now);
// A use counted by mistake is undone (and can be counted again): the
// history keeps it.
bool set_use_undone(Db& db, std::int64_t use_id, bool undone);
bool add_bottle_use(Db& db, const BottleUse& use);
// A clearing test: the first one is the fresh bath's reference.
bool record_clearing_test(Db& db, std::int64_t bottle_id, int seconds, std::int64_t now);
// The same bottle mixed again: a new one like it, mixed now, which every step
// that used the old one uses; the old one is poured away. Its id, or 0.
std::int64_t renew_bottle(Db& db, std::int64_t id, std::int64_t now);

// The baths of a scenario's steps (its own, then its sequence's, as the
// timer runs them): a choice stored for a place whose step has another label
// since is not this step's and is left out.
void read_step_baths(Db& db, std::int64_t scenario_id, std::vector<StepDef>& steps);
bool write_step_baths(Db& db, std::int64_t scenario_id, const std::vector<StepDef>& steps);

// 135-36 films one film of the format counts for: 1 for 135-36 and 120, the
// user's answer for the others (film_equivalents setting), nothing when it
// was never given.
std::optional<double> film_equivalent(Db& db, std::string_view format);
bool write_film_equivalent(Db& db, std::string_view format, double films);
// The formats the editor offers.
inline constexpr const char* kFilmFormats[] = {
    "135-36", "135-24", "120", "220", "plan-film 4x5", "plan-film 5x7", "plan-film 8x10"};
// What a tank of the scenario counts for, in 135-36 films.
double tank_equivalent(Db& db, const ScenarioRecord& scenario);

// The step end's count: the films in the tank go to the bottle the step
// used. Nothing for a step without a bottle or whose bottle is gone. Runs
// inside the caller's transaction; false when the write failed.
bool count_step_bath(Db& db, const ScenarioRecord& scenario, const StepBath& bath,
                     std::string_view label, std::int64_t now);

} // namespace tempiro
