/*
 * Checks the import of development times from the bytes of a file to the rows in the database, the
 * counters and the messages shown to the user. A typical test writes a small file with file(),
 * reads it with import(), then compares the shared `counts`, the refused lines and the table.
 * Further tests look at what an import does to rows already stored, inside a transaction the
 * caller holds, or when the database refuses a row or the commit. The last ones drive the dialog
 * version: the answers are scripted first, then the import is run and the script is checked to be
 * used up.
 */
#include "csv/times_import.h"

#include <gtest/gtest.h>

#include "csv/csv_writer.h"
#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

using Fields = std::vector<std::string>;

// `counts` describes the latest import only: a test may import several times and check it after
// each call, without adding up the earlier ones.
struct TimesImport : test::ServicesFixture {
    TimesImportCounts counts;

    // Writing a name a second time replaces the content, which lets a test import a changed
    // version of the same file.
    std::string file(const std::string& name, const std::string& content) {
        test::write_file(dir.file(name), content);
        return dir.file(name);
    }
    // `developer` is the fallback for rows whose file gives none. The result is false when the
    // file as a whole is refused, and true even if some or all of its lines are.
    bool import(const std::string& path, const char* developer = "Rodinal") {
        return import_times_file(db, path, developer, counts);
    }
    // `kept` and `duplicates` are not among the arguments, so tests that depend on them check them
    // separately. A failure is reported at the line in this helper; the name of the counter in the
    // message tells which one is wrong.
    void expect_counts(std::int64_t imported, std::int64_t ignored, std::int64_t zero,
                       std::int64_t added, std::int64_t updated, std::int64_t unchanged) {
        EXPECT_EQ(counts.imported, imported);
        EXPECT_EQ(counts.ignored, ignored);
        EXPECT_EQ(counts.zero_time, zero);
        EXPECT_EQ(counts.added, added);
        EXPECT_EQ(counts.updated, updated);
        EXPECT_EQ(counts.unchanged, unchanged);
    }
    // Reads the table itself, so an import that counts a row without storing it is caught.
    std::int64_t lines() { return db.query_int("SELECT COUNT(*) FROM dev_times"); }
};

TEST_F(TimesImport, HandMadeFile) {
    // Three ways to write a time and three to write a temperature: 6:30 is 6 × 60 + 30 = 390 s,
    // "11 min" is 660 s and 7.5 is 7.5 × 60 = 450 s; a decimal comma and a written °C are both
    // accepted.
    ASSERT_TRUE(import(file("Rodinal.csv", "Film;Dilution;ISO;Temps;Température\n"
                                           "HP5+;1+31;400;6:30;20\n"
                                           "FP4;1+50;125;11 min;20,5\n"
                                           "Tri-X;1+25;400;7.5;24 °C\n")));
    expect_counts(3, 0, 0, 3, 0, 0);
    // The list is ordered by film here, not by line of the file: the second data line comes first
    // and the first one second. The indexes below depend on that.
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].film, "FP4");
    EXPECT_EQ(all[0].developer, "Rodinal");
    EXPECT_EQ(all[0].dilution, "1+50");
    EXPECT_EQ(all[0].iso, "125");
    EXPECT_DOUBLE_EQ(all[0].temperature_c, 20.5);
    EXPECT_EQ(all[0].duration_sec, 660);
    EXPECT_EQ(all[1].duration_sec, 390);
    EXPECT_EQ(all[2].duration_sec, 450); // a bare number is minutes
    EXPECT_DOUBLE_EQ(all[2].temperature_c, 24);
}

