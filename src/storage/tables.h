#pragma once
// The tables of the program's own schema, once: the order they are made,
// exported and imported in, and which hold the user's data rather than the
// program's own bookkeeping. The schema's first step makes these tables
// (a test holds the two together), and the administration's table files
// read which tables to write and in which order.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace tempiro {

enum class TableRole {
    Data,        // the user's: exported, imported, emptied by the reset
    Bookkeeping, // the program's own (running state, import fingerprints,
                 // run log): a copy of them is no use on another machine
};

struct TableInfo {
    const char* name;
    TableRole role;
};

// Parents before the tables that refer to them, so that a folder of table
// files imports in this order and empties in the reverse one.
inline constexpr TableInfo kTables[] = {
    {"developers", TableRole::Data},
    {"films", TableRole::Data},
    {"dev_times", TableRole::Data},
    {"sequences", TableRole::Data},
    {"sequence_steps", TableRole::Data},
    {"developments", TableRole::Data},
    {"steps", TableRole::Data},
    {"settings", TableRole::Data},
    {"run_state", TableRole::Bookkeeping},
    {"run_steps", TableRole::Bookkeeping},
    {"run_log", TableRole::Bookkeeping},
    {"csv_imports", TableRole::Bookkeeping},
    // Made by later steps, after the tables above.
    {"bottles", TableRole::Data},
    {"bottle_uses", TableRole::Data},
    {"step_baths", TableRole::Data},
    {"bath_rules", TableRole::Data},
};

inline constexpr std::size_t kTableCount = std::size(kTables);

// The names, in the order above.
inline constexpr std::array<const char*, kTableCount> kTableNames = [] {
    std::array<const char*, kTableCount> names{};
    for (std::size_t i = 0; i < kTableCount; ++i)
        names[i] = kTables[i].name;
    return names;
}();

static_assert(
    [] {
        for (std::size_t i = 0; i < kTableCount; ++i)
            for (std::size_t j = i + 1; j < kTableCount; ++j)
                if (std::string_view(kTables[i].name) == kTables[j].name) return false;
        return true;
    }(),
    "a table is described twice");

// The description of a table, its name compared without letter case (a
// table added by hand may be named RUN_LOG); nullptr for any other table.
const TableInfo* find_table(std::string_view name);

// Bookkeeping tables are left out of the table files.
bool is_bookkeeping_table(std::string_view name);

// Where a table goes in the order of the table files: 1 for the first data
// table, and so on; every table the schema does not know comes after them.
int table_file_rank(std::string_view name);
inline constexpr int kOtherTableRank = 50;

} // namespace tempiro
