// The shared string table: SST and its CONTINUE records.
#include "xls/Biff8Records.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>

namespace tw::xls::biff8 {

namespace {

// Spreadsheet programs refuse longer cell texts.
constexpr std::size_t kMaxCellChars = 32767;

// Continues an SST across records, tracking the room left in the current one.
class TSstWriter {
public:
    explicit TSstWriter(TBiffBuffer& b) : b_(b) {}

    void Begin(std::uint32_t total, std::uint32_t count) {
        b_.Begin(biff::kSST);
        b_.U32(total);
        b_.U32(count);
        left_ = kMaxRecordData - 8;
    }
    void Continue() {
        b_.End();
        b_.Begin(biff::kContinue);
        left_ = kMaxRecordData;
    }
    void Header(std::uint32_t chars, std::uint8_t options, std::uint16_t runs,
                std::uint32_t phoneticSize) {
        if (left_ <= 15) Continue();
        b_.U16(static_cast<std::uint16_t>(chars));
        b_.U8(options);
        left_ -= 3;
        if (options & 0x08) {
            b_.U16(runs);
            left_ -= 2;
        }
        if (options & 0x04) {
            b_.U32(phoneticSize);
            left_ -= 4;
        }
    }
    // Characters never split inside a UTF-16 unit; each piece after a break carries its
    // option byte.
    void Chars(std::string_view bytes, bool wide) {
        for (;;) {
            std::size_t n = std::min(bytes.size(), left_);
            if (wide && n < bytes.size()) n &= ~std::size_t{1};
            b_.Raw(bytes.substr(0, n));
            left_ -= n;
            bytes.remove_prefix(n);
            if (bytes.empty()) return;
            Continue();
            b_.U8(wide ? 1 : 0);
            left_ -= 1;
        }
    }
    // Run and phonetic data break at any byte.
    void Data(std::string_view bytes) {
        while (!bytes.empty()) {
            if (left_ == 0) Continue();
            const std::size_t n = std::min(bytes.size(), left_);
            b_.Raw(bytes.substr(0, n));
            left_ -= n;
            bytes.remove_prefix(n);
        }
    }
    void End() { b_.End(); }

private:
    TBiffBuffer& b_;
    std::size_t left_ = 0;
};

bool HasHighBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

// The workbook's strings, referenced by LABELSST cells.
void WriteSST(TBiffBuffer& b, const TSST2& sst, std::uint16_t codepage) {
    // 8-bit entries hold code-page bytes; readers take 8-bit BIFF8 strings as Latin-1, so any
    // that is not plain ASCII is written as UTF-16 unless the code page already is Latin-1.
    const bool latin1 = codepage == 1200 || codepage == 21010;
    TSstWriter w(b);
    w.Begin(sst.TotalCount(), sst.Count());
    std::string widened;
    for (std::uint32_t i = 0; i < sst.Count(); ++i) {
        const TSSTEntryView e = sst.Entry(i);
        const std::uint8_t options = e.Options;
        if ((options & ~0x0Du) != 0) {
            char message[64];
            std::snprintf(message, sizeof message,
                          "STT: Unhandled string type in Write (%.2X) # %u", options, i);
            throw EXlsError(message);
        }
        bool wide = (options & 1) != 0;
        std::string_view chars = e.Chars;
        if (!wide && !latin1 && HasHighBytes(chars)) {
            const std::u16string text =
                codepage::Utf8ToUtf16(codepage::CodePageToUtf8(chars, codepage));
            widened.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            chars = widened;
            wide = true;
        }
        const std::size_t unit = wide ? 2 : 1;
        if (chars.size() / unit > kMaxCellChars) chars = chars.substr(0, kMaxCellChars * unit);
        const auto count = static_cast<std::uint32_t>(chars.size() / unit);
        // Counts follow the bytes held, so the data always matches its header.
        const std::string_view runs =
            e.Runs.substr(0, std::min<std::size_t>(e.Runs.size() / 4, 0xFFFF) * 4);
        w.Header(count, static_cast<std::uint8_t>(wide ? options | 1 : options),
                 static_cast<std::uint16_t>(runs.size() / 4),
                 static_cast<std::uint32_t>(e.Phonetic.size()));
        w.Chars(chars, wide);
        if (options & 0x08) w.Data(runs);
        if (options & 0x04) w.Data(e.Phonetic);
    }
    w.End();
}

} // namespace tw::xls::biff8
