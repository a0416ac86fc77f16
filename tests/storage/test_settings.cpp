/*
 * Checks settings addressed by key strings: values are written and read as text, the caller gives
 * the fallback at each read, and setting_integer returns the stored text as a number.
 */
#include <gtest/gtest.h>

#include "storage/settings.h"
#include "support/temp_dir.h"

using namespace tempiro;

struct Settings : test::ContextFixture {};

TEST_F(Settings, DefaultsWhenAbsentAndValuesAsStored) {
    EXPECT_EQ(read_setting(ctx.db, "ui_scale", "auto"), "auto");
    EXPECT_EQ(read_setting(ctx.db, "disclaimer_ack", ""), "");
    write_setting(ctx.db, "selected_development_id", "12");
    EXPECT_EQ(setting_integer(ctx.db, "selected_development_id", "0"), 12);
    write_setting(ctx.db, "selected_development_id", "13");
    EXPECT_EQ(read_setting(ctx.db, "selected_development_id", "0"), "13");
    // The 13 replaced the 12 in the same row, and reading absent keys added none.
    EXPECT_EQ(ctx.db.query_int("SELECT COUNT(*) FROM settings"), 1);
    ctx.db.execute("INSERT INTO settings VALUES ('null_value', NULL)");
    // The row is there, so "fallback" is not used.
    EXPECT_EQ(read_setting(ctx.db, "null_value", "fallback"), "");
}

TEST(SettingInteger, TextThatIsNotANumberReadsAsZero) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {{"1", 1},  {"0", 0},   {"yes", 0},    {"", 0},
                          {" 7", 7}, {"-3", -3}, {"12abc", 12}, {"+4", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_setting_integer(c.text), c.value) << c.text;
}
