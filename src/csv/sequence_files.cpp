/*
 * Turns the lines of a sequence file into stored sequences, and stored sequences back into such a
 * file. On import, accepted lines are first collected in memory and grouped by lower-cased name,
 * then each group is sorted and compared with the stored steps, and the sequence is created,
 * rewritten, kept or left alone. The database is not written until the whole text has been read.
 * Import and export read stored steps through step_from_row, so the column order of both queries
 * must agree with it.
 */
#include "csv/sequence_files.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/dialect.h"
#include "csv/times_rows.h"
#include "csv/typed_columns.h"
#include "storage/db.h"
#include "storage/sequences.h"

namespace tempiro {

namespace {

// Whole seconds of an agitation column: negative counts mean nothing, and a
// number beyond what a plan holds is kept at its largest.
int agitation_seconds(std::string_view field) {
    // Read as 64 bits and clamped before narrowing: -5 gives 0, and 3000000000 gives INT_MAX
    // instead of wrapping to a negative int.
    const std::int64_t v = read_csv_integer(field);
    if (v <= 0) return 0;
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// The columns of the file, in the order of kSequenceColumns.
enum SequenceColumn {
    // These values index both kSequenceColumns and the positions found in the header, so a new
    // column needs its entry at the same place in both lists.
    Sequence,
    Order,
    Label,
    Duration,
    Agitation,
    Initial,
    Every,
    For,
    Mid,
    Process,
    kSequenceColumnCount
};
// Each column's header names, compared folded.
constexpr TypedColumn kSequenceColumns[] = {
    {"suite", true},
    {"ordre|order|n"},
    {"etape|libelle|step|label", true},
    {"duree|temps|duration", true},
    {"agitation"},
    {"debut|initial|init"},
    {"toutes|chaque|every"},
    {"pendant|duree_agitation|for"},
    {"milieu|mi-parcours|mid"},
    {"procede|process"},
};
// Compares the counts only: two rows of the table swapped by mistake would still compile.
static_assert(std::size(kSequenceColumns) == kSequenceColumnCount);

// One accepted line. The key serves for grouping only; the name as spelled in the file is held
// apart, in names.
struct Row {
    std::string key; // the sequence name lower-cased
    std::int64_t order = 0;
    StepDef step;
};

// The columns stand in the order step_from_row reads them. The id settles steps that share a
// position, so two reads give the same list.
constexpr const char* kStepsSelect =
    "SELECT label, duration_sec, agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, "
    "agit_mid_sec FROM sequence_steps WHERE sequence_id = ? ORDER BY position, id";

// first is the index of the label column: 0 for kStepsSelect, 2 for the export query, which puts
// the sequence's id and name in front.
StepDef step_from_row(const Stmt& s, int first) {
    StepDef step;
    step.Label = s.text(first);
    step.DurationSec = s.integer(first + 1);
    step.Kind = KindOther;
    step.Agit =
        AgitationPlan::make(agitation_mode_from(s.int64(first + 2)), s.integer(first + 3),
                            s.integer(first + 4), s.integer(first + 5), s.integer(first + 6));
    return step;
}

// The statement is the caller's and is used again for each sequence; SQLite needs the reset before
// a new value can be bound.
std::vector<StepDef> stored_steps(Stmt& select, std::int64_t sequence_id) {
    std::vector<StepDef> out;
    select.reset();
    select.bind(0, sequence_id);
    while (select.step())
        out.push_back(step_from_row(select, 0));
    return out;
}

// "1" (any whole number but 0), "oui", "yes" or "x" mark a process.
bool read_process_mark(std::string_view field) {
    const std::string word = fold_header(field);
    return read_csv_integer(field) != 0 || word == "oui" || word == "yes" || word == "x";
}

// A sequence without a row reads as Development.
ProcKind stored_proc_kind(Db& db, std::int64_t id) {
    Stmt s(db, "SELECT proc_kind FROM sequences WHERE id = ?", {id});
    return s.step() ? proc_kind_from(s.int64(0)) : ProcKind::Development;
}

void set_proc_kind(Db& db, std::int64_t id, bool process) {
    const ProcKind kind = process ? ProcKind::Process : ProcKind::Development;
    db.execute("UPDATE sequences SET proc_kind = ? WHERE id = ?", {stored_number(kind), id});
}

// A zero leaves the field empty: 30 gives "30", 0 gives "".
std::string seconds_field(int seconds) {
    return seconds > 0 ? std::to_string(seconds) : std::string();
}

} // namespace

AgitationPlan read_agitation_words(std::string_view kind, std::string_view initial,
                                   std::string_view every, std::string_view for_sec,
                                   std::string_view mid) {
    // Any word not listed, "Aucune" and the empty field included, ends at the plain
    // AgitationPlan{} below.
    const std::string word = fold_header(kind);
    if (word == "continue" || word == "continu" || word == "continuous")
        return AgitationPlan::make(AgitationMode::Continuous, 0, 0, 0, 0);
    if (word == "programmee" || word == "programme" || word == "planifiee" || word == "scheduled") {
        const int i = agitation_seconds(initial);
        const int e = agitation_seconds(every);
        const int d = agitation_seconds(for_sec);
        const int m = agitation_seconds(mid);
        // A repeat needs both its interval and its length. Every 60 with for 0, and neither
        // initial nor mid, is no agitation; every 60 with for 10 is a scheduled plan.
        if (i <= 0 && m <= 0 && (e <= 0 || d <= 0)) return AgitationPlan{};
        return AgitationPlan::make(AgitationMode::Scheduled, i, e, d, m);
    }
    return AgitationPlan{};
}

// "Continue" and "Programmée", once folded, are among the words read_agitation_words accepts;
// change them together or an exported file loses its plans when read back.
const char* agitation_word(const AgitationPlan& plan) {
    if (plan.Mode == AgitationMode::Continuous) return "Continue";
    if (plan.Mode == AgitationMode::Scheduled) return "Programmée";
    return "Aucune";
}

bool same_sequence_steps(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps) {
    Stmt select(db, kStepsSelect);
    return same_steps(stored_steps(select, sequence_id), steps);
}

void import_sequences_text(Db& db, std::string_view text, bool keep, ImportTally& tally) {
    // Line ends are normalised here, so callers pass the decoded text as it is.
    CsvReader reader = make_csv_reader(normalise_line_ends(text));
    const std::optional<std::vector<int>> columns = read_typed_header(
        reader, kSequenceColumns, "Suites : colonnes Suite, Étape et Durée obligatoires.", tally);
    if (!columns) return;
    const std::vector<int>& at = *columns;

    CsvRecord record;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::string>> names; // (key, name as first met)
    std::unordered_map<std::string, std::size_t> name_index;
    std::vector<bool> marked; // by name index: a line marks it as a process
    // Counts records as the reader returns them, blank ones included, so a message for the first
    // record after the header says "ligne 2".
    std::int64_t line = 1;    // the header
    std::int64_t counter = 0;
    while (read_csv_record(reader, record)) {
        ++line;
        if (is_blank_record(record)) continue;
        const std::string name(without_formula_guard(trim(field_at(record, at[Sequence]))));
        const std::int64_t duration = parse_duration(field_at(record, at[Duration]), 60);
        std::string label(without_formula_guard(trim(field_at(record, at[Label]))));
        // A NUL would cut the name on screen (and SQLite's case-blind
        // comparison stops at it, so two such names would find each other),
        // a control character hide in it.
        const std::string damaged = record_refusal(name + label);
        if (!damaged.empty()) {
            add_refused_line(
                tally, "Suites : ligne " + std::to_string(line) + " ignorée (" + damaged + ").",
                record_text(record, reader.Sep));
            continue;
        }
        // The duration is checked while still 64 bits wide; it is cast to int only once it has
        // passed.
        if (name.empty() || label.empty() || !plausible_step_duration(duration)) {
            add_refused_line(tally,
                             "Suites : ligne " + std::to_string(line) +
                                 " ignorée (nom, étape ou durée illisible).",
                             record_text(record, reader.Sep));
            continue;
        }
        Row row;
        row.key = unicode_lower(name);
        // The counter runs over the accepted lines of the whole file, not per sequence. Lines of
        // A, B, A get 1, 2, 3, so A's steps compare as 1 and 3 and keep file order. It stands in
        // when the order column is absent or its field blank.
        row.order = ++counter;
        if (at[Order] >= 0) {
            const std::string order = field_at(record, at[Order]);
            if (!trim(order).empty()) row.order = read_csv_integer(order);
        }
        row.step.Label = std::move(label);
        row.step.DurationSec = static_cast<int>(duration);
        row.step.Kind = KindOther;
        row.step.Agit = read_agitation_words(
            field_at(record, at[Agitation]), field_at(record, at[Initial]),
            field_at(record, at[Every]), field_at(record, at[For]), field_at(record, at[Mid]));
        // emplace succeeds only for the first line of a key, and names.size() is then the index
        // about to be filled, which keeps names and marked parallel. "Kit C" followed by "KIT C"
        // gives one sequence, named "Kit C".
        if (name_index.emplace(row.key, names.size()).second) {
            names.emplace_back(row.key, name);
            marked.push_back(false);
        }
        // One marked line is enough; a later line without the mark does not take it away.
        if (at[Process] >= 0 && read_process_mark(field_at(record, at[Process])))
            marked[name_index[row.key]] = true;
        rows.push_back(std::move(row));
    }
    if (names.empty()) return;

    // An exact name is preferred when letter case alone tells two apart.
    Stmt find(db, "SELECT id FROM sequences WHERE name = ? COLLATE NOCASE "
                  "ORDER BY name = ? DESC, id LIMIT 1");
    Stmt modified(db, "SELECT user_modified FROM sequences WHERE id = ?");
    Stmt select(db, kStepsSelect);

    // Each name's rows, in file order; sorted by key, stable for equal keys.
    std::vector<std::vector<const Row*>> groups(names.size());
    // The groups hold pointers into rows, so nothing may be added to rows from here on: a
    // reallocation would leave them dangling.
    for (const Row& r : rows)
        groups[name_index[r.key]].push_back(&r);

    for (std::size_t g = 0; g < names.size(); ++g) {
        const std::string& name = names[g].second;
        // Stability decides equal numbers: orders 2, 1, 2 become 1, then the first 2, then the
        // second.
        std::stable_sort(groups[g].begin(), groups[g].end(),
                         [](const Row* a, const Row* b) { return a->order < b->order; });
        std::vector<StepDef> steps;
        steps.reserve(groups[g].size());
        for (const Row* r : groups[g])
            steps.push_back(r->step);

        const bool has_mark = at[Process] >= 0;
        const bool process = marked[g];
        find.reset();
        // Bound twice: once for the comparison that ignores case, once for the ORDER BY that puts
        // an exact match first.
        find.bind_all({name, name});
        if (!find.step()) {
            const std::int64_t created = create_sequence(db, name, steps, false);
            if (created > 0) {
                // Only a mark is written here; an unmarked new sequence keeps the kind
                // create_sequence gave it.
                if (process) set_proc_kind(db, created, true);
                ++tally.SeqAdded;
            } else {
                add_tally_error(tally, "Suite « " + name + " » : création impossible.");
            }
            continue;
        }
        const std::int64_t id = find.int64(0);
        // The id is copied out first, because the reset gives up the row. Without it the SELECT
        // would stay open during the rewrite below.
        find.reset();
        // Without the column the mark counts as equal. With it, a sequence stored as a process but
        // unmarked in the file is updated even when its steps are identical.
        const bool same_mark =
            !has_mark || (stored_proc_kind(db, id) == ProcKind::Process) == process;
        if (same_steps(stored_steps(select, id), steps) && same_mark) {
            ++tally.SeqUnchanged;
            continue;
        }
        modified.reset();
        modified.bind(0, id);
        // Identical sequences have already left the loop, so SeqKept counts only those where the
        // file differs from the user's version.
        if (keep && modified.step() && modified.int64(0) == 1) {
            ++tally.SeqKept;
            add_tally_error(tally,
                            "Suite « " + name + " » conservée : modifiée dans l'application.");
            continue;
        }
        modified.reset();
        if (rewrite_sequence(db, id, steps, false)) {
            // Written both ways: a file with the column but no mark on this sequence sets it back
            // to Development.
            if (has_mark) set_proc_kind(db, id, process);
            ++tally.SeqUpdated;
        } else {
            add_tally_error(tally, "Suite « " + name + " » : mise à jour impossible.");
        }
    }
}

std::optional<std::int64_t> write_sequences_file(Db& db, const std::string& path) {
    // One statement for every step, in the order of the sequence list; the
    // steps numbered from 1 in each sequence.
    std::int64_t current = 0;
    // Both counters live outside the lambda and are captured by reference, since it is called once
    // per row.
    int n = 0;
    return write_query_file(
        db, path, kSequencesHeader,
        "SELECT q.id, q.name, s.label, s.duration_sec, s.agit_mode, s.agit_init_sec, "
        "s.agit_every_sec, s.agit_dur_sec, s.agit_mid_sec, q.proc_kind FROM sequences q "
        "JOIN sequence_steps s ON s.sequence_id = q.id "
        "ORDER BY q.sort_order, q.name, q.id, s.position, s.id",
        [&](const Stmt& rows) {
            const std::int64_t id = rows.int64(0);
            // Relies on the ORDER BY: q.id keeps the rows of one sequence together even when two
            // share sort order and name. Rows of A, A, B are numbered 1, 2, 1.
            if (id != current) {
                current = id;
                n = 0;
            }
            const StepDef step = step_from_row(rows, 2);
            std::string line = csv_text(rows.text(1)) + ";" + std::to_string(++n) + ";" +
                               csv_text(step.Label) + ";" + format_csv_duration(step.DurationSec) +
                               ";" + agitation_word(step.Agit);
            // Both branches write four separators, so a line keeps the header's ten fields.
            // Initial 30, every 60, for 10 and no mid give ";30;60;10;".
            if (step.Agit.Mode == AgitationMode::Scheduled) {
                line += ";" + seconds_field(step.Agit.InitSec) + ";" +
                        seconds_field(step.Agit.EverySec) + ";" + seconds_field(step.Agit.DurSec) +
                        ";" + seconds_field(step.Agit.MidSec);
            } else {
                line += ";;;;";
            }
            line += proc_kind_from(rows.int64(9)) == ProcKind::Process ? ";1" : ";";
            return line;
        });
}

} // namespace tempiro
