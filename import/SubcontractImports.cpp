// The subcontract imports read the subcontract sheets back: each reads the sheet that its export
// writes, row for row in the export's order. Each is a row of the table at the end, named by
// the `def` of its job's row; its rules and messages come from import/ImportRules.h and what
// the organisation changes is asked of its profile. Every value is bound; the rows an import
// replaces are deleted inside its one transaction.
#include "import/SubcontractImports.h"

#include "import/ImportRules.h"
#include "import/StatementImport.h"

#include "base/OneOf.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/OriginStamp.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/Definitions.h"
#include "job/ImportPipeline.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::imports {

namespace {

// The file filter the first three imports hand to their dialog: names beginning with 하도급내역_ in
// .xls, .xlsx or .ods. The rebuilt-prices entry shares the prefix but sets no filter, so its
// dialog keeps the filter it already has.
constexpr const char* kSubcontractFilter =
    "하도급내역 Excel 파일|하도급내역_*.xls;하도급내역_*.xlsx;하도급내역_*.ods";

// Declared ahead because the definition's `build` takes a TSubJob, while TSubJob in turn holds a
// reference to the definition.
struct TSubJob;

// What sets one subcontract import apart.
struct TSubcontractImportDef {
    // Matched exactly by SubcontractImportDef and IsSubcontractImport, so each table entry needs a
    // distinct name.
    const char* name = ""; // the `def` of the job's row
    // A pointer to a member of the job context; RunSubcontractImportJob applies it to the running
    // form to pick the dialog. Every entry of the table sets it.
    ui::FileDialog TJobContext::*dialog = nullptr;
    const char* filePrefix = "";
    const char* filter = nullptr; // null keeps the dialog's own
    const char* caption = "";
    const char* word = "하도급내역"; // begins the progress messages
    // The grid width handed to the pipeline. StageAll copies result columns by index into the
    // grid, so the grid column constants of each import follow its query's select list.
    int colCount = 0;
    const char* gridMessage = kSubcontractGridMessage;
    // Left null, the pipeline's own exception text stays; only the cost sheet sets one.
    const char* exceptionText = nullptr;
    // RunSubcontractImportJob counts the rows of CostRows whenever this is set, whichever import
    // it belongs to.
    const char* noRows = nullptr; // said before the dialog when there is nothing to import
    // Run once by RunSubcontractImportJob after the shared fields are set. It supplies the
    // headers, query, row check and writer, and may replace the staging or add beforeRows and
    // chooseLayout.
    void (*build)(TSubJob&) = nullptr;
    // Whether the import replaces the rows it writes back for the bid (none: it updates them).
    bool (*rowsReplaced)(const TGlobal&) = nullptr;
    // The industry split: the rows of permitted quantities are judged too, with whole prices
    // and only the part the host names.
    bool permitRows = false;
    // The industry split: items of the joint sub-contractor's work are not the industry's.
    bool skipsJointWork = false;
};

// What every job's rules and writers see.
struct TSubJob {
    // The lambdas that build installs capture this struct by reference. It lives on
    // RunSubcontractImportJob's stack, which outlasts RunValidatedImport's call into them.
    TJobContext& form;
    const TSubcontractImportDef& def;
    const TGlobal& g;
    db::TSqlDatabase& db;
    // Filled in two steps: the common settings from the definition, then the import's own from
    // build.
    TValidatedImport job;
};

// One grid row meeting its sheet row.
struct TRow {
    // The sheet row and the grid row share the index `row`. The grid is held mutably because a
    // check that passes writes the cleaned values back into it for the writer.
    const xls::TSheet& sheet;
    TColumnGrid& grid;
    int row;

    std::string_view Grid(int col) const { return grid.Cell(col, row); }
    // Reads the staged grid value (what the database holds), not the sheet.
    double Number(int col) const { return TextToAmount(grid.Cell(col, row)); }
    std::string Text(int col) const { return sheet.GetCellText(col, row); }
    // The sheet's number cut by RoundDownDigits to `digits` decimals. For example, 1234.5678 with
    // 2 digits is taken as 1234.56.
    double Cut(int col, int digits) const {
        return RoundDownDigits(digits, sheet.GetCellNumber(col, row));
    }
    std::string n() const { return RowNumberText(row); }

