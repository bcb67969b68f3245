#include "import/StatementImport.h"

#include "base/OneOf.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/ImportPipeline.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tw {
namespace imports {

namespace {

constexpr std::array<const char*, 3> kPriceLabels = {"재료비", "노무비", "경비"};
constexpr const char* kGridMessage = "입찰내역을 나타내는 그리드에 문제가 있습니다.";

using TKinds = std::vector<std::string_view>;
using TOrgs = std::vector<int>;

bool IsJudgeWayWithDesignQuantity(int judgeWay) {
    return judgeWay == 3 || judgeWay == 4;
}

// ---- Pricing rules ------------------------------------------------------------------------------

// One price of a row as a rule sees it.
struct TPriceCheck {
    const TStatementSettings& s;
    int component; // 0 material, 1 labour, 2 expense
    double price;
    const std::string& stored;    // the price the database holds
    const std::string& reference; // the reference unit price
};

std::string Head(const TPriceCheck& c) {
    return std::string(" 번째 줄의 ") + kPriceLabels[static_cast<std::size_t>(c.component)] + "(" +
           NumberText(c.price);
}

// Organisation 3: a price with a reference code may not change at all.
std::string RecordPriceUnchanged(const TPriceCheck& c) {
    const double stored = TextToAmount(c.stored);
    if (c.price == stored) return {};
    return Head(c) + ", " + NumberText(stored) + ")는 실적단가 수정이 허용 되지 않습니다.";
}

// Organisations 1 and 4: at least 99.7 % of the reference price.
bool BelowReference(const TPriceCheck& c) {
    return c.price - 0.997 * StrictTextToFloat(c.reference) < -0.0000001;
}
std::string ReferenceFloorOrg1(const TPriceCheck& c) {
    if (!BelowReference(c)) return {};
    return Head(c) + ")는 " + c.s.refPriceName +
           (c.component == 0 ? " 위반입니다." : "  위반입니다.");
}
std::string ReferenceFloorOrg4(const TPriceCheck& c) {
    if (!BelowReference(c)) return {};
    return Head(c) + ")는 " + c.s.refPriceName + " 위반입니다.";
}

// Organisations 2 and 5: more than 99.7 % of a reference price that is not 0.
bool NotAboveReference(const TPriceCheck& c) {
    const double reference = StrictTextToFloat(c.reference);
    return reference != 0 && Round3(Round3(-reference * 0.997) + c.price) <= 0;
}
std::string ReferenceAboveOrg2(const TPriceCheck& c) {
    if (!NotAboveReference(c)) return {};
    return Head(c) + ")는 실적단가 위반입니다.";
}
// The sub-contract statement under judge way 6: the same bound, with the reference's name.
std::string ReferenceAboveNamed(const TPriceCheck& c) {
    if (!NotAboveReference(c)) return {};
    return Head(c) + ")는 " + c.s.refPriceName + " 위반입니다.";
}

struct TPricingRule {
    TOrgs orgs; // empty: every organisation
    TKinds bidKinds;
    std::string (*check)(const TPriceCheck&);
};
using TPricingRules = std::vector<TPricingRule>;

const TPricingRules kPricingRules = {
    {{3}, {"1", "A1", "2"}, RecordPriceUnchanged},
    {{1}, {"1", "A1", "2", "A2", "3", "A3"}, ReferenceFloorOrg1},
    {{4}, {"1", "A1", "2"}, ReferenceFloorOrg4},
    {{2, 5}, {"1", "A1", "2"}, ReferenceAboveOrg2},
};

std::string CheckRules(const TPricingRules& rules, const TStatementSettings& s,
                       const TColumnGrid& grid, int row, const std::array<double, 3>& prices) {
    if (Trimmed(grid.Cell(gcACode, row)).empty()) return {};
    for (const TPricingRule& rule : rules) {
        if (!rule.orgs.empty() && !OneOf(s.orgNo, rule.orgs)) continue;
        if (!OneOf(s.bidKind, rule.bidKinds)) continue;
        for (int c = 0; c < 3; ++c) {
            const TPriceCheck check{s, c, prices[static_cast<std::size_t>(c)],
                                    grid.Cell(gcMPrice + c, row), grid.Cell(gcMsPrice + c, row)};
            std::string fault = rule.check(check);
            if (!fault.empty()) return fault;
        }
    }
    return {};
}

// ---- Rules of a job -----------------------------------------------------------------------------

// Which negative prices are faults.
enum class TNegatives { Every, ByFlag, None };

// How the rows of one import are judged, worked out once from the job and the bid.
struct TRowRules {
    bool design = false; // the design-quantity layout: quantity change, prices one place right
    TStatementDigits digits{4, 1};
    bool readsValues = true;          // false: rows are only compared with the part
    bool referenceRowsChecked = true; // false: rows with a reference code skip the cell checks
    const TPricingRules* pricing = &kPricingRules;
    TNegatives negatives = TNegatives::Every;
};

// The itemised statement's own rules (jobs 2, 50 and 89).
TRowRules ItemisedRules(const TStatementSettings& s, const TGlobal*) {
    const bool byFlag = OneOf(s.bidKind, {"0", "A0"}) || OneOf(s.orgNo, {1, 3});
    return {.design = IsJudgeWayWithDesignQuantity(s.judgeWay),
            .digits = StatementDigits(s.orgNo),
            .referenceRowsChecked = !OneOf(s.orgNo, {3, 8}),
            .negatives = byFlag ? TNegatives::ByFlag : TNegatives::Every};
}

// Organisation 1 under judge ways 7 and 14; the others' sheets are only compared.
const TPricingRules kPricing114 = {{{1}, {"2", "3"}, ReferenceFloorOrg1}};
TRowRules Rules114(const TStatementSettings& s, const TGlobal* g) {
    const bool fileVersion = g != nullptr && !Trimmed(g->sFileSpecVer).empty();
    const bool negativesByFlag = s.orgNo == 1 && OneOf(s.bidKind, {"2", "A2", "3", "A3"});
    return {.design = OneOf(s.judgeWay, {7, 14}) || (s.judgeWay == 8 && fileVersion),
            .digits = {4, 1},
            .readsValues = s.orgNo == 1,
            .pricing = &kPricing114,
            .negatives = negativesByFlag ? TNegatives::ByFlag : TNegatives::None};
}

// Sub-contract work types under judge way 6: whole prices, one bound for every organisation.
const TPricingRules kPricing137 = {{{}, {"2"}, ReferenceAboveNamed}};
TRowRules Rules137(const TStatementSettings& s, const TGlobal*) {
    return {.design = s.judgeWay == 6,
            .digits = {4, 0},
            .pricing = &kPricing137,
            .negatives = s.orgNo == 8 ? TNegatives::ByFlag : TNegatives::None};
}

// Sub-contract work types under judge ways 7 and 14: organisation 1's floor for everyone.
const TPricingRules kPricing140 = {{{}, {"1", "A1", "2", "A2", "3", "A3"}, ReferenceFloorOrg1}};
TRowRules Rules140(const TStatementSettings& s, const TGlobal*) {
    return {.design = s.judgeWay == 7,
            .digits = {4, 1},
            .pricing = &kPricing140,
            .negatives = s.orgNo == 1 ? TNegatives::ByFlag : TNegatives::None};
}

// ---- Row steps ------------------------------------------------------------------------------

// One grid row meeting its sheet row.
struct TRowCheck {
    const TStatementSettings& s;
    const xls::TSheet& sheet;
    TColumnGrid& grid;
    int row;
    const TStatementSheetLayout& layout;
    const TRowRules& rules;
    bool editable;
    bool checkedFree; // the row's cells are judged (see referenceRowsChecked)
    double qty = 0;
    std::array<double, 3> prices{};

