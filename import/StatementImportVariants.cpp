// The statement import that reads back the sheet split by work category (design quantity,
// quantity change and the three unit prices), with the organisations' own columns, rules and
// writers, and the bidder's stamp for organisation 10; the prices-only sheet of one sub-contract
// work type, judged by the same rules without the organisations' own columns; and the statement
// that lists the newly registered items beside the part's rows.
#include "import/StatementImport.h"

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

constexpr const char* kGridMessage = "입찰내역을 나타내는 그리드에 문제가 있습니다.";
constexpr const char* kNotStamped =
    "배포한 프로그램으로 내보낸 엑셀로 작성된 파일이 아닙니다.\r배포한 프로그램으로 내보낸 "
    "엑셀로 작성하셔야 합니다!!";

// The columns the 24-column grid adds.
enum : int { gcItemKind = 21, gcTotalPrice = 22 };
constexpr int kVariantGridCols = 24;

// Sheet columns of the category layout; organisation 13's labour ratio stands where the others
// have the material price, and its total where the export writes every total.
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
using TOrgs = std::vector<int>;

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
    bool orgLayouts; // organisation 13's ratio and total, 14 and 16's merged prices
    bool stamped;    // organisation 10's first column and column 100 carry the stamp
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

    bool Org13() const { return sheet.orgLayouts && s.orgNo == 13; }
    bool LabourAndExpense() const {
        return sheet.orgLayouts && OneOf(s.orgNo, {14, 16}) && judgeWayType == 1;
    }
    bool Stamped() const { return sheet.stamped && s.orgNo == 10; }
    int PriceDigits() const {
        if (!sheet.orgLayouts) return OneOf(s.orgNo, {3, 7, 8}) ? 0 : 1;
        return OneOf(s.orgNo, {3, 7, 8, 10, 13, 14, 16}) ? 0 : 1;
    }

    // Rows whose cells are judged and written besides the editable ones.
    bool Judged(const TColumnGrid& g, int row) const {
        const std::string& cls = g.Cell(gcClass, row);
        const std::string& kind = g.Cell(gcKind, row);
        const bool editable = IsEditableRow(cls, kind);
        const bool freeRow = Trimmed(g.Cell(gcACode, row)).empty();
        if (!sheet.orgLayouts) return editable && (!OneOf(s.orgNo, {3, 7, 8}) || freeRow);
        switch (s.orgNo) {
        case 3:
        case 7:
        case 8:
        case 10:
            return editable && freeRow;
        case 11:
            return cls == "S" && OneOf(kind, {"0", "5", "10", "13", "15", "16"});
        case 13:
            return editable || kind == "13";
        case 14:
        case 15:
        case 16:
            return editable || kind == "10";
        default:
            return editable;
        }
    }

    // The columns tested for text, with the labels their messages quote.
    std::vector<std::pair<int, const char*>> TextColumns() const {
        if (Org13()) return {{scRatio, "노무비비율(%)"}, {scTotal, "합계단가"}};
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
        if (Org13())
            h.insert(h.end(),
                     {{scRatio, "노무비비율(%)"}, {7, "노무비단가"}, {scTotal, "합계단가"}});
        else if (LabourAndExpense())
            h.insert(h.end(), {{7, "노무비단가"}, {8, "경비단가"}});
        else
            h.insert(h.end(), {{p, "재료비단가"}, {p + 1, "노무비단가"}, {p + 2, "경비단가"}});
        return h;
    }
};

constexpr std::array<const char*, 3> kPriceLabels = {"재료비", "노무비", "경비"};

struct TVariantRow {
    const TVariantRules& v;
    const xls::TSheet& sheet;
    TColumnGrid& grid;
    int row;
    bool editable = false;
    double qty = 0;
    std::array<double, 3> prices{};
    double total = 0; // organisation 13: the total unit price

