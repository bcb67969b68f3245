// A plain table of texts addressed by (column, row), as the statement exports and imports stage
// their rows. Reads beyond the declared size give an empty text and writes beyond it grow the
// table, so a job that stages one column more than it declared still works.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

class TColumnGrid {
public:
    TColumnGrid() = default;
    TColumnGrid(int colCount, int rowCount) { SetSize(colCount, rowCount); }
    TColumnGrid(const TColumnGrid& other) { *this = other; }
    TColumnGrid& operator=(const TColumnGrid& other) {
        if (this == &other) return *this;
        std::vector<std::unique_ptr<char[]>> chunks;
        std::vector<std::size_t> sizes = other.chunkSizes_;
        for (std::size_t i = 0; i < other.chunks_.size(); ++i) {
            chunks.push_back(std::make_unique_for_overwrite<char[]>(sizes[i]));
            std::memcpy(chunks.back().get(), other.chunks_[i].get(), sizes[i]);
        }
        cells_ = other.cells_;
        chunks_ = std::move(chunks);
        chunkSizes_ = std::move(sizes);
        used_ = other.used_;
        colCount_ = other.colCount_;
        rowCount_ = other.rowCount_;
        stride_ = other.stride_;
        rows_ = other.rows_;
        return *this;
    }
    // A grid moved from is empty.
    TColumnGrid(TColumnGrid&& other) noexcept { *this = std::move(other); }
    TColumnGrid& operator=(TColumnGrid&& other) noexcept {
        if (this == &other) return *this;
        cells_ = std::exchange(other.cells_, {});
        chunks_ = std::exchange(other.chunks_, {});
        chunkSizes_ = std::exchange(other.chunkSizes_, {});
        used_ = std::exchange(other.used_, 0);
        colCount_ = std::exchange(other.colCount_, 0);
        rowCount_ = std::exchange(other.rowCount_, 0);
        stride_ = std::exchange(other.stride_, 0);
        rows_ = std::exchange(other.rows_, 0);
        return *this;
    }

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }

    // Declares the size; cells already written keep their texts where they still fit.
    void SetSize(int colCount, int rowCount) {
        Resize(colCount < 0 ? 0 : colCount, rowCount < 0 ? 0 : rowCount);
    }
    void SetColCount(int colCount) { SetSize(colCount, rowCount_); }
    void SetRowCount(int rowCount) { SetSize(colCount_, rowCount); }

    // The text of a cell; empty for a cell never written or outside the table. It stays valid
    // as long as the grid, whatever is written afterwards.
    std::string_view Cell(int col, int row) const {
        // Never a null pointer: the text may go on to C functions that take none.
        if (col < 0 || row < 0 || col >= stride_ || row >= rows_) return std::string_view("", 0);
        const TCellRef cell = cells_[Index(col, row)];
        if (cell.size == 0) return std::string_view("", 0);
        return {chunks_[cell.place >> kChunkBits].get() + (cell.place & kChunkMask), cell.size};
    }

    // Stores a text; a cell outside the declared size widens the storage (not the declared size).
    void SetCell(int col, int row, std::string_view text) {
        if (col < 0 || row < 0) return;
        // Rows grow by doubling so that appending row after row stays linear; columns by a few
        // at once, so that a job staging columns beyond its declared width copies its rows
        // once, not once for every further column.
        if (col >= stride_ || row >= rows_)
            Resize(colCount_, rowCount_, col >= stride_ ? std::max(col + 1, stride_ + 8) : stride_,
                   row >= rows_ ? std::max(row + 1, rows_ * 2) : rows_);
        cells_[Index(col, row)] = Store(text);
    }

    // All texts of a row joined, as a quick test whether the row holds anything.
    std::string RowText(int row) const {
        std::string text;
        for (int c = 0; c < stride_; ++c) text += Cell(c, row);
        return text;
    }

private:
    // A cell is where its bytes lie (chunk number above kChunkBits, offset below) and how many
    // there are: 8 bytes, where a string took 32 and a heap block of its own for longer texts.
    // Texts are appended to chunks that never move, so a text read stays where it is.
    struct TCellRef {
        std::uint32_t place = 0;
        std::uint32_t size = 0;
    };
    static constexpr int kChunkBits = 20;
    static constexpr std::uint32_t kChunkMask = (std::uint32_t{1} << kChunkBits) - 1;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kChunkBits);

    std::size_t Index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) +
               static_cast<std::size_t>(col);
    }

    TCellRef Store(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > UINT32_MAX) throw std::length_error("Grid text too long");
        // A text larger than a quarter chunk gets a chunk of its own.
        if (text.size() > kChunkSize / 4 || chunks_.empty() || used_ + text.size() > kChunkSize) {
            if (chunks_.size() >= kMaxChunks) throw std::length_error("Grid texts too large");
            const std::size_t size = std::max(text.size(), kChunkSize);
            // Made before the chunk is added: a text of this grid may live in the last one.
            auto chunk = std::make_unique_for_overwrite<char[]>(size);
            std::memcpy(chunk.get(), text.data(), text.size());
            chunks_.push_back(std::move(chunk));
            chunkSizes_.push_back(size);
            used_ = text.size() > kChunkSize / 4 ? kChunkSize : text.size();
            return {static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits),
                    static_cast<std::uint32_t>(text.size())};
        }
        std::memcpy(chunks_.back().get() + used_, text.data(), text.size());
        const TCellRef cell{static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits | used_),
                            static_cast<std::uint32_t>(text.size())};
        used_ += text.size();
        return cell;
    }

    void Resize(int colCount, int rowCount) {
        Resize(colCount, rowCount, colCount > stride_ ? colCount : stride_,
               rowCount > rows_ ? rowCount : rows_);
    }
    // Storage never shrinks below what was written, so a shrinking declaration loses nothing.
    void Resize(int colCount, int rowCount, int stride, int rows) {
        if (stride != stride_ || rows != rows_) {
            if (stride == stride_) {
                cells_.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows));
            } else {
                std::vector<TCellRef> cells(static_cast<std::size_t>(stride) *
                                            static_cast<std::size_t>(rows));
                for (int r = 0; r < rows_; ++r)
                    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, r)),
                                stride_,
                                cells.begin() + static_cast<std::ptrdiff_t>(
                                                    static_cast<std::size_t>(r) *
                                                    static_cast<std::size_t>(stride)));
                cells_ = std::move(cells);
            }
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
    std::vector<TCellRef> cells_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::size_t> chunkSizes_;
    std::size_t used_ = 0; // bytes used in the last chunk
};

} // namespace tw