    const std::string& Grid(int col) const { return grid.Cell(col, row); }
    std::string n() const { return RowNumberText(row); }
};

std::string ReadValues(TRowCheck& r) {
    if (!r.rules.readsValues) return {};
    const TStatementDigits d = r.rules.digits;
    r.qty = RoundDownDigits(d.qty, r.sheet.GetCellNumber(r.layout.qty.col, r.row));
    for (std::size_t c = 0; c < 3; ++c)
        r.prices[c] =
            RoundDownDigits(d.price, r.sheet.GetCellNumber(r.layout.prices[c].col, r.row));
    return {};
}

std::string TextInPrices(TRowCheck& r) {
    if (!r.editable || !r.checkedFree || !r.rules.readsValues) return {};
    for (std::size_t c = 0; c < 3; ++c) {
        const int col = r.layout.prices[c].col;
        if (IsTextInNumber(r.sheet, col, r.row))
            return TextInNumberMessage(r.row, kPriceLabels[c], r.sheet.GetCellText(col, r.row));
    }
    return {};
}

// The quantity the row's amounts are figured with: the stored one or the one the sheet brings
// (the design quantity plus the change under judge ways 3 and 4), whichever is larger.
double AmountQuantity(const TRowCheck& r) {
    double fromSheet = r.qty;
    if (r.rules.design) fromSheet += TextToAmount(r.Grid(gcOriQty));
    return std::max(std::fabs(fromSheet), std::fabs(TextToAmount(r.Grid(gcQty))));
}

// Numbers an editable row would store: each within what its column keeps exactly, and every
// amount within the limit too. Reference rows of organisations 3 and 8 are judged as well,
// since their quantities (and organisation 8's prices) are still written.
std::string NumberRange(TRowCheck& r) {
    if (!r.editable || !r.rules.readsValues) return {};
    const TStatementDigits d = r.rules.digits;
    for (std::size_t c = 0; c < 3; ++c) {
        const int col = r.layout.prices[c].col;
        if (!FitsNumberColumn(r.prices[c], d.price))
            return OutOfRangeMessage(r.row, kPriceLabels[c], r.sheet.GetCellText(col, r.row));
    }
    if (!FitsNumberColumn(r.qty, d.qty))
        return OutOfRangeMessage(r.row, r.layout.qty.header,
                                 r.sheet.GetCellText(r.layout.qty.col, r.row));
    const double qty = AmountQuantity(r);
    for (std::size_t c = 0; c < 3; ++c)
        if (!FitsAmount(qty, r.prices[c]))
            return AmountOutOfRangeMessage(r.row, kPriceLabels[c], r.prices[c], qty);
    return {};
}

std::string QuantityChange(TRowCheck& r) {
    if (!r.rules.design || !r.editable || !r.checkedFree || !r.rules.readsValues) return {};
    if (IsTextInNumber(r.sheet, r.layout.qty.col, r.row))
        return TextInNumberMessage(r.row, "증감수량", r.sheet.GetCellText(r.layout.qty.col, r.row));
    // The change may take the whole design quantity away, not more.
    if (r.qty < 0 && TextToAmount(r.Grid(gcOriQty)) < std::fabs(r.qty))
        return r.n() + "번째 줄의 증감수량(" + NumberText(r.qty) + ")과 설계수량(" +
               r.Grid(gcOriQty) + ")의 합은 음(-)의 값을 가질 수 없습니다.";
    return {};
}

std::string Identity(TRowCheck& r) {
    const std::u16string seq = r.sheet.GetCellWideText(r.layout.seq.col, r.row);
    const std::string seqText = codepage::Utf16ToUtf8(seq);
    if (!SameNumber(r.Grid(gcDetailCd), seqText))
        return MismatchMessage(r.row, "순번", seqText, r.Grid(gcDetailCd));

    const std::u16string num = r.sheet.GetCellWideText(r.layout.num.col, r.row);
    if (!SameText(r.Grid(gcNum), num))
        return MismatchMessage(r.row, "번호", codepage::Utf16ToUtf8(num), r.Grid(gcNum));

    struct TextColumn {
        int sheetCol, gridCol;
        const char* label;
    };
    std::vector<TextColumn> texts = {{r.layout.name.col, gcName, "공종명"}};
    if (r.Grid(gcClass) == "S") {
        texts.push_back({r.layout.size.col, gcSize, "규격"});
        texts.push_back({r.layout.unit.col, gcUnit, "단위"});
    }
    for (const TextColumn& t : texts) {
        const std::u16string sheetText = r.sheet.GetCellWideText(t.sheetCol, r.row);
        if (!SameText(r.Grid(t.gridCol), sheetText))
            return MismatchMessage(r.row, t.label, codepage::Utf16ToUtf8(TrimWide(sheetText)),
                                   Trimmed(r.Grid(t.gridCol)));
    }
    return {};
}

std::string Pricing(TRowCheck& r) {
    if (!r.editable || !r.rules.readsValues) return {};
    const std::string fault = CheckRules(*r.rules.pricing, r.s, r.grid, r.row, r.prices);
    return fault.empty() ? fault : r.n() + fault;
}

std::string NegativePrices(TRowCheck& r) {
    if (!r.editable || !r.rules.readsValues || r.rules.negatives == TNegatives::None) return {};
    // Where the flags decide, a negative price needs the row's own refusal to be a fault.
    const bool byFlag = r.rules.negatives == TNegatives::ByFlag;
    for (std::size_t c = 0; c < 3; ++c) {
        if (r.prices[c] >= 0) continue;
        const int col = static_cast<int>(c);
        if (byFlag && r.Grid(gcMNegative + col) != "N") continue;
        return r.n() + " 번째 줄의 " + kPriceLabels[c] + "(" + NumberText(r.prices[c]) + ", " +
               Trimmed(r.Grid(gcMPrice + col)) + ")는 음(-)의 단가가 허용이 되지 않습니다.";
    }
    return {};
}

// The steps of a row in the order they are judged; the first message ends validation.
constexpr std::string (*kRowSteps[])(TRowCheck&) = {
    ReadValues, TextInPrices, NumberRange, QuantityChange, Identity, Pricing, NegativePrices,
};

std::string CheckRow(const TStatementSettings& s, const TRowRules& rules, const xls::TSheet& sheet,
                     TColumnGrid& grid, int row) {
    const bool editable = IsEditableRow(grid.Cell(gcClass, row), grid.Cell(gcKind, row));
    const bool checkedFree = rules.referenceRowsChecked || Trimmed(grid.Cell(gcACode, row)).empty();
    TRowCheck r{s,     sheet,    grid,       row, StatementSheetLayout(rules.design),
                rules, editable, checkedFree};
    for (auto step : kRowSteps) {
        std::string fault = step(r);
        if (!fault.empty()) return fault;
    }
    // Rows that are only compared keep their stored values.
    if (!rules.readsValues) return {};
    grid.SetCell(gcQty, row, NumberText(r.qty));
    for (int c = 0; c < 3; ++c)
        grid.SetCell(gcMPrice + c, row, NumberText(r.prices[static_cast<std::size_t>(c)]));
    return {};
}

// ---- Query and staging --------------------------------------------------------------------------

constexpr const char* kBaseColumns =
    "BD_DetailCd, BP_Cd, ED_NUM, BD_PCd, BD_Class, BD_Kind, BD_SundryPos, BD_Name, BD_Size, "
    "BD_Unit, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MCost, BD_LCost, BD_ECost, "
    "BD_TCost, BD_OriCode, BD_EstimateGJ, BD_Acode, BD_Memo, BD_MNEGATIVE, BD_LNEGATIVE, "
    "BD_ENEGATIVE, BD_Class, BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_ORIQTY";

// The base columns and the item number (grid column 21); then BD_Qty and BD_Unit.
const std::vector<TStagedColumn>& ItemisedStaged() {
    static const std::vector<TStagedColumn> kColumns =
        StagedColumns({{gcNum, "ED_NUM"}, {-1, "BD_Qty"}, {-1, "BD_Unit"}});
    return kColumns;
}

// What sets the itemised statement imports apart.
struct TStatementImportDef {
    int code = 0;
    ui::FileDialog TJobContext::*dialog = nullptr;
    const char* word = ""; // begins the progress texts
    const char* filePrefix = "";
    bool joinEstimate = false;    // the permitted-quantity flags of the review trades are read
    bool subcontractOnly = false; // the items a sub-contractor prices, with their headings
    TKinds quantityKinds{};       // bid kinds whose quantities are written back
    bool quantityNeedsJudgeWay = false;
    TRowRules (*rules)(const TStatementSettings&, const TGlobal*) = ItemisedRules;
    // The writers an editable row gets, where the job has its own choice.
    TStatementWrites (*writes)(const TStatementSettings&, bool hasReferenceCode) = nullptr;
};

// Job 114 writes only for organisation 1: every editable row's prices, and the quantity under
// judge ways 7 and 14.
TStatementWrites Writes114(const TStatementSettings& s, bool) {
    if (s.orgNo != 1) return {};
    return {.prices = true,
            .quantity = OneOf(s.bidKind, {"2", "3", "4"}) && OneOf(s.judgeWay, {7, 14})};
}
TStatementWrites Writes137(const TStatementSettings& s, bool) {
    return {.prices = true, .quantity = s.bidKind == "2" && s.judgeWay == 6};
}
TStatementWrites Writes140(const TStatementSettings& s, bool) {
    return {.prices = true, .quantity = OneOf(s.bidKind, {"2", "3"}) && OneOf(s.judgeWay, {7, 14})};
}

const TStatementImportDef kStatementImports[] = {
    {.code = 2,
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .joinEstimate = true,
     .quantityKinds = {"1", "A1", "2", "3", "A3"},
     .quantityNeedsJudgeWay = true},
    {.code = 50,
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .quantityKinds = {"1", "A1", "2", "3"}},
    {.code = 89,
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .quantityKinds = {"1", "A1", "2"}},
    // Organisation 1 under judge ways 7 and 14: the rows of job 50.
    {.code = 114,
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .rules = Rules114,
     .writes = Writes114},
    // The sub-contract work types under judge way 6, and under judge ways 7 and 14: the rows
    // of job 89.
    {.code = 137,
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .rules = Rules137,
     .writes = Writes137},
    {.code = 140,
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .rules = Rules140,
     .writes = Writes140},
};

std::string StatementSql(const TStatementImportDef& v, int orgNo) {
    std::string sql = std::string("SELECT ") + kBaseColumns;
    if (v.joinEstimate) {
        sql += ", b.BE_EstimateGJ, b.BE_PermitQty FROM Bid_Detail LEFT OUTER JOIN "
               "Bid_EstimateInfo b ON b.BE_EstimateGJ = BD_EstimateGJ AND b.BE_PermitQty = 1";
    } else {
        sql += ", BD_EstimateGJ, BD_NPERMITQTY";
        if (orgNo == 1 || v.subcontractOnly) sql += ", BD_SUBCONT";
        sql += " FROM Bid_Detail";
    }
    sql += " WHERE BP_Cd = :BP_CD AND BD_Kind <> '6'";
    if (v.subcontractOnly) sql += " AND (BD_SUBCONT = 1 OR BD_Class = 'G')";
    return sql + " ORDER BY BD_DetailCd";
}

void StageRow(const db::TSqlTable& rs, std::vector<int>& columns, TColumnGrid& grid, int row) {
    StageColumns(ItemisedStaged(), columns, rs, grid, row);
    const std::string qty = rs.TextAt(columns[columns.size() - 2]);
    const std::string unit = Trimmed(rs.TextAt(columns.back()));
    if (grid.Cell(gcClass, row) != "G") {
        grid.SetCell(gcUnit, row, unit);
        grid.SetCell(gcQty, row, qty);
    } else if (!(qty == "1" && unit == "식")) {
        // Headings keep a unit only with a quantity above one; nothing reads it.
        if (qty > "1") grid.SetCell(gcUnit, row, unit);
        grid.SetCell(gcQty, row, qty);
    }
}

TStatementWrites StatementWrites(const TStatementImportDef& v, const TStatementSettings& s,
                                 bool hasReferenceCode) {
    if (v.writes != nullptr) return v.writes(s, hasReferenceCode);
    const bool judgeWayTakesQuantity = OneOf(s.judgeWay, {3, 4, 6});
    // Organisation 3 keeps the reference prices it was given; only free rows are priced.
    if (s.orgNo == 3)
        return {.prices = !hasReferenceCode,
                .quantity = OneOf(s.bidKind, {"1", "A1", "2"}) && judgeWayTakesQuantity};
    return {.prices = true,
            .quantity = OneOf(s.bidKind, v.quantityKinds) &&
                        (!v.quantityNeedsJudgeWay || judgeWayTakesQuantity)};
}

void RunStatementImport(TJobContext& form, const TStatementImportDef& v) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    const TStatementSettings settings{g.iOrgNo, g.sBidKind, g.iJudgeWay, g.sRefPriceName};

