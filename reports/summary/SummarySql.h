// The queries of the general summary and the trade summary: each summary job is a row of its
// family's table, named by its job row's `def` (the organisations with queries of their own
// have job rows of their own).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw::db {
class TSqlDatabase;
class TSqlTable;
} // namespace tw::db

#include <memory>

namespace tw::reports::summary {

// A kind that the summary lists on a row of its own under its order key.
struct TKindRow {
    const char* kind;
    const char* key; // order key; the kind itself when empty
    const char* name;
};

// A general summary job: what sets its query apart, and whether it is also exported.
struct TGeneralVariant {
    const char* name;
    // Condition on a class "S" row `D` of Bid_Detail that counts it as direct work.
    const char* direct;
    std::vector<TKindRow> kinds;
    bool textKeys = false; // order keys as texts: 21 and 22 sort before 3
    bool newItems = false; // parts add their newly registered rows; no separate-work row
    bool exported = false; // also offered as a workbook
};

// A trade summary job: what sets its query apart, and whether it is also exported.
struct TTradeVariant {
    const char* name;
    // Condition on a row `D` of Bid_Detail of the part that lists it.
    const char* listed;
    // Kinds whose rows keep their parent group off the list.
    const char* parentsOfKinds; // empty: none left out
    // Condition on a class "S" row `D` that enters the "계" row.
    const char* total;
    std::vector<TKindRow> kinds;
    bool newItems = false; // new rows, permit texts, the detail code as order key
    bool exported = false; // also offered as a workbook
};

// The families' tables, and the row named `def` (throws for a name that is none of them).
const std::vector<const TGeneralVariant*>& GeneralSummaryDefs();
const std::vector<const TTradeVariant*>& TradeSummaryDefs();
const TGeneralVariant& GeneralSummaryDef(std::string_view def);
const TTradeVariant& TradeSummaryDef(std::string_view def);

// Result columns: MJ_ORDER, PRTDATE, MJ_NAME, MJ_SIZE, MJ_QTY, MJ_UNIT, MJ_MCOST, MJ_LCOST,
// MJ_ECOST, MJ_TCOST, MJ_MECOST (material plus expenses), TEMP, MJ_CD, in print order.
std::string GeneralSummarySql(const TGeneralVariant& v);
// The name of the separate-work row by judge way.
std::string SeparateWorkName(int judgeWay);
std::unique_ptr<db::TSqlTable> QueryGeneralSummary(db::TSqlDatabase& db, const TGeneralVariant& v,
                                                   int judgeWay);

// Result columns: MJ_ORDER, BD_DETAILCD, ED_NUM, MJ_NAME (indented by level), MJ_SIZE, MJ_QTY,
// MJ_UNIT, MJ_MCOST, MJ_LCOST, MJ_ECOST, MJ_TCOST, MJ_MECOST, MJ_MEMO, PRTDATE, in print order.
std::string TradeSummarySql(const TTradeVariant& v);
// `level` is the deepest level listed.
std::unique_ptr<db::TSqlTable> QueryTradeSummary(db::TSqlDatabase& db, const TTradeVariant& v,
                                                 const std::string& partCd, int level);

// The order key of the spacer rows of a result: their amounts print empty.
bool IsSpacerKey(const std::string& key);

// The code of the part's kind (BP_PartCd), empty when the part does not exist.
std::string QueryPartKindCode(db::TSqlDatabase& db, const std::string& partCd);

} // namespace tw::reports::summary
