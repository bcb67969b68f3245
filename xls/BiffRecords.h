// Record-level reading of a BIFF workbook stream held in memory: the record walk, little-endian
// field access, RK numbers, BIFF strings and the shared string table with its CONTINUE pieces.
// Nothing here knows the workbook model, so every piece can be checked on plain byte buffers.
#pragma once

#include "xls/BiffRecordIds.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::xls::biff {

// A failure while decoding a record; the reader wraps it with the record number.
class EBiffError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record too short for the fields it should hold; the reader skips such a record.
class RecordTooShort : public EBiffError {
public:
    RecordTooShort() : EBiffError("Record too short") {}
};

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxRecordBiff8 = 8224;
constexpr std::size_t kMaxRecordOld = 2080;

[[noreturn]] void ThrowTooShort();

inline std::uint16_t Get16(Bytes data, std::size_t at) {
    if (at + 2 > data.size()) ThrowTooShort();
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

inline std::uint32_t Get32(Bytes data, std::size_t at) {
    if (at + 4 > data.size()) ThrowTooShort();
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// One record of the stream: where its header starts, its identifier and its data.
struct Record {
    std::size_t offset = 0;
    std::uint16_t id = 0;
    std::uint16_t length = 0;
    Bytes data;
};

// Walks the records of a stream. A header whose data runs past the end of the stream ends
// the walk, as does a short header.
class RecordCursor {
public:
    explicit RecordCursor(Bytes stream, std::size_t start = 0) : stream_(stream), pos_(start) {}

    // Inline: called once or twice for every record of the stream.
    bool Next(Record& rec) {
        if (!Peek(rec)) {
            pos_ = stream_.size();
            return false;
        }
        pos_ += 4 + rec.length;
        return true;
    }
    bool Peek(Record& rec) const {
        const std::size_t size = stream_.size();
        if (size < 4 || pos_ > size - 4) return false;
        const std::uint8_t* p = stream_.data() + pos_;
        const auto len = static_cast<std::uint16_t>(p[2] | p[3] << 8);
        if (len > size - pos_ - 4) return false; // truncated record ends the stream
        rec.offset = pos_;
        rec.id = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        rec.length = len;
        rec.data = Bytes(p + 4, len);
        return true;
    }
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos < stream_.size() ? pos : stream_.size(); }
    std::size_t Size() const { return stream_.size(); }

private:
    Bytes stream_;
    std::size_t pos_;
};

// Bounds-checked little-endian field reader over one record's data.
class FieldReader {
public:
    explicit FieldReader(Bytes data, std::size_t pos = 0) : data_(data), pos_(pos) {}

    std::uint8_t U8() {
        if (pos_ >= data_.size()) ThrowTooShort();
        return data_[pos_++];
    }
    std::uint16_t U16() {
        std::uint16_t v = Get16(data_, pos_);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        std::uint32_t v = Get32(data_, pos_);
        pos_ += 4;
        return v;
    }
    double F64();
    Bytes Take(std::size_t n);
    void Skip(std::size_t n) { Take(n); }
    std::size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    std::size_t Pos() const { return pos_; }

private:
    Bytes data_;
    std::size_t pos_;
};

double GetDouble(Bytes data, std::size_t at);

// RK number: a 30-bit integer or the high 30 bits of a double, optionally divided by 100.
double DecodeRk(std::uint32_t rk);

// 8-bit text of a workbook -> UTF-8 by its code page (1200 and 21010: the low bytes of UTF-16).
std::string EightBitToUtf8(std::string_view bytes, int codePage);

// A text decoded from the file: either 8-bit bytes or UTF-16LE bytes.
struct BiffText {
    bool wide = false;
    std::string bytes;
    std::string ToUtf8(int codePage) const;
};

// BIFF8 string with a 16-bit (or 8-bit when shortCount) character count and an option byte;
// rich-text runs and phonetic data are skipped.
BiffText ReadUnicodeString(FieldReader& in, bool shortCount);
// BIFF5 and older string: count (16-bit or 8-bit) and 8-bit characters.
BiffText ReadByteString(FieldReader& in, bool shortCount);

// One entry of the shared string table.
struct SstEntry {
    std::uint8_t option = 0; // string option byte: bit 0 UTF-16, bit 2 phonetic, bit 3 rich
    std::string chars;       // 8-bit bytes, or UTF-16LE bytes when bit 0 is set
    std::uint16_t runCount = 0;
    std::uint32_t phoneticSize = 0;
};

struct SstTable {
    std::uint32_t total = 0;
    std::vector<SstEntry> entries;
};

// Receives the entries of a string table as they are read: Reserve once with an upper bound of
// their number, then Entry for each, its characters (UTF-16LE when wide, else 8-bit bytes) in a
// view that is valid during the call only.
class SstSink {
public:
    virtual ~SstSink() = default;
    virtual void Reserve(std::size_t entries) = 0;
    virtual void Entry(bool wide, std::string_view chars) = 0;
};

// Reads the string table whose SST record the cursor has just returned as `sst`, following
// CONTINUE records; the cursor is left at the record after the last CONTINUE used. Returns the
// total count of the table.
std::uint32_t ReadSst(const Record& sst, RecordCursor& cursor, SstSink& sink);
// The same, collected.
SstTable ReadSst(const Record& sst, RecordCursor& cursor);

// Text with a 16-bit count starting at `offset` of a STRING or LABEL record. Characters that do
// not fit carry on in CONTINUE records (BIFF8: each with its own option byte).
BiffText ReadContinuedString(const Record& rec, std::size_t offset, RecordCursor& cursor,
                             bool biff8);

// Record name for listings ("" when unknown).
std::string_view RecordName(std::uint16_t id);

} // namespace tw::xls::biff
