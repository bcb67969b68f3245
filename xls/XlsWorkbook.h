// In-memory form of one .xls workbook: sheets with their cells, the shared string table, cell
// formats held as images of XF records, fonts, column formats, merged ranges, row entries and
// the palette. Laid out so that the BIFF writer can emit it almost unchanged and the reader can
// fill it record by record. All texts in this interface are UTF-8.
#pragma once

#include "xls/XlsStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tw::xls {

// Every failure of the workbook engine.
class EXlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cell or row beyond the last the file format holds.
class EXlsOutsideSheet : public EXlsError {
public:
    using EXlsError::EXlsError;
};

// A set of small enumeration values, stored as bits numbered by the values.
template <typename E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) bits_ |= Bit(e);
    }
    constexpr bool Has(E e) const { return (bits_ & Bit(e)) != 0; }
    constexpr TSet& Include(E e) {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        bits_ &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint32_t Bits() const { return bits_; }
    static constexpr TSet FromBits(std::uint32_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr std::uint32_t Bit(E e) { return std::uint32_t{1} << static_cast<int>(e); }
    std::uint32_t bits_ = 0;
};

// ---- Enumerations -------------------------------------------------------------------------

enum TWorkbookOption : std::uint8_t {
    woHidden = 0,
    woIconized = 1,
    woHScroll = 2,
    woVScroll = 3,
    woTabs = 4
};

enum TCalcMode : std::uint8_t { cmManual = 0, cmAutomatic = 1, cmAutoExTables = 2 };
enum TShowObjects : std::uint8_t { soShowAll = 0, soPlaceholders = 1, soHideAll = 2 };

enum TSheetOption : std::uint8_t {
    soGridlines = 0,
    soRowColHeadings = 1,
    soProtected = 2,
    soR1C1Mode = 3,
    soIteration = 4,
    soShowFormulas = 5,
    soFrozenPanes = 6,
    soShowZeros = 7
};

enum TWorkspaceOption : std::uint8_t {
    woShowAutoBreaks = 0,
    woApplyStyles = 1,
    woRowSumsBelow = 2,
    woColSumsRight = 3,
    woFitToPage = 4,
    woOutlineSymbols = 5
};

enum TPaneType : std::uint8_t { ptNone = 0, ptFrozen = 1, ptSplit = 2 };

enum TPrintSetupOption : std::uint8_t {
    psoLeftToRight = 0,
    psoPortrait = 1,
    psoNoColor = 2,
    psoDraftQuality = 3,
    psoNotes = 4,
    psoRowColHeading = 5,
    psoGridlines = 6,
    psoHorizCenter = 7,
    psoVertCenter = 8
};

// Written as the paper code of SETUP.
enum TPaperSize : std::uint8_t {
    psNone,
    psLetter,
    psLetterSmall,
    psTabloid,
    psLedger,
    psLegal,
    psStatement,
    psExecutive,
    psA3,
    psA4,
    psA4Small,
    psA5,
    psB4,
    psB5,
    psFolio,
    psQuarto,
    ps10X14,
    ps11X17,
    psNote,
    psEnv9,
    psEnv10,
    psEnv11,
    psEnv12,
    psEnv14,
    psCSheet,
    psDSheet,
    psESheet,
    psEnvDL,
    psEnvC5,
    psEnvC3,
    psEnvC4,
    psEnvC6,
    psEnvC65,
    psEnvB4,
    psEnvB5,
    psEnvB6,
    psEnvItaly,
    psEnvMonarch,
    psEnvPersonal,
    psFanfoldUS,
    psFanfoldStdGerman,
    psFanfoldLglGerman,
    psISO_B4,
    psJapanesePostcard,
    ps9X11,
    ps10X11,
    ps15X11,
    psEnvInvite,
    psReserved48,
    psReserved49,
    psLetterExtra,
    psLegalExtra,
    psTabloidExtra,
    psA4Extra,
    psLetterTransverse,
    psA4Transverse,
    psLetterExtraTransverse,
    psAPlus,
    psBPlus,
    psLetterPlus,
    psA4Plus,
    psA5Transverse,
    psB5transverse,
    psA3Extra,
    psA5Extra,
    psB5Extra,
    psA2,
    psA3Transverse,
    psA3ExtraTransverse
};

// Palette index.
enum TExcelColor : std::uint8_t {
    xc0 = 0,
    xc1,
    xc2,
    xc3,
    xc4,
    xc5,
    xc6,
    xc7,
    xcBlack = 8,
    xcWhite = 9,
    xcRed = 10,
    xcBrightGreen = 11,
    xcBlue = 12,
    xcYellow = 13,
    xcPink = 14,
    xcTurquoise = 15,
    xcDarkRed = 16,
    xcGreen = 17,
    xcDarkBlue = 18,
    xcBrownGreen = 19,
    xcViolet = 20,
    xcBlueGreen = 21,
    xcGrey25 = 22,
    xcGrey50 = 23,
    xc24 = 24,
    xc25,
    xc26,
    xc27,
    xc28,
    xc29,
    xc30,
    xc31,
    xc32,
    xc33,
    xc34,
    xc35,
    xc36,
    xc37,
    xc38,
    xc39,
    xcSky = 40,
    xcPaleTurquois = 41,
    xcPaleGreen = 42,
    xcLightYellow = 43,
    xcPaleSky = 44,
    xcRose = 45,
    xcLilac = 46,
    xcLightBrown = 47,
    xcDarkSky = 48,
    xcDarkTurquois = 49,
    xcGrass = 50,
    xcGold = 51,
    xcLightOrange = 52,
    xcOrange = 53,
    xcDarkBlueGrey = 54,
    xcGrey40 = 55,
    xcDarkGreenGrey = 56,
    xcEmerald = 57,
    xcDarkGreen = 58,
    xcOlive = 59,
    xcBrown = 60,
    xcCherry = 61,
    xcIndigo = 62,
    xcGrey80 = 63,
    xcAutomatic = 64
};

enum TCellProtection : std::uint8_t { cpLocked = 0, cpHidden = 1 };

enum TCellHorizAlignment : std::uint8_t {
    chaGeneral = 0,
    chaLeft = 1,
    chaCenter = 2,
    chaRight = 3,
    chaFill = 4,
    chaJustify = 5,
    chaCenterAcross = 6
};

enum TCellVertAlignment : std::uint8_t { cvaTop = 0, cvaCenter = 1, cvaBottom = 2, cvaJustify = 3 };

enum TFormatOption : std::uint8_t { foAutoFit = 0, foWrapText = 1, foShrinkToFit = 2 };

enum TCellBorderStyle : std::uint8_t {
    cbsNone = 0,
    cbsThin = 1,
    cbsMedium = 2,
    cbsDashed = 3,
    cbsDotted = 4,
    cbsThick = 5,
    cbsDouble = 6,
    cbsHair = 7,
    cbsMediumDashed = 8,
    cbsDashDot = 9,
    cbsMediumDashDot = 10,
    cbsDashDotDot = 11,
    cbsMediumDashDotDot = 12,
    cbsSlantedDashDot = 13
};

enum TDiagLines : std::uint8_t { dlNone = 0, dlDown = 1, dlUp = 2, dlBoth = 3 };

enum TXFontStyle : std::uint8_t { xfsBold = 0, xfsItalic = 1, xfsStrikeOut = 2 };
enum TXSubSuperscript : std::uint8_t { xssNone = 0, xssSuperscript = 1, xssSubscript = 2 };
enum TXUnderline : std::uint8_t {
    xulNone = 0,
    xulSingle = 1,
    xulDouble = 2,
    xulSingleAccount = 3,
    xulDoubleAccount = 4
};

// Cell kinds, as each cell class answers them.
enum TCellKind : std::uint8_t {
    ckNone = 0,
    ckBlank = 1,
    ckFloat = 4,
    ckString = 5,
    ckBoolean = 6,
    ckError = 7,
    ckNumberFormula = 8,
    ckStringFormula = 9,
    ckBooleanFormula = 10,
    ckErrorFormula = 11,
    ckArrayFormula = 12
};

inline constexpr int kMaxCol = 255;
inline constexpr int kMaxRow = 65535;
inline constexpr int kBuiltInNumberFormats = 50;

// Error numbers 1..7 <-> BIFF error codes and texts. Number 0 has the text
// "[int] No error value"; a code that is not an error gives number 0.
std::uint8_t ErrorCodeOf(int errorNumber);
int ErrorNumberOfCode(std::uint8_t code);
std::string ErrorText(int errorNumber);

// A number as GetCellText shows it: 15 significant digits, fixed notation unless the value needs
// more than 15 integer digits or is below 0.00001 in magnitude, trailing zeros removed.
std::string FormatGeneralNumber(double value);

// Formula tokens as a spreadsheet shows them ("=ROUND(A1*2,0)"); empty when a token is not
// understood (names, arrays, 3-D references).
std::string FormulaText(std::string_view tokens);

using TPalette = std::array<std::uint32_t, 65>; // 0x00BBGGRR by TExcelColor
const TPalette& DefaultPalette();

// ---- Collections ----------------------------------------------------------------------------

// Ordered collection that owns its members; references stay valid while members exist.
template <typename T> class TCollection {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T& Items(int index) { return *items_[CheckIndex(index)]; }
    const T& Items(int index) const { return *items_[CheckIndex(index)]; }
    T& operator[](int index) { return Items(index); }
    const T& operator[](int index) const { return Items(index); }
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    // Runs on every access (the reader asks for its sheet per record): the message is built
    // out of line.
    std::size_t CheckIndex(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) ThrowOutOfBounds(index);
        return static_cast<std::size_t>(index);
    }
    [[noreturn]] [[gnu::noinline, gnu::cold]] static void ThrowOutOfBounds(int index) {
        throw EXlsError("List index out of bounds (" + std::to_string(index) + ")");
    }
    std::vector<std::unique_ptr<T>> items_;
};

