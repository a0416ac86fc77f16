/*
 * Gives scenario tests their common ground: ready-made steps and agitation plans, a text form for
 * step lists, and a fixture that writes and reads rows with plain SQL. Going straight to the
 * tables lets a test prepare and check data without using the save code it examines. The readers
 * return what is stored for the scenario itself; steps reached through a linked sequence are not
 * among them.
 */
#pragma once
// A context on a fresh database holding the three example sequences, with
// small helpers to write scenarios and read them back.
#include <glib.h>
#include <string>
#include <vector>

#include "domain/records.h"
#include "storage/db.h"
#include "storage/sample_data.h"
#include "support/fixtures.h"

namespace tempiro::test {

// The numbers are InitSec, EverySec, DurSec and MidSec, in that order. This plan agitates for the
// first 60 s, then for 10 s every 60 s.
inline const AgitationPlan kRegularPlan{AgitationMode::Scheduled, 60, 60, 10, 0};
inline const AgitationPlan kContinuousPlan{AgitationMode::Continuous, 0, 0, 0, 0};
inline const AgitationPlan kNoPlan{AgitationMode::None, 0, 0, 0, 0};

inline StepDef prewash(int seconds = 60) {
    return {"Prémouillage", seconds, KindPrewash, kNoPlan};
}
inline StepDef developer(int seconds = 390, AgitationPlan plan = kRegularPlan) {
    return {"Révélateur D76 1+1", seconds, KindDeveloper, plan};
}

// A step list as text, so that comparisons print what differs.
inline std::string steps_text(const std::vector<StepDef>& steps) {
    std::string out;
    for (const auto& s : steps) {
        // The text shows the plan that make returns, not the raw fields, so two steps whose
        // numbers make brings to the same plan compare equal. A line reads "Bain 300s k0
        // a0/0/0/0/0": label, duration, kind, then mode and the four times.
        const AgitationPlan p = AgitationPlan::make(s.Agit.Mode, s.Agit.InitSec, s.Agit.EverySec,
                                                    s.Agit.DurSec, s.Agit.MidSec);
        out += s.Label + " " + std::to_string(s.DurationSec) + "s k" + std::to_string(s.Kind) +
               " a" + std::to_string(stored_number(p.Mode)) + "/" + std::to_string(p.InitSec) +
               "/" + std::to_string(p.EverySec) + "/" + std::to_string(p.DurSec) + "/" +
               std::to_string(p.MidSec) + "\n";
    }
    return out;
}

struct ScenarioFixture : ServicesFixture {
    // The example sequence 1: "Arrêt + Fixateur simple + Rinçage 10 min".
    static constexpr std::int64_t kSimple = 1;
    static constexpr const char* kSimpleName = "Arrêt + Fixateur simple + Rinçage 10 min";

    void SetUp() override {
        ServicesFixture::SetUp();
        write_sample_sequences(db);
    }

    // A scenario with its own steps and an optional sequence link.
    std::int64_t add_scenario(const std::string& name, std::int64_t sequence_id,
                              const std::vector<StepDef>& own) {
        // A sequence_id of 0 or less is stored as NULL, meaning no link. The sort_order is 10 for
        // each scenario added here; a test that depends on the order must update it.
        db.execute("INSERT INTO developments (name, sort_order, sequence_id) VALUES (?, ?, ?)",
                   {name, 10, sequence_id > 0 ? Param(sequence_id) : Param(nullptr)});
        // Read before the steps are inserted, because each of those inserts changes the last id.
        std::int64_t id = db.last_insert_id();
        int position = 1;
        for (const auto& s : own)
            db.execute("INSERT INTO steps (development_id, position, label, duration_sec, "
                       "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, "
                       "kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, position++, s.Label, s.DurationSec, stored_number(s.Agit.Mode),
                        s.Agit.InitSec, s.Agit.EverySec, s.Agit.DurSec, s.Agit.MidSec, s.Kind});
        return id;
    }

    // The rows of `steps` of a scenario, in position order.
    std::vector<StepDef> stored_steps(std::int64_t id) {
        std::vector<StepDef> out;
        // Returns the scenario's own steps only, so a linked scenario with one developer step
        // gives one entry. Bath data is not read back.
        Stmt s(db,
               "SELECT label, duration_sec, kind, agit_mode, agit_init_sec, agit_every_sec, "
               "agit_dur_sec, agit_mid_sec FROM steps WHERE development_id = ? ORDER BY position",
               {id});
        // The stored mode number as it is, so that a wrong one shows.
        while (s.step())
            out.push_back({s.text(0),
                           s.integer(1),
                           s.integer(2),
                           {static_cast<AgitationMode>(s.integer(3)), s.integer(4), s.integer(5),
                            s.integer(6), s.integer(7)}});
        return out;
    }
    std::string positions(std::int64_t id) {
        // The inner query sorts the rows before they are joined, so gaps and repeats in the
        // numbering are visible; two steps saved correctly give "1,2".
        return db.query_text("SELECT group_concat(position, ',') FROM (SELECT position FROM "
                             "steps WHERE development_id = ? ORDER BY position)",
                             {id});
    }
    std::int64_t link_of(std::int64_t id) {
        // A NULL link reads as 0, the value add_scenario takes for no link.
        return db.query_int("SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = ?", {id});
    }
    std::int64_t count(const std::string& table) {
        return db.query_int("SELECT COUNT(*) FROM " + quote_identifier(table));
    }
    std::vector<std::string> automatic_backups() {
        std::vector<std::string> names;
        GDir* d = g_dir_open(dir.file("backups").c_str(), 0, nullptr);
        // The folder may not exist before the first backup. g_dir_open then returns null, and the
        // answer is an empty list, not an error.
        if (!d) return names;
        // GLib owns the returned name, so it is copied at once. The entries come in no fixed
        // order: sort them before comparing a list of several backups.
        while (const char* n = g_dir_read_name(d))
            names.emplace_back(n);
        g_dir_close(d);
        return names;
    }
};

} // namespace tempiro::test
