#pragma once
// A run's context with a CSV folder of its own, and helpers to look at the
// database the imports write.
#include <glib.h>
#include <glib/gstdio.h>
#include <optional>
#include <string>
#include <vector>

#include "csv/import_tally.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"
#include "support/admin_operation.h"
#include "support/fixtures.h"

namespace tempiro::test {

inline constexpr const char* kBom = "\xEF\xBB\xBF";

struct CsvFixture : ServicesFixture {
    std::string csv;     // the CSV folder
    std::string csv_arg; // what "csv=" gave, the folder unless a test changes it
    RecordingHost host{*this};

    void SetUp() override {
        ServicesFixture::SetUp();
        csv = dir.file("csv");
        g_mkdir(csv.c_str(), 0755);
        csv_arg = csv;
    }
    std::string put(const std::string& name, const std::string& content) {
        const std::string path = csv + "/" + name;
        write_file(path, content);
        return path;
    }
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return db.query_int(sql, params);
    }
    std::int64_t sequence_id(const std::string& name) {
        return db.query_int("SELECT id FROM sequences WHERE name = ?", {name});
    }
    std::vector<StepDef> steps_of(const std::string& name) {
        return read_sequence_steps(db, sequence_id(name));
    }
};

// A folder chooser with this exact title, answered with the path.
inline void expect_folder(ScriptedDialogs& dialogs, std::string title,
                          std::optional<std::string> path) {
    dialogs.expect_folder(std::move(title), std::move(path));
}

// Every row of every table, as text: two equal dumps mean no data changed.
// sqlite_sequence is left out: an insert that a unique key turns away still
// spends an AUTOINCREMENT number, which changes no row.
inline std::string dump_database(Db& db) {
    std::string out;
    std::vector<std::string> tables;
    Stmt names(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                   "'sqlite_sequence' ORDER BY name");
    while (names.step())
        tables.push_back(names.text(0));
    for (const auto& t : tables) {
        out += "[" + t + "]\n";
        Stmt rows(db, "SELECT * FROM " + quote_identifier(t) + " ORDER BY rowid");
        while (rows.step()) {
            for (int c = 0; c < rows.column_count(); ++c)
                out += (rows.is_null(c) ? std::string("NULL") : "'" + rows.text(c) + "'") + "|";
            out += "\n";
        }
    }
    return out;
}

// The non-zero counts of a tally by name ("Files=2 TimesAdded=3"), so that
// one expectation checks every count and a failure says which one moved.
inline std::string brief(const ImportTally& t) {
    const std::pair<const char*, std::int64_t> fields[] = {
        {"Files", t.Files},
        {"TimesAdded", t.TimesAdded},
        {"TimesUpdated", t.TimesUpdated},
        {"TimesUnchanged", t.TimesUnchanged},
        {"TimesIgnored", t.TimesIgnored},
        {"TimesZero", t.TimesZero},
        {"TimesKept", t.TimesKept},
        {"CoeffUpdated", t.CoeffUpdated},
        {"CoeffKept", t.CoeffKept},
        {"SeqAdded", t.SeqAdded},
        {"SeqUpdated", t.SeqUpdated},
        {"SeqUnchanged", t.SeqUnchanged},
        {"SeqKept", t.SeqKept},
        {"FilesFailed", t.FilesFailed},
    };
    std::string out;
    for (const auto& [name, n] : fields)
        if (n != 0) out += (out.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(n);
    return out;
}

} // namespace tempiro::test