    // Fault text for a number cell, judged on the value already cut from it.
    std::string NumberCell(int col, std::string_view label, double value, int digits) const {
        return NumberCellFault(sheet, col, row, label, value, digits);
    }
    // Compares the sheet cell with the staged grid value, so a row moved or edited in the sheet is
    // refused.
    std::string SameNumberAt(int sheetCol, int gridCol, std::string_view label) const {
        return NumberMismatch(sheet, sheetCol, row, Grid(gridCol), label);
    }
    std::string SameTextAt(int sheetCol, int gridCol, std::string_view label) const {
        return TextMismatch(sheet, sheetCol, row, Grid(gridCol), label);
    }
};

// Grid column i is result column i: the queries list their columns in the grid's order. A
// computed column takes its kind from its first row, so those that may be NULL are made
// texts that never are.
void StageAll(const db::TSqlTable& rs, TColumnGrid& grid, int row) {
    // Columns the result does not have are not touched and stay as the grid leaves them.
    for (int c = 0; c < rs.ColumnTotal(); ++c) grid.SetCell(c, row, rs.TextAt(c));
}

// The stored code of the part the job's parameter names ("01" is part "1"); the parameter as it
// is when it names none. Reads and writes use the same code.
const std::string& PartOf(const TSubJob& j) {
    return j.form.params.Part();
}

// Binds the part code to :BP_CD, which every part query of this file filters on, then opens the
// query.
std::unique_ptr<db::TSqlTable> PartRows(TSubJob& j, const std::string& sql) {
    j.db.AddTextParam(":BP_CD", PartOf(j));
    return j.db.OpenResult(sql);
}

std::string Amount(double qty, double price) {
    return NumberText(RoundDownDigits(0, static_cast<long double>(qty) * price));
}

// Statement rows of the part with each item's subcontract row, as jobs 112 and 119 list them.
constexpr const char* kPartFrom =
    " FROM Bid_Detail b LEFT JOIN BID_SUBCONTRACT a ON a.BP_Cd = b.BP_Cd AND "
    "a.BD_DetailCd = b.BD_DetailCd WHERE b.BP_Cd = :BP_CD AND b.BD_Kind <> '6' "
    "ORDER BY b.BD_DetailCd";

// The subcontracted items of the part, as job 97 lists them.
constexpr const char* kSubcontractedFrom =
    " FROM Bid_Detail b JOIN BID_SUBCONTRACT a ON a.BP_Cd = b.BP_Cd AND "
    "a.BD_DetailCd = b.BD_DetailCd WHERE b.BP_Cd = :BP_CD AND b.BD_Kind <> '6' "
    "ORDER BY b.BD_DetailCd";

// ---- One subcontract unit price per item --------------------------------------------------------

enum : int {
    // Grid columns follow BuildUnitPrices' select list: 1 the name, 4 the bid quantity, 6 the
    // stored subcontract price, 9 and 10 the row key, 11 whether the item has a subcontract row.
    // sUnitPriceName is the sheet's name column.
    cUnitName = 1,
    cUnitQty = 4,
    cUnitSubTPrice = 6,
    cUnitBPCd = 9,
    cUnitDetailCd = 10,
    // SQLite casts the IS NOT NULL test to the text "1" or "0", so a "1" here means the LEFT JOIN
    // found a subcontract row for the item.
    cUnitHasSub = 11,
    sUnitPriceName = 1,
};

// The sheets that carry one subcontract price per item: job 119's lists every row of the part,
// job 97's only the subcontracted items, with organisation 2's columns or the others'. Each
// export proposes a "하도급내역_" name, so the import takes any of them, told apart by the
// header above the first column.
struct TUnitPriceLayout {
    // The first entry is the one UnitPriceLayout compares with cell A1 to recognise the sheet.
    std::vector<TImportColumn> headers; // the first column's, the name's and the price's
    // The sheet column the subcontract price is read from.
    int priceCol;
    // Selects kSubcontractedFrom, which lists only items that have a subcontract row, instead of
    // kPartFrom, which lists every row of the part.
    bool subcontractedOnly;
};
// The first layout lists every part row with the price in column 7. The second and third list only
// subcontracted items, with the price in column 7 or column 6.
const TUnitPriceLayout kUnitPriceLayouts[] = {
    {{{0, "코드번호"}, {sUnitPriceName, "세부공종명"}, {7, "하도급단가"}}, 7, false},
    {{{0, "세부공종번호"}, {sUnitPriceName, "세부공종명"}, {7, "하도급 단가(C)"}}, 7, true},
    {{{0, "세부공종코드"}, {sUnitPriceName, "세부공종명"}, {6, "하도급단가"}}, 6, true},
};

// Tries the layouts in table order; the first whose first header equals the sheet's cell A1 wins.
const TUnitPriceLayout& UnitPriceLayout(const xls::TSheet& sheet) {
    // The cell is trimmed and compared as UTF-16, and each header is converted from UTF-8 to
    // match.
    const std::u16string first = TrimWide(sheet.GetCellWideText(0, 0));
    for (const TUnitPriceLayout& layout : kUnitPriceLayouts)
        if (first == codepage::Utf8ToUtf16(layout.headers[0].header)) return layout;
    // A sheet of none of them is judged against job 119's headers, and refused by them.
    return kUnitPriceLayouts[0];
}

// Where the profile reads the price, the sheet's price is judged and stored. Otherwise every row
// passes unchecked, and the writer stores the staged price again with its cost recomputed from the
// quantity.
void BuildUnitPrices(TSubJob& j) {
    const TOrgProfile org = j.g.Profile();
    // Captured by value in checkRow, so the profile is asked once per job.
    const bool reads = org.ReadsSubcontractPrice();
    // Chosen once the sheet is read; the other organisations write back what is stored.
    auto layout = std::make_shared<const TUnitPriceLayout*>(&kUnitPriceLayouts[0]);
    if (reads)
        j.job.chooseLayout = [layout](const xls::TSheet& sheet) {
            *layout = &UnitPriceLayout(sheet);
            // The pipeline judges the sheet's headers against these.
            return (*layout)->headers;
        };
    // Selects twelve columns, in the grid order the unit-price enum names.
    j.job.query = [&j, layout] {
        return PartRows(j, std::string("SELECT b.BD_EstimateGJ, b.BD_Name, b.BD_Size, b.BD_Unit, "
                                       "b.BD_Qty, b.BD_TPrice, a.BD_SUBTPRICE, b.BD_TCost, "
                                       "a.BD_SUBTCOST, b.BP_Cd, b.BD_DetailCd, "
                                       "CAST(a.BP_Cd IS NOT NULL AS TEXT)") +
                               ((*layout)->subcontractedOnly ? kSubcontractedFrom : kPartFrom));
    };
    const int digits = org.SubcontractPriceDigits();
    j.job.checkRow = [reads, digits, layout](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        // Organisations that do not read the price accept every row, and the grid keeps the stored
        // price.
        if (!reads) return std::string();
        const TRow r{sheet, grid, row};
        // Only items with a subcontract row have a price to judge; the other rows are checked for
        // identity alone.
        const bool sub = r.Grid(cUnitHasSub) == "1";
        const int priceCol = (*layout)->priceCol;
        const double price = r.Cut(priceCol, digits);
        if (sub) {
            // The checks run in a fixed order: the cell's number form, whether quantity times
            // price fits an amount, then the sign. The first fault found is reported.
            if (auto f = r.NumberCell(priceCol, "하도급단가", price, digits); !f.empty()) return f;
            if (!FitsAmount(r.Number(cUnitQty), price))
                return AmountOutOfRangeMessage(row, "하도급단가", price, r.Number(cUnitQty));
            if (price < 0)
                return NegativePriceMessage(row, "하도급단가", price, r.Grid(cUnitSubTPrice));
        }
        // The name is checked on every row, subcontracted or not, after the price checks.
        if (auto f = r.SameTextAt(sUnitPriceName, cUnitName, "번호"); !f.empty()) return f;
        // Written back only after every check has passed, so a refused row leaves the staged price
        // in the grid.
        if (sub) grid.SetCell(cUnitSubTPrice, row, NumberText(price));
        return std::string();
    };
    // Updates existing subcontract rows only; items without one are skipped, and nothing is
    // inserted.
    j.job.writeRow = [&j](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (grid.Cell(cUnitHasSub, row) != "1") return;
        const double price = TextToAmount(grid.Cell(cUnitSubTPrice, row));
        j.db.AddTextParam(":BD_SUBTPRICE", NumberText(price));
        // The cost is recomputed from the item's bid quantity and the price, cut to whole units.
        j.db.AddTextParam(":BD_SUBTCOST", Amount(TextToAmount(grid.Cell(cUnitQty, row)), price));
        j.db.AddTextParam(":BP_CD", grid.Cell(cUnitBPCd, row));
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(cUnitDetailCd, row));
        j.db.RunStatement("UPDATE BID_SUBCONTRACT SET BD_SUBTPRICE = :BD_SUBTPRICE, "
                          "BD_SUBTCOST = :BD_SUBTCOST WHERE BP_CD = :BP_CD AND "
                          "BD_DETAILCD = :BD_DETAILCD");
    };
}

// ---- Subcontract quantity and the three prices --------------------------------------------------

enum : int {
    // Grid columns follow BuildQuantitiesAndPrices' select list. Columns 10 to 12 hold 82 % of the
    // bid prices and 13 to 15 hold 40 % of the reference prices, each rounded to one decimal.
    // IFNULL turns a missing price into an empty text.
    cQpDetailCd = 0,
    cQpQty = 4,
    cQpSubQty = 5,
    cQpSubPrice = 6, // then labour and expense; 9 their total
    cQpFloor82 = 10, // 82 % of the three unit prices
    cQpFloor40 = 13, // 40 % of the three reference prices
    cQpBPCd = 18,
    cQpHasSub = 19,
    // Sheet columns: the code, the subcontract quantity, and the three subcontract prices starting
    // at column 10.
    sQpDetailCd = 0,
    sQpSubQty = 5,
    sQpSubPrice = 10,
};

// The quantity checks of a subcontract quantity against the item's bid quantity.
std::string SubQuantityRules(const TRow& r, double qty, double bidQty) {
    if (qty > bidQty) return QuantityAboveMessage(r.row, "하도급수량", qty, "입찰수량", bidQty);
    if (qty < 0) return NegativeSubQuantityMessage(r.row, qty);
    return {};
}

