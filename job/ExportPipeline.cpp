/*
 * Exports program data to Excel workbooks along one path: a target file is chosen and probed,
 * formats and a header row are set up on sheet 0, rows are written, and then the workbook is
 * saved. ChooseExportFile checks the file-name prefix, asks before overwriting and runs
 * WriteObstacle before any work starts, so a file that cannot be written is refused up front.
 * Statement exports take rows from a grid or a row callback and write them through
 * TStatementSheet, which keeps the first failure and turns every later step into a no-op. Direct
 * exports take rows from a SQL query, check the sheet's row limit and write each field into its
 * layout column. Every caller passes in the workbook and the dialog, and the code here mutates
 * both.
 */
#include "job/ExportPipeline.h"

#include "base/u_SysLib.h"
#include "db/u_SqlDb.h"
#include "job/FailureCause.h"
#include "platform/ErrorCause.h"
#include "platform/TempFiles.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tw::exports {

namespace fs = std::filesystem;
using namespace tw::xls;

// An empty kind, or any first letter other than 'A', gives 입찰.
std::string BidKindWord(std::string_view bidKind) {
    return !bidKind.empty() && bidKind[0] == 'A' ? "계약" : "입찰";
}

// ---- Choosing the file ------------------------------------------------------------------------

bool HasFilePrefix(const std::string& path, const std::string& prefix) {
    // Both sides are converted to CP949 so the prefix is compared byte for byte in that encoding;
    // only the file name counts, not its folder.
    const std::string name = codepage::Utf8ToCp949(fs::path(path).filename().string());
    const std::string want = codepage::Utf8ToCp949(prefix);
    return name.compare(0, want.size(), want) == 0;
}

// One trailing underscore is dropped for the word shown, while the full prefix is quoted as the
// required start; for example "ABC_" shows as ABC and asks for "ABC_".
std::string PrefixErrorText(const std::string& prefix) {
    std::string p = prefix;
    if (!p.empty() && p.back() == '_') p.pop_back();
    return "Error : " + p + " 파일 이름은  \"" + prefix + "\" 으로 시작되어야합니다.\r" + p +
           " 파일 이름을 다시 넣어주십시요.";
}

// The cast to unsigned char keeps bytes of 0x80 and above, so UTF-8 text passes through; a signed
// char would read them as negative and drop them.
std::string ProposedNamePart(std::string text) {
    std::string part;
    part.reserve(text.size());
    for (char c : text) {
        // A "/" would make a folder of the name; control characters have no place in one.
        if (c == '/')
            part += '_';
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            part += c;
    }
    return part;
}

std::string ProposedFileName(std::string_view prefix, std::string_view name,
                             std::string_view extension) {
    std::string cut = ProposedNamePart(std::string(name));
    const std::size_t fixed = prefix.size() + extension.size();
    // Room is what prefix and extension leave under kMaxFileNameBytes; if they reach the limit
    // alone, the name part is dropped entirely.
    const std::size_t room = fixed < kMaxFileNameBytes ? kMaxFileNameBytes - fixed : 0;
    if (cut.size() > room) {
        // Since cut is longer than room, cut[end] is in range. If a three-byte character starts at
        // room-1, cut[room] is a continuation byte, end backs up to room-1, and resize drops the
        // whole character.
        std::size_t end = room;
        // Never inside a character: back up over UTF-8 continuation bytes.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
        cut.resize(end);
    }
    return std::string(prefix) + cut + std::string(extension);
}

fs::path LockFileOf(const fs::path& target) {
    // The lock file sits beside the target as ".~lock.<name>#"; WriteObstacle treats its presence
    // as the file being in use.
    return target.parent_path() / (".~lock." + target.filename().string() + "#");
}

// Returns 0 when the file can be written, kInUse, or an errno value. The lock file is checked
// first, then the target itself via lstat, and finally the folder.
int WriteObstacle(const fs::path& target) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(LockFileOf(target), ec))) return kInUse;
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        // A link is replaced by the new file, not written through: only the folder counts.
        if (!S_ISLNK(st.st_mode)) {
            // Opening for writing without truncation tests the permission and leaves the file
            // as it is; a running program counts as a file in use.
            const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) return errno == ETXTBSY ? kInUse : errno;
            ::close(fd);
        }
        return platform::FolderObstacle(folder);
    }
    // Any lstat failure other than a missing file is reported as is.
    if (errno != ENOENT) return errno;
    // A new file: the folder must take one, and the name fit its file system. The name itself
    // is not made: a stop now would leave an empty file under it.
    if (const int obstacle = platform::FolderObstacle(folder)) return obstacle;
    // A pathconf result of -1, meaning no limit or an error, skips the length check.
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && target.filename().string().size() > static_cast<std::size_t>(longest))
        return ENAMETOOLONG;
    return 0;
}

