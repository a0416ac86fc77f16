// Finding names the way people type them. Prints two lines:
//   BENCH search_top1_hit <ratio> baseline <ratio> ratio <x>
// the share of the typed names (tests/support/typed_names.h) whose first
// answer among the starter set's developers and films is a right one, with
// the name matcher, against a case-blind substring search (what LIKE did);
//   BENCH search_100k <ms> ms baseline <ms> ms ratio <x>
// the slowest of a few searches of the time manager over 100 000 lines
// (list_lines, median of rounds), against the LIKE query the manager ran.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <vector>

#include "base/name_search.h"
#include "base/text_fold.h"
#include "base/values.h"
#include "bench_support.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/name_aliases.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "support/typed_names.h"

namespace {

using bench::median;
using bench::ms_since;

using Clock = std::chrono::steady_clock;

bool right_first(const tempiro::test::TypedName& t, const std::vector<std::string>& names,
                 const std::vector<std::size_t>& found) {
    if (t.right.empty()) return found.empty();
    if (found.empty()) return false;
    for (auto r : t.right)
        if (names[found[0]] == r) return true;
    return false;
}

// What the LIKE filter did: the names holding the typed text, letter case
// aside, in their order.
std::vector<std::size_t> substring_search(std::string_view typed,
                                          const std::vector<std::string>& names) {
    std::vector<std::size_t> out;
    const std::string t = tempiro::fold_text(tempiro::trim(typed));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (tempiro::fold_text(names[i]).find(t) != std::string::npos) out.push_back(i);
    return out;
}

void hit_ratio() {
    std::vector<std::string> names;
    for (auto n : tempiro::test::kStarterDevelopers)
        names.emplace_back(n);
    for (auto n : tempiro::test::kStarterFilms)
        names.emplace_back(n);
    int ours = 0, like = 0;
    for (const auto& t : tempiro::test::kTypedNames) {
        const tempiro::NameQuery query(t.typed, tempiro::kNameAliases);
        if (right_first(t, names, tempiro::rank_names(query, names)))
            ++ours;
        else
            std::fprintf(stderr, "missed: \"%.*s\"\n", static_cast<int>(t.typed.size()),
                         t.typed.data());
        if (right_first(t, names, substring_search(t.typed, names))) ++like;
    }
    const double n = static_cast<double>(tempiro::test::kTypedNames.size());
    const double a = ours / n, b = like / n;
    std::printf("BENCH search_top1_hit %s baseline %s ratio %s\n",
                tempiro::format_fixed(a, 3).c_str(), tempiro::format_fixed(b, 3).c_str(),
                tempiro::format_fixed(b > 0 ? a / b : 0, 2).c_str());
    std::fprintf(stderr, "search: %d of %zu typed names found right first (LIKE: %d)\n", ours,
                 tempiro::test::kTypedNames.size(), like);
}

// 50 developers x 125 films x 4 dilutions x 4 temperatures = 100 000 lines:
// the starter set's names, each film in five formats, and more developers.
bool fill(tempiro::Db& db) {
    std::vector<std::string> developers, films;
    for (auto d : tempiro::test::kStarterDevelopers)
        developers.emplace_back(d);
    for (int i = 0; developers.size() < 50; ++i)
        developers.push_back("Labo n°" + std::to_string(i));
    for (auto f : tempiro::test::kStarterFilms)
        for (const char* format : {"", " (135)", " (120)", " (plan-film)", " (220)"}) {
            const std::string name = std::string(f) + format;
            if (std::find(films.begin(), films.end(), name) == films.end()) films.push_back(name);
        }
    films.resize(125);
    tempiro::Transaction t(db);
    // The sample data of a new base goes: only the bench's names are searched.
    for (const char* table : {"developments", "dev_times", "films", "developers"})
        if (!db.execute(std::string("DELETE FROM ") + table)) return false;
    tempiro::Stmt dev(db, "INSERT INTO developers (name) VALUES (?)");
    tempiro::Stmt film(db, "INSERT INTO films (name) VALUES (?)");
    tempiro::Stmt line(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                           "temperature_c, duration_sec, source) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& d : developers) {
        dev.reset();
        dev.bind_all({d});
        if (!dev.run()) return false;
    }
    for (const auto& f : films) {
        film.reset();
        film.bind_all({f});
        if (!film.run()) return false;
    }
    const char* const dilutions[] = {"stock", "1+1", "1+25", "1+100"};
    const double temperatures[] = {18, 20, 21.5, 24};
    unsigned seed = 7;
    const std::int64_t first_dev = db.query_int("SELECT MIN(id) FROM developers");
    const std::int64_t first_film = db.query_int("SELECT MIN(id) FROM films");
    for (std::int64_t d = first_dev; d < first_dev + 50; ++d)
        for (std::int64_t f = first_film; f < first_film + 125; ++f)
            for (const char* dil : dilutions)
                for (double temp : temperatures) {
                    seed = seed * 1103515245u + 12345u;
                    line.reset();
                    line.bind_all({f, d, dil, "400", temp,
                                   static_cast<std::int64_t>(240 + (seed >> 16) % 1200),
                                   "Fiche du fabricant, 2024"});
                    if (!line.run()) return false;
                }
    return t.commit() && db.query_int("SELECT COUNT(*) FROM dev_times") == 100000;
}

void search_time() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return;
    const std::string folder = tmpl;
    const std::string path = folder + "/search.db";
    {
        tempiro::Db db;
        if (!tempiro::open_database(db, path).ok || !fill(db)) {
            std::fprintf(stderr, "bench: cannot fill the database\n");
            return;
        }
        // The manager's filter as people type it: a film, a developer, words
        // spread over both, a typo, nothing found.
        const char* const queries[] = {"trix", "hp5+", "xtol hp5", "hp5 pluss", "zzzz"};
        constexpr int kRounds = 7;
        double slowest = 0, baseline = 0;
        for (const char* q : queries) {
            std::vector<double> runs;
            std::size_t found = 0;
            for (int r = 0; r < kRounds; ++r) {
                const auto start = Clock::now();
                found = tempiro::list_lines(db, q).size();
                runs.push_back(ms_since(start));
            }
            std::fprintf(stderr, "search \"%s\": %zu lines, %.1f ms\n", q, found, median(runs));
            slowest = std::max(slowest, median(runs));
        }
        // The LIKE query it replaces, its rows read the same way.
        std::vector<double> runs;
        for (int r = 0; r < kRounds; ++r) {
            const auto start = Clock::now();
            tempiro::Stmt s(db,
                            "SELECT t.id, d.name, f.name, t.dilution, t.iso, t.temperature_c, "
                            "t.duration_sec, t.source, t.user_modified FROM dev_times t JOIN "
                            "films f ON f.id = t.film_id JOIN developers d ON d.id = "
                            "t.developer_id WHERE f.name LIKE ? OR d.name LIKE ? ORDER BY "
                            "d.name, f.name, t.dilution, t.temperature_c",
                            {"%tri-x%", "%tri-x%"});
            std::vector<tempiro::DevTimeLine> lines;
            while (s.step())
                lines.push_back({s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4), s.real(5),
                                 s.int64(6)});
            runs.push_back(ms_since(start));
        }
        baseline = median(runs);
        std::printf("BENCH search_100k %s ms baseline %s ms ratio %s\n",
                    tempiro::format_fixed(slowest, 1).c_str(),
                    tempiro::format_fixed(baseline, 1).c_str(),
                    tempiro::format_fixed(slowest / baseline, 2).c_str());
    }
    g_remove(path.c_str());
    g_rmdir(folder.c_str());
}

} // namespace

int main() {
    hit_ratio();
    search_time();
    return 0;
}
