// The cover sheets of a bid statement: the total in figures and in words over the management
// number, the work name, the company and its chief. Each job is a row of the family's table
// (`CoverDefs`), named by its job row's `def`: the bid's grand total, the total with the newly
// registered items, one landscape cover per work part.
#pragma once

#include "job/JobContext.h"
#include "job/OrgProfile.h"
#include "reports/engine/Form.h"

#include <string>
#include <string_view>
#include <vector>

namespace tw::reports::cover {

// The total as a signed whole number of won ("-5000"): rounded half away from zero; "0" for an
// empty text or one that is no number.
std::string WholeWon(const std::string& total);
// "(￦ 1,234)": the whole total grouped by thousands.
std::string AmountFigures(const std::string& total);
// The whole total in words + "원정", "마이너스 " in front of a negative one.
std::string AmountWords(const std::string& total);
// The work name as the cover prints it: one line up to 49 bytes, otherwise the first 51 bytes
// (50 when a double-byte character would be cut) and the rest on a second line. Bytes are those
// of the name in code page 949, where a Korean character takes two.
std::string WorkNameLines(const std::string& name);

// What a cover's total sums.
enum class TCoverTotal {
    Bid,             // the items, the added items and the added quantities of the bid
    BidWithNewItems, // the items and the newly registered items of the bid
    PerPart          // as Bid, per named work part: one cover each
};

// A cover sheet job.
struct TCoverDef {
    const char* name;
    const report::FormDef& (*form)();
    TCoverTotal total;
    // The organisation may leave further kinds out of the total.
    bool organisationKinds = false;
    // The overhead lines (kind 6) stay out unless the cost account type is "1".
    bool overheadUnlessCostAccountType1 = false;
};

// The family's table.
const std::vector<TCoverDef>& CoverDefs();
// The row named `def`; throws for a name that is no cover sheet.
const TCoverDef& CoverDef(std::string_view def);

// The query that gives the cover total(s): one row with TOTALCOST, or one row per named work
// part with BP_NAME and TOTALCOST.
std::string CoverTotalSql(const TCoverDef& def, const TOrgProfile& org,
                          const std::string& costAccountType);

// The handler of the cover sheet jobs.
void RunCoverSheet(TJobContext& job, int code);

} // namespace tw::reports::cover
