#include "xls/BiffReader.h"

#include "platform/codepage.h"
#include "xls/BiffRecords.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tw::xls {

using biff::BiffError;
using biff::BiffText;
using biff::Bytes;
using biff::FieldReader;
using biff::Get16;
using biff::Get32;
using biff::GetDouble;
using biff::Record;
using biff::RecordCursor;

namespace {

// Substream types of a BOF record.
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kBofChart = 0x0020;
// More sheets than any real workbook holds: a damaged or hostile file.
constexpr int kMaxSheets = 4096;

bool IsBof(std::uint16_t id) {
    return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ToStr(Bytes b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::u16string Utf16FromBytes(std::string_view bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return s;
}

// A shared formula of the current sheet: the cells it covers and its tokens.
struct SharedFormula {
    int row1, row2, col1, col2;
    std::string tokens;
};

// A sheet name from BOUNDSHEET and the stream position of its BOF.
struct SheetName {
    std::string name;
    std::uint32_t position;
    bool taken = false;
};

class Reader {
public:
    Reader(TXlsWorkbook& book, Bytes stream, TExcelVersion version)
        : book_(book), stream_(stream), cursor_(stream), version_(version),
          biff8_(version == xvExcel97),
          maxRecord_(version == xvExcel97 ? biff::kMaxRecordBiff8 : biff::kMaxRecordOld) {}

    void Run();

private:
    // Record loop and substreams.
    void ReadFirstBof();
    void Dispatch(const Record& rec);
    void HandleBof(const Record& rec);
    bool HandleEof();
    void Progress();

    // Globals.
    void ReadBoundSheet(const Record& rec);
    void ReadFont(const Record& rec);
    void ReadFormat(const Record& rec);
    void ReadXF(const Record& rec);
    void ReadStyle(const Record& rec);
    void ReadPalette(const Record& rec);
    void ReadSst(const Record& rec);
    void ReadWindow1(const Record& rec);
    void ReadWriteAccess(const Record& rec);

    // Sheet settings.
    void ReadDimensions(const Record& rec);
    void ReadRow(const Record& rec);
    void ReadColInfo(const Record& rec);
    void ReadMergedCells(const Record& rec);
    void ReadWindow2(const Record& rec);
    void ReadPane(const Record& rec);
    void ReadWsBool(const Record& rec);
    void ReadSetup(const Record& rec);
    void ReadHeaderFooter(const Record& rec, std::string& target);

    // Cells.
    void ReadLabel(const Record& rec);
    void ReadLabelSst(const Record& rec);
    void ReadMulRk(const Record& rec);
    void ReadMulBlank(const Record& rec);
    void ReadBoolErr(const Record& rec);
    void ReadFormula(const Record& rec);
    void ReadBiff2Cell(const Record& rec);
    void ReadBiff2Formula(const Record& rec);
    void FinishFormula(int col, int row, int xf, Bytes result, std::string tokens);
    std::optional<SharedFormula> ReadShrFmla(const Record& rec);
    std::string SharedTokensFor(int col, int row, std::string_view own);
    void RememberShared(const Record& rec);

    // Helpers.
    bool StoreCommonCell(const Record& rec);
    TSheet& Sheet() { return book_.Sheets.Items(currentSheet_); }
    TSheet* SheetOrNull() {
        return currentSheet_ >= 0 ? &book_.Sheets.Items(currentSheet_) : nullptr;
    }
    static bool InRange(int col, int row) {
        return col >= 0 && col <= kMaxCol && row >= 0 && row <= kMaxRow;
    }
    std::string Text(const BiffText& t) const { return Normalized(t).ToUtf8(book_.Codepage()); }
    BiffText Normalized(const BiffText& t) const;
    BiffText ReadString(FieldReader& in, bool shortCount) const {
        return biff8_ ? biff::ReadUnicodeString(in, shortCount)
                      : biff::ReadByteString(in, shortCount);
    }
    std::uint32_t AddText(const BiffText& t);

    TXlsWorkbook& book_;
    Bytes stream_;
    RecordCursor cursor_;
    TExcelVersion version_;
    bool biff8_;
    std::size_t maxRecord_;

    std::vector<SheetName> names_;
    std::unordered_map<std::uint32_t, std::size_t> namesByPosition_;
    std::size_t nextName_ = 0; // names before it are all taken
    std::size_t namesTaken_ = 0;
    int currentSheet_ = -1;
    bool insideWorksheet_ = false;
    int depth_ = 0;      // open substreams
    int sheetDepth_ = 1; // depth of the current sheet's substream
    int skipDepth_ = 0;  // inside a substream that is skipped (charts) while depth_ >= skipDepth_
    // Shared formulas of the sheet by their first cell, the cell a PtgExp token names.
    std::unordered_map<std::uint32_t, SharedFormula> shared_;
    int recordCount_ = 0;
    int biff4Formats_ = 0; // FORMAT records of a BIFF2-4 file, numbered from 50
};

void Reader::Run() {
    ReadFirstBof();
    if (book_.OnProgress) book_.OnProgress(book_, 0);
    Record rec;
    while (cursor_.Next(rec)) {
        ++recordCount_;
        if (recordCount_ % 100 == 0) Progress();
        if (rec.length > maxRecord_) continue; // longer than any record of the version: skipped
        try {
            if (rec.id == 0x000A) {
                if (HandleEof()) break;
                continue;
            }
            if (IsBof(rec.id)) {
                HandleBof(rec);
                continue;
            }
            if (skipDepth_ > 0) continue;
            if (StoreCommonCell(rec)) continue;
            Dispatch(rec);
        } catch (const biff::RecordTooShort&) {
            continue; // a damaged record holds nothing that can be used
        } catch (const std::exception& e) {
            throw EXlsError("Error on reading record # " + std::to_string(recordCount_) + "\r" +
                            e.what());
        }
    }
    if (book_.OnProgress) book_.OnProgress(book_, 100);
}

void Reader::Progress() {
    if (!book_.OnProgress || stream_.empty()) return;
    double pct =
        static_cast<double>(cursor_.Position()) * 100.0 / static_cast<double>(stream_.size());
    book_.OnProgress(book_, static_cast<int>(std::lround(pct)));
}

void Reader::ReadFirstBof() {
    Record rec;
    if (stream_.size() < 4 || (Get16(stream_, 0) & 0xFF) != 0x09)
        throw EXlsError("BOF is missing in file");
    if (Get16(stream_, 2) > 256) throw EXlsError("Invalid BOF size");
    if (!cursor_.Next(rec)) throw EXlsError("BOF is missing in file");
    depth_ = 1;
    if (rec.length >= 4 && Get16(rec.data, 2) == kBofWorksheet) {
        currentSheet_ = 0;
        insideWorksheet_ = true;
    }
    book_.IsMac = biff8_ && rec.length >= 12 && (Get32(rec.data, 8) & 0x10) != 0;
}

void Reader::HandleBof(const Record& rec) {
    ++depth_;
    if (skipDepth_ > 0) return;
    std::uint16_t type = rec.length >= 4 ? Get16(rec.data, 2) : 0;
    if (depth_ > 2 || insideWorksheet_) {
        skipDepth_ = depth_; // a chart or other substream embedded in a sheet
        return;
    }
    // The sheet this BOF starts: the BOUNDSHEET entry that points at it, else the next one.
    SheetName* entry = nullptr;
    auto at = namesByPosition_.find(static_cast<std::uint32_t>(rec.offset));
    if (at != namesByPosition_.end() && !names_[at->second].taken) entry = &names_[at->second];
    while (!entry && nextName_ < names_.size())
        if (!names_[nextName_++].taken) entry = &names_[nextName_ - 1];
    if (entry) {
        entry->taken = true;
        ++namesTaken_;
    }
    if (type == kBofChart) {
        skipDepth_ = depth_; // a chart sheet holds no cells
        return;
    }
    if (currentSheet_ < 0 && book_.Sheets.Count() > 0) {
        currentSheet_ = 0;
    } else {
        if (book_.Sheets.Count() >= kMaxSheets) throw BiffError("Too many sheets");
        book_.Sheets.Add();
        currentSheet_ = book_.Sheets.Count() - 1;
    }
    shared_.clear();
    if (entry) Sheet().SetName(entry->name);
    insideWorksheet_ = type == kBofWorksheet;
    sheetDepth_ = depth_;
}

// True when reading ends here.
bool Reader::HandleEof() {
    if (depth_ > 0) --depth_;
    if (skipDepth_ > 0) {
        if (depth_ < skipDepth_) skipDepth_ = 0;
        return false;
    }
    if (depth_ < sheetDepth_) insideWorksheet_ = false;
    if (depth_ > 0) return false;
    insideWorksheet_ = false;
    shared_.clear();
    return namesTaken_ >= names_.size();
}

void Reader::Dispatch(const Record& rec) {
    FieldReader in(rec.data);
    TSheet* sheet = nullptr;
    switch (rec.id) {
    // ---- workbook globals
    case 0x0085:
        ReadBoundSheet(rec);
        break;
    case 0x0042:
        book_.SetCodepage(Get16(rec.data, 0));
        break;
    case 0x0031:
    case 0x0231:
        ReadFont(rec);
        break;
    case 0x041E:
    case 0x001E:
        ReadFormat(rec);
        break;
    case 0x00E0:
    case 0x0043:
    case 0x0243:
    case 0x0443:
        ReadXF(rec);
        break;
    case 0x0293:
        ReadStyle(rec);
        break;
    case 0x0092:
        ReadPalette(rec);
        break;
    case 0x00FC:
        ReadSst(rec);
        break;
    case 0x003D:
        ReadWindow1(rec);
        break;
    case 0x008C:
        book_.Country = {Get16(rec.data, 0), Get16(rec.data, 2)};
        break;
    case 0x0022:
        book_.Date1904 = Get16(rec.data, 0) != 0;
        break;
    case 0x005C:
        ReadWriteAccess(rec);
        break;
    case 0x005B:
        book_.ReadOnly = Get16(rec.data, 0) == 1;
        break;
    case 0x0019:
        book_.BookProtected = Get16(rec.data, 0) != 0;
        break;
    case 0x0040:
        book_.Backup = Get16(rec.data, 0) != 0;
        break;
    case 0x01B7:
        book_.RefreshAll = Get16(rec.data, 0) != 0;
        break;
    case 0x00DA:
        book_.OptionsDialog.SaveExtLinkVal = Get16(rec.data, 0) != 0;
        break;
    case 0x000E:
        book_.OptionsDialog.PrecisionAsDisplayed = Get16(rec.data, 0) == 0;
        break;
    case 0x008D:
        book_.OptionsDialog.ShowObjects =
            static_cast<TShowObjects>(std::min<int>(Get16(rec.data, 0), 2));
        break;
    case 0x000D: {
        std::uint16_t mode = Get16(rec.data, 0);
        book_.OptionsDialog.CalcMode = mode == 0   ? cmManual
                                       : mode == 1 ? cmAutomatic
                                                   : cmAutoExTables;
        break;
    }
    case 0x01AF:
        book_.Prot4Rev = Get16(rec.data, 0);
        break;
    case 0x005F:
        book_.SaveRecalc = Get16(rec.data, 0);
        break;
    case 0x002F:
        throw BiffError("File is password protected");

    // ---- sheet settings
    case 0x0200:
    case 0x0000:
        ReadDimensions(rec);
        break;
    case 0x0208:
        ReadRow(rec);
        break;
    case 0x007D:
        ReadColInfo(rec);
        break;
    case 0x0055:
        if ((sheet = SheetOrNull())) sheet->DefaultColWidth = Get16(rec.data, 0);
        break;
    case 0x0225:
        if ((sheet = SheetOrNull())) sheet->DefaultRowHeight = Get16(rec.data, 2);
        break;
    case 0x00E5:
        ReadMergedCells(rec);
        break;
    case 0x023E:
        ReadWindow2(rec);
        break;
    case 0x00A0:
        if ((sheet = SheetOrNull())) {
            int num = static_cast<std::int16_t>(Get16(rec.data, 0));
            int den = static_cast<std::int16_t>(Get16(rec.data, 2));
            if (den != 0 && num > 0 && den > 0)
                sheet->Zoom = static_cast<std::uint16_t>(std::lround(num * 100.0 / den));
        }
        break;
    case 0x0041:
        ReadPane(rec);
        break;
    case 0x0081:
        ReadWsBool(rec);
        break;
    case 0x000C:
        if ((sheet = SheetOrNull())) sheet->CalcCount = Get16(rec.data, 0);
        break;
    case 0x0010:
        if ((sheet = SheetOrNull())) sheet->Delta = GetDouble(rec.data, 0);
        break;
    case 0x0011:
        if ((sheet = SheetOrNull())) {
            if (Get16(rec.data, 0) != 0)
                sheet->Options.Include(soIteration);
            else
                sheet->Options.Exclude(soIteration);
        }
        break;
    case 0x000F:
        if ((sheet = SheetOrNull())) {
            if (Get16(rec.data, 0) == 0)
                sheet->Options.Include(soR1C1Mode);
            else
                sheet->Options.Exclude(soR1C1Mode);
        }
        break;
    case 0x0082:
        if ((sheet = SheetOrNull())) sheet->GridSet = Get16(rec.data, 0);
        break;
    case 0x0080:
        if ((sheet = SheetOrNull()))
            for (std::size_t i = 0; i < 4; ++i) sheet->Guts[i] = Get16(rec.data, 2 * i);
        break;
    case 0x0014:
    case 0x0015:
        if ((sheet = SheetOrNull()) && rec.length > 0)
            ReadHeaderFooter(rec, rec.id == 0x0014 ? sheet->PrintSettings.Header
                                                   : sheet->PrintSettings.Footer);
        break;
    case 0x0026:
    case 0x0027:
    case 0x0028:
    case 0x0029:
        if ((sheet = SheetOrNull())) {
            double m = GetDouble(rec.data, 0);
            TPrintSettings& p = sheet->PrintSettings;
            (rec.id == 0x0026   ? p.MarginLeft
             : rec.id == 0x0027 ? p.MarginRight
             : rec.id == 0x0028 ? p.MarginTop
                                : p.MarginBottom) = m;
        }
        break;
    case 0x00A1:
        ReadSetup(rec);
        break;
    case 0x002A:
    case 0x002B:
    case 0x0083:
    case 0x0084:
        if ((sheet = SheetOrNull())) {
            TPrintSetupOption o = rec.id == 0x002A   ? psoRowColHeading
                                  : rec.id == 0x002B ? psoGridlines
                                  : rec.id == 0x0083 ? psoHorizCenter
                                                     : psoVertCenter;
            if (Get16(rec.data, 0) != 0)
                sheet->PrintSettings.Options.Include(o);
            else
                sheet->PrintSettings.Options.Exclude(o);
        }
        break;

    // ---- cells
    case 0x0201: {
        int row = in.U16(), col = in.U16(), xf = in.U16();
        TSheet& s = Sheet();
        if (InRange(col, row)) s.SetCellBlank(col, row, xf);
        break;
    }
    case 0x0203: {
        int row = in.U16(), col = in.U16(), xf = in.U16();
        double v = in.F64();
        TSheet& s = Sheet();
        if (InRange(col, row)) s.SetCellNumber(col, row, v, xf);
        break;
    }
    case 0x027E:
    case 0x007E: {
        int row = in.U16(), col = in.U16(), xf = in.U16();
        double v = biff::DecodeRk(in.U32());
        TSheet& s = Sheet();
        if (InRange(col, row)) s.SetCellNumber(col, row, v, xf);
        break;
    }
    case 0x00BD:
        ReadMulRk(rec);
        break;
    case 0x00BE:
        ReadMulBlank(rec);
        break;
    case 0x00FD:
        ReadLabelSst(rec);
        break;
    case 0x0204:
    case 0x00D6:
        ReadLabel(rec);
        break;
    case 0x0205:
        ReadBoolErr(rec);
        break;
    case 0x0006:
        if (version_ <= xvExcel21)
            ReadBiff2Formula(rec);
        else
            ReadFormula(rec);
        break;
    case 0x0206:
    case 0x0406:
        ReadFormula(rec);
        break;
    case 0x0001:
    case 0x0002:
    case 0x0003:
    case 0x0004:
    case 0x0005:
        if (version_ <= xvExcel21) ReadBiff2Cell(rec);
        break;
    default:
        break; // names, notes, drawings, validations, links and the rest are not used
    }
}

// ---- globals ------------------------------------------------------------------------------

// BOUNDSHEET: a sheet's name and the stream position of its BOF.
void Reader::ReadBoundSheet(const Record& rec) {
    FieldReader in(rec.data);
    std::uint32_t pos = in.U32();
    in.Skip(2); // visibility and sheet type
    std::string name = Text(ReadString(in, true));
    namesByPosition_.try_emplace(pos, names_.size());
    names_.push_back({std::move(name), pos});
}

// FONT: one font; the fifth record of the file becomes font 5 since BIFF has no font 4.
void Reader::ReadFont(const Record& rec) {
    FieldReader in(rec.data);
    TXFont& font = book_.Fonts.Add();
    std::uint16_t height = in.U16();
    std::uint16_t grbit = in.U16();
    font.Size = height / 20;
    if (version_ <= xvExcel21) {
        if (grbit & 0x01) font.Style.Include(xfsBold);
        if (grbit & 0x02) font.Style.Include(xfsItalic);
        if (grbit & 0x04) font.Underline = xulSingle;
        if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
        font.Name = Text(biff::ReadByteString(in, true));
    } else if (rec.id == 0x0231 || version_ < xvExcel50) {
        std::uint16_t color = in.U16();
        if (grbit & 0x01) font.Style.Include(xfsBold);
        if (grbit & 0x02) font.Style.Include(xfsItalic);
        if (grbit & 0x04) font.Underline = xulSingle;
        if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
        font.Color = color >= 65 ? xcBlack : static_cast<TExcelColor>(color);
        font.Name = Text(biff::ReadByteString(in, true));
    } else {
        std::uint16_t color = in.U16();
        std::uint16_t weight = in.U16();
        std::uint16_t escapement = in.U16();
        std::uint8_t underline = in.U8();
        in.Skip(1); // family
        font.Charset = in.U8();
        in.Skip(1);
        if (weight > 699) font.Style.Include(xfsBold);
        if (grbit & 0x02) font.Style.Include(xfsItalic);
        if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
        font.Color = color >= 256 ? xcBlack : static_cast<TExcelColor>(color);
        font.SubSuperScript = static_cast<TXSubSuperscript>(escapement <= 2 ? escapement : 0);
        switch (underline) {
        case 0x01:
            font.Underline = xulSingle;
            break;
        case 0x02:
            font.Underline = xulDouble;
            break;
        case 0x21:
            font.Underline = xulSingleAccount;
            break;
        case 0x22:
            font.Underline = xulDoubleAccount;
            break;
        default:
            font.Underline = xulNone;
            break;
        }
        font.Name = Text(ReadString(in, true));
    }
    if (book_.Fonts.Count() == 4) book_.Fonts.Add();
}

// FORMAT: a number-format string at its list index (BIFF4 and older: appended from 50 on).
void Reader::ReadFormat(const Record& rec) {
    FieldReader in(rec.data);
    TCellFormats& formats = book_.Formats;
    if (version_ >= xvExcel50 && rec.id == 0x041E) {
        int index = in.U16();
        BiffText t = biff8_ ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true);
        formats.SetNumberFormatEntry(index, Text(t));
        return;
    }
    if (rec.id == 0x041E) in.Skip(2);
    formats.SetNumberFormatEntry(kBuiltInNumberFormats + biff4Formats_++,
                                 Text(biff::ReadByteString(in, true)));
}

// XF: one cell format, held as the BIFF8 XF image; older layouts are converted into it.
void Reader::ReadXF(const Record& rec) {
    TCellFormat& f = book_.Formats.Add();
    Bytes d = rec.data;
    TXFImage& img = f.Image();
    if (rec.id == 0x00E0 && biff8_) {
        f.SetFontIndex(Get16(d, 0));
        f.SetNumberFormatIndex(Get16(d, 2));
        img.Protection = Get16(d, 4);
        img.Alignment = Get16(d, 6);
        img.Indent = Get16(d, 8);
        img.BorderStyle = Get16(d, 10);
        img.BorderColor = Get16(d, 12);
        img.BorderPattern = Get32(d, 14);
        img.FillColor = Get16(d, 18);
        img.BackColorAsSet = static_cast<std::uint8_t>((img.FillColor >> 7) & 0x7F);
    } else if (rec.id == 0x00E0) {
        // BIFF5: 16 bytes.
        f.SetFontIndex(Get16(d, 0));
        f.SetNumberFormatIndex(Get16(d, 2));
        img.Protection = Get16(d, 4);
        std::uint8_t align = d.size() > 6 ? d[6] : 0x20;
        std::uint8_t orientUsed = d.size() > 7 ? d[7] : 0;
        static constexpr std::uint8_t kRotation[4] = {0, 255, 90, 180};
        img.Alignment =
            static_cast<std::uint16_t>((align & 0x7F) | (kRotation[orientUsed & 3] << 8));
        img.Indent = static_cast<std::uint16_t>((orientUsed & 0xFC) << 8);
        std::uint32_t fill = Get32(d, 8);
        std::uint32_t border = Get32(d, 12);
        std::uint32_t foreColor = fill & 0x7F, backColor = (fill >> 7) & 0x7F;
        std::uint32_t pattern = (fill >> 16) & 0x3F;
        std::uint32_t bottomStyle = (fill >> 22) & 0x07, bottomColor = (fill >> 25) & 0x7F;
        std::uint32_t topStyle = border & 0x07, leftStyle = (border >> 3) & 0x07;
        std::uint32_t rightStyle = (border >> 6) & 0x07, topColor = (border >> 9) & 0x7F;
        std::uint32_t leftColor = (border >> 16) & 0x7F, rightColor = (border >> 23) & 0x7F;
        img.BorderStyle = static_cast<std::uint16_t>(leftStyle | rightStyle << 4 | topStyle << 8 |
                                                     bottomStyle << 12);
        img.BorderColor = static_cast<std::uint16_t>(leftColor | rightColor << 7);
        img.BorderPattern = topColor | bottomColor << 7 | 0x40u << 14 | pattern << 26;
        img.FillColor = static_cast<std::uint16_t>(foreColor | backColor << 7);
        img.BackColorAsSet = static_cast<std::uint8_t>(backColor);
    } else if (rec.id == 0x0443) {
        // BIFF4: 12 bytes; format numbers count the file's own FORMAT records.
        f.SetFontIndex(d.size() > 0 ? d[0] : 0);
        int fmt = d.size() > 1 ? d[1] : 0;
        f.SetNumberFormatIndex(biff4Formats_ > 0 ? fmt + kBuiltInNumberFormats : fmt);
        img.Protection = Get16(d, 2);
        std::uint8_t align = d.size() > 4 ? d[4] : 0x20;
        std::uint8_t orientUsed = d.size() > 5 ? d[5] : 0;
        static constexpr std::uint8_t kRotation[4] = {0, 255, 90, 180};
        img.Alignment =
            static_cast<std::uint16_t>((align & 0x3F) | (kRotation[orientUsed & 3] << 8));
        img.Indent = static_cast<std::uint16_t>((orientUsed & 0xFC) << 8);
        std::uint16_t fill = Get16(d, 6);
        std::uint32_t border = Get32(d, 8);
        std::uint32_t pattern = fill & 0x3F, foreColor = (fill >> 6) & 0x1F,
                      backColor = (fill >> 11) & 0x1F;
        std::uint32_t topStyle = border & 0x07, topColor = (border >> 3) & 0x1F;
        std::uint32_t leftStyle = (border >> 8) & 0x07, leftColor = (border >> 11) & 0x1F;
        std::uint32_t bottomStyle = (border >> 16) & 0x07, bottomColor = (border >> 19) & 0x1F;
        std::uint32_t rightStyle = (border >> 24) & 0x07, rightColor = (border >> 27) & 0x1F;
        img.BorderStyle = static_cast<std::uint16_t>(leftStyle | rightStyle << 4 | topStyle << 8 |
                                                     bottomStyle << 12);
        img.BorderColor = static_cast<std::uint16_t>(leftColor | rightColor << 7);
        img.BorderPattern = topColor | bottomColor << 7 | 0x40u << 14 | pattern << 26;
        img.FillColor = static_cast<std::uint16_t>(foreColor | backColor << 7);
        img.BackColorAsSet = static_cast<std::uint8_t>(backColor);
    }
    // BIFF3 and older: a default format keeps the XF numbering of the file.
}

// STYLE: built-in styles are kept for writing; user styles are dropped.
void Reader::ReadStyle(const Record& rec) {
    std::uint16_t xf = Get16(rec.data, 0);
    if (!(xf & 0x8000)) return;
    TStyleRecord style;
    style.XF = xf;
    style.BuiltIn = rec.length > 2 ? rec.data[2] : 0;
    style.Level = rec.length > 3 ? rec.data[3] : 0xFF;
    book_.Styles.push_back(style);
}

// PALETTE: custom colours for palette entries 8 onward.
void Reader::ReadPalette(const Record& rec) {
    FieldReader in(rec.data);
    std::size_t count = std::min<std::size_t>({in.U16(), 57, in.Remaining() / 4});
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t r = in.U8(), g = in.U8(), b = in.U8();
        in.Skip(1);
        book_.Palette[8 + i] = r | g << 8 | b << 16;
    }
}

// SST: the shared string table, from this record and its CONTINUE records.
void Reader::ReadSst(const Record& rec) {
    struct Sink : biff::SstSink {
        TSST2& Sst;
        int CodePage;
        bool Latin1;
        Sink(TSST2& sst, int codePage)
            : Sst(sst), CodePage(codePage), Latin1(codePage == 1200 || codePage == 21010) {}
        void Reserve(std::size_t entries) override { Sst.Reserve(entries); }
        void Entry(bool wide, std::string_view chars) override {
            if (wide || Latin1 || IsAscii(chars)) {
                const auto count =
                    static_cast<std::uint32_t>(wide ? chars.size() / 2 : chars.size());
                Sst.AppendEntry(wide ? 1 : 0, count, chars);
                return;
            }
            // 8-bit text in another code page: held as UTF-16 so that it is written back right.
            std::u16string w = codepage::Utf8ToUtf16(biff::EightBitToUtf8(chars, CodePage));
            std::string bytes;
            bytes.reserve(w.size() * 2);
            for (char16_t c : w) {
                bytes += static_cast<char>(c & 0xFF);
                bytes += static_cast<char>(c >> 8);
            }
            Sst.AppendEntry(1, static_cast<std::uint32_t>(w.size()), bytes);
        }
    } sink(book_.Sheets.SST(), book_.Codepage());
    book_.Sheets.SST().SetTotalCount(biff::ReadSst(rec, cursor_, sink));
}

// WINDOW1: workbook window position, size, options and the active sheet.
void Reader::ReadWindow1(const Record& rec) {
    FieldReader in(rec.data);
    TWorkbookData& w = book_.Workbook;
    w.Left = in.U16();
    w.Top = in.U16();
    w.Width = in.U16();
    w.Height = in.U16();
    if (in.Remaining() < 2) return;
    std::uint16_t opt = in.U16();
    TSet<TWorkbookOption> o;
    if (opt & 0x01) o.Include(woHidden);
    if (opt & 0x02) o.Include(woIconized);
    if (opt & 0x08) o.Include(woHScroll);
    if (opt & 0x10) o.Include(woVScroll);
    if (opt & 0x20) o.Include(woTabs);
    w.Options = o;
    if (in.Remaining() >= 2) w.SelectedTab = in.U16();
}

// WRITEACCESS: the name of the user who saved the file.
void Reader::ReadWriteAccess(const Record& rec) {
    if (rec.length >= 2 && rec.data[0] == ' ' && rec.data[1] == ' ') {
        book_.UserName.clear();
        return;
    }
    std::string name;
    if (version_ <= xvExcel40) {
        name = ToStr(rec.data.first(std::min<std::size_t>(31, rec.length)));
        name = Text({false, name});
    } else {
        FieldReader in(rec.data);
        name = Text(biff8_ ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true));
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    book_.UserName = name;
}

// ---- sheet settings -------------------------------------------------------------------------

// DIMENSIONS: the sheet's used range as the file states it.
void Reader::ReadDimensions(const Record& rec) {
    TSheet* sheet = SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::uint32_t row1, row2;
    if (biff8_ && rec.length >= 14) {
        row1 = in.U32();
        row2 = in.U32();
    } else {
        row1 = in.U16();
        row2 = in.U16();
    }
    std::uint16_t col1 = in.U16(), col2 = in.U16();
    TUsedRange r;
    r.FirstRow = static_cast<std::uint16_t>(std::min<std::uint32_t>(row1, kMaxRow));
    r.LastRow =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(row2 > 0 ? row2 - 1 : 0, kMaxRow));
    r.FirstCol = col1;
    r.LastCol = static_cast<std::uint16_t>(col2 > 0 ? col2 - 1 : 0);
    sheet->SetUsedRange(r);
}

