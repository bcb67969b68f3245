#include "export/StatementJobs.h"

#include "base/Text.h"
#include "base/u_SysLib.h"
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

// ---- Layouts ----------------------------------------------------------------------------------

namespace {

const std::vector<TStatementColumn> kSimple = {
    {{0, "공종코드", 2048, K::Text, 3}, F::Underscore},
    {{1, "순번", 2048, K::Text, 3}, F::DetailCd},
    {{2, "번호", 1536, K::Text, 3}, F::Num},
    {{3, "공종명", 5120, K::Text, 3}, F::Name},
    {{4, "규격", 5120, K::Text, 3}, F::Size},
    {{5, "단위", 1536, K::Text, 3}, F::Unit},
    {{6, "수량", 2560, K::Number, 7}, F::Qty},
    {{7, "재료비단가", 2560, K::Number, 10}, F::MPrice},
    {{8, "노무비단가", 2560, K::Number, 10}, F::LPrice},
    {{9, "경비단가", 2560, K::Number, 10}, F::EPrice},
    {{10, "합계단가", 2560, K::Number, 5}, F::TPrice},
    {{11, "재료비", 2560, K::Number, 6}, F::MCost},
    {{12, "노무비", 2560, K::Number, 6}, F::LCost},
    {{13, "경비", 2560, K::Number, 6}, F::ECost},
    {{14, "합 계", 2560, K::Number, 6}, F::TCost},
    {{15, "비고", 5120, K::Text, 3}, F::Remark},
};

// Columns 0..5 of the quantity and design-quantity layouts.
const std::vector<TStatementColumn> kItemColumns = {
    {{0, "공종코드", 2048, K::Text, 3}, F::Underscore},
    {{1, "순번", 2048, K::Text, 3}, F::DetailCd},
    {{2, "번호", 2048, K::Text, 3}, F::Num},
    {{3, "공종명", 7168, K::Text, 3}, F::Name},
    {{4, "규격", 5120, K::Text, 3}, F::Size},
    {{5, "단위", 1536, K::Text, 3}, F::Unit},
};

const std::vector<TStatementColumn> kQuantityOnly = {
    {{0, "수량", 3072, K::Number, 12}, F::Qty},
};

const std::vector<TStatementColumn> kDesignQuantity = {
    {{0, "설계수량", 3072, K::Number, 12}, F::OriQty},
    {{0, "증감수량", 3072, K::Number, 11}, F::IncrQty},
};

// After the quantities; the header of the code column depends on the unit-price standard.
const std::vector<TStatementColumn> kPriceColumns = {
    {{0, "재료비단가", 3584, K::Number, 11}, F::MPrice},
    {{0, "노무비단가", 3584, K::Number, 11}, F::LPrice},
    {{0, "경비단가", 3584, K::Number, 11}, F::EPrice},
    {{0, "합계단가", 3584, K::Number, 12}, F::TPrice},
    {{0, "재료비", 3584, K::Number, 6}, F::MCost},
    {{0, "노무비", 3584, K::Number, 6}, F::LCost},
    {{0, "경비", 3584, K::Number, 6}, F::ECost},
    {{0, "합 계", 3584, K::Number, 6}, F::TCost},
    {{0, "비  고", 6400, K::Text, 2}, F::Remark},
    {{0, "세부공종구분", 3584, K::Text, 2}, F::ItemKind},
    {{0, "심사공종", 2304, K::Text, 2}, F::EstimateGJ},
    {{0, "표준시장단가코드", 3584, K::Text, 2}, F::ACode},
    {{0, "원설계코드", 4608, K::Text, 2}, F::OriCode},
};

const std::vector<TStatementColumn> kOrg1Columns = {
    {{0, "매입세대상여부", 4608, K::Text, 2}, F::BuyTax},
    {{0, "공사손해보험료대상물량", 6300, K::Text, 2}, F::InsuranceQty},
    {{0, "업종명", 4608, K::Text, 3}, F::WorkName},
    {{0, "평가", 4608, K::Text, 3}, F::Empty},
};

// Organisation 1's simple layout ends after the remark with columns of its own widths.
const std::vector<TStatementColumn> kSimpleOrg1Columns = {
    {{0, "매입세대상여부", 6300, K::Text, 2}, F::BuyTax},
    {{0, "공사손해보험료대상물량", 6300, K::Text, 3}, F::InsuranceQty},
};

const std::vector<TStatementColumn> kOrg4Columns = {
    {{0, "평가", 4608, K::Text, 2}, F::Empty},
};

// Appends the first `count` columns of a part (all by default), numbering them on.
void Append(std::vector<TStatementColumn>& layout, const std::vector<TStatementColumn>& part,
            std::size_t count = SIZE_MAX) {
    for (std::size_t i = 0; i < part.size() && i < count; ++i) {
        TStatementColumn c = part[i];
        c.sheet.col = static_cast<int>(layout.size());
        layout.push_back(c);
    }
}

// The item, quantity and price columns up to the remark, then organisation 1's two columns.
std::vector<TStatementColumn> SimpleOrg1Layout() {
    std::vector<TStatementColumn> layout;
    Append(layout, kItemColumns);
    Append(layout, kQuantityOnly);
    Append(layout, kPriceColumns, 9);
    Append(layout, kSimpleOrg1Columns);
    return layout;
}

} // namespace

std::vector<TStatementColumn> StatementLayout(TStatementLayoutKind kind, int orgNo,
                                              bool stdMarketPrice, bool withOrgColumns) {
    if (kind == TStatementLayoutKind::Simple)
        return withOrgColumns && orgNo == 1 ? SimpleOrg1Layout() : kSimple;

    std::vector<TStatementColumn> layout;
    Append(layout, kItemColumns);
    Append(layout, kind == TStatementLayoutKind::Quantity ? kQuantityOnly : kDesignQuantity);
    Append(layout, kPriceColumns);
    for (TStatementColumn& c : layout)
        if (c.field == F::ACode && !stdMarketPrice) c.sheet.header = "실적공사비코드";
    if (withOrgColumns && orgNo == 1) {
        Append(layout, kOrg1Columns);
        if (kind == TStatementLayoutKind::DesignQuantity)
            for (TStatementColumn& c : layout)
                if (c.field == F::InsuranceQty) c.sheet.format = 3;
    } else if (withOrgColumns && orgNo == 4) {
        Append(layout, kOrg4Columns);
    }
    return layout;
}

bool ChooseBidStatementLayout(const std::string& bidKind, int judgeWay,
                              TStatementLayoutKind& kind) {
    if (bidKind == "0" || bidKind == "A0")
        kind = TStatementLayoutKind::Simple;
    else if (judgeWay == 3 || judgeWay == 4)
        kind = TStatementLayoutKind::DesignQuantity;
    else if (judgeWay == 1 || judgeWay == 2)
        kind = TStatementLayoutKind::Quantity;
    else
        return false;
    return true;
}

