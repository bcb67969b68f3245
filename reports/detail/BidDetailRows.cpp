/*
 * Reads one work part's rows from the bid database and turns them into the texts the detail forms
 * print. The current statement takes Bid_Detail rows as they are, with names indented by level.
 * The change statement merges existing rows (first design above the changed line) with deleted
 * rows from BID_DETAIL_DEL and, for the first part only, added items, then sorts everything by
 * detail code. TColumnReader caches column indexes by name so that per-row lookups stay cheap, and
 * PlainNumber prints amounts without exponents.
 */
#include "reports/detail/BidDetailRows.h"

#include "base/u_SysLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace tw::reports::detail {
namespace {

// Prices come first and costs second, in the same material, labour, expense, total order. The cost
// of money m is therefore at kMCost + m, which ExistingChangeRow relies on.
const char* const kMoneyColumns[kMoneyCount] = {"BD_MPRICE", "BD_LPRICE", "BD_EPRICE", "BD_TPRICE",
                                                "BD_MCOST",  "BD_LCOST",  "BD_ECOST",  "BD_TCOST"};
const char* const kAddedMoneyColumns[kMoneyCount] = {"BDA_MPRICE", "BDA_LPRICE", "BDA_EPRICE",
                                                     "BDA_TPRICE", "BDA_MCOST",  "BDA_LCOST",
                                                     "BDA_ECOST",  "BDA_TCOST"};

constexpr auto& Get = ColumnText;

// Empty or non-numeric text gives 0, as does any value outside ±1000. Trailing text after the
// digits is ignored, so "3a" gives 3.
int Level(const TColumnReader& t) {
    const std::string text = Get(t, "BD_LEVEL");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < -1000 || value > 1000) return 0;
    return static_cast<int>(value);
}

// Binds the part code to :BP_CD before opening, so only queries that use that parameter go through
// here.
std::unique_ptr<db::TSqlTable> Open(db::TSqlDatabase& db, const std::string& partCd,
                                    const char* sql) {
    db.AddTextParam(":BP_CD", partCd);
    return db.OpenResult(sql);
}

// Codes outside the map give empty text.
std::string KindName(const std::string& kind) {
    static const std::map<std::string, std::string> names = {{"1", "무대"},
                                                             {"2", "관급자재내역"},
                                                             {"3", "관급자재공종"},
                                                             {"4", "미확정설계공종(PS)"},
                                                             {"5", "제비율적용제외공종"},
                                                             {"6", "제경비"},
                                                             {"7", "PS내역"}};
    const auto it = names.find(kind);
    return it == names.end() ? std::string() : it->second;
}

std::string ItemKindName(const std::string& itemKind) {
    if (itemKind == "1") return "기타사유평가";
    if (itemKind == "2") return "주요자재";
    if (itemKind == "3") return "단일직종노무비";
    return {};
}

// Current statement: the review category of an item.
std::string CurrentReview(const std::string& cls, const std::string& code) {
    if (cls == "G") return {};
    return bid::ReviewTradeText(code, bid::TReviewTradeTexts::DetailStatement);
}

// Current statement: blanks before the name by level.
std::string CurrentIndent(int level) {
    if (level >= 1 && level <= 10)
        return std::string(static_cast<std::size_t>(1 + 2 * (level - 1)), ' ');
    if (level == 11 || level == 12) return std::string(21, ' ');
    return {};
}

// Change statement: level − 1 blanks out of a run of twelve.
std::string ChangeIndent(int level) {
    return std::string(static_cast<std::size_t>(std::clamp(level - 1, 0, 12)), ' ');
}

std::string Num(long double value) {
    return PlainNumber(value);
}

// IFNULL keeps rows with no kind, while rows of kind '6' are left out.
constexpr const char* kCurrentSql =
    "SELECT BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM, BD_Name, BD_Size, BD_Unit, "
    "BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MCost, BD_LCost, BD_ECost, "
    "BD_TCost, BD_ACode, BD_EstimateGJ, ED_ITEMKIND, BD_Memo FROM Bid_Detail "
    "WHERE BP_Cd = :BP_CD AND IFNULL(BD_Kind, '') <> '6' ORDER BY BD_DetailCd";

