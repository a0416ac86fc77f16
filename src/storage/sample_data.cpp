/*
 * Fills a database with example data: one scenario with its four steps, and three reusable
 * sequences. Both writers insert the parent row, take its new id, then run one prepared insert for
 * each step, with positions counted from 1. The scenario is written inside a Transaction, so a
 * failed insert undoes it all. The sequences open no transaction themselves and report nothing
 * back.
 */
#include "storage/sample_data.h"

#include "domain/records.h"
#include "storage/db.h"

namespace tempiro {

namespace {
// The values follow the field order of AgitationPlan: Mode, InitSec, EverySec, DurSec, MidSec.
// Seconds are nonzero in the scheduled plan alone, as AgitationPlan::make would have it.
const AgitationPlan kNone{AgitationMode::None, 0, 0, 0, 0};
const AgitationPlan kContinuous{AgitationMode::Continuous, 0, 0, 0, 0};
const AgitationPlan kRegular{AgitationMode::Scheduled, 60, 60, 10, 0};

struct SampleStep {
    const char* label;
    int duration;
    AgitationPlan plan;
    int kind;
};
} // namespace

bool write_sample_scenario(Db& db) {
    Transaction t(db);
    // From here to the commit, an early return lets the destructor of t roll back what was
    // inserted.
    if (!t.ok()) return false;
    bool inserted = db.execute("INSERT INTO developments (name, sort_order) VALUES (?, ?)",
                               {"Développement N&B (exemple)", 1});
    // Read at once, because the step inserts below would replace the connection's last id.
    std::int64_t id = inserted ? db.last_insert_id() : 0;
    if (id < 1) return false;
    // The last number is the kind: 2 marks the developer step, as KindDeveloper does. The four
    // durations add up to 1320 seconds.
    const SampleStep steps[] = {
        {"Révélateur", 390, kRegular, 2},
        {"Bain d'arrêt", 30, kContinuous, 0},
        {"Fixateur", 300, kRegular, 0},
        {"Lavage", 600, kNone, 0},
    };
    Stmt ins(db, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                 "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int pos = 1;
    for (const auto& s : steps) {
        // A statement that has run must be reset before it can be bound again.
        ins.reset();
        ins.bind_all({id, pos++, s.label, s.duration, stored_number(s.plan.Mode), s.plan.InitSec,
                      s.plan.EverySec, s.plan.DurSec, s.plan.MidSec, s.kind});
        if (!ins.run()) return false;
    }
    return t.commit();
}

void write_sample_sequences(Db& db) {
    // A single existing sequence is enough to write none, so the user's own are not mixed with
    // examples.
    if (db.query_int("SELECT COUNT(*) FROM sequences") != 0) return;
    struct SampleSequence {
        const char* name;
        int order;
        std::vector<SampleStep> steps;
    };
    const std::vector<SampleSequence> sequences = {
        {"Arrêt + Fixateur simple + Rinçage 10 min",
         1,
         {{"Bain d'arrêt", 30, kContinuous, 0},
          {"Fixateur", 300, kRegular, 0},
          {"Rinçage", 600, kNone, 0}}},
        {"Arrêt + Fixateur double (2 x 3 min) + Rinçage 10 min",
         2,
         {{"Bain d'arrêt", 30, kContinuous, 0},
          {"Fixateur 1", 180, kRegular, 0},
          {"Fixateur 2", 180, kRegular, 0},
          {"Rinçage", 600, kNone, 0}}},
        {"Arrêt + Fixateur simple + Rinçage en 3 bains (5/10/20 inversions)",
         3,
         {{"Bain d'arrêt", 30, kContinuous, 0},
          {"Fixateur", 300, kRegular, 0},
          {"Rinçage 1 (5 inversions)", 60, kNone, 0},
          {"Rinçage 2 (10 inversions)", 60, kNone, 0},
          {"Rinçage 3 (20 inversions)", 60, kNone, 0}}},
    };
    // There is no kind column here, so the kind in each SampleStep is not stored.
    Stmt ins(db, "INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, "
                 "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < sequences.size(); ++i) {
        const auto& seq = sequences[i];
        bool inserted = db.execute("INSERT INTO sequences (name, sort_order) VALUES (?, ?)",
                                   {seq.name, seq.order});
        std::int64_t id = inserted ? db.last_insert_id() : 0;
        if (id < 1) {
            if (i == sequences.size() - 1) return; // a failing last one ends the writing
            continue;
        }
        int pos = 1;
        for (const auto& s : seq.steps) {
            ins.reset();
            ins.bind_all({id, pos++, s.label, s.duration, stored_number(s.plan.Mode),
                          s.plan.InitSec, s.plan.EverySec, s.plan.DurSec, s.plan.MidSec});
            ins.run();
        }
    }
}

} // namespace tempiro