    TValidatedImport job;
    job.dialog = &(form.*(v.dialog));
    job.filePrefix = v.filePrefix;
    job.texts = StatementImportTexts(v.word);
    job.colCount = kStatementGridCols;
    job.gridMessage = kGridMessage;
    TRowRules rules = v.rules(settings, &g);
    const bool judgeWayDesign = rules.design;
    job.headers = StatementSheetLayout(rules.design).Columns();
    // Sheets that are only compared need only the item's columns: either layout passes.
    if (!rules.readsValues) job.headers.resize(5);
    // A bid of kind "0" or "A0" has its statement exported in the simple layout whatever the
    // judge way, while the older export and the sub-contract items' one follow the judge way:
    // the sheet's header above the quantity change tells which one it is.
    if (rules.readsValues && judgeWayDesign && v.rules == ItemisedRules &&
        OneOf(g.sBidKind, {"0", "A0"}))
        job.chooseLayout = [&rules](const xls::TSheet& sheet) {
            rules.design = TrimWide(sheet.GetCellWideText(7, 0)) == u"증감수량";
            return StatementSheetLayout(rules.design).Columns();
        };
    job.query = [&] {
        const std::string part = form.PartCode();
        db.AddTextParam(":BP_CD", part);
        return db.OpenResult(StatementSql(v, g.iOrgNo));
    };
    // Field positions, found once on the first row.
    std::vector<int> columns;
    job.fillRow = [&](const db::TSqlTable& rs, TColumnGrid& grid, int row) {
        StageRow(rs, columns, grid, row);
    };
    job.checkRow = [&](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckRow(settings, rules, sheet, grid, row);
    };
    job.writeRow = [&](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!IsEditableRow(grid.Cell(gcClass, row), grid.Cell(gcKind, row))) return;
        const TStatementWrites writes =
            StatementWrites(v, settings, !Trimmed(grid.Cell(gcACode, row)).empty());
        if (writes.prices) WriteStatementPrices(db, grid, row);
        // A sheet without the quantity change its judge way asks for has none to give.
        if (writes.quantity && rules.design == judgeWayDesign)
            WriteStatementQuantity(db, grid, row, g.iOrgNo);
    };
    RunValidatedImport(form.ui, db, form.xls_InciBid, job, form.iJobResult);
}

} // namespace

