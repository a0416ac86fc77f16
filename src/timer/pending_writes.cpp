/*
 * Holds the writes the database refused and brings them back to it later, so that a full disk or a
 * locked base loses neither a step end nor a memo change. A refused write goes into the timer's
 * PendingWrites, which is rewritten as a whole to a journal file beside the base. retry_pending
 * then offers everything to write_pending at intervals, in one transaction, and the journal goes
 * once that has committed. After a restart load_journal fills the same structure from the file,
 * and the journal's generation, recorded in the base, keeps a replay from counting twice.
 * Meanwhile overlay_pending applies the waiting changes to a scenario record in memory, and
 * pending_warning words the state for the user.
 */
#include "timer/pending_writes.h"

#include <algorithm>
#include <cstdlib>
#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include "base/file_descriptor.h"
#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/process_identity.h"
#include "seams/clock.h"
#include "seams/services.h"
#include "storage/db.h"
#include "timer/completion.h"
#include "timer/engine.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// Compared whole by parse_journal: a journal that opens with any other line is refused, so
// changing this text makes the journals already on disk unreadable.
constexpr const char* kJournalHeader = "Tempiro : écritures en attente 1";

// ---- The journal: one write a line, its fields between tabs.

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Tab and newline separate the fields and the lines, so neither may appear raw inside a
        // field. The backslash is doubled so that a label that really holds a backslash and a "t"
        // is not read back as a tab.
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The inverse of escaped(). A character after a backslash that is not t, n or r stands for itself,
// which is how a doubled backslash becomes one; a lone backslash at the very end is kept.
std::string unescaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Splits first and unescapes each field afterwards; the other way round, a tab inside a label
// would cut it in two. The result has one field more than the line has tabs, so it is never empty
// and f[0] can be read without a check.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        out.push_back(unescaped(line.substr(at, tab == std::string::npos ? tab : tab - at)));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// Numbers as the program writes them everywhere: never the locale's.
std::string number(double x) {
    char buf[G_ASCII_DTOSTR_BUF_SIZE];
    // The buffer size is the one GLib guarantees for this call, and the text reads back through
    // g_ascii_strtod as the same double.
    return g_ascii_dtostr(buf, sizeof buf, x);
}

