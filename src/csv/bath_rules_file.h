#pragma once
// The makers' rules for the baths on the shelf (resources/csv/Bains.csv):
// time by count, capacity, one-shot minimum stock, shelf life by storage,
// discard after a push, fixing from the clearing test. One row per printed
// figure, with the document it comes from.
#include <string_view>

#include "csv/import_tally.h"

namespace tempiro {

class Db;

// The header that makes a file a rules file: "Produit" and "Règle".
bool is_bath_rules_header(bool product, bool rule);

// Replaces the rules of every product the text names by its rows, in one
// transaction; a row without a product, a known rule or a value is refused
// and reported. The number of rules stored, or -1 when nothing was written.
int import_bath_rules_text(Db& db, std::string_view text, ImportTally& tally);

} // namespace tempiro
