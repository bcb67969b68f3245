/*
 * Chooses the report form for a bid detail statement job and prints it. Each row of the table in
 * BidDetailDefs names the judge ways that print the current statement and the forms they use.
 * ChooseBidDetail reads that row together with the bid's settings and its organisation's profile.
 * RunBidDetail then queries the chosen statement's rows for the job's part, builds the header from
 * the bid globals and previews the report. The choice must come first because the form decides
 * whether current or change rows are read.
 */
#include "reports/detail/BidDetailJobs.h"

#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "job/OrgProfile.h"
#include "platform/ui.h"
#include "reports/Preview.h"

#include <algorithm>
#include <stdexcept>

namespace tw {
namespace reports::detail {
namespace {

using F = TBidDetailForm;

bool In(int value, const std::vector<int>& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

constexpr TChangeScope kWithoutAdded{true, false};
constexpr TChangeScope kExistingOnly{false, false};

} // namespace

const std::vector<TBidDetailDef>& BidDetailDefs() {
    // clang-format off
    static const std::vector<TBidDetailDef> defs = {
        {.name = "bidDetail", .current = {0, 1, 2}, .currentPps = {5}, .currentOriPps = {5},
         .changeFormPps = F::LME2PPSORI},
        {.name = "bidDetailWithoutPpsForms", .current = {0, 1, 2}},
        {.name = "bidDetailWiderCurrent", .current = {0, 1, 2, 5, 6, 11, 13},
         .currentPpsUnversioned = {8}, .currentOriPps = {5, 6, 8}, .changeFormPps = F::LME2PPSORI},
        {.name = "bidDetailWithoutAddedItems", .current = {0, 1, 2, 6}, .scope = kWithoutAdded},
        {.name = "bidDetailExistingItems", .current = {6, 8}, .currentForm = F::ORIA1or1,
         .changeForm = F::LME2PPSORI, .scope = kExistingOnly},
        {.name = "bidDetailOrganisationLayouts", .current = {0, 1, 2, 5, 7, 8, 9, 11, 13},
         .currentStandardWork = {5, 7, 8, 9, 11, 13}, .organisationLayouts = true},
        {.name = "bidDetailChangeRemarks", .current = {}, .changeForm = F::LMEKRKWHPORI,
         .scope = kWithoutAdded},
    };
    // clang-format on
    return defs;
}

const TBidDetailDef& BidDetailDef(std::string_view name) {
    return FindDefinition(BidDetailDefs(), name, "bid detail statement");
}

// The current statement is tested first. Example for bidDetail: judge way 5, ordering organisation
// "101", bid kind "B". The way is in currentPps, so the statement is current. The kind is not
// plain and the row has no standard-work ways, so currentOriPps gives ORIA1or1. With judge way 6
// instead, the statement is not current, and changeFormPps with way ≥ 5 gives LME2PPSORI.
TBidDetailChoice ChooseBidDetail(std::string_view name, const TBidDetailSettings& s) {
    const TBidDetailDef& d = BidDetailDef(name);
    const TOrgProfile org(s.orgNo);
    const int jw = s.judgeWay;
    const bool plainKind = s.bidKind == "0" || s.bidKind == "A0";
    const bool pps = s.orderOrgId == "101";
    const bool typeOne = s.judgeWayType == 1;
    const bool current = In(jw, d.current) || (pps && In(jw, d.currentPps)) ||
                         (pps && !s.fileSpecVer && In(jw, d.currentPpsUnversioned));
    // Current forms return an empty scope because no change rows are read for them. Plain kinds
    // print General even where organisation layouts apply.
    if (current) {
        if (plainKind) return {F::General, {}};
        if (d.organisationLayouts && org.LabourOnlyLayouts()) return {F::A2orori2_LT, {}};
        if (In(jw, d.currentStandardWork))
            return {org.LabourApartLayouts() && typeOne ? F::EWP : F::A2orori2, {}};
        if (pps && In(jw, d.currentOriPps)) return {F::ORIA1or1, {}};
        return {d.currentForm, {}};
    }
    // Organisation layouts take precedence over the row's organisation-"101" change form and over
    // its default change form.
    if (d.organisationLayouts && typeOne && org.LabourApartChangeLayout())
        return {F::LME_EWPORI, d.scope};
    if (d.organisationLayouts && org.ChangeLayoutWithoutReview()) return {F::LMEKRKWHPORI, d.scope};
    if (d.changeFormPps && jw >= 5 && pps) return {*d.changeFormPps, d.scope};
    return {d.changeForm, d.scope};
}

TBidDetailHeader BidHeader(const TGlobal& g) {
    TBidDetailHeader h;
    h.bidName = g.sBidName;
    h.constCd = g.sConstCd;
    h.coName = g.sCoName;
    h.stdMarketPrice = g.bStdMarketPrice != 0;
    h.refPriceName = g.sRefPriceName;
    h.judgeWay = g.iJudgeWay;
    h.orderOrgId = g.sOrderOrgId;
    h.bidKind = g.sBidKind;
    return h;
}

// A job row without def is looked up under an empty name, which BidDetailDef rejects.
void RunBidDetail(TJobContext& form, int) {
    const TGlobal& g = form.global;
    const TBidDetailChoice choice =
        ChooseBidDetail(form.def ? form.def : "", {g.iJudgeWay, g.iJudgeWayType, g.iOrgNo,
                                                   g.sBidKind, g.sOrderOrgId, g.bFileSpecVer != 0});
    db::TSqlDatabase& db = *form.dm.dbMain;
    const std::string& partCd = form.params.Part();

    std::vector<TCurrentRow> current;
    std::vector<TChangeRow> change;
    const bool isChange = IsChangeForm(choice.form);
    // Only the list the form prints is queried; the other one stays empty.
    if (isChange)
        change = QueryChangeRows(db, partCd, choice.scope);
    else
        current = QueryCurrentRows(db, partCd);
    TBidDetailHeader header = BidHeader(g);
    header.partName = QueryPartName(db, partCd);
    // The check covers only the queried list, so an empty part shows the message instead of an
    // empty preview.
    if (isChange ? change.empty() : current.empty()) {
        form.ShowMessage(bid::kNoData);
        return;
    }
    // The rows are moved into the report, which keeps them for as long as it prints.
    TBidDetailReport report(choice.form, std::move(header), std::move(current), std::move(change));
    Preview(report.Report());
}

} // namespace reports::detail
} // namespace tw
