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

// Bid detail, change statements, covers, information sheets and summaries:

bool TOrgProfile::LabourApartLayouts() const {
    return In(org_, {14, 16});
}

bool TOrgProfile::LabourApartChangeLayout() const {
    return In(org_, {14, 16, 17, 18, 19});
}

bool TOrgProfile::ChangeLayoutWithoutReview() const {
    return In(org_, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19});
}

bool TOrgProfile::LabourOnlyLayouts() const {
    return In(org_, {13});
}

bool TOrgProfile::AddedItemsAsAddedWork() const {
    return In(org_, {5});
}

bool TOrgProfile::IncreasedQuantitiesAsAdded() const {
    return In(org_, {5});
}

bool TOrgProfile::CoverLeavesOutKinds1_9_18() const {
    return In(org_, {1});
}

const char* TOrgProfile::InfoSheet() const {
    if (In(org_, {1, 6})) return "Tqrep_prtJODAL";
    if (In(org_, {2, 8})) return "Tqrep_prt3";
    if (In(org_, {4})) return "Tqrep_prtSHP";
    if (In(org_, {13, 14, 16})) return "Tqrep_prt14";
    return "Tqrep_prt";
}

const char* TOrgProfile::InfoSheetSecondLayout() const {
    if (In(org_, {1, 8})) return "Tqrep_prtJODAL";
    if (In(org_, {2})) return "Tqrep_prt33";
    if (In(org_, {3, 5})) return "Tqrep_prt0";
    if (In(org_, {4})) return "Tqrep_prtSHP";
    return nullptr;
}

bool TOrgProfile::InfoJudgeWayWithoutPureDetailOrWage() const {
    return In(org_, {6});
}

bool TOrgProfile::InfoWithoutJudgeWayForOrdinaryBids() const {
    return In(org_, {8});
}

// ---- Cost statement (cost/)

} // namespace tw
