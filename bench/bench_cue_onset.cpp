// The helper of cue_onset.sh, which runs the real program with SDL's disk
// audio driver on a 20 s step agitated every 5 s:
//   bench_cue_onset make-db DB          the database of that run
//   bench_cue_onset watch FILE WRITES   records when each buffer reaches FILE
//   bench_cue_onset analyse FILE WRITES CUES
// and prints BENCH cue_onset_error_ms p50 <x> max <y>: where each cue's sound
// begins in the file (its energy rising above the floor) against the instant
// the program planned for it (TEMPIRO_CUE_LOG).
//
// The disk driver is no sound card: it writes a buffer, then sleeps for a
// buffer's length, in whole milliseconds and without making up for its own
// lateness, so the file drifts from real time (here by 0.3 %, 60 ms over the
// run). Its frames are therefore placed in time by when the file grew
// (inotify, on the monotonic clock the program's instants are on), not by
// their count; the file grows by two buffers at a time (stdio's buffer),
// the first made a loop before the second. As on a sound card, a buffer is
// heard once the one made before it has played, a buffer after it was made.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/sdl_sounds.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/settings.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4; // stereo, 16 bits
// The program's output buffer, in frames (the disk driver writes one per loop).
constexpr double kBuffer = tempiro::kOutputFrames;

std::int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int make_db(const char* path) {
    using namespace tempiro;
    Db db;
    if (!open_database(db, path).ok) return 1;
    db.execute("DELETE FROM developments");
    db.execute("INSERT INTO developments (name) VALUES ('Banc')");
    const std::int64_t id = db.last_insert_id();
    // Agitated 1 s every 5 s: at 5, 10 and 15 s; drained 7 s before the end.
    db.execute("INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
               "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) VALUES "
               "(?, 1, 'Révélateur', 20, 2, 0, 5, 1, 0, 2), (?, 2, 'Fixateur', 60, 0, 0, 0, 0, "
               "0, 0)",
               {id, id});
    write_setting(db, settings::selected_development_id, id);
    write_setting(db, settings::disclaimer_ack, true);
    write_setting(db, settings::drain_sec, std::int64_t{7});
    // The melody low, so that the tick it overlaps rises above it.
    write_setting(db, settings::volume_melody, 10);
    return 0;
}

volatile std::sig_atomic_t stop = 0;

int watch(const char* file, const char* writes) {
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    std::string path = file;
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_MODIFY | IN_CREATE) < 0) return 1;
    std::FILE* out = std::fopen(writes, "w");
    if (!out) return 1;
    std::fprintf(out, "ready\n");
    std::fflush(out);
    alignas(inotify_event) char buf[4096];
    long long last = -1;
    while (!stop) {
        // A read alone would wait through SIGTERM for the next write.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        const std::int64_t now = monotonic_us();
        if (n <= 0) continue;
        struct stat st {};
        if (stat(file, &st) != 0 || st.st_size == last) continue;
        last = st.st_size;
        std::fprintf(out, "%lld %lld\n", static_cast<long long>(now), last);
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}

struct Write {
    std::int64_t at_us;
    std::int64_t frames; // in the file once written
};

struct Cue {
    std::int64_t instant_us, sounded_us;
    std::string kind;
    int value;
    bool sound;
    std::string phrase;
};

std::vector<std::int16_t> peaks_of(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> peaks(bytes.size() / kFrameBytes);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        std::int16_t l, r;
        std::memcpy(&l, &bytes[i * kFrameBytes], 2);
        std::memcpy(&r, &bytes[i * kFrameBytes + 2], 2);
        peaks[i] = static_cast<std::int16_t>(std::min(
            32767, std::max(std::abs(static_cast<int>(l)), std::abs(static_cast<int>(r)))));
    }
    return peaks;
}

// When the file reached that many frames: between two writes seen, the
// buffers in between were made one after the other.
double written_at(const std::vector<Write>& writes, double frames) {
    for (std::size_t k = 1; k < writes.size(); ++k) {
        const double f0 = static_cast<double>(writes[k - 1].frames);
        const double f1 = static_cast<double>(writes[k].frames);
        if (frames > f1) continue;
        const double t0 = static_cast<double>(writes[k - 1].at_us);
        const double t1 = static_cast<double>(writes[k].at_us);
        return t0 + (t1 - t0) * (frames - f0) / (f1 - f0);
    }
    return -1;
}

// The instant a frame is heard: its buffer plays once the one made before
// it has, a buffer after it was made.
double heard_at(const std::vector<Write>& writes, double frame) {
    const double buffer = std::floor(frame / kBuffer);
    const double made = written_at(writes, (buffer + 1) * kBuffer);
    if (made < 0) return -1;
    return made + kBuffer * 1e6 / kRate + (frame - buffer * kBuffer) * 1e6 / kRate;
}

