#pragma once
// The whole run, passed by reference where the whole run is the subject (the
// start-up, the command dispatcher, the windows): the services it talks
// through, where its files are, the command line, the timer's and the
// display's state, and what only the composition root holds. There are no
// globals; everything below app/ takes the narrowest part it needs.
#include <cstdint>
#include <string>

#include "app/commands.h"
#include "app/paths.h"
#include "base/file_descriptor.h"
#include "display/display_state.h"
#include "knowledge/correction.h"
#include "seams/services.h"
#include "timer/timer_state.h"

namespace tempiro {

struct AppContext {
    explicit AppContext(const Services& services) : sv(services) { display.legend = key_legend(); }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Services sv;
    Places places;
    Args args;
    TimerState timer;
    DisplayState display;
    // The stock-developer notice of the selected scenario, recomputed when
    // its key changes; saving coefficients clears it.
    StockNoticeCache stock_notice;

    // Run-wide flags.
    bool lock_held = false;
    // The lock file, open for the whole run; exclusively held (flock) when
    // this run took it free, so that of two starts only one can.
    FdOwned lock_file;
    std::int64_t last_lock_write = 0; // wall time
    // "pid boot-id" of another running Tempiro seen writing the lock of the
    // same database.
    std::string lock_other_instance;
    bool quit = false;
    // The start-up import's report, shown once the disclaimer is read;
    // empty when nothing needs the user's eyes.
    std::string import_report;
};

} // namespace tempiro