// Updates the quantity and the three prices of items that already have a subcontract row, after
// judging them against both 40 % and 82 % floors.
void BuildQuantitiesAndPrices(TSubJob& j) {
    j.job.headers = {{sQpDetailCd, "코드번호"},
                     {sQpSubQty, "하도급수량"},
                     {sQpSubPrice, "재료비하도급단가"},
                     {sQpSubPrice + 1, "노무비하도급단가"},
                     {sQpSubPrice + 2, "경비하도급단가"}};
    // Twenty columns; the last is the subcontract-row flag that checkRow and writeRow test.
    j.job.query = [&j] {
        return PartRows(
            j, std::string("SELECT b.BD_DetailCd, b.BD_Name, b.BD_Size, b.BD_Unit, b.BD_Qty, "
                           "a.BD_QTY AS SUBBD_QTY, a.BD_SUBMPRICE, a.BD_SUBLPRICE, "
                           "a.BD_SUBEPRICE, a.BD_SUBTPRICE, "
                           "IFNULL(ROUND(b.BD_MPrice * 0.82, 1), ''), "
                           "IFNULL(ROUND(b.BD_LPrice * 0.82, 1), ''), "
                           "IFNULL(ROUND(b.BD_EPrice * 0.82, 1), ''), "
                           "IFNULL(ROUND(b.BD_MsPrice * 0.4, 1), ''), "
                           "IFNULL(ROUND(b.BD_LsPrice * 0.4, 1), ''), "
                           "IFNULL(ROUND(b.BD_EsPrice * 0.4, 1), ''), b.BD_TPrice, "
                           "b.BD_TsPrice, b.BP_Cd, CAST(a.BP_Cd IS NOT NULL AS TEXT)") +
                   kPartFrom);
    };
    j.job.checkRow = [](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        const TRow r{sheet, grid, row};
        const bool sub = r.Grid(cQpHasSub) == "1";
        // The quantity is cut to four decimals and the prices to one, before any check, so the
        // later checks and the write-back use the cut values.
        const double qty = r.Cut(sQpSubQty, 4);
        std::array<double, 3> prices{};
        for (std::size_t c = 0; c < 3; ++c) prices[c] = r.Cut(sQpSubPrice + int(c), 1);
        if (sub) {
            for (std::size_t c = 0; c < 3; ++c)
                if (auto f = r.NumberCell(sQpSubPrice + int(c), kSubPriceLabels[c], prices[c], 1);
                    !f.empty())
                    return f;
            if (auto f = r.NumberCell(sQpSubQty, "하도급수량", qty, 4); !f.empty()) return f;
            for (std::size_t c = 0; c < 3; ++c) {
                if (!FitsAmount(qty, prices[c]))
                    return AmountOutOfRangeMessage(row, kSubPriceLabels[c], prices[c], qty);
                if (prices[c] < 0)
                    return NegativePriceMessage(row, kSubPriceLabels[c], prices[c],
                                                r.Grid(cQpSubPrice + int(c)));
            }
            // Bounded by the item's bid quantity from grid column 4.
            if (auto f = SubQuantityRules(r, qty, r.Number(cQpQty)); !f.empty()) return f;
        }
        // Every row is matched by its code number, so the sheet must keep the export's rows in the
        // export's order.
        if (auto f = r.SameNumberAt(sQpDetailCd, cQpDetailCd, "번호"); !f.empty()) return f;
        // Rows without a subcontract row stop here; the floors and the write-back apply only to
        // subcontracted items.
        if (!sub) return std::string();
        for (std::size_t c = 0; c < 3; ++c) {
            const int col = sQpSubPrice + int(c);
            // Each price is tested first against 40 % of its reference price, then against 82 % of
            // its bid price. For example, a bid material price of 10000 gives a floor of 8200.0,
            // and a sheet price of 8000 is refused.
            if (prices[c] < r.Number(cQpFloor40 + int(c)))
                return CellFaultMessage(row, kSubPriceLabels[c], r.Text(col),
                                        ")는 조사단가대비 40%미만 위반입니다.");
            if (prices[c] < r.Number(cQpFloor82 + int(c)))
                return CellFaultMessage(row, kSubPriceLabels[c], r.Text(col),
                                        ")는 입찰단가대비 82%미만 위반입니다.");
        }
        // The cut values replace the staged ones, and the writer reads them from here.
        grid.SetCell(cQpSubQty, row, NumberText(qty));
        for (std::size_t c = 0; c < 3; ++c)
            grid.SetCell(cQpSubPrice + int(c), row, NumberText(prices[c]));
        return std::string();
    };
    // Each cost is quantity times price cut to whole units. The total cost is the sum of those cut
    // costs, not quantity times the total price. For example, quantity 3 with prices 100.5, 200.5
    // and 0 gives costs 301, 601 and 0, so the total cost is 902 while 3 × 301.0 is 903.
    j.job.writeRow = [&j](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        auto cell = [&](int col) { return TextToAmount(grid.Cell(col, row)); };
        if (grid.Cell(cQpHasSub, row) != "1") return;
        const double qty = cell(cQpSubQty);
        std::array<double, 3> prices{}, costs{};
        for (std::size_t c = 0; c < 3; ++c) {
            prices[c] = cell(cQpSubPrice + int(c));
            costs[c] = RoundDownDigits(0, static_cast<long double>(qty) * prices[c]);
        }
        const char* names[] = {"M", "L", "E"};
        // These values are bound as text, while the rebuilt imports bind floats through
        // RoundForBinding.
        j.db.AddTextParam(":BD_QTY", NumberText(qty));
        for (std::size_t c = 0; c < 3; ++c) {
            j.db.AddTextParam(std::string(":BD_SUB") + names[c] + "PRICE", NumberText(prices[c]));
            j.db.AddTextParam(std::string(":BD_SUB") + names[c] + "COST", NumberText(costs[c]));
        }
        j.db.AddTextParam(":BD_SUBTPRICE",
                          NumberText(RoundDownDigits(1, static_cast<long double>(prices[0]) +
                                                            prices[1] + prices[2])));
        j.db.AddTextParam(":BD_SUBTCOST", NumberText(costs[0] + costs[1] + costs[2]));
        j.db.AddTextParam(":BP_CD", grid.Cell(cQpBPCd, row));
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(cQpDetailCd, row));
        j.db.RunStatement(
            "UPDATE BID_SUBCONTRACT SET BD_QTY = :BD_QTY, BD_SUBMPRICE = :BD_SUBMPRICE, "
            "BD_SUBLPRICE = :BD_SUBLPRICE, BD_SUBEPRICE = :BD_SUBEPRICE, "
            "BD_SUBTPRICE = :BD_SUBTPRICE, BD_SUBMCOST = :BD_SUBMCOST, "
            "BD_SUBLCOST = :BD_SUBLCOST, BD_SUBECOST = :BD_SUBECOST, BD_SUBTCOST = :BD_SUBTCOST "
            "WHERE BP_CD = :BP_CD AND BD_DETAILCD = :BD_DETAILCD");
    };
}

// ---- The part's subcontract rows rebuilt --------------------------------------------------------

// The part's statement rows with their subcontract rows and added quantities; an item's
// quantity includes what was added to it.
constexpr const char* kRebuiltColumns =
    "SELECT b.BD_DetailCd, b.BD_Name, b.BD_Size, b.BD_Unit, "
    "CASE WHEN b.BD_Class = 'S' THEN CAST(IFNULL(b.BD_Qty, 0) + IFNULL(gt.BD_ADDQTY, 0) AS TEXT) "
    "ELSE IFNULL(CAST(b.BD_Qty AS TEXT), '') END AS BD_QTY, ";
// Both LEFT JOINs keep every statement row of the part, whether or not it has a subcontract row or
// an added quantity.
constexpr const char* kRebuiltFrom =
    " FROM Bid_Detail b LEFT JOIN BID_SUBCONTRACT a ON a.BP_Cd = b.BP_Cd AND "
    "a.BD_DetailCd = b.BD_DetailCd LEFT JOIN Bid_DETAILAddqty gt ON gt.BP_Cd = b.BP_Cd AND "
    "gt.BD_DetailCd = b.BD_DetailCd WHERE b.BP_Cd = :BP_CD AND b.BD_Kind <> '6' "
    "ORDER BY b.BD_DetailCd";

// Sheet columns of the sheets the rebuilt imports read.
enum : int { sDetailCd = 0, sName = 1, sSize = 2, sUnit = 3 };

// Code, name and, for an item, size and unit: the identity of a statement row.
std::string StatementIdentity(const TRow& r, std::string_view itemClass) {
    // Checks code, then name, then size and unit, against grid columns 0 to 3, which both rebuilt
    // queries place there.
    if (auto f = r.SameNumberAt(sDetailCd, 0, "코드번호"); !f.empty()) return f;
    if (auto f = r.SameTextAt(sName, 1, "품명"); !f.empty()) return f;
    if (itemClass != "S") return {};
    if (auto f = r.SameTextAt(sSize, 2, "규격"); !f.empty()) return f;
    return r.SameTextAt(sUnit, 3, "단위");
}

// Deletes the part's subcontract rows.
void DeletePartSubcontracts(TSubJob& j) {
    // Removes every subcontract row of the part, so the writers that follow rebuild the part's
    // rows from the sheet alone.
    j.db.AddTextParam(":BP_CD", PartOf(j));
    j.db.RunStatement("DELETE FROM BID_SUBCONTRACT WHERE BP_CD = :BP_CD");
}

// Grid columns follow BuildRowsRebuilt's select list: 4 the quantity with additions, 5 the
// subcontract quantity, 12 to 14 the subcontract prices, 15 to 17 the negative flags, 18 and 19
// class and kind, 20 the part code. The sheet has the quantity at 5 and the prices from 10.
enum : int {
    cRebuiltQty = 4,
    cRebuiltSubQty = 5,
    cRebuiltSubPrice = 12, // then labour and expense
    cRebuiltNegative = 15, // then labour and expense
    cRebuiltClass = 18,
    cRebuiltKind = 19,
    cRebuiltBPCd = 20,
    sRebuiltSubQty = 5,
    sRebuiltSubPrice = 10,
};

