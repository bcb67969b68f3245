// Record sequence of a BIFF8 workbook: the globals, then each sheet.
#include "xls/Biff8Writer.h"

#include "xls/Biff8Records.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tw::xls {

using namespace biff8;

// Only the first of LC_ALL, LC_CTYPE and LANG that is set and non-empty decides. The two letters
// after its first underscore are looked up in the table, so "de_DE.UTF-8" gives "DE" and then 49.
// An unknown territory, a value without a usable territory, or no variable at all gives 1.
std::uint16_t SystemCountryCode() {
    struct TCountry {
        std::string_view Territory;
        std::uint16_t Code;
    };
    static constexpr TCountry kCountries[] = {
        {"US", 1},   {"CA", 2},   {"RU", 7},   {"GR", 30},  {"NL", 31}, {"BE", 32}, {"FR", 33},
        {"ES", 34},  {"IT", 39},  {"CH", 41},  {"AT", 43},  {"GB", 44}, {"DK", 45}, {"SE", 46},
        {"NO", 47},  {"PL", 48},  {"DE", 49},  {"MX", 52},  {"BR", 55}, {"AU", 61}, {"NZ", 64},
        {"TH", 66},  {"JP", 81},  {"KR", 82},  {"VN", 84},  {"CN", 86}, {"TR", 90}, {"IN", 91},
        {"PT", 351}, {"FI", 358}, {"HK", 852}, {"TW", 886},
    };
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string_view locale(value);
        const auto underscore = locale.find('_');
        // At least two characters must follow the underscore. For "en_U", underscore 2 plus 3 is
        // 5, which is more than size 4, so the result is 1 without looking at LC_CTYPE or LANG.
        if (underscore == std::string_view::npos || underscore + 3 > locale.size()) return 1;
        const std::string_view territory = locale.substr(underscore + 1, 2);
        for (const TCountry& c : kCountries)
            if (c.Territory == territory) return c.Code;
        return 1;
    }
    return 1;
}

