#pragma once
// The program's one way of comparing words the way a French reader does:
// letter case and accents do not count.
#include <string>
#include <string_view>

namespace tempiro {

// Lower-cased whatever the locale, and the French accented letters
// (é è ê ë à â ä î ï ô ö ù û ü ç, either case) as their plain letter:
// "Rinçage À L'ÎLE" -> "rincage a l'ile". Every other character is only
// lower-cased ("Œ" -> "œ"); bytes that are not UTF-8 are kept as they are.
// Nothing is trimmed: each caller has its own rule for the ends.
std::string fold_text(std::string_view text);

} // namespace tempiro