// Judges quantities and the three prices of editable rows. Where the part's rows are replaced, it
// deletes them and inserts one per row with a positive quantity.
void BuildRowsRebuilt(TSubJob& j) {
    const TGlobal& g = j.g;
    j.job.headers = {{sDetailCd, "코드번호"},
                     {sName, "품명"},
                     {sSize, "규격"},
                     {sUnit, "단위"},
                     {sRebuiltSubQty, "하도급수량"},
                     {sRebuiltSubPrice, "재료비하도급단가"},
                     {sRebuiltSubPrice + 1, "노무비하도급단가"},
                     {sRebuiltSubPrice + 2, "경비하도급단가"}};
    j.job.query = [&j] {
        return PartRows(j, std::string(kRebuiltColumns) +
                               "a.BD_QTY AS BD_SUBQTY, b.BD_MsPrice, b.BD_LsPrice, b.BD_EsPrice, "
                               "b.BD_MPrice, b.BD_LPrice, b.BD_EPrice, a.BD_SUBMPRICE, "
                               "a.BD_SUBLPRICE, a.BD_SUBEPRICE, b.BD_MNEGATIVE, b.BD_LNEGATIVE, "
                               "b.BD_ENEGATIVE, b.BD_Class, b.BD_Kind, b.BP_Cd, a.BD_SUBTPRICE, "
                               "b.BD_TPrice, b.BD_TsPrice, b.BD_ACode, b.BD_ORIQTY" +
                               kRebuiltFrom);
    };
    // RowsWithQuantitiesReplaced asks the same profile question, so rows are written back only in
    // jobs where they were also judged and cleaned.
    const bool judges = g.Profile().RebuildsSubcontractRowsWithQuantities();
    // Captured by value: negative prices are refused only under bid kind "2".
    const bool kind2 = g.sBidKind == "2";
    j.job.checkRow = [judges, kind2](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        const TRow r{sheet, grid, row};
        // Rows that are not judged are checked for identity only, and their staged values stay in
        // the grid.
        const bool judged = judges && IsEditableRow(r.Grid(cRebuiltClass), r.Grid(cRebuiltKind));
        const double qty = r.Cut(sRebuiltSubQty, 4);
        std::array<double, 3> prices{};
        for (std::size_t c = 0; c < 3; ++c) prices[c] = r.Cut(sRebuiltSubPrice + int(c), 1);
        if (judged) {
            for (std::size_t c = 0; c < 3; ++c)
                if (auto f =
                        r.NumberCell(sRebuiltSubPrice + int(c), kSubPriceLabels[c], prices[c], 1);
                    !f.empty())
                    return f;
            if (auto f = r.NumberCell(sRebuiltSubQty, "하도급수량", qty, 4); !f.empty()) return f;
            for (std::size_t c = 0; c < 3; ++c)
                if (!FitsAmount(qty, prices[c]))
                    return AmountOutOfRangeMessage(row, kSubPriceLabels[c], prices[c], qty);
            // The ceiling is the item's quantity including what was added to it, taken from grid
            // column 4.
            if (auto f = SubQuantityRules(r, qty, r.Number(cRebuiltQty)); !f.empty()) return f;
        }
        if (auto f = StatementIdentity(r, r.Grid(cRebuiltClass)); !f.empty()) return f;
        if (!judged) return std::string();
        // A negative price is refused only where the item's flag for that component is "N"; any
        // other flag lets it through.
        if (kind2)
            for (std::size_t c = 0; c < 3; ++c)
                if (prices[c] < 0 && r.Grid(cRebuiltNegative + int(c)) == "N")
                    return NegativePriceMessage(row, kPriceLabels[c], prices[c],
                                                r.Grid(cRebuiltSubPrice + int(c)));
        // Only judged rows reach this point, so only their cleaned values replace the staged ones.
        grid.SetCell(cRebuiltSubQty, row, NumberText(qty));
        for (std::size_t c = 0; c < 3; ++c)
            grid.SetCell(cRebuiltSubPrice + int(c), row, NumberText(prices[c]));
        return std::string();
    };
    // The part's rows are replaced only where the import writes them back.
    if (!j.def.rowsReplaced(g)) {
        // A writer that does nothing, so the import judges the sheet but stores nothing.
        j.job.writeRow = [](const db::TSqlTable&, const TColumnGrid&, int) {};
        return;
    }
    // Runs before the rows are written, so the inserts cannot collide with the part's old
    // subcontract rows.
    j.job.beforeRows = [&j] { DeletePartSubcontracts(j); };
    j.job.writeRow = [&j](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        auto cell = [&](int col) { return TextToAmount(grid.Cell(col, row)); };
        if (!IsEditableRow(grid.Cell(cRebuiltClass, row), grid.Cell(cRebuiltKind, row))) return;
        const double qty = cell(cRebuiltSubQty);
        // A zero, negative or NaN quantity inserts nothing. Because the part was emptied first,
        // that item ends without a subcontract row.
        if (!(qty > 0)) return;
        std::array<double, 3> prices{}, costs{};
        for (std::size_t c = 0; c < 3; ++c) {
            // The prices are cut to one decimal again, and costs are computed from the cut prices
            // as in the quantities-and-prices writer.
            prices[c] = RoundDownDigits(1, cell(cRebuiltSubPrice + int(c)));
            costs[c] = RoundDownDigits(0, static_cast<long double>(qty) * prices[c]);
        }
        const char* names[] = {"M", "L", "E"};
        for (std::size_t c = 0; c < 3; ++c) {
            j.db.AddFloatParam(std::string(":BD_SUB") + names[c] + "PRICE",
                               RoundForBinding(prices[c]));
            j.db.AddFloatParam(std::string(":BD_SUB") + names[c] + "COST",
                               RoundForBinding(costs[c]));
        }
        j.db.AddFloatParam(":BD_SUBTPRICE",
                           RoundForBinding(RoundDownDigits(1, static_cast<long double>(prices[0]) +
                                                                  prices[1] + prices[2])));
        j.db.AddFloatParam(":BD_SUBTCOST", RoundForBinding(costs[0] + costs[1] + costs[2]));
        // The quantity is stored as read, without a further cut.
        j.db.AddFloatParam(":BD_QTY", RoundForBinding(qty));
        j.db.AddTextParam(":BP_CD", grid.Cell(cRebuiltBPCd, row));
        // The detail code comes from grid column 0, the one the identity check compared with the
        // sheet.
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(0, row));
        j.db.RunStatement(
            "INSERT INTO BID_SUBCONTRACT (BD_SUBMPRICE, BD_SUBLPRICE, BD_SUBEPRICE, BD_SUBTPRICE, "
            "BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST, BD_QTY, BP_CD, BD_DETAILCD) "
            "VALUES (:BD_SUBMPRICE, :BD_SUBLPRICE, :BD_SUBEPRICE, :BD_SUBTPRICE, :BD_SUBMCOST, "
            ":BD_SUBLCOST, :BD_SUBECOST, :BD_SUBTCOST, :BD_QTY, :BP_CD, :BD_DETAILCD)");
    };
}

// Grid columns follow BuildPricesRebuilt's select list: 4 the quantity with additions, 7 and 8
// class and kind, 9 the subcontract total price, 10 the part code. The sheet's price is in column
// 7.
enum : int {
    cPricesQty = 4,
    cPricesClass = 7,
    cPricesKind = 8,
    cPricesSubTPrice = 9,
    cPricesBPCd = 10,
    sPricesPrice = 7,
};

// Reads one subcontract total price per editable row. Where the part's rows are replaced, it
// rebuilds the part's subcontract rows and BD_SUBCONT marks from the positive prices.
void BuildPricesRebuilt(TSubJob& j) {
    const TGlobal& g = j.g;
    j.job.headers = {{sDetailCd, "코드번호"},
                     {sName, "세부공종명"},
                     {sSize, "규격"},
                     {sUnit, "단위"},
                     {sPricesPrice, "하도급단가"}};
    j.job.query = [&j] {
        return PartRows(j, std::string(kRebuiltColumns) +
                               "b.BD_TPrice, b.BD_TsPrice, b.BD_Class, b.BD_Kind, "
                               "a.BD_SUBTPRICE, b.BP_Cd, b.BD_MNEGATIVE, b.BD_LNEGATIVE, "
                               "b.BD_ENEGATIVE, b.BD_ACode, b.BD_MPrice, b.BD_LPrice, "
                               "b.BD_EPrice, a.BD_SUBTCOST, b.BD_ORIQTY, b.BD_TCost, "
                               "b.BD_MsPrice" +
                               kRebuiltFrom);
    };
    const bool reads = g.Profile().ReadsSubcontractPrice();
    const int digits = g.Profile().SubcontractPriceDigits();
    j.job.checkRow = [reads, digits](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        const TRow r{sheet, grid, row};
        const bool editable = IsEditableRow(r.Grid(cPricesClass), r.Grid(cPricesKind));
        // Cut with the organisation's digits for the check; the writer cuts again to one decimal.
        // For example, 123.45 read with 2 digits is stored as 123.4.
        const double price = r.Cut(sPricesPrice, digits);
        // The number form and amount checks apply only to editable rows of organisations that read
        // the price.
        if (reads && editable) {
            if (auto f = r.NumberCell(sPricesPrice, "하도급단가", price, digits); !f.empty())
                return f;
            if (!FitsAmount(r.Number(cPricesQty), price))
                return AmountOutOfRangeMessage(row, "하도급단가", price, r.Number(cPricesQty));
        }
        if (auto f = StatementIdentity(r, r.Grid(cPricesClass)); !f.empty()) return f;
        // Without reads the grid keeps the stored price, and the sheet is checked for identity
        // only.
        if (!reads) return std::string();
        // Only editable rows are refused for a negative price. A non-editable row's value still
        // reaches the grid, but the writer skips such rows.
        if (editable && price < 0)
            return NegativePriceMessage(row, "하도급단가", price, r.Grid(cPricesSubTPrice));
        grid.SetCell(cPricesSubTPrice, row, NumberText(price));
        return std::string();
    };
    // The part's rows are replaced only where the import writes them back.
    if (!j.def.rowsReplaced(g)) {
        j.job.writeRow = [](const db::TSqlTable&, const TColumnGrid&, int) {};
        return;
    }
    // Deletes the part's subcontract rows and clears every item's subcontract mark before any
    // insert. Each row then written sets its own mark again, so afterwards exactly the written
    // items carry BD_SUBCONT = 1.
    j.job.beforeRows = [&j] {
        DeletePartSubcontracts(j);
        j.db.AddTextParam(":BP_CD", PartOf(j));
        j.db.RunStatement("UPDATE BID_DETAIL SET BD_SUBCONT = 0 WHERE BP_CD = :BP_CD");
    };
    j.job.writeRow = [&j](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (!IsEditableRow(grid.Cell(cPricesClass, row), grid.Cell(cPricesKind, row))) return;
        const double price = RoundDownDigits(1, TextToAmount(grid.Cell(cPricesSubTPrice, row)));
        const double qty = TextToAmount(grid.Cell(cPricesQty, row));
        // A price not above zero or a quantity of zero leaves the item without a row and with its
        // mark cleared.
        if (!(price > 0) || qty == 0) return;
        j.db.AddFloatParam(":BD_SUBTPRICE", RoundForBinding(price));
        j.db.AddFloatParam(":BD_SUBTCOST", RoundForBinding(RoundDownDigits(
                                               0, static_cast<long double>(qty) * price)));
        j.db.AddTextParam(":BP_CD", grid.Cell(cPricesBPCd, row));
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(0, row));
        j.db.RunStatement("INSERT INTO BID_SUBCONTRACT (BD_SUBTPRICE, BD_SUBTCOST, BP_CD, "
                          "BD_DETAILCD) VALUES (:BD_SUBTPRICE, :BD_SUBTCOST, :BP_CD, "
                          ":BD_DETAILCD)");
        // The keys are bound again for the second statement, which marks the item as
        // subcontracted.
        j.db.AddTextParam(":BP_CD", grid.Cell(cPricesBPCd, row));
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(0, row));
        j.db.RunStatement("UPDATE BID_DETAIL SET BD_SUBCONT = 1 WHERE BP_CD = :BP_CD AND "
                          "BD_DETAILCD = :BD_DETAILCD");
    };
}

