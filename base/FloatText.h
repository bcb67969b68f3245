// The general float-to-text conversion of the program: up to 15 significant digits, no trailing
// zeros, fixed notation for ordinary magnitudes and "1E20" / "1.5E-7" otherwise. Header only, so
// that the value helpers above the database layer can use it without linking the layer.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw {

inline std::string FloatToStrGeneral(long double value, int precision = 15) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;

    // "d.ddddE±x": rounded to the precision, correctly. A value that a double holds (every
    // value read from the database) is rounded by to_chars from the double, which gives the
    // C library's digits of the same exact value in a fraction of its time.
    char buf[64];
    const double narrow = static_cast<double>(value);
    if (static_cast<long double>(narrow) == value) {
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(narrow),
                                     std::chars_format::scientific, precision - 1);
        *r.ptr = '\0';
    } else {
        std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(value));
    }
    std::string digits;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1); // value = d.ddd × 10^exponent
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    // Fixed notation while the digits before the point fit the precision and the value is not
    // below 0.0001.
    if (exponent + 1 > precision || exponent < -4) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += 'E';
        text += std::to_string(exponent);
        return text;
    }
    if (exponent < 0) {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return text;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        text += digits + std::string(whole - digits.size(), '0');
    } else {
        text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return text;
}

} // namespace tw
