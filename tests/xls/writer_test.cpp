// The BIFF8 writer, checked on the records read back from the written stream bytes.
#include "xls/Biff8Records.h"
#include "xls/Biff8Writer.h"
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tw::xls {
namespace {

// One record as the splitter found it: the byte offset of its header in the stream, its two-byte
// id, and the payload that follows the four-byte header.
struct TRecord {
    std::size_t Offset = 0;
    std::uint16_t Id = 0;
    std::string Data;
};

// Reads a little-endian 16-bit value at byte offset at. Each byte is cast to unsigned char first,
// so a byte of 0x80 or more cannot sign-extend into the high bits. There is no bounds check, so at
// + 1 must lie inside d.
std::uint16_t U16(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                      static_cast<unsigned char>(d[at + 1]) << 8);
}
// Low word first, so the bytes 01 02 03 04 give 0x04030201.
std::uint32_t U32(std::string_view d, std::size_t at) {
    return U16(d, at) | static_cast<std::uint32_t>(U16(d, at + 2)) << 16;
}
// Copies the eight bytes as they lie, so the result matches the stream's little-endian doubles
// only on a little-endian host.
double F64(std::string_view d, std::size_t at) {
    double v;
    std::memcpy(&v, d.data() + at, 8);
    return v;
}

// Splits a stream into records; fails the test on a truncated or oversized record.
std::vector<TRecord> Records(const std::string& stream) {
    std::vector<TRecord> records;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        // Each record is a 2-byte id, a 2-byte payload length and then the payload, so the walk
        // advances by 4 + length.
        EXPECT_LE(pos + 4, stream.size());
        // A header cut short ends the walk, because reading its length would run past the stream.
        if (pos + 4 > stream.size()) break;
        const std::uint16_t length = U16(stream, pos + 2);
        // 8224 is the largest payload a BIFF8 record may hold; longer data has to go on in
        // CONTINUE records.
        EXPECT_LE(length, 8224u);
        EXPECT_LE(pos + 4 + length, stream.size());
        // substr stops at the end of the stream, so a cut payload is kept shorter than its length.
        // pos then passes the end and the loop stops.
        records.push_back({pos, U16(stream, pos), stream.substr(pos + 4, length)});
        pos += 4 + length;
    }
    return records;
}

std::vector<TRecord> Compose(TXlsWorkbook& book) {
    // Composes the whole stream in memory, globals followed by every sheet, and splits it into
    // records.
    return Records(ComposeBiff8Stream(book));
}

std::vector<TRecord> OfId(const std::vector<TRecord>& records, std::uint16_t id) {
    // Keeps every record with the given id in stream order. Callers use at(0) on the result, so a
    // missing record throws instead of being read out of range.
    std::vector<TRecord> out;
    for (const auto& r : records)
        if (r.Id == id) out.push_back(r);
    return out;
}

// Records of the first worksheet: from its BOF to its EOF.
std::vector<TRecord> SheetRecords(const std::vector<TRecord>& all, int sheet = 0) {
    std::vector<TRecord> out;
    // Counts sheet BOFs from -1, so the first sheet BOF brings the count to 0, which is sheet
    // index 0.
    int bofs = -1;
    for (const auto& r : all) {
        // Only BOFs whose second word is 0x0010 are counted, so the globals BOF at the start of
        // the stream is passed over.
        if (r.Id == 0x0809 && U16(r.Data, 2) == 0x0010) ++bofs;
        if (bofs == sheet) out.push_back(r);
        // Stops at the first EOF after the chosen BOF. An index with no matching BOF yields an
        // empty vector.
        if (bofs == sheet && r.Id == 0x000A) break;
    }
    return out;
}