// The added quantity comes from one matching BID_DETAILADDQTY row at most and is null when there
// is none.
const std::string kExistingSelectText =
    std::string(
        "SELECT A.BP_Cd, A.BD_DetailCd, A.BD_Level, A.BD_Class, A.BD_Kind, A.ED_NUM, A.BD_Name, "
        "A.BD_Size, A.BD_Unit, A.BD_Qty, A.BD_ORIQTY, A.BD_ORINAME, A.BD_ORISIZE, A.BD_ORIUNIT, "
        "A.BD_MPrice, A.BD_LPrice, A.BD_EPrice, A.BD_TPrice, A.BD_MCost, A.BD_LCost, A.BD_ECost, "
        "A.BD_TCost, A.BD_ACode, A.BD_OriCode, A.BD_EstimateGJ, A.ED_ITEMKIND, A.BD_Memo, "
        "A.BD_QTYMODIFIED, A.BD_ITEMMODIFIED, (SELECT B.BD_ADDQTY FROM BID_DETAILADDQTY B "
        "WHERE B.BP_Cd = A.BP_Cd AND B.BD_DetailCd = A.BD_DetailCd LIMIT 1) AS BD_ADDQTY, ") +
    kKindNameColumn + " FROM BID_DETAIL A";

// There is no ORDER BY because QueryChangeRows sorts all the merged rows afterwards.
const std::string kExistingSql =
    kExistingSelectText + " WHERE A.BP_Cd = :BP_CD AND IFNULL(A.BD_Kind, '') <> '6'";

constexpr const char* kDeletedSelectText =
    "SELECT BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM, BD_Name, BD_Size, BD_Unit, "
    "BD_ORIQTY, BD_ORINAME, BD_ORISIZE, BD_ORIUNIT, BD_ACode, BD_OriCode, BD_EstimateGJ, "
    "BD_Memo, BD_QTYMODIFIED, BD_ITEMMODIFIED FROM BID_DETAIL_DEL";

const std::string kDeletedSql = std::string(kDeletedSelectText) + " WHERE BP_Cd = :BP_CD";

// Added items belong to the part with the lowest code alone.
constexpr const char* kFirstPartSql = "SELECT MIN(BP_Cd) AS FIRST_CD FROM Bid_Part";

constexpr const char* kAddedSelectText =
    "SELECT BP_Cd, BDA_DetailCd, BDA_Name, BDA_Size, BDA_Unit, BDA_Qty, BDA_MPrice, BDA_LPrice, "
    "BDA_EPrice, BDA_TPrice, BDA_MCost, BDA_LCost, BDA_ECost, BDA_TCost, BDA_ESTMATEGJ "
    "FROM BID_DETAILADD";

const std::string kAddedSql = std::string(kAddedSelectText) + " ORDER BY BDA_DetailCd";

// The first-design columns shared by existing and deleted rows.
void FillFirstDesign(const TColumnReader& t, bool modified, TChangeRow& row) {
    const std::string indent = ChangeIndent(Level(t));
    row.BP_CD = Get(t, "BP_CD");
    const bool group = row.BD_CLASS == "G";
    row.SECTION1 = "원설계";
    row.ED_NUM = Get(t, "ED_NUM");
    row.BD_ORINAME = indent + (group || !modified ? Get(t, "BD_NAME") : Get(t, "BD_ORINAME"));
    if (!group) {
        row.BD_ORISIZE = modified ? Get(t, "BD_ORISIZE") : Get(t, "BD_SIZE");
        row.BD_ORIUNIT = modified ? Get(t, "BD_ORIUNIT") : Get(t, "BD_UNIT");
    }
    row.BD_ACODE = Get(t, "BD_ACODE");
    row.BD_ORICODE = Get(t, "BD_ORICODE");
}

} // namespace

