#include "reports/change/ChangeJobs.h"

#include "bid/u_dm_main.h"
#include "reports/Preview.h"
#include "reports/detail/BidDetailJobs.h"

#include <memory>
#include <stdexcept>

namespace tw {
namespace reports::change {
namespace {

using F = TChangeForm;

constexpr const char* kSeparateWorkTitle = "제30조 제4호에 따른 별도공종 내역서";
constexpr const char* kQuantityChangeTitle = "물량증감내역서";
constexpr const char* kReasonTitle = "변경 사유 내역서";
constexpr const char* kCalcTitle = "수량산출서";
constexpr const char* kAddedWorkTitle = "공종추가 내역서";
constexpr const char* kIncreasedTitle = "증가되는 물량에 따른 내역서";

bool PpsOrder(const TChangeSettings& s) {
    return s.orderOrgId == "101" || s.orderOrgId == "108";
}

detail::TBidDetailHeader Header(const TJobContext& job, std::string title, std::string partName) {
    detail::TBidDetailHeader h = detail::BidHeader(job.global);
    h.title = std::move(title);
    h.partName = std::move(partName);
    h.reviewAlways = true;
    return h;
}

void PreviewRows(TJobContext& job, F form, std::string title, std::string partName,
                 std::vector<TChangeRow> rows) {
    detail::TBidDetailReport report(TwoLineForm(form), Header(job, std::move(title),
                                                              std::move(partName)),
                                    std::move(rows));
    Preview(report.Report());
}

// Items and added items of a part with the closing "계"; the message when there are none.
void PreviewQuantityStatement(TJobContext& job, F form, const char* title, TQuantityRows which) {
    db::TSqlDatabase& db = *job.dm.dbMain;
    const std::string partCd = job.PartCode();
    std::vector<TChangeRow> rows = QueryQuantityRows(db, partCd, which);
    if (IsFirstPart(db, partCd)) {
        std::vector<TChangeRow> added = QueryAddedRows(db, true, false);
        rows.insert(rows.end(), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    }
    if (rows.empty()) {
        job.ShowMessage(kNoChangeData);
        return;
    }
    rows.push_back(SumRow(rows));
    PreviewRows(job, form, title, detail::QueryPartName(db, partCd), std::move(rows));
}

// The quantity calculation sheets of a part: its changed quantities, then the new items.
void PreviewCalcSheets(TJobContext& job) {
    db::TSqlDatabase& db = *job.dm.dbMain;
    const std::string partCd = job.PartCode();
    std::vector<TCalcRow> changed = QueryCalcRows(db, partCd);
    std::vector<TCalcRow> added;
    if (IsFirstPart(db, partCd)) added = QueryNewItemCalcRows(db);
    if (changed.empty() && added.empty()) {
        job.ShowMessage(kNoChangeData);
        return;
    }
    const TGlobal& g = job.global;
    const std::string partName = detail::QueryPartName(db, partCd);
    const std::string footer = g.sBidName + "( " + g.sConstCd + " )";
    std::vector<std::unique_ptr<TCalcReport>> members;
    if (!changed.empty())
        members.push_back(std::make_unique<TCalcReport>(F::DetailChangePPS71, std::move(changed),
                                                        partName, footer, g.sCoName));
    if (!added.empty())
        members.push_back(std::make_unique<TCalcReport>(F::DetailChangePPS72, std::move(added),
                                                        partName, footer, g.sCoName));
    // Named by the members that print, one after the other.
    std::string names;
    for (const auto& m : members)
        names += (names.empty() ? "" : "+") + m->Report().ClassName();
    report::CompositeReport composite(names);
    composite.title = members.front()->Report().title;
    composite.addReports = [&members](report::CompositeReport& c) {
        for (const auto& m : members) c.Add(m->Report());
    };
    Preview(composite);
}

} // namespace

std::vector<TChangeForm> ChooseChangeForms(int job, const TChangeSettings& s) {
    const bool ewp = (s.orgNo == 14 || s.orgNo == 16) && s.judgeWayType == 1;
    switch (job) {
    case 26:
        return {F::DetailChange};
    case 118:
        if (s.orgNo == 1) return {F::DetailChangePPS71, F::DetailChangePPS72};
        return {F::DetailChangePPS6};
    case 122:
        return {ewp ? F::DetailChangeEWP : F::DetailChangePPS6};
    case 27:
        return {s.judgeWay >= 5 && s.orderOrgId == "101" ? F::ReasonChangePPS6 : F::ReasonChange};
    case 45:
        return {F::ReasonChange};
    case 46:
    case 147:
        return {F::ReasonChangekrCom};
    case 124:
        if (s.orgNo == 1) {
            if (s.judgeWay > 4 && PpsOrder(s)) return {F::ReasonChangePPS7};
            return {};
        }
        return {s.judgeWay > 4 && PpsOrder(s) ? F::ReasonChangePPS6 : F::ReasonChange};
    case 43:
        return {F::HipassDetailChange};
    case 53:
        return {F::DetailincrqtyHIPASS};
    default:
        break;
    }
    throw std::logic_error("job " + std::to_string(job) + " prints no change statement");
}

void RunChangeStatement(TJobContext& job, int code) {
    const TGlobal& g = job.global;
    const std::vector<TChangeForm> forms =
        ChooseChangeForms(code, {g.iOrgNo, g.iJudgeWay, g.iJudgeWayType, g.sOrderOrgId});
    if (forms.empty()) return;
    db::TSqlDatabase& db = *job.dm.dbMain;
    const F form = forms.front();
    switch (form) {
    case F::DetailChange:
        PreviewQuantityStatement(job, form, kSeparateWorkTitle, TQuantityRows::Increased);
        return;
    case F::DetailChangePPS6:
    case F::DetailChangeEWP:
        PreviewQuantityStatement(job, form, kQuantityChangeTitle, TQuantityRows::Changed);
        return;
    case F::DetailChangePPS71:
    case F::DetailChangePPS72:
        PreviewCalcSheets(job);
        return;
    case F::ReasonChange:
    case F::ReasonChangePPS6:
    case F::ReasonChangekrCom:
        PreviewRows(job, form, kReasonTitle, {}, QueryReasonRows(db, code == 147));
        return;
    case F::ReasonChangePPS7:
        PreviewRows(job, form, kCalcTitle, {}, QueryReasonRows(db, false));
        return;
    case F::HipassDetailChange: {
        std::vector<TChangeRow> rows = QueryAddedRows(db, false, true);
        if (!rows.empty()) rows.push_back(SumRow(rows));
        PreviewRows(job, form, g.iOrgNo == 5 ? kAddedWorkTitle : kSeparateWorkTitle, {},
                    std::move(rows));
        return;
    }
    case F::DetailincrqtyHIPASS: {
        const std::string partCd = job.PartCode();
        std::vector<TChangeRow> rows = QueryQuantityRows(
            db, partCd, g.iOrgNo == 5 ? TQuantityRows::Increased : TQuantityRows::GrownOverDesign);
        if (!rows.empty()) rows.push_back(SumRow(rows));
        PreviewRows(job, form, kIncreasedTitle, detail::QueryPartName(db, partCd),
                    std::move(rows));
        return;
    }
    }
}

} // namespace reports::change
} // namespace tw
