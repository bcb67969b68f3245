// The in-memory workbook: defaults, cells and their storage, string table, formats, names.
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace tw::xls {
namespace {

// ErrorOf runs the callable and returns the message of any EXlsError it throws, or the marker "(no
// error)" when it returns normally. Other exception types are not caught, so they escape and fail
// the test. Tests compare against the marker with EXPECT_NE when only the refusal matters and the
// wording does not.
template <typename F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const EXlsError& e) {
        return e.what();
    }
    return "(no error)";
}

// A default-constructed workbook starts with one sheet, one cell format, fifty number formats and
// five fonts, and the first font serves as the workbook font. The record size limit follows the
// version: 8224 bytes for Excel 97 and 2080 after switching to Excel 5.0.
TEST(Workbook, NewWorkbookDefaults) {
    TXlsWorkbook book;
    EXPECT_EQ(book.Version(), xvExcel97);
    EXPECT_EQ(book.MaxRecordSize(), 8224u);
    ASSERT_EQ(book.Sheets.Count(), 1);
    EXPECT_EQ(book.Sheets[0].Name(), "Sheet 1");
    ASSERT_EQ(book.Formats.Count(), 1);
    EXPECT_EQ(book.Formats[0].Name(), "Format 0");
    EXPECT_EQ(book.Formats[0].FontIndex(), 0);
    EXPECT_EQ(book.Formats.NumberFormatCount(), 50);
    EXPECT_EQ(book.Fonts.Count(), 5);
    EXPECT_EQ(book.Font().Name, "Arial");
    EXPECT_EQ(book.Font().Size, 10);
    EXPECT_TRUE(book.FormatsModelBuilt());
    EXPECT_EQ(book.Codepage(), 1200);
    // Codepage 0 is not stored as given: it reads back as 1252, while a new workbook reports 1200.
    book.SetCodepage(0);
    EXPECT_EQ(book.Codepage(), 1252);
    book.SetVersion(xvExcel50);
    EXPECT_EQ(book.MaxRecordSize(), 2080u);
    EXPECT_EQ(book.Workbook.Options, (TSet<TWorkbookOption>{woHScroll, woVScroll, woTabs}));
    EXPECT_EQ(book.ComponentVersion(), "1.0.0");
}

// Clear empties the contents but keeps Filename, and the sheet-name counter is not reset. The
// first sheet was "Sheet 1" and Add made "Sheet 2", so Clear's fresh sheet is "Sheet 3" and the
// next Clear gives "Sheet 4". Fonts, formats and palette go back to their defaults.
TEST(Workbook, ClearNamesTheNewSheetFromTheCreationCounter) {
    TXlsWorkbook book;
    book.Filename = "keep.xls";
    book.Sheets.Add();
    // A text cell adds an entry to the shared string table, so Clear has to empty that table too.
    book.Sheets[0].SetCellText(0, 0, "x");
    book.Formats.Add();
    book.Fonts.AddFont();
    book.Palette[10] = 0x123456;
    book.Clear();
    ASSERT_EQ(book.Sheets.Count(), 1);
    EXPECT_EQ(book.Sheets[0].Name(), "Sheet 3");
    EXPECT_EQ(book.Sheets[0].FindCell(0, 0), nullptr);
    EXPECT_EQ(book.Sheets.SST().Count(), 0u);
    EXPECT_EQ(book.Formats.Count(), 1);
    EXPECT_EQ(book.Fonts.Count(), 5);
    EXPECT_EQ(book.Palette, DefaultPalette());
    EXPECT_EQ(book.Filename, "keep.xls");
    book.Clear();
    EXPECT_EQ(book.Sheets[0].Name(), "Sheet 4");
}

TEST(Workbook, NoFontsAndBadWriteVersionAreRefused) {
    TXlsWorkbook book;
    // With the font list emptied, both reading and setting the workbook font throw "No Fonts".
    book.Fonts.Clear();
    EXPECT_EQ(ErrorOf([&] { book.Font(); }), "No Fonts");
    EXPECT_EQ(ErrorOf([&] { book.SetFont(TXFont{}); }), "No Fonts");
    // Excel 2.1 and 3.0 can be selected with SetVersion, but Write throws for both.
    for (TExcelVersion v : {xvExcel21, xvExcel30}) {
        book.SetVersion(v);
        EXPECT_EQ(ErrorOf([&] { book.Write(); }), "Can not write Excel 2.1/3.0 files");
    }
}

