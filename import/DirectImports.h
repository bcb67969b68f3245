// The direct imports: workbooks whose rows become database rows without a staging grid. The
// unit-price breakdown of a reason paper (into the bid and into a second database, job 4), the
// texts of the proof lists (job 85), the bidder's construction records, staff and sales for the
// performance evaluation (jobs 101, 103, 105, 107) and statement items added in the statement
// form (job 163).
#pragma once

#include "job/JobContext.h"

#include <string>

namespace tw::imports {

// The handler of the direct imports; the code picks the job's row.
void RunDirectImportJob(TJobContext& job, int code);

// The text cut as the breakdown lines are stored: at most 500 bytes, never inside a character.
std::string BreakdownText(const std::u16string& cell);

} // namespace tw::imports
