#include "job/OrgProfile.h"

#include <algorithm>
#include <stdexcept>

namespace tw {
namespace {

bool In(int org, std::initializer_list<int> orgs) {
    return std::find(orgs.begin(), orgs.end(), org) != orgs.end();
}

} // namespace

bool TOrgProfile::IsOneOf(std::initializer_list<int> orgs) const {
    return In(org_, orgs);
}

// ---- Every job

int TOrgProfile::DecimalPlaces() const {
    if (In(org_, {3, 7, 8, 10, 13, 14, 16})) return 0;
    if (In(org_, {1, 2, 4, 5, 6, 9, 11, 12, 15, 17, 18, 19})) return 1;
    throw std::runtime_error("기관 소수처리가 정의되지 않았습니다.");
}

// ---- Statement and direct exports (export/)

// ---- Imports (import/)

// ---- Report forms (reports/)

// Subcontract, reason-paper and evidence documents.

bool TOrgProfile::PartPlanByAdministrator() const {
    return In(org_, {1, 4, 5, 6});
}

const char* TOrgProfile::PartPlanForm() const {
    if (org_ == 2) return "Tu_rep_BidSubCont";
    if (org_ == 3) return "Tu_rep_BidSub_H";
    if (org_ == 7) return "Tu_rep_BidSub_KR";
    return nullptr;
}

bool TOrgProfile::HasSubcontractManagementPlan() const {
    return org_ == 1;
}

bool TOrgProfile::IndustryPlanFromIndustryDetail() const {
    return org_ == 1;
}

bool TOrgProfile::ReviewTradeCostOnHipassForm() const {
    return In(org_, {2, 3, 4, 6, 8, 9, 10});
}

bool TOrgProfile::ReasonPapersOnOwnForms() const {
    return org_ == 4;
}

bool TOrgProfile::ReasonPapersInOrder() const {
    return org_ == 4;
}

int TOrgProfile::EvidenceReasonSections() const {
    if (org_ == 3) return 4;
    if (org_ == 5) return 3;
    return 5;
}

bool TOrgProfile::ProofListOnPpsForm() const {
    return In(org_, {1, 4});
}

// ---- Cost statement (cost/)

} // namespace tw
