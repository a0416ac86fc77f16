#pragma once
// What people type for a film that holds none of its name's letters: the
// codes Kodak prints on its boxes, cassettes and film edges, which forums
// and lab sheets use as names ("TMY in XTOL"). Each row is the code as a
// search core (letters and digits, lower case) and the core of the name it
// stands for. The names are those of the starter set.
#include "base/name_search.h"

namespace tempiro {

// clang-format off
inline constexpr NameAlias kNameAliases[] = {
    // Kodak Alaris, F-4016, KODAK PROFESSIONAL T-MAX 100 Film: catalogue code TMX.
    {"tmx", "tmax100"},
    // F-4043, KODAK PROFESSIONAL T-MAX 400 Film: TMY, TMY-2 since 2007.
    {"tmy", "tmax400"},
    {"tmy2", "tmax400"},
    // F-4001, KODAK PROFESSIONAL T-MAX P3200: TMZ.
    {"tmz", "tmaxp3200"},
    // F-4017, KODAK PROFESSIONAL TRI-X 320 and 400 Films: 400TX (TX) and 320TXP (TXP).
    {"tx", "trix400"},
    {"tx400", "trix400"},
    {"400tx", "trix400"},
    {"txp", "trix320"},
    {"320txp", "trix320"},
    // KODAK PLUS-X Pan Film, F-9 / F-4018: 125PX (PX).
    {"px", "plusx125"},
    {"125px", "plusx125"},
};
// clang-format on

} // namespace tempiro
