// Benchmark driver: `xls_bench write FILE` writes the generated sheet of 50,000 rows x 16 columns
// (numbers and Korean texts); `xls_bench read FILE` reads a workbook into the model.
#include "xls/XlsWorkbook.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr int kRows = 50000;
constexpr int kCols = 16;

// Same cells as gen.py: even columns numbers, odd columns texts ("품명 %d 규격 %d").
void Write(const char* path) {
    tw::xls::TXlsWorkbook book;
    tw::xls::TSheet& sheet = book.Sheets[0];
    static constexpr std::string_view kName = "품명 ", kSize = " 규격 ";
    char text[64];
    std::memcpy(text, kName.data(), kName.size());
    for (int r = 0; r < kRows; ++r) {
        // The row's part of the texts is the same for all its columns.
        char* const rowEnd = std::to_chars(text + kName.size(), text + sizeof text, r % 5000).ptr;
        std::memcpy(rowEnd, kSize.data(), kSize.size());
        char* const columnAt = rowEnd + kSize.size();
        for (int c = 0; c < kCols; ++c) {
            if (c % 2 == 0) {
                sheet.SetCellNumber(c, r, (r * kCols + c) * 1.25);
            } else {
                char* const end = std::to_chars(columnAt, text + sizeof text, c).ptr;
                sheet.SetCellText(c, r,
                                  std::string_view(text, static_cast<std::size_t>(end - text)));
            }
        }
    }
    book.Filename = path;
    book.Write();
}

void Read(const char* path) {
    tw::xls::TXlsWorkbook book;
    book.Filename = path;
    book.Read();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: xls_bench write|read FILE\n");
        return 1;
    }
    try {
        if (argv[1][0] == 'w')
            Write(argv[2]);
        else
            Read(argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xls_bench: %s\n", e.what());
        return 1;
    }
}
