/*
 * Builds the quoted copy in one pass, byte by byte.
 */
#include "base/quoting.h"

namespace tempiro {

std::string double_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // The text a"b gives "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace tempiro