// The whole text must be a number: "12x" and "" are refused, and out is then left as it was.
bool to_int64(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool to_int(const std::string& text, int& out) {
    std::int64_t v = 0;
    if (!to_int64(text, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// Unlike to_int64, this sets out even when trailing characters make it return false, so callers
// must go by the result.
bool to_double(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = g_ascii_strtod(text.c_str(), &end);
    return *end == '\0';
}

// Escapes each field itself: callers pass raw text, since a field escaped beforehand would come
// back with its backslashes still in it.
std::string join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + escaped(fields[i]);
    return line + "\n";
}

// These words are part of the journal's format. parse_memo finds the kind by comparing with this
// same function, so a new kind needs a name here and a place in parse_memo's list.
const char* memo_kind_name(MemoChange::Kind k) {
    switch (k) {
    case MemoChange::Kind::Films:
        return "films";
    case MemoChange::Kind::ResetStatistics:
        return "reset";
    case MemoChange::Kind::RenewDeveloper:
        return "renew";
    case MemoChange::Kind::Note:
        return "note";
    }
    return "";
}

// The position of a field is its meaning: parse_step_end reads by index, the tag being field 0 and
// finished_at field 1, up to 19 for pushed. A new field belongs at the end, with a new count
// accepted there, or the journals on disk would be misread.
std::string write_line(const PendingWrite& w) {
    if (const auto* e = std::get_if<StepEnd>(&w))
        return join({"step_end",
                     std::to_string(e->finished_at),
                     std::to_string(e->scenario_id),
                     e->scenario_name,
                     e->step_label,
                     e->chem_kind,
                     std::to_string(e->duration_sec),
                     number(e->temp_c),
                     e->developer,
                     e->film,
                     e->dilution,
                     e->corrected ? "1" : "0",
                     e->counts_film ? "1" : "0",
                     std::to_string(e->last_sec),
                     std::to_string(e->nominal_sec),
                     number(e->memo_temp),
                     std::to_string(e->bottle_id),
                     number(e->tank_films),
                     e->film_format,
                     e->pushed ? "1" : "0"});
    const auto& m = std::get<MemoChange>(w);
    return join({"memo", memo_kind_name(m.kind), std::to_string(m.scenario_id),
                 std::to_string(m.delta), m.note});
}

// The steps share the last field, with ";" between steps and "," between numbers. A finished step
// 0 of 60 s and a step 1 with 90 s left of 120 give "0,0,1,60;1,90,0,120".
std::string run_state_line(const SavedRun& r) {
    std::string rows;
    for (const SavedStep& s : r.steps)
        rows += (rows.empty() ? "" : ";") + std::to_string(s.position) + "," +
                std::to_string(s.remaining_sec) + "," + (s.finished ? "1" : "0") + "," +
                std::to_string(s.duration_sec);
    return join({"run_state", std::to_string(r.development_id), std::to_string(r.selected_index),
                 std::to_string(r.running_index), std::to_string(r.end_epoch),
                 std::to_string(r.saved_at), r.boot_id, std::to_string(r.end_boot_ms),
                 std::to_string(r.saved_boot_ms), rows});
}

// Fills e as it goes, so on false it may be half filled; parse_journal drops it then. The counts
// include the tag: 16 is fields 0 to 15, and the four on the bottle, tank, format and push make
// 20.
bool parse_step_end(const std::vector<std::string>& f, StepEnd& e) {
    // 16 fields before the bottles: such a step end used none.
    if (f.size() != 16 && f.size() != 20) return false;
    if (f.size() == 20) {
        e.film_format = f[18];
        e.pushed = f[19] == "1";
        if (!to_int64(f[16], e.bottle_id) || !to_double(f[17], e.tank_films)) return false;
    }
    e.scenario_name = f[3];
    e.step_label = f[4];
    e.chem_kind = f[5];
    e.developer = f[8];
    e.film = f[9];
    e.dilution = f[10];
    e.corrected = f[11] == "1";
    e.counts_film = f[12] == "1";
    return to_int64(f[1], e.finished_at) && to_int64(f[2], e.scenario_id) &&
           to_int(f[6], e.duration_sec) && to_double(f[7], e.temp_c) && to_int(f[13], e.last_sec) &&
           to_int(f[14], e.nominal_sec) && to_double(f[15], e.memo_temp);
}

// An unknown kind name is a failure and not a skipped line, which makes parse_journal refuse the
// whole file.
bool parse_memo(const std::vector<std::string>& f, MemoChange& m) {
    if (f.size() != 5) return false;
    const MemoChange::Kind kinds[] = {MemoChange::Kind::Films, MemoChange::Kind::ResetStatistics,
                                      MemoChange::Kind::RenewDeveloper, MemoChange::Kind::Note};
    const auto k = std::find_if(std::begin(kinds), std::end(kinds),
                                [&](MemoChange::Kind x) { return f[1] == memo_kind_name(x); });
    if (k == std::end(kinds)) return false;
    m.kind = *k;
    m.note = f[4];
    return to_int64(f[2], m.scenario_id) && to_int(f[3], m.delta);
}

bool parse_run_state(const std::vector<std::string>& f, SavedRun& r) {
    if (f.size() != 10) return false;
    r.boot_id = f[6];
    if (!to_int64(f[1], r.development_id) || !to_int(f[2], r.selected_index) ||
        !to_int(f[3], r.running_index) || !to_int64(f[4], r.end_epoch) ||
        !to_int64(f[5], r.saved_at) || !to_int64(f[7], r.end_boot_ms) ||
        !to_int64(f[8], r.saved_boot_ms))
        return false;
    // An empty field is a run without steps: the loop does not turn and the state is still
    // accepted.
    size_t at = 0;
    const std::string& rows = f[9];
    while (at < rows.size()) {
        // The last step has no ";" after it, so the end of the text closes it.
        size_t end = rows.find(';', at);
        if (end == std::string::npos) end = rows.size();
        const std::string row = rows.substr(at, end - at);
        int v[4] = {};
        size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            size_t comma = row.find(',', from);
            if (comma == std::string::npos) comma = row.size();
            if (!to_int(row.substr(from, comma - from), v[i])) return false;
            from = comma + 1;
        }
        r.steps.push_back({v[0], v[1], v[2] != 0, v[3]});
        at = end + 1;
    }
    return true;
}

// What the user is told the base refused for.
std::string reason_of(Db& db) {
    // Asked before the error code, because a base that was moved or deleted explains whatever
    // error followed.
    if (db.file_moved()) return "la base a disparu";
    // The low byte is SQLite's primary code; the bits above only refine it.
    // SQLITE_READONLY_DBMOVED is 1032, which masks to 8, SQLITE_READONLY, hence the second look at
    // the full code in that case.
    switch (db.last_error_code() & 0xff) {
    case SQLITE_FULL:
        return "disque plein";
    case SQLITE_READONLY:
        return (db.last_error_code() == SQLITE_READONLY_DBMOVED) ? "la base a disparu"
                                                                 : "base en lecture seule";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return "dossier de la base inaccessible";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "base occupée par un autre programme";
    default:
        return "la base refuse l'écriture";
    }
}

// Makes the file match p: rewritten whole when something waits, removed when nothing does. Call it
// after every change to p that must outlive the process.
void write_journal(Db& db, PendingWrites& p) {
    // A base without a path has no place beside it for a journal.
    if (db.path().empty()) return;
    const std::string path = journal_path(db.path());
    if (p.empty()) {
        p.journal_written = false;
        // The folder is synced so that the removal itself reaches the disk; otherwise a power cut
        // could bring the old journal back.
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && g_remove(path.c_str()) == 0)
            sync_folder_of(path);
        return;
    }
    // Drawn once and kept through the later rewrites, so that the file has one identity until its
    // writes are committed.
    if (p.generation.empty()) {
        const GStrOwned uuid{g_uuid_string_random()};
        p.generation = uuid.get();
    }
    // When this fails the writes live in memory only, and pending_warning tells the user that
    // quitting loses them.
    p.journal_written = replace_file_durably(path, journal_text(p));
    if (!p.journal_written)
        g_warning("pending writes: the journal %s could not be written either", path.c_str());
}

// To be called while the base's last error is still that of the refused write. base_gone is only
// ever raised here, not lowered.
void note_refusal(Db& db, PendingWrites& p) {
    p.reason = reason_of(db);
    p.database = db.path();
    if (db.file_moved()) p.base_gone = true;
}

// Each memo change, as one statement.
bool apply_memo_change(Db& db, const MemoChange& m) {
    switch (m.kind) {
    case MemoChange::Kind::Films:
        // A film counted by mistake, or developed without the timer; the
        // bottle's count has its own history.
        return db.execute(
            "UPDATE developments SET memo_films = MAX(0, memo_films + ?) WHERE id = ?",
            {m.delta, m.scenario_id});
    case MemoChange::Kind::ResetStatistics:
        // The original time and the developer's film count are not part of this reset;
        // overlay_pending leaves them alone too.
        return db.execute("UPDATE developments SET memo_last_sec = 0, memo_last_temp = 0, "
                          "memo_last_date = 0, memo_films = 0 WHERE id = ?",
                          {m.scenario_id});
    case MemoChange::Kind::RenewDeveloper:
        return db.execute("UPDATE developments SET memo_stock_films = 0 WHERE id = ?",
                          {m.scenario_id});
    case MemoChange::Kind::Note:
        return db.execute("UPDATE developments SET memo_note = ? WHERE id = ?",
                          {m.note, m.scenario_id});
    }
    // Reached only by a value outside the enumeration; false makes write_pending roll everything
    // back.
    return false;
}

std::string in_quotes(const std::string& label) {
    return "« " + label + " »";
}

} // namespace

