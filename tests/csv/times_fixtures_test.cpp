// Files written the way other programs write them (tests/fixtures/times):
// every line is either stored with exactly the right film, dilution, ISO,
// temperature and time, or refused and named with its line number. No
// line is ever stored with a wrong value.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "csv/times_import.h"
#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// One row the table must hold after an import. The tables below fill the members by position and
// text_of prints them in the same order, so a new or moved member has to be changed in all of
// these places. The temperature is in °C and the time in seconds: 65 minutes is written 3900.
struct Stored {
    const char* developer;
    const char* film;
    const char* dilution;
    const char* iso;
    double temperature;
    std::int64_t seconds;
};

// What one file must leave behind. The order of `stored` is free, since both sides are sorted
// before they are compared, but `refused_lines` must run in the order the import reports them.
// Entries that stop after the refused lines keep the null `failure`, and so expect the import to
// succeed.
struct Fixture {
    const char* file;
    std::vector<Stored> stored;              // every line of the table afterwards
    std::vector<std::int64_t> refused_lines; // the numbers of the lines named
    const char* failure = nullptr;           // the whole file refused, and why
};

// TEMPIRO_SOURCE_DIR is a macro the build has to define; the fixtures are read from the source
// tree, not copied next to the test program.
std::string fixture_path(const char* name) {
    return std::string(TEMPIRO_SOURCE_DIR) + "/tests/fixtures/times/" + name;
}

// Exact to the thousandth, whatever the locale and the display format.
std::string millidegrees(double c) {
    // llround goes to the nearest integer, so a product that lands a hair below 37800 still gives
    // 37800, where a cast would cut it to 37799. An integer also prints without a decimal
    // separator, which a locale could change.
    return std::to_string(std::llround(c * 1000)) + " m°C";
}

// Both overloads must build the same layout, because the test compares the strings and not the
// members. A difference then shows in the failure message as two readable rows, with 20.5 °C
// printed as 20500 m°C.
std::string text_of(const DevTimeLine& l) {
    return l.developer + " | " + l.film + " | " + l.dilution + " | " + l.iso + " | " +
           millidegrees(l.temperature_c) + " | " + std::to_string(l.duration_sec);
}
// The first member is wrapped in std::string because two C strings cannot be added; from there on
// each + appends to a string.
std::string text_of(const Stored& s) {
    return std::string(s.developer) + " | " + s.film + " | " + s.dilution + " | " + s.iso + " | " +
           millidegrees(s.temperature) + " | " + std::to_string(s.seconds);
}

// Adds nothing of its own: `db` comes from the base, and the name groups the tests of this suite.
struct TimesFixtures : test::RunFixture {};

