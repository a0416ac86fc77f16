/*
 * Fixed tables for checking a name search: the developer and film names to look through, and typed
 * queries paired with the names that may come first. The check they allow is to search for a
 * query's text, take the first result and look for it among that query's accepted names. Those are
 * spelled exactly as in the two name tables, so a name changed there must be changed in the
 * queries too. The tables are inline constants, so the source files that include this header share
 * one copy, and their views point at string literals, which last as long as the program.
 */
#pragma once
// The developers and films of the starter set, and the ways people type
// them: from the box, from memory, from forums and lab sheets, with typos.
// Each query lists every name that is a right first answer (two when the
// query does not tell them apart: "tri-x" is 320 or 400). The search test
// and the search bench both read it.
#include <string_view>
#include <vector>

namespace tempiro::test {

// Sorted by plain character order, so a name's place says nothing about which answer is better.
// Several names share a word, and the queries depend on that: "hc" accepts the two names that hold
// HC, "ilfotec hc" just one of them and "hc110" just the other. In the same way "r09" accepts two
// names until "spezial" or "fomadon" is typed with it. A new developer that shares such a word may
// be an equally right answer to the short query, so the accepted names there must be looked at
// when one is added.
inline const std::vector<std::string_view> kStarterDevelopers = {
    "Acufine",
    "Adox Atomal",
    "Agfa Rodinal",
    "Foma Fomadon Excel",
    "Foma Fomadon LQN",
    "Foma Fomadon LQR",
    "Foma Fomadon P",
    "Foma Fomadon R09",
    "Ilford ID-11",
    "Ilford Ilfosol 3",
    "Ilford Ilfotec DD-X",
    "Ilford Ilfotec HC",
    "Ilford Ilfotec LC29",
    "Ilford Microphen",
    "Ilford Perceptol",
    "Kodak D-76",
    "Kodak HC-110",
    "Kodak T-MAX Developer",
    "Kodak T-MAX RS Developer",
    "Kodak XTOL",
    "Moersch Finol",
    "Paterson FX-39",
    "Rollei R09 Spezial",
    "Rollei RLS",
    "Rollei RPX-D",
    "Rollei Supergrain",
    "Spur Acurol-N",
    "Spur HRX",
    "Spur UFP",
    "Tetenal Emofin Liquid",
    "Tetenal Neofin Blau",
    "Tetenal Ultrafin Plus",
    "Tetenal Ultrafin SF",
    "Tetenal Ultrafin T-Plus",
};

// The speed is part of the name and sorts as text, so 3200 comes before 400. One name can be the
// whole start of another: the 125 film stands bare and with two endings in parentheses. "plus x
// 125" does not tell them apart and accepts all three, "plus-x 125 135" accepts only the one
// ending in (135), and "plus x 120" only the one ending in (120/220). The word behind "tmax" is in
// developer names too, yet that query accepts three films and no developer, so a search over both
// tables at once could put first a name it does not accept.
inline const std::vector<std::string_view> kStarterFilms = {
    "Agfa APX 100",           "Agfa APX 400",      "AgfaPhoto APX 400",
    "Foma Fomapan 100",       "Foma Fomapan 200",  "Foma Fomapan 400",
    "Fuji Neopan 1600",       "Fuji Neopan 400",   "Fuji Neopan Acros 100",
    "Ilford Delta 100",       "Ilford Delta 3200", "Ilford Delta 400",
    "Ilford FP4 Plus",        "Ilford HP5 Plus",   "Ilford Ortho Plus",
    "Ilford Pan F Plus",      "Ilford SFX 200",    "Kentmere Pan 100",
    "Kentmere Pan 400",       "Kodak Plus-X 125",  "Kodak Plus-X 125 (120/220)",
    "Kodak Plus-X 125 (135)", "Kodak T-MAX 100",   "Kodak T-MAX 400",
    "Kodak T-MAX P3200",      "Kodak Tri-X 320",   "Kodak Tri-X 400",
    "Rollei Retro 400S",      "Rollei Retro 80S",
};

// One search case, filled by position in the table below: the query, then the braced list of
// accepted names, so the order of the two fields matters. No field tells a film from a developer;
// that follows from which name table holds the accepted names, and no entry mixes the two. An
// entry with an empty list gives no such hint. The struct owns no text: a case built from a
// temporary std::string would be left with dangling views.
struct TypedName {
    // Kept exactly as typed, since case, spaces, hyphens and misspellings are what is being tried:
    // "hp5", "HP5", "hp 5 plus" and "hp-5" are separate cases, not duplicates to tidy away. Some
    // queries cannot be matched by their letters alone. "TMY" has a Y that its accepted name
    // lacks, so a search must know that code to find the film.
    std::string_view typed;
    // The order in the list carries no rank: "tri x" names the 400 film before the 320 one, while
    // the film table has them the other way round. The list is empty for "panf 50" and "trix 4oo",
    // so code must not take its first element without checking, and a plain search of the list for
    // the first result reports a miss there whatever that result is. A misspelled name here would
    // equal no name in the tables and could never be met.
    std::vector<std::string_view> right; // any of them first is right
};

// clang-format off
inline const std::vector<TypedName> kTypedNames = {
    // The issue's own list: each finds the right one first.
    {"HP 5", {"Ilford HP5 Plus"}}, {"hp5+", {"Ilford HP5 Plus"}}, {"tri x", {"Kodak Tri-X 400", "Kodak Tri-X 320"}},
    {"trix", {"Kodak Tri-X 400", "Kodak Tri-X 320"}}, {"tmax 400", {"Kodak T-MAX 400"}},
    {"T max 400", {"Kodak T-MAX 400"}}, {"ID11", {"Ilford ID-11"}}, {"D76", {"Kodak D-76"}},
    {"HC110", {"Kodak HC-110"}}, {"DDX", {"Ilford Ilfotec DD-X"}}, {"hp5", {"Ilford HP5 Plus"}},
    {"id11", {"Ilford ID-11"}}, {"hc110", {"Kodak HC-110"}}, {"ddx", {"Ilford Ilfotec DD-X"}},
    // HP5, FP4, Pan F, Delta, as boxes, forums and memory write them.
    {"HP5", {"Ilford HP5 Plus"}}, {"HP5+", {"Ilford HP5 Plus"}}, {"hp-5", {"Ilford HP5 Plus"}},
    {"hp5 plus", {"Ilford HP5 Plus"}}, {"HP5 Plus", {"Ilford HP5 Plus"}}, {"ilford hp5", {"Ilford HP5 Plus"}},
    {"Ilford HP5+", {"Ilford HP5 Plus"}}, {"hp 5 plus", {"Ilford HP5 Plus"}}, {"hp5plus", {"Ilford HP5 Plus"}},
    {"HP5P", {"Ilford HP5 Plus"}}, {"hpp5", {"Ilford HP5 Plus"}}, {"hp5 pluss", {"Ilford HP5 Plus"}},
    {"ilfrod hp5", {"Ilford HP5 Plus"}}, {"hP5 PLUS", {"Ilford HP5 Plus"}},
    {"fp4", {"Ilford FP4 Plus"}}, {"FP4+", {"Ilford FP4 Plus"}}, {"fp 4", {"Ilford FP4 Plus"}},
    {"fp4 plus", {"Ilford FP4 Plus"}}, {"ilford fp4", {"Ilford FP4 Plus"}}, {"fp-4", {"Ilford FP4 Plus"}},
    {"fp4 pluss", {"Ilford FP4 Plus"}}, {"FP4 +", {"Ilford FP4 Plus"}},
    {"panf", {"Ilford Pan F Plus"}}, {"pan f", {"Ilford Pan F Plus"}}, {"Pan F+", {"Ilford Pan F Plus"}},
    {"pan-f plus", {"Ilford Pan F Plus"}}, {"panf 50", {}}, // no such speed: nothing is right
    {"delta 100", {"Ilford Delta 100"}}, {"delta100", {"Ilford Delta 100"}}, {"Delta 3200", {"Ilford Delta 3200"}},
    {"delta 400", {"Ilford Delta 400"}}, {"DELTA 400", {"Ilford Delta 400"}}, {"delat 100", {"Ilford Delta 100"}},
    {"ilford delta 3200", {"Ilford Delta 3200"}}, {"delta", {"Ilford Delta 100", "Ilford Delta 400", "Ilford Delta 3200"}},
    {"ortho", {"Ilford Ortho Plus"}}, {"ortho plus", {"Ilford Ortho Plus"}}, {"sfx", {"Ilford SFX 200"}},
    {"SFX 200", {"Ilford SFX 200"}}, {"sfx200", {"Ilford SFX 200"}},
    // Kentmere, Foma, Agfa, Fuji, Rollei.
    {"kentmere 400", {"Kentmere Pan 400"}}, {"kentmere pan 100", {"Kentmere Pan 100"}},
    {"pan 400", {"Kentmere Pan 400"}}, {"pan 100", {"Kentmere Pan 100"}}, {"kentmere100", {"Kentmere Pan 100"}},
    {"fomapan 100", {"Foma Fomapan 100"}}, {"foma 100", {"Foma Fomapan 100"}}, {"fomapan100", {"Foma Fomapan 100"}},
    {"fomapan 400", {"Foma Fomapan 400"}}, {"fomapan 200", {"Foma Fomapan 200"}}, {"fompan 100", {"Foma Fomapan 100"}},
    {"fomapn 400", {"Foma Fomapan 400"}}, {"Fomapan", {"Foma Fomapan 100", "Foma Fomapan 200", "Foma Fomapan 400"}},
    {"foma pan 200", {"Foma Fomapan 200"}},
    {"apx 100", {"Agfa APX 100"}}, {"apx100", {"Agfa APX 100"}}, {"APX 400", {"Agfa APX 400", "AgfaPhoto APX 400"}},
    {"agfaphoto apx 400", {"AgfaPhoto APX 400"}}, {"agfa apx400", {"Agfa APX 400", "AgfaPhoto APX 400"}},
    {"neopan 400", {"Fuji Neopan 400"}}, {"neopan 1600", {"Fuji Neopan 1600"}}, {"neopn 400", {"Fuji Neopan 400"}},
    {"acros", {"Fuji Neopan Acros 100"}}, {"acros 100", {"Fuji Neopan Acros 100"}}, {"fuji acros", {"Fuji Neopan Acros 100"}},
    {"neopan acros", {"Fuji Neopan Acros 100"}}, {"Acros100", {"Fuji Neopan Acros 100"}}, {"fuji 1600", {"Fuji Neopan 1600"}},
    {"retro 400s", {"Rollei Retro 400S"}}, {"retro 400", {"Rollei Retro 400S"}}, {"retro 80s", {"Rollei Retro 80S"}},
    {"retro 80", {"Rollei Retro 80S"}}, {"retro80s", {"Rollei Retro 80S"}}, {"rollei retro 400 s", {"Rollei Retro 400S"}},
    // Kodak: T-MAX, Tri-X, Plus-X, and the codes on their boxes.
    {"tmax", {"Kodak T-MAX 100", "Kodak T-MAX 400", "Kodak T-MAX P3200"}}, {"t-max 100", {"Kodak T-MAX 100"}},
    {"tmax100", {"Kodak T-MAX 100"}}, {"TMAX 400", {"Kodak T-MAX 400"}}, {"t max 100", {"Kodak T-MAX 100"}},
    {"tmax p3200", {"Kodak T-MAX P3200"}}, {"p3200", {"Kodak T-MAX P3200"}}, {"tmax 3200", {"Kodak T-MAX P3200"}},
    {"T-Max P3200", {"Kodak T-MAX P3200"}}, {"tmaz 400", {"Kodak T-MAX 400"}}, {"kodka tmax 400", {"Kodak T-MAX 400"}},
    {"TMX", {"Kodak T-MAX 100"}}, {"TMY", {"Kodak T-MAX 400"}}, {"TMY-2", {"Kodak T-MAX 400"}},
    {"tmy2", {"Kodak T-MAX 400"}}, {"TMZ", {"Kodak T-MAX P3200"}},
    {"tri-x", {"Kodak Tri-X 400", "Kodak Tri-X 320"}}, {"Tri X 400", {"Kodak Tri-X 400"}}, {"trix 400", {"Kodak Tri-X 400"}},
    {"tri-x 320", {"Kodak Tri-X 320"}}, {"trix320", {"Kodak Tri-X 320"}}, {"kodak trix", {"Kodak Tri-X 400", "Kodak Tri-X 320"}},
    {"TX", {"Kodak Tri-X 400"}}, {"400TX", {"Kodak Tri-X 400"}}, {"tx400", {"Kodak Tri-X 400"}},
    {"TXP", {"Kodak Tri-X 320"}}, {"320TXP", {"Kodak Tri-X 320"}}, {"tri-x400", {"Kodak Tri-X 400"}},
    {"trix 4oo", {}}, // letters for digits: no number typed, nothing is right
    {"plus-x", {"Kodak Plus-X 125", "Kodak Plus-X 125 (135)", "Kodak Plus-X 125 (120/220)"}},
    {"plus x 125", {"Kodak Plus-X 125", "Kodak Plus-X 125 (135)", "Kodak Plus-X 125 (120/220)"}},
    {"plus-x 125 135", {"Kodak Plus-X 125 (135)"}}, {"plus x 120", {"Kodak Plus-X 125 (120/220)"}},
    {"PX", {"Kodak Plus-X 125", "Kodak Plus-X 125 (135)", "Kodak Plus-X 125 (120/220)"}},
    {"plusx", {"Kodak Plus-X 125", "Kodak Plus-X 125 (135)", "Kodak Plus-X 125 (120/220)"}},
    // Developers.
    {"ID-11", {"Ilford ID-11"}}, {"ID 11", {"Ilford ID-11"}}, {"ilford id11", {"Ilford ID-11"}}, {"id 11", {"Ilford ID-11"}},
    {"d-76", {"Kodak D-76"}}, {"D 76", {"Kodak D-76"}}, {"kodak d76", {"Kodak D-76"}}, {"d76 kodak", {"Kodak D-76"}},
    {"HC-110", {"Kodak HC-110"}}, {"hc 110", {"Kodak HC-110"}}, {"kodak hc110", {"Kodak HC-110"}},
    {"hc", {"Kodak HC-110", "Ilford Ilfotec HC"}}, {"ilfotec hc", {"Ilford Ilfotec HC"}},
    {"dd-x", {"Ilford Ilfotec DD-X"}}, {"dd x", {"Ilford Ilfotec DD-X"}}, {"ilfotec ddx", {"Ilford Ilfotec DD-X"}},
    {"DD X", {"Ilford Ilfotec DD-X"}}, {"Ilfotec DD-X", {"Ilford Ilfotec DD-X"}},
    {"xtol", {"Kodak XTOL"}}, {"x-tol", {"Kodak XTOL"}}, {"XTOL", {"Kodak XTOL"}}, {"kodak xtol", {"Kodak XTOL"}},
    {"xtoll", {"Kodak XTOL"}}, {"X tol", {"Kodak XTOL"}},
    {"rodinal", {"Agfa Rodinal"}}, {"agfa rodinal", {"Agfa Rodinal"}}, {"rodinall", {"Agfa Rodinal"}},
    {"Rodinal", {"Agfa Rodinal"}}, {"r09", {"Rollei R09 Spezial", "Foma Fomadon R09"}}, {"R09 spezial", {"Rollei R09 Spezial"}},
    {"r 09", {"Rollei R09 Spezial", "Foma Fomadon R09"}}, {"fomadon r09", {"Foma Fomadon R09"}},
    {"tmax dev", {"Kodak T-MAX Developer"}}, {"t-max developer", {"Kodak T-MAX Developer"}},
    {"tmax developer", {"Kodak T-MAX Developer"}}, {"tmax rs", {"Kodak T-MAX RS Developer"}},
    {"T-MAX RS", {"Kodak T-MAX RS Developer"}},
    {"ilfosol", {"Ilford Ilfosol 3"}}, {"ilfosol 3", {"Ilford Ilfosol 3"}}, {"ilfosol3", {"Ilford Ilfosol 3"}},
    {"ilfosole", {"Ilford Ilfosol 3"}}, {"lc29", {"Ilford Ilfotec LC29"}}, {"lc 29", {"Ilford Ilfotec LC29"}},
    {"LC-29", {"Ilford Ilfotec LC29"}}, {"ilfotec lc29", {"Ilford Ilfotec LC29"}},
    {"microphen", {"Ilford Microphen"}}, {"microfen", {"Ilford Microphen"}}, {"perceptol", {"Ilford Perceptol"}},
    {"perceptole", {"Ilford Perceptol"}}, {"Perceptol", {"Ilford Perceptol"}},
    {"acufine", {"Acufine"}}, {"acufin", {"Acufine"}}, {"atomal", {"Adox Atomal"}}, {"adox atomal", {"Adox Atomal"}},
    {"finol", {"Moersch Finol"}}, {"moersch finol", {"Moersch Finol"}}, {"fx39", {"Paterson FX-39"}},
    {"fx-39", {"Paterson FX-39"}}, {"FX 39", {"Paterson FX-39"}}, {"paterson fx39", {"Paterson FX-39"}},
    {"rls", {"Rollei RLS"}}, {"rpx-d", {"Rollei RPX-D"}}, {"rpxd", {"Rollei RPX-D"}}, {"RPX D", {"Rollei RPX-D"}},
    {"supergrain", {"Rollei Supergrain"}}, {"supergain", {"Rollei Supergrain"}},
    {"acurol", {"Spur Acurol-N"}}, {"acurol n", {"Spur Acurol-N"}}, {"acurol-n", {"Spur Acurol-N"}},
    {"hrx", {"Spur HRX"}}, {"spur hrx", {"Spur HRX"}}, {"ufp", {"Spur UFP"}},
    {"emofin", {"Tetenal Emofin Liquid"}}, {"emofine", {"Tetenal Emofin Liquid"}},
    {"neofin blau", {"Tetenal Neofin Blau"}}, {"neofin", {"Tetenal Neofin Blau"}}, {"neofin blue", {"Tetenal Neofin Blau"}},
    {"ultrafin plus", {"Tetenal Ultrafin Plus"}}, {"ultrafin sf", {"Tetenal Ultrafin SF"}},
    {"ultrafin t plus", {"Tetenal Ultrafin T-Plus"}}, {"ultrafin t-plus", {"Tetenal Ultrafin T-Plus"}},
    {"fomadon excel", {"Foma Fomadon Excel"}}, {"excel", {"Foma Fomadon Excel"}}, {"lqn", {"Foma Fomadon LQN"}},
    {"fomadon lqr", {"Foma Fomadon LQR"}}, {"fomadon p", {"Foma Fomadon P"}},
};
// clang-format on

} // namespace tempiro::test
