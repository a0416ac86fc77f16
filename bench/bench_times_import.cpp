// The first import of a 100 000-line times file (50 developers x 2 000
// lines, accents and quoted fields) into a fresh database, against the
// sqlite3 shell importing the same rows into a table with the same unique
// key in one transaction. Prints one line:
//   BENCH times_import_100k <ms> ms baseline <ms> ms ratio <x>
// With --detail, stderr also shows where the import's time goes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "base/glib_handles.h"
#include "base/text_file.h"
#include "base/values.h"
#include "bench_support.h"
#include "csv/dialect.h"
#include "csv/times_import.h"
#include "csv/times_rows.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

using bench::median;
using bench::ms_since;

using Clock = std::chrono::steady_clock;

// Each run writes the same rows: 50 developers × 100 films × 5 dilutions × 4 temperatures = 100
// 000. Names carry d and f, so no two rows share the unique key and both imports have to store
// every one.
std::string generate_file() {
    // The fourth dilution is already quoted because it holds the separator; a plain cut at each
    // ';' would split it and push time and temperature one column right.
    static const char* const kDilutions[] = {"Stock", "1+1", "1+3", "\"1+9; dilué\"", "1:50"};
    static const char* const kTemperatures[] = {"20", "21,5", "24", "18 °C"};
    std::string out = "Révélateur;Film;ISO;Dilution;Temps;Température\r\n";
    out.reserve(8 * 1024 * 1024);
    unsigned seed = 12345;
    for (int d = 0; d < 50; ++d) {
        const std::string developer = "Révélateur n°" + std::to_string(d);
        for (int f = 0; f < 100; ++f) {
            // Every third film name is quoted and holds a separator and quotes.
            const std::string film = f % 3 == 0
                                         ? "\"Ilford \"\"HP5+\"\" ; n°" + std::to_string(f) + "\""
                                         : "Fomapan « Créative » " + std::to_string(f);
            for (const char* dilution : kDilutions) {
                for (const char* temperature : kTemperatures) {
                    seed = seed * 1103515245u + 12345u;
                    // Unsigned wrap-around is well defined, and the high bits are used because the
                    // low bits of such a generator repeat quickly. Times run from 240 to 1439
                    // seconds: a remainder of 605 gives 845, written 14:05.
                    const unsigned seconds = 240 + (seed >> 16) % 1200;
                    char time[16];
                    std::snprintf(time, sizeof time, "%u:%02u", seconds / 60, seconds % 60);
                    out += developer;
                    out += ';';
                    out += film;
                    out += ";400;";
                    out += dilution;
                    out += ';';
                    out += time;
                    out += ';';
                    out += temperature;
                    out += "\r\n";
                }
            }
        }
    }
    return out;
}

bool write_whole(const std::string& path, const std::string& content) {
    return g_file_set_contents(path.c_str(), content.data(), static_cast<gssize>(content.size()),
                               nullptr);
}

// Milliseconds for one import into a new database, or -1 on failure. The file name carries the
// round, so no import meets rows left by an earlier one.
double run_ours(const std::string& folder, const std::string& csv, int round,
                tempiro::TimesImportCounts& counts) {
    const std::string db_path = folder + "/ours" + std::to_string(round) + ".db";
    tempiro::Db db;
    if (!tempiro::open_database(db, db_path).ok) return -1;
    // The clock starts once the database is open, so creating it is not counted.
    auto start = Clock::now();
    bool ok = tempiro::import_times_file(db, csv, "Défaut", counts);
    double ms = ms_since(start);
    db.close();
    g_remove(db_path.c_str());
    return ok ? ms : -1;
}

