// BIFF8 records as the writer emits them: one small function per record, named after it, all
// composing into one in-memory record buffer. Grouped by part of the file: workbook globals
// (Biff8Globals.cpp), formats (Biff8Formats.cpp), sheet settings (Biff8Sheet.cpp), cells
// (Biff8Cells.cpp) and the shared string table (Biff8Sst.cpp).
#pragma once

#include "xls/BiffRecordIds.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw::xls::biff8 {

static_assert(std::endian::native == std::endian::little);

inline constexpr std::size_t kMaxRecordData = 8224;

// Where a composed stream goes while it is composed: Take receives the records in order,
// Patch changes bytes already taken (stream positions).
class TBiffSink {
public:
    virtual ~TBiffSink() = default;
    virtual void Take(const char* data, std::size_t size) = 0;
    virtual void Patch(std::size_t pos, const char* data, std::size_t size) = 0;
};

// The workbook stream being composed. Records are begun, filled and ended; ending patches the
// length field and refuses a record longer than the format allows. With a sink, whole records
// are passed on once the buffer holds kFlushSize bytes, so it stays small and warm in the
// cache; positions (Size, Patch32) count from the start of the stream either way.
class TBiffBuffer {
public:
    static constexpr std::size_t kFlushSize = 256 * 1024;

    explicit TBiffBuffer(TBiffSink* sink = nullptr) : sink_(sink) {}

    void Reserve(std::size_t bytes) {
        if (sink_) bytes = std::min(bytes, kFlushSize + 2 * (kMaxRecordData + 4));
        if (cap_ < bytes) Reallocate(bytes);
    }
    // The bytes still held (all of them without a sink).
    std::string_view View() const { return std::string_view(out_.get(), len_); }
    std::size_t Size() const { return base_ + len_; }

    void Begin(std::uint16_t id) {
        if (len_ >= kFlushSize && sink_) Flush();
        header_ = len_;
        U16(id);
        U16(0);
    }
    void End();
    std::size_t RecordLength() const { return len_ - header_ - 4; }
    // Passes everything held on to the sink.
    void Flush();

    void U8(std::uint8_t v) { *Grow(1) = static_cast<char>(v); }
    void U16(std::uint16_t v) { Put16(Grow(2), v); }
    void U32(std::uint32_t v) { Put32(Grow(4), v); }
    void F64(double v) { std::memcpy(Grow(8), &v, 8); }
    void Raw(std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
    }
    void Fill(char byte, std::size_t count) { std::memset(Grow(count), byte, count); }
    void Patch32(std::size_t pos, std::uint32_t v);

    // A whole fixed-size record in one step: header written, data to be filled by the caller.
    char* Record(std::uint16_t id, std::uint16_t length) {
        if (len_ >= kFlushSize && sink_) Flush();
        char* p = Grow(4u + length);
        Put16(p, id);
        Put16(p + 2, length);
        return p + 4;
    }

    // A record whose data is one 16-bit value.
    void WordRecord(std::uint16_t id, std::uint16_t value) { Put16(Record(id, 2), value); }

