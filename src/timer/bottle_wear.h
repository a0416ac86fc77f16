#pragma once
// What a bath's wear makes of a step, by the makers' rules: the time a
// developer asks for after the films its bottle has processed (minutes
// added or percent compounded), a fixer's time from its clearing test, and
// whether the bath is still fit (capacity, shelf life by storage, one-shot
// minimum stock, discard after a push, clearing time doubled). A bath whose
// chemical has no published rule keeps its time, except a stock developer
// whose coefficients give a percent per film.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "domain/records.h"
#include "storage/bottles.h"

namespace tempiro {

class Db;
struct Services;
struct TimerState;

struct BathWear {
    int time_sec = 0;  // the time proposed for the step; 0: its own time stands
    std::string basis; // what the proposed time or the bath rests on
    std::string alarm; // spent, past its shelf life, short of stock: and what to do
};

struct BathInput {
    const Bottle* bottle = nullptr; // nullptr with one_shot: mixed for this film
    bool one_shot = false;
    double one_shot_ml = 0;
    // The chemical of a one-shot: the scenario's developer and dilution.
    std::string product, dilution;
    int kind = KindOther;      // of the step
    int nominal_sec = 0;       // the step's own time
    double tank_films = 1;     // 135-36 equivalents in the tank
    double stock_film_pct = 0; // the developer's percent per film in reused stock
    std::int64_t now = 0;      // wall time
};

BathWear bath_wear(const BathInput& in, std::span<const BathRule> rules);

// The dilutions the rules compare: "Stock", "stock " and "pur" are one,
// "1:1" is "1+1".
std::string dilution_key(std::string_view text);
// "Kodak J-109" of "Kodak J-109, XTOL Developer, février 2018".
std::string short_source(std::string_view source);
// The wall time `months` calendar months after `wall`.
std::int64_t add_months(std::int64_t wall, int months);
// "05/03/2026".
std::string wall_date_text(std::int64_t wall);

// The wear of one step of a scenario, read from the database.
BathWear step_bath_wear(Db& db, const ScenarioRecord& scenario, const StepBath& bath, int kind,
                        int nominal_sec, std::int64_t now);

// Gives every step of the timer that is not counting down (ready, or
// finished and to be run again) the time its bath asks for, with its basis
// and alarm. Run when the steps are loaded and after a count.
void apply_bath_times(const Services& sv, TimerState& t);

} // namespace tempiro
