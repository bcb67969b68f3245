/*
 * Answers each organisation-dependent question by testing the stored organisation number against
 * fixed lists of numbers, mostly through the helper In and in a few places by direct comparison.
 * The object holds only that number, so its members can be called in any order and give the same
 * answer each time. Members with more than two outcomes test their lists in turn and return the
 * first match, with a default for every other number, including numbers outside 1 to 19.
 * DecimalPlaces has no default and throws instead.
 */
#include "job/OrgProfile.h"

#include "bid/u_dm_main.h"

#include <algorithm>
#include <stdexcept>

namespace tw {
namespace {

// Linear search of the braced list: an empty list matches nothing, and a number listed twice
// changes nothing. For example, In(5, {1, 5}) is true and In(0, {1, 5}) is false.
bool In(int org, std::initializer_list<int> orgs) {
    return std::find(orgs.begin(), orgs.end(), org) != orgs.end();
}

} // namespace

// Lets callers that keep their own per-organisation tables match a number the same way the members
// below do.
bool TOrgProfile::IsOneOf(std::initializer_list<int> orgs) const {
    return In(org_, orgs);
}

// ---- Every job

int TOrgProfile::DecimalPlaces() const {
    // The two lists together name each of 1 to 19 exactly once: 7 organisations with whole numbers
    // and 12 with one decimal. Only a number outside that range reaches the throw, such as the 0
    // that a default-built TGlobal holds.
    if (In(org_, {3, 7, 8, 10, 13, 14, 16})) return 0;
    if (In(org_, {1, 2, 4, 5, 6, 9, 11, 12, 15, 17, 18, 19})) return 1;
    throw std::runtime_error("기관 소수처리가 정의되지 않았습니다.");
}

// ---- Statement and direct exports (export/)

bool TOrgProfile::StatementCarriesPurchaseTaxColumns() const {
    return In(org_, {1});
}

bool TOrgProfile::StatementCarriesEvaluationColumn() const {
    return In(org_, {4});
}

bool TOrgProfile::RemarksUseKindNames() const {
    return In(org_, {4});
}

bool TOrgProfile::RemarksNameOrderingOrg101Kinds() const {
    return In(org_, {1});
}

bool TOrgProfile::SubcontractTradesListEveryItem() const {
    return In(org_, {4});
}

bool TOrgProfile::RefusesSubcontractedItems() const {
    return In(org_, {1});
}

bool TOrgProfile::SubcontractedItemsShowDesignPrice() const {
    return In(org_, {2});
}

bool TOrgProfile::SheetsCarryRegistrationNumber() const {
    return In(org_, {10});
}

bool TOrgProfile::CategoryStatementsCarryRowKind() const {
    return In(org_, {10});
}

bool TOrgProfile::CategoryStatementsCarryPurchaseTaxType() const {
    return In(org_, {12});
}

bool TOrgProfile::PricesByLabourRatio() const {
    return In(org_, {13});
}

bool TOrgProfile::DesignQuantitiesUnderJudgeWay6() const {
    return In(org_, {6});
}

bool TOrgProfile::ReadsQuantityChangesBack() const {
    return In(org_, {1});
}

bool TOrgProfile::IndustrySplitJoinsMaterialAndExpense() const {
    return In(org_, {14, 16, 17});
}

bool TOrgProfile::SubcontractsArePlanReviews() const {
    return In(org_, {1});
}

bool TOrgProfile::ReviewsAgainstSurveyPrices() const {
    return In(org_, {1, 5});
}

bool TOrgProfile::MainMaterialPricesWhole() const {
    return In(org_, {3, 5});
}

TOrgProfile::TPriceViolations TOrgProfile::RecordPriceViolations() const {
    // No number is in two of the lists, so the order of the tests does not matter. Organisations
    // 3, 6 and 8 to 19 fall through to None.
    if (In(org_, {2})) return TPriceViolations::AtOrBelow;
    if (In(org_, {1, 4, 5})) return TPriceViolations::Below;
    if (In(org_, {7})) return TPriceViolations::AtOrBelowWhole;
    return TPriceViolations::None;
}

TOrgProfile::TPriceViolations TOrgProfile::MarketPriceViolations() const {
    // Organisation 8 gets the version-dependent value, and the file format version is left for the
    // caller to compare. Organisations 3, 11 to 17 and unknown numbers get None.
    if (In(org_, {8})) return TPriceViolations::AtOrBelowInOlderFormats;
    if (In(org_, {1, 2, 4, 5, 6, 7, 9, 10, 18, 19})) return TPriceViolations::Below;
    return TPriceViolations::None;
}

bool TOrgProfile::ListsPricesBelowMarketPrice() const {
    return In(org_, {1});
}

TOrgProfile::TQuantityViolations TOrgProfile::QuantityViolations() const {
    // Only organisation 3 rounds to four decimals, 1, 2, 4 and 5 share the plain rate, and the
    // rest have no list.
    if (In(org_, {3})) return TQuantityViolations::RateOfFourDecimals;
    if (In(org_, {1, 2, 4, 5})) return TQuantityViolations::Rate;
    return TQuantityViolations::None;
}

bool TOrgProfile::AddedItemsSheetAsAddedWork() const {
    return In(org_, {5});
}

bool TOrgProfile::KeepsEvidenceLists() const {
    return In(org_, {5, 13, 14, 16, 17});
}

bool TOrgProfile::PermittedItemsJoinMaterialAndExpense() const {
    return In(org_, {14, 16});
}

// ---- Imports (import/)

TOrgProfile::ReferencePriceRule TOrgProfile::StatementReferencePriceRule() const {
    // The lists are disjoint, and organisations 6 to 19 and unknown numbers get None.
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
    // Unlike DecimalPlaces this never throws: any number other than 3 and 8, unknown ones
    // included, gets one decimal.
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
    // No number is in two of the lists. Organisations 1, 2, 4, 5, 6, 9, 12, 17, 18 and 19 take the
    // Editable default.
    if (In(org_, {3, 7, 8, 10})) return JudgedRows::FreeEditable;
    if (In(org_, {11})) return JudgedRows::OwnKinds;
    if (In(org_, {13})) return JudgedRows::EditableAndKind13;
    if (In(org_, {14, 15, 16})) return JudgedRows::EditableAndKind10;
    return JudgedRows::Editable;
}

TOrgProfile::WrittenRows TOrgProfile::CategoryWrittenRows() const {
    // Organisation 10 writes the extra kinds, 7 and 8 the editable rows, and every other number
    // the judged rows.
    if (In(org_, {10})) return WrittenRows::KindsEightToTenBesides;
    if (In(org_, {7, 8})) return WrittenRows::Editable;
    return WrittenRows::Judged;
}

int TOrgProfile::CategoryPriceDigits() const {
    // Same list as the zero-decimal list of DecimalPlaces, but without the throw: unknown numbers
    // get 1.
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
    // Only organisation 8's answer depends on fileVersion, and the test is strict: 7.8 itself
    // still gives AboveReferenceExactRefused, while 7.81 gives Floor. Organisations 1, 3, 12, 13
    // and unknown numbers match none of the three tests and get None.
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
    // Numbers in neither list get Every: 2, 4, 7, 8, 12, 13 and unknown ones.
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
    // One decimal only for organisation 2; 3 and 7, which also read the subcontract price, get
    // whole numbers.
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
    // All three conditions must hold. The version test is inclusive, unlike the strict one in
    // CategoryReferencePriceRule. So organisation 8 with version 7.8 and judge way type 1 gives
    // true here, while CategoryReferencePriceRule(7.8) still gives AboveReferenceExactRefused.
    return In(org_, {8}) && fileVersion >= 7.8 && judgeWayType == 1;
}

int TOrgProfile::SubcontractTotalPriceDigits() const {
    // Whole numbers for 3, 7, 8, 10 to 16 and unknown numbers.
    return In(org_, {1, 2, 4, 5, 6, 9, 17, 18, 19}) ? 1 : 0;
}

bool TOrgProfile::RoundsSubcontractAmounts() const {
    return In(org_, {13});
}

// ---- Report forms (reports/)

// Bid detail, change statements, covers, information sheets and summaries:

bool TOrgProfile::LabourApartLayouts() const {
    return In(org_, {14, 16});
}

bool TOrgProfile::LabourApartChangeLayout() const {
    // Adds 17, 18 and 19 to the organisations of LabourApartLayouts.
    return In(org_, {14, 16, 17, 18, 19});
}

bool TOrgProfile::ChangeLayoutWithoutReview() const {
    // Every number from 1 to 19 except 1, 11 and 12.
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
    // Each answer is a string literal, so the pointer stays valid for the whole run. Numbers not
    // listed get Tqrep_prt.
    if (In(org_, {1, 6})) return "Tqrep_prtJODAL";
    if (In(org_, {2, 8})) return "Tqrep_prt3";
    if (In(org_, {4})) return "Tqrep_prtSHP";
    if (In(org_, {13, 14, 16})) return "Tqrep_prt14";
    return "Tqrep_prt";
}

const char* TOrgProfile::InfoSheetSecondLayout() const {
    // This is not the same table as InfoSheet: 8 gets Tqrep_prtJODAL here but Tqrep_prt3 there,
    // and 6 gets nothing here. Callers must test for null, which every number other than 1, 2, 3,
    // 4, 5 and 8 receives.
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
    // Five sections, unless the organisation is 3 (four) or 5 (three).
    if (org_ == 3) return 4;
    if (org_ == 5) return 3;
    return 5;
}

bool TOrgProfile::ProofListOnPpsForm() const {
    return In(org_, {1, 4});
}

// ---- Cost statement (cost/)

bool TOrgProfile::CostStatementFromConstructionCostRows() const {
    return In(org_, {3});
}

bid::TCostRowsMember TOrgProfile::ConstructionCostRows() const {
    // Organisations 4 and 3 each pick their own member; every other number, unknown ones included,
    // gets C.
    if (In(org_, {4})) return bid::TCostRowsMember::D;
    if (In(org_, {3})) return bid::TCostRowsMember::B;
    return bid::TCostRowsMember::C;
}

bool TOrgProfile::ConstructionCostWithTotalCost() const {
    return In(org_, {4});
}

bool TOrgProfile::CostStatementByPartKind() const {
    return In(org_, {13, 14, 16});
}

bool TOrgProfile::CostStatementExported() const {
    return In(org_, {13});
}

bool TOrgProfile::CostStatementOwnLayout() const {
    return In(org_, {13});
}

bool TOrgProfile::CostStatementOnDirectCost() const {
    return In(org_, {14, 16});
}

bool TOrgProfile::CostStatementShowsSecondRate() const {
    return In(org_, {14, 16, 17});
}

bool TOrgProfile::CostStatementHidesGroupAmounts() const {
    return In(org_, {10});
}

bool TOrgProfile::CostStatementNamesBidder() const {
    return In(org_, {14, 16});
}

std::vector<int> TOrgProfile::CostDirectKinds() const {
    // Each call builds a new vector. 14, 16 and 17 sum three kinds, 15 adds kind 11, and the rest
    // also sum 19 and 20.
    if (In(org_, {14, 16, 17})) return {0, 7, 17};
    if (In(org_, {15})) return {0, 7, 11, 17};
    return {0, 7, 11, 17, 19, 20};
}

std::vector<int> TOrgProfile::CostTotalKinds() const {
    // Every list is ascending and starts with kinds 0 and 4 to 7. No organisation appears in two
    // tests, so the order of the tests does not change the answer.
    if (In(org_, {5})) return {0, 4, 5, 6, 7};
    if (In(org_, {10})) return {0, 4, 5, 6, 7, 8, 9, 10};
    if (In(org_, {11})) return {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18};
    if (In(org_, {14, 16, 17})) return {0, 4, 5, 6, 7, 9, 10, 17};
    if (In(org_, {15})) return {0, 4, 5, 6, 7, 9, 10};
    return {0, 4, 5, 6, 7, 11, 17, 19, 20, 21};
}

bool TOrgProfile::CostLinesWithSafetyAndTab() const {
    return In(org_, {14, 15, 16, 17});
}

bool TOrgProfile::CostLinesWithQualityCosts() const {
    return In(org_, {11});
}

bool TOrgProfile::CostLinesWithProvisionalSums() const {
    return In(org_, {10});
}

bool TOrgProfile::CostLinesAsContractAmount() const {
    return In(org_, {14, 16, 17});
}

bool TOrgProfile::CostLinesWithSuppliedMaterials() const {
    return In(org_, {5, 15});
}

bool TOrgProfile::CostFormulasCountClientMaterials() const {
    return In(org_, {2});
}

bool TOrgProfile::CostFormulasCompareWithClientMaterials() const {
    return In(org_, {1});
}

bool TOrgProfile::CostFormulasCompareBAndC() const {
    return In(org_, {5, 14, 15, 16, 17});
}

bool TOrgProfile::CostFormulasGuaranteeOnCosts() const {
    return In(org_, {1, 2, 7});
}

bool TOrgProfile::CostFormulasFollowSiteExplanation() const {
    return In(org_, {5, 15});
}

bool TOrgProfile::CostFormulasTotalBidRate() const {
    return In(org_, {7});
}

} // namespace tw