// ---- Derived values ---------------------------------------------------------------------------

std::string QuantityChangeText(double value) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string ReviewCategoryText(const std::string& code) {
    if (code == "0") return "심사제외";
    if (code == "B") return "간접노무비";
    if (code == "C") return "경비등합계";
    if (code == "D") return "일반관리비";
    if (code >= "1" && code <= "9999") return code;
    return "심사제외";
}

namespace {

int ToInt(const std::string& text) {
    int value = 0;
    const std::string t = Trimmed(text);
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// Where the remark lists of the statement exports differ.
struct TRemarkList {
    bool org101KindsForAll = false;    // ordering organisation 101's kinds for every organisation
    bool permitPriceQty105 = true;     // ordering organisation 105 gets the price-and-quantity text
    bool permitUnderJudgeWay7 = false; // judge way 7 permits changes too
    bool kindNamesForAll = false;      // the code table's kind names for every organisation
    // Items whose quantity may change get this text, whatever their code or judge way.
    const char* permitAny = nullptr;
    bool provisionalKinds = false; // the kinds of provisional sums and fixed overheads
};

// What the remark rules look at in one row.
struct TMemoRow {
    std::string cls, kind, acode, estimateGJ;
    bool npermitZero = false;   // BD_NPERMITQTY = 0
    bool estimateKnown = false; // BD_EstimateGJ not missing
};

struct TMemoContext {
    TRemarkList list;
    int orgNo;
    int orderOrgId;
    int judgeWay;
    const std::map<std::string, std::string>* kindNames; // organisation 4
};

const char* const kPermitPriceQty = "물량내역수정 허용 공종(수량,단가)";
const char* const kPermitQty = "물량내역수정 허용 공종(수량)";
const char* const kPermit = "물량내역수정 허용 공종";
const char* const kHeading = "공종(입력불가)";

struct TKindText {
    const char* kind;
    bool itemsOnly; // class "S" only
    const char* text;
};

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
const TKindText kProvisionalKindTexts101[] = {
    {"9", true, "안전관리비(입력불가)"},
    {"18", true, "품질관리비(입력불가)"},
};

bool PermitsChange(const TMemoRow& r, const TMemoContext& c, bool judgeWay7) {
    const bool way = c.judgeWay == 3 || c.judgeWay == 4 || (judgeWay7 && c.judgeWay == 7);
    return way && r.cls == "S" && r.estimateKnown && r.estimateGJ != "0" && r.npermitZero;
}

std::string MemoOrg4(const TMemoRow& r, const TMemoContext& c) {
    auto name = [&](const std::string& kind) {
        const auto it = c.kindNames->find(kind);
        return it == c.kindNames->end() ? std::string() : it->second;
    };
    const bool item = r.cls == "S";
    if (item && (r.kind == "1" || r.kind == "2" || r.kind == "3" || r.kind == "7"))
        return name(r.kind) + "(입력불가)";
    if (item && (r.kind == "5" || r.kind == "6")) return name(r.kind);
    if (r.kind == "4") return name(r.kind) + "(입력불가)";
    if (item && !r.acode.empty() && r.npermitZero) return kPermitPriceQty;
    if (PermitsChange(r, c, false)) return kPermit;
    if (r.cls == "G") return kHeading;
    return {};
}

std::string Memo1(const TMemoRow& r, const TMemoContext& c) {
    if (c.orgNo == 4 || c.list.kindNamesForAll) return MemoOrg4(r, c);
    const bool item = r.cls == "S";
    for (const TKindText& k : kKindTexts)
        if (r.kind == k.kind && (item || !k.itemsOnly)) return k.text;
    if ((c.orgNo == 1 || c.list.org101KindsForAll) && c.orderOrgId == 101 && item)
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
    if (c.list.permitAny) {
        if (item && r.npermitZero) return c.list.permitAny;
    } else {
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

// Which rows a statement export reads.
enum class TRowSource {
    Statement,          // the part's statement
    WithSubcontract,    // the part's statement with each item's subcontract row
    SubcontractedItems, // only the part's items that have a subcontract row
    WithNewItems,       // the part's statement and its newly registered items
    Industry,           // the items given to one subcontracted industry, of every part
    CostRows,           // the subcontract cost rows of one industry and part
    None,               // a blank form
};

// Added quantities of the part by item; several of one item count together.
std::map<std::string, double> AddedQuantities(db::TSqlDatabase& db, const std::string& part) {
    std::map<std::string, double> added;
    db.AddTextParam(":BP_CD", part);
    auto rs =
        db.OpenResult("SELECT BD_DetailCd, BD_ADDQTY FROM Bid_DETAILAddqty WHERE BP_CD = :BP_CD");
    for (; !rs->AtEnd(); rs->StepForward()) added[rs->TextAt(0)] += rs->FloatAt(1);
    return added;
}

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
    if (column < 0 || t.IsAbsent(column)) return {};
    char buf[64];
    std::to_chars_result r{};
    switch (t.ColumnKind(column)) {
    case db::TSqlColumnKind::Integer:
        r = std::to_chars(buf, buf + sizeof buf, t.IntegerAt(column));
        break;
    case db::TSqlColumnKind::Float:
        r = std::to_chars(buf, buf + sizeof buf, t.FloatAt(column), std::chars_format::general, 15);
        break;
    default:
        return t.TextAt(column);
    }
    return r.ec == std::errc() ? std::string(buf, r.ptr) : t.TextAt(column);
}

std::string NumberText(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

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

struct TDeriveContext {
    TMemoContext memo;
    std::string refPriceName;
    int itemKindCodes;
    const std::map<std::string, double>* added;
    const std::map<std::string, TSubRow>* sub;
    const std::map<std::string, std::string>* partNames;
    std::string regText;
    bool noMaterialExpense; // material and expense prices and amounts stay empty
};

double Added(const TDeriveContext& c, const db::TSqlTable& t) {
    const auto it = c.added->find(t.TextAt(cAddQtyKey));
    return it == c.added->end() ? 0.0 : it->second;
}

const char* BuyTaxCalcTypeName(const std::string& code) {
    if (code == "1") return "공동주택";
    if (code == "2") return "업무근생";
    if (code == "3") return "지하주차장";
    return "";
}

// An amount of quantity times price, cut to whole won as the statement's amounts are.
std::string CutAmount(const std::string& qty, const std::string& price) {
    if (qty.empty() || price.empty()) return {};
    return NumberText(static_cast<double>(
        TruncNear(static_cast<long double>(TextToAmount(qty)) * TextToAmount(price))));
}

void DeriveRow(const db::TSqlTable& t, const TDeriveContext& c, TRowValues& v) {
    auto set = [&](F f, std::string s) { v[static_cast<std::size_t>(f)] = std::move(s); };
    auto get = [&](F f) -> const std::string& { return v[static_cast<std::size_t>(f)]; };
    const std::string cls = t.TextAt(cClass);
    const bool item = cls == "S";
    const bool heading = cls == "G";

    set(F::Underscore, "_");
    set(F::DetailCd, t.TextAt(cDetailCd));
    set(F::Num, t.TextAt(cNum));
    const std::int64_t level = t.IntegerAt(cLevel);
    set(F::Name, !t.IsAbsent(cLevel) && level >= 1 && level <= 12 ? Trimmed(t.TextAt(cName))
                                                                  : std::string());
    set(F::Size, item ? Trimmed(t.TextAt(cSize)) : std::string());
    if (heading)
        set(F::Unit, t.FloatAt(cQty) > 1 ? Trimmed(t.TextAt(cUnit)) : std::string());
    else
        set(F::Unit, Trimmed(t.TextAt(cUnit)));
    set(F::Qty, item ? NumberText(t, cQty) : std::string());
    set(F::OriQty, !item ? std::string() : t.IsAbsent(cOriQty) ? "0" : NumberText(t, cOriQty));
    if (t.IsAbsent(cQty) || t.IsAbsent(cOriQty))
        set(F::IncrQty, {});
    else
        set(F::IncrQty, QuantityChangeText(t.FloatAt(cQty) - t.FloatAt(cOriQty) + Added(c, t)));

    const F prices[] = {F::MPrice, F::LPrice, F::EPrice, F::TPrice,
                        F::MCost,  F::LCost,  F::ECost,  F::TCost};
    for (int i = 0; i < 8; ++i)
        set(prices[i], item ? NumberText(t, cMPrice + i) : std::string("0"));
    if (c.noMaterialExpense)
        for (F f : {F::MPrice, F::EPrice, F::MCost, F::ECost}) set(f, {});

    TMemoRow m;
    m.cls = cls;
    m.kind = t.TextAt(cKind);
    m.acode = t.TextAt(cACode);
    m.estimateGJ = t.TextAt(cEstimateGJ);
    m.estimateKnown = !t.IsAbsent(cEstimateGJ);
    m.npermitZero = !t.IsAbsent(cNPermitQty) && t.FloatAt(cNPermitQty) == 0;
    const std::string memo1 = Memo1(m, c.memo);
    const std::string memo2 = t.TextAt(cMemo);
    set(F::Remark, !memo1.empty() && !memo2.empty() ? memo1 + ", " + memo2
                   : !memo1.empty()                 ? memo1
                                                    : memo2);

    // A missing code counts as a code: only an empty one names the detail category.
    if (!t.IsAbsent(cACode) && m.acode.empty()) {
        const std::string k = t.TextAt(cItemKind);
        std::string name;
        for (int i = 1; i <= c.itemKindCodes; ++i)
            if (k == std::to_string(i)) name = kItemKinds[i];
        set(F::ItemKind, name);
    } else {
        set(F::ItemKind, c.refPriceName);
    }
    set(F::EstimateGJ, heading ? std::string() : ReviewCategoryText(m.estimateGJ));
    set(F::ACode, m.acode);
    set(F::OriCode, t.TextAt(cOriCode));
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
    const std::string permitType = t.TextAt(cNPermitType);
    set(F::PermitType, !item               ? ""
                       : !m.npermitZero    ? "일반공종"
                       : permitType == "1" ? "가설공종"
                                           : "주요공종");
    const std::string partCd = t.TextAt(cPartCd);
    set(F::PartCd, partCd);
    const auto name = c.partNames->find(partCd);
    set(F::PartName, name == c.partNames->end() ? std::string() : name->second);

    const auto sub = c.sub->find(ItemKey(partCd, t.TextAt(cDetailCd)));
    for (int i = 0; i < 9; ++i)
        set(static_cast<F>(static_cast<int>(F::SubQty) + i),
            item && sub != c.sub->end() ? sub->second[static_cast<std::size_t>(i)] : std::string());

    const F survey[] = {F::SurMPrice, F::SurLPrice, F::SurEPrice, F::SurTPrice};
    const F surveyCost[] = {F::SurMCost, F::SurLCost, F::SurECost, F::SurTCost};
    for (int i = 0; i < 4; ++i) {
        set(survey[i], item ? NumberText(t, cMsPrice + i) : std::string());
        set(surveyCost[i], item ? CutAmount(get(F::Qty), get(survey[i])) : std::string());
    }
}

// The values of a subcontract cost row.
void DeriveCostRow(const db::TSqlTable& t, TRowValues& v) {
    auto set = [&](F f, std::string s) { v[static_cast<std::size_t>(f)] = std::move(s); };
    auto number = [&](const char* name) { return NumberText(t, t.ColumnIndexOf(name)); };
    set(F::DetailCd, t.TextByName("BD_DETAILCD"));
    set(F::Name, Trimmed(t.TextByName("BC_ITEMNAME")));
    set(F::SurCost, number("BC_SURCOST"));
    set(F::TCost, number("BC_TCOST"));
    set(F::SubTCost, number("BC_SUBTCOST"));
}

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

// ---- Layouts of the catalogue -----------------------------------------------------------------

using TColumns = std::vector<TStatementColumn>;

// How a statement export lays out its sheet for a bid; false when no layout fits it.
using TLayoutChoice = bool (*)(const TGlobal& g, TColumns& columns);

TStatementColumn Column(F field, const char* header, int width, K kind, int format) {
    return {{0, header, width, kind, format}, field};
}

void Add(TColumns& layout, std::initializer_list<TStatementColumn> part) {
    Append(layout, std::vector<TStatementColumn>(part));
}

bool OneOf(int value, std::initializer_list<int> values) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

const char* ACodeHeader(const TGlobal& g) {
    return g.bStdMarketPrice != 0 ? "표준시장단가코드" : "실적공사비코드";
}

// The eight unit prices and amounts: the three input prices in `input`, the total in `total`.
void AddPrices(TColumns& layout, int input, int total, int width = 3584) {
    Add(layout, {Column(F::MPrice, "재료비단가", width, K::Number, input),
                 Column(F::LPrice, "노무비단가", width, K::Number, input),
                 Column(F::EPrice, "경비단가", width, K::Number, input),
                 Column(F::TPrice, "합계단가", width, K::Number, total),
                 Column(F::MCost, "재료비", width, K::Number, 6),
                 Column(F::LCost, "노무비", width, K::Number, 6),
                 Column(F::ECost, "경비", width, K::Number, 6),
                 Column(F::TCost, "합 계", width, K::Number, 6)});
}

void AddNameColumns(TColumns& layout, F first, const char* header, int firstWidth) {
    Add(layout,
        {Column(first, header, firstWidth, K::Text, 3), Column(F::Name, "공종명", 7168, K::Text, 3),
         Column(F::Size, "규격", 5120, K::Text, 3), Column(F::Unit, "단위", 1536, K::Text, 3)});
}

const TStatementColumn kRemark = Column(F::Remark, "비  고", 6400, K::Text, 2);
const TStatementColumn kItemKind = Column(F::ItemKind, "세부공종구분", 3584, K::Text, 2);
const TStatementColumn kOriCode = Column(F::OriCode, "원설계코드", 4608, K::Text, 2);

// The statements split by work category: judge ways 5 to 9, 11 and 13; the quantity change is
// hidden except under judge way 6; organisation 10 adds the row kind, 12 the purchase-tax type.
bool CategoryLayout(const TGlobal& g, TColumns& layout, bool regTextFirst,
                    const char* rowKindHeader) {
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 9, 11, 13})) return false;
    if (regTextFirst)
        AddNameColumns(layout, F::RegText, "순번", 3584);
    else
        AddNameColumns(layout, g.iOrgNo == 10 ? F::RegText : F::DetailCd, "순번", 2048);
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "증감수량", g.iJudgeWay == 6 ? 3072 : 0, K::Number, 11)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, kOriCode});
    if (g.iOrgNo == 10) Add(layout, {Column(F::RowKind, rowKindHeader, 3584, K::Text, 2)});
    if (g.iOrgNo == 12) Add(layout, {Column(F::BuyTaxCalcType, "구분", 3584, K::Text, 2)});
    return true;
}

