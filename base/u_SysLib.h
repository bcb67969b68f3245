// Small conversions between texts and numbers that the jobs share: amounts typed with thousands
// separators, amounts printed with them, the rounding rule for prices and quantities read from
// workbooks, and two text helpers. Texts are UTF-8; the decimal separator is ".".
#pragma once

#include "base/FloatText.h"

#include <string>
#include <string_view>

namespace tw {



// The text without its "," characters as a number; 0 when it is empty, blank or not a number.
// Blanks around the number, a sign, a decimal point and an exponent are accepted.
double TextToAmount(std::string_view text);
// The same without the blank-text check first (the cost statement's entry point); same results.
double TextToAmountRaw(std::string_view text);

// The number that the text holds, grouped by thousands ("1234.500" -> "1,234.5"); up to six
// decimals when the text has a ".", none otherwise; empty when it is not a number.
std::string FormatAmountText(std::string_view text);
// The number grouped by thousands, as a whole number unless it has a fraction at four decimals
// (1234.00001 -> "1,234", 1234.5 -> "1,234.5"); empty when it cannot be formatted.
std::string FormatAmount(long double value);
// As FormatAmount, but the fallback when the result would be "0", and "Error~!!" on error.
std::string FormatAmountOr(const std::string& fallback, long double value);
// FormatAmountOr of the amount a text reads as (TextToAmount): the same text, sooner for the
// whole numbers that report fields mostly hold.
std::string FormatAmountTextOr(const std::string& fallback, std::string_view text);

// Truncation toward zero, except that a fraction within one unit of the fifteenth significant
// digit below the next whole number goes to that number (2.9999999999999996 -> 3).
long double TruncNear(long double value);
// TruncNear at the given number of decimals, sign kept: (1, 1234.56) -> 1234.5,
// (2, 0.29) -> 0.29.
double RoundDownDigits(int digits, long double value);

// Characters after the first "." of the text; 0 without one.
int DecimalCount(std::string_view text);
// The text cut to at most limit bytes as CP949 counts them, never inside a character.
std::string CutTextBytes(std::string_view text, int limit);
// Trimmed, with every carriage return turned into carriage return and line feed.
std::string MemoText(std::string_view text);

} // namespace tw
