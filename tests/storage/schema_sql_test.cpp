// The schema in one file, src/storage/schema.sql: a new database is made of
// exactly its statements, and a file of every older version the tests can
// make, once upgraded, holds the same tables, columns, constraints, indexes
// and triggers (its columns may come in another order: an upgrade appends
// the columns it adds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glib.h>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "storage/db.h"
#include "storage/sample_data.h"
#include "storage/schema.h"
#include "support/older_files.h"
#include "support/temp_dir.h"

using namespace tempiro;
using tempiro::test::TempDir;

namespace {

const std::string kSchemaFile = std::string(TEMPIRO_SOURCE_DIR) + "/src/storage/schema.sql";

bool opens_quote(char c) {
    return c == '\'' || c == '"' || c == '`' || c == '[';
}
char closing_quote(char c) {
    return c == '[' ? ']' : c;
}

// One statement as SQLite keeps it, whitespace aside: runs of blanks
// outside quotes made one space, none just inside parentheses or before a
// comma, "--" comments dropped.
std::string normalised(std::string_view sql) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (opens_quote(c)) {
            if (blank && !out.empty() && out.back() != '(') out += ' ';
            blank = false;
            const char end = closing_quote(c);
            out += c;
            for (++i; i < sql.size(); ++i) {
                out += sql[i];
                if (sql[i] == end) {
                    // A doubled quote stays inside the literal.
                    if (i + 1 < sql.size() && sql[i + 1] == end && end != ']') {
                        out += sql[++i];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
            blank = true;
            continue;
        }
        if (g_ascii_isspace(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && out.back() != '(' && c != ')' && c != ',') out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The statements of a file, cut at the semicolons outside quotes.
std::vector<std::string> statements(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (opens_quote(c)) {
            const char end = closing_quote(c);
            current += c;
            while (++i < text.size() && text[i] != end)
                current += text[i];
            if (i < text.size()) current += text[i];
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            current += '\n';
        } else if (c == ';') {
            if (!normalised(current).empty()) out.push_back(normalised(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!normalised(current).empty()) out.push_back(normalised(current));
    return out;
}

// What sqlite_master holds of a database's own schema, normalised, sorted.
std::vector<std::string> master_statements(Db& db) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'");
    while (s.step())
        out.push_back(normalised(s.text(0)));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// The lines of one side missing from the other: "- " expected only, "+ "
// found only; empty when both hold the same lines.
std::string difference(std::vector<std::string> expected, std::vector<std::string> found) {
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                        std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::string out;
    for (const auto& line : missing)
        out += "- " + line + "\n";
    for (const auto& line : extra)
        out += "+ " + line + "\n";
    return out;
}

// The table's CHECK constraints, each as written (normalised).
std::vector<std::string> checks(const std::string& table_sql) {
    std::vector<std::string> out;
    const std::string sql = normalised(table_sql);
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (opens_quote(sql[i])) {
            const char end = closing_quote(sql[i]);
            while (++i < sql.size() && sql[i] != end) {
            }
            continue;
        }
        const bool word_start = i == 0 || !(g_ascii_isalnum(sql[i - 1]) || sql[i - 1] == '_');
        if (!word_start || g_ascii_strncasecmp(sql.c_str() + i, "CHECK", 5) != 0) continue;
        std::size_t open = sql.find('(', i);
        if (open == std::string::npos) break;
        int depth = 0;
        std::size_t j = open;
        for (; j < sql.size(); ++j) {
            if (sql[j] == '(') ++depth;
            if (sql[j] == ')' && --depth == 0) break;
        }
        out.push_back(sql.substr(open, j - open + 1));
        i = j;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// "8.8" and "8.800" are the same default; NULL is no default at all.
std::string default_text(const Stmt& s, int col) {
    if (s.is_null(col)) return "";
    std::string text = s.text(col);
    if (g_ascii_strcasecmp(text.c_str(), "NULL") == 0) return "";
    char* end = nullptr;
    const double v = g_ascii_strtod(text.c_str(), &end);
    if (!text.empty() && end && *end == '\0' && std::isfinite(v)) {
        char buf[G_ASCII_DTOSTR_BUF_SIZE];
        return g_ascii_dtostr(buf, sizeof buf, v);
    }
    return text;
}

// The schema of a database as its behaviour sees it: per table, its
// columns by name (declared type, NOT NULL, default, key, collation,
// AUTOINCREMENT), its foreign keys, unique constraints, indexes, CHECK
// constraints and triggers; the order of the columns left out.
std::string described(Db& db) {
    std::string out;
    std::vector<std::pair<std::string, std::string>> tables;
    {
        Stmt s(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                   "'sqlite_%' ORDER BY name");
        while (s.step())
            tables.emplace_back(s.text(0), s.text(1));
    }
    for (const auto& [table, sql] : tables) {
        out += "table " + table + "\n";
        std::vector<std::string> items;
        Stmt c(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
               {table});
        while (c.step()) {
            const std::string column = c.text(0);
            const char* collation = nullptr;
            int autoinc = 0;
            sqlite3_table_column_metadata(db.handle(), "main", table.c_str(), column.c_str(),
                                          nullptr, &collation, nullptr, nullptr, &autoinc);
            items.push_back("column " + column + " " + c.text(1) +
                            (c.integer(2) ? " NOT NULL" : "") + " DEFAULT(" + default_text(c, 3) +
                            ") PK" + std::to_string(c.integer(4)) + " COLLATE " +
                            (collation ? collation : "") + (autoinc ? " AUTOINCREMENT" : ""));
        }
        Stmt f(db,
               "SELECT \"from\", \"table\", \"to\", on_update, on_delete, match FROM "
               "pragma_foreign_key_list(?)",
               {table});
        while (f.step())
            items.push_back("foreign key " + f.text(0) + " -> " + f.text(1) + "(" + f.text(2) +
                            ") on update " + f.text(3) + " on delete " + f.text(4) + " match " +
                            f.text(5));
        Stmt x(db,
               "SELECT l.name, l.\"unique\", l.origin, l.partial, m.sql FROM "
               "pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.name = l.name",
               {table});
        while (x.step()) {
            std::string keys;
            Stmt k(db,
                   "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 "
                   "ORDER BY seqno",
                   {x.text(0)});
            while (k.step())
                keys += (keys.empty() ? "" : ", ") + k.text(0) + (k.integer(1) ? " DESC" : "") +
                        " " + k.text(2);
            // Indexes SQLite makes for a constraint have names of its own.
            const bool made = x.text(2) == "c";
            items.push_back(std::string(x.integer(1) ? "unique " : "") + "index " +
                            (made ? x.text(0) + " " : "") + "(" + keys + ") origin " + x.text(2) +
                            (x.integer(3) ? " partial " + normalised(x.text(4)) : ""));
        }
        for (const auto& check : checks(sql))
            items.push_back("check " + check);
        Stmt t(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?",
               {table});
        while (t.step())
            items.push_back("trigger " + normalised(t.text(0)));
        std::sort(items.begin(), items.end());
        for (const auto& item : items)
            out += table + ": " + item + "\n";
    }
    Stmt v(db, "SELECT sql FROM sqlite_master WHERE type = 'view' ORDER BY name");
    while (v.step())
        out += "view " + normalised(v.text(0)) + "\n";
    return out;
}

// Rows in the tables an upgrade step moves or fills, written through the
// columns every version has.
void add_rows(Db& db) {
    write_sample_scenario(db);
    write_sample_sequences(db);
    db.execute("INSERT INTO developers (name) VALUES ('Rodinal')");
    db.execute("INSERT INTO films (name) VALUES ('HP5 Plus')");
    db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
               "duration_sec) VALUES (1, 1, '1+25', '400', 20, 540)");
}

// A file as version `version` left it: its steps run on an empty file,
// without the indexes an upgrade now makes before the steps that read them
// (no version before the lookup indexes had them), and a few rows.
bool write_file_at_version(const std::string& path, int version) {
    test::write_file(path, "");
    Db db;
    if (!db.open_raw(path) || !db.execute("PRAGMA foreign_keys = ON") ||
        run_schema_steps(db, version) != 0)
        return false;
    if (db.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                     "'dev_times_by_developer'") == 0) {
        std::vector<std::string> made;
        Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        while (s.step())
            made.push_back(s.text(0));
        for (const auto& index : made)
            if (!db.execute("DROP INDEX " + quote_identifier(index))) return false;
    }
    add_rows(db);
    return db.query_int("PRAGMA user_version") == version;
}

// A new file with the columns of later steps dropped and no version, as
// the files made before the numbered steps were.
std::function<bool(const std::string&)> without_columns(std::vector<std::string> drops) {
    return [drops](const std::string& path) {
        Db db;
        if (!open_database(db, path).ok) return false;
        for (const auto& drop : drops)
            if (!db.execute("ALTER TABLE " + drop)) return false;
        return db.execute("PRAGMA user_version = 0");
    };
}

} // namespace

TEST(SchemaFile, ANewDatabaseIsMadeOfExactlyItsStatements) {
    const std::string text = test::read_file(kSchemaFile);
    ASSERT_FALSE(text.empty()) << kSchemaFile;
    std::vector<std::string> expected = statements(text);
    std::sort(expected.begin(), expected.end());

    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("new.db")).ok);
    EXPECT_EQ(difference(expected, master_statements(db)), "")
        << "a schema step changed what a new database is made of: say it in " << kSchemaFile;

    // The file itself makes that database.
    Db memory;
    ASSERT_TRUE(memory.open_raw(":memory:"));
    for (const auto& sql : statements(text))
        ASSERT_TRUE(memory.execute(sql)) << sql;
    EXPECT_EQ(difference(split_lines(described(memory)), split_lines(described(db))), "");
}

TEST(SchemaFile, EveryOlderFileUpgradesToIt) {
    const std::string text = test::read_file(kSchemaFile);
    Db reference;
    ASSERT_TRUE(reference.open_raw(":memory:"));
    for (const auto& sql : statements(text))
        ASSERT_TRUE(reference.execute(sql)) << sql;
    const std::string expected = described(reference);

    struct Older {
        std::string name;
        std::function<bool(const std::string&)> write;
    };
    std::vector<Older> older = {
        {"before the numbered steps, without step kinds or sequence links",
         [](const std::string& path) { return test::write_pre_sequence_file(path, 2); }},
        {"before the numbered steps, with the earlier coefficient defaults",
         test::write_earlier_coefficients_file},
        {"before the numbered steps, without line sources",
         without_columns({"dev_times DROP COLUMN user_modified", "dev_times DROP COLUMN source"})},
        {"before the numbered steps, without the stock count and process sequences",
         without_columns({"developments DROP COLUMN memo_stock_films",
                          "sequences DROP COLUMN proc_kind", "run_state DROP COLUMN owner"})},
    };
    for (int version = 0; version < kSchemaVersion; ++version)
        older.push_back({"version " + std::to_string(version), [version](const std::string& path) {
                             return write_file_at_version(path, version);
                         }});

    TempDir dir;
    int n = 0;
    for (const auto& o : older) {
        SCOPED_TRACE(o.name);
        const std::string path = dir.file("older" + std::to_string(++n) + ".db");
        ASSERT_TRUE(o.write(path));
        Db db;
        ASSERT_TRUE(open_database(db, path).ok);
        EXPECT_EQ(db.query_int("PRAGMA user_version"), kSchemaVersion);
        EXPECT_EQ(difference(split_lines(expected), split_lines(described(db))), "");
        EXPECT_EQ(db.query_int("PRAGMA foreign_keys"), 1);
    }
}

TEST(SchemaFile, TheComparisonSeesWhatAnUpgradeCouldMiss) {
    // Each change below is one a forgotten upgrade would leave behind.
    TempDir dir;
    Db db;
    ASSERT_TRUE(open_database(db, dir.file("base.db")).ok);
    const std::string base = described(db);
    const char* const changes[] = {
        "DROP INDEX steps_by_development",
        "ALTER TABLE films ADD COLUMN maker TEXT",
        "CREATE TRIGGER films_kept BEFORE DELETE ON films BEGIN SELECT RAISE(ABORT, 'non'); END",
        "CREATE INDEX films_by_name ON films (name)",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        Db other;
        const std::string path = dir.file("changed.db");
        std::remove(path.c_str());
        ASSERT_TRUE(open_database(other, path).ok);
        ASSERT_TRUE(other.execute(change));
        EXPECT_NE(described(other), base);
    }
    // A default, a collation and a CHECK differ only in the table's text.
    Db memory;
    ASSERT_TRUE(memory.open_raw(":memory:"));
    const std::string a = [&] {
        memory.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, x REAL NOT NULL DEFAULT 8.8, "
                       "n TEXT COLLATE NOCASE, d INTEGER CHECK (d > 0))");
        return described(memory);
    }();
    for (const char* table :
         {"CREATE TABLE t (id INTEGER PRIMARY KEY, x REAL NOT NULL DEFAULT 7.0, n TEXT COLLATE "
          "NOCASE, d INTEGER CHECK (d > 0))",
          "CREATE TABLE t (id INTEGER PRIMARY KEY, x REAL NOT NULL DEFAULT 8.8, n TEXT, d "
          "INTEGER CHECK (d > 0))",
          "CREATE TABLE t (id INTEGER PRIMARY KEY, x REAL NOT NULL DEFAULT 8.8, n TEXT COLLATE "
          "NOCASE, d INTEGER)"}) {
        SCOPED_TRACE(table);
        memory.execute("DROP TABLE t");
        ASSERT_TRUE(memory.execute(table));
        EXPECT_NE(described(memory), a);
    }
    // Whitespace, the order of the columns and DEFAULT NULL do not count.
    memory.execute("DROP TABLE t");
    ASSERT_TRUE(memory.execute("CREATE TABLE t (d INTEGER CHECK (d > 0), x REAL NOT NULL DEFAULT "
                               "8.800,\n  id INTEGER PRIMARY KEY, n TEXT COLLATE NOCASE DEFAULT "
                               "NULL)"));
    EXPECT_EQ(described(memory), a);
}