TChangeRow ExistingChangeRow(const TColumnReader& t) {
    TChangeRow row;
    row.BD_DETAILCD = Get(t, "BD_DETAILCD");
    row.BD_CLASS = Get(t, "BD_CLASS");
    const bool group = row.BD_CLASS == "G";
    const bool qtyModified = Get(t, "BD_QTYMODIFIED") == "1";
    const bool itemModified = Get(t, "BD_ITEMMODIFIED") == "1";
    const bool modified = qtyModified || itemModified;
    const std::string addText = Get(t, "BD_ADDQTY");
    const double added = TextToAmount(addText);
    const bool increased = added > 0;
    const std::string indent = ChangeIndent(Level(t));

    FillFirstDesign(t, modified, row);
    if (!group) row.BD_ORIQTY = qtyModified ? Get(t, "BD_ORIQTY") : Get(t, "BD_QTY");
    // Only unmodified rows print first-design money; modified rows print theirs on the lower line
    // instead.
    if (!group && !modified)
        for (int m = 0; m < kMoneyCount; ++m) row.ori[m] = Get(t, kMoneyColumns[m]);

    const std::string review = Get(t, "BD_ESTIMATEGJ");
    // The review is compared as text, not as a number, so "5" passes while empty text and "0" get
    // kNoReview.
    if (!group) row.BD_ESTIMATEGJ = review >= "1" && review <= "99" ? review : kNoReview;

    // The remark: what changed, the item kind and the kind's name.
    std::string memo;
    const std::string shownAdded = PlainNumber(static_cast<long double>(added));
    if (!group) {
        std::string qtyText;
        const double qty = TextToAmount(Get(t, "BD_QTY"));
        const double oriQty = TextToAmount(Get(t, "BD_ORIQTY"));
        // A decrease shows only when nothing was added, rounded to five decimals. For example, a
        // quantity of 8 against 10 gives ", 물량감소(-2)".
        if (!increased && qty < oriQty)
            qtyText = ", 물량감소(" + Num(std::round((qty - oriQty) * 1e5) / 1e5) + ")";
        else if (increased)
            qtyText = ", 물량증가(" + shownAdded + ")";
        // A quantity-only change with neither an increase nor a decrease leaves the memo empty.
        if (!modified)
            memo = ", 변경사항없음";
        else if (itemModified && !qtyModified)
            memo = ", 세부공종변경";
        else if (!itemModified)
            memo = qtyText;
        else
            memo = ", 세부공종변경" + qtyText;
    }
    row.BD_MEMO = memo + KindRemark(t);
    const std::string stored = Get(t, "BD_MEMO");
    // The stored memo goes into the second memo behind its own separator, so it stays apart from
    // the generated remark.
    if (!stored.empty()) row.BD_MEMO2 = ", " + stored;

    // The lower line.
    if (!group) {
        row.SECTION2 = "변경";
        if (qtyModified) row.SECTION2 += increased ? "(증)" : "(감)";
    }
    const std::string name = Get(t, "BD_NAME");
    // The lower line repeats only what changed: a name that differs from the first design, and a
    // size or unit that differs from its original.
    if (itemModified && Get(t, "BD_ORINAME") != name) row.BD_NAME = indent + name;
    if (itemModified) {
        const std::string size = Get(t, "BD_SIZE");
        const std::string unit = Get(t, "BD_UNIT");
        if (size != Get(t, "BD_ORISIZE")) row.BD_SIZE = size;
        if (unit != Get(t, "BD_ORIUNIT")) row.BD_UNIT = unit;
    }
    // The added quantity is summed with the stored one, so 10 and 2.5 print as "12.5".
    if (qtyModified)
        row.BD_QTY = Num(static_cast<long double>(TextToAmount(Get(t, "BD_QTY"))) + added);
    // Prices are copied as stored. Each material, labour and expense cost grows by TruncNear(price
    // × added), and the total cost grows by the sum of those three parts. The total price is not
    // recomputed. For example, a labour price of 1000 with 2 added raises the labour cost by
    // TruncNear(2000).
    if (!group && modified) {
        long double extra = 0;
        for (int m = kMPrice; m <= kTPrice; ++m) row.cur[m] = Get(t, kMoneyColumns[m]);
        for (int m = kMPrice; m <= kEPrice; ++m) {
            const long double part =
                TruncNear(static_cast<long double>(TextToAmount(row.cur[m])) * added);
            extra += part;
            row.cur[kMCost + m] = Num(
                static_cast<long double>(TextToAmount(Get(t, kMoneyColumns[kMCost + m]))) + part);
        }
        row.cur[kTCost] = Num(static_cast<long double>(TextToAmount(Get(t, "BD_TCOST"))) + extra);
    }
    return row;
}

// The deleted table has no money columns, so only the first-design texts and the quantity print.
// Its stored memo is appended to BD_MEMO itself, and it gets no kind remark.
TChangeRow DeletedChangeRow(const TColumnReader& t) {
    TChangeRow row;
    row.BD_DETAILCD = Get(t, "BD_DETAILCD");
    row.BD_CLASS = Get(t, "BD_CLASS");
    const bool modified = Get(t, "BD_QTYMODIFIED") == "1" || Get(t, "BD_ITEMMODIFIED") == "1";
    FillFirstDesign(t, modified, row);
    row.BD_ORIQTY = Get(t, "BD_ORIQTY");
    row.BD_ESTIMATEGJ = Get(t, "BD_ESTIMATEGJ");
    row.BD_MEMO = ", 세부공종삭제";
    const std::string stored = Get(t, "BD_MEMO");
    if (!stored.empty()) row.BD_MEMO += ", " + stored;
    row.SECTION2 = "변경(삭제)";
    return row;
}