// Runs each file through the same steps: empty the table, import, then compare the stored rows,
// the refused line numbers and the counts. The checks are EXPECT and not ASSERT, so a file that
// fails does not hide the result of the next ones.
TEST_F(TimesFixtures, EveryLineRightOrNamed) {
    // A developer equal to the file's name without its extension is the fallback the loop passes
    // to the import; another developer was read from the file itself. Rows that differ only a
    // little are meant to stay apart: 23.9 and 24 °C in the Fahrenheit table are two lines with
    // two times.
    const Fixture fixtures[] = {
        {"Tableur Windows-1252.csv",
         {
             {"Tableur Windows-1252", "Adox CHS 100 II", "1+25", "100", 18, 3900},
             {"Tableur Windows-1252", "Fomapan 100", "1+25", "100", 20, 360},
             {"Tableur Windows-1252", "Ilford HP5+", "1+1", "400", 20, 450},
             {"Tableur Windows-1252", "Kodak T-Max 400", "1+4", "400", 20, 450},
             {"Tableur Windows-1252", "Rollei RPX 25", "1+50", "25", 20.5, 750},
         },
         {7, 8, 9}},
        {"Texte Unicode.csv",
         {
             {"Kodak Xtol", "Ilford HP5+", "1+1", "400", 20, 660},
             {"Kodak Xtol", "Kodak Tri-X 400", "stock", "400", 20, 405},
             // An empty developer cell below one continues it (a merged cell).
             {"Kodak Xtol", "Fomapan 400", "1+1", "400", 21, 630},
         },
         {5}},
        {"Python csv.csv",
         {
             {"Rodinal", "APX \"100\"", "1+100", "100", 20, 3600},
             {"Rodinal", "Delta 400, 120", "1+25", "400", 20, 540},
             {"Rodinal", "Foma Retropan 320 Soft", "1+50", "320", 20, 750},
         },
         {5, 6}},
        {"sqlite3 csv.csv",
         {
             {"sqlite3 csv", "Delta 3200", "1+4", "3200", 20, 570},
             {"sqlite3 csv", "HP5 Plus", "1+9", "400", 20, 390},
         },
         {4, 5}},
        {"En-têtes français.csv",
         {
             {"En-têtes français", "Ilford FP4+", "1+31", "125", 20, 450},
             {"En-têtes français", "Ilford HP5+", "1+31", "400", 20.5, 450},
             {"En-têtes français", "Ilford XP2", "C-41", "400", 38, 195},
             {"En-têtes français", "Kodak Portra 400", "C-41", "400", 37.8, 195},
         },
         {6}},
        {"Colonne EI.csv",
         {
             {"Colonne EI", "Kodak Tri-X 400", "stock", "1600", 20, 600},
             {"Colonne EI", "Kodak Tri-X 400", "stock", "400", 20, 405},
             {"Colonne EI", "Kodak Tri-X 400", "stock", "800", 20, 480},
         },
         {5}},
        {"Fahrenheit.csv",
         {
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 20, 420},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 23.9, 360},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 24, 300},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 30, 270},
         },
         {5}},
        // A time column per format: one line per format, named in the film's line.
        {"Formats 35mm et 120.csv",
         {
             {"Formats 35mm et 120", "Ilford FP4+ (120)", "1+31", "125", 20, 360},
             {"Formats 35mm et 120", "Ilford FP4+ (135)", "1+31", "125", 20, 330},
             {"Formats 35mm et 120", "Ilford HP5+ (120)", "1+31", "400", 20, 390},
             {"Formats 35mm et 120", "Ilford HP5+ (135)", "1+31", "400", 20, 360},
         },
         {}},
        {"Sans en-tête.csv",
         {
             {"Sans en-tête", "Ilford FP4+", "1+4", "125", 20, 240},
             {"Sans en-tête", "Ilford HP5+", "1+4", "400", 20, 300},
         },
         {}},
        // The chart: a time per format; an empty or dashed cell is no
        // time for that format, a row with none is named.
        {"Temps par format.csv",
         {
             {"Temps par format", "Ilford HP5 Plus (135)", "1+1", "400", 20, 660},
             {"Temps par format", "Ilford HP5 Plus (120)", "1+1", "400", 20, 720},
             {"Temps par format", "Ilford HP5 Plus (plan-film)", "1+1", "400", 20, 720},
             {"Temps par format", "Kodak Tri-X 400 (135)", "stock", "400", 20, 405},
             {"Temps par format", "Kodak Tri-X 400 (120)", "stock", "400", 20, 450},
             {"Temps par format", "Ilford Delta 100 (120)", "1+1", "100", 20, 540},
             {"Temps par format", "Ilford Delta 100 (plan-film)", "1+1", "100", 20, 570},
         },
         {5}},
        {"Temps par format et temps seul.csv",
         {},
         {},
         "une colonne de temps et des colonnes de temps par format (« Temps », « Temps 120 ») : "
         "le fichier n'est pas lu, pour ne pas prendre l'une pour l'autre"},
    };
    // What LibreOffice Calc exports (real exports, see sheets/README.md) and
    // what Excel writes, of a sheet laid out as people keep their charts: a
    // title and a note above the header, developer and film cells merged
    // down their group, spacer rows, times in a fraction format.
    const std::vector<Stored> calc = {
        {"Kodak D-76", "Kodak Tri-X 400", "stock", "400", 20, 405},
        {"Kodak D-76", "Kodak Tri-X 400", "1+1", "400", 20, 585},
        {"Kodak D-76", "Ilford HP5 Plus", "stock", "400", 20.5, 450},
        {"Ilford ID-11", "Ilford FP4 Plus", "stock", "125", 20, 510},
        {"Ilford ID-11", "Ilford Delta 100", "1+1", "100", 20, 660},
    };
    // Shared by three files, as `calc` is by six: the separator and the encoding change from one
    // file to the next, the rows must not.
    const std::vector<Stored> excel = {
        {"Kodak XTOL", "Kodak Tri-X 400", "stock", "400", 20, 405},
        {"Kodak XTOL", "Kodak Tri-X 400", "1+1", "400", 20, 585},
        {"Kodak XTOL", "Ilford HP5 Plus", "stock", "400", 20.5, 450},
        {"Ilford Ilfotec DD-X", "Ilford Delta 400", "1+4", "400", 20, 480},
        {"Ilford Ilfotec DD-X", "Kodak T-MAX 400", "1+4", "400", 20, 390},
    };
    // The empty refused lists matter as much as the rows: a title, a note or a spacer row reported
    // as a refused line fails the test.
    const Fixture sheets[] = {
        {"LibreOffice fr point-virgule UTF-8.csv", calc, {}},
        {"LibreOffice fr point-virgule Windows-1252.csv", calc, {}},
        {"LibreOffice fr tabulation UTF-16.csv", calc, {}},
        {"LibreOffice en virgule UTF-8.csv", calc, {}},
        {"LibreOffice en point-virgule UTF-8.csv", calc, {}},
        {"LibreOffice en tabulation Windows-1252.csv", calc, {}},
        {"LibreOffice fr temps par format.csv",
         {
             {"LibreOffice fr temps par format", "Ilford HP5 Plus (135)", "1+1", "400", 20, 660},
             {"LibreOffice fr temps par format", "Ilford HP5 Plus (120)", "1+1", "400", 20, 720},
             {"LibreOffice fr temps par format", "Ilford HP5 Plus (plan-film)", "1+1", "400", 20,
              720},
             {"LibreOffice fr temps par format", "Kodak Tri-X 400 (135)", "stock", "400", 20, 405},
             {"LibreOffice fr temps par format", "Kodak Tri-X 400 (120)", "stock", "400", 20, 450},
             {"LibreOffice fr temps par format", "Ilford Delta 100 (120)", "1+1", "100", 20, 540},
             {"LibreOffice fr temps par format", "Ilford Delta 100 (plan-film)", "1+1", "100", 20,
              570},
         },
         {}},
        {"Excel fr point-virgule Windows-1252.csv", excel, {}},
        {"Excel fr CSV UTF-8.csv", excel, {}},
        {"Excel en virgule Windows-1252.csv", excel, {}},
    };
    // Both tables are copied into one list so that a single loop applies the same checks to them.
    std::vector<Fixture> all(std::begin(fixtures), std::end(fixtures));
    all.insert(all.end(), std::begin(sheets), std::end(sheets));
    for (const Fixture& f : all) {
        SCOPED_TRACE(f.file);
        // Rows go first, since a name is an orphan only once no line uses it. Names left behind
        // would decide the spelling of the next file's rows: the last `excel` row writes in
        // capitals a film name that the first table has in mixed case, and the text comparison
        // tells them apart.
        db.execute("DELETE FROM dev_times");
        purge_orphan_names(db); // each file names its films in its own letter case
        const std::string path = fixture_path(f.file);
        std::string stem = f.file;
        // Cuts at the last dot, so "Python csv.csv" gives "Python csv". A fixture name needs a
        // dot: without one, rfind returns npos and erase throws.
        stem.erase(stem.rfind('.'));
        TimesImportCounts counts;
        const bool ok = import_times_file(db, path, stem, counts);
        // For a refused file the result must be false, and since its `stored` list is empty, the
        // comparison further down also proves that no row was written.
        EXPECT_EQ(ok, f.failure == nullptr);
        if (f.failure) {
            EXPECT_EQ(counts.failure, f.failure);
        }

        std::vector<std::string> got, want;
        // The empty filter lists the whole table, so a row the file should not have produced is
        // seen too.
        for (const DevTimeLine& l : list_lines(db, ""))
            got.push_back(text_of(l));
        for (const Stored& s : f.stored)
            want.push_back(text_of(s));
        // The list comes back in the store's order and the expected rows are in the order they
        // were typed. Sorting both removes that difference but keeps repeats, so a row stored
        // twice still fails.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);

        // Not sorted, unlike the rows: the refusals must come in the expected order. Each one must
        // also carry a reason and the text of the line, without which the user could not find it.
        std::vector<std::int64_t> named;
        for (const RefusedLine& r : counts.refused) {
            named.push_back(r.line);
            EXPECT_FALSE(r.reason.empty());
            EXPECT_FALSE(r.text.empty());
        }
        EXPECT_EQ(named, f.refused_lines);
        // The counts match the table: nothing counted twice, nothing lost.
        EXPECT_EQ(counts.imported, static_cast<std::int64_t>(f.stored.size()));
        // Only the sum of the three counters is checked here, not which of them a refused line
        // went to. `imported` counts stored rows and not lines of the file: a chart with a time
        // per format gives up to three rows for one film.
        EXPECT_EQ(counts.ignored + counts.zero_time + counts.duplicates,
                  static_cast<std::int64_t>(f.refused_lines.size()));
    }
}

