#pragma once
// The order in which lists show their rows, as people count: ISO 200
// before 1600, dilution 1+25 before 1+100 (by the share of water), 9:45
// before 1:02:03, 21,5 °C after 21 °C, "Delta 400" before "Delta 3200".
// Every list of the program and the table browser sort with these.
#include <optional>
#include <string_view>

namespace tempiro {

// What a column of a list holds.
enum class CellOrder {
    Text,        // names: letter case and accents aside, numbers inside counted
    Number,      // ISO, EI, counts: the first number of the cell ("400/27°", "EI 800")
    Dilution,    // "stock", "1+1", "1+25", "1:50": by the share of water
    Duration,    // "06:30", "01:02:03", "9 min"
    Temperature, // "20 °C", "21,5 °C"
    Date,        // "15/01/2024", "15/01/2024 14:30", "2024-01-15"
};

// Negative, zero or positive, as a comes before, with or after b. Cells
// that hold no value of their kind come after those that do, in text order.
int compare_cells(CellOrder order, std::string_view a, std::string_view b);

// Text order with numbers counted: "HP5" < "HP12", "Delta 400" < "Delta
// 3200", "20,5" < "20,25" is false (decimals compared as decimals); case
// and accents count only to break a tie.
int natural_compare(std::string_view a, std::string_view b);

// The share of water of a dilution, from 0 (stock) to below 1: "1+1" is
// 0.5, "1+25" 25/26, "1:50" read as 1+50. Nothing for a text
// that names no dilution.
std::optional<double> dilution_water_share(std::string_view dilution);

// The first number of a text, with a decimal point or comma ("EI 800" is
// 800, "21,5 °C" 21.5); nothing without digits.
std::optional<double> first_number(std::string_view text);

} // namespace tempiro