bool CanReplace(const fs::path& target) {
    return WriteObstacle(target) == 0;
}

// kInUse has its own text. Otherwise the platform's wording for the errno is used, with a generic
// message as the fallback when that wording is empty.
std::string ObstacleCause(int obstacle) {
    if (obstacle == kInUse) return "다른 프로그램이 파일을 사용하고 있습니다.";
    const std::string cause = platform::ErrnoCause(obstacle);
    if (!cause.empty()) return cause;
    return "파일을 쓸 수 없습니다. (" +
           std::error_code(obstacle, std::generic_category()).message() + ")";
}

std::string CannotWriteText(const std::string& path, int error) {
    return "파일을 만들 수 없습니다.\r" + path + "\r" + ObstacleCause(error);
}

std::string WriteProtectedText(int obstacle) {
    return std::string(kWriteProtected) + "\r\r" + ObstacleCause(obstacle);
}

std::string FailureDetail(const std::exception& e) {
    // The same failure text as elsewhere, with an empty title.
    return FailureText({}, e);
}

std::optional<std::string> ChooseExportFile(ui::Ui& ui, ui::FileDialog& dialog,
                                            const TFileChoice& choice) {
    // The loop repeats only after a wrong prefix when restartOnPrefix is set. The dialog fields
    // are reset on each pass, so the default name comes back each time.
    for (;;) {
        dialog.filter = "모든 Microsoft Office Excel 파일(*.xls)|*.xls";
        dialog.defaultExt = "xls";
        dialog.fileName = choice.defaultName;
        const std::optional<std::string> chosen = ui.SaveFile(dialog);
        // A cancelled dialog returns without a message; every other refusal below shows one first.
        if (!chosen) return std::nullopt;

        if (!choice.prefix.empty() && !HasFilePrefix(*chosen, choice.prefix)) {
            ui.Message(kAppTitle, PrefixErrorText(choice.prefix), ui::Icon::Error, ui::Buttons::Ok);
            if (choice.restartOnPrefix) continue;
            return std::nullopt;
        }

        // A link there counts as a file, one that leads nowhere too: the new file replaces it.
        std::error_code ec;
        // The error code is ignored, so a failed status check reads as no file.
        const bool exists = fs::exists(fs::symlink_status(fs::path(*chosen), ec));
        if (choice.checkExisting && exists) {
            const ui::Answer answer = ui.Message(
                "Excel 파일 덮어쓰기", "같은 이름의 파일이 존재합니다.\r\r덮어쓰시겠습니까?",
                ui::Icon::Question, ui::Buttons::YesNo);
            if (answer != ui::Answer::Yes) return std::nullopt;
        }
        // The old file stays until the new one is complete; here we only make sure that the new
        // one can then be written, before any work is done.
        const int obstacle = WriteObstacle(*chosen);
        // An existing file that cannot be written, or one in use, gets the write-protected
        // warning. A new file that is blocked for another reason, such as a read-only folder, gets
        // the save-failure text instead.
        if (obstacle != 0 && (exists || obstacle == kInUse)) {
            ui.Message(kWriteProtectedCaption, WriteProtectedText(obstacle), ui::Icon::Warning,
                       ui::Buttons::Ok);
            return std::nullopt;
        }
        if (obstacle != 0) {
            // What the save would have said, without first doing the work.
            const std::string failure =
                choice.failureText.empty() ? kDirectSaveFailed : choice.failureText;
            ui.Message(kAppTitle, failure + "\r" + ObstacleCause(obstacle), ui::Icon::Error,
                       ui::Buttons::Ok);
            return std::nullopt;
        }
        return chosen;
    }
}

// ---- Formats and layouts ---------------------------------------------------------------------

