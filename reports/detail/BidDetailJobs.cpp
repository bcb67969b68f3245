#include "reports/detail/BidDetailJobs.h"

#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "platform/ui.h"
#include "reports/Preview.h"

#include <initializer_list>
#include <stdexcept>

namespace tw {
namespace reports::detail {
namespace {

using F = TBidDetailForm;

bool In(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

bool Between(int value, int low, int high) {
    return value >= low && value <= high;
}

constexpr TChangeScope kFull{true, true};
constexpr TChangeScope kWithoutAdded{true, false};
constexpr TChangeScope kExistingOnly{false, false};

} // namespace

TBidDetailChoice ChooseBidDetail(int job, const TBidDetailSettings& s) {
    const int jw = s.judgeWay;
    const bool plainKind = s.bidKind == "0" || s.bidKind == "A0";
    const bool pps = s.orderOrgId == "101";
    switch (job) {
    case 75:
        if (Between(jw, 0, 2)) return {plainKind ? F::General : F::A1or1, kFull};
        return {F::LME2, kFull};
    case 6:
        if (Between(jw, 0, 2) || (jw == 5 && pps)) {
            if (plainKind) return {F::General, kFull};
            return {jw == 5 && pps ? F::ORIA1or1 : F::A1or1, kFull};
        }
        return {jw >= 5 && pps ? F::LME2PPSORI : F::LME2, kFull};
    case 123:
        if (Between(jw, 0, 2) || In(jw, {5, 6, 11, 13}) || (jw == 8 && pps && !s.fileSpecVer)) {
            if (plainKind) return {F::General, kFull};
            return {In(jw, {5, 6, 8}) && pps ? F::ORIA1or1 : F::A1or1, kFull};
        }
        return {jw >= 5 && pps ? F::LME2PPSORI : F::LME2, kFull};
    case 87:
        if (Between(jw, 0, 2) || jw == 6) return {plainKind ? F::General : F::A1or1, kFull};
        return {F::LME2, kWithoutAdded};
    case 141:
        if (jw == 6 || jw == 8) return {plainKind ? F::General : F::ORIA1or1, kFull};
        return {F::LME2PPSORI, kExistingOnly};
    case 44: {
        const bool ewpOrg = (s.orgNo == 14 || s.orgNo == 16) && s.judgeWayType == 1;
        if (Between(jw, 0, 2) || In(jw, {5, 7, 8, 9, 11, 13})) {
            if (plainKind) return {F::General, kFull};
            if (s.orgNo == 13) return {F::A2orori2_LT, kFull};
            if (In(jw, {5, 7, 8, 9, 11, 13})) return {ewpOrg ? F::EWP : F::A2orori2, kFull};
            return {F::A1or1, kFull};
        }
        if (In(s.orgNo, {14, 16, 17, 18, 19}) && s.judgeWayType == 1) return {F::LME_EWPORI, kFull};
        if (Between(s.orgNo, 2, 10) || Between(s.orgNo, 13, 19)) return {F::LMEKRKWHPORI, kFull};
        return {F::LME2, kFull};
    }
    case 146:
        return {F::LMEKRKWHPORI, kWithoutAdded};
    default:
        break;
    }
    throw std::logic_error("job " + std::to_string(job) + " prints no bid detail statement");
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

void RunBidDetail(TJobContext& form, int job) {
    const TGlobal& g = form.global;
    const TBidDetailChoice choice =
        ChooseBidDetail(job, {g.iJudgeWay, g.iJudgeWayType, g.iOrgNo, g.sBidKind, g.sOrderOrgId,
                              g.bFileSpecVer != 0});
    db::TSqlDatabase& db = *form.dm.dbMain;
    const std::string partCd = form.PartCode();

    std::vector<TCurrentRow> current;
    std::vector<TChangeRow> change;
    const bool isChange = IsChangeForm(choice.form);
    if (isChange)
        change = QueryChangeRows(db, partCd, choice.scope);
    else
        current = QueryCurrentRows(db, partCd);
    TBidDetailHeader header = BidHeader(g);
    header.partName = QueryPartName(db, partCd);
    if (isChange ? change.empty() : current.empty()) {
        form.ShowMessage(bid::kNoData);
        return;
    }
    TBidDetailReport report(choice.form, std::move(header), std::move(current), std::move(change));
    Preview(report.Report());
}

} // namespace reports::detail
} // namespace tw