// Offsetting the code by 9000000 sorts added items after any numeric code below that. A
// non-numeric BDA_DETAILCD gives 0, which makes "9000000", the heading's code.
TChangeRow AddedChangeRow(const TColumnReader& t) {
    TChangeRow row;
    row.BD_DETAILCD =
        std::to_string(9000000 + std::strtoll(Get(t, "BDA_DETAILCD").c_str(), nullptr, 10));
    row.BD_CLASS = "S";
    row.BP_CD = Get(t, "BP_CD");
    row.SECTION1 = "원설계";
    row.BD_ESTIMATEGJ = Get(t, "BDA_ESTMATEGJ");
    row.SECTION2 = "신규";
    // With no first-design name, the upper line of an added row shows only its section.
    row.BD_NAME = " " + Get(t, "BDA_NAME");
    row.BD_SIZE = Get(t, "BDA_SIZE");
    row.BD_UNIT = Get(t, "BDA_UNIT");
    row.BD_QTY = Get(t, "BDA_QTY");
    for (int m = 0; m < kMoneyCount; ++m) row.cur[m] = Get(t, kAddedMoneyColumns[m]);
    return row;
}

// The kind's name (BC_NAME1) prints for the kinds 1 to 7 only; the queries look it up for
// those alone (kKindNameColumn).
std::string KindRemark(const TColumnReader& t) {
    std::string memo;
    const std::string itemKind = ItemKindName(Get(t, "ED_ITEMKIND"));
    if (!itemKind.empty()) memo += ", " + itemKind;
    const std::string kind = Get(t, "BD_KIND");
    const std::string kindName = Get(t, "BC_NAME1");
    if (kind.size() == 1 && kind[0] >= '1' && kind[0] <= '7' &&
        !t.Table().IsAbsent(t.IndexOf("BC_NAME1")))
        memo += ", " + kindName;
    return memo;
}

std::string ChangeIndent(const TColumnReader& t) {
    return ChangeIndent(Level(t));
}

const std::string& kExistingChangeSelect = kExistingSelectText;
const char* const kDeletedChangeSelect = kDeletedSelectText;
const char* const kAddedChangeSelect = kAddedSelectText;

// A general form without an exponent is returned unchanged, as are infinite and NaN values.
std::string PlainNumber(long double value) {
    const std::string general = FloatToStrGeneral(value);
    if (general.find('E') == std::string::npos || !std::isfinite(value)) return general;
    // The exponent of the general form tells how many decimals keep 15 significant digits.
    const int exponent = std::atoi(general.c_str() + general.find('E') + 1);
    // Example: "1.5E-7" has exponent -7, which gives 21 decimals; the trailing zeros are then
    // trimmed, leaving "0.00000015". Large exponents clamp to 0 decimals, so no point is printed
    // and nothing is trimmed.
    const int decimals = std::clamp(14 - exponent, 0, 40);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, value);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // Tiny negative values that round to zero would otherwise print with a sign.
    if (text == "-0") text = "0";
    return text;
}

// The method is const but updates the cache, so next_ and found_ must be mutable. Names the table
// lacks are cached too, with whatever ColumnIndexOf returned.
int TColumnReader::IndexOf(const char* name) const {
    // Row after row the columns are read in the same order: the name after the last one found
    // is most likely the one asked for.
    if (next_ < found_.size() && found_[next_].first == name) return found_[next_++].second;
    for (std::size_t i = 0; i < found_.size(); ++i)
        if (found_[i].first == name) {
            next_ = i + 1;
            return found_[i].second;
        }
    const int column = table_.ColumnIndexOf(name);
    found_.emplace_back(name, column);
    next_ = found_.size();
    return column;
}

std::string ColumnText(const TColumnReader& t, const char* name) {
    const int column = t.IndexOf(name);
    // A null value reads as empty text, so callers cannot tell null from empty.
    return t.Table().IsAbsent(column) ? std::string() : t.Table().TextAt(column);
}

