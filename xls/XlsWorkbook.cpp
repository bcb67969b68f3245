// The workbook object: sheets and their names, row entries, Read, Write and Clear.
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"
#include "xls/Biff8Writer.h"
#include "xls/BiffReader.h"

namespace tw::xls {

namespace {

// Upper case for comparing sheet names: ASCII, Latin-1, Greek, Cyrillic and full-width Latin.
char16_t UpperChar(char16_t c) {
    // ASCII a-z maps 0x20 down.
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    // Latin-1 à-þ except the division sign, Greek α-ω except final sigma, Cyrillic а-я and
    // full-width a-z all sit 0x20 above their capitals.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    // Cyrillic ѐ-џ map to Ѐ-Џ, 0x50 lower.
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    // ÿ has its capital outside Latin-1, at U+0178.
    if (c == 0xFF) return 0x178;
    return c;
}

// Each UTF-16 unit is mapped by itself, so characters outside the ranges above keep their case.
std::u16string UpperName(std::string_view utf8) {
    std::u16string text = codepage::Utf8ToUtf16(utf8);
    for (char16_t& c : text) c = UpperChar(c);
    return text;
}

} // namespace

// ---- Sheets ------------------------------------------------------------------------------------

TSheet::TSheet(TSheets& owner, int creationNumber)
    : owner_(&owner), creationNumber_(creationNumber),
      name_("Sheet " + std::to_string(creationNumber + 1)) {}

TXlsWorkbook& TSheet::Workbook() const {
    return owner_->Workbook();
}

// The comparison ignores case through UpperName and skips the sheet itself, so renaming a sheet to
// itself in other letter case is allowed.
void TSheet::SetName(std::string_view name) {
    const std::u16string upper = UpperName(name);
    for (const auto& other : *owner_) {
        if (other.get() == this) continue;
        if (UpperName(other->Name()) == upper)
            throw EXlsError("Sheet name \"" + codepage::Utf16ToUtf8(upper) + "\" allready exists");
    }
    name_ = name;
}

// Rows run from 0 to kMaxRow; the height must fit in 16 bits.
void TSheet::SetRowHeight(int row, int height) {
    if (row < 0 || row > kMaxRow)
        throw EXlsOutsideSheet("Row " + std::to_string(row) +
                               " is outside the sheet (rows 0..65535)");
    if (height < 0 || height > 0xFFFF) throw EXlsError("Invalid value");
    // An existing entry for the row is changed in place, so a row never gets a second entry from
    // this call.
    if (!rowIndex_.empty() && rowIndex_[static_cast<std::size_t>(row)] != 0) {
        TRowEntry& entry = rowEntries_[rowIndex_[static_cast<std::size_t>(row)] - 1];
        entry.Height = static_cast<std::uint16_t>(height);
        entry.Options = 0x0040;
        entry.XF = 15;
        return;
    }
    AddRowEntry(TRowEntry{static_cast<std::uint16_t>(row), 255, 255,
                          static_cast<std::uint16_t>(height), 0x0040, 15});
}

// rowIndex_ is made for all rows on first use and holds each row's entry index plus one, with 0
// meaning none.
void TSheet::AddRowEntry(const TRowEntry& entry) {
    if (rowIndex_.empty()) rowIndex_.assign(std::size_t{kMaxRow} + 1, 0);
    // The first entry of a row is the one found again.
    std::uint32_t& slot = rowIndex_[entry.Row];
    // For example, the first entry added for row 10 goes to rowEntries_[0], and slot 10 becomes 1.
    // A second entry for row 10 is appended, but the slot keeps pointing at the first.
    if (slot == 0) slot = static_cast<std::uint32_t>(rowEntries_.size() + 1);
    rowEntries_.push_back(entry);
}

// Releasing rowIndex_'s memory lets the next AddRowEntry build it afresh.
void TSheet::ClearContent() {
    cells_.Clear();
    formulas_.clear();
    rowEntries_.clear();
    rowIndex_.clear();
    rowIndex_.shrink_to_fit();
    ColumnFormats.Clear();
    MergedCells.Clear();
    usedRange_ = TUsedRange{};
}

// Creation numbers only grow, so new default names do not repeat after sheets are removed.
TSheet& TSheets::Add() {
    items_.push_back(std::make_unique<TSheet>(*this, creationCounter_++));
    return *items_.back();
}

// Each sheet's content is cleared before the sheet itself is destroyed.
void TSheets::Clear() {
    for (auto& sheet : items_) sheet->ClearContent();
    items_.clear();
}

// ---- Workbook ----------------------------------------------------------------------------------

TXlsWorkbook::TXlsWorkbook() : Sheets(*this), Palette(DefaultPalette()) {
    Clear();
}

TXlsWorkbook::~TXlsWorkbook() = default;

// Leaves one default sheet and five fonts, so Font and SetFont find font 0 after a Clear.
void TXlsWorkbook::Clear() {
    Palette = DefaultPalette();
    Sheets.SST().Clear();
    Sheets.Clear();
    Sheets.Add();
    Formats.Clear();
    Fonts.Clear();
    for (int i = 0; i < 5; ++i) Fonts.Add();
    Styles.clear();
    PreservedItems.clear();
    Country = {};
    Date1904 = false;
    Prot4Rev = 0;
    formatsModelBuilt_ = true;
}

void TXlsWorkbook::SetVersion(TExcelVersion version) {
    version_ = version;
}

TXFont& TXlsWorkbook::Font() {
    if (Fonts.Count() == 0) throw EXlsError("No Fonts");
    return Fonts[0];
}

void TXlsWorkbook::SetFont(const TXFont& font) {
    if (Fonts.Count() == 0) throw EXlsError("No Fonts");
    Fonts[0] = font;
}

// Starts from an empty font list and no formats, rather than the defaults Clear makes, and marks
// the formats model as not built before the reader fills them.
void TXlsWorkbook::Read() {
    Clear();
    Fonts.Clear();
    Formats.RemoveAll();
    formatsModelBuilt_ = false;
    TXlsReader reader(*this);
    reader.Run();
}

// Versions 2.1 and 3.0 are refused here; the other versions go to the writer.
void TXlsWorkbook::Write() {
    if (version_ == xvExcel21 || version_ == xvExcel30)
        throw EXlsError("Can not write Excel 2.1/3.0 files");
    TXlsWriter writer(*this);
    writer.Write();
}

} // namespace tw::xls
