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

// ---- Cost statement (cost/)

} // namespace tw