TEST_F(TimesImport, ExportHeaderWithDeveloperColumn) {
    // The columns stand in another order than in the file above, so the values land correctly only
    // if the header is followed.
    ASSERT_TRUE(import(file("mixed.csv", "Révélateur;Film;ISO;Dilution;Temps;Température\r\n"
                                         "Xtol;Tri-X;400;Stock;06:45;20\r\n"
                                         ";HP5+;400;1+25;09:00;20\r\n"
                                         "XTOL;FP4;125;1+1;08:00;20\r\n"),
                       "Défaut"));
    expect_counts(3, 0, 0, 3, 0, 0);
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 3u);
    // An empty developer below a filled one continues it, as a merged cell
    // exports; one developer written in two cases is stored under the name
    // first met.
    for (const DevTimeLine& l : all)
        EXPECT_EQ(l.developer, "Xtol") << l.film;
    EXPECT_EQ(all[1].film, "HP5+");
    EXPECT_EQ(all[1].iso, "400");
    EXPECT_EQ(all[1].dilution, "1+25");
    // Counts the names themselves: the two spellings must share one developer row, not just be
    // displayed alike.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers"), 1);
    EXPECT_EQ(counts.notes,
              (std::vector<std::string>{"révélateur vide repris de la ligne du dessus "
                                        "(cellules fusionnées) : ligne 3"}));
    // Only the row above counts: the file's own developer when none is given.
    ASSERT_TRUE(
        import(file("first.csv", "Révélateur;Film;Temps;Temp\n;Delta 100;8;20\n"), "Défaut"));
    // The rows of the first file are still in the table, so the filter picks out the new one; it
    // finds the film although the letter case differs. A developer carried over from the previous
    // file would show here.
    EXPECT_EQ(list_lines(db, "delta").at(0).developer, "Défaut");
}

TEST_F(TimesImport, LineRules) {
    ASSERT_TRUE(import(file("rules.csv", "Film;Dilution;ISO;Temps;Température\n"
                                         "A;1+1;400;0:00;20\n"   // 2 zero_time
                                         "B;1+1;400;0;20\n"      // 3 zero_time: 0 minutes
                                         "C;1+1;400;6:30;\n"     // 4 no temperature
                                         "D;1+1;400;6:30;-150\n" // 5 out of range
                                         ";1+1;400;6:30;20\n"    // 6 no film
                                         "E;1+1;400;abc;20\n"    // 7 no time
                                         "F;1+1;400;0:00;\n"     // 8 zero time, no temperature
                                         "G;1+1;400;0:30;9\n"    // 9 too cold a bath
                                         "H;1+1\n"               // 10 fields missing
                                         "   \n"                 // 11 skipped
                                         "I;\"1+1; stock\";400;5;20\n"
                                         "J;1+1;400;3:00:01;20\n" // 13 longer than 3 h
                                         "K;1+1;400;25:99;20\n"   // 14 not a time
                                         "L;1+1;400;9;20-24\n")));
    expect_counts(2, 9, 2, 2, 0, 0);
    // The quotes keep the semicolon inside the dilution. Split there, the row would have one field
    // too many and its time would be read from the wrong column.
    const std::int64_t id = find_line_id(db, 20, "I", "Rodinal", "1+1; stock", "400");
    // Must hold before the next line, which dereferences the result of the lookup.
    ASSERT_GT(id, 0);
    EXPECT_EQ(load_line(db, id)->duration_sec, 300);
    // Line 6 has no film: it takes the film of the row above (a merged cell).
    EXPECT_GT(find_line_id(db, 20, "D", "Rodinal", "1+1", "400"), 0);
    EXPECT_EQ(lines(), 2);

    // Every line not stored is named with its number, its text and why.
    std::vector<std::string> named;
    // refused_line_text gives the sentence the user reads, so the wording and the quoted line are
    // both under test.
    for (const RefusedLine& r : counts.refused)
        named.push_back(refused_line_text(r));
    const std::vector<std::string> expected = {
        "ligne 2 : « A;1+1;400;0:00;20 » : temps nul (0:00).",
        "ligne 3 : « B;1+1;400;0;20 » : temps nul (0).",
        "ligne 4 : « C;1+1;400;6:30; » : température manquante.",
        "ligne 5 : « D;1+1;400;6:30;-150 » : température hors limites (-150, entre 10 et 45 °C).",
        "ligne 7 : « E;1+1;400;abc;20 » : temps illisible (abc).",
        "ligne 8 : « F;1+1;400;0:00; » : temps nul (0:00).",
        "ligne 9 : « G;1+1;400;0:30;9 » : température hors limites (9, entre 10 et 45 °C).",
        "ligne 10 : « H;1+1 » : temps manquant.",
        "ligne 13 : « J;1+1;400;3:00:01;20 » : temps hors limites (3:00:01, entre 1 s et 3 h).",
        "ligne 14 : « K;1+1;400;25:99;20 » : temps illisible (25:99).",
        "ligne 15 : « L;1+1;400;9;20-24 » : température illisible (20-24).",
    };
    EXPECT_EQ(named, expected);
}

