// Lists sort as people count: numbers as numbers, dilutions by their share
// of water, times by their length, dates by the calendar.
#include "base/list_order.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tempiro::test {
namespace {

// Takes the cells by value, so the sort works on a copy and the const case tables stay as written.
std::vector<std::string> sorted(CellOrder order, std::vector<std::string> cells) {
    // Stable, so cells that compare equal would keep their input order. In the dilution case
    // "stock" is given before "Stock" yet must come out after it, so compare_cells itself has to
    // break that tie.
    std::stable_sort(cells.begin(), cells.end(),
                     [order](const std::string& a, const std::string& b) {
                         return compare_cells(order, a, b) < 0;
                     });
    return cells;
}

TEST(ListOrder, ColumnsSortAsPeopleCount) {
    struct Case {
        CellOrder order;
        std::vector<std::string> cells;
        std::vector<std::string> expected;
    };
    // Cells without a usable value go last: the empty one among numbers, then "" and "C-41" among
    // dilutions. Water shares explain the dilution order: 1+9 is 0.9, 1+25 is 25/26, 1:50 is
    // 50/51. Durations of two parts are minutes and seconds, so 59:59 (3599 s) precedes 01:02:03
    // (3723 s).
    const Case cases[] = {
        {CellOrder::Number,
         {"1600", "200", "3200", "400", "", "EI 800", "25", "400/27°", "100"},
         {"25", "100", "200", "400", "400/27°", "EI 800", "1600", "3200", ""}},
        {CellOrder::Dilution,
         {"1+100", "1+25", "stock", "1+1", "1:50", "C-41", "1+9", "", "1+1 (copie)", "Stock"},
         {"Stock", "stock", "1+1", "1+1 (copie)", "1+9", "1+25", "1:50", "1+100", "", "C-41"}},
        {CellOrder::Duration,
         {"10:00", "01:02:03", "06:30", "59:59", "00:45"},
         {"00:45", "06:30", "10:00", "59:59", "01:02:03"}},
        {CellOrder::Temperature,
         {"24 °C", "21,5 °C", "20 °C", "21 °C", "9 °C"},
         {"9 °C", "20 °C", "21 °C", "21,5 °C", "24 °C"}},
        {CellOrder::Date,
         {"15/01/2024 14:30", "02/02/2023", "15/01/2024 09:05", "2024-01-14"},
         {"02/02/2023", "2024-01-14", "15/01/2024 09:05", "15/01/2024 14:30"}},
        {CellOrder::Text,
         {"Ilford Delta 3200", "ilford delta 100", "Ilford Delta 400", "Éclair", "Eclair 2", "HP12",
          "HP5"},
         {"Éclair", "Eclair 2", "HP5", "HP12", "ilford delta 100", "Ilford Delta 400",
          "Ilford Delta 3200"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(c.order, c.cells), c.expected) << static_cast<int>(c.order);
}

TEST(ListOrder, DecimalsAndShares) {
    // The comma is a decimal mark here: 20.25 is below 20.5, while comparing 25 with 5 as whole
    // numbers would reverse them.
    EXPECT_LT(natural_compare("20,25", "20,5"), 0);
    EXPECT_LT(natural_compare("20", "20,5"), 0);
    EXPECT_EQ(natural_compare("a", "a"), 0);
    EXPECT_NE(natural_compare("Delta", "delta"), 0); // equal folded, still one order
    // The share is water over the total parts: 1+3 gives 3/4, 2+1 gives 1/3. Undiluted stock is 0,
    // which is a value and not a missing one.
    const std::pair<const char*, double> shares[] = {
        {"1+1", 0.5}, {"1+3", 0.75}, {"stock", 0}, {"1 + 4", 0.8}, {"2+1", 1.0 / 3}, {"1:1", 0.5}};
    for (const auto& [text, share] : shares) {
        const auto s = dilution_water_share(text);
        // Leaves the test on failure, so the empty optional is not dereferenced below.
        ASSERT_TRUE(s.has_value()) << text;
        EXPECT_DOUBLE_EQ(*s, share) << text;
    }
    // A share needs a number on both sides of the sign.
    for (const char* none : {"", "C-41", "1+", "+5", "dilué"})
        EXPECT_FALSE(dilution_water_share(none).has_value()) << none;
    EXPECT_DOUBLE_EQ(*first_number("EI 800"), 800);
    EXPECT_DOUBLE_EQ(*first_number("21,5 °C"), 21.5);
    EXPECT_FALSE(first_number("stock").has_value());
}

} // namespace
} // namespace tempiro::test