// The report says what the reader did of a spreadsheet's layout on its own.
TEST_F(TimesFixtures, TheReportSaysWhatTheLayoutMeant) {
    // One object serves both imports of this test; the exact comparison of the notes after the
    // second one shows that nothing of the first report remains.
    TimesImportCounts counts;
    ASSERT_TRUE(import_times_file(db, fixture_path("LibreOffice fr point-virgule UTF-8.csv"),
                                  "LibreOffice", counts));
    EXPECT_EQ(counts.notes,
              (std::vector<std::string>{
                  "en-tête lu ligne 4 : les lignes au-dessus (titre, notes) sont ignorées",
                  "révélateur vide repris de la ligne du dessus (cellules fusionnées) : lignes 6, "
                  "7, 10",
                  "film vide repris de la ligne du dessus (cellules fusionnées) : ligne 6"}));
    EXPECT_TRUE(counts.refused.empty()); // the spacer rows say nothing
    // The number in parentheses is the count of rows for a film, so the film stored with two
    // dilutions shows (2). The fallback name passed here does not appear, because the rows carry
    // developers of their own.
    EXPECT_EQ(stored_summary(counts, "LibreOffice"),
              "5 temps importés pour 2 révélateurs :\n« Kodak D-76 » : 3 temps, Kodak Tri-X 400 "
              "(2), Ilford HP5 Plus (1).\n« Ilford ID-11 » : 2 temps, Ilford FP4 Plus (1), Ilford "
              "Delta 100 (1).");
    // The table still holds the first file's rows. They carry other developers, so they match none
    // of the rows read here.
    ASSERT_TRUE(
        import_times_file(db, fixture_path("Temps par format.csv"), "Temps par format", counts));
    EXPECT_EQ(counts.notes, (std::vector<std::string>{
                                "un temps par format (135, 120, plan-film) : chaque film est "
                                "importé une fois par format, le format entre parenthèses après "
                                "son nom"}));
    // ASSERT stops the test before element 0 is read from an empty list.
    ASSERT_EQ(counts.refused.size(), 1u);
    EXPECT_EQ(counts.refused[0].reason, "aucun temps dans les colonnes « Temps 135 », « Temps "
                                        "120 », « Temps plan-film »");
}