TEST_F(TimesImport, AFirstLineOfDataIsData) {
    // No header: the first line holds a time and a temperature where the
    // positions put them, so it is read like the others.
    ASSERT_TRUE(import(file("noheader.csv", "\n\nHP5+;1+25;400;9;20\nFP4;1+25;125;8;20\n")));
    // Two imported and none ignored: the empty lines at the top are not refused, and the first
    // line with content is not lost as a header. The positions used are film, dilution, ISO, time,
    // temperature.
    expect_counts(2, 0, 0, 2, 0, 0);
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].film, "FP4");
    EXPECT_EQ(all[0].duration_sec, 480);
    EXPECT_EQ(all[1].film, "HP5+");
    EXPECT_EQ(all[1].iso, "400");
    EXPECT_EQ(all[1].dilution, "1+25");
}

TEST_F(TimesImport, ShortHeaderLeavesMissingRolesEmpty) {
    // Dilution and ISO may be absent from the header and are then stored as empty text. Film, time
    // and temperature may not, as the next test shows.
    ASSERT_TRUE(import(file("short.csv", "Film;Temps;Température\nHP5+;9;20\n")));
    expect_counts(1, 0, 0, 1, 0, 0);
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].dilution, "");
    EXPECT_EQ(all[0].iso, "");
    EXPECT_EQ(all[0].duration_sec, 540);
}

