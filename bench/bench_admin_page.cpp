// One page of the administration window's table browser over a run log of
// 1 000 000 rows: the first page, the last page, and a search, each as
// refresh_page runs it (the count, then the page's rows), against the sqlite3
// shell running the same two statements with the same bound values on the
// same file. Prints three lines:
//   BENCH admin_page_1m_<first|last|search> <ms> ms baseline <ms> ms ratio <x>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "admin/table_browser.h"
#include "base/values.h"
#include "bench_support.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

using bench::median;
using bench::ms_since;

using Clock = std::chrono::steady_clock;
constexpr int kRows = 1000000;
constexpr int kRounds = 5;

// Builds the log from a fixed seed, so each run of the bench inserts the same rows. One
// transaction around all the inserts spares SQLite a commit per row; a failed insert returns false
// before the commit is reached.
bool fill_run_log(tempiro::Db& db) {
    static const char* const kFilms[] = {"HP5+",        "FP4+",      "Tri-X 400", "Delta 100",
                                         "Fomapan 200", "T-Max 400", "Acros II"};
    static const char* const kDevelopers[] = {"ID-11", "Rodinal", "HC-110", "D-76", "Xtol"};
    static const char* const kSteps[] = {"Révélateur", "Bain d'arrêt", "Fixateur", "Lavage"};
    static const char* const kKinds[] = {"developer", "stop", "fixer", "other"};
    tempiro::Transaction t(db);
    tempiro::Stmt ins(db, "INSERT INTO run_log (finished_at, scenario_id, scenario_name, "
                          "step_label, chem_kind, duration_sec, temp_c, developer, film, "
                          "dilution, corrected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    unsigned seed = 2024;
    for (int i = 0; i < kRows; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. Its low bits
        // repeat in short cycles, so r drops the lowest eight before the remainders below are
        // taken.
        seed = seed * 1103515245u + 12345u;
        const unsigned r = seed >> 8;
        const int step = i % 4;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, hence
        // reset, bind, run in this order.
        ins.reset();
        // One r feeds several columns: r % 40 = 7 gives scenario 8 named "Scénario 7" and, since
        // 40 is a multiple of 5, developer index 2, HC-110.
        ins.bind_all({1700000000 + i * 37, 1 + static_cast<int>(r % 40),
                      "Scénario " + std::to_string(r % 40), kSteps[step], kKinds[step],
                      30 + static_cast<int>(r % 900), 18.0 + static_cast<double>(r % 80) / 10.0,
                      kDevelopers[r % 5], kFilms[(r >> 4) % 7], (r % 3) ? "1+1" : "stock",
                      static_cast<int>(r % 2)});
        if (!ins.run()) return false;
    }
    return t.commit();
}

struct Case {
    const char* name;
    int page;
    const char* search;
};

// Ours: refresh_page on the open connection, as the window runs it.
double run_ours(tempiro::Db& db, const Case& c, std::size_t& rows) {
    // The columns are loaded before the clock starts, so the figure covers refresh_page alone. A
    // count of zero returns -1, which main takes for a failure.
    tempiro::TableBrowser b;
    b.table = "run_log";
    tempiro::load_columns(db, b.table, b.columns);
    b.page = c.page;
    b.search = c.search;
    auto start = Clock::now();
    tempiro::refresh_page(db, b);
    double ms = ms_since(start);
    rows = b.rows.size();
    return b.total > 0 ? ms : -1;
}

// The same statements, with the same bound values, in the sqlite3 shell.
std::vector<std::string> shell_argv(tempiro::Db& db, const std::string& path, const Case& c) {
    tempiro::TableBrowser b;
    b.table = "run_log";
    tempiro::load_columns(db, b.table, b.columns);
    b.search = c.search;
    tempiro::refresh_page(db, b); // to learn the page the request clamps to
    // The rows statement is built from b.page, so the requested page is put back and clamped by
    // hand: with 500 pages, a request past the end becomes 499, and page 0 stays 0.
    b.page = c.page;
    b.page = std::min(b.page, b.pages - 1);
    const bool with_search = !b.search.empty();
    std::vector<std::string> argv = {"sqlite3", "-batch", path};
    if (with_search) {
        argv.push_back(".parameter init");
        // SQLite numbers parameters from 1, and the same pattern goes to one parameter per column:
        // '%HP5%' for ?1, ?2 and so on.
        for (std::size_t i = 1; i <= b.columns.size(); ++i)
            argv.push_back(".parameter set ?" + std::to_string(i) + " '%" + b.search + "%'");
    }
    argv.push_back(tempiro::browser_count_sql(b, with_search));
    argv.push_back(tempiro::browser_rows_sql(b, with_search));
    return argv;
}

// Times a whole shell process, its start-up included. With output set, the text is captured for
// the comparison; with null it goes to /dev/null, so the timed rounds don't pay for collecting it.
// Returns -1 on failure.
double run_shell(const std::vector<std::string>& args, std::string* output) {
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // g_spawn_sync finds the end of the arguments by this null. The pointers borrow from args,
    // which must stay alive and unchanged until the call returns.
    argv.push_back(nullptr);
    gint status = 0;
    gchar* out = nullptr;
    GError* error = nullptr;
    const GSpawnFlags flags =
        output ? G_SPAWN_SEARCH_PATH
               : static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL);
    auto start = Clock::now();
    gboolean spawned =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, flags, nullptr, nullptr,
                     output ? &out : nullptr, nullptr, &status, &error);
    double ms = ms_since(start);
    if (output && out) *output = out;
    g_free(out);
    // The exit check gets no error slot, so error is set only if the spawn itself failed; a shell
    // that ran and then failed is reported as "exit status".
    if (!spawned || !g_spawn_check_wait_status(status, nullptr)) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", error ? error->message : "exit status");
        if (error) g_error_free(error);
        return -1;
    }
    return ms;
}