// ---- The split of items among subcontracted industries ------------------------------------------

enum : int {
    // Grid columns follow IndustrySql: 0 to 5 the key, name, size, unit and item quantity; 15 to
    // 17 the bid prices; 18 to 23 class, kind, negative flags and reference code; 24 to 29 the
    // reference labour price, design quantity, other industries' quantity, permit type, industry
    // code and permit quantity. The subcontract prices sit in columns 7, 9 and 11 of both sheet
    // and grid.
    cIndBPCd = 0,
    cIndDetailCd = 1,
    cIndQty = 5,
    cIndSubQty = 6,
    cIndSubMPrice = 7,
    cIndSubLPrice = 9,
    cIndSubEPrice = 11,
    cIndMPrice = 15, // then labour and expense
    cIndClass = 18,
    cIndKind = 19,
    cIndNegative = 20, // then labour and expense
    cIndLsPrice = 24,
    cIndOriQty = 25,
    // The sum of the quantities the other industries already hold of the item, or 0 where none do.
    cIndOtherQty = 26,
    cIndPermitType = 27,
    // The job's industry parameter echoed on every row, so the writer takes the industry code from
    // the grid.
    cIndIndustry = 28,
    cIndPermitQty = 29,
    cIndSubcont = 33, // the plan review's: the item belongs to the joint sub-contractor
    sIndQty = 6,
    sIndRegText = 28,
};
// Serves as both sheet and grid columns, since both keep the prices in the same positions.
constexpr std::array<int, 3> kIndSubPrice = {cIndSubMPrice, cIndSubLPrice, cIndSubEPrice};

// Built once per job from the global settings and shared by the query, the check and the writer.
struct TIndustryRules {
    TOrgProfile org;
    std::string bidKind;
    int judgeWay;
    int judgeWayType;
    double fileVersion;
    // 0 for the split with permitted quantities, so those prices are whole; otherwise the global
    // decimal places.
    int priceDigits;
    bool permitRows;                 // rows of permitted quantities are judged too
    bool skipsJointWork;             // items priced by the joint sub-contractor are not written
    std::string registration, stamp; // the marks of a stamped sheet

    // True when the expense column carries material plus expense, which also zeroes the material
    // cost in IndustryFigures.
    bool Merged() const { return judgeWayType == 1 && org.SubcontractMergesMaterial(); }
    // Only bid kinds "2" and "3" have their signs judged and their rows written.
    bool Writes() const { return bidKind == "2" || bidKind == "3"; }
    // Only the split with permits has such rows: permit type "1" or "0" with a permit quantity of
    // "0".
    bool PermitRow(const TColumnGrid& g, int row) const {
        return permitRows && OneOf(Trimmed(g.Cell(cIndPermitType, row)), {"1", "0"}) &&
               Trimmed(g.Cell(cIndPermitQty, row)) == "0";
    }
    bool Judged(const TColumnGrid& g, int row) const {
        return IsEditableRow(g.Cell(cIndClass, row), g.Cell(cIndKind, row)) || PermitRow(g, row);
    }
    // Permit rows get 3 decimals and the split's other rows 4. Where the organisation says so, the
    // quantity keeps as many decimals as the design quantity shows; otherwise 4.
    int QtyDigits(const TColumnGrid& g, int row) const {
        if (permitRows) return PermitRow(g, row) ? 3 : 4;
        if (org.IndustryQuantityCutToDesignDecimals())
            return DecimalCount(FormatAmountText(g.Cell(cIndOriQty, row)));
        return 4;
    }
};

// Header texts are compared with the sheet, so the third price header and the stamp column must
// match the export for the organisation.
std::vector<TImportColumn> IndustryHeaders(const TIndustryRules& v) {
    std::vector<TImportColumn> h = {
        {0, "공종코드"},
        {1, "코드번호"},
        {2, "품명"},
        {3, "규격"},
        {4, "단위"},
        {sIndQty, "하도급수량"},
        {cIndSubMPrice, "재료비하도급단가"},
        {cIndSubLPrice, "노무비하도급단가"},
        {cIndSubEPrice, v.Merged() ? "(재료비+경비)하도급단가" : "경비하도급단가"}};
    if (v.org.SheetCarriesStamp()) h.push_back({sIndRegText, "사업자등록번호"});
    return h;
}

// Signs are judged against each component's negative flag and the stored bid price, and only where
// the rows are written.
std::string IndustryPrices(const TIndustryRules& v, const TRow& r,
                           const std::array<double, 3>& prices) {
    if (!v.Writes()) return {};
    return SignedByFlags(
        r.row, prices, {r.Grid(cIndNegative), r.Grid(cIndNegative + 1), r.Grid(cIndNegative + 2)},
        {r.Grid(cIndMPrice), r.Grid(cIndMPrice + 1), r.Grid(cIndMPrice + 2)}, kOnlyNegativeAllowed);
}

