// The jobs that print cost statements: the cost statement of a part and the construction cost
// statement. Both read the parameter "part"; the cost statement also "partKind" and "output".
#pragma once

#include "job/JobContext.h"

namespace tw {

void RunCostStatement(TJobContext& job, int code);
void RunConstructionCostStatement(TJobContext& job, int code);

} // namespace tw