    const std::string& Grid(int col) const { return grid.Cell(col, row); }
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
    if (r.v.Org13()) {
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
        if (!FitsNumberColumn(r.prices[c], r.v.Org13() && c == 0 ? 2 : d))
            return OutOfRangeMessage(r.row, kPriceLabels[c],
                                     r.Text(r.v.sheet.firstPrice + static_cast<int>(c)));
    // The labour ratio is a share of the total: beyond 0 to 100 per cent it would store a
    // labour price below nothing or above the total (a material price left in its column).
    if (r.v.Org13() && (r.prices[0] < 0 || r.prices[0] > 100))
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
    if (OneOf(r.v.s.orgNo, {3, 7, 8, 10}) && r.HasReference()) return {};
    if (IsTextInNumber(r.sheet, scChange, r.row))
        return TextInNumberMessage(r.row, "증감수량", r.Text(scChange));
    // The change may take the whole design quantity away, not more.
    if (r.qty < 0 && TextToAmount(r.Grid(gcOriQty)) < std::fabs(r.qty))
        return r.n() + "번째 줄의 증감수량(" + NumberText(r.qty) + ")과 설계수량(" +
               r.Grid(gcOriQty) + ")의 합은 음(-)의 값을 가질 수 없습니다.";
    return {};
}

std::string Identity(TVariantRow& r) {
    // Organisation 10's first column holds the bidder's number, judged with the stamp.
    if (!r.v.Stamped()) {
        const std::string seq = codepage::Utf16ToUtf8(r.sheet.GetCellWideText(scSeq, r.row));
        if (!SameNumber(r.Grid(gcDetailCd), seq))
            return MismatchMessage(r.row, "순번", seq, r.Grid(gcDetailCd));
    }
    struct TTextColumn {
        int sheetCol, gridCol;
        const char* label;
    };
    std::vector<TTextColumn> texts = {{scName, gcName, "공종명"}};
    if (r.Grid(gcClass) == "S") {
        texts.push_back({scSize, gcSize, "규격"});
        texts.push_back({scUnit, gcUnit, "단위"});
    }
    for (const TTextColumn& t : texts) {
        const std::u16string sheetText = r.sheet.GetCellWideText(t.sheetCol, r.row);
        if (!SameText(r.Grid(t.gridCol), sheetText))
            return MismatchMessage(r.row, t.label, codepage::Utf16ToUtf8(TrimWide(sheetText)),
                                   Trimmed(r.Grid(t.gridCol)));
    }
    return {};
}

std::string Violation(const TVariantRow& r, const char* label, double price) {
    return r.n() + " 번째 줄의 " + label + "(" + NumberText(price) + ")는 " + r.v.s.refPriceName +
           " 위반입니다.";
}

// The amount rule of organisation 13: the row's amount against 99.7 % of the reference amount.
std::string Org13Amount(const TVariantRow& r) {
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
    if (r.v.Org13()) return kinds23 ? Org13Amount(r) : std::string();
    const bool floorRule = OneOf(s.orgNo, {4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19}) ||
                           (s.orgNo == 8 && r.v.fileVersion > 7.8);
    if (floorRule) {
        if (!kinds23) return {};
        for (const TPriceColumn& p : r.v.FloorColumns()) {
            const double price = r.prices[static_cast<std::size_t>(p.component)];
            if (price - 0.997 * StrictTextToFloat(r.Grid(gcMsPrice + p.component)) < -0.0000001)
                return Violation(r, p.label, price);
        }
        return {};
    }
    if (!kinds12 || !OneOf(s.orgNo, {2, 7, 8})) return {};
    for (int c = 0; c < 3; ++c) {
        const double reference = StrictTextToFloat(r.Grid(gcMsPrice + c));
        const double price = r.prices[static_cast<std::size_t>(c)];
        const double sum = Round3(Round3(-reference * 0.997) + price);
        // Organisation 8 under the older specifications refuses the exact floor too.
        const bool violated = s.orgNo == 8 ? sum <= 0 : sum < 0;
        if (reference != 0 && violated)
            return Violation(r, kPriceLabels[static_cast<std::size_t>(c)], price);
    }
    return {};
}

std::string NegativePrices(TVariantRow& r) {
    if (!r.editable) return {};
    const TStatementSettings& s = r.v.s;
    const auto fault = [&](std::size_t c, const char* tail) {
        return r.n() + " 번째 줄의 " + kPriceLabels[c] + "(" + NumberText(r.prices[c]) + ", " +
               Trimmed(r.Grid(gcMPrice + static_cast<int>(c))) + tail;
    };
    const char* notAllowed = ")는 음(-)의 단가가 허용이 되지 않습니다.";
    const auto flag = [&](std::size_t c) { return r.Grid(gcMNegative + static_cast<int>(c)); };
    // Organisation 13 and the group of 5 are judged below before these flags count.
    const bool byFlag =
        OneOf(s.bidKind, {"0", "A0"}) || OneOf(s.orgNo, {1, 3, 6, 9, 10, 11}) || s.bidKind == "2";
    if (!OneOf(s.bidKind, {"0", "A0"}) && r.v.Org13()) {
        if (r.total >= 0) return {};
        return r.n() + " 번째 줄의 합계단가(" + NumberText(r.total) + ", " +
               Trimmed(r.Grid(gcTotalPrice)) + notAllowed;
    }
    if (!OneOf(s.bidKind, {"0", "A0"}) && OneOf(s.orgNo, {5, 14, 15, 16, 17, 18, 19})) {
        bool anyYes = false;
        for (std::size_t c = 0; c < 3; ++c) {
            if (flag(c) == "N" && r.prices[c] < 0) return fault(c, notAllowed);
            if (flag(c) == "Y") {
                anyYes = true;
                if (r.prices[c] >= 0) return fault(c, ")는 음(-)의 단가만 허용합니다.");
            }
        }
        if (anyYes && r.prices[0] + r.prices[1] + r.prices[2] <= 0)
            return r.n() + " 번째 줄의 합계는 0보다 커야 합니다.";
        return {};
    }
    for (std::size_t c = 0; c < 3; ++c)
        if (r.prices[c] < 0 && (!byFlag || flag(c) == "N")) return fault(c, notAllowed);
    return {};
}

std::string LabourUnchanged(TVariantRow& r) {
    if (!r.editable || r.v.s.judgeWay != 11 || !OneOf(r.v.s.orgNo, {2, 3, 7})) return {};
    if (NumberText(r.prices[1]) == r.Grid(gcMsPrice + 1)) return {};
    return r.n() + " 번째 줄의 노무비(" + NumberText(r.prices[1]) + ")는 수정할 수 없습니다.";
}

// Organisation 10 accepts only sheets its bidder's copy of this program exported.
struct TStamp {
    std::string registration, hidden;
};

std::string StampCheck(TVariantRow& r, const TStamp& stamp) {
    if (!r.v.Stamped()) return {};
    if (r.Text(bid::kStampColumn) == stamp.hidden && r.Text(scSeq) == stamp.registration) return {};
    return kNotStamped;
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
std::string VariantSql(const std::string& param3) {
    std::string sql = std::string(kVariantColumns) +
                      ", ED_ITEMKIND, BD_TsPrice FROM Bid_Detail WHERE BP_Cd = :BP_CD AND "
                      "BD_Kind <> '6'";
    if (Trimmed(param3) == "1") sql += " AND BD_Class = 'S' AND BD_Kind <> '1'";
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

// Which rows are written: organisation 10 also writes kinds 8 to 10 that are no provisional
// items, organisation 11 its own kinds.
bool WrittenRow(const TVariantRules& v, const TColumnGrid& g, int row) {
    const std::string& cls = g.Cell(gcClass, row);
    const std::string& kind = g.Cell(gcKind, row);
    if (v.s.orgNo == 10)
        return cls == "S" &&
               (OneOf(kind, {"0", "5"}) ||
                (OneOf(kind, {"8", "9", "10"}) && Trimmed(g.Cell(gcItemKind, row)) != "11"));
    // Organisations 7 and 8 judge only the rows without a reference code but write every
    // editable row.
    if (OneOf(v.s.orgNo, {7, 8})) return IsEditableRow(cls, kind);
    return v.Judged(g, row);
}

bool WritesQuantity(const TStatementSettings& s) {
    if (s.orgNo == 3) return OneOf(s.bidKind, {"1", "A1", "2"}) && OneOf(s.judgeWay, {3, 4, 6});
    if (s.orgNo == 11) return s.bidKind == "2" && s.judgeWay == 6;
    return OneOf(s.bidKind, {"1", "A1", "2", "3"}) && OneOf(s.judgeWay, {3, 4, 6});
}

// Organisation 13 stores the labour ratio and the total; the labour price follows from them as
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

// ---- The statement with newly registered items ------------------------------------------------

// The 24-column grid of the statement with new items adds the parent code of a new item ("0" for
// a statement row), the permitted-quantity flag and the permit type.
enum : int { gcParentCd = 21, gcPermitQty = 22, gcPermitType = 23 };
// Its sheet has the prices where the category sheet has them.
constexpr int scNewItemPrice = kCategorySheet.firstPrice;

std::string NewItemsSql(const std::string& param3) {
    std::string detail = "a.BP_Cd = :BP_CD AND a.BD_Kind <> '6'";
    if (Trimmed(param3) == "1")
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
        if (r.qty < 0 && TextToAmount(r.Grid(gcOriQty)) < std::fabs(r.qty))
            return r.n() + "번째 줄의 증감수량(" + NumberText(r.qty) + ")과 설계수량(" +
                   r.Grid(gcOriQty) + ")의 합은 음(-)의 값을 가질 수 없습니다.";
    }
    if (!(r.HasReference() && !permitZero))
        for (std::size_t c = 0; c < 3; ++c)
            if (r.prices[c] < 0 && r.Grid(gcMNegative + static_cast<int>(c)) == "N")
                return r.n() + " 번째 줄의 " + kPriceLabels[c] + "(" + NumberText(r.prices[c]) +
                       ", " + Trimmed(r.Grid(gcMPrice + static_cast<int>(c))) +
                       ")는 음(-)의 단가가 허용이 되지 않습니다.";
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
    job.gridMessage = kGridMessage;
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
        const std::string part = form.PartCode();
        db.AddTextParam(":BP_CD", part);
        return db.OpenResult(NewItemsSql(form.sParam3));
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
        // Only organisation 3 keeps the sheet's quantity; the others mark the row with 0.
        if (sheetQuantity && permitZero)
            WriteSheetQuantity(db, grid, row,
                               g.iOrgNo == 3 ? TextToAmount(grid.Cell(gcQty, row)) : 0);
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

// Sub-contract work type sParam3, prices only; the sheet has no quantity to read.
void RunWorkTypeImportJob(TJobContext& form, int) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    const TStatementSettings settings{g.iOrgNo, g.sBidKind, g.iJudgeWay, g.sRefPriceName};
    const TVariantRules rules{settings, g.iJudgeWayType, TextToAmount(g.sFileSpecVer),
                              kPricesOnlySheet};
    const TStamp noStamp{};

    TValidatedImport job = VariantImport(form.OpenDialog1, "입찰내역(부계약)_", PricesOnlyStaged());
    job.filter = kDirectFilter;
    job.headers = rules.Headers();
    job.query = [&] {
        const std::string part = form.PartCode();
        db.AddTextParam(":BP_CD", part);
        db.AddTextParam(":SUBCONT", form.sParam3);
        return db.OpenResult(WorkTypeSql());
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckVariantRow(rules, noStamp, sheet, grid, row);
    };
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!IsEditableRow(grid.Cell(gcClass, row), grid.Cell(gcKind, row))) return;
        // Organisation 3 keeps the prices of rows that have a reference price.
        if (g.iOrgNo == 3 && !Trimmed(grid.Cell(gcACode, row)).empty()) return;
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
    const TStatementSettings settings{g.iOrgNo, g.sBidKind, g.iJudgeWay, g.sRefPriceName};
    const TVariantRules rules{settings, g.iJudgeWayType, TextToAmount(g.sFileSpecVer)};
    const TStamp stamp{bid::RegistrationText(g.sCoRegNo),
                       bid::HiddenStamp(g.sCoRegNo, g.sOrderOrg)};

    TValidatedImport job = VariantImport(form.odlg_Bid, "입찰내역_", CategoryStaged());
    job.headers = rules.Headers();
    job.query = [&] {
        const std::string part = form.PartCode();
        db.AddTextParam(":BP_CD", part);
        return db.OpenResult(VariantSql(form.sParam3));
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckVariantRow(rules, stamp, sheet, grid, row);
    };
    const bool quantity = WritesQuantity(settings);
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!WrittenRow(rules, grid, row)) return;
        if (rules.Org13())
            WriteRatio(db, grid, row);
        else if (rules.LabourAndExpense())
            WriteLabourAndExpense(db, grid, row);
        else
            WriteStatementPrices(db, grid, row);
        if (quantity) WriteStatementQuantity(db, grid, row, g.iOrgNo);
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

} // namespace tw::imports