// Judged rows pass, in order, the text, range, amount, flagged-negative and quantity checks. Every
// row is then matched by code, name, size and unit; judged rows are checked for signs and fixed
// labour, and every row for the stamp. Only then are the cleaned values stored in the grid.
std::string CheckIndustryRow(const TIndustryRules& v, const xls::TSheet& sheet, TColumnGrid& grid,
                             int row) {
    const TRow r{sheet, grid, row};
    const bool judged = v.Judged(grid, row);
    // Cut with the row's own digits, so permit rows and the others can differ.
    const double qty = r.Cut(sIndQty, v.QtyDigits(grid, row));
    std::array<double, 3> prices{};
    for (std::size_t c = 0; c < 3; ++c) prices[c] = r.Cut(kIndSubPrice[c], v.priceDigits);
    if (judged) {
        // Whenever the judge way type is 1, the third label names material plus expense.
        const std::array<const char*, 3> labels = {kSubPriceLabels[0], kSubPriceLabels[1],
                                                   v.judgeWayType == 1 ? "(재료비+경비)하도급단가"
                                                                       : kSubPriceLabels[2]};
        // Under judge way type 1 material is not entered on its own.
        for (std::size_t c = v.judgeWayType == 1 ? 1 : 0; c < 3; ++c)
            if (IsTextInNumber(sheet, kIndSubPrice[c], row))
                return TextInNumberMessage(row, labels[c], r.Text(kIndSubPrice[c]));
        if (IsTextInNumber(sheet, sIndQty, row))
            return TextInNumberMessage(row, "하도급수량", r.Text(sIndQty));
        for (std::size_t c = 0; c < 3; ++c)
            if (!FitsNumberColumn(prices[c], v.priceDigits))
                return OutOfRangeMessage(row, labels[c], r.Text(kIndSubPrice[c]));
        if (!FitsNumberColumn(qty, 4)) return OutOfRangeMessage(row, "하도급수량", r.Text(sIndQty));
        for (std::size_t c = 0; c < 3; ++c)
            if (!FitsAmount(qty, prices[c]))
                return AmountOutOfRangeMessage(row, labels[c], prices[c], qty);
        // A negative price where the item's negative-price flag forbids one is not to be entered
        // at all, whatever the bid kind, where the organisation says so.
        if (v.org.RefusesFlaggedNegativeSubcontractPrices())
            for (std::size_t c = 0; c < 3; ++c)
                if (r.Grid(cIndNegative + int(c)) == "N" && prices[c] < 0)
                    return CellFaultMessage(row, labels[c], r.Text(kIndSubPrice[c]),
                                            ")는 입력이 허용되지 않습니다.");
        // What the other industries already hold of the item, and this one's share.
        const double total = RoundForBinding(r.Number(cIndOtherQty) + qty);
        const double itemQty = r.Number(cIndQty);
        if (total > RoundForBinding(itemQty)) {
            // The message names the main contractor's quantity or the bid quantity as the profile
            // decides for the file version and judge way type.
            const bool mainContractor =
                v.org.NamesMainContractorQuantity(v.fileVersion, v.judgeWayType);
            return QuantityAboveMessage(row, "세부공종의 전체하도급수량", total,
                                        mainContractor ? "주계약자수량" : "입찰수량", itemQty);
        }
        // A negative share lowers the total and so passes the ceiling; it is refused here.
        if (qty < 0) return NegativeSubQuantityMessage(row, qty);
    }
    // Identity is checked for every row, judged or not, so the sheet must keep the query's rows in
    // its order.
    if (auto f = r.SameNumberAt(0, cIndBPCd, "공종코드"); !f.empty()) return f;
    if (auto f = r.SameNumberAt(1, cIndDetailCd, "코드번호"); !f.empty()) return f;
    if (auto f = r.SameTextAt(2, 2, "품명"); !f.empty()) return f;
    if (r.Grid(cIndClass) == "S") {
        if (auto f = r.SameTextAt(3, 3, "규격"); !f.empty()) return f;
        if (auto f = r.SameTextAt(4, 4, "단위"); !f.empty()) return f;
    }
    if (judged) {
        if (auto f = IndustryPrices(v, r, prices); !f.empty()) return f;
        if (v.judgeWay == 11 && v.org.LabourFixedUnderJudgeWayEleven() &&
            NumberText(prices[1]) != r.Grid(cIndLsPrice))
            return LabourFixedMessage(row, prices[1]);
    }
    // The stamp is judged on every row where the organisation's sheets carry it, not only on
    // judged rows.
    if (v.org.SheetCarriesStamp() && !Stamped(sheet, row, sIndRegText, v.registration, v.stamp))
        return kNotStampedMessage;
    // Unjudged rows keep the empty texts the query staged for their subcontract columns.
    if (judged) {
        grid.SetCell(cIndSubQty, row, NumberText(qty));
        for (std::size_t c = 0; c < 3; ++c)
            grid.SetCell(kIndSubPrice[c], row, NumberText(prices[c]));
    }
    return {};
}

// The industry writer: the row's share of the item with its prices and amounts.
void WriteIndustryRow(db::TSqlDatabase& db, const TIndustryRules& v, const TColumnGrid& grid,
                      int row) {
    // Inserts one row of the industry's share; IndustryFigures supplies the cut prices, the
    // amounts and their totals.
    auto cell = [&](int col) { return TextToAmount(grid.Cell(col, row)); };
    const double qty = cell(cIndSubQty);
    // Shares that are zero or below, and NaN, are not written. Since the industry's rows were
    // deleted first, the item has no row for it.
    if (!(qty > 0)) return;
    const TIndustryFigures f =
        IndustryFigures(v.org.OrgNo(), v.judgeWayType, v.priceDigits, qty,
                        {cell(kIndSubPrice[0]), cell(kIndSubPrice[1]), cell(kIndSubPrice[2])});
    const char* names[] = {"M", "L", "E"};
    for (std::size_t c = 0; c < 3; ++c) {
        db.AddFloatParam(std::string(":BD_SUB") + names[c] + "PRICE", f.prices[c]);
        db.AddFloatParam(std::string(":BD_SUB") + names[c] + "COST", f.costs[c]);
    }
    db.AddFloatParam(":BD_SUBTPRICE", f.total);
    db.AddFloatParam(":BD_SUBTCOST", f.totalCost);
    db.AddFloatParam(":BD_QTY", qty);
    // The part and detail codes come from the staged grid, and the industry code from the echoed
    // parameter column.
    db.AddTextParam(":BP_CD", grid.Cell(cIndBPCd, row));
    db.AddTextParam(":BD_DETAILCD", grid.Cell(cIndDetailCd, row));
    db.AddTextParam(":BD_INDUSTRYCODE", grid.Cell(cIndIndustry, row));
    db.RunStatement(
        "INSERT INTO BID_INDUSTRYPARTSPEC (BD_SUBMPRICE, BD_SUBLPRICE, BD_SUBEPRICE, "
        "BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST, BD_QTY, BP_CD, "
        "BD_DETAILCD, BD_INDUSTRYCODE) VALUES (:BD_SUBMPRICE, :BD_SUBLPRICE, :BD_SUBEPRICE, "
        ":BD_SUBTPRICE, :BD_SUBMCOST, :BD_SUBLCOST, :BD_SUBECOST, :BD_SUBTCOST, :BD_QTY, "
        ":BP_CD, :BD_DETAILCD, :BD_INDUSTRYCODE)");
}

// The items given to the industry, of one part when the job names it, in the order of the
// sheets of the industry exports; with the quantity the other industries hold of each. The
// industry's own subcontract columns (6 to 14) are left empty: the rows written take theirs from
// the sheet, and the others are not written.
// `subcontractFlag` adds, as column 33, the item's mark of the joint sub-contractor's work.
std::string IndustrySql(bool onePart, bool subcontractFlag) {
    // Builds the select whose column order the industry enum follows. :IND occurs in the select
    // list, the other-quantity subquery and the EXISTS test, so one binding serves all three.
    std::string sql =
        "SELECT CAST(a.BP_Cd AS TEXT), a.BD_DetailCd, a.BD_Name, a.BD_Size, a.BD_Unit, a.BD_Qty, "
        "'', '', '', '', '', '', '', '', '', a.BD_MPrice, a.BD_LPrice, a.BD_EPrice, "
        "a.BD_Class, a.BD_Kind, a.BD_MNEGATIVE, a.BD_LNEGATIVE, a.BD_ENEGATIVE, a.BD_ACode, "
        "a.BD_LsPrice, a.BD_ORIQTY, CAST(IFNULL(o.OTHERQTY, 0) AS TEXT), "
        "IFNULL(CAST(a.BD_NPERMITTYPE AS TEXT), ''), CAST(:IND AS TEXT), "
        "IFNULL(CAST(a.BD_NPERMITQTY AS TEXT), '')" +
        std::string(subcontractFlag ? ", '', '', '', IFNULL(CAST(a.BD_SUBCONT AS TEXT), '')" : "") +
        " FROM Bid_Detail a "
        "LEFT JOIN (SELECT BP_Cd AS OBP, BD_DetailCd AS ODC, SUM(BD_QTY) AS OTHERQTY FROM "
        "BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE <> :IND GROUP BY BP_Cd, BD_DetailCd) o "
        "ON o.OBP = a.BP_Cd AND o.ODC = a.BD_DetailCd "
        "WHERE a.BD_KIND <> '6' AND EXISTS (SELECT 1 FROM BID_INDUSTRYDETAIL i WHERE "
        "i.BP_Cd = a.BP_Cd AND i.BD_DetailCd = a.BD_DetailCd AND i.BD_INDUSTRYCODE = :IND)";
    // Without this filter the items of every part given to the industry are listed.
    if (onePart) sql += " AND a.BP_Cd = :PART";
    // Parts sort by their numeric value first, so part "2" precedes part "10", then by text and by
    // detail code.
    return sql + " ORDER BY CAST(a.BP_Cd AS INTEGER), a.BP_Cd, a.BD_DetailCd";
}