// When a cell is replaced in place, its kind changes, and so does its format unless the new call
// passes 0 or -1. Both values keep the earlier index 5, while 3 overrides it. The sheet still
// holds a single cell afterwards.
TEST(Cells, ReplacingACellKeepsOrOverridesItsFormat) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    sheet.SetCellText(1, 2, "text", 5);
    sheet.SetCellNumber(1, 2, 7.5, 0);
    ASSERT_NE(sheet.FindCell(1, 2), nullptr);
    EXPECT_EQ(sheet.FindCell(1, 2)->Kind, ckFloat);
    EXPECT_EQ(sheet.FindCell(1, 2)->FormatIndex, 5);
    sheet.SetCellNumber(1, 2, 8, -1);
    EXPECT_EQ(sheet.FindCell(1, 2)->FormatIndex, 5);
    sheet.SetCellNumber(1, 2, 9, 3);
    EXPECT_EQ(sheet.FindCell(1, 2)->FormatIndex, 3);
    EXPECT_EQ(sheet.GetCellNumber(1, 2), 9);
    EXPECT_EQ(sheet.Cells().Count(), 1u);
}

// Cells hold their format index in 16 bits, as the file's cell records do.
TEST(Cells, FormatIndexesOutsideSixteenBitsMeanTheDefault) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // Each pair is the index passed in and the index held, read as a signed 32-bit value. Anything
    // from 0 through 65534 is kept. Negatives, 65535 and larger values such as 70000 all collapse
    // to -1, the default marker.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-5, -1}, {-1, -1}, {0, 0}, {4050, 4050}, {65534, 65534}, {65535, -1}, {70000, -1}};
    int row = 0;
    for (const auto& [given, held] : cases) {
        // Each case uses a row of its own, so a new cell is created every time and the
        // keep-the-old-format rule for replaced cells never applies.
        sheet.SetCellBlank(0, row, given);
        EXPECT_EQ(static_cast<std::int32_t>(sheet.FindCell(0, row)->FormatIndex), held) << given;
        ++row;
    }
}

// Only numeric-valued cells yield numbers. Text, blank, string-formula and missing cells all read
// as 0. Booleans read as TRUE or FALSE, error code 2 reads as "#DIV/0!", and numbers use the
// general format. A read outside the sheet, such as row 70000, returns empty text instead of
// throwing as the setters do.
TEST(Cells, ValuesAsNumbersAndTexts) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // The UTF-8 text passes through the string table, which holds it as UTF-16, and reads back
    // unchanged either way.
    sheet.SetCellText(0, 0, "공사명");
    sheet.SetCellBlank(1, 0, 2);
    sheet.SetCellBoolean(2, 0, true);
    sheet.SetCellBoolean(3, 0, false);
    sheet.SetCellError(4, 0, 2);
    sheet.SetCellNumber(5, 0, -1234.5);
    // The cached value 12.5 is what both getters return while ShowFormulas is off. For the string
    // formula, the shown text comes from the third field of TFormulaData.
    sheet.SetCellFormula(6, 0, ckNumberFormula, TFormulaData{"\x1E\x0C\x00", "", ""}, 12.5, 0);
    sheet.SetCellFormula(7, 0, ckStringFormula, TFormulaData{"", "", "결과"}, 0, 0);

    EXPECT_EQ(sheet.GetCellText(0, 0), "공사명");
    EXPECT_EQ(sheet.GetCellWideText(0, 0), u"공사명");
    EXPECT_EQ(sheet.GetCellNumber(0, 0), 0);
    EXPECT_EQ(sheet.GetCellText(1, 0), "");
    EXPECT_EQ(sheet.GetCellNumber(1, 0), 0);
    EXPECT_EQ(sheet.GetCellText(2, 0), "TRUE");
    EXPECT_EQ(sheet.GetCellText(3, 0), "FALSE");
    EXPECT_EQ(sheet.GetCellText(4, 0), "#DIV/0!");
    EXPECT_EQ(sheet.GetCellText(5, 0), "-1234.5");
    EXPECT_EQ(sheet.GetCellNumber(6, 0), 12.5);
    EXPECT_EQ(sheet.GetCellText(6, 0), "12.5");
    EXPECT_EQ(sheet.GetCellText(7, 0), "결과");
    EXPECT_EQ(sheet.GetCellNumber(7, 0), 0);
    EXPECT_EQ(sheet.GetCellText(9, 9), "");
    EXPECT_EQ(sheet.GetCellNumber(9, 9), 0);
    EXPECT_EQ(sheet.GetCellText(300, 70000), "");

    // StrTRUE is consulted at each read, so changing it alters how existing boolean cells display.
    book.StrTRUE = "참";
    EXPECT_EQ(sheet.GetCellText(2, 0), "참");
}