// Equals the number of records as long as no cell holds a line break, which is so for the values
// fill_run_log writes.
std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

int main() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    const std::string path = folder + "/admin.db";
    int status = 0;
    {
        // The connection lives in this inner block so that it is destroyed before the database
        // file and its folder are removed.
        tempiro::Db db;
        if (!tempiro::open_database(db, path).ok || !fill_run_log(db)) {
            std::fprintf(stderr, "bench: cannot build the run log\n");
            status = 1;
        }
        const Case cases[] = {
            {"first", 0, ""},
            {"last", tempiro::kLastPageRequest, ""},
            {"search", 0, "HP5"},
        };
        for (const auto& c : cases) {
            if (status) break;
            const auto argv = shell_argv(db, path, c);
            // Both sides must read the same page.
            std::string out;
            std::size_t our_rows = 0;
            // The shell prints the count on a line of its own before the rows, so 50 rows must
            // give 51 lines. The order of the tests matters: run_ours fills our_rows before the
            // comparison reads it.
            if (run_shell(argv, &out) < 0 || run_ours(db, c, our_rows) < 0 ||
                line_count(out) != our_rows + 1) {
                std::fprintf(stderr, "bench %s: the shell and refresh_page disagree (%zu / %zu)\n",
                             c.name, line_count(out), our_rows);
                status = 1;
                break;
            }
            std::vector<double> ours, shell;
            for (int round = 0; round < kRounds; ++round) {
                std::size_t rows = 0;
                ours.push_back(run_ours(db, c, rows));
                shell.push_back(run_shell(argv, nullptr));
            }
            const double a = median(ours), b = median(shell);
            if (a < 0 || b < 0) {
                status = 1;
                break;
            }
            std::printf("BENCH admin_page_1m_%s %s ms baseline %s ms ratio %s\n", c.name,
                        tempiro::format_fixed(a, 1).c_str(), tempiro::format_fixed(b, 1).c_str(),
                        tempiro::format_fixed(a / b, 2).c_str());
        }
    }
    g_remove(path.c_str());
    g_rmdir(folder.c_str());
    return status;
}