namespace {

// Any storage among the preserved items turns on the OBPROJ, CODENAME and FNGROUPCOUNT records in
// the globals and a CODENAME record in each sheet.
bool HasPreservedStorages(const TXlsWorkbook& book) {
    return std::any_of(
        book.PreservedItems.begin(), book.PreservedItems.end(),
        [](const TXlsPreservedItem& item) { return item.Type == cfb::EntryType::Storage; });
}

// The result is only a reservation hint: 64 KiB, plus 14 bytes per cell, plus characters plus 3
// per shared string. For 1000 cells and 10 five-character strings this is 65536 + 14000 + 80 =
// 79616.
std::size_t EstimateSize(const TXlsWorkbook& book) {
    std::size_t size = 64 * 1024;
    for (const auto& sheet : book.Sheets) size += sheet->Cells().Count() * 14;
    const TSST2& sst = book.Sheets.SST();
    for (std::uint32_t i = 0; i < sst.Count(); ++i) size += sst.Entry(i).Chars.size() + 3;
    return size;
}

// Each sheet adds to sheetPositions, in sheet order, the value WriteBoundSheet returns. Compose
// later patches the sheet's BOF offset at that position, so the vector must line up with
// book.Sheets.
void WriteGlobals(TBiffBuffer& b, const TXlsWorkbook& book, bool storages,
                  std::vector<std::size_t>& sheetPositions) {
    WriteBOF(b, biff::kBofGlobals, book.IsMac);
    WriteWriteAccess(b, book.UserName);
    WriteFileSharing(b, book.ReadOnly);
    WriteCodepage(b, book.Codepage());
    WriteDSF(b);
    WriteTabId(b, book.Sheets.Count());
    if (storages) {
        WriteObProj(b);
        WriteCodeName(b, "ThisWorkbook");
        WriteFnGroupCount(b);
    }
    WriteWindowProtect(b, book.BookProtected);
    const bool anyProtected = std::any_of(book.Sheets.begin(), book.Sheets.end(),
                                          [](auto& s) { return s->Options.Has(soProtected); });
    if (anyProtected) WriteProtect(b, true);
    WritePassword(b);
    WriteProt4Rev(b, book.Prot4Rev);
    WriteProt4RevPass(b);
    WriteWindow1(b, book.Workbook);
    WriteBackup(b, book.Backup);
    WriteHideObj(b, book.OptionsDialog.ShowObjects);
    WriteDateMode(b, book.Date1904);
    WritePrecision(b, book.OptionsDialog.PrecisionAsDisplayed);
    WriteRefreshAll(b, book.RefreshAll);
    WriteBookBool(b, book.OptionsDialog.SaveExtLinkVal);

    // Font slot 4 is a filler that the reader adds because BIFF has no font 4. Writing it would
    // shift every later font index by one.
    for (int i = 0; i < book.Fonts.Count(); ++i)
        if (i != 4) WriteFont(b, book.Fonts[i], book.WriteUnicodeStrings);

    const TCellFormats& formats = book.Formats;
    for (int i = 0; i < formats.NumberFormatCount(); ++i) {
        const std::string& text = formats.NumberFormatEntry(i);
        if (text.empty()) continue;
        // Empty entries, and built-in formats whose text is unchanged, are left out. Only custom
        // or redefined number formats get a FORMAT record.
        if (i < kBuiltInNumberFormats && text == TCellFormats::BuiltInNumberFormat(i)) continue;
        WriteFormat(b, i, text);
    }

    // A model built in memory gets generated default XFs and built-in styles. A model read from a
    // file writes back the STYLE records it read instead.
    if (book.FormatsModelBuilt()) WriteDefaultXFs(b);
    for (const auto& format : formats) {
        const std::int32_t numberFormat = format->NumberFormatIndex();
        // The font index is cut to 16 bits, and a negative number-format index is written as 0.
        WriteXF(b, static_cast<std::uint16_t>(format->FontIndex() & 0xFFFF),
                static_cast<std::uint16_t>(numberFormat < 0 ? 0 : numberFormat), format->Image());
    }
    if (book.FormatsModelBuilt()) {
        WriteBuiltInStyles(b);
    } else {
        for (const TStyleRecord& style : book.Styles) WriteStyle(b, style);
    }
    // PALETTE is only written when it differs from the default colours.
    if (book.Palette != DefaultPalette()) WritePalette(b, book.Palette);
    WriteUseSelfs(b);

    // Sheet order here must match the order in which Compose writes the sheets, since the
    // positions are matched by index.
    for (const auto& sheet : book.Sheets)
        sheetPositions.push_back(WriteBoundSheet(b, sheet->Name()));

    // The country pair read from the file is kept only for a read model with at least one non-zero
    // code. Otherwise 1 is written with the system's country.
    const bool readCountry = !book.FormatsModelBuilt() && (book.Country[0] || book.Country[1]);
    if (readCountry)
        WriteCountry(b, book.Country[0], book.Country[1]);
    else
        WriteCountry(b, 1, SystemCountryCode());
    WriteRecalcId(b);
    WriteSST(b, book.Sheets.SST(), book.Codepage());
    WriteEOF(b);
}

// The sheet is taken non-const because frozen rows and columns are turned into a pane below, and
// that change stays in the model.
void WriteSheet(TBiffBuffer& b, TXlsWorkbook& book, TSheet& sheet, bool selected, bool storages) {
    const TPrintSettings& print = sheet.PrintSettings;
    WriteBOF(b, biff::kBofWorksheet, book.IsMac);
    WriteCalcMode(b, book.OptionsDialog.CalcMode);
    WriteCalcCount(b, sheet.CalcCount);
    WriteRefMode(b, sheet.Options.Has(soR1C1Mode));
    WriteIteration(b, sheet.Options.Has(soIteration));
    WriteDelta(b, sheet.Delta);
    WriteSaveRecalc(b, book.SaveRecalc);
    WritePrintHeaders(b, print.Options.Has(psoRowColHeading));
    WritePrintGridlines(b, print.Options.Has(psoGridlines));
    WriteGridSet(b, sheet.GridSet);
    WriteGuts(b, sheet.Guts);
    WriteDefaultRowHeight(b, sheet.DefaultRowHeight);
    WriteWsBool(b, sheet.WorkspaceOptions);
    WriteHeader(b, print.Header, book.WriteUnicodeStrings);
    WriteFooter(b, print.Footer, book.WriteUnicodeStrings);
    WriteHCenter(b, print.Options.Has(psoHorizCenter));
    WriteVCenter(b, print.Options.Has(psoVertCenter));
    const struct {
        std::uint16_t Id;
        double Inches;
    } margins[] = {{biff::kLeftMargin, print.MarginLeft},
                   {biff::kRightMargin, print.MarginRight},
                   {biff::kTopMargin, print.MarginTop},
                   {biff::kBottomMargin, print.MarginBottom}};
    // A negative margin gets no record.
    for (const auto& margin : margins)
        if (margin.Inches >= 0) WriteMargin(b, margin.Id, margin.Inches);
    WriteSetup(b, print);
    WriteProtect(b, sheet.Options.Has(soProtected));
    if (sheet.DefaultColWidth != 0) WriteDefColWidth(b, sheet.DefaultColWidth);
    for (const auto& column : sheet.ColumnFormats)
        WriteColInfo(b, *column, book.XFIndexOf(column->FormatIndex()));
    WriteDimensions(b, sheet.UsedRange());
    for (const TRowEntry& row : sheet.RowEntries()) WriteRow(b, row);
    WriteCells(b, sheet, book);

    // For example, FixedRows 1 and FixedCols 0 give SplitRowY 1, TopRow 1, SplitColX 0, LeftCol 0
    // and a frozen pane. A later write sees ptFrozen and keeps the pane as it is.
    if (sheet.Pane.PaneType == ptNone && (sheet.FixedRows != 0 || sheet.FixedCols != 0)) {
        sheet.Pane.SplitColX = sheet.FixedCols;
        sheet.Pane.LeftCol = sheet.FixedCols;
        sheet.Pane.SplitRowY = sheet.FixedRows;
        sheet.Pane.TopRow = sheet.FixedRows;
        sheet.Pane.PaneType = ptFrozen;
    }
    WriteWindow2(b, sheet, selected);
    // A zoom of 0 or 100 writes no SCL record.
    if (sheet.Zoom != 0 && sheet.Zoom != 100) WriteScl(b, sheet.Zoom);
    if (sheet.Pane.PaneType != ptNone)
        WritePane(b, sheet.Pane);
    else
        WriteSelection(b, 3, 0, 0);
    if (storages) WriteCodeName(b, sheet.Name());
    if (sheet.MergedCells.Count() > 0) WriteMergedCells(b, sheet.MergedCells);
    WriteEOF(b);
}

} // namespace