namespace {

// Positions 0..12 of the table become consecutive workbook formats. The third section of each
// number format ("") shows zero as an empty cell.
constexpr const char* kTextFormat = kTextNumberFormat;
using TFormatRow = TCellStyle;

// Indexes 1..13 of the statement format set.
constexpr TFormatRow kStatementFormats[] = {
    {true, xcGrey25, chaCenter, cvaCenter, kTextFormat},                          // 1 header
    {false, xcAutomatic, chaCenter, cvaCenter, kTextFormat},                      // 2
    {false, xcAutomatic, chaGeneral, cvaCenter, kTextFormat},                     // 3 text
    {false, xcAutomatic, chaGeneral, cvaCenter, "#,##0.###;-#,##0.###;\"\";@"},   // 4
    {false, xcAutomatic, chaGeneral, cvaCenter, "#,##0.#;-#,##0.#;\"\";@"},       // 5
    {false, xcAutomatic, chaGeneral, cvaCenter, "#,###;-#,###;\"\";@"},           // 6
    {false, xcAutomatic, chaGeneral, cvaCenter, "#,##0.####;-#,##0.####;\"\";@"}, // 7
    {false, xcAutomatic, chaRight, cvaBottom, nullptr},                           // 8
    {false, xcLightYellow, chaGeneral, cvaCenter, "#,###;-#,###;\"\";@"},         // 9
    {false, xcLightYellow, chaGeneral, cvaCenter, "#,##0.#;-#,##0.#;\"\";@"},     // 10
    {false, xcLightYellow, chaGeneral, cvaCenter, "#,##0.#######;-#,##0.#######;\"\";@"}, // 11
    {false, xcAutomatic, chaGeneral, cvaCenter, "#,##0.#######;-#,##0.#######;\"\";@"},   // 12
    {false, xcAutomatic, chaGeneral, cvaCenter, kTextFormat},                             // 13
};

} // namespace

// Each format gets its own 9-point font and thin borders on all four sides. A fill is set only
// when it is not automatic, and a number format only when one is given; row 8 has none.
void AddFormat(TXlsWorkbook& book, const TCellStyle& row) {
    TCellFormat& f = book.Formats.Add();
    const int font = book.Fonts.AddFont();
    book.Fonts[font].Size = 9;
    if (row.bold) book.Fonts[font].Style.Include(xfsBold);
    f.SetFontIndex(font);
    if (row.fill != xcAutomatic) f.SetFillPatternForeColor(row.fill);
    f.SetHorizAlignment(row.horiz);
    f.SetVertAlignment(row.vert);
    f.SetBorderTopStyle(cbsThin);
    f.SetBorderLeftStyle(cbsThin);
    f.SetBorderRightStyle(cbsThin);
    f.SetBorderBottomStyle(cbsThin);
    if (row.numberFormat) f.SetNumberFormat(row.numberFormat);
}

// Returns the workbook index of the first format added. The 13th format is added only when
// extended is set.
int AddStatementFormats(TXlsWorkbook& book, bool extended) {
    const int first = book.Formats.Count();
    const int count = extended ? 13 : 12;
    for (int i = 0; i < count; ++i) AddFormat(book, kStatementFormats[i]);
    return first;
}

// Header cells use format index 1, which is the table's header format only when the statement
// formats start at index 1 in the book.
void WriteLayoutHeader(TXlsWorkbook& book, const TSheetLayout& layout) {
    TSheet& sheet = book.Sheets[0];
    for (const TSheetColumn& c : layout) {
        TColumnFormat& cf = sheet.ColumnFormats.Add();
        cf.SetCol1(c.col);
        cf.SetCol2(c.col);
        cf.SetWidth(c.width);
    }
    sheet.SetRowHeight(0, 340);
    for (const TSheetColumn& c : layout) sheet.SetCellText(c.col, 0, c.header, 1);
}

// ---- Statement exports --------------------------------------------------------------------------

namespace {

// Bytes at or below space count as blank, so an empty string is blank; bytes above 0x7f count as
// text.
bool IsBlankText(const std::string& text) {
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

} // namespace

// Number columns parse the text with TextToAmount; all other columns store the text as it is.
void WriteLayoutCell(TSheet& sheet, const TSheetColumn& c, int row, const std::string& text) {
    if (c.kind == TCellKind::Number)
        sheet.SetCellNumber(c.col, row, TextToAmount(text), c.format);
    else
        sheet.SetCellText(c.col, row, text, c.format);
}

namespace {

// Writes statement rows into sheet 0 one at a time and saves the workbook. The first failure
// clears the workbook and is kept; later rows are then ignored.
class TStatementSheet {
public:
    // The header and extra column widths also run guarded, so a failure here leaves every later
    // Row and Save a no-op.
    TStatementSheet(TXlsWorkbook& book, const TSheetLayout& layout, bool extendedFormats,
                    const TSheetRowHooks* hooks)
        : book_(book), layout_(layout), hooks_(hooks) {
        Guarded([&] {
            AddStatementFormats(book_, extendedFormats);
            WriteLayoutHeader(book_, layout_);
            if (hooks_)
                for (const auto& [col, width] : hooks_->extraWidths) {
                    TColumnFormat& cf = book_.Sheets[0].ColumnFormats.Add();
                    cf.SetCol1(col);
                    cf.SetCol2(col);
                    cf.SetWidth(width);
                }
        });
    }

