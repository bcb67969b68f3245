// The rows of the bid detail statement of one work part: the current statement (one printed
// line per item) and the change statement (the first design over what the bidder changed).
// Stored columns are read with the part code bound as a parameter; the derived columns are
// worked out here.
#pragma once

#include "bid/CodeTexts.h"
#include "db/u_SqlDb.h"

#include <string>
#include <utility>
#include <vector>

namespace tw::reports::detail {

// Eight money values: unit prices and amounts of material, labour, expenses and their total.
enum TMoney { kMPrice, kLPrice, kEPrice, kTPrice, kMCost, kLCost, kECost, kTCost, kMoneyCount };

// One line of the current statement.
struct TCurrentRow {
    std::string BD_DetailCd;
    std::string BD_Class;
    std::string BD_Kind;
    std::string ED_NUM;
    std::string BD_Size;
    std::string BD_Acode;
    std::string BD_Memo;
    std::string mj_Name; // indented by level
    std::string mj_Unit; // trade groups: only with a quantity above 1
    std::string mj_Qty;
    std::string mj_Memo1; // the kind's name
    std::string mj_Memo2; // the item kind's name
    std::string mj_EstimateGJ;
    std::string mj[kMoneyCount]; // empty for trade groups
};

// One row of the change statement: an upper line (first design) and a lower line (changes).
struct TChangeRow {
    std::string BD_DETAILCD;
    std::string BD_CLASS;
    std::string SECTION1;
    std::string ED_NUM;
    std::string BD_ORINAME;
    std::string BD_ORISIZE;
    std::string BD_ORIUNIT;
    std::string BD_ORIQTY;
    std::string ori[kMoneyCount];
    std::string BD_ACODE;
    std::string BD_ORICODE;
    std::string BD_ESTIMATEGJ;
    std::string BD_MEMO;
    std::string BD_MEMO2;
    std::string SECTION2;
    std::string BD_NAME;
    std::string BD_SIZE;
    std::string BD_UNIT;
    std::string BD_QTY;
    std::string cur[kMoneyCount];
    std::string BP_CD;     // the part, for statements over every part
    std::string BD_REASON; // why the quantity changed, where a statement prints it
};

// Which rows the change statement holds besides the existing ones.
struct TChangeScope {
    bool deleted = true; // the deleted rows of the part
    bool added = true;   // on the first part: the heading row and the newly registered items
};

inline constexpr const char* kAddedHeading = "새로운 공종별 목적물 물량(세부공종)";
inline constexpr const char* kNoReview = bid::kNoReview;

std::vector<TCurrentRow> QueryCurrentRows(db::TSqlDatabase& db, const std::string& partCd);
std::vector<TChangeRow> QueryChangeRows(db::TSqlDatabase& db, const std::string& partCd,
                                        TChangeScope scope);

// The pieces of the change statement that other change statements share.

// A number in plain decimal notation (never "1E-5"), at most 15 significant digits.
std::string PlainNumber(long double value);
// A result set read by column names, each name found once for the set: a row reads some thirty
// columns, and finding each of them by name was most of reading it. Names are kept by their
// address, so they must outlive the reader (the literals and tables of names do).
class TColumnReader {
public:
    TColumnReader(const db::TSqlTable& table) : table_(table) {} // NOLINT: a table reads as one
    const db::TSqlTable& Table() const { return table_; }
    // As ColumnIndexOf finds it.
    int IndexOf(const char* name) const;

private:
    const db::TSqlTable& table_;
    mutable std::vector<std::pair<const char*, int>> found_;
    mutable std::size_t next_ = 0; // the entry after the last one found
};

// The value of a column of the current row as text; NULL gives an empty text.
std::string ColumnText(const TColumnReader& t, const char* name);
// Detail codes (and part codes) compare as numbers when both are numbers, so that the added
// items (9000000 and above) follow the stored rows.
bool CodeLess(const std::string& a, const std::string& b);

// The kind's name of an item A (BC_NAME1), looked up only for the kinds whose name its remark
// prints (KindRemark: kinds 1 to 7). A kind of one character from "1" to "7" is one of those
// texts: tested so, every row is spared the look-up of a list.
inline constexpr const char* kKindNameColumn =
    "CASE WHEN A.BD_Kind BETWEEN '1' AND '7' AND LENGTH(A.BD_Kind) = 1 THEN (SELECT C.BC_NAME1 "
    "FROM BID_COMCODE C WHERE C.BC_CODEGUBUN = 'KIND' AND C.BC_CODE = A.BD_Kind) END AS BC_NAME1";

// The queries behind the change rows, without their conditions: the existing rows (as A, with
// the added quantity and the kind's name), the deleted rows and the added items.
extern const std::string& kExistingChangeSelect;
extern const char* const kDeletedChangeSelect;
extern const char* const kAddedChangeSelect;

// One change row from the current row of those queries.
TChangeRow ExistingChangeRow(const TColumnReader& t);
TChangeRow DeletedChangeRow(const TColumnReader& t);
TChangeRow AddedChangeRow(const TColumnReader& t);
// The remark of an existing item after its change text: item-kind text and kind name.
std::string KindRemark(const TColumnReader& t);
// The level's indentation of a change row's names.
std::string ChangeIndent(const TColumnReader& t);

// BP_NAME of the part; empty when there is no such part.
std::string QueryPartName(db::TSqlDatabase& db, const std::string& partCd);

} // namespace tw::reports::detail
