// A typed file's header read against its column table: positions in the
// table's order, whatever order the file gives them in, and the refusal of
// a file that lacks a column the table requires.
#include "csv/typed_columns.h"

#include <gtest/gtest.h>

namespace tempiro {
namespace {

constexpr TypedColumn kTable[] = {
    {"suite", true},
    {"ordre|order|n"},
    {"etape|libelle|step|label", true},
};

TEST(TypedColumns, PositionsInTheTablesOrderAndTheReaderAtTheFirstLine) {
    ImportTally tally;
    CsvReader reader = make_csv_reader("Libellé;x;Suite\nRinçage;1;Fixateur\n");
    const std::optional<std::vector<int>> at = read_typed_header(reader, kTable, "refusé", tally);
    ASSERT_TRUE(at);
    // Folded: "Libellé" is "libelle"; the optional order column is absent.
    EXPECT_EQ(*at, (std::vector<int>{2, -1, 0}));
    EXPECT_EQ(tally.FilesFailed, 0);
    EXPECT_EQ(tally.Errors, "");
    CsvRecord record;
    ASSERT_TRUE(read_csv_record(reader, record));
    EXPECT_EQ(record, (CsvRecord{"Rinçage", "1", "Fixateur"}));
}

TEST(TypedColumns, TheFirstFieldOfAnAliasWins) {
    ImportTally tally;
    CsvReader reader = make_csv_reader("Suite;Step;Label;N;Ordre\n");
    const std::optional<std::vector<int>> at = read_typed_header(reader, kTable, "refusé", tally);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (std::vector<int>{0, 3, 1}));
}

TEST(TypedColumns, AMissingRequiredColumnRefusesTheFile) {
    for (const char* text : {"Ordre;Étape\n1;Bain\n", "Suite;Ordre\nA;1\n", "x\n"}) {
        ImportTally tally;
        CsvReader reader = make_csv_reader(text);
        EXPECT_FALSE(read_typed_header(reader, kTable, "Suites : colonnes manquantes.", tally))
            << text;
        EXPECT_EQ(tally.FilesFailed, 1) << text;
        EXPECT_EQ(tally.Errors, "Suites : colonnes manquantes.\n") << text;
    }
}

TEST(TypedColumns, AnEmptyTextIsNothingToImportNotAFailure) {
    ImportTally tally;
    CsvReader reader = make_csv_reader("");
    EXPECT_FALSE(read_typed_header(reader, kTable, "refusé", tally));
    EXPECT_EQ(tally.FilesFailed, 0);
    EXPECT_EQ(tally.Errors, "");
}

} // namespace
} // namespace tempiro
