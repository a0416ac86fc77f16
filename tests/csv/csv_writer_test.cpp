/*
 * Writes CSV files into temporary folders and compares them byte for byte, then checks the text
 * helpers that build their fields. Writing goes from create_csv_file through write_csv_line to
 * finish_csv_file, and the target changes only at that last step; a file dropped before it leaves
 * no trace. Folder listings are compared as well as contents, so a forgotten temporary file fails
 * the test. Further tests cover query exports, dated folders, the dialog's start folder and the
 * formula guard with its removal on import.
 */
#include "csv/csv_writer.h"
#include "csv/dialect.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "app/paths.h"
#include "base/values.h"
#include "storage/db.h"
#include "support/fakes.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tempiro {
namespace {

// Lists hidden files too, so a temporary file under a dotted name would show up. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (GDir* d = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(d))
            names.emplace_back(n);
        g_dir_close(d);
    }
    // GLib returns names in no defined order, so they are sorted before being compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CsvWriter, FileHasBomSemicolonsAndCrLf) {
    test::TempDir dir;
    const std::string path = dir.file("out.csv");
    auto f = create_csv_file(path);
    ASSERT_TRUE(f);
    write_csv_line(*f, "Révélateur;Film");
    // The caller joins the fields with semicolons; write_csv_line adds just the line end, so
    // quoting has to be done per field beforehand.
    write_csv_line(*f, csv_quote("a;b") + ";" + csv_quote("c"));
    ASSERT_TRUE(finish_csv_file(*f));
    EXPECT_EQ(test::read_file(path), "\xEF\xBB\xBFRévélateur;Film\r\n\"a;b\";c\r\n");
    // Nothing else is left in the folder.
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"out.csv"});
}

TEST(CsvWriter, ReplacesAnExistingFileOnlyWhenFinished) {
    test::TempDir dir;
    const std::string path = dir.file("out.csv");
    test::write_file(path, "old");
    {
        // The inner scope matters: leaving it destroys the unfinished file, and that is what
        // removes the temporary.
        auto f = create_csv_file(path);
        ASSERT_TRUE(f);
        write_csv_line(*f, "new");
        EXPECT_EQ(test::read_file(path), "old"); // still the old content meanwhile
        // Abandoned without finishing: the old file stays, no temporary left.
    }
    EXPECT_EQ(test::read_file(path), "old");
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"out.csv"});

    auto f = create_csv_file(path);
    ASSERT_TRUE(f);
    write_csv_line(*f, "new");
    ASSERT_TRUE(finish_csv_file(*f));
    EXPECT_EQ(test::read_file(path), "\xEF\xBB\xBFnew\r\n");
    // The first call has already put the file in place, so a second has nothing left to finish and
    // reports failure.
    EXPECT_FALSE(finish_csv_file(*f)); // once only
}

TEST(CsvWriter, LargeFilesAreWrittenWhole) {
    test::TempDir dir;
    const std::string path = dir.file("big.csv");
    auto f = create_csv_file(path);
    ASSERT_TRUE(f);
    std::string expected = "\xEF\xBB\xBF";
    // The lines add up to roughly 289,000 bytes, enough to show a chunk lost or repeated when
    // output is written in pieces.
    for (int i = 0; i < 20000; ++i) {
        std::string line = "line " + std::to_string(i) + ";é";
        write_csv_line(*f, line);
        expected += line + "\r\n";
    }
    ASSERT_TRUE(finish_csv_file(*f));
    EXPECT_EQ(test::read_file(path), expected);
}

TEST(CsvWriter, MissingOrReadOnlyFolderFails) {
    test::TempDir dir;
    EXPECT_FALSE(create_csv_file(dir.file("missing/out.csv")));
    EXPECT_FALSE(create_csv_file(""));
    const std::string ro = dir.file("ro");
    ASSERT_EQ(g_mkdir(ro.c_str(), 0555), 0);
    // Root ignores the permission bits, so the folder's mode would not make the creation below
    // fail.
    if (access(ro.c_str(), W_OK) == 0) GTEST_SKIP() << "running as root: folder stays writable";
    EXPECT_FALSE(create_csv_file(ro + "/out.csv"));
}