// ---- Workbook-level data --------------------------------------------------------------------

struct TWorkbookData {
    std::uint16_t Left = 100;
    std::uint16_t Top = 100;
    std::uint16_t Width = 10000;
    std::uint16_t Height = 7000;
    std::uint16_t SelectedTab = 0;
    TSet<TWorkbookOption> Options{woHScroll, woVScroll, woTabs};
};

struct TOptionsDialog {
    bool SaveExtLinkVal = false;
    std::uint16_t CalcCount = 0;
    TCalcMode CalcMode = cmAutomatic;
    double Delta = 0;
    std::string UserName; // at most 255 characters are kept
    TShowObjects ShowObjects = soShowAll;
    bool Iteration = false;
    bool PrecisionAsDisplayed = false;
    bool R1C1Mode = false;
    bool RecalcBeforeSave = false;
    bool Uncalced = false;
};

// ---- Fonts ------------------------------------------------------------------------------------

struct TXFont {
    std::string Name = "Arial";
    std::uint8_t Charset = 0;
    TExcelColor Color = xcBlack;
    std::int32_t Size = 10; // points
    TSet<TXFontStyle> Style;
    TXSubSuperscript SubSuperScript = xssNone;
    TXUnderline Underline = xulNone;
};

// Collection index n is the file's font index n; index 4 is a placeholder that is never written.
class TXFonts : public TCollection<TXFont> {
public:
    TXFont& Add();
    int AddFont(); // appends a default font and returns its index
};

