// BIFF records as the reader takes them: one small function per record, named after it, each
// filling the workbook model from one record's data. TBiffReader walks the stream, follows the
// substreams and calls them through one table (BiffReader.cpp). Grouped by part of the file like
// the writer: workbook globals (BiffReaderGlobals.cpp), formats (BiffReaderFormats.cpp), the
// shared string table (BiffReaderSst.cpp), sheet settings (BiffReaderSheet.cpp), cells
// (BiffReaderCells.cpp) and formulas (BiffReaderFormulas.cpp).
#pragma once

#include "xls/BiffRecords.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw::xls::reader {

using biff::BiffText;
using biff::Bytes;
using biff::FieldReader;
using biff::Get16;
using biff::Get32;
using biff::GetDouble;
using biff::Record;

inline bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline std::string ToStr(Bytes b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline bool InRange(int col, int row) {
    return col >= 0 && col <= kMaxCol && row >= 0 && row <= kMaxRow;
}

// A shared formula of the current sheet: the cells it covers and its tokens, which the cells
// of the model share.
struct TSharedFormula {
    int Row1, Row2, Col1, Col2;
    std::shared_ptr<const TSharedTokens> Tokens;
};

// The state of one read of a workbook stream: the model being filled, the record walk, the
// substream being read and what the globals hold for later records (sheet names, BIFF4 format
// numbers; shared formulas of the current sheet).
class TBiffReader {
public:
    TBiffReader(TXlsWorkbook& book, Bytes stream, TExcelVersion version,
                TXlsStream* source = nullptr);

    void Run();

    TXlsWorkbook& Book() { return book_; }
    TExcelVersion Version() const { return version_; }
    bool Biff8() const { return biff8_; }

    // The sheet being read; without one, "List index out of bounds (-1)".
    TSheet& Sheet() { return book_.Sheets.Items(currentSheet_); }
    TSheet* SheetOrNull() {
        return currentSheet_ >= 0 ? &book_.Sheets.Items(currentSheet_) : nullptr;
    }

    // Texts: a string field as the version stores it, and its UTF-8 form by the code page.
    BiffText ReadString(FieldReader& in, bool shortCount) const {
        return biff8_ ? biff::ReadUnicodeString(in, shortCount)
                      : biff::ReadByteString(in, shortCount);
    }
    std::string Text(const BiffText& t) const { return Normalized(t).ToUtf8(book_.Codepage()); }
    // A cell text added to the string table; returns its index.
    std::uint32_t AddText(const BiffText& t);

    // Records that carry on the one just read (CONTINUE pieces) are taken through the cursor.
    biff::RecordCursor& Cursor() { return cursor_; }
    // Takes the next record when it is `id` or `alt`, a record that belongs to the one before.
    bool TakeNext(Record& next, std::uint16_t id, std::uint16_t alt);
    bool TakeNext(Record& next, std::uint16_t id) { return TakeNext(next, id, id); }

    // A sheet name of the globals, for the BOF at `position` or else the next sheet.
    void AddSheetName(std::string name, std::uint32_t position);
    // The list number of the next FORMAT record of a BIFF2-4 file (counted from 0), and how
    // many there were so far.
    int NextBiff4Format() { return biff4Formats_++; }
    int Biff4Formats() const { return biff4Formats_; }

    // Shared formulas of the current sheet by their first cell, the cell a PtgExp token names.
    void RememberShared(TSharedFormula formula);
    const TSharedFormula* FindShared(int row, int col) const;

private:
    // A sheet name from BOUNDSHEET and the stream position of its BOF.
    struct TSheetName {
        std::string Name;
        std::uint32_t Position;
        bool Taken = false;
    };

    void ReadFirstBof();
    void ReadBOF(const Record& rec);
    bool ReadEOF();
    void Progress();
    BiffText Normalized(const BiffText& t) const;

    TXlsWorkbook& book_;
    Bytes stream_;
    biff::RecordCursor cursor_;
    // The file's stream, given back behind the cursor every kReleaseStep bytes.
    TXlsStream* source_;
    std::size_t released_ = 0;
    static constexpr std::size_t kReleaseStep = std::size_t{1} << 20;
    TExcelVersion version_;
    bool biff8_;
    std::size_t maxRecord_;

    std::vector<TSheetName> names_;
    std::unordered_map<std::uint32_t, std::size_t> namesByPosition_;
    std::size_t nextName_ = 0; // names before it are all taken
    std::size_t namesTaken_ = 0;
    int currentSheet_ = -1;
    bool insideWorksheet_ = false;
    int depth_ = 0;      // open substreams
    int sheetDepth_ = 1; // depth of the current sheet's substream
    int skipDepth_ = 0;  // inside a substream that is skipped (charts) while depth_ >= skipDepth_
    std::unordered_map<std::uint32_t, TSharedFormula> shared_;
    int recordCount_ = 0;
    int biff4Formats_ = 0; // FORMAT records of a BIFF2-4 file, numbered from 50
};

// Reads one record into the model.
using TRecordReader = void (*)(TBiffReader& r, const Record& rec);

// ---- Workbook globals ----
void ReadBoundSheet(TBiffReader& r, const Record& rec);
void ReadCodepage(TBiffReader& r, const Record& rec);
void ReadCountry(TBiffReader& r, const Record& rec);
void ReadDateMode(TBiffReader& r, const Record& rec);
void ReadWriteAccess(TBiffReader& r, const Record& rec);
void ReadFileSharing(TBiffReader& r, const Record& rec);
void ReadFilePass(TBiffReader& r, const Record& rec);
void ReadWindowProtect(TBiffReader& r, const Record& rec);
void ReadProt4Rev(TBiffReader& r, const Record& rec);
void ReadWindow1(TBiffReader& r, const Record& rec);
void ReadBackup(TBiffReader& r, const Record& rec);
void ReadHideObj(TBiffReader& r, const Record& rec);
void ReadPrecision(TBiffReader& r, const Record& rec);
void ReadRefreshAll(TBiffReader& r, const Record& rec);
void ReadBookBool(TBiffReader& r, const Record& rec);
void ReadCalcMode(TBiffReader& r, const Record& rec);
void ReadSaveRecalc(TBiffReader& r, const Record& rec);

// ---- Formats ----
void ReadFont(TBiffReader& r, const Record& rec);
void ReadFont3(TBiffReader& r, const Record& rec);
void ReadFormat(TBiffReader& r, const Record& rec);
void ReadFormat2(TBiffReader& r, const Record& rec);
void ReadXF(TBiffReader& r, const Record& rec);
void ReadXF4(TBiffReader& r, const Record& rec);
void ReadXF2(TBiffReader& r, const Record& rec);
void ReadStyle(TBiffReader& r, const Record& rec);
void ReadPalette(TBiffReader& r, const Record& rec);

// ---- Shared string table ----
void ReadSST(TBiffReader& r, const Record& rec);

// ---- Sheet settings ----
void ReadDimensions(TBiffReader& r, const Record& rec);
void ReadRow(TBiffReader& r, const Record& rec);
void ReadColInfo(TBiffReader& r, const Record& rec);
void ReadDefColWidth(TBiffReader& r, const Record& rec);
void ReadDefaultRowHeight(TBiffReader& r, const Record& rec);
void ReadMergedCells(TBiffReader& r, const Record& rec);
void ReadWindow2(TBiffReader& r, const Record& rec);
void ReadScl(TBiffReader& r, const Record& rec);
void ReadPane(TBiffReader& r, const Record& rec);
void ReadWsBool(TBiffReader& r, const Record& rec);
void ReadCalcCount(TBiffReader& r, const Record& rec);
void ReadDelta(TBiffReader& r, const Record& rec);
void ReadIteration(TBiffReader& r, const Record& rec);
void ReadRefMode(TBiffReader& r, const Record& rec);
void ReadGridSet(TBiffReader& r, const Record& rec);
void ReadGuts(TBiffReader& r, const Record& rec);
void ReadHeader(TBiffReader& r, const Record& rec);
void ReadFooter(TBiffReader& r, const Record& rec);
void ReadLeftMargin(TBiffReader& r, const Record& rec);
void ReadRightMargin(TBiffReader& r, const Record& rec);
void ReadTopMargin(TBiffReader& r, const Record& rec);
void ReadBottomMargin(TBiffReader& r, const Record& rec);
void ReadSetup(TBiffReader& r, const Record& rec);
void ReadPrintHeaders(TBiffReader& r, const Record& rec);
void ReadPrintGridlines(TBiffReader& r, const Record& rec);
void ReadHCenter(TBiffReader& r, const Record& rec);
void ReadVCenter(TBiffReader& r, const Record& rec);

// ---- Cells ----
void ReadBlank(TBiffReader& r, const Record& rec);
void ReadNumber(TBiffReader& r, const Record& rec);
void ReadRK(TBiffReader& r, const Record& rec);
void ReadMulRK(TBiffReader& r, const Record& rec);
void ReadMulBlank(TBiffReader& r, const Record& rec);
void ReadLabelSST(TBiffReader& r, const Record& rec);
void ReadLabel(TBiffReader& r, const Record& rec);
void ReadBoolErr(TBiffReader& r, const Record& rec);
void ReadBlank2(TBiffReader& r, const Record& rec);
void ReadInteger2(TBiffReader& r, const Record& rec);
void ReadNumber2(TBiffReader& r, const Record& rec);
void ReadLabel2(TBiffReader& r, const Record& rec);
void ReadBoolErr2(TBiffReader& r, const Record& rec);

// ---- Formulas ----
// FORMULA takes the records that complete it (SHRFMLA, ARRAY, STRING) itself; on their own
// those records hold nothing for the model.
void ReadFormula(TBiffReader& r, const Record& rec);
void ReadFormula3(TBiffReader& r, const Record& rec);

} // namespace tw::xls::reader
