// The jobs that print cost statements: job 19 (the cost statement of a part) and job 76 (the
// construction cost statement).
#pragma once

namespace tw {

class Tfrm_Excel;

void Job19CostStatement(Tfrm_Excel& form);
void Job76ConstructionCostStatement(Tfrm_Excel& form);

} // namespace tw
