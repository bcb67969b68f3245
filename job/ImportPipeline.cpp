#include "job/ImportPipeline.h"

#include "base/u_SysLib.h"
#include "db/u_SqlDb.h"
#include "job/FailureCause.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tw::imports {

// ---- Values -----------------------------------------------------------------------------------

std::string NumberText(double value) {
    return FloatToStrGeneral(value);
}

std::string RowNumberText(int sheetRow) {
    return std::to_string(sheetRow + 1);
}

double RoundForBinding(double value) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return std::nearbyint(value * 10000.0) / 10000.0;
}

double Round3(double value) {
    return std::nearbyint(value * 1000.0) / 1000.0;
}

double StrictTextToFloat(std::string_view text) {
    auto fail = [&]() -> double {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
    };
    // sign? digits [. digits] [(e|E) sign? digits], nothing around it.
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto digits = [&] {
        const std::size_t from = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return fail();
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return fail();
    }
    if (i != n) return fail();
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    if (!std::isfinite(value)) return fail();
    return value;
}

// ---- Judging cells ----------------------------------------------------------------------------

bool IsTextInNumber(const xls::TSheet& sheet, int col, int row) {
    // The number first: a cell that holds one needs no text made of it.
    if (sheet.GetCellNumber(col, row) != 0) return false;
    const std::string text = sheet.GetCellText(col, row);
    return !text.empty() && text != "0";
}

bool EndsInConsonant(std::string_view label) {
    const std::u16string wide = codepage::Utf8ToUtf16(label);
    // The particle follows the last syllable read: "노무비비율(%)" ends in 율, not in "(%)".
    const auto last = std::find_if(wide.rbegin(), wide.rend(),
                                   [](char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; });
    if (last == wide.rend()) return false;
    // Hangul syllables are composed as 0xAC00 + (initial × 21 + medial) × 28 + final.
    return (*last - 0xAC00) % 28 != 0;
}

namespace {

// "<n>번째 줄의 <label>(<text>)는" or ")은", as the messages about one number cell begin.
std::string CellMessageHead(int sheetRow, std::string_view label, std::string_view text) {
    return RowNumberText(sheetRow) + "번째 줄의 " + std::string(label) + "(" + std::string(text) +
           (EndsInConsonant(label) ? ")은" : ")는");
}

} // namespace

std::string TextInNumberMessage(int sheetRow, std::string_view label, std::string_view text) {
    return CellMessageHead(sheetRow, label, text) + " 문자가 허용되지 않습니다.";
}

bool FitsNumberColumn(double value, int decimals) {
    double limit = kNumberLimit;
    for (int i = 0; i < decimals; ++i) limit /= 10;
    // Also false for NaN.
    return std::fabs(value) < limit;
}

bool FitsAmount(double quantity, double price) {
    return std::fabs(quantity * price) < kNumberLimit;
}

std::string OutOfRangeMessage(int sheetRow, std::string_view label, std::string_view text) {
    return CellMessageHead(sheetRow, label, text) + " 허용 범위를 벗어난 값입니다.";
}

std::string AmountOutOfRangeMessage(int sheetRow, std::string_view label, double price,
                                    double quantity) {
    return RowNumberText(sheetRow) + "번째 줄의 " + std::string(label) + "(" + NumberText(price) +
           (EndsInConsonant(label) ? ")과" : ")와") + " 수량(" + NumberText(quantity) +
           ")의 곱은 허용 범위를 벗어난 값입니다.";
}

std::u16string TrimWide(std::u16string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return std::u16string(text.substr(b, e - b));
}

bool SameText(std::string_view gridText, const std::u16string& sheetText) {
    return TrimWide(codepage::Utf8ToUtf16(gridText)) == TrimWide(sheetText);
}

bool SameNumber(std::string_view gridText, std::string_view sheetText) {
    return TextToAmount(gridText) == TextToAmount(sheetText);
}

std::string MismatchMessage(int sheetRow, std::string_view label, std::string_view sheetText,
                            std::string_view gridText) {
    // Assembled in UTF-16 so that a damaged text in either side cannot merge with the other.
    std::u16string text = codepage::Utf8ToUtf16(RowNumberText(sheetRow) + " 번째 줄의 ");
    text += codepage::Utf8ToUtf16(label);
    text += u'(';
    text += codepage::Utf8ToUtf16(sheetText);
    text += u", ";
    text += codepage::Utf8ToUtf16(gridText);
    text += codepage::Utf8ToUtf16(")이 원래 입찰 Data와 다릅니다.");
    return codepage::Utf16ToUtf8(text);
}

// ---- Headers ----------------------------------------------------------------------------------