// ---- Cell formats -------------------------------------------------------------------------------

// An XF record from its type word on, as stored and written.
struct TXFImage {
    std::uint16_t Protection = 0x0001;        // bit 0 locked, bit 1 hidden (+ type bits)
    std::uint16_t Alignment = 0x0020;         // horizontal 0-2, wrap 3, vertical 4-6, rotation 8-15
    std::uint16_t Indent = 0;                 // indent 0-3, shrink 4, used-attribute flags 10-15
    std::uint16_t BorderStyle = 0;            // left 0-3, right 4-7, top 8-11, bottom 12-15
    std::uint16_t BorderColor = 0x2040;       // left 0-6, right 7-13, diagonal lines 14-15
    std::uint32_t BorderPattern = 0x00102040; // top, bottom, diag colours, diag style, pattern
    std::uint16_t FillColor = 0x20C0;         // fore 0-6, back 7-13
    std::uint8_t BackColorAsSet = 64;         // last FillPatternBackColor set
};

class TCellFormats;

class TCellFormat {
public:
    TCellFormat(TCellFormats& owner, int index);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::int32_t FontIndex() const { return fontIndex_; }
    void SetFontIndex(std::int32_t index) { fontIndex_ = index; }

    // Index into the number-format list; -1 = none (written as 0).
    std::int32_t NumberFormatIndex() const { return numberFormatIndex_; }
    void SetNumberFormatIndex(std::int32_t index) { numberFormatIndex_ = index; }
    std::string NumberFormat() const;
    void SetNumberFormat(std::string_view format);

    TSet<TCellProtection> Protection() const;
    void SetProtection(TSet<TCellProtection> value);
    TCellHorizAlignment HorizAlignment() const;
    void SetHorizAlignment(TCellHorizAlignment value);
    TCellVertAlignment VertAlignment() const;
    void SetVertAlignment(TCellVertAlignment value);
    int Indent() const;
    void SetIndent(int value);
    int Rotation() const;
    void SetRotation(int degrees);
    TSet<TFormatOption> FormatOptions() const;
    void SetFormatOptions(TSet<TFormatOption> value);

    TExcelColor FillPatternForeColor() const;
    void SetFillPatternForeColor(TExcelColor color);
    TExcelColor FillPatternBackColor() const;
    void SetFillPatternBackColor(TExcelColor color);
    int FillPatternPattern() const;
    void SetFillPatternPattern(int pattern);

    TExcelColor BorderTopColor() const;
    void SetBorderTopColor(TExcelColor color);
    TExcelColor BorderLeftColor() const;
    void SetBorderLeftColor(TExcelColor color);
    TExcelColor BorderRightColor() const;
    void SetBorderRightColor(TExcelColor color);
    TExcelColor BorderBottomColor() const;
    void SetBorderBottomColor(TExcelColor color);
    TExcelColor BorderDiagColor() const;
    void SetBorderDiagColor(TExcelColor color);

    TCellBorderStyle BorderTopStyle() const;
    void SetBorderTopStyle(TCellBorderStyle style);
    TCellBorderStyle BorderLeftStyle() const;
    void SetBorderLeftStyle(TCellBorderStyle style);
    TCellBorderStyle BorderRightStyle() const;
    void SetBorderRightStyle(TCellBorderStyle style);
    TCellBorderStyle BorderBottomStyle() const;
    void SetBorderBottomStyle(TCellBorderStyle style);
    TCellBorderStyle BorderDiagStyle() const;
    void SetBorderDiagStyle(TCellBorderStyle style);
    TDiagLines BorderDiagLines() const;
    void SetBorderDiagLines(TDiagLines lines);

