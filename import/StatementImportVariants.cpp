// The statement import that reads back the sheet split by work category (design quantity,
// quantity change and the three unit prices), with the organisations' own columns, rules and
// writers, and the bidder's stamp where the organisation's sheets carry it; the prices-only
// sheet of one sub-contract work type, judged by the same rules without the organisations' own
// columns; and the statement that lists the newly registered items beside the part's rows.
// Every rule and message comes from import/ImportRules.h; what the organisation changes is
// asked of its profile.
#include "import/StatementImport.h"

#include "import/ImportRules.h"

#include "base/OneOf.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/OriginStamp.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/ImportPipeline.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tw::imports {

namespace {

// The columns the 24-column grid adds.
enum : int { gcItemKind = 21, gcTotalPrice = 22 };
constexpr int kVariantGridCols = 24;

// Sheet columns of the category layout; the labour ratio stands where the others have the
// material price, and the total where the export writes every total.
enum : int {
    scSeq = 0,
    scName = 1,
    scSize = 2,
    scUnit = 3,
    scChange = 5,
    scRatio = 6,
    scTotal = 9
};

using TKinds = std::vector<std::string_view>;
using TJudgedRows = TOrgProfile::JudgedRows;
using TWrittenRows = TOrgProfile::WrittenRows;
using TCategoryPriceRule = TOrgProfile::CategoryPriceRule;
using TNegativeRule = TOrgProfile::NegativeRule;

// A price column as the checks and their messages see it.
struct TPriceColumn {
    int component; // 0 material, 1 labour, 2 expense: the grid price and reference it meets
    const char* label;
};

// The two sheets read with these rules: the category sheet with its design quantity and
// quantity change, and the prices-only sheet of the sub-contract work types.
struct TVariantSheet {
    int firstPrice;  // material, then labour and expense
    bool hasChange;  // the quantity change in column 5
    bool orgLayouts; // the organisations' labour ratio and total, or merged prices
    bool stamped;    // the first column and the stamp column carry the stamp where they do
};
constexpr TVariantSheet kCategorySheet{
    .firstPrice = 6, .hasChange = true, .orgLayouts = true, .stamped = true};
constexpr TVariantSheet kPricesOnlySheet{
    .firstPrice = 5, .hasChange = false, .orgLayouts = false, .stamped = false};

// What the organisation's layout makes of the three price columns.
struct TVariantRules {
    const TStatementSettings& s;
    int judgeWayType;
    double fileVersion;
    TVariantSheet sheet = kCategorySheet;

    TOrgProfile Org() const { return s.Org(); }
    // The labour ratio and the total unit price stand where the others have prices.
    bool LabourRatio() const { return sheet.orgLayouts && Org().StatementHasLabourRatio(); }
    bool LabourAndExpense() const {
        return sheet.orgLayouts && Org().StatementMergesMaterial() && judgeWayType == 1;
    }
    bool Stamped() const { return sheet.stamped && Org().SheetCarriesStamp(); }
    int PriceDigits() const {
        return sheet.orgLayouts ? Org().CategoryPriceDigits() : Org().WorkTypePriceDigits();
    }

    // Rows whose cells are judged and written besides the editable ones.
    bool Judged(const TColumnGrid& g, int row) const {
        const std::string_view cls = g.Cell(gcClass, row);
        const std::string_view kind = g.Cell(gcKind, row);
        const bool editable = IsEditableRow(cls, kind);
        const bool freeRow = Trimmed(g.Cell(gcACode, row)).empty();
        if (!sheet.orgLayouts) return editable && (!Org().WorkTypeJudgesFreeRowsOnly() || freeRow);
        switch (Org().CategoryJudgedRows()) {
        case TJudgedRows::FreeEditable:
            return editable && freeRow;
        case TJudgedRows::OwnKinds:
            return cls == "S" && OneOf(kind, {"0", "5", "10", "13", "15", "16"});
        case TJudgedRows::EditableAndKind13:
            return editable || kind == "13";
        case TJudgedRows::EditableAndKind10:
            return editable || kind == "10";
        case TJudgedRows::Editable:
            break;
        }
        return editable;
    }

