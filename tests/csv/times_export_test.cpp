/*
 * Saves development times in a test database, exports them, and checks the files byte for byte or
 * by importing them into a second database. There are two forms: one file for all developers,
 * where the developer is a column, and one file per developer, where only the file name carries
 * it. That is why clashing and unsafe names get tests of their own. The writers expect their
 * target folder to exist, so a test creates it first unless the failure is what it checks. The
 * last test goes through the export button, with its dialogs and status text.
 */
#include "base/path_names.h"
#include "csv/times_export.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "csv_fixture.h"
#include "knowledge/dev_time_store.h"
#include "support/admin_operation.h"
#include "support/numeric_locale.h"

namespace tempiro::test {
namespace {

// Adds to the CSV fixture a host that records status messages, a short way to save a line, and a
// text view of a developer's lines for comparing databases.
struct TimesExport : CsvFixture {
    RecordingHost status{*this};

    // Saves through save_line with id 0, which adds a new line and marks it as the user's own;
    // hence the "saisi par vous" in the expected files. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void line(const std::string& developer, const std::string& film, const std::string& dilution,
              const std::string& iso, double temperature, int seconds) {
        DevTimeLine l;
        l.developer = developer;
        l.film = film;
        l.dilution = dilution;
        l.iso = iso;
        l.temperature_c = temperature;
        l.duration_sec = seconds;
        ASSERT_GT(save_line(db, 0, l), 0);
    }
    // "film|dilution|iso|temperature|seconds" of every line of a developer.
    static std::vector<std::string> lines_of(Db& db, const std::string& developer) {
        std::vector<std::string> out;
        // Joins by name and sorts in SQL, so two databases whose ids or insertion order differ
        // still give equal lists. The source is not part of the text, so a comparison of these
        // lists says nothing about it.
        Stmt s(db,
               "SELECT f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec "
               "FROM dev_times t JOIN developers d ON d.id = t.developer_id "
               "JOIN films f ON f.id = t.film_id WHERE d.name = ? "
               "ORDER BY f.name, t.dilution, t.iso, t.temperature_c",
               {developer});
        while (s.step())
            out.push_back(s.text(0) + "|" + s.text(1) + "|" + s.text(2) + "|" + s.text(3) + "|" +
                          s.text(4));
        return out;
    }
};

TEST(TimesExportText, SafeNamesAndMinutes) {
    // Each forbidden character becomes one underscore, so nine of them give nine. Outer spaces are
    // dropped, and a name with nothing left gets a fixed replacement, since a file needs some
    // name.
    const std::pair<const char*, const char*> names[] = {
        {"Rodinal", "Rodinal"},
        {"A/B", "A_B"},
        {"A:B", "A_B"},
        {"/\\:*?\"<>|", "_________"},
        {"  D-76 (1+1)  ", "D-76 (1+1)"},
        {"   ", "sans_nom"},
        {"", "sans_nom"},
        {"Ilfotec HC 1.0", "Ilfotec HC 1.0"},
    };
    for (const auto& [name, safe] : names)
        EXPECT_EQ(safe_file_name(name), safe) << name;

    // Minutes are neither padded nor carried into hours: 725 s is 12 × 60 + 5, so "12:05 min", and
    // 5700 s stays "95:00 min".
    const std::pair<std::int64_t, const char*> times[] = {
        {45, "0:45 min"},    {390, "6:30 min"},   {725, "12:05 min"},
        {3600, "60:00 min"}, {5700, "95:00 min"}, {0, "0:00 min"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(format_export_minutes(seconds), text) << seconds;
}

TEST_F(TimesExport, AllTimesFile) {
    line("Rodinal", "HP5 Plus", "1+25", "400", 20, 360);
    line("D-76", "Tri-X; 400", "1+1", "400", 20.5, 585);
    line("D-76", "Tri-X", "stock", "400", 20, 405);
    // Replaces the mark that line() left with a published source. The semicolon in it is
    // deliberate, as it forces the field to be quoted in the file.
    set_line_source(db, find_line_id(db, 20.5, "Tri-X; 400", "D-76", "1+1", "400"),
                    {"Kodak F-4017; p. 3", false});
    // An empty source stands for a line of unknown origin, the third case beside published and
    // typed.
    set_line_source(db, find_line_id(db, 20, "Tri-X", "D-76", "stock", "400"), {});
    const std::string path = dir.file("Revelateurs.csv");
    auto lines = write_times_file(db, path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, 3);
    // A published line names its sheet, a typed one says so, an unknown one is empty.
    EXPECT_EQ(read_file(path),
              std::string(kBom) +
                  "Révélateur;Film;ISO;Dilution;Temps;Température;Source\r\n"
                  "D-76;Tri-X;400;stock;06:45;20°;\r\n"
                  "D-76;\"Tri-X; 400\";400;1+1;09:45;20.5°;\"Kodak F-4017; p. 3\"\r\n"
                  "Rodinal;HP5 Plus;400;1+25;06:00;20°;saisi par vous\r\n");
    // The writer does not create a missing folder; it returns an empty optional.
    EXPECT_FALSE(write_times_file(db, dir.file("missing/Revelateurs.csv")));
}

TEST_F(TimesExport, OneFilePerDeveloper) {
    line("Rodinal", "HP5 Plus", "1+50", "400", 20, 660);
    line("Rodinal", "FP4 Plus", "1+25", "125", 20, 45);
    line("D-76", "Tri-X", "stock", "400", 20, 3600);
    // A developer without lines must neither get a file nor be counted.
    db.execute("INSERT INTO developers (name) VALUES ('Sans lignes')");
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    auto files = write_times_per_developer(db, out);
    ASSERT_TRUE(files);
    // The result counts files, not lines: three lines of two developers give 2.
    EXPECT_EQ(*files, 2);
    // This form differs from the single file in more than the missing developer column: dilution
    // comes before ISO, times read "0:45 min" and temperatures "20 °C".
    EXPECT_EQ(read_file(out + "/Rodinal.csv"),
              std::string(kBom) + "Film;Dilution;ISO;Temps;Température;Source\r\n"
                                  "FP4 Plus;1+25;125;0:45 min;20 °C;saisi par vous\r\n"
                                  "HP5 Plus;1+50;400;11:00 min;20 °C;saisi par vous\r\n");
    EXPECT_EQ(read_file(out + "/D-76.csv"),
              std::string(kBom) + "Film;Dilution;ISO;Temps;Température;Source\r\n"
                                  "Tri-X;stock;400;60:00 min;20 °C;saisi par vous\r\n");
    EXPECT_FALSE(g_file_test((out + "/Sans lignes.csv").c_str(), G_FILE_TEST_EXISTS));
}

// GTK sets the process locale; under a French one printf("%f") writes
// "20,5", which no file of the program may hold.
TEST_F(TimesExport, NumbersIgnoreTheProcessLocale) {
    test::NumericLocale french("fr_FR.UTF-8");
    // Skipped rather than passed: without the French locale a decimal point in the files would
    // prove nothing.
    if (!french.active()) GTEST_SKIP() << "fr_FR.UTF-8 not installed";
    // Both temperatures have a decimal, as a whole number would look the same under either locale.
    line("Rodinal", "HP5 Plus", "1+50", "400", 20.5, 660);
    line("Rodinal", "FP4 Plus", "1+25", "125", 18.5, 45);
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    ASSERT_EQ(write_times_per_developer(db, out), 1);
    EXPECT_EQ(read_file(out + "/Rodinal.csv"),
              std::string(kBom) + "Film;Dilution;ISO;Temps;Température;Source\r\n"
                                  "FP4 Plus;1+25;125;0:45 min;18.5 °C;saisi par vous\r\n"
                                  "HP5 Plus;1+50;400;11:00 min;20.5 °C;saisi par vous\r\n");
    ASSERT_TRUE(write_times_file(db, dir.file("Revelateurs.csv")));
    EXPECT_EQ(read_file(dir.file("Revelateurs.csv")),
              std::string(kBom) + "Révélateur;Film;ISO;Dilution;Temps;Température;Source\r\n"
                                  "Rodinal;FP4 Plus;125;1+25;00:45;18.5°;saisi par vous\r\n"
                                  "Rodinal;HP5 Plus;400;1+50;11:00;20.5°;saisi par vous\r\n");
}

TEST_F(TimesExport, NamesThatBecomeTheSameFileNameNeverShareAFile) {
    // "A/B" and "A:B" make the same safe name; "a_b" the same on a stick that
    // ignores letter case; "A_B (2)" is what the second would be called.
    line("A/B", "Film 1", "", "", 20, 60);
    line("A:B", "Film 2", "", "", 20, 60);
    line("a_b", "Film 3", "", "", 20, 60);
    line("A_B (2)", "Film 4", "", "", 20, 60);
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    // Four lines with four developers must give four files; a lower count would mean that two
    // shared one.
    EXPECT_EQ(write_times_per_developer(db, out), 4);
    std::vector<std::string> names;
    if (GDir* d = g_dir_open(out.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(d))
            names.emplace_back(n);
        g_dir_close(d);
    }
    // The directory is read in no fixed order, so the names are sorted before comparing. The sort
    // is by byte, which puts capitals before small letters.
    std::sort(names.begin(), names.end());
    // Names are given out in row order. A/B takes "A_B" and A:B then gets "A_B (2)". For a_b, both
    // "a_b" and "a_b (2)" are taken once case is ignored, so it becomes "a_b (3)". The developer
    // really called "A_B (2)" finds that name used and gets a second suffix.
    EXPECT_EQ(names, (std::vector<std::string>{"A_B (2) (2).csv", "A_B (2).csv", "A_B.csv",
                                               "a_b (3).csv"}));
    const std::string header = std::string(kBom) + "Film;Dilution;ISO;Temps;Température;Source\r\n";
    // Rows come sorted by name without letter case: A/B, A:B, a_b, A_B (2).
    EXPECT_EQ(read_file(out + "/A_B.csv"), header + "Film 1;;;1:00 min;20 °C;saisi par vous\r\n");
    EXPECT_EQ(read_file(out + "/A_B (2).csv"),
              header + "Film 2;;;1:00 min;20 °C;saisi par vous\r\n");
    EXPECT_EQ(read_file(out + "/a_b (3).csv"),
              header + "Film 3;;;1:00 min;20 °C;saisi par vous\r\n");
    EXPECT_EQ(read_file(out + "/A_B (2) (2).csv"),
              header + "Film 4;;;1:00 min;20 °C;saisi par vous\r\n");
}

TEST_F(TimesExport, EmptyTableAndUnwritableFolder) {
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    // An empty table is a success with zero files. It differs from a failure, which is an empty
    // optional and not a 0.
    EXPECT_EQ(write_times_per_developer(db, out), 0);
    // A line is needed before the next call, so that there is a file to write and the missing
    // folder matters.
    line("D-76", "Tri-X", "stock", "400", 20, 405);
    EXPECT_FALSE(write_times_per_developer(db, dir.file("missing")));
}

TEST_F(TimesExport, EachFileReadsBackAsTheSameLines) {
    line("Rodinal", "HP5 Plus", "1+50", "400", 20, 660);
    line("Rodinal", "HP5 Plus", "1+50", "800", 20, 900);
    // Quotes and a decimal temperature in one line; 301 s must come back as 5:01, which a reader
    // rounding to minutes would lose.
    line("Rodinal", "Foma \"Retro\" 320", "1+25", "320", 24.5, 301);
    line("Rodinal", "APX 100", "1+1; 2 bains", "100/21°", 18, 45);
    // A bath every reader accepts (10 to 45 °C), with a decimal.
    line("Ilfotec HC", "Delta 100", "1+31", "", 12.5, 5700);
    line("Ilfotec HC", "Delta, 400", "stock", "400", 38, 3600);
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    ASSERT_EQ(write_times_per_developer(db, out), 2);

    test::TempDir other;
    Db fresh;
    ASSERT_TRUE(open_database(fresh, other.file("fresh.db")).ok);
    for (const char* developer : {"Rodinal", "Ilfotec HC"}) {
        // The path can be built from the developer's name because neither name holds a character
        // that the export replaces.
        const std::string path = out + "/" + developer + ".csv";
        TimesImportCounts counts;
        // The file has no developer column, so its stem is passed as the developer. The lines can
        // match the originals only if that stem equals the name.
        ASSERT_TRUE(import_times_file(fresh, path, stem_of(path), counts)) << developer;
        EXPECT_EQ(counts.ignored + counts.zero_time, 0) << developer;
        EXPECT_EQ(lines_of(fresh, developer), lines_of(db, developer)) << developer;
    }
}

// Names a spreadsheet would run, or that a line-based reader would cut,
// come back from both exports exactly as they went: guarded, quoted, read
// back unguarded.
TEST_F(TimesExport, HostileNamesRoundTripExactly) {
    // The same names serve as film, dilution and, behind a prefix, developer. "'=déjà gardé"
    // starts with an apostrophe of its own and must keep it, so a reader that strips every leading
    // apostrophe would fail here.
    const std::vector<std::string> names = {
        "=cmd|' /C calc'!A0",
        "+1+1",
        "-2+3",
        "@SUM(A1:A9)",
        "\tTri-X 400",
        "Tri-X\n400",
        "HP5 Plus \xF0\x9F\x93\xB7", // 📷
        "\xE2\x80\x8FHP5",           // a right-to-left mark first
        "'=déjà gardé",
        "Rétro « 80S »; \"n°2\"",
    };
    for (size_t i = 0; i < names.size(); ++i)
        line("Dev " + names[i], names[i], names[i], "400", 20, 300 + static_cast<int>(i));
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    ASSERT_TRUE(write_times_file(db, out + "/Revelateurs.csv").has_value());
    // On disk, no field starts with what a spreadsheet takes for a formula.
    const std::string written = read_file(out + "/Revelateurs.csv");
    // The film field gets a leading apostrophe as guard and is quoted as well, though it holds no
    // separator.
    EXPECT_NE(written.find(";\"'=cmd|' /C calc'!A0\";"), std::string::npos);
    EXPECT_NE(written.find("\"Dev Tri-X\n400\""), std::string::npos);
    // A field begins after a semicolon or a line break, so a formula character is searched for
    // right after both.
    for (const char* bare : {";=cmd", ";+1+1", ";-2+3", ";@SUM", "\n=", "\n+", "\n-", "\n@"})
        EXPECT_EQ(written.find(bare), std::string::npos) << bare;

    test::TempDir other;
    Db fresh;
    ASSERT_TRUE(open_database(fresh, other.file("fresh.db")).ok);
    TimesImportCounts counts;
    ASSERT_TRUE(import_times_file(fresh, out + "/Revelateurs.csv", "Revelateurs", counts));
    // The duplicate count matters here: two names read back as the same one would show up in it.
    EXPECT_EQ(counts.ignored + counts.zero_time + counts.duplicates, 0);
    EXPECT_EQ(counts.imported, static_cast<std::int64_t>(names.size()));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lines_of(fresh, "Dev " + name), lines_of(db, "Dev " + name));
        // Looks the line up by the unaltered names, so the match does not rest on the text built
        // by lines_of alone.
        EXPECT_GT(find_line_id(fresh, 20, name, "Dev " + name, name, "400"), 0);
    }

    // One file per developer: the films come back the same (the developer is
    // the file's name, which cannot hold every character).
    const std::string per = dir.file("per");
    g_mkdir(per.c_str(), 0755);
    ASSERT_EQ(write_times_per_developer(db, per), static_cast<std::int64_t>(names.size()));
    // The line break in the developer's name is replaced by an underscore in the file name, so
    // this name cannot be recovered from the file.
    EXPECT_TRUE(g_file_test((per + "/Dev Tri-X_400.csv").c_str(), G_FILE_TEST_IS_REGULAR));
    Db again;
    ASSERT_TRUE(open_database(again, other.file("again.db")).ok);
    ASSERT_TRUE(import_times_file(again, per + "/Dev +1+1.csv", "Dev +1+1", counts));
    EXPECT_EQ(lines_of(again, "Dev +1+1"), lines_of(db, "Dev +1+1"));
    // Imported under the developer "x", because the stem is no longer the real name. Film and
    // dilution are fields inside the file and must still hold their line break.
    ASSERT_TRUE(import_times_file(again, per + "/Dev Tri-X_400.csv", "x", counts));
    EXPECT_GT(find_line_id(again, 20, "Tri-X\n400", "x", "Tri-X\n400", "400"), 0);
}

// A file that cannot be written is named, not only its folder.
TEST_F(TimesExport, AFailedFileIsNamed) {
    line("D-76", "Tri-X", "stock", "400", 20, 405);
    line("Xtol", "Tri-X", "stock", "400", 20, 420);
    const std::string out = dir.file("out");
    g_mkdir(out.c_str(), 0755);
    // A folder of that name blocks the write whatever the user's rights, whereas removed
    // permissions would not stop root.
    g_mkdir((out + "/Xtol.csv").c_str(), 0755); // a folder where the file should go
    std::string failed;
    // One blocked file makes the whole call fail, even though D-76 could be written. The failed
    // path comes back through the pointer, in full.
    EXPECT_FALSE(write_times_per_developer(db, out, &failed).has_value());
    EXPECT_EQ(failed, out + "/Xtol.csv");
}

TEST_F(TimesExport, ExportButton) {
    line("D-76", "Tri-X", "stock", "400", 20, 405);
    const std::string chooser =
        "Dossier où créer l'export des temps (un sous-dossier daté sera créé)";

    // Each expected dialog is queued before the call that opens it, and verify_all_answered then
    // shows that none was left unasked. An empty optional plays the user cancelling the folder
    // choice.
    expect_folder(dialogs, chooser, std::nullopt); // cancelled: nothing
    export_times(admin_operation_of(*this, status));
    dialogs.verify_all_answered();

    const std::string missing = dir.file("missing");
    expect_folder(dialogs, chooser, missing);
    dialogs.expect("Exporter", "Impossible de créer le sous-dossier dans :\n" + missing, Answer::Ok,
                   Buttons::Ok, Icon::Error);
    export_times(admin_operation_of(*this, status));
    dialogs.verify_all_answered();
    // A failed export reports through its dialog only and leaves the status text empty.
    EXPECT_EQ(status.last(), "");

    // The folder name ends in the date and time to the second, so it can be written out in advance
    // only because the test clock stands still.
    const std::string folder = dir.file("Tempiro_temps_20240315_142530");
    expect_folder(dialogs, chooser, dir.path);
    dialogs.expect("Export terminé",
                   "1 fichier(s) (un par révélateur) créés dans :\n" + folder +
                       "\n\nCopiez-les dans le dossier de ressources « csv » pour les importer "
                       "automatiquement.",
                   Answer::Ok, Buttons::Ok, Icon::Information);
    export_times(admin_operation_of(*this, status));
    dialogs.verify_all_answered();
    EXPECT_EQ(status.last(), "Temps exportés vers " + folder);
    EXPECT_TRUE(g_file_test((folder + "/D-76.csv").c_str(), G_FILE_TEST_IS_REGULAR));

    // The same second again: the dated folder exists, nothing is written.
    expect_folder(dialogs, chooser, dir.path);
    // The message names the folder the user chose, not the dated one inside it that already
    // exists.
    dialogs.expect("Exporter", "Impossible de créer le sous-dossier dans :\n" + dir.path,
                   Answer::Ok, Buttons::Ok, Icon::Error);
    export_times(admin_operation_of(*this, status));
    dialogs.verify_all_answered();
}

} // namespace
} // namespace tempiro::test