    // The raw XF image, for the reader and the writer.
    TXFImage& Image() { return image_; }
    const TXFImage& Image() const { return image_; }

private:
    void UpdateAlignmentFlag();
    void UpdateBorderFlag();
    void UpdatePatternFlagFromColors();

    TCellFormats* owner_;
    std::string name_;
    std::int32_t fontIndex_ = 0;
    std::int32_t numberFormatIndex_ = -1;
    TXFImage image_;
};

// Cell formats plus the number-format list (50 built-ins, custom formats from 50 on).
class TCellFormats : public TCollection<TCellFormat> {
public:
    TCellFormats();

    TCellFormat& Add();
    // Removes all formats, resets the number-format list and adds one default format.
    void Clear();
    // Removes all formats and resets the number-format list (no default format remains).
    void RemoveAll();

    int NumberFormatCount() const { return static_cast<int>(numberFormats_.size()); }
    // Entry text; empty for an entry without text of its own (built-in "General" and gaps).
    const std::string& NumberFormatEntry(int index) const;
    // Stores a text at a list index, growing the list with empty entries as needed.
    void SetNumberFormatEntry(int index, std::string_view format);
    // Index of the first entry equal to the text (after validation), appended when missing.
    int FindOrAddNumberFormat(std::string_view format);
    void ResetNumberFormats();
    static std::string_view BuiltInNumberFormat(int index); // empty beyond the built-ins

private:
    std::vector<std::string> numberFormats_;
};

// ---- Columns, merged ranges, rows ---------------------------------------------------------

class TColumnFormat {
public:
    int Col1() const { return col1_; }
    void SetCol1(int value);
    int Col2() const { return col2_; }
    void SetCol2(int value);
    int Width() const { return width_; } // 1/256 of the width of "0" of the default font
    void SetWidth(int value);
    int FormatIndex() const { return formatIndex_; }
    void SetFormatIndex(int value);
    int OutlineLevel() const { return outlineLevel_; }
    void SetOutlineLevel(int value);
    bool Hidden = false;
    bool CollapsedOutline = false;
    bool UnknownOptionsFlag = false;

private:
    int col1_ = 0;
    int col2_ = 0;
    int width_ = 2500;
    int formatIndex_ = 0;
    int outlineLevel_ = 0;
};

class TColumnFormats : public TCollection<TColumnFormat> {
public:
    TColumnFormat& Add();
};

struct TMergedCell {
    std::int32_t Col1 = 0;
    std::int32_t Row1 = 0;
    std::int32_t Col2 = 0;
    std::int32_t Row2 = 0;
};

class TMergedCells : public TCollection<TMergedCell> {
public:
    TMergedCell& Add();
    TMergedCell& Add(int col1, int row1, int col2, int row2);
};

// One non-default ROW record.
struct TRowEntry {
    std::uint16_t Row = 0;
    std::uint16_t FirstCol = 0;
    std::uint16_t LastColPlus1 = 0;
    std::uint16_t Height = 0; // twips
    std::uint16_t Options = 0;
    std::uint16_t XF = 0;
};

struct TPane {
    TPaneType PaneType = ptNone;
    std::int32_t SplitColX = 0;
    std::int32_t SplitRowY = 0;
    std::int32_t LeftCol = 0;
    std::int32_t TopRow = 0;
};

struct TPrintSettings {
    std::uint16_t Copies = 1;
    double MarginLeft = -1.0; // negative = not written
    double MarginRight = -1.0;
    double MarginTop = -1.0;
    double MarginBottom = -1.0;
    double HeaderMargin = 0;
    double FooterMargin = 0;
    TSet<TPrintSetupOption> Options{psoPortrait};
    TPaperSize PaperSize = psA4;
    std::uint16_t ScalingFactor = 100;
    std::uint16_t StartingPage = 1;
    std::uint16_t Resolution = 600;
    std::string Header;
    std::string Footer;
};

// First and last column, first and last row of the cells.
struct TUsedRange {
    std::uint16_t FirstCol = 0;
    std::uint16_t LastCol = 0;
    std::uint16_t FirstRow = 0;
    std::uint16_t LastRow = 0;
};

// ---- Shared string table --------------------------------------------------------------------

// Option byte: bit 0 UTF-16 characters, bit 2 phonetic data follows, bit 3 rich-text runs follow.
struct TSSTEntryView {
    std::uint8_t Options = 0;
    std::uint32_t CharCount = 0;
    std::uint16_t RunCount = 0;
    std::uint32_t PhoneticSize = 0;
    std::string_view Chars;    // UTF-16LE bytes or 8-bit bytes
    std::string_view Runs;     // 4 bytes per run
    std::string_view Phonetic; // raw phonetic data
};

class TSST2 {
public:
    TSST2();
    ~TSST2();
    TSST2(const TSST2&) = delete;
    TSST2& operator=(const TSST2&) = delete;