bool Layout95(const TGlobal& g, TColumns& layout) {
    return CategoryLayout(g, layout, false, "구분");
}

// Every row carries the registration number in its first column.
bool Layout160(const TGlobal& g, TColumns& layout) {
    return CategoryLayout(g, layout, true, "공종구분");
}

// Item columns, the quantity or design quantity and change, the eight prices, the remark, the
// detail category, the codes; organisation 1's three columns where asked.
void AddLaterStatement(const TGlobal& g, TColumns& layout, bool design, bool org1Columns) {
    Append(layout, kItemColumns);
    if (design)
        Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                     Column(F::IncrQty, "증감수량", 3072, K::Number, 11)});
    else
        Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    if (org1Columns) Append(layout, kOrg1Columns, 3);
}

// The later judge ways 5, 6, 8, 11 and 13; design quantities under judge way 6. The sheet has
// the survey statement's shape (22 or 23 columns), so the purchase-tax, insurance and industry
// columns are always there.
bool Layout113(const TGlobal& g, TColumns& layout) {
    if (!OneOf(g.iJudgeWay, {5, 6, 8, 11, 13})) return false;
    AddLaterStatement(g, layout, g.iJudgeWay == 6, true);
    return true;
}

// Organisation 1's columns always; design quantities for organisation 6 under judge way 6.
bool Layout132(const TGlobal& g, TColumns& layout) {
    AddLaterStatement(g, layout, g.iOrgNo == 6 && g.iJudgeWay == 6, true);
    return true;
}

