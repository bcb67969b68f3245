// OpenDocument spreadsheets: the tables of content.xml, their rows and cells with repetitions,
// spans and the texts of the cells' paragraphs.
#include "xls/PackageReader.h"
#include "xls/XlsWorkbook.h"
#include "xls/XmlReader.h"

#include <algorithm>
#include <string>

namespace tw::xls::package {

namespace {

// Every refusal names content.xml, so a caller's message shows which part of the package failed.
[[noreturn]] void Refuse(const std::string& what) {
    throw EXlsError("Workbook package: content.xml: " + what);
}

// Builds the name as the XML reader reports it, namespace URI, kNsSeparator and local name, so
// handlers compare whole strings; e.g. "table-row" joined to the table namespace.
std::string Name(std::string_view ns, std::string_view local) {
    std::string name(ns);
    name += xml::kNsSeparator;
    name += local;
    return name;
}

constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kCalcExt =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// The names this reader looks for, made once.
struct TNames {
    std::string Spreadsheet = Name(kOffice, "spreadsheet");
    std::string Annotation = Name(kOffice, "annotation");
    std::string Table = Name(kTable, "table");
    std::string Row = Name(kTable, "table-row");
    std::string Cell = Name(kTable, "table-cell");
    std::string CoveredCell = Name(kTable, "covered-table-cell");
    std::string P = Name(kText, "p");
    std::string H = Name(kText, "h");
    std::string S = Name(kText, "s");
    std::string Tab = Name(kText, "tab");
    std::string LineBreak = Name(kText, "line-break");
    std::string Note = Name(kText, "note");
    // Attributes
    std::string TableName = Name(kTable, "name");
    std::string RowsRepeated = Name(kTable, "number-rows-repeated");
    std::string ColumnsRepeated = Name(kTable, "number-columns-repeated");
    std::string ColumnsSpanned = Name(kTable, "number-columns-spanned");
    std::string RowsSpanned = Name(kTable, "number-rows-spanned");
    std::string Formula = Name(kTable, "formula");
    std::string ValueType = Name(kOffice, "value-type");
    std::string ExtValueType = Name(kCalcExt, "value-type");
    std::string Value = Name(kOffice, "value");
    std::string DateValue = Name(kOffice, "date-value");
    std::string TimeValue = Name(kOffice, "time-value");
    std::string BooleanValue = Name(kOffice, "boolean-value");
    std::string StringValue = Name(kOffice, "string-value");
    // The count on text:s, read through Count, so an absent one means a single space.
    std::string SpaceCount = Name(kText, "c");
};

// A count attribute (repetitions, spans): 1 when absent; a count that is no number is refused.
std::uint64_t Count(const xml::TAttributes& a, const std::string& name) {
    const char* value = a.Find(name);
    if (!value) return 1;
    std::uint64_t n = 0;
    // Only digits are accepted: a sign, space or dot is refused. An empty value skips the loop and
    // counts as 1.
    for (const char* p = value; *p; ++p) {
        if (*p < '0' || *p > '9') Refuse(std::string("a count ") + value);
        // Clamped at 2^40 at every step so a long run of digits cannot wrap; thirty nines give
        // 2^40.
        n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(*p - '0'),
                                    std::uint64_t{1} << 40);
    }
    // Zero counts as 1, so every element covers at least one row, column or span.
    return n == 0 ? 1 : n;
}

// Turns start, end and text events into sheets. A table under office:spreadsheet becomes a sheet,
// and each row moves row_ by its repetition when it ends. A cell takes its value from attributes
// and its text from paragraphs, and EndCell writes the value to every position the cell covers.
// skip_ counts nesting inside passed-over content; while it is positive, events only move that
// counter.
class TContentHandler : public xml::THandler {
public:
    TContentHandler(TXlsWorkbook& book, std::uint64_t repeatBudget, const TPackageLimits& limits)
        : book_(book), repeatBudget_(repeatBudget), limits_(limits) {}

