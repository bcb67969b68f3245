// The general float-to-text conversion of the program: up to 15 significant digits, no trailing
// zeros, fixed notation for ordinary magnitudes and "1E20" / "1.5E-7" otherwise. Header only, so
// that the value helpers above the database layer can use it without linking the layer.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw {

// The significant digits of a finite |value| correctly rounded to `precision` (1..18) digits,
// trailing zeros removed, and the power of ten of the first: value = ±d.ddd × 10^exponent.
// Returns the digit count. Most values a bid holds have a shortest form of at most 15 digits,
// and up to that precision such a form is the rounded one: decimals of 15 digits lie further
// apart than the doubles around the value, so no other one comes closer. The shortest form is
// found many times sooner than the rounded one.
inline int RoundedDigits(double value, int precision, char (&digits)[24], int& exponent) {
    char buf[48];
    const double magnitude = std::fabs(value);
    // Whole numbers and decimals of a few places, sooner still: m / 10^k, both held exactly,
    // is one rounding away from the decimal it stands for, so when it gives the value back that
    // decimal of at most 15 digits is the one.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                         1e6, 1e7, 1e8, 1e9, 1e10};
    if (precision <= 15 && magnitude >= 1e-10)
        for (int k = 0; k <= 10 && magnitude * kPowers[k] < 1e15; ++k) {
            // Below 2^50 adding a half is exact: m is the nearest whole number or next to it,
            // and the division tells whether it is the one.
            std::uint64_t m = static_cast<std::uint64_t>(magnitude * kPowers[k] + 0.5);
            if (m == 0 || static_cast<double>(m) / kPowers[k] != magnitude) continue;
            int length = 0;
            for (std::uint64_t rest = m; rest != 0; rest /= 10) ++length;
            exponent = length - 1 - k;
            while (m % 10 == 0) {
                m /= 10;
                --length;
            }
            if (length > precision) break;
            for (int i = length - 1; i >= 0; --i, m /= 10)
                digits[i] = static_cast<char>('0' + m % 10);
            return length;
        }
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    int count = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    // Near the subnormal range the doubles are spaced wider: rounded the long way there.
    if (count > precision || precision > 15 || magnitude < 1e-300) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                          precision - 1);
        count = 0;
        for (p = buf; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
    }
    exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;
    return count;
}

// Writes digits d1d2… (value d1.d2… × 10^exponent, -4 <= exponent < 18) in fixed notation
// without trailing zeros after the point; returns the length.
inline std::size_t FixedDigits(char* out, const char* digits, int count, int exponent) {
    std::size_t n = 0;
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = -1; i > exponent; --i) out[n++] = '0';
        for (int i = 0; i < count; ++i) out[n++] = digits[i];
        return n;
    }
    for (int i = 0; i <= exponent; ++i) out[n++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        out[n++] = '.';
        for (int i = exponent + 1; i < count; ++i) out[n++] = digits[i];
    }
    return n;
}

inline std::string FloatToStrGeneral(long double value, int precision = 15) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;

    // "d.ddddE±x": rounded to the precision, correctly. A value that a double holds (every
    // value read from the database) is rounded by to_chars from the double, which gives the
    // C library's digits of the same exact value in a fraction of its time.
    char digits[24];
    int count = 0;
    int exponent = 0; // value = d.ddd × 10^exponent
    const double narrow = static_cast<double>(value);
    // A whole number of at most 15 digits (most amounts and prices) is its digits as they are.
    if (precision >= 15 && static_cast<long double>(narrow) == value && narrow > -1e15 &&
        narrow < 1e15 && narrow == std::trunc(narrow)) {
        char text[24];
        const auto r = std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(narrow));
        return std::string(text, r.ptr);
    }
    if (static_cast<long double>(narrow) == value) {
        count = RoundedDigits(narrow, precision, digits, exponent);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(value));
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
        exponent = std::atoi(p + 1);
        while (count > 1 && digits[count - 1] == '0') --count;
    }

    char text[64];
    std::size_t n = 0;
    if (value < 0) text[n++] = '-';
    // Fixed notation while the digits before the point fit the precision and the value is not
    // below 0.0001.
    if (exponent + 1 > precision || exponent < -4) {
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            for (int i = 1; i < count; ++i) text[n++] = digits[i];
        }
        text[n++] = 'E';
        const auto r = std::to_chars(text + n, text + sizeof text, exponent);
        return std::string(text, r.ptr);
    }
    return std::string(text, n + FixedDigits(text + n, digits, count, exponent));
}

// What std::to_chars writes for a double in the general format with 15 significant digits
// (as printf's "%.15g"), in a fraction of its time for the values a bid holds.
inline std::string GeneralText15(double value) {
    char text[64];
    if (value != 0 && std::isfinite(value)) {
        char digits[24];
        int exponent = 0;
        const int count = RoundedDigits(value, 15, digits, exponent);
        if (exponent >= -4 && exponent < 15) {
            std::size_t n = 0;
            if (value < 0) text[n++] = '-';
            return std::string(text, n + FixedDigits(text + n, digits, count, exponent));
        }
    }
    // Zero (with its sign), the exponent form and what is no number: as the library writes them.
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, r.ptr);
}

} // namespace tw
