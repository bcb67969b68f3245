/*
 * Checks tw::FloatToStrGeneral and tw::GeneralText15 against fixed cases and against texts built
 * separately from the C library's and the standard library's formatting. The fixed cases cover
 * several rules: 15 significant digits by default, no trailing zeros, and no sign on zero. They
 * also cover "E" exponents with no plus sign, used from exponent 15 up or below -4, and the
 * spellings INF and NAN. The sampled tests draw from a fixed seed, so a failing value repeats on
 * every run.
 */
#include "base/FloatText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using tw::FloatToStrGeneral;
using tw::GeneralText15;

// 999999999999999.9 rounds at 15 digits to 1.00000000000000 times ten to the 15, so the exponent
// reaches 15 and the text switches to "1E15" rather than showing 16 nines.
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
    // The value is streamed as a double so a failure shows which case broke.
    for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value), c.text) << double(c.value);
}

// The second argument is the count of significant digits, and the cases fit a switch to exponent
// form once the exponent reaches it: 1234.5678 has exponent 3, which is below 6 but not below 2,
// so it gives "1.2E3".
TEST(FloatToStrGeneral, Precision) {
    EXPECT_EQ(FloatToStrGeneral(0.1, 16), "0.1");
    EXPECT_EQ(FloatToStrGeneral(0.1, 17), "0.10000000000000001");
    EXPECT_EQ(FloatToStrGeneral(0.1 + 0.2, 17), "0.30000000000000004");
    EXPECT_EQ(FloatToStrGeneral(1234.5678, 6), "1234.57");
    EXPECT_EQ(FloatToStrGeneral(1234.5678, 2), "1.2E3");
}

namespace {

// Doubles as a bid holds them (prices, quantities, amounts with few decimals), their sums and
// products with every digit, and any bit pattern at all.
std::vector<double> SampleDoubles() {
    std::mt19937_64 random(15);
    std::vector<double> values;
    for (int i = 0; i < 30000; ++i) {
        // Up to 11 random digits divided by a power of ten from 10^0 to 10^11, which puts the
        // point anywhere in them.
        const double decimal =
            static_cast<double>(random() % 100'000'000'000ULL) / std::pow(10.0, random() % 12);
        values.push_back(decimal);
        values.push_back(-decimal * 3.7);
        values.push_back(decimal + 0.1);
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // Random bit patterns may be infinite or NaN, and those are left to the fixed cases.
        if (std::isfinite(any)) values.push_back(any);
    }
    return values;
}

} // namespace

// The digits are those the library rounds to, however they are found.
TEST(FloatToStrGeneral, AsTheLibraryRounds) {
    for (const double value : SampleDoubles()) {
        if (value == 0) continue;
        char buf[64];
        // "%.14e" gives one digit before the point plus 14 after, which makes 15 significant
        // digits already rounded by the library. The sign is added separately.
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
        std::string digits;
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int exponent = std::atoi(p + 1);
        std::string expected = value < 0 ? "-" : "";
        if (exponent >= 15 || exponent < -4) {
            expected += digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") +
                        "E" + std::to_string(exponent);
        } else if (exponent < 0) {
            // With 0.00012345 the exponent is -4, which gives "0." plus three zeros plus "12345".
            expected += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            // The text has exponent + 1 whole digits, padded with zeros: 100 gives digits "1" and
            // exponent 2, so "1" becomes "100" with no point.
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            digits.resize(std::max(digits.size(), whole), '0');
            expected += digits.substr(0, whole) +
                        (digits.size() > whole ? "." + digits.substr(whole) : "");
        }
        ASSERT_EQ(FloatToStrGeneral(value), expected) << buf;
    }
}

// GeneralText15 must match std::to_chars byte for byte in general format at precision 15. That
// includes its lower-case exponent and infinity and NaN spellings, not FloatToStrGeneral's.
TEST(GeneralText15, AsToChars) {
    std::vector<double> values = SampleDoubles();
    values.insert(values.end(), {0.0, -0.0, 0.1 + 0.2, 1e15, 999999999999999.9, 1e-5, 0.0001,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()});
    for (const double value : values) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
        ASSERT_EQ(GeneralText15(value), std::string(buf, r.ptr));
    }
}
