// The cost of a durable commit: the running state is saved after every
// change, each save one transaction. Committed with PRAGMA synchronous =
// EXTRA (the rollback journal, and its folder flushed once the journal is
// deleted, so that a power cut never undoes a commit), as a ratio to the
// same save under SQLite's own default, FULL. The file sits beside the
// build, on the disk a user's data folder would be on. Prints:
//   BENCH state_save_durable <ms> ms baseline <ms> ms ratio <x>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "app/system_clock.h"
#include "bench_support.h"
#include "seams/dialogs.h"
#include "seams/keep_awake.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "seams/windows.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "timer/engine.h"
#include "timer/run_state.h"

namespace {

using bench::median;
using bench::NoDialogs;

using namespace tempiro;

// Milliseconds per save, the median of `saves` saves (each a selection move
// during a countdown, as Up or Down would make).
double ms_per_save(const Services& sv, TimerState& t, int saves) {
    std::vector<double> each;
    for (int i = 0; i < saves; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        move_selection(sv, t, i % 2 == 0 ? +1 : -1);
        each.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    return median(each);
}

} // namespace

int main() {
    const char* build = std::getenv("BENCH_BUILD");
    std::string tmpl = std::string(build && *build ? build : ".") + "/tempiro-bench-XXXXXX";
    const char* dir = g_mkdtemp(tmpl.data());
    if (!dir) return 1;
    const std::string path = std::string(dir) + "/Tempiro.db";

    Db db;
    SystemClock clock;
    SilentSounds sounds;
    NoDialogs dialogs;
    NoWindows windows;
    NoKeepAwake awake;
    const Services sv{db, clock, sounds, dialogs, windows, awake};
    TimerState timer;
    if (!open_database(db, path).ok || !select_stored_scenario(sv, timer)) return 1;
    timer.flags.persistence_enabled = true;
    start_or_pause(sv, timer);

    const int saves = 200;
    const std::string ours = db.query_text("PRAGMA synchronous");
    const double durable = ms_per_save(sv, timer, saves);
    double others[3] = {};
    const char* modes[3] = {"FULL", "NORMAL", "OFF"};
    for (int m = 0; m < 3; ++m) {
        db.execute(std::string("PRAGMA synchronous = ") + modes[m]);
        others[m] = ms_per_save(sv, timer, saves);
    }
    db.close();
    for (const char* f : {"/Tempiro.db", "/Tempiro.db-journal"})
        g_remove((std::string(dir) + f).c_str());
    g_rmdir(dir);
    std::printf("BENCH state_save_durable %.3f ms baseline %.3f ms ratio %.2f\n", durable,
                others[0], durable / others[0]);
    std::fprintf(stderr,
                 "state save, median of %d: synchronous %s (EXTRA) %.3f ms, FULL %.3f ms, NORMAL "
                 "%.3f ms, OFF %.3f ms\n",
                 saves, ours.c_str(), durable, others[0], others[1], others[2]);
    return 0;
}