// ROW: a row entry with its height, options and format.
void Reader::ReadRow(const Record& rec) {
    TSheet* sheet = SheetOrNull();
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

// COLINFO: width, format and outline state of a column range.
void Reader::ReadColInfo(const Record& rec) {
    TSheet* sheet = SheetOrNull();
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

// MERGEDCELLS: merged ranges of the sheet.
void Reader::ReadMergedCells(const Record& rec) {
    TSheet* sheet = SheetOrNull();
    if (!sheet) return;
    FieldReader in(rec.data);
    std::size_t count = std::min<std::size_t>(in.U16(), in.Remaining() / 8);
    for (std::size_t i = 0; i < count; ++i) {
        int row1 = in.U16(), row2 = in.U16(), col1 = in.U16(), col2 = in.U16();
        sheet->MergedCells.Add(col1, row1, col2, row2);
    }
}

// WINDOW2: display options of the sheet and its zoom.
void Reader::ReadWindow2(const Record& rec) {
    TSheet* sheet = SheetOrNull();
    if (!sheet) return;
    std::uint16_t opt = Get16(rec.data, 0);
    auto set = [&](TSheetOption o, bool on) {
        if (on)
            sheet->Options.Include(o);
        else
            sheet->Options.Exclude(o);
    };
    set(soShowFormulas, opt & 0x0001);
    set(soGridlines, opt & 0x0002);
    set(soRowColHeadings, opt & 0x0004);
    set(soShowZeros, opt & 0x0010);
    if (opt & 0x0008) {
        sheet->Options.Include(soFrozenPanes);
        sheet->Pane.PaneType = ptFrozen;
    }
    if (biff8_ && rec.length >= 14) {
        sheet->ZoomPreview = Get16(rec.data, 10);
        sheet->Zoom = Get16(rec.data, 12);
    }
}

// PANE: frozen or split panes.
void Reader::ReadPane(const Record& rec) {
    TSheet* sheet = SheetOrNull();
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

// WSBOOL: workspace options of the sheet.
void Reader::ReadWsBool(const Record& rec) {
    TSheet* sheet = SheetOrNull();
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

// SETUP: page setup of the sheet.
void Reader::ReadSetup(const Record& rec) {
    TSheet* sheet = SheetOrNull();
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

// HEADER, FOOTER: page header and footer text.
void Reader::ReadHeaderFooter(const Record& rec, std::string& target) {
    FieldReader in(rec.data);
    target = Text(biff8_ ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true));
}

// ---- cells --------------------------------------------------------------------------------

// A BIFF5 file whose code page says UTF-16 holds its non-ASCII texts as UTF-16 bytes.
BiffText Reader::Normalized(const BiffText& t) const {
    int cp = book_.Codepage();
    if (biff8_ || t.wide || (cp != 1200 && cp != 21010) || t.bytes.size() % 2 != 0 ||
        IsAscii(t.bytes))
        return t;
    return {true, t.bytes};
}

std::uint32_t Reader::AddText(const BiffText& text) {
    BiffText t = Normalized(text);
    TSST2& sst = book_.Sheets.SST();
    if (t.wide) return sst.AddWide(Utf16FromBytes(t.bytes));
    int cp = book_.Codepage();
    if (IsAscii(t.bytes) || cp == 1200 || cp == 21010) return sst.Add8Bit(t.bytes);
    // 8-bit text of another code page is held as UTF-16, so that it reads and writes right.
    return sst.AddWide(codepage::Utf8ToUtf16(biff::EightBitToUtf8(t.bytes, cp)));
}

// LABEL, RSTRING: a text cell holding its own characters.
void Reader::ReadLabel(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    BiffText t = biff::ReadContinuedString(rec, 6, cursor_, biff8_);
    TSheet& s = Sheet();
    if (!InRange(col, row)) return;
    s.SetCellSSTIndex(col, row, AddText(t), xf);
}

// The records that make up most of a sheet (LABELSST, RK, NUMBER) in their usual sizes, taken
// on a short path; false leaves the record to Dispatch.
bool Reader::StoreCommonCell(const Record& rec) {
    if (currentSheet_ < 0) return false;
    const std::uint8_t* d = rec.data.data();
    switch (rec.id) {
    case 0x00FD:
        if (rec.length != 10) return false;
        break;
    case 0x027E:
        if (rec.length != 10) return false;
        break;
    case 0x0203:
        if (rec.length != 14) return false;
        break;
    default:
        return false;
    }
    // The sizes are checked above; the host is little-endian, as the records are.
    static_assert(std::endian::native == std::endian::little);
    const auto load16 = [d](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, d + at, 2);
        return static_cast<int>(v);
    };
    const int row = load16(0), col = load16(2), xf = load16(4);
    if (col > kMaxCol) return true; // dropped, as on the long path
    TSheet& s = Sheet();
    std::uint32_t value;
    std::memcpy(&value, d + 6, 4);
    switch (rec.id) {
    case 0x00FD:
        if (value < book_.Sheets.SST().Count()) s.SetCellSSTIndex(col, row, value, xf);
        break;
    case 0x027E:
        s.SetCellNumber(col, row, biff::DecodeRk(value), xf);
        break;
    default: {
        double number;
        std::memcpy(&number, d + 6, 8);
        s.SetCellNumber(col, row, number, xf);
        break;
    }
    }
    return true;
}

// LABELSST: a text cell pointing into the string table.
void Reader::ReadLabelSst(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    std::uint32_t index = in.U32();
    TSheet& s = Sheet();
    // An index beyond the table would fail every later read of the cell: such a cell is dropped.
    if (!InRange(col, row) || index >= book_.Sheets.SST().Count()) return;
    s.SetCellSSTIndex(col, row, index, xf);
}

// MULRK: numbers of adjacent cells of one row.
void Reader::ReadMulRk(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    std::size_t count = rec.length >= 6 ? (rec.length - 6u) / 6u : 0;
    TSheet& s = Sheet();
    for (std::size_t i = 0; i < count; ++i, ++col) {
        int xf = in.U16();
        double v = biff::DecodeRk(in.U32());
        if (InRange(col, row)) s.SetCellNumber(col, row, v, xf);
    }
}

// MULBLANK: formatted empty cells of one row.
void Reader::ReadMulBlank(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    std::size_t count = rec.length >= 6 ? (rec.length - 6u) / 2u : 0;
    TSheet& s = Sheet();
    for (std::size_t i = 0; i < count; ++i, ++col) {
        int xf = in.U16();
        if (InRange(col, row)) s.SetCellBlank(col, row, xf);
    }
}

// BOOLERR: a boolean or an error value.
void Reader::ReadBoolErr(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    std::uint8_t value = in.U8(), isError = in.U8();
    TSheet& s = Sheet();
    if (!InRange(col, row)) return;
    if (isError)
        s.SetCellError(col, row, ErrorNumberOfCode(value), xf);
    else
        s.SetCellBoolean(col, row, value != 0, xf);
}

// BIFF2 INTEGER, NUMBER, LABEL, BLANK, BOOLERR: cells with a 3-byte attribute field.
void Reader::ReadBiff2Cell(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    in.Skip(3);
    TSheet& s = Sheet();
    if (!InRange(col, row)) return;
    switch (rec.id) {
    case 0x0001:
        s.SetCellBlank(col, row, -1);
        break;
    case 0x0002:
        s.SetCellNumber(col, row, in.U16(), -1);
        break;
    case 0x0003:
        s.SetCellNumber(col, row, in.F64(), -1);
        break;
    case 0x0004:
        s.SetCellSSTIndex(col, row, AddText(biff::ReadByteString(in, true)), -1);
        break;
    case 0x0005: {
        std::uint8_t value = in.U8(), isError = in.U8();
        if (isError)
            s.SetCellError(col, row, ErrorNumberOfCode(value), -1);
        else
            s.SetCellBoolean(col, row, value != 0, -1);
        break;
    }
    default:
        break;
    }
}

// SHRFMLA: tokens shared by a range of formula cells.
std::optional<SharedFormula> Reader::ReadShrFmla(const Record& rec) {
    FieldReader in(rec.data);
    SharedFormula f;
    f.row1 = in.U16();
    f.row2 = in.U16();
    f.col1 = in.U8();
    f.col2 = in.U8();
    in.Skip(2);
    std::size_t cce = in.U16();
    f.tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    return f;
}

namespace {

// Size of a token's operand bytes, or -1 when the walk cannot go on.
int TokenSize(std::uint8_t ptg, Bytes t, std::size_t at, bool biff8) {
    if (ptg < 0x20) {
        switch (ptg) {
        case 0x01:
        case 0x02:
            return biff8 ? 4 : 4;
        case 0x17: { // string constant
            if (at + 1 > t.size()) return -1;
            std::size_t cch = t[at];
            if (!biff8) return static_cast<int>(1 + cch);
            if (at + 2 > t.size()) return -1;
            return static_cast<int>(2 + cch * ((t[at + 1] & 1) ? 2 : 1));
        }
        case 0x19: { // attribute; CHOOSE carries a jump table
            if (at + 3 > t.size()) return -1;
            std::uint8_t type = t[at];
            std::size_t data = t[at + 1] | (t[at + 2] << 8);
            return static_cast<int>(3 + ((type & 0x04) ? (data + 1) * 2 : 0));
        }
        case 0x1C:
        case 0x1D:
            return 1;
        case 0x1E:
            return 2;
        case 0x1F:
            return 8;
        default:
            return (ptg >= 0x03 && ptg <= 0x16) ? 0 : -1;
        }
    }
    switch (ptg & 0x1F) {
    case 0x00:
        return 7; // array constant (values follow the formula)
    case 0x01:
        return biff8 ? 2 : 2; // function
    case 0x02:
        return biff8 ? 3 : 3; // function with argument count
    case 0x03:
        return biff8 ? 4 : 14; // name
    case 0x04:
        return biff8 ? 4 : 3; // reference
    case 0x05:
        return biff8 ? 8 : 6; // area
    case 0x06:
    case 0x07:
    case 0x08:
        return 6; // memory area tokens
    case 0x09:
        return 2;
    case 0x0A:
        return biff8 ? 4 : 3; // deleted reference
    case 0x0B:
        return biff8 ? 8 : 6; // deleted area
    case 0x0C:
        return biff8 ? 4 : 3; // relative reference
    case 0x0D:
        return biff8 ? 8 : 6; // relative area
    case 0x19:
        return biff8 ? 6 : 24; // external name
    case 0x1A:
        return biff8 ? 6 : 17; // 3-D reference
    case 0x1B:
        return biff8 ? 10 : 20; // 3-D area
    case 0x1C:
        return biff8 ? 6 : 17; // deleted 3-D reference
    case 0x1D:
        return biff8 ? 10 : 20; // deleted 3-D area
    default:
        return -1;
    }
}

void Put16(std::string& s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Turns the relative references of shared tokens into references of the cell at (col, row).
std::string AdjustSharedTokens(std::string tokens, int col, int row, bool biff8) {
    Bytes t(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
    std::size_t at = 0;
    while (at < t.size()) {
        std::uint8_t ptg = t[at];
        int size = TokenSize(ptg, t, at + 1, biff8);
        if (size < 0 || at + 1 + static_cast<std::size_t>(size) > t.size()) break;
        std::uint8_t base = ptg & 0x1F;
        if (ptg >= 0x20 && (base == 0x0C || base == 0x0D)) {
            int refs = base == 0x0C ? 1 : 2;
            for (int i = 0; i < refs; ++i) {
                if (biff8) {
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + 2 * i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt] | (t[cAt + 1] << 8);
                    if (cl & 0x8000) rw = (row + static_cast<std::int16_t>(rw)) & 0xFFFF;
                    if (cl & 0x4000)
                        cl = (cl & 0xC000) | ((col + static_cast<std::int8_t>(cl & 0xFF)) & 0xFF);
                    Put16(tokens, rAt, rw);
                    Put16(tokens, cAt, cl);
                } else {
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt];
                    if (rw & 0x8000) {
                        int off = static_cast<int>(rw & 0x3FFF);
                        if (off & 0x2000) off -= 0x4000;
                        rw = (rw & 0xC000) | ((row + off) & 0x3FFF);
                    }
                    if (rw & 0x4000) cl = (col + static_cast<std::int8_t>(cl)) & 0xFF;
                    Put16(tokens, rAt, rw);
                    tokens[cAt] = static_cast<char>(cl);
                }
            }
            tokens[at] = static_cast<char>(ptg - 0x08); // reference / area token of the same class
            t = Bytes(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
        }
        at += 1 + static_cast<std::size_t>(size);
    }
    return tokens;
}

} // namespace

void Reader::RememberShared(const Record& rec) {
    if (auto f = ReadShrFmla(rec)) {
        std::uint32_t key =
            static_cast<std::uint32_t>(f->row1) << 16 | static_cast<std::uint32_t>(f->col1);
        shared_.insert_or_assign(key, std::move(*f));
    }
}

// Tokens for a cell whose formula refers to the shared formula starting at the cell the PtgExp
// token names; the cell's own tokens when there is none that covers it.
std::string Reader::SharedTokensFor(int col, int row, std::string_view own) {
    if (own.size() < 5) return std::string(own);
    std::uint32_t baseRow = static_cast<std::uint8_t>(own[1]) | static_cast<std::uint8_t>(own[2])
                                                                    << 8;
    std::uint32_t baseCol = static_cast<std::uint8_t>(own[3]);
    auto it = shared_.find(baseRow << 16 | baseCol);
    if (it == shared_.end()) return std::string(own);
    const SharedFormula& f = it->second;
    if (row < f.row1 || row > f.row2 || col < f.col1 || col > f.col2) return std::string(own);
    return AdjustSharedTokens(f.tokens, col, row, biff8_);
}

// FORMULA: a formula cell with its cached result; shared formulas, array formulas and text
// results are completed from the records that follow.
void Reader::ReadFormula(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    Bytes result = in.Take(8);
    std::uint16_t flags = in.U16();
    if (rec.id == 0x0006) in.Skip(4); // BIFF5 and BIFF8 carry a chain field
    std::size_t cce = in.U16();
    std::string tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    std::uint16_t shrfmla = biff8_ ? 0x04BC : 0x00BC;
    bool refersOut = !tokens.empty() && tokens[0] == 0x01 && rec.id == 0x0006;

    Record next;
    if (refersOut && (flags & 0x0008)) {
        if (cursor_.Peek(next) && (next.id == 0x04BC || next.id == shrfmla)) {
            cursor_.Next(next);
            ++recordCount_;
            RememberShared(next);
        }
        tokens = SharedTokensFor(col, row, tokens);
    } else if (refersOut && cursor_.Peek(next) && next.id == 0x0221) {
        cursor_.Next(next);
        ++recordCount_;
        bool number = !(result[0] < 4 && result[6] == 0xFF && result[7] == 0xFF);
        if (number) {
            TSheet& s = Sheet();
            if (!InRange(col, row)) return;
            TFormulaData data;
            data.Tokens = tokens;
            data.ArrayTokens = ToStr(next.data);
            s.SetCellFormula(col, row, ckArrayFormula, std::move(data), GetDouble(result, 0), 0,
                             xf);
            return;
        }
    }
    FinishFormula(col, row, xf, result, std::move(tokens));
}

void Reader::FinishFormula(int col, int row, int xf, Bytes result, std::string tokens) {
    TSheet& s = Sheet();
    TFormulaData data;
    bool special = result[0] < 4 && result[6] == 0xFF && result[7] == 0xFF;
    if (!special) {
        if (tokens.empty() || !InRange(col, row)) return;
        data.Tokens = std::move(tokens);
        s.SetCellFormula(col, row, ckNumberFormula, std::move(data), GetDouble(result, 0), 0, xf);
        return;
    }
    data.Tokens = std::move(tokens);
    switch (result[0]) {
    case 0: { // text: the STRING record that follows holds it
        Record next;
        std::uint16_t shrfmla = biff8_ ? 0x04BC : 0x00BC;
        if (cursor_.Peek(next) && (next.id == 0x04BC || next.id == shrfmla)) {
            cursor_.Next(next);
            ++recordCount_;
            RememberShared(next);
        }
        if (!cursor_.Peek(next) || (next.id != 0x0207 && next.id != 0x0007)) return;
        cursor_.Next(next);
        ++recordCount_;
        BiffText t;
        if (next.id == 0x0007) {
            FieldReader sin(next.data);
            t = biff::ReadByteString(sin, true);
        } else {
            t = biff::ReadContinuedString(next, 0, cursor_, biff8_);
        }
        data.Text = Text(t);
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckStringFormula, std::move(data), 0, 0, xf);
        return;
    }
    case 1:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckBooleanFormula, std::move(data), 0, result[2] != 0, xf);
        return;
    case 2:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckErrorFormula, std::move(data), 0,
                             static_cast<std::uint8_t>(ErrorNumberOfCode(result[2])), xf);
        return;
    default:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckStringFormula, std::move(data), 0, 0, xf);
        return;
    }
}

