// The itemised bid statement exports: the statement of one work part as a workbook the bidder
// fills in (job 51), its older form (job 1) and the items a sub-contractor may price (job 90).
#pragma once

#include "job/ExportPipeline.h"
#include "job/JobContext.h"

#include <string>
#include <vector>

namespace tw {

// The handler of the itemised statement exports; the code picks the dialog, the layout, the
// rows and the remark list.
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

// Review category of a statement item by its code.
std::string ReviewCategoryText(const std::string& code);

} // namespace exports
} // namespace tw
