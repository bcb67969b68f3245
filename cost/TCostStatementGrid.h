// The statement grid of the cost statement: one data row per statement line from row 1 (row 0
// holds the headings), columns addressed by name. Reports and the workbook export read it.
#pragma once

#include "base/TColumnGrid.h"

#include <string>
#include <string_view>
#include <vector>

namespace tw::cost {

class TCostStatementGrid {
public:
    TCostStatementGrid();

    // The text a read of an unknown column gives.
    static constexpr std::string_view kUnknownColumn = "Error~!!";

    // Names of the columns in grid order.
    static const std::vector<std::string>& ColumnNames();
    // -1 when no column has the name (exact, case-sensitive).
    static int ColumnByName(std::string_view name);

    // Data rows, not counting the heading row.
    int DataRowCount() const { return grid_.RowCount() - 1; }
    // Empties every data row and makes room for count of them.
    void ResetDataRows(int count);

    // Cell of a data row (1-based) or of the heading row 0.
    std::string Cell(std::string_view column, int row) const;
    void SetCell(std::string_view column, int row, std::string text);

    const TColumnGrid& Grid() const { return grid_; }

private:
    TColumnGrid grid_;
};

} // namespace tw::cost
