#include "export/StatementJobs.h"

#include "base/Text.h"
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
};

// How a statement export picks its layout kind from the bid; false when none fits.
using TLayoutChoice = bool (*)(const TGlobal& g, TStatementLayoutKind& kind);

// One itemised statement export: what sets it apart from the others.
struct TStatementExportSpec {
    int code = 0;
    ui::FileDialog TJobContext::*dialog = nullptr;
    const char* bidWord = nullptr;      // replaces the bid-kind word for a bid (not a contract)
    const char* progressWord = nullptr; // replaces the word in the progress texts
    bool subcontractOnly = false;       // items a sub-contractor may price, and every heading
    bool checkEmpty = false;            // "데이타가 없습니다." for a part without rows
    bool partCodeInName = false;        // default file name with BP_PartCd instead of BP_Name
    bool orgColumns = true;             // organisations 1 and 4 add their columns
    int itemKindCodes = 7;              // detail categories named: codes "1" .. this
    TLayoutChoice layout = nullptr;
    TRemarkList remarks{};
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
    if (c.orgNo == 4) return MemoOrg4(r, c);
    const bool item = r.cls == "S";
    for (const TKindText& k : kKindTexts)
        if (r.kind == k.kind && (item || !k.itemsOnly)) return k.text;
    if ((c.orgNo == 1 || c.list.org101KindsForAll) && c.orderOrgId == 101 && item)
        for (const TKindText& k : kOrg101KindTexts)
            if (r.kind == k.kind) return k.text;
    const bool permitted = item && !r.acode.empty() && r.npermitZero;
    if (permitted && (c.orderOrgId == 101 || c.orderOrgId == 102 ||
                      (c.orderOrgId == 105 && c.list.permitPriceQty105)))
        return kPermitPriceQty;
    if (permitted && c.orderOrgId == 103) return kPermitQty;
    if (PermitsChange(r, c, c.list.permitUnderJudgeWay7)) return kPermit;
    if (r.cls == "G") return kHeading;
    return {};
}

const char* const kItemKinds[] = {"",         "기타사유평가", "주요자재",   "단일직종 노무비",
                                  "일반자재", "품질시험비",   "환경관리비", "신기술(특허)적용"};

// The statement query: raw columns; every value that reaches the sheet is derived below.
constexpr const char* kStatementSql =
    "SELECT a.BD_DetailCd, a.ED_NUM, a.BD_Name, a.BD_Level, a.BD_Class, a.BD_Kind, a.BD_Size, "
    "a.BD_Unit, a.BD_Qty, a.BD_ORIQTY, a.BD_DetailCd, a.BD_MPrice, a.BD_LPrice, a.BD_EPrice, "
    "a.BD_TPrice, a.BD_MCost, a.BD_LCost, a.BD_ECost, a.BD_TCost, a.BD_Memo, a.ED_ITEMKIND, "
    "a.BD_EstimateGJ, a.BD_ACode, a.BD_OriCode, a.BD_BUYTAX, a.BD_INSURANCEQTY, a.BD_WORKNAME, "
    "a.BD_NPERMITQTY "
    "FROM Bid_Detail a WHERE a.BP_CD = :BP_CD AND a.BD_KIND <> '6'";

// Added quantities of the part by item; several of one item count together.
std::map<std::string, double> AddedQuantities(db::TSqlDatabase& db, const std::string& part) {
    std::map<std::string, double> added;
    db.AddTextParam(":BP_CD", part);
    auto rs =
        db.OpenResult("SELECT BD_DetailCd, BD_ADDQTY FROM Bid_DETAILAddqty WHERE BP_CD = :BP_CD");
    for (; !rs->AtEnd(); rs->StepForward()) added[rs->TextAt(0)] += rs->FloatAt(1);
    return added;
}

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
    cNPermitQty
};

