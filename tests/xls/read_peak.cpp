// xls_read_peak: reads a workbook as an import does and reports how much memory that took.
//   xls_read_peak FILE            reads FILE, every cell's number and text; prints the count of
//                                 cells and of string-table entries
//   xls_read_peak --measure FILE  runs the above in a child and prints, after its output, the
//                                 child's peak resident size in KiB
// The child is started from this small process rather than from the test: a child's peak
// resident size counts the resident size of the process it was forked from.
#include "xls/XlsWorkbook.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int Read(const char* path) {
    tw::xls::TXlsWorkbook book;
    book.Filename = path;
    book.Read();
    std::size_t cells = 0, textBytes = 0;
    double sum = 0;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const tw::xls::TSheet& sheet = book.Sheets[i];
        sheet.Cells().ForEach([&](const tw::xls::TCell&, int col, int row) {
            ++cells;
            sum += sheet.GetCellNumber(col, row);
            textBytes += sheet.GetCellText(col, row).size();
        });
    }
    std::printf("cells %zu\nstrings %u\ntext bytes %zu\nsum %g\n", cells, book.Sheets.SST().Count(),
                textBytes, sum);
    return 0;
}

int Measure(const char* path) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("xls_read_peak: fork");
        return 2;
    }
    if (child == 0) {
        execl("/proc/self/exe", "xls_read_peak", path, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("xls_read_peak: waitpid");
        return 2;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("peak %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

} // namespace

// AddressSanitizer holds freed memory back to catch late uses; in this process that would count
// as memory the reader keeps, so it holds none back.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0";
}

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return Measure(argv[2]);
        if (argc == 2) return Read(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xls_read_peak: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: xls_read_peak [--measure] FILE\n");
    return 1;
}
