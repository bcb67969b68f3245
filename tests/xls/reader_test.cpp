// Reader tests: record-level decoding on byte buffers, then whole workbooks through Read.
#include "xls/BiffRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tw::xls {
namespace {

using biff::BiffError;
using biff::Record;
using biff::RecordCursor;

// Little-endian byte builder for record data.
struct Buf {
    std::vector<std::uint8_t> b;
    Buf& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Buf& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Buf& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Buf& f64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    Buf& str(std::string_view s) {
        for (char c : s) u8(static_cast<unsigned char>(c));
        return *this;
    }
    Buf& wide(std::u16string_view s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    Buf& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// A stream of records.
struct Stream {
    std::vector<std::uint8_t> bytes;
    Stream& rec(std::uint16_t id, const Buf& data) {
        Buf h;
        h.u16(id).u16(static_cast<unsigned>(data.b.size()));
        bytes.insert(bytes.end(), h.b.begin(), h.b.end());
        bytes.insert(bytes.end(), data.b.begin(), data.b.end());
        return *this;
    }
};

std::u16string Wide(const biff::SstEntry& e) {
    std::u16string s;
    if (e.option & 1) {
        for (std::size_t i = 0; i + 1 < e.chars.size(); i += 2)
            s += static_cast<char16_t>(static_cast<unsigned char>(e.chars[i]) |
                                       (static_cast<unsigned char>(e.chars[i + 1]) << 8));
    } else {
        for (char c : e.chars) s += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return s;
}

biff::SstTable ParseSst(const Stream& s) {
    RecordCursor cursor(s.bytes);
    Record first;
    EXPECT_TRUE(cursor.Next(first));
    return biff::ReadSst(first, cursor);
}

TEST(BiffRecords, RkForms) {
    struct Case {
        std::uint32_t rk;
        double value;
    } cases[] = {
        {0x0000000A, 2},          {0x00000007, 0.01},  {0x3FF00000, 1.0},
        {0x3FF00001, 0.01},       {0xFFFFFFFE, -1},    {0xFFFFFFFA, -2},
        {0x80000002, -536870912}, {0xFFFFFF9F, -0.25}, {0xC0000000, -2.0},
    };
    for (const Case& c : cases) EXPECT_EQ(biff::DecodeRk(c.rk), c.value) << std::hex << c.rk;
}

TEST(BiffRecords, CursorStopsAtTruncatedRecord) {
    Stream s;
    s.rec(0x0203, Buf().zeros(14));
    s.bytes.insert(s.bytes.end(), {0x03, 0x02, 0x0E, 0x00, 0x01}); // header promises 14 bytes
    RecordCursor cursor(s.bytes);
    Record r;
    ASSERT_TRUE(cursor.Next(r));
    EXPECT_EQ(r.id, 0x0203);
    EXPECT_FALSE(cursor.Next(r));
    EXPECT_FALSE(cursor.Next(r));
}

// Pieces of one entry switch between 8-bit and UTF-16, and a header ends exactly at the
// end of a record, so its characters start after the next record's option byte.
TEST(BiffRecords, SstPiecesSwitchWidthAndHeaderAtRecordEnd) {
    Stream s;
    s.rec(0x00FC, Buf().u32(3).u32(3).u16(6).u8(0).str("ab"));
    s.rec(0x003C, Buf().u8(1).wide(u"가나"));
    s.rec(0x003C, Buf().u8(0).str("cd").u16(3).u8(1)); // second header fills the record
    s.rec(0x003C, Buf().u8(1).wide(u"한글x").u16(2).u8(0).str("ok"));
    s.rec(0x0203, Buf().zeros(14));
    RecordCursor cursor(s.bytes);
    Record first;
    ASSERT_TRUE(cursor.Next(first));
    biff::SstTable t = biff::ReadSst(first, cursor);
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(Wide(t.entries[0]), u"ab가나cd");
    EXPECT_EQ(t.entries[0].option, 1);
    EXPECT_EQ(Wide(t.entries[1]), u"한글x");
    EXPECT_EQ(Wide(t.entries[2]), u"ok");
    EXPECT_EQ(t.entries[2].option, 0);
    Record next;
    ASSERT_TRUE(cursor.Next(next));
    EXPECT_EQ(next.id, 0x0203); // the loop resumes after the last CONTINUE
}

// Rich-text runs and phonetic data split across CONTINUE records carry no option byte.
TEST(BiffRecords, SstRunsAndPhoneticDataSplit) {
    Stream s;
    // Entry 1: UTF-16 with two runs; 5 of the 8 run bytes in the SST record, 3 in the next.
    s.rec(0x00FC, Buf().u32(2).u32(2).u16(2).u8(0x09).u16(2).wide(u"한a").zeros(5));
    // Entry 2: 8-bit with 6 bytes of phonetic data, 2 here and 4 in the last record.
    s.rec(0x003C, Buf().zeros(3).u16(1).u8(0x04).u32(6).str("z").zeros(2));
    s.rec(0x003C, Buf().zeros(4));
    biff::SstTable t = ParseSst(s);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(Wide(t.entries[0]), u"한a");
    EXPECT_EQ(Wide(t.entries[1]), u"z");
}

TEST(BiffRecords, SstErrors) {
    struct Case {
        Stream stream;
        const char* message;
    };
    Stream missing;
    missing.rec(0x00FC, Buf().u32(1).u32(1).u16(4).u8(0).str("ab"));
    missing.rec(0x0203, Buf().zeros(14));
    Stream option;
    option.rec(0x00FC, Buf().u32(2).u32(2).u16(1).u8(0).str("a").u16(1).u8(0x02).str("b"));
    Stream huge;
    huge.rec(0x00FC, Buf().u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(1).u8(0).str("a"));
    Case cases[] = {
        {missing, "CONTINUE record is missing in SST"},
        {option, "STT: Unhandled string type in Read (02) # 2"},
        {huge, "CONTINUE record is missing in SST"},
    };
    for (const Case& c : cases) {
        try {
            ParseSst(c.stream);
            ADD_FAILURE() << c.message;
        } catch (const BiffError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BiffRecords, StringRecordContinues) {
    Stream s;
    s.rec(0x0207, Buf().u16(4).u8(0).str("ab"));
    s.rec(0x003C, Buf().u8(1).wide(u"가나"));
    RecordCursor cursor(s.bytes);
    Record r;
    ASSERT_TRUE(cursor.Next(r));
    biff::BiffText t = biff::ReadContinuedString(r, cursor, true);
    EXPECT_EQ(t.ToUtf8(1200), "ab가나");
}

TEST(BiffRecords, EightBitTextByCodePage) {
    EXPECT_EQ(biff::EightBitToUtf8("\xC7\xD1\xB1\xDB", 949), "한글");
    EXPECT_EQ(biff::EightBitToUtf8("caf\xE9", 1200), "café");
    EXPECT_EQ(biff::EightBitToUtf8("\x80", 1252), "€");
}

} // namespace
} // namespace tw::xls
