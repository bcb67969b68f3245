#include "cost/CostJobs.h"

#include "app/TabwellRun.h"
#include "cost/ConstructionCostReports.h"
#include "cost/CostAccountReports.h"
#include "cost/u_frm_CostAccount_Est_Ver6.h"
#include "db/u_dm_main.h"
#include "platform/ui.h"
#include "reports/Preview.h"

#include <stdexcept>

namespace tw {

namespace {

std::string NoDataText(const Tfrm_Excel& f) {
    return "해당데이타가 없습니다.(sParam1=" + f.sParam1 + ",sParam2=" + f.sParam2 + ")";
}

// Prints the construction cost rows of the part with the form of the organisation; false when
// there are none.
bool PrintConstructionCostRows(Tfrm_Excel& f, db::TCostRowsMember member, bool shp) {
    const auto rows = f.dm.QueryConstructionCostRows(f.sParam2, member);
    if (rows->RowTotal() == 0) return false;
    if (shp) {
        cost::Tqrep_WONGAPRINTshp report(*rows, f.global.sBidName);
        reports::Preview(report.QuickRep);
    } else {
        cost::Tqrep_WONGAPRINTkicox report(*rows, f.global.sBidName);
        reports::Preview(report.QuickRep);
    }
    return true;
}

} // namespace

void Job19CostStatement(Tfrm_Excel& f) {
    if (f.sParam2.empty()) {
        ui::ShowMessage("두번째 파라미터를 확인하세요!!!\rsParam2=" + f.sParam2);
        return;
    }
    const int org = f.global.iOrgNo;
    if (org == 3) {
        if (!PrintConstructionCostRows(f, db::TCostRowsMember::A, false))
            ui::ShowMessage(NoDataText(f));
        return;
    }
    cost::TCostStatementArgs args{f.sParam2, "", f.sParam4, f.sOrgCode};
    if (org == 13 || org == 14 || org == 16) args.sPartKind = f.sParam3;

    const auto info = f.dm.QueryBidInfo();
    if (info->RowTotal() == 0) {
        ui::ShowMessage(NoDataText(f));
        return;
    }
    // A period that is not a number stops the job before anything is built.
    cost::StrToFloat(info->TextByName("BI_CONDAY"));

    cost::Tfrm_CostAccount_Est_Ver6 form(f.dm, f.global, args);
    form.Show(ui::Current());
    if (org == 13 && f.sParam4 == "ExcelExport")
        throw std::runtime_error("원가계산서 내보내기는 이 빌드에서 사용할 수 없습니다. (the cost "
                                 "statement export is not available in this build)");
    cost::sbtn_PrintClick(form, f.global);
}

void Job76ConstructionCostStatement(Tfrm_Excel& f) {
    const int org = f.global.iOrgNo;
    const auto member = org == 4   ? db::TCostRowsMember::D
                        : org == 3 ? db::TCostRowsMember::B
                                   : db::TCostRowsMember::C;
    if (!PrintConstructionCostRows(f, member, org == 4)) ui::ShowMessage(NoDataText(f));
}

} // namespace tw
