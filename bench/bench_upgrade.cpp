// The upgrade of a file from before step kinds and sequence links (every
// numbered step runs) with 10 000 scenarios, against ten times the same
// upgrade of a file with 1 000: a ratio near 1 says the upgrade grows
// linearly with the file. Prints:
//   BENCH upgrade_10k_scenarios <ms> ms baseline <ms> ms ratio <x>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "base/values.h"
#include "bench_support.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "support/older_files.h"

namespace {

using bench::median;

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

void remove_backups(const std::string& folder) {
    const std::string backups = folder + "/backups";
    if (GDir* d = g_dir_open(backups.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(d))
            g_remove((backups + "/" + n).c_str());
        g_dir_close(d);
    }
    g_rmdir(backups.c_str());
}

// One upgrade of a fresh older file of that many scenarios, in ms; -1 when
// the file could not be made or the upgrade failed.
double upgrade_ms(const std::string& folder, int scenarios) {
    const std::string path = folder + "/old.db";
    if (!tempiro::test::write_pre_sequence_file(path, scenarios - 3)) return -1;
    const auto start = Clock::now();
    bool ok = false;
    {
        tempiro::Db db;
        ok = tempiro::open_database(db, path).ok &&
             db.query_int("SELECT COUNT(*) FROM developments WHERE sequence_id = 2") ==
                 scenarios - 2;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    g_remove(path.c_str());
    remove_backups(folder);
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    // A count on the command line times that one upgrade alone (for perf).
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    int status = 0;
    if (only > 3) {
        const double ms = upgrade_ms(folder, only);
        std::printf("upgrade of %d scenarios: %s ms\n", only, tempiro::format_fixed(ms, 1).c_str());
        status = ms < 0;
    } else {
        std::vector<double> big, small;
        for (int round = 0; round < kRounds && status == 0; ++round) {
            big.push_back(upgrade_ms(folder, 10000));
            small.push_back(upgrade_ms(folder, 1000));
            if (big.back() < 0 || small.back() < 0) status = 1;
        }
        if (status) {
            std::fprintf(stderr, "bench: the upgrade failed\n");
        } else {
            const double a = median(big), b = 10 * median(small);
            std::printf("BENCH upgrade_10k_scenarios %s ms baseline %s ms ratio %s\n",
                        tempiro::format_fixed(a, 1).c_str(), tempiro::format_fixed(b, 1).c_str(),
                        tempiro::format_fixed(a / b, 2).c_str());
        }
    }
    g_rmdir(folder.c_str());
    return status;
}
