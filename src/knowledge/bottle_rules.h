#pragma once
// What the baths of a scenario say before the film goes in: the notice of
// the main display (a bath spent, past its shelf life or short of stock, in
// the warning colour, or else the basis of the developer's time after what
// its bottle processed) and the question asked before such a bath is
// started. The wear itself is timer/bottle_wear.
#include <cstdint>
#include <string>

#include "domain/records.h"

namespace tempiro {

class Db;
struct StockNoticeCache;
struct TimerState;

// The notice for the selected scenario (nullptr or id 0: none), recomputed
// only when the scenario, its baths or what they processed changed, or on
// another day; cache.warning says whether it is a warning.
std::string bath_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache);
// The same at a given wall time.
std::string bath_notice(Db& db, const ScenarioRecord* scenario, StockNoticeCache& cache,
                        std::int64_t now);

// Before a step is started from the beginning: the warning of its bath and
// the question, or an empty text when its bath is fit (or it has none).
std::string bath_start_question(const TimerState& t, int index);

} // namespace tempiro
