// The report jobs that print the bid detail statement of one work part (sParam2): each picks
// the current or the change statement and one of the forms from the bid's settings.
#pragma once

#include "reports/detail/BidDetailForms.h"

#include <string>

namespace tw {

class Tfrm_Excel;

void Job6BidDetail(Tfrm_Excel& form);
void Job44BidDetail(Tfrm_Excel& form);
void Job75BidDetail(Tfrm_Excel& form);
void Job87BidDetail(Tfrm_Excel& form);
void Job123BidDetail(Tfrm_Excel& form);
void Job141BidDetail(Tfrm_Excel& form);
void Job146BidDetail(Tfrm_Excel& form);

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

// Runs the report of a job on the main form's data: "데이타가 없습니다." when the part has no
// rows, otherwise the preview.
void RunBidDetail(Tfrm_Excel& form, int job);

} // namespace reports::detail
} // namespace tw
