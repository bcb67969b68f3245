// Numbers told to fit their cells without measuring them.
#include "reports/NumberFit.h"
#include "reports/detail/BidDetailForms.h"
#include "reports/engine/Fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::reports {
namespace {

TEST(NumberWidths, FitOnlyWhereMeasuringAgrees) {
    const report::Font fonts[] = {detail::NumberFont(),
                                  detail::TextFont(),
                                  {"Arial Narrow", 4.3, report::FontUnit::Points, true}};
    const char* const numbers[] = {"0",
                                   "7",
                                   "-1",
                                   "1,234,567",
                                   "-98,765.4321",
                                   "0.000001",
                                   "11111111",
                                   "999,999,999,999,999",
                                   "----",
                                   ".,.,"};
    for (const report::Font& font : fonts) {
        SCOPED_TRACE(font.family + " " + std::to_string(font.size));
        const TNumberWidths& widths = NumberWidthsOf(font);
        EXPECT_EQ(&widths, &NumberWidthsOf(font)); // measured once
        for (const std::string number : numbers) {
            SCOPED_TRACE(number);
            const double wide = report::TextWidth(font, number);
            // Never a fit where the number is wider than the cell, by however little.
            EXPECT_FALSE(widths.SurelyFits(number, wide - 0.001));
            // Room to spare: told without measuring.
            EXPECT_TRUE(widths.SurelyFits(number, wide * 3 + 1));
        }
        // Anything but a formatted number is measured, however wide the cell.
        for (const std::string other : {"1E20", "12a", "WWWW", "1 234", "가", "1\n2"})
            EXPECT_FALSE(widths.SurelyFits(other, 1000)) << other;
        // A text of wider characters than digits is never taken for one of digits.
        const double digits = report::TextWidth(font, "0000");
        if (report::TextWidth(font, "WWWW") > digits) {
            EXPECT_FALSE(widths.SurelyFits("WWWW", digits + 0.001));
        }
    }
}

} // namespace
} // namespace tw::reports
