// BIFF2-BIFF8 workbook reader: walks the record sequence of a workbook stream once and fills
// the workbook model. TXlsWorkbook::Read prepares the model (Clear, no fonts or formats, formats
// not model-built) and then runs the reader.
#pragma once

#include "xls/XlsStream.h"

#include <cstdint>
#include <span>

namespace tw::xls {

class TXlsWorkbook;

class TXlsReader {
public:
    explicit TXlsReader(TXlsWorkbook& book) : book_(book) {}

    // Opens book.Filename, detects the version and reads the whole workbook; an .xlsx or .ods
    // package goes to the package reader.
    void Run();
    // Reads a workbook stream already in memory; `detected` is what the container reported.
    // `source`, the stream read from a file, is told as the reader leaves its bytes behind.
    void Run(std::span<const std::uint8_t> stream, TExcelVersion detected,
             TXlsStream* source = nullptr);

private:
    TXlsWorkbook& book_;
};

// Version of a workbook stream judged from its first BOF record (the BIFF5 and BIFF8 BOFs share
// an identifier and differ in their version word); `detected` when the BOF does not tell.
TExcelVersion VersionFromBof(std::span<const std::uint8_t> stream, TExcelVersion detected);

} // namespace tw::xls