TEST(CsvWriter, TargetThatIsAFolderFailsCleanly) {
    test::TempDir dir;
    const std::string target = dir.file("taken.csv");
    ASSERT_EQ(g_mkdir(target.c_str(), 0755), 0);
    // Creating succeeds because the target itself is not touched yet; the conflict with the folder
    // comes up when finishing.
    auto f = create_csv_file(target);
    ASSERT_TRUE(f);
    write_csv_line(*f, "x");
    EXPECT_FALSE(finish_csv_file(*f));
    // The failed replacement must remove the temporary file and leave the folder in place.
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"taken.csv"});
}

// A file made from a statement: its header, then a line per row; a
// statement that fails leaves the file that was there as it was.
struct QueryFile : test::DbFixture {
    test::TempDir out; // the database's folder holds its own files
    // Built from out, so it has to stay declared after it: members are initialised in the order of
    // declaration.
    const std::string path = out.file("rows.csv");
    // Gives the number of rows, header not counted, or nothing when the statement fails.
    std::optional<std::int64_t> write(const char* sql) {
        return write_query_file(db, path, "Nom;Valeur", sql, [](const Stmt& rows) {
            return csv_text(rows.text(0)) + ";" + std::to_string(rows.int64(1));
        });
    }
};

TEST_F(QueryFile, HeaderThenALinePerRow) {
    ASSERT_TRUE(db.execute("CREATE TABLE t (name TEXT, value INTEGER)"));
    // An empty result is a success: 0 rows and a file holding just the header.
    EXPECT_EQ(write("SELECT name, value FROM t"), 0);
    EXPECT_EQ(test::read_file(path), "\xEF\xBB\xBFNom;Valeur\r\n");
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES ('a;b', 1), ('=c', 2)"));
    EXPECT_EQ(write("SELECT name, value FROM t ORDER BY value"), 2);
    EXPECT_EQ(test::read_file(path), "\xEF\xBB\xBFNom;Valeur\r\n\"a;b\";1\r\n\"'=c\";2\r\n");
    EXPECT_EQ(folder_entries(out.path), std::vector<std::string>{"rows.csv"});

    const std::string before = test::read_file(path);
    // nullopt differs from the 0 of an empty table, and the file from the previous export survives
    // unchanged.
    EXPECT_EQ(write("SELECT name, value FROM no_such_table"), std::nullopt);
    EXPECT_EQ(test::read_file(path), before);
    EXPECT_EQ(folder_entries(out.path), std::vector<std::string>{"rows.csv"});
}

TEST(CsvWriter, Quote) {
    // Quotes appear just where the field would otherwise break the line: for a semicolon, a quote,
    // which is doubled, or a CR or LF. A comma needs none because the separator is a semicolon.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"a,b", "a,b"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& [value, quoted] : cases)
        EXPECT_EQ(csv_quote(value), quoted) << value;
}

TEST(CsvWriter, DurationReadsBackAsTheSameSeconds) {
    // Minutes are not carried into hours: 3723 s is 62 × 60 + 3, so "62:03", where format_duration
    // would write 01:02:03.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},    {59, "00:59"},    {45, "00:45"}, {390, "06:30"},
        {5400, "90:00"}, {6000, "100:00"}, {-5, "00:00"}, {3723, "62:03"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(format_csv_duration(seconds), text) << seconds;
        // A negative value is written as "00:00" and reads back as 0, so it cannot make the round
        // trip.
        if (seconds >= 0) {
            EXPECT_EQ(parse_duration(format_csv_duration(seconds), 60), seconds);
        }
    }
}

