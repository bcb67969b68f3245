// What varies by organisation, asked by name. Every answer comes from a list of organisation
// numbers here, so that the handlers ask a question ("does this organisation's sheet carry the
// registration number?") instead of testing numbers, and one file shows what an organisation
// gets. Organisations are the host's numbers 1 to 19.
#pragma once

#include <initializer_list>

namespace tw {

class TOrgProfile {
public:
    explicit TOrgProfile(int orgNo) : org_(orgNo) {}

    int OrgNo() const { return org_; }
    // Whether the organisation is one of `orgs` (for a table of rows keyed by organisation).
    bool IsOneOf(std::initializer_list<int> orgs) const;

    // ---- Every job

    // Decimal places of quantities; throws for an organisation without a rule.
    int DecimalPlaces() const;

    // ---- Statement and direct exports (export/)

    // ---- Imports (import/)

    // ---- Report forms (reports/)

    // Subcontract plans and cost statements, reason papers, evidence reports and proof lists
    // (reports/subcontract, reports/reason, reports/evidence).

    // Whether the plan of a part is left to the administrator: the user is told to ask.
    bool PartPlanByAdministrator() const;
    // The form class the plan of a part prints on; null where the organisation has none.
    const char* PartPlanForm() const;
    // Whether the organisation has the subcontract management plan (the others print nothing).
    bool HasSubcontractManagementPlan() const;
    // Whether the plan by industry takes its industries from BID_INDUSTRYDETAIL rather than
    // BID_INDUSTRY.
    bool IndustryPlanFromIndustryDetail() const;
    // Whether the cost statement of the plan review trades prints on the Hipass contract form
    // rather than the plan review trade's own form.
    bool ReviewTradeCostOnHipassForm() const;
    // Whether the reason-paper documents print on the organisation's own forms.
    bool ReasonPapersOnOwnForms() const;
    // Whether the reason-paper rows are put in order (and grouped where the job asks for it);
    // the others take them as the database returns them.
    bool ReasonPapersInOrder() const;
    // How many reason sections the evidence report prints.
    int EvidenceReasonSections() const;
    // Whether the proof lists print on the PPS form.
    bool ProofListOnPpsForm() const;

    // ---- Cost statement (cost/)

private:
    int org_;
};

} // namespace tw