// One builder serves the plan review, the contract, and the contract with permits; the
// definition's flags and the profile choose the part scope, digits, permit rows and joint-work
// skipping.
void BuildIndustrySplit(TSubJob& j) {
    const TGlobal& g = j.g;
    const TJobParams& params = j.form.params;
    // Some organisations split items of every part; the others, and the split with permitted
    // quantities, one part when the host names it.
    const bool onePart =
        (j.def.permitRows || !g.Profile().SplitsItemsOfEveryPart()) && params.Given("industryPart");
    // Held by shared_ptr because the query, check and writer lambdas each keep a copy and outlive
    // this function.
    auto rules = std::make_shared<TIndustryRules>(TIndustryRules{
        g.Profile(), g.sBidKind, g.iJudgeWay, g.iJudgeWayType, TextToAmount(g.sFileSpecVer),
        j.def.permitRows ? 0 : g.iDecimalPlaces, j.def.permitRows, j.def.skipsJointWork,
        bid::RegistrationText(g.sCoRegNo), bid::HiddenStamp(g.sCoRegNo, g.sOrderOrg)});
    j.job.headers = IndustryHeaders(*rules);
    // Binds the industry and, for one part, the part code before opening the query.
    j.job.query = [&j, &params, onePart, rules] {
        j.db.AddTextParam(":IND", params.Text("industry"));
        if (onePart) j.db.AddTextParam(":PART", params.Text("industryPart"));
        return j.db.OpenResult(IndustrySql(onePart, rules->skipsJointWork));
    };
    j.job.checkRow = [rules](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        return CheckIndustryRow(*rules, sheet, grid, row);
    };
    // The industry's rows are replaced only where the import writes them back.
    if (!rules->Writes()) {
        // A writer that does nothing, so bid kinds other than "2" and "3" only judge the sheet.
        j.job.writeRow = [](const db::TSqlTable&, const TColumnGrid&, int) {};
        return;
    }
    // Deletes the industry's rows with the same part scope the query used, so only rows the sheet
    // covers are replaced.
    j.job.beforeRows = [&j, &params, onePart] {
        j.db.AddTextParam(":IND", params.Text("industry"));
        std::string sql = "DELETE FROM BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = :IND";
        if (onePart) {
            j.db.AddTextParam(":PART", params.Text("industryPart"));
            sql += " AND BP_CD = :PART";
        }
        j.db.RunStatement(sql);
    };
    j.job.writeRow = [&j, rules](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        // Only judged rows are written; their grid values are the ones the check cleaned.
        if (!rules->Judged(grid, row)) return;
        // With the plan review's flag, an item marked "1" in column 33 is left out.
        if (rules->skipsJointWork && Trimmed(grid.Cell(cIndSubcont, row)) == "1") return;
        WriteIndustryRow(j.db, *rules, grid, row);
    };
}

// ---- The subcontract cost calculation sheet -----------------------------------------------------

enum : int {
    // Grid columns follow the order of kCostFields: 1 the detail code, 11 the item name, 12 to 14
    // the survey, bid and subcontract amounts. Column 15 holds the industry parameter that fillRow
    // adds.
    cCostDetailCd = 1,
    cCostItemName = 11,
    cCostAmounts = 12, // survey, bid, subcontract
    cCostIndustry = 15,
};
// Grid column i is filled from the result field named by entry i, whatever position the
// organisation's query gives it.
constexpr const char* kCostFields[] = {"BC_TARGETID",   "BD_DETAILCD", "BC_POS",     "BC_TITLEGAE",
                                       "BC_TITLEILBAL", "BC_CLASS",    "BC_KIND",    "BC_RATIO",
                                       "BC_DRATE",      "BC_SUNGONSA", "BC_BIMOK",   "BC_ITEMNAME",
                                       "BC_SURCOST",    "BC_TCOST",    "BC_SUBTCOST"};
constexpr std::array<const char*, 3> kCostLabels = {"조사금액", "입찰금액", "하도급금액"};

// The organisation, judge way type and construction code choose which cost rows the data module
// returns for the part and industry.
std::unique_ptr<db::TSqlTable> CostRows(TSubJob& j) {
    return j.form.dm.QuerySubcontractCostRows(
        PartOf(j), j.form.params.Text("industry"),
        {.iOrgNo = j.g.iOrgNo, .iJudgeWayType = j.g.iJudgeWayType, .sConstCd = j.g.sConstCd});
}

// Rows whose detail code is "s" are total lines: they are neither judged nor written.
bool IsTotalLine(const TColumnGrid& grid, int row) {
    return Trimmed(grid.Cell(cCostDetailCd, row)) == "s";
}

// Reads three amounts per cost line. It stores the survey amount of the direct material, labour
// and expense lines as the industry's investment costs, and updates the other lines in
// BID_COSTACOUNT.
void BuildCostSheet(TSubJob& j) {
    j.job.headers = {{0, "구분"}, {1, "조사금액"}, {2, "입찰금액"}, {3, "하도급금액"}};
    j.job.query = [&j] { return CostRows(j); };
    // Columns absent from the organisation's rows stay empty.
    auto columns = std::make_shared<std::vector<int>>();
    j.job.fillRow = [&j, columns](const db::TSqlTable& rs, TColumnGrid& grid, int row) {
        // The positions are found on the first row only, after which the vector holds one entry
        // per field. A field the result lacks gets -1, and its grid column stays empty.
        if (columns->empty())
            for (const char* field : kCostFields) {
                int index = -1;
                for (int c = 0; c < rs.ColumnTotal(); ++c)
                    if (rs.ColumnName(c) == field) index = c;
                columns->push_back(index);
            }
        for (std::size_t i = 0; i < columns->size(); ++i)
            if ((*columns)[i] >= 0) grid.SetCell(int(i), row, rs.TextAt((*columns)[i]));
        // Every row carries the industry code, since the writer binds it from the grid.
        grid.SetCell(cCostIndustry, row, j.form.params.Text("industry"));
    };
    j.job.checkRow = [](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
        if (IsTotalLine(grid, row)) return std::string();
        const TRow r{sheet, grid, row};
        std::array<double, 3> amounts{};
        // Sheet columns 1 to 3, cut to whole units.
        for (std::size_t c = 0; c < 3; ++c) amounts[c] = r.Cut(1 + int(c), 0);
        for (std::size_t c = 0; c < 3; ++c)
            if (auto f = r.NumberCell(1 + int(c), kCostLabels[c], amounts[c], 0); !f.empty())
                return f;
        // The item name in sheet column 0 must equal the staged one, so lines cannot be reordered.
        if (auto f = r.SameTextAt(0, cCostItemName, "구분명"); !f.empty()) return f;
        for (double amount : amounts)
            if (amount < 0)
                return r.n() + " 번째 줄의 금액(" + NumberText(amount) +
                       ")는 음(-)의 금액이  허용이 되지 않습니다.";
        for (std::size_t c = 0; c < 3; ++c)
            grid.SetCell(cCostAmounts + int(c), row, NumberText(amounts[c]));
        return std::string();
    };
    j.job.writeRow = [&j](const db::TSqlTable&, const TColumnGrid& grid, int row) {
        if (IsTotalLine(grid, row)) return;
        auto amount = [&](int c) {
            return RoundForBinding(
                RoundDownDigits(0, TextToAmount(grid.Cell(cCostAmounts + c, row))));
        };
        // A row with any negative amount is not written.
        if (amount(0) < 0 || amount(1) < 0 || amount(2) < 0) return;
        const std::string name = Trimmed(grid.Cell(cCostItemName, row));
        const std::string industry(grid.Cell(cCostIndustry, row));
        // The three named lines write only the survey amount, into the industry's investment
        // table; any other name falls through to the cost table.
        const char* column = name == "직접재료비"   ? "BD_INVMCOST"
                             : name == "직접노무비" ? "BD_INVLCOST"
                             : name == "산출경비"   ? "BD_INVECOST"
                                                    : nullptr;
        if (column) {
            j.db.AddFloatParam(":AMOUNT", amount(0));
            j.db.AddTextParam(":IND", industry);
            j.db.RunStatement(std::string("UPDATE BID_INDUSTRYINVERST SET ") + column +
                              " = :AMOUNT WHERE BD_INDUSTRYCODE = :IND");
            j.db.AddTextParam(":IND", industry);
            // The investment total is recomputed after each of the three lines, so once all three
            // have been written it equals their sum.
            j.db.RunStatement("UPDATE BID_INDUSTRYINVERST SET BD_INVESTCOST = BD_INVMCOST + "
                              "BD_INVLCOST + BD_INVECOST WHERE BD_INDUSTRYCODE = :IND");
            return;
        }
        const std::string detail = Trimmed(grid.Cell(cCostDetailCd, row));
        // Besides total lines, lines with detail code "0" are not written either.
        if (detail == "s" || detail == "0") return;
        j.db.AddFloatParam(":BC_SURCOST", amount(0));
        j.db.AddFloatParam(":BC_TCOST", amount(1));
        j.db.AddFloatParam(":BC_SUBTCOST", amount(2));
        j.db.AddTextParam(":IND", industry);
        j.db.AddTextParam(":BD_DETAILCD", grid.Cell(cCostDetailCd, row));
        // Updates the line matching the industry and detail code, with all three amounts.
        j.db.RunStatement("UPDATE BID_COSTACOUNT SET BC_SURCOST = :BC_SURCOST, BC_TCOST = "
                          ":BC_TCOST, BC_SUBTCOST = :BC_SUBTCOST WHERE BD_INDUSTRYCODE = :IND "
                          "AND BD_DetailCd = :BD_DETAILCD");
    };
}

