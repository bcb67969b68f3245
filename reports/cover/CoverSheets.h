// The cover sheets of a bid statement: the total in figures and in words over the management
// number, the work name, the company and its chief. Job 7 prints the bid's grand total, job 157
// the total with the newly registered items, job 92 one landscape cover per work part.
#pragma once

#include "job/JobContext.h"

#include <string>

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

// The query that gives the cover total(s): one row with TOTALCOST (jobs 7 and 157), or one row
// per named work part with BP_NAME and TOTALCOST (job 92).
std::string CoverTotalSql(int job, int orgNo, const std::string& costAccountType);

// The handler of jobs 7, 157 and 92.
void RunCoverSheet(TJobContext& job, int code);

} // namespace tw::reports::cover
