/*
 * Builds the row lists of the change statements from the bid database. QuantitySql composes one
 * query per TQuantityRows kind over BID_DETAIL and its added-quantity rows, computing the changed
 * costs in SQL. QuantityRow then turns each result row into a TChangeRow with the first-design
 * section, a quantity remark and the money columns. Added, reason and calculation rows come from
 * the added, deleted and newly registered item queries and share ItemRow and Review. SumRow totals
 * the cost columns of any list into a closing row. Queries over one part bind :BP_CD on the
 * database immediately before opening their result.
 */
#include "reports/change/ChangeRows.h"

#include "base/u_SysLib.h"
#include "bid/CodeTexts.h"
#include "bid/dm_CostSql.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tw::reports::change {
namespace {

using detail::kEPrice;
using detail::kMCost;
using detail::kMoneyCount;
using detail::kMPrice;
using detail::kTCost;
using detail::kTPrice;

using detail::CodeLess;
constexpr auto& Get = detail::ColumnText;

long double Number(const std::string& text) {
    return static_cast<long double>(TextToAmount(text));
}

// The code is compared as text, not as a number. An empty code, or any code outside that text
// range, becomes bid::kNoReview.
std::string Review(const std::string& code) {
    return code >= "1" && code <= "99" ? code : bid::kNoReview;
}

// Reads the reason of one added-quantity row of the item. With no ORDER BY, SQLite decides which
// row that is when an item has several.
constexpr const char* kReason = "(SELECT B.BD_REASON FROM Bid_DETAILAddqty B WHERE B.BP_Cd = "
                                "A.BP_Cd AND B.BD_DetailCd = A.BD_DetailCd LIMIT 1)";
// Keeps only the items that have at least one added-quantity row.
constexpr const char* kHasAddedQty = "EXISTS (SELECT 1 FROM Bid_DETAILAddqty B WHERE B.BP_Cd = "
                                     "A.BP_Cd AND B.BD_DetailCd = A.BD_DetailCd)";
// The added quantity and reason of an item from its first added-quantity row, as a scalar
// subquery per column reads them (kReason), found once for both and for being there. The
// unary plus leaves the columns without a declared type, as such subqueries give them.
constexpr const char* kFirstAddedRow =
    "Bid_DETAILAddqty B ON B.rowid = (SELECT F.rowid FROM Bid_DETAILAddqty F WHERE F.BP_Cd = "
    "A.BP_Cd AND F.BD_DetailCd = A.BD_DetailCd LIMIT 1)";
constexpr const char* kFirstAddedQty = "+B.BD_ADDQTY AS BD_ADDQTY, +B.BD_REASON AS BD_REASON";
// Keeps class-S items whose kind is not '6'; IFNULL makes an item with a null kind count as not
// '6', so it is kept.
constexpr const char* kItemsOfPart = " AND A.BD_Class = 'S' AND IFNULL(A.BD_Kind, '') <> '6'";

std::string QuantitySql(TQuantityRows which) {
    std::string inner =
        "SELECT A.BP_Cd, A.BD_DetailCd, A.BD_Level, A.BD_Class, A.BD_Kind, A.ED_NUM, A.BD_Name, "
        "A.BD_Size, A.BD_Unit, A.BD_Qty, A.BD_ORIQTY, A.BD_MPrice, A.BD_LPrice, A.BD_EPrice, "
        "A.BD_TPrice, A.BD_ACode, A.BD_EstimateGJ, A.ED_ITEMKIND, A.BD_Memo, ";
    inner += detail::kKindNameColumn;
    switch (which) {
    // Inner join on every added-quantity row with a positive quantity: an item with two such rows
    // appears twice, and the changed quantity is the added quantity.
    case TQuantityRows::Increased:
        inner += ", B.BD_ADDQTY AS BD_ADDQTY, B.BD_REASON AS BD_REASON, B.BD_ADDQTY AS CH_QTY "
                 "FROM BID_DETAIL A JOIN Bid_DETAILAddqty B ON B.BP_Cd = A.BP_Cd AND "
                 "B.BD_DetailCd = A.BD_DetailCd WHERE A.BP_Cd = :BP_CD AND B.BD_ADDQTY > 0";
        break;
    // Inner join on the item's first added-quantity row, so only items that have one are listed;
    // the changed quantity is the current quantity.
    case TQuantityRows::Changed:
        inner += std::string(", ") + kFirstAddedQty +
                 ", A.BD_Qty AS CH_QTY FROM BID_DETAIL A JOIN " + kFirstAddedRow +
                 " WHERE A.BP_Cd = :BP_CD";
        break;
    // Left join, so items without added-quantity rows are kept as well; only items grown past
    // their original quantity appear, with the growth as the changed quantity.
    case TQuantityRows::GrownOverDesign:
        inner += std::string(", ") + kFirstAddedQty +
                 ", A.BD_Qty - A.BD_ORIQTY AS CH_QTY FROM BID_DETAIL A LEFT JOIN " +
                 kFirstAddedRow + " WHERE A.BP_Cd = :BP_CD AND A.BD_Qty > A.BD_ORIQTY";
        break;
    }
    inner += kItemsOfPart;
    // The outer query prices the changed quantity, treating a null price as 0; for example, CH_QTY
    // 2.5 times BD_MPrice 1000 gives 2500 before CutAmount. Rows are ordered by detail code.
    return "SELECT Q.*, " + bid::CutAmount("Q.CH_QTY * IFNULL(Q.BD_MPrice, 0)") + " AS CH_MCOST, " +
           bid::CutAmount("Q.CH_QTY * IFNULL(Q.BD_LPrice, 0)") + " AS CH_LCOST, " +
           bid::CutAmount("Q.CH_QTY * IFNULL(Q.BD_EPrice, 0)") + " AS CH_ECOST FROM (" + inner +
           ") Q ORDER BY Q.BD_DetailCd";
}

// The keys and number of an item row under the first design's section.
TChangeRow ItemRow(const detail::TColumnReader& t) {
    TChangeRow row;
    row.BP_CD = Get(t, "BP_CD");
    row.BD_DETAILCD = Get(t, "BD_DETAILCD");
    // Fixed at "S" because every query that feeds these rows selects only class-S items.
    row.BD_CLASS = "S";
    row.SECTION1 = "원설계";
    row.ED_NUM = Get(t, "ED_NUM");
    return row;
}

TChangeRow QuantityRow(const detail::TColumnReader& t, TQuantityRows which) {
    TChangeRow row = ItemRow(t);
    const std::string indent = detail::ChangeIndent(t);
    row.BD_ORINAME = indent + Get(t, "BD_NAME");
    row.BD_ORISIZE = Get(t, "BD_SIZE");
    row.BD_ORIUNIT = Get(t, "BD_UNIT");
    row.BD_ORIQTY = Get(t, "BD_ORIQTY");
    row.BD_ACODE = Get(t, "BD_ACODE");
    row.BD_ESTIMATEGJ = Review(Get(t, "BD_ESTIMATEGJ"));
    row.BD_REASON = Get(t, "BD_REASON");

    const long double qty = Number(Get(t, "BD_QTY"));
    const long double oriQty = Number(Get(t, "BD_ORIQTY"));
    const long double added = Number(Get(t, "BD_ADDQTY"));
    // Rounded to five decimals so that floating-point noise does not reach the text; for example,
    // 1.3 minus 1.1 prints as 0.2.
    const long double diff = std::round((qty - oriQty) * 1e5L) / 1e5L;
    std::string qtyText;
    bool decreased = false;
    switch (which) {
    case TQuantityRows::Increased:
        qtyText = ", 물량증가(" + detail::PlainNumber(added) + ")";
        break;
    case TQuantityRows::Changed:
        // An item counts as decreased only when it has no positive added quantity and its quantity
        // is below the original. For example, quantity 8, original 10 and added 0 give the
        // decrease label with a diff of -2.
        decreased = !(added > 0) && qty < oriQty;
        qtyText = std::string(decreased ? ", 물량감소(" : ", 물량증가(") +
                  detail::PlainNumber(diff) + ")";
        break;
    case TQuantityRows::GrownOverDesign:
        qtyText = ", 물량증가(" + detail::PlainNumber(diff) + ")";
        break;
    }
    // The quantity remark comes first, then the kind remark; the stored memo is kept apart in
    // BD_MEMO2 with its own leading comma.
    row.BD_MEMO = qtyText + detail::KindRemark(t);
    const std::string stored = Get(t, "BD_MEMO");
    if (!stored.empty()) row.BD_MEMO2 = ", " + stored;

    row.SECTION2 = decreased ? "변경(감)" : "변경(증)";
    // The row's quantity is the changed quantity from the query, not the item's current quantity,
    // except for Changed, where the two are the same.
    row.BD_QTY = detail::PlainNumber(Number(Get(t, "CH_QTY")));
    static const char* const prices[] = {"BD_MPRICE", "BD_LPRICE", "BD_EPRICE", "BD_TPRICE"};
    static const char* const costs[] = {"CH_MCOST", "CH_LCOST", "CH_ECOST"};
    for (int m = kMPrice; m <= kTPrice; ++m) row.cur[m] = Get(t, prices[m]);
    long double total = 0;
    // An empty cost (null from SQL) is shown as "0". The total cost is computed here as the sum of
    // the three costs, not read from the database; for example, 2500 + 1200 + 300 gives 4000.
    for (int m = kMPrice; m <= kEPrice; ++m) {
        const std::string cost = Get(t, costs[m]);
        row.cur[kMCost + m] = cost.empty() ? "0" : cost;
        total += Number(cost);
    }
    row.cur[kTCost] = detail::PlainNumber(total);
    return row;
}

// Fills the BD_NAME, BD_SIZE and BD_UNIT columns instead of the original-design ones the quantity
// rows use, and copies all eight money columns as stored, without recomputing them.
TChangeRow NewRegRow(const detail::TColumnReader& t) {
    static const char* const money[kMoneyCount] = {"BD_MPRICE", "BD_LPRICE", "BD_EPRICE",
                                                   "BD_TPRICE", "BD_MCOST",  "BD_LCOST",
                                                   "BD_ECOST",  "BD_TCOST"};
    TChangeRow row = ItemRow(t);
    row.SECTION2 = "신규";
    row.BD_NAME = detail::ChangeIndent(t) + Get(t, "BD_NAME");
    row.BD_SIZE = Get(t, "BD_SIZE");
    row.BD_UNIT = Get(t, "BD_UNIT");
    row.BD_QTY = Get(t, "BD_QTY");
    for (int m = 0; m < kMoneyCount; ++m) row.cur[m] = Get(t, money[m]);
    row.BD_ESTIMATEGJ = Review(Get(t, "BD_ESTIMATEGJ"));
    const std::string stored = Get(t, "BD_MEMO");
    if (!stored.empty()) row.BD_MEMO2 = ", " + stored;
    return row;
}

bool HasColumn(db::TSqlDatabase& db, const char* table, const char* column) {
    db.AddTextParam(":TABLE", table);
    db.AddTextParam(":COLUMN", column);
    const auto t = db.OpenResult("SELECT COUNT(*) AS N FROM pragma_table_info(:TABLE) WHERE "
                                 "UPPER(name) = UPPER(:COLUMN)");
    return Get(*t, "N") != "0";
}

} // namespace

