// Records of a worksheet's settings: used range, rows, columns, window, calculation, printing.
// Outside a sheet (in the globals of a BIFF5/8 file) they are passed over.
#include "xls/BiffReaderRecords.h"

#include <cmath>

namespace tw::xls::reader {

namespace {

void SetOption(TSheet& sheet, TSheetOption option, bool on) {
    if (on)
        sheet.Options.Include(option);
    else
        sheet.Options.Exclude(option);
}

void SetPrintOption(TBiffReader& r, const Record& rec, TPrintSetupOption option) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    if (Get16(rec.data, 0) != 0)
        sheet->PrintSettings.Options.Include(option);
    else
        sheet->PrintSettings.Options.Exclude(option);
}

void SetMargin(TBiffReader& r, const Record& rec, double TPrintSettings::*margin) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    sheet->PrintSettings.*margin = GetDouble(rec.data, 0);
}

void SetHeaderFooter(TBiffReader& r, const Record& rec, std::string TPrintSettings::*text) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet || rec.length == 0) return;
    FieldReader in(rec.data);
    sheet->PrintSettings.*text =
        r.Text(r.Biff8() ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true));
}

} // namespace

// The sheet's used range as the file states it.
void ReadDimensions(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::uint32_t row1, row2;
    if (r.Biff8() && rec.length >= 14) {
        row1 = in.U32();
        row2 = in.U32();
    } else {
        row1 = in.U16();
        row2 = in.U16();
    }
    std::uint16_t col1 = in.U16(), col2 = in.U16();
    TUsedRange range;
    range.FirstRow = static_cast<std::uint16_t>(std::min<std::uint32_t>(row1, kMaxRow));
    range.LastRow =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(row2 > 0 ? row2 - 1 : 0, kMaxRow));
    range.FirstCol = col1;
    range.LastCol = static_cast<std::uint16_t>(col2 > 0 ? col2 - 1 : 0);
    sheet->SetUsedRange(range);
}

// A row entry with its height, options and format.
void ReadRow(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    TRowEntry e;
    e.Row = Get16(rec.data, 0);
    e.FirstCol = Get16(rec.data, 2);
    e.LastColPlus1 = Get16(rec.data, 4);
    e.Height = Get16(rec.data, 6);
    if (rec.length >= 16) {
        e.Options = Get16(rec.data, 12);
        e.XF = Get16(rec.data, 14) & 0x0FFF;
    }
    sheet->AddRowEntry(e);
}

// Width, format and outline state of a column range.
void ReadColInfo(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::uint16_t col1 = in.U16(), col2 = in.U16(), width = in.U16(), xf = in.U16();
    std::uint16_t opt = in.Remaining() >= 2 ? in.U16() : 0;
    TColumnFormat& c = sheet->ColumnFormats.Add();
    c.SetCol1(col1);
    c.SetCol2(col2);
    c.SetWidth(width);
    c.SetFormatIndex(xf);
    c.Hidden = opt & 0x0001;
    c.UnknownOptionsFlag = opt & 0x0002;
    c.SetOutlineLevel((opt >> 8) & 0x07);
    c.CollapsedOutline = opt & 0x1000;
}

// Width of columns without a COLINFO, in characters.
void ReadDefColWidth(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) sheet->DefaultColWidth = Get16(rec.data, 0);
}

// Height of rows without a ROW record.
void ReadDefaultRowHeight(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) sheet->DefaultRowHeight = Get16(rec.data, 2);
}

// Merged ranges of the sheet.
void ReadMergedCells(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::size_t count = std::min<std::size_t>(in.U16(), in.Remaining() / 8);
    for (std::size_t i = 0; i < count; ++i) {
        int row1 = in.U16(), row2 = in.U16(), col1 = in.U16(), col2 = in.U16();
        sheet->MergedCells.Add(col1, row1, col2, row2);
    }
}

// Display options of the sheet and its zoom.
void ReadWindow2(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    std::uint16_t opt = Get16(rec.data, 0);
    SetOption(*sheet, soShowFormulas, opt & 0x0001);
    SetOption(*sheet, soGridlines, opt & 0x0002);
    SetOption(*sheet, soRowColHeadings, opt & 0x0004);
    SetOption(*sheet, soShowZeros, opt & 0x0010);
    if (opt & 0x0008) {
        sheet->Options.Include(soFrozenPanes);
        sheet->Pane.PaneType = ptFrozen;
    }
    if (r.Biff8() && rec.length >= 14) {
        sheet->ZoomPreview = Get16(rec.data, 10);
        sheet->Zoom = Get16(rec.data, 12);
    }
}

// Zoom as a fraction.
void ReadScl(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    int num = static_cast<std::int16_t>(Get16(rec.data, 0));
    int den = static_cast<std::int16_t>(Get16(rec.data, 2));
    if (den != 0 && num > 0 && den > 0)
        sheet->Zoom = static_cast<std::uint16_t>(std::lround(num * 100.0 / den));
}