// A header that names no film, time or temperature column refuses the file
// with the reason, instead of reading the columns by position.
TEST_F(TimesImport, AHeaderWithoutARequiredColumnRefusesTheFile) {
    // `failure` holds only the part that changes from case to case; the ending common to all is
    // added in the check below.
    struct Case {
        const char* content;
        const char* failure;
    };
    // Each row would be readable by position, with 6:00 in the fourth field. In the first case
    // that field is headed Notes, so taking it for a development time would be a guess.
    const Case cases[] = {
        {"Film;Dilution;ISO;Notes;Temp\nHP5 Plus;1+31;400;6:00;20\n",
         "colonne du temps introuvable dans l'en-tête (Film, Dilution, ISO, Notes, Temp)"},
        {"Nom;Dilution;ISO;Temps;Temp\nHP5 Plus;1+31;400;6:00;20\n",
         "colonne du film introuvable dans l'en-tête (Nom, Dilution, ISO, Temps, Temp)"},
        {"Film;Dilution;ISO;Temps\nHP5 Plus;1+31;400;6:00\n",
         "colonne de la température introuvable dans l'en-tête (Film, Dilution, ISO, Temps)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(import(file("chart.csv", c.content))) << c.content;
        EXPECT_EQ(counts.failure, std::string(c.failure) +
                                      " : aucune ligne n'est lue par position quand la première "
                                      "ligne est un en-tête");
        // No row may be left, and no transaction either: one left open would swallow the work of
        // the next import.
        EXPECT_EQ(lines(), 0);
        EXPECT_FALSE(db.in_transaction());
    }
}

TEST_F(TimesImport, HeaderUnitsApplyToTheirColumn) {
    // The unit in the header applies to bare numbers: 540 under "(s)" is 540 s and not 540
    // minutes, and 68 under "(°F)" is (68 − 32) × 5 / 9 = 20 °C. A value with its own unit, such
    // as "20 °C", ignores the header. The EI column fills the ISO of the stored row.
    ASSERT_TRUE(import(file("units.csv", "Pellicule;Dil.;EI;Durée (s);Temp (°F)\n"
                                         "HP5+;1+25;800;540;68\n"
                                         "FP4;1+25;125;7:30;70\n"
                                         "Tri-X;1+25;400;600;20 °C\n" // a written unit wins
                                         "APX;1+25;100;600;150\n")));
    expect_counts(3, 1, 0, 3, 0, 0);
    EXPECT_EQ(load_line(db, find_line_id(db, 20, "HP5+", "Rodinal", "1+25", "800"))->duration_sec,
              540);
    // 70 °F is 21.11 °C and is found as 21.1, so the lookup needs the converted value to a tenth
    // of a degree.
    EXPECT_GT(find_line_id(db, 21.1, "FP4", "Rodinal", "1+25", "125"), 0);
    EXPECT_GT(find_line_id(db, 20, "Tri-X", "Rodinal", "1+25", "400"), 0);
    ASSERT_EQ(counts.refused.size(), 1u);
    // The limits are applied after the conversion, (150 − 32) × 5 / 9 = 65.6, and the message
    // gives both values so that the user recognises the number in the file.
    EXPECT_EQ(counts.refused[0].reason,
              "température hors limites (150 °F = 65,6 °C, entre 10 et 45 °C)");
}

TEST_F(TimesImport, SecondImportFindsEverythingUnchanged) {
    const std::string path = file("Rodinal.csv", "Film;Dilution;ISO;Temps;Température\n"
                                                 "HP5+;1+25;400;9;20\n"
                                                 "FP4;1+25;125;8;20\n"
                                                 "Tri-X;1+25;400;0:00;20\n");
    ASSERT_TRUE(import(path));
    expect_counts(2, 0, 1, 2, 0, 0);
    ASSERT_TRUE(import(path));
    // The line with a zero time is refused again, while the two stored rows move from added to
    // unchanged. Both still count as imported.
    expect_counts(2, 0, 1, 0, 0, 2);
    EXPECT_EQ(lines(), 2);

    // A changed time updates that line only; other lines are never touched.
    save_line(db, 0, DevTimeLine{0, "Xtol", "HP5+", "Stock", "400", 20, 420});
    // The new content leaves out a film imported before. Its row must stay, hence three rows at
    // the end: a file adds and updates, it does not delete.
    file("Rodinal.csv", "Film;Dilution;ISO;Temps;Température\nHP5+;1+25;400;10;20\n");
    ASSERT_TRUE(import(path));
    expect_counts(1, 0, 0, 0, 1, 0);
    EXPECT_EQ(load_line(db, find_line_id(db, 20, "HP5+", "Rodinal", "1+25", "400"))->duration_sec,
              600);
    EXPECT_EQ(lines(), 3);
}

// What a second file does to a line already stored, by the line's origin
// and by what the file says of its source.
TEST_F(TimesImport, SourcesAndTheUsersOwnLines) {
    // The same sheet as plain source text, and as the text of a row the user has changed. The flag
    // next to it in LineSource tells whose row it is.
    const char* kSheet = "Kodak F-4017, p. 3";
    const char* kMine = "modifié par vous, d'après : Kodak F-4017, p. 3";
    // Exactly one of the last three members is 1 in each case, since the file holds a single line
    // that matches the stored one.
    struct Case {
        const char* what;
        LineSource stored; // the line before, at 9:00
        const char* file;  // header and the same line
        std::int64_t seconds;
        LineSource after;
        std::int64_t updated, unchanged, kept;
    };
    // The rules in short: a published row follows the file, while the user's row gives way only to
    // a file whose Source column marks the line as the user's. Without that column, the stored
    // source survives only if the time is the same, since it would otherwise vouch for a time it
    // never gave.
    const Case cases[] = {
        {"a published line takes the file's time and source",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température;Source\nHP5;1+25;400;9:30;20;Ilford, 2018\n",
         570,
         {"Ilford, 2018", false},
         1,
         0,
         0},
        {"the same time and source is unchanged",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température;Source\nHP5;1+25;400;9:00;20;Kodak F-4017, p. 3\n",
         540,
         {kSheet, false},
         0,
         1,
         0},
        {"a new source alone updates the line",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température;SOURCE\nHP5;1+25;400;9:00;20;Kodak, 2016\n",
         540,
         {"Kodak, 2016", false},
         1,
         0,
         0},
        {"a file without the column keeps the source of the same time",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température\nHP5;1+25;400;9:00;20\n",
         540,
         {kSheet, false},
         0,
         1,
         0},
        {"a file without the column, another time: the old source goes",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température\nHP5;1+25;400;9:30;20\n",
         570,
         {"", false},
         1,
         0,
         0},
        {"the user's changed line stays",
         {kMine, true},
         "Film;Dilution;ISO;Temps;Température;Source\nHP5;1+25;400;9:30;20;Kodak F-4017\n",
         540,
         {kMine, true},
         0,
         0,
         1},
        {"the user's typed line stays, against a file without the column too",
         {"", true},
         "Film;Dilution;ISO;Temps;Température\nHP5;1+25;400;9:30;20\n",
         540,
         {"", true},
         0,
         0,
         1},
        {"the user's own export replaces the user's line",
         {kMine, true},
         "Film;Dilution;ISO;Temps;Température;Source\nHP5;1+25;400;9:30;20;saisi par vous\n",
         570,
         {"", true},
         1,
         0,
         0},
        {"a line marked as changed by the user reads as the user's",
         {kSheet, false},
         "Film;Dilution;ISO;Temps;Température;Source\nHP5;1+25;400;9:30;20;modifié par vous, "
         "d'après : Kodak F-4017, p. 3\n",
         570,
         {kMine, true},
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execute("DELETE FROM dev_times");
        const std::int64_t id =
            save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 20, 540});
        // Set after the save, so that each case starts from exactly the origin it describes,
        // whatever save_line records by itself.
        set_line_source(db, id, c.stored);
        ASSERT_TRUE(import(file("Rodinal.csv", c.file)));
        EXPECT_EQ(counts.updated, c.updated);
        EXPECT_EQ(counts.unchanged, c.unchanged);
        EXPECT_EQ(counts.kept, c.kept);
        // A kept row is not an import. The sum has no `added` because the row exists already.
        EXPECT_EQ(counts.imported, c.updated + c.unchanged);
        // Read by the id from before the import: an update has to change the row in place, not
        // replace it by a new one.
        EXPECT_EQ(load_line(db, id)->duration_sec, c.seconds);
        EXPECT_EQ(load_line_source(db, id), c.after);
    }
    // A new line takes the file's source; "saisi par vous" is the user's line.
    ASSERT_TRUE(
        import(file("Rodinal.csv", "Film;Dilution;ISO;Temps;Température;Source\n"
                                   "FP4;;;8;20;Ilford FP4 PLUS\nPan F;;;7;20;saisi par vous\n"
                                   "Delta;;;6;20;\n")));
    EXPECT_EQ(counts.added, 3);
    // Dilution and ISO are empty in the file, so the lookup passes empty text for both.
    const auto source_of = [&](const char* film) {
        return load_line_source(db, find_line_id(db, 20, film, "Rodinal", "", ""));
    };
    EXPECT_EQ(source_of("FP4"), (LineSource{"Ilford FP4 PLUS", false}));
    EXPECT_EQ(source_of("Pan F"), (LineSource{"", true}));
    EXPECT_EQ(source_of("Delta"), (LineSource{"", false}));
}