// Part of the bid statement's layouts: the simple one for bid kinds "0" and "A0", design
// quantities under judge way 6, quantities (without review trade) under 5, 11 and 13.
bool Layout133(const TGlobal& g, TColumns& layout) {
    const bool simple = g.sBidKind == "0" || g.sBidKind == "A0";
    if (!simple && !OneOf(g.iJudgeWay, {5, 6, 11, 13})) return false;
    if (simple) {
        layout =
            StatementLayout(TStatementLayoutKind::Simple, g.iOrgNo, g.bStdMarketPrice != 0, false);
    } else if (g.iJudgeWay == 6) {
        layout = StatementLayout(TStatementLayoutKind::DesignQuantity, g.iOrgNo,
                                 g.bStdMarketPrice != 0, false);
    } else {
        for (const TStatementColumn& c : StatementLayout(TStatementLayoutKind::Quantity, g.iOrgNo,
                                                         g.bStdMarketPrice != 0, false))
            if (c.field != F::EstimateGJ) Append(layout, {c});
    }
    if (g.iOrgNo == 4) Append(layout, kOrg4Columns);
    return true;
}

// The bid statement's layouts with the review trade; design quantities under judge way 6.
bool Layout136(const TGlobal& g, TColumns& layout) {
    layout = StatementLayout(g.iJudgeWay == 6 ? TStatementLayoutKind::DesignQuantity
                                              : TStatementLayoutKind::Quantity,
                             g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// Judge ways 6, 7 and 8; design quantities under 6 and 7.
bool Layout139(const TGlobal& g, TColumns& layout) {
    if (!OneOf(g.iJudgeWay, {6, 7, 8})) return false;
    AddLaterStatement(g, layout, g.iJudgeWay != 8, g.iOrgNo == 1);
    return true;
}

// The statement with newly registered items: the applied quantity change is the input.
bool Layout144(const TGlobal& g, TColumns& layout) {
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 9, 10, 11, 13})) return false;
    AddNameColumns(layout, F::DetailCd, "순번", 2048);
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "적용수량", 3072, K::Number, 11)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, kOriCode,
                 Column(F::PermitType, "내역수정공종구분", 3584, K::Text, 13)});
    return true;
}

bool Layout158(const TGlobal&, TColumns& layout) {
    AddNameColumns(layout, F::DetailCd, "순번", 2048);
    Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, kOriCode});
    return true;
}

// The surveyed unit prices, for the surveyor to fill in.
bool Layout161(const TGlobal&, TColumns& layout) {
    Add(layout,
        {Column(F::Name, "품명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::SurMPrice, "재료비단가", 3584, K::Number, 10),
         Column(F::SurLPrice, "노무비단가", 3584, K::Number, 10),
         Column(F::SurEPrice, "경비단가", 3584, K::Number, 10),
         Column(F::SurTPrice, "합계단가", 3584, K::Number, 5)});
    return true;
}

bool Layout181(const TGlobal&, TColumns& layout) {
    Append(layout, kItemColumns);
    Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12),
                 Column(F::SurMPrice, "조사재료비단가", 3584, K::Number, 11),
                 Column(F::SurLPrice, "조사노무비단가", 3584, K::Number, 11),
                 Column(F::SurEPrice, "조사경비단가", 3584, K::Number, 11),
                 Column(F::SurTPrice, "조사합계단가", 3584, K::Number, 12),
                 Column(F::SurMCost, "조사재료비", 3584, K::Number, 6),
                 Column(F::SurLCost, "조사노무비", 3584, K::Number, 6),
                 Column(F::SurECost, "조사경비", 3584, K::Number, 6),
                 Column(F::SurTCost, "조사합계금액", 3584, K::Number, 6),
                 Column(F::Remark, "비고", 6400, K::Text, 2), kItemKind,
                 Column(F::ACode, "표준시장단가코드", 3584, K::Text, 2), kOriCode});
    Append(layout, kOrg1Columns, 3);
    return true;
}

