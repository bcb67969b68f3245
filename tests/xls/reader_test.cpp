// Reader tests: record-level decoding on byte buffers, then whole workbooks through Read.
#include "platform/codepage.h"
#include "xls/Biff8Writer.h"
#include "xls/BiffReader.h"
#include "xls/BiffRecords.h"
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tw::xls {
namespace {

using biff::EBiffError;
using biff::Record;
using biff::RecordCursor;

// Little-endian byte builder for record data.
struct Buf {
    // Bytes in the order the helpers append them. Each helper returns *this, so a record's fields
    // chain in file order.
    std::vector<std::uint8_t> b;
    Buf& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Low byte first, and only the low 16 bits of v are kept: u16(0x0809) appends 0x09 then 0x08.
    Buf& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Low 16-bit half first, so u32(0x3FF00000) appends 00 00 F0 3F.
    Buf& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Buf& f64(double d) {
        std::uint64_t bits;
        // The IEEE-754 bit pattern of d is copied rather than converted, so a NaN keeps its bits.
        // The low 32 bits are appended first, giving the 8-byte little-endian form.
        std::memcpy(&bits, &d, 8);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    Buf& str(std::string_view s) {
        // Raw bytes with no length or option byte, since callers write those fields themselves.
        // Bytes such as 0xE9 go in unchanged.
        for (char c : s) u8(static_cast<unsigned char>(c));
        return *this;
    }
    Buf& wide(std::u16string_view s) {
        // Each UTF-16 code unit as two bytes, low byte first, with no length prefix; u"가" becomes
        // 00 AC.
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
    // The stream as the reader sees it: records back to back, with nothing between them.
    std::vector<std::uint8_t> bytes;
    // Appends a 4-byte record header, the id and then the data length, followed by the data. The
    // length comes from data.b.size(), so the header matches the bytes that follow; a test that
    // needs a header promising more bytes appends raw bytes instead.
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
    // Bit 0 of option marks UTF-16 text. In that case chars holds little-endian byte pairs, and
    // the i + 1 bound ignores a trailing odd byte.
    if (e.option & 1) {
        for (std::size_t i = 0; i + 1 < e.chars.size(); i += 2)
            s += static_cast<char16_t>(static_cast<unsigned char>(e.chars[i]) |
                                       (static_cast<unsigned char>(e.chars[i + 1]) << 8));
    } else {
        // Otherwise each byte is one character, widened with no code page, so 0xE9 becomes U+00E9.
        for (char c : e.chars) s += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return s;
}

biff::SstTable ParseSst(const Stream& s) {
    // Takes the first record of the stream and hands it, with the cursor, to ReadSst, which pulls
    // any following CONTINUE records itself. On an empty stream the expectation fails, but ReadSst
    // still runs with a default Record.
    RecordCursor cursor(s.bytes);
    Record first;
    EXPECT_TRUE(cursor.Next(first));
    return biff::ReadSst(first, cursor);
}

TEST(BiffRecords, RkForms) {
    // The raw 32-bit RK value and the double it must decode to.
    struct Case {
        std::uint32_t rk;
        double value;
    } cases[] = {
        {0x0000000A, 2},          {0x00000007, 0.01},  {0x3FF00000, 1.0},
        {0x3FF00001, 0.01},       {0xFFFFFFFE, -1},    {0xFFFFFFFA, -2},
        {0x80000002, -536870912}, {0xFFFFFF9F, -0.25}, {0xC0000000, -2.0},
    };
    // Covers each RK form. Bit 1 selects a 30-bit signed integer; otherwise the upper 30 bits are
    // the high bits of a double; bit 0 divides by 100. For example, 0xFFFFFF9F has both bits set,
    // its upper bits are -25 as a signed value, and -25 / 100 gives -0.25. 0x80000002 gives the
    // smallest integer, -2^31 / 4 = -536870912.
    for (const Case& c : cases) EXPECT_EQ(biff::DecodeRk(c.rk), c.value) << std::hex << c.rk;
}

TEST(BiffRecords, CursorStopsAtTruncatedRecord) {
    Stream s;
    // One complete 14-byte record comes first, so the cursor is shown to return good records
    // before it meets the bad one.
    s.rec(0x0203, Buf().zeros(14));
    // Only one data byte follows this header, so the record can never be completed.
    s.bytes.insert(s.bytes.end(), {0x03, 0x02, 0x0E, 0x00, 0x01}); // header promises 14 bytes
    RecordCursor cursor(s.bytes);
    Record r;
    ASSERT_TRUE(cursor.Next(r));
    EXPECT_EQ(r.id, 0x0203);
    // The truncated record is not returned. Next keeps returning false after that, and a loop over
    // Next relies on this to end.
    EXPECT_FALSE(cursor.Next(r));
    EXPECT_FALSE(cursor.Next(r));
}

// Pieces of one entry switch between 8-bit and UTF-16, and a header ends exactly at the
// end of a record, so its characters start after the next record's option byte.
TEST(BiffRecords, SstPiecesSwitchWidthAndHeaderAtRecordEnd) {
    Stream s;
    // The SST record, with total and unique counts of 3, then the first entry's header: 6
    // characters and option 0. Only "ab" fits in this record.
    s.rec(0x00FC, Buf().u32(3).u32(3).u16(6).u8(0).str("ab"));
    // Continues the first entry; its option byte 1 switches the next characters to UTF-16.
    s.rec(0x003C, Buf().u8(1).wide(u"가나"));
    // Back to 8-bit for "cd", completing 2 + 2 + 2 = 6 characters. The second entry's length, 3,
    // and its option byte then fill the rest of this record.
    s.rec(0x003C, Buf().u8(0).str("cd").u16(3).u8(1)); // second header fills the record
    // Option byte 1 again for the second entry's three UTF-16 characters, then the whole third
    // entry in 8-bit.
    s.rec(0x003C, Buf().u8(1).wide(u"한글x").u16(2).u8(0).str("ok"));
    // A record after the SST shows where ReadSst leaves the cursor.
    s.rec(0x0203, Buf().zeros(14));
    RecordCursor cursor(s.bytes);
    Record first;
    ASSERT_TRUE(cursor.Next(first));
    biff::SstTable t = biff::ReadSst(first, cursor);
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(Wide(t.entries[0]), u"ab가나cd");
    // An entry that mixed widths is stored as UTF-16, with option bit 0 set, so its 8-bit pieces
    // were widened.
    EXPECT_EQ(t.entries[0].option, 1);
    EXPECT_EQ(Wide(t.entries[1]), u"한글x");
    EXPECT_EQ(Wide(t.entries[2]), u"ok");
    // An entry read wholly in 8-bit keeps option 0.
    EXPECT_EQ(t.entries[2].option, 0);
    Record next;
    ASSERT_TRUE(cursor.Next(next));
    EXPECT_EQ(next.id, 0x0203); // the loop resumes after the last CONTINUE
}

// Rich-text runs and phonetic data split across CONTINUE records carry no option byte.
TEST(BiffRecords, SstRunsAndPhoneticDataSplit) {
    // Run and phonetic bytes are counted from the entry's header. A CONTINUE that splits them
    // therefore starts with data, not an option byte; reading one there would shift every later
    // entry.
    Stream s;
    // Entry 1: UTF-16 with two runs; 5 of the 8 run bytes in the SST record, 3 in the next.
    s.rec(0x00FC, Buf().u32(2).u32(2).u16(2).u8(0x09).u16(2).wide(u"한a").zeros(5));
    // Entry 2: 8-bit with 6 bytes of phonetic data, 2 here and 4 in the last record.
    s.rec(0x003C, Buf().zeros(3).u16(1).u8(0x04).u32(6).str("z").zeros(2));
    // The last 4 of the 6 phonetic bytes. Option 0x04 put the 32-bit phonetic size before the
    // characters, and these bytes are not read as text.
    s.rec(0x003C, Buf().zeros(4));
    biff::SstTable t = ParseSst(s);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(Wide(t.entries[0]), u"한a");
    EXPECT_EQ(Wide(t.entries[1]), u"z");
}

TEST(BiffRecords, SstErrors) {
    // A stream built to fail, and the exact text its EBiffError must carry.
    struct Case {
        Stream stream;
        const char* message;
    };
    Stream missing;
    // The header promises 4 characters but holds only 2, and the next record is not a CONTINUE.
    missing.rec(0x00FC, Buf().u32(1).u32(1).u16(4).u8(0).str("ab"));
    missing.rec(0x0203, Buf().zeros(14));
    Stream option;
    // The second entry carries option byte 0x02, which the reader rejects. The message gives that
    // byte in hex and the entry's number, counting from 1.
    option.rec(0x00FC, Buf().u32(2).u32(2).u16(1).u8(0).str("a").u16(1).u8(0x02).str("b"));
    Stream huge;
    // Both counts are 0xFFFFFFFF, but only one entry is present. After "a" the data runs out, and
    // the reader reports the same missing CONTINUE.
    huge.rec(0x00FC, Buf().u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(1).u8(0).str("a"));
    Case cases[] = {
        {missing, "CONTINUE record is missing in SST"},
        {option, "STT: Unhandled string type in Read (02) # 2"},
        {huge, "CONTINUE record is missing in SST"},
    };
    for (const Case& c : cases) {
        // A case passes only if ParseSst throws EBiffError with exactly the expected text. A
        // normal return records a failure naming the expected message; any other exception type
        // escapes the test.
        try {
            ParseSst(c.stream);
            ADD_FAILURE() << c.message;
        } catch (const EBiffError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BiffRecords, StringRecordContinues) {
    Stream s;
    // A STRING record with length 4, option 0 and the first two characters. The CONTINUE carries
    // its own option byte 1 and the remaining two characters as UTF-16.
    s.rec(0x0207, Buf().u16(4).u8(0).str("ab"));
    s.rec(0x003C, Buf().u8(1).wide(u"가나"));
    RecordCursor cursor(s.bytes);
    Record r;
    ASSERT_TRUE(cursor.Next(r));
    // Decoding starts at offset 0 of the record data. The cursor lets the string take characters
    // from the following CONTINUE.
    biff::BiffText t = biff::ReadContinuedString(r, 0, cursor, true);
    // The mixed widths come out as one UTF-8 string; 1200 is the code page passed for the 8-bit
    // piece, which here is plain ASCII.
    EXPECT_EQ(t.ToUtf8(1200), "ab가나");
}

TEST(BiffRecords, EightBitTextByCodePage) {
    // The same kind of bytes means different characters by code page. Two CP949 byte pairs give
    // two Hangul syllables. Under 1200 a byte is taken as a UTF-16 code unit below 256. Under
    // 1252, byte 0x80 maps to the euro sign.
    EXPECT_EQ(biff::EightBitToUtf8("\xC7\xD1\xB1\xDB", 949), "한글");
    EXPECT_EQ(biff::EightBitToUtf8("caf\xE9", 1200), "café");
    EXPECT_EQ(biff::EightBitToUtf8("\x80", 1252), "€");
}

// ---- whole workbook streams -----------------------------------------------------------------

Buf Bof8(unsigned type, std::uint32_t history = 0) {
    // BIFF8 BOF data, 16 bytes: version 0x0600, the substream type, build and year, the history
    // flags and one more 32-bit field. With its header the record is 20 bytes, a size that later
    // tests count on.
    return Buf().u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(history).u32(6);
}
Buf Bof5(unsigned type) {
    // BIFF5 BOF: version 0x0500, the type, build and year, 8 bytes of data in all.
    return Buf().u16(0x0500).u16(type).u16(0x0DBB).u16(0x07CC);
}
Buf Cell(unsigned row, unsigned col, unsigned xf) {
    // The header shared by cell records: row first, then column, then XF index. The sheet lookups
    // in these tests take the column first.
    return Buf().u16(row).u16(col).u16(xf);
}
Buf Sheet8(std::string_view name) {
    // BOUNDSHEET data for BIFF8: stream position 0, options, a one-byte name length and option
    // byte 0, so the name is stored as 8-bit.
    return Buf().u32(0).u16(0).u8(name.size()).u8(0).str(name);
}
Buf Sheet5(std::string_view name) {
    // The same fields without the option byte.
    return Buf().u32(0).u16(0).u8(name.size()).str(name);
}
// FORMULA record data of BIFF5/8 with the given 8 result bytes.
Buf Formula(unsigned row, unsigned col, const Buf& result, unsigned flags, const Buf& tokens) {
    // Every formula cell built here uses XF 15.
    Buf b = Cell(row, col, 15);
    b.b.insert(b.b.end(), result.b.begin(), result.b.end());
    // After the result come the flags, a 32-bit field written as 0, and the token length. An empty
    // tokens Buf therefore gives a formula whose length is 0.
    b.u16(flags).u32(0).u16(static_cast<unsigned>(tokens.b.size()));
    b.b.insert(b.b.end(), tokens.b.begin(), tokens.b.end());
    return b;
}
Buf TextResult(unsigned type, unsigned value = 0) {
    // A result that is not a number: a type byte, a value byte at offset 2, and 0xFFFF in the last
    // two bytes. The tests use type 0 for text in a following STRING record, 1 for a boolean, 2
    // for an error code and 3 for empty text.
    return Buf().u8(type).u8(0).u8(value).u8(0).u8(0).u8(0).u16(0xFFFF);
}

// A workbook as Read leaves it before the reader runs.
void ReadStream(TXlsWorkbook& book, const Stream& s, TExcelVersion detected = xvExcel97) {
    // Resets the same parts that Read resets before the reader runs, so one workbook can be read
    // again by a later call, as the shared-formula and code-page tests do.
    book.Clear();
    book.Fonts.Clear();
    book.Formats.RemoveAll();
    book.SetFormatsModelBuilt(false);
    // The reader gets the bytes and a version as if it had been detected from the file.
    TXlsReader(book).Run(s.bytes, detected);
}

std::string ReadError(const Stream& s, TExcelVersion detected = xvExcel97) {
    TXlsWorkbook book;
    // Only EXlsError is turned into text, and any other exception fails the calling test. A stream
    // that reads without error yields "no error", so the comparison shows what happened.
    try {
        ReadStream(book, s, detected);
    } catch (const EXlsError& e) {
        return e.what();
    }
    return "no error";
}

// Globals with the given sheet names, then one worksheet per name built by `sheet`.
template <typename F> Stream Workbook8(std::initializer_list<std::string_view> names, F sheet) {
    Stream s;
    // The globals substream: BOF type 0x0005, a BOUNDSHEET for each name (all at position 0), and
    // EOF.
    s.rec(0x0809, Bof8(0x0005));
    for (std::string_view n : names) s.rec(0x0085, Sheet8(n));
    s.rec(0x000A, Buf());
    int i = 0;
    // One worksheet per name, in the same order. The sheet callback gets the stream and the
    // sheet's index from 0, and appends its records between BOF and EOF.
    for (std::string_view n : names) {
        (void)n;
        s.rec(0x0809, Bof8(0x0010));
        sheet(s, i++);
        s.rec(0x000A, Buf());
    }
    return s;
}

TEST(BiffReader, SheetsCellsAndFonts) {
    Stream s;
    // History flags 0x10 in the globals BOF make IsMac true.
    s.rec(0x0809, Bof8(0x0005, 0x10));
    // Five FONT records with heights of 200, 220, 240, 260 and 280 twips, where points = height /
    // 20. Only the last has weight 700.
    for (int i = 0; i < 5; ++i)
        s.rec(0x0031, Buf()
                          .u16(200 + 20 * i)
                          .u16(0)
                          .u16(8)
                          .u16(i == 4 ? 700 : 400)
                          .u16(0)
                          .u8(0)
                          .u8(0)
                          .u8(0)
                          .u8(0)
                          .u8(5)
                          .u8(0)
                          .str("Font"));
    for (std::string_view n : {"One", "Two", "Three"}) s.rec(0x0085, Sheet8(n));
    s.rec(0x000A, Buf());
    s.rec(0x0809, Bof8(0x0010));
    s.rec(0x0203, Cell(0, 0, 0).f64(12.5));
    s.rec(0x027E, Cell(1, 0, 0).u32(0xFFFFFFFA)); // RK -2
    // MULRK for row 2, columns 1 to 2. Each value has an XF and an RK, giving 1.0 and 2.
    s.rec(0x00BD, Buf().u16(2).u16(1).u16(0).u32(0x3FF00000).u16(0).u32(0x0000000A).u16(2));
    // MULBLANK for row 3, columns 0 to 1, with XF 0 and XF 1.
    s.rec(0x00BE, Buf().u16(3).u16(0).u16(0).u16(1).u16(1));
    // BOOLERR: value 1 with flag 0 is the boolean TRUE, and value 0x07 with flag 1 is an error
    // code.
    s.rec(0x0205, Cell(4, 0, 0).u8(1).u8(0));
    s.rec(0x0205, Cell(4, 1, 0).u8(0x07).u8(1));
    // A LABEL with option 0 and one with option 1. Both land in the shared string table with those
    // options.
    s.rec(0x0204, Cell(5, 0, 0).u16(3).u8(0).str("ABC"));
    s.rec(0x0204, Cell(5, 1, 0).u16(2).u8(1).wide(u"한글"));
    s.rec(0x1234, Buf().zeros(9000)); // longer than any record: skipped
    s.rec(0x000A, Buf());
    s.rec(0x0809, Bof8(0x0010));
    s.rec(0x0809, Bof8(0x0020)); // a chart inside the sheet: its EOF does not end the sheet
    s.rec(0x000A, Buf());
    s.rec(0x0203, Cell(0, 0, 0).f64(2));
    s.rec(0x000A, Buf());
    s.rec(0x0809, Bof8(0x0010));
    s.rec(0x0203, Cell(0, 0, 0).f64(3));
    s.rec(0x000A, Buf());
    s.rec(0x0203, Cell(0, 0, 0).f64(99)); // after the last sheet's EOF: not read

    TXlsWorkbook book;
    ReadStream(book, s);
    EXPECT_TRUE(book.IsMac);
    EXPECT_EQ(book.Version(), xvExcel97);
    ASSERT_EQ(book.Sheets.Count(), 3);
    EXPECT_EQ(book.Sheets[0].Name(), "One");
    EXPECT_EQ(book.Sheets[1].Name(), "Two");
    EXPECT_EQ(book.Sheets[2].Name(), "Three");
    const TSheet& one = book.Sheets[0];
    EXPECT_EQ(one.GetCellNumber(0, 0), 12.5);
    EXPECT_EQ(one.GetCellNumber(0, 1), -2);
    // The MULRK values land at columns 1 and 2 of row 2.
    EXPECT_EQ(one.GetCellNumber(1, 2), 1.0);
    EXPECT_EQ(one.GetCellNumber(2, 2), 2.0);
    EXPECT_EQ(one.FindCell(2, 2)->FormatIndex, 0);
    EXPECT_EQ(one.FindCell(1, 3)->Kind, ckBlank);
    EXPECT_EQ(one.FindCell(1, 3)->FormatIndex, 1);
    EXPECT_EQ(one.GetCellText(0, 4), "TRUE");
    EXPECT_EQ(one.GetCellText(1, 4), "#DIV/0!");
    EXPECT_EQ(one.GetCellText(0, 5), "ABC");
    EXPECT_EQ(one.GetCellText(1, 5), "한글");
    const TSST2& sst = book.Sheets.SST();
    // Index() of a text cell is its SST entry. The entry keeps the LABEL record's option: 0 for
    // 8-bit, 1 for UTF-16.
    EXPECT_EQ(sst.Entry(one.FindCell(0, 5)->Index()).Options, 0);
    EXPECT_EQ(sst.Entry(one.FindCell(1, 5)->Index()).Options, 1);
    EXPECT_EQ(book.Sheets[1].GetCellNumber(0, 0), 2);
    EXPECT_EQ(book.Sheets[2].GetCellNumber(0, 0), 3);
    // The fifth FONT record becomes font 5; font 4 is the placeholder.
    ASSERT_EQ(book.Fonts.Count(), 6);
    // Font 3 comes from the fourth record: 260 / 20 = 13 points.
    EXPECT_EQ(book.Fonts[3].Size, 13);
    // The placeholder at index 4 carries the name Arial, though no record in the stream gave it.
    EXPECT_EQ(book.Fonts[4].Name, "Arial");
    EXPECT_TRUE(book.Fonts[5].Style.Has(xfsBold));
    // 280 / 20 = 14 points, and weight 700 is read as bold.
    EXPECT_EQ(book.Fonts[5].Size, 14);
}

// A text cell of the usual size whose string index lies at or past the end of the string table
// is dropped; its neighbours stay.
TEST(BiffReader, TextCellsPastTheStringTableAreDropped) {
    Stream s;
    s.rec(0x0809, Bof8(0x0005));
    s.rec(0x0085, Sheet8("S"));
    // An SST with two 8-bit entries, "a" and "b", so the only valid indexes are 0 and 1.
    s.rec(0x00FC, Buf().u32(2).u32(2).u16(1).u8(0).str("a").u16(1).u8(0).str("b"));
    s.rec(0x000A, Buf());
    s.rec(0x0809, Bof8(0x0010));
    // Indexes at the end, past it and far past it, up to values that are negative as signed 32-bit
    // numbers.
    const std::uint32_t indexes[] = {0, 1, 2, 3, 0x7FFFFFFF, 0xFFFFFFFF};
    unsigned col = 0;
    // Text cells in row 0 that refer to the string table by index, one column per index, so
    // columns 2 to 5 hold the bad indexes.
    for (std::uint32_t index : indexes) s.rec(0x00FD, Cell(0, col++, 0).u32(index));
    // After the loop col is 6, so this record takes column 6.
    s.rec(0x00FD, Cell(0, col, 0).u16(1).u8(0)); // too short to hold an index
    s.rec(0x000A, Buf());

    TXlsWorkbook book;
    ReadStream(book, s);
    const TSheet& sheet = book.Sheets[0];
    EXPECT_EQ(sheet.GetCellText(0, 0), "a");
    EXPECT_EQ(sheet.GetCellText(1, 0), "b");
    // c runs up to 6, so every bad index and the short record leave no cell.
    for (unsigned c = 2; c <= col; ++c) EXPECT_EQ(sheet.FindCell(c, 0), nullptr) << c;
    // Dropped cells add nothing to the string table.
    EXPECT_EQ(book.Sheets.SST().Count(), 2u);
}

// Each sheet takes the BOUNDSHEET name whose stream position is its BOF.
TEST(BiffReader, SheetNamesByPosition) {
    Stream s;
    s.rec(0x0809, Bof8(0x0005));
    // The names are listed in the opposite order to the sheets: B1 points at byte 94 and A2 at
    // byte 52.
    s.rec(0x0085, Buf().u32(94).u16(0).u8(2).u8(0).str("B1"));
    s.rec(0x0085, Buf().u32(52).u16(0).u8(2).u8(0).str("A2"));
    s.rec(0x000A, Buf());
    for (int i = 0; i < 2; ++i) {
        // The globals are 20 + 14 + 14 + 4 = 52 bytes, and each sheet is 20 + 18 + 4 = 42 bytes,
        // so the second BOF starts at 94. The assertion keeps the positions above true if a
        // builder's output size changes.
        ASSERT_EQ(s.bytes.size(), i == 0 ? 52u : 94u);
        // Sheet i holds the number i at A1, which tells the two sheets apart.
        s.rec(0x0809, Bof8(0x0010)).rec(0x0203, Cell(0, 0, 0).f64(i)).rec(0x000A, Buf());
    }
    TXlsWorkbook book;
    ReadStream(book, s);
    ASSERT_EQ(book.Sheets.Count(), 2);
    EXPECT_EQ(book.Sheets[0].Name(), "A2");
    EXPECT_EQ(book.Sheets[1].Name(), "B1");
    // The sheet at byte 94 is named B1 and holds 1.
    EXPECT_EQ(book.Sheets[1].GetCellNumber(0, 0), 1);
}

// Progress: 0 first, the share of the stream read after every 100 records, 100 last.
TEST(BiffReader, Progress) {
    Stream s;
    // A lone worksheet BOF with no globals is enough for the reader to make Sheets[0].
    s.rec(0x0809, Bof8(0x0010));
    for (int i = 0; i < 250; ++i) s.rec(0x0203, Cell(i, 0, 0).f64(i));
    s.rec(0x000A, Buf());
    TXlsWorkbook book;
    std::vector<int> seen;
    // The callback records every percentage it is given, so the expectation also rules out repeats
    // and extra calls.
    book.OnProgress = [&](TXlsWorkbook&, int percent) { seen.push_back(percent); };
    // 1820 * 100 / 4524 is 40.2 and 3620 * 100 / 4524 is 80.0, which gives the two middle values.
    ReadStream(book, s);
    // Record 100 ends at byte 20 + 100 * 18 of 4524, record 200 at 20 + 200 * 18.
    EXPECT_EQ(seen, (std::vector<int>{0, 40, 80, 100}));
    EXPECT_EQ(book.Sheets[0].GetCellNumber(0, 249), 249);
}

TEST(BiffReader, Formulas) {
    // The tokens of a cell in a shared or array formula: token 0x01, then the row and column of
    // the formula's first cell, here 1 and 1.
    Buf exp = Buf().u8(0x01).u16(1).u16(1);
    Stream s = Workbook8({"F"}, [&](Stream& st, int) {
        // A number result with a short constant token list.
        st.rec(0x0006, Formula(0, 0, Buf().f64(12.5), 0, Buf().u8(0x1E).u16(5)));
        // Text result of type 0, whose text comes from the STRING record that follows.
        st.rec(0x0006, Formula(0, 1, TextResult(0), 0, Buf().u8(0x1E).u16(5)));
        st.rec(0x0207, Buf().u16(3).u8(0).str("abc"));
        st.rec(0x0006, Formula(0, 2, TextResult(0), 0, Buf().u8(0x1E).u16(5))); // no STRING
        // Results of type boolean 1, error code 0x2A, and empty text.
        st.rec(0x0006, Formula(0, 3, TextResult(1, 1), 0, Buf().u8(0x1E).u16(5)));
        st.rec(0x0006, Formula(0, 4, TextResult(2, 0x2A), 0, Buf().u8(0x1E).u16(5)));
        st.rec(0x0006, Formula(0, 5, TextResult(3), 0, Buf().u8(0x1E).u16(5)));
        st.rec(0x0006, Formula(0, 6, Buf().f64(7), 0, Buf())); // no tokens: no cell
        // Shared formula over B2:B3, "cell one row up, one column left".
        st.rec(0x0006, Formula(1, 1, Buf().f64(4), 0x0008, exp));
        // The shared formula record comes after its first cell's FORMULA, so that cell's tokens
        // can only be resolved once this record has been read. It covers rows 1 to 2 of column 1,
        // with a count of 2 and 5 token bytes: a relative reference with row -1 and column -1.
        st.rec(0x04BC,
               Buf().u16(1).u16(2).u8(1).u8(1).u8(0).u8(2).u16(5).u8(0x2C).u16(0xFFFF).u16(0xC0FF));
        // The second shared cell, B3, with a text result and its STRING.
        st.rec(0x0006, Formula(2, 1, TextResult(0), 0x0008, exp));
        st.rec(0x0207, Buf().u16(1).u8(0).str("x"));
        // Array formula.
        st.rec(0x0006, Formula(3, 0, Buf().f64(9), 0, Buf().u8(0x01).u16(3).u16(0)));
        // The ARRAY record for A4 alone, with 3 bytes of tokens.
        st.rec(0x0221, Buf().u16(3).u16(3).u8(0).u8(0).u16(0).u32(0).u16(3).u8(0x1E).u16(9));
    });
    TXlsWorkbook book;
    ReadStream(book, s);
    const TSheet& sh = book.Sheets[0];
    EXPECT_EQ(sh.FindCell(0, 0)->Kind, ckNumberFormula);
    EXPECT_EQ(sh.GetCellNumber(0, 0), 12.5);
    // A number formula also reads as text, formatted as the plain number.
    EXPECT_EQ(sh.GetCellText(0, 0), "12.5");
    EXPECT_EQ(sh.GetCellText(1, 0), "abc");
    // A text result with no STRING before the next FORMULA leaves no cell.
    EXPECT_EQ(sh.FindCell(2, 0), nullptr);
    EXPECT_EQ(sh.GetCellText(3, 0), "TRUE");
    EXPECT_EQ(sh.GetCellText(4, 0), "#N/A");
    EXPECT_EQ(sh.FindCell(5, 0)->Kind, ckStringFormula);
    // Type 3 gives a text formula with empty text, unlike the missing-STRING case.
    EXPECT_EQ(sh.GetCellText(5, 0), "");
    EXPECT_EQ(sh.FindCell(6, 0), nullptr);
    // Shared tokens become absolute references of each cell.
    EXPECT_EQ(sh.GetCellNumber(1, 1), 4);
    // B2 is row 1, column 1, so row -1 and column -1 give A1: row 0, column 0, with the high
    // relative bits kept in the column word.
    EXPECT_EQ(sh.Formula(*sh.FindCell(1, 1)).Tokens, std::string("\x24\x00\x00\x00\xC0", 5));
    EXPECT_EQ(sh.GetCellText(1, 2), "x");
    // B3 is one row lower, so the same shared tokens give row 1.
    EXPECT_EQ(sh.Formula(*sh.FindCell(1, 2)).Tokens, std::string("\x24\x01\x00\x00\xC0", 5));
    EXPECT_EQ(sh.FindCell(0, 3)->Kind, ckArrayFormula);
    // The array formula keeps the number result 9 from its FORMULA record.
    EXPECT_EQ(sh.Formula(*sh.FindCell(0, 3)).Number, 9);
}

// Cells that programs other than Excel write and xlrd reads: formulas under the BIFF3 and BIFF4
// record numbers inside a BIFF8 stream (in the BIFF8 layout and in the old one), text results of
// array and table formulas whose ARRAY or TABLE record comes before the STRING, and a NaN in a
// NUMBER record. Written as a file, xlrd reads the same values (checked with xlrd 1.2).
TEST(BiffReader, CellsOfOtherWriters) {
    // A one-token constant formula used for every cell below.
    const Buf num = Buf().u8(0x1E).u16(5);
    // FORMULA in the BIFF3/4 layout: no chain field before the token length.
    auto oldLayout = [](unsigned row, unsigned col, const Buf& result, const Buf& tokens) {
        // FORMULA data in the BIFF3/4 layout: the cell header, 8 result bytes, a 16-bit flags
        // field and then the token length, 4 bytes shorter than the layout Formula builds.
        Buf b = Cell(row, col, 15);
        b.b.insert(b.b.end(), result.b.begin(), result.b.end());
        b.u16(0).u16(static_cast<unsigned>(tokens.b.size()));
        b.b.insert(b.b.end(), tokens.b.begin(), tokens.b.end());
        return b;
    };
    Stream s = Workbook8({"F"}, [&](Stream& st, int) {
        // The BIFF4 record number with the BIFF8 layout and a number result of 42.5.
        st.rec(0x0406, Formula(0, 0, Buf().f64(42.5), 0, num));
        // The BIFF3 record number with a text result taken from the STRING that follows.
        st.rec(0x0206, Formula(0, 1, TextResult(0), 0, num));
        st.rec(0x0207, Buf().u16(3).u8(0).str("old"));
        // Both record numbers are also read in the old layout.
        st.rec(0x0206, oldLayout(0, 2, Buf().f64(3.25), num));
        st.rec(0x0406, oldLayout(0, 3, TextResult(1, 1), num));
        // Array formula over A2:B2 with text results; the ARRAY record after its first cell.
        const Buf exp = Buf().u8(0x01).u16(1).u16(0);
        // A2 and B2 share an array. Its ARRAY record sits between A2's FORMULA and A2's STRING.
        st.rec(0x0006, Formula(1, 0, TextResult(0), 0, exp));
        st.rec(0x0221, Buf().u16(1).u16(1).u8(0).u8(1).u16(0).u32(0).u16(3).u8(0x1E).u16(9));
        st.rec(0x0207, Buf().u16(3).u8(0).str("arr"));
        st.rec(0x0006, Formula(1, 1, TextResult(0), 0, exp));
        st.rec(0x0207, Buf().u16(4).u8(0).str("arr2"));
        // Data table cell with a text result: PtgTbl, TABLE, STRING.
        st.rec(0x0006, Formula(2, 0, TextResult(0), 0, Buf().u8(0x02).u16(2).u16(0)));
        // A TABLE record between the formula and its STRING, as with ARRAY above.
        st.rec(0x0236, Buf().u16(2).u16(2).u8(0).u8(0).u16(0).u16(0).u16(0).u16(0).u16(0));
        st.rec(0x0207, Buf().u16(3).u8(0).str("tbl"));
        // A NaN bit pattern written as a plain number. The cell keeps it and shows "NaN".
        st.rec(0x0203, Cell(3, 0, 15).f64(std::nan("")));
        st.rec(0x0203, Cell(3, 1, 15).f64(-2));
    });
    struct Expect {
        int col, row;
        TCellKind kind;
        const char* text;
    } cells[] = {
        {0, 0, ckNumberFormula, "42.5"}, {1, 0, ckStringFormula, "old"},
        {2, 0, ckNumberFormula, "3.25"}, {3, 0, ckBooleanFormula, "TRUE"},
        {0, 1, ckStringFormula, "arr"},  {1, 1, ckStringFormula, "arr2"},
        {0, 2, ckStringFormula, "tbl"},  {0, 3, ckFloat, "NaN"},
        {1, 3, ckFloat, "-2"},
    };
    TXlsWorkbook book;
    ReadStream(book, s);
    const TSheet& sh = book.Sheets[0];
    // Each listed cell must exist, have the listed kind and read as the listed text.
    for (const Expect& e : cells) {
        const TCell* cell = sh.FindCell(e.col, e.row);
        ASSERT_NE(cell, nullptr) << e.col << "," << e.row;
        EXPECT_EQ(cell->Kind, e.kind) << e.col << "," << e.row;
        EXPECT_EQ(sh.GetCellText(e.col, e.row), e.text) << e.col << "," << e.row;
    }
    // EXPECT_EQ cannot match a NaN, so isnan checks it.
    EXPECT_TRUE(std::isnan(sh.GetCellNumber(0, 3)));
    EXPECT_EQ(sh.GetCellNumber(0, 0), 42.5);
}

// The cells of a shared formula each get the references of their own position: when asked for
// their tokens, shown as text, and when written again.
TEST(BiffReader, SharedFormulaCellsHoldTheirOwnReferences) {
    // B2:C3 share "cell one row up, one column left" + "cell one column right".
    const Buf shared = Buf().u8(0x2C).u16(0xFFFF).u16(0xC0FF).u8(0x2C).u16(0).u16(0xC001).u8(0x03);
    Stream s = Workbook8({"F"}, [&](Stream& st, int) {
        const Buf exp = Buf().u8(0x01).u16(1).u16(1);
        // B2, C2, B3 and C3 in row order, each with the result row * 10 + col (C2 gets 12). Only
        // B2 is followed by the shared record.
        for (unsigned row = 1; row <= 2; ++row)
            for (unsigned col = 1; col <= 2; ++col) {
                st.rec(0x0006, Formula(row, col, Buf().f64(row * 10 + col), 0x0008, exp));
                if (row == 1 && col == 1) {
                    // The range record: rows 1 to 2, columns 1 to 2, a zero 16-bit field, and a
                    // token length of 11, the size of shared.
                    Buf range = Buf().u16(1).u16(2).u8(1).u8(2).u16(0).u16(11);
                    range.b.insert(range.b.end(), shared.b.begin(), shared.b.end());
                    st.rec(0x04BC, range);
                }
            }
    });
    // Declaring Cell here hides the record-building Cell function for the rest of this test.
    // Formula still calls the function, because Formula is defined outside the test.
    struct Cell {
        int col, row;
        std::string tokens, text;
    } cells[] = {
        {1, 1, std::string("\x24\0\0\0\xC0\x24\1\0\2\xC0\x03", 11), "=A1+C2"},
        {2, 1, std::string("\x24\0\0\1\xC0\x24\1\0\3\xC0\x03", 11), "=B1+D2"},
        {1, 2, std::string("\x24\1\0\0\xC0\x24\2\0\2\xC0\x03", 11), "=A2+C3"},
        {2, 2, std::string("\x24\1\0\1\xC0\x24\2\0\3\xC0\x03", 11), "=B2+D3"},
    };
    TXlsWorkbook book;
    ReadStream(book, s);
    // With ShowFormulas set, GetCellText returns the formula text instead of the result.
    book.ShowFormulas = true;
    const TSheet& sh = book.Sheets[0];
    for (const Cell& c : cells) {
        // Each cell's tokens hold its own absolute rows and columns rather than the shared
        // relative form.
        EXPECT_EQ(sh.Formula(*sh.FindCell(c.col, c.row)).Tokens, c.tokens) << c.text;
        EXPECT_EQ(sh.GetCellText(c.col, c.row), c.text);
    }
    // ComposeBiff8Stream writes the whole book. Reading it back into a fresh workbook checks that
    // the written cells keep their own references and cached results.
    const std::string written = ComposeBiff8Stream(book);
    TXlsWorkbook again;
    ReadStream(again, Stream{std::vector<std::uint8_t>(written.begin(), written.end())});
    again.ShowFormulas = true;
    for (const Cell& c : cells) {
        EXPECT_EQ(again.Sheets[0].GetCellText(c.col, c.row), c.text) << "written";
        // The cached result written back still equals row * 10 + col.
        EXPECT_EQ(again.Sheets[0].GetCellNumber(c.col, c.row), c.row * 10 + c.col);
    }

    // BIFF5 tokens keep the relative flags in the row word and the column in one byte.
    Stream old;
    // A BIFF5 sheet on its own, read below with the detected version xvExcel50.
    old.rec(0x0809, Bof5(0x0010));
    old.rec(0x0006, Formula(1, 1, Buf().f64(1), 0x0008, Buf().u8(0x01).u16(1).u16(1)));
    // A BIFF5 shared formula for B2 alone with 4 token bytes: a reference whose row word is 0xFFFF
    // and whose one-byte column is 0xFF, meaning row -1 and column -1 with the relative flags.
    old.rec(0x00BC, Buf().u16(1).u16(1).u8(1).u8(1).u16(0).u16(4).u8(0x2C).u16(0xFFFF).u8(0xFF));
    old.rec(0x000A, Buf());
    // book is reused. ReadStream clears it first, so the single sheet here is Sheets[0].
    ReadStream(book, old, xvExcel50);
    // B2 minus one row and one column is row 0, column 0. It is written as a 16-bit row word
    // carrying the relative bits, then one column byte.
    EXPECT_EQ(book.Sheets[0].Formula(*book.Sheets[0].FindCell(1, 1)).Tokens,
              std::string("\x24\0\xC0\0", 4));
}

TEST(BiffReader, CodePages) {
    // BIFF5 with CODEPAGE 949: sheet names and labels are CP949 bytes.
    Stream korean;
    // Globals carrying a CODEPAGE record of 949 before the sheet names, so the names and later
    // labels are decoded as CP949.
    korean.rec(0x0809, Bof5(0x0005));
    korean.rec(0x0042, Buf().u16(949));
    korean.rec(0x0085, Sheet5("\xC7\xD1\xB1\xDB"));
    korean.rec(0x000A, Buf());
    korean.rec(0x0809, Bof5(0x0010));
    // A BIFF5 LABEL: a length, then bytes with no option byte. Its 4 bytes make 2 Korean
    // syllables.
    korean.rec(0x0204, Cell(0, 0, 0).u16(4).str("\xB0\xA1\xB3\xAA"));
    korean.rec(0x0204, Cell(0, 1, 0).u16(3).str("\x01\x42\x43")); // not an option byte in BIFF5
    korean.rec(0x000A, Buf());
    TXlsWorkbook book;
    ReadStream(book, korean, xvExcel50);
    EXPECT_EQ(book.Version(), xvExcel50);
    EXPECT_EQ(book.Sheets[0].Name(), "한글");
    EXPECT_EQ(book.Sheets[0].GetCellText(0, 0), "가나");
    EXPECT_EQ(book.Sheets[0].GetCellText(1, 0), "\x01"
                                                "BC");

    // No CODEPAGE record: Windows Latin 1.
    Stream latin;
    // A worksheet stream with no globals at all, and so no CODEPAGE record.
    latin.rec(0x0809, Bof5(0x0010));
    latin.rec(0x0204, Cell(0, 0, 0).u16(6).str("\x80 caf\xE9"));
    latin.rec(0x000A, Buf());
    // This text decodes as Windows Latin 1, so the 949 from the previous read is not in effect.
    ReadStream(book, latin, xvExcel50);
    EXPECT_EQ(book.Sheets[0].GetCellText(0, 0), "€ café");

    // 21010 stands for UTF-16: compressed BIFF8 text is the low bytes of UTF-16.
    Stream wide = Workbook8(
        {"S"}, [](Stream& st, int) { st.rec(0x0204, Cell(0, 0, 0).u16(4).u8(0).str("caf\xE9")); });
    // Inserts a CODEPAGE record with the value 21010 directly after the 20-byte globals BOF. The
    // BOUNDSHEET positions are 0, so the shift moves nothing they point at.
    wide.bytes.insert(wide.bytes.begin() + 20, {0x42, 0x00, 0x02, 0x00, 0x12, 0x52});
    ReadStream(book, wide);
    EXPECT_EQ(book.Codepage(), 21010);
    EXPECT_EQ(book.Sheets[0].GetCellText(0, 0), "café");
}

TEST(BiffReader, Failures) {
    Stream notBof;
    // The stream's first record is a number cell, not a BOF.
    notBof.rec(0x0203, Cell(0, 0, 0).f64(1));
    Stream bigBof;
    // A BOF record with 300 data bytes.
    bigBof.rec(0x0809, Buf().zeros(300));
    Stream encrypted;
    // FILEPASS after the code page. Records are numbered from 0, so it is record 2.
    encrypted.rec(0x0809, Bof8(0x0005)).rec(0x0042, Buf().u16(1200)).rec(0x002F, Buf().zeros(6));
    Stream cellFirst;
    // A cell inside the globals before any sheet exists. The error names record 1 and index -1.
    cellFirst.rec(0x0809, Bof8(0x0005)).rec(0x0203, Cell(0, 0, 0).f64(1));
    Stream shortSst;
    // An SST of 9 entries whose first entry promises 3 characters but holds 2; the stream then
    // ends.
    shortSst.rec(0x0809, Bof8(0x0005)).rec(0x00FC, Buf().u32(9).u32(9).u16(3).u8(0).str("ab"));
    Stream manySheets; // sheets inside globals that never end: each one a new sheet
    manySheets.rec(0x0809, Bof8(0x0005));
    // Each iteration adds 2 records after the globals BOF at record 0. Record 8193 is therefore
    // the 4097th sheet BOF, the first one refused.
    for (int i = 0; i < 5000; ++i) manySheets.rec(0x0809, Bof8(0x0010)).rec(0x000A, Buf());
    struct Case {
        const Stream* stream;
        std::string message;
    } cases[] = {
        {&notBof, "BOF is missing in file"},
        {&bigBof, "Invalid BOF size"},
        {&encrypted, "Error on reading record # 2\rFile is password protected"},
        {&cellFirst, "Error on reading record # 1\rList index out of bounds (-1)"},
        {&shortSst, "Error on reading record # 1\rCONTINUE record is missing in SST"},
        {&manySheets, "Error on reading record # 8193\rToo many sheets"},
    };
    // Messages join the record number and the reason with a carriage return. Errors found before
    // any record is read, such as a missing or oversized BOF, have no prefix.
    for (const Case& c : cases) EXPECT_EQ(ReadError(*c.stream), c.message);
    // An empty stream with no detected version.
    EXPECT_EQ(ReadError(Stream(), xvNone), "BOF is missing in file");
}

TEST(BiffReader, SheetSettings) {
    Stream s = Workbook8({"S"}, [](Stream& st, int) {
        // A ROW record: row 3, columns 0 to 4, height 500, options 0x0140, and an XF field of 15.
        st.rec(0x0208, Buf().u16(3).u16(0).u16(4).u16(500).u16(0).u16(0).u16(0x0140).u16(0x000F));
        // COLINFO: columns 1 to 2, width 5000, XF 17, and options 0x0201. Bit 0 hides the columns
        // and bits 8 to 10 give outline level 2.
        st.rec(0x007D, Buf().u16(1).u16(2).u16(5000).u16(17).u16(0x0201).u16(0));
        // MERGEDCELLS with two ranges, each as first row, last row, first column, last column:
        // rows 0 to 1 by columns 0 to 2, and row 5 by columns 1 to 3.
        st.rec(0x00E5, Buf().u16(2).u16(0).u16(1).u16(0).u16(2).u16(5).u16(5).u16(1).u16(3));
        // WINDOW2 options with bit 0x0002 cleared, which turns gridlines off. Then come top row 0,
        // left column 0, a 32-bit field, preview zoom 60 and normal zoom 75.
        st.rec(0x023E, Buf().u16(0x06B6 & ~0x0002).u16(0).u16(0).u32(64).u16(60).u16(75).zeros(4));
        // WSBOOL flags for the three workspace options checked below.
        st.rec(0x0081, Buf().u16(0x04C1));
    });
    TXlsWorkbook book;
    ReadStream(book, s);
    const TSheet& sh = book.Sheets[0];
    // One ROW record gives exactly one row entry.
    ASSERT_EQ(sh.RowEntries().size(), 1u);
    EXPECT_EQ(sh.RowEntries()[0].Row, 3);
    EXPECT_EQ(sh.RowEntries()[0].Height, 500);
    EXPECT_EQ(sh.RowEntries()[0].Options, 0x0140);
    EXPECT_EQ(sh.RowEntries()[0].XF, 15);
    ASSERT_EQ(sh.ColumnFormats.Count(), 1);
    EXPECT_EQ(sh.ColumnFormats[0].Col2(), 2);
    EXPECT_EQ(sh.ColumnFormats[0].Width(), 5000);
    EXPECT_TRUE(sh.ColumnFormats[0].Hidden);
    EXPECT_EQ(sh.ColumnFormats[0].OutlineLevel(), 2);
    ASSERT_EQ(sh.MergedCells.Count(), 2);
    EXPECT_EQ(sh.MergedCells[1].Row1, 5);
    EXPECT_EQ(sh.MergedCells[1].Col1, 1);
    EXPECT_EQ(sh.MergedCells[1].Col2, 3);
    EXPECT_FALSE(sh.Options.Has(soGridlines));
    EXPECT_TRUE(sh.Options.Has(soRowColHeadings));
    EXPECT_EQ(sh.ZoomPreview, 60);
    EXPECT_EQ(sh.Zoom, 75);
    EXPECT_TRUE(sh.WorkspaceOptions.Has(woOutlineSymbols));
    EXPECT_TRUE(sh.WorkspaceOptions.Has(woColSumsRight));
    EXPECT_FALSE(sh.WorkspaceOptions.Has(woFitToPage));
}

// A plain BIFF2 file: cells carry a 3-byte attribute field instead of an XF index.
TEST(BiffReader, Biff2Cells) {
    Stream s;
    // BIFF2 BOF: version 2 and the worksheet type, with no globals before it.
    s.rec(0x0009, Buf().u16(0x0002).u16(0x0010));
    // A BIFF2 FONT: height 200, attribute 0x0001 read as bold, then a one-byte name length.
    s.rec(0x0031, Buf().u16(200).u16(0x0001).u8(5).str("Arial"));
    // A BIFF2 integer cell whose 16-bit value is read unsigned, so 65535 stays 65535.
    s.rec(0x0002, Buf().u16(0).u16(0).zeros(3).u16(65535));
    s.rec(0x0003, Buf().u16(0).u16(1).zeros(3).f64(-1.5));
    s.rec(0x0004, Buf().u16(1).u16(0).zeros(3).u8(3).str("abc"));
    // Value 0x17 with flag 1, an error code.
    s.rec(0x0005, Buf().u16(1).u16(1).zeros(3).u8(0x17).u8(1));
    // A number result of 42, then a flags byte and a one-byte token length of 3.
    s.rec(0x0006, Buf().u16(2).u16(0).zeros(3).f64(42).u8(0).u8(3).u8(0x1E).u16(42));
    // A text result marked by 0xFFFF, with no tokens. Its text comes from the BIFF2 STRING record
    // below, which has a one-byte length.
    s.rec(0x0006, Buf().u16(2).u16(1).zeros(3).u8(0).zeros(5).u16(0xFFFF).u8(0).u8(0));
    s.rec(0x0007, Buf().u8(2).str("hi"));
    s.rec(0x000A, Buf());
    TXlsWorkbook book;
    ReadStream(book, s, xvExcel21);
    EXPECT_EQ(book.Version(), xvExcel21);
    ASSERT_EQ(book.Sheets.Count(), 1);
    const TSheet& sh = book.Sheets[0];
    EXPECT_EQ(sh.GetCellNumber(0, 0), 65535);
    // BIFF2 cells carry attribute bytes instead of an XF index, so FormatIndex is -1.
    EXPECT_EQ(sh.FindCell(0, 0)->FormatIndex, -1);
    EXPECT_EQ(sh.GetCellNumber(1, 0), -1.5);
    EXPECT_EQ(sh.GetCellText(0, 1), "abc");
    EXPECT_EQ(sh.GetCellText(1, 1), "#REF!");
    EXPECT_EQ(sh.GetCellNumber(0, 2), 42);
    EXPECT_EQ(sh.GetCellText(1, 2), "hi");
    ASSERT_EQ(book.Fonts.Count(), 1);
    EXPECT_TRUE(book.Fonts[0].Style.Has(xfsBold));
    EXPECT_EQ(book.Fonts[0].Name, "Arial");
}

// ---- files saved by other spreadsheet programs --------------------------------------------------

std::string LongKorean(int seed, int length) {
    // There are 14 syllables. Since 7 * i modulo 14 is 0 or 7, the result alternates two
    // syllables: seed 0 gives 가아가아…, and seeds 0 to 3 give four different pairs.
    static const std::u16string kHangul = u"가나다라마바사아자차카타파하";
    std::u16string s;
    for (int i = 0; i < length; ++i) s += kHangul[(seed + i * 7) % kHangul.size()];
    // Converted to UTF-8 to compare with GetCellText.
    return codepage::Utf16ToUtf8(s);
}

// The same reset as ReadStream, but Run() then reads from Filename instead of a byte buffer.
void ReadFile(TXlsWorkbook& book, const std::string& path) {
    book.Clear();
    book.Fonts.Clear();
    book.Formats.RemoveAll();
    book.SetFormatsModelBuilt(false);
    book.Filename = path;
    TXlsReader(book).Run();
}

// The same sheet saved by LibreOffice Calc (BIFF8) and by Gnumeric (BIFF8, and BIFF5 in code
// pages 949 and 1200) reads to the same values: long Korean strings across CONTINUE records with
// rich-text runs split between records, shared formulas, text results, RK and MULRK, merges.
TEST(BiffReader, FilesOfOtherPrograms) {
    struct Fixture {
        const char* file;
        TExcelVersion version;
        int codepage;
    } fixtures[] = {
        {"libreoffice-biff8.xls", xvExcel97, 1200},
        {"gnumeric-biff8.xls", xvExcel97, 1200},
        {"gnumeric-biff5-cp949.xls", xvExcel50, 949},
        {"gnumeric-biff5-cp1200.xls", xvExcel50, 1200},
    };
    struct Expect {
        int col, row;
        TCellKind kind;
        const char* text;
    } cells[] = {
        {0, 0, ckString, "이름"},           {1, 0, ckString, "Price 단가 (원)"},
        {3, 0, ckString, "tab\there"},      {2, 1, ckFloat, "-5"},
        {3, 1, ckFloat, "100000"},          {0, 2, ckFloat, "0.01"},
        {1, 2, ckFloat, "1234.5678"},       {2, 2, ckFloat, "-0.25"},
        {1, 3, ckNumberFormula, "60"},      {2, 3, ckStringFormula, "값30"},
        {3, 3, ckBooleanFormula, "FALSE"},  {1, 9, ckNumberFormula, "180"},
        {2, 9, ckStringFormula, "값90"},    {3, 9, ckBooleanFormula, "TRUE"},
        {0, 10, ckErrorFormula, "#DIV/0!"}, {1, 10, ckStringFormula, ""},
        {2, 10, ckStringFormula, "가나다"}, {3, 10, ckNumberFormula, "420"},
        {0, 11, ckString, "병합"},          {1, 16, ckString, "짧은 3"},
    };
    // Character counts of the long texts at A14 to A17, by seed.
    const int lengths[] = {4056, 3001, 3002, 3003};
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        TXlsWorkbook book;
        // TW_FIXTURES gives the fixture directory; each file sits under its xls folder.
        ReadFile(book, std::string(TW_FIXTURES) + "/xls/" + f.file);
        EXPECT_EQ(book.Version(), f.version);
        // The code page the reader reports: 1200 for the BIFF8 files and for the BIFF5 file
        // written with it.
        EXPECT_EQ(book.Codepage(), f.codepage);
        ASSERT_EQ(book.Sheets.Count(), 3);
        EXPECT_EQ(book.Sheets[1].Name(), "Second");
        EXPECT_EQ(book.Sheets[2].Name(), "셋째");
        EXPECT_EQ(book.Sheets[2].GetCellText(0, 0), "세 번째");
        const TSheet& sh = book.Sheets[0];
        EXPECT_EQ(sh.Name(), "한글시트");
        for (const Expect& e : cells) {
            const TCell* cell = sh.FindCell(e.col, e.row);
            ASSERT_NE(cell, nullptr) << e.col << "," << e.row;
            EXPECT_EQ(cell->Kind, e.kind) << e.col << "," << e.row;
            EXPECT_EQ(sh.GetCellText(e.col, e.row), e.text) << e.col << "," << e.row;
        }
        // 1e-7 must come through as the exact double.
        EXPECT_EQ(sh.GetCellNumber(3, 2), 1e-7);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sh.GetCellText(0, 13 + i), LongKorean(i, lengths[i])) << "long text " << i;
        // The one merged range ends at column 2, row 12.
        ASSERT_EQ(sh.MergedCells.Count(), 1);
        EXPECT_EQ(sh.MergedCells[0].Col2, 2);
        EXPECT_EQ(sh.MergedCells[0].Row2, 12);
    }
}

} // namespace
} // namespace tw::xls