TEST(Cells, FormulasAsText) {
    // FormulaText renders the token bytes as "=" followed by the expression. Input it cannot
    // render gives an empty string instead of partial text: truncated tokens, an operator lacking
    // operands, or a name reference.
    const std::pair<std::string, std::string> cases[] = {
        // ROUND(A1*2,0): ref A1, int 2, mul, int 0, ROUND
        {std::string("\x24\0\0\0\xC0\x1E\x02\0\x05\x1E\0\0\x41\x1B\0", 15), "=ROUND(A1*2,0)"},
        // SUM($B$2:C10) through the attribute form, then "x" & TRUE
        {std::string("\x25\x01\0\x09\0\x01\0\x02\xC0\x19\x10\0\0", 13), "=SUM($B$2:C10)"},
        {std::string("\x17\x03\x00"
                     "a\"b\x1D\x01\x08",
                     9),
         "=\"a\"\"b\"&TRUE"},
        // IF(B1>0.5,-B1,#N/A) with a variable argument count
        {std::string("\x24\0\0\x01\xC0\x1F\0\0\0\0\0\0\xE0\x3F\x0D\x24\0\0\x01\xC0"
                     "\x13\x1C\x2A\x42\x03\x01\0",
                     27),
         "=IF(B1>0.5,-B1,#N/A)"},
        {std::string("\x1E\x01", 2), ""},     // truncated
        {std::string("\x03", 1), ""},         // operator without operands
        {std::string("\x23\1\0\0\0", 5), ""}, // names are not shown
    };
    // Streaming the expected text names the failing case in the test output.
    for (const auto& [tokens, text] : cases) EXPECT_EQ(FormulaText(tokens), text) << text;

    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    sheet.SetCellFormula(0, 0, ckNumberFormula, TFormulaData{cases[0].first, "", ""}, 4, 0);
    // cases[6] is the name-reference input that renders as empty text.
    sheet.SetCellFormula(1, 0, ckNumberFormula, TFormulaData{cases[6].first, "", ""}, 7, 0);
    EXPECT_EQ(sheet.GetCellText(0, 0), "4");
    // With ShowFormulas on, a cell shows its rendered formula. When the tokens render empty, the
    // cell falls back to its cached value, 7.
    book.ShowFormulas = true;
    EXPECT_EQ(sheet.GetCellText(0, 0), "=ROUND(A1*2,0)");
    EXPECT_EQ(sheet.GetCellText(1, 0), "7");
}

TEST(Cells, FormulaTextSurvivesArbitraryTokens) {
    // The fixed seed keeps the run reproducible. Each seed prefix gets up to 39 random bytes below
    // 0x70 appended. The only demand is that FormulaText returns, without throwing, either empty
    // text or text starting with "=".
    std::mt19937 random(12345);
    const std::string seeds[] = {std::string("\x17\xFF\x01", 3), std::string("\x19\x04\xFF\xFF", 4),
                                 std::string("\x42\xFF\x04\x00", 4), std::string("\x25", 1)};
    for (int i = 0; i < 20000; ++i) {
        // i % 4 cycles through the four seed prefixes, giving each of them 5000 runs.
        std::string tokens = seeds[static_cast<std::size_t>(i) % 4];
        const int length = static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k) tokens.push_back(static_cast<char>(random() % 0x70));
        const std::string text = FormulaText(tokens);
        EXPECT_TRUE(text.empty() || text[0] == '=');
    }
}

TEST(Cells, GeneralNumberText) {
    // FormatGeneralNumber keeps at most fifteen significant digits, so 0.1 + 0.2 shows "0.3" and
    // 1/3 shows fifteen threes. Plain notation holds up to 123456789012345 and down to 0.00001.
    // From 1e15 upward, and for 0.0000015, it switches to an exponent with no plus sign and no
    // leading zeros.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {-0.000002, "-2E-6"},
        {12345678.9, "12345678.9"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatGeneralNumber(value), text) << value;
}

// The sheet spans columns 0..255 and rows 0..65535, and kMaxCol with kMaxRow address its last
// cell. Setters outside that range throw an EXlsError naming the cell and the limits, and
// SetRowHeight is checked the same way.
TEST(Cells, LimitsOfTheSheet) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    sheet.SetCellNumber(kMaxCol, kMaxRow, 1);
    EXPECT_EQ(sheet.GetCellNumber(255, 65535), 1);
    EXPECT_EQ(ErrorOf([&] { sheet.SetCellNumber(256, 0, 1); }),
              "Cell column 256, row 0 is outside the sheet (columns 0..255, rows 0..65535)");
    EXPECT_NE(ErrorOf([&] { sheet.SetCellText(0, 65536, "x"); }), "(no error)");
    EXPECT_NE(ErrorOf([&] { sheet.SetCellBlank(-1, 0, 0); }), "(no error)");
    EXPECT_NE(ErrorOf([&] { sheet.SetRowHeight(65536, 300); }), "(no error)");
    // The refused cell did not land anywhere else.
    EXPECT_EQ(sheet.Cells().Count(), 1u);
    // The refused SetCellText leaves no entry behind in the string table.
    EXPECT_EQ(book.Sheets.SST().Count(), 0u);
}

