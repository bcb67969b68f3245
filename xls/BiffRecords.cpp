/*
 * Implements the decoding helpers for BIFF record data: bounds-checked reads of doubles and byte
 * runs, RK numbers, conversion of 8-bit and UTF-16 text to UTF-8, the BIFF string layouts, and the
 * shared string table. ReadSst drives an SstStream that moves from the SST record into the
 * following CONTINUE records through the caller's RecordCursor. It hands each entry to an SstSink,
 * and the collecting overload builds an SstTable along the same path. ReadContinuedString likewise
 * follows CONTINUE records for STRING or LABEL text. Short fields raise RecordTooShort, a
 * malformed string table raises EBiffError, and RecordName finds listing names by a linear scan.
 */
#include "xls/BiffRecords.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tw::xls::biff {

void ThrowTooShort() {
    throw RecordTooShort();
}

// The loop runs from byte 7 down to 0, so byte at+7 ends up in the top bits: a little-endian read.
// The memcpy then reinterprets those 64 bits as a double.
double GetDouble(Bytes data, std::size_t at) {
    if (at + 8 > data.size()) throw RecordTooShort();
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[at + static_cast<std::size_t>(i)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The position moves only after GetDouble succeeds, so a RecordTooShort leaves pos_ where it was.
double FieldReader::F64() {
    double v = GetDouble(data_, pos_);
    pos_ += 8;
    return v;
}

Bytes FieldReader::Take(std::size_t n) {
    // n is compared with Remaining() rather than pos_+n being compared with the size, so a huge n
    // cannot wrap. The span views the record's buffer and lives only as long as that buffer.
    if (n > Remaining()) throw RecordTooShort();
    Bytes part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
}

// With bit 1 set, bits 2-31 hold a signed integer: 0x192 gives 402>>2 = 100, 0x193 gives 1, and
// 0xFFFFFFFE gives -1 because the shift keeps the sign. Otherwise bits 2-31 become the high half
// of a double: 0x3FF00000 gives 1.0.
double DecodeRk(std::uint32_t rk) {
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    if (rk & 0x01) v /= 100;
    return v;
}

// Pure ASCII input, including an empty string, is copied without calling a converter. Other bytes
// go by code page, with 1200 and 21010 treated as Latin-1.
std::string EightBitToUtf8(std::string_view bytes, int codePage) {
    bool ascii = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(bytes);
    if (codePage == 1200 || codePage == 21010) return codepage::Latin1ToUtf8(bytes);
    return codepage::CodePageToUtf8(bytes, codePage);
}

std::string BiffText::ToUtf8(int codePage) const {
    // For wide text the code page is ignored.
    return wide ? codepage::Utf16LeToUtf8(bytes) : EightBitToUtf8(bytes, codePage);
}

namespace {

std::string AsString(Bytes b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

bool KnownOption(std::uint8_t option) {
    // The mask clears bits 0, 2 and 3, so any other bit (0x02, 0x10, ...) makes ReadSst throw.
    return (option & ~0x0D) == 0; // 0, 1, 4, 5, 8, 9, 12, 13
}

} // namespace

// Field order: count, option byte, run count (U16) if bit 3 is set, phonetic size (U32) if bit 2
// is set, the characters, then 4 bytes per run and the phonetic bytes.
BiffText ReadUnicodeString(FieldReader& in, bool shortCount) {
    std::size_t count = shortCount ? in.U8() : in.U16();
    BiffText text;
    // A non-zero count with nothing left still reaches U8, which throws RecordTooShort.
    if (in.Remaining() == 0 && count == 0) return text; // empty text may omit its option byte
    std::uint8_t option = in.U8();
    std::size_t runs = (option & 0x08) ? in.U16() : 0;
    std::size_t phonetic = (option & 0x04) ? in.U32() : 0;
    text.wide = option & 0x01;
    // The clamp below rounds wide text down to whole characters: a wide count of 5 with 7 bytes
    // left gives min(10, 6) = 6 bytes, which is 3 characters.
    std::size_t bytes = text.wide ? count * 2 : count;
    // Writers sometimes overstate the count; keep what the record holds.
    bytes = std::min(bytes, in.Remaining() & (text.wide ? ~std::size_t{1} : ~std::size_t{0}));
    text.bytes = AsString(in.Take(bytes));
    // The skip is clamped to what remains, so missing run or phonetic bytes are not an error.
    in.Skip(std::min(in.Remaining(), runs * 4 + phonetic));
    return text;
}

// There is no option byte, so wide stays false; an overstated count is cut to the bytes present.
BiffText ReadByteString(FieldReader& in, bool shortCount) {
    std::size_t count = shortCount ? in.U8() : in.U16();
    BiffText text;
    text.bytes = AsString(in.Take(std::min(count, in.Remaining())));
    return text;
}

namespace {

// Reads bytes of the string table across record boundaries.
class SstStream {
public:
    // cursor_ is the caller's cursor, so each NextPiece consumes a record from the caller's own
    // walk.
    SstStream(Bytes first, RecordCursor& cursor) : cur_(first), cursor_(cursor) {}

    // Counts only the current piece, not the CONTINUE records that follow it.
    std::size_t Avail() const { return cur_.size() - pos_; }

    // Moves to the next CONTINUE record; anything else means the table is cut short.
    void NextPiece() {
        // Peek comes first so that a record that is not a CONTINUE is not consumed by Next.
        Record rec;
        if (!cursor_.Peek(rec) || rec.id != kContinue)
            throw EBiffError("CONTINUE record is missing in SST");
        cursor_.Next(rec);
        cur_ = rec.data;
        pos_ = 0;
    }

    // The loop also steps over empty CONTINUE records. Because U16 and U32 are built from U8, a
    // field may straddle a record boundary, for example the low byte at the end of SST and the
    // high byte in the CONTINUE.
    std::uint8_t U8() {
        while (Avail() == 0) NextPiece();
        return cur_[pos_++];
    }
    std::uint16_t U16() {
        std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32() {
        std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    // Run and phonetic data may span several pieces, so this walks piece by piece.
    void Skip(std::size_t n) {
        while (n > 0) {
            while (Avail() == 0) NextPiece();
            std::size_t k = std::min(n, Avail());
            pos_ += k;
            n -= k;
        }
    }
    // Does not cross pieces; callers pass n no larger than Avail().
    Bytes Take(std::size_t n) {
        Bytes b = cur_.subspan(pos_, n);
        pos_ += n;
        return b;
    }

private:
    Bytes cur_;
    std::size_t pos_ = 0;
    RecordCursor& cursor_;
};

// Latin-1 widening to UTF-16LE: byte 0x41 becomes 41 00.
void WidenInto(std::string& out, Bytes bytes) {
    for (std::uint8_t b : bytes) {
        out += static_cast<char>(b);
        out += '\0';
    }
}

} // namespace

std::uint32_t ReadSst(const Record& sst, RecordCursor& cursor, SstSink& sink) {
    SstStream in(sst.data, cursor);
    // total is only passed back to the caller; unique drives the loop.
    const std::uint32_t total = in.U32();
    const std::uint32_t unique = in.U32();
    // Every entry takes at least three bytes of this record and its CONTINUE records: never
    // trust the count beyond them.
    std::size_t bytes = sst.data.size();
    RecordCursor pieces = cursor;
    for (Record next; pieces.Next(next) && next.id == kContinue;) bytes += next.length;
    // Caps the reservation against a false count: an SST of 8224 bytes plus one CONTINUE of 100
    // bytes gives 8324/3+1 = 2775 entries, however large unique is.
    sink.Reserve(std::min<std::size_t>(unique, bytes / 3 + 1));
    std::string joined;
    for (std::uint32_t i = 0; i < unique; ++i) {
        // The count and option byte of each entry may themselves fall in a new CONTINUE record.
        std::size_t count = in.U16();
        std::uint8_t option = in.U8();
        if (!KnownOption(option)) {
            char msg[80];
            // The message carries the option byte in hex and the entry number counted from 1.
            std::snprintf(msg, sizeof msg, "STT: Unhandled string type in Read (%.2X) # %u", option,
                          i + 1);
            throw EBiffError(msg);
        }
        std::size_t runs = (option & 0x08) ? in.U16() : 0;
        std::size_t phonetic = (option & 0x04) ? in.U32() : 0;
        bool wide = option & 0x01;
        std::size_t width = wide ? 2 : 1;
        // Only as many characters as fit whole in the current piece; a wide piece with 7 bytes
        // left holds 3.
        std::size_t first = std::min(count, in.Avail() / width);
        if (first == count) {
            // Fast path: the entry lies in one piece and is passed as a view into the record data,
            // keeping its own width.
            const Bytes chars = in.Take(count * width);
            in.Skip(runs * 4 + phonetic);
            sink.Entry(wide,
                       std::string_view(reinterpret_cast<const char*>(chars.data()), chars.size()));
            continue;
        }
        // Characters continue in the next record, each piece with its own option byte; the
        // pieces may switch between 8-bit and UTF-16, so the entry is kept as UTF-16.
        joined.clear();
        // count*2 because the joined entry is always UTF-16LE.
        joined.reserve(count * 2);
        std::size_t left = count;
        std::size_t n = first;
        for (;;) {
            Bytes piece = in.Take(n * width);
            if (wide)
                joined.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            else
                WidenInto(joined, piece);
            left -= n;
            if (left == 0) break;
            in.Take(in.Avail()); // an odd byte cannot start a character
            // Throws EBiffError if the next record is not a CONTINUE.
            in.NextPiece();
            n = 0;
            // An empty CONTINUE leaves left unchanged; the loop appends nothing and moves on to
            // the next piece.
            if (in.Avail() == 0) continue;
            // Each new piece starts with its own option byte, of which only bit 0 is read.
            // Example: 10 characters with 6 of them 8-bit in SST, then a CONTINUE with option 0x01
            // and 8 bytes, gives 6 widened plus 4 wide characters.
            wide = in.U8() & 0x01;
            width = wide ? 2 : 1;
            n = std::min(left, in.Avail() / width);
        }
        in.Skip(runs * 4 + phonetic);
        // joined is reused for the next entry, so the view is valid only during the call, as
        // SstSink requires.
        sink.Entry(true, joined);
    }
    // This is the total from the header, not the number of entries read.
    return total;
}

SstTable ReadSst(const Record& sst, RecordCursor& cursor) {
    struct Collect : SstSink {
        std::vector<SstEntry> Entries;
        void Reserve(std::size_t entries) override { Entries.reserve(entries); }
        // The view dies when the call returns, so it is copied. runCount and phoneticSize stay 0
        // because ReadSst does not pass them on.
        void Entry(bool wide, std::string_view chars) override {
            SstEntry e;
            e.option = wide ? 1 : 0;
            e.chars = std::string(chars);
            Entries.push_back(std::move(e));
        }
    } collect;
    SstTable table;
    table.total = ReadSst(sst, cursor, collect);
    table.entries = std::move(collect.Entries);
    return table;
}

BiffText ReadContinuedString(const Record& rec, std::size_t offset, RecordCursor& cursor,
                             bool biff8) {
    FieldReader in(rec.data, offset);
    std::size_t count = in.U16();
    BiffText text;
    // Older texts have no option byte in the CONTINUE records. With count 300, 250 bytes in the
    // record and a CONTINUE of 80 bytes, only 50 of those are taken.
    if (!biff8) {
        // 8-bit characters; a writer may carry on a long text in CONTINUE records.
        text.bytes = AsString(in.Take(std::min(count, in.Remaining())));
        Record next;
        while (text.bytes.size() < count && cursor.Peek(next) && next.id == kContinue) {
            cursor.Next(next);
            text.bytes += AsString(
                next.data.first(std::min<std::size_t>(count - text.bytes.size(), next.length)));
        }
        return text;
    }
    // An empty BIFF8 text returns before the option byte is read.
    if (count == 0) return text;
    bool wide = in.U8() & 0x01;
    std::size_t n = std::min(count, in.Remaining() / (wide ? 2 : 1));
    // The whole text fits in this record: it keeps its 8-bit or UTF-16 form.
    if (n == count) {
        text.wide = wide;
        text.bytes = AsString(in.Take(wide ? count * 2 : count));
        return text;
    }
    // Pieces may switch width, so the joined text is always UTF-16LE.
    text.wide = true;
    std::size_t left = count;
    for (;;) {
        Bytes piece = in.Take(wide ? n * 2 : n);
        if (wide)
            text.bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        else
            WidenInto(text.bytes, piece);
        left -= n;
        if (left == 0) break;
        // Unlike ReadSst, a missing CONTINUE here ends the text quietly instead of throwing.
        Record next;
        if (!cursor.Peek(next) || next.id != kContinue) break; // keep what the file holds
        cursor.Next(next);
        in = FieldReader(next.data);
        // An empty CONTINUE has no option byte; n = 0 appends nothing and moves on.
        if (in.Remaining() == 0) {
            n = 0;
            continue;
        }
        wide = in.U8() & 0x01;
        n = std::min(left, in.Remaining() / (wide ? 2 : 1));
    }
    return text;
}

// The table maps several ids to one name (the four BOF forms, for example). The returned views
// point at string literals and so stay valid for the whole program.
std::string_view RecordName(std::uint16_t id) {
    struct Name {
        std::uint16_t id;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {kDimensions2, "DIMENSIONS"},
        {kBlank2, "BLANK"},
        {kInteger2, "INTEGER"},
        {kNumber2, "NUMBER"},
        {kLabel2, "LABEL"},
        {kBoolErr2, "BOOLERR"},
        {kFormula, "FORMULA"},
        {kString2, "STRING"},
        {kRow2, "ROW"},
        {kBOF2, "BOF"},
        {kEOF, "EOF"},
        {kCalcCount, "CALCCOUNT"},
        {kCalcMode, "CALCMODE"},
        {kPrecision, "PRECISION"},
        {kRefMode, "REFMODE"},
        {kDelta, "DELTA"},
        {kIteration, "ITERATION"},
        {kProtect, "PROTECT"},
        {kPassword, "PASSWORD"},
        {kHeader, "HEADER"},
        {kFooter, "FOOTER"},
        {kExternSheet, "EXTERNSHEET"},
        {kName, "NAME"},
        {kWindowProtect, "WINDOWPROTECT"},
        {kVerticalPageBreaks, "VERTICALPAGEBREAKS"},
        {kHorizontalPageBreaks, "HORIZONTALPAGEBREAKS"},
        {kNote, "NOTE"},
        {kSelection, "SELECTION"},
        {kFormat2, "FORMAT"},
        {kDateMode, "1904"},
        {kExternName, "EXTERNNAME"},
        {kLeftMargin, "LEFTMARGIN"},
        {kRightMargin, "RIGHTMARGIN"},
        {kTopMargin, "TOPMARGIN"},
        {kBottomMargin, "BOTTOMMARGIN"},
        {kPrintHeaders, "PRINTHEADERS"},
        {kPrintGridlines, "PRINTGRIDLINES"},
        {kFilePass, "FILEPASS"},
        {kFont, "FONT"},
        {kContinue, "CONTINUE"},
        {kWindow1, "WINDOW1"},
        {kBackup, "BACKUP"},
        {kPane, "PANE"},
        {kCodepage, "CODEPAGE"},
        {kXF2, "XF"},
        {kPLS, "PLS"},
        {kDefColWidth, "DEFCOLWIDTH"},
        {kXCT, "XCT"},
        {kCRN, "CRN"},
        {kFileSharing, "FILESHARING"},
        {kWriteAccess, "WRITEACCESS"},
        {kObj, "OBJ"},
        {kSaveRecalc, "SAVERECALC"},
        {kColInfo, "COLINFO"},
        {kRKAlt, "RK"},
        {kGuts, "GUTS"},
        {kWsBool, "WSBOOL"},
        {kGridSet, "GRIDSET"},
        {kHCenter, "HCENTER"},
        {kVCenter, "VCENTER"},
        {kBoundSheet, "BOUNDSHEET"},
        {kCountry, "COUNTRY"},
        {kHideObj, "HIDEOBJ"},
        {kPalette, "PALETTE"},
        {kFnGroupCount, "FNGROUPCOUNT"},
        {kScl, "SCL"},
        {kSetup, "SETUP"},
        {kShrFmla5, "SHRFMLA"},
        {kMulRK, "MULRK"},
        {kMulBlank, "MULBLANK"},
        {kMMS, "MMS"},
        {kObProj, "OBPROJ"},
        {kRString, "RSTRING"},
        {kDBCell, "DBCELL"},
        {kBookBool, "BOOKBOOL"},
        {kXF, "XF"},
        {kInterfaceHdr, "INTERFACEHDR"},
        {kInterfaceEnd, "INTERFACEEND"},
        {kMergedCells, "MERGEDCELLS"},
        {kBitmap, "BITMAP"},
        {kMsoDrawingGroup, "MSODRAWINGGROUP"},
        {kMsoDrawing, "MSODRAWING"},
        {kMsoDrawingSelection, "MSODRAWINGSELECTION"},
        {kPhonetic, "PHONETIC"},
        {kSST, "SST"},
        {kLabelSST, "LABELSST"},
        {kExtSST, "EXTSST"},
        {kTabId, "TABID"},
        {kUseSelfs, "USESELFS"},
        {kDSF, "DSF"},
        {kSupBook, "SUPBOOK"},
        {kProt4Rev, "PROT4REV"},
        {kCondFmt, "CONDFMT"},
        {kCF, "CF"},
        {kDVal, "DVAL"},
        {kTxO, "TXO"},
        {kRefreshAll, "REFRESHALL"},
        {kHLink, "HLINK"},
        {kCodeName, "CODENAME"},
        {kProt4RevPass, "PROT4REVPASS"},
        {kDV, "DV"},
        {kExcel9File, "EXCEL9FILE"},
        {kRecalcId, "RECALCID"},
        {kDimensions, "DIMENSIONS"},
        {kBlank, "BLANK"},
        {kNumber, "NUMBER"},
        {kLabel, "LABEL"},
        {kBoolErr, "BOOLERR"},
        {kFormula3, "FORMULA"},
        {kString, "STRING"},
        {kRow, "ROW"},
        {kBOF3, "BOF"},
        {kIndex, "INDEX"},
        {kName3, "NAME"},
        {kArray, "ARRAY"},
        {kExternName3, "EXTERNNAME"},
        {kDefaultRowHeight, "DEFAULTROWHEIGHT"},
        {kFont3, "FONT"},
        {kTable, "TABLE"},
        {kWindow2, "WINDOW2"},
        {kXF3, "XF"},
        {kRK, "RK"},
        {kStyle, "STYLE"},
        {kFormula4, "FORMULA"},
        {kBOF4, "BOF"},
        {kFormat, "FORMAT"},
        {kXF4, "XF"},
        {kShrFmla, "SHRFMLA"},
        {kHLinkTooltip, "HLINKTOOLTIP"},
        {kBOF, "BOF"},
        {kSheetExt, "SHEETEXT"},
        {kBookExt, "BOOKEXT"},
        {kXFCrc, "XFCRC"},
        {kXFExt, "XFEXT"},
        {kCompat12, "COMPAT12"},
        {kStyleExt, "STYLEEXT"},
        {kTheme, "THEME"},
        {kMTRSettings, "MTRSETTINGS"},
        {kCompressPictures, "COMPRESSPICTURES"},
        {kForceFullCalculation, "FORCEFULLCALCULATION"},
    };
    for (const Name& n : kNames)
        if (n.id == id) return n.name;
    // An unknown id gives an empty view.
    return {};
}

} // namespace tw::xls::biff
