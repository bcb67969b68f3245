// The report forms of the change statements. The two-line forms are column tables of the bid
// detail statement's family (first design over the change); the quantity calculation sheets are
// one-line form tables with their queries' rows.
#pragma once

#include "reports/change/ChangeRows.h"
#include "reports/detail/BidDetailForms.h"
#include "reports/engine/Form.h"

#include <memory>
#include <string>
#include <vector>

namespace tw::reports::change {

enum class TChangeForm {
    DetailChange,          // increased and added items
    DetailChangePPS6,      // quantity changes
    DetailChangeEWP,       // quantity changes, labour and material+expenses
    ReasonChange,          // changed, deleted and added items with their reasons
    ReasonChangePPS6,      // the same without the review column
    ReasonChangePPS7,      // the quantity calculation with reasons
    ReasonChangekrCom,     // the same with the code column
    HipassDetailChange,    // added items
    DetailincrqtyHIPASS,   // increased quantities
    DetailChangePPS71,     // quantity calculation: changed quantities (one line per item)
    DetailChangePPS72      // quantity calculation: new items (one line per item)
};

const char* ClassName(TChangeForm form);
// The two-line layout of a form (not for the calculation sheets).
const detail::TFormDef& TwoLineForm(TChangeForm form);
// The one-line layout of a calculation sheet (DetailChangePPS71 or DetailChangePPS72).
const report::FormDef& CalcForm(TChangeForm form);

// A calculation sheet's rows for its form.
class TCalcRows : public report::RowSource {
public:
    explicit TCalcRows(std::vector<TCalcRow> rows) : rows_(std::move(rows)) {}
    void Rewind() override { at_ = 0; }
    bool AtEnd() const override { return at_ >= rows_.size(); }
    void StepForward() override { ++at_; }
    std::string Text(std::string_view column) const override;
    std::size_t Size() const { return rows_.size(); }

private:
    std::vector<TCalcRow> rows_;
    std::size_t at_ = 0;
};

// A calculation sheet: the form over its rows, with the bid's name and company in the footer.
class TCalcReport {
public:
    TCalcReport(TChangeForm form, std::vector<TCalcRow> rows, const std::string& partName,
                const std::string& footerLeft, const std::string& coName);
    report::Report& Report() { return form_.report; }

private:
    TCalcRows rows_;
    report::DataForm form_;
};

} // namespace tw::reports::change
