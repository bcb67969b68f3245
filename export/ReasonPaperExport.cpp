/*
 * Writes every reason paper of the bid database into one workbook of two sheets.
 * RunReasonPaperExportJob asks for a file and reads the papers joined to their items. It fills
 * "Reason" with one row per paper and "Danga" with one row per line of that paper's unit-price
 * breakdown. AddFormats must run before any cell is written, because the writers name formats 1 to
 * 3. WriteHeaders puts the headers in row 1 and sets the column widths, and WriteItem fills the
 * fourteen item columns that both sheets share.
 */
#include "export/ReasonPaperExport.h"

#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/ExportPipeline.h"

#include <array>

namespace tw::exports {
namespace {

using namespace tw::xls;

constexpr const char* kWord = "사유서";
// An Excel number format with thousands separators, given to the text and amount formats but not
// to the header format.
constexpr const char* kAmountFormat = "_-* #,###_-;\\-* #,###_-;_-* \"-\"??_-;_-@_-";

// The item columns both sheets begin with.
constexpr std::array<const char*, 14> kItemHeaders = {
    "공  종", "절감사유",   "세부 공종명", "규 격",    "단 위", "수 량",    "재료비단가",
    "재료비", "노무비단가", "노무비",      "경비단가", "경비",  "합계단가", "합계"};
// The Reason sheet continues with these after the item columns, at columns 14 to 16, each 10240
// wide.
constexpr std::array<const char*, 3> kReasonHeaders = {"절감(초과)사유", "설계내용", "변경내용"};
// The Danga sheet continues at columns 14 to 18: the breakdown text 10240 wide and the four
// amounts 3584 each.
constexpr std::array<const char*, 5> kBreakdownHeaders = {"산  출  내  용", "재료비", "노무비",
                                                          "경비", "합계"};
// Widths of the fourteen item columns, index for index with kItemHeaders.
constexpr std::array<int, 14> kItemWidths = {3072, 5120, 6656, 5120, 2048, 3072, 3072,
                                             3584, 3072, 3584, 3072, 3584, 3072, 3584};

// Formats 1 header, 2 text, 3 amount text (right-aligned); 10-point fonts.
enum { fHeader = 1, fText = 2, fAmount = 3 };

// The papers in number order with their items; a paper whose item is gone keeps its row.
constexpr const char* kPapersSql = R"(
    SELECT R.BR_No, R.BR_EstimateGJ, R.BR_Title, D.BD_Name, D.BD_Size, D.BD_Unit, D.BD_Qty,
           D.BD_MPrice, D.BD_MCost, D.BD_LPrice, D.BD_LCost, D.BD_EPrice, D.BD_ECost,
           D.BD_TPrice, D.BD_TCost, R.BR_Reason1, R.BR_Reason2, R.BR_Reason3
    FROM Bid_ReasonPaper R
    LEFT JOIN Bid_Detail D ON D.BP_Cd = R.BP_Cd AND D.BD_DetailCd = R.BD_DetailCd
    ORDER BY R.BR_No)";

// Rebuilds the format list, adding the three formats in the order fHeader, fText, fAmount. Each
// format gets its own 10-point font, thin borders on every side and vertical centring. The header
// format is bold and centred, and the amount format is right-aligned.
void AddFormats(TXlsWorkbook& book) {
    book.Formats.Clear();
    for (int k = fHeader; k <= fAmount; ++k) {
        TCellFormat& f = book.Formats.Add();
        const int font = book.Fonts.AddFont();
        book.Fonts[font].Size = 10;
        if (k == fHeader) book.Fonts[font].Style.Include(xfsBold);
        f.SetFontIndex(font);
        f.SetHorizAlignment(k == fHeader ? chaCenter : k == fAmount ? chaRight : chaGeneral);
        f.SetVertAlignment(cvaCenter);
        f.SetBorderTopStyle(cbsThin);
        f.SetBorderLeftStyle(cbsThin);
        f.SetBorderRightStyle(cbsThin);
        f.SetBorderBottomStyle(cbsThin);
        if (k != fHeader) f.SetNumberFormat(kAmountFormat);
    }
}

// Writes the header texts into row 1, left to right from column 0, and adds a width entry for each
// single column. Row 0 stays empty, so data starts at row 2.
void WriteHeaders(TSheet& sheet, bool breakdown) {
    int col = 0;
    auto header = [&](const char* text, int width) {
        TColumnFormat& cf = sheet.ColumnFormats.Add();
        cf.SetCol1(col);
        cf.SetCol2(col);
        cf.SetWidth(width);
        sheet.SetCellText(col++, 1, text, fHeader);
    };
    for (std::size_t i = 0; i < kItemHeaders.size(); ++i) header(kItemHeaders[i], kItemWidths[i]);
    if (breakdown)
        for (std::size_t i = 0; i < kBreakdownHeaders.size(); ++i)
            header(kBreakdownHeaders[i], i == 0 ? 10240 : 3584);
    else
        for (const char* text : kReasonHeaders) header(text, 10240);
}

// The fourteen item columns of the current paper into a row of a sheet.
void WriteItem(TSheet& sheet, int row, const db::TSqlTable& papers) {
    // Column 0 wraps the paper's estimate trade number, so "5" becomes "제 5 공종".
    sheet.SetCellText(0, row, "제 " + papers.TextByName("BR_EstimateGJ") + " 공종", fText);
    sheet.SetCellText(1, row, papers.TextByName("BR_Title"), fText);
    sheet.SetCellText(2, row, papers.TextByName("BD_Name"), fText);
    sheet.SetCellText(3, row, papers.TextByName("BD_Size"), fText);
    sheet.SetCellText(4, row, papers.TextByName("BD_Unit"), fText);
    static constexpr std::array<const char*, 9> kAmounts = {"BD_Qty",    "BD_MPrice", "BD_MCost",
                                                            "BD_LPrice", "BD_LCost",  "BD_EPrice",
                                                            "BD_ECost",  "BD_TPrice", "BD_TCost"};
    // The quantity and the eight unit prices and amounts go to columns 5 to 13 in the order of
    // kAmounts, each passed through FormatAmountText.
    for (std::size_t i = 0; i < kAmounts.size(); ++i)
        sheet.SetCellText(5 + static_cast<int>(i), row,
                          FormatAmountText(papers.TextByName(kAmounts[i])), fAmount);
}

} // namespace

