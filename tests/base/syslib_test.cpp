#include "base/u_SysLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tw;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(TextToAmount, Cases) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"1,234,567.5", 1234567.5},
        {"abc", 0},
        {"-12", -12},
        {"  12  ", 12},
        {"+3.5", 3.5},
        {".5", 0.5},
        {"5.", 5},
        {"-0.25", -0.25},
        {"1,2,3", 123},
        {"1e3", 1000},
        {"1.5E-2", 0.015},
        {"-2,500e+2", -250000},
        {"0.29", 0.29},
        {"9,007,199,254,740,993", 9007199254740992.0},
        {"1e-5000", 0}, // below the range: zero
        {"1e5000", 0},  // beyond the range: not a number
        {"1e", 0},
        {".", 0},
        {"-", 0},
        {"1.2.3", 0},
        {"12abc", 0},
        {"1 2", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"１２", 0}, // full-width digits are no number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToAmount(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(TextToAmountRaw(c.text), c.value) << '"' << c.text << '"';
    }
}

// The text is read as the extended float nearest to it, which is then rounded to a double: a
// few decimals land that way on the neighbour of their nearest double, and stored amounts rely
// on it (an export writes back what an earlier one read).
TEST(TextToAmount, RoundsThroughTheExtendedFloat) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"386670216.108089", 0x1.70c1e881babb8p+28},   // nearest double: ...bb9p+28
        {"612.5845949120", 0x1.324ad4018e396p+9},      // nearest: ...395p+9
        {"-612.584594912", -0x1.324ad4018e396p+9},
        {"475.1326612119760", 0x1.db21f615cee28p+8},   // nearest: ...e27p+8
        {"1,894.2704945641932", 0x1.d9914fc86ebd2p+10}, // nearest: ...bd3p+10
        {"0.000000000003663855872412", 0x1.01d228e67c632p-38},
        {"-0", -0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToAmount(c.text), c.value) << c.text;
        EXPECT_EQ(std::signbit(TextToAmount(c.text)), std::signbit(c.value)) << c.text;
    }

    // Decimals of every length and point position, as the C library reads them.
    std::mt19937_64 random(31);
    for (int i = 0; i < 100000; ++i) {
        std::string text = std::to_string(random() % 10'000'000'000'000'000'000ULL);
        text.resize(1 + random() % text.size());
        if (random() % 4 == 0) text += std::string(random() % 8, '0');
        const std::size_t point = random() % (text.size() + 3);
        if (point <= text.size()) text.insert(point, ".");
        else text.insert(0, "0." + std::string(random() % 20, '0'));
        if (random() % 2) text.insert(0, "-");
        const double expected = static_cast<double>(std::strtold(text.c_str(), nullptr));
        ASSERT_EQ(TextToAmount(text), expected) << text;
    }
}

TEST(FormatAmountText, Cases) {
    struct Case {
        const char* text;
        const char* formatted;
    };
    const Case cases[] = {
        {"1234567", "1,234,567"},
        {"-1000", "-1,000"},
        {"100000", "100,000"},
        {"7", "7"},
        {"1234.500", "1,234.5"},
        {"abc", ""},
        {"", ""},
        {"0", "0"},
        {"1,234", "1,234"},
        {"-1234.5", "-1,234.5"},
        {"999", "999"},
        {"-999999", "-999,999"},
        {"0.1234567", "0.123457"}, // six decimals at most
        {"999.9999996", "1,000"},
        {"0.0000004", "0"},
        {"-0.0000004", "0"},
        {"1.5e3", "1,500"},
        {"12345e-1", "1,235"}, // no point in the text: a whole number, half away from zero
        {"123456789012345678", "123,456,789,012,345,678"},
        {"1e20", "1E20"},
        // Plain decimals are formatted from their digits: the same results.
        {".5", "0.5"},
        {"5.", "5"},
        {" +007.250 ", "7.25"},
        {"-99999999999.9999995", "-100,000,000,000"},
        {"-0.0000005", "-0.000001"},
        {"0.000000", "0"},
        {"999999999999999999", "999,999,999,999,999,999"},
        {"9999999999999999999", "1E19"},
        {"1.2345678901234567891", "1.234568"}, // beyond 18 digits: through the float
    };
    for (const Case& c : cases) EXPECT_EQ(FormatAmountText(c.text), c.formatted) << c.text;
}