// The headers are those of the statement exports (jobs 1, 51 and 90); a sheet saved from any of
// them, with or without the organisation's columns at the end, matches in the columns read.
const TStatementSheetLayout& StatementSheetLayout(int judgeWay) {
    return StatementSheetLayout(IsJudgeWayWithDesignQuantity(judgeWay));
}

const TStatementSheetLayout& StatementSheetLayout(bool design) {
    static const TStatementSheetLayout kQuantity{
        {1, "순번"},
        {2, "번호"},
        {3, "공종명"},
        {4, "규격"},
        {5, "단위"},
        {6, "수량"},
        {{{7, "재료비단가"}, {8, "노무비단가"}, {9, "경비단가"}}}};
    // The design quantity in column 6 is not read.
    static const TStatementSheetLayout kDesignQuantity{
        {1, "순번"},
        {2, "번호"},
        {3, "공종명"},
        {4, "규격"},
        {5, "단위"},
        {7, "증감수량"},
        {{{8, "재료비단가"}, {9, "노무비단가"}, {10, "경비단가"}}}};
    return design ? kDesignQuantity : kQuantity;
}

std::vector<TImportColumn> TStatementSheetLayout::Columns() const {
    return {seq, num, name, size, unit, qty, prices[0], prices[1], prices[2]};
}

