// The memory an import of a hostile file takes at its peak, each file in a
// process of its own: a 200 MB file, one line of 15 MiB, 16 MiB of short
// lines (every one a new film), 16 MiB of random bytes. Prints one line:
//   BENCH hostile_import_peak <MB> MB baseline <MB> MB ratio <x>
// the worst of them against the import of an ordinary 100 000-line file;
// stderr names each file's peak and what the import said.
#include <algorithm>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/text_file.h"
#include "base/values.h"
#include "csv/times_import.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace {

// The size is passed explicitly, so content holding zero bytes, as the random file does, is
// written in full instead of being cut at the first one.
bool write_whole(const std::string& path, const std::string& content) {
    return g_file_set_contents(path.c_str(), content.data(), static_cast<gssize>(content.size()),
                               nullptr);
}

// The peak resident memory of importing the file, in MB, measured in a
// child process; the import's outcome on stderr.
double peak_mb(const std::string& folder, const std::string& path, const char* what) {
    int out[2];
    if (pipe(out) != 0) return -1;
    // A fork for each file, because ru_maxrss is a high-water mark that never comes down: in a
    // single process, a light import after a heavy one would report the heavy one's peak.
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        tempiro::Db db;
        const std::string db_path = path + ".db";
        tempiro::TimesImportCounts counts;
        bool ok = false;
        // If the database does not open, ok stays false and the counts stay as constructed, so the
        // parent prints the file as refused.
        if (tempiro::open_database(db, db_path).ok)
            ok = tempiro::import_times_file(db, path, "Banc d'essai", counts);
        db.close();
        g_remove(db_path.c_str());
        rusage usage{};
        // Read after the import, so that its peak is included; Linux gives ru_maxrss in kilobytes,
        // hence the parent's division by 1024.
        getrusage(RUSAGE_SELF, &usage);
        char line[512];
        const int n = std::snprintf(line, sizeof line, "%ld %d %lld %lld %s\n", usage.ru_maxrss,
                                    ok ? 1 : 0, static_cast<long long>(counts.imported),
                                    static_cast<long long>(counts.ignored), counts.failure.c_str());
        if (write(out[1], line, static_cast<size_t>(n)) < 0) _exit(2);
        // _exit leaves without flushing stdio buffers copied from the parent, which would
        // otherwise print twice.
        _exit(0);
    }
    // The parent must drop its own writing end: while one stays open, the read loop below never
    // sees the end of the pipe.
    close(out[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long kb = 0;
    int ok = 0;
    long long imported = 0, ignored = 0;
    char failure[400] = "";
    // The failure text comes last because it may hold spaces; 399 characters leave room for the
    // terminator, and an empty text leaves the buffer empty.
    std::sscanf(got.c_str(), "%ld %d %lld %lld %399[^\n]", &kb, &ok, &imported, &ignored, failure);
    const double mb = static_cast<double>(kb) / 1024.0;
    std::fprintf(stderr, "hostile: %-34s peak %6.1f MB, %s, %lld stored, %lld refused %s\n", what,
                 mb, ok ? "read" : "refused", imported, ignored, failure);
    (void)folder;
    return mb;
}

// Stops at the first line reaching the requested size, so the result can exceed it by part of a
// line, about 30 bytes; the caller asks for 1024 bytes less than 16 MiB to stay under that size.
std::string short_lines(std::size_t bytes) {
    std::string out = "Film;Dilution;ISO;Temps;Température\n";
    out.reserve(bytes + 64);
    for (long i = 0; out.size() < bytes; ++i)
        out += "HP5 n°" + std::to_string(i) + ";1+1;400;9:00;20\n";
    return out;
}

// 50 developers x 100 films x 5 dilutions x 4 temperatures = 100 000 lines, after the header.
std::string ordinary_file() {
    std::string out = "Révélateur;Film;ISO;Dilution;Temps;Température\n";
    for (int d = 0; d < 50; ++d)
        for (int f = 0; f < 100; ++f)
            for (const char* dilution : {"Stock", "1+1", "1+3", "1+9", "1:50"})
                for (const char* temperature : {"20", "21,5", "24", "18 °C"})
                    out += "Révélateur n°" + std::to_string(d) + ";Fomapan " + std::to_string(f) +
                           ";400;" + dilution + ";9:30;" + temperature + "\n";
    return out;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/tempiro-bench-XXXXXX";
    if (!g_mkdtemp(tmpl)) return 1;
    const std::string folder = tmpl;

    const std::string ordinary = folder + "/ordinaire.csv";
    const std::string huge = folder + "/200-Mo.csv";
    const std::string one_line = folder + "/une-ligne.csv";
    const std::string lines = folder + "/lignes-courtes.csv";
    const std::string random = folder + "/aleatoire.csv";
    bool written = write_whole(ordinary, ordinary_file()) && write_whole(huge, "Film;Temps;Temp\n");
    // Extending with truncate makes the rest of the file read as zeros, without building 200 MiB
    // in memory here.
    written = written && truncate(huge.c_str(), 200LL * 1024 * 1024) == 0;
    written = written &&
              write_whole(one_line, "Film;Temps;Temp\n" + std::string(15u << 20, 'x') + ";9;20\n");
    written = written && write_whole(lines, short_lines((16u << 20) - 1024));
    std::string bytes(16u << 20, '\0');
    // The fixed seed gives the same bytes on every run, so figures can be compared.
    std::mt19937 rng(24);
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xFF);
    written = written && write_whole(random, bytes);
    // Freed before the forks: a child starts with the parent's resident pages, and these 16 MiB
    // would count in every peak, baseline included.
    bytes.clear();
    bytes.shrink_to_fit();
    if (!written) return 1;

    const double baseline = peak_mb(folder, ordinary, "100 000 lignes ordinaires");
    double worst = 0;
    for (const auto& [path, what] :
         {std::pair{huge, "fichier de 200 Mo"}, std::pair{one_line, "une ligne de 15 Mio"},
          std::pair{lines, "16 Mio de lignes (un film chacune)"},
          std::pair{random, "16 Mio d'octets au hasard"}})
        worst = std::max(worst, peak_mb(folder, path, what));
    for (const std::string& p : {ordinary, huge, one_line, lines, random})
        g_remove(p.c_str());
    // Removes only an empty directory, which is why each child deletes its own database.
    g_rmdir(folder.c_str());
    std::printf("BENCH hostile_import_peak %s MB baseline %s MB ratio %s\n",
                tempiro::format_fixed(worst, 1).c_str(), tempiro::format_fixed(baseline, 1).c_str(),
                tempiro::format_fixed(baseline > 0 ? worst / baseline : 0, 2).c_str());
    return 0;
}