std::vector<TChangeRow> QueryQuantityRows(db::TSqlDatabase& db, const std::string& partCd,
                                          TQuantityRows which, std::size_t room) {
    db.AddTextParam(":BP_CD", partCd);
    const auto t = db.OpenResult(QuantitySql(which));
    std::vector<TChangeRow> rows;
    rows.reserve(static_cast<std::size_t>(t->RowTotal()) + room);
    const detail::TColumnReader r(*t);
    for (t->Rewind(); !t->AtEnd(); t->StepForward()) rows.push_back(QuantityRow(r, which));
    return rows;
}

// MIN compares the codes as SQLite orders them. With no parts, or a null minimum, this returns
// false for every part, so no part gets the added items.
bool IsFirstPart(db::TSqlDatabase& db, const std::string& partCd) {
    const auto first = db.OpenResult("SELECT MIN(BP_Cd) AS FIRST_CD FROM Bid_Part");
    return first->RowTotal() > 0 && !first->IsAbsent(first->ColumnIndexOf("FIRST_CD")) &&
           Get(*first, "FIRST_CD") == partCd;
}

// The heading row is added only when heading is requested and there are added rows. The buy-tax
// column is read only when it is both requested and present.
std::vector<TChangeRow> QueryAddedRows(db::TSqlDatabase& db, bool heading, bool buyTaxMark) {
    std::string sql = detail::kAddedChangeSelect;
    const bool buyTax = buyTaxMark && HasColumn(db, "BID_DETAILADD", "BD_BUYTAX");
    if (buyTax) {
        const std::string from = " FROM BID_DETAILADD";
        // Inserts the column before the last " FROM BID_DETAILADD" of the shared select, so
        // kAddedChangeSelect must contain that text; without it, rfind returns npos and insert
        // throws out_of_range.
        sql.insert(sql.rfind(from), ", BD_BUYTAX");
    }
    sql += " ORDER BY BDA_DetailCd";
    const auto t = db.OpenResult(sql);
    std::vector<TChangeRow> rows;
    if (heading && t->RowTotal() > 0) {
        TChangeRow head;
        head.BD_DETAILCD = "9000000";
        head.BD_CLASS = "S";
        head.BD_ORINAME = detail::kAddedHeading;
        rows.push_back(std::move(head));
    }
    const detail::TColumnReader r(*t);
    for (t->Rewind(); !t->AtEnd(); t->StepForward()) {
        TChangeRow row = detail::AddedChangeRow(r);
        // A buy-tax flag of "1" replaces whatever memo AddedChangeRow set.
        if (buyTax && Get(r, "BD_BUYTAX") == "1") row.BD_MEMO = ", 매입세";
        rows.push_back(std::move(row));
    }
    return rows;
}