// A row starts with one group of sixteen columns and grows others: cells stored before stay.
TEST(Cells, RowsGrowFromOneColumnGroupToMany) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // By the sixteen-column grouping, 0 and 5 share the first group, 20 and 21 the second, and 255
    // lies in the last. They are added out of order, and 20 is written twice to replace an
    // existing cell.
    const int cols[] = {20, 21, 5, 255, 0, 20};
    // The neighbour row is row + 1, except for the last row 65535, where it is 65534 because 65536
    // lies outside the sheet.
    for (int row : {0, 7, 65535}) {
        // The value row * 1000 + col identifies each cell; for example column 21 of row 7 holds
        // 7021. With five distinct columns in three rows plus three neighbours, 18 cells are
        // expected.
        for (int col : cols) sheet.SetCellNumber(col, row, row * 1000.0 + col);
        sheet.SetCellNumber(1, row + (row < 65535 ? 1 : -1), 1); // a neighbour row on its own
    }
    std::vector<std::pair<int, int>> seen;
    // ForEach visits rows in ascending order and, within a row, columns in ascending order,
    // whatever order the cells were set in.
    sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
        seen.emplace_back(col, row);
        EXPECT_EQ(cell.Number(),
                  (row == 1 || row == 8 || row == 65534) && col == 1 ? 1 : row * 1000.0 + col);
    });
    const std::vector<std::pair<int, int>> expected = {
        {0, 0},     {5, 0},     {20, 0},    {21, 0},     {255, 0},    {1, 1},
        {0, 7},     {5, 7},     {20, 7},    {21, 7},     {255, 7},    {1, 8},
        {1, 65534}, {0, 65535}, {5, 65535}, {20, 65535}, {21, 65535}, {255, 65535}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sheet.Cells().Count(), expected.size());
    for (const auto& [col, row] : expected) ASSERT_NE(sheet.FindCell(col, row), nullptr);
    EXPECT_EQ(sheet.FindCell(6, 0), nullptr);
    EXPECT_EQ(sheet.FindCell(17, 1), nullptr);
    EXPECT_EQ(sheet.GetCellNumber(21, 7), 7021);
}

TEST(Cells, WalkVisitsCellsInRowThenColumnOrder) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // The insertion order is scrambled across rows and columns, but the walk must still come out
    // sorted by row and then by column.
    const std::pair<int, int> cells[] = {{200, 300}, {3, 0}, {17, 0}, {0, 65535}, {0, 256}, {1, 0}};
    for (const auto& [col, row] : cells) sheet.SetCellNumber(col, row, col * 1000.0 + row);
    std::vector<std::pair<int, int>> seen;
    sheet.Cells().ForEach([&](const TCell&, int col, int row) { seen.emplace_back(col, row); });
    const std::vector<std::pair<int, int>> expected = {{1, 0},   {3, 0},     {17, 0},
                                                       {0, 256}, {200, 300}, {0, 65535}};
    EXPECT_EQ(seen, expected);
    // CalcUsedRange takes the extremes over all cells: columns 0 to 200 and rows 0 to the last row
    // 65535.
    sheet.CalcUsedRange();
    EXPECT_EQ(sheet.UsedRange().FirstCol, 0);
    EXPECT_EQ(sheet.UsedRange().LastCol, 200);
    EXPECT_EQ(sheet.UsedRange().FirstRow, 0);
    EXPECT_EQ(sheet.UsedRange().LastRow, 65535);
    // Emptied and filled again: the range starts over from the new cells.
    sheet.ClearContent();
    sheet.SetCellNumber(5, 7, 1);
    sheet.SetCellNumber(9, 7, 2);
    sheet.CalcUsedRange();
    EXPECT_EQ(sheet.UsedRange().FirstCol, 5);
    EXPECT_EQ(sheet.UsedRange().LastCol, 9);
    EXPECT_EQ(sheet.UsedRange().FirstRow, 7);
    EXPECT_EQ(sheet.UsedRange().LastRow, 7);

    TXlsWorkbook empty;
    // For an empty sheet, only the sum of the four bounds is checked, and it must be 0.
    empty.Sheets[0].CalcUsedRange();
    const TUsedRange r = empty.Sheets[0].UsedRange();
    EXPECT_EQ(r.FirstCol + r.LastCol + r.FirstRow + r.LastRow, 0);
}