void RunReasonPaperExportJob(TJobContext& job, int) {
    // Empties every field the shared dialog may still hold, so that only the proposed name set
    // below applies.
    ui::FileDialog& dialog = job.sdlg_Bid;
    dialog.fileName.clear();
    dialog.filter.clear();
    dialog.defaultExt.clear();
    dialog.initialDir.clear();
    dialog.title.clear();
    TFileChoice choice;
    choice.defaultName = "사유서.xls";
    const std::optional<std::string> fileName = ChooseExportFile(job.ui, dialog, choice);
    // When no file is chosen, the job ends before any progress window or query.
    if (!fileName) return;

    TXlsWorkbook& book = job.xls_InciBid;
    std::unique_ptr<ui::ProgressWindow> progress = job.ui.OpenProgress();
    progress->SetCaption(std::string(kWord) + " 데이타 -> Excel 파일");
    progress->Show();
    const std::unique_ptr<db::TSqlTable> papers = job.Db().OpenResult(kPapersSql);
    // An empty result closes the progress window, shows the no-data message and writes no file.
    if (papers->RowTotal() == 0) {
        progress->Close();
        job.ui.Message(kAppTitle, kNoDataToExport, ui::Icon::None, ui::Buttons::Ok);
        return;
    }
    progress->SetMax(papers->RowTotal());
    progress->SetMessage(std::string(kWord) +
                         " 데이타를 엑셀파일(Excel file)로 내보내고 있습니다.");

    // The formats come first because every cell written below names format 1, 2 or 3.
    AddFormats(book);
    // The workbook's first sheet is renamed Reason, and Danga is added after it.
    TSheet& reason = book.Sheets[0];
    reason.SetName("Reason");
    TSheet& danga = book.Sheets.Add();
    danga.SetName("Danga");
    WriteHeaders(reason, false);
    WriteHeaders(danga, true);

    // Each sheet keeps its own row counter. Reason advances once per paper and Danga once per
    // breakdown line, so Danga can run ahead of Reason.
    int dangaRow = 2;
    int row = 2;
    for (papers->Rewind(); !papers->AtEnd(); papers->StepForward(), ++row) {
        WriteItem(reason, row, *papers);
        // BR_Reason1 to BR_Reason3 go to columns 14 to 16, after the item columns.
        for (int i = 0; i < 3; ++i)
            reason.SetCellText(14 + i, row, papers->TextByName("BR_Reason" + std::to_string(i + 1)),
                               fText);

        // One row per breakdown line, each repeating the paper's item so that a row read on
        // its own (sorted or filtered) still names its paper; a paper without lines keeps one
        // row with empty breakdown columns.
        const auto lines = job.dm.QueryUnitPriceBreakdown(papers->TextByName("BR_No"));
        // The do-while writes at least one row per paper. With no lines, `line` is false and the
        // breakdown cells stay blank. With three lines, it writes three rows and stops once the
        // third StepForward reaches the end.
        do {
            WriteItem(danga, dangaRow, *papers);
            const bool line = !lines->AtEnd();
            danga.SetCellText(14, dangaRow, line ? lines->TextByName("BDG_Detail") : "", fText);
            static constexpr std::array<const char*, 4> kCosts = {"BDG_MCost", "BDG_LCost",
                                                                  "BDG_ECost", "BDG_TCost"};
            for (std::size_t i = 0; i < kCosts.size(); ++i)
                danga.SetCellText(15 + static_cast<int>(i), dangaRow,
                                  line ? FormatAmountText(lines->TextByName(kCosts[i])) : "",
                                  fAmount);
            ++dangaRow;
            // Steps only after the row is written, and only when a line was used, so an empty
            // breakdown is never stepped past its end.
            if (line) lines->StepForward();
        } while (!lines->AtEnd());
        progress->Step();
    }

    // Filename is set only here, so a failed query or an empty result leaves the workbook's name
    // unchanged.
    book.Filename = *fileName;
    // A write failure closes the progress window and reports the error with its detail instead of
    // the success message.
    try {
        book.Write();
    } catch (const std::exception& e) {
        progress->Close();
        job.ui.Message(kAppTitle, std::string(kDirectSaveFailed) + "\r" + FailureDetail(e),
                       ui::Icon::Error, ui::Buttons::Ok);
        return;
    }
    progress->Close();
    job.ui.Message("알림", *fileName + " 파일을 생성하였습니다.", ui::Icon::Warning,
                   ui::Buttons::Ok);
}

} // namespace tw::exports