// The frame heard at that instant.
double frame_heard_at(const std::vector<Write>& writes, std::int64_t us) {
    const double last = static_cast<double>(writes.back().frames);
    for (double buffer = 0; (buffer + 1) * kBuffer <= last; ++buffer) {
        const double from = heard_at(writes, buffer * kBuffer);
        if (from < 0) break;
        const double x = static_cast<double>(us);
        if (x >= from && x < from + kBuffer * 1e6 / kRate)
            return buffer * kBuffer + (x - from) * kRate / 1e6;
    }
    return -1;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(pos);
    return i + 1 < v.size() ? v[i] + (pos - static_cast<double>(i)) * (v[i + 1] - v[i]) : v[i];
}

int analyse(const char* file, const char* writes_path, const char* cues_path, bool detail) {
    std::vector<Write> writes;
    {
        std::ifstream in(writes_path);
        std::string line;
        while (std::getline(in, line)) {
            long long at = 0, size = 0;
            if (std::sscanf(line.c_str(), "%lld %lld", &at, &size) == 2)
                writes.push_back({at, size / kFrameBytes});
        }
    }
    std::vector<Cue> cues;
    {
        std::ifstream in(cues_path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            Cue c;
            int sound = 0;
            ls >> c.instant_us >> c.sounded_us >> c.kind >> c.value >> sound;
            c.sound = sound != 0;
            std::getline(ls, c.phrase);
            if (!c.phrase.empty() && c.phrase[0] == ' ') c.phrase.erase(0, 1);
            cues.push_back(c);
        }
    }
    const std::vector<std::int16_t> peaks = peaks_of(file);
    if (writes.size() < 10 || cues.empty() || peaks.empty()) {
        std::fprintf(stderr, "bench_cue_onset: nothing to measure\n");
        return 1;
    }
    std::vector<double> errors;
    int unseen = 0;
    const int ms = kRate / 1000;
    for (const Cue& c : cues) {
        // What makes a sound: a tick, the bell, a phrase, the melody.
        const bool audible = c.sound || !c.phrase.empty() || c.kind == "agitation";
        // (No cue is due at the step's start, which the key sounds, not a plan.)
        if (!audible) continue;
        const double expected = frame_heard_at(writes, c.instant_us);
        if (expected < 0) {
            ++unseen;
            continue;
        }
        const auto from = static_cast<std::int64_t>(expected) - 60 * ms;
        int floor = 0;
        for (std::int64_t n = std::max<std::int64_t>(0, from - 200 * ms); n < from; ++n)
            floor = std::max(floor, static_cast<int>(peaks[static_cast<std::size_t>(n)]));
        const int threshold = std::max(3 * floor, 200);
        std::int64_t onset = -1;
        for (std::int64_t n = std::max<std::int64_t>(0, from);
             n < std::min<std::int64_t>(static_cast<std::int64_t>(peaks.size()), from + 200 * ms);
             ++n)
            if (peaks[static_cast<std::size_t>(n)] > threshold) {
                onset = n;
                break;
            }
        if (onset < 0) {
            ++unseen;
            if (detail) std::fprintf(stderr, "%s %d: no onset found\n", c.kind.c_str(), c.value);
            continue;
        }
        const double error_ms =
            (heard_at(writes, static_cast<double>(onset)) - static_cast<double>(c.instant_us)) /
            1000.0;
        errors.push_back(std::abs(error_ms));
        if (detail)
            std::fprintf(stderr, "%-14s %2d %-14s %+7.1f ms\n", c.kind.c_str(), c.value,
                         c.phrase.c_str(), error_ms);
    }
    if (errors.empty()) return 1;
    std::printf("BENCH cue_onset_error_ms p50 %.1f max %.1f\n", percentile(errors, 0.5),
                *std::max_element(errors.begin(), errors.end()));
    std::fprintf(stderr, "cue_onset: %zu cues measured, %d not found\n", errors.size(), unseen);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "make-db" && argc == 3) return make_db(argv[2]);
    if (what == "watch" && argc == 4) return watch(argv[2], argv[3]);
    if (what == "analyse" && argc >= 5)
        return analyse(argv[2], argv[3], argv[4], argc > 5 && std::string(argv[5]) == "--detail");
    std::fprintf(stderr, "usage: bench_cue_onset make-db DB | watch FILE WRITES | analyse FILE "
                         "WRITES CUES [--detail]\n");
    return 2;
}
