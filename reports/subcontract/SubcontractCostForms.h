// The subcontract cost statements: the subcontract cost rows of one industry with the bid and
// the subcontract amount of each row, under the work name and the subcontract's name.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/engine/Form.h"
#include "reports/subcontract/TableForm.h"

#include <string>

namespace tw::reports::subcontract {

// Doc: the contract cost statement (job 129); DocPpsInv: the plan review trade's statement;
// Hipass: the contract cost statement of jobs 131 and 153.
enum class TCostForm { Doc, DocPpsInv, Hipass };

class TSubcontractCostReport {
public:
    // The rows stay the caller's; the report steps through them.
    TSubcontractCostReport(TCostForm form, db::TSqlTable& rows, const std::string& bidName,
                           const std::string& subcontractName);
    TSubcontractCostReport(const TSubcontractCostReport&) = delete;
    TSubcontractCostReport& operator=(const TSubcontractCostReport&) = delete;

    report::Report& Report() { return form_.report; }

private:
    void OnRow();

    TableRows rows_;
    report::DataForm form_;
    std::string lastSection_, lastItem_;
};

} // namespace tw::reports::subcontract