// BIFF2 FORMULA: attribute field of 3 bytes, one-byte option and token length.
void Reader::ReadBiff2Formula(const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    in.Skip(3);
    Bytes result = in.Take(8);
    in.Skip(1);
    std::size_t cce = in.U8();
    std::string tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    FinishFormula(col, row, -1, result, std::move(tokens));
}

} // namespace

TExcelVersion VersionFromBof(std::span<const std::uint8_t> stream, TExcelVersion detected) {
    if (stream.size() < 8) return detected;
    switch (Get16(stream, 0)) {
    case 0x0009:
        return xvExcel21;
    case 0x0209:
        return xvExcel30;
    case 0x0409:
        return xvExcel40;
    case 0x0809: {
        std::uint16_t vers = Get16(stream, 4);
        if (vers == 0x0600) return xvExcel97;
        if (vers == 0x0500 || vers == 0x0400 || vers == 0x0300 || vers == 0x0200) return xvExcel50;
        return detected;
    }
    default:
        return detected;
    }
}

void TXlsReader::Run(std::span<const std::uint8_t> stream, TExcelVersion detected) {
    TExcelVersion version = VersionFromBof(stream, detected);
    book_.SetVersion(version);
    // Without a CODEPAGE record 8-bit texts are taken as Windows Latin 1.
    book_.SetCodepage(1252);
    Reader(book_, stream, version).Run();
}

void TXlsReader::Run() {
    TXlsStream stream(&book_.PreservedItems, book_.PreserveMacros);
    TExcelVersion detected = stream.OpenRead(book_.Filename);
    try {
        Run(stream.Contents(), detected);
    } catch (...) {
        if (stream.Changed()) stream.ThrowChanged();
        throw;
    }
    if (stream.Changed()) stream.ThrowChanged();
    stream.Close();
}

} // namespace tw::xls
