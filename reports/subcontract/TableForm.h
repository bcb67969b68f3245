// Pieces the subcontract forms share: a table of columns made into the column header and detail
// band of a form definition, rows that read a missing column as empty, and the number formats.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/engine/Form.h"

#include <string>
#include <vector>

namespace tw::reports::subcontract {

// Fonts of the forms: texts in 굴림체, numbers in a narrow face so that 15-digit amounts fit.
report::Font TextFont(double points);
report::Font NumberFont(double points);

// A result set as the rows of a form. Columns the result does not have read as the empty text:
// some organisations' cost rows have no target label column.
class TableRows : public report::RowSource {
public:
    explicit TableRows(db::TSqlTable& table) : table_(table) {}
    void Rewind() override;
    bool AtEnd() const override { return table_.AtEnd(); }
    void StepForward() override { table_.StepForward(); }
    std::string Text(std::string_view column) const override;
    int ColumnOf(std::string_view column) const override;
    std::string TextAt(int column) const override { return table_.TextAt(column); }

private:
    db::TSqlTable& table_;
};

// How the column table becomes bands: the header band with the titles, the detail band with one
// field cell per column; both framed, with the columns' vertical rules.
struct TableLayout {
    double headerTop = 0; // where the column titles start within the column header band
    double headerHeight = 10;
    double rowHeight = 6;
    double pen = 0.2;
    bool wrapTexts = true; // text cells wrap within their width
};

// Adds the column header and detail elements of the columns to the definition (the column
// header band's height grows by the header height); cell i of the detail band is named by the
// column's title unless `names` gives one.
void AddTable(report::FormDef& def, const std::vector<report::ColumnDef>& columns,
              const TableLayout& layout, const std::vector<const char*>& names = {});

// Grows the detail band of a row to the lines its wrapping cells need (at least `least` mm) and
// takes its cells and vertical rules along, so that long names stay inside their cells.
void StretchRow(report::Band& detail, double least);

// The labels and rules of a detail band whose elements are made with its form, kept from row to
// row by the forms that stretch their rows (found again when the band holds other elements).
struct TStretchParts {
    std::vector<report::Label*> labels;
    std::vector<report::Shape*> rules;
    std::vector<const report::Element*> of; // the band's elements they were found in
};
void StretchRow(report::Band& detail, double least, TStretchParts& parts);

// Where column i starts and how wide it is once the columns fill the print width.
report::ColumnPlaces Places(const report::FormDef& def,
                            const std::vector<report::ColumnDef>& columns);

// Numbers the way the subcontract forms print them.
std::string Amount(const std::string& text);        // grouped by thousands, empty stays empty
// A number in plain decimal notation without trailing zeros after the point (0.5 -> "0.5",
// 3.0 -> "3", 1e-5 -> "0.00001"), at most six decimals.
std::string NumberText(double value);
// The same for a number held as text; a text that is no number comes back trimmed.
std::string PlainNumber(const std::string& text);

// The date line of a plan: year, month and day of today with the separators given.
std::string DateLine(const char* afterYear, const char* afterMonth, const char* afterDay);

} // namespace tw::reports::subcontract
