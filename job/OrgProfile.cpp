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

TOrgProfile::ReferencePriceRule TOrgProfile::StatementReferencePriceRule() const {
    if (In(org_, {3})) return ReferencePriceRule::Unchanged;
    if (In(org_, {1})) return ReferencePriceRule::FloorWideBlank;
    if (In(org_, {4})) return ReferencePriceRule::Floor;
    if (In(org_, {2, 5})) return ReferencePriceRule::AboveRecordPrice;
    return ReferencePriceRule::None;
}

bool TOrgProfile::NegativePricesByFlag() const {
    return In(org_, {1, 3});
}

bool TOrgProfile::ReferenceRowsUnjudged() const {
    return In(org_, {3, 8});
}

bool TOrgProfile::KeepsReferencePrices() const {
    return In(org_, {3});
}

int TOrgProfile::StatementPriceDigits() const {
    return In(org_, {3, 8}) ? 0 : 1;
}

bool TOrgProfile::QuantityCutToDesignDecimals() const {
    return In(org_, {2, 3, 7});
}

bool TOrgProfile::StatementReadsSubcontractMark() const {
    return In(org_, {1});
}

bool TOrgProfile::JudgesLaterJudgeWaySheets() const {
    return In(org_, {1});
}

bool TOrgProfile::StatementHasLabourRatio() const {
    return In(org_, {13});
}

bool TOrgProfile::StatementMergesMaterial() const {
    return In(org_, {14, 16});
}

TOrgProfile::JudgedRows TOrgProfile::CategoryJudgedRows() const {
    if (In(org_, {3, 7, 8, 10})) return JudgedRows::FreeEditable;
    if (In(org_, {11})) return JudgedRows::OwnKinds;
    if (In(org_, {13})) return JudgedRows::EditableAndKind13;
    if (In(org_, {14, 15, 16})) return JudgedRows::EditableAndKind10;
    return JudgedRows::Editable;
}

TOrgProfile::WrittenRows TOrgProfile::CategoryWrittenRows() const {
    if (In(org_, {10})) return WrittenRows::KindsEightToTenBesides;
    if (In(org_, {7, 8})) return WrittenRows::Editable;
    return WrittenRows::Judged;
}

int TOrgProfile::CategoryPriceDigits() const {
    return In(org_, {3, 7, 8, 10, 13, 14, 16}) ? 0 : 1;
}

int TOrgProfile::WorkTypePriceDigits() const {
    return In(org_, {3, 7, 8}) ? 0 : 1;
}

bool TOrgProfile::WorkTypeJudgesFreeRowsOnly() const {
    return In(org_, {3, 7, 8});
}

bool TOrgProfile::ReferenceQuantityUnjudged() const {
    return In(org_, {3, 7, 8, 10});
}

TOrgProfile::CategoryPriceRule TOrgProfile::CategoryReferencePriceRule(double fileVersion) const {
    if (In(org_, {4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19})) return CategoryPriceRule::Floor;
    // Organisation 8 took the floor with the specification after 7.8 and refused the exact
    // floor before it.
    if (In(org_, {8}))
        return fileVersion > 7.8 ? CategoryPriceRule::Floor
                                 : CategoryPriceRule::AboveReferenceExactRefused;
    if (In(org_, {2, 7})) return CategoryPriceRule::AboveReference;
    return CategoryPriceRule::None;
}

TOrgProfile::NegativeRule TOrgProfile::CategoryNegativeRule() const {
    if (In(org_, {5, 14, 15, 16, 17, 18, 19})) return NegativeRule::SignedByFlags;
    if (In(org_, {1, 3, 6, 9, 10, 11})) return NegativeRule::ByFlag;
    return NegativeRule::Every;
}

bool TOrgProfile::LabourFixedUnderJudgeWayEleven() const {
    return In(org_, {2, 3, 7});
}

bool TOrgProfile::CategoryQuantityOnlyKind2JudgeWay6() const {
    return In(org_, {11});
}

bool TOrgProfile::SheetCarriesStamp() const {
    return In(org_, {10});
}

bool TOrgProfile::ReadsSubcontractPrice() const {
    return In(org_, {2, 3, 7});
}

int TOrgProfile::SubcontractPriceDigits() const {
    return In(org_, {2}) ? 1 : 0;
}

bool TOrgProfile::RebuildsSubcontractRowsWithQuantities() const {
    return In(org_, {1});
}

bool TOrgProfile::SplitsItemsOfEveryPart() const {
    return In(org_, {1, 2});
}

bool TOrgProfile::SubcontractMergesMaterial() const {
    return In(org_, {14, 16, 17});
}

bool TOrgProfile::IndustryQuantityCutToDesignDecimals() const {
    return In(org_, {2, 3, 7});
}

bool TOrgProfile::RefusesFlaggedNegativeSubcontractPrices() const {
    return In(org_, {8});
}

bool TOrgProfile::NamesMainContractorQuantity(double fileVersion, int judgeWayType) const {
    return In(org_, {8}) && fileVersion >= 7.8 && judgeWayType == 1;
}

int TOrgProfile::SubcontractTotalPriceDigits() const {
    return In(org_, {1, 2, 4, 5, 6, 9, 17, 18, 19}) ? 1 : 0;
}

bool TOrgProfile::RoundsSubcontractAmounts() const {
    return In(org_, {13});
}

// ---- Report forms (reports/)

// ---- Cost statement (cost/)

} // namespace tw
