// The direct imports: workbooks whose rows become database rows without a staging grid. The
// unit-price breakdown of a reason paper (into the bid and into a second database), the texts
// of the proof lists, the bidder's construction records, staff and sales for the performance
// evaluation and statement items added in the statement form. Each is a row of the table of
// direct imports, named by the `def` of its job's row.
#pragma once

#include "job/JobContext.h"

#include <string>
#include <string_view>

namespace tw::imports {

// The handler of the direct imports; the job's `def` picks its row.
void RunDirectImportJob(TJobContext& job, int code);
// Whether the direct imports' table has a row named `def`.
bool IsDirectImport(std::string_view def);

// The text cut as the breakdown lines are stored: at most 500 bytes, never inside a character.
std::string BreakdownText(const std::u16string& cell);

} // namespace tw::imports