TEST_F(TimesImport, SameLineTwiceInOneFile) {
    // The second line differs from the first in letter case and time, the third only in how the
    // same nine minutes are written. Both must be recognised as repeats, and the messages below
    // tell the two situations apart.
    const std::string path = file("twice.csv", "Film;Dilution;ISO;Temps;Température\n"
                                               "HP5+;1+25;400;9;20\n"
                                               "hp5+;1+25;400;10;20\n"
                                               "HP5+;1+25;400;9:00;20\n");
    ASSERT_TRUE(import(path));
    // The first line stands; the repeats are named, not counted as imports.
    expect_counts(1, 0, 0, 1, 0, 0);
    // Repeats have a counter of their own and are not in `ignored`, but they do appear in the list
    // of refused lines.
    EXPECT_EQ(counts.duplicates, 2);
    EXPECT_EQ(lines(), 1);
    ASSERT_EQ(counts.refused.size(), 2u);
    EXPECT_EQ(
        counts.refused[0].reason,
        "doublon de la ligne 2 avec un autre temps (09:00 puis 10:00) : le premier est gardé");
    EXPECT_EQ(counts.refused[1].reason, "doublon de la ligne 2");
    // Imported again, the file changes nothing.
    ASSERT_TRUE(import(path));
    // Were a repeat to overwrite the first line, the time would go from 9 to 10 minutes and back,
    // and this would report an update instead of an unchanged row.
    expect_counts(1, 0, 0, 0, 0, 1);
    EXPECT_EQ(load_line(db, find_line_id(db, 20, "HP5+", "Rodinal", "1+25", "400"))->duration_sec,
              540);
}

