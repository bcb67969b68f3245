#include "import/StatementImport.h"

#include "import/ImportRules.h"

#include "base/OneOf.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/Definitions.h"
#include "job/ImportPipeline.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tw {
namespace imports {

namespace {

using TKinds = std::vector<std::string_view>;
using TReferenceRule = TOrgProfile::ReferencePriceRule;

bool IsJudgeWayWithDesignQuantity(int judgeWay) {
    return judgeWay == 3 || judgeWay == 4;
}

// ---- Pricing rules ------------------------------------------------------------------------------

// One price of a row as a rule sees it.
struct TPriceCheck {
    const TStatementSettings& s;
    int row;
    int component; // 0 material, 1 labour, 2 expense
    double price;
    std::string_view stored;    // the price the database holds
    std::string_view reference; // the reference unit price

    const char* Label() const { return kPriceLabels[static_cast<std::size_t>(component)]; }
};

// A price with a reference code may not change at all.
std::string RecordPriceUnchanged(const TPriceCheck& c) {
    const double stored = TextToAmount(c.stored);
    if (c.price == stored) return {};
    return PriceFaultMessage(c.row, c.Label(), c.price, NumberText(stored),
                             ")는 실적단가 수정이 허용 되지 않습니다.");
}

// At least 99.7 % of the reference price; labour and expense have always said it with two
// blanks.
std::string ReferenceFloorWideBlank(const TPriceCheck& c) {
    if (!BelowReferenceFloor(c.price, c.reference)) return {};
    return ReferenceViolationMessage(c.row, c.Label(), c.price,
                                     c.component == 0 ? c.s.refPriceName : c.s.refPriceName + " ");
}
std::string ReferenceFloor(const TPriceCheck& c) {
    if (!BelowReferenceFloor(c.price, c.reference)) return {};
    return ReferenceViolationMessage(c.row, c.Label(), c.price, c.s.refPriceName);
}

// More than 99.7 % of a reference price that is not 0, named the record price.
std::string ReferenceAboveRecordPrice(const TPriceCheck& c) {
    if (!NotAboveReference(c.price, c.reference, true)) return {};
    return ReferenceViolationMessage(c.row, c.Label(), c.price, "실적단가");
}
// The same bound, with the reference's name.
std::string ReferenceAboveNamed(const TPriceCheck& c) {
    if (!NotAboveReference(c.price, c.reference, true)) return {};
    return ReferenceViolationMessage(c.row, c.Label(), c.price, c.s.refPriceName);
}

struct TPricingRule {
    std::optional<TReferenceRule> orgRule; // none: every organisation
    TKinds bidKinds;
    std::string (*check)(const TPriceCheck&);
};
using TPricingRules = std::vector<TPricingRule>;

const TPricingRules kPricingRules = {
    {TReferenceRule::Unchanged, {"1", "A1", "2"}, RecordPriceUnchanged},
    {TReferenceRule::FloorWideBlank, {"1", "A1", "2", "A2", "3", "A3"}, ReferenceFloorWideBlank},
    {TReferenceRule::Floor, {"1", "A1", "2"}, ReferenceFloor},
    {TReferenceRule::AboveRecordPrice, {"1", "A1", "2"}, ReferenceAboveRecordPrice},
};

// The first violation's whole message, or empty.
std::string CheckRules(const TPricingRules& rules, const TStatementSettings& s,
                       const TColumnGrid& grid, int row, const std::array<double, 3>& prices) {
    if (Trimmed(grid.Cell(gcACode, row)).empty()) return {};
    const TReferenceRule orgRule = s.Org().StatementReferencePriceRule();
    for (const TPricingRule& rule : rules) {
        if (rule.orgRule && *rule.orgRule != orgRule) continue;
        if (!OneOf(s.bidKind, rule.bidKinds)) continue;
        for (int c = 0; c < 3; ++c) {
            const TPriceCheck check{s,
                                    row,
                                    c,
                                    prices[static_cast<std::size_t>(c)],
                                    grid.Cell(gcMPrice + c, row),
                                    grid.Cell(gcMsPrice + c, row)};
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

// The itemised statement's own rules.
TRowRules ItemisedRules(const TStatementSettings& s, const TGlobal*) {
    const TOrgProfile org = s.Org();
    const bool byFlag = OneOf(s.bidKind, {"0", "A0"}) || org.NegativePricesByFlag();
    return {.design = IsJudgeWayWithDesignQuantity(s.judgeWay),
            .digits = {4, org.StatementPriceDigits()},
            .referenceRowsChecked = !org.ReferenceRowsUnjudged(),
            .negatives = byFlag ? TNegatives::ByFlag : TNegatives::Every};
}

// The itemised statement under judge ways 7, 8 and 14: judged by the organisations that take
// those sheets, only compared by the others.
const TPricingRules kLaterJudgeWayPricing = {
    {TReferenceRule::FloorWideBlank, {"2", "3"}, ReferenceFloorWideBlank}};
TRowRules LaterJudgeWayRules(const TStatementSettings& s, const TGlobal* g) {
    const bool judges = s.Org().JudgesLaterJudgeWaySheets();
    const bool fileVersion = g != nullptr && !Trimmed(g->sFileSpecVer).empty();
    const bool negativesByFlag = judges && OneOf(s.bidKind, {"2", "A2", "3", "A3"});
    return {.design = OneOf(s.judgeWay, {7, 14}) || (s.judgeWay == 8 && fileVersion),
            .digits = {4, 1},
            .readsValues = judges,
            .pricing = &kLaterJudgeWayPricing,
            .negatives = negativesByFlag ? TNegatives::ByFlag : TNegatives::None};
}

// Sub-contract trades under judge way 6: whole prices, one bound for every organisation.
const TPricingRules kJudgeWaySixPricing = {{std::nullopt, {"2"}, ReferenceAboveNamed}};
TRowRules SubcontractJudgeWaySixRules(const TStatementSettings& s, const TGlobal*) {
    return {.design = s.judgeWay == 6,
            .digits = {4, 0},
            .pricing = &kJudgeWaySixPricing,
            .negatives = s.Org().RefusesFlaggedNegativeSubcontractPrices() ? TNegatives::ByFlag
                                                                           : TNegatives::None};
}

// Sub-contract trades under judge ways 7 and 14: the floor with the wide blank for everyone.
const TPricingRules kLaterJudgeWaySubcontractPricing = {
    {std::nullopt, {"1", "A1", "2", "A2", "3", "A3"}, ReferenceFloorWideBlank}};
TRowRules SubcontractLaterJudgeWayRules(const TStatementSettings& s, const TGlobal*) {
    return {.design = s.judgeWay == 7,
            .digits = {4, 1},
            .pricing = &kLaterJudgeWaySubcontractPricing,
            .negatives =
                s.Org().JudgesLaterJudgeWaySheets() ? TNegatives::ByFlag : TNegatives::None};
}

// ---- Row steps ----------------------------------------------------------------------------------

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

    std::string_view Grid(int col) const { return grid.Cell(col, row); }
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
    if (ChangeBelowDesign(r.qty, r.Grid(gcOriQty)))
        return ChangeBelowDesignMessage(r.row, r.qty, r.Grid(gcOriQty));
    return {};
}

std::string Identity(TRowCheck& r) {
    if (auto f = NumberMismatch(r.sheet, r.layout.seq.col, r.row, r.Grid(gcDetailCd), "순번");
        !f.empty())
        return f;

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
    for (const TextColumn& t : texts)
        if (auto f = TextMismatch(r.sheet, t.sheetCol, r.row, r.Grid(t.gridCol), t.label);
            !f.empty())
            return f;
    return {};
}

std::string Pricing(TRowCheck& r) {
    if (!r.editable || !r.rules.readsValues) return {};
    return CheckRules(*r.rules.pricing, r.s, r.grid, r.row, r.prices);
}

std::string NegativePrices(TRowCheck& r) {
    if (!r.editable || !r.rules.readsValues || r.rules.negatives == TNegatives::None) return {};
    // Where the flags decide, a negative price needs the row's own refusal to be a fault.
    const int c = NegativePriceAt(
        r.prices, {r.Grid(gcMNegative), r.Grid(gcMNegative + 1), r.Grid(gcMNegative + 2)},
        r.rules.negatives == TNegatives::ByFlag);
    if (c < 0) return {};
    return NegativePriceMessage(r.row, kPriceLabels[static_cast<std::size_t>(c)],
                                r.prices[static_cast<std::size_t>(c)], r.Grid(gcMPrice + c));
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
    const char* name = ""; // the `def` of the job's row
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

// Under the later judge ways only the organisations that judge those sheets write: every
// editable row's prices, and the quantity under judge ways 7 and 14.
TStatementWrites LaterJudgeWayWrites(const TStatementSettings& s, bool) {
    if (!s.Org().JudgesLaterJudgeWaySheets()) return {};
    return {.prices = true,
            .quantity = OneOf(s.bidKind, {"2", "3", "4"}) && OneOf(s.judgeWay, {7, 14})};
}
TStatementWrites SubcontractJudgeWaySixWrites(const TStatementSettings& s, bool) {
    return {.prices = true, .quantity = s.bidKind == "2" && s.judgeWay == 6};
}
TStatementWrites SubcontractLaterJudgeWayWrites(const TStatementSettings& s, bool) {
    return {.prices = true, .quantity = OneOf(s.bidKind, {"2", "3"}) && OneOf(s.judgeWay, {7, 14})};
}

const TStatementImportDef kStatementImports[] = {
    {.name = "itemisedStatement",
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .joinEstimate = true,
     .quantityKinds = {"1", "A1", "2", "3", "A3"},
     .quantityNeedsJudgeWay = true},
    {.name = "itemisedStatementAnyJudgeWay",
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .quantityKinds = {"1", "A1", "2", "3"}},
    {.name = "subcontractTrades",
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .quantityKinds = {"1", "A1", "2"}},
    // The rows of the statement without the estimate join.
    {.name = "itemisedStatementLaterJudgeWays",
     .dialog = &TJobContext::odlg_Bid,
     .word = "입찰내역",
     .filePrefix = "입찰내역_",
     .rules = LaterJudgeWayRules,
     .writes = LaterJudgeWayWrites},
    // The sub-contract trades under judge way 6, and under judge ways 7 and 14: the rows of
    // the sub-contract trade statement.
    {.name = "subcontractTradesJudgeWaySix",
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .rules = SubcontractJudgeWaySixRules,
     .writes = SubcontractJudgeWaySixWrites},
    {.name = "subcontractTradesLaterJudgeWays",
     .dialog = &TJobContext::odlg_Bid_Bu,
     .word = "부계약공종내역",
     .filePrefix = "부계약공종내역_",
     .subcontractOnly = true,
     .rules = SubcontractLaterJudgeWayRules,
     .writes = SubcontractLaterJudgeWayWrites},
};

const TStatementImportDef& StatementImportDef(std::string_view name) {
    return FindDefinition(kStatementImports, name, "itemised statement import");
}

std::string StatementSql(const TStatementImportDef& v, const TOrgProfile& org) {
    std::string sql = std::string("SELECT ") + kBaseColumns;
    if (v.joinEstimate) {
        sql += ", b.BE_EstimateGJ, b.BE_PermitQty FROM Bid_Detail LEFT OUTER JOIN "
               "Bid_EstimateInfo b ON b.BE_EstimateGJ = BD_EstimateGJ AND b.BE_PermitQty = 1";
    } else {
        sql += ", BD_EstimateGJ, BD_NPERMITQTY";
        if (org.StatementReadsSubcontractMark() || v.subcontractOnly) sql += ", BD_SUBCONT";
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
    // Reference prices are kept as they were given where the organisation keeps them; only
    // free rows are priced.
    if (s.Org().KeepsReferencePrices())
        return {.prices = !hasReferenceCode,
                .quantity = OneOf(s.bidKind, {"1", "A1", "2"}) && judgeWayTakesQuantity};
    return {.prices = true,
            .quantity = OneOf(s.bidKind, v.quantityKinds) &&
                        (!v.quantityNeedsJudgeWay || judgeWayTakesQuantity)};
}

void RunStatementImport(TJobContext& form, const TStatementImportDef& v) {
    const TGlobal& g = form.global;
    db::TSqlDatabase& db = *form.dm.dbMain;
    const TStatementSettings settings = StatementSettings(g);

    TValidatedImport job;
    job.dialog = &(form.*(v.dialog));
    job.filePrefix = v.filePrefix;
    job.texts = StatementImportTexts(v.word);
    job.colCount = kStatementGridCols;
    job.gridMessage = kStatementGridMessage;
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
        db.AddTextParam(":BP_CD", form.params.Part());
        return db.OpenResult(StatementSql(v, g.Profile()));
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
            WriteStatementQuantity(db, grid, row, g.Profile());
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

std::string CheckPricingRules(const TStatementSettings& s, const TColumnGrid& grid, int row,
                              const std::array<double, 3>& prices) {
    // The rules give the whole message; this answer starts after the row number.
    const std::string fault = CheckRules(kPricingRules, s, grid, row, prices);
    return fault.empty() ? fault : fault.substr(RowNumberText(row).size());
}

std::string CheckStatementRow(const TStatementSettings& s, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row) {
    return CheckRow(s, ItemisedRules(s, nullptr), sheet, grid, row);
}

std::string CheckStatementRow(std::string_view def, const TGlobal& g, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row) {
    const TStatementSettings s = StatementSettings(g);
    return CheckRow(s, StatementImportDef(def).rules(s, &g), sheet, grid, row);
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
    if (!TOrgProfile(orgNo).QuantityCutToDesignDecimals()) return value;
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

void WriteStatementQuantity(db::TSqlDatabase& db, const TColumnGrid& grid, int row,
                            const TOrgProfile& org) {
    WriteSheetQuantity(
        db, grid, row,
        QuantityToWrite(org.OrgNo(), grid.Cell(gcQty, row), grid.Cell(gcOriQty, row)));
}

void RunStatementImportJob(TJobContext& job, int) {
    RunStatementImport(job, StatementImportDef(DefOf(job)));
}

bool IsStatementImport(std::string_view def) {
    return std::any_of(std::begin(kStatementImports), std::end(kStatementImports),
                       [&](const TStatementImportDef& d) { return def == d.name; });
}

TStatementWrites StatementWrites(std::string_view def, const TStatementSettings& s,
                                 bool hasReferenceCode) {
    return StatementWrites(StatementImportDef(def), s, hasReferenceCode);
}

TStatementSettings StatementSettings(const TGlobal& g) {
    return {g.iOrgNo, g.sBidKind, g.iJudgeWay, g.sRefPriceName};
}

} // namespace imports
} // namespace tw
