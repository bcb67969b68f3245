// Text of a parsed formula: the BIFF8 token sequence (reverse Polish) turned back into the
// notation a spreadsheet shows, for the cells' text when formulas are shown; and the tokens of
// a shared formula worked out for one of its cells.
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace tw::xls {

namespace {

// Maps a function index from a function token to its display name.
struct TFunction {
    std::uint16_t Index;
    const char* Name;
    int Args; // fixed argument count; -1 when the count travels with the token
};

// Unsorted lookup table searched linearly; an index missing from it makes the whole formula
// undecodable.
constexpr TFunction kFunctions[] = {
    {0, "COUNT", -1},     {1, "IF", -1},
    {2, "ISNA", 1},       {3, "ISERROR", 1},
    {4, "SUM", -1},       {5, "AVERAGE", -1},
    {6, "MIN", -1},       {7, "MAX", -1},
    {8, "ROW", -1},       {9, "COLUMN", -1},
    {10, "NA", 0},        {15, "SIN", 1},
    {16, "COS", 1},       {19, "PI", 0},
    {20, "SQRT", 1},      {21, "EXP", 1},
    {22, "LN", 1},        {23, "LOG10", 1},
    {24, "ABS", 1},       {25, "INT", 1},
    {26, "SIGN", 1},      {27, "ROUND", 2},
    {28, "LOOKUP", -1},   {29, "INDEX", -1},
    {30, "REPT", 2},      {31, "MID", 3},
    {32, "LEN", 1},       {33, "VALUE", 1},
    {34, "TRUE", 0},      {35, "FALSE", 0},
    {36, "AND", -1},      {37, "OR", -1},
    {38, "NOT", 1},       {39, "MOD", 2},
    {48, "TEXT", 2},      {63, "RAND", 0},
    {65, "DATE", 3},      {66, "TIME", 3},
    {67, "DAY", 1},       {68, "MONTH", 1},
    {69, "YEAR", 1},      {74, "NOW", 0},
    {100, "CHOOSE", -1},  {101, "HLOOKUP", -1},
    {102, "VLOOKUP", -1}, {111, "CHAR", 1},
    {112, "LOWER", 1},    {113, "UPPER", 1},
    {115, "LEFT", -1},    {116, "RIGHT", -1},
    {117, "EXACT", 2},    {118, "TRIM", 1},
    {119, "REPLACE", 4},  {120, "SUBSTITUTE", -1},
    {124, "FIND", -1},    {169, "COUNTA", -1},
    {183, "PRODUCT", -1}, {197, "TRUNC", -1},
    {212, "ROUNDUP", 2},  {213, "ROUNDDOWN", 2},
    {221, "TODAY", 0},    {336, "CONCATENATE", -1},
    {337, "POWER", 2},    {344, "SUBTOTAL", -1},
    {345, "SUMIF", -1},   {346, "COUNTIF", 2},
};

// Returns nullptr for unknown indices, which Step treats as a failed decode.
const TFunction* FindFunction(std::uint16_t index) {
    for (const TFunction& f : kFunctions)
        if (f.Index == index) return &f;
    return nullptr;
}

// Only the low 8 bits count; 25 gives "Z", 27 gives "AB" and 255 gives "IV", so names never exceed
// two letters.
std::string ColumnName(unsigned col) {
    std::string name;
    col &= 0xFF;
    if (col >= 26) name.push_back(static_cast<char>('A' + col / 26 - 1));
    name.push_back(static_cast<char>('A' + col % 26));
    return name;
}

// A1 reference; the column word carries the relative-row (0x8000) and relative-column (0x4000)
// flags.
std::string CellReference(std::uint16_t row, std::uint16_t colWord) {
    std::string text;
    // A clear flag means an absolute part, marked with '$'; rows are stored zero-based, so row 0
    // prints as 1.
    if (!(colWord & 0x4000)) text += '$';
    text += ColumnName(colWord & 0xFF);
    if (!(colWord & 0x8000)) text += '$';
    text += std::to_string(row + 1u);
    return text;
}

// Rebuilds infix text from the token stream with a stack of text pieces: operands push, operators
// and calls pop their inputs and push the combined text.
class TDecoder {
public:
    explicit TDecoder(std::string_view tokens) : t_(tokens) {}

    // Any token that cannot be decoded, or a stream that does not leave exactly one piece, gives
    // nullopt instead of partial text.
    std::optional<std::string> Run() {
        while (pos_ < t_.size()) {
            if (!Step()) return std::nullopt;
        }
        if (stack_.size() != 1) return std::nullopt;
        return "=" + stack_.back();
    }

private:
    // True when n more bytes remain from pos_; every token checks this before reading its
    // operands.
    bool Has(std::size_t n) const { return pos_ + n <= t_.size(); }
    std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(t_[at]); }
    std::uint16_t U16(std::size_t at) const {
        // Little-endian 16-bit read.
        return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8);
    }
    bool Pop(std::string& out) {
        if (stack_.empty()) return false;
        out = std::move(stack_.back());
        stack_.pop_back();
        return true;
    }
    bool Binary(const char* op) {
        std::string b, a;
        // The right operand is on top, so tokens A1 B1 then subtract yield "A1-B1".
        if (!Pop(b) || !Pop(a)) return false;
        stack_.push_back(a + op + b);
        return true;
    }
    // Takes the top args pieces in stack order; with [x, y, z] and args 2 the text is "F(y,z)".
    bool Call(const char* name, int args) {
        if (args < 0 || static_cast<std::size_t>(args) > stack_.size()) return false;
        std::string text = std::string(name) + "(";
        const std::size_t first = stack_.size() - static_cast<std::size_t>(args);
        for (std::size_t i = first; i < stack_.size(); ++i) {
            if (i > first) text += ',';
            text += stack_[i];
        }
        stack_.resize(first);
        stack_.push_back(text + ")");
        return true;
    }

    bool Step() {
        // The token byte is consumed before its operands, so pos_ points at the first operand byte
        // in every case.
        const std::uint8_t ptg = U8(pos_++);
        static const char* const kOperators[] = {
            "+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
        // Tokens 0x03 to 0x11 are the fifteen binary operators, in the order of kOperators.
        if (ptg >= 0x03 && ptg <= 0x11) return Binary(kOperators[ptg - 0x03]);
        // Class variants above 0x20 share one case: 0x44 and 0x64 both fold to 0x24.
        const std::uint8_t base =
            ptg >= 0x20 ? static_cast<std::uint8_t>((ptg & 0x1F) | 0x20) : ptg;
        std::string a;
        switch (base) {
        case 0x12: // unary plus
        case 0x13: // unary minus
            if (!Pop(a)) return false;
            stack_.push_back((ptg == 0x12 ? "+" : "-") + a);
            return true;
        case 0x14: // percent
            if (!Pop(a)) return false;
            stack_.push_back(a + "%");
            return true;
        case 0x15: // parentheses
            if (!Pop(a)) return false;
            stack_.push_back("(" + a + ")");
            return true;
        case 0x16: // missing argument
            // Pushes an empty piece so a skipped argument prints as nothing, for example
            // "IF(A1,,B1)".
            stack_.emplace_back();
            return true;
        case 0x17: { // string constant
            if (!Has(2)) return false;
            // Operands are a character count byte, then an option byte whose bit 0 marks two-byte
            // characters.
            const std::size_t count = U8(pos_);
            const bool wide = U8(pos_ + 1) & 1;
            pos_ += 2;
            const std::size_t bytes = count * (wide ? 2 : 1);
            if (!Has(bytes)) return false;
            const std::string_view chars = t_.substr(pos_, bytes);
            pos_ += bytes;
            std::string text =
                wide ? codepage::Utf16LeToUtf8(chars) : codepage::Latin1ToUtf8(chars);
            std::string quoted = "\"";
            // Embedded quotes are doubled, so a"b prints as "a""b".
            for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            stack_.push_back(quoted + "\"");
            return true;
        }
        case 0x19: { // attribute: only the one-argument SUM changes the text
            if (!Has(3)) return false;
            const std::uint8_t flags = U8(pos_);
            const std::uint16_t data = U16(pos_ + 1);
            pos_ += 3;
            if (flags & 0x04) { // jump table of CHOOSE
                // The jump table holds data + 1 two-byte offsets that do not affect the text and
                // are skipped.
                if (!Has(2u * (data + 1u))) return false;
                pos_ += 2u * (data + 1u);
            }
            if (flags & 0x10) return Call("SUM", 1);
            return true;
        }
        case 0x1C: // error constant
            if (!Has(1)) return false;
            stack_.push_back(ErrorText(ErrorNumberOfCode(U8(pos_++))));
            return true;
        case 0x1D: // boolean constant
            if (!Has(1)) return false;
            stack_.push_back(U8(pos_++) ? "TRUE" : "FALSE");
            return true;
        case 0x1E: // integer constant
            if (!Has(2)) return false;
            // Printed as an unsigned value, 0 to 65535.
            stack_.push_back(std::to_string(U16(pos_)));
            pos_ += 2;
            return true;
        case 0x1F: { // number constant
            if (!Has(8)) return false;
            double v;
            std::memcpy(&v, t_.data() + pos_, 8);
            pos_ += 8;
            stack_.push_back(FormatGeneralNumber(v));
            return true;
        }
        case 0x21: { // function with a fixed argument count
            if (!Has(2)) return false;
            const TFunction* f = FindFunction(U16(pos_));
            pos_ += 2;
            // Functions whose count travels with the token (Args -1) cannot be decoded from this
            // fixed-count token.
            return f && f->Args >= 0 && Call(f->Name, f->Args);
        }
        case 0x22: { // function with a variable argument count
            if (!Has(3)) return false;
            const int args = U8(pos_);
            // Bit 15 of the function word is masked off before the lookup; the count byte comes
            // first.
            const TFunction* f = FindFunction(U16(pos_ + 1) & 0x7FFF);
            pos_ += 3;
            return f && Call(f->Name, args);
        }
        case 0x24: // cell reference
            if (!Has(4)) return false;
            // Operands are the row word, then the column word with its relative flags.
            stack_.push_back(CellReference(U16(pos_), U16(pos_ + 2)));
            pos_ += 4;
            return true;
        case 0x25: // area reference
            if (!Has(8)) return false;
            // Operands are first row, last row, first column, last column, so the words are paired
            // out of order.
            stack_.push_back(CellReference(U16(pos_), U16(pos_ + 4)) + ":" +
                             CellReference(U16(pos_ + 2), U16(pos_ + 6)));
            pos_ += 8;
            return true;
        case 0x26: // area kept in memory; its subexpression follows
        case 0x27:
        case 0x28:
            if (!Has(6)) return false;
            // Only the six operand bytes are skipped; the tokens of the subexpression that follows
            // are decoded normally.
            pos_ += 6;
            return true;
        case 0x29:
            if (!Has(2)) return false;
            pos_ += 2;
            return true;
        case 0x2A: // deleted cell reference
        case 0x2B: // deleted area reference
            if (!Has(base == 0x2A ? 4 : 8)) return false;
            pos_ += base == 0x2A ? 4 : 8;
            // The operand bytes are skipped and the reference prints as #REF!.
            stack_.push_back("#REF!");
            return true;
        default:
            return false; // names, arrays, 3-D and external references are not shown
        }
    }

    std::string_view t_;
    std::size_t pos_ = 0;
    std::vector<std::string> stack_;
};

// ---- Shared formulas ----

using TBytes = std::span<const std::uint8_t>;

// Size of a token's operand bytes, or -1 when the walk cannot go on.
int TokenSize(std::uint8_t ptg, TBytes t, std::size_t at, bool biff8) {
    // Token bytes below 0x20 are operators and constants; from 0x20 upward the low five bits name
    // the token and the rest its class.
    if (ptg < 0x20) {
        switch (ptg) {
        case 0x01:
        case 0x02:
            return 4;
        case 0x17: { // string constant
            // at is the first operand byte; string operands are 1 + cch bytes before BIFF8 and 2 +
            // cch or 2 + 2 * cch bytes in BIFF8.
            if (at + 1 > t.size()) return -1;
            std::size_t cch = t[at];
            if (!biff8) return static_cast<int>(1 + cch);
            if (at + 2 > t.size()) return -1;
            return static_cast<int>(2 + cch * ((t[at + 1] & 1) ? 2 : 1));
        }
        case 0x19: { // attribute; CHOOSE carries a jump table
            if (at + 3 > t.size()) return -1;
            std::uint8_t type = t[at];
            std::size_t data = t[at + 1] | (t[at + 2] << 8);
            return static_cast<int>(3 + ((type & 0x04) ? (data + 1) * 2 : 0));
        }
        case 0x1C:
        case 0x1D:
            return 1;
        case 0x1E:
            return 2;
        case 0x1F:
            return 8;
        default:
            // Operators and the missing-argument token have no operands; any other unknown byte
            // stops the walk.
            return (ptg >= 0x03 && ptg <= 0x16) ? 0 : -1;
        }
    }
    switch (ptg & 0x1F) {
    case 0x00:
        return 7; // array constant (values follow the formula)
    case 0x01:
        return 2; // function
    case 0x02:
        return 3; // function with argument count
    case 0x03:
        return biff8 ? 4 : 14; // name
    case 0x04:
        return biff8 ? 4 : 3; // reference
    case 0x05:
        return biff8 ? 8 : 6; // area
    case 0x06:
    case 0x07:
    case 0x08:
        return 6; // memory area tokens
    case 0x09:
        return 2;
    case 0x0A:
        return biff8 ? 4 : 3; // deleted reference
    case 0x0B:
        return biff8 ? 8 : 6; // deleted area
    case 0x0C:
        return biff8 ? 4 : 3; // relative reference
    case 0x0D:
        return biff8 ? 8 : 6; // relative area
    case 0x19:
        return biff8 ? 6 : 24; // external name
    case 0x1A:
        return biff8 ? 6 : 17; // 3-D reference
    case 0x1B:
        return biff8 ? 10 : 20; // 3-D area
    case 0x1C:
        return biff8 ? 6 : 17; // deleted 3-D reference
    case 0x1D:
        return biff8 ? 10 : 20; // deleted 3-D area
    default:
        return -1;
    }
}

// Little-endian 16-bit write into an existing position; the string must already hold at + 2 bytes.
void Put16(std::string& s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Turns the relative references of shared tokens into references of the cell at (col, row).
std::string AdjustSharedTokens(std::string tokens, int col, int row, bool biff8) {
    TBytes t(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
    std::size_t at = 0;
    while (at < t.size()) {
        std::uint8_t ptg = t[at];
        int size = TokenSize(ptg, t, at + 1, biff8);
        // Stops at the first token it cannot size or that runs past the end; the remaining bytes
        // are returned unchanged.
        if (size < 0 || at + 1 + static_cast<std::size_t>(size) > t.size()) break;
        std::uint8_t base = ptg & 0x1F;
        // Only relative-reference and relative-area tokens of any class are rewritten; all other
        // tokens are stepped over.
        if (ptg >= 0x20 && (base == 0x0C || base == 0x0D)) {
            int refs = base == 0x0C ? 1 : 2;
            for (int i = 0; i < refs; ++i) {
                if (biff8) {
                    // BIFF8 operands are the row words first, then the column words: for a
                    // reference the column is at +2, for an area the columns start at +4.
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + 2 * i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt] | (t[cAt + 1] << 8);
                    // Bit 15 of the column word marks a relative row, stored as a signed 16-bit
                    // offset: at row 5 an offset of 0xFFFE gives row 3.
                    if (cl & 0x8000) rw = (row + static_cast<std::int16_t>(rw)) & 0xFFFF;
                    if (cl & 0x4000)
                        cl = (cl & 0xC000) | ((col + static_cast<std::int8_t>(cl & 0xFF)) & 0xFF);
                    Put16(tokens, rAt, rw);
                    Put16(tokens, cAt, cl);
                } else {
                    // Before BIFF8 the flags sit in the row word and each column is a single byte
                    // after the row words.
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt];
                    if (rw & 0x8000) {
                        int off = static_cast<int>(rw & 0x3FFF);
                        // The row offset is a signed 14-bit value: 0x3FFF becomes -1.
                        if (off & 0x2000) off -= 0x4000;
                        rw = (rw & 0xC000) | ((row + off) & 0x3FFF);
                    }
                    if (rw & 0x4000) cl = (col + static_cast<std::int8_t>(cl)) & 0xFF;
                    Put16(tokens, rAt, rw);
                    tokens[cAt] = static_cast<char>(cl);
                }
            }
            // Subtracting 0x08 turns the relative token into the plain one of the same class, for
            // example 0x2C to 0x24 and 0x6D to 0x65.
            tokens[at] = static_cast<char>(ptg - 0x08); // reference / area token of the same class
            t = TBytes(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
        }
        at += 1 + static_cast<std::size_t>(size);
    }
    return tokens;
}

} // namespace

// Empty input and any stream the decoder rejects both give an empty string.
std::string FormulaText(std::string_view tokens) {
    if (tokens.empty()) return {};
    return TDecoder(tokens).Run().value_or(std::string());
}

// Row is narrowed to 16 bits and column to 8 bits when stored.
TFormulaTokens::TFormulaTokens(std::shared_ptr<const TSharedTokens> shared, int col, int row)
    : value_(TShared{std::move(shared), static_cast<std::uint16_t>(row),
                     static_cast<std::uint8_t>(col)}) {}

std::size_t TFormulaTokens::Size() const {
    if (const auto* own = std::get_if<std::string>(&value_)) return own->size();
    // Working the references out keeps every token's size.
    return std::get<TShared>(value_).Tokens->Bytes.size();
}

// For a shared formula the returned view points into scratch, so scratch must outlive the view and
// a later call with the same scratch overwrites it.
std::string_view TFormulaTokens::View(std::string& scratch) const {
    if (const auto* own = std::get_if<std::string>(&value_)) return *own;
    const TShared& shared = std::get<TShared>(value_);
    scratch =
        AdjustSharedTokens(shared.Tokens->Bytes, shared.Col, shared.Row, shared.Tokens->Biff8);
    return scratch;
}

// Returns an owned copy, working out shared references each time it is called.
std::string TFormulaTokens::Bytes() const {
    std::string scratch;
    return std::string(View(scratch));
}

} // namespace tw::xls