// The direct write and the replay go through the same statements, so a change has the same effect
// whether the base took it at once or later.
bool write_memo_change(Db& db, const MemoChange& change) {
    return apply_memo_change(db, change);
}

std::string journal_path(const std::string& database) {
    return database + ".pending";
}

// Appends, because the order counts: a reset made after a step end must be replayed after it.
void keep_pending(Db& db, PendingWrites& p, PendingWrite write) {
    note_refusal(db, p);
    p.writes.push_back(std::move(write));
    write_journal(db, p);
}

// Replaces the snapshot already waiting: only the latest state of the run matters, whereas each
// write in the list counts.
void keep_pending_run_state(Db& db, PendingWrites& p, SavedRun snapshot) {
    note_refusal(db, p);
    p.run_state = std::move(snapshot);
    write_journal(db, p);
}

// A state that has since reached the base makes the kept one out of date. Dropping it from the
// journal too keeps a restart from restoring it over the newer one.
void run_state_written(Db& db, PendingWrites& p) {
    if (!p.run_state) return;
    p.run_state.reset();
    write_journal(db, p);
}

std::string journal_text(const PendingWrites& p) {
    std::string text = std::string(kJournalHeader) + "\n";
    text += join({"generation", p.generation});
    for (const PendingWrite& w : p.writes)
        text += write_line(w);
    if (p.run_state) text += run_state_line(*p.run_state);
    return text;
}

