// The shared string table: SST with its CONTINUE records (EXTSST, its index, is not needed).
#include "xls/BiffReaderRecords.h"

#include "platform/codepage.h"

namespace tw::xls::reader {

namespace {

// Entries go into the model's table as they are decoded.
class TSstSink : public biff::SstSink {
public:
    TSstSink(TSST2& sst, int codePage)
        : sst_(sst), codePage_(codePage), latin1_(codePage == 1200 || codePage == 21010) {}

    void Reserve(std::size_t entries) override { sst_.Reserve(entries); }
    void Entry(bool wide, std::string_view chars) override {
        if (wide || latin1_ || IsAscii(chars)) {
            const auto count = static_cast<std::uint32_t>(wide ? chars.size() / 2 : chars.size());
            sst_.AppendEntry(wide ? 1 : 0, count, chars);
            return;
        }
        // 8-bit text in another code page: held as UTF-16 so that it is written back right.
        std::u16string w = codepage::Utf8ToUtf16(biff::EightBitToUtf8(chars, codePage_));
        std::string bytes;
        bytes.reserve(w.size() * 2);
        for (char16_t c : w) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        sst_.AppendEntry(1, static_cast<std::uint32_t>(w.size()), bytes);
    }

private:
    TSST2& sst_;
    int codePage_;
    bool latin1_;
};

} // namespace

// The texts that LABELSST cells point at, from this record and its CONTINUE records.
void ReadSST(TBiffReader& r, const Record& rec) {
    TSST2& sst = r.Book().Sheets.SST();
    TSstSink sink(sst, r.Book().Codepage());
    sst.SetTotalCount(biff::ReadSst(rec, r.Cursor(), sink));
}

} // namespace tw::xls::reader
