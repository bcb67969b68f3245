// Formula cells: FORMULA with the records that complete it, SHRFMLA (tokens shared by a range
// of cells), ARRAY (an array formula), TABLE (a data table) and STRING (a text result).
#include "xls/BiffReaderRecords.h"

namespace tw::xls::reader {

namespace {

// PtgExp: the formula is a shared or array formula whose first cell the token names.
constexpr std::uint8_t kPtgExp = 0x01;

// The result field of a formula holds a text, boolean, error or empty text instead of a number.
bool SpecialResult(Bytes result) {
    return result[0] < 4 && result[6] == 0xFF && result[7] == 0xFF;
}

// SHRFMLA: tokens shared by a range of formula cells.
TSharedFormula ReadShrFmla(const TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    TSharedFormula f;
    f.Row1 = in.U16();
    f.Row2 = in.U16();
    f.Col1 = in.U8();
    f.Col2 = in.U8();
    in.Skip(2);
    std::size_t cce = in.U16();
    f.Tokens = std::make_shared<const TSharedTokens>(
        TSharedTokens{ToStr(in.Take(std::min(cce, in.Remaining()))), r.Biff8()});
    return f;
}

// A SHRFMLA record that follows a formula cell is remembered for the cells that refer to it.
void TakeShrFmla(TBiffReader& r) {
    Record next;
    if (r.TakeNext(next, biff::kShrFmla, r.Biff8() ? biff::kShrFmla : biff::kShrFmla5))
        r.RememberShared(ReadShrFmla(r, next));
}

// Tokens for a cell whose formula refers to the shared formula starting at the cell the PtgExp
// token names: the shared tokens, held once for all its cells; the cell's own tokens when there
// is none that covers it.
TFormulaTokens SharedTokensFor(TBiffReader& r, int col, int row, std::string own) {
    if (own.size() < 5) return own;
    const int baseRow = static_cast<std::uint8_t>(own[1]) | static_cast<std::uint8_t>(own[2]) << 8;
    const int baseCol = static_cast<std::uint8_t>(own[3]);
    const TSharedFormula* f = r.FindShared(baseRow, baseCol);
    if (!f) return own;
    if (row < f->Row1 || row > f->Row2 || col < f->Col1 || col > f->Col2) return own;
    return TFormulaTokens(f->Tokens, col, row);
}

// STRING: the text result of the formula before it. The formula's own SHRFMLA, ARRAY or TABLE
// record may come first: a shared formula is remembered, the others are passed over.
bool ReadString(TBiffReader& r, BiffText& text) {
    Record next;
    TakeShrFmla(r);
    if (!r.TakeNext(next, biff::kArray)) r.TakeNext(next, biff::kTable);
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
void StoreFormula(TBiffReader& r, int col, int row, int xf, Bytes result, TFormulaTokens tokens) {
    TSheet& s = r.Sheet();
    TFormulaData data;
    if (!SpecialResult(result)) {
        if (tokens.Empty() || !InRange(col, row)) return;
        data.Tokens = std::move(tokens);
        s.SetCellFormula(col, row, ckNumberFormula, std::move(data), GetDouble(result, 0), 0, xf);
        return;
    }
    data.Tokens = std::move(tokens);
    switch (result[0]) {
    case 0: { // text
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

// A formula cell of BIFF3 on; `chained` for the BIFF5/8 layout, whose chain field comes before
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
        StoreFormula(r, col, row, xf, result, SharedTokensFor(r, col, row, std::move(tokens)));
        return;
    }
    if (refersOut && r.TakeNext(next, biff::kArray) && !SpecialResult(result)) {
        TSheet& s = r.Sheet();
        if (!InRange(col, row)) return;
        TFormulaData data;
        data.Tokens = std::move(tokens);
        data.ArrayTokens = ToStr(next.data); // ARRAY: the array formula of the range
        s.SetCellFormula(col, row, ckArrayFormula, std::move(data), GetDouble(result, 0), 0, xf);
        return;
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

// A formula cell under the record number of BIFF3 or BIFF4 with its cached result. Some programs
// use these numbers inside BIFF5 and BIFF8 streams too, mostly with the layout of the stream's
// version; the lengths tell the two layouts apart.
void ReadFormula3(TBiffReader& r, const Record& rec) {
    bool chained = false;
    if (r.Version() >= xvExcel50) {
        const bool fitsOld = rec.length >= 18 && Get16(rec.data, 16) + 18u == rec.length;
        const bool fitsNew = rec.length >= 22 && Get16(rec.data, 20) + 22u == rec.length;
        chained = fitsNew || !fitsOld;
    }
    ReadFormulaCell(r, rec, chained);
}

} // namespace tw::xls::reader
