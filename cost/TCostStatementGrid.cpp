/*
 * Builds the named-column grid of the cost statement. The column table fixes each column's name
 * and heading, and the constructor lays down the heading row from it. Name lookups map to the
 * column's index in table order. ResetDataRows rebuilds the grid with fresh empty data rows and
 * carries the headings over, so row 0 survives every reset. Cell and SetCell turn a column name
 * into that index before reaching the underlying grid.
 */
#include "cost/TCostStatementGrid.h"

namespace tw::cost {

namespace {

struct TColumn {
    const char* name;
    const char* heading;
};

// Visible columns first; the rest carry the codes the reports and the export lay out by.
constexpr TColumn kColumns[] = {
    {"mj_Name", "비목"},
    {"mj_TargetID2", "적용산식"},
    {"mj_Ratio2", "적용비율"},
    {"mj_TCost", "금액"},
    {"mj_Pos", ""},
    {"mj_DetailCd", ""},
    {"mj_TargetID", ""},
    {"mj_Class", ""},
    {"mj_Ratio", ""},
    {"mj_DRate", ""},
    {"mj_Kind", ""},
    {"mj_JRate", ""},
    {"SE_ORIFORM", ""},
    {"SE_STCOST", ""},
    {"mj_DRate2", ""},
    {"mj_Memo", ""},
    {"mj_ETCost", ""},
    {"mj_HRate", ""},
    {"mj_COST", ""},
    {"mj_PartCd", ""},
};

} // namespace

TCostStatementGrid::TCostStatementGrid() {
    // The count comes from the name list, which is built from the same table, so index c means the
    // same column in kColumns and in ColumnNames.
    const int count = static_cast<int>(ColumnNames().size());
    grid_.SetSize(count, 1);
    for (int c = 0; c < count; ++c) grid_.SetCell(c, 0, kColumns[c].heading);
}

const std::vector<std::string>& TCostStatementGrid::ColumnNames() {
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TColumn& column : kColumns) list.emplace_back(column.name);
        return list;
    }();
    return names;
}

int TCostStatementGrid::ColumnByName(std::string_view name) {
    const auto& names = ColumnNames();
    // A linear search, so with 20 columns each named access costs at most 20 string compares.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

void TCostStatementGrid::ResetDataRows(int count) {
    const int columns = grid_.ColCount();
    // A negative count gives only the heading row; a count of 3 gives 4 rows.
    TColumnGrid fresh(columns, 1 + (count < 0 ? 0 : count));
    for (int c = 0; c < columns; ++c) fresh.SetCell(c, 0, grid_.Cell(c, 0));
    grid_ = std::move(fresh);
}

std::string TCostStatementGrid::Cell(std::string_view column, int row) const {
    const int c = ColumnByName(column);
    if (c < 0) return std::string(kUnknownColumn);
    return std::string(grid_.Cell(c, row));
}

void TCostStatementGrid::SetCell(std::string_view column, int row, std::string text) {
    const int c = ColumnByName(column);
    // A write to an unknown name or a negative row is dropped without notice.
    if (c >= 0 && row >= 0) grid_.SetCell(c, row, std::move(text));
}

} // namespace tw::cost
