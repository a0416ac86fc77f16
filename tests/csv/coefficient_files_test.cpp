/*
 * Imports small coefficient files, held as text, into a real database and checks what is stored,
 * counted and reported. A test may first add developers with known values, then import; it reads
 * the rows back through load_coefficients or SQL and compares the tally, which brief() turns into
 * one string. The tally adds up over imports, so a test that imports again resets it first. The
 * last test writes a file from the database and imports it again to show that nothing changes.
 */
#include "csv/coefficient_files.h"

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "csv_fixture.h"
#include "knowledge/coefficients.h"

namespace tempiro::test {
namespace {

struct CoefficientFile : CsvFixture {
    // Filled by import() and not cleared by it: counts and error texts from an earlier call stay
    // until the test assigns an empty tally.
    ImportTally tally;

    // Push, pull and dilution exponent are left to the table's own defaults, 1.23, 0.80 and 0.76
    // as the writer test shows. coeff_user set to 1 marks the row as saved by the user, which is
    // what keep looks at.
    void add_developer(const std::string& name, double temp, double rotary, int coeff_user,
                       int auto_corr = 1) {
        // In a helper, ASSERT returns from the helper and not from the test, so the test goes on
        // after a failed insert, though it is reported as failed.
        ASSERT_TRUE(db.execute("INSERT INTO developers (name, temp_coeff_pct, "
                               "rotary_reduction, coeff_user, auto_corr) VALUES (?, ?, ?, ?, ?)",
                               {name, temp, rotary, coeff_user, auto_corr}));
    }
    void import(const std::string& text, bool keep = true) {
        import_coefficients_text(db, text, keep, tally);
    }
    // The column name is joined into the SQL because a placeholder can stand for a value but not
    // for a column; pass fixed names here.
    std::int64_t flag(const std::string& column, const std::string& developer) {
        return count("SELECT " + column + " FROM developers WHERE name = ?", {developer});
    }
};

TEST_F(CoefficientFile, MissingOptionalColumnsGiveTheDefaultsNotTheStoredValues) {
    add_developer("D-76", 9.5, 0.9, 0);   // differs: rotary goes back to 0.85
    add_developer("ID-11", 7.0, 0.85, 0); // already the defaults: not counted
    import("Révélateur;Temp_pct_par_C\nD-76;7\nID-11;7\n");
    // D-76 moves from 9.5 to 7 and from 0.9 to 0.85 and is counted once as a row, not once per
    // value.
    EXPECT_EQ(brief(tally), "CoeffUpdated=1");
    EXPECT_EQ(tally.Errors, "");
    const DeveloperCoefficients k = load_coefficients(db, "D-76");
    const DeveloperCoefficients d = default_coefficients();
    EXPECT_DOUBLE_EQ(k.temp_coeff_pct, 7.0);
    EXPECT_DOUBLE_EQ(k.rotary_reduction, d.rotary_reduction);
    EXPECT_DOUBLE_EQ(k.push_factor, d.push_factor);
    EXPECT_DOUBLE_EQ(k.pull_factor, d.pull_factor);
    EXPECT_DOUBLE_EQ(k.dilution_exponent, d.dilution_exponent);
}

TEST_F(CoefficientFile, AllColumnsAliasesAndDecimalCommas) {
    import("Developer,temp_pct,rotatif_facteur,push,pull,exposant,correction_auto\n"
           "HC-110,\"8,5\",0.9,1.3,0.75,0.5,0\n");
    // The separator is ","; the quoted field keeps its comma as the decimal point.
    const DeveloperCoefficients k = load_coefficients(db, "HC-110");
    EXPECT_DOUBLE_EQ(k.temp_coeff_pct, 8.5);
    EXPECT_DOUBLE_EQ(k.rotary_reduction, 0.9);
    EXPECT_DOUBLE_EQ(k.push_factor, 1.3);
    EXPECT_DOUBLE_EQ(k.pull_factor, 0.75);
    EXPECT_DOUBLE_EQ(k.dilution_exponent, 0.5);
    EXPECT_FALSE(k.auto_corr);
    EXPECT_EQ(brief(tally), "CoeffUpdated=1");

    // The first import left push at 1.3, pull at 0.75 and the exponent at 0.5. This header names
    // none of them, so the second import has to reset them.
    tally = {};
    import("Révélateur;Temp_pct_par_C;Rotatif\nHC-110;8,5;0,85 \n");
    // The lookup ignores case, and the blank after "0,85" in the file does not spoil the number.
    EXPECT_DOUBLE_EQ(load_coefficients(db, "hc-110").rotary_reduction, 0.85);
    EXPECT_EQ(brief(tally), "CoeffUpdated=1"); // the pull and the others went to the defaults
}

TEST_F(CoefficientFile, RangesAreInclusiveAndRejectedLinesNamedByNumber) {
    struct Case {
        const char* values; // temp;rotary;push;pull;exponent
        bool accepted;
    };
    // The first two rows sit on the lower and upper limits of the five values at once. The refused
    // rows from 25 to 2.51 each break a single limit, so a failure points to one range. An absent
    // or unreadable temperature refuses the line, since it alone has no default.
    const Case cases[] = {
        {"0;0.3;1.0;0.3;0.0", true},
        {"20;1.5;3.0;1.2;2.5", true},
        {"25;0.85;1.23;0.8;0.76", false},
        {"-1;0.85;1.23;0.8;0.76", false},
        {"7;0.29;1.23;0.8;0.76", false},
        {"7;1.51;1.23;0.8;0.76", false},
        {"7;0.85;0.99;0.8;0.76", false},
        {"7;0.85;3.01;0.8;0.76", false},
        {"7;0.85;1.23;0.29;0.76", false},
        {"7;0.85;1.23;1.21;0.76", false},
        {"7;0.85;1.23;0.8;-0.1", false},
        {"7;0.85;1.23;0.8;2.51", false},
        {";0.85;1.23;0.8;0.76", false},
        {"sept;0.85;1.23;0.8;0.76", false},
        {"7;;;;", true}, // empty optionals: defaults
    };
    for (const auto& c : cases) {
        // Without the reset, the message of an earlier refused row would still be in Errors and
        // fail the next one.
        tally = {};
        import(std::string("Révélateur;Temp_pct_par_C;Rotatif;Push;Pull;Exposant\n\nX;") +
               c.values + "\n");
        if (c.accepted) {
            EXPECT_EQ(tally.Errors, "") << c.values;
        } else {
            // Header line 1, the blank line 2: the data line is line 3.
            EXPECT_EQ(tally.Errors,
                      "Coefficients : ligne 3 ignorée (valeurs absentes ou hors limites).\n")
                << c.values;
        }
        // A refused line is reported but does not make the file a failed one; that is kept for
        // missing columns.
        EXPECT_EQ(tally.FilesFailed, 0) << c.values;
    }
    tally = {};
    import("Révélateur;Temp_pct_par_C\n;7\nA;25\n\nB;7\n");
    EXPECT_EQ(tally.Errors, "Coefficients : ligne 2 ignorée (valeurs absentes ou hors limites).\n"
                            "Coefficients : ligne 3 ignorée (valeurs absentes ou hors limites).\n");
    // The limits are checked before the developer is created, so a refused line leaves no row
    // behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers WHERE name = 'A'"), 0);
}

TEST_F(CoefficientFile, QuotedLineBreakCountsAsOneLine) {
    import("Révélateur;Temp_pct_par_C\n\"Long\r\nnom\";7\nX;99\n");
    EXPECT_EQ(tally.Errors, "Coefficients : ligne 3 ignorée (valeurs absentes ou hors limites).\n");
    // The CR LF inside the quotes is stored as a plain line feed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers WHERE name = ?", {"Long\nnom"}), 1);
}

TEST_F(CoefficientFile, KeepProtectsWhatTheUserSaved) {
    add_developer("Rodinal", 9.0, 0.9, 1, 1);
    add_developer("Xtol", 9.0, 0.9, 0, 1);
    // The names differ in case from the stored ones, so this also shows that a match ignores case
    // and updates the row instead of adding a second one.
    const std::string file = "Révélateur;Temp_pct_par_C;Corrections_auto\nrodinal;6;0\nXTOL;6;0\n";

    import(file, true);
    // Xtol, with coeff_user 0, takes the file's 6; Rodinal, with coeff_user 1, is counted as kept
    // and none of its fields moves.
    EXPECT_EQ(brief(tally), "CoeffUpdated=1 CoeffKept=1");
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 9.0);
    EXPECT_EQ(flag("auto_corr", "Rodinal"), 1); // even the flag stays
    EXPECT_EQ(flag("coeff_user", "Rodinal"), 1);
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Xtol").temp_coeff_pct, 6.0);
    EXPECT_EQ(flag("auto_corr", "Xtol"), 0);

