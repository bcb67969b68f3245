// Records of the workbook globals, and the record buffer they are composed in.
#include "xls/Biff8Records.h"

#include "platform/codepage.h"

#include <cstdio>

namespace tw::xls::biff8 {

void TBiffBuffer::Flush() {
    if (len_ == 0 || !sink_) return;
    sink_->Take(out_.get(), len_);
    base_ += len_;
    len_ = 0;
    header_ = 0;
}

void TBiffBuffer::Patch32(std::size_t pos, std::uint32_t v) {
    if (pos >= base_) {
        Put32(out_.get() + (pos - base_), v);
        return;
    }
    char bytes[4];
    Put32(bytes, v);
    sink_->Patch(pos, bytes, 4);
}

void TBiffBuffer::End() {
    const std::size_t length = RecordLength();
    const auto id = static_cast<unsigned>(static_cast<unsigned char>(out_.get()[header_])) |
                    static_cast<unsigned>(static_cast<unsigned char>(out_.get()[header_ + 1])) << 8;
    if (length > kMaxRecordData) {
        char message[80];
        std::snprintf(message, sizeof message, "Record 0x%04X of %zu bytes is too long to write",
                      id, length);
        throw EXlsError(message);
    }
    Put16(out_.get() + header_ + 2, static_cast<std::uint16_t>(length));
}

TEncodedText EncodeText(std::string_view utf8, bool forceUnicode, std::size_t maxChars) {
    std::u16string text = codepage::Utf8ToUtf16(utf8);
    if (text.size() > maxChars) text.resize(maxChars);
    TEncodedText result;
    result.Count = static_cast<std::uint32_t>(text.size());
    bool ascii = true;
    for (char16_t c : text) ascii = ascii && c < 0x80;
    result.Wide = forceUnicode || !ascii;
    if (result.Wide) {
        result.Bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            result.Bytes.push_back(static_cast<char>(c & 0xFF));
            result.Bytes.push_back(static_cast<char>(c >> 8));
        }
    } else {
        result.Bytes.assign(text.begin(), text.end());
    }
    return result;
}

// Beginning of a substream: globals (0x0005) or worksheet (0x0010).
void WriteBOF(TBiffBuffer& b, std::uint16_t type, bool isMac) {
    b.Begin(biff::kBOF);
    b.U16(0x0600);
    b.U16(type);
    b.U16(0x18AF);
    b.U16(0x07CD);
    b.U32(isMac ? 0x000040D1 : 0x000040C1);
    b.U32(0x00000106);
    b.End();
}

// Name of the user who saved the file, padded with spaces to 112 bytes.
void WriteWriteAccess(TBiffBuffer& b, std::string_view userName) {
    b.Begin(biff::kWriteAccess);
    TEncodedText name = EncodeText(userName, false, 109);
    if (name.Wide) name = EncodeText(userName, true, 54);
    b.U16(static_cast<std::uint16_t>(name.Count));
    b.U8(name.Wide ? 1 : 0);
    b.Raw(name.Bytes);
    b.Fill(' ', 112 - 3 - name.Bytes.size());
    b.End();
}

// Read-only recommendation; no password.
void WriteFileSharing(TBiffBuffer& b, bool readOnly) {
    b.Begin(biff::kFileSharing);
    b.U16(readOnly ? 1 : 0);
    b.U32(0);
    b.End();
}

// Code page of 8-bit texts.
void WriteCodepage(TBiffBuffer& b, std::uint16_t codepage) {
    b.WordRecord(biff::kCodepage, codepage);
}

// Not a double-stream file.
void WriteDSF(TBiffBuffer& b) {
    b.WordRecord(biff::kDSF, 0);
}

// Sheet identifiers 1..n in tab order.
void WriteTabId(TBiffBuffer& b, int sheetCount) {
    b.Begin(biff::kTabId);
    for (int i = 1; i <= sheetCount; ++i) b.U16(static_cast<std::uint16_t>(i));
    b.End();
}

// The workbook carries a macro project.
void WriteObProj(TBiffBuffer& b) {
    b.Begin(biff::kObProj);
    b.End();
}

// Code name of the workbook or of a sheet, for its macro module.
void WriteCodeName(TBiffBuffer& b, std::string_view name) {
    const TEncodedText text = EncodeText(name, false, 255);
    b.Begin(biff::kCodeName);
    b.U16(static_cast<std::uint16_t>(text.Count));
    b.U8(text.Wide ? 1 : 0);
    b.Raw(text.Bytes);
    b.End();
}

