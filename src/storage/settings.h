#pragma once
// Small remembered choices, stored as text under text keys. Every key, the
// kind of its value and its fallback are in the catalogue: callers name an
// entry, as in read_setting(db, settings::new_expert).
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/settings_catalogue.h"

namespace tempiro {

class Db;

// The stored value as the entry's kind reads it; the fallback when there is
// no row (or the query fails) or the stored text is not of that kind.
bool read_setting(Db& db, const settings::Flag& entry);
bool read_setting(Db& db, const settings::Mark& entry);
std::int64_t read_setting(Db& db, const settings::Integer& entry);
std::string read_setting(Db& db, const settings::Text& entry);
int read_setting(Db& db, const settings::Percent& entry);

// False when the value was not stored (the error is in db.last_error()).
bool write_setting(Db& db, const settings::Flag& entry, bool on);
bool write_setting(Db& db, const settings::Mark& entry, bool done);
bool write_setting(Db& db, const settings::Integer& entry, std::int64_t value);
bool write_setting(Db& db, const settings::Text& entry, std::string_view text);
bool write_setting(Db& db, const settings::Percent& entry, int percent);

// The stored text as it is (NULL as the empty text), if_absent without a
// row; and a text stored as it is, as a hand edit would leave it.
std::string read_setting_text(Db& db, const settings::Key& entry, std::string_view if_absent = "");
bool write_setting_text(Db& db, const settings::Key& entry, std::string_view text);

// The usual decimal parse: a text that is not a number reads as 0.
std::int64_t parse_setting_integer(std::string_view text);

} // namespace tempiro
