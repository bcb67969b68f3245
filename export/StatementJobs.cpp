/*
 * Turns one statement export definition into a written sheet. RunStatementExportJob looks up the
 * definition by the job's name and hands it to RunStatementDef. That function checks for refusal
 * and for the part, proposes a file name and asks for a file, and lets the layout choose the
 * columns. It then opens the rows and loads only the lookup maps they need. RunStatementExport
 * receives a fillRow callback that derives each requested row with DeriveRow or DeriveCostRow,
 * plus hooks for the hidden stamp, closing line, subtotals and totals as the definition's mark
 * asks. Memo1 holds the remark rules, which StatementRemark also exposes.
 */
#include "export/StatementJobs.h"
#include "export/StatementDef.h"

#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/CodeTexts.h"
#include "bid/OriginStamp.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "xls/XlsWorkbook.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace tw {
namespace exports {

using F = TStatementField;
using K = TCellKind;

// ---- Derived values ---------------------------------------------------------------------------

std::string QuantityChangeText(double value) {
    // Prints the change with five fixed decimals, then strips trailing zeros and a bare point. For
    // example, 2.5 prints as "2.50000" and becomes "2.5", and 3.0 becomes "3".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value prints as "-0.00000" and strips to "-0", which is shown as "0".
    if (text == "-0") text = "0";
    return text;
}

namespace {

// Parses the leading digits of the trimmed text; text that does not start with a number gives 0.
int ToInt(const std::string& text) {
    int value = 0;
    const std::string t = Trimmed(text);
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// Everything Memo1 needs besides the row. kindNames points at a map that must outlive every call
// that uses this context.
struct TMemoContext {
    TRemarkList list;
    bool byKindNames; // the organisation's remarks name the kinds by the code table
    bool org101Kinds; // the organisation's remarks name ordering organisation 101's kinds
    int orderOrgId;
    int judgeWay;
    const std::map<std::string, std::string>* kindNames; // the code table's kind names
};

TMemoContext MemoContext(const TRemarkList& list, const TOrgProfile& org, int orderOrgId,
                         int judgeWay, const std::map<std::string, std::string>& kindNames) {
    return {list,
            org.RemarksUseKindNames(),
            org.RemarksNameOrderingOrg101Kinds(),
            orderOrgId,
            judgeWay,
            &kindNames};
}

const char* const kPermitPriceQty = "물량내역수정 허용 공종(수량,단가)";
const char* const kPermitQty = "물량내역수정 허용 공종(수량)";
const char* const kPermit = "물량내역수정 허용 공종";
const char* const kHeading = "공종(입력불가)";

struct TKindText {
    const char* kind;
    bool itemsOnly; // class "S" only
    const char* text;
};

// Remarks by kind. An entry marked itemsOnly applies only to class "S" rows, so kind "4" also
// labels headings.
const TKindText kKindTexts[] = {
    {"1", true, "무대(입력불가)"},         {"2", true, "관급자재내역(입력불가)"},
    {"3", true, "관급자재공종(입력불가)"}, {"4", false, "미확정설계공종(PS)(입력불가)"},
    {"5", true, "제요율적용제외공종"},     {"7", true, "PS내역(입력불가)"},
};

// Further kinds of ordering organisation 101, items only.
const TKindText kOrg101KindTexts[] = {
    {"9", true, "안전관리비(입력불가)"},
    {"18", true, "품질관리비(입력불가)"},
    {"19", true, "음(-)의 금액(입력불가)"},
    {"20", true, "PS(안전관리비)(입력불가)"},
    {"21", true, "작업설등"},
    {"22", true, "작업설등(입력불가)"},
};

// Provisional sums and fixed overheads of the statements split by work category; ordering
// organisation 101 numbers two of them otherwise.
const TKindText kProvisionalKindTexts[] = {
    {"8", true, "TAB(PS/입력불가)"},         {"9", true, "설치-완제품비(PS/입력불가)"},
    {"10", true, "임목폐기물(PS/입력불가)"}, {"11", true, "안전관리비(입력불가)"},
    {"17", true, "품질관리비(입력불가)"},
};
// The two kinds that replace the general provisional list when the ordering organisation is 101.
const TKindText kProvisionalKindTexts101[] = {
    {"9", true, "안전관리비(입력불가)"},
    {"18", true, "품질관리비(입력불가)"},
};

// Quantity changes are allowed only under judge way 3 or 4, or 7 when asked. The row must also be
// an item whose estimate trade is present and not "0", and whose NPERMITQTY is 0.
bool PermitsChange(const TMemoRow& r, const TMemoContext& c, bool judgeWay7) {
    const bool way = c.judgeWay == 3 || c.judgeWay == 4 || (judgeWay7 && c.judgeWay == 7);
    return way && r.cls == "S" && r.estimateKnown && r.estimateGJ != "0" && r.npermitZero;
}

// The remark by the code table's kind names.
std::string MemoKindNames(const TMemoRow& r, const TMemoContext& c) {
    // A kind missing from the table gives an empty name, so a kind-1 item would get "(입력불가)"
    // alone.
    auto name = [&](const std::string& kind) {
        const auto it = c.kindNames->find(kind);
        return it == c.kindNames->end() ? std::string() : it->second;
    };
    const bool item = r.cls == "S";
    // The checks run in a fixed order, and the first match wins. Items of kinds 1, 2, 3 and 7 are
    // marked as not enterable, kinds 5 and 6 get the plain name, and kind 4 is marked for any
    // class.
    if (item && (r.kind == "1" || r.kind == "2" || r.kind == "3" || r.kind == "7"))
        return name(r.kind) + "(입력불가)";
    if (item && (r.kind == "5" || r.kind == "6")) return name(r.kind);
    if (r.kind == "4") return name(r.kind) + "(입력불가)";
    // An item with a code and NPERMITQTY 0 allows price and quantity changes here regardless of
    // the ordering organisation. The judge-way rule is checked next, without judge way 7.
    if (item && !r.acode.empty() && r.npermitZero) return kPermitPriceQty;
    if (PermitsChange(r, c, false)) return kPermit;
    if (r.cls == "G") return kHeading;
    return {};
}

// Remark precedence: kind-name mode replaces everything, then fixed kind texts, then ordering
// organisation 101's kinds, then the provisional kinds, then the permit texts, and finally
// headings.
std::string Memo1(const TMemoRow& r, const TMemoContext& c) {
    if (c.byKindNames || c.list.kindNamesForAll) return MemoKindNames(r, c);
    const bool item = r.cls == "S";
    for (const TKindText& k : kKindTexts)
        if (r.kind == k.kind && (item || !k.itemsOnly)) return k.text;
    if ((c.org101Kinds || c.list.org101KindsForAll) && c.orderOrgId == 101 && item)
        for (const TKindText& k : kOrg101KindTexts)
            if (r.kind == k.kind) return k.text;
    if (c.list.provisionalKinds && item) {
        if (c.orderOrgId == 101) {
            for (const TKindText& k : kProvisionalKindTexts101)
                if (r.kind == k.kind) return k.text;
        } else {
            for (const TKindText& k : kProvisionalKindTexts)
                if (r.kind == k.kind) return k.text;
        }
    }
    // With permitAny set, any item with NPERMITQTY 0 gets that text, code or not, and the
    // ordering-organisation and judge-way rules are skipped.
    if (c.list.permitAny) {
        if (item && r.npermitZero) return c.list.permitAny;
    } else {
        // Without permitAny, the text depends on the ordering organisation. For example, an item
        // with code "A1" and NPERMITQTY 0 gets kPermitPriceQty under 101 or 102, and kPermitQty
        // under 103.
        const bool permitted = item && !r.acode.empty() && r.npermitZero;
        if (permitted && (c.orderOrgId == 101 || c.orderOrgId == 102 ||
                          (c.orderOrgId == 105 && c.list.permitPriceQty105)))
            return kPermitPriceQty;
        if (permitted && c.orderOrgId == 103) return kPermitQty;
        if (PermitsChange(r, c, c.list.permitUnderJudgeWay7)) return kPermit;
    }
    if (r.cls == "G") return kHeading;
    return {};
}

// Index 0 is empty so that a one-digit code indexes the array directly; itemKindCodes caps how
// many codes are named.
const char* const kItemKinds[] = {"",         "기타사유평가", "주요자재",   "단일직종 노무비",
                                  "일반자재", "품질시험비",   "환경관리비", "신기술(특허)적용"};

// ---- Queries ------------------------------------------------------------------------------------

// The statement query's columns: raw values; every value that reaches the sheet is derived below.
constexpr const char* kStatementColumns =
    "a.BD_DetailCd, a.ED_NUM, a.BD_Name, a.BD_Level, a.BD_Class, a.BD_Kind, a.BD_Size, "
    "a.BD_Unit, a.BD_Qty, a.BD_ORIQTY, a.BD_DetailCd, a.BD_MPrice, a.BD_LPrice, a.BD_EPrice, "
    "a.BD_TPrice, a.BD_MCost, a.BD_LCost, a.BD_ECost, a.BD_TCost, a.BD_Memo, a.ED_ITEMKIND, "
    "a.BD_EstimateGJ, a.BD_ACode, a.BD_OriCode, a.BD_BUYTAX, a.BD_INSURANCEQTY, a.BD_WORKNAME, "
    "a.BD_NPERMITQTY, a.BD_NPERMITTYPE, a.BD_BUYTAXCALCTYPE, a.BD_MsPrice, a.BD_LsPrice, "
    "a.BD_EsPrice, a.BD_TsPrice, a.BP_Cd";

// The newly registered items in the columns of the statement query: no item number, code or
// reference prices; their quantity may change.
constexpr const char* kNewItemColumns =
    "n.BD_DetailCd, '', n.BD_Name, n.BD_Level, n.BD_Class, n.BD_Kind, n.BD_Size, n.BD_Unit, "
    "n.BD_Qty, n.BD_ORIQTY, n.BD_DetailCd, n.BD_MPrice, n.BD_LPrice, n.BD_EPrice, n.BD_TPrice, "
    "n.BD_MCost, n.BD_LCost, n.BD_ECost, n.BD_TCost, n.BD_Memo, '', n.BD_EstimateGJ, '', '', "
    "NULL, NULL, NULL, 0, n.BD_NPERMITTYPE, NULL, NULL, NULL, NULL, NULL, n.BP_Cd";

// Positions in the select lists, in the same order. kStatementColumns and kNewItemColumns must
// keep this order for both halves of the UNION. cAddQtyKey reads the second BD_DetailCd copy.
enum Col {
    cDetailCd,
    cNum,
    cName,
    cLevel,
    cClass,
    cKind,
    cSize,
    cUnit,
    cQty,
    cOriQty,
    cAddQtyKey,
    cMPrice,
    cLPrice,
    cEPrice,
    cTPrice,
    cMCost,
    cLCost,
    cECost,
    cTCost,
    cMemo,
    cItemKind,
    cEstimateGJ,
    cACode,
    cOriCode,
    cBuyTax,
    cInsuranceQty,
    cWorkName,
    cNPermitQty,
    cNPermitType,
    cBuyTaxCalcType,
    cMsPrice,
    cLsPrice,
    cEsPrice,
    cTsPrice,
    cPartCd
};

// Added quantities of the part by item; several of one item count together.
std::map<std::string, double> AddedQuantities(db::TSqlDatabase& db, const std::string& part) {
    // Keyed by detail code alone, since the query reads one part. Two rows of one item add up, so
    // 1.5 and 2 give 3.5.
    std::map<std::string, double> added;
    db.AddTextParam(":BP_CD", part);
    auto rs =
        db.OpenResult("SELECT BD_DetailCd, BD_ADDQTY FROM Bid_DETAILAddqty WHERE BP_CD = :BP_CD");
    for (; !rs->AtEnd(); rs->StepForward()) added[rs->TextAt(0)] += rs->FloatAt(1);
    return added;
}

// The separator keeps part and detail apart, so part "1" with detail "23" and part "12" with
// detail "3" get different keys.
std::string ItemKey(const std::string& part, const std::string& detail) {
    return part + '\x1f' + detail;
}

// A subcontract row of an item: the quantity, the four unit prices and the four amounts.
using TSubRow = std::array<std::string, 9>;

// The subcontract rows by item, from BID_SUBCONTRACT (one part) or BID_INDUSTRYPARTSPEC (one
// industry).
std::map<std::string, TSubRow> SubRows(db::TSqlDatabase& db, TRowSource source,
                                       const std::string& key);

// A number of the database as text with 15 significant digits, as the grid holds it.
std::string NumberText(const db::TSqlTable& t, int column) {
    // A negative index or a missing value gives empty text. Integers print their digits, floats go
    // through GeneralText15, and any other kind returns the stored text.
    if (column < 0 || t.IsAbsent(column)) return {};
    char buf[64];
    std::to_chars_result r{};
    switch (t.ValueKind(column)) {
    case db::TSqlColumnKind::Integer:
        r = std::to_chars(buf, buf + sizeof buf, t.IntegerAt(column));
        break;
    case db::TSqlColumnKind::Float:
        return GeneralText15(t.FloatAt(column));
    default:
        return t.TextAt(column);
    }
    return r.ec == std::errc() ? std::string(buf, r.ptr) : t.TextAt(column);
}

std::string NumberText(double value) {
    return GeneralText15(value);
}

// Both tables give columns in the same order, so result columns 2 to 10 fill the nine slots. When
// two rows share a part and detail, the later row replaces the earlier one.
std::map<std::string, TSubRow> SubRows(db::TSqlDatabase& db, TRowSource source,
                                       const std::string& key) {
    std::map<std::string, TSubRow> rows;
    const char* columns = "BP_Cd, BD_DetailCd, BD_QTY, BD_SUBMPRICE, BD_SUBLPRICE, BD_SUBEPRICE, "
                          "BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST";
    std::unique_ptr<db::TSqlTable> rs;
    if (source == TRowSource::Industry) {
        db.AddTextParam(":IND", key);
        rs = db.OpenResult(std::string("SELECT ") + columns +
                           " FROM BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = :IND");
    } else {
        db.AddTextParam(":BP_CD", key);
        rs = db.OpenResult(std::string("SELECT ") + columns +
                           " FROM BID_SUBCONTRACT WHERE BP_Cd = :BP_CD");
    }
    for (; !rs->AtEnd(); rs->StepForward()) {
        TSubRow& row = rows[ItemKey(rs->TextAt(0), rs->TextAt(1))];
        for (int i = 0; i < 9; ++i) row[static_cast<std::size_t>(i)] = NumberText(*rs, 2 + i);
    }
    return rows;
}

using TRowValues = std::array<std::string, static_cast<std::size_t>(F::Count_)>;

// The maps behind these pointers belong to RunStatementDef and must live as long as fillRow is
// called.
struct TDeriveContext {
    TMemoContext memo;
    std::string refPriceName;
    int itemKindCodes;
    const std::map<std::string, double>* added;
    const std::map<std::string, TSubRow>* sub;
    const std::map<std::string, std::string>* partNames;
    std::string regText;
    bool noMaterialExpense; // material and expense prices and amounts stay empty
    // The fields the layout shows: the costly ones are derived only when shown.
    std::array<bool, static_cast<std::size_t>(F::Count_)> shown{};

    // Checks an inclusive range of TStatementField values, so it relies on the fields between
    // first and last being declared contiguously.
    bool ShowsAny(F first, F last) const {
        for (int f = static_cast<int>(first); f <= static_cast<int>(last); ++f)
            if (shown[static_cast<std::size_t>(f)]) return true;
        return false;
    }
};

// Rows with no added quantity count as 0, which also covers industry jobs, whose map stays empty.
double Added(const TDeriveContext& c, const db::TSqlTable& t) {
    const auto it = c.added->find(t.TextAt(cAddQtyKey));
    return it == c.added->end() ? 0.0 : it->second;
}

// Any other code, including an empty one, gives empty text.
const char* BuyTaxCalcTypeName(const std::string& code) {
    if (code == "1") return "공동주택";
    if (code == "2") return "업무근생";
    if (code == "3") return "지하주차장";
    return "";
}

// An amount of quantity times price, cut to whole won as the statement's amounts are.
std::string CutAmount(const std::string& qty, const std::string& price) {
    // Either side empty gives empty text rather than zero. The product is taken in long double
    // before TruncNear.
    if (qty.empty() || price.empty()) return {};
    return NumberText(static_cast<double>(
        TruncNear(static_cast<long double>(TextToAmount(qty)) * TextToAmount(price))));
}

// Fills every field the row source supplies into `v`, which is reused from row to row. Fields
// guarded by ShowsAny and left unshown keep an earlier row's value, which is harmless only because
// no column reads them.
void DeriveRow(const db::TSqlTable& t, const TDeriveContext& c, TRowValues& v) {
    auto set = [&](F f, std::string s) { v[static_cast<std::size_t>(f)] = std::move(s); };
    auto get = [&](F f) -> const std::string& { return v[static_cast<std::size_t>(f)]; };
    const std::string cls = t.TextAt(cClass);
    const bool item = cls == "S";
    const bool heading = cls == "G";

    set(F::Underscore, "_");
    set(F::DetailCd, t.TextAt(cDetailCd));
    set(F::Num, t.TextAt(cNum));
    // The name is shown only for levels 1 to 12; a missing or out-of-range level blanks it.
    const std::int64_t level = t.IntegerAt(cLevel);
    set(F::Name, !t.IsAbsent(cLevel) && level >= 1 && level <= 12 ? Trimmed(t.TextAt(cName))
                                                                  : std::string());
    set(F::Size, item ? Trimmed(t.TextAt(cSize)) : std::string());
    // A heading shows its unit only when its quantity is above 1.
    if (heading)
        set(F::Unit, t.FloatAt(cQty) > 1 ? Trimmed(t.TextAt(cUnit)) : std::string());
    else
        set(F::Unit, Trimmed(t.TextAt(cUnit)));
    set(F::Qty, item ? NumberText(t, cQty) : std::string());
    set(F::OriQty, !item ? std::string() : t.IsAbsent(cOriQty) ? "0" : NumberText(t, cOriQty));
    // Computed for every class. For example, a quantity of 12, an original of 10 and an added 0.5
    // give "2.5". A missing quantity or original leaves the field empty.
    if (t.IsAbsent(cQty) || t.IsAbsent(cOriQty))
        set(F::IncrQty, {});
    else
        set(F::IncrQty, QuantityChangeText(t.FloatAt(cQty) - t.FloatAt(cOriQty) + Added(c, t)));

    // Reads cMPrice + i, so it needs the eight price and cost columns contiguous in Col. Non-items
    // get "0" rather than empty.
    const F prices[] = {F::MPrice, F::LPrice, F::EPrice, F::TPrice,
                        F::MCost,  F::LCost,  F::ECost,  F::TCost};
    for (int i = 0; i < 8; ++i)
        set(prices[i], item ? NumberText(t, cMPrice + i) : std::string("0"));
    set(F::LabourRatio, get(F::MPrice));
    if (c.noMaterialExpense)
        for (F f : {F::MPrice, F::EPrice, F::MCost, F::ECost}) set(f, {});

    TMemoRow m;
    m.cls = cls;
    m.kind = t.TextAt(cKind);
    m.acode = t.TextAt(cACode);
    m.estimateGJ = t.TextAt(cEstimateGJ);
    m.estimateKnown = !t.IsAbsent(cEstimateGJ);
    // A missing NPERMITQTY counts as not zero, so such rows never get a permit text.
    m.npermitZero = !t.IsAbsent(cNPermitQty) && t.FloatAt(cNPermitQty) == 0;
    const std::string memo1 = Memo1(m, c.memo);
    const std::string memo2 = t.TextAt(cMemo);
    set(F::Remark, !memo1.empty() && !memo2.empty() ? memo1 + ", " + memo2
                   : !memo1.empty()                 ? memo1
                                                    : memo2);

    // A missing code counts as a code: only an empty one names the detail category.
    if (!t.IsAbsent(cACode) && m.acode.empty()) {
        // Only a single digit 1 to 9 counts as a code, so "10" or "07" names no category.
        const std::string k = t.TextAt(cItemKind);
        const int code = k.size() == 1 && k[0] >= '1' && k[0] <= '9' ? k[0] - '0' : 0;
        set(F::ItemKind, code >= 1 && code <= c.itemKindCodes ? kItemKinds[code] : "");
    } else {
        set(F::ItemKind, c.refPriceName);
    }
    set(F::EstimateGJ,
        heading ? std::string()
                : bid::ReviewTradeText(m.estimateGJ, bid::TReviewTradeTexts::StatementExport));
    set(F::ACode, m.acode);
    set(F::OriCode, t.TextAt(cOriCode));
    // Items get "대상" for 1 and a single space for 0. Non-items, and items with a missing value,
    // get empty text.
    if (item && !t.IsAbsent(cBuyTax) && t.IntegerAt(cBuyTax) == 1)
        set(F::BuyTax, "대상");
    else if (item && !t.IsAbsent(cBuyTax) && t.IntegerAt(cBuyTax) == 0)
        set(F::BuyTax, " ");
    else
        set(F::BuyTax, {});
    set(F::InsuranceQty, item ? t.TextAt(cInsuranceQty) : std::string(" "));
    set(F::WorkName, item ? t.TextAt(cWorkName) : std::string(" "));
    set(F::Empty, {});

    set(F::RegText, c.regText);
    set(F::RowKind, heading ? "공종" : "내역");
    set(F::BuyTaxCalcType, item ? BuyTaxCalcTypeName(t.TextAt(cBuyTaxCalcType)) : "");
    // Non-items get nothing. Items that may not change are "일반공종", and those that may change are
    // "가설공종" for type "1" and "주요공종" otherwise.
    const std::string permitType = t.TextAt(cNPermitType);
    set(F::PermitType, !item               ? ""
                       : !m.npermitZero    ? "일반공종"
                       : permitType == "1" ? "가설공종"
                                           : "주요공종");
    const std::string partCd = t.TextAt(cPartCd);
    set(F::PartCd, partCd);
    // partNames is filled only for industry jobs, so other jobs that show this column get empty
    // names.
    if (c.ShowsAny(F::PartName, F::PartName)) {
        const auto name = c.partNames->find(partCd);
        set(F::PartName, name == c.partNames->end() ? std::string() : name->second);
    }

    // SubQty to SubTCost are nine consecutive fields matching the nine slots of TSubRow.
    if (c.ShowsAny(F::SubQty, F::SubTCost)) {
        const auto sub = c.sub->find(ItemKey(partCd, t.TextAt(cDetailCd)));
        for (int i = 0; i < 9; ++i)
            set(static_cast<F>(static_cast<int>(F::SubQty) + i),
                item && sub != c.sub->end() ? sub->second[static_cast<std::size_t>(i)]
                                            : std::string());
    }

    // Survey amounts multiply the row's displayed quantity by each survey price. For example,
    // quantity "3" and price "1000.7" give 3002 after the cut to whole won.
    if (c.ShowsAny(F::SurMPrice, F::SurTCost)) {
        const F survey[] = {F::SurMPrice, F::SurLPrice, F::SurEPrice, F::SurTPrice};
        const F surveyCost[] = {F::SurMCost, F::SurLCost, F::SurECost, F::SurTCost};
        for (int i = 0; i < 4; ++i) {
            set(survey[i], item ? NumberText(t, cMsPrice + i) : std::string());
            set(surveyCost[i], item ? CutAmount(get(F::Qty), get(survey[i])) : std::string());
        }
    }
}

// The values of a subcontract cost row.
void DeriveCostRow(const db::TSqlTable& t, TRowValues& v) {
    // Sets only the five fields a cost row has; the cost query's names are looked up by column
    // name.
    auto set = [&](F f, std::string s) { v[static_cast<std::size_t>(f)] = std::move(s); };
    auto number = [&](const char* name) { return NumberText(t, t.ColumnIndexOf(name)); };
    set(F::DetailCd, t.TextByName("BD_DETAILCD"));
    set(F::Name, Trimmed(t.TextByName("BC_ITEMNAME")));
    set(F::SurCost, number("BC_SURCOST"));
    set(F::TCost, number("BC_TCOST"));
    set(F::SubTCost, number("BC_SUBTCOST"));
}

// Loaded only when the remarks need kind names; a code repeated in the table keeps its last name.
std::map<std::string, std::string> KindNames(db::TSqlDatabase& db) {
    std::map<std::string, std::string> names;
    auto rs =
        db.OpenResult("SELECT BC_CODE, BC_NAME1 FROM BID_COMCODE WHERE BC_CODEGUBUN = 'KIND'");
    for (; !rs->AtEnd(); rs->StepForward()) names[rs->TextAt(0)] = rs->TextAt(1);
    return names;
}

std::map<std::string, std::string> PartNames(db::TSqlDatabase& db) {
    std::map<std::string, std::string> names;
    auto rs = db.OpenResult("SELECT BP_Cd, BP_Name FROM Bid_Part");
    for (; !rs->AtEnd(); rs->StepForward()) names[rs->TextAt(0)] = rs->TextAt(1);
    return names;
}

// ---- Marks of origin and the work-category sums ------------------------------------------------

// The hidden stamp on every data row and the closing line after the last.
struct TOriginStamp {
    std::string stamp;
    std::string closing;

    // Writes with format 3 in the stamp column. The extra width that RunStatementDef gives this
    // column is 0.
    void Row(xls::TSheet& sheet, int row) const {
        sheet.SetCellText(bid::kStampColumn, row, stamp, 3);
    }
    // Writes at the given row without advancing it.
    void End(xls::TSheet& sheet, int row) const { sheet.SetCellText(0, row, closing, 0); }
};

// The running subtotal and the grand total over the eight price and amount columns. A heading
// row (row kind "공종") other than the first closes the running subtotal.
struct TCategorySums {
    // The row being staged is indexed by layout column, so sumColumns and rowKindColumn are
    // indexes into both the staged row and the layout.
    const TSheetLayout* layout;
    std::vector<int> sumColumns; // layout indexes of the eight columns
    int rowKindColumn = -1;      // layout index; -1: no row kind staged
    std::string regText;
    const TOriginStamp* origin;
    std::vector<long double> subtotal, total;
    bool first = true; // no row written yet

    void SumRow(xls::TSheet& sheet, int row, const char* label,
                const std::vector<long double>& sums) const {
        sheet.SetCellText(0, row, regText, 3);
        sheet.SetCellText(1, row, label, 3);
        for (std::size_t i = 0; i < sumColumns.size(); ++i) {
            const TSheetColumn& c = (*layout)[static_cast<std::size_t>(sumColumns[i])];
            sheet.SetCellNumber(c.col, row, static_cast<double>(sums[i]), c.format);
        }
        origin->Row(sheet, row);
    }

    // A heading after the first row writes a subtotal row above itself, advances the sheet row and
    // resets the subtotal, without adding its own values. For example, heading, 100, 50, heading,
    // 30 gives a subtotal of 150 before the second heading, then a subtotal of 30 and a total of
    // 180 at the end.
    void Before(xls::TSheet& sheet, const TStatementRow& row, int& sheetRow) {
        const bool heading =
            rowKindColumn >= 0 && row[static_cast<std::size_t>(rowKindColumn)] == "공종";
        if (heading && !first) {
            SumRow(sheet, sheetRow++, "소계", subtotal);
            std::fill(subtotal.begin(), subtotal.end(), 0.0L);
            return;
        }
        // The first row adds its values even when it is a heading.
        first = false;
        for (std::size_t i = 0; i < sumColumns.size(); ++i) {
            const long double v = TextToAmount(row[static_cast<std::size_t>(sumColumns[i])]);
            subtotal[i] += v;
            total[i] += v;
        }
    }

    // Closes the open subtotal and then writes the grand total, each on its own row.
    void End(xls::TSheet& sheet, int& sheetRow) {
        SumRow(sheet, sheetRow++, "소계", subtotal);
        SumRow(sheet, sheetRow++, "합계", total);
    }
};

// ---- The runner ---------------------------------------------------------------------------------

void WriteBlankForm(TJobContext& form, const std::string& fileName, const TColumns& columns,
                    const std::string& title) {
    // Writes the header and one row of empty cells in row 1. The shared workbook is cleared
    // whether the write succeeds or fails, so the next job starts from an empty book.
    xls::TXlsWorkbook& book = form.xls_InciBid;
    try {
        AddStatementFormats(book);
        TSheetLayout layout;
        for (const TStatementColumn& c : columns) layout.push_back(c.sheet);
        WriteLayoutHeader(book, layout);
        for (const TSheetColumn& c : layout) WriteLayoutCell(book.Sheets[0], c, 1, "");
        book.Filename = fileName;
        book.Write();
        book.Clear();
    } catch (const std::exception& e) {
        book.Clear();
        form.ui.Message(
            kAppTitle,
            StatementFailureText(title, std::string(kSaveFailed) + "\r" + FailureDetail(e)),
            ui::Icon::Error, ui::Buttons::Ok);
    }
}

// The rows of the job; `part` is the stored code of the part the job names.
std::unique_ptr<db::TSqlTable> OpenRows(TJobContext& form, const TStatementExportDef& v,
                                        const std::string& part) {
    const TGlobal& g = form.global;
    const TJobParams& params = form.params;
    db::TSqlDatabase& db = *form.dm.dbMain;
    // Cost rows come from the data module with the part, the industry and the bid settings; no SQL
    // here applies to them.
    if (v.source == TRowSource::CostRows)
        return form.dm.QuerySubcontractCostRows(
            part, params.Text("industry"),
            {.iOrgNo = g.iOrgNo, .iJudgeWayType = g.iJudgeWayType, .sConstCd = g.sConstCd});

    std::string sql = std::string("SELECT ") + kStatementColumns + " FROM Bid_Detail a WHERE ";
    if (v.source == TRowSource::Industry) {
        // An industry's items span every part. CAST orders parts numerically, so part 2 comes
        // before 10, and the text order breaks ties between codes of equal value.
        sql += "a.BD_KIND <> '6' AND EXISTS (SELECT 1 FROM BID_INDUSTRYDETAIL i WHERE "
               "i.BP_Cd = a.BP_Cd AND i.BD_DetailCd = a.BD_DetailCd AND "
               "i.BD_INDUSTRYCODE = :IND) ORDER BY CAST(a.BP_Cd AS INTEGER), a.BP_Cd, "
               "a.BD_DetailCd";
        db.AddTextParam(":IND", params.Text("industry"));
        return db.OpenResult(sql);
    }
    sql += "a.BP_CD = :BP_CD AND a.BD_KIND <> '6'";
    // Limited to subcontracted items and headings unless the organisation's trade list includes
    // every item.
    if (v.subcontractOnly && !g.Profile().SubcontractTradesListEveryItem())
        sql += " AND (a.BD_SUBCONT = 1 OR a.BD_Class = 'G')";
    // One sub-contract work type when the job names one, as its import reads the sheet back.
    if (v.byWorkType && params.Given("workType")) {
        sql += " AND (a.BD_SUBCONT = :SUBCONT OR a.BD_Class = 'G')";
        db.AddTextParam(":SUBCONT", params.Text("workType"));
    }
    // Applies only when the definition allows it and the parameter, after trimming, is exactly
    // "1".
    if (v.itemsOnly && Trimmed(params.Text("itemsOnly")) == "1")
        sql += " AND a.BD_Class = 'S' AND a.BD_Kind <> '1'";
    if (v.source == TRowSource::SubcontractedItems)
        sql += " AND EXISTS (SELECT 1 FROM BID_SUBCONTRACT s WHERE s.BP_Cd = a.BP_Cd AND "
               "s.BD_DetailCd = a.BD_DetailCd)";
    // ORDER BY 1 sorts the union by detail code, so new items fall in among the statement rows.
    // The :BP_CD parameter below serves both halves.
    if (v.source == TRowSource::WithNewItems)
        sql += std::string(" UNION ALL SELECT ") + kNewItemColumns +
               " FROM BID_DETAILNEWREG n WHERE n.BP_Cd = :BP_CD ORDER BY 1";
    else
        sql += " ORDER BY a.BD_DetailCd";
    db.AddTextParam(":BP_CD", part);
    return db.OpenResult(sql);
}

void RunStatementDef(TJobContext& form, const TStatementExportDef& v) {
    const TGlobal& g = form.global;
    const TOrgProfile org = g.Profile();
    const TJobParams& params = form.params;
    db::TSqlDatabase& db = *form.dm.dbMain;
    ui::Ui& ui = form.ui;

    // A refusal needs both the text and the question, and the organisation must answer yes.
    if (v.refusal && v.refusedWhen && (org.*v.refusedWhen)()) {
        form.ShowMessage(v.refusal);
        return;
    }

    // The part as its stored code names it ("01", " 1" and "1" are part 1). A part that is not
    // there has no rows, whatever the job would otherwise read. The industry split reads no part.
    const bool byPart = v.subject == TNameSubject::PartName ||
                        v.subject == TNameSubject::PartCode ||
                        (v.source != TRowSource::Industry && v.source != TRowSource::None);
    std::string part;
    if (byPart) {
        // Even a definition that names its file by industry reads the part when its rows come from
        // one part.
        const std::string& code = params.Part(); // raises when the row declares no part
        if (params.PartFound()) part = code;
    }
    // A part that is required but not found ends the job with the definition's no-data message.
    if (byPart && part.empty()) {
        form.ShowMessage(v.empty == TEmptyCheck::NoDataToExport ? kNoDataToExport : kNoData);
        return;
    }

    const std::string word = v.word(g);
    TFileChoice choice;
    const std::string prefix = word + v.nameTail;
    if (v.checkPrefix) choice.prefix = prefix;
    std::string subject;
    switch (v.subject) {
    case TNameSubject::PartName:
    case TNameSubject::PartCode: {
        db.AddTextParam(":BP_CD", part);
        auto row = db.OpenResult("SELECT BP_PartCd, BP_Name FROM Bid_Part WHERE BP_Cd = :BP_CD");
        // A part with no Bid_Part row leaves the subject empty, so the proposed name ends with
        // "_".
        if (row->AtEnd()) break;
        subject = row->TextByName(v.subject == TNameSubject::PartCode ? "BP_PartCd" : "BP_Name");
        break;
    }
    case TNameSubject::Industry:
        subject = params.Text("industry");
        break;
    case TNameSubject::SubcontractName:
        subject = params.Text("subcontractName");
        break;
    }
    choice.defaultName = ProposedFileName(prefix, g.sBidName + "_" + subject, v.extension);
    const std::string title = v.title ? v.title : word + "내역";
    // A blank form always reports failures under the title, even when the definition has its own
    // failure title.
    const std::string failureTitle =
        v.failureTitle && v.source != TRowSource::None ? v.failureTitle : title;
    choice.failureText = StatementFailureText(failureTitle, kSaveFailed);
    // The definition's dialog member must be set; it selects which of the job's dialogs is shown.
    const std::optional<std::string> fileName = ChooseExportFile(ui, form.*(v.dialog), choice);
    if (!fileName) return;
    form.xls_InciBid.Filename = *fileName;

    TColumns columns;
    // The layout is asked for before the blank form, which uses the columns whether or not a
    // layout fitted.
    const bool hasLayout = v.layout(g, columns);
    if (v.source == TRowSource::None) return WriteBlankForm(form, *fileName, columns, title);

    auto rows = OpenRows(form, v, part);
    // The empty check runs only when the definition asks for it; otherwise an empty result still
    // goes on to the export.
    if (v.empty != TEmptyCheck::None && rows->RowTotal() == 0) {
        form.ShowMessage(v.empty == TEmptyCheck::NoData ? kNoData : kNoDataToExport);
        return;
    }
    // Without a layout, no fields are derived into cells, and the export receives a null layout.
    if (!hasLayout) columns.clear();
    TSheetLayout layout;
    for (const TStatementColumn& c : columns) layout.push_back(c.sheet);

    const bool statementRows = v.source != TRowSource::CostRows;
    std::map<std::string, double> added;
    // Industry and cost-row jobs skip added quantities; the industry rows span several parts, but
    // the map is keyed by detail code alone.
    if (statementRows && v.source != TRowSource::Industry) added = AddedQuantities(db, part);
    std::map<std::string, TSubRow> sub;
    if (v.source == TRowSource::WithSubcontract || v.source == TRowSource::SubcontractedItems)
        sub = SubRows(db, v.source, part);
    else if (v.source == TRowSource::Industry)
        sub = SubRows(db, v.source, params.Text("industry"));
    std::map<std::string, std::string> kindNames;
    // Loaded under the same condition Memo1 uses to switch to kind names, so the map is never read
    // while empty in that mode.
    if (org.RemarksUseKindNames() || v.remarks.kindNamesForAll) kindNames = KindNames(db);
    std::map<std::string, std::string> partNames;
    if (v.source == TRowSource::Industry) partNames = PartNames(db);
    const std::string regText = bid::RegistrationText(g.sCoRegNo);
    // An ordering organisation id that is not a number becomes 0, which matches none of the id
    // rules in Memo1.
    TDeriveContext ctx{MemoContext(v.remarks, org, ToInt(g.sOrderOrgId), g.iJudgeWay, kindNames),
                       g.sRefPriceName,
                       v.itemKindCodes,
                       &added,
                       &sub,
                       &partNames,
                       regText,
                       v.labourRatioPricing && org.PricesByLabourRatio()};
    // Marks the fields that any column shows, so DeriveRow skips the lookups nobody reads.
    for (const TStatementColumn& c : columns) ctx.shown[static_cast<std::size_t>(c.field)] = true;

    TStatementExport job;
    job.failureTitle = failureTitle;
    job.caption = title + " 데이타 엑셀 내보내기" + (v.captionStop ? "." : "");
    job.message = title + " 데이타를 정리중입니다.";
    job.gridMessage = v.gridMessage;
    job.layout = hasLayout ? &layout : nullptr;
    job.extendedFormats = v.extendedFormats;
    job.rowCount = rows->RowTotal();
    TRowValues values;
    // Every row sets each value it shows again: a value goes to its last column by moving.
    std::vector<bool> lastUse(columns.size(), true);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t later = c + 1; later < columns.size(); ++later)
            if (columns[later].field == columns[c].field) lastUse[c] = false;
    // The cursor follows the requested row. A request for an earlier row rewinds and steps forward
    // again, so out-of-order requests cost a pass from the start.
    job.fillRow = [&](int row, TStatementRow& cells) {
        // Rows are asked for in order, so this is one step per row.
        if (rows->RowIndex() > row) rows->Rewind();
        while (rows->RowIndex() < row) rows->StepForward();
        if (statementRows)
            DeriveRow(*rows, ctx, values);
        else
            DeriveCostRow(*rows, values);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::string& value = values[static_cast<std::size_t>(columns[c].field)];
            if (lastUse[c])
                cells[c] = std::move(value);
            else
                cells[c] = value;
        }
    };
    // Frees the result set. fillRow dereferences rows, so no row may be requested after this runs.
    job.staged = [&] { rows.reset(); };

