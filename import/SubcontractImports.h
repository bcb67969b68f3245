// The subcontract imports: subcontract unit prices and quantities of a part's items, the split
// of items among subcontracted industries, and the amounts of an industry's subcontract cost
// sheet, read back from the sheets the subcontract exports write.
#pragma once

#include "job/JobContext.h"

namespace tw::imports {

// The handler of every subcontract import; the code (and for some codes the organisation) picks
// the dialog, the rows, the rules and the writers.
void RunSubcontractImportJob(TJobContext& job, int code);

} // namespace tw::imports
