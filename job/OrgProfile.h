// What varies by organisation, asked by name. Every answer comes from a list of organisation
// numbers here, so that the handlers ask a question ("does this organisation's sheet carry the
// registration number?") instead of testing numbers, and one file shows what an organisation
// gets. Organisations are the host's numbers 1 to 19.
#pragma once

#include <initializer_list>
#include <vector>

namespace tw {

namespace bid {
enum class TCostRowsMember;
}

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

    // How a list of price violations compares a price with its reference price (times 0.997, the
    // reference shown rounded): None, the organisation has no such list.
    enum class TPriceViolations {
        None,
        AtOrBelow,               // at or below; references to one decimal, step 0.05
        Below,                   // below; references to one decimal, step 0.04999
        AtOrBelowWhole,          // at or below; references to whole numbers, step 0.05
        AtOrBelowInOlderFormats, // file format versions up to 7.8: at or below, whole, step 0.5;
                                 // later versions: Below
    };

    // How the list of quantity violations gives the change rate: None, the organisation has none.
    enum class TQuantityViolations {
        None,
        RateOfFourDecimals, // the change rounded to four decimals before it is divided
        Rate,               // the change rounded to five decimals, the rate cut to 16 characters
    };

    // Statements end with the purchase-tax, insurance and industry columns (and 평가).
    bool StatementCarriesPurchaseTaxColumns() const;
    // Statements end with an empty evaluation column (평가).
    bool StatementCarriesEvaluationColumn() const;
    // Remarks name the item kinds by the code table's kind names.
    bool RemarksUseKindNames() const;
    // Remarks name the further kinds of ordering organisation 101.
    bool RemarksNameOrderingOrg101Kinds() const;
    // The sub-contract trade statements list every item, not only those a sub-contractor prices.
    bool SubcontractTradesListEveryItem() const;
    // The statement of the subcontracted items is refused ("관리자에게 문의").
    bool RefusesSubcontractedItems() const;
    // The subcontracted items show the design price and the code.
    bool SubcontractedItemsShowDesignPrice() const;
    // Sheets carry the bidder's registration number: in a column, as the hidden stamp.
    bool SheetsCarryRegistrationNumber() const;
    // The statements split by work category carry the row kind ("공종" or "내역").
    bool CategoryStatementsCarryRowKind() const;
    // The statements split by work category carry the purchase-tax calculation type.
    bool CategoryStatementsCarryPurchaseTaxType() const;
    // Prices by the labour ratio and the total unit price: material and expense stay empty.
    bool PricesByLabourRatio() const;
    // The statement with the purchase-tax columns shows design quantities under judge way 6.
    bool DesignQuantitiesUnderJudgeWay6() const;
    // Its import reads a quantity change back (judge ways 7 and 14, 8 with a format version).
    bool ReadsQuantityChangesBack() const;
    // The split among subcontracted industries joins material and expense (judge way type 1).
    bool IndustrySplitJoinsMaterialAndExpense() const;
    // The subcontract statements are those of the subcontract plan review.
    bool SubcontractsArePlanReviews() const;
    // Review trades are priced against the surveyed prices, not the design prices.
    bool ReviewsAgainstSurveyPrices() const;
    // Main materials show whole prices.
    bool MainMaterialPricesWhole() const;
    // The list of record price violations.
    TPriceViolations RecordPriceViolations() const;
    // The list of standard market price violations.
    TPriceViolations MarketPriceViolations() const;
    // The list of prices below the standard market price itself.
    bool ListsPricesBelowMarketPrice() const;
    // The list of quantity violations.
    TQuantityViolations QuantityViolations() const;
    // The added items are exported as added work ("공종추가내역서"), not as separate work.
    bool AddedItemsSheetAsAddedWork() const;
    // Evidence lists are kept: the proposed name needs no setting up.
    bool KeepsEvidenceLists() const;
    // The permitted items join material and expense (judge way type 1).
    bool PermittedItemsJoinMaterialAndExpense() const;

    // ---- Imports (import/)

