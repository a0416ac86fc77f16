// Opening "Gestion des scénarios" on a large base: 10 000 scenarios (four
// steps each, one in three linked to a sequence, each linked to one of the
// published lines) among 1 000 000 published lines. The figure is the time
// from the key to the window's rows and information text, as the manager
// builds them; the baseline is the bare reading of the rows it shows (every
// scenario, its line's names, its steps and its sequence's steps, one plain
// statement each). Prints:
//   BENCH manager_open_10k <ms> ms baseline <ms> ms ratio <x>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "base/values.h"
#include "bench_support.h"
#include "scenarios/manager.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

using bench::median;
using bench::ms_since;

using Clock = std::chrono::steady_clock;
constexpr int kScenarios = 10000;
constexpr int kSequences = 30;
constexpr int kDevelopers = 100, kFilms = 1000, kTemperatures = 10; // 1 000 000 lines
constexpr int kRounds = 7;

bool fill(tempiro::Db& db) {
    tempiro::Transaction t(db);
    {
        tempiro::Stmt dev(db, "INSERT INTO developers (name) VALUES (?)");
        for (int d = 1; d <= kDevelopers; ++d) {
            dev.reset();
            dev.bind_all({"Révélateur " + std::to_string(d)});
            if (!dev.run()) return false;
        }
        tempiro::Stmt film(db, "INSERT INTO films (name) VALUES (?)");
        for (int f = 1; f <= kFilms; ++f) {
            film.reset();
            film.bind_all({"Film " + std::to_string(f)});
            if (!film.run()) return false;
        }
        tempiro::Stmt line(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                               "temperature_c, duration_sec) VALUES (?, ?, '1+1', '400', ?, ?)");
        for (int f = 1; f <= kFilms; ++f)
            for (int d = 1; d <= kDevelopers; ++d)
                for (int k = 0; k < kTemperatures; ++k) {
                    line.reset();
                    line.bind_all({f, d, 18.0 + k, 300 + (f + d + k) % 600});
                    if (!line.run()) return false;
                }
    }
    const std::int64_t lines = std::int64_t{kDevelopers} * kFilms * kTemperatures;
    return bench::add_scenarios(db, kScenarios, kSequences, lines) && t.commit();
}

double bare_read(tempiro::Db& db) {
    const auto start = Clock::now();
    std::int64_t sum = 0;
    for (const char* sql :
         {"SELECT d.*, f.name, v.name FROM developments d LEFT JOIN dev_times t ON t.id = "
          "d.dev_time_id LEFT JOIN films f ON f.id = t.film_id LEFT JOIN developers v ON v.id = "
          "t.developer_id",
          "SELECT * FROM steps", "SELECT * FROM sequence_steps"}) {
        tempiro::Stmt s(db, sql);
        while (s.step())
            for (int i = 0; i < s.column_count(); ++i)
                sum += static_cast<std::int64_t>(s.text(i).size());
    }
    return sum > 0 ? ms_since(start) : -1;
}

double manager_open(tempiro::Db& db) {
    const auto start = Clock::now();
    tempiro::ManagerState st = tempiro::open_manager_state(db, kScenarios / 2);
    // The rows as the window's list shows them.
    std::size_t cells = 0;
    for (const auto& rec : st.scenarios)
        cells += tempiro::manager_row(rec).duration.size();
    const double ms = ms_since(start);
    return st.scenarios.size() == kScenarios + 1 && cells > 0 && !st.info.empty() ? ms : -1;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    const std::string path = folder + "/manager.db";
    int status = 0;
    {
        tempiro::Db db;
        const auto built = Clock::now();
        if (!tempiro::open_database(db, path).ok || !fill(db)) {
            std::fprintf(stderr, "bench: cannot build the base\n");
            status = 1;
        } else {
            std::fprintf(stderr, "manager_open_10k: base built in %.1f s\n",
                         ms_since(built) / 1000);
            std::vector<double> ours, bare;
            for (int round = 0; round < kRounds; ++round) {
                ours.push_back(manager_open(db));
                bare.push_back(bare_read(db));
            }
            const double a = median(ours), b = median(bare);
            if (*std::min_element(ours.begin(), ours.end()) < 0 || b <= 0) {
                std::fprintf(stderr, "bench manager_open_10k: the list is not what was written\n");
                status = 1;
            } else {
                std::printf("BENCH manager_open_10k %s ms baseline %s ms ratio %s\n",
                            tempiro::format_fixed(a, 1).c_str(),
                            tempiro::format_fixed(b, 1).c_str(),
                            tempiro::format_fixed(a / b, 2).c_str());
            }
        }
    }
    g_remove(path.c_str());
    g_rmdir(folder.c_str());
    return status;
}
