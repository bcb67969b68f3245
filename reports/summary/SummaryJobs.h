// The summary report jobs: the general summary of the bid (jobs 8 and 156) and the trade summary
// of one part (jobs 9 and 155), and the workbooks organisation 13 saves beside them and beside
// the cost statement.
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

// The deepest level sParam3 asks for; all levels when it is empty. Throws for a text that is no
// whole number.
int TradeLevel(const std::string& sParam3);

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

// Saves the cost statement lines of the part sParam2 as "원가계산서_" + bid name + "_" + part name
// + ".xls" through sdlg_Bid_Bu.
void ExportCostStatement(TJobContext& job, const std::vector<TCostStatementLine>& lines);

} // namespace tw::reports::summary