    // How a statement import judges a price that has a reference price (bid kinds "1", "A1",
    // "2", and for the floor with the wide blank "A2", "3", "A3" too).
    enum class ReferencePriceRule {
        None,
        Unchanged,       // a reference price may not change at all
        FloorWideBlank,  // at least 99.7 %, labour and expense say "  위반입니다."
        Floor,           // at least 99.7 %, named after the reference price
        AboveRecordPrice // more than 99.7 % of a reference price that is not 0
    };
    ReferencePriceRule StatementReferencePriceRule() const;
    // The itemised statement: negative prices are faults only where the item's flag refuses
    // them, whatever the bid kind.
    bool NegativePricesByFlag() const;
    // Rows with a reference code keep their prices: their cells are not judged.
    bool ReferenceRowsUnjudged() const;
    // Prices of rows with a reference code are kept: only the free rows are priced.
    bool KeepsReferencePrices() const;
    // Decimals of the statement sheet's prices.
    int StatementPriceDigits() const;
    // The quantity written back keeps only the decimals the design quantity shows.
    bool QuantityCutToDesignDecimals() const;
    // The itemised statement's rows carry the item's subcontract mark.
    bool StatementReadsSubcontractMark() const;
    // The sheets of the later judge ways (7, 8, 14) are judged and written back; the others
    // are only compared.
    bool JudgesLaterJudgeWaySheets() const;

    // The statement by work category and the prices of a sub-contract work type.
    // The labour ratio and the total unit price stand where the others have prices.
    bool StatementHasLabourRatio() const;
    // Under judge way type 1 material is entered with the expense (statement sheet).
    bool StatementMergesMaterial() const;
    // Rows of the category sheet judged besides the editable ones.
    enum class JudgedRows {
        Editable,
        FreeEditable,
        OwnKinds,
        EditableAndKind13,
        EditableAndKind10
    };
    JudgedRows CategoryJudgedRows() const;
    // Rows of the category sheet written back.
    enum class WrittenRows { Judged, Editable, KindsEightToTenBesides };
    WrittenRows CategoryWrittenRows() const;
    // Decimals of the category sheet's prices, and of the work type's prices.
    int CategoryPriceDigits() const;
    int WorkTypePriceDigits() const;
    // The work type's sheet: only rows without a reference code are judged.
    bool WorkTypeJudgesFreeRowsOnly() const;
    // The quantity change of rows with a reference code is not judged.
    bool ReferenceQuantityUnjudged() const;
    // How the category sheet's prices meet their reference prices.
    enum class CategoryPriceRule { None, Floor, AboveReference, AboveReferenceExactRefused };
    CategoryPriceRule CategoryReferencePriceRule(double fileVersion) const;
    // How the category sheet's negative prices are judged.
    enum class NegativeRule { Every, ByFlag, SignedByFlags };
    NegativeRule CategoryNegativeRule() const;
    // Under judge way 11 the labour price may not change.
    bool LabourFixedUnderJudgeWayEleven() const;
    // Quantities are written back under bid kind "2" and judge way 6 only.
    bool CategoryQuantityOnlyKind2JudgeWay6() const;
    // The sheet carries the bidder's registration number and the hidden stamp.
    bool SheetCarriesStamp() const;

    // The subcontract imports.
    // The subcontract unit price of jobs that write back what is stored is read from the sheet.
    bool ReadsSubcontractPrice() const;
    int SubcontractPriceDigits() const;
    // The part's subcontract rows are rebuilt from the sheet with quantities and three prices.
    bool RebuildsSubcontractRowsWithQuantities() const;
    // The industry split takes items of every part, not the one the host names.
    bool SplitsItemsOfEveryPart() const;
    // Under judge way type 1 the industry's material is entered with the expense.
    bool SubcontractMergesMaterial() const;
    // The industry's quantities keep the decimals the design quantity shows.
    bool IndustryQuantityCutToDesignDecimals() const;
    // A negative price where the item's flag refuses one may not be entered at all.
    bool RefusesFlaggedNegativeSubcontractPrices() const;
    // The quantity the industries' total is measured against is the main contractor's.
    bool NamesMainContractorQuantity(double fileVersion, int judgeWayType) const;
    // Decimals of the industry's total unit price.
    int SubcontractTotalPriceDigits() const;
    // The industry's amounts are rounded rather than cut.
    bool RoundsSubcontractAmounts() const;

    // ---- Report forms (reports/)

    // Bid detail, change statements, covers, information sheets and summaries:

    // Forms with labour apart from material plus expenses, for bids of judge-way type 1: the
    // summaries, the current bid detail statement of the further layouts, the quantity changes.
    bool LabourApartLayouts() const;
    // The same for the change statement of the further bid detail layouts.
    bool LabourApartChangeLayout() const;
    // The change statement of the further bid detail layouts leaves out the review column.
    bool ChangeLayoutWithoutReview() const;
    // Forms with labour alone (and its rate): the summaries, the current bid detail statement of
    // the further layouts.
    bool LabourOnlyLayouts() const;
    // The added items print as added work ("공종추가 내역서"), not as separate work.
    bool AddedItemsAsAddedWork() const;
    // The increased quantities are the positive added quantities, not the growth over the design.
    bool IncreasedQuantitiesAsAdded() const;
    // The cover total leaves out the kinds 1, 9 and 18 besides the kinds 2 and 3.
    bool CoverLeavesOutKinds1_9_18() const;
    // The form (or print set) of the basic bid information, by class name.
    const char* InfoSheet() const;
    // The same in the second layout; null: the organisation has none.
    const char* InfoSheetSecondLayout() const;
    // Tqrep_prt2 names the judge way from the standard list without pure-detail bids and the
    // wage pilot, instead of the second list.
    bool InfoJudgeWayWithoutPureDetailOrWage() const;
    // Tqrep_prt3 prints no judge way for ordinary bids (bid kind "0" or "A0").
    bool InfoWithoutJudgeWayForOrdinaryBids() const;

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

    // Job 19 prints the construction cost rows instead of the statement.
    bool CostStatementFromConstructionCostRows() const;
    // The member of the construction cost rows that job 76 prints.
    bid::TCostRowsMember ConstructionCostRows() const;
    // Job 76's form ends with the total construction cost ("[총공사비계]").
    bool ConstructionCostWithTotalCost() const;
    // Job 19 takes parameter 3 as the part kind of the statement.
    bool CostStatementByPartKind() const;
    // Job 19 exports the statement as a workbook when parameter 4 asks for it.
    bool CostStatementExported() const;
    // The statement of its own layout: adjusted rates, original formulas, surveyed amounts.
    bool CostStatementOwnLayout() const;
    // Under judge way type 1 the statement is laid out on the direct construction cost.
    bool CostStatementOnDirectCost() const;
    // The printed statement shows the second rate beside the rate.
    bool CostStatementShowsSecondRate() const;
    // The printed groups show no amount.
    bool CostStatementHidesGroupAmounts() const;
    // The printed statement names the bidder under its title.
    bool CostStatementNamesBidder() const;
    // Kinds summed into the direct costs and into the grand total.
    std::vector<int> CostDirectKinds() const;
    std::vector<int> CostTotalKinds() const;
    // Safety costs (kind 9) and TAB (kind 10) have lines of their own.
    bool CostLinesWithSafetyAndTab() const;
    // Safety and quality costs (kinds 9 and 12) have lines of their own, and the separately
    // priced kinds of these organisations follow the excluded trades.
    bool CostLinesWithQualityCosts() const;
    // TAB, finished installations and felled-timber waste (kinds 8 to 10) are priced apart.
    bool CostLinesWithProvisionalSums() const;
    // The contract line reads "[도급금액]" and the client-supplied materials are 사급자재대.
    bool CostLinesAsContractAmount() const;
    // The client-supplied materials are 지급자재.
    bool CostLinesWithSuppliedMaterials() const;
    // Formula texts: bases count the client-supplied materials (관급자재비).
    bool CostFormulasCountClientMaterials() const;
    // Formula texts: the safety costs compare ⓑ and ⓒ when client materials are included; the
    // grand total of bids of ordering organisation 101 shows no text.
    bool CostFormulasCompareWithClientMaterials() const;
    // Formula texts: the safety costs compare ⓑ and ⓒ; the guarantee fee deducts the section.
    bool CostFormulasCompareBAndC() const;
    // Formula texts: the performance guarantee fee on material, labour and expenses.
    bool CostFormulasGuaranteeOnCosts() const;
    // Formula texts: base 14 follows the site explanation, base 12 shows no text or rate.
    bool CostFormulasFollowSiteExplanation() const;
    // Formula texts: base 13 is the bid rate on the design amount.
    bool CostFormulasTotalBidRate() const;

private:
    int org_;
};

} // namespace tw