    // Skipped content is checked first, so nothing inside it changes state; then cell content,
    // then the structure of tables and rows.
    void Start(std::string_view name, const xml::TAttributes& a) override {
        if (skip_ > 0) {
            ++skip_;
            return;
        }
        if (inCell_) {
            StartInCell(name, a);
            return;
        }
        // A row only resets the column and records its repetition here; row_ moves at End, so that
        // the row's cells use its first index.
        if (sheet_ && name == n_.Row) {
            rowsRepeated_ = Count(a, n_.RowsRepeated);
            col_ = 0;
        } else if (sheet_ && (name == n_.Cell || name == n_.CoveredCell)) {
            StartCell(a);
        } else if (name == n_.Table && inSpreadsheet_) {
            // Setting skip_ to 1 makes the nested table's own end bring it back to 0, so that
            // table and all its content are ignored.
            if (sheet_) { // a table inside a table is no sheet
                skip_ = 1;
                return;
            }
            if (book_.Sheets.Count() >= limits_.MaxSheets)
                Refuse("more than " + std::to_string(limits_.MaxSheets) + " sheets");
            // Each new table starts at row 0; the column is reset by each row.
            sheet_ = &book_.Sheets.Add();
            const char* sheetName = a.Find(n_.TableName);
            if (sheetName) sheet_->SetName(sheetName);
            row_ = 0;
        } else if (name == n_.Spreadsheet) {
            inSpreadsheet_ = true;
        }
    }

    void End(std::string_view name) override {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (inCell_) {
            // Inside a cell only the cell's end and paragraph ends matter; the end of any inline
            // element passes through.
            if (name == n_.Cell || name == n_.CoveredCell)
                EndCell();
            else if (name == n_.P || name == n_.H)
                --paragraphDepth_;
            return;
        }
        if (sheet_ && name == n_.Row) {
            // E.g. a row with number-rows-repeated 3 that starts at row 5 moves row_ to 8; the
            // same 2^40 cap as in Count applies.
            row_ = std::min<std::uint64_t>(row_ + rowsRepeated_, std::uint64_t{1} << 40);
        } else if (sheet_ && name == n_.Table) {
            // Rows and cells outside a table are ignored until the next table starts.
            sheet_ = nullptr;
        } else if (name == n_.Spreadsheet) {
            inSpreadsheet_ = false;
        }
    }

    void Text(std::string_view text) override { AppendText(text); }
    // Text is only collected inside a cell's paragraph and outside skipped content, so whitespace
    // between elements never reaches text_.
    bool WantText() const override { return inCell_ && paragraphDepth_ > 0 && skip_ == 0; }

private:
    void StartInCell(std::string_view name, const xml::TAttributes& a) {
        if (name == n_.Annotation || name == n_.Note || name == n_.Table ||
            name.starts_with(kDraw) || (paragraphDepth_ == 0 && name != n_.P && name != n_.H)) {
            skip_ = 1; // comments, notes, shapes and other content that is not the cell's text
            return;
        }
        if (name == n_.P || name == n_.H) {
            // Second and later paragraphs are preceded by a newline; paragraphs "a" and "b" give
            // "a\nb".
            if (paragraphs_++ > 0) AppendText("\n");
            ++paragraphDepth_;
        } else if (name == n_.S) {
            const std::uint64_t spaces = Count(a, n_.SpaceCount);
            // Checked before the string is built, so a huge text:c is refused before any
            // allocation.
            if (spaces > limits_.MaxText) Refuse("a text longer than the limit");
            AppendText(std::string(static_cast<std::size_t>(spaces), ' '));
        } else if (name == n_.Tab) {
            AppendText("\t");
        } else if (name == n_.LineBreak) {
            AppendText("\n");
        }
    }