std::string Hex(std::initializer_list<int> bytes) {
    // Turns integer literals into raw bytes; each value keeps only its low eight bits.
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

template <typename F> std::string ErrorOf(F&& f) {
    // Returns the message of an EXlsError thrown by f, or "(no error)" when f returns normally.
    // Exceptions of any other type pass through and fail the test.
    try {
        f();
    } catch (const EXlsError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Writer, EmptyWorkbookRecordSequence) {
    // Fixes the full record id order of a default workbook (globals, then its single sheet) and
    // the exact bytes of selected records.
    TXlsWorkbook book;
    const std::vector<TRecord> all = Compose(book);
    std::vector<std::uint16_t> ids;
    for (const auto& r : all) ids.push_back(r.Id);
    std::vector<std::uint16_t> expected = {0x0809, 0x005C, 0x005B, 0x0042, 0x0161, 0x013D,
                                           0x0019, 0x0013, 0x01AF, 0x01BC, 0x003D, 0x0040,
                                           0x008D, 0x0022, 0x000E, 0x01B7, 0x00DA};
    // The globals hold four font records, 22 XF records and six style records between the fixed
    // head and the fixed tail.
    expected.insert(expected.end(), 4, 0x0031);
    expected.insert(expected.end(), 22, 0x00E0);
    expected.insert(expected.end(), 6, 0x0293);
    for (std::uint16_t id : {0x0160, 0x0085, 0x008C, 0x01C1, 0x00FC, 0x000A})
        expected.push_back(id);
    for (std::uint16_t id : {0x0809, 0x000D, 0x000C, 0x000F, 0x0011, 0x0010, 0x005F, 0x002A,
                             0x002B, 0x0082, 0x0080, 0x0225, 0x0081, 0x0014, 0x0015, 0x0083,
                             0x0084, 0x00A1, 0x0012, 0x0055, 0x0200, 0x023E, 0x001D, 0x000A})
        expected.push_back(id);
    EXPECT_EQ(ids, expected);

    // Payload of the first record with this id anywhere in the stream; at(0) throws if there is
    // none.
    const auto rec = [&](std::uint16_t id) { return OfId(all, id).at(0).Data; };
    EXPECT_EQ(rec(0x0809), Hex({0x00, 0x06, 0x05, 0x00, 0xAF, 0x18, 0xCD, 0x07, 0xC1, 0x40, 0x00,
                                0x00, 0x06, 0x01, 0x00, 0x00}));
    // Three bytes followed by 109 spaces, 112 bytes in all.
    EXPECT_EQ(rec(0x005C), Hex({0, 0, 0}) + std::string(109, ' '));
    EXPECT_EQ(U16(rec(0x0042), 0), 1200);
    EXPECT_EQ(rec(0x013D), Hex({1, 0}));
    EXPECT_EQ(rec(0x003D),
              Hex({100, 0, 100, 0, 0x10, 0x27, 0x58, 0x1B, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));
    EXPECT_EQ(OfId(all, 0x0031)[0].Data,
              Hex({200, 0, 0, 0, 8, 0, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 5, 0}) + "Arial");
    // Offset 2 of an XF holds its number format index. The model's own formats follow 21 leading
    // XFs, so with one model format there are 22.
    const auto xfs = OfId(all, 0x00E0);
    EXPECT_EQ(xfs[0].Data, Hex({0, 0, 0, 0, 0xF5, 0xFF}) + Hex({0x20, 0, 0, 0}) +
                               std::string(8, '\0') + Hex({0xC0, 0x20}));
    EXPECT_EQ(xfs[3].Data, Hex({2, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4}) + std::string(8, '\0') +
                               Hex({0xC0, 0x20}));
    EXPECT_EQ(xfs[15].Data, Hex({0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0}) + std::string(8, '\0') +
                                Hex({0xC0, 0x20}));
    EXPECT_EQ(U16(xfs[16].Data, 2), 42);
    EXPECT_EQ(U16(xfs[20].Data, 2), 9);
    // Format 0 of the model: its own image, not the style defaults.
    EXPECT_EQ(xfs[21].Data, Hex({0, 0, 0,    0,    0x01, 0x00, 0x20, 0,    0,    0,
                                 0, 0, 0x40, 0x20, 0x40, 0x20, 0x10, 0x00, 0xC0, 0x20}));
    const auto styles = OfId(all, 0x0293);
    EXPECT_EQ(styles[0].Data, Hex({0x10, 0x80, 3, 0xFF}));
    EXPECT_EQ(styles[4].Data, Hex({0x00, 0x80, 0, 0xFF}));
    EXPECT_EQ(styles[5].Data, Hex({0x14, 0x80, 5, 0xFF}));
    // Only the first word is really fixed here: the rest is compared with itself, and the next
    // line ties the second word to the host's country code.
    EXPECT_EQ(rec(0x008C), Hex({1, 0}) + std::string(rec(0x008C).substr(2)));
    EXPECT_EQ(U16(rec(0x008C), 2), SystemCountryCode());
    EXPECT_EQ(rec(0x01C1), Hex({0xC1, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(rec(0x00FC), std::string(8, '\0'));

    // A BOUNDSHEET payload starts with the 32-bit stream offset of its sheet's BOF, so that offset
    // must equal the one found by splitting the stream.
    const std::string sheetBof = rec(0x0085);
    const auto sheet = SheetRecords(all);
    EXPECT_EQ(U32(sheetBof, 0), sheet.at(0).Offset);
    // After the offset and two option bytes come the name length 7, option byte 0 for 8-bit
    // characters, and the name itself.
    EXPECT_EQ(sheetBof.substr(4), Hex({0, 0, 7, 0}) + "Sheet 1");
    const auto srec = [&](std::uint16_t id) { return OfId(sheet, id).at(0).Data; };
    EXPECT_EQ(srec(0x0200), Hex({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(U16(srec(0x023E), 0), 0x06B6);
    EXPECT_EQ(srec(0x0225), Hex({0, 0, 255, 0}));
    EXPECT_EQ(srec(0x0081), Hex({0x41, 0x04}));
    EXPECT_EQ(F64(srec(0x0010), 0), 0.001);
    EXPECT_EQ(srec(0x001D), Hex({3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(srec(0x00A1).substr(0, 16),
              Hex({9, 0, 100, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0x58, 0x02, 0x58, 0x02}));
    // With no header text set, this record is written with an empty payload.
    EXPECT_EQ(srec(0x0014), "");
}

TEST(Writer, SecondSheetIsNotSelectedAndEachBoundSheetPointsAtItsBOF) {
    // The second sheet gets its own BOUNDSHEET and BOF. Its window word lacks the 0x0200 bit that
    // the first, selected sheet carries in 0x06B6.
    TXlsWorkbook book;
    book.Sheets.Add().SetName("내역");
    const auto all = Compose(book);
    const auto bound = OfId(all, 0x0085);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(U32(bound[0].Data, 0), SheetRecords(all, 0).at(0).Offset);
    EXPECT_EQ(U32(bound[1].Data, 0), SheetRecords(all, 1).at(0).Offset);
    // substr(6) skips the offset and the option bytes. "내역" is 2 characters, written with option 1
    // as UTF-16LE.
    EXPECT_EQ(bound[1].Data.substr(6), Hex({2, 1}) + std::string("\xB4\xB0\xED\xC5", 4));
    // This record grows by one 16-bit entry for each sheet.
    EXPECT_EQ(OfId(all, 0x013D)[0].Data, Hex({1, 0, 2, 0}));
    EXPECT_EQ(U16(OfId(SheetRecords(all, 1), 0x023E)[0].Data, 0), 0x04B6);
}

TEST(Writer, FormatsFontsAndColumns) {
    TXlsWorkbook book;
    // The model starts with format 0, so three Adds make indices 1 to 3, and Formats[3] is the
    // last of them.
    for (int i = 0; i < 3; ++i) book.Formats.Add();
    TCellFormat& f = book.Formats[3];
    const int font = book.Fonts.AddFont();
    book.Fonts[font].Name = "굴림체";
    book.Fonts[font].Style = {xfsBold, xfsItalic};
    book.Fonts[font].Size = 9;
    f.SetFontIndex(font);
    f.SetNumberFormat("#,##0.000");
    f.SetFillPatternForeColor(xcLightYellow);
    TSheet& sheet = book.Sheets[0];
    sheet.SetCellNumber(0, 0, 1.5e100, 3);
    sheet.SetCellText(1, 0, "금액", 3);
    TColumnFormat& col = sheet.ColumnFormats.Add();
    col.SetCol1(1);
    col.SetCol2(2);
    col.SetWidth(3584);
    col.SetFormatIndex(3);
    col.Hidden = true;
    col.SetOutlineLevel(2);

    const auto all = Compose(book);
    const auto fonts = OfId(all, 0x0031);
    // Font index 4 is skipped in the stream, so the new font is the fifth FONT record.
    ASSERT_EQ(fonts.size(), 5u); // 0..3 and 5
    const std::string& korean = fonts[4].Data;
    // A size of 9 points is written as 180 twentieths of a point, and bold as weight 0x02BC (700).
    // The last two bytes give 3 characters and option 1, so the name is stored as UTF-16.
    EXPECT_EQ(korean.substr(0, 16), Hex({180, 0, 3, 0, 8, 0, 0xBC, 0x02, 0, 0, 0, 0, 0, 0, 3, 1}));
    EXPECT_EQ(codepage::Utf16LeToUtf8(korean.substr(16)), "굴림체");
    const auto formats = OfId(all, 0x041E);
    ASSERT_EQ(formats.size(), 1u);
    // The first custom number format gets index 50. The 9-character text follows a length word and
    // option byte 0.
    EXPECT_EQ(formats[0].Data, Hex({50, 0, 9, 0, 0}) + "#,##0.000");
    const auto xfs = OfId(all, 0x00E0);
    // 21 leading XFs plus model formats 0 to 3 make 25, so format 3 lands at XF 24.
    ASSERT_EQ(xfs.size(), 25u);
    EXPECT_EQ(U16(xfs[24].Data, 0), font);
    EXPECT_EQ(U16(xfs[24].Data, 2), 50);
    // Offset 18 holds the pattern fore colour in its low 7 bits and the back colour from bit 7 up.
    EXPECT_EQ(U16(xfs[24].Data, 18), xcLightYellow | (xcWhite << 7));
    const auto sheetRecs = SheetRecords(all);
    // The number cell at offset 4 and the text cell at offset 4 both point at XF 24, since both
    // used format 3.
    EXPECT_EQ(U16(OfId(sheetRecs, 0x0203).at(0).Data, 4), 24);
    EXPECT_EQ(U16(OfId(sheetRecs, 0x00FD).at(0).Data, 4), 24);
    // Columns 1 to 2, width 3584 (0x0E00), XF 24, then option word 0x0201. Its low bit is Hidden,
    // and outline level 2 sits from bit 8 up.
    EXPECT_EQ(OfId(sheetRecs, 0x007D).at(0).Data,
              Hex({1, 0, 2, 0, 0x00, 0x0E, 24, 0, 0x01, 0x02, 0, 0}));
}

TEST(Writer, RKForms) {
    using biff8::EncodeRK;
    // Float form: the high 32 bits of the double with the two low flag bits cleared. 0.5 and 1.0
    // fit because their low mantissa words are zero.
    EXPECT_EQ(EncodeRK(0.5), 0x3FE00000u);
    EXPECT_EQ(EncodeRK(1.0), 0x3FF00000u);
    // 0.1 has no exact float-form image, but 10.0 does. Its high word 0x40240000, with bit 0 set
    // to mean "divide by 100", gives 0x40240001.
    EXPECT_EQ(EncodeRK(0.1), 0x40240001u);
    EXPECT_EQ(EncodeRK(123.45), 0x40C81C81u);
    // Integer form: the value shifted left by 2 with bit 1 set, which fits any whole number in 30
    // signed bits.
    EXPECT_EQ(EncodeRK(12345678), (12345678u << 2) | 2u);
    EXPECT_EQ(EncodeRK(-5), 0xC0140000u); // few mantissa bits: the float form
    EXPECT_EQ(EncodeRK(-12345678), 0xFD0E7ACAu);
    // -536870911 is -(2^29 - 1). Shifted left by 2 with bit 1 set, it wraps to 0x80000006 in 32
    // bits.
    EXPECT_EQ(EncodeRK(-536870911), 0x80000006u);
    EXPECT_EQ(EncodeRK(536870911), 0x7FFFFFFEu);
    EXPECT_EQ(EncodeRK(-123456.78), 0xFD0E7ACBu);
    EXPECT_EQ(EncodeRK(-12.34), 0xC0934801u);
    // nullopt means no RK form exists for the value.
    EXPECT_EQ(EncodeRK(1.0e100), std::nullopt);
    EXPECT_EQ(EncodeRK(1.0 / 3), std::nullopt);
    EXPECT_EQ(EncodeRK(536870912.5), std::nullopt);
    // Every encoding decodes to the very same double. At the edges of the 30-bit integer form a
    // whole number one step outside has no compact form unless it is a power of two (the
    // float form keeps it).
    enum { kAny, kCompact, kNone };
    // Each case pairs a value with whether an RK form must exist (kCompact), must not exist
    // (kNone), or may go either way (kAny). Every form found is then decoded by hand.
    const struct {
        double v;
        int form;
    } cases[] = {{0.07, kAny},        {0.29, kAny},           {1.15, kAny},
                 {2.675, kAny},       {1e-3, kAny},           {99999999.99, kAny},
                 {-0.01, kAny},       {3.0e7, kAny},          {5368709.11, kAny},
                 {5368709.12, kAny},  {536870911, kCompact},  {536870912, kCompact},
                 {536870913, kNone},  {-536870912, kCompact}, {-536870913, kNone},
                 {1073741825, kNone}, {0.0, kCompact}};
    for (const auto& c : cases) {
        const double v = c.v;
        const auto rk = EncodeRK(v);
        if (c.form != kAny) {
            EXPECT_EQ(rk.has_value(), c.form == kCompact) << v;
        }
        if (!rk) continue;
        double d;
        // Bit 1 selects the integer form. An arithmetic shift right by 2 of the signed word
        // restores the sign, so 0x80000006 gives -536870911.
        if (*rk & 2) {
            d = static_cast<double>(static_cast<std::int32_t>(*rk) >> 2);
        } else {
            // Float form: the word with its flag bits cleared becomes the high half of a double
            // whose low half is zero.
            const std::uint64_t bits = static_cast<std::uint64_t>(*rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&d, &bits, 8);
        }
        // Bit 0 means the stored number is 100 times the value, whichever form was decoded; for
        // example 0x40240001 decodes to 10.0 and then to 0.1.
        if (*rk & 1) d /= 100;
        // Exact equality: an encoding that only comes close does not count.
        EXPECT_EQ(d, v);
    }
}

TEST(Writer, NumbersGroupIntoRKAndMulRK) {
    // Each case lists the columns of row 3 that get a number (column + 1) and the ids of the
    // number records the sheet must hold, in order. 0x00BD carries several cells, 0x027E carries
    // one.
    struct TCase {
        std::vector<int> Cols;
        std::vector<std::uint16_t> Ids;
    };
    const TCase cases[] = {
        {{0, 1, 2}, {0x00BD}},
        {{0, 1, 3}, {0x00BD, 0x0203}},
        {{0, 2}, {0x027E, 0x0203}},
        {{5}, {0x027E}},
    };
    for (const TCase& c : cases) {
        TXlsWorkbook book;
        for (int col : c.Cols) book.Sheets[0].SetCellNumber(col, 3, col + 1.0);
        std::vector<std::uint16_t> ids;
        for (const auto& r : SheetRecords(Compose(book)))
            if (r.Id == 0x00BD || r.Id == 0x0203 || r.Id == 0x027E) ids.push_back(r.Id);
        EXPECT_EQ(ids, c.Ids) << c.Cols.size();
    }

    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // Row 0 holds 1, 2, 3, 1/3 and 4. Since 1/3 has no RK form, it breaks the run of RK cells.
    sheet.SetCellNumber(0, 0, 1);
    sheet.SetCellNumber(1, 0, 2, 1);
    sheet.SetCellNumber(2, 0, 3);
    sheet.SetCellNumber(3, 0, 1.0 / 3);
    sheet.SetCellNumber(4, 0, 4);
    sheet.SetCellText(0, 1, "a");
    sheet.SetCellNumber(1, 1, -12345678);
    sheet.SetCellNumber(0, 2, 8);
    const auto recs = SheetRecords(Compose(book));
    std::vector<TRecord> cells;
    for (const auto& r : recs)
        if (r.Id == 0x00BD || r.Id == 0x0203 || r.Id == 0x027E || r.Id == 0x00FD)
            cells.push_back(r);
    // Six records: the row-0 group, the 1/3 double, column 4, the text cell, -12345678, and the 8
    // in row 2.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].Id, 0x00BD);
    // Row 0 and first column 0, then an XF and an RK word for each cell, then last column 2.
    // Column 1 carries XF 22 because its format 1 follows the 21 leading XFs.
    EXPECT_EQ(cells[0].Data, Hex({0,    0,    0,    0,    15, 0, 0x00, 0x00, 0xF0, 0x3F, 22, 0,
                                  0x00, 0x00, 0x00, 0x40, 15, 0, 0x00, 0x00, 0x08, 0x40, 2,  0}));
    EXPECT_EQ(cells[1].Id, 0x0203);
    // The double starts at offset 6, after the row, column and XF words.
    EXPECT_EQ(F64(cells[1].Data, 6), 1.0 / 3);
    EXPECT_EQ(cells[2].Id, 0x027E); // column 4 starts a group of its own
    // The RK word 0x40100000 is the high word of 4.0.
    EXPECT_EQ(cells[2].Data, Hex({0, 0, 4, 0, 15, 0, 0, 0, 0x10, 0x40}));
    EXPECT_EQ(cells[3].Id, 0x00FD);
    // Row 1, column 0, XF 15, then the 32-bit string table index 0, since "a" is the only string.
    EXPECT_EQ(cells[3].Data, Hex({1, 0, 0, 0, 15, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cells[4].Id, 0x027E);
    // -12345678 in the integer form 0xFD0E7ACA, the same word that RKForms expects.
    EXPECT_EQ(cells[4].Data, Hex({1, 0, 1, 0, 15, 0, 0xCA, 0x7A, 0x0E, 0xFD}));
    EXPECT_EQ(cells[5].Id, 0x027E);
    EXPECT_EQ(U16(cells[5].Data, 0), 2);
}

TEST(Writer, OtherCellKinds) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // Format 2 maps to XF 23, which is 21 + 2.
    sheet.SetCellBlank(0, 0, 2);
    sheet.SetCellBoolean(1, 0, true);
    sheet.SetCellError(2, 0, 7);
    // A string formula with 5 token bytes and the cached text "합".
    sheet.SetCellFormula(3, 0, ckStringFormula, TFormulaData{Hex({0x17, 1, 0, 0, 0x41}), "", "합"},
                         0, 0);
    sheet.SetCellFormula(4, 0, ckBooleanFormula, TFormulaData{Hex({0x1D, 1}), "", ""}, 0, 1);
    const auto recs = SheetRecords(Compose(book));
    EXPECT_EQ(OfId(recs, 0x0201).at(0).Data, Hex({0, 0, 0, 0, 23, 0}));
    const auto boolerr = OfId(recs, 0x0205);
    // Row, column, XF, then a value byte and a flag byte; flag 1 marks the error cell.
    EXPECT_EQ(boolerr.at(0).Data, Hex({0, 0, 1, 0, 15, 0, 1, 0}));
    EXPECT_EQ(boolerr.at(1).Data, Hex({0, 0, 2, 0, 15, 0, 0x2A, 1}));
    const auto formulas = OfId(recs, 0x0006);
    ASSERT_EQ(formulas.size(), 2u);
    // Row 0, column 3, XF 15, eight result bytes ending in 0xFFFF, option word 2, four zero bytes,
    // token length 5, and then the 5 token bytes.
    EXPECT_EQ(formulas[0].Data, Hex({0, 0, 3, 0, 15, 0, 0, 0, 0,    0, 0, 0, 0xFF, 0xFF,
                                     2, 0, 0, 0, 0,  0, 5, 0, 0x17, 1, 0, 0, 0x41}));
    // The boolean result field holds type 1 and then the value 1 passed as the last argument.
    EXPECT_EQ(formulas[1].Data.substr(6, 8), Hex({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}));
    // The text result follows its formula.
    for (std::size_t i = 0; i + 1 < recs.size(); ++i) {
        // Picks the string formula in column 3.
        if (recs[i].Id == 0x0006 && U16(recs[i].Data, 2) == 3) {
            EXPECT_EQ(recs[i + 1].Id, 0x0207);
            // One character, option 1, then "합" as UTF-16LE.
            EXPECT_EQ(recs[i + 1].Data, Hex({1, 0, 1, 0x69, 0xD5}));
        }
    }

    TXlsWorkbook bad;
    // Error value 0 is refused when composing; the message names row 4 and then column 1.
    bad.Sheets[0].SetCellError(1, 4, 0);
    EXPECT_EQ(ErrorOf([&] { ComposeBiff8Stream(bad); }), "Invalid error value in cell 4:1");
    TXlsWorkbook dangling;
    dangling.Sheets[0].SetCellText(0, 0, "a");
    // Index 7 lies past the single string in the table, so composing throws instead of writing it.
    dangling.Sheets[0].SetCellSSTIndex(1, 0, 7);
    EXPECT_EQ(ErrorOf([&] { ComposeBiff8Stream(dangling); }), "SST index out of range (7:1)");
}

TEST(Writer, LongFormulaTextContinuesInContinueRecords) {
    struct TCase {
        std::string Text;
        bool Wide;
    };
    std::string korean;
    // 24732 characters, where every fifth (from k = 0) is "B" and the rest are "가". The text needs
    // UTF-16 and spans many CONTINUE records.
    for (int k = 0; k < 24732; ++k) korean += k % 5 ? "가" : "B";
    // 9000 ASCII bytes stay 8-bit and still need CONTINUE records; "short" needs none.
    const TCase cases[] = {{korean, true}, {std::string(9000, 'q'), false}, {"short", false}};
    for (const TCase& c : cases) {
        TXlsWorkbook book;
        book.Sheets[0].SetCellFormula(0, 0, ckStringFormula,
                                      TFormulaData{Hex({0x17, 1, 0, 0, 0x41}), "", c.Text}, 0, 0);
        const auto recs = SheetRecords(Compose(book));
        std::size_t at = 0;
        while (at < recs.size() && recs[at].Id != 0x0207) ++at;
        ASSERT_LT(at, recs.size());
        const std::u16string expected = codepage::Utf8ToUtf16(c.Text);
        // A STRING record starts with its character count and then the option byte, where 1 means
        // UTF-16.
        EXPECT_EQ(U16(recs[at].Data, 0), expected.size());
        EXPECT_EQ(recs[at].Data[2], c.Wide ? 1 : 0);
        // Every piece after its option byte holds whole characters.
        std::string bytes = recs[at].Data.substr(3);
        EXPECT_EQ(bytes.size() % (c.Wide ? 2 : 1), 0u);
        // Each CONTINUE repeats the option byte ahead of its characters.
        for (++at; at < recs.size() && recs[at].Id == 0x003C; ++at) {
            EXPECT_EQ(recs[at].Data[0], c.Wide ? 1 : 0);
            EXPECT_EQ((recs[at].Data.size() - 1) % (c.Wide ? 2 : 1), 0u);
            bytes += recs[at].Data.substr(1);
        }
        std::u16string text;
        for (std::size_t i = 0; i < bytes.size(); i += c.Wide ? 2 : 1)
            text.push_back(c.Wide ? static_cast<char16_t>(U16(bytes, i))
                                  : static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
        EXPECT_EQ(text, expected);
    }
}

// Reassembles the strings of an SST and its CONTINUE records, checking every split rule.
std::vector<std::u16string> ReadBackSST(const std::vector<TRecord>& all) {
    // Collects the SST payload and each CONTINUE that directly follows it; any other record ends
    // the run.
    std::vector<std::string> pieces;
    bool inSst = false;
    for (const auto& r : all) {
        if (r.Id == 0x00FC)
            inSst = true;
        else if (r.Id != 0x003C)
            inSst = false;
        if (inSst) pieces.push_back(r.Data);
    }
    std::vector<std::u16string> strings;
    if (pieces.empty()) return strings;
    // pos 8 skips the two 32-bit counts. The count at offset 4 is the number of unique entries to
    // read.
    std::size_t piece = 0, pos = 8;
    const std::uint32_t count = U32(pieces[0], 4);
    // Moves to the start of the next piece; running out of pieces records a failure.
    auto next = [&] {
        ++piece;
        pos = 0;
        EXPECT_LT(piece, pieces.size());
    };
    for (std::uint32_t i = 0; i < count && piece < pieces.size(); ++i) {
        // An entry may start exactly at a piece boundary. Its header then opens the next piece,
        // with no option byte in front.
        if (pos == pieces[piece].size()) next();
        if (piece >= pieces.size()) break;
        // The character count and option byte must not be split across pieces.
        EXPECT_LE(pos + 3, pieces[piece].size()) << "header split in entry " << i;
        const std::uint16_t chars = U16(pieces[piece], pos);
        std::uint8_t options = static_cast<std::uint8_t>(pieces[piece][pos + 2]);
        pos += 3;
        std::uint16_t runs = 0;
        // Option bit 3 marks rich text. A run count follows the header, and the runs come after
        // the characters at 4 bytes each.
        if (options & 8) {
            runs = U16(pieces[piece], pos);
            pos += 2;
        }
        std::u16string text;
        while (text.size() < chars) {
            if (pos == pieces[piece].size()) {
                next();
                if (piece >= pieces.size()) return strings;
                // A CONTINUE that resumes characters begins with a fresh option byte, so the
                // character width may change from piece to piece.
                options = static_cast<std::uint8_t>(pieces[piece][pos++]);
            }
            const std::size_t unit = (options & 1) ? 2 : 1;
            // A character must not straddle two pieces.
            if (pos + unit > pieces[piece].size()) {
                ADD_FAILURE() << "character cut in entry " << i;
                return strings;
            }
            text.push_back(
                unit == 2 ? static_cast<char16_t>(U16(pieces[piece], pos))
                          : static_cast<char16_t>(static_cast<unsigned char>(pieces[piece][pos])));
            pos += unit;
        }
        // Runs are skipped by byte count and may split at any byte.
        for (std::size_t left = runs * 4u; left > 0;) {
            if (pos == pieces[piece].size()) next();
            if (piece >= pieces.size()) return strings;
            const std::size_t n = std::min(left, pieces[piece].size() - pos);
            pos += n;
            left -= n;
        }
        strings.push_back(text);
    }
    return strings;
}

TEST(Writer, StringTableContinuesWithoutCuttingACharacter) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    std::vector<std::u16string> expected;
    // Long Korean texts of varying length cross many record boundaries at odd offsets.
    for (int i = 0; i < 60; ++i) {
        std::string text;
        // Lengths run from 300 to 2483 characters (300 + 37 × 59). (k + i) % 7 moves the ASCII
        // letters to different positions in each entry.
        for (int k = 0; k < 300 + i * 37; ++k) text += (k + i) % 7 ? "가" : "A";
        sheet.SetCellText(0, i, text);
        expected.push_back(codepage::Utf8ToUtf16(text));
    }
    sheet.SetCellText(1, 0, "가"); // shared with nothing, but written once
    expected.push_back(u"가");
    const auto all = Compose(book);
    const auto sst = OfId(all, 0x00FC);
    ASSERT_EQ(sst.size(), 1u);
    // The total and unique counts are both 61, because the "가" cell adds one more unique entry.
    EXPECT_EQ(U32(sst[0].Data, 0), 61u);
    EXPECT_EQ(U32(sst[0].Data, 4), 61u);
    const auto conts = OfId(all, 0x003C);
    ASSERT_GT(conts.size(), 3u);
    // With every entry wide, each CONTINUE is expected to open with byte 1.
    for (const auto& c : conts) EXPECT_EQ(c.Data[0], 1);
    EXPECT_EQ(ReadBackSST(all), expected);
}

TEST(Writer, StringTableSplitPoints) {
    // One UTF-16 entry: 8 count bytes and a 3-byte header leave an odd 8213 bytes, so the first
    // record ends one byte early and the CONTINUE starts with option byte 1.
    TXlsWorkbook book;
    book.Sheets[0].SetCellText(0, 0, std::string(5000, 'x'));
    auto all = Compose(book);
    auto sst = OfId(all, 0x00FC).at(0);
    // 8 + 3 + 2 × 4106 = 8223, one byte under the limit, because a 2-byte character cannot fit the
    // last odd byte.
    EXPECT_EQ(sst.Data.size(), 8223u);
    auto cont = OfId(all, 0x003C).at(0);
    // The remaining 894 characters go in UTF-16 after one option byte.
    EXPECT_EQ(cont.Data.size(), 1u + 2 * (5000 - 4106));
    EXPECT_EQ(cont.Data[0], 1);

    // 15 bytes left before a header: the next entry starts a CONTINUE record with its header.
    TXlsWorkbook second;
    second.Sheets[0].SetCellText(0, 0, std::string(4099, 'y'));
    second.Sheets[0].SetCellText(0, 1, "zz");
    all = Compose(second);
    // 8 + 3 + 2 × 4099 = 8209, which leaves 15 bytes free.
    EXPECT_EQ(OfId(all, 0x00FC).at(0).Data.size(), 8224u - 15);
    cont = OfId(all, 0x003C).at(0);
    // Count 2 and option 1 open the record with no extra option byte before them, followed by "zz"
    // in UTF-16.
    EXPECT_EQ(cont.Data, Hex({2, 0, 1, 'z', 0, 'z', 0}));

    // 8-bit entries from a file continue with option byte 0; rich-text runs split anywhere.
    TXlsWorkbook third;
    TSST2& table = third.Sheets.SST();
    // Option 0 with 9000 8-bit characters.
    table.AppendEntry(0, 9000, std::string(9000, 'q'));
    std::string runs;
    // 3000 runs of 4 bytes make 12000 bytes, more than one record can hold.
    for (int i = 0; i < 3000; ++i) runs += Hex({i & 0xFF, 0, 5, 0});
    // Option 9 means UTF-16 plus rich text: 2 characters and 3000 runs.
    table.AppendEntry(9, 2, Hex({'a', 0, 'b', 0}), runs, {}, 3000);
    table.AppendEntry(0, 3, "end");
    all = Compose(third);
    const auto conts = OfId(all, 0x003C);
    ASSERT_GE(conts.size(), 2u);
    // The first CONTINUE resumes the 8-bit entry, so its option byte is 0.
    EXPECT_EQ(conts[0].Data[0], 0);
    const auto strings = ReadBackSST(all);
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0], std::u16string(9000, u'q'));
    EXPECT_EQ(strings[1], u"ab");
    EXPECT_EQ(strings[2], u"end");
}

TEST(Writer, CodePageTextsBecomeUTF16) {
    TXlsWorkbook book;
    // Entries added as 8-bit bytes in code page 949 must come out of the string table as UTF-16
    // text.
    book.SetCodepage(949);
    TSST2& table = book.Sheets.SST();
    const std::string bytes = codepage::Utf8ToCp949("노무비");
    book.Sheets[0].SetCellSSTIndex(0, 0, table.Add8Bit(bytes));
    book.Sheets[0].SetCellSSTIndex(0, 1, table.Add8Bit("plain"));
    const auto strings = ReadBackSST(Compose(book));
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0], u"노무비");
    EXPECT_EQ(strings[1], u"plain");
}

TEST(Writer, MergedCellsSplitAfter1027Ranges) {
    TXlsWorkbook book;
    // Range i covers columns 0 to 3 in rows 2i and 2i + 1.
    for (int i = 0; i < 1028; ++i) book.Sheets[0].MergedCells.Add(0, i * 2, 3, i * 2 + 1);
    const auto merged = OfId(SheetRecords(Compose(book)), 0x00E5);
    ASSERT_EQ(merged.size(), 2u);
    // 2 + 8 × 1027 = 8218 fits in 8224, while a 1028th range would make 8226.
    EXPECT_EQ(merged[0].Data.size(), 2u + 8 * 1027);
    EXPECT_EQ(U16(merged[0].Data, 0), 1027);
    // Count 1, rows 2054 (0x0806) and 2055, columns 0 to 3.
    EXPECT_EQ(merged[1].Data, Hex({1, 0, 0x06, 0x08, 0x07, 0x08, 0, 0, 3, 0}));

    TXlsWorkbook bad;
    // Column 256 lies past the last column 255, so composing throws.
    bad.Sheets[0].MergedCells.Add(0, 0, 256, 1);
    EXPECT_NE(ErrorOf([&] { ComposeBiff8Stream(bad); }), "(no error)");
}

TEST(Writer, RowHeightRecord) {
    TXlsWorkbook book;
    book.Sheets[0].SetRowHeight(0, 340);
    const auto rows = OfId(SheetRecords(Compose(book)), 0x0208);
    ASSERT_EQ(rows.size(), 1u);
    // Height 340 is written as 0x0154 at offset 6.
    EXPECT_EQ(rows[0].Data, Hex({0, 0, 255, 0, 255, 0, 0x54, 0x01, 0, 0, 0, 0, 0x40, 0, 15, 0}));
}

TEST(Writer, FullSheetDimensionsAndFrozenRows) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // A cell in the last column and the last row.
    sheet.SetCellNumber(255, 65535, 1);
    sheet.SetCellNumber(3, 2, 1);
    sheet.FixedRows = 1;
    sheet.Zoom = 85;
    const auto recs = SheetRecords(Compose(book));
    // First row 2, then last row + 1, which is 65536 and needs 32 bits. Then first column 3 and
    // last column + 1, which is 256.
    EXPECT_EQ(OfId(recs, 0x0200).at(0).Data, Hex({2, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1, 0, 0}));
    // Freezing one row adds bits 0x0108 to the default window flags.
    EXPECT_EQ(U16(OfId(recs, 0x023E).at(0).Data, 0), 0x06B6 | 0x0108);
    // Zoom 85 is written as 85 over 100.
    EXPECT_EQ(OfId(recs, 0x00A0).at(0).Data, Hex({85, 0, 100, 0}));
    EXPECT_EQ(OfId(recs, 0x0041).at(0).Data, Hex({0, 0, 1, 0, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(OfId(recs, 0x001D).at(0).Data.substr(0, 5), Hex({2, 1, 0, 0, 0}));
    // Composing also writes the frozen pane back into the model's Pane, with the top row just
    // below the fixed row.
    EXPECT_EQ(sheet.Pane.PaneType, ptFrozen);
    EXPECT_EQ(sheet.Pane.TopRow, 1);
}

TEST(Writer, PageSetupProtectionAndPalette) {
    TXlsWorkbook book;
    book.WriteUnicodeStrings = true;
    // Palette index 8 becomes the first colour entry of the palette record.
    book.Palette[8] = 0x00332211;
    TSheet& sheet = book.Sheets[0];
    sheet.Options.Include(soProtected);
    sheet.PrintSettings.Header = "&C공사";
    sheet.PrintSettings.MarginLeft = 0.5;
    sheet.PrintSettings.MarginBottom = 0;
    sheet.PrintSettings.Options = {psoGridlines, psoHorizCenter};
    sheet.PrintSettings.PaperSize = psA3;
    sheet.DefaultRowHeight = 300;
    const auto all = Compose(book);
    EXPECT_EQ(OfId(all, 0x0012).at(0).Data, Hex({1, 0}));     // globals: some sheet is protected
    EXPECT_EQ(U16(OfId(all, 0x0031).at(0).Data, 14), 0x0105); // 5 characters, UTF-16 name
    const auto palette = OfId(all, 0x0092);
    ASSERT_EQ(palette.size(), 1u);
    // 2 + 56 × 4 = 226: a count of 56, then 4 bytes per colour. 0x00332211 is stored low byte
    // first.
    EXPECT_EQ(palette[0].Data.size(), 226u);
    EXPECT_EQ(palette[0].Data.substr(0, 6), Hex({56, 0, 0x11, 0x22, 0x33, 0}));

    const auto recs = SheetRecords(all);
    EXPECT_EQ(OfId(recs, 0x0014).at(0).Data,
              Hex({4, 0, 1, '&', 0, 'C', 0, 0xF5, 0xAC, 0xAC, 0xC0}));
    EXPECT_EQ(OfId(recs, 0x0015).at(0).Data, "");
    EXPECT_EQ(F64(OfId(recs, 0x0026).at(0).Data, 0), 0.5);
    EXPECT_EQ(F64(OfId(recs, 0x0029).at(0).Data, 0), 0.0);
    EXPECT_TRUE(OfId(recs, 0x0027).empty());
    EXPECT_TRUE(OfId(recs, 0x0028).empty());
    EXPECT_EQ(OfId(recs, 0x002B).at(0).Data, Hex({1, 0}));
    EXPECT_EQ(OfId(recs, 0x0083).at(0).Data, Hex({1, 0}));
    EXPECT_EQ(U16(OfId(recs, 0x00A1).at(0).Data, 0), 8);
    EXPECT_EQ(U16(OfId(recs, 0x00A1).at(0).Data, 10), 0); // landscape
    EXPECT_EQ(OfId(recs, 0x0012).at(0).Data, Hex({1, 0}));
    // DefaultRowHeight 300 is written as 0x012C after an option word of 1.
    EXPECT_EQ(OfId(recs, 0x0225).at(0).Data, Hex({1, 0, 0x2C, 0x01}));
}

TEST(Writer, OnlyExcel97IsWritten) {
    TXlsWorkbook book;
    book.SetVersion(xvExcel50);
    // Asking for Excel 5 output makes Write throw instead of writing anything.
    EXPECT_EQ(ErrorOf([&] { book.Write(); }), "Can only write Excel 97 files");
}

// The file holds exactly the composed stream, also when a large one goes to the file while it
// is composed (the sheet positions are then patched in the file); a write that fails half-way
// leaves the old file as it was and no temporary file behind.
TEST(Writer, WritesTheWorkbookStreamOfACompoundFile) {
    // A directory per process keeps parallel runs apart; it is cleared before use.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tw-writer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "book.xls";
    // One row gives a small stream. 40000 rows on each of two sheets exceed 1 MiB.
    for (int rows : {1, 40000}) {
        TXlsWorkbook book;
        book.Filename = path.string();
        book.Sheets.Add().SetName("둘째");
        for (int sheet = 0; sheet < 2; ++sheet)
            for (int r = 0; r < rows; ++r) {
                // Only 700 distinct texts occur, so most text cells share string table entries.
                book.Sheets[sheet].SetCellText(0, r, "공종 " + std::to_string(r % 700));
                book.Sheets[sheet].SetCellNumber(1, r, r + 0.5);
                book.Sheets[sheet].SetCellNumber(2, r, r * 1.1);
            }
        book.Write();
        TXlsStream in;
        // OpenRead returns the version it found in the compound file.
        EXPECT_EQ(in.OpenRead(path.string()), xvExcel97);
        const auto contents = in.Contents();
        const std::string stored(reinterpret_cast<const char*>(contents.data()), contents.size());
        in.Close();
        // Composing the unchanged book again must give the same bytes that the file holds.
        EXPECT_EQ(stored, ComposeBiff8Stream(book)) << rows;
        if (rows > 1) {
            EXPECT_GT(stored.size(), std::size_t{1} << 20);
        }

        const auto before = std::filesystem::file_size(path);
        // Columns 300 and 301 lie past column 255, so this Write must fail.
        book.Sheets[1].MergedCells.Add(300, 0, 301, 1); // refused when the last sheet is written
        EXPECT_NE(ErrorOf([&] { book.Write(); }), "");
        EXPECT_EQ(std::filesystem::file_size(path), before);
        // Only book.xls is left in the directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  1);
    }
    std::filesystem::remove_all(dir);
}

TEST(Writer, WrittenWorkbookReadsBackIntoTheModel) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tw-roundtrip-" + std::to_string(::getpid()) + ".xls");
    TXlsWorkbook book;
    book.Filename = path.string();
    TCellFormat& f = book.Formats.Add();
    const int font = book.Fonts.AddFont();
    book.Fonts[font].Name = "굴림";
    book.Fonts[font].Style = {xfsBold};
    f.SetFontIndex(font);
    f.SetNumberFormat("#,##0");
    f.SetFillPatternForeColor(xcYellow);
    f.SetBorderLeftStyle(cbsThin);
    TSheet& sheet = book.Sheets[0];
    sheet.SetName("원가");
    sheet.SetCellText(0, 0, "직접재료비", 1);
    sheet.SetCellNumber(1, 0, 1234567.5, 1);
    sheet.SetCellNumber(2, 0, -42);
    sheet.SetCellNumber(3, 0, 0.07);
    sheet.SetCellBoolean(0, 1, false);
    // Text in the last column of the last row.
    sheet.SetCellText(255, 65535, "끝");
    sheet.MergedCells.Add(0, 3, 4, 3);
    sheet.SetRowHeight(3, 500);
    TColumnFormat& col = sheet.ColumnFormats.Add();
    col.SetCol1(0);
    col.SetCol2(0);
    col.SetWidth(6000);
    book.Sheets.Add().SetCellText(0, 0, "둘째");
    book.Write();

    TXlsWorkbook back;
    back.Filename = path.string();
    back.Read();
    std::filesystem::remove(path);
    ASSERT_EQ(back.Sheets.Count(), 2);
    const TSheet& s = back.Sheets[0];
    EXPECT_EQ(s.Name(), "원가");
    EXPECT_EQ(s.GetCellText(0, 0), "직접재료비");
    EXPECT_EQ(s.GetCellNumber(1, 0), 1234567.5);
    EXPECT_EQ(s.GetCellNumber(2, 0), -42);
    EXPECT_EQ(s.GetCellNumber(3, 0), 0.07);
    // A boolean false reads back as the text "FALSE".
    EXPECT_EQ(s.GetCellText(0, 1), "FALSE");
    EXPECT_EQ(s.GetCellText(255, 65535), "끝");
    EXPECT_EQ(back.Sheets[1].GetCellText(0, 0), "둘째");
    // After reading, a cell's format index is the file's XF index.
    const TCellFormat& rf = back.Formats[s.FindCell(1, 0)->FormatIndex];
    // 22 is the 21 leading XFs plus model format 1.
    EXPECT_EQ(s.FindCell(1, 0)->FormatIndex, 22);
    EXPECT_EQ(rf.NumberFormat(), "#,##0");
    EXPECT_EQ(rf.FillPatternForeColor(), xcYellow);
    EXPECT_EQ(rf.BorderLeftStyle(), cbsThin);
    EXPECT_EQ(back.Fonts[rf.FontIndex()].Name, "굴림");
    EXPECT_TRUE(back.Fonts[rf.FontIndex()].Style.Has(xfsBold));
    ASSERT_EQ(s.MergedCells.Count(), 1);
    EXPECT_EQ(s.MergedCells[0].Col2, 4);
    ASSERT_EQ(s.ColumnFormats.Count(), 1);
    EXPECT_EQ(s.ColumnFormats[0].Width(), 6000);
    ASSERT_EQ(s.RowEntries().size(), 1u);
    EXPECT_EQ(s.RowEntries()[0].Height, 500);

    // Written again without the 21 default XFs: the file's own formats carry over unchanged.
    const auto again = Compose(back);
    EXPECT_EQ(OfId(again, 0x00E0).size(), 23u);
    // The MULRK starts at column 1, and its first XF is still 22.
    EXPECT_EQ(U16(OfId(SheetRecords(again), 0x00BD).at(0).Data, 4), 22);
}

} // namespace
} // namespace tw::xls
