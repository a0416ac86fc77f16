#pragma once
// What the benchmarks share: the time since an instant, the median of their
// rounds, a base of scenarios as people keep them, and dialogs that answer
// nothing (a benchmark asks no one).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/dialogs.h"
#include "storage/db.h"

namespace bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The middle of the rounds (the upper one of an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `scenarios` scenarios of four steps each, one in three linked to one of
// `sequences` sequences of three steps, one in ten inactive; with `lines`
// published lines in the base, each scenario is linked to one of them and
// has a few films in its memo. In the caller's transaction.
inline bool add_scenarios(tempiro::Db& db, int scenarios, int sequences, std::int64_t lines) {
    tempiro::Stmt seq(db, "INSERT INTO sequences (name, sort_order) VALUES (?, ?)");
    tempiro::Stmt seq_step(db, "INSERT INTO sequence_steps (sequence_id, position, label, "
                               "duration_sec) VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= sequences; ++i) {
        seq.reset();
        seq.bind_all({"Suite " + std::to_string(i), i});
        if (!seq.run()) return false;
        const std::int64_t id = db.last_insert_id();
        for (int p = 1; p <= 3; ++p) {
            seq_step.reset();
            seq_step.bind_all({id, p, "Bain " + std::to_string(p), 60 * p});
            if (!seq_step.run()) return false;
        }
    }
    tempiro::Stmt scen(db, "INSERT INTO developments (name, sort_order, sequence_id, active, "
                           "dev_time_id, memo_films) VALUES (?, ?, ?, ?, ?, ?)");
    tempiro::Stmt step(db, "INSERT INTO steps (development_id, position, label, duration_sec, "
                           "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, kind) VALUES "
                           "(?, ?, ?, ?, 2, 60, 60, 10, ?)");
    const char* labels[] = {"Révélateur", "Bain d'arrêt", "Fixateur", "Lavage"};
    for (int i = 1; i <= scenarios; ++i) {
        scen.reset();
        scen.bind_all({"Scénario " + std::to_string(i), i,
                       i % 3 == 0 ? tempiro::Param(1 + i % sequences) : tempiro::Param(nullptr),
                       i % 10 != 0,
                       lines > 0 ? tempiro::Param(1 + (std::int64_t{i} * 7919) % lines)
                                 : tempiro::Param(nullptr),
                       lines > 0 ? i % 40 : 0});
        if (!scen.run()) return false;
        const std::int64_t id = db.last_insert_id();
        for (int p = 0; p < 4; ++p) {
            step.reset();
            step.bind_all({id, p + 1, labels[p], 60 * (p + 5), p == 0 ? 2 : 0});
            if (!step.run()) return false;
        }
    }
    return true;
}

struct NoDialogs final : tempiro::Dialogs {
    tempiro::Answer message(std::string_view, std::string_view, tempiro::Buttons,
                            tempiro::Icon) override {
        return tempiro::Answer::No;
    }
    std::optional<std::string> prompt(std::string_view, std::string_view,
                                      std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> open_file(std::string_view, const std::string&,
                                         std::span<const tempiro::FileFilter>) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file(std::string_view, const std::string&, std::string_view,
                                         std::span<const tempiro::FileFilter>) override {
        return std::nullopt;
    }
    std::optional<std::string> choose_folder(std::string_view, const std::string&) override {
        return std::nullopt;
    }
};

} // namespace bench
