// The subcontract plans: the plan of a part by organisation (job 99), organisation 1's
// management plan (job 116), the statement of a plan review trade (jobs 127, 152) and the plan
// by industry (jobs 128, 154). Each form is one table definition over its item rows; the values
// it shows once (names, sums, overview) are set on named labels.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/engine/Form.h"
#include "reports/subcontract/TableForm.h"

#include <string>

namespace tw::reports::subcontract {

// What the header and footer of a plan show.
struct TPlanHeader {
    std::string bidName = {};
    std::string constCd = {};
    std::string coName = {};
    std::string partName = {};
    std::string dateLine = {};
};

enum class TPartPlanForm { BidSubCont, BidSubH, BidSubKR };

// Job 99: the items of the part, the sums of the "계" row (columns named as the items' columns).
class TPartPlanReport {
public:
    TPartPlanReport(TPartPlanForm form, db::TSqlTable& items, db::TSqlTable& sums,
                    const TPlanHeader& header);
    TPartPlanReport(const TPartPlanReport&) = delete;
    TPartPlanReport& operator=(const TPartPlanReport&) = delete;
    report::Report& Report() { return form_.report; }

private:
    TableRows rows_;
    report::DataForm form_;
};

// Job 116: rows of the management plan (the closing row included), the overview values.
struct TManagementOverview {
    std::string bidTotal;
    std::string subcontractTotal;
    std::string ratio;
};

class TManagementPlanReport {
public:
    TManagementPlanReport(db::TSqlTable& rows, const TPlanHeader& header,
                          const TManagementOverview& overview);
    TManagementPlanReport(const TManagementPlanReport&) = delete;
    TManagementPlanReport& operator=(const TManagementPlanReport&) = delete;
    report::Report& Report() { return form_.report; }

private:
    TableRows rows_;
    report::DataForm form_;
};

// Jobs 127 and 152: the items of one review trade and the sums of the closing row.
class TTradeStatementReport {
public:
    // Titled as a plan review trade's statement for every organisation; tradeName is the
    // 하도급계획심사업종명 the job is given.
    TTradeStatementReport(db::TSqlTable& rows, db::TSqlTable& sums, const TPlanHeader& header,
                          const std::string& tradeName);
    TTradeStatementReport(const TTradeStatementReport&) = delete;
    TTradeStatementReport& operator=(const TTradeStatementReport&) = delete;
    report::Report& Report() { return form_.report; }

private:
    TableRows rows_;
    report::DataForm form_;
};

// Jobs 128 and 154: one row per industry and the closing "합계" row; withRatio: the form with
// the ratio column.
class TIndustryPlanReport {
public:
    TIndustryPlanReport(bool withRatio, db::TSqlTable& rows, const TPlanHeader& header,
                        const std::string& contractTotal);
    TIndustryPlanReport(const TIndustryPlanReport&) = delete;
    TIndustryPlanReport& operator=(const TIndustryPlanReport&) = delete;
    report::Report& Report() { return form_.report; }

private:
    TableRows rows_;
    report::DataForm form_;
};

} // namespace tw::reports::subcontract
