// Cell records: blanks, numbers (RK, MULRK, NUMBER), texts, booleans, errors and formulas.
#include "xls/Biff8Records.h"

#include <algorithm>
#include <cstdio>

namespace tw::xls::biff8 {

// A formatted cell without a value.
void WriteBlank(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
    // Body: row, column and XF index, two bytes each.
    char* p = b.Record(biff::kBlank, 6);
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, col);
    TBiffBuffer::Put16(p + 4, xf);
}

// A number as a full double.
void WriteNumber(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                 double value) {
    // Body: row, column and XF (6 bytes), then the 8-byte double, 14 bytes in all.
    char* p = b.Record(biff::kNumber, 14);
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, col);
    TBiffBuffer::Put16(p + 4, xf);
    std::memcpy(p + 6, &value, 8);
}

// A number in its 32-bit RK form.
void WriteRK(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
             std::uint32_t rk) {
    char* p = b.Record(biff::kRK, 10);
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, col);
    TBiffBuffer::Put16(p + 4, xf);
    TBiffBuffer::Put32(p + 6, rk);
}

// RK numbers of consecutive columns of one row.
void WriteMulRK(TBiffBuffer& b, std::uint16_t row, std::uint16_t firstCol, const std::uint16_t* xfs,
                const std::uint32_t* rks, int count) {
    // Size: row and first column (4), 6 bytes per XF/RK pair, and the closing last column (2);
    // three numbers give 6*3+6 = 24 bytes.
    char* p = b.Record(biff::kMulRK, static_cast<std::uint16_t>(6 * count + 6));
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, firstCol);
    p += 4;
    for (int i = 0; i < count; ++i, p += 6) {
        TBiffBuffer::Put16(p, xfs[i]);
        TBiffBuffer::Put32(p + 2, rks[i]);
    }
    // Closes with the last column covered: firstCol 2 with count 3 gives 4.
    TBiffBuffer::Put16(p, static_cast<std::uint16_t>(firstCol + count - 1));
}

// A text cell: index into the shared string table.
void WriteLabelSST(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                   std::uint32_t index) {
    char* p = b.Record(biff::kLabelSST, 10);
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, col);
    TBiffBuffer::Put16(p + 4, xf);
    TBiffBuffer::Put32(p + 6, index);
}

// A boolean value or an error code.
void WriteBoolErr(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                  std::uint8_t value, bool isError) {
    char* p = b.Record(biff::kBoolErr, 8);
    TBiffBuffer::Put16(p, row);
    TBiffBuffer::Put16(p + 2, col);
    TBiffBuffer::Put16(p + 4, xf);
    p[6] = static_cast<char>(value);
    // The second byte tells a reader whether the first holds a boolean or an error code.
    p[7] = isError ? 1 : 0;
}

namespace {
[[noreturn]] void InvalidErrorValue(std::uint16_t row, std::uint16_t col) {
    char message[64];
    std::snprintf(message, sizeof message, "Invalid error value in cell %d:%d", row, col);
    throw EXlsError(message);
}
} // namespace

// A formula: its cached result and parsed tokens.
void WriteFormula(TBiffBuffer& b, std::uint16_t row, std::uint16_t col, const TCell& cell,
                  const TFormulaData& formula, std::uint16_t xf, bool recalc) {
    b.Begin(biff::kFormula);
    b.U16(row);
    b.U16(col);
    b.U16(xf);
    // A non-number result fills the 8-byte result field with a type word in its first two bytes
    // and 0xFFFF in its last two: type 0 for text, 1 for a boolean followed by its value, and 2
    // for an error followed by its code. A number result is written as the plain double.
    switch (cell.Kind) {
    case ckStringFormula:
        b.U32(0);
        b.U32(0xFFFF0000u);
        break;
    case ckBooleanFormula:
        b.U16(0x0001);
        b.U8(cell.Value);
        b.U8(0);
        b.U32(0xFFFF0000u);
        break;
    case ckErrorFormula:
        // A zero Value has no error code to write, so the cell is refused with an exception.
        if (cell.Value == 0) InvalidErrorValue(row, col);
        b.U16(0x0002);
        b.U8(ErrorCodeOf(cell.Value));
        b.U8(0);
        b.U32(0xFFFF0000u);
        break;
    default:
        b.F64(formula.Number);
        break;
    }
    // Option flag 0x0002 asks for recalculation; the four zero bytes that follow complete the
    // fixed part before the token length.
    b.U16(recalc ? 0x0002 : 0);
    b.U32(0);
    std::string scratch;
    // scratch is handed to View and lives until the tokens are written, so the returned view stays
    // valid through Raw.
    const std::string_view tokens = formula.Tokens.View(scratch);
    b.U16(static_cast<std::uint16_t>(tokens.size()));
    b.Raw(tokens);
    b.End();
}

