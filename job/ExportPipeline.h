// The path every export takes from the database to a saved .xls file: choosing the file (save
// dialog, name prefix, overwrite and in-use checks), the cell format sets, sheet layouts as
// tables, the statement sheet writer that turns a staging grid into a sheet, and the direct
// export that writes query rows straight into cells. Knows nothing of particular jobs.
#pragma once

#include "base/TColumnGrid.h"
#include "bid/CodeTexts.h"
#include "platform/ui.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::db {
class TSqlTable;
}
#include "xls/XlsWorkbook.h"

namespace tw::exports {

// ---- Texts ------------------------------------------------------------------------------------

// Caption of the boxes that have no caption of their own.
inline constexpr const char* kAppTitle = "Tabwell";
using bid::kNoData;
using bid::kNoDataToExport;
inline constexpr const char* kConverting = "Excel포맷으로 변환하는 중.";
inline constexpr const char* kSaveFailed = " Excel 저장중 문제가 발생하였습니다.(E-SL02)";
inline constexpr const char* kBidGridMessage = "입찰내역을 나타내는 그리드에 문제가 있습니다.";
// A direct export whose file cannot be saved.
inline constexpr const char* kDirectSaveFailed = "저장도중 오류가 발생하였습니다.";
// An existing file that cannot be replaced.
inline constexpr const char* kWriteProtectedCaption = "쓰기방지오류";
inline constexpr const char* kWriteProtected =
    "같은 이름의 파일이 실행 중입니다.\r\r엑셀을 종료하거나, 해당파일을 닫고 다시 시도하십시오.";

// "계약" for a contract (bid kind beginning with "A"), otherwise "입찰".
std::string BidKindWord(std::string_view bidKind);

// ---- Choosing the file ------------------------------------------------------------------------

// Whether the file name (folder removed) begins with the prefix, compared as CP949 bytes.
bool HasFilePrefix(const std::string& path, const std::string& prefix);
// The error shown when the chosen name lacks the prefix.
std::string PrefixErrorText(const std::string& prefix);

// The lock file LibreOffice keeps beside a document it has open: ".~lock.NAME#".
std::filesystem::path LockFileOf(const std::filesystem::path& target);
// What keeps the export from writing the target: 0 when nothing does, kInUse when the file is
// open in LibreOffice (its lock file) or running, else the errno. An existing file must open for
// writing (a link there is replaced, not written through) and its folder take a new file for the
// rename; for a new one the folder must take a file and the name fit. Nothing is made on disk
// under any name, the chosen one least of all.
inline constexpr int kInUse = -1;
int WriteObstacle(const std::filesystem::path& target);
bool CanReplace(const std::filesystem::path& target);

// The sentence that names an obstacle.
std::string ObstacleCause(int obstacle);
// The message for a target that cannot be written: the path and the cause.
std::string CannotWriteText(const std::string& path, int error);
// The "쓰기방지오류" text with the cause after it.
std::string WriteProtectedText(int obstacle);

// What follows a documented failure text: FailureText (job/FailureCause.h) without a text.
std::string FailureDetail(const std::exception& e);

// A name from the database as part of a proposed file name: "/" becomes "_", control
// characters are dropped.
std::string ProposedNamePart(std::string text);

// The longest file name the file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// prefix + the name (made safe by ProposedNamePart) + extension, the name cut at a character
// boundary so that the whole fits kMaxFileNameBytes.
std::string ProposedFileName(std::string_view prefix, std::string_view name,
                             std::string_view extension);

struct TFileChoice {
    std::string defaultName;     // proposed name; empty leaves the name box empty
    std::string prefix;          // required beginning of the name; empty: none
    bool restartOnPrefix = true; // statement exports ask again; direct exports end
    bool checkExisting = true;   // false: overwrite without asking
    // What the job says when its file cannot be saved (empty: the direct export's text); a new
    // file that cannot be made is refused with it before the export runs.
    std::string failureText = {};
};

// Sets up the dialog (filter, extension, name), shows it and applies the name and overwrite
// rules with their messages: an existing file that cannot be replaced gets the "쓰기방지오류"
// warning, a new one that cannot be made the job's failure text, each with its cause. The chosen
// path, or nullopt when the job is to end.
std::optional<std::string> ChooseExportFile(ui::Ui& ui, ui::FileDialog& dialog,
                                            const TFileChoice& choice);

// ---- Formats and layouts ---------------------------------------------------------------------

enum class TCellKind { Text, Number };

// The number format of the text cells: a comma, not a semicolon, before the empty quotes.
inline constexpr const char* kTextNumberFormat = "General;-General,\"\";@";

// One cell format of a format set, each with a 9-point font of its own and thin borders.
struct TCellStyle {
    bool bold = false;
    xls::TExcelColor fill = xls::xcAutomatic; // none
    xls::TCellHorizAlignment horiz = xls::chaGeneral;
    xls::TCellVertAlignment vert = xls::cvaCenter;
    const char* numberFormat = nullptr; // null: general
};

// Adds one format to the workbook.
void AddFormat(xls::TXlsWorkbook& book, const TCellStyle& style);

// One column of a sheet layout.
struct TSheetColumn {
    int col;
    const char* header;
    int width; // 1/256 of the width of "0"
    TCellKind kind;
    int format; // index into the job's format set
};
using TSheetLayout = std::vector<TSheetColumn>;

// The twelve statement formats at indexes 1..12 behind the default format 0 (thirteen with
// `extended`), each with a 9-point font of its own. Returns the index of the first one.
int AddStatementFormats(xls::TXlsWorkbook& book, bool extended = false);

// Column widths, header row height 340 and the header texts in format 1.
void WriteLayoutHeader(xls::TXlsWorkbook& book, const TSheetLayout& layout);

// ---- Statement exports --------------------------------------------------------------------------

// The texts of one statement row, one per layout column.
using TStatementRow = std::vector<std::string>;

// What some statement sheets add around the rows (running sums, marks of origin). The writer
// passes the sheet row it is at; a hook that writes rows advances it.
struct TSheetRowHooks {
    // Before `row` is written at `sheetRow`.
    std::function<void(xls::TSheet&, const TStatementRow& row, int& sheetRow)> beforeRow;
    // After a row was written at `sheetRow`.
    std::function<void(xls::TSheet&, int sheetRow)> afterRow;
    // After the last row; `sheetRow` is the first free row.
    std::function<void(xls::TSheet&, int& sheetRow)> atEnd;
    // Columns beyond the layout that only take a width (a hidden column has width 0).
    std::vector<std::pair<int, int>> extraWidths; // column, width
};

// The statement sheet writer: writes the grid (row 0 headers, rows 1.. data) through the layout
// into sheet 0 and saves the workbook under fileName. Returns an empty text on success, the
// grid message when the grid has no data or no layout fits, or the save-failure text.
std::string WriteStatementSheet(xls::TXlsWorkbook& book, const std::string& fileName,
                                const TColumnGrid& grid, ui::ProgressWindow& progress,
                                const TSheetLayout* layout, const std::string& gridMessage,
                                bool extendedFormats = false,
                                const TSheetRowHooks* hooks = nullptr);

// Writes one cell of a layout column: a number column takes the text's value.
void WriteLayoutCell(xls::TSheet& sheet, const TSheetColumn& column, int row,
                     const std::string& text);

// What one statement export passes to the staging and writing passes.
struct TStatementExport {
    std::string failureTitle;   // begins the failure message, before " Data를 …"
    std::string caption;        // progress window caption
    std::string message;        // progress message while staging
    std::string gridMessage;    // the writer's message for rows it cannot write
    const TSheetLayout* layout; // null: no layout fits this bid
    bool extendedFormats = false;
    const TSheetRowHooks* hooks = nullptr;
    int rowCount = 0;
    // Texts of query row `row` (0-based), one per layout column.
    std::function<void(int row, TStatementRow& cells)> fillRow;
    // Called once every row is staged, so the query's memory can go before the file is made.
    std::function<void()> staged;
};

// Stages the rows, writing each into the sheet as it comes (a sheet holds them in a fraction
// of the room their texts take), saves the workbook and reports a failure. Progress and
// messages are those of staging every row first and then writing the sheet. Call after the
// file has been chosen and the empty-result check has passed.
void RunStatementExport(ui::Ui& ui, xls::TXlsWorkbook& book, const std::string& fileName,
                        const TStatementExport& job);

// The failure message of a statement export: the title (such as "입찰내역") + " Data를 …".
std::string StatementFailureText(const std::string& title, const std::string& error);

// ---- Direct exports ----------------------------------------------------------------------------

struct TDirectColumn {
    TSheetColumn sheet;
    const char* field; // result column whose value goes into the cell
    // The text a text cell shows instead of the stored value (an amount with thousands
    // separators, say); null: the value as stored.
    std::string (*shown)(std::string_view value) = nullptr;
};

struct TDirectExport {
    std::string word;    // progress texts
    std::string caption; // the word of the progress caption when it is not `word`
    TFileChoice choice;  // restartOnPrefix is ignored: a direct export ends on a bad name
    // Replaces the save dialog for the jobs that write to a fixed file: the path, or nullopt
    // when the job is to end (the function has said why).
    std::function<std::optional<std::string>()> chooseFile;
    bool clearFirst = false;
    bool checkEmpty = true; // false: a query without rows gives a sheet of headers only
    std::function<std::unique_ptr<db::TSqlTable>()> query;
    std::function<void(xls::TXlsWorkbook&)> addFormats; // first format: the header format
    std::vector<TDirectColumn> columns;
    // Further header rows below row 0 (texts and merged ranges), and the first data row.
    std::function<void(xls::TSheet&)> writeHeader;
    int firstRow = 1;
};

// The whole direct export: file, query, cells, save and messages.
void RunDirectExport(ui::Ui& ui, ui::FileDialog& dialog, xls::TXlsWorkbook& book,
                     const TDirectExport& job);

} // namespace tw::exports
