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

    // ---- Cost statement (cost/)

private:
    int org_;
};

} // namespace tw
