/*
 * Reads scenarios and their steps into plain records, through statements that live only as long as
 * each call. A scenario is one wide row, joined to its development time, developer and film, while
 * its steps are read separately from its own table and that of its linked sequence. The query text
 * and the row reader form a pair matched by position, which other callers can use with clauses of
 * their own.
 */
#include "storage/scenario_reads.h"

#include "storage/db.h"

namespace tempiro {

// The left joins keep a scenario that has no development time; COALESCE then gives 0 or empty
// text. The total adds both step tables: 390 seconds of own steps and a linked sequence of 930
// give 1320. The trailing space lets callers append a clause directly.
const char* const kScenarioSelect =
    "SELECT d.id, d.name, d.active, d.proc_kind, COALESCE(d.dev_time_id, 0), "
    "COALESCE(d.sequence_id, 0), d.target_temp, d.temp_tol, d.notes, d.memo_orig_sec, "
    "d.memo_last_sec, d.memo_last_temp, d.memo_last_date, d.memo_films, d.memo_note, "
    "COALESCE(dv.name, ''), COALESCE(f.name, ''), COALESCE(t.temperature_c, 0), "
    "COALESCE(t.dilution, ''), COALESCE(t.iso, ''), "
    "(SELECT COALESCE(SUM(s.duration_sec), 0) FROM steps s WHERE s.development_id = d.id) + "
    "(SELECT COALESCE(SUM(q.duration_sec), 0) FROM sequence_steps q "
    "WHERE q.sequence_id = d.sequence_id), d.memo_stock_films, d.tank_films, d.film_format "
    "FROM developments d LEFT JOIN dev_times t ON t.id = d.dev_time_id "
    "LEFT JOIN developers dv ON dv.id = t.developer_id LEFT JOIN films f ON f.id = t.film_id ";

void read_scenario_row(Stmt& s, ScenarioRecord& r) {
    // The fields must match the select list in number and order: a wrong count fails the
    // statement, but two swapped fields of compatible types would go unnoticed.
    s.read_into(r.id, r.name, r.active, read_as(r.proc_kind, proc_kind_from), r.dev_time_id,
                r.sequence_id, r.target_temp, r.temp_tol, r.notes, r.memo_orig_sec, r.memo_last_sec,
                r.memo_last_temp, r.memo_last_date, r.memo_films, r.memo_note, r.developer, r.film,
                r.temperature_c, r.dilution, r.iso, r.total_sec, r.memo_stock_films, r.tank_films,
                r.film_format);
}

bool read_scenario(Db& db, std::int64_t id, ScenarioRecord& rec) {
    rec = ScenarioRecord{};
    Stmt s(db, std::string(kScenarioSelect) + "WHERE d.id = ?", {id});
    if (!s.step()) return false;
    read_scenario_row(s, rec);
    return true;
}

ScenarioList read_scenario_list(Db& db) {
    ScenarioList out;
    Stmt s(db, "SELECT id, name FROM developments WHERE active <> 0 ORDER BY sort_order, name");
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

// Takes five consecutive columns, the mode first; with first = 2 it reads columns 2 to 6.
static AgitationPlan plan_from(const Stmt& s, int first) {
    return AgitationPlan::make(agitation_mode_from(s.int64(first)), s.integer(first + 1),
                               s.integer(first + 2), s.integer(first + 3), s.integer(first + 4));
}

std::vector<StepDef> read_sequence_steps(Db& db, std::int64_t sequence_id) {
    std::vector<StepDef> out;
    Stmt s(db,
           "SELECT label, duration_sec, agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, "
           "agit_mid_sec FROM sequence_steps WHERE sequence_id = ? ORDER BY position, id",
           {sequence_id});
    while (s.step())
        out.push_back(StepDef{s.text(0), s.integer(1), KindOther, plan_from(s, 2)});
    return out;
}

std::vector<StepDef> read_scenario_steps(Db& db, std::int64_t scenario_id) {
    // Gives 0 both for an unknown scenario and for one without a sequence, so no tail is added.
    std::int64_t seq = db.query_int(
        "SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = ?", {scenario_id});
    std::vector<StepDef> out;
    Stmt s(db,
           "SELECT label, duration_sec, agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, "
           "agit_mid_sec, kind FROM steps WHERE development_id = ? ORDER BY position, id",
           {scenario_id});
    while (s.step()) {
        // Column 1 is the duration.
        if (s.integer(1) < 1) continue;
        out.push_back(StepDef{s.text(0), s.integer(1), s.integer(7), plan_from(s, 2)});
    }
    if (seq > 0) {
        auto tail = read_sequence_steps(db, seq);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

} // namespace tempiro
