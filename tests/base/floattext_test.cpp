#include "base/FloatText.h"

#include <gtest/gtest.h>

#include <limits>

using tw::FloatToStrGeneral;

TEST(FloatToStrGeneral, Cases) {
    struct Case {
        long double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {1234.5L, "1234.5"},
        {100.0L, "100"},
        {-1.5L, "-1.5"},
        {0.1 + 0.2, "0.3"},
        {2.9999999999999996, "3"},
        {-2.9999999999999996, "-3"},
        {0.28999999999999998, "0.29"},
        {123456789012345.0L, "123456789012345"},
        {100000000000000.0L, "100000000000000"},
        {999999999999999.0L, "999999999999999"},
        {999999999999999.9L, "1E15"},
        {1e15L, "1E15"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {1e20L, "1E20"},
        {-2.5e100L, "-2.5E100"},
        {0.0001L, "0.0001"},
        {0.00012345L, "0.00012345"},
        {0.00001L, "1E-5"},
        {1.5e-7L, "1.5E-7"},
        {-0.000099999L, "-9.9999E-5"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value), c.text) << double(c.value);
}
