// The statement exports: the statement of one work part as a workbook the bidder fills in
// (job 51), its older form (job 1), the items a sub-contractor may price (job 90), and the
// variants of the catalogue: statements split by work category with marks of origin, survey
// prices, subcontract prices, the split among subcontracted industries and the subcontract cost
// statement. Each job is a row of a table: dialog, names, query, layout.
#pragma once

#include "job/ExportPipeline.h"
#include "job/JobContext.h"

#include <string>
#include <vector>

namespace tw {

// The handler of the statement exports: the job's row names its definition in the table of
// StatementLayouts.cpp.
void RunStatementExportJob(TJobContext& job, int code);

namespace exports {

// Values a statement row offers to the layouts.
enum class TStatementField {
    Underscore, // "_" in every row
    DetailCd,
    Num,
    Name,
    Size,
    Unit,
    Qty,
    OriQty,
    IncrQty,
    MPrice,
    LPrice,
    EPrice,
    TPrice,
    MCost,
    LCost,
    ECost,
    TCost,
    Remark,
    ItemKind,
    EstimateGJ,
    ACode,
    OriCode,
    BuyTax,
    InsuranceQty,
    WorkName,
    Empty,
    RegText,        // the bracketed registration number of the bidder
    RowKind,        // "공종" for a heading row, "내역" otherwise
    BuyTaxCalcType, // the purchase-tax calculation type by name
    PermitType,     // whether and how the quantity may be changed
    PartCd,
    PartName,
    SubQty, // the subcontract row of the item: quantity, unit prices, amounts
    SubMPrice,
    SubLPrice,
    SubEPrice,
    SubTPrice,
    SubMCost,
    SubLCost,
    SubECost,
    SubTCost,
    SurMPrice, // reference (surveyed) unit prices and the amounts they give
    SurLPrice,
    SurEPrice,
    SurTPrice,
    SurMCost,
    SurLCost,
    SurECost,
    SurTCost,
    SurCost,     // surveyed amount of a subcontract cost row
    LabourRatio, // organisation 13's labour ratio in percent, kept as the material price
    Count_
};

struct TStatementColumn {
    TSheetColumn sheet;
    TStatementField field;
};

enum class TStatementLayoutKind { Simple, Quantity, DesignQuantity };

// The layout of a kind for an organisation (1 and 4 add columns); stdMarketPrice picks the
// header of the reference-price code column. withOrgColumns false gives the base columns.
std::vector<TStatementColumn> StatementLayout(TStatementLayoutKind kind, int orgNo,
                                              bool stdMarketPrice, bool withOrgColumns = true);

// The layout kind of the bid statement (job 51) for a bid kind and judge way; false when none.
bool ChooseBidStatementLayout(const std::string& bidKind, int judgeWay, TStatementLayoutKind& kind);

// A quantity change as the sheet takes it: rounded to 5 decimals, never in exponent notation.
std::string QuantityChangeText(double value);

} // namespace exports
} // namespace tw