    // Shared additions: an equal entry is reused; the total count grows by one either way.
    std::uint32_t AddText(std::string_view utf8); // held as UTF-16
    // AddText in two steps, so that the look-up's memory is fetched while the caller works:
    // PrepareText gives the hash AddText needs.
    std::uint64_t PrepareText(std::string_view utf8) const;
    std::uint32_t AddText(std::string_view utf8, std::uint64_t hash);
    std::uint32_t AddWide(std::u16string_view text); // held as UTF-16
    std::uint32_t Add8Bit(std::string_view bytes);   // held as 8-bit
    // An entry as read from a file, kept at the next index; the total count is left alone.
    std::uint32_t AppendEntry(std::uint8_t options, std::uint32_t charCount, std::string_view chars,
                              std::string_view runs = {}, std::string_view phonetic = {},
                              std::uint16_t runCount = 0, std::uint32_t phoneticSize = 0);

    // Room for this many more entries (a table being read).
    void Reserve(std::size_t entries) { entries_.reserve(entries_.size() + entries); }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(entries_.size()); }
    std::uint32_t TotalCount() const { return totalCount_; }
    void SetTotalCount(std::uint32_t count) { totalCount_ = count; }
    void Clear();

    // Raises "SST index out of range (%d:%d)" for an unknown index.
    TSSTEntryView Entry(std::uint32_t index) const;
    // Text of an entry; 8-bit entries are decoded with the given code page.
    std::string TextUtf8(std::uint32_t index, int codePage) const;
    // UTF-16 text; an 8-bit entry is widened byte by byte.
    std::u16string WideText(std::uint32_t index) const;

    // 16-bit hash: rotate left by 5, exclusive-or each byte into the low 8 bits.
    static std::uint16_t Hash(std::string_view bytes);

private:
    // An entry is 8 bytes, however short its text: where its bytes start in the arena (bits
    // 0-47), its option byte (bits 48-55) and whether it has extras (bit 56). Its characters,
    // then runs, then phonetic data end where the next entry's bytes start.
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 48) - 1;
    static constexpr int kOptionsShift = 48;
    static constexpr std::uint64_t kHasExtras = std::uint64_t{1} << 56;
    // What an entry's bytes do not tell: rich-text runs, phonetic data, a character count that
    // is not that of its bytes.
    struct TExtras {
        std::uint32_t Entry = 0;
        std::uint32_t CharCount = 0;
        std::uint32_t RunBytes = 0;
        std::uint32_t PhoneticBytes = 0;
        std::uint32_t PhoneticSize = 0;
        std::uint16_t RunCount = 0;
    };
    const TExtras& ExtrasOf(std::uint32_t entry) const;
    // Characters of an entry and its option byte.
    std::string_view CharsOf(std::uint32_t entry, std::uint8_t& options) const;
    std::uint32_t AddShared(std::uint8_t options, std::uint32_t charCount, std::string_view chars);
    // Stores an entry; the hash index is left to AddShared and EnsureIndex.
    std::uint32_t Append(std::uint8_t options, std::uint32_t charCount, std::string_view chars,
                         std::string_view runs, std::string_view phonetic, std::uint16_t runCount,
                         std::uint32_t phoneticSize);
    void EnsureIndex();
    void Rehash(std::size_t slots);
    void Insert(std::uint64_t hash, std::uint32_t entry);
    std::uint32_t FindSlot(std::uint64_t hash, std::uint8_t options, std::string_view chars) const;

    std::vector<std::uint64_t> entries_;
    std::vector<TExtras> extras_;       // by entry, ascending
    std::string arena_;                 // characters, runs and phonetic data of all entries
    std::vector<std::uint32_t> slots_;  // open addressing: entry index + 1, 0 = empty
    std::vector<std::uint64_t> hashes_; // full hash per indexed entry
    std::size_t indexed_ = 0;           // entries covered by slots_ and hashes_
    std::u16string scratch_;
    std::uint32_t totalCount_ = 0;

    // Program texts are found again by their UTF-8 form, which spares decoding repeated texts.
    // A slot holds 8 more bits of the text's hash over its key number + 1 (0: empty), so the
    // table stays small enough to sit in the cache; a key is its entry index, its size and its
    // bytes in the arena.
    std::string utf8Arena_;
    std::vector<std::uint32_t> utf8Keys_; // arena offsets
    std::vector<std::uint32_t> utf8Slots_;
    void AddUtf8Key(std::uint64_t hash, std::string_view utf8, std::uint32_t entry);
};

// ---- Cells ------------------------------------------------------------------------------------

// A cell's format index: -1 (any negative value) means the default cell XF. Held in 16 bits,
// as in the file's cell records; indexes above 65534 read as the default.
class TCellFormatIndex {
public:
    constexpr TCellFormatIndex() = default;
    constexpr TCellFormatIndex(std::int32_t index)
        : raw_(index < 0 || index > 0xFFFE ? kDefault : static_cast<std::uint16_t>(index)) {}
    constexpr operator std::int32_t() const { return raw_ == kDefault ? -1 : raw_; }

private:
    static constexpr std::uint16_t kDefault = 0xFFFF;
    std::uint16_t raw_ = kDefault;
};

