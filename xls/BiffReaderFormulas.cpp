// Formula cells: FORMULA with the records that complete it, SHRFMLA (tokens shared by a range
// of cells), ARRAY (an array formula) and STRING (a text result).
#include "xls/BiffReaderRecords.h"

namespace tw::xls::reader {

namespace {

// PtgExp: the formula is a shared or array formula whose first cell the token names.
constexpr std::uint8_t kPtgExp = 0x01;

// The result field of a formula holds a text, boolean, error or empty text instead of a number.
bool SpecialResult(Bytes result) {
    return result[0] < 4 && result[6] == 0xFF && result[7] == 0xFF;
}

// Size of a token's operand bytes, or -1 when the walk cannot go on.
int TokenSize(std::uint8_t ptg, Bytes t, std::size_t at, bool biff8) {
    if (ptg < 0x20) {
        switch (ptg) {
        case 0x01:
        case 0x02:
            return 4;
        case 0x17: { // string constant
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

void Put16(std::string& s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Turns the relative references of shared tokens into references of the cell at (col, row).
std::string AdjustSharedTokens(std::string tokens, int col, int row, bool biff8) {
    Bytes t(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
    std::size_t at = 0;
    while (at < t.size()) {
        std::uint8_t ptg = t[at];
        int size = TokenSize(ptg, t, at + 1, biff8);
        if (size < 0 || at + 1 + static_cast<std::size_t>(size) > t.size()) break;
        std::uint8_t base = ptg & 0x1F;
        if (ptg >= 0x20 && (base == 0x0C || base == 0x0D)) {
            int refs = base == 0x0C ? 1 : 2;
            for (int i = 0; i < refs; ++i) {
                if (biff8) {
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + 2 * i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt] | (t[cAt + 1] << 8);
                    if (cl & 0x8000) rw = (row + static_cast<std::int16_t>(rw)) & 0xFFFF;
                    if (cl & 0x4000)
                        cl = (cl & 0xC000) | ((col + static_cast<std::int8_t>(cl & 0xFF)) & 0xFF);
                    Put16(tokens, rAt, rw);
                    Put16(tokens, cAt, cl);
                } else {
                    std::size_t rAt = at + 1 + 2 * i, cAt = at + 1 + (base == 0x0C ? 2 : 4) + i;
                    unsigned rw = t[rAt] | (t[rAt + 1] << 8), cl = t[cAt];
                    if (rw & 0x8000) {
                        int off = static_cast<int>(rw & 0x3FFF);
                        if (off & 0x2000) off -= 0x4000;
                        rw = (rw & 0xC000) | ((row + off) & 0x3FFF);
                    }
                    if (rw & 0x4000) cl = (col + static_cast<std::int8_t>(cl)) & 0xFF;
                    Put16(tokens, rAt, rw);
                    tokens[cAt] = static_cast<char>(cl);
                }
            }
            tokens[at] = static_cast<char>(ptg - 0x08); // reference / area token of the same class
            t = Bytes(reinterpret_cast<const std::uint8_t*>(tokens.data()), tokens.size());
        }
        at += 1 + static_cast<std::size_t>(size);
    }
    return tokens;
}

// SHRFMLA: tokens shared by a range of formula cells.
TSharedFormula ReadShrFmla(const Record& rec) {
    FieldReader in(rec.data);
    TSharedFormula f;
    f.Row1 = in.U16();
    f.Row2 = in.U16();
    f.Col1 = in.U8();
    f.Col2 = in.U8();
    in.Skip(2);
    std::size_t cce = in.U16();
    f.Tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    return f;
}

// A SHRFMLA record that follows a formula cell is remembered for the cells that refer to it.
void TakeShrFmla(TBiffReader& r) {
    Record next;
    if (r.TakeNext(next, biff::kShrFmla, r.Biff8() ? biff::kShrFmla : biff::kShrFmla5))
        r.RememberShared(ReadShrFmla(next));
}

// Tokens for a cell whose formula refers to the shared formula starting at the cell the PtgExp
// token names; the cell's own tokens when there is none that covers it.
std::string SharedTokensFor(TBiffReader& r, int col, int row, std::string_view own) {
    if (own.size() < 5) return std::string(own);
    const int baseRow = static_cast<std::uint8_t>(own[1]) | static_cast<std::uint8_t>(own[2]) << 8;
    const int baseCol = static_cast<std::uint8_t>(own[3]);
    const TSharedFormula* f = r.FindShared(baseRow, baseCol);
    if (!f) return std::string(own);
    if (row < f->Row1 || row > f->Row2 || col < f->Col1 || col > f->Col2) return std::string(own);
    return AdjustSharedTokens(f->Tokens, col, row, r.Biff8());
}

// STRING: the text result of the formula before it.
bool ReadString(TBiffReader& r, BiffText& text) {
    Record next;
    if (!r.TakeNext(next, biff::kString, biff::kString2)) return false;
    if (next.id == biff::kString2) {
        FieldReader in(next.data);
        text = biff::ReadByteString(in, true);
    } else {
        text = biff::ReadContinuedString(next, 0, r.Cursor(), r.Biff8());
    }
    return true;
}

// The cell of a formula from its cached result: a number here, a text from the STRING record
// that follows, a boolean or an error.
void StoreFormula(TBiffReader& r, int col, int row, int xf, Bytes result, std::string tokens) {
    TSheet& s = r.Sheet();
    TFormulaData data;
    if (!SpecialResult(result)) {
        if (tokens.empty() || !InRange(col, row)) return;
        data.Tokens = std::move(tokens);
        s.SetCellFormula(col, row, ckNumberFormula, std::move(data), GetDouble(result, 0), 0, xf);
        return;
    }
    data.Tokens = std::move(tokens);
    switch (result[0]) {
    case 0: { // text
        TakeShrFmla(r);
        BiffText t;
        if (!ReadString(r, t)) return;
        data.Text = r.Text(t);
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckStringFormula, std::move(data), 0, 0, xf);
        return;
    }
    case 1:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckBooleanFormula, std::move(data), 0, result[2] != 0, xf);
        return;
    case 2:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckErrorFormula, std::move(data), 0,
                             static_cast<std::uint8_t>(ErrorNumberOfCode(result[2])), xf);
        return;
    default:
        if (InRange(col, row))
            s.SetCellFormula(col, row, ckStringFormula, std::move(data), 0, 0, xf);
        return;
    }
}

// A formula cell of BIFF3 on; `chained` for the BIFF5/8 record, whose chain field comes before
// the tokens and whose PtgExp points at a shared or array formula.
void ReadFormulaCell(TBiffReader& r, const Record& rec, bool chained) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    Bytes result = in.Take(8);
    std::uint16_t flags = in.U16();
    if (chained) in.Skip(4);
    std::size_t cce = in.U16();
    std::string tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    const bool refersOut = chained && !tokens.empty() && tokens[0] == kPtgExp;

    Record next;
    if (refersOut && (flags & 0x0008)) {
        TakeShrFmla(r);
        tokens = SharedTokensFor(r, col, row, tokens);
    } else if (refersOut && r.TakeNext(next, biff::kArray)) {
        if (!SpecialResult(result)) {
            TSheet& s = r.Sheet();
            if (!InRange(col, row)) return;
            TFormulaData data;
            data.Tokens = tokens;
            data.ArrayTokens = ToStr(next.data); // ARRAY: the array formula of the range
            s.SetCellFormula(col, row, ckArrayFormula, std::move(data), GetDouble(result, 0), 0,
                             xf);
            return;
        }
    }
    StoreFormula(r, col, row, xf, result, std::move(tokens));
}

// A BIFF2 formula cell: attribute field of 3 bytes, one-byte option and token length.
void ReadFormula2(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    in.Skip(3);
    Bytes result = in.Take(8);
    in.Skip(1);
    std::size_t cce = in.U8();
    std::string tokens = ToStr(in.Take(std::min(cce, in.Remaining())));
    StoreFormula(r, col, row, -1, result, std::move(tokens));
}

} // namespace

// A formula cell of BIFF5 and BIFF8 (of BIFF2 in a BIFF2 file) with its cached result.
void ReadFormula(TBiffReader& r, const Record& rec) {
    if (r.Version() <= xvExcel21)
        ReadFormula2(r, rec);
    else
        ReadFormulaCell(r, rec, true);
}

// A formula cell of BIFF3 and BIFF4 with its cached result.
void ReadFormula3(TBiffReader& r, const Record& rec) {
    ReadFormulaCell(r, rec, false);
}

} // namespace tw::xls::reader