    // The columns tested for text, with the labels their messages quote.
    std::vector<std::pair<int, const char*>> TextColumns() const {
        if (LabourRatio()) return {{scRatio, "노무비비율(%)"}, {scTotal, "합계단가"}};
        if (LabourAndExpense()) return {{7, "노무비"}, {8, "(재료비+경비)"}};
        const int p = sheet.firstPrice;
        return {{p, "재료비"}, {p + 1, "노무비"}, {p + 2, "경비"}};
    }

    // The prices the 0.997 rule compares with their references.
    std::vector<TPriceColumn> FloorColumns() const {
        if (LabourAndExpense()) return {{1, "노무비"}, {2, "(재료비+경비)"}};
        return {{0, "재료비"}, {1, "노무비"}, {2, "경비"}};
    }

    // The headers the producing export writes above the columns read.
    std::vector<TImportColumn> Headers() const {
        std::vector<TImportColumn> h = {
            {scSeq, "순번"}, {scName, "공종명"}, {scSize, "규격"}, {scUnit, "단위"}};
        if (sheet.hasChange) h.push_back({scChange, "증감수량"});
        const int p = sheet.firstPrice;
        if (LabourRatio())
            h.insert(h.end(),
                     {{scRatio, "노무비비율(%)"}, {7, "노무비단가"}, {scTotal, "합계단가"}});
        else if (LabourAndExpense())
            h.insert(h.end(), {{7, "노무비단가"}, {8, "경비단가"}});
        else
            h.insert(h.end(), {{p, "재료비단가"}, {p + 1, "노무비단가"}, {p + 2, "경비단가"}});
        return h;
    }
};

struct TVariantRow {
    const TVariantRules& v;
    const xls::TSheet& sheet;
    TColumnGrid& grid;
    int row;
    bool editable = false;
    double qty = 0;
    std::array<double, 3> prices{};
    double total = 0; // the total unit price, beside the labour ratio

