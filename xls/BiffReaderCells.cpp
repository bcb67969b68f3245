// Cell records: blanks, numbers (NUMBER, RK, MULRK), texts (LABELSST, LABEL), booleans and
// errors, and the cells of BIFF2 with their 3-byte attribute field. A cell beyond the sheet's
// columns and rows is dropped.
#include "xls/BiffReaderRecords.h"

#include <bit>
#include <cstring>

namespace tw::xls::reader {

namespace {

static_assert(std::endian::native == std::endian::little); // as the records are

// Fields of a record whose size the caller has checked: the records that make up most of a
// sheet are read without a check per field.
int Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Row and column of a BIFF2 cell, after which the attribute field is skipped; the sheet's
// default format is used.
struct TBiff2Cell {
    int Row, Col;
};
TBiff2Cell Biff2Cell(FieldReader& in) {
    int row = in.U16(), col = in.U16();
    in.Skip(3);
    return {row, col};
}

void SetBoolErr(TSheet& s, int col, int row, std::uint8_t value, bool isError, int xf) {
    if (isError)
        s.SetCellError(col, row, ErrorNumberOfCode(value), xf);
    else
        s.SetCellBoolean(col, row, value != 0, xf);
}

} // namespace

// A formatted cell without a value.
void ReadBlank(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    TSheet& s = r.Sheet();
    if (InRange(col, row)) s.SetCellBlank(col, row, xf);
}

// A number as a full double.
void ReadNumber(TBiffReader& r, const Record& rec) {
    if (rec.length < 14) return; // too short to hold a number
    const std::uint8_t* d = rec.data.data();
    const int row = Load16(d), col = Load16(d + 2), xf = Load16(d + 4);
    double value;
    std::memcpy(&value, d + 6, 8);
    TSheet& s = r.Sheet();
    if (col <= kMaxCol) s.SetCellNumber(col, row, value, xf);
}

// A number in its 32-bit RK form.
void ReadRK(TBiffReader& r, const Record& rec) {
    if (rec.length < 10) return;
    const std::uint8_t* d = rec.data.data();
    const int row = Load16(d), col = Load16(d + 2), xf = Load16(d + 4);
    const double value = biff::DecodeRk(Load32(d + 6));
    TSheet& s = r.Sheet();
    if (col <= kMaxCol) s.SetCellNumber(col, row, value, xf);
}

// RK numbers of adjacent cells of one row.
void ReadMulRK(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    std::size_t count = rec.length >= 6 ? (rec.length - 6u) / 6u : 0;
    TSheet& s = r.Sheet();
    for (std::size_t i = 0; i < count; ++i, ++col) {
        int xf = in.U16();
        double v = biff::DecodeRk(in.U32());
        if (InRange(col, row)) s.SetCellNumber(col, row, v, xf);
    }
}

// Formatted empty cells of one row.
void ReadMulBlank(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16();
    std::size_t count = rec.length >= 6 ? (rec.length - 6u) / 2u : 0;
    TSheet& s = r.Sheet();
    for (std::size_t i = 0; i < count; ++i, ++col) {
        int xf = in.U16();
        if (InRange(col, row)) s.SetCellBlank(col, row, xf);
    }
}

// A text cell pointing into the shared string table.
void ReadLabelSST(TBiffReader& r, const Record& rec) {
    if (rec.length < 10) return;
    const std::uint8_t* d = rec.data.data();
    const int row = Load16(d), col = Load16(d + 2), xf = Load16(d + 4);
    const std::uint32_t index = Load32(d + 6);
    TSheet& s = r.Sheet();
    // An index beyond the table would fail every later read of the cell: such a cell is dropped.
    if (col > kMaxCol || index >= r.Book().Sheets.SST().Count()) return;
    s.SetCellSSTIndex(col, row, index, xf);
}

// A text cell holding its own characters (LABEL, and RSTRING with rich-text runs).
void ReadLabel(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    BiffText t = biff::ReadContinuedString(rec, 6, r.Cursor(), r.Biff8());
    TSheet& s = r.Sheet();
    if (!InRange(col, row)) return;
    s.SetCellSSTIndex(col, row, r.AddText(t), xf);
}

// A boolean or an error value.
void ReadBoolErr(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    int row = in.U16(), col = in.U16(), xf = in.U16();
    std::uint8_t value = in.U8(), isError = in.U8();
    TSheet& s = r.Sheet();
    if (!InRange(col, row)) return;
    SetBoolErr(s, col, row, value, isError != 0, xf);
}

// A BIFF2 formatted cell without a value.
void ReadBlank2(TBiffReader& r, const Record& rec) {
    if (r.Version() > xvExcel21) return;
    FieldReader in(rec.data);
    const TBiff2Cell c = Biff2Cell(in);
    TSheet& s = r.Sheet();
    if (InRange(c.Col, c.Row)) s.SetCellBlank(c.Col, c.Row, -1);
}

// A BIFF2 number of 16 bits.
void ReadInteger2(TBiffReader& r, const Record& rec) {
    if (r.Version() > xvExcel21) return;
    FieldReader in(rec.data);
    const TBiff2Cell c = Biff2Cell(in);
    TSheet& s = r.Sheet();
    if (InRange(c.Col, c.Row)) s.SetCellNumber(c.Col, c.Row, in.U16(), -1);
}

// A BIFF2 number as a full double.
void ReadNumber2(TBiffReader& r, const Record& rec) {
    if (r.Version() > xvExcel21) return;
    FieldReader in(rec.data);
    const TBiff2Cell c = Biff2Cell(in);
    TSheet& s = r.Sheet();
    if (InRange(c.Col, c.Row)) s.SetCellNumber(c.Col, c.Row, in.F64(), -1);
}

// A BIFF2 text cell.
void ReadLabel2(TBiffReader& r, const Record& rec) {
    if (r.Version() > xvExcel21) return;
    FieldReader in(rec.data);
    const TBiff2Cell c = Biff2Cell(in);
    TSheet& s = r.Sheet();
    if (InRange(c.Col, c.Row))
        s.SetCellSSTIndex(c.Col, c.Row, r.AddText(biff::ReadByteString(in, true)), -1);
}

// A BIFF2 boolean or error value.
void ReadBoolErr2(TBiffReader& r, const Record& rec) {
    if (r.Version() > xvExcel21) return;
    FieldReader in(rec.data);
    const TBiff2Cell c = Biff2Cell(in);
    TSheet& s = r.Sheet();
    if (!InRange(c.Col, c.Row)) return;
    std::uint8_t value = in.U8(), isError = in.U8();
    SetBoolErr(s, c.Col, c.Row, value, isError != 0, -1);
}

} // namespace tw::xls::reader