// Collects three sources in order: modified existing items with their reason, deleted items, and,
// with newReg, newly registered items.
std::vector<TChangeRow> QueryReasonRows(db::TSqlDatabase& db, bool newReg) {
    std::vector<TChangeRow> rows;
    {
        const std::string sql =
            std::string(
                "SELECT Q.*, (SELECT B.BD_REASON FROM Bid_DETAILAddqty B WHERE B.BP_Cd "
                "= Q.BP_Cd AND B.BD_DetailCd = Q.BD_DetailCd LIMIT 1) AS BD_REASON FROM (") +
            detail::kExistingChangeSelect +
            " WHERE IFNULL(A.BD_Kind, '') <> '6' AND A.BD_Class = 'S' AND "
            "(A.BD_QTYMODIFIED = '1' OR A.BD_ITEMMODIFIED = '1')) Q";
        const auto t = db.OpenResult(sql);
        const detail::TColumnReader r(*t);
        for (t->Rewind(); !t->AtEnd(); t->StepForward()) {
            TChangeRow row = detail::ExistingChangeRow(r);
            row.BD_REASON = Get(r, "BD_REASON");
            rows.push_back(std::move(row));
        }
    }
    {
        const auto t = db.OpenResult(std::string(detail::kDeletedChangeSelect) +
                                     " WHERE IFNULL(BD_Kind, '') <> '6' AND BD_Class = 'S'");
        const detail::TColumnReader r(*t);
        for (t->Rewind(); !t->AtEnd(); t->StepForward())
            rows.push_back(detail::DeletedChangeRow(r));
    }
    if (newReg) {
        const auto t = db.OpenResult(
            "SELECT BP_Cd, BD_DetailCd, BD_Level, BD_Class, ED_NUM, BD_Name, BD_Size, BD_Unit, "
            "BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MCost, BD_LCost, BD_ECost, "
            "BD_TCost, BD_EstimateGJ, BD_Memo FROM BID_DETAILNEWREG WHERE IFNULL(BD_Kind, '') "
            "<> '6' AND BD_Class = 'S'");
        const detail::TColumnReader r(*t);
        for (t->Rewind(); !t->AtEnd(); t->StepForward()) rows.push_back(NewRegRow(r));
    }
    // Sorts by part code and then detail code. The sort is stable, so rows with equal keys keep
    // their source order: existing before deleted before new.
    std::stable_sort(rows.begin(), rows.end(), [](const TChangeRow& a, const TChangeRow& b) {
        if (a.BP_CD != b.BP_CD) return CodeLess(a.BP_CD, b.BP_CD);
        return CodeLess(a.BD_DETAILCD, b.BD_DETAILCD);
    });
    // The added items are appended after the sort, without a heading, so they always close the
    // list.
    std::vector<TChangeRow> added = QueryAddedRows(db, false, false);
    rows.insert(rows.end(), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    return rows;
}

// Sums only the four cost columns, leaving prices empty, and counts every row passed in, heading
// rows included. For example, total costs of 4000 and 1500 give 5500.
TChangeRow SumRow(const std::vector<TChangeRow>& rows) {
    long double sums[kMoneyCount] = {};
    for (const TChangeRow& row : rows)
        for (int m = kMCost; m <= kTCost; ++m) sums[m] += Number(row.cur[m]);
    TChangeRow total;
    total.BD_DETAILCD = "9999999";
    total.BD_CLASS = "T";
    total.SECTION1 = "계";
    for (int m = kMCost; m <= kTCost; ++m) total.cur[m] = detail::PlainNumber(sums[m]);
    return total;
}

std::vector<TCalcRow> QueryCalcRows(db::TSqlDatabase& db, const std::string& partCd) {
    db.AddTextParam(":BP_CD", partCd);
    const auto t = db.OpenResult(
        std::string("SELECT A.ED_NUM, A.BD_Level, A.BD_Name, A.BD_Size, A.BD_Unit, A.BD_ORIQTY, "
                    "A.BD_Qty, ") +
        kReason + " AS BD_REASON FROM BID_DETAIL A WHERE A.BP_Cd = :BP_CD" + kItemsOfPart +
        " AND " + kHasAddedQty + " ORDER BY A.BD_DetailCd");
    std::vector<TCalcRow> rows;
    for (t->Rewind(); !t->AtEnd(); t->StepForward()) {
        TCalcRow row;
        row.ED_NUM = Get(*t, "ED_NUM");
        row.NAME = detail::ChangeIndent(*t) + Get(*t, "BD_NAME");
        row.SIZE = Get(*t, "BD_SIZE");
        row.UNIT = Get(*t, "BD_UNIT");
        row.ORIQTY = Get(*t, "BD_ORIQTY");
        row.QTY = Get(*t, "BD_QTY");
        // The diff is rounded to five decimals like the quantity rows'; the reason text serves as
        // the formula column.
        const long double diff = Number(row.QTY) - Number(row.ORIQTY);
        row.DIFF = detail::PlainNumber(std::round(diff * 1e5L) / 1e5L);
        row.FORMULA = Get(*t, "BD_REASON");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TCalcRow> QueryNewItemCalcRows(db::TSqlDatabase& db) {
    const auto t = db.OpenResult("SELECT BDA_DetailCd, BDA_Name, BDA_Size, BDA_Unit, BDA_Qty "
                                 "FROM BID_DETAILADD ORDER BY BDA_DetailCd");
    std::vector<TCalcRow> rows;
    for (t->Rewind(); !t->AtEnd(); t->StepForward()) {
        TCalcRow row;
        // The number is 9000000 plus the numeric item code, so "12" gives "9000012"; a code that
        // does not start with a digit gives "9000000". The original quantity, diff and formula
        // stay empty.
        row.ED_NUM =
            std::to_string(9000000 + std::strtoll(Get(*t, "BDA_DETAILCD").c_str(), nullptr, 10));
        row.NAME = " " + Get(*t, "BDA_NAME");
        row.SIZE = Get(*t, "BDA_SIZE");
        row.UNIT = Get(*t, "BDA_UNIT");
        row.QTY = Get(*t, "BDA_QTY");
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tw::reports::change