// All or nothing: the lines are gathered in a local copy, and p is replaced only when every one
// was understood. One damaged line refuses the file, so that a part of it is not replayed as if it
// were the whole.
bool parse_journal(const std::string& text, PendingWrites& p) {
    PendingWrites out;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (first) {
            if (line != kJournalHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        const auto f = fields_of(line);
        // A generation line with another number of fields matches no branch and ends in the
        // refusal below.
        if (f[0] == "generation" && f.size() == 2) {
            out.generation = f[1];
        } else if (f[0] == "step_end") {
            StepEnd e;
            if (!parse_step_end(f, e)) return false;
            out.writes.emplace_back(std::move(e));
        } else if (f[0] == "memo") {
            MemoChange m;
            if (!parse_memo(f, m)) return false;
            out.writes.emplace_back(std::move(m));
        } else if (f[0] == "run_state") {
            SavedRun r;
            if (!parse_run_state(f, r)) return false;
            out.run_state = std::move(r);
        } else {
            return false;
        }
    }
    // Refuses an empty text, and a journal without a generation, since a replay of it could not be
    // recognised as already done.
    if (first || out.generation.empty()) return false;
    // The text came from a file, and write_pending looks up the generation only when this is set.
    out.journal_written = true;
    p = std::move(out);
    return true;
}

// False both when there is no journal and when it cannot be read; in the second case p is
// untouched and the file stays in place.
bool load_journal(const std::string& database, PendingWrites& p) {
    const std::string path = journal_path(database);
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    if (!parse_journal(read_small_file(path), p)) {
        g_warning("pending writes: %s cannot be read; it is left as it is", path.c_str());
        return false;
    }
    p.reason = "écritures d'une session précédente";
    return true;
}

// Everything waiting goes in one transaction, or nothing does. On false, p keeps its writes for
// the next attempt; true also covers having had nothing to write.
bool write_pending(const Services& sv, TimerState& t) {
    PendingWrites& p = t.pending;
    if (p.empty()) return true;
    Db& db = sv.db;
    // A base that vanished under the run takes nothing more; SQLite would
    // refuse it anyway.
    if (db.file_moved()) {
        p.base_gone = true;
        p.reason = "la base a disparu";
        return false;
    }
    // Opened before the generation is looked up, so that its insertion and the writes it vouches
    // for are committed together. A name committed alone would make the next replay skip writes
    // that never arrived.
    Transaction tx(db);
    bool ok = tx.ok();
    // A journal already written after a crash, in part or whole, is not
    // written twice.
    bool already = false;
    // Without a journal on disk nothing can be replayed after a crash, so no name is recorded.
    if (ok && p.journal_written && !p.generation.empty()) {
        already = db.query_int("SELECT COUNT(*) FROM replayed_journals WHERE generation = ?",
                               {p.generation}) > 0;
        ok = already || db.execute("INSERT INTO replayed_journals (generation, replayed_at) "
                                   "VALUES (?, ?)",
                                   {p.generation, sv.clock.wall()});
    }
    if (ok && !already) {
        // In the order they were made, stopping at the first refusal; the rollback below undoes
        // those already applied.
        for (const PendingWrite& w : p.writes) {
            ok = std::holds_alternative<StepEnd>(w)
                     ? record_completion(db, std::get<StepEnd>(w))
                     : apply_memo_change(db, std::get<MemoChange>(w));
            if (!ok) break;
        }
    }
    if (ok && p.run_state) {
        // While the run is being saved, its present state is written instead of the snapshot,
        // which dates from the refusal. The snapshot serves only when saving is off, and not if
        // this generation is already in the base.
        if (t.flags.persistence_enabled) ok = save_run_state(sv, t);
        // A state kept for a scenario the base does not have (a backup put
        // back in place of a vanished base) can be resumed by nobody.
        else if (!already && (p.run_state->steps.empty() ||
                              db.query_int("SELECT COUNT(*) FROM developments WHERE id = ?",
                                           {p.run_state->development_id}) > 0))
            ok = write_run_state(sv, t, *p.run_state);
    }
    ok = ok && tx.commit();
    if (!ok) {
        tx.rollback();
        note_refusal(db, p);
        return false;
    }
    // Read before the reset on the next line clears it, as write_journal needs to run only if
    // there is a file to remove.
    const bool had_journal = p.journal_written;
    // Also drops the generation, so that the next refusal starts a journal under a new name and is
    // not taken for this one.
    p = PendingWrites{};
    // Removed after the commit: a run killed in between leaves a journal
    // whose name the base now holds (the next start forgets the names once
    // no journal is left).
    if (had_journal) write_journal(db, p);
    if (t.scenario_id != 0) reload_scenario_record(sv, t);
    g_message("pending writes: all written");
    return true;
}

// Can be called on every pass: next_try_tick spaces the real work out.
void retry_pending(const Services& sv, TimerState& t) {
    PendingWrites& p = t.pending;
    const std::int64_t now = sv.clock.tick_ms();
    if (now < p.next_try_tick) return;
    // Set before the attempt, so that a failure waits its turn as well. With nothing waiting it
    // still comes round every second, to notice a base that has vanished before a write fails on
    // it.
    p.next_try_tick = now + (p.empty() ? 1000 : kPendingRetryMs);
    // The test on base_gone keeps the warning to one per disappearance.
    if (!p.base_gone && sv.db.is_open() && sv.db.file_moved()) {
        p.base_gone = true;
        p.reason = "la base a disparu";
        p.database = sv.db.path();
        g_warning("the database %s was removed or replaced while in use", sv.db.path().c_str());
    }
    if (!p.empty()) write_pending(sv, t);
    if (t.scenario_id != 0 && !p.empty()) reload_scenario_record(sv, t);
}

// Changes the record in memory only. It expects values as read from the base, without the waiting
// writes: applied twice to the same record, it would count the films twice.
void overlay_pending(const PendingWrites& p, ScenarioRecord& rec) {
    for (const PendingWrite& w : p.writes) {
        if (const auto* e = std::get_if<StepEnd>(&w)) {
            // A step end that counts no film leaves the memo as it is.
            if (e->scenario_id != rec.id || !e->counts_film) continue;
            rec.memo_last_sec = e->last_sec;
            rec.memo_last_temp = e->memo_temp;
            rec.memo_last_date = e->finished_at;
            ++rec.memo_films;
            ++rec.memo_stock_films;
            // Only the first time is kept as the original: with 0 in the record a nominal 600 s is
            // taken, and a later step end of 660 s does not replace it.
            if (rec.memo_orig_sec == 0) rec.memo_orig_sec = e->nominal_sec;
            continue;
        }
        const auto& m = std::get<MemoChange>(w);
        if (m.scenario_id != rec.id) continue;
        switch (m.kind) {
        case MemoChange::Kind::Films:
            // Stops at zero, as the statement on memo_films does: 1 film and a delta of -2 give 0,
            // not -1.
            rec.memo_films = std::max<std::int64_t>(0, rec.memo_films + m.delta);
            rec.memo_stock_films = std::max<std::int64_t>(0, rec.memo_stock_films + m.delta);
            break;
        case MemoChange::Kind::ResetStatistics:
            rec.memo_last_sec = rec.memo_films = 0;
            rec.memo_last_temp = 0;
            rec.memo_last_date = 0;
            break;
        case MemoChange::Kind::RenewDeveloper:
            rec.memo_stock_films = 0;
            break;
        case MemoChange::Kind::Note:
            rec.memo_note = m.note;
            break;
        }
    }
}

// Empty when nothing waits, which pending_warning relies on. Step ends are named or counted, while
// memo changes are mentioned once however many there are.
std::string pending_summary(const PendingWrites& p) {
    std::vector<std::string> parts;
    std::vector<std::string> ends;
    bool memo = false;
    for (const PendingWrite& w : p.writes) {
        if (const auto* e = std::get_if<StepEnd>(&w))
            ends.push_back(e->step_label);
        else
            memo = true;
    }
    if (ends.size() == 1)
        parts.push_back("la fin de " + in_quotes(ends[0]));
    else if (ends.size() > 1)
        parts.push_back(std::to_string(ends.size()) +
                        " fins d'étape (dernière : " + in_quotes(ends.back()) + ")");
    if (memo) parts.push_back("des changements du mémo");
    if (p.run_state) parts.push_back("l'état du décompte");
    std::string out;
    // Commas between the parts and " et " before the last: three parts read "A, B et C", two read
    // "A et B".
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " et " : ", ") + parts[i];
    return out;
}

std::string pending_warning(const PendingWrites& p) {
    const std::string what = pending_summary(p);
    // Shown even with nothing waiting, because from here on no write will succeed. Only the file's
    // name is given; for a path without "/", rfind returns npos, which plus one is 0, and the
    // whole text is kept.
    if (p.base_gone) {
        std::string text = "La base a disparu (" + p.database.substr(p.database.rfind('/') + 1) +
                           ") : plus rien n'y est enregistré";
        if (!what.empty())
            text += p.journal_written ? " ; " + what + " gardés à part pour le prochain lancement"
                                      : " ; " + what + " en attente, perdus si vous quittez";
        return text;
    }
    // An empty text means that there is nothing to warn about.
    if (what.empty()) return {};
    return "Pas encore enregistré (" + p.reason + ") : " + what + ". Nouvel essai toutes les 5 s.";
}

} // namespace tempiro