// Imported again, every fixture changes nothing and reports nothing new.
TEST_F(TimesFixtures, ASecondImportChangesNothing) {
    // The table is not emptied between files and they share one fallback developer, so a first
    // import may meet rows of an earlier file. One film at 1+4, ISO 400 and 20 °C has 450 s in the
    // first file and 420 s in the Fahrenheit one, which therefore updates it.
    for (const char* name :
         {"Tableur Windows-1252.csv", "Texte Unicode.csv", "Python csv.csv", "sqlite3 csv.csv",
          "En-têtes français.csv", "Colonne EI.csv", "Fahrenheit.csv", "Sans en-tête.csv"}) {
        SCOPED_TRACE(name);
        TimesImportCounts first, second;
        ASSERT_TRUE(import_times_file(db, fixture_path(name), "Défaut", first));
        // Counted between the two imports, so the rows of earlier files are in both totals.
        const std::int64_t rows = db.query_int("SELECT COUNT(*) FROM dev_times");
        ASSERT_TRUE(import_times_file(db, fixture_path(name), "Défaut", second));
        EXPECT_EQ(second.added + second.updated, 0);
        // Compared with `imported` and not with `added`, because the first import may itself have
        // updated rows or found them unchanged. The second must find all of them unchanged.
        EXPECT_EQ(second.unchanged, first.imported);
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), rows);
    }
}

} // namespace
} // namespace tempiro