    // cells is indexed by layout position, so it must hold at least layout_.size() entries.
    // beforeRow sees the sheet row before its cells are written, and afterRow sees it after.
    void Row(const TStatementRow& cells) {
        Guarded([&] {
            TSheet& sheet = book_.Sheets[0];
            if (hooks_ && hooks_->beforeRow) hooks_->beforeRow(sheet, cells, sheetRow_);
            for (std::size_t i = 0; i < layout_.size(); ++i)
                WriteLayoutCell(sheet, layout_[i], sheetRow_, cells[i]);
            if (hooks_ && hooks_->afterRow) hooks_->afterRow(sheet, sheetRow_);
            ++sheetRow_;
            ++written_;
        });
    }

    // Saves the workbook (written beside the target and renamed over it when complete, so a
    // failure leaves any old file as it was). The failure text, empty on success.
    std::string Save(const std::string& fileName) {
        // The workbook is cleared after a successful write as well, so it can be reused for the
        // next export.
        Guarded([&] {
            if (hooks_ && hooks_->atEnd) hooks_->atEnd(book_.Sheets[0], sheetRow_);
            book_.Filename = fileName;
            book_.Write();
            book_.Clear();
        });
        return error_;
    }

    // Rows written before a failure, or all of them.
    int Written() const { return written_; }

private:
    // Once error_ is set, later work is skipped and written_ stops growing; callers detect a
    // failure by comparing Written() with the rows they passed. Exceptions that do not derive from
    // std::exception are not caught here.
    template <typename F> void Guarded(F&& work) {
        if (!error_.empty()) return;
        try {
            work();
        } catch (const std::exception& e) {
            book_.Clear();
            error_ = FailureText(kSaveFailed, e);
        }
    }

    TXlsWorkbook& book_;
    const TSheetLayout& layout_;
    const TSheetRowHooks* hooks_;
    int sheetRow_ = 1;
    int written_ = 0;
    std::string error_;
};

// Only the first width cells are checked, and a shorter row counts as blank past its end.
bool IsBlankRow(const TStatementRow& cells, std::size_t width) {
    for (std::size_t c = 0; c < width && c < cells.size(); ++c)
        if (!IsBlankText(cells[c])) return false;
    return true;
}

} // namespace

std::string WriteStatementSheet(TXlsWorkbook& book, const std::string& fileName,
                                const TColumnGrid& grid, ui::ProgressWindow& progress,
                                const TSheetLayout* layout, const std::string& gridMessage,
                                bool extendedFormats, const TSheetRowHooks* hooks) {
    // Grid row 0 holds the headers and row 1 is the first data row. A missing layout, or one whose
    // size differs from the grid's column count, also returns gridMessage.
    if (grid.RowCount() < 2 || IsBlankText(grid.RowText(1))) return gridMessage;
    progress.SetMessage(kConverting);
    if (!layout || static_cast<int>(layout->size()) != grid.ColCount()) return gridMessage;
    TStatementSheet sheet(book, *layout, extendedFormats, hooks);
    TStatementRow cells(layout->size());
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c] = grid.Cell(static_cast<int>(c), r);
        sheet.Row(cells);
        // After a successful Row(r), Written() equals r. For example, a failure on r=3 leaves
        // Written() at 2, so the loop stops and Save returns the kept error.
        if (sheet.Written() < r) break;
        progress.Step();
    }
    return sheet.Save(fileName);
}

std::string StatementFailureText(const std::string& title, const std::string& error) {
    return title + " Data를 Excel로 내보내기 작업이 실패하였습니다.\r" + error;
}