TEST_F(TimesImport, AnExposureIndexColumnKeepsEachPublishedTime) {
    // Both rows have ISO 400 and differ only in EI. The EI takes the place of the ISO in the
    // stored row; with 400 kept for both, the second would be a duplicate and its time would be
    // lost.
    const std::string path = file("Xtol.csv", "Film;ISO;EI;Dilution;Temps;Temp\n"
                                              "Tri-X;400;800;stock;8:00;20\n"
                                              "Tri-X;400;1600;stock;10:00;20\n");
    ASSERT_TRUE(import(path));
    expect_counts(2, 0, 0, 2, 0, 0);
    EXPECT_EQ(lines(), 2);
    ASSERT_TRUE(import(path));
    expect_counts(2, 0, 0, 0, 0, 2);
    EXPECT_EQ(
        load_line(db, find_line_id(db, 20, "Tri-X", "Rodinal", "stock", "1600"))->duration_sec,
        600);
}

TEST_F(TimesImport, EncodingsAndSeparators) {
    // UTF-16LE with byte order mark, CR LF line ends.
    const std::u16string text16 = u"Révélateur;Film;Température;Temps\r\nAdonal;Fomapan;20;7\r\n";
    std::string utf16 = "\xFF\xFE";
    // Low byte first, as UTF-16LE requires: é, U+00E9, becomes E9 00. The bytes are appended one
    // at a time because the text contains zeros, which would end a C string early.
    for (char16_t u : text16) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    }
    ASSERT_TRUE(import(file("u16.csv", utf16)));
    expect_counts(1, 0, 0, 1, 0, 0);
    // Latin-1 accented header and values, CR line ends, commas.
    ASSERT_TRUE(import(file("latin1.csv", "R\xE9v\xE9lateur,Film,Temp\xE9rature,Temps\r"
                                          "Caff\xE9ine,Ferrania P30,20,12\r")));
    // The \xE9 escapes are each followed by a letter that is not a hex digit; a letter from a to f
    // would be taken as part of the escape.
    expect_counts(1, 0, 0, 1, 0, 0);
    // TAB-separated.
    ASSERT_TRUE(import(file("tab.csv", "Film\tTemps\tTemp\nDelta 100\t8:00\t20\n")));
    expect_counts(1, 0, 0, 1, 0, 0);

    // The three files add up in the table and come back by developer, so the rows without a
    // developer column, under the fallback name, are last.
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].developer, "Adonal");
    EXPECT_EQ(all[0].film, "Fomapan");
    EXPECT_EQ(all[0].duration_sec, 420);
    // The single Latin-1 byte E9 has to arrive as the same é that the UTF-16 file holds, since
    // text is stored in one encoding whatever the file used.
    EXPECT_EQ(all[1].developer, "Caffé"
                                "ine");
    EXPECT_EQ(all[1].film, "Ferrania P30");
    EXPECT_EQ(all[2].film, "Delta 100");
    EXPECT_EQ(all[2].developer, "Rodinal");
}

