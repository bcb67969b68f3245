// The report jobs of the subcontract documents: the subcontract cost statements (129, 131, 153)
// and the subcontract plans (99, 116, 127, 128, 152, 154).
#pragma once

#include "job/JobContext.h"
#include "reports/subcontract/SubcontractCostForms.h"
#include "reports/subcontract/SubcontractPlanForms.h"

#include <optional>

namespace tw::reports::subcontract {

// The cost statement form of a job and organisation.
TCostForm ChooseCostForm(int job, int orgNo);
// The plan form of job 99 for an organisation; none for those without a layout.
std::optional<TPartPlanForm> ChoosePartPlanForm(int orgNo);

void RunSubcontractCost(TJobContext& job, int code);
void RunSubcontractPlan(TJobContext& job, int code);

} // namespace tw::reports::subcontract
