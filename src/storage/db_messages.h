#pragma once
// SQLite's own error texts are English; the user reads French. The reason
// of a failure as the windows and reports say it; the journal keeps
// SQLite's words.
#include <string>
#include <string_view>

namespace tempiro {

// From SQLite's extended result code and its message: "valeur déjà
// présente (films.name doit être unique)", "le disque est plein"...
std::string french_sqlite_error(int extended_code, std::string_view message);

} // namespace tempiro
