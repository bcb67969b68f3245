#include "base/u_SysLib.h"

#include "base/Text.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace tw {

namespace {

std::string WithoutCommas(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ',') result += c;
    return result;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one point as the extended float nearest to them, when that is one
// operation away: at most 19 significant digits make an integer the extended type holds, a
// power of ten up to 10^27 is held too, and one division or multiplication of the two rounds
// as the conversion of the whole text does. Nothing for other texts.
std::optional<long double> PlainDecimal(std::string_view number) {
    static constexpr long double kPowers[] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
        1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
        1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    std::uint64_t mantissa = 0;
    int significant = 0;
    int decimals = -1; // digits after the point; -1 before it
    for (const char c : number) {
        if (c == '.') {
            decimals = 0;
            continue;
        }
        if (decimals >= 0) ++decimals;
        if (mantissa == 0 && c == '0') continue;
        if (++significant > 19) return std::nullopt;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    }
    const long double whole = static_cast<long double>(mantissa);
    if (decimals <= 0) return whole;
    if (decimals > 27) return mantissa == 0 ? std::optional<long double>(0.0L) : std::nullopt;
    return whole / kPowers[decimals];
}

// The platform's text-to-float conversion: blanks around, an optional sign, digits with at most
// one decimal point (at least one digit), an optional exponent. Nothing else; no hex, no
// "inf" or "nan", and no value beyond the extended range.
std::optional<long double> ParseNumber(std::string_view text) {
    text = TrimmedView(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    bool negativeExponent = false;
    const std::size_t exponentStart = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    const std::string_view number = text.substr(mantissaStart);
    if (exponentStart == text.size()) {
        if (const auto value = PlainDecimal(number)) return negative ? -*value : *value;
    }
    long double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is no number.
        if (!negativeExponent) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Groups a digit run by thousands.
// Writes digits grouped by thousands at out + n, moving n past them.
void PutGrouped(char* out, std::size_t& n, std::string_view digits) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out[n++] = ',';
        out[n++] = digits[i];
    }
}

std::string Grouped(const std::string& digits) {
    std::string result;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) result += ',';
        result += digits[i];
    }
    return result;
}

// The number patterns "###,###,###,###,###,##0" (decimals 0) and
// "###,###,###,###,###,##0.######" (decimals 6): thousands grouped, at least one digit before
// the point, trailing zeros of the fraction dropped. Rounds half away from zero on the value's
// 18 significant digits; values beyond 18 whole digits are printed in the general form.
std::optional<std::string> FormatPattern(long double value, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    if (std::fabs(value) >= 1e18L) return FloatToStrGeneral(value);

    // 18 significant digits, correctly rounded: by to_chars from a double when one holds the
    // value (the same digits, much sooner), else by the C library.
    char buf[64];
    const double narrow = static_cast<double>(value);
    if (static_cast<long double>(narrow) == value) {
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(narrow),
                                     std::chars_format::scientific, 17);
        *r.ptr = '\0';
    } else {
        std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    }
    std::string digits;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int whole = std::atoi(p + 1) + 1; // digits before the point; may be 0 or negative

    const int keep = whole + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
                digits[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++whole;
            }
        }
    }
    // Bring the digits to the point: leading zeros for a small value, trailing for a whole one.
    if (whole < 0) {
        digits.insert(0, static_cast<std::size_t>(-whole), '0');
        whole = 0;
    }
    if (static_cast<int>(digits.size()) < whole)
        digits.append(static_cast<std::size_t>(whole) - digits.size(), '0');

    std::string intPart = digits.substr(0, static_cast<std::size_t>(whole));
    std::string fraction = digits.substr(static_cast<std::size_t>(whole));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);

    std::string text;
    if (value < 0 && (intPart != "0" || !fraction.empty())) text = "-";
    text += Grouped(intPart);
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// Steps 1 and 2 of FormatAmount: whether the value has a fraction at four decimals (rounded to
// the nearest, ties to even) picks the pattern. No value when it cannot be formatted.
std::optional<std::string> FormatAmountValue(long double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const long double scaled = std::nearbyint(value * 10000.0L);
    // The four-decimal fixed-point type holds 64-bit integers.
    if (!(std::fabs(scaled) < 9223372036854775808.0L)) return std::nullopt;
    const auto fixed = static_cast<std::int64_t>(scaled);
    return FormatPattern(value, fixed % 10000 != 0 ? 6 : 0);
}

// "0." followed by m nines, m = 1 … 15, as the extended value that text converts to.
long double Threshold(int m) {
    static const std::array<long double, 16> thresholds = [] {
        std::array<long double, 16> values{};
        for (int k = 1; k < 16; ++k) {
            const std::string text = "0." + std::string(static_cast<std::size_t>(k), '9');
            std::from_chars(text.data(), text.data() + text.size(), values[k]);
        }
        return values;
    }();
    return thresholds[static_cast<std::size_t>(m < 1 ? 1 : (m > 15 ? 15 : m))];
}

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

