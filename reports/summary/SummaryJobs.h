// The summary report jobs: the general summary of the bid and the trade summary of one part (rows
// of the families' tables in SummarySql.h, named by the job rows' `def`), the workbooks some of
// them save beside the preview, and the workbook of the cost statement.
#pragma once

#include "job/JobContext.h"
#include "reports/summary/SummaryForms.h"

#include <string>
#include <vector>

namespace tw::reports::summary {

// The form a summary prints with.
TSummaryForm ChooseGeneralForm(int orgNo, int judgeWayType);
TSummaryForm ChooseTradeForm(int orgNo, int judgeWayType);

// The title of a trade summary for the code of its part's kind.
std::string TradeTitle(const std::string& partKindCode);

// The deepest level the parameter "level" asks for; all levels when it is empty. Throws
// EConvertError for a text that is no whole number.
int TradeLevel(const std::string& level);

// The handlers: the general summary, the trade summary (parameters "part" and "level").
void RunGeneralSummary(TJobContext& job, int code);
void RunTradeSummary(TJobContext& job, int code);

// One line of the cost statement as its workbook shows it.
struct TCostStatementLine {
    std::string pos;     // mj_Pos
    std::string cls;     // mj_Class
    std::string name;    // mj_Name
    std::string amount;  // mj_TCost, formatted
    std::string formula; // mj_TargetID2
    std::string oriForm; // SE_ORIFORM
    std::string stCost;  // SE_STCOST
};

// Saves the cost statement lines of the job's part as "원가계산서_" + bid name + "_" + part name
// + ".xls" through sdlg_Bid_Bu.
void ExportCostStatement(TJobContext& job, const std::vector<TCostStatementLine>& lines);

} // namespace tw::reports::summary