void RunStatementExport(ui::Ui& ui, TXlsWorkbook& book, const std::string& fileName,
                        const TStatementExport& job) {
    // With no layout the width is 0, every row is blank and no sheet is made, so *job.layout is
    // never dereferenced.
    const std::size_t width = job.layout ? job.layout->size() : 0;
    std::string error;
    {
        std::unique_ptr<ui::ProgressWindow> progress = ui.OpenProgress();
        progress->SetCaption(job.caption);
        progress->Show();
        progress->SetMessage(job.message);
        // The maximum is twice the row count: one step per row filled and one per row counted
        // again in the conversion phase.
        progress->SetMax(job.rowCount * 2);

        // The first row tells whether there is a sheet to write at all; a workbook that gets
        // none is left untouched.
        std::optional<TStatementSheet> sheet;
        TStatementRow cells;
        for (int r = 0; r < job.rowCount; ++r) {
            cells.assign(width, std::string());
            if (job.layout) job.fillRow(r, cells);
            // Only row 0 decides whether a sheet exists; if the first row is blank, later rows are
            // not written even when they hold data.
            if (r == 0 && !IsBlankRow(cells, width))
                sheet.emplace(book, *job.layout, job.extendedFormats, job.hooks);
            if (sheet) sheet->Row(cells);
            progress->Step();
        }
        // staged runs after all rows are filled and before any save, whether a sheet was made or
        // not.
        if (job.staged) job.staged();
        if (!sheet) {
            error = job.gridMessage;
        } else {
            progress->SetMessage(kConverting);
            for (int r = 0; r < sheet->Written(); ++r) progress->Step();
            error = sheet->Save(fileName);
        }
        // The progress window closes inside this scope so that it is gone before the failure
        // message appears.
        progress->Close();
    }
    if (!error.empty())
        ui.Message(kAppTitle, StatementFailureText(job.failureTitle, error), ui::Icon::Error,
                   ui::Buttons::Ok);
}

// ---- Direct exports ----------------------------------------------------------------------------

void RunDirectExport(ui::Ui& ui, ui::FileDialog& dialog, TXlsWorkbook& book,
                     const TDirectExport& job) {
    std::optional<std::string> fileName;
    if (job.chooseFile) {
        fileName = job.chooseFile();
    } else {
        // A job without a default name opens the dialog with an empty name box.
        dialog.fileName.clear();
        dialog.filter.clear();
        dialog.defaultExt.clear();
        dialog.initialDir.clear();
        dialog.title.clear();
        TFileChoice choice = job.choice;
        // In a direct export, a wrong prefix ends the export instead of reopening the dialog.
        choice.restartOnPrefix = false;
        fileName = ChooseExportFile(ui, dialog, choice);
    }
    if (!fileName) return;

    if (job.clearFirst) book.Clear();
    book.Filename = *fileName;
    TSheet& sheet = book.Sheets[0];
    std::unique_ptr<ui::ProgressWindow> progress = ui.OpenProgress();
    progress->SetCaption((job.caption.empty() ? job.word : job.caption) + " 데이타 -> Excel 파일");
    progress->Show();

    std::unique_ptr<db::TSqlTable> rows = job.query();
    // Without checkEmpty, an empty result still writes a sheet that holds only its headers.
    if (job.checkEmpty && rows->RowTotal() == 0) {
        progress->Close();
        ui.Message(kAppTitle, kNoDataToExport, ui::Icon::None, ui::Buttons::Ok);
        return;
    }
    // More rows than a sheet holds: said before anything is written, the old file stays.
    if (static_cast<long long>(job.firstRow) + rows->RowTotal() - 1 > kMaxRow) {
        progress->Close();
        ui.Message(kAppTitle, std::string(kDirectSaveFailed) + "\r" + RowLimitCause(),
                   ui::Icon::Error, ui::Buttons::Ok);
        return;
    }
    progress->SetMax(rows->RowTotal());
    progress->SetMessage(job.word + " 데이타를 엑셀파일(Excel file)로 내보내고 있습니다.");
    job.addFormats(book);
    TSheetLayout layout;
    for (const TDirectColumn& c : job.columns) layout.push_back(c.sheet);
    WriteLayoutHeader(book, layout);
    if (job.writeHeader) job.writeHeader(sheet);

    // An empty result names no fields: a sheet without rows has only its headers.
    std::vector<int> fields;
    // Each field's column index is looked up by name once and then reused for every record.
    if (rows->RowTotal() > 0)
        for (const TDirectColumn& c : job.columns) fields.push_back(rows->ColumnIndexOf(c.field));
    // The sheet row advances together with each record, starting at firstRow.
    int row = job.firstRow;
    for (rows->Rewind(); !rows->AtEnd(); rows->StepForward(), ++row) {
        for (std::size_t i = 0; i < job.columns.size(); ++i) {
            const TDirectColumn& c = job.columns[i];
            const std::string text = rows->TextAt(fields[i]);
            if (c.sheet.kind == TCellKind::Number)
                sheet.SetCellNumber(c.sheet.col, row, TextToAmount(text), c.sheet.format);
            else
                sheet.SetCellText(c.sheet.col, row, c.shown ? c.shown(text) : text, c.sheet.format);
        }
        progress->Step();
    }
    try {
        book.Write();
    } catch (const std::exception& e) {
        // Closed first, so that the always-on-top window does not cover the message.
        progress->Close();
        Fail(ui, {kAppTitle, ui::Icon::Error}, kDirectSaveFailed, e);
        return;
    }
    progress->Close();
}

} // namespace tw::exports