TEST_F(TimesImport, FailuresStoreNothing) {
    const std::string good = file("good.csv", "Film;Temps;Temp\nHP5+;9;20\n");
    // No text at all, only a byte order mark, no such file, a directory in place of a file, then a
    // good file with a blank developer name. Each is refused as a whole.
    EXPECT_FALSE(import(file("empty.csv", "")));
    EXPECT_FALSE(import(file("bom.csv", "\xEF\xBB\xBF")));
    EXPECT_FALSE(import(dir.file("missing.csv")));
    EXPECT_FALSE(import(dir.path));
    EXPECT_FALSE(import(good, ""));
    EXPECT_FALSE(import(good, "   "));
    expect_counts(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(lines(), 0);
    // The developer name must not stay behind without rows.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers"), 0);
    EXPECT_FALSE(db.in_transaction());
}

TEST_F(TimesImport, HeaderOnlyOrBlankFileImportsNothing) {
    ASSERT_TRUE(import(file("header.csv", "Film;Temps;Temp\n")));
    expect_counts(0, 0, 0, 0, 0, 0);
    // Unlike the empty file above, this one has content, so it is read successfully and simply
    // yields nothing.
    ASSERT_TRUE(import(file("blank.csv", " \n\n")));
    EXPECT_EQ(lines(), 0);
}

TEST_F(TimesImport, InsideACallersTransaction) {
    const std::string path = file("t.csv", "Film;Temps;Temp\nHP5+;9;20\n");
    {
        // Leaving the block without a commit rolls everything back, so the import must neither
        // commit nor close a transaction it did not open.
        Transaction outer(db);
        ASSERT_TRUE(outer.ok());
        ASSERT_TRUE(import(path));
        expect_counts(1, 0, 0, 1, 0, 0);
        EXPECT_TRUE(db.in_transaction()); // the caller's, still open
        // Rolled back with the caller's transaction.
    }
    EXPECT_EQ(lines(), 0);
    {
        Transaction outer(db);
        // The rollback left nothing behind, so this import starts again from an empty table, and
        // its row lasts only because of the outer commit.
        ASSERT_TRUE(import(path));
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(lines(), 1);
}

TEST_F(TimesImport, DatabaseRefusalsAreIgnoredLines) {
    // A trigger stands for any statement the database refuses.
    db.execute("CREATE TRIGGER no_fp4 BEFORE INSERT ON dev_times WHEN NEW.iso = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(import(file("t.csv", "Film;Dilution;ISO;Temps;Temp\n"
                                     "HP5+;1+25;400;9;20\n"
                                     "FP4;1+25;bad;8;20\n"
                                     "Tri-X;1+25;400;7;20\n")));
    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open. The row
    // before the refused one and the row after it must therefore both be stored.
    expect_counts(2, 1, 0, 2, 0, 0);
    EXPECT_EQ(lines(), 2);
}

