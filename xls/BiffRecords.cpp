#include "xls/BiffRecords.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tw::xls::biff {

void ThrowTooShort() {
    throw RecordTooShort();
}

double GetDouble(Bytes data, std::size_t at) {
    if (at + 8 > data.size()) throw RecordTooShort();
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[at + static_cast<std::size_t>(i)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double FieldReader::F64() {
    double v = GetDouble(data_, pos_);
    pos_ += 8;
    return v;
}

Bytes FieldReader::Take(std::size_t n) {
    if (n > Remaining()) throw RecordTooShort();
    Bytes part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
}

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

std::string EightBitToUtf8(std::string_view bytes, int codePage) {
    bool ascii = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(bytes);
    if (codePage == 1200 || codePage == 21010) return codepage::Latin1ToUtf8(bytes);
    return codepage::CodePageToUtf8(bytes, codePage);
}

std::string BiffText::ToUtf8(int codePage) const {
    return wide ? codepage::Utf16LeToUtf8(bytes) : EightBitToUtf8(bytes, codePage);
}

namespace {

std::string AsString(Bytes b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

bool KnownOption(std::uint8_t option) {
    return (option & ~0x0D) == 0; // 0, 1, 4, 5, 8, 9, 12, 13
}

} // namespace

BiffText ReadUnicodeString(FieldReader& in, bool shortCount) {
    std::size_t count = shortCount ? in.U8() : in.U16();
    BiffText text;
    if (in.Remaining() == 0 && count == 0) return text; // empty text may omit its option byte
    std::uint8_t option = in.U8();
    std::size_t runs = (option & 0x08) ? in.U16() : 0;
    std::size_t phonetic = (option & 0x04) ? in.U32() : 0;
    text.wide = option & 0x01;
    std::size_t bytes = text.wide ? count * 2 : count;
    // Writers sometimes overstate the count; keep what the record holds.
    bytes = std::min(bytes, in.Remaining() & (text.wide ? ~std::size_t{1} : ~std::size_t{0}));
    text.bytes = AsString(in.Take(bytes));
    in.Skip(std::min(in.Remaining(), runs * 4 + phonetic));
    return text;
}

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
    SstStream(Bytes first, RecordCursor& cursor) : cur_(first), cursor_(cursor) {}

    std::size_t Avail() const { return cur_.size() - pos_; }

    // Moves to the next CONTINUE record; anything else means the table is cut short.
    void NextPiece() {
        Record rec;
        if (!cursor_.Peek(rec) || rec.id != kContinue)
            throw BiffError("CONTINUE record is missing in SST");
        cursor_.Next(rec);
        cur_ = rec.data;
        pos_ = 0;
    }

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
    void Skip(std::size_t n) {
        while (n > 0) {
            while (Avail() == 0) NextPiece();
            std::size_t k = std::min(n, Avail());
            pos_ += k;
            n -= k;
        }
    }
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

void WidenInto(std::string& out, Bytes bytes) {
    for (std::uint8_t b : bytes) {
        out += static_cast<char>(b);
        out += '\0';
    }
}

} // namespace

std::uint32_t ReadSst(const Record& sst, RecordCursor& cursor, SstSink& sink) {
    SstStream in(sst.data, cursor);
    const std::uint32_t total = in.U32();
    const std::uint32_t unique = in.U32();
    // Every entry takes at least three bytes: never trust the count beyond the data.
    sink.Reserve(std::min<std::size_t>(unique, (cursor.Size() - cursor.Position()) / 3 + 1));
    std::string joined;
    for (std::uint32_t i = 0; i < unique; ++i) {
        std::size_t count = in.U16();
        std::uint8_t option = in.U8();
        if (!KnownOption(option)) {
            char msg[80];
            std::snprintf(msg, sizeof msg, "STT: Unhandled string type in Read (%.2X) # %u", option,
                          i + 1);
            throw BiffError(msg);
        }
        std::size_t runs = (option & 0x08) ? in.U16() : 0;
        std::size_t phonetic = (option & 0x04) ? in.U32() : 0;
        bool wide = option & 0x01;
        std::size_t width = wide ? 2 : 1;
        std::size_t first = std::min(count, in.Avail() / width);
        if (first == count) {
            const Bytes chars = in.Take(count * width);
            in.Skip(runs * 4 + phonetic);
            sink.Entry(wide,
                       std::string_view(reinterpret_cast<const char*>(chars.data()), chars.size()));
            continue;
        }
        // Characters continue in the next record, each piece with its own option byte; the
        // pieces may switch between 8-bit and UTF-16, so the entry is kept as UTF-16.
        joined.clear();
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
            in.NextPiece();
            n = 0;
            if (in.Avail() == 0) continue;
            wide = in.U8() & 0x01;
            width = wide ? 2 : 1;
            n = std::min(left, in.Avail() / width);
        }
        in.Skip(runs * 4 + phonetic);
        sink.Entry(true, joined);
    }
    return total;
}

SstTable ReadSst(const Record& sst, RecordCursor& cursor) {
    struct Collect : SstSink {
        std::vector<SstEntry> Entries;
        void Reserve(std::size_t entries) override { Entries.reserve(entries); }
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
    if (count == 0) return text;
    bool wide = in.U8() & 0x01;
    std::size_t n = std::min(count, in.Remaining() / (wide ? 2 : 1));
    if (n == count) {
        text.wide = wide;
        text.bytes = AsString(in.Take(wide ? count * 2 : count));
        return text;
    }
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
        Record next;
        if (!cursor.Peek(next) || next.id != kContinue) break; // keep what the file holds
        cursor.Next(next);
        in = FieldReader(next.data);
        if (in.Remaining() == 0) {
            n = 0;
            continue;
        }
        wide = in.U8() & 0x01;
        n = std::min(left, in.Remaining() / (wide ? 2 : 1));
    }
    return text;
}

std::string_view RecordName(std::uint16_t id) {
    struct Name {
        std::uint16_t id;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {0x0000, "DIMENSIONS"},
        {0x0001, "BLANK"},
        {0x0002, "INTEGER"},
        {0x0003, "NUMBER"},
        {0x0004, "LABEL"},
        {0x0005, "BOOLERR"},
        {0x0006, "FORMULA"},
        {0x0007, "STRING"},
        {0x0008, "ROW"},
        {0x0009, "BOF"},
        {0x000A, "EOF"},
        {0x000C, "CALCCOUNT"},
        {0x000D, "CALCMODE"},
        {0x000E, "PRECISION"},
        {0x000F, "REFMODE"},
        {0x0010, "DELTA"},
        {0x0011, "ITERATION"},
        {0x0012, "PROTECT"},
        {0x0013, "PASSWORD"},
        {0x0014, "HEADER"},
        {0x0015, "FOOTER"},
        {0x0017, "EXTERNSHEET"},
        {0x0018, "NAME"},
        {0x0019, "WINDOWPROTECT"},
        {0x001A, "VERTICALPAGEBREAKS"},
        {0x001B, "HORIZONTALPAGEBREAKS"},
        {0x001C, "NOTE"},
        {0x001D, "SELECTION"},
        {0x001E, "FORMAT"},
        {0x0022, "1904"},
        {0x0023, "EXTERNNAME"},
        {0x0026, "LEFTMARGIN"},
        {0x0027, "RIGHTMARGIN"},
        {0x0028, "TOPMARGIN"},
        {0x0029, "BOTTOMMARGIN"},
        {0x002A, "PRINTHEADERS"},
        {0x002B, "PRINTGRIDLINES"},
        {0x002F, "FILEPASS"},
        {0x0031, "FONT"},
        {0x003C, "CONTINUE"},
        {0x003D, "WINDOW1"},
        {0x0040, "BACKUP"},
        {0x0041, "PANE"},
        {0x0042, "CODEPAGE"},
        {0x004D, "PLS"},
        {0x0055, "DEFCOLWIDTH"},
        {0x0059, "XCT"},
        {0x005A, "CRN"},
        {0x005B, "FILESHARING"},
        {0x005C, "WRITEACCESS"},
        {0x005D, "OBJ"},
        {0x005F, "SAVERECALC"},
        {0x007D, "COLINFO"},
        {0x007E, "RK"},
        {0x0080, "GUTS"},
        {0x0081, "WSBOOL"},
        {0x0082, "GRIDSET"},
        {0x0083, "HCENTER"},
        {0x0084, "VCENTER"},
        {0x0085, "BOUNDSHEET"},
        {0x008C, "COUNTRY"},
        {0x008D, "HIDEOBJ"},
        {0x0092, "PALETTE"},
        {0x00A0, "SCL"},
        {0x00A1, "SETUP"},
        {0x00BC, "SHRFMLA"},
        {0x00BD, "MULRK"},
        {0x00BE, "MULBLANK"},
        {0x00C1, "MMS"},
        {0x00D6, "RSTRING"},
        {0x00D7, "DBCELL"},
        {0x00DA, "BOOKBOOL"},
        {0x00E0, "XF"},
        {0x00E1, "INTERFACEHDR"},
        {0x00E2, "INTERFACEEND"},
        {0x00E5, "MERGEDCELLS"},
        {0x00E9, "BITMAP"},
        {0x00EB, "MSODRAWINGGROUP"},
        {0x00EC, "MSODRAWING"},
        {0x00ED, "MSODRAWINGSELECTION"},
        {0x00EF, "PHONETIC"},
        {0x00FC, "SST"},
        {0x00FD, "LABELSST"},
        {0x00FF, "EXTSST"},
        {0x013D, "TABID"},
        {0x0160, "USESELFS"},
        {0x0161, "DSF"},
        {0x01AE, "SUPBOOK"},
        {0x01AF, "PROT4REV"},
        {0x01B0, "CONDFMT"},
        {0x01B1, "CF"},
        {0x01B2, "DVAL"},
        {0x01B6, "TXO"},
        {0x01B7, "REFRESHALL"},
        {0x01B8, "HLINK"},
        {0x01BA, "CODENAME"},
        {0x01BC, "PROT4REVPASS"},
        {0x01BE, "DV"},
        {0x01C0, "EXCEL9FILE"},
        {0x01C1, "RECALCID"},
        {0x0200, "DIMENSIONS"},
        {0x0201, "BLANK"},
        {0x0203, "NUMBER"},
        {0x0204, "LABEL"},
        {0x0205, "BOOLERR"},
        {0x0206, "FORMULA"},
        {0x0207, "STRING"},
        {0x0208, "ROW"},
        {0x0209, "BOF"},
        {0x020B, "INDEX"},
        {0x0218, "NAME"},
        {0x0221, "ARRAY"},
        {0x0223, "EXTERNNAME"},
        {0x0225, "DEFAULTROWHEIGHT"},
        {0x0231, "FONT"},
        {0x0236, "TABLE"},
        {0x023E, "WINDOW2"},
        {0x0243, "XF"},
        {0x027E, "RK"},
        {0x0293, "STYLE"},
        {0x0406, "FORMULA"},
        {0x0409, "BOF"},
        {0x041E, "FORMAT"},
        {0x0443, "XF"},
        {0x04BC, "SHRFMLA"},
        {0x0800, "HLINKTOOLTIP"},
        {0x0809, "BOF"},
        {0x0862, "SHEETEXT"},
        {0x0863, "BOOKEXT"},
        {0x087C, "XFCRC"},
        {0x087D, "XFEXT"},
        {0x088C, "COMPAT12"},
        {0x0892, "STYLEEXT"},
        {0x0896, "THEME"},
        {0x089A, "MTRSETTINGS"},
        {0x089B, "COMPRESSPICTURES"},
        {0x08A3, "FORCEFULLCALCULATION"},
    };
    for (const Name& n : kNames)
        if (n.id == id) return n.name;
    return {};
}

} // namespace tw::xls::biff
