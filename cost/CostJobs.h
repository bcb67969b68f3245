// The jobs that print cost statements: the cost statement of a part and the construction cost
// statement.
#pragma once

#include "job/JobContext.h"

namespace tw {

void Job19CostStatement(TJobContext& job, int code);
void Job76ConstructionCostStatement(TJobContext& job, int code);

} // namespace tw
