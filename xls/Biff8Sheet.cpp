// Records of a worksheet's settings: calculation, printing, columns, rows, window, merged ranges.
#include "xls/Biff8Records.h"

#include <algorithm>

namespace tw::xls::biff8 {

// Manual, automatic or automatic except tables.
void WriteCalcMode(TBiffBuffer& b, TCalcMode mode) {
    b.WordRecord(biff::kCalcMode, mode == cmManual ? 0 : mode == cmAutomatic ? 1 : 0xFFFF);
}

// Iteration limit.
void WriteCalcCount(TBiffBuffer& b, std::uint16_t count) {
    b.WordRecord(biff::kCalcCount, count);
}

// A1 (1) or R1C1 (0) references.
void WriteRefMode(TBiffBuffer& b, bool r1c1) {
    b.WordRecord(biff::kRefMode, r1c1 ? 0 : 1);
}

// Iterative calculation.
void WriteIteration(TBiffBuffer& b, bool iteration) {
    b.WordRecord(biff::kIteration, iteration ? 1 : 0);
}

// Largest change of an iteration.
void WriteDelta(TBiffBuffer& b, double delta) {
    b.Begin(biff::kDelta);
    b.F64(delta);
    b.End();
}

// Recalculate before saving.
void WriteSaveRecalc(TBiffBuffer& b, std::uint16_t flag) {
    b.WordRecord(biff::kSaveRecalc, flag);
}

// Print row and column headings.
void WritePrintHeaders(TBiffBuffer& b, bool print) {
    b.WordRecord(biff::kPrintHeaders, print ? 1 : 0);
}

// Print gridlines.
void WritePrintGridlines(TBiffBuffer& b, bool print) {
    b.WordRecord(biff::kPrintGridlines, print ? 1 : 0);
}

// Gridline printing option was changed.
void WriteGridSet(TBiffBuffer& b, std::uint16_t gridSet) {
    b.WordRecord(biff::kGridSet, gridSet);
}

// Size of the outline gutters.
void WriteGuts(TBiffBuffer& b, const std::array<std::uint16_t, 4>& guts) {
    b.Begin(biff::kGuts);
    for (std::uint16_t g : guts) b.U16(g);
    b.End();
}

// Height of rows without a ROW record.
void WriteDefaultRowHeight(TBiffBuffer& b, std::uint16_t height) {
    b.Begin(biff::kDefaultRowHeight);
    b.U16(height == 0 ? 0 : 1);
    b.U16(height == 0 ? 255 : height);
    b.End();
}

// Sheet options: page breaks, styles, outline summaries, fit to page.
void WriteWsBool(TBiffBuffer& b, TSet<TWorkspaceOption> options) {
    std::uint16_t word = 0;
    if (options.Has(woShowAutoBreaks)) word |= 0x0001;
    if (options.Has(woApplyStyles)) word |= 0x0020;
    if (options.Has(woRowSumsBelow)) word |= 0x0040;
    if (options.Has(woFitToPage)) word |= 0x0100;
    if (options.Has(woOutlineSymbols)) word |= 0x0400;
    b.WordRecord(biff::kWsBool, word);
}

namespace {
void WriteHeaderFooter(TBiffBuffer& b, std::uint16_t id, std::string_view text, bool unicode) {
    b.Begin(id);
    if (!text.empty()) {
        const TEncodedText encoded = EncodeText(text, unicode, 255);
        b.U16(static_cast<std::uint16_t>(encoded.Count));
        b.U8(encoded.Wide ? 1 : 0);
        b.Raw(encoded.Bytes);
    }
    b.End();
}
} // namespace

// Page header text.
void WriteHeader(TBiffBuffer& b, std::string_view text, bool unicode) {
    WriteHeaderFooter(b, biff::kHeader, text, unicode);
}

// Page footer text.
void WriteFooter(TBiffBuffer& b, std::string_view text, bool unicode) {
    WriteHeaderFooter(b, biff::kFooter, text, unicode);
}

// Centre horizontally on the page.
void WriteHCenter(TBiffBuffer& b, bool center) {
    b.WordRecord(biff::kHCenter, center ? 1 : 0);
}

// Centre vertically on the page.
void WriteVCenter(TBiffBuffer& b, bool center) {
    b.WordRecord(biff::kVCenter, center ? 1 : 0);
}

// One page margin in inches (LEFTMARGIN .. BOTTOMMARGIN).
void WriteMargin(TBiffBuffer& b, std::uint16_t id, double inches) {
    b.Begin(id);
    b.F64(inches);
    b.End();
}

// Page setup: paper, scale, orientation, resolution, header and footer margins, copies.
void WriteSetup(TBiffBuffer& b, const TPrintSettings& print) {
    std::uint16_t options = 0;
    if (print.Options.Has(psoLeftToRight)) options |= 0x01;
    if (print.Options.Has(psoPortrait)) options |= 0x02;
    if (print.Options.Has(psoNoColor)) options |= 0x08;
    if (print.Options.Has(psoDraftQuality)) options |= 0x10;
    if (print.Options.Has(psoNotes)) options |= 0x20;
    b.Begin(biff::kSetup);
    b.U16(print.PaperSize);
    b.U16(print.ScalingFactor);
    b.U16(print.StartingPage);
    b.U16(1);
    b.U16(1);
    b.U16(options);
    b.U16(print.Resolution);
    b.U16(print.Resolution);
    b.F64(print.HeaderMargin);
    b.F64(print.FooterMargin);
    b.U16(print.Copies);
    b.End();
}

// Width of columns without a COLINFO record, in characters.
void WriteDefColWidth(TBiffBuffer& b, std::uint16_t width) {
    b.WordRecord(biff::kDefColWidth, width);
}

// Width, format and options of a range of columns.
void WriteColInfo(TBiffBuffer& b, const TColumnFormat& column, std::uint16_t xf) {
    std::uint16_t options = static_cast<std::uint16_t>(column.OutlineLevel() << 8);
    if (column.Hidden) options |= 0x0001;
    if (column.UnknownOptionsFlag) options |= 0x0002;
    if (column.CollapsedOutline) options |= 0x1000;
    b.Begin(biff::kColInfo);
    b.U16(static_cast<std::uint16_t>(column.Col1()));
    b.U16(static_cast<std::uint16_t>(column.Col2()));
    b.U16(static_cast<std::uint16_t>(column.Width()));
    b.U16(xf);
    b.U16(options);
    b.U16(0);
    b.End();
}

// Used range of the sheet: first row, last row + 1, first column, last column + 1.
void WriteDimensions(TBiffBuffer& b, const TUsedRange& range) {
    b.Begin(biff::kDimensions);
    b.U32(range.FirstRow);
    b.U32(static_cast<std::uint32_t>(range.LastRow) + 1);
    b.U16(range.FirstCol);
    b.U16(static_cast<std::uint16_t>(range.LastCol + 1));
    b.U16(0);
    b.End();
}

// Height and format of one row.
void WriteRow(TBiffBuffer& b, const TRowEntry& row) {
    b.Begin(biff::kRow);
    b.U16(row.Row);
    b.U16(row.FirstCol);
    b.U16(row.LastColPlus1);
    b.U16(row.Height);
    b.U16(0);
    b.U16(0);
    b.U16(row.Options);
    b.U16(row.XF);
    b.End();
}

// Sheet window: gridlines, headings, zeros, frozen panes, selection, zoom.
void WriteWindow2(TBiffBuffer& b, const TSheet& sheet, bool selected) {
    std::uint16_t options = 0x04A0;
    if (sheet.Options.Has(soShowFormulas)) options |= 0x0001;
    if (sheet.Options.Has(soGridlines)) options |= 0x0002;
    if (sheet.Options.Has(soRowColHeadings)) options |= 0x0004;
    if (sheet.Pane.PaneType == ptFrozen) options |= 0x0008 | 0x0100;
    if (sheet.Options.Has(soShowZeros)) options |= 0x0010;
    if (selected) options |= 0x0200;
    b.Begin(biff::kWindow2);
    b.U16(options);
    b.U16(0);
    b.U16(0);
    b.U32(64);
    b.U16(sheet.ZoomPreview);
    b.U16(100);
    b.U32(0);
    b.End();
}

// Zoom factor as a fraction.
void WriteScl(TBiffBuffer& b, std::uint16_t zoom) {
    b.Begin(biff::kScl);
    b.U16(zoom);
    b.U16(100);
    b.End();
}

namespace {
// The pane that has the focus: bottom-right when split both ways, else the one that exists.
std::uint8_t ActivePane(const TPane& pane) {
    if (pane.SplitColX != 0 && pane.SplitRowY != 0) return 0;
    return pane.SplitRowY != 0 ? 2 : 1;
}
std::uint16_t Word(std::int32_t v) {
    return static_cast<std::uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}
} // namespace

// Frozen or split panes: split position, first visible row and column, active pane.
void WritePane(TBiffBuffer& b, const TPane& pane) {
    b.Begin(biff::kPane);
    b.U16(Word(pane.SplitColX));
    b.U16(Word(pane.SplitRowY));
    b.U16(Word(pane.TopRow));
    b.U16(Word(pane.LeftCol));
    b.U8(ActivePane(pane));
    b.U8(0);
    b.End();
    WriteSelection(b, ActivePane(pane), Word(pane.TopRow), Word(pane.LeftCol));
}

// Selected cell of a pane: one range holding the active cell.
void WriteSelection(TBiffBuffer& b, std::uint8_t pane, std::uint16_t row, std::uint16_t col) {
    const auto col8 = static_cast<std::uint8_t>(col > 255 ? 255 : col);
    b.Begin(biff::kSelection);
    b.U8(pane);
    b.U16(row);
    b.U16(col8);
    b.U16(0);
    b.U16(1);
    b.U16(row);
    b.U16(row);
    b.U8(col8);
    b.U8(col8);
    b.End();
}

// Merged ranges, at most 1027 per record.
void WriteMergedCells(TBiffBuffer& b, const TMergedCells& ranges) {
    constexpr int kPerRecord = static_cast<int>((kMaxRecordData - 2) / 8);
    for (const auto& range : ranges) {
        if (range->Col1 < 0 || range->Row1 < 0 || range->Col2 < range->Col1 ||
            range->Row2 < range->Row1 || range->Col2 > kMaxCol || range->Row2 > kMaxRow)
            throw EXlsError("Merged range columns " + std::to_string(range->Col1) + ".." +
                            std::to_string(range->Col2) + ", rows " + std::to_string(range->Row1) +
                            ".." + std::to_string(range->Row2) +
                            " is outside the sheet (columns 0..255, rows 0..65535)");
    }
    for (int first = 0; first < ranges.Count(); first += kPerRecord) {
        const int count = std::min(kPerRecord, ranges.Count() - first);
        b.Begin(biff::kMergedCells);
        b.U16(static_cast<std::uint16_t>(count));
        for (int i = first; i < first + count; ++i) {
            const TMergedCell& m = ranges[i];
            b.U16(static_cast<std::uint16_t>(m.Row1));
            b.U16(static_cast<std::uint16_t>(m.Row2));
            b.U16(static_cast<std::uint16_t>(m.Col1));
            b.U16(static_cast<std::uint16_t>(m.Col2));
        }
        b.End();
    }
}

} // namespace tw::xls::biff8