    tally = {};
    import(file, false);
    EXPECT_EQ(brief(tally), "CoeffUpdated=1"); // Xtol is already as the file says
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 6.0);
    // Once overwritten, the row is no longer the user's, so a later import with keep on may change
    // it.
    EXPECT_EQ(flag("coeff_user", "Rodinal"), 0);
    EXPECT_EQ(flag("auto_corr", "Rodinal"), 0);
}

TEST_F(CoefficientFile, UserFlagAloneIsRewrittenWithKeepOff) {
    // Same values as the file, but marked as the user's: keep off hands the
    // row back to the file.
    add_developer("D-76", 7.0, 0.85, 1);
    import("Révélateur;Temp_pct_par_C\nD-76;7\n", false);
    // No coefficient differs, yet clearing the flag alone counts as an update.
    EXPECT_EQ(brief(tally), "CoeffUpdated=1");
    EXPECT_EQ(flag("coeff_user", "D-76"), 0);
}

TEST_F(CoefficientFile, AutomaticCorrectionsField) {
    struct Case {
        const char* field;
        int stored; // auto_corr afterwards, starting from 0
    };
    const Case cases[] = {{"1", 1}, {"2", 1}, {"0", 0}, {"oui", 0}, {"", 0}, {"  ", 0}, {"-1", 1}};
    for (const auto& c : cases) {
        // An earlier row may have left the flag at 1. On the first pass the table is still empty
        // and the import creates D.
        db.execute("UPDATE developers SET auto_corr = 0");
        import(std::string("Révélateur;Temp_pct_par_C;Corrections_auto\nD;7;") + c.field + "\n");
        EXPECT_EQ(flag("auto_corr", "D"), c.stored) << "'" << c.field << "'";
    }
    // Starting from 0 cannot tell a field that was ignored from one that wrote 0, so the empty
    // field is tried again from 1.
    db.execute("UPDATE developers SET auto_corr = 1");
    import("Révélateur;Temp_pct_par_C;Corrections_auto\nD;7; \n");
    EXPECT_EQ(flag("auto_corr", "D"), 1); // an empty field leaves the flag
}

