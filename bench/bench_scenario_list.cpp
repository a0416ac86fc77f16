// Opening the scenario lists on a database of 10 000 scenarios (four steps
// each, one in three linked to a sequence of three steps): the manager's
// list, every scenario with its line's names and its total duration, and the
// chooser's list of the active ones. The baseline is the bare reading of
// the rows those lists sum up: every scenario, every step and every
// sequence step, one plain statement each. Prints:
//   BENCH scenario_list_10k_<manager|chooser> <ms> ms baseline <ms> ms ratio <x>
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
#include "storage/scenario_reads.h"
#include "storage/schema.h"

namespace {

using bench::median;
using bench::ms_since;

using Clock = std::chrono::steady_clock;
constexpr int kScenarios = 10000;
constexpr int kSequences = 30;
constexpr int kRounds = 5;

bool fill(tempiro::Db& db) {
    tempiro::Transaction t(db);
    return bench::add_scenarios(db, kScenarios, kSequences, 0) && t.commit();
}

double bare_read(tempiro::Db& db) {
    const auto start = Clock::now();
    std::int64_t sum = 0;
    for (const char* sql :
         {"SELECT * FROM developments", "SELECT * FROM steps", "SELECT * FROM sequence_steps"}) {
        tempiro::Stmt s(db, sql);
        while (s.step())
            for (int i = 0; i < s.column_count(); ++i)
                sum += static_cast<std::int64_t>(s.text(i).size());
    }
    return sum > 0 ? ms_since(start) : -1;
}

double manager_list(tempiro::Db& db) {
    const auto start = Clock::now();
    const tempiro::ManagerState st = tempiro::open_manager_state(db, 1);
    const double ms = ms_since(start);
    return st.scenarios.size() == kScenarios + 1 ? ms : -1; // with the sample scenario
}

double chooser_list(tempiro::Db& db) {
    const auto start = Clock::now();
    const tempiro::ScenarioList list = tempiro::read_scenario_list(db);
    const double ms = ms_since(start);
    return list.size() == kScenarios - kScenarios / 10 + 1 ? ms : -1;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    const std::string path = folder + "/list.db";
    int status = 0;
    {
        tempiro::Db db;
        if (!tempiro::open_database(db, path).ok || !fill(db)) {
            std::fprintf(stderr, "bench: cannot build the scenarios\n");
            status = 1;
        }
        struct Case {
            const char* name;
            double (*run)(tempiro::Db&);
        };
        const Case cases[] = {{"manager", manager_list}, {"chooser", chooser_list}};
        for (const auto& c : cases) {
            if (status) break;
            std::vector<double> ours, bare;
            for (int round = 0; round < kRounds; ++round) {
                ours.push_back(c.run(db));
                bare.push_back(bare_read(db));
            }
            const double a = median(ours), b = median(bare);
            if (*std::min_element(ours.begin(), ours.end()) < 0 || b <= 0) {
                std::fprintf(stderr, "bench %s: the list is not what was written\n", c.name);
                status = 1;
                break;
            }
            std::printf("BENCH scenario_list_10k_%s %s ms baseline %s ms ratio %s\n", c.name,
                        tempiro::format_fixed(a, 1).c_str(), tempiro::format_fixed(b, 1).c_str(),
                        tempiro::format_fixed(a / b, 2).c_str());
        }
    }
    g_remove(path.c_str());
    g_rmdir(folder.c_str());
    return status;
}