// The subcontract statement with quantities and the three prices: judge ways 5 to 8, 11, 13.
bool Layout112(const TGlobal& g, TColumns& layout) {
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 11, 13})) return false;
    Add(layout,
        {Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
         Column(F::Name, "품명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "입찰수량", 3072, K::Number, 12),
         Column(F::SubQty, "하도급수량", 3072, K::Number, 11),
         Column(F::MPrice, "재료비입찰단가", 3584, K::Number, 5),
         Column(F::LPrice, "노무비입찰단가", 3584, K::Number, 5),
         Column(F::EPrice, "경비입찰단가", 3584, K::Number, 5),
         Column(F::TPrice, "합계입찰단가", 3584, K::Number, 5),
         Column(F::SubMPrice, "재료비하도급단가", 3584, K::Number, 10),
         Column(F::SubLPrice, "노무비하도급단가", 3584, K::Number, 10),
         Column(F::SubEPrice, "경비하도급단가", 3584, K::Number, 10),
         Column(F::SubTPrice, "합계하도급단가", 3584, K::Number, 5), kRemark, kItemKind,
         Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    return true;
}

// One subcontract unit price per item.
bool Layout119(const TGlobal& g, TColumns& layout) {
    Add(layout,
        {Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
         Column(F::Name, "세부공종명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::SurTPrice, "설계단가", 3584, K::Number, 5),
         Column(F::TPrice, "입찰단가", 3584, K::Number, 5),
         Column(F::SubTPrice, "하도급단가", 3584, K::Number, 11),
         Column(F::SubTCost, "하도급금액", 3584, K::Number, 6), kRemark, kItemKind,
         Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    return true;
}

// The subcontracted items: organisation 2 with the design price and the code.
bool Layout97(const TGlobal& g, TColumns& layout) {
    if (g.iOrgNo == 2) {
        Add(layout,
            {Column(F::DetailCd, "세부공종번호", 2048, K::Text, 3),
             Column(F::Name, "세부공종명", 7168, K::Text, 3),
             Column(F::Size, "규격", 5120, K::Text, 3), Column(F::Unit, "단위", 1536, K::Text, 3),
             Column(F::Qty, "수량", 3072, K::Number, 12),
             Column(F::SurTPrice, "설계단가(A)", 3584, K::Number, 5),
             Column(F::TPrice, "입찰단가(B)", 3584, K::Number, 5),
             Column(F::SubTPrice, "하도급 단가(C)", 3584, K::Number, 10),
             Column(F::ACode, "코드번호", 3584, K::Text, 3),
             Column(F::TCost, "입찰금액", 3584, K::Number, 6),
             Column(F::SubTCost, "하도급금액", 3584, K::Number, 6)});
        return true;
    }
    Add(layout,
        {Column(F::DetailCd, "세부공종코드", 2048, K::Text, 3),
         Column(F::Name, "세부공종명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::TPrice, "입찰단가", 3584, K::Number, 5),
         Column(F::SubTPrice, "하도급단가", 3584, K::Number, 10),
         Column(F::TCost, "입찰금액", 3584, K::Number, 6),
         Column(F::SubTCost, "하도급금액", 3584, K::Number, 6)});
    return true;
}

// The split among subcontracted industries: the subcontract quantity and prices to fill in,
// then the bid's prices; organisation 10 adds the registration number after the part name.
void IndustryLayout(const TGlobal& g, TColumns& layout, bool permitType) {
    // Organisations that merge material and expense under judge way type 1.
    const bool merged = g.iJudgeWayType == 1 && OneOf(g.iOrgNo, {14, 16, 17});
    const char* subExpense = merged ? "(재료비+경비)하도급단가" : "경비하도급단가";
    const char* subExpenseCost = merged ? "(재료비+경비)하도급금액" : "경비하도급금액";
    const char* expense = merged ? "(재료비+경비)입찰단가" : "경비입찰단가";
    const char* expenseCost = merged ? "(재료비+경비)입찰금액" : "경비입찰금액";
    Add(layout, {Column(F::PartCd, "공종코드", 2048, K::Text, 3),
                 Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
                 Column(F::Name, "품명", 7168, K::Text, 3),
                 Column(F::Size, "규격", 5120, K::Text, 3),
                 Column(F::Unit, "단위", 1536, K::Text, 3),
                 Column(F::Qty, "입찰수량", 3072, K::Number, 12),
                 Column(F::SubQty, "하도급수량", 3072, K::Number, 11),
                 Column(F::SubMPrice, "재료비하도급단가", 3584, K::Number, 10),
                 Column(F::SubMCost, "재료비하도급금액", 3584, K::Number, 6),
                 Column(F::SubLPrice, "노무비하도급단가", 3584, K::Number, 10),
                 Column(F::SubLCost, "노무비하도급금액", 3584, K::Number, 6),
                 Column(F::SubEPrice, subExpense, 3584, K::Number, 10),
                 Column(F::SubECost, subExpenseCost, 3584, K::Number, 6),
                 Column(F::SubTPrice, "합계하도급단가", 3584, K::Number, 5),
                 Column(F::SubTCost, "합계하도급금액", 3584, K::Number, 6),
                 Column(F::MPrice, "재료비입찰단가", 3584, K::Number, 5),
                 Column(F::MCost, "재료비입찰금액", 3584, K::Number, 6),
                 Column(F::LPrice, "노무비입찰단가", 3584, K::Number, 5),
                 Column(F::LCost, "노무비입찰금액", 3584, K::Number, 6),
                 Column(F::EPrice, expense, 3584, K::Number, 5),
                 Column(F::ECost, expenseCost, 3584, K::Number, 6),
                 Column(F::TPrice, "합계입찰단가", 3584, K::Number, 5),
                 Column(F::TCost, "합계입찰금액", 3584, K::Number, 6),
                 kRemark,
                 kItemKind,
                 Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2),
                 kOriCode,
                 Column(F::PartName, "대공종", 5120, K::Text, 3)});
    if (g.iOrgNo == 10) Add(layout, {Column(F::RegText, "사업자등록번호", 3584, K::Text, 3)});
    if (permitType) Add(layout, {Column(F::PermitType, "내역수정공종구분", 3584, K::Text, 2)});
}

bool Layout125(const TGlobal& g, TColumns& layout) {
    IndustryLayout(g, layout, false);
    return true;
}

bool Layout150(const TGlobal& g, TColumns& layout) {
    IndustryLayout(g, layout, true);
    return true;
}

// The subcontract cost statement: the surveyed and subcontract amounts are filled in.
bool Layout134(const TGlobal&, TColumns& layout) {
    Add(layout, {Column(F::Name, "구분", 8192, K::Text, 3),
                 Column(F::SurCost, "조사금액", 4096, K::Number, 9),
                 Column(F::TCost, "입찰금액", 4096, K::Number, 6),
                 Column(F::SubTCost, "하도급금액", 4096, K::Number, 9)});
    return true;
}

bool Layout138(const TGlobal&, TColumns& layout) {
    Add(layout, {Column(F::Name, "구분", 8192, K::Text, 3),
                 Column(F::SubTCost, "하도급금액", 4096, K::Number, 9)});
    return true;
}

// The blank form: the design-quantity statement with organisation 1's columns.
bool Layout162(const TGlobal&, TColumns& layout) {
    Append(layout, kItemColumns);
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "증감수량", 3072, K::Number, 11)});
    AddPrices(layout, 11, 12);
    Add(layout,
        {kRemark, kItemKind, Column(F::ACode, "표준시장단가코드", 3584, K::Text, 2), kOriCode});
    Append(layout, kOrg1Columns, 3);
    return true;
}

// The bid statement's own choice: the simple layout for bid kinds "0" and "A0".
bool BidStatementLayout(const TGlobal& g, TColumns& layout) {
    TStatementLayoutKind kind{};
    if (!ChooseBidStatementLayout(g.sBidKind, g.iJudgeWay, kind)) return false;
    layout = StatementLayout(kind, g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// The layout the import reads back, without organisation columns: design quantities under
// judge ways 3 and 4, quantities otherwise.
bool ReadBackLayout(const TGlobal& g, TColumns& layout) {
    layout =
        StatementLayout(g.iJudgeWay == 3 || g.iJudgeWay == 4 ? TStatementLayoutKind::DesignQuantity
                                                             : TStatementLayoutKind::Quantity,
                        g.iOrgNo, g.bStdMarketPrice != 0, false);
    return true;
}

// As the bid statement's layouts by judge way, for judge ways 1 to 4 only.
bool QuantityJudgeWayLayout(const TGlobal& g, TColumns& layout) {
    if (g.iJudgeWay < 1 || g.iJudgeWay > 4) return false;
    layout =
        StatementLayout(g.iJudgeWay == 3 || g.iJudgeWay == 4 ? TStatementLayoutKind::DesignQuantity
                                                             : TStatementLayoutKind::Quantity,
                        g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// ---- The table of statement exports ------------------------------------------------------------

// The word W of a job for the bid.
using TWordRule = std::string (*)(const TGlobal& g);

std::string BidWord(const TGlobal& g) {
    return BidKindWord(g.sBidKind);
}

// What the default file name ends with after the bid name and "_".
enum class TNameSubject { PartName, PartCode, Param3, Param4 };

enum class TEmptyCheck { None, NoData, NoDataToExport };

// Marks a sheet carries: the hidden stamp on every row and the closing line; the subtotal and
// total rows of the work categories.
enum class TOriginMark { None, Stamp, StampForOrg10, StampAndSubtotals };

// One statement export: what sets it apart from the others.
struct TStatementExportSpec {
    int code = 0;
    ui::FileDialog TJobContext::*dialog = nullptr;
    TWordRule word = BidWord;
    const char* nameTail = "내역_"; // the prefix is W + this
    TNameSubject subject = TNameSubject::PartName;
    const char* extension = ".xls";
    bool checkPrefix = true;            // false: any name is taken
    const char* title = nullptr;        // progress and failure texts; null: W + "내역"
    const char* failureTitle = nullptr; // null: the title
    bool captionStop = true;            // the caption ends with a full stop
    TEmptyCheck empty = TEmptyCheck::None;
    const char* gridMessage = kBidGridMessage;
    int refusedOrg = 0; // this organisation gets `refusal`, no file
    const char* refusal = nullptr;
    TRowSource source = TRowSource::Statement;
    bool subcontractOnly = false;      // items a sub-contractor may price, and headings
    bool itemsOnParam3 = false;        // sParam3 "1": class "S" rows of kinds but "1"
    bool org13WithoutMaterial = false; // organisation 13: material and expense empty
    int itemKindCodes = 7;             // detail categories named: codes "1" .. this
    TLayoutChoice layout = nullptr;
    TRemarkList remarks{};
    bool extendedFormats = false;
    TOriginMark mark = TOriginMark::None;
};

// Word "부계약공종" for a bid, "계약" for a contract.
std::string SubcontractTradeWord(const TGlobal& g) {
    return g.IsContract() ? "계약" : "부계약공종";
}

std::string Fixed(const char* word) {
    return word;
}

const TStatementExportSpec kStatementExports[] = {
    // The older form, read back by the itemised import: no organisation columns.
    {.code = 1,
     .dialog = &TJobContext::sdlg_Bid,
     .subject = TNameSubject::PartCode,
     .itemKindCodes = 3,
     .layout = ReadBackLayout},
    {.code = 51,
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = BidStatementLayout},
    // The items a sub-contractor may price.
    {.code = 90,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = SubcontractTradeWord,
     .title = "부계약공종내역",
     .empty = TEmptyCheck::NoData,
     .subcontractOnly = true,
     .layout = QuantityJudgeWayLayout,
     .remarks = {.org101KindsForAll = true,
                 .permitPriceQty105 = false,
                 .permitUnderJudgeWay7 = true}},
    // Split by work category, read back by its import; marked with the bidder's number.
    {.code = 95,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .captionStop = false,
     .empty = TEmptyCheck::NoData,
     .itemsOnParam3 = true,
     .org13WithoutMaterial = true,
     .layout = Layout95,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::Stamp},
    {.code = 97,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = [](const TGlobal&) { return Fixed("하도급"); },
     .empty = TEmptyCheck::NoDataToExport,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .refusedOrg = 1,
     .refusal = "관리자에게 문의",
     .source = TRowSource::SubcontractedItems,
     .layout = Layout97},
    {.code = 112,
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) { return Fixed("하도급"); },
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::WithSubcontract,
     .layout = Layout112},
    {.code = 113,
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = Layout113},
    {.code = 119,
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) { return Fixed("하도급"); },
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::WithSubcontract,
     .layout = Layout119},
    {.code = 125,
     .dialog = &TJobContext::sdlg_hadodata,
     .word =
         [](const TGlobal& g) {
             return Fixed(g.iOrgNo == 1 ? "하도급계획심사업종" : "하도급계약");
         },
     .nameTail = "내역서_",
     .subject = TNameSubject::Param3,
     .empty = TEmptyCheck::NoData,
     .gridMessage = "내역 데이타를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::Industry,
     .layout = Layout125,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::StampForOrg10},
    {.code = 132,
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = Layout132},
    {.code = 133,
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = Layout133,
     .remarks = {.kindNamesForAll = true}},
    {.code = 134,
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) { return Fixed("하도급계약공사비산출서"); },
     .nameTail = "_",
     .subject = TNameSubject::Param4,
     .title = "하도급계약공사비산출서",
     .failureTitle = "하도급계약공사비산출서 ",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급계약내역서를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::CostRows,
     .layout = Layout134},
    {.code = 136,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = SubcontractTradeWord,
     .title = "부계약공종내역",
     .empty = TEmptyCheck::NoDataToExport,
     .gridMessage = "부계약공종내역을 나타내는 그리드에 문제가 있습니다.",
     .subcontractOnly = true,
     .layout = Layout136,
     .remarks = {.org101KindsForAll = true, .permitPriceQty105 = false}},
    {.code = 138,
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) { return Fixed("하도급계약공사비산출서"); },
     .nameTail = "_",
     .subject = TNameSubject::Param4,
     .title = "하도급계약공사비산출서",
     .failureTitle = "하도급계약공사비산출서 ",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급계약내역서를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::CostRows,
     .layout = Layout138},
    {.code = 139,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word =
         [](const TGlobal& g) { return Fixed(g.IsContract() ? "부계약공종_계약" : "부계약공종"); },
     .empty = TEmptyCheck::NoData,
     .subcontractOnly = true,
     .layout = Layout139,
     .remarks = {.org101KindsForAll = true, .permitPriceQty105 = false}},
    {.code = 144,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .empty = TEmptyCheck::NoData,
     .source = TRowSource::WithNewItems,
     .layout = Layout144,
     .remarks = {.permitAny = "물량내역수정 허용공종"},
     .extendedFormats = true},
    {.code = 150,
     .dialog = &TJobContext::sdlg_hadodata,
     .word =
         [](const TGlobal& g) {
             return Fixed(g.iOrgNo == 1 ? "하도급계획심사업종" : "하도급계약");
         },
     .nameTail = "내역서_",
     .subject = TNameSubject::Param3,
     .empty = TEmptyCheck::NoData,
     .gridMessage = "내역 데이타를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::Industry,
     .layout = Layout150,
     .remarks = {.permitAny = "물량내역수정 허용 공종", .provisionalKinds = true},
     .mark = TOriginMark::StampForOrg10},
    {.code = 158,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .nameTail = "내역(부계약)_",
     .empty = TEmptyCheck::NoData,
     .layout = Layout158},
    // Split by work category with a subtotal per category and a total.
    {.code = 160,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .captionStop = false,
     .empty = TEmptyCheck::NoData,
     .itemsOnParam3 = true,
     .org13WithoutMaterial = true,
     .layout = Layout160,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::StampAndSubtotals},
    {.code = 161,
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) { return Fixed("조사단가"); },
     .nameTail = "_",
     .checkPrefix = false,
     .title = "조사단가",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "조사단가를 나타내는 그리드에 문제가 있습니다.",
     .layout = Layout161},
    {.code = 162,
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) { return Fixed("입찰"); },
     .extension = "(양식).xls",
     .source = TRowSource::None,
     .layout = Layout162},
    {.code = 181,
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) { return Fixed("조사"); },
     .checkPrefix = false,
     .empty = TEmptyCheck::NoData,
     .layout = Layout181},
};