TStatementDigits StatementDigits(int orgNo) {
    return OneOf(orgNo, {3, 8}) ? TStatementDigits{4, 0} : TStatementDigits{4, 1};
}

bool IsEditableRow(std::string_view itemClass, std::string_view kind) {
    return itemClass == "S" && !kind.empty() &&
           std::string_view("058").find(kind) != std::string_view::npos;
}

std::string CheckPricingRules(const TStatementSettings& s, const TColumnGrid& grid, int row,
                              const std::array<double, 3>& prices) {
    return CheckRules(kPricingRules, s, grid, row, prices);
}

std::string CheckStatementRow(const TStatementSettings& s, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row) {
    return CheckRow(s, ItemisedRules(s, nullptr), sheet, grid, row);
}

std::string CheckStatementRow(int code, const TGlobal& g, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row) {
    const TStatementSettings s{g.iOrgNo, g.sBidKind, g.iJudgeWay, g.sRefPriceName};
    for (const TStatementImportDef& v : kStatementImports)
        if (v.code == code) return CheckRow(s, v.rules(s, &g), sheet, grid, row);
    throw std::logic_error("job " + std::to_string(code) + " is no statement import");
}

std::vector<TStagedColumn> StagedColumns(std::initializer_list<TStagedColumn> extra) {
    std::vector<TStagedColumn> columns = {
        {gcDetailCd, "BD_DetailCd"},
        {gcName, "BD_Name", true},
        {gcSize, "BD_Size", true},
        {gcMPrice, "BD_MPrice"},
        {gcMPrice + 1, "BD_LPrice"},
        {gcMPrice + 2, "BD_EPrice"},
        {gcBPCd, "BP_Cd"},
        {gcMNegative, "BD_MNEGATIVE"},
        {gcMNegative + 1, "BD_LNEGATIVE"},
        {gcMNegative + 2, "BD_ENEGATIVE"},
        {gcACode, "BD_ACODE"},
        {gcClass, "BD_Class"},
        {gcKind, "BD_Kind"},
        {gcMsPrice, "BD_MsPrice"},
        {gcMsPrice + 1, "BD_LsPrice"},
        {gcMsPrice + 2, "BD_EsPrice"},
        {gcOriQty, "BD_ORIQTY"},
    };
    columns.insert(columns.end(), extra);
    return columns;
}

