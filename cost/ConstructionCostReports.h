// The construction cost statement printed from the construction cost rows of the data module:
// one detail band per row, the names indented as the rows give them, with rules around the
// contract total and the closing lines. Both forms are one table of elements on the standard
// data-driven form.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/SqlRows.h"
#include "reports/engine/Form.h"

#include <string>

namespace tw::cost {

// kicox: the common form, with separating lines under the rows; shp: organisation 4's form,
// which closes with the total construction cost.
enum class TConstructionReportKind { Kicox, Shp };

// Sets the work name of a title band, wrapped within the label's width to at most
// kWorkNameLines lines (a longer name is cut after them); returns how much taller than its one
// designed line the label prints, for the band to grow by.
inline constexpr std::size_t kWorkNameLines = 4;
double SetWorkName(report::Label& label, const std::string& name);

class TConstructionCostReport {
public:
    // The rows stay the caller's; the report steps through them.
    TConstructionCostReport(TConstructionReportKind kind, db::TSqlTable& rows,
                            const std::string& sBidName);
    TConstructionCostReport(const TConstructionCostReport&) = delete;
    TConstructionCostReport& operator=(const TConstructionCostReport&) = delete;

private:
    void DetailBand1BeforePrint();

    TConstructionReportKind kind_;
    reports::SqlRows rows_;
    report::DataForm form_;

public:
    report::Report& report = form_.report;
};

class Tqrep_WONGAPRINTkicox : public TConstructionCostReport {
public:
    Tqrep_WONGAPRINTkicox(db::TSqlTable& rows, const std::string& sBidName)
        : TConstructionCostReport(TConstructionReportKind::Kicox, rows, sBidName) {}
};

class Tqrep_WONGAPRINTshp : public TConstructionCostReport {
public:
    Tqrep_WONGAPRINTshp(db::TSqlTable& rows, const std::string& sBidName)
        : TConstructionCostReport(TConstructionReportKind::Shp, rows, sBidName) {}
};

} // namespace tw::cost
