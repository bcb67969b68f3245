// The report jobs of the subcontract documents: the subcontract cost statements and the
// subcontract plans. Each job is a row of its family's table below, named by the `def` of the
// job's row; the parameters come from the row's schema.
#pragma once

#include "job/JobContext.h"
#include "job/OrgProfile.h"
#include "reports/subcontract/SubcontractCostForms.h"
#include "reports/subcontract/SubcontractPlanForms.h"

#include <memory>
#include <string>
#include <string_view>

namespace tw::reports::subcontract {

// A subcontract cost statement of a part and an industry (parameters "part", "industry" and the
// subcontract's name "title").
struct TCostStatementDef {
    const char* name;
    // The form it prints on, which may depend on the organisation.
    TCostForm (*form)(const TOrgProfile& profile);
    // Its rows: the subcontract cost rows of the stored part and the industry.
    std::unique_ptr<db::TSqlTable> (*rows)(TJobContext& job, const std::string& part,
                                           const std::string& industry);
};

// A subcontract plan: the function that prints it and what varies between the jobs that share
// that function.
struct TPlanDef {
    const char* name;
    void (*print)(TJobContext& job, const TPlanDef& def);
    bool withRatio = false;    // the plan by industry with the ratio column
    bool withNewItems = false; // bid amounts of the plan by industry count the new items too
};

// The definitions by name; a name no row has is a programming error (std::logic_error).
const TCostStatementDef& CostStatementDef(std::string_view name);
const TPlanDef& PlanDef(std::string_view name);

void RunSubcontractCost(TJobContext& job, int code);
void RunSubcontractPlan(TJobContext& job, int code);

} // namespace tw::reports::subcontract