std::string ColumnLetters(int col) {
    std::string letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string CheckHeaders(const xls::TSheet& sheet, const std::vector<TImportColumn>& columns,
                         int headingRow) {
    for (const TImportColumn& c : columns) {
        const std::u16string found = TrimWide(sheet.GetCellWideText(c.col, headingRow));
        if (found == codepage::Utf8ToUtf16(c.header)) continue;
        return RowNumberText(headingRow) + " 번째 줄 " + ColumnLetters(c.col) + "열의 제목(" +
               codepage::Utf16ToUtf8(found) + ")이 불러올 양식의 제목(" + std::string(c.header) +
               ")과 다릅니다.\r현재 입찰 정보로 내보낸 파일인지 확인하여 주십시오.";
    }
    return {};
}

// ---- Opening the workbook ---------------------------------------------------------------------

bool OpenImportWorkbook(ui::Ui& ui, ui::FileDialog& dialog, const std::string& filePrefix,
                        xls::TXlsWorkbook& book) {
    if (!filePrefix.empty()) dialog.fileName = filePrefix;
    const std::optional<std::string> path = ui.OpenFile(dialog);
    if (!path) return false;
    book.Filename = *path;
    try {
        book.Read();
    } catch (const std::exception& e) {
        Fail(ui, {kLoadFailedCaption, ui::Icon::Warning}, kLoadFailed, e, CauseShown::Noted);
        return false;
    }
    return true;
}

// ---- Validated imports ------------------------------------------------------------------------

namespace {

// A test hook for the crash test of the write-back: the process ends itself, as a power cut
// would, once the grid row this variable names has been written. Every validated import writes
// through here, so anything but a plain row number (digits only, at least 1) is ignored: a
// stray value must never end a user's import half-way.
int KillAfterRow() {
    const char* value = std::getenv("TABWELL_TEST_KILL_AFTER_ROW");
    if (value == nullptr || *value == '\0' || std::strlen(value) > 9) return -1;
    int row = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        row = row * 10 + (*c - '0');
    }
    return row > 0 ? row : -1;
}

std::string ExceptionText(const TValidatedImport& job) {
    return job.exceptionText.empty() ? std::string(kValidatorException) : job.exceptionText;
}

} // namespace

std::string ValidateSheet(const xls::TXlsWorkbook& book, TColumnGrid& grid,
                          ui::ProgressWindow& progress, const TValidatedImport& job,
                          int& jobResult) {
    try {
        std::string error;
        // A faulty grid is reported unless a row fault comes up first.
        if (grid.RowText(1).empty() || grid.ColCount() != job.colCount) {
            error = job.gridMessage;
            jobResult = 1;
        }
        if (grid.RowCount() <= 1) return error;
        const xls::TSheet& sheet = book.Sheets[0];
        if (std::string fault = CheckHeaders(sheet, job.headers); !fault.empty()) {
            jobResult = 1;
            return fault;
        }
        for (int row = 1; row < grid.RowCount(); ++row) {
            std::string fault = job.checkRow(sheet, grid, row);
            if (!fault.empty()) {
                jobResult = 1;
                return fault;
            }
            progress.Step();
        }
        return error;
    } catch (const std::exception& e) {
        jobResult = 1;
        return FailureText(ExceptionText(job), e);
    }
}

void RunValidatedImport(ui::Ui& ui, db::TSqlDatabase& db, xls::TXlsWorkbook& book,
                        const TValidatedImport& given, int& jobResult) {
    if (!given.filter.empty()) given.dialog->filter = given.filter;
    if (!OpenImportWorkbook(ui, *given.dialog, given.filePrefix, book)) {
        jobResult = 1;
        return;
    }
    TValidatedImport chosen;
    if (given.chooseLayout) {
        chosen = given;
        chosen.headers = given.chooseLayout(book.Sheets[0]);
    }
    const TValidatedImport& job = given.chooseLayout ? chosen : given;

    std::unique_ptr<db::TSqlTable> rs = job.query();
    const int rows = rs->RowTotal();
    TColumnGrid grid(job.colCount, rows + 1);

    std::unique_ptr<ui::ProgressWindow> progress = ui.OpenProgress();
    progress->SetCaption(job.texts.caption);
    progress->Show();
    progress->SetMessage(job.texts.staging);
    progress->SetMax(3 * rows);
    for (int row = 1; !rs->AtEnd(); rs->StepForward(), ++row) {
        job.fillRow(*rs, grid, row);
        progress->Step();
    }

    progress->SetMessage(job.texts.reading);
    progress->Step();
    const std::string error = ValidateSheet(book, grid, *progress, job, jobResult);
    if (!error.empty()) {
        // Closed first, so that the always-on-top window does not cover the message.
        progress->Close();
        ui.Message(kReadFailedCaption, kReadFailed + error, ui::Icon::Warning, ui::Buttons::Ok);
        jobResult = 1;
        return;
    }

    // A failing statement rolls everything back (the guard's destructor) before the exception
    // reaches whoever reports it, so the database is neither half-written nor left locked.
    db::TSqlTransaction transaction(db);
    const int killAfterRow = KillAfterRow();
    if (job.beforeRows) job.beforeRows();
    rs->Rewind();
    for (int row = 1; !rs->AtEnd(); rs->StepForward(), ++row) {
        job.writeRow(*rs, grid, row);
        if (row == killAfterRow) std::raise(SIGKILL);
        progress->SetMessage(job.texts.writing);
        progress->Step();
    }
    transaction.Commit();
    progress->Close();
}

