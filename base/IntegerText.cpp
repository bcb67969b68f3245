/*
 * Converts text to a 32-bit int: leading spaces, an optional sign, then decimal digits or hex
 * digits after "$" or "0x"; any other character raises EConvertError.
 */
#include "base/IntegerText.h"

#include <cstdint>

namespace tw {

int StrToInt(const std::string& text) {
    auto fail = [&]() -> int { throw EConvertError("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A text with no digit after its sign or hex prefix, such as "", "-" or "0x", is rejected.
    if (i >= text.size()) return fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail();
        value = value * base + digit;
        // Checked after each digit so the 64-bit sum stays small; the sign comes later, so
        // "-2147483648" reaches INT32_MIN while "2147483648" fails the range test below.
        if (value > (std::int64_t{1} << 32)) return fail();
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return fail();
    return static_cast<int>(value);
}

} // namespace tw
