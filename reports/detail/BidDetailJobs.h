// The report jobs that print the bid detail statement of one work part (sParam2): each picks
// the current or the change statement and one of the forms from the bid's settings.
#pragma once

#include "job/JobContext.h"
#include "reports/detail/BidDetailForms.h"

#include <string>

namespace tw {
namespace reports::detail {

// The settings the choice depends on.
struct TBidDetailSettings {
    int judgeWay = 0;
    int judgeWayType = 0;
    int orgNo = 0;
    std::string bidKind;
    std::string orderOrgId;   // compared as text with "101"
    bool fileSpecVer = false; // the bid file names its format version
};

struct TBidDetailChoice {
    TBidDetailForm form;
    TChangeScope scope; // of the change statement
};

// The form a job prints with; throws for a job that is not one of these reports.
TBidDetailChoice ChooseBidDetail(int job, const TBidDetailSettings& settings);

// What the header and footer of the statements take from the bid (no title, no part name).
TBidDetailHeader BidHeader(const TGlobal& g);

// The handler of every bid detail statement job: the form chosen for the job code,
// "데이타가 없습니다." when the part has no rows, otherwise the preview.
void RunBidDetail(TJobContext& job, int code);

} // namespace reports::detail
} // namespace tw