void StageColumns(const std::vector<TStagedColumn>& columns, std::vector<int>& positions,
                  const db::TSqlTable& rs, TColumnGrid& grid, int row) {
    if (positions.empty())
        for (const TStagedColumn& c : columns) positions.push_back(rs.ColumnIndexOf(c.field));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].gridCol < 0) continue;
        const std::string text = rs.TextAt(positions[i]);
        grid.SetCell(columns[i].gridCol, row, columns[i].trim ? Trimmed(text) : text);
    }
}

double QuantityToWrite(int orgNo, std::string_view quantity, std::string_view designQuantity) {
    const double value = TextToAmount(quantity);
    if (!OneOf(orgNo, {2, 3, 7})) return value;
    // As many decimals as the design quantity shows when it is printed.
    return RoundDownDigits(DecimalCount(FormatAmountText(designQuantity)), value);
}

TImportTexts StatementImportTexts(const std::string& word) {
    return {word + " 데이타 엑셀 읽어오기.", word + " 데이타를 정리중입니다.",
            word + " 데이타 파일을 읽고 있습니다.", word + " 데이타를 읽어들이고 있습니다."};
}

void BindRowKey(db::TSqlDatabase& db, const TColumnGrid& grid, int row) {
    db.AddTextParam(":p_BP_Cd", grid.Cell(gcBPCd, row));
    db.AddTextParam(":p_BD_DetailCd", grid.Cell(gcDetailCd, row));
}