// Numeric codes compare by value and come before all non-numeric codes, which compare as text. So
// "9" sorts before "10", and "10" before "A1".
bool CodeLess(const std::string& a, const std::string& b) {
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    const bool numA = !a.empty() && *endA == '\0';
    const bool numB = !b.empty() && *endB == '\0';
    if (numA && numB) return x < y;
    if (numA != numB) return numA;
    return a < b;
}

std::vector<TCurrentRow> QueryCurrentRows(db::TSqlDatabase& db, const std::string& partCd) {
    const auto t = Open(db, partCd, kCurrentSql);
    std::vector<TCurrentRow> rows;
    rows.reserve(static_cast<std::size_t>(t->RowTotal()));
    const TColumnReader r(*t);
    for (t->Rewind(); !t->AtEnd(); t->StepForward()) {
        TCurrentRow row;
        row.BD_DetailCd = Get(r, "BD_DETAILCD");
        row.BD_Class = Get(r, "BD_CLASS");
        row.BD_Kind = Get(r, "BD_KIND");
        row.ED_NUM = Get(r, "ED_NUM");
        row.BD_Size = Get(r, "BD_SIZE");
        row.BD_Acode = Get(r, "BD_ACODE");
        row.BD_Memo = Get(r, "BD_MEMO");
        const std::string name = Get(r, "BD_NAME");
        const std::string indent = CurrentIndent(Level(r));
        row.mj_Name = indent.empty() ? std::string() : indent + name;
        const bool group = row.BD_Class == "G";
        const std::string qty = Get(r, "BD_QTY");
        // A group row shows its unit and quantity only when the quantity exceeds 1. Money prints
        // for non-group rows only.
        if (!group || TextToAmount(qty) > 1) {
            row.mj_Unit = Get(r, "BD_UNIT");
            row.mj_Qty = qty;
        }
        row.mj_Memo1 = KindName(row.BD_Kind);
        row.mj_Memo2 = ItemKindName(Get(r, "ED_ITEMKIND"));
        row.mj_EstimateGJ = CurrentReview(row.BD_Class, Get(r, "BD_ESTIMATEGJ"));
        if (!group)
            for (int m = 0; m < kMoneyCount; ++m) row.mj[m] = Get(r, kMoneyColumns[m]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Existing rows are always read. Deleted and added rows are read only when the scope asks for
// them, and added rows only for the lowest part code.
std::vector<TChangeRow> QueryChangeRows(db::TSqlDatabase& db, const std::string& partCd,
                                        TChangeScope scope) {
    std::vector<TChangeRow> rows;
    {
        const auto t = Open(db, partCd, kExistingSql.c_str());
        const TColumnReader r(*t);
        for (t->Rewind(); !t->AtEnd(); t->StepForward()) rows.push_back(ExistingChangeRow(r));
    }
    if (scope.deleted) {
        const auto t = Open(db, partCd, kDeletedSql.c_str());
        const TColumnReader r(*t);
        for (t->Rewind(); !t->AtEnd(); t->StepForward()) rows.push_back(DeletedChangeRow(r));
    }
    if (scope.added) {
        const auto first = db.OpenResult(kFirstPartSql);
        if (first->RowTotal() > 0 && Get(*first, "FIRST_CD") == partCd) {
            const auto t = db.OpenResult(kAddedSql);
            // The heading is pushed only when added items exist, and always before them.
            if (t->RowTotal() > 0) {
                TChangeRow heading;
                heading.BD_DETAILCD = "9000000";
                heading.BD_CLASS = "S";
                heading.BD_ORINAME = kAddedHeading;
                rows.push_back(std::move(heading));
            }
            const TColumnReader r(*t);
            for (t->Rewind(); !t->AtEnd(); t->StepForward()) rows.push_back(AddedChangeRow(r));
        }
    }
    // Because the sort is stable, rows with equal codes keep their insertion order, so the heading
    // stays ahead of an added row whose code is also "9000000".
    std::stable_sort(rows.begin(), rows.end(), [](const TChangeRow& a, const TChangeRow& b) {
        return CodeLess(a.BD_DETAILCD, b.BD_DETAILCD);
    });
    return rows;
}

std::string QueryPartName(db::TSqlDatabase& db, const std::string& partCd) {
    const auto t = Open(db, partCd, "SELECT BP_NAME FROM Bid_Part WHERE BP_Cd = :BP_CD");
    // An unknown part gives an empty name.
    return t->RowTotal() > 0 ? Get(*t, "BP_NAME") : std::string();
}

} // namespace tw::reports::detail
