// The path every import takes from a workbook the user filled in to the bid database: the open
// dialog and loading, the staging grid with its progress passes, reading and judging cells, the
// messages, rounding before binding, one transaction and the job result. Two shapes: a validated
// import checks every row of a sheet against the rows it updates and writes only a faultless
// sheet; a direct import converts sheet rows straight into inserts. Knows nothing of particular
// jobs: those are tables of columns and small rule functions on top of this.
#pragma once

#include "base/TColumnGrid.h"
#include "platform/ui.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::db {
class TSqlDatabase;
class TSqlTable;
} // namespace tw::db
namespace tw::xls {
class TSheet;
class TXlsWorkbook;
} // namespace tw::xls

namespace tw::imports {

// ---- Texts ------------------------------------------------------------------------------------

inline constexpr const char* kLoadFailed =
    "지정된 경로의 파일을 찾을 수 없습니다.\r\r다시 한번 확인하고 시도하여 주십시오.";
inline constexpr const char* kLoadFailedCaption = "실행오류";
inline constexpr const char* kReadFailed = "Excel file을 읽는 도중 에러가 발생했습니다.\r\r";
inline constexpr const char* kReadFailedCaption = "Excel 불러오기 오류";
inline constexpr const char* kValidatorException =
    "내역 데이타를 데이타베이스로 저장중 문제가 발생하였습니다.(E-SL02)\r오류내용 : ";
inline constexpr const char* kDirectFilter =
    "모든 Microsoft Office Excel 파일(*.xls;*.xlsx;*.ods)|*.xls;*.xlsx;*.ods";
inline constexpr const char* kDirectFailed = "형식에 맞지 않은 엑셀 파일을 불러왔습니다.";
inline constexpr const char* kWarningCaption = "경고";

// ---- Values -----------------------------------------------------------------------------------

// A number as messages quote it: 15 significant digits, no separators, "." as the point.
std::string NumberText(double value);
// The Excel row number of a sheet row index, as messages begin.
std::string RowNumberText(int sheetRow);
// The value as it is bound: rounded to 4 decimals, ties to even.
double RoundForBinding(double value);
// Rounded to 3 decimals, ties to even (the pricing rules' comparison).
double Round3(double value);
// The strict text-to-number conversion: no blanks, no separators; anything else raises
// "'TEXT' is not a valid floating point value".
double StrictTextToFloat(std::string_view text);

// ---- Judging cells ----------------------------------------------------------------------------

// A number column holds text: a text that is neither empty nor "0" while the number is 0.
bool IsTextInNumber(const xls::TSheet& sheet, int col, int row);
// "<n>번째 줄의 <label>(<text>)는 문자가 허용되지 않습니다." — "은" after a final consonant.
std::string TextInNumberMessage(int sheetRow, std::string_view label, std::string_view text);
// Whether the label's last syllable ends in a consonant (picks 은/는, 이/가, 과/와).
bool EndsInConsonant(std::string_view label);

// Below 10^15 a number keeps every digit in the database's REAL, in the 15-digit texts of the
// staging grid and the messages, and in whole units of a double; amounts (quantity × unit
// price) and the digits of every value read stay below it.
inline constexpr double kNumberLimit = 1e15;
// A value, already truncated to its column's decimals, that the column keeps exactly: finite,
// and below kNumberLimit counted in units of the last decimal.
bool FitsNumberColumn(double value, int decimals);
// An amount that stays below kNumberLimit.
bool FitsAmount(double quantity, double price);
// "<n>번째 줄의 <label>(<text>)는 허용 범위를 벗어난 값입니다." — "은" after a final consonant.
std::string OutOfRangeMessage(int sheetRow, std::string_view label, std::string_view text);
// "<n>번째 줄의 <label>(<price>)와 수량(<quantity>)의 곱은 허용 범위를 벗어난 값입니다."
std::string AmountOutOfRangeMessage(int sheetRow, std::string_view label, double price,
                                    double quantity);

// Identity of a row: the grid text and the sheet text, both trimmed and compared as UTF-16.
bool SameText(std::string_view gridText, const std::u16string& sheetText);
// Blanks and control characters removed from both ends.
std::u16string TrimWide(std::u16string_view text);
// Sequence columns: both sides through the text-to-number conversion.
bool SameNumber(std::string_view gridText, std::string_view sheetText);
// "<n> 번째 줄의 <label>(<sheet>, <grid>)이 원래 입찰 Data와 다릅니다."
std::string MismatchMessage(int sheetRow, std::string_view label, std::string_view sheetText,
                            std::string_view gridText);

// ---- Headers ----------------------------------------------------------------------------------

// A sheet column an import reads, with the header its export writes above it in row 0.
struct TImportColumn {
    int col = 0;
    std::string_view header;
};

// The column's letters as a spreadsheet shows them: "A" for 0, "H" for 7, "AA" for 26.
std::string ColumnLetters(int col);
// The heading row (row 0 unless given) against the headers of the columns read: the first
// whose text, blanks at the ends aside, differs gives "1 번째 줄 <letters>열의 제목(<found>)이
// 불러올 양식의 제목(<expected>)과 다릅니다." and a line of advice; empty when all match.
std::string CheckHeaders(const xls::TSheet& sheet, const std::vector<TImportColumn>& columns,
                         int headingRow = 0);

// ---- Opening the workbook ---------------------------------------------------------------------

// Shows the dialog (with the file-name prefix, when given, as the proposed name) and reads the
// chosen file into the workbook. False when the user cancelled or the file could not be read;
// the unreadable file has then been reported with the "실행오류" box.
bool OpenImportWorkbook(ui::Ui& ui, ui::FileDialog& dialog, const std::string& filePrefix,
                        xls::TXlsWorkbook& book);

// ---- Validated imports ------------------------------------------------------------------------

struct TImportTexts {
    std::string caption; // progress window
    std::string staging; // while the grid is filled
    std::string reading; // while the sheet is validated
    std::string writing; // while the rows are written
};

// What a validated import job supplies; the pipeline does the rest.
struct TValidatedImport {
    ui::FileDialog* dialog = nullptr;
    std::string filePrefix;
    std::string filter; // set on the dialog before it is shown; empty keeps the dialog's own
    TImportTexts texts;
    int colCount = 0;        // declared column count of the staging grid
    std::string gridMessage; // the grid is empty or not the job's
    // The columns the rows are read from: a sheet whose headers differ is refused before its
    // rows, since its values would land in the wrong places.
    std::vector<TImportColumn> headers;
    // The current rows, in the order the sheet holds them.
    std::function<std::unique_ptr<db::TSqlTable>()> query;
    // Stages the current result row into grid row `row`.
    std::function<void(const db::TSqlTable& rs, TColumnGrid& grid, int row)> fillRow;
    // Judges grid row `row` against the same sheet row index; an empty text passes. May
    // overwrite the row's grid cells with the accepted values.
    std::function<std::string(const xls::TSheet& sheet, TColumnGrid& grid, int row)> checkRow;
    // Writes grid row `row` for the current result row (inside the transaction).
    std::function<void(const db::TSqlTable& rs, const TColumnGrid& grid, int row)> writeRow;
    // Runs inside the transaction before the rows are written: clears the rows that the import
    // replaces, so that a failed write-back leaves them in place.
    std::function<void()> beforeRows;
    // Begins the message of an exception that ends validation; empty: kValidatorException.
    std::string exceptionText;
    // For a job that reads more than one layout: called once the workbook is read, before the
    // rows are queried, it picks the layout the sheet's headers name (the query and the rules
    // may follow that choice) and returns its headers, which replace `headers`.
    std::function<std::vector<TImportColumn>(const xls::TSheet& sheet)> chooseLayout;
};

// The validator: checks the headers, then walks grid rows 1..n against the first sheet, one
// gauge step per passed row, and returns the first fault (or the grid message when nothing
// replaced it); empty when the sheet passed. An exception ends it with the E-SL02 text. Sets
// jobResult to 1 on any fault.
std::string ValidateSheet(const xls::TXlsWorkbook& book, TColumnGrid& grid,
                          ui::ProgressWindow& progress, const TValidatedImport& job,
                          int& jobResult);

// The whole validated import on the main connection; jobResult becomes 1 on a cancelled dialog,
// an unreadable file and a sheet with a fault, and stays as it was on success. An exception
// during the write-back rolls the transaction back and then leaves the job.
void RunValidatedImport(ui::Ui& ui, db::TSqlDatabase& db, xls::TXlsWorkbook& book,
                        const TValidatedImport& job, int& jobResult);

// ---- Direct imports ---------------------------------------------------------------------------

// Which sheet rows a direct import reads.
enum class TDirectRows {
    // From the first used row + 1 (the first used row is the heading) to the last used row.
    BelowHeading,
    // From row 1 to the last row the sheet has a row entry for (or a cell in).
    FromRowOne,
};

// One database a direct import writes, in a transaction of its own.
struct TDirectTarget {
    db::TSqlDatabase* db = nullptr;
    // Run inside the transaction before the rows (deleting the rows the import replaces).
    std::function<void(db::TSqlDatabase& db)> prepare;
    // Converts and inserts sheet row `row`; a non-empty text is a row the job refuses (a code
    // not found), shown with the "경고" caption, after which everything is rolled back.
    std::function<std::string(db::TSqlDatabase& db, const xls::TSheet& sheet, int row)> insertRow;
};

// What a direct import job supplies.
struct TDirectImport {
    ui::FileDialog* dialog = nullptr;
    bool keepFilter = false; // the dialog's own filter rather than every workbook
    std::string filePrefix;  // proposed as the file name when not empty
    // A cancelled dialog, an unreadable file and an import that failed set the result to 1; the
    // unreadable file is reported with the "실행오류" box.
    bool resultOnFailure = false;
    // Failures are shown in the plain message window rather than the "경고" box.
    bool plainFailure = false;
    TDirectRows rows = TDirectRows::BelowHeading;
    // Caption and message of a progress window over the rows; none when empty.
    std::string progress;
    // The headers above the columns read, checked in the heading row: a sheet of another
    // layout is refused as the validated imports refuse it, before anything is deleted.
    std::vector<TImportColumn> headers;
    // Asked (Yes/No) when the sheet has its heading and no rows below it, since the import
    // replaces every row of its table: No leaves them. Not asked when empty.
    std::string emptyQuestion;
    // Every target takes every row; they are committed only when all of them have, so that a
    // failure keeps every database as it was.
    std::vector<TDirectTarget> targets;
};

// The last sheet row a direct import reads (below the first, which it returns in `first`).
int DirectRowsOf(const xls::TSheet& sheet, TDirectRows rows, int& first);

// The direct import: dialog, load, the rows into every target, one transaction per target.
// Any exception is reported as a workbook of the wrong form and nothing of the job persists.
void RunDirectImport(ui::Ui& ui, xls::TXlsWorkbook& book, const TDirectImport& job, int& jobResult);

} // namespace tw::imports
