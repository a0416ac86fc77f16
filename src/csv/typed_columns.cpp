/*
 * Matches a header record against a column table, giving either every position or nothing; only a
 * missing required column touches the tally.
 */
#include "csv/typed_columns.h"

namespace tempiro {

std::optional<std::vector<int>> read_typed_header(CsvReader& reader,
                                                  std::span<const TypedColumn> table,
                                                  std::string_view refusal, ImportTally& tally) {
    CsvRecord header;
    if (!read_csv_record(reader, header)) return std::nullopt;
    std::vector<int> at;
    at.reserve(table.size());
    bool complete = true;
    for (const TypedColumn& column : table) {
        at.push_back(find_column(header, column.aliases));
        // The loop goes on after a gap, so `at` keeps one entry per table column; an optional gap
        // stays -1.
        if (column.required && at.back() < 0) complete = false;
    }
    if (!complete) {
        add_tally_error(tally, refusal);
        ++tally.FilesFailed;
        return std::nullopt;
    }
    return at;
}

} // namespace tempiro
