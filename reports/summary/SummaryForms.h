// The report forms of the general summary (Trep_BidTotal_2 and its labour-only and
// labour-and-expense layouts) and of the trade summary (Trep_BidTotal_1 and its two layouts):
// each a table of columns over the rows of its query.
#pragma once

#include "reports/engine/Form.h"

#include <string>
#include <vector>

namespace tw::reports {
class TNumberWidths;
}

namespace tw::reports::summary {

enum class TSummaryForm {
    BidTotal2,    // Trep_BidTotal_2: material, labour, expenses, total
    BidTotalEWP2, // Trep_BidTotal_EWP2: labour, material plus expenses, total
    BidTotalLT2,  // Trep_BidTotal_LT_2: labour and total
    BidTotal1,    // Trep_BidTotal_1
    BidTotalEWP,  // Trep_BidTotal_EWP
    BidTotalLT1,  // Trep_BidTotal_LT_1
};

const report::FormDef& SummaryFormDef(TSummaryForm form);

// A summary form on its rows: the title, the work name in the page header, the company in the
// footer; spacer rows print no amounts, and texts too wide for their cell wrap or shrink.
class TSummaryReport {
public:
    TSummaryReport(TSummaryForm form, report::RowSource& rows, const std::string& title,
                   const std::string& bidName, const std::string& coName);

    report::Report& Report() { return form_.report; }

private:
    void DetailBeforePrint();

    const report::FormDef& def_;
    report::DataForm form_;
    // Found once: the date label, what each detail field holds, and the columns read per row.
    report::Label* prtDate_ = nullptr;
    std::vector<char> amount_; // per detail field: an amount
    std::vector<char> number_; // an amount or the quantity
    // The number widths of a number field's font, once they are first needed.
    std::vector<const TNumberWidths*> widths_;
    report::RowColumn order_{"MJ_ORDER"};
    report::RowColumn date_{"PRTDATE"};
};

} // namespace tw::reports::summary
