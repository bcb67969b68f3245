// The change statements' number texts: quantities in change texts never take exponent form.
#include "reports/change/ChangeRows.h"

#include <gtest/gtest.h>

namespace tw::reports::change {
namespace {

TEST(ChangeTexts, QuantitiesInPlainDecimals) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0.00001L, "0.00001"},   {-0.00001L, "-0.00001"}, {1.5e-7L, "0.00000015"},
        {1e20L, "100000000000000000000"}, {-69.21L, "-69.21"}, {3, "3"},
        {0, "0"},                {12345678.123456L, "12345678.123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::PlainNumber(c.value), c.text) << c.text;
}

TEST(ChangeRows, SumRowAddsTheLowerAmounts) {
    std::vector<TChangeRow> rows(2);
    rows[0].cur[detail::kMCost] = "100";
    rows[0].cur[detail::kTCost] = "150";
    rows[1].cur[detail::kMCost] = "0.00001"; // never read as 1E-5 and dropped
    rows[1].cur[detail::kLCost] = "123456789012345";
    rows[1].cur[detail::kTCost] = "123456789012345";
    const TChangeRow total = SumRow(rows);
    EXPECT_EQ(total.SECTION1, "계");
    EXPECT_EQ(total.cur[detail::kMCost], "100.00001");
    EXPECT_EQ(total.cur[detail::kLCost], "123456789012345");
    EXPECT_EQ(total.cur[detail::kECost], "0");
    EXPECT_EQ(total.cur[detail::kTCost], "123456789012495");
    EXPECT_EQ(total.cur[detail::kMPrice], "");
}

} // namespace
} // namespace tw::reports::change