// ---- Marks of origin and the work-category sums ------------------------------------------------

// The hidden stamp on every data row and the closing line after the last.
struct TOriginStamp {
    std::string stamp;
    std::string closing;

    void Row(xls::TSheet& sheet, int row) const {
        sheet.SetCellText(bid::kStampColumn, row, stamp, 3);
    }
    void End(xls::TSheet& sheet, int row) const { sheet.SetCellText(0, row, closing, 0); }
};

// The running subtotal and the grand total over the eight price and amount columns. A heading
// row (row kind "공종") other than the first closes the running subtotal.
struct TCategorySums {
    const TSheetLayout* layout;
    std::vector<int> sumColumns; // layout indexes of the eight columns
    int rowKindColumn = -1;      // layout index; -1: no row kind staged
    std::string regText;
    const TOriginStamp* origin;
    std::vector<long double> subtotal, total;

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

    void Before(xls::TSheet& sheet, const TColumnGrid& grid, int gridRow, int& sheetRow) {
        const bool heading = rowKindColumn >= 0 && grid.Cell(rowKindColumn, gridRow) == "공종";
        if (heading && gridRow > 1) {
            SumRow(sheet, sheetRow++, "소계", subtotal);
            std::fill(subtotal.begin(), subtotal.end(), 0.0L);
            return;
        }
        for (std::size_t i = 0; i < sumColumns.size(); ++i) {
            const long double v = TextToAmount(grid.Cell(sumColumns[i], gridRow));
            subtotal[i] += v;
            total[i] += v;
        }
    }