TEST(StringTable, EqualTextsShareOneEntry) {
    // The string table belongs to the sheet collection. Count counts distinct entries, while
    // TotalCount counts every text added, here 2 and 3. Equal texts give their cells the same
    // index.
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    sheet.SetCellText(0, 0, "철근콘크리트");
    sheet.SetCellText(0, 1, "철근콘크리트");
    sheet.SetCellText(0, 2, "ABC");
    const TSST2& sst = book.Sheets.SST();
    EXPECT_EQ(sst.Count(), 2u);
    EXPECT_EQ(sst.TotalCount(), 3u);
    EXPECT_EQ(sheet.FindCell(0, 0)->Index(), sheet.FindCell(0, 1)->Index());
    const TSSTEntryView abc = sst.Entry(1);
    EXPECT_EQ(abc.Options, 1); // program texts are held as UTF-16
    EXPECT_EQ(abc.CharCount, 3u);
    // Chars holds the raw two-byte little-endian units, six bytes here, while CharCount counts
    // characters: 3.
    EXPECT_EQ(abc.Chars, std::string("A\0B\0C\0", 6));
    // Rotate left by 5 and exclusive-or each byte: 0x0041, 0x0820, then 0x0401 ^ 'B'.
    EXPECT_EQ(TSST2::Hash(std::string("A\0B", 3)), 0x0443);
}

TEST(StringTable, TextsAreHeldAsUTF16) {
    // Malformed UTF-8 turns into U+FFFD replacements, one for each byte of a truncated, overlong
    // or surrogate-encoding sequence: two, two and three here. A four-byte sequence becomes a
    // surrogate pair.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b"},                                   // invalid byte
        {"\xE2\x82", u"\uFFFD\uFFFD"},           // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF0\x9F\x98\x80", u"\U0001F600"},     // surrogate pair
        {"€ 단가", u"€ 단가"},
    };
    for (const auto& [utf8, wide] : cases) {
        TSST2 sst;
        // Each case uses a fresh table, so the text under test is its only entry.
        EXPECT_EQ(sst.WideText(sst.AddText(utf8)), wide) << utf8;
    }
}

TEST(StringTable, ManyDistinctTextsStayFindable) {
    // 5000 distinct texts get indexes 0..4999 in order. Adding them again returns the same indexes
    // and adds no entries, so Count stays at 5000 while TotalCount reaches 10000.
    TSST2 sst;
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(sst.AddText("항목 " + std::to_string(i)), i);
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(sst.AddText("항목 " + std::to_string(i)), i);
    EXPECT_EQ(sst.Count(), 5000u);
    EXPECT_EQ(sst.TotalCount(), 10000u);
}

TEST(StringTable, EntriesFromAFile) {
    TSST2 sst;
    // AppendEntry is the path for entries read from a file. It never merges duplicates, returns
    // the entry's position, and does not raise TotalCount.
    EXPECT_EQ(sst.AppendEntry(0, 2, "ab"), 0u);
    EXPECT_EQ(sst.AppendEntry(0, 2, "ab"), 1u); // a file's duplicates keep their indexes
    EXPECT_EQ(sst.AppendEntry(9, 1, std::string("x\0", 2), std::string(4, '\1'), {}, 1), 2u);
    EXPECT_EQ(sst.TotalCount(), 0u);
    // Add8Bit finds the first of the two equal "ab" entries.
    EXPECT_EQ(sst.Add8Bit("ab"), 0u);
    EXPECT_EQ(sst.AddText("x"), 3u); // a rich-text entry is not a plain one
    EXPECT_EQ(sst.Entry(2).Runs.size(), 4u);
    EXPECT_EQ(ErrorOf([&] { sst.AppendEntry(2, 1, "a"); }), "STT: Unhandled string type.");
    // The message shows the requested index and the entry count.
    EXPECT_EQ(ErrorOf([&] { sst.Entry(4); }), "SST index out of range (4:4)");
    EXPECT_EQ(sst.AppendEntry(1, 1, std::string("y\0", 2)), 4u);
    EXPECT_EQ(sst.AddText("y"), 4u); // a plain UTF-16 entry of the file is shared
    EXPECT_EQ(sst.AddText("x"), 3u);
    // Clear empties the entries and the lookup, so indexes and counts start again from zero.
    sst.Clear();
    EXPECT_EQ(sst.AddText("x"), 0u);
    EXPECT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.TotalCount(), 1u);
    // Many entries read at once are found again once texts are added.
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "t" + std::to_string(i);
        std::string wide;
        // Appending the character and then a zero byte yields little-endian UTF-16 for these ASCII
        // characters.
        for (char c : text) wide += {c, '\0'};
        sst.AppendEntry(i % 2, static_cast<std::uint32_t>(text.size()), i % 2 ? wide : text);
    }
    EXPECT_EQ(sst.AddText("t2501"), 2502u);
    EXPECT_EQ(sst.Add8Bit("t2500"), 2501u);
    EXPECT_EQ(sst.AddText("new"), 3001u);
    EXPECT_EQ(sst.Count(), 3002u);
}