// Number of built-in function groups.
void WriteFnGroupCount(TBiffBuffer& b) {
    b.WordRecord(biff::kFnGroupCount, 14);
}

// Workbook windows protected.
void WriteWindowProtect(TBiffBuffer& b, bool protect) {
    b.WordRecord(biff::kWindowProtect, protect ? 1 : 0);
}

// Workbook or sheet protected.
void WriteProtect(TBiffBuffer& b, bool protect) {
    b.WordRecord(biff::kProtect, protect ? 1 : 0);
}

// No protection password.
void WritePassword(TBiffBuffer& b) {
    b.WordRecord(biff::kPassword, 0);
}

// Revision log protected.
void WriteProt4Rev(TBiffBuffer& b, std::uint16_t flag) {
    b.WordRecord(biff::kProt4Rev, flag);
}

// No revision protection password.
void WriteProt4RevPass(TBiffBuffer& b) {
    b.WordRecord(biff::kProt4RevPass, 0);
}

// Position, size and options of the workbook window.
void WriteWindow1(TBiffBuffer& b, const TWorkbookData& window) {
    std::uint16_t options = 0;
    if (window.Options.Has(woHidden)) options |= 0x01;
    if (window.Options.Has(woIconized)) options |= 0x02;
    if (window.Options.Has(woHScroll)) options |= 0x08;
    if (window.Options.Has(woVScroll)) options |= 0x10;
    if (window.Options.Has(woTabs)) options |= 0x20;
    b.Begin(biff::kWindow1);
    b.U16(window.Left);
    b.U16(window.Top);
    b.U16(window.Width);
    b.U16(window.Height);
    b.U16(options);
    b.U16(window.SelectedTab);
    b.U16(0);
    b.U16(1);
    b.U16(600);
    b.End();
}

// Save a backup copy.
void WriteBackup(TBiffBuffer& b, bool backup) {
    b.WordRecord(biff::kBackup, backup ? 1 : 0);
}

// How objects are shown.
void WriteHideObj(TBiffBuffer& b, TShowObjects show) {
    b.WordRecord(biff::kHideObj, show);
}

// Date system: 1904 or 1900.
void WriteDateMode(TBiffBuffer& b, bool date1904) {
    b.WordRecord(biff::kDateMode, date1904 ? 1 : 0);
}

// Full precision (1) or precision as displayed (0).
void WritePrecision(TBiffBuffer& b, bool precisionAsDisplayed) {
    b.WordRecord(biff::kPrecision, precisionAsDisplayed ? 0 : 1);
}

// Refresh external data on load.
void WriteRefreshAll(TBiffBuffer& b, bool refreshAll) {
    b.WordRecord(biff::kRefreshAll, refreshAll ? 1 : 0);
}

// Save external link values.
void WriteBookBool(TBiffBuffer& b, bool saveExtLinkVal) {
    b.WordRecord(biff::kBookBool, saveExtLinkVal ? 1 : 0);
}

// No natural-language formulas.
void WriteUseSelfs(TBiffBuffer& b) {
    b.WordRecord(biff::kUseSelfs, 0);
}

// Sheet name and stream position of its BOF (patched when the sheet is written).
std::size_t WriteBoundSheet(TBiffBuffer& b, std::string_view name) {
    const TEncodedText text = EncodeText(name, false, 255);
    b.Begin(biff::kBoundSheet);
    const std::size_t positionField = b.Size();
    b.U32(0);
    b.U16(0);
    b.U8(static_cast<std::uint8_t>(text.Count));
    b.U8(text.Wide ? 1 : 0);
    b.Raw(text.Bytes);
    b.End();
    return positionField;
}

// Country of the user interface and of the system settings.
void WriteCountry(TBiffBuffer& b, std::uint16_t defaults, std::uint16_t country) {
    b.Begin(biff::kCountry);
    b.U16(defaults);
    b.U16(country);
    b.End();
}

// Calculation engine that last calculated the file.
void WriteRecalcId(TBiffBuffer& b) {
    b.Begin(biff::kRecalcId);
    b.U16(0x01C1);
    b.U16(0);
    b.U32(0x00FFFFFF);
    b.End();
}

// End of a substream.
void WriteEOF(TBiffBuffer& b) {
    b.Begin(biff::kEOF);
    b.End();
}

} // namespace tw::xls::biff8