    void AppendText(std::string_view piece) {
        // Checked before appending, so text_ never exceeds MaxText.
        if (text_.size() + piece.size() > limits_.MaxText)
            Refuse("a text longer than " + std::to_string(limits_.MaxText) + " bytes");
        text_ += piece;
    }

    // Covered cells go through the same path as ordinary cells, so they take up column positions
    // and may carry values.
    void StartCell(const xml::TAttributes& a) {
        inCell_ = true;
        paragraphs_ = 0;
        paragraphDepth_ = 0;
        text_.clear();
        columnsRepeated_ = Count(a, n_.ColumnsRepeated);
        value_ = TValue{};
        value_.formula = a.Find(n_.Formula) != nullptr;
        spanCols_ = Count(a, n_.ColumnsSpanned);
        spanRows_ = Count(a, n_.RowsSpanned);
        const char* type = a.Find(n_.ValueType);
        const char* extType = a.Find(n_.ExtValueType);
        // An error cell ignores the value-type attributes; its paragraph text decides the value at
        // EndCell.
        if (extType && std::string_view(extType) == "error") {
            errorCell_ = true;
            return;
        }
        errorCell_ = false;
        stringValue_.reset();
        if (!type) return;
        const std::string_view t = type;
        // An absent value attribute leaves the kind at None, so nothing is written; a value that
        // is present but unparsable is refused rather than dropped.
        auto number = [&](const std::string& attribute, auto parse) {
            const char* text = a.Find(attribute);
            if (!text) return;
            const std::optional<double> v = parse(std::string_view(text));
            if (!v) Refuse("a value " + std::string(text));
            value_.kind = TValue::Number;
            value_.number = *v;
        };
        // Percentage and currency cells keep only their office:value number.
        if (t == "float" || t == "percentage" || t == "currency") {
            number(n_.Value, ParseNumber);
        } else if (t == "date") {
            // Dates become day serials and times become fractions of a day from the duration text.
            number(n_.DateValue, DateSerial);
        } else if (t == "time") {
            number(n_.TimeValue, DurationDays);
        } else if (t == "boolean") {
            const char* b = a.Find(n_.BooleanValue);
            // A missing boolean-value leaves no value; false keeps code 0 from the reset TValue.
            if (!b) return;
            value_.kind = TValue::Boolean;
            const std::string_view v = b;
            if (v == "true" || v == "1")
                value_.code = 1;
            else if (v != "false" && v != "0")
                Refuse("a boolean " + std::string(v));
        } else if (t == "string") {
            value_.kind = TValue::Text;
            // A string-value attribute takes the place of the paragraph text at EndCell.
            if (const char* s = a.Find(n_.StringValue)) stringValue_ = s;
        }
    }

    void EndCell() {
        inCell_ = false;
        if (errorCell_) {
            // Text that names a known error becomes an error cell; any other text keeps the cell
            // as text.
            const int code = ErrorNumberOfText(text_);
            value_.kind = code ? TValue::Error : TValue::Text;
            value_.code = static_cast<std::uint8_t>(code);
            value_.text = text_;
        } else if (value_.kind == TValue::Text) {
            value_.text = stringValue_ ? *stringValue_ : text_;
            // Empty text without a formula writes nothing, so blank string cells leave no cell.
            if (value_.text.empty() && !value_.formula) value_.kind = TValue::None;
        }
        // Positions beyond the grid still move col_ below, but they write nothing and record no
        // merge.
        if (col_ <= kMaxCol && row_ <= kMaxRow) {
            // The merged area is clipped to the grid; col_ 3 with spanCols_ 2 merges columns 3 to
            // 4.
            if (spanCols_ > 1 || spanRows_ > 1)
                sheet_->MergedCells.Add(
                    static_cast<int>(col_), static_cast<int>(row_),
                    static_cast<int>(std::min<std::uint64_t>(col_ + spanCols_ - 1, kMaxCol)),
                    static_cast<int>(std::min<std::uint64_t>(row_ + spanRows_ - 1, kMaxRow)));
            if (value_.kind != TValue::None) Put();
        }
        // The column moves by the repetition even when no value was written, so empty repeated
        // cells still shift the cells after them.
        col_ = std::min<std::uint64_t>(col_ + columnsRepeated_, std::uint64_t{1} << 40);
    }