TEST_F(CoefficientFile, CreatesDevelopersWithoutTimeLines) {
    import("Révélateur;Temp_pct_par_C\nNouveau;7\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers WHERE name = 'Nouveau'"), 1);
    EXPECT_EQ(brief(tally), ""); // created with the defaults: nothing counted
}

TEST_F(CoefficientFile, RequiredColumns) {
    // One text lacks the temperature column, one the name column, and one opens with a blank line
    // and has no header names. The last shows that a header with extra words is not taken as an
    // alias.
    const char* const headers[] = {"Révélateur;Rotatif\nX;0.9\n", "Temp_pct_par_C\n7\n", "\nX;7\n",
                                   "Révélateur (nom);Temp_pct_par_C\nX;7\n"};
    for (const char* text : headers) {
        tally = {};
        import(text);
        EXPECT_EQ(brief(tally), "FilesFailed=1") << text;
        EXPECT_EQ(tally.Errors, "Coefficients : colonnes Révélateur et Temp_pct_par_C "
                                "obligatoires.\n")
            << text;
    }
    // The columns are checked before any row is written, so a failed file adds no developer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers"), 0);
}

TEST_F(CoefficientFile, WriterAndRoundTrip) {
    // Inserted in reverse order to show that the writer sorts by name, and with a semicolon to
    // force quotes. 8.25 fits the two decimals written, so the round trip loses nothing.
    add_developer("b;quoted", 8.25, 0.9, 0, 0);
    add_developer("A", 7.0, 0.85, 1, 1);
    const std::string path = dir.file("Coefficients.csv");
    auto lines = write_coefficients_file(db, path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, 2);
    EXPECT_EQ(read_file(path), std::string(kBom) +
                                   "Révélateur;Temp_pct_par_C;Rotatif;Push_par_stop;Pull_par_stop;"
                                   "Exposant_dilution;Corrections_auto;Lignes_temp;"
                                   "Lignes_push;Lignes_pull;Lignes_dilution;Rotatif_30s;"
                                   "Lignes_rotatif_30s\r\n"
                                   "A;7.00;0.85;1.23;0.80;0.76;1;0;0;0;0;;\r\n"
                                   "\"b;quoted\";8.25;0.90;1.23;0.80;0.76;0;0;0;0;0;;\r\n");
    const std::string before = dump_database(db);
    import(read_text_file(path), true);
    // A is the user's row and counts as kept even though its values match; the other row equals
    // the file and is not counted.
    EXPECT_EQ(brief(tally), "CoeffKept=1");
    EXPECT_EQ(dump_database(db), before);

    // The folder does not exist, so no file can be created and the result is empty.
    EXPECT_FALSE(write_coefficients_file(db, dir.file("missing/Coefficients.csv")));
}

} // namespace
} // namespace tempiro::test