namespace {

// The order is fixed: globals first, then each sheet. The used range is recomputed before
// WriteSheet, whose DIMENSIONS record depends on it.
void Compose(TBiffBuffer& b, TXlsWorkbook& book) {
    b.Reserve(EstimateSize(book));
    const bool storages = HasPreservedStorages(book);
    std::vector<std::size_t> sheetPositions;
    WriteGlobals(b, book, storages, sheetPositions);
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        TSheet& sheet = book.Sheets[i];
        sheet.CalcUsedRange();
        // Patching comes right before the sheet is written, so b.Size() is the offset of the
        // sheet's BOF. For example, if the globals end at byte 5000, the first BOUNDSHEET gets
        // 5000.
        b.Patch32(sheetPositions[static_cast<std::size_t>(i)],
                  static_cast<std::uint32_t>(b.Size()));
        WriteSheet(b, book, sheet, i == book.Workbook.SelectedTab, storages);
    }
}

} // namespace

// The buffer has no sink here, so the whole stream stays in memory and is copied out of View.
std::string ComposeBiff8Stream(TXlsWorkbook& book) {
    TBiffBuffer b;
    Compose(b, book);
    return std::string(b.View());
}

namespace {

// Records go to the workbook stream as they are composed.
class TStreamSink : public TBiffSink {
public:
    explicit TStreamSink(TXlsStream& out) : out_(out) {}
    void Take(const char* data, std::size_t size) override { out_.WriteBytes(data, size); }
    // The stream goes back to its end after the patch, so the next Take keeps appending. This lets
    // BOUNDSHEET offsets be filled in after their bytes have already been passed on.
    void Patch(std::size_t pos, const char* data, std::size_t size) override {
        const std::int64_t end = out_.Position();
        out_.Seek(static_cast<std::int64_t>(pos), TSeekOrigin::Start);
        out_.WriteBytes(data, size);
        out_.Seek(end, TSeekOrigin::Start);
    }

private:
    TXlsStream& out_;
};

} // namespace

// Only the Excel 97 version can be written; any other version throws before a file is opened.
// Flush must come before Close so that the records still in the buffer reach the stream.
void TXlsWriter::Write() {
    if (book_.Version() != xvExcel97) throw EXlsError("Can only write Excel 97 files");
    TXlsStream out(&book_.PreservedItems, book_.PreserveMacros);
    out.OpenWrite(book_.Filename, xvExcel97);
    TStreamSink sink(out);
    TBiffBuffer stream(&sink);
    Compose(stream, book_);
    stream.Flush();
    out.Close();
}

} // namespace tw::xls