    // StampAndSubtotals always stamps; StampWhereRegistered stamps only for organisations whose
    // sheets carry the registration number.
    const bool stamped =
        v.mark == TOriginMark::Stamp || v.mark == TOriginMark::StampAndSubtotals ||
        (v.mark == TOriginMark::StampWhereRegistered && org.SheetsCarryRegistrationNumber());
    const TOriginStamp origin{bid::HiddenStamp(g.sCoRegNo, g.sOrderOrg),
                              bid::ClosingLine(g.sCoRegNo)};
    // The fields are given in declaration order. sumColumns and the sums stay empty unless
    // subtotals are asked for below.
    TCategorySums sums{&layout, {}, -1, regText, &origin, {}, {}, true};
    TSheetRowHooks hooks;
    if (stamped) {
        // The stamp column is added with width 0, which keeps it hidden.
        hooks.extraWidths = {{bid::kStampColumn, 0}};
        hooks.afterRow = [&](xls::TSheet& sheet, int row) { origin.Row(sheet, row); };
        hooks.atEnd = [&](xls::TSheet& sheet, int& row) { origin.End(sheet, row); };
    }
    // This atEnd replaces the plain one so that the subtotal and total rows come before the
    // closing line.
    if (v.mark == TOriginMark::StampAndSubtotals) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const F f = columns[i].field;
            if (f == F::RowKind) sums.rowKindColumn = static_cast<int>(i);
            if (f >= F::MPrice && f <= F::TCost) sums.sumColumns.push_back(static_cast<int>(i));
        }
        sums.subtotal.assign(sums.sumColumns.size(), 0.0L);
        sums.total.assign(sums.sumColumns.size(), 0.0L);
        hooks.beforeRow = [&](xls::TSheet& sheet, const TStatementRow& cells, int& row) {
            sums.Before(sheet, cells, row);
        };
        hooks.atEnd = [&](xls::TSheet& sheet, int& row) {
            sums.End(sheet, row);
            origin.End(sheet, row);
        };
    }
    // Hooks are attached only when stamping. hooks, sums, origin and layout are locals captured by
    // reference, valid until RunStatementExport returns.
    if (stamped) job.hooks = &hooks;
    RunStatementExport(ui, form.xls_InciBid, *fileName, job);
}

} // namespace

std::string StatementRemark(const TRemarkList& list, int orgNo, int orderOrgId, int judgeWay,
                            const std::map<std::string, std::string>& kindNames,
                            const TMemoRow& row) {
    // Builds the organisation's profile from its number, so callers can evaluate the remark rules
    // without a job.
    return Memo1(row, MemoContext(list, TOrgProfile(orgNo), orderOrgId, judgeWay, kindNames));
}

} // namespace exports

void RunStatementExportJob(TJobContext& job, int code) {
    // A null job.def is looked up as an empty name. When no definition matches, the job throws
    // logic_error carrying the job code and the name.
    if (const exports::TStatementExportDef* def =
            exports::FindStatementExport(job.def ? job.def : ""))
        return exports::RunStatementDef(job, *def);
    throw std::logic_error("job " + std::to_string(code) + " names no statement export (" +
                           (job.def ? job.def : "none") + ")");
}

} // namespace tw