    void End(xls::TSheet& sheet, int& sheetRow) {
        SumRow(sheet, sheetRow++, "소계", subtotal);
        SumRow(sheet, sheetRow++, "합계", total);
    }
};

// ---- The runner ---------------------------------------------------------------------------------

void WriteBlankForm(TJobContext& form, const std::string& fileName, const TColumns& columns,
                    const std::string& title) {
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

std::unique_ptr<db::TSqlTable> OpenRows(TJobContext& form, const TStatementExportSpec& v) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    if (v.source == TRowSource::CostRows)
        return form.dm.QuerySubcontractCostRows(
            form.sParam2, form.sParam3,
            {.iOrgNo = g.iOrgNo, .iJudgeWayType = g.iJudgeWayType, .sConstCd = g.sConstCd});

    std::string sql = std::string("SELECT ") + kStatementColumns + " FROM Bid_Detail a WHERE ";
    if (v.source == TRowSource::Industry) {
        sql += "a.BD_KIND <> '6' AND EXISTS (SELECT 1 FROM BID_INDUSTRYDETAIL i WHERE "
               "i.BP_Cd = a.BP_Cd AND i.BD_DetailCd = a.BD_DetailCd AND "
               "i.BD_INDUSTRYCODE = :IND) ORDER BY CAST(a.BP_Cd AS INTEGER), a.BP_Cd, "
               "a.BD_DetailCd";
        db.AddTextParam(":IND", form.sParam3);
        return db.OpenResult(sql);
    }
    sql += "a.BP_CD = :BP_CD AND a.BD_KIND <> '6'";
    if (v.subcontractOnly && g.iOrgNo != 4) sql += " AND (a.BD_SUBCONT = 1 OR a.BD_Class = 'G')";
    if (v.itemsOnParam3 && Trimmed(form.sParam3) == "1")
        sql += " AND a.BD_Class = 'S' AND a.BD_Kind <> '1'";
    if (v.source == TRowSource::SubcontractedItems)
        sql += " AND EXISTS (SELECT 1 FROM BID_SUBCONTRACT s WHERE s.BP_Cd = a.BP_Cd AND "
               "s.BD_DetailCd = a.BD_DetailCd)";
    if (v.source == TRowSource::WithNewItems)
        sql += std::string(" UNION ALL SELECT ") + kNewItemColumns +
               " FROM BID_DETAILNEWREG n WHERE n.BP_Cd = :BP_CD ORDER BY 1";
    else
        sql += " ORDER BY a.BD_DetailCd";
    db.AddTextParam(":BP_CD", form.sParam2);
    return db.OpenResult(sql);
}