// One cell; its row and column are where the table holds it. Kept to 12 bytes, a large sheet
// being mostly cells: a cell holds either its float value (numbers) or an index, the
// string-table index (texts) or the formula index (formula kinds; the cached number of a formula
// is kept with the formula).
struct TCell {
    TCellFormatIndex FormatIndex;
    TCellKind Kind = ckNone;
    std::uint8_t Value = 0; // boolean 0/1 or error number 1..7 (also cached for formulas)

    bool IsFormula() const { return Kind >= ckNumberFormula; }
    double Number() const {
        double v;
        std::memcpy(&v, data_, sizeof v);
        return v;
    }
    void SetNumber(double v) { std::memcpy(data_, &v, sizeof v); }
    std::uint32_t Index() const { return data_[0]; }
    void SetIndex(std::uint32_t index) {
        data_[0] = index;
        data_[1] = 0;
    }

private:
    std::uint32_t data_[2] = {0, 0};
};
static_assert(sizeof(TCell) == 12);

// Tokens that a range of formula cells shares, as a file's shared formula holds them: with
// references relative to the cell that uses them, in the token layout of BIFF8 (of BIFF5 when
// not Biff8).
struct TSharedTokens {
    std::string Bytes;
    bool Biff8 = true;
};

// The token bytes of a formula. A cell of a shared formula holds the range's tokens and its own
// position, and its references are worked out when the bytes are asked for: a range of many
// cells holds its tokens once, however long they are.
class TFormulaTokens {
public:
    TFormulaTokens() = default;
    TFormulaTokens(std::string bytes) : value_(std::move(bytes)) {}
    TFormulaTokens(const char* bytes) : value_(std::string(bytes)) {}
    TFormulaTokens(std::shared_ptr<const TSharedTokens> shared, int col, int row);

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // The bytes; those of a shared formula are worked out into `scratch`.
    std::string_view View(std::string& scratch) const;
    std::string Bytes() const;
    friend bool operator==(const TFormulaTokens& a, std::string_view b) {
        std::string scratch;
        return a.View(scratch) == b;
    }

private:
    struct TShared {
        std::shared_ptr<const TSharedTokens> Tokens;
        std::uint16_t Row = 0;
        std::uint8_t Col = 0;
    };
    std::variant<std::string, TShared> value_;
};

// Parsed formula of a formula cell: raw BIFF token bytes and the cached result.
struct TFormulaData {
    TFormulaTokens Tokens;
    std::string ArrayTokens; // array formulas only: the ARRAY record's bytes
    std::string Text;        // cached text of a text formula (UTF-8)
    double Number = 0;       // cached number of a number or array formula
};

// Sparse four-level table: row high byte, row low byte, column high nibble, column low nibble.
// Keys are row << 8 | column.
class TCellStorage {
public:
    TCellStorage();
    ~TCellStorage();
    TCellStorage(const TCellStorage&) = delete;
    TCellStorage& operator=(const TCellStorage&) = delete;

    // Stores a cell; a replaced cell hands its format index over when the new one has none
    // (0 or negative).
    TCell& Put(std::uint32_t key, const TCell& cell);
    TCell* Find(std::uint32_t key) const;
    void Clear();
    std::size_t Count() const { return count_; }
    TUsedRange CalcUsedRange() const;