    // The value at every cell its repetitions cover inside the grid. What a repetition adds
    // beyond the first cell comes out of the budget, so that a few bytes cannot fill the grid.
    void Put() {
        // E.g. col_ 10 with columnsRepeated_ 5, and row_ 2 with rowsRepeated_ 3, cover columns 10
        // to 14 and rows 2 to 4: 15 cells, of which 14 are charged to the budget.
        const std::uint64_t lastCol = std::min<std::uint64_t>(col_ + columnsRepeated_ - 1, kMaxCol);
        const std::uint64_t lastRow = std::min<std::uint64_t>(row_ + rowsRepeated_ - 1, kMaxRow);
        const std::uint64_t cells = (lastCol - col_ + 1) * (lastRow - row_ + 1);
        // Compared before subtracting, so the unsigned budget never wraps below zero.
        if (cells - 1 > repeatBudget_) Refuse("more repeated cells than the file can mean");
        repeatBudget_ -= cells - 1;
        for (std::uint64_t r = row_; r <= lastRow; ++r)
            for (std::uint64_t c = col_; c <= lastCol; ++c)
                PutValue(*sheet_, static_cast<std::int64_t>(c), static_cast<std::int64_t>(r),
                         value_);
    }

    TXlsWorkbook& book_;
    std::uint64_t repeatBudget_;
    const TPackageLimits& limits_;
    // Built once per handler, so each event compares against ready strings.
    const TNames n_;
    TSheet* sheet_ = nullptr;
    bool inSpreadsheet_ = false;
    int skip_ = 0; // depth inside content that is passed over
    // Held as 64-bit values capped at 2^40 so repetitions cannot overflow; positions past kMaxRow
    // or kMaxCol are kept but never written.
    std::uint64_t row_ = 0;
    std::uint64_t col_ = 0;
    std::uint64_t rowsRepeated_ = 1;
    std::uint64_t columnsRepeated_ = 1;
    std::uint64_t spanCols_ = 1;
    std::uint64_t spanRows_ = 1;
    bool inCell_ = false;
    bool errorCell_ = false;
    // Paragraphs begun in the current cell, used to put newlines between them.
    int paragraphs_ = 0;
    // How deep the current cell's paragraphs are nested; text is wanted only while it is positive.
    int paragraphDepth_ = 0;
    std::string text_;
    std::optional<std::string> stringValue_;
    TValue value_;
};

} // namespace

// The budget grows with the package size. With RepeatFloor 1000 and MaxRepeatRatio 100, a
// 50,000-byte package allows 5,001,000 repeated cells beyond the first of each run.
void ReadOds(TXlsWorkbook& book, zip::TZipPackage& zip, std::size_t packageSize,
             const TPackageLimits& limits) {
    if (!zip.Has("content.xml")) throw EXlsError("Workbook package: no part content.xml");
    const std::uint64_t budget = limits.RepeatFloor + limits.MaxRepeatRatio * packageSize;
    TContentHandler content(book, budget, limits);
    xml::TXmlReader reader(content, "content.xml", limits.MaxDepth);
    // content.xml is fed to the reader piece by piece as it is decompressed, rather than read
    // whole.
    zip.Stream("content.xml", [&](std::string_view piece) { reader.Feed(piece); });
    // An empty piece with the final flag tells the reader the input is complete.
    reader.Feed({}, true);
    // ReadPackage has already cleared the model's blank sheet, so a content part without a table
    // would leave the workbook with no sheets.
    if (book.Sheets.Count() == 0) throw EXlsError("Workbook package: content.xml has no table");
}

} // namespace tw::xls::package
