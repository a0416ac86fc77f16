#pragma once
// Small remembered choices, stored as text under text keys.
#include <cstdint>
#include <string>
#include <string_view>

namespace tempiro {

class Db;

std::string read_setting(Db& db, std::string_view key, std::string_view fallback);
// False when the value was not stored (the error is in db.last_error()).
bool write_setting(Db& db, std::string_view key, std::string_view value);
// The usual decimal parse: a text that is not a number reads as 0.
std::int64_t setting_integer(Db& db, std::string_view key, std::string_view fallback);
std::int64_t parse_setting_integer(std::string_view text);

} // namespace tempiro