// Each entry gives back exactly what was appended, whatever its neighbours hold: empty texts,
// rich-text runs, phonetic data, a character count of its own.
TEST(StringTable, EntriesKeepTheirPartsApart) {
    // The fields follow AppendEntry's parameter order.
    struct Entry {
        std::uint8_t options;
        std::uint32_t charCount;
        std::string chars, runs, phonetic;
        std::uint16_t runCount;
        std::uint32_t phoneticSize;
    } entries[] = {
        {0, 0, "", "", "", 0, 0},
        {0, 3, "abc", "", "", 0, 0},
        {9, 2, std::string("a\0b\0", 4), std::string("\1\0\2\0\3\0\4\0", 8), "", 2, 0},
        {0, 0, "", "", "", 0, 0},
        {5, 1, std::string("x\0", 2), "", "phon", 0, 4},
        {13, 1, std::string("y\0", 2), "RRRR", "pp", 1, 2},
        {1, 7, std::string("z\0", 2), "", "", 0, 0}, // a count that is not its bytes'
        {0, 2, "de", "", "", 0, 0},
    };
    TSST2 sst;
    // The entries are appended back to back. Zero-length parts sit next to full ones, so any
    // shared offset bookkeeping would show up as bytes moving between parts.
    for (const Entry& e : entries)
        sst.AppendEntry(e.options, e.charCount, e.chars, e.runs, e.phonetic, e.runCount,
                        e.phoneticSize);
    ASSERT_EQ(sst.Count(), std::size(entries));
    for (std::uint32_t i = 0; i < sst.Count(); ++i) {
        const Entry& e = entries[i];
        const TSSTEntryView v = sst.Entry(i);
        EXPECT_EQ(v.Options, e.options) << i;
        EXPECT_EQ(v.CharCount, e.charCount) << i;
        EXPECT_EQ(v.Chars, e.chars) << i;
        EXPECT_EQ(v.Runs, e.runs) << i;
        EXPECT_EQ(v.Phonetic, e.phonetic) << i;
        EXPECT_EQ(v.RunCount, e.runCount) << i;
        EXPECT_EQ(v.PhoneticSize, e.phoneticSize) << i;
    }
    // Texts added later find the plain entries, not the rich ones.
    EXPECT_EQ(sst.Add8Bit("abc"), 1u);
    EXPECT_EQ(sst.Add8Bit(""), 0u);
    EXPECT_EQ(sst.AddText("z"), 6u);
    EXPECT_EQ(sst.AddText("y"), 8u);
    EXPECT_EQ(sst.Entry(8).Chars, std::string("y\0", 2));
    EXPECT_EQ(sst.Entry(7).Chars, "de");
}

TEST(StringTable, EightBitTextFollowsTheCodePage) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    const std::string cp949 = codepage::Utf8ToCp949("단가");
    // Add8Bit stores the bytes as given, and the codepage is applied only when the cell is read.
    // That is why setting 949 after the add still decodes the text.
    sheet.SetCellSSTIndex(0, 0, book.Sheets.SST().Add8Bit(cp949));
    book.SetCodepage(949);
    EXPECT_EQ(sheet.GetCellText(0, 0), "단가");
    EXPECT_EQ(sheet.GetCellWideText(0, 0), u"단가");
    book.SetCodepage(1200);
    // With codepage 1200 set, the 8-bit byte 0xE9 reads back as é.
    sheet.SetCellSSTIndex(1, 0, book.Sheets.SST().Add8Bit("caf\xE9"));
    EXPECT_EQ(sheet.GetCellText(1, 0), "café");
}

// Sheet names are compared without regard to case. "budget" collides with "Budget", and the error
// message shows the name upper-cased. Giving a sheet its own name again is allowed, and the rule
// also holds for non-Latin names.
TEST(Sheets, NamesAreUniqueIgnoringCase) {
    TXlsWorkbook book;
    TSheet& second = book.Sheets.Add();
    EXPECT_EQ(second.Name(), "Sheet 2");
    book.Sheets[0].SetName("Budget");
    EXPECT_EQ(ErrorOf([&] { second.SetName("budget"); }), "Sheet name \"BUDGET\" allready exists");
    book.Sheets[0].SetName("Budget"); // its own name again
    second.SetName("내역서");
    EXPECT_EQ(ErrorOf([&] { book.Sheets[0].SetName("내역서"); }),
              "Sheet name \"내역서\" allready exists");
    EXPECT_EQ(second.Name(), "내역서");
}

