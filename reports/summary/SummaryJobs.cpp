/*
 * Runs the summary report jobs and their workbook exports. A general or trade job looks up its
 * query variant by the job's `def` name, queries the rows and picks the print form from the
 * organisation profile and judge-way type. It then previews the report and, for variants marked
 * exported, offers the same rows as a workbook, rewinding them first because the preview has
 * already walked them. The cost statement export instead writes a list of lines its caller
 * supplies, one sheet row per line.
 */
#include "reports/summary/SummaryJobs.h"

#include "base/IntegerText.h"
#include "base/Text.h"
#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/ExportPipeline.h"
#include "job/FailureCause.h"
#include "job/OrgProfile.h"
#include "reports/Preview.h"
#include "reports/SqlRows.h"
#include "reports/summary/SummarySql.h"

#include <stdexcept>

namespace tw::reports::summary {
namespace {

using exports::TCellKind;
using exports::TSheetLayout;
using K = TCellKind;

// Formats of the statement format set: 1 header, 2 centred, 3 text, 4 quantity, 6 amount.
const TSheetLayout kGeneralSheet = {
    {0, "공종명", 9216, K::Text, 3},   {1, "규격", 6144, K::Text, 3},
    {2, "단위", 1792, K::Text, 2},     {3, "수량", 3072, K::Number, 4},
    {4, "노무비", 4608, K::Number, 6}, {5, "합계", 4608, K::Number, 6},
};
// Parallel to kGeneralSheet: entry c fills sheet column c. Only labour and total are exported,
// whichever print form was chosen.
const char* const kGeneralFields[] = {"MJ_NAME", "MJ_SIZE",  "MJ_UNIT",
                                      "MJ_QTY",  "MJ_LCOST", "MJ_TCOST"};

const TSheetLayout kTradeSheet = {
    {0, "번호", 1792, K::Text, 2},   {1, "공종명", 9216, K::Text, 3},
    {2, "규격", 6144, K::Text, 3},   {3, "단위", 1792, K::Text, 2},
    {4, "수량", 3072, K::Number, 4}, {5, "노무비", 4608, K::Number, 6},
    {6, "합계", 4608, K::Number, 6}, {7, "비고", 6144, K::Text, 3},
};
// Parallel to kTradeSheet, column for column.
const char* const kTradeFields[] = {"ED_NUM", "MJ_NAME",  "MJ_SIZE",  "MJ_UNIT",
                                    "MJ_QTY", "MJ_LCOST", "MJ_TCOST", "MJ_MEMO"};

// `fields` must have at least as many entries as `layout` has columns, because fillRow reads one
// field per cell.
struct TSummaryExport {
    const char* title; // the file-name prefix without "_" and the start of the failure text
    const char* message;
    const TSheetLayout* layout;
    const char* const* fields;
};

const TSummaryExport kGeneralExport{"총괄집계표", "Excel포맷으로 변환하는 중.", &kGeneralSheet,
                                    kGeneralFields};
const TSummaryExport kTradeExport{"공종별집계표", "Excel포맷으로 변환하는 중...", &kTradeSheet,
                                  kTradeFields};

// Offers the shown summary as a workbook; a cancelled dialog ends the job quietly.
void ExportSummary(TJobContext& f, db::TSqlTable& rows, const TSummaryExport& e) {
    const std::string title = e.title;
    // The proposed name is title + "_" + bid name + ".xls". A cancelled dialog gives nullopt.
    const std::optional<std::string> file = exports::ChooseExportFile(
        f.ui, f.sdlg_Bid_Bu,
        {.defaultName = exports::ProposedFileName(title + "_", f.global.sBidName, ".xls"),
         .prefix = "",
         .failureText = exports::StatementFailureText(title, exports::kSaveFailed)});
    if (!file) return;
    // The preview has already moved through the rows, so they are rewound before the workbook
    // reads them from the first row.
    rows.Rewind();
    exports::TStatementExport job{
        .failureTitle = title,
        .caption = title + " 데이터 엑셀 내보내기",
        .message = e.message,
        .gridMessage = bid::kNoDataToExport,
        .layout = e.layout,
        .rowCount = rows.RowTotal(),
        .fillRow =
            [&](int, std::vector<std::string>& cells) {
                // fillRow ignores its row index. It reads the current row and steps forward, so it
                // relies on being called once per row, in order.
                for (std::size_t c = 0; c < cells.size(); ++c)
                    cells[c] = rows.TextByName(e.fields[c]);
                rows.StepForward();
            },
        .staged = nullptr,
    };
    exports::RunStatementExport(f.ui, f.xls_InciBid, *file, job);
}

// The report and its row adapter exist only while Preview runs.
void Show(TSummaryForm form, db::TSqlTable& rows, const std::string& title, const TGlobal& g) {
    SqlRows source(rows);
    TSummaryReport report(form, source, title, g.sBidName, g.sCoName);
    Preview(report.Report());
}

} // namespace

// Labour-only layouts take precedence. The labour-apart layout applies only when judgeWayType is
// 1; otherwise the full four-cost form is used.
TSummaryForm ChooseGeneralForm(int orgNo, int judgeWayType) {
    const TOrgProfile org(orgNo);
    if (org.LabourOnlyLayouts()) return TSummaryForm::BidTotalLT2;
    if (org.LabourApartLayouts() && judgeWayType == 1) return TSummaryForm::BidTotalEWP2;
    return TSummaryForm::BidTotal2;
}

// Same choice as ChooseGeneralForm, mapped to the trade forms.
TSummaryForm ChooseTradeForm(int orgNo, int judgeWayType) {
    const TOrgProfile org(orgNo);
    if (org.LabourOnlyLayouts()) return TSummaryForm::BidTotalLT1;
    if (org.LabourApartLayouts() && judgeWayType == 1) return TSummaryForm::BidTotalEWP;
    return TSummaryForm::BidTotal1;
}

std::string TradeTitle(const std::string& partKindCode) {
    return "공 종 별 집 계 표(" + bid::PartKindName(partKindCode) + ")";
}

// Surrounding blanks are trimmed, so " 3 " gives 3. An empty text gives 99, a depth deep enough to
// take every level.
int TradeLevel(const std::string& level) {
    const std::string text = Trimmed(level);
    return text.empty() ? 99 : StrToInt(text);
}

void RunGeneralSummary(TJobContext& f, int) {
    const TGlobal& g = f.global;
    // A missing `def` becomes "", which names no variant, so GeneralSummaryDef throws logic_error.
    const TGeneralVariant& v = GeneralSummaryDef(f.def ? f.def : "");
    // iJudgeWay picks the label of the separate-work row (SeparateWorkName).
    const auto rows = QueryGeneralSummary(*f.dm.dbMain, v, g.iJudgeWay);
    Show(ChooseGeneralForm(g.iOrgNo, g.iJudgeWayType), *rows, "총 괄 집 계 표", g);
    if (v.exported) ExportSummary(f, *rows, kGeneralExport);
}

void RunTradeSummary(TJobContext& f, int) {
    const TGlobal& g = f.global;
    const TTradeVariant& v = TradeSummaryDef(f.def ? f.def : "");
    // A bad level is reported with the job's own "badLevel" text, wrapping the conversion error's
    // cause.
    int level = 0;
    try {
        level = TradeLevel(f.params.Text("level"));
    } catch (const EConvertError& e) {
        throw std::runtime_error(WithCause(f.params.Said("badLevel"), e));
    }
    db::TSqlDatabase& db = *f.dm.dbMain;
    const std::string& part = f.params.Part();
    // The title is built from the part's kind before the summary query opens, since both queries
    // use the same database.
    const std::string title = TradeTitle(QueryPartKindCode(db, part));
    const auto rows = QueryTradeSummary(db, v, part, level);
    Show(ChooseTradeForm(g.iOrgNo, g.iJudgeWayType), *rows, title, g);
    if (v.exported) ExportSummary(f, *rows, kTradeExport);
}

// ---- The cost statement workbook ----------------------------------------------------------------

namespace {

const TSheetLayout kCostSheet = {
    {0, "구분", 3072, K::Text, 2},         {1, "비목", 10240, K::Text, 3},
    {2, "산출식(설계)", 9216, K::Text, 3}, {3, "입찰금액 심사기준 적용산식", 9216, K::Text, 3},
    {4, "금액", 4608, K::Number, 6},       {5, "한전 설계금액", 4608, K::Number, 6},
};

// The group of a line, as the cost statement report labels positions 1 to 3: its lines and
// their subtotal; none for the totals (class 4 and above) and the lines after them.
std::string CostGroup(const TCostStatementLine& l) {
    // Class 4 is tested first, so a total line gets no group even at positions 1 to 3. For
    // example, pos "2" with cls "4" gives an empty group.
    if (l.cls == "4") return {};
    if (l.pos == "1") return "직접재료비";
    if (l.pos == "2") return "직접공사비";
    if (l.pos == "3") return "간접공사비";
    return {};
}

// An unknown part gives an empty name.
std::string PartName(db::TSqlDatabase& db, const std::string& partCd) {
    db.AddTextParam(":BP_Cd", partCd);
    const auto rows = db.OpenResult("SELECT BP_Name FROM Bid_Part WHERE BP_Cd = :BP_Cd");
    return rows->RowTotal() > 0 ? rows->TextByName("BP_Name") : std::string();
}

} // namespace

void ExportCostStatement(TJobContext& f, const std::vector<TCostStatementLine>& lines) {
    // With no lines, the user is told so and no file dialog appears.
    if (lines.empty()) {
        f.ui.Message(exports::kAppTitle, "엑셀 내보내기 할 데이터가 없습니다.", ui::Icon::None,
                     ui::Buttons::Ok);
        return;
    }
    // The default file name joins the bid and part names. With an unknown part it ends in "_".
    const std::string name = f.global.sBidName + "_" + PartName(*f.dm.dbMain, f.params.Part());
    const std::optional<std::string> file = exports::ChooseExportFile(
        f.ui, f.sdlg_Bid_Bu,
        {.defaultName = exports::ProposedFileName("원가계산서_", name, ".xls"),
         .prefix = "",
         .failureText = exports::StatementFailureText("원가계산서", exports::kSaveFailed)});
    if (!file) return;
    exports::TStatementExport job{
        .failureTitle = "원가계산서",
        .caption = "원가계산서 데이터 엑셀 내보내기",
        .message = exports::kConverting,
        .gridMessage = "엑셀 내보내기 할 데이터가 없습니다.",
        .layout = &kCostSheet,
        .rowCount = static_cast<int>(lines.size()),
        .fillRow =
            [&](int row, std::vector<std::string>& cells) {
                // Unlike the summary export, this fillRow uses the row index. It replaces all six
                // cells in kCostSheet's column order.
                const TCostStatementLine& l = lines[static_cast<std::size_t>(row)];
                cells = {CostGroup(l), l.name, l.oriForm, l.formula, l.amount, l.stCost};
            },
        .staged = nullptr,
    };
    exports::RunStatementExport(f.ui, f.xls_InciBid, *file, job);
}

} // namespace tw::reports::summary
