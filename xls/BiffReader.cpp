// The record walk: substreams (BOF, EOF), the table of record readers, texts of the file.
#include "xls/BiffReader.h"

#include "platform/codepage.h"
#include "xls/BiffReaderRecords.h"
#include "xls/PackageReader.h"

#include <array>
#include <cmath>
#include <string>

namespace tw::xls {

namespace reader {

namespace {

// More sheets than any real workbook holds: a damaged or hostile file.
constexpr int kMaxSheets = 4096;

bool IsBof(std::uint16_t id) {
    return id == biff::kBOF2 || id == biff::kBOF3 || id == biff::kBOF4 || id == biff::kBOF;
}

std::u16string Utf16FromBytes(std::string_view bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return s;
}

struct TRecordEntry {
    std::uint16_t Id;
    TRecordReader Read;
};

// Every record the model takes something from; the others (names, notes, drawings,
// validations, links and the rest) are passed over.
constexpr TRecordEntry kRecordReaders[] = {
    // Workbook globals
    {biff::kBoundSheet, ReadBoundSheet},
    {biff::kCodepage, ReadCodepage},
    {biff::kCountry, ReadCountry},
    {biff::kDateMode, ReadDateMode},
    {biff::kWriteAccess, ReadWriteAccess},
    {biff::kFileSharing, ReadFileSharing},
    {biff::kFilePass, ReadFilePass},
    {biff::kWindowProtect, ReadWindowProtect},
    {biff::kProt4Rev, ReadProt4Rev},
    {biff::kWindow1, ReadWindow1},
    {biff::kBackup, ReadBackup},
    {biff::kHideObj, ReadHideObj},
    {biff::kPrecision, ReadPrecision},
    {biff::kRefreshAll, ReadRefreshAll},
    {biff::kBookBool, ReadBookBool},
    {biff::kCalcMode, ReadCalcMode},
    {biff::kSaveRecalc, ReadSaveRecalc},
    // Formats
    {biff::kFont, ReadFont},
    {biff::kFont3, ReadFont3},
    {biff::kFormat, ReadFormat},
    {biff::kFormat2, ReadFormat2},
    {biff::kXF, ReadXF},
    {biff::kXF4, ReadXF4},
    {biff::kXF3, ReadXF2},
    {biff::kXF2, ReadXF2},
    {biff::kStyle, ReadStyle},
    {biff::kPalette, ReadPalette},
    // Shared string table
    {biff::kSST, ReadSST},
    // Sheet settings
    {biff::kDimensions, ReadDimensions},
    {biff::kDimensions2, ReadDimensions},
    {biff::kRow, ReadRow},
    {biff::kColInfo, ReadColInfo},
    {biff::kDefColWidth, ReadDefColWidth},
    {biff::kDefaultRowHeight, ReadDefaultRowHeight},
    {biff::kMergedCells, ReadMergedCells},
    {biff::kWindow2, ReadWindow2},
    {biff::kScl, ReadScl},
    {biff::kPane, ReadPane},
    {biff::kWsBool, ReadWsBool},
    {biff::kCalcCount, ReadCalcCount},
    {biff::kDelta, ReadDelta},
    {biff::kIteration, ReadIteration},
    {biff::kRefMode, ReadRefMode},
    {biff::kGridSet, ReadGridSet},
    {biff::kGuts, ReadGuts},
    {biff::kHeader, ReadHeader},
    {biff::kFooter, ReadFooter},
    {biff::kLeftMargin, ReadLeftMargin},
    {biff::kRightMargin, ReadRightMargin},
    {biff::kTopMargin, ReadTopMargin},
    {biff::kBottomMargin, ReadBottomMargin},
    {biff::kSetup, ReadSetup},
    {biff::kPrintHeaders, ReadPrintHeaders},
    {biff::kPrintGridlines, ReadPrintGridlines},
    {biff::kHCenter, ReadHCenter},
    {biff::kVCenter, ReadVCenter},
    // Cells
    {biff::kBlank, ReadBlank},
    {biff::kNumber, ReadNumber},
    {biff::kRK, ReadRK},
    {biff::kRKAlt, ReadRK},
    {biff::kMulRK, ReadMulRK},
    {biff::kMulBlank, ReadMulBlank},
    {biff::kLabelSST, ReadLabelSST},
    {biff::kLabel, ReadLabel},
    {biff::kRString, ReadLabel},
    {biff::kBoolErr, ReadBoolErr},
    {biff::kBlank2, ReadBlank2},
    {biff::kInteger2, ReadInteger2},
    {biff::kNumber2, ReadNumber2},
    {biff::kLabel2, ReadLabel2},
    {biff::kBoolErr2, ReadBoolErr2},
    // Formulas
    {biff::kFormula, ReadFormula},
    {biff::kFormula3, ReadFormula3},
    {biff::kFormula4, ReadFormula3},
};

// The readers by record number, up to the highest number read: one look-up per record.
constexpr std::size_t kTableSize = [] {
    std::size_t size = 0;
    for (const TRecordEntry& e : kRecordReaders) size = std::max<std::size_t>(size, e.Id + 1u);
    return size;
}();

constexpr std::array<TRecordReader, kTableSize> kReaderTable = [] {
    std::array<TRecordReader, kTableSize> table{};
    for (const TRecordEntry& e : kRecordReaders) {
        if (table[e.Id]) throw "a record number has two readers";
        table[e.Id] = e.Read;
    }
    return table;
}();

} // namespace

TBiffReader::TBiffReader(TXlsWorkbook& book, Bytes stream, TExcelVersion version,
                         TXlsStream* source)
    : book_(book), stream_(stream), cursor_(stream), source_(source), version_(version),
      biff8_(version == xvExcel97),
      maxRecord_(version == xvExcel97 ? biff::kMaxRecordBiff8 : biff::kMaxRecordOld) {}

void TBiffReader::Run() {
    ReadFirstBof();
    if (book_.OnProgress) book_.OnProgress(book_, 0);
    Record rec;
    while (cursor_.Next(rec)) {
        ++recordCount_;
        if (recordCount_ % 100 == 0) {
            Progress();
            // Records are read once, in order: what lies well behind this one is done with.
            if (source_ && rec.offset >= released_ + kReleaseStep) {
                source_->ReleaseBefore(rec.offset);
                released_ = rec.offset;
            }
        }
        if (rec.length > maxRecord_) continue; // longer than any record of the version: skipped
        try {
            if (rec.id == biff::kEOF) {
                if (ReadEOF()) break;
                continue;
            }
            if (IsBof(rec.id)) {
                ReadBOF(rec);
                continue;
            }
            if (skipDepth_ > 0) continue;
            if (rec.id < kTableSize) {
                if (const TRecordReader read = kReaderTable[rec.id]) read(*this, rec);
            }
        } catch (const biff::RecordTooShort&) {
            continue; // a damaged record holds nothing that can be used
        } catch (const std::exception& e) {
            throw EXlsError("Error on reading record # " + std::to_string(recordCount_) + "\r" +
                            e.what());
        }
    }
    if (book_.OnProgress) book_.OnProgress(book_, 100);
}

void TBiffReader::Progress() {
    if (!book_.OnProgress || stream_.empty()) return;
    double pct =
        static_cast<double>(cursor_.Position()) * 100.0 / static_cast<double>(stream_.size());
    book_.OnProgress(book_, static_cast<int>(std::lround(pct)));
}

bool TBiffReader::TakeNext(Record& next, std::uint16_t id, std::uint16_t alt) {
    if (!cursor_.Peek(next) || (next.id != id && next.id != alt)) return false;
    cursor_.Next(next);
    ++recordCount_;
    return true;
}

// The BOF that opens the stream: a worksheet of its own in BIFF2-4, else the globals.
void TBiffReader::ReadFirstBof() {
    Record rec;
    if (stream_.size() < 4 || (Get16(stream_, 0) & 0xFF) != 0x09)
        throw EXlsError("BOF is missing in file");
    if (Get16(stream_, 2) > 256) throw EXlsError("Invalid BOF size");
    if (!cursor_.Next(rec)) throw EXlsError("BOF is missing in file");
    depth_ = 1;
    if (rec.length >= 4 && Get16(rec.data, 2) == biff::kBofWorksheet) {
        currentSheet_ = 0;
        insideWorksheet_ = true;
    }
    book_.IsMac = biff8_ && rec.length >= 12 && (Get32(rec.data, 8) & 0x10) != 0;
}

// BOF: the start of a sheet, or of a substream inside one (charts) that is skipped.
void TBiffReader::ReadBOF(const Record& rec) {
    ++depth_;
    if (skipDepth_ > 0) return;
    std::uint16_t type = rec.length >= 4 ? Get16(rec.data, 2) : 0;
    if (depth_ > 2 || insideWorksheet_) {
        skipDepth_ = depth_; // a chart or other substream embedded in a sheet
        return;
    }
    // The sheet this BOF starts: the BOUNDSHEET entry that points at it, else the next one.
    TSheetName* entry = nullptr;
    auto at = namesByPosition_.find(static_cast<std::uint32_t>(rec.offset));
    if (at != namesByPosition_.end() && !names_[at->second].Taken) entry = &names_[at->second];
    while (!entry && nextName_ < names_.size())
        if (!names_[nextName_++].Taken) entry = &names_[nextName_ - 1];
    if (entry) {
        entry->Taken = true;
        ++namesTaken_;
    }
    if (type == biff::kBofChart) {
        skipDepth_ = depth_; // a chart sheet holds no cells
        return;
    }
    if (currentSheet_ < 0 && book_.Sheets.Count() > 0) {
        currentSheet_ = 0;
    } else {
        if (book_.Sheets.Count() >= kMaxSheets) throw biff::EBiffError("Too many sheets");
        book_.Sheets.Add();
        currentSheet_ = book_.Sheets.Count() - 1;
    }
    shared_.clear();
    if (entry) Sheet().SetName(entry->Name);
    insideWorksheet_ = type == biff::kBofWorksheet;
    sheetDepth_ = depth_;
}

// EOF: the end of a substream; true when reading ends here.
bool TBiffReader::ReadEOF() {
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

void TBiffReader::AddSheetName(std::string name, std::uint32_t position) {
    namesByPosition_.try_emplace(position, names_.size());
    names_.push_back({std::move(name), position});
}

void TBiffReader::RememberShared(TSharedFormula formula) {
    const std::uint32_t key =
        static_cast<std::uint32_t>(formula.Row1) << 16 | static_cast<std::uint32_t>(formula.Col1);
    shared_.insert_or_assign(key, std::move(formula));
}

const TSharedFormula* TBiffReader::FindShared(int row, int col) const {
    auto it = shared_.find(static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(col));
    return it == shared_.end() ? nullptr : &it->second;
}

// A BIFF5 file whose code page says UTF-16 holds its non-ASCII texts as UTF-16 bytes.
BiffText TBiffReader::Normalized(const BiffText& t) const {
    int cp = book_.Codepage();
    if (biff8_ || t.wide || (cp != 1200 && cp != 21010) || t.bytes.size() % 2 != 0 ||
        IsAscii(t.bytes))
        return t;
    return {true, t.bytes};
}

std::uint32_t TBiffReader::AddText(const BiffText& text) {
    BiffText t = Normalized(text);
    TSST2& sst = book_.Sheets.SST();
    if (t.wide) return sst.AddWide(Utf16FromBytes(t.bytes));
    int cp = book_.Codepage();
    if (IsAscii(t.bytes) || cp == 1200 || cp == 21010) return sst.Add8Bit(t.bytes);
    // 8-bit text of another code page is held as UTF-16, so that it reads and writes right.
    return sst.AddWide(codepage::Utf8ToUtf16(biff::EightBitToUtf8(t.bytes, cp)));
}

} // namespace reader

TExcelVersion VersionFromBof(std::span<const std::uint8_t> stream, TExcelVersion detected) {
    if (stream.size() < 8) return detected;
    switch (biff::Get16(stream, 0)) {
    case biff::kBOF2:
        return xvExcel21;
    case biff::kBOF3:
        return xvExcel30;
    case biff::kBOF4:
        return xvExcel40;
    case biff::kBOF: {
        std::uint16_t vers = biff::Get16(stream, 4);
        if (vers == 0x0600) return xvExcel97;
        if (vers == 0x0500 || vers == 0x0400 || vers == 0x0300 || vers == 0x0200) return xvExcel50;
        return detected;
    }
    default:
        return detected;
    }
}

void TXlsReader::Run(std::span<const std::uint8_t> stream, TExcelVersion detected,
                     TXlsStream* source) {
    TExcelVersion version = VersionFromBof(stream, detected);
    book_.SetVersion(version);
    // Without a CODEPAGE record 8-bit texts are taken as Windows Latin 1.
    book_.SetCodepage(1252);
    reader::TBiffReader(book_, stream, version, source).Run();
}

void TXlsReader::Run() {
    TXlsStream stream(&book_.PreservedItems, book_.PreserveMacros);
    TExcelVersion detected = stream.OpenRead(book_.Filename);
    try {
        // The format is judged by the content, whatever the file's name: a ZIP package is an
        // .xlsx or .ods workbook (a compound file starts otherwise).
        if (detected == xvNone && zip::LooksLikeZip(stream.Contents()))
            ReadPackage(book_, stream.Contents());
        else
            Run(stream.Contents(), detected, &stream);
    } catch (...) {
        if (stream.Changed()) stream.ThrowChanged();
        throw;
    }
    if (stream.Changed()) stream.ThrowChanged();
    stream.Close();
}

} // namespace tw::xls