// Text result of the formula before it.
// A text longer than one record goes on in CONTINUE records, each opening with the option
// byte; a UTF-16 unit is never split.
void WriteString(TBiffBuffer& b, std::string_view text, bool unicode) {
    constexpr std::size_t kMaxChars = 32767;
    const TEncodedText encoded = EncodeText(text, unicode, kMaxChars);
    b.Begin(biff::kString);
    b.U16(static_cast<std::uint16_t>(encoded.Count));
    b.U8(encoded.Wide ? 1 : 0);
    std::string_view bytes = encoded.Bytes;
    // The first record spends 3 bytes on the character count and option byte, so it has
    // kMaxRecordData - 3 left for text; each CONTINUE record spends one byte on its option byte.
    std::size_t left = kMaxRecordData - 3;
    for (;;) {
        std::size_t n = std::min(bytes.size(), left);
        // Clearing the low bit keeps every chunk of wide text except the last at an even size, so
        // no two-byte unit straddles two records.
        if (encoded.Wide && n < bytes.size()) n &= ~std::size_t{1};
        b.Raw(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (bytes.empty()) break;
        b.End();
        b.Begin(biff::kContinue);
        b.U8(encoded.Wide ? 1 : 0);
        left = kMaxRecordData - 1;
    }
    b.End();
}

// Array formula belonging to the formula before it.
void WriteArray(TBiffBuffer& b, std::string_view data) {
    b.Begin(biff::kArray);
    b.Raw(data);
    b.End();
}

namespace {

// Numbers waiting to be written as one RK or MULRK record.
struct TRkGroup {
    std::uint16_t Row = 0;
    std::uint16_t FirstCol = 0;
    int Count = 0;
    // Holds at most 256 numbers; the caller raises before a 257th is added.
    std::uint16_t XFs[256];
    std::uint32_t RKs[256];

    void Flush(TBiffBuffer& b) {
        // One number becomes an RK record and two or more a MULRK; an empty group writes nothing.
        if (Count == 1)
            WriteRK(b, Row, FirstCol, XFs[0], RKs[0]);
        else if (Count > 1)
            WriteMulRK(b, Row, FirstCol, XFs, RKs, Count);
        Count = 0;
    }
};

} // namespace

void WriteCells(TBiffBuffer& b, const TSheet& sheet, const TXlsWorkbook& book) {
    TRkGroup group;
    int previousRow = -1;
    const bool unicode = book.WriteUnicodeStrings;
    const std::uint32_t sstCount = book.Sheets.SST().Count();
    sheet.Cells().ForEach([&](const TCell& cell, int column, int cellRow) {
        const auto row = static_cast<std::uint16_t>(cellRow);
        const auto col = static_cast<std::uint16_t>(column);
        // A new row or any cell that is not a number closes the pending run first, so records stay
        // in cell order: a run is written before the blank or text that follows it.
        if (cellRow != previousRow || cell.Kind != ckFloat) group.Flush(b);
        previousRow = cellRow;
        const std::uint16_t xf = book.XFIndexOf(cell.FormatIndex);
        switch (cell.Kind) {
        case ckBlank:
            WriteBlank(b, row, col, xf);
            break;
        case ckFloat: {
            const auto rk = EncodeRK(cell.Number());
            // A number joins the run only if it has an RK form and sits right after the run's last
            // column; with a run starting at column 2 with count 3, only column 5 may join. A
            // representable number after a gap is written as a full NUMBER record rather than
            // starting a new run.
            if (rk && (group.Count == 0 || group.FirstCol + group.Count == col)) {
                if (group.Count == 256) throw EXlsError("RK Cache overflow");
                if (group.Count == 0) {
                    group.Row = row;
                    group.FirstCol = col;
                }
                group.XFs[group.Count] = xf;
                group.RKs[group.Count] = *rk;
                ++group.Count;
            } else {
                group.Flush(b);
                WriteNumber(b, row, col, xf, cell.Number());
            }
            break;
        }
        case ckString:
            // An index past the string table is looked up only to raise Entry's error, so a bad
            // index is never written.
            if (cell.Index() >= sstCount) book.Sheets.SST().Entry(cell.Index()); // raises
            WriteLabelSST(b, row, col, xf, cell.Index());
            break;
        case ckBoolean:
            WriteBoolErr(b, row, col, xf, cell.Value, false);
            break;
        case ckError:
            if (cell.Value == 0) InvalidErrorValue(row, col);
            WriteBoolErr(b, row, col, xf, ErrorCodeOf(cell.Value), true);
            break;
        case ckNumberFormula:
        case ckStringFormula:
        case ckBooleanFormula:
        case ckErrorFormula:
        case ckArrayFormula: {
            const TFormulaData& formula = sheet.Formula(cell);
            // STRING and ARRAY records are written directly after their FORMULA record, which is
            // what ties them to it.
            WriteFormula(b, row, col, cell, formula, xf, sheet.RecalcFormulas);
            if (cell.Kind == ckStringFormula) WriteString(b, formula.Text, unicode);
            if (cell.Kind == ckArrayFormula) WriteArray(b, formula.ArrayTokens);
            break;
        }
        default:
            break;
        }
    });
    // Writes any run still pending after the last cell.
    group.Flush(b);
}

} // namespace tw::xls::biff8