TEST(FormatAmount, Cases) {
    struct Case {
        long double value;
        const char* formatted;
    };
    const Case cases[] = {
        {0, "0"},
        {1234567.125, "1,234,567.125"},
        {-1500, "-1,500"},
        {1234.00001, "1,234"},
        {1234.5, "1,234.5"},
        {0.29, "0.29"},
        {-0.4, "-0.4"},
        {-0.00001, "0"},
        {2.9999999, "3"}, // a fraction at four decimals picks the whole-number pattern
        {0.1234567, "0.123457"},
        {922337203685477.0L, "922,337,203,685,477"},
        {1e15L, ""}, // beyond the four-decimal fixed-point range
        {kNaN, ""},
        {kInf, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(c.value), c.formatted) << static_cast<double>(c.value);
}

TEST(FormatAmountOr, FallbackForZeroAndErrorText) {
    EXPECT_EQ(FormatAmountOr("-", 0), "-");
    EXPECT_EQ(FormatAmountOr("", 0), "");
    EXPECT_EQ(FormatAmountOr("없음", 0.00001), "없음");
    EXPECT_EQ(FormatAmountOr("0", -0.0), "0");
    EXPECT_EQ(FormatAmountOr("x", 5), "5");
    EXPECT_EQ(FormatAmountOr("x", -1234567.5), "-1,234,567.5");
    EXPECT_EQ(FormatAmountOr("x", kNaN), "Error~!!");
    EXPECT_EQ(FormatAmountOr("x", 1e16), "Error~!!");
}

// The text's amount formatted, whatever the way: as FormatAmountOr of TextToAmount. Edges of the
// short ways: 15 whole digits (ten thousand times the amount is beyond the fixed-point type, an
// error), 10 digits before a point, five decimals, zero fractions, signs and leading zeros.
TEST(FormatAmountTextOr, AsFormatAmountOrOfTheTextsAmount) {
    // clang-format off
    const char* const texts[] = {
        "0", "-0", "000", "7", "007", "-1234567", "12345678901234", "-99999999999999",
        "999999999999999", "1234.5", "-0.5", "0.0000", "-0.00", "007.250", "1992.92",
        "123456789.1234", "-999999999.9999", "999999999.99995", "1234567890.5", "1.23456",
        "1234.00001", "0.1234565", "5.", ".5", "1.2.3", "1,234", " 12", "12 ", "+12", "-", "",
        "abc", "1e3", "--1"};
    // clang-format on
    for (const char* text : texts)
        for (const std::string fallback : {"", "0"})
            EXPECT_EQ(FormatAmountTextOr(fallback, text),
                      FormatAmountOr(fallback, TextToAmount(text)))
                << "[" << text << "]";
}

TEST(TruncNear, Cases) {
    struct Case {
        long double value;
        long double result;
    };
    const Case cases[] = {
        {2.5, 2},
        {-2.5, -2},
        {2.9999999999999996, 3},
        {-2.9999999999999996, -3},
        {7, 7},
        {-7, -7},
        {0.5, 0},
        {-0.3, 0},
        {123456.99999999999, 123457},
        {123456.9999, 123456},
        {-123456.9999, -123456},
        {28.999999999999996, 29},
        {4503599627370495.5L, 4503599627370495.0L},
        {1e300, 1e300},
        {kInf, kInf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncNear(c.value), c.result) << static_cast<double>(c.value);
    EXPECT_TRUE(std::isnan(TruncNear(kNaN)));
}

// How many nines of fraction still make the next whole number follows how many characters the
// value's 15-digit text has before its point, however that count is found.
TEST(TruncNear, NinesFollowTheTextBeforeThePoint) {
    const auto expected = [](long double value) {
        const long double whole = std::trunc(value);
        if (whole == value) return value;
        const std::string text = FloatToStrGeneral(value);
        const std::size_t point = text.find('.');
        int n = 15 - static_cast<int>(point == std::string::npos ? text.size() : point);
        if (value < 0) --n;
        const std::string nines = "0." + std::string(static_cast<std::size_t>(std::clamp(n, 1, 15)), '9');
        if (std::fabs(value - whole) < std::strtold(nines.c_str(), nullptr)) return whole;
        return value > 0 ? whole + 1 : whole - 1;
    };
    std::vector<long double> values;
    for (const long double whole : {0.0L, 7.0L, 99.0L, 12345.0L, 999999.0L, 123456789012.0L,
                                    99999999999999.0L, 999999999999999.0L})
        for (int nines = 1; nines <= 19; ++nines) {
            long double fraction = 0, step = 0.1L;
            for (int i = 0; i < nines; ++i, step /= 10) fraction += 9 * step;
            values.push_back(whole + fraction);
            values.push_back(static_cast<double>(whole + fraction));
        }
    for (long double power = 1e-6L; power < 1e17L; power *= 10)
        for (const long double near : {power * (1 - 1e-15L), power * (1 - 1e-13L), power * 0.9999L,
                                       power * 1.00001L})
            values.push_back(near);
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<long double>(random() % 100'000'000) / 997 *
                         std::pow(10.0L, static_cast<int>(random() % 12) - 4));
    for (const long double value : values)
        for (const long double v : {value, -value})
            ASSERT_EQ(TruncNear(v), expected(v)) << static_cast<double>(v);
}

TEST(RoundDownDigits, Cases) {
    struct Case {
        int digits;
        double value;
        double result;
    };
    const Case cases[] = {
        {1, 99.99, 99.9},
        {0, 7, 7},
        {2, 0.29, 0.29},
        {2, -0.29, -0.29},
        {1, 1234.56, 1234.5},
        {1, -1234.56, -1234.5},
        {0, 1234.5, 1234},
        {0, 2.9999999999999996, 3},
        {0, -2.9999999999999996, -3},
        {2, 0.57, 0.57},
        {2, 1.15, 1.15},
        {2, 1.005, 1.0}, // held as 1.00499999999999989…: a real half below, not an error
        {4, 1.23456789, 1.2345},
        {4, -0.00009, 0},
        {3, 4.35, 4.35},
        {2, 123456789012.75, 123456789012.75},
        {0, 123456789012.75, 123456789012},
        {-1, 1234, 1230},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDownDigits(c.digits, c.value), c.result) << c.digits << ", " << c.value;
    // A price read from a workbook with the organisation's decimal places.
    EXPECT_EQ(RoundDownDigits(1, TextToAmount("1,234.56")), 1234.5);
}

TEST(DecimalCount, Cases) {
    EXPECT_EQ(DecimalCount("12.345"), 3);
    EXPECT_EQ(DecimalCount("1,234.5"), 1);
    EXPECT_EQ(DecimalCount("95"), 0);
    EXPECT_EQ(DecimalCount(""), 0);
    EXPECT_EQ(DecimalCount("5."), 0);
    EXPECT_EQ(DecimalCount(".5"), 1);
    EXPECT_EQ(DecimalCount("1.2.3"), 3); // counts from the first point
    EXPECT_EQ(DecimalCount("1.5%"), 2);
    EXPECT_EQ(DecimalCount("1.가나"), 2); // characters, not bytes
}

TEST(CutTextBytes, CountsCodePageBytesAndNeverSplitsACharacter) {
    const std::string a600(600, 'a');
    EXPECT_EQ(CutTextBytes(a600, 500), std::string(500, 'a'));
    EXPECT_EQ(CutTextBytes(std::string(300, 'a'), 500), std::string(300, 'a'));
    EXPECT_EQ(CutTextBytes(std::string(500, 'a'), 500), std::string(500, 'a'));

    // A Korean character takes two bytes: starting at byte 500 it is left out.
    const std::string split = std::string(499, 'a') + "가" + std::string(100, 'b');
    EXPECT_EQ(CutTextBytes(split, 500), std::string(499, 'a'));
    const std::string fits = std::string(498, 'a') + "가" + "b";
    EXPECT_EQ(CutTextBytes(fits, 500), std::string(498, 'a') + "가");

    std::string korean;
    for (int i = 0; i < 300; ++i) korean += "가";
    EXPECT_EQ(CutTextBytes(korean, 500), korean.substr(0, 250 * 3));
    EXPECT_EQ(CutTextBytes("a" + korean, 125), "a" + korean.substr(0, 62 * 3));
    EXPECT_EQ(CutTextBytes("a" + korean, 124), "a" + korean.substr(0, 61 * 3));

    EXPECT_EQ(CutTextBytes("가나다", 3), "가");
    EXPECT_EQ(CutTextBytes("가나다", 4), "가나");
    EXPECT_EQ(CutTextBytes("가나다", 6), "가나다");
    EXPECT_EQ(CutTextBytes("가나다", 0), "");
    EXPECT_EQ(CutTextBytes("가나다", -5), "");
    // A broken sequence counts as the one '?' the code page makes of it: it is kept whole or
    // left out, never cut further.
    const std::string broken = "ab\xEA\xB0";
    EXPECT_EQ(CutTextBytes(broken, 3), broken);
    EXPECT_EQ(CutTextBytes(broken, 2), "ab");
}

TEST(MemoText, TrimsAndWidensLineBreaks) {
    EXPECT_EQ(MemoText("  첫 줄\r둘째 줄  "), "첫 줄\r\n둘째 줄");
    EXPECT_EQ(MemoText("\r\n a\rb\rc \r"), "a\r\nb\r\nc");
    EXPECT_EQ(MemoText("a\r\nb"), "a\r\n\nb");
    EXPECT_EQ(MemoText("   "), "");
    EXPECT_EQ(MemoText(""), "");
}
