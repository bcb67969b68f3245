// Cell formats (XF images and their property setters), the number-format list, fonts,
// column formats, merged ranges, error codes and the palette.
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"

namespace tw::xls {

namespace {

// Bit 12 of the Indent word; set while any of the horizontal alignment, wrap or vertical alignment
// bits is non-zero (see UpdateAlignmentFlag).
constexpr std::uint16_t kFlagAlignment = 0x1000;
// Bit 13 of the Indent word; set while any border style, including the diagonal style, is non-zero
// (see UpdateBorderFlag).
constexpr std::uint16_t kFlagBorder = 0x2000;
// Bit 14 of the Indent word; SetFillPatternPattern and UpdatePatternFlagFromColors both write this
// same bit.
constexpr std::uint16_t kFlagPattern = 0x4000;

// Built-in number formats indexed by format number; ResetNumberFormats copies them to the start of
// every workbook's list, so each index here is also an index of that list.
constexpr std::string_view kBuiltInFormats[kBuiltInNumberFormats] = {
    "",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "_($#,##0_);($#,##0)",
    "_($#,##0_);[Red]($#,##0)",
    "_($#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?"
    "?/??",
    "m/d/yy",
    "d-mmm-y",
    "d-mmm",
    "mmmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:SS",
    "m/d/yy h:mm",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "# #0.0E+0",
    "@",
};

// Replaces the width-bit field at shift with value, masking off value bits that do not fit; for
// example SetBits16(0xFFFF, 4, 3, 2) clears mask 0x70 and gives 0xFFAF.
std::uint16_t SetBits16(std::uint16_t word, int shift, int width, unsigned value) {
    const unsigned mask = ((1u << width) - 1u) << shift;
    return static_cast<std::uint16_t>((word & ~mask) | ((value << shift) & mask));
}

// Same as SetBits16 for 32-bit words; width must stay below 32, or the shift that builds the mask
// is undefined.
std::uint32_t SetBits32(std::uint32_t word, int shift, int width, std::uint32_t value) {
    const std::uint32_t mask = ((std::uint32_t{1} << width) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

// Reads the width-bit field at shift, the counterpart of SetBits16 and SetBits32.
unsigned Bits(std::uint32_t word, int shift, int width) {
    return (word >> shift) & ((1u << width) - 1u);
}

// Colour indices are stored in 7-bit fields, so only values 0 to 127 come back.
TExcelColor Color7(unsigned value) {
    return static_cast<TExcelColor>(value & 0x7F);
}

// A number format may have up to four sections; more than 255 characters cannot be stored.
void ValidateNumberFormat(std::string_view format) {
    // Length is measured in UTF-16 code units, not UTF-8 bytes, so a non-ASCII character counts
    // once.
    if (codepage::Utf8ToUtf16(format).size() >= 256)
        throw EXlsError("Format string more than 255 characthers");
}

} // namespace

// ---- Error codes and palette -------------------------------------------------------------

namespace {
// Index 0 is the no-error entry; indices 1 to 7 pair each code with the text of the same index in
// kErrorTexts.
constexpr std::uint8_t kErrorCodes[8] = {0xFF, 0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
constexpr std::string_view kErrorTexts[8] = {
    "[int] No error value", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
} // namespace

// Any number outside 1 to 7, including 0, maps to 0xFF.
std::uint8_t ErrorCodeOf(int errorNumber) {
    return errorNumber >= 1 && errorNumber <= 7 ? kErrorCodes[errorNumber] : 0xFF;
}

// Reverse lookup; codes not in the table, 0xFF among them, give 0.
int ErrorNumberOfCode(std::uint8_t code) {
    for (int i = 1; i <= 7; ++i)
        if (kErrorCodes[i] == code) return i;
    return 0;
}

std::string ErrorText(int errorNumber) {
    // Out-of-range numbers fall back to the index 0 text rather than indexing past the table.
    return std::string(kErrorTexts[errorNumber >= 1 && errorNumber <= 7 ? errorNumber : 0]);
}

// Built once on first call and shared by every caller; callers get a const reference and cannot
// change it.
const TPalette& DefaultPalette() {
    static const TPalette palette = {
        0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
        0xFFFFFE, 0x0004FF, 0x00FF00, 0xFF0400, 0x00FFFF, 0xFF04FF, 0xFFFF00, 0x000484, 0x008600,
        0x840400, 0x008684, 0x840484, 0x848600, 0xC6C7C6, 0x848684, 0xFF9694, 0x633494, 0xC6FFFF,
        0xFFFFC6, 0x630463, 0x8486FF, 0xC66500, 0xFFC7C6, 0x840400, 0xFF04FF, 0x00FFFF, 0xFFFF00,
        0x840484, 0x000484, 0x848600, 0xFF0400, 0xFFC700, 0xFFFFC6, 0xC6FFC6, 0x94FFFF, 0xFFCF94,
        0xC696FF, 0xFF96C6, 0x94CFFF, 0xFF6531, 0xC6C731, 0x00C794, 0x00C7FF, 0x0096FF, 0x0065FF,
        0x946563, 0x949694, 0x633400, 0x639631, 0x003400, 0x003431, 0x003494, 0x633494, 0x943431,
        0x313431, 0xFFFFFF};
    return palette;
}

// ---- Fonts ---------------------------------------------------------------------------------

TXFont& TXFonts::Add() {
    // Fonts are held through unique_ptr, so a returned reference stays valid when the vector later
    // grows.
    items_.push_back(std::make_unique<TXFont>());
    return *items_.back();
}

// Returns the index of the font just added, which is its position in the list.
int TXFonts::AddFont() {
    Add();
    return Count() - 1;
}

// ---- Cell formats ---------------------------------------------------------------------------

TCellFormat::TCellFormat(TCellFormats& owner, int index)
    : owner_(&owner), name_("Format " + std::to_string(index)) {}

// An index of -1 means no number format, and any other index outside the list also reads as an
// empty string.
std::string TCellFormat::NumberFormat() const {
    if (numberFormatIndex_ < 0 || numberFormatIndex_ >= owner_->NumberFormatCount()) return {};
    return owner_->NumberFormatEntry(numberFormatIndex_);
}

void TCellFormat::SetNumberFormat(std::string_view format) {
    // An empty format clears the index to -1 instead of matching an entry; a format longer than
    // 255 UTF-16 units throws from ValidateNumberFormat and leaves the old index unchanged.
    numberFormatIndex_ = format.empty() ? -1 : owner_->FindOrAddNumberFormat(format);
}

TSet<TCellProtection> TCellFormat::Protection() const {
    // Bit 0 is locked and bit 1 is hidden, matching SetProtection.
    return TSet<TCellProtection>::FromBits(image_.Protection & 0x3);
}

void TCellFormat::SetProtection(TSet<TCellProtection> value) {
    // Each flag is written separately, so a value without cpLocked clears bit 0 even if it was set
    // before.
    image_.Protection = SetBits16(image_.Protection, 0, 1, value.Has(cpLocked) ? 1 : 0);
    image_.Protection = SetBits16(image_.Protection, 1, 1, value.Has(cpHidden) ? 1 : 0);
}

TCellHorizAlignment TCellFormat::HorizAlignment() const {
    // Alignment word layout: horizontal bits 0-2, wrap bit 3, vertical bits 4-6, rotation bits
    // 8-15.
    return static_cast<TCellHorizAlignment>(Bits(image_.Alignment, 0, 3));
}

void TCellFormat::SetHorizAlignment(TCellHorizAlignment value) {
    // Values wider than 3 bits are cut to their low 3 bits by SetBits16.
    image_.Alignment = SetBits16(image_.Alignment, 0, 3, value);
    UpdateAlignmentFlag();
}

TCellVertAlignment TCellFormat::VertAlignment() const {
    return static_cast<TCellVertAlignment>(Bits(image_.Alignment, 4, 3));
}

void TCellFormat::SetVertAlignment(TCellVertAlignment value) {
    image_.Alignment = SetBits16(image_.Alignment, 4, 3, value);
    UpdateAlignmentFlag();
}

int TCellFormat::Indent() const {
    return static_cast<int>(Bits(image_.Indent, 0, 4));
}

// Only the low 4 bits are kept, so indents above 15 wrap, for example 17 becomes 1; the alignment
// flag is not touched here.
void TCellFormat::SetIndent(int value) {
    image_.Indent = SetBits16(image_.Indent, 0, 4, static_cast<unsigned>(value) & 0xF);
}

int TCellFormat::Rotation() const {
    // Stored values 91 to 180 stand for negative angles: 120 reads back as 90 - 120 = -30; 255 is
    // returned as 255.
    const int stored = static_cast<int>(Bits(image_.Alignment, 8, 8));
    return stored >= 91 && stored <= 180 ? 90 - stored : stored;
}

void TCellFormat::SetRotation(int degrees) {
    int stored;
    // Clamps to the stored range: 255 and above store 255, 91 to 254 store 90, 0 to 90 store as
    // given, -1 to -90 store 90 - degrees (-30 gives 120), and below -90 store 180.
    if (degrees >= 255)
        stored = 255;
    else if (degrees > 90)
        stored = 90;
    else if (degrees >= 0)
        stored = degrees;
    else if (degrees >= -90)
        stored = 90 - degrees;
    else
        stored = 180;
    // UpdateAlignmentFlag is not called here, and the rotation bits lie outside the 0x007F mask it
    // tests.
    image_.Alignment = SetBits16(image_.Alignment, 8, 8, static_cast<unsigned>(stored));
}

TSet<TFormatOption> TCellFormat::FormatOptions() const {
    TSet<TFormatOption> result;
    if (image_.Alignment & 0x0008) result.Include(foWrapText);
    // Shrink-to-fit lives in bit 4 of the Indent word, above the 4-bit indent.
    if (image_.Indent & 0x0010) result.Include(foShrinkToFit);
    return result;
}

void TCellFormat::SetFormatOptions(TSet<TFormatOption> value) {
    image_.Alignment = SetBits16(image_.Alignment, 3, 1, value.Has(foWrapText) ? 1 : 0);
    image_.Indent = SetBits16(image_.Indent, 4, 1, value.Has(foShrinkToFit) ? 1 : 0);
    // Only the wrap bit affects the alignment flag; the shrink bit is outside the tested mask.
    UpdateAlignmentFlag();
}

TExcelColor TCellFormat::FillPatternForeColor() const {
    // FillColor word layout: foreground index bits 0-6, background index bits 7-13.
    return Color7(Bits(image_.FillColor, 0, 7));
}

void TCellFormat::SetFillPatternForeColor(TExcelColor color) {
    image_.FillColor = SetBits16(image_.FillColor, 0, 7, color & 0x7F);
    // Choosing a real foreground colour also switches on pattern 1 with a white background; the
    // foreground bits are written first so the background setter's flag update already sees them.
    if (color != xcAutomatic) {
        SetFillPatternPattern(1);
        SetFillPatternBackColor(xcWhite);
    }
    // Runs last, so the colour test decides the pattern flag even after SetFillPatternPattern has
    // set it.
    UpdatePatternFlagFromColors();
}

TExcelColor TCellFormat::FillPatternBackColor() const {
    // BackColorAsSet keeps the value as passed, which can exceed the 7-bit field; anything above
    // 64 reads as xcAutomatic.
    return image_.BackColorAsSet > 64 ? xcAutomatic
                                      : static_cast<TExcelColor>(image_.BackColorAsSet);
}

void TCellFormat::SetFillPatternBackColor(TExcelColor color) {
    image_.FillColor = SetBits16(image_.FillColor, 7, 7, color & 0x7F);
    // Stored unmasked, unlike the 7-bit copy in FillColor.
    image_.BackColorAsSet = color;
    UpdatePatternFlagFromColors();
}

int TCellFormat::FillPatternPattern() const {
    // BorderPattern layout: top colour 0-6, bottom colour 7-13, diagonal colour 14-20, diagonal
    // style 21-24, fill pattern 26-31.
    return static_cast<int>(Bits(image_.BorderPattern, 26, 6));
}

void TCellFormat::SetFillPatternPattern(int pattern) {
    const auto p = static_cast<std::uint32_t>(pattern) & 0x3F;
    image_.BorderPattern = SetBits32(image_.BorderPattern, 26, 6, p);
    // Bit 14 is kFlagPattern, so any non-zero pattern marks the fill as used and pattern 0 clears
    // it.
    image_.Indent = SetBits16(image_.Indent, 14, 1, p != 0 ? 1 : 0);
}

TExcelColor TCellFormat::BorderLeftColor() const {
    // BorderColor layout: left colour 0-6, right colour 7-13, diagonal line choice 14-15.
    return Color7(Bits(image_.BorderColor, 0, 7));
}
void TCellFormat::SetBorderLeftColor(TExcelColor color) {
    image_.BorderColor = SetBits16(image_.BorderColor, 0, 7, color & 0x7F);
}
TExcelColor TCellFormat::BorderRightColor() const {
    return Color7(Bits(image_.BorderColor, 7, 7));
}
void TCellFormat::SetBorderRightColor(TExcelColor color) {
    image_.BorderColor = SetBits16(image_.BorderColor, 7, 7, color & 0x7F);
}
TExcelColor TCellFormat::BorderTopColor() const {
    return Color7(Bits(image_.BorderPattern, 0, 7));
}
void TCellFormat::SetBorderTopColor(TExcelColor color) {
    image_.BorderPattern = SetBits32(image_.BorderPattern, 0, 7, color & 0x7F);
}
TExcelColor TCellFormat::BorderBottomColor() const {
    return Color7(Bits(image_.BorderPattern, 7, 7));
}
void TCellFormat::SetBorderBottomColor(TExcelColor color) {
    image_.BorderPattern = SetBits32(image_.BorderPattern, 7, 7, color & 0x7F);
}
TExcelColor TCellFormat::BorderDiagColor() const {
    return Color7(Bits(image_.BorderPattern, 14, 7));
}
void TCellFormat::SetBorderDiagColor(TExcelColor color) {
    image_.BorderPattern = SetBits32(image_.BorderPattern, 14, 7, color & 0x7F);
}

TCellBorderStyle TCellFormat::BorderLeftStyle() const {
    // BorderStyle layout: four 4-bit styles for left, right, top and bottom from bit 0 upward.
    return static_cast<TCellBorderStyle>(Bits(image_.BorderStyle, 0, 4));
}
void TCellFormat::SetBorderLeftStyle(TCellBorderStyle style) {
    image_.BorderStyle = SetBits16(image_.BorderStyle, 0, 4, style);
    UpdateBorderFlag();
}
TCellBorderStyle TCellFormat::BorderRightStyle() const {
    return static_cast<TCellBorderStyle>(Bits(image_.BorderStyle, 4, 4));
}
void TCellFormat::SetBorderRightStyle(TCellBorderStyle style) {
    image_.BorderStyle = SetBits16(image_.BorderStyle, 4, 4, style);
    UpdateBorderFlag();
}
TCellBorderStyle TCellFormat::BorderTopStyle() const {
    return static_cast<TCellBorderStyle>(Bits(image_.BorderStyle, 8, 4));
}
void TCellFormat::SetBorderTopStyle(TCellBorderStyle style) {
    image_.BorderStyle = SetBits16(image_.BorderStyle, 8, 4, style);
    UpdateBorderFlag();
}
TCellBorderStyle TCellFormat::BorderBottomStyle() const {
    return static_cast<TCellBorderStyle>(Bits(image_.BorderStyle, 12, 4));
}
void TCellFormat::SetBorderBottomStyle(TCellBorderStyle style) {
    image_.BorderStyle = SetBits16(image_.BorderStyle, 12, 4, style);
    UpdateBorderFlag();
}
TCellBorderStyle TCellFormat::BorderDiagStyle() const {
    // The diagonal style is kept in BorderPattern, not in BorderStyle, so UpdateBorderFlag checks
    // both words.
    return static_cast<TCellBorderStyle>(Bits(image_.BorderPattern, 21, 4));
}
void TCellFormat::SetBorderDiagStyle(TCellBorderStyle style) {
    image_.BorderPattern = SetBits32(image_.BorderPattern, 21, 4, style);
    UpdateBorderFlag();
}
TDiagLines TCellFormat::BorderDiagLines() const {
    // Setting diagonal lines alone does not update the border flag; only a diagonal style does.
    return static_cast<TDiagLines>(Bits(image_.BorderColor, 14, 2));
}
void TCellFormat::SetBorderDiagLines(TDiagLines lines) {
    image_.BorderColor = SetBits16(image_.BorderColor, 14, 2, lines);
}

void TCellFormat::UpdateAlignmentFlag() {
    // Mask 0x007F covers horizontal alignment, wrap and vertical alignment only.
    const bool used = (image_.Alignment & 0x007F) != 0;
    image_.Indent = used ? (image_.Indent | kFlagAlignment) : (image_.Indent & ~kFlagAlignment);
}

void TCellFormat::UpdateBorderFlag() {
    const bool used = image_.BorderStyle != 0 || Bits(image_.BorderPattern, 21, 4) != 0;
    image_.Indent = used ? (image_.Indent | kFlagBorder) : (image_.Indent & ~kFlagBorder);
}

void TCellFormat::UpdatePatternFlagFromColors() {
    // The fill counts as unused only when both colour fields hold 64, since 0x2040 splits into 64
    // in bits 0-6 and 64 in bits 7-13.
    const bool used = (image_.FillColor & 0x3FFF) != 0x2040;
    image_.Indent = used ? (image_.Indent | kFlagPattern) : (image_.Indent & ~kFlagPattern);
}

// Starts in the same state as after Clear: one default format and the built-in number formats.
TCellFormats::TCellFormats() {
    Clear();
}

TCellFormat& TCellFormats::Add() {
    // Count() is taken before the push, so the new format's name carries its own index, for
    // example "Format 0" for the first.
    items_.push_back(std::make_unique<TCellFormat>(*this, Count()));
    return *items_.back();
}

// Always leaves exactly one format at index 0, unlike RemoveAll.
void TCellFormats::Clear() {
    RemoveAll();
    Add();
}

// Leaves the collection with no formats, and user-added number formats are dropped too.
void TCellFormats::RemoveAll() {
    items_.clear();
    ResetNumberFormats();
}

const std::string& TCellFormats::NumberFormatEntry(int index) const {
    // Throws std::out_of_range for an index outside the list; callers such as NumberFormat check
    // the range first.
    return numberFormats_.at(static_cast<std::size_t>(index));
}

void TCellFormats::SetNumberFormatEntry(int index, std::string_view format) {
    if (index < 0 || index > 0xFFFF) throw EXlsError("Invalid value");
    // Writing past the end pads the list with empty strings up to the index, for example index 200
    // on a list of 50 adds 151 entries.
    if (static_cast<std::size_t>(index) >= numberFormats_.size())
        numberFormats_.resize(static_cast<std::size_t>(index) + 1);
    numberFormats_[static_cast<std::size_t>(index)] = format;
}

int TCellFormats::FindOrAddNumberFormat(std::string_view format) {
    // Validation runs before the search, so an over-long format throws even if an identical entry
    // already exists.
    ValidateNumberFormat(format);
    // Returns the first equal entry, so a duplicate of a built-in format reuses its built-in
    // index.
    for (std::size_t i = 0; i < numberFormats_.size(); ++i)
        if (numberFormats_[i] == format) return static_cast<int>(i);
    numberFormats_.emplace_back(format);
    return NumberFormatCount() - 1;
}

void TCellFormats::ResetNumberFormats() {
    numberFormats_.assign(std::begin(kBuiltInFormats), std::end(kBuiltInFormats));
}

std::string_view TCellFormats::BuiltInNumberFormat(int index) {
    // Indices outside the built-in table give an empty view rather than throwing.
    return index >= 0 && index < kBuiltInNumberFormats ? kBuiltInFormats[index]
                                                       : std::string_view{};
}

// ---- Column formats and merged ranges --------------------------------------------------------

namespace {
int CheckWord(int value) {
    // Accepts the range of an unsigned 16-bit field, 0 to 65535.
    if (value < 0 || value > 0xFFFF) throw EXlsError("Invalid value");
    return value;
}
} // namespace

void TColumnFormat::SetCol1(int value) {
    col1_ = CheckWord(value);
}
void TColumnFormat::SetCol2(int value) {
    col2_ = CheckWord(value);
}
void TColumnFormat::SetWidth(int value) {
    width_ = CheckWord(value);
}
void TColumnFormat::SetFormatIndex(int value) {
    formatIndex_ = CheckWord(value);
}
void TColumnFormat::SetOutlineLevel(int value) {
    // Outline levels are limited to 0 to 16.
    if (value < 0 || value > 16) throw EXlsError("Invalid value");
    outlineLevel_ = value;
}

TColumnFormat& TColumnFormats::Add() {
    // Held through unique_ptr so references returned by Add stay valid when the list grows.
    items_.push_back(std::make_unique<TColumnFormat>());
    return *items_.back();
}

TMergedCell& TMergedCells::Add() {
    items_.push_back(std::make_unique<TMergedCell>());
    return *items_.back();
}

TMergedCell& TMergedCells::Add(int col1, int row1, int col2, int row2) {
    TMergedCell& m = Add();
    // The four values go in the declaration order of TMergedCell's members through aggregate
    // initialization.
    m = TMergedCell{col1, row1, col2, row2};
    return m;
}

} // namespace tw::xls