    // Visits all cells in ascending key order (row by row, then by column):
    // visit(cell, column, row).
    template <typename F> void ForEach(F&& visit) const {
        const auto visitLeaf = [&](std::uint32_t number, unsigned block, int row) {
            const TLeaf& leaf = leaves_.At(number);
            for (unsigned i = 0; i < 16; ++i)
                if (leaf.Used & (1u << i)) visit(leaf.At(i), static_cast<int>(block << 4 | i), row);
        };
        for (std::size_t hi = 0; hi < level1_.size(); ++hi) {
            const TRowBlock* l2 = level1_[hi].get();
            if (!l2) continue;
            for (std::size_t lo = 0; lo < 256; ++lo) {
                const std::uint32_t link = l2->Rows[lo];
                if (link == 0) continue;
                const int row = static_cast<int>(hi << 8 | lo);
                if (IsDirect(link)) {
                    visitLeaf(DirectLeaf(link), DirectBlock(link), row);
                    continue;
                }
                const TColBlock& l3 = colBlocks_.At(ColBlockOf(link));
                for (unsigned block = 0; block < 16; ++block)
                    if (l3.Leaves[block] != 0) visitLeaf(l3.Leaves[block] - 1, block, row);
            }
        }
    }

private:
    // A cell slot is only constructed when its bit in Used is set, so a new leaf costs no
    // stores and no page touches beyond its header.
    struct TLeaf {
        alignas(TCell) unsigned char Raw[16 * sizeof(TCell)];
        std::uint16_t Used = 0;
        TCell& At(unsigned i) { return *std::launder(reinterpret_cast<TCell*>(Raw) + i); }
        const TCell& At(unsigned i) const {
            return *std::launder(reinterpret_cast<const TCell*>(Raw) + i);
        }
    };
    // Leaves by number + 1 (0: none).
    struct TColBlock {
        std::array<std::uint32_t, 16> Leaves{};
    };
    // A row's link (0: no cells). A row whose cells lie in one group of sixteen columns, as most
    // rows of a narrow sheet do, links its leaf directly: leaf number << 5 | column block << 1 |
    // 1. Other rows link a column block: (its number + 1) << 1.
    struct TRowBlock {
        std::array<std::uint32_t, 256> Rows{};
    };
    static constexpr std::uint32_t kMaxDirectLeaf = (1u << 27) - 1;
    static bool IsDirect(std::uint32_t link) { return (link & 1) != 0; }
    static std::uint32_t DirectLeaf(std::uint32_t link) { return link >> 5; }
    static unsigned DirectBlock(std::uint32_t link) { return (link >> 1) & 15; }
    static std::uint32_t ColBlockOf(std::uint32_t link) { return (link >> 1) - 1; }
    std::uint32_t LeafFor(std::uint32_t row, unsigned block);
    // Blocks of the lower levels come from pools of fixed-size chunks, so a large sheet costs
    // few allocations and a block's number finds it.
    template <typename T> struct TPool {
        static constexpr std::size_t kChunkShift = 8;
        static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;
        std::vector<std::unique_ptr<T[]>> Chunks;
        std::size_t Count = 0;
        // Returns the new block's number.
        std::uint32_t New() {
            if ((Count & (kChunk - 1)) == 0)
                // Default-initialised: members with initialisers get them, raw storage stays
                // untouched.
                Chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
            return static_cast<std::uint32_t>(Count++);
        }
        T& At(std::size_t n) const { return Chunks[n >> kChunkShift][n & (kChunk - 1)]; }
        void Clear() {
            Chunks.clear();
            Count = 0;
        }
    };
    std::array<std::unique_ptr<TRowBlock>, 256> level1_{};
    TPool<TColBlock> colBlocks_;
    TPool<TLeaf> leaves_;
    mutable TCell* cache_ = nullptr;
    mutable std::uint32_t cacheKey_ = 0;
    std::size_t count_ = 0;
    // Last leaf stored into (row << 4 | column high nibble), for filling rows left to right.
    std::uint32_t lastLeafKey_ = 0xFFFFFFFF;
    TLeaf* lastLeaf_ = nullptr;
    // Kept up to date as cells are added: starts empty (first above last) so that every cell
    // only widens it; rows are widened when the current leaf changes.
    TUsedRange range_{0xFFFF, 0, 0xFFFF, 0};
};

// ---- Sheets -------------------------------------------------------------------------------------

class TXlsWorkbook;
class TSheets;

class TSheet {
public:
    TSheet(TSheets& owner, int creationNumber);

    // Name without any storage prefix. Setting raises "Sheet name "NAME" allready exists" when
    // another sheet of the workbook has the name (ignoring case).
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name);

    // Cells; columns 0..255, rows 0..65535, both zero-based. A cell beyond raises EXlsError.
    void SetCellText(int col, int row, std::string_view text, std::int32_t formatIndex = -1);
    void SetCellNumber(int col, int row, double value, std::int32_t formatIndex = -1);
    void SetCellBlank(int col, int row, std::int32_t formatIndex);
    void SetCellBoolean(int col, int row, bool value, std::int32_t formatIndex = -1);
    void SetCellError(int col, int row, int errorNumber, std::int32_t formatIndex = -1);
    void SetCellSSTIndex(int col, int row, std::uint32_t sstIndex, std::int32_t formatIndex = -1);
    // kind is one of the formula kinds; value is the cached number, boolean or error number.
    void SetCellFormula(int col, int row, TCellKind kind, TFormulaData formula, double number,
                        std::uint8_t value, std::int32_t formatIndex = -1);

    double GetCellNumber(int col, int row) const;
    std::string GetCellText(int col, int row) const;
    std::u16string GetCellWideText(int col, int row) const;
    const TCell* FindCell(int col, int row) const; // nullptr when there is no cell
    const TFormulaData& Formula(const TCell& cell) const;

    // Adds or changes the row entry for the row.
    void SetRowHeight(int row, int height);
    void AddRowEntry(const TRowEntry& entry); // as read from a ROW record
    const std::vector<TRowEntry>& RowEntries() const { return rowEntries_; }

    TCellStorage& Cells() { return cells_; }
    const TCellStorage& Cells() const { return cells_; }
    void ClearContent();

    // Used range: recomputed from the cells before writing; set by the reader from DIMENSIONS.
    const TUsedRange& UsedRange() const { return usedRange_; }
    void SetUsedRange(const TUsedRange& range) { usedRange_ = range; }
    void CalcUsedRange() { usedRange_ = cells_.CalcUsedRange(); }

    int CreationNumber() const { return creationNumber_; }
    TXlsWorkbook& Workbook() const;

    std::uint16_t DefaultColWidth = 8;  // characters; 0 = not written
    std::uint16_t DefaultRowHeight = 0; // twips; 0 = not set
    TSet<TSheetOption> Options{soGridlines, soRowColHeadings, soShowZeros};
    TSet<TWorkspaceOption> WorkspaceOptions{woShowAutoBreaks, woRowSumsBelow, woColSumsRight,
                                            woOutlineSymbols};
    std::uint16_t CalcCount = 100;
    double Delta = 0.001;
    std::uint16_t Zoom = 100;
    std::uint16_t ZoomPreview = 100;
    bool RecalcFormulas = true;
    std::uint16_t FixedRows = 0;
    std::uint8_t FixedCols = 0;
    TPane Pane;
    TColumnFormats ColumnFormats;
    TMergedCells MergedCells;
    TPrintSettings PrintSettings;
    std::uint16_t GridSet = 1;
    std::array<std::uint16_t, 4> Guts{};