    std::string_view Grid(int col) const { return grid.Cell(col, row); }
    std::string n() const { return RowNumberText(row); }
    bool HasReference() const { return !Trimmed(Grid(gcACode)).empty(); }
    std::string Text(int col) const { return sheet.GetCellText(col, row); }
};

std::string ReadValues(TVariantRow& r) {
    const int d = r.v.PriceDigits();
    if (r.v.sheet.hasChange) r.qty = RoundDownDigits(4, r.sheet.GetCellNumber(scChange, r.row));
    for (int c = 0; c < 3; ++c)
        r.prices[static_cast<std::size_t>(c)] =
            RoundDownDigits(d, r.sheet.GetCellNumber(r.v.sheet.firstPrice + c, r.row));
    if (r.v.LabourRatio()) {
        r.prices[0] = RoundDownDigits(2, r.sheet.GetCellNumber(scRatio, r.row));
        r.prices[2] = 0; // nothing is read from the expense column
        r.total = RoundDownDigits(d, r.sheet.GetCellNumber(scTotal, r.row));
    }
    return {};
}

std::string TextInPrices(TVariantRow& r) {
    if (!r.v.Judged(r.grid, r.row)) return {};
    for (const auto& [col, label] : r.v.TextColumns())
        if (IsTextInNumber(r.sheet, col, r.row))
            return TextInNumberMessage(r.row, label, r.Text(col));
    return {};
}

// Values the row would store stay within what their columns keep exactly.
std::string NumberRange(TVariantRow& r) {
    if (!r.v.Judged(r.grid, r.row)) return {};
    const int d = r.v.PriceDigits();
    for (std::size_t c = 0; c < 3; ++c)
        if (!FitsNumberColumn(r.prices[c], r.v.LabourRatio() && c == 0 ? 2 : d))
            return OutOfRangeMessage(r.row, kPriceLabels[c],
                                     r.Text(r.v.sheet.firstPrice + static_cast<int>(c)));
    // The labour ratio is a share of the total: beyond 0 to 100 per cent it would store a
    // labour price below nothing or above the total (a material price left in its column).
    if (r.v.LabourRatio() && (r.prices[0] < 0 || r.prices[0] > 100))
        return r.n() + "번째 줄의 노무비비율(%)(" + r.Text(scRatio) +
               ")은 0에서 100 사이의 값이어야 합니다.";
    if (!FitsNumberColumn(r.total, d)) return OutOfRangeMessage(r.row, "합계단가", r.Text(scTotal));
    if (!FitsNumberColumn(r.qty, 4)) return OutOfRangeMessage(r.row, "증감수량", r.Text(scChange));
    const double qty = std::fabs(TextToAmount(r.Grid(gcOriQty))) + std::fabs(r.qty);
    for (std::size_t c = 0; c < 3; ++c)
        if (!FitsAmount(qty, r.prices[c]))
            return AmountOutOfRangeMessage(r.row, kPriceLabels[c], r.prices[c], qty);
    if (!FitsAmount(qty, r.total)) return AmountOutOfRangeMessage(r.row, "합계단가", r.total, qty);
    return {};
}

std::string QuantityChange(TVariantRow& r) {
    if (!r.v.sheet.hasChange || !OneOf(r.v.s.judgeWay, {3, 4, 6}) || !r.editable) return {};
    if (r.v.Org().ReferenceQuantityUnjudged() && r.HasReference()) return {};
    if (IsTextInNumber(r.sheet, scChange, r.row))
        return TextInNumberMessage(r.row, "증감수량", r.Text(scChange));
    // The change may take the whole design quantity away, not more.
    if (ChangeBelowDesign(r.qty, r.Grid(gcOriQty)))
        return ChangeBelowDesignMessage(r.row, r.qty, r.Grid(gcOriQty));
    return {};
}

std::string Identity(TVariantRow& r) {
    // A stamped sheet's first column holds the bidder's number, judged with the stamp.
    if (!r.v.Stamped())
        if (auto f = NumberMismatch(r.sheet, scSeq, r.row, r.Grid(gcDetailCd), "순번"); !f.empty())
            return f;
    struct TTextColumn {
        int sheetCol, gridCol;
        const char* label;
    };
    std::vector<TTextColumn> texts = {{scName, gcName, "공종명"}};
    if (r.Grid(gcClass) == "S") {
        texts.push_back({scSize, gcSize, "규격"});
        texts.push_back({scUnit, gcUnit, "단위"});
    }
    for (const TTextColumn& t : texts)
        if (auto f = TextMismatch(r.sheet, t.sheetCol, r.row, r.Grid(t.gridCol), t.label);
            !f.empty())
            return f;
    return {};
}

std::string Violation(const TVariantRow& r, const char* label, double price) {
    return ReferenceViolationMessage(r.row, label, price, r.v.s.refPriceName);
}

// The amount rule beside the labour ratio: the row's amount against 99.7 % of the reference
// amount.
std::string LabourRatioAmount(const TVariantRow& r) {
    const double design = TextToAmount(r.Grid(gcOriQty));
    const double amount = std::trunc((design + r.qty) * r.total);
    const double reference = std::trunc(StrictTextToFloat(r.Grid(gcTotalPrice)) * design);
    if (amount - 0.997 * reference >= -0.0000001) return {};
    const double floor = std::floor(0.997 * reference * 1e7 + 0.5) / 1e7;
    return r.n() + " 번째 줄의 합계금액(" + FormatAmount(amount) + "원)는 " + r.v.s.refPriceName +
           "(" + FormatAmountText(NumberText(floor)) + "원) 위반입니다.";
}

std::string Pricing(TVariantRow& r) {
    const TStatementSettings& s = r.v.s;
    if (!r.editable || !r.HasReference()) return {};
    const bool kinds23 = OneOf(s.bidKind, {"2", "3"});
    const bool kinds12 = OneOf(s.bidKind, {"1", "A1", "2", "A2"});
    if (r.v.LabourRatio()) return kinds23 ? LabourRatioAmount(r) : std::string();
    const TCategoryPriceRule rule = r.v.Org().CategoryReferencePriceRule(r.v.fileVersion);
    if (rule == TCategoryPriceRule::Floor) {
        if (!kinds23) return {};
        for (const TPriceColumn& p : r.v.FloorColumns()) {
            const double price = r.prices[static_cast<std::size_t>(p.component)];
            if (BelowReferenceFloor(price, r.Grid(gcMsPrice + p.component)))
                return Violation(r, p.label, price);
        }
        return {};
    }
    if (!kinds12 || rule == TCategoryPriceRule::None) return {};
    for (int c = 0; c < 3; ++c) {
        const double price = r.prices[static_cast<std::size_t>(c)];
        if (NotAboveReference(price, r.Grid(gcMsPrice + c),
                              rule == TCategoryPriceRule::AboveReferenceExactRefused))
            return Violation(r, kPriceLabels[static_cast<std::size_t>(c)], price);
    }
    return {};
}

std::string NegativePrices(TVariantRow& r) {
    if (!r.editable) return {};
    const TStatementSettings& s = r.v.s;
    const std::array<std::string_view, 3> flags = {r.Grid(gcMNegative), r.Grid(gcMNegative + 1),
                                              r.Grid(gcMNegative + 2)};
    const std::array<std::string_view, 3> stored = {r.Grid(gcMPrice), r.Grid(gcMPrice + 1),
                                               r.Grid(gcMPrice + 2)};
    const bool simpleKinds = OneOf(s.bidKind, {"0", "A0"});
    const TNegativeRule rule = r.v.Org().CategoryNegativeRule();
    // The labour ratio and the signed flags are judged before the flags alone count.
    if (!simpleKinds && r.v.LabourRatio()) {
        if (r.total >= 0) return {};
        return NegativePriceMessage(r.row, "합계단가", r.total, r.Grid(gcTotalPrice));
    }
    if (!simpleKinds && rule == TNegativeRule::SignedByFlags)
        return SignedByFlags(r.row, r.prices, flags, stored, kOnlyNegativeAllows);
    const bool byFlag = simpleKinds || rule == TNegativeRule::ByFlag || s.bidKind == "2";
    const int c = NegativePriceAt(r.prices, flags, byFlag);
    if (c < 0) return {};
    const auto i = static_cast<std::size_t>(c);
    return NegativePriceMessage(r.row, kPriceLabels[i], r.prices[i], stored[i]);
}

std::string LabourUnchanged(TVariantRow& r) {
    if (!r.editable || r.v.s.judgeWay != 11 || !r.v.Org().LabourFixedUnderJudgeWayEleven())
        return {};
    if (NumberText(r.prices[1]) == r.Grid(gcMsPrice + 1)) return {};
    return LabourFixedMessage(r.row, r.prices[1]);
}

// Stamped sheets are accepted only when the bidder's copy of this program exported them.
struct TStamp {
    std::string registration, hidden;
};

std::string StampCheck(TVariantRow& r, const TStamp& stamp) {
    if (!r.v.Stamped()) return {};
    if (Stamped(r.sheet, r.row, scSeq, stamp.registration, stamp.hidden)) return {};
    return kNotStampedMessage;
}

std::string CheckVariantRow(const TVariantRules& v, const TStamp& stamp, const xls::TSheet& sheet,
                            TColumnGrid& grid, int row) {
    TVariantRow r{v, sheet, grid, row};
    r.editable = IsEditableRow(grid.Cell(gcClass, row), grid.Cell(gcKind, row));
    for (auto step : {ReadValues, TextInPrices, NumberRange, QuantityChange, Identity, Pricing,
                      NegativePrices, LabourUnchanged}) {
        std::string fault = step(r);
        if (!fault.empty()) return fault;
    }
    if (std::string fault = StampCheck(r, stamp); !fault.empty()) return fault;
    if (v.sheet.hasChange) grid.SetCell(gcQty, row, NumberText(r.qty));
    for (int c = 0; c < 3; ++c)
        grid.SetCell(gcMPrice + c, row, NumberText(r.prices[static_cast<std::size_t>(c)]));
    if (v.sheet.orgLayouts) grid.SetCell(gcTotalPrice, row, NumberText(r.total));
    return {};
}

constexpr const char* kVariantColumns =
    "SELECT BD_DetailCd, BP_Cd, BD_Class, BD_Kind, BD_Name, BD_Size, "
    "CASE WHEN BD_Class = 'G' THEN CASE WHEN BD_Qty > 1 THEN BD_Unit ELSE '' END "
    "ELSE BD_Unit END AS mj_Unit, "
    "CASE WHEN BD_Class = 'G' THEN '' ELSE BD_Qty END AS mj_Qty, "
    "BD_MPrice, BD_LPrice, BD_EPrice, BD_Acode, BD_MNEGATIVE, BD_LNEGATIVE, BD_ENEGATIVE, "
    "BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_ORIQTY";

// Rows of the part the sheet was exported from, in the export's order.
std::string VariantSql(const std::string& itemsOnly) {
    std::string sql = std::string(kVariantColumns) +
                      ", ED_ITEMKIND, BD_TsPrice FROM Bid_Detail WHERE BP_Cd = :BP_CD AND "
                      "BD_Kind <> '6'";
    if (Trimmed(itemsOnly) == "1") sql += " AND BD_Class = 'S' AND BD_Kind <> '1'";
    return sql + " ORDER BY BD_DetailCd";
}

// The headings and the items of one sub-contract work type (:SUBCONT).
std::string WorkTypeSql() {
    return std::string(kVariantColumns) +
           " FROM Bid_Detail WHERE BP_Cd = :BP_CD AND BD_Kind <> '6' AND "
           "(BD_SUBCONT = :SUBCONT OR BD_Class = 'G') ORDER BY BD_DetailCd";
}

// The display unit and quantity, then the job's own columns.
const std::vector<TStagedColumn>& CategoryStaged() {
    static const std::vector<TStagedColumn> kColumns =
        StagedColumns({{gcUnit, "mj_Unit", true},
                       {gcQty, "mj_Qty"},
                       {gcItemKind, "ED_ITEMKIND"},
                       {gcTotalPrice, "BD_TsPrice"}});
    return kColumns;
}
const std::vector<TStagedColumn>& PricesOnlyStaged() {
    static const std::vector<TStagedColumn> kColumns =
        StagedColumns({{gcUnit, "mj_Unit", true}, {gcQty, "mj_Qty"}});
    return kColumns;
}

// Which rows are written: the judged ones, every editable one where only the rows without a
// reference code are judged, or besides kinds 0 and 5 the kinds 8 to 10 that are no
// provisional items.
bool WrittenRow(const TVariantRules& v, const TColumnGrid& g, int row) {
    const std::string_view cls = g.Cell(gcClass, row);
    const std::string_view kind = g.Cell(gcKind, row);
    switch (v.Org().CategoryWrittenRows()) {
    case TWrittenRows::KindsEightToTenBesides:
        return cls == "S" &&
               (OneOf(kind, {"0", "5"}) ||
                (OneOf(kind, {"8", "9", "10"}) && Trimmed(g.Cell(gcItemKind, row)) != "11"));
    case TWrittenRows::Editable:
        return IsEditableRow(cls, kind);
    case TWrittenRows::Judged:
        break;
    }
    return v.Judged(g, row);
}

bool WritesQuantity(const TStatementSettings& s) {
    const TOrgProfile org = s.Org();
    if (org.KeepsReferencePrices())
        return OneOf(s.bidKind, {"1", "A1", "2"}) && OneOf(s.judgeWay, {3, 4, 6});
    if (org.CategoryQuantityOnlyKind2JudgeWay6()) return s.bidKind == "2" && s.judgeWay == 6;
    return OneOf(s.bidKind, {"1", "A1", "2", "3"}) && OneOf(s.judgeWay, {3, 4, 6});
}

// The labour ratio and the total are stored; the labour price follows from them as
// the first 16 characters of the product's text, cut to its integer part.
void WriteRatio(db::TSqlDatabase& db, const TColumnGrid& grid, int row) {
    db.AddFloatParam(":p_MPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice, row))));
    db.AddFloatParam(":p_TPrice", RoundForBinding(TextToAmount(grid.Cell(gcTotalPrice, row))));
    BindRowKey(db, grid, row);
    db.RunStatement("UPDATE Bid_Detail SET BD_MPrice = :p_MPrice, BD_LPrice = CAST(CAST(substr("
                    ":p_MPrice * :p_TPrice / 100, 1, 16) AS TEXT) AS INT), BD_TPrice = :p_TPrice "
                    "WHERE BP_Cd = :p_BP_Cd AND BD_DetailCd = :p_BD_DetailCd");
}

void WriteLabourAndExpense(db::TSqlDatabase& db, const TColumnGrid& grid, int row) {
    db.AddFloatParam(":p_LPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice + 1, row))));
    db.AddFloatParam(":p_EPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice + 2, row))));
    BindRowKey(db, grid, row);
    db.RunStatement("UPDATE Bid_Detail SET BD_LPrice = :p_LPrice, BD_EPrice = :p_EPrice "
                    "WHERE BP_Cd = :p_BP_Cd AND BD_DetailCd = :p_BD_DetailCd");
}

// ---- The statement with newly registered items --------------------------------------------------

// The 24-column grid of the statement with new items adds the parent code of a new item ("0" for
// a statement row), the permitted-quantity flag and the permit type.
enum : int { gcParentCd = 21, gcPermitQty = 22, gcPermitType = 23 };
// Its sheet has the prices where the category sheet has them.
constexpr int scNewItemPrice = kCategorySheet.firstPrice;

std::string NewItemsSql(const std::string& itemsOnly) {
    std::string detail = "a.BP_Cd = :BP_CD AND a.BD_Kind <> '6'";
    if (Trimmed(itemsOnly) == "1")
        detail += " AND ((a.BD_Class = 'S' AND a.BD_Kind <> '1' AND a.BD_NPERMITQTY = 1) OR "
                  "a.BD_NPERMITQTY = 0)";
    // New items have no item number, no reference prices and refuse negative prices; their
    // quantities are the bidder's own. Ordered as the export of this sheet lists them.
    return "SELECT a.BD_DetailCd, a.BP_Cd, a.BD_Class, a.BD_Kind, a.BD_Name, a.BD_Size, "
           "a.BD_Unit AS mj_Unit, a.BD_Qty AS mj_Qty, a.BD_MPrice, a.BD_LPrice, a.BD_EPrice, "
           "a.BD_Acode, a.BD_MNEGATIVE, a.BD_LNEGATIVE, a.BD_ENEGATIVE, a.BD_MsPrice, "
           "a.BD_LsPrice, a.BD_EsPrice, a.BD_ORIQTY, '0' AS BD_dtPcd, a.BD_NPERMITQTY, "
           "a.BD_NPERMITTYPE FROM Bid_Detail a WHERE " +
           detail +
           " UNION ALL SELECT n.BD_DetailCd, n.BP_Cd, n.BD_Class, n.BD_Kind, n.BD_Name, "
           "n.BD_Size, n.BD_Unit, n.BD_Qty, n.BD_MPrice, n.BD_LPrice, n.BD_EPrice, '', 'N', 'N', "
           "'N', '', '', '', n.BD_ORIQTY, n.BD_PCd, 0, n.BD_NPERMITTYPE FROM BID_DETAILNEWREG n "
           "WHERE n.BP_Cd = :BP_CD ORDER BY 1";
}

const std::vector<TStagedColumn>& NewItemsStaged() {
    static const std::vector<TStagedColumn> kColumns =
        StagedColumns({{gcUnit, "mj_Unit", true},
                       {gcQty, "mj_Qty"},
                       {gcParentCd, "BD_dtPcd"},
                       {gcPermitQty, "BD_NPERMITQTY"},
                       {gcPermitType, "BD_NPERMITTYPE"}});
    return kColumns;
}

bool PermitQtyZero(const TColumnGrid& g, int row) {
    return Trimmed(g.Cell(gcPermitQty, row)) == "0";
}

// Editable rows and the rows whose quantity the bidder may change.
bool JudgedNewItemRow(const TColumnGrid& g, int row) {
    const std::string type = Trimmed(g.Cell(gcPermitType, row));
    return IsEditableRow(g.Cell(gcClass, row), g.Cell(gcKind, row)) ||
           ((type == "1" || type == "0") && PermitQtyZero(g, row));
}

std::string CheckNewItemRow(const xls::TSheet& sheet, TColumnGrid& grid, int row) {
    static const TStatementSettings kNone{};
    static const TVariantRules kRules{kNone, 0, 0};
    TVariantRow r{kRules, sheet, grid, row};
    if (std::string fault = Identity(r); !fault.empty()) return fault;
    if (!JudgedNewItemRow(grid, row)) return {};
    const bool permitZero = PermitQtyZero(grid, row);
    r.qty = RoundDownDigits(permitZero ? 3 : 4, sheet.GetCellNumber(scChange, row));
    for (int c = 0; c < 3; ++c)
        r.prices[static_cast<std::size_t>(c)] =
            RoundDownDigits(0, sheet.GetCellNumber(scNewItemPrice + c, row));
    for (int c = 0; c < 3; ++c)
        if (IsTextInNumber(sheet, scNewItemPrice + c, row))
            return TextInNumberMessage(row, kPriceLabels[static_cast<std::size_t>(c)],
                                       r.Text(scNewItemPrice + c));
    for (std::size_t c = 0; c < 3; ++c)
        if (!FitsNumberColumn(r.prices[c], 0))
            return OutOfRangeMessage(row, kPriceLabels[c],
                                     r.Text(scNewItemPrice + static_cast<int>(c)));
    if (!FitsNumberColumn(r.qty, 4)) return OutOfRangeMessage(row, "증감수량", r.Text(scChange));
    if (permitZero) {
        if (IsTextInNumber(sheet, scChange, row))
            return TextInNumberMessage(row, "증감수량", r.Text(scChange));
        if (ChangeBelowDesign(r.qty, r.Grid(gcOriQty)))
            return ChangeBelowDesignMessage(row, r.qty, r.Grid(gcOriQty));
    }
    if (!(r.HasReference() && !permitZero)) {
        const int c = NegativePriceAt(
            r.prices, {r.Grid(gcMNegative), r.Grid(gcMNegative + 1), r.Grid(gcMNegative + 2)},
            true);
        if (c >= 0)
            return NegativePriceMessage(row, kPriceLabels[static_cast<std::size_t>(c)],
                                        r.prices[static_cast<std::size_t>(c)],
                                        r.Grid(gcMPrice + c));
    }
    grid.SetCell(gcQty, row, NumberText(r.qty));
    for (int c = 0; c < 3; ++c)
        grid.SetCell(gcMPrice + c, row, NumberText(r.prices[static_cast<std::size_t>(c)]));
    return {};
}

// What the imports of the 24-column grid share: the dialog and file prefix, the progress texts,
// the grid, and the part's rows staged by `staged`.
TValidatedImport VariantImport(ui::FileDialog& dialog, const char* filePrefix,
                               const std::vector<TStagedColumn>& staged) {
    TValidatedImport job;
    job.dialog = &dialog;
    job.filePrefix = filePrefix;
    job.texts = StatementImportTexts("입찰내역");
    job.colCount = kVariantGridCols;
    job.gridMessage = kStatementGridMessage;
    // Field positions, found once on the first row.
    job.fillRow = [&staged, positions = std::vector<int>()](const db::TSqlTable& rs,
                                                            TColumnGrid& grid, int row) mutable {
        StageColumns(staged, positions, rs, grid, row);
    };
    return job;
}

} // namespace

void RunNewItemsImportJob(TJobContext& form, int) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;

    TValidatedImport job = VariantImport(form.odlg_Bid, "입찰내역_", NewItemsStaged());
    job.headers = {{scSeq, "순번"},        {scName, "공종명"}, {scSize, "규격"},  {scUnit, "단위"},
                   {scChange, "적용수량"}, {6, "재료비단가"},  {7, "노무비단가"}, {8, "경비단가"}};
    job.query = [&] {
        db.AddTextParam(":BP_CD", form.params.Part());
        return db.OpenResult(NewItemsSql(form.params.Text("itemsOnly")));
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckNewItemRow(sheet, grid, row);
    };
    const bool sheetQuantity = g.sBidKind == "2" && g.iJudgeWay == 10;
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!JudgedNewItemRow(grid, row)) return;
        const bool permitZero = PermitQtyZero(grid, row);
        if (Trimmed(grid.Cell(gcParentCd, row)) != "0")
            WriteStatementPrices(db, grid, row, TPriceTable::NewItems);
        else if (permitZero || Trimmed(grid.Cell(gcACode, row)).empty())
            WriteStatementPrices(db, grid, row);
        // The organisations that keep their reference prices keep the sheet's quantity too; the
        // others mark the row with 0.
        if (sheetQuantity && permitZero)
            WriteSheetQuantity(
                db, grid, row,
                g.Profile().KeepsReferencePrices() ? TextToAmount(grid.Cell(gcQty, row)) : 0);
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

// The sub-contract work type the job's parameter names, prices only; the sheet has no quantity
// to read.
void RunWorkTypeImportJob(TJobContext& form, int) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    const TStatementSettings settings = StatementSettings(g);
    const TVariantRules rules{settings, g.iJudgeWayType, TextToAmount(g.sFileSpecVer),
                              kPricesOnlySheet};
    const TStamp noStamp{};

    TValidatedImport job = VariantImport(form.OpenDialog1, "입찰내역(부계약)_", PricesOnlyStaged());
    job.filter = kDirectFilter;
    job.headers = rules.Headers();
    job.query = [&] {
        db.AddTextParam(":BP_CD", form.params.Part());
        db.AddTextParam(":SUBCONT", form.params.Text("workType"));
        return db.OpenResult(WorkTypeSql());
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckVariantRow(rules, noStamp, sheet, grid, row);
    };
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!IsEditableRow(grid.Cell(gcClass, row), grid.Cell(gcKind, row))) return;
        // The prices of rows that have a reference price are kept where the organisation keeps
        // them.
        if (g.Profile().KeepsReferencePrices() && !Trimmed(grid.Cell(gcACode, row)).empty()) return;
        WriteStatementPrices(db, grid, row);
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

std::string CheckVariantStatementRow(const TVariantSettings& v, const xls::TSheet& sheet,
                                     TColumnGrid& grid, int row, const std::string& registration,
                                     const std::string& hidden) {
    const TVariantRules rules{v.s, v.judgeWayType, v.fileVersion,
                              v.pricesOnly ? kPricesOnlySheet : kCategorySheet};
    return CheckVariantRow(rules, {registration, hidden}, sheet, grid, row);
}

bool VariantRowWritten(const TVariantSettings& v, const TColumnGrid& grid, int row) {
    return WrittenRow({v.s, v.judgeWayType, v.fileVersion}, grid, row);
}

bool VariantWritesQuantity(const TStatementSettings& s) {
    return WritesQuantity(s);
}

void RunStatementVariantImportJob(TJobContext& form, int) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    const TStatementSettings settings = StatementSettings(g);
    const TVariantRules rules{settings, g.iJudgeWayType, TextToAmount(g.sFileSpecVer)};
    const TStamp stamp{bid::RegistrationText(g.sCoRegNo),
                       bid::HiddenStamp(g.sCoRegNo, g.sOrderOrg)};

    TValidatedImport job = VariantImport(form.odlg_Bid, "입찰내역_", CategoryStaged());
    job.headers = rules.Headers();
    job.query = [&] {
        db.AddTextParam(":BP_CD", form.params.Part());
        return db.OpenResult(VariantSql(form.params.Text("itemsOnly")));
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckVariantRow(rules, stamp, sheet, grid, row);
    };
    const bool quantity = WritesQuantity(settings);
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!WrittenRow(rules, grid, row)) return;
        if (rules.LabourRatio())
            WriteRatio(db, grid, row);
        else if (rules.LabourAndExpense())
            WriteLabourAndExpense(db, grid, row);
        else
            WriteStatementPrices(db, grid, row);
        if (quantity) WriteStatementQuantity(db, grid, row, g.Profile());
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

} // namespace tw::imports
