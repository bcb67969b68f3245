// BIFF8 workbook writer: turns the workbook model into the record sequence of a BIFF8 workbook
// stream and saves it as the "Workbook" stream of a new compound file.
#pragma once

#include "xls/XlsWorkbook.h"

#include <string>

namespace tw::xls {

// Country code of the system locale (LC_ALL, LC_CTYPE, LANG), 1 when it cannot be told.
std::uint16_t SystemCountryCode();

// The whole BIFF8 workbook stream of a workbook. Recomputes each sheet's used range and turns
// FixedRows/FixedCols into a frozen pane, as writing does.
std::string ComposeBiff8Stream(TXlsWorkbook& book);

class TXlsWriter {
public:
    explicit TXlsWriter(TXlsWorkbook& book) : book_(book) {}
    // Saves the workbook to its Filename.
    void Write();

private:
    TXlsWorkbook& book_;
};

} // namespace tw::xls
