/*
 * Runs the change statement jobs. RunChangeStatement finds the job's row in the static ChangeDefs
 * table by its def name, lets ChooseChangeForm pick a form from the organisation and judge-way
 * settings, and calls the row's print function with that form. Each print function gathers rows
 * through the ChangeRows queries, appends the closing sum row where its statement has one, and
 * previews a TBidDetailReport built from the form's two-line layout and a bid header. The
 * calculation sheets instead preview a composite of one or two TCalcReport members. Statements of
 * one part read the part code from the job parameters and add the added items only under the first
 * part.
 */
#include "reports/change/ChangeJobs.h"

#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "job/OrgProfile.h"
#include "reports/Preview.h"
#include "reports/detail/BidDetailJobs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tw {
namespace reports::change {
namespace {

using F = TChangeForm;

// The separate-work title is shared by the separateWork and addedWork rows; kAddedWorkTitle
// replaces it for addedWork when the profile asks for it.
constexpr const char* kSeparateWorkTitle = "제30조 제4호에 따른 별도공종 내역서";
constexpr const char* kQuantityChangeTitle = "물량증감내역서";
constexpr const char* kReasonTitle = "변경 사유 내역서";
constexpr const char* kCalcTitle = "수량산출서";
constexpr const char* kAddedWorkTitle = "공종추가 내역서";
constexpr const char* kIncreasedTitle = "증가되는 물량에 따른 내역서";

// Starts from the bid's common header and overrides only the title and part name; whole-bid
// statements pass an empty part name. reviewAlways is set for every change statement.
detail::TBidDetailHeader Header(const TJobContext& job, std::string title, std::string partName) {
    detail::TBidDetailHeader h = detail::BidHeader(job.global);
    h.title = std::move(title);
    h.partName = std::move(partName);
    h.reviewAlways = true;
    return h;
}

// Only for the two-line forms: TwoLineForm is not meant for DetailChangePPS71 or
// DetailChangePPS72, which go through PrintCalculationSheets. The report exists only for the
// duration of the preview call.
void PreviewRows(TJobContext& job, F form, std::string title, std::string partName,
                 std::vector<TChangeRow> rows) {
    detail::TBidDetailReport report(
        TwoLineForm(form), Header(job, std::move(title), std::move(partName)), std::move(rows));
    Preview(report.Report());
}

// Items and added items of a part with the closing "계"; the message when there are none.
void PrintQuantityStatement(TJobContext& job, const TChangeDef& def, F form) {
    db::TSqlDatabase& db = *job.dm.dbMain;
    const std::string& partCd = job.params.Part();
    std::vector<TChangeRow> added;
    // Added items are listed once across the bid, under the first part only, with a heading row
    // and without the buy-tax mark.
    if (IsFirstPart(db, partCd)) added = QueryAddedRows(db, true, false);
    // The room reserves space for the added rows and the sum row appended below; for example, 3
    // added rows give a room of 4.
    std::vector<TChangeRow> rows = QueryQuantityRows(db, partCd, def.rows, added.size() + 1);
    rows.insert(rows.end(), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    if (rows.empty()) {
        job.ShowMessage(kNoChangeData);
        return;
    }
    // The sum row comes after the added rows, so it totals the quantity rows and the added rows
    // together.
    rows.push_back(SumRow(rows));
    PreviewRows(job, form, def.title, detail::QueryPartName(db, partCd), std::move(rows));
}

// The quantity calculation sheets of a part: its changed quantities, then the new items.
void PrintCalculationSheets(TJobContext& job, const TChangeDef&, F) {
    db::TSqlDatabase& db = *job.dm.dbMain;
    const std::string& partCd = job.params.Part();
    std::vector<TCalcRow> changed = QueryCalcRows(db, partCd);
    std::vector<TCalcRow> added;
    if (IsFirstPart(db, partCd)) added = QueryNewItemCalcRows(db);
    if (changed.empty() && added.empty()) {
        job.ShowMessage(kNoChangeData);
        return;
    }
    const TGlobal& g = job.global;
    const std::string partName = detail::QueryPartName(db, partCd);
    // Produces, for example, "Road( C12 )" from bid name "Road" and construction code "C12".
    const std::string footer = g.sBidName + "( " + g.sConstCd + " )";
    std::vector<std::unique_ptr<TCalcReport>> members;
    // Changed quantities print with DetailChangePPS71 and new items with DetailChangePPS72. At
    // least one of them is non-empty here, because the empty case returned above.
    if (!changed.empty())
        members.push_back(std::make_unique<TCalcReport>(F::DetailChangePPS71, std::move(changed),
                                                        partName, footer, g.sCoName));
    if (!added.empty())
        members.push_back(std::make_unique<TCalcReport>(F::DetailChangePPS72, std::move(added),
                                                        partName, footer, g.sCoName));
    // Named by the members that print, one after the other.
    std::string names;
    // Class names are joined with "+", so two members give "A+B" and a single member gives just
    // its own name.
    for (const auto& m : members) names += (names.empty() ? "" : "+") + m->Report().ClassName();
    report::CompositeReport composite(names);
    // members is never empty here, so front() has an element; the composite takes its title from
    // the first sheet.
    composite.title = members.front()->Report().title;
    // Captures members by reference. The composite is previewed while members is still in scope,
    // so the reports it adds stay alive for the whole preview.
    composite.addReports = [&members](report::CompositeReport& c) {
        for (const auto& m : members) c.Add(m->Report());
    };
    Preview(composite);
}

// The changed, deleted and added items of the whole bid with their reasons.
void PrintReasonStatement(TJobContext& job, const TChangeDef& def, F form) {
    // Covers the whole bid, so there is no part name and no sum row; def.newItems adds the newly
    // registered items.
    PreviewRows(job, form, def.title, {}, QueryReasonRows(*job.dm.dbMain, def.newItems));
}

// The added items with the closing "계".
void PrintAddedItems(TJobContext& job, const TChangeDef& def, F form) {
    // These rows have no heading and carry the buy-tax mark. An empty list gets no sum row and is
    // still previewed, without the no-data message.
    std::vector<TChangeRow> rows = QueryAddedRows(*job.dm.dbMain, false, true);
    if (!rows.empty()) rows.push_back(SumRow(rows));
    const bool addedWork = job.global.Profile().AddedItemsAsAddedWork();
    PreviewRows(job, form, addedWork ? kAddedWorkTitle : def.title, {}, std::move(rows));
}

// The increased quantities of a part with the closing "계".
void PrintIncreasedQuantities(TJobContext& job, const TChangeDef& def, F form) {
    db::TSqlDatabase& db = *job.dm.dbMain;
    const std::string& partCd = job.params.Part();
    // The profile setting replaces the row's own kind (GrownOverDesign for increasedQuantities)
    // with the added-quantity rows.
    const TQuantityRows which =
        job.global.Profile().IncreasedQuantitiesAsAdded() ? TQuantityRows::Increased : def.rows;
    // A room of 1 leaves space for the sum row.
    std::vector<TChangeRow> rows = QueryQuantityRows(db, partCd, which, 1);
    if (!rows.empty()) rows.push_back(SumRow(rows));
    PreviewRows(job, form, def.title, detail::QueryPartName(db, partCd), std::move(rows));
}

} // namespace

// Built once, on the first call. A row without a form, such as reasonCalculation, prints only for
// the PPS ordering organisations listed in that row.
const std::vector<TChangeDef>& ChangeDefs() {
    using Q = TQuantityRows;
    // clang-format off
    static const std::vector<TChangeDef> defs = {
        {.name = "separateWork", .print = PrintQuantityStatement, .form = F::DetailChange,
         .title = kSeparateWorkTitle, .rows = Q::Increased},
        {.name = "quantityCalculation", .print = PrintCalculationSheets,
         .form = F::DetailChangePPS71},
        {.name = "quantityChanges", .print = PrintQuantityStatement, .form = F::DetailChangePPS6,
         .title = kQuantityChangeTitle, .rows = Q::Changed},
        {.name = "quantityChangesOrganisationLayout", .print = PrintQuantityStatement,
         .form = F::DetailChangePPS6, .labourApartForm = F::DetailChangeEWP,
         .title = kQuantityChangeTitle, .rows = Q::Changed},
        {.name = "reasonChange", .print = PrintReasonStatement, .form = F::ReasonChange,
         .ppsForm = F::ReasonChangePPS6, .ppsOrderers = {"101"}, .title = kReasonTitle},
        {.name = "reasonChangePlain", .print = PrintReasonStatement, .form = F::ReasonChange,
         .title = kReasonTitle},
        {.name = "reasonChangeWithCode", .print = PrintReasonStatement,
         .form = F::ReasonChangekrCom, .title = kReasonTitle},
        {.name = "reasonChangeWithCodeAndNewItems", .print = PrintReasonStatement,
         .form = F::ReasonChangekrCom, .title = kReasonTitle, .newItems = true},
        {.name = "reasonCalculation", .print = PrintReasonStatement, .form = std::nullopt,
         .ppsForm = F::ReasonChangePPS7, .ppsOrderers = {"101", "108"}, .title = kCalcTitle},
        {.name = "reasonChangePps", .print = PrintReasonStatement, .form = F::ReasonChange,
         .ppsForm = F::ReasonChangePPS6, .ppsOrderers = {"101", "108"}, .title = kReasonTitle},
        {.name = "addedWork", .print = PrintAddedItems, .form = F::HipassDetailChange,
         .title = kSeparateWorkTitle},
        {.name = "increasedQuantities", .print = PrintIncreasedQuantities,
         .form = F::DetailincrqtyHIPASS, .title = kIncreasedTitle, .rows = Q::GrownOverDesign},
    };
    // clang-format on
    return defs;
}

const TChangeDef& ChangeDef(std::string_view name) {
    // Throws for a name that matches no row in the table.
    return FindDefinition(ChangeDefs(), name, "change statement");
}

// The PPS form wins first, then the labour-apart form, then the default form. For example,
// reasonChange with judge way 5 and orderer "101" gives ReasonChangePPS6, and with judge way 4
// gives ReasonChange. reasonCalculation with orderer "200" gives none.
std::optional<TChangeForm> ChooseChangeForm(std::string_view name, const TChangeSettings& s) {
    const TChangeDef& d = ChangeDef(name);
    const auto& orderers = d.ppsOrderers;
    if (d.ppsForm && s.judgeWay >= 5 &&
        std::find(orderers.begin(), orderers.end(), s.orderOrgId) != orderers.end())
        return d.ppsForm;
    // Because of short-circuit evaluation, the organisation profile is built only for judge-way
    // type 1 on rows that have a labour-apart form.
    if (d.labourApartForm && s.judgeWayType == 1 && TOrgProfile(s.orgNo).LabourApartLayouts())
        return d.labourApartForm;
    return d.form;
}

void RunChangeStatement(TJobContext& job, int) {
    const TGlobal& g = job.global;
    // A job without a def looks up the empty name, which no row has, so the lookup throws.
    const TChangeDef& def = ChangeDef(job.def ? job.def : "");
    const std::optional<TChangeForm> form =
        ChooseChangeForm(def.name, {g.iOrgNo, g.iJudgeWay, g.iJudgeWayType, g.sOrderOrgId});
    // When no form is chosen the job prints nothing and shows no message; the code argument is not
    // used.
    if (form) def.print(job, def, *form);
}

} // namespace reports::change
} // namespace tw
