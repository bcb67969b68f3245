// Code-page conversions. Every string inside the program is UTF-8; these helpers are used
// only where behaviour depends on code-page bytes (CP949 byte limits, 8-bit workbook texts).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tw::codepage {

class EConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 -> CP949 bytes. Characters CP949 cannot hold become '?'.
std::string Utf8ToCp949(std::string_view utf8);
// CP949 bytes -> UTF-8. Invalid sequences become U+FFFD.
std::string Cp949ToUtf8(std::string_view cp949);
// Number of bytes the UTF-8 text takes in CP949.
std::size_t Cp949Length(std::string_view utf8);

// Windows code page number (949, 1252, 1200, 21010 …) -> UTF-8, for 8-bit texts of workbooks.
// 1200 and 21010 mean the bytes are the low bytes of UTF-16 code units (Latin-1).
// Unknown code pages fall back to CP1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
// UTF-8 -> bytes of the given code page (949, 1252; others as 1252).
std::string Utf8ToCodePage(std::string_view utf8, int codePage);

// UTF-16LE (as stored in BIFF8) <-> UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// Latin-1 bytes (low bytes of UTF-16 code units) -> UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

} // namespace tw::codepage