// ---- The table of subcontract imports -----------------------------------------------------------

// The part's rows are replaced under bid kind "2" and the judge ways the rebuilt imports name,
// for the organisations that rebuild them.
bool RowsWithQuantitiesReplaced(const TGlobal& g) {
    // The same profile question that decides whether rows are judged, so rows are never replaced
    // without being judged.
    return g.sBidKind == "2" && g.Profile().RebuildsSubcontractRowsWithQuantities() &&
           OneOf(g.iJudgeWay, {5, 6, 7, 8, 13});
}
// Requires the same ReadsSubcontractPrice the check uses, so replaced rows carry prices read from
// the sheet.
bool PricesReplaced(const TGlobal& g) {
    return g.sBidKind == "2" && g.Profile().ReadsSubcontractPrice() &&
           OneOf(g.iJudgeWay, {5, 6, 11, 13});
}

// Shared by both contract imports, with and without permits.
constexpr const char* kIndustryFilter =
    "하도급계약내역서 Excel "
    "파일|하도급계약내역서_*.xls;하도급계약내역서_*.xlsx;하도급계약내역서_*.ods";

// One entry per import, looked up by name. The three industry entries share BuildIndustrySplit and
// differ only in their flags, column counts, prefixes and filters.
const TSubcontractImportDef kSubcontractImports[] = {
    {.name = "subcontractUnitPrices",
     .dialog = &TJobContext::odlg_BidSub,
     .filePrefix = "하도급내역_",
     .filter = kSubcontractFilter,
     .caption = "내역 데이타 엑셀 읽어오기.",
     .colCount = 11,
     .build = BuildUnitPrices},
    {.name = "subcontractQuantitiesAndPrices",
     .dialog = &TJobContext::odlg_BidSub,
     .filePrefix = "하도급내역_",
     .filter = kSubcontractFilter,
     .caption = "내역 데이타 엑셀 읽어오기.",
     .colCount = 18,
     .build = BuildQuantitiesAndPrices},
    {.name = "subcontractRowsRebuilt",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급내역_",
     .filter = kSubcontractFilter,
     .caption = "하도급내역 데이타 엑셀 읽어오기.",
     .colCount = 28,
     .build = BuildRowsRebuilt,
     .rowsReplaced = RowsWithQuantitiesReplaced},
    {.name = "subcontractPricesRebuilt",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급내역_",
     .caption = "하도급내역 데이타 엑셀 읽어오기.",
     .colCount = 18,
     .build = BuildPricesRebuilt,
     .rowsReplaced = PricesReplaced},
    {.name = "industryPlanReview",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급계획심사업종내역서_",
     .filter = "하도급계획심사업종내역서 Excel "
               "파일|하도급계획심사업종내역서_*.xls;하도급계획심사업종내역서_*.xlsx;"
               "하도급계획심사업종내역서_*.ods",
     .caption = "하도급계획심사업종내역서 데이타 엑셀 읽어오기.",
     .colCount = 34,
     .build = BuildIndustrySplit,
     .skipsJointWork = true},
    {.name = "industryContract",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급계약내역서_",
     .filter = kIndustryFilter,
     .caption = "하도급계약내역서 데이타 엑셀 읽어오기.",
     .colCount = 33,
     .build = BuildIndustrySplit},
    {.name = "industryContractWithPermits",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급계약내역서_",
     .filter = kIndustryFilter,
     .caption = "하도급계약내역서 데이타 엑셀 읽어오기.",
     .colCount = 33,
     .build = BuildIndustrySplit,
     .permitRows = true},
    {.name = "subcontractCostSheet",
     .dialog = &TJobContext::Odlgsuncontmsg,
     .filePrefix = "하도급계약공사비산출서_",
     .filter = "하도급계약공사비산출서 Excel "
               "파일|하도급계약공사비산출서_*.xls;하도급계약공사비산출서_*.xlsx;"
               "하도급계약공사비산출서_*.ods",
     .caption = "하도급계약공사비산출서 데이타 엑셀 불러오기.",
     .word = "하도급계약공사비산출서",
     .colCount = 16,
     .gridMessage = "공사비산출서를 나타내는 그리드에 문제가 있습니다.",
     .exceptionText = "공사비산출서를 데이타베이스로 저장중 문제가 발생하였습니다.(E-SL02)\r"
                      "오류내용 : ",
     .noRows = "데이타가 없습니다.",
     .build = BuildCostSheet},
};

// Looks the definition up by name in the table.
const TSubcontractImportDef& SubcontractImportDef(std::string_view name) {
    return FindDefinition(kSubcontractImports, name, "subcontract import");
}

} // namespace

// The no-rows check runs before the dialog, so an empty cost sheet is refused without asking for a
// file. The shared settings are set before build, so anything build sets overrides them.
void RunSubcontractImportJob(TJobContext& form, int) {
    const TSubcontractImportDef& def = SubcontractImportDef(DefOf(form));
    TSubJob j{form, def, form.global, *form.dm.dbMain, {}};
    // CostRows is opened here only to count its rows; the job's own query opens it again.
    if (def.noRows && CostRows(j)->RowTotal() == 0) {
        form.ShowMessage(def.noRows);
        return;
    }
    j.job.dialog = &(form.*(def.dialog));
    j.job.filePrefix = def.filePrefix;
    if (def.filter) j.job.filter = def.filter;
    j.job.texts = StatementImportTexts(def.word);
    j.job.texts.caption = def.caption;
    j.job.colCount = def.colCount;
    j.job.gridMessage = def.gridMessage;
    if (def.exceptionText) j.job.exceptionText = def.exceptionText;
    // The default staging by position; the cost sheet's build replaces it.
    j.job.fillRow = StageAll;
    def.build(j);
    RunValidatedImport(form.ui, j.db, form.xls_InciBid, j.job, form.iJobResult);
}

// True only for names listed in the table.
bool IsSubcontractImport(std::string_view def) {
    return std::any_of(std::begin(kSubcontractImports), std::end(kSubcontractImports),
                       [&](const TSubcontractImportDef& d) { return def == d.name; });
}

// Asks the organisation's profile by number, outside any running job.
bool SubcontractPriceRead(int orgNo) {
    return TOrgProfile(orgNo).ReadsSubcontractPrice();
}

int SubcontractPriceDigits(int orgNo) {
    return TOrgProfile(orgNo).SubcontractPriceDigits();
}

// Entries without a rowsReplaced test answer false.
bool SubcontractRowsReplaced(std::string_view def, const TGlobal& g) {
    const TSubcontractImportDef& d = SubcontractImportDef(def);
    return d.rowsReplaced != nullptr && d.rowsReplaced(g);
}

// Each price is cut to priceDigits, and the total price is the sum cut to the profile's total
// digits. Each cost is quantity times price, either rounded half up or cut. For example, quantity
// 2.5 with prices 1001.7, 2000.2 and 300.9 at 0 digits gives prices 1001, 2000 and 300 and costs
// 2502 or 2503 for 2502.5, then 5000 and 750.
TIndustryFigures IndustryFigures(int orgNo, int judgeWayType, int priceDigits, double qty,
                                 const std::array<double, 3>& sheetPrices) {
    const TOrgProfile org(orgNo);
    TIndustryFigures f;
    for (std::size_t c = 0; c < 3; ++c)
        f.prices[c] = RoundForBinding(RoundDownDigits(priceDigits, sheetPrices[c]));
    // Summed in long double, so the cut to the total's digits sees the sum with more precision
    // than a double.
    const long double sum = static_cast<long double>(f.prices[0]) + f.prices[1] + f.prices[2];
    f.total = RoundForBinding(RoundDownDigits(org.SubcontractTotalPriceDigits(), sum));
    for (std::size_t c = 0; c < 3; ++c) {
        const long double product = static_cast<long double>(qty) * f.prices[c];
        // Half up is floor(x + 0.5), so 2502.5 becomes 2503, while the cut gives 2502.
        if (org.RoundsSubcontractAmounts())
            f.costs[c] = static_cast<double>(std::floor(product + 0.5L));
        else
            f.costs[c] = RoundDownDigits(0, product);
    }
    // Under the merged layout the material price is kept but its cost is zero, so the total cost
    // counts only labour and the merged expense.
    if (judgeWayType == 1 && org.SubcontractMergesMaterial()) f.costs[0] = 0;
    f.totalCost = f.costs[0] + f.costs[1] + f.costs[2];
    return f;
}

} // namespace tw::imports
