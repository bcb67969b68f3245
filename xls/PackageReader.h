// Reader of the workbook packages of current spreadsheet programs: Office Open XML (.xlsx) and
// OpenDocument (.ods). Fills the same model as the BIFF reader: the sheet list, cell values and
// kinds (formulas with their cached results), texts in the shared string table and merged
// ranges. Formats, fonts and formula tokens are not read. Cells beyond the model's sheet
// (256 columns, 65536 rows) are left out, as a program saving such a sheet as .xls does.
#pragma once

#include "xls/ZipPackage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tw::xls {

class TXlsWorkbook;
class TSheet;

enum class TPackageKind { None, Xlsx, Ods };

// Bounds of what a package may make the model hold, beyond those of its container.
struct TPackageLimits {
    zip::TZipLimits Zip;
    int MaxSheets = 4096;
    int MaxDepth = 128;                               // XML nesting
    std::size_t MaxText = std::size_t{4} << 20;       // bytes of one cell's or string's text
    std::size_t MaxSmallPart = std::size_t{16} << 20; // relationships, workbook, manifest
    // Cells an OpenDocument sheet may make by repeating one cell, beyond those it writes out:
    // this many, plus MaxRepeatRatio for every byte of the package.
    std::uint64_t RepeatFloor = 2'000'000;
    std::uint64_t MaxRepeatRatio = 100;
};

// Which package the bytes hold, judged by content: a ZIP with xl/workbook.xml, or with a
// mimetype entry naming an OpenDocument spreadsheet. Raises EXlsError for a ZIP that is
// damaged or hostile.
TPackageKind PackageKindOf(std::span<const std::uint8_t> bytes);

// Reads a package into a cleared model. Raises EXlsError for anything else: a ZIP of another
// kind, a damaged or hostile package, a part that is not well-formed.
void ReadPackage(TXlsWorkbook& book, std::span<const std::uint8_t> bytes,
                 const TPackageLimits& limits = {});

namespace package {

void ReadXlsx(TXlsWorkbook& book, zip::TZipPackage& zip, std::span<const std::uint8_t> bytes,
              const TPackageLimits& limits);
void ReadOds(TXlsWorkbook& book, zip::TZipPackage& zip, std::size_t packageSize,
             const TPackageLimits& limits);

// A cell value as a part states it, before it goes into the model.
struct TValue {
    enum Kind : std::uint8_t { None, Number, Text, Boolean, Error } kind = None;
    bool formula = false;
    double number = 0;
    std::uint8_t code = 0; // boolean 0/1 or error number
    std::string text;
};

// Stores a value at a cell of the model's grid; cells beyond it are dropped.
void PutValue(TSheet& sheet, std::int64_t col, std::int64_t row, const TValue& value);

// A number in the form XML parts write them ("-1.5E+3"); nothing for anything else.
std::optional<double> ParseNumber(std::string_view text);
// Serial day number (days since 1899-12-30, time as the fraction) of an ISO 8601 date or date
// and time ("2024-03-01", "2024-03-01T12:30:00.5").
std::optional<double> DateSerial(std::string_view iso);
// Fraction of a day of an ISO 8601 duration ("PT12H30M00S"), as OpenDocument writes times.
std::optional<double> DurationDays(std::string_view iso);
// Error number (1..7) of an error text such as "#DIV/0!"; 0 for another text.
int ErrorNumberOfText(std::string_view text);
// Decodes the _xHHHH_ escapes of Office Open XML texts.
std::string DecodeEscapes(std::string_view text);

} // namespace package

} // namespace tw::xls
