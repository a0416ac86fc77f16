/*
 * Runs upkeep jobs on the whole database through the open connection it is given. The clean-up and
 * the integrity check turn their results into French report text, while compaction and the reset
 * answer with a bool and leave the error text on the connection. Nothing is kept between calls.
 * The reset empties the tables inside one transaction and writes the examples only after its
 * commit, so the two parts succeed or fail apart.
 */
#include "storage/maintenance.h"

#include <vector>

#include "storage/db.h"
#include "storage/sample_data.h"

namespace tempiro {

namespace {

struct CleanupStatement {
    const char* sql;
    const char* label;
};

// In this order: steps first, then the lines, then what the lines held up.
const CleanupStatement kCleanup[] = {
    {"DELETE FROM steps WHERE development_id NOT IN (SELECT id FROM developments)",
     "Étapes de scénario orphelines : "},
    {"DELETE FROM sequence_steps WHERE sequence_id NOT IN (SELECT id FROM sequences)",
     "Étapes de suite orphelines : "},
    {"DELETE FROM dev_times WHERE film_id NOT IN (SELECT id FROM films) OR developer_id NOT IN "
     "(SELECT id FROM developers)",
     "Temps sans film ou révélateur : "},
    {"UPDATE developments SET dev_time_id = NULL WHERE dev_time_id IS NOT NULL AND dev_time_id "
     "NOT IN (SELECT id FROM dev_times)",
     "Scénarios liés à un temps disparu (lien retiré) : "},
    {"DELETE FROM films WHERE id NOT IN (SELECT film_id FROM dev_times)",
     "Films sans aucun temps : "},
    {"DELETE FROM developers WHERE id NOT IN (SELECT developer_id FROM dev_times)",
     "Révélateurs sans aucun temps : "},
};

// Caps the lines listed, not the count: 25 violations read as "25 violation(s)." followed by ten
// lines.
constexpr int kForeignKeyLinesShown = 10;

} // namespace

// The order lets one pass clear a chain: a time whose film is gone goes third, and if it was its
// developer's last, the sixth statement then removes that developer. Films and developers with no
// time are deleted even though no reference of theirs is broken. The NOT IN tests rely on subquery
// columns that are never NULL; a single NULL there would make them match nothing.
std::string run_orphan_cleanup(Db& db) {
    std::string report;
    std::int64_t total = 0;
    // One by one and without a transaction: a failing statement counts 0
    // and the others still run.
    for (const auto& c : kCleanup) {
        std::int64_t n = db.execute_count(c.sql);
        total += n;
        report += c.label + std::to_string(n) + "\n";
    }
    report += "\nTotal : " + std::to_string(total) + " ligne(s) traitée(s).";
    return report;
}

std::string integrity_report(Db& db) {
    std::string report = "Intégrité SQLite : ";
    {
        // Rows are gathered apart from the report, so a check that breaks off midway shows its
        // error instead of a partial result. A sound file gives the single row "ok".
        std::string rows;
        Stmt s(db, "PRAGMA integrity_check");
        while (s.step())
            rows += s.text(0) + " ";
        if (s.failed())
            report += "contrôle impossible (" + db.sqlite_error() + ")";
        else
            report += rows;
    }

    int count = 0;
    std::string lines;
    Stmt s(db, "PRAGMA foreign_key_check");
    while (s.step()) {
        // Columns 0 to 2 are the child table, the rowid of the offending row and the parent table
        // it points to.
        if (++count <= kForeignKeyLinesShown)
            lines += "\n  - table " + s.text(0) + ", rowid " + s.text(1) + " -> " + s.text(2);
    }
    report += "\nClés étrangères : ";
    // A check that could not run must not read as a clean database.
    if (s.failed())
        report += "contrôle impossible (" + db.sqlite_error() + ")";
    else if (count == 0)
        report += "aucune violation.";
    else
        report += std::to_string(count) + " violation(s)." + lines;
    return report;
}

// SQLite refuses VACUUM inside an open transaction, so call this with none open.
bool vacuum_database(Db& db) {
    return db.execute_checked("VACUUM", {}, nullptr);
}

bool empty_and_write_sample_data(Db& db) {
    std::vector<std::string> tables;
    {
        // The names come from the catalogue, so a table added to the schema later is emptied too,
        // settings included. The list is complete and the statement finalized before the first
        // deletion.
        Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                   "'sqlite_%' ORDER BY name");
        while (s.step())
            tables.push_back(s.text(0));
        if (s.failed()) {
            db.set_last_error(db.sqlite_error());
            return false;
        }
    }
    Transaction t(db);
    if (!t.ok()) {
        db.set_last_error(db.sqlite_error());
        return false;
    }
    // Name order is enough although foreign keys link the tables: the schema's references cascade
    // or become NULL, so deleting a parent before its children is not refused.
    for (const auto& table : tables) {
        if (!db.execute_checked("DELETE FROM " + quote_identifier(table), {}, nullptr)) {
            t.rollback(); // last_error() holds the failing DELETE's text
            return false;
        }
    }
    // The name filter above leaves this table out. Clearing it before the commit means that a
    // rollback brings the counters back with the rows.
    db.execute("DELETE FROM sqlite_sequence"); // numbering starts again at 1
    if (!t.commit()) return false;

    // The database stays emptied even when an example cannot be written.
    write_sample_sequences(db);
    if (db.query_int("SELECT COUNT(*) FROM developments") == 0) write_sample_scenario(db);
    return true;
}

} // namespace tempiro
