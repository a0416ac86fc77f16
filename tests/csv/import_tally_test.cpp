/*
 * Checks that a tally keeps only its first twelve error lines.
 */
#include "csv/import_tally.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tempiro {
namespace {

TEST(TallyText, ErrorsKeepTwelveLines) {
    ImportTally t;
    for (int i = 1; i <= 20; ++i)
        add_tally_error(t, "ligne " + std::to_string(i));
    EXPECT_EQ(std::count(t.Errors.begin(), t.Errors.end(), '\n'), 12);
    // "ligne 12" and its newline make nine characters.
    EXPECT_EQ(t.Errors.substr(t.Errors.size() - 9), "ligne 12\n");
}

} // namespace
} // namespace tempiro
