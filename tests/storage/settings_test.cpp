/*
 * Checks that settings kept as text in the settings table come back with the right type and value.
 * The first tests take single cases by hand; then one template, round_trip, is run over every
 * entry of settings::all. It finds its expectations by overload: fallback_of, other_than_fallback
 * and damaged are chosen by the kind of the entry, stored_form by the type of its value. The key
 * list and the static_asserts at the end pin down the catalogue itself. A new entry needs its key
 * in that list, and a new kind needs its own overloads too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "storage/db.h"
#include "storage/settings.h"
#include "support/fixtures.h"

using namespace tempiro;

struct Settings : test::DbFixture {};

TEST_F(Settings, DefaultsWhenAbsentAndValuesAsStored) {
    EXPECT_EQ(read_setting(db, settings::ui_scale), "auto");
    EXPECT_EQ(read_setting_text(db, settings::disclaimer_ack), "");
    EXPECT_FALSE(read_setting(db, settings::disclaimer_ack));
    write_setting(db, settings::selected_development_id, 12);
    EXPECT_EQ(read_setting(db, settings::selected_development_id), 12);
    write_setting(db, settings::selected_development_id, 13);
    EXPECT_EQ(read_setting_text(db, settings::selected_development_id, "0"), "13");
    // Two writes under one key leave one row, and the reads of absent keys above added none.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM settings"), 1);
    db.execute("INSERT INTO settings VALUES ('csv_import_dir', NULL)");
    // The row exists, so the caller's fallback is not used: its NULL reads as empty text.
    EXPECT_EQ(read_setting_text(db, settings::csv_import_dir, "fallback"), "");
    EXPECT_EQ(read_setting(db, settings::csv_import_dir), "");
}

TEST(SettingInteger, TextThatIsNotANumberReadsAsZero) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Leading blanks and a sign are taken, and reading stops at the first character that is not a
    // digit, so "12abc" gives 12. Text with no number at its start gives 0, the same result as a
    // stored "0".
    const Case cases[] = {{"1", 1},  {"0", 0},   {"yes", 0},    {"", 0},
                          {" 7", 7}, {"-3", -3}, {"12abc", 12}, {"+4", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_setting_integer(c.text), c.value) << c.text;
}

namespace {

// For each kind of entry: what it reads as when absent, a value other than
// that, the text the writer stores, and stored texts that are not of the kind.
bool fallback_of(const settings::Flag& e) {
    return e.fallback;
}
bool fallback_of(const settings::Mark&) {
    return false;
}
std::int64_t fallback_of(const settings::Integer& e) {
    return e.fallback;
}
std::string fallback_of(const settings::Text& e) {
    return e.fallback;
}
int fallback_of(const settings::Percent& e) {
    return e.fallback;
}

bool other_than_fallback(const settings::Flag& e) {
    return !e.fallback;
}
bool other_than_fallback(const settings::Mark&) {
    return true;
}
std::int64_t other_than_fallback(const settings::Integer& e) {
    // The swap keeps the result different from the fallback even when that is -4321. The negative
    // value also shows that the sign survives storage.
    return e.fallback == -4321 ? 4321 : -4321;
}
std::string other_than_fallback(const settings::Text& e) {
    // The suffix makes the text differ from whatever the fallback is. Its accents, semicolon,
    // quotes, comma and line break must come back unchanged.
    return std::string(e.fallback) + "/srv/négatifs; « 1,5 »\n2e ligne";
}
int other_than_fallback(const settings::Percent& e) {
    return e.fallback == 35 ? 0 : 35;
}

std::string stored_form(bool on) {
    return on ? "1" : "0";
}
std::string stored_form(std::int64_t v) {
    return std::to_string(v);
}
// Needed for Percent values: without this overload an int converts equally well to bool and to
// std::int64_t, and the call would not compile.
std::string stored_form(int v) {
    return std::to_string(v);
}
std::string stored_form(const std::string& text) {
    return text;
}

std::vector<std::string> damaged(const settings::Flag&) {
    // A number at the start is enough to read a flag, so "12abc" does not belong here; in "abc1"
    // the digit comes too late.
    return {"oui", "", "on", "-", "abc1"};
}
std::vector<std::string> damaged(const settings::Mark&) {
    // Only the exact text "1" sets a mark, so even " 1" and "01" read as false.
    return {"0", "2", " 1", "1 ", "01", "oui", ""};
}
std::vector<std::string> damaged(const settings::Integer&) {
    // The last text is too large for std::int64_t, and must read as the fallback rather than as a
    // clipped number.
    return {"abc", "", "x12", "-", "99999999999999999999"};
}
std::vector<std::string> damaged(const settings::Text&) {
    return {}; // every text is a text
}
std::vector<std::string> damaged(const settings::Percent&) {
    // Stricter than Integer: a leading blank, a plus sign and trailing text are refused here.
    return {"abc", "", "1000", "-5", " 50", "50 %", "5.5", "+50"};
}

// Empties the table first, so that each entry starts absent whatever ran before it. A failed
// ASSERT leaves only this call; the entries after it are still tried.
template <class Entry> void round_trip(Db& db, const Entry& e) {
    SCOPED_TRACE(e.key);
    db.execute("DELETE FROM settings");
    EXPECT_EQ(read_setting(db, e), fallback_of(e)) << "absent";

    const auto other = other_than_fallback(e);
    // Were the two equal, the reads below could not tell a stored value from the fallback.
    ASSERT_NE(other, fallback_of(e));
    EXPECT_TRUE(write_setting(db, e, other));
    EXPECT_EQ(read_setting(db, e), other);
    EXPECT_EQ(read_setting_text(db, e), stored_form(other));
    // Writing the fallback keeps a row rather than deleting it, hence the count of 1 below.
    EXPECT_TRUE(write_setting(db, e, fallback_of(e)));
    EXPECT_EQ(read_setting(db, e), fallback_of(e));
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM settings"), 1) << "one row, replaced";

    for (const std::string& text : damaged(e)) {
        // Puts a valid value back first, so that the fallback read below comes from the damaged
        // text and not from what was stored before.
        write_setting(db, e, other);
        ASSERT_TRUE(write_setting_text(db, e, text));
        EXPECT_EQ(read_setting(db, e), fallback_of(e)) << "stored <" << text << ">";
    }
}

} // namespace

TEST_F(Settings, EveryCatalogueEntryRoundTripsAndADamagedValueReadsAsItsFallback) {
    // The comma fold calls round_trip once per tuple element, in order, with the element's own
    // type, which is what selects the overloads.
    std::apply([&](const auto&... entry) { (round_trip(db, entry), ...); }, settings::all);

    // A value stored as NULL (by hand, in the administration) is the empty
    // text: a text entry reads it so, the others as their fallback.
    db.execute("DELETE FROM settings");
    db.execute("INSERT INTO settings VALUES ('mute_melody', NULL), ('ui_scale', NULL), "
               "('volume_end', NULL), ('disclaimer_ack', NULL), "
               "('selected_development_id', NULL)");
    EXPECT_FALSE(read_setting(db, settings::mute_melody));
    EXPECT_EQ(read_setting(db, settings::ui_scale), "");
    EXPECT_EQ(read_setting(db, settings::volume_end), 100);
    EXPECT_FALSE(read_setting(db, settings::disclaimer_ack));
    EXPECT_EQ(read_setting(db, settings::selected_development_id), 0);

    // Whole numbers other than 0 are on; only "1" marks the disclaimer read.
    for (const char* on : {"1", "2", "-1", " 7", "+3", "12abc"}) {
        // Written as raw text, because the typed writer stores just "1" or "0" for a flag.
        write_setting_text(db, settings::new_expert, on);
        EXPECT_TRUE(read_setting(db, settings::new_expert)) << on;
    }
    write_setting_text(db, settings::new_expert, "0");
    EXPECT_FALSE(read_setting(db, settings::new_expert));
}

TEST(SettingsCatalogue, KeysAreDistinctAndAsStored) {
    std::set<std::string> keys;
    std::apply([&](const auto&... entry) { (keys.insert(entry.key), ...); }, settings::all);
    // A key used twice enters the set once and leaves it smaller than the tuple.
    EXPECT_EQ(keys.size(), std::tuple_size_v<std::decay_t<decltype(settings::all)>>);
    // The keys of files already written: renaming one would lose the value.
    EXPECT_EQ(keys, (std::set<std::string>{"agit_dev_default", "csv_import_dir",
                                           "disclaimer_ack",   "drain_sec",
                                           "film_equivalents", "last_import_report",
                                           "mute_melody",      "new_expert",
                                           "night_mode",       "selected_development_id",
                                           "sound_bell",       "sound_ticks",
                                           "speech_agitation", "speech_drain",
                                           "speech_minutes",   "speech_next_step",
                                           "speech_on",        "speech_rate",
                                           "ui_scale",         "volume_end",
                                           "volume_melody",    "volume_short",
                                           "volume_speech"}));
}

// An entry is made by a line of settings.def or not at all: neither built
// nor copied elsewhere, so that every setting read or written is in the
// list (and in settings::all).
static_assert(!std::is_constructible_v<settings::Flag, const char*, bool>);
// Checked at compile time: if an entry could be made here from its key, the build would stop.
static_assert(!std::is_constructible_v<settings::Mark, const char*>);
static_assert(!std::is_constructible_v<settings::Integer, const char*, std::int64_t>);
static_assert(!std::is_constructible_v<settings::Text, const char*, const char*>);
static_assert(!std::is_constructible_v<settings::Percent, const char*, int>);
static_assert(!std::is_copy_constructible_v<settings::Flag>);
static_assert(!std::is_copy_constructible_v<settings::Text>);
static_assert(!std::is_default_constructible_v<settings::Integer>);
