/*
 * Looks tables up by name in kTables and derives their role and file order from it.
 */
#include "storage/tables.h"

#include "base/values.h"

namespace tempiro {

const TableInfo* find_table(std::string_view name) {
    const std::string lower = ascii_lower(name);
    for (const auto& t : kTables)
        if (lower == t.name) return &t;
    return nullptr;
}

bool is_bookkeeping_table(std::string_view name) {
    const TableInfo* t = find_table(name);
    return t && t->role == TableRole::Bookkeeping;
}

int table_file_rank(std::string_view name) {
    int rank = 0;
    for (const auto& t : kTables) {
        if (t.role != TableRole::Data) continue;
        // Only data tables count, so bottles, which follows settings (8) and four bookkeeping
        // tables, gets 9.
        ++rank;
        if (find_table(name) == &t) return rank;
    }
    return kOtherTableRank;
}

} // namespace tempiro
