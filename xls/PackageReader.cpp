// Packages: telling .xlsx from .ods, and the value helpers both readers share.
#include "xls/PackageReader.h"

#include "xls/XlsWorkbook.h"

#include <charconv>
#include <cmath>

namespace tw::xls {

namespace {

// Compared with the package's mimetype entry after trailing whitespace is cut off.
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

// A workbook part at xl/workbook.xml decides Xlsx before the mimetype entry is read; only the
// first 256 bytes of mimetype are compared.
TPackageKind KindOf(zip::TZipPackage& zip) {
    if (zip.Has("xl/workbook.xml")) return TPackageKind::Xlsx;
    if (zip.Has("mimetype")) {
        std::string type = zip.Read("mimetype", 256);
        // Drops trailing newlines, carriage returns and spaces, so a mimetype ending in a line
        // break still matches.
        while (!type.empty() && (type.back() == '\n' || type.back() == '\r' || type.back() == ' '))
            type.pop_back();
        if (type == kOdsMimetype) return TPackageKind::Ods;
    }
    return TPackageKind::None;
}

} // namespace

// Input that does not look like a zip is answered without building a package; this probe passes no
// limits to TZipPackage, unlike ReadPackage.
TPackageKind PackageKindOf(std::span<const std::uint8_t> bytes) {
    if (!zip::LooksLikeZip(bytes)) return TPackageKind::None;
    zip::TZipPackage zip(bytes);
    return KindOf(zip);
}

void ReadPackage(TXlsWorkbook& book, std::span<const std::uint8_t> bytes,
                 const TPackageLimits& limits) {
    // Version and codepage are set, and the sheets emptied, before either reader runs, so the
    // readers start from an empty sheet list.
    zip::TZipPackage zip(bytes, limits.Zip);
    book.SetVersion(xvExcel97);
    book.SetCodepage(1200);
    book.Sheets.Clear(); // the model's blank sheet
    switch (KindOf(zip)) {
    case TPackageKind::Xlsx:
        package::ReadXlsx(book, zip, bytes, limits);
        break;
    case TPackageKind::Ods:
        package::ReadOds(book, zip, bytes.size(), limits);
        break;
    case TPackageKind::None:
        throw EXlsError("Workbook package: neither an Office Open XML nor an OpenDocument "
                        "spreadsheet");
    }
    // Used ranges are computed once, after every cell of every sheet has been placed.
    for (int i = 0; i < book.Sheets.Count(); ++i) book.Sheets[i].CalcUsedRange();
}

namespace package {

// Positions outside the grid and None values are dropped without error. With the formula flag set,
// a formula cell is written that carries only the cached result; for a text result the text goes
// into formula.Text, and for boolean and error results the value goes in v.code.
void PutValue(TSheet& sheet, std::int64_t col, std::int64_t row, const TValue& v) {
    if (col < 0 || row < 0 || col > kMaxCol || row > kMaxRow || v.kind == TValue::None) return;
    const int c = static_cast<int>(col), r = static_cast<int>(row);
    if (v.formula) {
        TFormulaData formula;
        switch (v.kind) {
        case TValue::Number:
            sheet.SetCellFormula(c, r, ckNumberFormula, std::move(formula), v.number, 0);
            break;
        case TValue::Text:
            formula.Text = v.text;
            sheet.SetCellFormula(c, r, ckStringFormula, std::move(formula), 0, 0);
            break;
        case TValue::Boolean:
            sheet.SetCellFormula(c, r, ckBooleanFormula, std::move(formula), 0, v.code);
            break;
        case TValue::Error:
            sheet.SetCellFormula(c, r, ckErrorFormula, std::move(formula), 0, v.code);
            break;
        case TValue::None:
            break;
        }
        return;
    }
    switch (v.kind) {
    case TValue::Number:
        sheet.SetCellNumber(c, r, v.number);
        break;
    case TValue::Text:
        sheet.SetCellText(c, r, v.text);
        break;
    case TValue::Boolean:
        sheet.SetCellBoolean(c, r, v.code != 0);
        break;
    case TValue::Error:
        sheet.SetCellError(c, r, v.code);
        break;
    case TValue::None:
        break;
    }
}

// Trims spaces, tabs and newlines at both ends and one leading '+', because from_chars rejects a
// plus sign; e.g. " +1.5e3\n" gives 1500. Empty text, trailing characters, out-of-range values and
// inf or nan all give nullopt.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    // Out of range: what a program writes there is the largest it holds, or zero.
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// Reads exactly `digits` decimal digits.
bool Digits(std::string_view& s, int digits, int& out) {
    // Fails without consuming anything when too short or when a non-digit appears; e.g. two digits
    // from "07:30" give 7 and leave ":30".
    if (s.size() < static_cast<std::size_t>(digits)) return false;
    out = 0;
    for (int i = 0; i < digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    s.remove_prefix(static_cast<std::size_t>(digits));
    return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that the leap day falls at the end of a year, splits them into
    // 400-year eras of 146097 days, and shifts the result so that the epoch is day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Seconds with an optional fraction ("05", "05.25").
bool Seconds(std::string_view& s, double& out) {
    // "05.25" gives 5.25; a dot with no digits after it, as in "05.", is refused.
    int whole = 0;
    if (!Digits(s, 2, whole)) return false;
    out = whole;
    if (!s.empty() && s.front() == '.') {
        s.remove_prefix(1);
        double scale = 0.1;
        bool any = false;
        while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
            out += (s.front() - '0') * scale;
            scale /= 10;
            s.remove_prefix(1);
            any = true;
        }
        if (!any) return false;
    }
    return true;
}

} // namespace

// Accepts four-digit year, two-digit month and two-digit day separated by dashes, optionally
// followed by T, hours, minutes and seconds and a single Z. The day is checked only against 1 to
// 31, not against the month. The result is a day count relative to the civil day passed second to
// DaysFromCivil, plus the time as a fraction of a day; e.g. T12:00:00 adds 0.5.
std::optional<double> DateSerial(std::string_view s) {
    int y = 0, m = 0, d = 0;
    if (!Digits(s, 4, y) || s.empty() || s.front() != '-') return std::nullopt;
    s.remove_prefix(1);
    if (!Digits(s, 2, m) || s.empty() || s.front() != '-') return std::nullopt;
    s.remove_prefix(1);
    if (!Digits(s, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    double serial =
        static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) -
                            DaysFromCivil(1899, 12, 30));
    if (s.empty()) return serial;
    if (s.front() != 'T') return std::nullopt;
    s.remove_prefix(1);
    int h = 0, mi = 0;
    double sec = 0;
    if (!Digits(s, 2, h) || s.empty() || s.front() != ':') return std::nullopt;
    s.remove_prefix(1);
    if (!Digits(s, 2, mi) || s.empty() || s.front() != ':') return std::nullopt;
    s.remove_prefix(1);
    if (!Seconds(s, sec)) return std::nullopt;
    if (s == "Z") s.remove_prefix(1);
    // Any offset other than Z leaves characters behind and is refused; hours may reach 24 and
    // seconds may be below 61.
    if (!s.empty() || h > 24 || mi > 59 || sec >= 61) return std::nullopt;
    return serial + (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
}

// Takes a leading minus, then P, then number-unit pairs: only D before T, and H, M or S after it.
// For example "PT1H30M" gives 5400 seconds, or 0.0625 days. Years and months, a second T, and a
// bare "P" are all refused.
std::optional<double> DurationDays(std::string_view s) {
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() != 'P') return std::nullopt;
    s.remove_prefix(1);
    double seconds = 0;
    bool time = false, any = false;
    while (!s.empty()) {
        if (s.front() == 'T') {
            if (time) return std::nullopt;
            time = true;
            s.remove_prefix(1);
            continue;
        }
        std::size_t n = 0;
        while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
        // If n reaches the end of the text, no unit letter follows the number; runs longer than 20
        // characters are refused before parsing.
        if (n == 0 || n == s.size() || n > 20) return std::nullopt;
        double value = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + n, value);
        // A run such as "1.2.3" parses only "1.2", so end stops short of n and the pair is
        // refused.
        if (ec != std::errc() || end != s.data() + n) return std::nullopt;
        const char unit = s[n];
        s.remove_prefix(n + 1);
        any = true;
        if (!time && unit == 'D')
            seconds += value * 86400;
        else if (time && unit == 'H')
            seconds += value * 3600;
        else if (time && unit == 'M')
            seconds += value * 60;
        else if (time && unit == 'S')
            seconds += value;
        else
            return std::nullopt;
    }
    if (!any) return std::nullopt;
    const double days = seconds / 86400;
    return negative ? -days : days;
}

// Tries codes 1 to 7 through ErrorText; 0 means the text names no error.
int ErrorNumberOfText(std::string_view text) {
    for (int n = 1; n <= 7; ++n)
        if (ErrorText(n) == text) return n;
    return 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of an escape at the start of s, or -1.
int EscapeAt(std::string_view s) {
    // Matches exactly _x, four hex digits in either case, and _; e.g. "_x0041_" gives 0x41.
    if (s.size() < 7 || s[0] != '_' || s[1] != 'x' || s[6] != '_') return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int h = HexValue(s[static_cast<std::size_t>(i)]);
        if (h < 0) return -1;
        unit = unit << 4 | h;
    }
    return unit;
}

// Standard UTF-8 encoding in one to four bytes; DecodeEscapes never passes a code point above
// 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// Text without "_x" is copied unchanged. Otherwise characters that start no escape are copied one
// at a time. A high surrogate followed by a low-surrogate escape forms one code point; e.g.
// "_xD83D__xDE00_" gives 0x1F600. A lone surrogate becomes U+FFFD, and an escape after an unpaired
// high surrogate is decoded on the next pass.
std::string DecodeEscapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const int unit = EscapeAt(text);
        if (unit < 0) {
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(7);
        std::uint32_t cp = static_cast<std::uint32_t>(unit);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int low = EscapeAt(text);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text.remove_prefix(7);
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace package

} // namespace tw::xls