private:
    TCell& Store(int col, int row, TCellKind kind, std::int32_t formatIndex);

    TSheets* owner_;
    int creationNumber_;
    std::string name_;
    TCellStorage cells_;
    std::vector<TFormulaData> formulas_;
    std::vector<TRowEntry> rowEntries_;
    // Per row number: position in rowEntries_ + 1, 0 = none; made with the first entry.
    std::vector<std::uint32_t> rowIndex_;
    TUsedRange usedRange_;
};

// Worksheets in tab order, plus the workbook's single string table.
class TSheets : public TCollection<TSheet> {
public:
    explicit TSheets(TXlsWorkbook& workbook) : workbook_(&workbook) {}

    TSheet& Add(); // named "Sheet n" from the creation counter, which is never reset
    void Clear();  // removes all sheets (the counter keeps running)

    TSST2& SST() { return sst_; }
    const TSST2& SST() const { return sst_; }
    TXlsWorkbook& Workbook() const { return *workbook_; }

private:
    TXlsWorkbook* workbook_;
    TSST2 sst_;
    int creationCounter_ = 0;
};

// A built-in STYLE record as read from a file: XF index (with 0x8000), style number, level.
struct TStyleRecord {
    std::uint16_t XF = 0x8000;
    std::uint8_t BuiltIn = 0;
    std::uint8_t Level = 0xFF;
};

// ---- Workbook -------------------------------------------------------------------------------

class TXlsWorkbook {
public:
    TXlsWorkbook();
    ~TXlsWorkbook();
    TXlsWorkbook(const TXlsWorkbook&) = delete;
    TXlsWorkbook& operator=(const TXlsWorkbook&) = delete;

    void Read();  // loads Filename
    void Write(); // saves to Filename
    void Clear();

    TExcelVersion Version() const { return version_; }
    void SetVersion(TExcelVersion version);
    std::size_t MaxRecordSize() const { return version_ == xvExcel97 ? 8224 : 2080; }

    std::uint16_t Codepage() const { return codepage_; }
    void SetCodepage(std::uint16_t codepage) { codepage_ = codepage == 0 ? 1252 : codepage; }

    // Default font: the first font; "No Fonts" when there is none.
    TXFont& Font();
    void SetFont(const TXFont& font);

    std::string ComponentVersion() const { return "1.0.0"; }

    // Whether format indexes map to XF index + 21 (built by a job) or unchanged (read).
    bool FormatsModelBuilt() const { return formatsModelBuilt_; }
    void SetFormatsModelBuilt(bool value) { formatsModelBuilt_ = value; }
    // XF index written for a format index.
    std::uint16_t XFIndexOf(std::int32_t formatIndex) const {
        if (formatIndex < 0) return 15;
        const std::int32_t xf = formatsModelBuilt_ ? formatIndex + 21 : formatIndex;
        return static_cast<std::uint16_t>(xf > 0xFFFF ? 0xFFFF : xf);
    }

    std::string Filename;
    TCellFormats Formats;
    TXFonts Fonts;
    TSheets Sheets;
    TWorkbookData Workbook;
    TOptionsDialog OptionsDialog;
    std::string UserName;
    bool BookProtected = false;
    bool Backup = false;
    bool RefreshAll = false;
    bool WriteUnicodeStrings = false;
    std::string StrTRUE = "TRUE";
    std::string StrFALSE = "FALSE";
    bool ShowFormulas = false;
    bool IsMac = false;
    bool PreserveMacros = false;
    bool ReadOnly = false;
    std::function<void(TXlsWorkbook& sender, int percent)> OnProgress;

    TPalette Palette;                       // working palette
    std::array<std::uint16_t, 2> Country{}; // from a COUNTRY record; {0, 0} = none read
    std::vector<TStyleRecord> Styles;       // STYLE records read from a file
    bool Date1904 = false;
    std::uint16_t SaveRecalc = 1;
    std::uint16_t Prot4Rev = 0;
    TXlsPreservedItems PreservedItems; // other streams and storages of a read file

private:
    TExcelVersion version_ = xvExcel97;
    std::uint16_t codepage_ = 1200;
    bool formatsModelBuilt_ = true;
};

} // namespace tw::xls
