// The starter data shipped in resources/csv.
#include <gtest/gtest.h>

#include "csv/resources_import.h"
#include "csv_fixture.h"

namespace tempiro::test {
namespace {

struct StarterData : CsvFixture {
    void SetUp() override {
        CsvFixture::SetUp();
        ctx.args.csv = TEMPIRO_SOURCE_DIR "/resources/csv";
    }
};

TEST_F(StarterData, ImportsWholeIntoAFreshDatabaseThenNothingMore) {
    ResourceImportResult first;
    import_resources(ctx, false, true, first);
    ASSERT_TRUE(first.FolderExists);
    const ImportTally& t = first.Tally;
    EXPECT_EQ(t.Files, first.CsvCount);
    EXPECT_EQ(t.FilesFailed, 0);
    EXPECT_EQ(t.TimesIgnored, 0);
    EXPECT_EQ(t.TimesZero, 0);
    EXPECT_EQ(t.TimesUpdated + t.TimesUnchanged, 0); // no line given twice
    EXPECT_EQ(t.SeqUpdated + t.SeqUnchanged + t.SeqKept, 0);
    EXPECT_EQ(t.Errors, "");
    EXPECT_GT(t.TimesAdded, 0);
    EXPECT_GT(t.SeqAdded, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times"), t.TimesAdded);

    // Coefficients name only developers that have times: a misspelt name
    // would create a developer of its own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers d WHERE NOT EXISTS "
                    "(SELECT 1 FROM dev_times t WHERE t.developer_id = d.id)"),
              0);
    // Every step is readable and every sequence has steps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences s WHERE NOT EXISTS "
                    "(SELECT 1 FROM sequence_steps t WHERE t.sequence_id = s.id)"),
              0);
    // Every line names its sheet, none is the user's, and every one lies
    // where a bath can be: 1 s to 3 h, 10 to 45 °C.
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times WHERE source = '' OR user_modified <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times WHERE duration_sec < 1 OR duration_sec > "
                    "10800 OR temperature_c < 10 OR temperature_c > 45"),
              0);
    // One file per developer: no developer column, no line of another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers"), t.Files - 2); // Coefficients, Suites

    const std::string before = dump_database(ctx.db);
    ResourceImportResult second;
    import_resources(ctx, false, true, second);
    EXPECT_EQ(second.Tally.Files, 0);
    EXPECT_EQ(second.Unchanged, first.CsvCount);
    EXPECT_EQ(resources_summary(second, true), "");
    EXPECT_EQ(dump_database(ctx.db), before);
}

} // namespace
} // namespace tempiro::test