TEST(Sheets, RowHeightsMakeOneEntryPerRow) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // Each row keeps a single entry. SetRowHeight on a row that already has one updates it. An
    // entry it creates starts at FirstCol 255, LastColPlus1 255 and XF 15. On row 9 it kept
    // columns 0 and 3 but replaced options 0x0100 with 0x40 and XF 17 with 15.
    sheet.SetRowHeight(4, 300);
    sheet.AddRowEntry(TRowEntry{9, 0, 3, 255, 0x0100, 17});
    sheet.SetRowHeight(9, 400);
    sheet.SetRowHeight(4, 340);
    ASSERT_EQ(sheet.RowEntries().size(), 2u);
    const TRowEntry& a = sheet.RowEntries()[0];
    EXPECT_EQ(std::vector<int>({a.Row, a.FirstCol, a.LastColPlus1, a.Height, a.Options, a.XF}),
              std::vector<int>({4, 255, 255, 340, 0x40, 15}));
    const TRowEntry& b = sheet.RowEntries()[1];
    EXPECT_EQ(std::vector<int>({b.Row, b.FirstCol, b.LastColPlus1, b.Height, b.Options, b.XF}),
              std::vector<int>({9, 0, 3, 400, 0x40, 15}));
}

TEST(Formats, NumberFormatsAreFoundOrAppended) {
    // Formats.Add names each new format by its position. A format without a number format reports
    // index -1 and empty text. A string matching a built-in format takes that index, so "#,##0"
    // gets 3. Other strings are appended from 50, after the fifty defaults, and formats with equal
    // strings share one index. An empty string resets the index to -1.
    TXlsWorkbook book;
    TCellFormat& a = book.Formats.Add();
    TCellFormat& b = book.Formats.Add();
    EXPECT_EQ(a.Name(), "Format 1");
    EXPECT_EQ(a.NumberFormatIndex(), -1);
    EXPECT_EQ(a.NumberFormat(), "");
    a.SetNumberFormat("#,##0");
    EXPECT_EQ(a.NumberFormatIndex(), 3);
    a.SetNumberFormat("#,##0.000");
    b.SetNumberFormat("#,##0.000");
    EXPECT_EQ(a.NumberFormatIndex(), 50);
    EXPECT_EQ(b.NumberFormatIndex(), 50);
    b.SetNumberFormat("#,##0.0_0");
    EXPECT_EQ(b.NumberFormatIndex(), 51);
    EXPECT_EQ(b.NumberFormat(), "#,##0.0_0");
    b.SetNumberFormat("");
    EXPECT_EQ(b.NumberFormatIndex(), -1);
    // 255 characters are accepted and 256 are refused.
    EXPECT_EQ(ErrorOf([&] { b.SetNumberFormat(std::string(256, '0')); }),
              "Format string more than 255 characthers");
    b.SetNumberFormat(std::string(255, '0'));
    EXPECT_EQ(b.NumberFormatIndex(), 52);
    EXPECT_EQ(TCellFormats::BuiltInNumberFormat(13), "# ?"
                                                     "?/??");
    EXPECT_EQ(TCellFormats::BuiltInNumberFormat(49), "@");
    EXPECT_EQ(TCellFormats::BuiltInNumberFormat(30), "");
}

