// A plain table of texts addressed by (column, row), as the statement exports and imports stage
// their rows. Reads beyond the declared size give an empty text and writes beyond it grow the
// table, so a job that stages one column more than it declared still works.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace tw {

class TColumnGrid {
public:
    TColumnGrid() = default;
    TColumnGrid(int colCount, int rowCount) { SetSize(colCount, rowCount); }

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }

    // Declares the size; cells already written keep their texts where they still fit.
    void SetSize(int colCount, int rowCount) {
        Resize(colCount < 0 ? 0 : colCount, rowCount < 0 ? 0 : rowCount);
    }
    void SetColCount(int colCount) { SetSize(colCount, rowCount_); }
    void SetRowCount(int rowCount) { SetSize(colCount_, rowCount); }

    // The text of a cell; empty for a cell never written or outside the table.
    const std::string& Cell(int col, int row) const {
        if (col < 0 || row < 0 || col >= stride_ || row >= rows_) return Empty();
        return cells_[Index(col, row)];
    }

    // Stores a text; a cell outside the declared size widens the storage (not the declared size).
    void SetCell(int col, int row, std::string text) {
        if (col < 0 || row < 0) return;
        // Rows grow by doubling so that appending row after row stays linear; columns by a few
        // at once, so that a job staging columns beyond its declared width copies its rows
        // once, not once for every further column.
        if (col >= stride_ || row >= rows_)
            Resize(colCount_, rowCount_, col >= stride_ ? std::max(col + 1, stride_ + 8) : stride_,
                   row >= rows_ ? std::max(row + 1, rows_ * 2) : rows_);
        cells_[Index(col, row)] = std::move(text);
    }

    // All texts of a row joined, as a quick test whether the row holds anything.
    std::string RowText(int row) const {
        std::string text;
        for (int c = 0; c < stride_; ++c) text += Cell(c, row);
        return text;
    }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::size_t Index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) +
               static_cast<std::size_t>(col);
    }
    void Resize(int colCount, int rowCount) {
        Resize(colCount, rowCount, colCount > stride_ ? colCount : stride_,
               rowCount > rows_ ? rowCount : rows_);
    }
    // Storage never shrinks below what was written, so a shrinking declaration loses nothing.
    void Resize(int colCount, int rowCount, int stride, int rows) {
        if (stride != stride_ || rows != rows_) {
            std::vector<std::string> cells(static_cast<std::size_t>(stride) *
                                           static_cast<std::size_t>(rows));
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < stride_; ++c)
                    cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) +
                          static_cast<std::size_t>(c)] = std::move(cells_[Index(c, r)]);
            cells_ = std::move(cells);
            stride_ = stride;
            rows_ = rows;
        }
        colCount_ = colCount;
        rowCount_ = rowCount;
    }

    int colCount_ = 0;
    int rowCount_ = 0;
    int stride_ = 0; // storage width, at least colCount_
    int rows_ = 0;   // storage height, at least rowCount_
    std::vector<std::string> cells_;
};

} // namespace tw
