// Writes the workbooks that the peer checks give to xlrd and olefile: one with formats, column
// widths, row heights and merges, and one with 65,536 rows that takes more than 7 MB.
#include "xls/XlsWorkbook.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

using namespace tw::xls;

void WriteFormats(const std::string& path) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    sheet.SetName("자료 Data");

    // Add returns the new format; its index is Count() - 1 taken right after the Add, because
    // cells refer to formats by index.
    TCellFormat& header = book.Formats.Add();
    int headerIndex = book.Formats.Count() - 1;
    // AddFont returns the font's index, through which the font is set up and then given to the
    // header format.
    int font = book.Fonts.AddFont();
    book.Fonts[font].Name = "굴림";
    book.Fonts[font].Size = 12;
    book.Fonts[font].Style.Include(xfsBold);
    header.SetFontIndex(font);
    header.SetFillPatternForeColor(xcYellow);
    header.SetHorizAlignment(chaCenter);

    TCellFormat& amount = book.Formats.Add();
    int amountIndex = book.Formats.Count() - 1;
    amount.SetNumberFormat("#,##0");
    TCellFormat& ratio = book.Formats.Add();
    int ratioIndex = book.Formats.Count() - 1;
    ratio.SetNumberFormat("0.00%");

    // The first argument is the column and the second the row, as the loop over rows 1 to 10
    // shows.
    sheet.SetCellText(0, 0, "품명", headerIndex);
    sheet.SetCellText(1, 0, "금액", headerIndex);
    sheet.SetCellText(2, 0, "비율", headerIndex);
    for (int r = 1; r <= 10; ++r) {
        sheet.SetCellText(0, r, "공종 " + std::to_string(r) + " 철근콘크리트");
        // Amounts such as 1234067 for r = 1 give the "#,##0" format thousands to group; the ratios
        // run from 0.0625 up.
        sheet.SetCellNumber(1, r, r * 1234567.0 - 500, amountIndex);
        sheet.SetCellNumber(2, r, r / 16.0, ratioIndex);
        sheet.SetCellNumber(3, r, -r);
    }
    sheet.SetRowHeight(0, 600);
    TColumnFormat& wide = sheet.ColumnFormats.Add();
    wide.SetCol1(0);
    wide.SetCol2(0);
    wide.SetWidth(8000);
    TColumnFormat& narrow = sheet.ColumnFormats.Add();
    narrow.SetCol1(1);
    narrow.SetCol2(2);
    narrow.SetWidth(4000);
    sheet.MergedCells.Add(0, 12, 3, 13);
    // The text goes to column 0, row 12.
    sheet.SetCellText(0, 12, "합계");

    TSheet& second = book.Sheets.Add();
    second.SetName("둘째");
    // Column 255 and row 65535 are the largest indexes an .xls sheet has.
    second.SetCellNumber(255, 65535, 42);

    book.Filename = path;
    book.Write();
}

void WriteBig(const std::string& path) {
    TXlsWorkbook book;
    TSheet& sheet = book.Sheets[0];
    // Every one of the 65,536 rows gets seven numbers and one text, which is what pushes the file
    // past 7 MB.
    for (int r = 0; r < 65536; ++r) {
        for (int c = 0; c < 7; ++c) sheet.SetCellNumber(c, r, r * 1.1 + c);
        sheet.SetCellText(7, r, "행 " + std::to_string(r));
    }
    book.Filename = path;
    book.Write();
}

} // namespace

// Takes one argument, the output folder. Both wrong usage and any std::exception print a line to
// stderr and return 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_write OUTDIR\n");
        return 1;
    }
    try {
        std::string dir = argv[1];
        WriteFormats(dir + "/formats.xls");
        WriteBig(dir + "/big.xls");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peer_write: %s\n", e.what());
        return 1;
    }
}
