#include "cost/CostJobs.h"

#include "bid/u_dm_main.h"
#include "cost/ConstructionCostReports.h"
#include "cost/CostAccountReports.h"
#include "cost/u_frm_CostAccount_Est_Ver6.h"
#include "platform/ui.h"
#include "reports/Preview.h"
#include "reports/summary/SummaryJobs.h"

#include <vector>

namespace tw {

namespace {

std::string NoDataText(const TJobContext& f) {
    return f.params.Said("noData");
}

// The stored code of the part the job names, empty when it names none.
std::string FoundPart(const TJobContext& f) {
    const std::string& code = f.params.Part(); // raises when the row declares no part
    return f.params.PartFound() ? code : std::string();
}

// Prints the construction cost rows of the part with the form of the organisation; false when
// there are none.
bool PrintConstructionCostRows(TJobContext& f, bid::TCostRowsMember member, bool shp) {
    const std::string part = FoundPart(f);
    if (part.empty()) return false;
    const auto rows = f.dm.QueryConstructionCostRows(part, member);
    if (rows->RowTotal() == 0) return false;
    if (shp) {
        cost::Tqrep_WONGAPRINTshp form(*rows, f.global.sBidName);
        reports::Preview(form.report);
    } else {
        cost::Tqrep_WONGAPRINTkicox form(*rows, f.global.sBidName);
        reports::Preview(form.report);
    }
    return true;
}

// The statement lines as the workbook of organisation 13 reads them.
std::vector<reports::summary::TCostStatementLine>
StatementLines(const cost::TCostStatementGrid& grid) {
    std::vector<reports::summary::TCostStatementLine> lines;
    for (int r = 1; r <= grid.DataRowCount(); ++r)
        lines.push_back({grid.Cell("mj_Pos", r), grid.Cell("mj_Class", r), grid.Cell("mj_Name", r),
                         grid.Cell("mj_TCost", r), grid.Cell("mj_TargetID2", r),
                         grid.Cell("SE_ORIFORM", r), grid.Cell("SE_STCOST", r)});
    return lines;
}

} // namespace

void RunCostStatement(TJobContext& f, int) {
    const TOrgProfile org = f.global.Profile();
    if (org.CostStatementFromConstructionCostRows()) {
        if (!PrintConstructionCostRows(f, bid::TCostRowsMember::A, false))
            f.ShowMessage(NoDataText(f));
        return;
    }
    // The statement of a part that does not exist would look normal without its overhead lines.
    const std::string part = FoundPart(f);
    if (part.empty()) {
        f.ShowMessage(NoDataText(f));
        return;
    }
    const std::string& output = f.params.Text("output");
    cost::TCostStatementArgs args{part, "", output, f.sOrgCode};
    if (org.CostStatementByPartKind()) args.sPartKind = f.params.Text("partKind");

    const auto info = f.dm.QueryBidInfo();
    if (info->RowTotal() == 0) {
        f.ShowMessage(NoDataText(f));
        return;
    }
    // A period that is not a number stops the job before anything is built.
    cost::StrToFloat(info->TextByName("BI_CONDAY"));

    cost::Tfrm_CostAccount_Est_Ver6 form(f.dm, f.global, args);
    form.Show(f.ui);
    if (org.CostStatementExported() && output == "ExcelExport") {
        reports::summary::ExportCostStatement(f, StatementLines(form.advcg_CostAccount_Tot));
        return;
    }
    cost::sbtn_PrintClick(form, f.global);
}

void RunConstructionCostStatement(TJobContext& f, int) {
    const TOrgProfile org = f.global.Profile();
    if (!PrintConstructionCostRows(f, org.ConstructionCostRows(),
                                   org.ConstructionCostWithTotalCost()))
        f.ShowMessage(NoDataText(f));
}

} // namespace tw