TEST(Formats, SettersChangeTheirBitsAndUsedAttributeFlags) {
    TXlsWorkbook book;
    TCellFormat& f = book.Formats.Add();
    // x is a reference to the image, so it reflects every later setter. Each setter packs its
    // value into the image's words and raises or clears a used-attribute flag held in the high
    // bits of Indent.
    const TXFImage& x = f.Image();
    EXPECT_EQ(x.Indent, 0);

    // Setting only the fore colour also turns on pattern 1 with a white back colour. FillColor
    // packs the fore colour in its low seven bits and the back colour from bit 7.
    f.SetFillPatternForeColor(xcGrey25);
    EXPECT_EQ(f.FillPatternPattern(), 1);
    EXPECT_EQ(f.FillPatternBackColor(), xcWhite);
    EXPECT_EQ(f.FillPatternForeColor(), xcGrey25);
    EXPECT_EQ(x.FillColor, 22 | (9 << 7));
    EXPECT_EQ(x.Indent & 0x4000, 0x4000);
    f.SetFillPatternPattern(0);
    EXPECT_EQ(x.Indent & 0x4000, 0);

    // Setting the same options twice changes nothing. foAutoFit is not kept: only foWrapText reads
    // back.
    f.SetFormatOptions({foShrinkToFit});
    f.SetFormatOptions({foShrinkToFit});
    EXPECT_EQ(f.FormatOptions(), TSet<TFormatOption>{foShrinkToFit});
    EXPECT_EQ(x.Alignment & 0x0008, 0);
    f.SetFormatOptions({foWrapText, foAutoFit});
    EXPECT_EQ(f.FormatOptions(), TSet<TFormatOption>{foWrapText});
    f.SetFormatOptions({});
    EXPECT_TRUE(f.FormatOptions().Empty());
    EXPECT_EQ(x.Indent & 0x0010, 0);

    // Setting alignments raises flag 0x1000, and returning them to general and top clears it
    // again, so default alignments count as unused.
    f.SetHorizAlignment(chaCenter);
    f.SetVertAlignment(cvaCenter);
    EXPECT_EQ(x.Alignment, 0x0012);
    EXPECT_EQ(x.Indent & 0x1000, 0x1000);
    f.SetHorizAlignment(chaGeneral);
    f.SetVertAlignment(cvaTop);
    EXPECT_EQ(x.Indent & 0x1000, 0);

    // The border flag 0x2000 stays up while any border, the diagonal included, has a style. It
    // clears only once all of them are cbsNone.
    f.SetBorderBottomStyle(cbsThin);
    f.SetBorderTopStyle(cbsDouble);
    EXPECT_EQ(x.BorderStyle, 0x1600);
    EXPECT_EQ(x.Indent & 0x2000, 0x2000);
    f.SetBorderBottomStyle(cbsNone);
    f.SetBorderTopStyle(cbsNone);
    f.SetBorderDiagStyle(cbsDashed);
    EXPECT_EQ(x.Indent & 0x2000, 0x2000);
    f.SetBorderDiagStyle(cbsNone);
    EXPECT_EQ(x.Indent & 0x2000, 0);

    f.SetBorderLeftColor(xcRed);
    f.SetBorderRightColor(xcBlue);
    f.SetBorderDiagLines(dlBoth);
    EXPECT_EQ(x.BorderColor, 10 | (12 << 7) | 0xC000);
    f.SetBorderTopColor(xcGreen);
    // A colour of 200 is masked to its low seven bits: 200 & 0x7F = 72.
    f.SetBorderBottomColor(static_cast<TExcelColor>(200)); // keeps the low 7 bits
    f.SetBorderDiagColor(xcBlack);
    EXPECT_EQ(x.BorderPattern & 0x1FFFFF, 17u | (72u << 7) | (8u << 14));
    EXPECT_EQ(f.BorderBottomColor(), 72);

    f.SetProtection({cpHidden});
    EXPECT_EQ(x.Protection, 0x0002);
    // Only the low four bits of the indent are kept: 18 & 15 = 2.
    f.SetIndent(18);
    EXPECT_EQ(f.Indent(), 2);
}

TEST(Formats, RotationIsStoredAsTheFileKeepsIt) {
    // Rotations 0..90 are stored as given. Negatives are stored as 90 - value, so -1 becomes 91
    // and -90 becomes 180, and anything below -90 clamps to 180. Values 91..254 clamp to 90, while
    // 255 and above become 255. Reading back undoes the negative mapping only.
    const std::pair<int, int> cases[] = {{0, 0},     {45, 45}, {90, 90},  {-1, 91},   {-90, 180},
                                         {-91, 180}, {91, 90}, {254, 90}, {255, 255}, {300, 255}};
    for (const auto& [set, stored] : cases) {
        TXlsWorkbook book;
        TCellFormat& f = book.Formats[0];
        f.SetRotation(set);
        EXPECT_EQ(f.Image().Alignment >> 8, stored) << set;
        const int back = stored >= 91 && stored <= 180 ? 90 - stored : stored;
        EXPECT_EQ(f.Rotation(), back) << set;
    }
}

TEST(Formats, ColumnFormatValuesAreChecked) {
    TXlsWorkbook book;
    // A new column format has width 2500. Its setters throw "Invalid value" outside their ranges:
    // columns up to 65535, a width of at least 0, a format index below 70000, and outline levels
    // up to 16.
    TColumnFormat& c = book.Sheets[0].ColumnFormats.Add();
    EXPECT_EQ(c.Width(), 2500);
    c.SetCol2(65535);
    EXPECT_EQ(ErrorOf([&] { c.SetCol1(65536); }), "Invalid value");
    EXPECT_EQ(ErrorOf([&] { c.SetWidth(-1); }), "Invalid value");
    EXPECT_EQ(ErrorOf([&] { c.SetFormatIndex(70000); }), "Invalid value");
    EXPECT_EQ(ErrorOf([&] { c.SetOutlineLevel(17); }), "Invalid value");
    c.SetOutlineLevel(16);
    EXPECT_EQ(c.OutlineLevel(), 16);
    // Only one column format exists, so Items(1) is out of range and throws.
    EXPECT_NE(ErrorOf([&] { book.Sheets[0].ColumnFormats.Items(1); }), "(no error)");
}

} // namespace
} // namespace tw::xls
