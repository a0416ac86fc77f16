// Files nobody in the team wrote, made to hurt: lines and names far too
// long, NUL bytes, control characters, a byte order mark in the middle, a
// UTF-8 file with one damaged byte, a file far too large. Nothing is ever
// stored wrong, and every line refused says why, in French.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/text_file.h"
#include "csv/coefficient_files.h"
#include "csv/import_tally.h"
#include "csv/sequence_files.h"
#include "csv/times_import.h"
#include "csv/times_rows.h"
#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

using namespace std::string_literals; // NUL bytes inside the samples

struct HostileFiles : test::ServicesFixture {
    TimesImportCounts counts;
    std::string file(const std::string& name, const std::string& content) {
        test::write_file(dir.file(name), content);
        return dir.file(name);
    }
    std::vector<std::string> films() {
        std::vector<std::string> out;
        for (const DevTimeLine& l : list_lines(db, ""))
            out.push_back(l.film);
        return out;
    }
    std::vector<std::string> reasons() {
        std::vector<std::string> out;
        for (const RefusedLine& r : counts.refused)
            out.push_back("ligne " + std::to_string(r.line) + " : " + r.reason);
        return out;
    }
};

TEST_F(HostileFiles, NothingStoredWrongEveryRefusalSaid) {
    const std::string header = "Film;Dilution;ISO;Temps;Température\n";
    const std::string huge_name(1000, 'A');
    const std::string huge_line = "Tri-X " + std::string(kLongestTimesLine, 'x') + ";1+1;400;9;20";
    const std::string text = header +                         // 1
                             "Ilford\0HP5+;1+1;400;9;20\n"s + // 2: NUL cuts a name
                             "Fomapan\x01"
                             "100;1+1;100;7;20\n" + // 3: a control character
                             huge_name +
                             ";1+1;400;9;20\n" +              // 4: a name of 1 000 letters
                             huge_line + "\n" +               // 5: a line of 64 KiB and more
                             "Rétro 400S;1+1;400;9;20\n" +    // 6: read as UTF-8
                             "Delta\xE9 100;1+1;100;9;20\n" + // 7: one damaged byte
                             "\xEF\xBB\xBF"
                             "Delta 400;1+1;400;8;20\n"; // 8: a mark inside
    ASSERT_TRUE(import_times_file(db, file("hostile.csv", text), "Rodinal", counts));
    // Only what reads whole and right is stored, with its name intact.
    EXPECT_EQ(films(), (std::vector<std::string>{"Delta 400", "Rétro 400S"}));
    EXPECT_EQ(reasons(),
              (std::vector<std::string>{
                  "ligne 2 : caractère nul (U+0000) dans la ligne",
                  "ligne 3 : caractère de contrôle (U+0001) dans la ligne",
                  "ligne 4 : nom du film trop long (1\xE2\x80\xAF"
                  "000 caractères ; 300 au plus)",
                  "ligne 5 : ligne trop longue (65\xE2\x80\xAF"
                  "555 octets ; 65\xE2\x80\xAF"
                  "536 au plus)",
                  "ligne 7 : octets illisibles dans la ligne (le fichier est lu en UTF-8, cette "
                  "ligne n'en est pas)",
              }));
    EXPECT_EQ(counts.notes,
              (std::vector<std::string>{"marque d'ordre des octets (BOM) retirée : ligne 8"}));
    // The report quotes a refused line cut short, never whole.
    for (const RefusedLine& r : counts.refused)
        EXPECT_LE(r.text.size(), 310u) << r.line;
}

TEST_F(HostileFiles, AFileFarTooLargeIsRefusedUnread) {
    const std::string path = file("big.csv", "Film;Temps;Temp\n");
    // 200 MB of one line, as an attacker or a wrong file gives: sparse, so
    // the test writes nothing, and the import reads nothing of it.
    ASSERT_EQ(truncate(path.c_str(), 200LL * 1024 * 1024), 0);
    EXPECT_FALSE(import_times_file(db, path, "Rodinal", counts));
    EXPECT_EQ(counts.failure, "fichier trop grand (200,0 Mo ; 16,0 Mo au plus)");
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times WHERE developer_id IN (SELECT id "
                           "FROM developers WHERE name = 'Rodinal')"),
              0);
    // The editor's import says so.
    dialogs.expect_open("Importer un CSV de temps de développement", path)
        .expect_prompt("Importer un CSV",
                       "Nom du révélateur correspondant à ce fichier :", std::string("Rodinal"))
        .expect("Import impossible",
                "Le fichier n'est pas importé :\n" + path +
                    "\n\nfichier trop grand (200,0 Mo ; 16,0 Mo au plus).",
                Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_EQ(import_times_csv_dialog(db, dialogs, dir.path), 0);
    dialogs.verify_all_answered();
}

// A quote that opens a field and never closes takes no other line with it.
TEST_F(HostileFiles, AnUnclosedQuoteSpoilsOnlyItsLine) {
    ASSERT_TRUE(import_times_file(db,
                                  file("quotes.csv", "Film;Temps;Temp\n"
                                                     "\"HP5;9;20\n"
                                                     "FP4;8;20\n"
                                                     "Delta 100;7;20\n"),
                                  "Rodinal", counts));
    EXPECT_EQ(films(), (std::vector<std::string>{"Delta 100", "FP4"}));
    ASSERT_EQ(counts.refused.size(), 1u);
    EXPECT_EQ(counts.refused[0].line, 2);
}

// The coefficient and sequence files refuse the same damaged names.
TEST_F(HostileFiles, TypedFilesRefuseDamagedNames) {
    ImportTally tally;
    import_sequences_text(db,
                          "Suite;Ordre;Étape;Durée\nArrêt\0bis;1;Arrêt;1\nRinçage;1;Eau\x02;10\n"
                          "Fixage;1;Fixateur;5\n"s,
                          false, tally);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences WHERE name = 'Fixage'"), 1);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sequences WHERE name LIKE 'Arr%' OR name LIKE "
                           "'Rin%'"),
              0);
    EXPECT_NE(tally.Errors.find("Suites : ligne 2 ignorée (caractère nul (U+0000) dans la ligne)."),
              std::string::npos)
        << tally.Errors;
    EXPECT_NE(tally.Errors.find(
                  "Suites : ligne 3 ignorée (caractère de contrôle (U+0002) dans la ligne)."),
              std::string::npos)
        << tally.Errors;
    import_coefficients_text(db, "Révélateur;Temp_pct_par_C\nD-76\x1B;7\n", false, tally);
    EXPECT_NE(tally.Errors.find("Coefficients : ligne 2 ignorée (caractère de contrôle (U+001B)"),
              std::string::npos)
        << tally.Errors;
}

} // namespace
} // namespace tempiro
