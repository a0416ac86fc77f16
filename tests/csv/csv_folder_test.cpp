/*
 * Checks which names in a folder count as CSV files, and which of three possible sources decides
 * the folder.
 */
#include "csv/csv_folder.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "csv_fixture.h"
#include "storage/settings.h"
#include "support/admin_operation.h"

namespace tempiro::test {
namespace {

using CsvFolder = CsvFixture;

TEST_F(CsvFolder, ListsVisibleCsvFilesSortedIgnoringCase) {
    put("b.csv", "x");
    put("A.csv", "x");
    put("data.CSV", "x");
    put("c.Csv", "x");
    put(".notes.csv", "x");
    put("readme.txt", "x");
    put("csv", "x");
    put("archive.csv.bak", "x");
    // A folder with a matching name must not be listed as a file.
    g_mkdir((csv + "/sub.csv").c_str(), 0755);
    EXPECT_EQ(list_csv_files(csv),
              (std::vector<std::string>{"A.csv", "b.csv", "c.Csv", "data.CSV"}));
    // The stale name shows that the list is emptied even when the folder cannot be read.
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(list_csv_files(dir.file("missing"), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(CsvFolder, FolderComesFromTheArgumentThenTheSettingThenTheResources) {
    EXPECT_EQ(csv_folder(db, csv_location_of(csv_arg, places)), csv);
    // Each source is switched on in turn, weakest first; the last step leaves the setting stored
    // to show the argument still wins.
    csv_arg.clear();
    EXPECT_EQ(csv_folder(db, csv_location_of(csv_arg, places)), places.resources.string() + "/csv");
    write_setting(db, settings::csv_import_dir, "/srv/csv");
    EXPECT_EQ(csv_folder(db, csv_location_of(csv_arg, places)), "/srv/csv");
    csv_arg = "/from/args";
    EXPECT_EQ(csv_folder(db, csv_location_of(csv_arg, places)), "/from/args");
}

} // namespace
} // namespace tempiro::test
