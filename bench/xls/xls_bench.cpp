// Benchmark driver: `xls_bench write FILE` writes the generated sheet of 50,000 rows x 16 columns
// (numbers and Korean texts); `xls_bench read FILE` reads a workbook into the model;
// `xls_bench save FILE RUNS` fills the model once, then writes it to FILE RUNS times and prints
// the median time of one write in seconds (the records composed, the file written, synced and
// renamed into place).
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRows = 50000;
constexpr int kCols = 16;

// Same cells as gen.py: even columns numbers, odd columns texts ("품명 %d 규격 %d").
void Fill(tw::xls::TXlsWorkbook& book) {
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
}

void Write(const char* path) {
    tw::xls::TXlsWorkbook book;
    Fill(book);
    book.Filename = path;
    book.Write();
}

void Save(const char* path, int runs) {
    tw::xls::TXlsWorkbook book;
    Fill(book);
    book.Filename = path;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        book.Write();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.6f\n", times[times.size() / 2]);
}

void Read(const char* path) {
    tw::xls::TXlsWorkbook book;
    book.Filename = path;
    book.Read();
}

} // namespace

int main(int argc, char** argv) {
    const bool save = argc == 4 && std::strcmp(argv[1], "save") == 0 && std::atoi(argv[3]) > 0;
    if (!save &&
        (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0))) {
        std::fprintf(stderr, "usage: xls_bench write|read FILE | xls_bench save FILE RUNS\n");
        return 1;
    }
    try {
        if (save)
            Save(argv[2], std::atoi(argv[3]));
        else if (argv[1][0] == 'w')
            Write(argv[2]);
        else
            Read(argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xls_bench: %s\n", e.what());
        return 1;
    }
}
