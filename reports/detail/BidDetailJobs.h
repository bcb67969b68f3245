// The report jobs that print the bid detail statement of one work part: each is a row of the
// family's table (`BidDetailDefs`), named by its job row's `def`, that says which judge ways
// print the current statement and with which forms, and which form and rows the change
// statement has otherwise.
#pragma once

#include "job/JobContext.h"
#include "reports/detail/BidDetailForms.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {
namespace reports::detail {

// A bid detail statement job.
struct TBidDetailDef {
    const char* name;
    // Judge ways that print the current statement; the others print the change statement.
    std::vector<int> current;
    // Further judge ways that print it when the ordering organisation is "101".
    std::vector<int> currentPps{};
    // Further judge ways that print it when the ordering organisation is "101" and the bid file
    // names no format version.
    std::vector<int> currentPpsUnversioned{};
    // The current form of bid kinds other than "0" and "A0" (those print General).
    TBidDetailForm currentForm = TBidDetailForm::A1or1;
    // Judge ways whose current statement prints ORIA1or1 when the ordering organisation is "101".
    std::vector<int> currentOriPps{};
    // Judge ways whose current statement prints the standard-work forms (A2orori2, or EWP where
    // the organisation prints labour apart).
    std::vector<int> currentStandardWork{};
    // The change form, and the one from judge way 5 on when the ordering organisation is "101".
    TBidDetailForm changeForm = TBidDetailForm::LME2;
    std::optional<TBidDetailForm> changeFormPps{};
    // The rows of the change statement.
    TChangeScope scope{};
    // The organisation's layouts apply: labour alone, labour apart, no review column.
    bool organisationLayouts = false;
};

// The family's table.
const std::vector<TBidDetailDef>& BidDetailDefs();
// The row named `def`; throws for a name that is no bid detail statement.
const TBidDetailDef& BidDetailDef(std::string_view def);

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

// The form the job `def` prints with; throws for a name that is no bid detail statement.
TBidDetailChoice ChooseBidDetail(std::string_view def, const TBidDetailSettings& settings);

// What the header and footer of the statements take from the bid (no title, no part name).
TBidDetailHeader BidHeader(const TGlobal& g);

// The handler of every bid detail statement job (parameter "part"): the form chosen for the
// job's row, "데이타가 없습니다." when the part has no rows, otherwise the preview.
void RunBidDetail(TJobContext& job, int code);

} // namespace reports::detail
} // namespace tw