// A number of the database as text with 15 significant digits, as the grid holds it.
std::string NumberText(const db::TSqlTable& t, int column) {
    if (t.IsAbsent(column)) return {};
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

using TRowValues = std::array<std::string, static_cast<std::size_t>(F::Count_)>;

struct TDeriveContext {
    TMemoContext memo;
    std::string refPriceName;
    int itemKindCodes;
    const std::map<std::string, double>* added;
};

double Added(const TDeriveContext& c, const db::TSqlTable& t) {
    const auto it = c.added->find(t.TextAt(cAddQtyKey));
    return it == c.added->end() ? 0.0 : it->second;
}

void DeriveRow(const db::TSqlTable& t, const TDeriveContext& c, TRowValues& v) {
    auto set = [&](F f, std::string s) { v[static_cast<std::size_t>(f)] = std::move(s); };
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
}

std::map<std::string, std::string> KindNames(db::TSqlDatabase& db) {
    std::map<std::string, std::string> names;
    auto rs =
        db.OpenResult("SELECT BC_CODE, BC_NAME1 FROM BID_COMCODE WHERE BC_CODEGUBUN = 'KIND'");
    for (; !rs->AtEnd(); rs->StepForward()) names[rs->TextAt(0)] = rs->TextAt(1);
    return names;
}

void RunStatementSpec(TJobContext& form, const TStatementExportSpec& v) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    ui::Ui& ui = form.ui;

    db.AddTextParam(":BP_CD", form.sParam2);
    auto part = db.OpenResult("SELECT BP_PartCd, BP_Name FROM Bid_Part WHERE BP_Cd = :BP_CD");
    const std::string partCd = part->TextByName("BP_PartCd");
    const std::string partName = part->TextByName("BP_Name");

    std::string word = BidKindWord(g.sBidKind);
    if (v.bidWord && !g.IsContract()) word = v.bidWord;
    TFileChoice choice;
    choice.prefix = word + "내역_";
    choice.defaultName = ProposedFileName(
        choice.prefix, g.sBidName + "_" + (v.partCodeInName ? partCd : partName), ".xls");
    const std::optional<std::string> fileName = ChooseExportFile(ui, form.*(v.dialog), choice);
    if (!fileName) return;
    form.xls_InciBid.Filename = *fileName;

    std::string sql = kStatementSql;
    if (v.subcontractOnly && g.iOrgNo != 4) sql += " AND (a.BD_SUBCONT = 1 OR a.BD_Class = 'G')";
    sql += " ORDER BY a.BD_DetailCd";
    db.AddTextParam(":BP_CD", form.sParam2);
    auto rows = db.OpenResult(sql);
    if (v.checkEmpty && rows->RowTotal() == 0) {
        form.ShowMessage(kNoData);
        return;
    }

    TStatementLayoutKind kind{};
    const bool hasLayout = v.layout(g, kind);
    const std::vector<TStatementColumn> columns =
        hasLayout ? StatementLayout(kind, g.iOrgNo, g.bStdMarketPrice != 0, v.orgColumns)
                  : std::vector<TStatementColumn>();
    TSheetLayout layout;
    for (const TStatementColumn& c : columns) layout.push_back(c.sheet);

    const std::map<std::string, double> added = AddedQuantities(db, form.sParam2);
    std::map<std::string, std::string> kindNames;
    if (g.iOrgNo == 4) kindNames = KindNames(db);
    TDeriveContext ctx{{v.remarks, g.iOrgNo, ToInt(g.sOrderOrgId), g.iJudgeWay, &kindNames},
                       g.sRefPriceName,
                       v.itemKindCodes,
                       &added};

    TStatementExport job;
    job.word = word;
    const std::string w = v.progressWord ? v.progressWord : word;
    job.caption = w + "내역 데이타 엑셀 내보내기.";
    job.message = w + "내역 데이타를 정리중입니다.";
    job.gridMessage = kBidGridMessage;
    job.layout = hasLayout ? &layout : nullptr;
    job.rowCount = rows->RowTotal();
    TRowValues values;
    job.fillRow = [&](int row, std::vector<std::string>& cells) {
        // Rows are asked for in order, so this is one step per row.
        if (rows->RowIndex() > row) rows->Rewind();
        while (rows->RowIndex() < row) rows->StepForward();
        DeriveRow(*rows, ctx, values);
        for (std::size_t c = 0; c < columns.size(); ++c)
            cells[c] = values[static_cast<std::size_t>(columns[c].field)];
    };
    job.staged = [&] { rows.reset(); };
    RunStatementExport(ui, form.xls_InciBid, *fileName, job);
}

// The bid statement's own choice: the simple layout for bid kinds "0" and "A0".
bool BidStatementLayout(const TGlobal& g, TStatementLayoutKind& kind) {
    return ChooseBidStatementLayout(g.sBidKind, g.iJudgeWay, kind);
}

// The layout the import reads back: design quantities under judge ways 3 and 4, quantities
// otherwise.
bool ReadBackLayout(const TGlobal& g, TStatementLayoutKind& kind) {
    kind = g.iJudgeWay == 3 || g.iJudgeWay == 4 ? TStatementLayoutKind::DesignQuantity
                                                : TStatementLayoutKind::Quantity;
    return true;
}

// As ReadBackLayout, for judge ways 1 to 4 only.
bool QuantityJudgeWayLayout(const TGlobal& g, TStatementLayoutKind& kind) {
    if (g.iJudgeWay < 1 || g.iJudgeWay > 4) return false;
    return ReadBackLayout(g, kind);
}

const TStatementExportSpec kStatementExports[] = {
    // The older form, read back by the itemised import: no organisation columns.
    {.code = 1,
     .dialog = &TJobContext::sdlg_Bid,
     .partCodeInName = true,
     .orgColumns = false,
     .itemKindCodes = 3,
     .layout = ReadBackLayout},
    {.code = 51,
     .dialog = &TJobContext::sdlg_Bid,
     .checkEmpty = true,
     .layout = BidStatementLayout},
    // The items a sub-contractor may price.
    {.code = 90,
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .bidWord = "부계약공종",
     .progressWord = "부계약공종",
     .subcontractOnly = true,
     .checkEmpty = true,
     .layout = QuantityJudgeWayLayout,
     .remarks = {.org101KindsForAll = true,
                 .permitPriceQty105 = false,
                 .permitUnderJudgeWay7 = true}},
};

} // namespace
} // namespace exports

void RunStatementExportJob(TJobContext& job, int code) {
    for (const exports::TStatementExportSpec& spec : exports::kStatementExports)
        if (spec.code == code) return exports::RunStatementSpec(job, spec);
    throw std::logic_error("job " + std::to_string(code) + " exports no itemised statement");
}

} // namespace tw
