#pragma once
// The columns of a typed file (coefficients, sequences) as one table per
// file: each column's alias list and whether a file without it is refused.
// Its header line is read against the table, and the positions found stand
// in the table's order.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "csv/dialect.h"
#include "csv/import_tally.h"

namespace tempiro {

struct TypedColumn {
    const char* aliases;   // "|"-separated, compared with the header folded
    bool required = false; // a file without it is refused
};

// Reads the first record of the reader's text as the header and finds each
// column of the table in it: their positions, in the table's order, -1 for
// one the header lacks. Nothing when the text has no line. Nothing either
// when a required column is missing: `refusal` then goes to the tally and
// the file counts as failed.
std::optional<std::vector<int>> read_typed_header(CsvReader& reader,
                                                  std::span<const TypedColumn> table,
                                                  std::string_view refusal, ImportTally& tally);

} // namespace tempiro
