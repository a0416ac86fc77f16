// The 100 ms countdown pass runs for hours on a laptop: its cost is battery.
// Prints one figure: the time of a pass during a scheduled agitation, as a
// ratio to the bare reading of the two clocks it cannot do without.
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>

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

namespace {

using bench::NoDialogs;

using namespace tempiro;

// The inhibitor is not what is measured.

template <class F> double best_ns_per_call(F&& f, int calls) {
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / calls);
    }
    return best;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    const char* dir = g_mkdtemp(tmpl);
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
    start_or_pause(sv, timer); // the sample developer step, in its initial agitation

    std::int64_t sink = 0;
    const int calls = 200000;
    const double bare = best_ns_per_call([&] { sink += clock.tick_ms() + clock.wall(); }, calls);
    const double pass = best_ns_per_call([&] { countdown_pass(sv, timer); }, calls);
    const bool still_running = timer.counting_down();

    db.close();
    g_remove(path.c_str());
    g_rmdir(dir);
    std::printf("BENCH countdown_pass %.1f ns baseline %.1f ns ratio %.2f\n", pass, bare,
                pass / bare);
    std::fprintf(stderr, "pass %.1f ns, two clock reads %.1f ns%s (%lld)\n", pass, bare,
                 still_running ? "" : " [step ended during the run]", static_cast<long long>(sink));
    return 0;
}