    // Records are little-endian, as are the hosts we build for.
    static void Put16(char* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
    static void Put32(char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

private:
    char* Grow(std::size_t n) {
        if (len_ + n > cap_) Reallocate(std::max(cap_ * 2, len_ + n + 4096));
        char* p = out_.get() + len_;
        len_ += n;
        return p;
    }
    // Out of line, so that the growth check inlined into every record writer stays small.
    [[gnu::noinline]] void Reallocate(std::size_t capacity) {
        // Left uninitialised: every byte is written before it is read.
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (len_ != 0) std::memcpy(bigger.get(), out_.get(), len_);
        out_ = std::move(bigger);
        cap_ = capacity;
    }

    TBiffSink* sink_;
    std::unique_ptr<char[]> out_;
    std::size_t cap_ = 0;
    std::size_t len_ = 0;
    std::size_t base_ = 0; // bytes passed on to the sink
    std::size_t header_ = 0;
};

// A text as the writer encodes it: 8-bit when every character is ASCII and unicode is not
// forced, otherwise UTF-16LE.
struct TEncodedText {
    bool Wide = false;
    std::uint32_t Count = 0; // characters (UTF-16 code units)
    std::string Bytes;
};
TEncodedText EncodeText(std::string_view utf8, bool forceUnicode, std::size_t maxChars);

// ---- Workbook globals ----
void WriteBOF(TBiffBuffer& b, std::uint16_t type, bool isMac);
void WriteWriteAccess(TBiffBuffer& b, std::string_view userName);
void WriteFileSharing(TBiffBuffer& b, bool readOnly);
void WriteCodepage(TBiffBuffer& b, std::uint16_t codepage);
void WriteDSF(TBiffBuffer& b);
void WriteTabId(TBiffBuffer& b, int sheetCount);
void WriteObProj(TBiffBuffer& b);
void WriteCodeName(TBiffBuffer& b, std::string_view name);
void WriteFnGroupCount(TBiffBuffer& b);
void WriteWindowProtect(TBiffBuffer& b, bool protect);
void WriteProtect(TBiffBuffer& b, bool protect);
void WritePassword(TBiffBuffer& b);
void WriteProt4Rev(TBiffBuffer& b, std::uint16_t flag);
void WriteProt4RevPass(TBiffBuffer& b);
void WriteWindow1(TBiffBuffer& b, const TWorkbookData& window);
void WriteBackup(TBiffBuffer& b, bool backup);
void WriteHideObj(TBiffBuffer& b, TShowObjects show);
void WriteDateMode(TBiffBuffer& b, bool date1904);
void WritePrecision(TBiffBuffer& b, bool precisionAsDisplayed);
void WriteRefreshAll(TBiffBuffer& b, bool refreshAll);
void WriteBookBool(TBiffBuffer& b, bool saveExtLinkVal);
void WriteUseSelfs(TBiffBuffer& b);
std::size_t WriteBoundSheet(TBiffBuffer& b, std::string_view name); // position field offset
void WriteCountry(TBiffBuffer& b, std::uint16_t defaults, std::uint16_t country);
void WriteRecalcId(TBiffBuffer& b);
void WriteEOF(TBiffBuffer& b);

// ---- Formats ----
void WriteFont(TBiffBuffer& b, const TXFont& font, bool unicode);
void WriteFormat(TBiffBuffer& b, int index, std::string_view format);
void WriteXF(TBiffBuffer& b, std::uint16_t font, std::uint16_t format, const TXFImage& image);
void WriteDefaultXFs(TBiffBuffer& b);
void WriteStyle(TBiffBuffer& b, const TStyleRecord& style);
void WriteBuiltInStyles(TBiffBuffer& b);
void WritePalette(TBiffBuffer& b, const TPalette& palette);

// ---- Sheet settings ----
void WriteCalcMode(TBiffBuffer& b, TCalcMode mode);
void WriteCalcCount(TBiffBuffer& b, std::uint16_t count);
void WriteRefMode(TBiffBuffer& b, bool r1c1);
void WriteIteration(TBiffBuffer& b, bool iteration);
void WriteDelta(TBiffBuffer& b, double delta);
void WriteSaveRecalc(TBiffBuffer& b, std::uint16_t flag);
void WritePrintHeaders(TBiffBuffer& b, bool print);
void WritePrintGridlines(TBiffBuffer& b, bool print);
void WriteGridSet(TBiffBuffer& b, std::uint16_t gridSet);
void WriteGuts(TBiffBuffer& b, const std::array<std::uint16_t, 4>& guts);
void WriteDefaultRowHeight(TBiffBuffer& b, std::uint16_t height);
void WriteWsBool(TBiffBuffer& b, TSet<TWorkspaceOption> options);
void WriteHeader(TBiffBuffer& b, std::string_view text, bool unicode);
void WriteFooter(TBiffBuffer& b, std::string_view text, bool unicode);
void WriteHCenter(TBiffBuffer& b, bool center);
void WriteVCenter(TBiffBuffer& b, bool center);
void WriteMargin(TBiffBuffer& b, std::uint16_t id, double inches);
void WriteSetup(TBiffBuffer& b, const TPrintSettings& print);
void WriteDefColWidth(TBiffBuffer& b, std::uint16_t width);
void WriteColInfo(TBiffBuffer& b, const TColumnFormat& column, std::uint16_t xf);
void WriteDimensions(TBiffBuffer& b, const TUsedRange& range);
void WriteRow(TBiffBuffer& b, const TRowEntry& row);
void WriteWindow2(TBiffBuffer& b, const TSheet& sheet, bool selected);
void WriteScl(TBiffBuffer& b, std::uint16_t zoom);
void WritePane(TBiffBuffer& b, const TPane& pane);
void WriteSelection(TBiffBuffer& b, std::uint8_t pane, std::uint16_t row, std::uint16_t col);
void WriteMergedCells(TBiffBuffer& b, const TMergedCells& ranges);

// ---- Cells ----
// The RK form of a number, when it has one. Inline: returned through memory, the optional
// would stall every cell on a store that cannot be forwarded to the load.
inline std::optional<std::uint32_t> EncodeRK(double value) {
    for (const std::uint32_t flag : {0u, 1u}) {
        const double y = flag ? value * 100 : value;
        std::uint64_t bits;
        std::memcpy(&bits, &y, 8);
        const auto high = static_cast<std::uint32_t>(bits >> 32);
        // The x100 form must give back the very same number when divided again.
        const auto exact = [&](double decoded) { return !flag || decoded / 100 == value; };
        if (static_cast<std::uint32_t>(bits) == 0 && (high & 3) == 0 && exact(y))
            return high | flag;
        if (y >= -536870912.0 && y <= 536870911.0 &&
            y == static_cast<double>(static_cast<std::int32_t>(y)) && exact(y))
            return (static_cast<std::uint32_t>(static_cast<std::int32_t>(y)) << 2) | 2u | flag;
    }
    return std::nullopt;
}

void WriteBlank(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf);
void WriteNumber(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                 double value);
void WriteRK(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
             std::uint32_t rk);
void WriteMulRK(TBiffBuffer& b, std::uint16_t row, std::uint16_t firstCol, const std::uint16_t* xfs,
                const std::uint32_t* rks, int count);
void WriteLabelSST(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                   std::uint32_t index);
void WriteBoolErr(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                  std::uint8_t value, bool isError);
void WriteFormula(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, const TCell& cell,
                  const TFormulaData& formula, std::uint16_t xf, bool recalc);
void WriteString(TBiffBuffer& b, std::string_view text, bool unicode);
void WriteArray(TBiffBuffer& b, std::string_view data);
// All cell records of a sheet, in row and column order, numbers grouped into RK and MULRK.
void WriteCells(TBiffBuffer& b, const TSheet& sheet, const TXlsWorkbook& book);

// ---- Shared string table ----
void WriteSST(TBiffBuffer& b, const TSST2& sst, std::uint16_t codepage);

} // namespace tw::xls::biff8
