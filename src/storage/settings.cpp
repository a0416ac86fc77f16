/*
 * Keeps settings as text rows in one key/value table and converts them according to the type of
 * the entry passed in. Overloads of read_setting and write_setting go through stored_text and
 * store_text, and each reader decides what an absent or unreadable value becomes. Readers return a
 * plain value, while writers report whether the statement succeeded.
 */
#include "storage/settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "storage/db.h"

namespace tempiro {

namespace {

// An absent row gives nullopt, which is distinct from a stored empty text; the fallbacks of the
// text readers depend on that difference.
std::optional<std::string> stored_text(Db& db, const settings::Key& entry) {
    Stmt s(db, "SELECT setting_value FROM settings WHERE setting_key = ?", {entry.key});
    if (!s.step()) return std::nullopt;
    return s.text(0); // NULL reads as the empty text
}

// Replacing relies on setting_key being unique; without that, each write would add another row.
bool store_text(Db& db, const settings::Key& entry, std::string_view value) {
    return db.execute("INSERT OR REPLACE INTO settings (setting_key, setting_value) VALUES (?, ?)",
                      {entry.key, value});
}

// Leading blanks and a "+" are allowed, and whatever follows the digits is
// ignored; nothing when no digit comes first.
std::optional<std::int64_t> leading_integer(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // from_chars accepts a minus sign but neither blanks nor a plus, hence the skipping by hand. "
    // +25 s" gives 25 and "-3" gives -3; a number too large for 64 bits gives nothing.
    if (i < text.size() && text[i] == '+') ++i;
    std::int64_t v = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// Absent and unreadable values both come out as nullopt, so callers treat them alike.
std::optional<std::int64_t> stored_integer(Db& db, const settings::Key& entry) {
    const std::optional<std::string> text = stored_text(db, entry);
    if (!text) return std::nullopt;
    return leading_integer(*text);
}

} // namespace

std::int64_t parse_setting_integer(std::string_view text) {
    return leading_integer(text).value_or(0);
}

// Any non-zero number is on: "2" reads true, "0" false, and "abc" gives the fallback.
bool read_setting(Db& db, const settings::Flag& entry) {
    const std::optional<std::int64_t> v = stored_integer(db, entry);
    return v ? *v != 0 : entry.fallback;
}

// Only the exact text "1" counts as done; an absent row compares unequal and reads false.
bool read_setting(Db& db, const settings::Mark& entry) {
    return stored_text(db, entry) == "1";
}

std::int64_t read_setting(Db& db, const settings::Integer& entry) {
    return stored_integer(db, entry).value_or(entry.fallback);
}

// The fallback replaces an absent row only, so a text saved as empty stays empty.
std::string read_setting(Db& db, const settings::Text& entry) {
    return stored_text(db, entry).value_or(entry.fallback);
}

// Stricter than the integer reader: "80%" gives the fallback here, where leading_integer would
// accept 80.
int read_setting(Db& db, const settings::Percent& entry) {
    const std::optional<std::string> text = stored_text(db, entry);
    // Digits only: a damaged value must not silence a cue.
    if (!text || text->empty() || text->size() > 3 ||
        !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return entry.fallback;
    return static_cast<int>(parse_setting_integer(*text));
}

bool write_setting(Db& db, const settings::Flag& entry, bool on) {
    return store_text(db, entry, on ? "1" : "0");
}

bool write_setting(Db& db, const settings::Mark& entry, bool done) {
    return store_text(db, entry, done ? "1" : "0");
}

bool write_setting(Db& db, const settings::Integer& entry, std::int64_t value) {
    return store_text(db, entry, std::to_string(value));
}

bool write_setting(Db& db, const settings::Text& entry, std::string_view text) {
    return store_text(db, entry, text);
}

bool write_setting(Db& db, const settings::Percent& entry, int percent) {
    return store_text(db, entry, std::to_string(percent));
}

std::string read_setting_text(Db& db, const settings::Key& entry, std::string_view if_absent) {
    return stored_text(db, entry).value_or(std::string(if_absent));
}

bool write_setting_text(Db& db, const settings::Key& entry, std::string_view text) {
    return store_text(db, entry, text);
}

} // namespace tempiro