// Frozen or split panes.
void ReadPane(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::uint16_t x = in.U16(), y = in.U16(), top = in.U16(), left = in.U16();
    sheet->FixedCols = static_cast<std::uint8_t>(std::min<int>(x, 255));
    sheet->FixedRows = y;
    sheet->Pane.SplitColX = x;
    sheet->Pane.SplitRowY = y;
    sheet->Pane.TopRow = top;
    sheet->Pane.LeftCol = left;
    if (sheet->Pane.PaneType != ptFrozen) sheet->Pane.PaneType = ptSplit;
}

// Workspace options of the sheet.
void ReadWsBool(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    std::uint16_t v = Get16(rec.data, 0);
    TSet<TWorkspaceOption> o;
    if (v & 0x0001) o.Include(woShowAutoBreaks);
    if (v & 0x0020) o.Include(woApplyStyles);
    if (v & 0x0040) o.Include(woRowSumsBelow);
    if (v & 0x0080) o.Include(woColSumsRight);
    if (v & 0x0100) o.Include(woFitToPage);
    if (v & 0x0400) o.Include(woOutlineSymbols);
    sheet->WorkspaceOptions = o;
}

// Iteration limit.
void ReadCalcCount(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) sheet->CalcCount = Get16(rec.data, 0);
}

// Largest change of an iteration.
void ReadDelta(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) sheet->Delta = GetDouble(rec.data, 0);
}

// Iterative calculation.
void ReadIteration(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) SetOption(*sheet, soIteration, Get16(rec.data, 0) != 0);
}

// A1 (1) or R1C1 (0) references.
void ReadRefMode(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) SetOption(*sheet, soR1C1Mode, Get16(rec.data, 0) == 0);
}

// Gridline printing option was changed.
void ReadGridSet(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull()) sheet->GridSet = Get16(rec.data, 0);
}

// Size of the outline gutters.
void ReadGuts(TBiffReader& r, const Record& rec) {
    if (TSheet* sheet = r.SheetOrNull())
        for (std::size_t i = 0; i < 4; ++i) sheet->Guts[i] = Get16(rec.data, 2 * i);
}

// Page header text.
void ReadHeader(TBiffReader& r, const Record& rec) {
    SetHeaderFooter(r, rec, &TPrintSettings::Header);
}

// Page footer text.
void ReadFooter(TBiffReader& r, const Record& rec) {
    SetHeaderFooter(r, rec, &TPrintSettings::Footer);
}

// Left page margin, in inches.
void ReadLeftMargin(TBiffReader& r, const Record& rec) {
    SetMargin(r, rec, &TPrintSettings::MarginLeft);
}

// Right page margin, in inches.
void ReadRightMargin(TBiffReader& r, const Record& rec) {
    SetMargin(r, rec, &TPrintSettings::MarginRight);
}

// Top page margin, in inches.
void ReadTopMargin(TBiffReader& r, const Record& rec) {
    SetMargin(r, rec, &TPrintSettings::MarginTop);
}

// Bottom page margin, in inches.
void ReadBottomMargin(TBiffReader& r, const Record& rec) {
    SetMargin(r, rec, &TPrintSettings::MarginBottom);
}

// Page setup of the sheet.
void ReadSetup(TBiffReader& r, const Record& rec) {
    TSheet* sheet = r.SheetOrNull();
    if (!sheet) return;
    TPrintSettings& p = sheet->PrintSettings;
    FieldReader in(rec.data);
    std::uint16_t paper = in.U16();
    if (paper <= psA3ExtraTransverse) p.PaperSize = static_cast<TPaperSize>(paper);
    p.ScalingFactor = in.U16();
    p.StartingPage = in.U16();
    in.Skip(4); // fit to width and height
    std::uint16_t opt = in.U16();
    struct Bit {
        std::uint16_t mask;
        TPrintSetupOption option;
    };
    static constexpr Bit kBits[] = {{0x01, psoLeftToRight},
                                    {0x02, psoPortrait},
                                    {0x08, psoNoColor},
                                    {0x10, psoDraftQuality},
                                    {0x20, psoNotes}};
    for (const Bit& b : kBits) {
        if (opt & b.mask)
            p.Options.Include(b.option);
        else
            p.Options.Exclude(b.option);
    }
    if (in.Remaining() < 4) return; // BIFF4 and older end here
    p.Resolution = in.U16();
    in.Skip(2);
    if (in.Remaining() < 18) return;
    p.HeaderMargin = in.F64();
    p.FooterMargin = in.F64();
    p.Copies = in.U16();
}

// Print row and column headings.
void ReadPrintHeaders(TBiffReader& r, const Record& rec) {
    SetPrintOption(r, rec, psoRowColHeading);
}

// Print gridlines.
void ReadPrintGridlines(TBiffReader& r, const Record& rec) {
    SetPrintOption(r, rec, psoGridlines);
}

// Centre the page horizontally.
void ReadHCenter(TBiffReader& r, const Record& rec) {
    SetPrintOption(r, rec, psoHorizCenter);
}

// Centre the page vertically.
void ReadVCenter(TBiffReader& r, const Record& rec) {
    SetPrintOption(r, rec, psoVertCenter);
}

} // namespace tw::xls::reader