// The characters of FloatToStrGeneral(value) before its point (all of them when it has none).
// Between 1e-4 and 1e15 that is the sign and the whole digits, known from the magnitude
// without writing the text, unless the value lies so close to a power of ten that its 15
// digits may round up to it.
int TextBeforePoint(long double value) {
    static constexpr long double kPowers[] = {1e0L, 1e1L, 1e2L,  1e3L,  1e4L,  1e5L,
                                              1e6L, 1e7L, 1e8L,  1e9L,  1e10L, 1e11L,
                                              1e12L, 1e13L, 1e14L, 1e15L};
    const long double a = std::fabs(value);
    const int sign = value < 0 ? 1 : 0;
    if (a >= 1e-4L && a < 1.0L - 1e-13L) return sign + 1; // "0.ddd"
    if (a >= 1.0L && a < 1e15L) {
        int e = 0;
        while (a >= kPowers[e + 1]) ++e;
        if (a < kPowers[e + 1] * (1.0L - 1e-13L)) return sign + e + 1;
    }
    const std::string text = FloatToStrGeneral(value);
    const std::size_t point = text.find('.');
    return static_cast<int>(point == std::string::npos ? text.size() : point);
}

} // namespace

double TextToAmount(std::string_view text) {
    // Most texts are a plain decimal as a number column writes it: read without the general
    // checks (the same value, as PlainDecimal rounds as the full conversion does).
    if (!text.empty() && text.size() <= 20) {
        const bool negative = text[0] == '-';
        const std::string_view number = text.substr(negative ? 1 : 0);
        bool plain = !number.empty() && number.front() != '.' && number.back() != '.';
        int points = 0;
        for (const char c : number) {
            if (c == '.')
                ++points;
            else if (!IsDigit(c))
                plain = false;
        }
        if (plain && points <= 1)
            if (const auto value = PlainDecimal(number))
                return static_cast<double>(negative ? -*value : *value);
    }
    if (TrimmedView(text).empty()) return 0.0;
    return TextToAmountRaw(text);
}

double TextToAmountRaw(std::string_view text) {
    const auto value = text.find(',') == std::string_view::npos ? ParseNumber(text)
                                                                : ParseNumber(WithoutCommas(text));
    return value ? static_cast<double>(*value) : 0.0;
}

namespace {

// FormatAmountText on the digits themselves, for the texts it mostly gets (a stored amount: a
// sign, digits and a point, at most 18 significant digits). Such a text comes back from the
// extended float unchanged in its 18 digits, so rounding and grouping its digits as they stand
// gives what the way through the float gives, without formatting the float. Nothing for any
// other text.
std::optional<std::string> FormatPlainDecimal(std::string_view text) {
    text = TrimmedView(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    const auto digitsOnly = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), IsDigit);
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
    // All the digits, the point dropped; significant from the first non-zero to the last.
    char digits[64];
    const std::size_t count = whole.size() + fraction.size();
    if (count > sizeof digits - 1) return std::nullopt;
    std::copy(whole.begin(), whole.end(), digits);
    std::copy(fraction.begin(), fraction.end(), digits + whole.size());
    std::size_t first = 0, last = count;
    while (first < count && digits[first] == '0') ++first;
    while (last > first && digits[last - 1] == '0') --last;
    if (last - first > 18) return std::nullopt;
    if (first < whole.size() && whole.size() - first > 18) return std::nullopt; // beyond 1e18

    // Six decimals at most (none without a point), rounded half up.
    const std::size_t decimals = point == std::string_view::npos ? 0 : 6;
    std::size_t end = whole.size() + std::min(fraction.size(), decimals);
    std::size_t lead = 0; // a digit carried out in front
    char carried[65];
    if (fraction.size() > decimals && digits[end] >= '5') {
        std::size_t i = end;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
        } else {
            carried[0] = '1';
            lead = 1;
        }
    }
    if (lead) {
        std::copy(digits, digits + end, carried + 1);
    } else {
        std::copy(digits, digits + end, carried);
    }
    const std::size_t wholeEnd = whole.size() + lead;
    end += lead;
    while (end > wholeEnd && carried[end - 1] == '0') --end;
    std::size_t from = 0;
    while (from < wholeEnd && carried[from] == '0') ++from;

    // Written into a buffer and made a string once: a report formats every amount it prints.
    char out[128]; // sign, 19 digits with their commas, point and 6 decimals
    std::size_t n = 0;
    const bool zero = from == wholeEnd && end == wholeEnd;
    if (negative && !zero) out[n++] = '-';
    if (from == wholeEnd) {
        out[n++] = '0';
    } else {
        for (std::size_t i = from; i < wholeEnd; ++i) {
            if (i > from && (wholeEnd - i) % 3 == 0) out[n++] = ',';
            out[n++] = carried[i];
        }
    }
    if (end > wholeEnd) {
        out[n++] = '.';
        for (std::size_t i = wholeEnd; i < end; ++i) out[n++] = carried[i];
    }
    return std::string(out, n);
}

} // namespace