void RunStatementSpec(TJobContext& form, const TStatementExportSpec& v) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    ui::Ui& ui = form.ui;

    if (v.refusal && g.iOrgNo == v.refusedOrg) {
        form.ShowMessage(v.refusal);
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
        db.AddTextParam(":BP_CD", form.sParam2);
        auto part = db.OpenResult("SELECT BP_PartCd, BP_Name FROM Bid_Part WHERE BP_Cd = :BP_CD");
        // An unknown part raises here, on its first field.
        const std::string partCd = part->TextByName("BP_PartCd");
        subject = v.subject == TNameSubject::PartCode ? partCd : part->TextByName("BP_Name");
        break;
    }
    case TNameSubject::Param3:
        subject = form.sParam3;
        break;
    case TNameSubject::Param4:
        subject = form.sParam4;
        break;
    }
    choice.defaultName = ProposedFileName(prefix, g.sBidName + "_" + subject, v.extension);
    const std::optional<std::string> fileName = ChooseExportFile(ui, form.*(v.dialog), choice);
    if (!fileName) return;
    form.xls_InciBid.Filename = *fileName;

    const std::string title = v.title ? v.title : word + "내역";
    TColumns columns;
    const bool hasLayout = v.layout(g, columns);
    if (v.source == TRowSource::None) return WriteBlankForm(form, *fileName, columns, title);

    auto rows = OpenRows(form, v);
    if (v.empty != TEmptyCheck::None && rows->RowTotal() == 0) {
        form.ShowMessage(v.empty == TEmptyCheck::NoData ? kNoData : kNoDataToExport);
        return;
    }
    if (!hasLayout) columns.clear();
    TSheetLayout layout;
    for (const TStatementColumn& c : columns) layout.push_back(c.sheet);

    const bool statementRows = v.source != TRowSource::CostRows;
    std::map<std::string, double> added;
    if (statementRows && v.source != TRowSource::Industry)
        added = AddedQuantities(db, form.sParam2);
    std::map<std::string, TSubRow> sub;
    if (v.source == TRowSource::WithSubcontract || v.source == TRowSource::SubcontractedItems)
        sub = SubRows(db, v.source, form.sParam2);
    else if (v.source == TRowSource::Industry)
        sub = SubRows(db, v.source, form.sParam3);
    std::map<std::string, std::string> kindNames;
    if (g.iOrgNo == 4 || v.remarks.kindNamesForAll) kindNames = KindNames(db);
    std::map<std::string, std::string> partNames;
    if (v.source == TRowSource::Industry) partNames = PartNames(db);
    const std::string regText = bid::RegistrationText(g.sCoRegNo);
    TDeriveContext ctx{{v.remarks, g.iOrgNo, ToInt(g.sOrderOrgId), g.iJudgeWay, &kindNames},
                       g.sRefPriceName,
                       v.itemKindCodes,
                       &added,
                       &sub,
                       &partNames,
                       regText,
                       v.org13WithoutMaterial && g.iOrgNo == 13};

    TStatementExport job;
    job.failureTitle = v.failureTitle ? v.failureTitle : title;
    job.caption = title + " 데이타 엑셀 내보내기" + (v.captionStop ? "." : "");
    job.message = title + " 데이타를 정리중입니다.";
    job.gridMessage = v.gridMessage;
    job.layout = hasLayout ? &layout : nullptr;
    job.extendedFormats = v.extendedFormats;
    job.rowCount = rows->RowTotal();
    TRowValues values;
    job.fillRow = [&](int row, std::vector<std::string>& cells) {
        // Rows are asked for in order, so this is one step per row.
        if (rows->RowIndex() > row) rows->Rewind();
        while (rows->RowIndex() < row) rows->StepForward();
        if (statementRows)
            DeriveRow(*rows, ctx, values);
        else
            DeriveCostRow(*rows, values);
        for (std::size_t c = 0; c < columns.size(); ++c)
            cells[c] = values[static_cast<std::size_t>(columns[c].field)];
    };
    job.staged = [&] { rows.reset(); };

    const bool stamped = v.mark == TOriginMark::Stamp || v.mark == TOriginMark::StampAndSubtotals ||
                         (v.mark == TOriginMark::StampForOrg10 && g.iOrgNo == 10);
    const TOriginStamp origin{bid::HiddenStamp(g.sCoRegNo, g.sOrderOrg),
                              bid::ClosingLine(g.sCoRegNo)};
    TCategorySums sums{&layout, {}, -1, regText, &origin, {}, {}};
    TSheetRowHooks hooks;
    if (stamped) {
        hooks.extraWidths = {{bid::kStampColumn, 0}};
        hooks.afterRow = [&](xls::TSheet& sheet, const TColumnGrid&, int, int row) {
            origin.Row(sheet, row);
        };
        hooks.atEnd = [&](xls::TSheet& sheet, int& row) { origin.End(sheet, row); };
    }
    if (v.mark == TOriginMark::StampAndSubtotals) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const F f = columns[i].field;
            if (f == F::RowKind) sums.rowKindColumn = static_cast<int>(i);
            if (f >= F::MPrice && f <= F::TCost) sums.sumColumns.push_back(static_cast<int>(i));
        }
        sums.subtotal.assign(sums.sumColumns.size(), 0.0L);
        sums.total.assign(sums.sumColumns.size(), 0.0L);
        hooks.beforeRow = [&](xls::TSheet& sheet, const TColumnGrid& grid, int r, int& row) {
            sums.Before(sheet, grid, r, row);
        };
        hooks.atEnd = [&](xls::TSheet& sheet, int& row) {
            sums.End(sheet, row);
            origin.End(sheet, row);
        };
    }
    if (stamped) job.hooks = &hooks;
    RunStatementExport(ui, form.xls_InciBid, *fileName, job);
}

} // namespace
} // namespace exports

void RunStatementExportJob(TJobContext& job, int code) {
    for (const exports::TStatementExportSpec& spec : exports::kStatementExports)
        if (spec.code == code) return exports::RunStatementSpec(job, spec);
    throw std::logic_error("job " + std::to_string(code) + " exports no statement");
}

} // namespace tw