void WriteStatementPrices(db::TSqlDatabase& db, const TColumnGrid& grid, int row,
                          TPriceTable table) {
    db.AddFloatParam(":p_MPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice, row))));
    db.AddFloatParam(":p_LPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice + 1, row))));
    db.AddFloatParam(":p_EPrice", RoundForBinding(TextToAmount(grid.Cell(gcMPrice + 2, row))));
    BindRowKey(db, grid, row);
    const char* update =
        table == TPriceTable::NewItems ? "UPDATE BID_DETAILNEWREG" : "UPDATE Bid_Detail";
    db.RunStatement(std::string(update) +
                    " SET BD_MPrice = :p_MPrice, BD_LPrice = :p_LPrice, BD_EPrice = :p_EPrice "
                    "WHERE BP_Cd = :p_BP_Cd AND BD_DetailCd = :p_BD_DetailCd");
}

void WriteSheetQuantity(db::TSqlDatabase& db, const TColumnGrid& grid, int row, double qty) {
    db.AddFloatParam(":p_XLSQTY", RoundForBinding(qty));
    BindRowKey(db, grid, row);
    // 3 marks a quantity taken from a workbook.
    db.RunStatement("UPDATE BID_EXIMPORT SET BD_XLSQTY = :p_XLSQTY, BD_QTYMODIFIED = 3 "
                    "WHERE BP_Cd = :p_BP_Cd AND BD_DetailCd = :p_BD_DetailCd");
}

void WriteStatementQuantity(db::TSqlDatabase& db, const TColumnGrid& grid, int row, int orgNo) {
    WriteSheetQuantity(db, grid, row,
                       QuantityToWrite(orgNo, grid.Cell(gcQty, row), grid.Cell(gcOriQty, row)));
}

namespace {

const TStatementImportDef& StatementImportDef(int code) {
    for (const TStatementImportDef& def : kStatementImports)
        if (def.code == code) return def;
    throw std::logic_error("job " + std::to_string(code) + " imports no itemised statement");
}

} // namespace

void RunStatementImportJob(TJobContext& job, int code) {
    RunStatementImport(job, StatementImportDef(code));
}

TStatementWrites StatementWrites(int code, const TStatementSettings& s, bool hasReferenceCode) {
    return StatementWrites(StatementImportDef(code), s, hasReferenceCode);
}

} // namespace imports
} // namespace tw
