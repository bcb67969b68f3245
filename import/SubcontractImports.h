// The subcontract imports: subcontract unit prices and quantities of a part's items, the split
// of items among subcontracted industries, and the amounts of an industry's subcontract cost
// sheet, read back from the sheets the subcontract exports write.
#pragma once

#include "job/JobContext.h"

#include <array>

namespace tw::imports {

// The handler of every subcontract import; the code (and for some codes the organisation) picks
// the dialog, the rows, the rules and the writers.
void RunSubcontractImportJob(TJobContext& job, int code);

// Whether jobs 98 and 120 read an organisation's sheet (the others write back what is stored),
// and the decimals its subcontract unit price keeps.
bool SubcontractPriceRead(int orgNo);
int SubcontractPriceDigits(int orgNo);

// Whether job 115 or 120 replaces the part's subcontract rows for the bid.
bool SubcontractRowsReplaced(int code, const TGlobal& g);

// What the industry writer of jobs 126 and 151 stores for a share of `qty` at the sheet's three
// prices: the prices cut to `priceDigits`, their total, the three amounts and their sum.
struct TIndustryFigures {
    std::array<double, 3> prices{}, costs{};
    double total = 0, totalCost = 0;
};
TIndustryFigures IndustryFigures(int orgNo, int judgeWayType, int priceDigits, double qty,
                                 const std::array<double, 3>& sheetPrices);

} // namespace tw::imports
