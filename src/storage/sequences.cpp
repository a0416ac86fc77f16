/*
 * Reads, creates, rewrites and deletes the rows of sequences and sequence_steps. The writers each
 * open a Transaction and return at the first write that fails, so the commit is reached only when
 * every write before it went through. Steps pass through bind_step_columns on their way into both
 * sequence_steps and steps, which keeps the agitation columns of the two tables alike. Lists come
 * from one helper as (id, name) pairs, and sequence_choice builds on them. Deleting first hands
 * the steps over to the scenarios that use them.
 */
#include "storage/sequences.h"

#include "storage/db.h"
#include "storage/scenario_reads.h"

namespace tempiro {

namespace {

// Placeholders 0 and 1 are the sequence and the position; bind_step_columns fills 2 to 8, so these
// columns must stay in its order.
constexpr const char* kInsertSequenceStep =
    "INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, agit_mode, "
    "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Positions 1, 2, 3 ... in list order. Every insert is checked: a step the
// table refuses must fail the whole transaction, not leave a sequence that
// silently lost it.
bool insert_sequence_steps(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps) {
    Stmt ins(db, kInsertSequenceStep);
    int position = 1;
    for (const auto& s : steps) {
        ins.reset();
        ins.bind(0, sequence_id);
        ins.bind(1, position++);
        bind_step_columns(ins, 2, s);
        if (!ins.run()) return false;
    }
    return true;
}

// (id, name) of every row the query gives, in its order.
ScenarioList id_name_rows(Db& db, std::string_view sql, const Params& params = {}) {
    ScenarioList out;
    Stmt s(db, sql, params);
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

} // namespace

std::string sequence_name(Db& db, std::int64_t id) {
    Stmt s(db, "SELECT name FROM sequences WHERE id = ?", {id});
    return s.step() ? s.text(0) : std::string();
}

bool sequence_exists(Db& db, std::int64_t id) {
    return db.query_int("SELECT COUNT(*) FROM sequences WHERE id = ?", {id}) > 0;
}

bool delete_sequence_rows(Db& db, std::int64_t sequence_id, const ScenarioList& users,
                          bool set_aside) {
    Transaction t(db);
    if (!t.ok()) return false;
    // Read once, while the rows still exist, for the scenarios that link this sequence.
    const std::vector<StepDef> own_steps = read_sequence_steps(db, sequence_id);
    // COALESCE turns a NULL link into 0, which tells a scenario without a sequence from one that
    // is gone: the latter gives no row and stops the deletion.
    Stmt link(db, "SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = ?");
    Stmt last(db, "SELECT COALESCE(MAX(position), 0) FROM steps WHERE development_id = ?");
    Stmt copy(db, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                  "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt unlink(db, "UPDATE developments SET sequence_id = NULL WHERE id = ?");
    Stmt aside(db, "UPDATE developments SET active = ? WHERE id = ?");

    for (const auto& [scenario_id, name] : users) {
        link.reset();
        link.bind(0, scenario_id);
        if (!link.step()) return false;
        const std::int64_t linked = link.int64(0);
        // The link is read again for each user rather than assumed: one now linked to another
        // sequence gets that sequence's steps, and one without a link gets no copies and is at
        // most set aside.
        if (linked > 0) {
            last.reset();
            last.bind(0, scenario_id);
            if (!last.step()) return false;
            // Copies go after the scenario's own steps: with a last position of 3, two copied
            // steps take 4 and 5; with no steps yet they take 1 and 2.
            std::int64_t position = last.int64(0);
            const std::vector<StepDef> steps =
                linked == sequence_id ? own_steps : read_sequence_steps(db, linked);
            for (const auto& s : steps) {
                copy.reset();
                copy.bind(0, scenario_id);
                copy.bind(1, ++position);
                bind_step_columns(copy, 2, s);
                // Rows of sequence_steps are written without a kind, so the copies are given one
                // here, the same that post_development_steps keeps.
                copy.bind(9, static_cast<int>(KindOther));
                if (!copy.run()) return false;
            }
            unlink.reset();
            unlink.bind(0, scenario_id);
            if (!unlink.run()) return false;
        }
        if (set_aside) {
            aside.reset();
            aside.bind_all({0, scenario_id});
            if (!aside.run()) return false;
        }
    }
    // Every statement is checked, not only the last: committing after a
    // failed copy would delete steps that a user no longer has anywhere.
    if (!db.execute("DELETE FROM sequence_steps WHERE sequence_id = ?", {sequence_id}))
        return false;
    if (!db.execute("DELETE FROM sequences WHERE id = ?", {sequence_id})) return false;
    return t.commit();
}

// Fills seven placeholders in a row: with first at 2, the caller's next free index is 9.
void bind_step_columns(Stmt& stmt, int first, const StepDef& step) {
    // Built again so that a plan that is not scheduled is stored with zeros.
    const AgitationPlan& a = step.Agit;
    const AgitationPlan p = AgitationPlan::make(a.Mode, a.InitSec, a.EverySec, a.DurSec, a.MidSec);
    stmt.bind(first, step.Label);
    stmt.bind(first + 1, step.DurationSec);
    stmt.bind(first + 2, stored_number(p.Mode));
    stmt.bind(first + 3, p.InitSec);
    stmt.bind(first + 4, p.EverySec);
    stmt.bind(first + 5, p.DurSec);
    stmt.bind(first + 6, p.MidSec);
}

ScenarioList list_sequences(Db& db) {
    return id_name_rows(db, "SELECT id, name FROM sequences ORDER BY sort_order, name");
}

ScenarioList list_sequences_after_developer(Db& db) {
    return id_name_rows(
        db, "SELECT id, name FROM sequences WHERE proc_kind <> 1 ORDER BY sort_order, name");
}

SequenceChoice sequence_choice(Db& db, std::int64_t sequence_id) {
    SequenceChoice c;
    c.items.emplace_back(0, kNoSequenceItem);
    for (auto& item : list_sequences(db))
        c.items.push_back(std::move(item));
    if (sequence_id == 0) return c;
    // Starts at 1 to pass over the no-sequence item. With items of ids 0, 7 and 4, asking for 4
    // selects index 2, and asking for -1 finds nothing and falls to index 1 below.
    for (size_t i = 1; i < c.items.size(); ++i) {
        if (c.items[i].first == sequence_id) {
            c.selected = static_cast<int>(i);
            return c;
        }
    }
    c.selected = c.items.size() > 1 ? 1 : 0;
    return c;
}

ScenarioList sequence_users(Db& db, std::int64_t sequence_id) {
    return id_name_rows(db, "SELECT id, name FROM developments WHERE sequence_id = ? ORDER BY name",
                        {sequence_id});
}

std::int64_t create_sequence(Db& db, std::string_view name, const std::vector<StepDef>& steps,
                             bool user_modified) {
    Transaction t(db);
    if (!t.ok()) return 0;
    std::int64_t order = db.query_int("SELECT COALESCE(MAX(sort_order), 0) + 1 FROM sequences");
    if (!db.execute("INSERT INTO sequences (name, sort_order) VALUES (?, ?)", {name, order}))
        return 0;
    // Taken before the steps go in, as their inserts would move SQLite's last row id on.
    const std::int64_t id = db.last_insert_id();
    if (id < 1) return 0;
    if (!db.execute("UPDATE sequences SET user_modified = ? WHERE id = ?",
                    {user_modified ? 1 : 0, id}))
        return 0;
    if (!insert_sequence_steps(db, id, steps)) return 0;
    return t.commit() ? id : 0;
}

bool rewrite_sequence(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps,
                      bool user_modified) {
    Transaction t(db);
    if (!t.ok()) return false;
    // SQLite counts a matched row as changed even when the flag keeps its value, so 0 here means
    // that no row has this id.
    std::int64_t changed = 0;
    // A sequence that is gone cannot be rewritten.
    if (!db.execute_checked("UPDATE sequences SET user_modified = ? WHERE id = ?",
                            {user_modified ? 1 : 0, sequence_id}, &changed) ||
        changed == 0)
        return false;
    // The old steps go before the new ones come in, since the new positions start again at 1.
    if (!db.execute("DELETE FROM sequence_steps WHERE sequence_id = ?", {sequence_id}))
        return false;
    if (!insert_sequence_steps(db, sequence_id, steps)) return false;
    return t.commit();
}

std::vector<StepDef> post_development_steps(const std::vector<StepDef>& steps) {
    std::vector<StepDef> out;
    for (const auto& s : steps)
        if (s.Kind == KindOther) out.push_back(s);
    return out;
}

bool same_steps(const std::vector<StepDef>& a, const std::vector<StepDef>& b) {
    if (a.size() != b.size()) return false;
    // Kind is not compared: two steps that differ only by it count as the same.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Label != b[i].Label || a[i].DurationSec != b[i].DurationSec ||
            !(a[i].Agit == b[i].Agit))
            return false;
    }
    return true;
}

} // namespace tempiro
