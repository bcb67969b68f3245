// The rows of the bid detail statement of one work part: the current statement (one printed
// line per item) and the change statement (the first design over what the bidder changed).
// Stored columns are read with the part code bound as a parameter; the derived columns are
// worked out here.
#pragma once

#include "bid/CodeTexts.h"
#include "db/u_SqlDb.h"

#include <string>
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

// BP_NAME of the part; empty when there is no such part.
std::string QueryPartName(db::TSqlDatabase& db, const std::string& partCd);

} // namespace tw::reports::detail
