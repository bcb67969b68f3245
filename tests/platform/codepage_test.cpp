#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace tw::codepage;

TEST(CodePage, Cp949RoundTripAndLength) {
    const std::string text = "입찰내역_A1";
    std::string bytes = Utf8ToCp949(text);
    EXPECT_EQ(bytes.size(), 11u); // four Hangul syllables of two bytes, three ASCII
    EXPECT_EQ(Cp949Length(text), 11u);
    EXPECT_EQ(Cp949ToUtf8(bytes), text);
}

TEST(CodePage, UnconvertibleAndInvalidInputIsReplaced) {
    EXPECT_EQ(Utf8ToCp949("a\xF0\x9F\x98\x80z"), "a?z"); // emoji has no CP949 form
    EXPECT_EQ(Cp949ToUtf8("a\xB0"), "a\xEF\xBF\xBD");   // truncated double-byte character
}

TEST(CodePage, EightBitWorkbookTexts) {
    EXPECT_EQ(CodePageToUtf8("\xC0\xD4\xC2\xFB", 949), "입찰");
    EXPECT_EQ(CodePageToUtf8("caf\xE9", 1252), "café");
    EXPECT_EQ(CodePageToUtf8("caf\xE9", 1200), "café");
    EXPECT_EQ(CodePageToUtf8("\x80", 1252), "€");
}

TEST(CodePage, Utf16) {
    std::string le("\x85\xC7\x30\xCC\x3D\xD8\x00\xDE", 8); // 입찰 + U+1F600 as a surrogate pair
    EXPECT_EQ(Utf16LeToUtf8(le), "입찰\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("입찰\xF0\x9F\x98\x80").size(), 4u);
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}
