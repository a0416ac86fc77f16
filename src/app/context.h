#pragma once
// The shared state of one run, passed by reference; there are no globals.
#include <cstdint>
#include <string>

#include "app/paths.h"
#include "display/display_session.h"
#include "knowledge/correction.h"

namespace tempiro {

struct Clock;
struct Sounds;
struct Processes;
struct Dialogs;
struct Windows;

// The whole run: the session as the main display shows it, and what only
// the composition root holds. Passed whole only where the whole run is
// the subject (the start-up, the command dispatcher, the windows).
struct AppContext : DisplaySession {
    AppContext(Clock& c, Sounds& s, Processes& p, Dialogs& d);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Paths paths;
    Args args;
    // The stock-developer notice of the selected scenario, recomputed when
    // its key changes; saving coefficients clears it.
    StockNoticeCache stock_notice;

    // Run-wide flags.
    bool lock_held = false;
    std::int64_t last_lock_write = 0; // wall time
    // "pid boot-id" of another running Tempiro seen writing the lock of the
    // same database.
    std::string lock_other_instance;
    bool inhibitor_on = false;
    int inhibitor_handle = 0;
    bool quit = false;
    // The start-up import's report, shown once the disclaimer is read;
    // empty when nothing needs the user's eyes.
    std::string import_report;

    Processes& processes;
    Windows* windows = nullptr; // set once the GUI exists
};

} // namespace tempiro
