// Benchmark driver: `xls_bench write FILE` writes the generated sheet of 50,000 rows x 16 columns
// (numbers and Korean texts); `xls_bench read FILE` reads a workbook into the model.
#include "xls/XlsWorkbook.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kRows = 50000;
constexpr int kCols = 16;

// Same cells as gen.py: even columns numbers, odd columns texts.
void Write(const char* path) {
    tw::xls::TXlsWorkbook book;
    tw::xls::TSheet& sheet = book.Sheets[0];
    std::string text;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c % 2 == 0) {
                sheet.SetCellNumber(c, r, (r * kCols + c) * 1.25);
            } else {
                text = "품명 ";
                text += std::to_string(r % 5000);
                text += " 규격 ";
                text += std::to_string(c);
                sheet.SetCellText(c, r, text);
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