// ---- Direct imports ---------------------------------------------------------------------------

namespace {

TFailureBox DirectFailureBox(const TDirectImport& job) {
    if (job.plainFailure) return {"Tabwell", ui::Icon::None};
    return {kWarningCaption, ui::Icon::Warning};
}

void ShowDirectFailure(ui::Ui& ui, const TDirectImport& job, const std::string& text) {
    const TFailureBox box = DirectFailureBox(job);
    ui.Message(box.caption, text, box.icon, ui::Buttons::Ok);
}

// The workbook's form is one cause among others: a read-only database or a full disk is named
// after the documented text, and the technical text is noted.
void ShowDirectFailure(ui::Ui& ui, const TDirectImport& job, const std::exception& e) {
    Fail(ui, DirectFailureBox(job), kDirectFailed, e, CauseShown::Sentence);
}

} // namespace

int DirectRowsOf(const xls::TSheet& sheet, TDirectRows rows, int& first) {
    const xls::TUsedRange& used = sheet.UsedRange();
    // Rows below a used range that the file understates are read all the same: a row left out
    // would be lost without a word.
    int last = std::max<int>(used.LastRow, sheet.Cells().CalcUsedRange().LastRow);
    if (rows == TDirectRows::BelowHeading) {
        first = used.FirstRow + 1;
        return last;
    }
    first = 1;
    return std::max(last, static_cast<int>(sheet.RowEntries().size()) - 1);
}

void RunDirectImport(ui::Ui& ui, xls::TXlsWorkbook& book, const TDirectImport& job,
                     int& jobResult) {
    if (!job.keepFilter) {
        job.dialog->filter = kDirectFilter;
        job.dialog->defaultExt = "xls";
    }
    if (job.resultOnFailure) {
        if (!OpenImportWorkbook(ui, *job.dialog, job.filePrefix, book)) {
            jobResult = 1;
            return;
        }
    } else {
        if (!job.filePrefix.empty()) job.dialog->fileName = job.filePrefix;
        const std::optional<std::string> path = ui.OpenFile(*job.dialog);
        if (!path) return;
        book.Filename = *path;
    }

    // The sheet's layout first: nothing is deleted for a sheet of another form, nor for an
    // empty one unless the user says so.
    std::string wrongLayout;
    bool noRows = false;
    try {
        if (!job.resultOnFailure) book.Read();
        const xls::TSheet& sheet = book.Sheets[0];
        int first = 0;
        noRows = DirectRowsOf(sheet, job.rows, first) < first;
        if (!job.headers.empty()) wrongLayout = CheckHeaders(sheet, job.headers, first - 1);
    } catch (const std::exception& e) {
        ShowDirectFailure(ui, job, e);
        if (job.resultOnFailure) jobResult = 1;
        return;
    }
    if (!wrongLayout.empty()) {
        ui.Message(kReadFailedCaption, kReadFailed + wrongLayout, ui::Icon::Warning,
                   ui::Buttons::Ok);
        if (job.resultOnFailure) jobResult = 1;
        return;
    }
    if (noRows && !job.emptyQuestion.empty() &&
        ui.Message(kWarningCaption, job.emptyQuestion, ui::Icon::Question, ui::Buttons::YesNo) !=
            ui::Answer::Yes)
        return;

    std::unique_ptr<ui::ProgressWindow> progress;
    std::string refused;
    try {
        const xls::TSheet& sheet = book.Sheets[0];
        int first = 0;
        const int last = DirectRowsOf(sheet, job.rows, first);
        if (!job.progress.empty()) {
            progress = ui.OpenProgress();
            progress->SetCaption(job.progress);
            progress->Show();
            progress->SetMessage(job.progress);
            progress->SetMax(last + 1);
        }
        // Every guard rolls its transaction back when an exception leaves this block, before
        // the message is shown.
        std::vector<std::unique_ptr<db::TSqlTransaction>> transactions;
        for (const TDirectTarget& target : job.targets) {
            transactions.push_back(std::make_unique<db::TSqlTransaction>(*target.db));
            if (target.prepare) target.prepare(*target.db);
            for (int row = first; row <= last && refused.empty(); ++row) {
                refused = target.insertRow(*target.db, sheet, row);
                if (progress) progress->Step();
            }
            if (!refused.empty()) break;
        }
        for (const auto& transaction : transactions) {
            if (refused.empty())
                transaction->Commit();
            else
                transaction->Rollback();
        }
    } catch (const std::exception& e) {
        // Closed first, so that the always-on-top window does not cover the message.
        if (progress) progress->Close();
        ShowDirectFailure(ui, job, e);
        if (job.resultOnFailure) jobResult = 1;
        return;
    }
    if (progress) progress->Close();
    if (refused.empty()) return;
    ShowDirectFailure(ui, job, refused);
    if (job.resultOnFailure) jobResult = 1;
}

} // namespace tw::imports