// Same contract as run_ours, but the time includes starting the sqlite3 process and creating its
// table.
double run_shell(const std::string& folder, const std::string& csv, int round) {
    const std::string db_path = folder + "/shell" + std::to_string(round) + ".db";
    // The shell splits this command at spaces; the folder made in main has none. Skipping one line
    // leaves out the header.
    const std::string import = ".import --skip 1 " + csv + " t";
    // The shell runs these arguments in order. The separator has to follow the csv mode, which
    // sets it back to a comma. The array only borrows its pointers, so db_path and import must
    // outlive the spawn, and the final null ends the list.
    std::vector<const char*> argv = {
        "sqlite3",
        db_path.c_str(),
        "CREATE TABLE t (developer TEXT NOT NULL, film TEXT NOT NULL, iso TEXT NOT NULL, "
        "dilution TEXT NOT NULL, time TEXT NOT NULL, temperature TEXT NOT NULL, "
        "UNIQUE (film, developer, dilution, iso, temperature))",
        ".mode csv",
        ".separator ;",
        "BEGIN",
        import.c_str(),
        "COMMIT",
        nullptr};
    gint status = 0;
    tempiro::GErrorPtr error;
    auto start = Clock::now();
    gboolean spawned =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH,
                     nullptr, nullptr, nullptr, nullptr, &status, tempiro::out_ptr(error));
    double ms = ms_since(start);
    // The status means something only once the process has started. GLib fills error for a failed
    // start alone; a bad exit is reported by the fixed words.
    if (!spawned || !g_spawn_check_wait_status(status, nullptr)) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", error ? error->message : "exit status");
        g_remove(db_path.c_str());
        return -1;
    }
    // The rows are counted outside the timed part. If the file cannot be opened, rows stays 0 and
    // the round fails as well.
    tempiro::Db check;
    std::int64_t rows = 0;
    if (check.open_raw(db_path)) rows = check.query_int("SELECT COUNT(*) FROM t");
    check.close();
    g_remove(db_path.c_str());
    if (rows != 100000) {
        std::fprintf(stderr, "sqlite3 imported %lld rows\n", static_cast<long long>(rows));
        return -1;
    }
    return ms;
}

// Where the time goes: the same steps as the import, without the database,
// then the whole import.
void detail(const std::string& csv, double whole) {
    auto t0 = Clock::now();
    std::string text = tempiro::read_text_file(csv);
    double read_ms = ms_since(t0);
    t0 = Clock::now();
    text = tempiro::normalise_line_ends(text);
    double lines_ms = ms_since(t0);
    t0 = Clock::now();
    // Both totals are printed at the end, which keeps the parsing from being optimised away as
    // unused.
    std::size_t start = 0, fields = 0;
    double sum = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto f = tempiro::split_times_line(std::string_view(text).substr(start, end - start), ';');
        fields += f.size();
        // Columns 4 and 5 are time and temperature; a shorter line, such as an empty one, adds
        // only its field count.
        if (f.size() > 5) {
            sum += static_cast<double>(tempiro::parse_duration(f[4], 60));
            sum += tempiro::parse_loose_number(f[5]).value_or(0);
        }
        start = end + 1;
    }
    // The database share is what remains of the median import after these single measurements: 500
    // ms less 30, 10 and 160 leaves 300. It is therefore an estimate.
    double parse_ms = ms_since(t0);
    std::fprintf(stderr,
                 "detail: read+decode %.1f ms, line ends %.1f ms, split+parse %.1f ms "
                 "(%zu fields, %.0f), database %.1f ms of %.1f ms\n",
                 read_ms, lines_ms, parse_ms, fields, sum, whole - read_ms - lines_ms - parse_ms,
                 whole);
}

} // namespace

int main(int argc, char** argv) {
    const bool want_detail = argc > 1 && std::strcmp(argv[1], "--detail") == 0;
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;
    const std::string csv = folder + "/times.csv";
    if (!write_whole(csv, generate_file())) return 1;

    constexpr int kRounds = 5;
    std::vector<double> ours, shell;
    tempiro::TimesImportCounts counts;
    for (int round = 0; round < kRounds; ++round) {
        // The two imports alternate, so a change in the machine's load tends to touch both.
        double a = run_ours(folder, csv, round, counts);
        double b = run_shell(folder, csv, round);
        if (a < 0 || b < 0 || counts.added != 100000) {
            std::fprintf(stderr, "bench failed (ours %.1f, shell %.1f, added %lld)\n", a, b,
                         static_cast<long long>(counts.added));
            g_remove(csv.c_str());
            g_rmdir(folder.c_str());
            return 1;
        }
        ours.push_back(a);
        shell.push_back(b);
    }
    const double m_ours = median(ours), m_shell = median(shell);
    // This reads the file again, so it has to come before the removal.
    if (want_detail) detail(csv, m_ours);
    g_remove(csv.c_str());
    g_rmdir(folder.c_str());
    // A ratio below 1 means our import was faster: 300 ms against 400 gives 0.75.
    std::printf("BENCH times_import_100k %s ms baseline %s ms ratio %s\n",
                tempiro::format_fixed(m_ours, 1).c_str(), tempiro::format_fixed(m_shell, 1).c_str(),
                tempiro::format_fixed(m_ours / m_shell, 2).c_str());
    return 0;
}