TEST(CsvWriter, DatedFolder) {
    test::TempDir dir;
    test::FakeClock clock;
    clock.wall_s = 1705329005; // 2024-01-15 14:30:05 on the local wall clock
    EXPECT_EQ(dated_folder_name(clock.wall_s, "Tempiro_export"), "Tempiro_export_20240115_143005");
    const std::string made = make_dated_folder(clock, dir.path, "Tempiro_export");
    // dir.path already ends in a slash, so the name is appended directly.
    EXPECT_EQ(made, dir.path + "Tempiro_export_20240115_143005");
    EXPECT_TRUE(g_file_test(made.c_str(), G_FILE_TEST_IS_DIR));
    // The same second again: the folder exists, no export may mix with it.
    EXPECT_EQ(make_dated_folder(clock, dir.path, "Tempiro_export"), "");
    // The name is exact to the second, so one second later a new folder can be made.
    clock.wall_s += 1;
    EXPECT_NE(make_dated_folder(clock, dir.path, "Tempiro_export"), "");
    // The parent is not created on the way; an empty string reports the failure.
    EXPECT_EQ(make_dated_folder(clock, dir.file("missing"), "x"), "");
}

TEST(CsvWriter, DialogStartFolder) {
    Places p;
    // The two homes, one with a final slash and one without, show that the result ends in exactly
    // one.
    p.home = "/home/ann/";
    p.database = "/data/base/Tempiro.db";
    EXPECT_EQ(dialog_start_folder(p.database, p.home), "/data/base/");
    // With no database path the home folder is used instead.
    p.database.clear();
    EXPECT_EQ(dialog_start_folder(p.database, p.home), "/home/ann/");
    p.home = "/home/bob";
    EXPECT_EQ(dialog_start_folder(p.database, p.home), "/home/bob/");
    p.database = "Tempiro.db"; // a bare name lives in the current folder
    const std::string start = dialog_start_folder(p.database, p.home);
    EXPECT_EQ(start.back(), '/');
    // Joining an empty folder part with a slash would send the dialog to the root folder.
    EXPECT_NE(start, "/Tempiro.db");
}

} // namespace
// What a spreadsheet would run as a formula is written behind an
// apostrophe; the import takes it off again, and nothing else.
TEST(CsvWriter, FormulaGuardRoundTrips) {
    const char* const values[] = {"=cmd|' /C calc'!A0",
                                  "+1+1",
                                  "-2+3",
                                  "@SUM(A1:A9)",
                                  "\tTri-X",
                                  "\rHP5",
                                  "'=x",
                                  "''",
                                  "'",
                                  "'abc",
                                  "a=b",
                                  "",
                                  "Kodak T-MAX 400",
                                  "-"};
    for (const char* v : values) {
        // The guard is one apostrophe in front: "'=x" is written as "''=x" and loses one
        // apostrophe on import. Texts such as "'abc" go out unguarded and must come back with
        // their own apostrophe.
        const std::string written = needs_formula_guard(v) ? "'" + std::string(v) : v;
        EXPECT_EQ(without_formula_guard(written), v) << v;
    }
    EXPECT_TRUE(needs_formula_guard("=1"));
    // Written as it stands, "'+1" would look like a guarded "+1" and lose its apostrophe on
    // import, so it needs a guard of its own.
    EXPECT_TRUE(needs_formula_guard("'+1"));
    EXPECT_FALSE(needs_formula_guard("'abc"));
    EXPECT_FALSE(needs_formula_guard("1-2"));
    EXPECT_EQ(without_formula_guard("'abc"), "'abc");
    // A guarded field is quoted too; a number the program writes never is.
    EXPECT_EQ(csv_text("=SUM(A1)"), "\"'=SUM(A1)\"");
    EXPECT_EQ(csv_text("-2+3"), "\"'-2+3\"");
    EXPECT_EQ(csv_text("a;\"b\""), "\"a;\"\"b\"\"\"");
    // Behind the guard, its quotes doubled as in any quoted field.
    EXPECT_EQ(csv_text("=\"x\";y"), "\"'=\"\"x\"\";y\"");
    EXPECT_EQ(csv_text("HP5"), "HP5");
    // csv_quote adds no guard, so a negative number passed through it stays a number; csv_text is
    // the one for free text.
    EXPECT_EQ(csv_quote("-5"), "-5");
}

} // namespace tempiro
