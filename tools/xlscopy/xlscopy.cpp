// xlscopy: reads a workbook (BIFF2 to BIFF8) and writes it again as a BIFF8 workbook.
#include "xls/XlsWorkbook.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlscopy IN OUT\n");
        return 1;
    }
    try {
        tw::xls::TXlsWorkbook book;
        book.Filename = argv[1];
        book.Read();
        book.Filename = argv[2];
        book.SetVersion(tw::xls::xvExcel97);
        book.Write();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlscopy: %s\n", e.what());
        return 1;
    }
}