TEST_F(TimesImport, RefusedCommitStoresNothingAndFails) {
    // A deferred foreign key that only the COMMIT checks, broken by every line.
    db.execute("CREATE TABLE audit (film_id INTEGER REFERENCES films(id) "
               "DEFERRABLE INITIALLY DEFERRED)");
    // No film has an id 1000 above the one just used, so each insert leaves a broken reference
    // that SQLite accepts until the COMMIT.
    db.execute("CREATE TRIGGER audit_lines AFTER INSERT ON dev_times "
               "BEGIN INSERT INTO audit VALUES (NEW.film_id + 1000); END");
    EXPECT_FALSE(import(file("t.csv", "Film;Temps;Temp\nHP5+;9;20\nFP4;8;20\n")));
    // Both rows had gone in before the commit failed, so the counters have to be set back to zero.
    // SQLite also leaves the transaction open after such a COMMIT, and the import has to roll it
    // back itself.
    expect_counts(0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM films"), 0);
}

// Records the prompt's proposal, then answers through the scripted double.
struct ProposalDialogs final : Dialogs {
    test::ScriptedDialogs& inner;
    std::string proposal;
    explicit ProposalDialogs(test::ScriptedDialogs& d) : inner(d) {}
    Answer message(std::string_view t, std::string_view x, Buttons b, Icon i) override {
        return inner.message(t, x, b, i);
    }
    std::optional<std::string> prompt(std::string_view t, std::string_view l,
                                      std::string_view p) override {
        // Copied into a string because the view need not stay valid after the call.
        proposal = p;
        return inner.prompt(t, l, p);
    }
    std::optional<std::string> open_file(std::string_view t, const std::string& f,
                                         std::span<const FileFilter> filters) override {
        EXPECT_EQ(t, "Importer un CSV de temps de développement");
        EXPECT_EQ(filters.size(), 2u);
        // EXPECT lets the test go on, so the size is tested again before the filters are read by
        // index.
        if (filters.size() == 2) {
            EXPECT_EQ(filters[0].name, "Fichiers CSV (*.csv)");
            EXPECT_EQ(filters[1].name, "Tous les fichiers (*.*)");
        }
        return inner.open_file(t, f, filters);
    }
    std::optional<std::string> save_file(std::string_view t, const std::string& f,
                                         std::string_view n,
                                         std::span<const FileFilter> filters) override {
        return inner.save_file(t, f, n, filters);
    }
    std::optional<std::string> choose_folder(std::string_view t, const std::string& f) override {
        return inner.choose_folder(t, f);
    }
};

constexpr const char* kAsk = "Nom du révélateur correspondant à ce fichier :";

TEST_F(TimesImport, DialogImportsAndReports) {
    const std::string path = file("HC-110.csv", "Film;Dilution;ISO;Temps;Température\n"
                                                "HP5+;B;400;5;20\n"
                                                "FP4;B;125;x;20\n");
    // The script is written on `dialogs` while the import talks to `seam`, which forwards to it;
    // both share one list of answers.
    ProposalDialogs seam(dialogs);
    // The answers are scripted in the order the import asks: file, developer name, report. The
    // name is typed with spaces around it and the report shows it trimmed.
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV", kAsk, std::string("  Kodak HC-110 "))
        .expect("Import terminé",
                "1 temps importés pour « Kodak HC-110 » : HP5+ (1).\n1 ligne(s) ignorée(s) (film, "
                "temps ou "
                "température illisibles).\n\nLignes non importées :\nligne 3 : « FP4;B;125;x;20 "
                "» : temps illisible (x).",
                Answer::Ok, Buttons::Ok, Icon::Information);
    // The result tells that an import took place, not how many rows it stored: the second run
    // below also returns 1, with no time imported.
    EXPECT_EQ(import_times_csv_dialog(db, seam, dialog_start_folder(places.database, places.home)),
              1);
    dialogs.verify_all_answered();
    EXPECT_EQ(seam.proposal, "HC-110");
    EXPECT_EQ(list_lines(db, "").at(0).developer, "Kodak HC-110");

    // The line is the user's once changed: the same file again leaves it.
    update_line_duration(db, list_lines(db, "").at(0).id, 330);
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV", kAsk, std::string("Kodak HC-110"))
        .expect("Import terminé",
                "0 temps importés pour « Kodak HC-110 ».\n1 ligne(s) ignorée(s) (film, temps ou "
                "température illisibles).\n1 ligne(s) conservée(s) : vous les aviez saisies ou "
                "modifiées.\n\nLignes non importées :\nligne 3 : « FP4;B;125;x;20 » : temps "
                "illisible (x).",
                Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_EQ(import_times_csv_dialog(db, seam, dialog_start_folder(places.database, places.home)),
              1);
    dialogs.verify_all_answered();
    EXPECT_EQ(list_lines(db, "").at(0).duration_sec, 330);
}

TEST_F(TimesImport, DialogStopsOnCancelOrEmptyName) {
    const std::string path = file("Rodinal.csv", "Film;Temps;Temp\nHP5+;9;20\n");
    // Three ways out: no file chosen, no name given, a name made of spaces only. Each returns 0
    // without a report, so no message is scripted.
    dialogs.expect_open("Importer un CSV de temps de développement", std::nullopt);
    EXPECT_EQ(
        import_times_csv_dialog(db, dialogs, dialog_start_folder(places.database, places.home)), 0);
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV", kAsk, std::nullopt);
    EXPECT_EQ(
        import_times_csv_dialog(db, dialogs, dialog_start_folder(places.database, places.home)), 0);
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV", kAsk, std::string("   "));
    EXPECT_EQ(
        import_times_csv_dialog(db, dialogs, dialog_start_folder(places.database, places.home)), 0);
    dialogs.verify_all_answered();
    EXPECT_EQ(lines(), 0);
}

TEST_F(TimesImport, DialogReportsAnUnreadableFile) {
    const std::string path = file("empty.csv", "");
    // The name is asked for before the file is read, so even an empty file goes through the
    // prompt. The error names the full path.
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV", kAsk, std::string("Rodinal"))
        .expect("Import impossible", "Le fichier est vide ou illisible :\n" + path, Answer::Ok,
                Buttons::Ok, Icon::Error);
    EXPECT_EQ(
        import_times_csv_dialog(db, dialogs, dialog_start_folder(places.database, places.home)), 0);
    dialogs.verify_all_answered();
}

} // namespace
} // namespace tempiro