std::string FormatAmountText(std::string_view text) {
    if (text.empty()) return {}; // an empty cell, as often as not
    // Most texts by far are whole numbers as a number column writes them (no leading zero, at
    // most 18 digits): their digits, grouped.
    {
        const bool negative = !text.empty() && text.front() == '-';
        const std::string_view digits = text.substr(negative ? 1 : 0);
        if (!digits.empty() && digits.size() <= 18 && digits.front() != '0' &&
            std::all_of(digits.begin(), digits.end(), IsDigit)) {
            char out[32]; // sign, 18 digits and 5 commas
            std::size_t n = 0;
            if (negative) out[n++] = '-';
            PutGrouped(out, n, digits);
            return std::string(out, n);
        }
    }
    // Stored amounts have no commas: read as they stand, without a copy.
    const bool commas = text.find(',') != std::string_view::npos;
    const std::string plain = commas ? WithoutCommas(text) : std::string();
    const std::string_view digits = commas ? std::string_view(plain) : text;
    if (auto fast = FormatPlainDecimal(digits)) return std::move(*fast);
    const auto value = ParseNumber(digits);
    if (!value) return {};
    return FormatPattern(*value, digits.find('.') == std::string_view::npos ? 0 : 6).value_or("");
}

std::string FormatAmount(long double value) {
    return FormatAmountValue(value).value_or("");
}

std::string FormatAmountOr(const std::string& fallback, long double value) {
    const auto text = FormatAmountValue(value);
    if (!text) return "Error~!!";
    return *text == "0" ? fallback : *text;
}

std::string FormatAmountTextOr(const std::string& fallback, std::string_view text) {
    // Short ways for the texts of most fields, each printing what the way through the float
    // prints. A whole number of at most 14 digits is read exactly: its digits, grouped (from 15
    // digits on, ten thousand times the amount may no longer hold: an error). A number below
    // 10^9 with one to four decimals is read within two units of the double's last place:
    // ten thousand times it rounds to its digits, so a fraction shows where its digits are not
    // all zero, and then its 18 digits round at six decimals to its own digits.
    if (text.empty()) return fallback; // as zero
    const bool negative = text.front() == '-';
    const std::string_view number = text.substr(negative ? 1 : 0);
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    const auto digitsOnly = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), IsDigit);
    };
    const bool plain = point == std::string_view::npos
                           ? !whole.empty() && whole.size() <= 14
                           : !whole.empty() && whole.size() <= 9 && !fraction.empty() &&
                                 fraction.size() <= 4;
    if (!plain || !digitsOnly(whole) || !digitsOnly(fraction))
        return FormatAmountOr(fallback, TextToAmount(text));
    const std::size_t first = whole.find_first_not_of('0');
    const std::size_t last = fraction.find_last_not_of('0');
    if (first == std::string_view::npos && last == std::string_view::npos)
        return fallback; // zero, "-0" too
    char out[32]; // sign, 14 digits with their commas, point and 4 decimals
    std::size_t n = 0;
    if (negative) out[n++] = '-';
    if (first == std::string_view::npos)
        out[n++] = '0';
    else
        PutGrouped(out, n, whole.substr(first));
    if (last != std::string_view::npos) {
        out[n++] = '.';
        for (std::size_t i = 0; i <= last; ++i) out[n++] = fraction[i];
    }
    return std::string(out, n);
}

long double TruncNear(long double value) {
    if (!std::isfinite(value)) return value;
    const long double whole = std::trunc(value);
    if (whole == value) return value;

    // Digits before the point of the value's 15-digit text tell how many nines of fraction
    // still lie within the last significant digit.
    const int k = TextBeforePoint(value);
    int n = 15 - k;
    if (value < 0) --n;
    const int m = n >= 1 ? n : 1;

    if (std::fabs(value - whole) < Threshold(m)) return whole;
    return value > 0 ? whole + 1 : whole - 1;
}

double RoundDownDigits(int digits, long double value) {
    const long double sign = value >= 0 ? 1.0L : -1.0L;
    const long double a = std::fabs(value);
    // Powers of ten built by multiplication are exact in the extended type up to 10^27.
    digits = std::clamp(digits, -5000, 5000); // beyond this every power of ten is 0 or infinite
    long double f = 1.0L;
    for (int i = 0; i < (digits < 0 ? -digits : digits); ++i) f *= 10.0L;
    if (digits < 0) f = 1.0L / f;
    return static_cast<double>(sign * TruncNear(a * f) / f);
}

int DecimalCount(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    int count = 0;
    for (std::size_t i = point + 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

std::string CutTextBytes(std::string_view text, int limit) {
    if (limit <= 0) return {};
    const auto max = static_cast<std::size_t>(limit);
    if (codepage::Cp949Length(text) < max) return std::string(text);
    // Where each character ends; the longest prefix of whole characters within the limit is
    // found by halving, with one code-page count per step.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size();) {
        i += std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        ends.push_back(i);
    }
    std::size_t lo = 0, hi = ends.size(); // characters kept: the answer lies in [lo, hi]
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (codepage::Cp949Length(text.substr(0, ends[mid - 1])) <= max) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return std::string(text.substr(0, lo == 0 ? 0 : ends[lo - 1]));
}

std::string MemoText(std::string_view text) {
    text = TrimmedView(text);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        result += c;
        if (c == '\r') result += '\n';
    }
    return result;
}

} // namespace tw
