#include "storage/settings.h"

#include <charconv>

#include "storage/db.h"

namespace tempiro {

std::string read_setting(Db& db, std::string_view key, std::string_view fallback) {
    Stmt s(db, "SELECT setting_value FROM settings WHERE setting_key = ?", {key});
    if (!s.step()) return std::string(fallback);
    return s.text(0); // NULL reads as the empty text
}

bool write_setting(Db& db, std::string_view key, std::string_view value) {
    return db.execute("INSERT OR REPLACE INTO settings (setting_key, setting_value) VALUES (?, ?)",
                      {key, value});
}

std::int64_t parse_setting_integer(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+') ++i;
    std::int64_t v = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

std::int64_t setting_integer(Db& db, std::string_view key, std::string_view fallback) {
    return parse_setting_integer(read_setting(db, key, fallback));
}

} // namespace tempiro
