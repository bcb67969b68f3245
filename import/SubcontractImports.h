// The subcontract imports: subcontract unit prices and quantities of a part's items, the split
// of items among subcontracted industries, and the amounts of an industry's subcontract cost
// sheet, read back from the sheets the subcontract exports write.
#pragma once

#include "job/JobContext.h"

#include <array>
#include <string_view>

namespace tw::imports {

// The handler of every subcontract import; the job's `def` names its row in the table of
// subcontract imports, which picks the dialog, the rows, the rules and the writers.
void RunSubcontractImportJob(TJobContext& job, int code);
// Whether the subcontract imports' table has a row named `def`.
bool IsSubcontractImport(std::string_view def);

// Whether the unit-price imports read an organisation's sheet (the others write back what is
// stored), and the decimals its subcontract unit price keeps.
bool SubcontractPriceRead(int orgNo);
int SubcontractPriceDigits(int orgNo);

// Whether the subcontract import named `def` replaces the part's subcontract rows for the bid.
bool SubcontractRowsReplaced(std::string_view def, const TGlobal& g);

// What the industry writer stores for a share of `qty` at the sheet's three
// prices: the prices cut to `priceDigits`, their total, the three amounts and their sum.
struct TIndustryFigures {
    std::array<double, 3> prices{}, costs{};
    double total = 0, totalCost = 0;
};
TIndustryFigures IndustryFigures(int orgNo, int judgeWayType, int priceDigits, double qty,
                                 const std::array<double, 3>& sheetPrices);

} // namespace tw::imports
