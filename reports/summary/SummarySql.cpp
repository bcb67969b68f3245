/*
 * Builds and opens the SQL of the general summary and the trade summary, plus small lookups. A
 * variant names the detail kinds counted as direct or listed, the kinds that get a line of their
 * own with their sort key and name, and flags for text sort keys, new items and workbook export.
 * Each query is a UNION ALL of row groups: parts or details, a total, spacer rows, per-kind lines
 * and, in the general summary, separate-work and direct-cost totals. The groups are sorted by
 * MJ_ORDER, whose key values place each group. The Query functions bind their named parameters on
 * the database before opening the text built here.
 */
#include "reports/summary/SummarySql.h"

#include "base/Text.h"
#include "bid/dm_CostSql.h"
#include "db/u_SqlDb.h"

#include <stdexcept>

namespace tw::reports::summary {
namespace {

// An SQLite expression for today's local date. It goes into every row as PRTDATE, which the report
// prints in its footer.
constexpr const char* kToday = "strftime('%Y-%m-%d', 'now', 'localtime')";

// The kinds every variant names alike.
constexpr TKindRow kPs{"4", "", "미확정설계공종(PS)"};
constexpr TKindRow kNoRates{"5", "", "제요율적용제외공종"};

// Kinds with an empty key sort by their kind number (KindKey). textKeys is false here, so MJ_ORDER
// is numeric: 1, 2, 3, 4, 5, 9, 10, 18, 21, 22.
const TGeneralVariant kGeneralDefault{
    .name = "generalSummary",
    .direct = "D.BD_Kind IN ('0', '7', '8', '11', '17')",
    .kinds = {kPs, kNoRates, {"9", "", "안전관리비"}, {"10", "", "TAB"}, {"18", "", "품질관리비"}},
};
// With text keys, MJ_ORDER compares as text: '1', '2', '21', '22', '3', '4', '5', '6', '7', '8'.
// The separate-work and direct-cost rows therefore follow the total directly.
const TGeneralVariant kGeneral10{
    .name = "generalSummaryOrganisation10",
    .direct = "D.BD_Kind IN ('0', '7')",
    .kinds =
        {kPs, kNoRates, {"8", "6", "TAB"}, {"9", "7", "설치-완제품비"}, {"10", "8", "임목폐기물"}},
    .textKeys = true,
};
const TGeneralVariant kGeneral11{
    .name = "generalSummaryOrganisation11",
    .direct = "D.BD_Kind IN ('0', '7', '11', '17')",
    .kinds = {{"4", "901", "미확정설계공종(PS)"},
              {"5", "902", "제요율적용제외공종"},
              {"9", "903", "안전관리비"},
              {"10", "904", "TAB"},
              {"12", "905", "품질시험및관리비"},
              {"13", "906", "사급자재"},
              {"14", "907", "PS공사"},
              {"15", "908", "폐기물처리"},
              {"16", "909", "지정폐기물처리비"},
              {"18", "910", "안전관리비"}},
    .textKeys = true,
};
const TGeneralVariant kGeneral13{
    .name = "generalSummaryOrganisation13",
    .direct = "D.BD_Kind IN ('0', '7', '17')",
    .kinds = {kPs,
              kNoRates,
              {"9", "", "건설공사안전관리비I"},
              {"12", "", "건설공사안전관리비II"},
              {"13", "", "TAB용역비"}},
    .exported = true,
};
// Direct rows include any other kind whose BD_NPERMITQTY is 0, besides kinds 0, 7 and 8.
const TGeneralVariant kGeneralNewItems{
    .name = "generalSummaryNewItems",
    .direct = "D.BD_Kind IN ('0', '7', '8') OR (D.BD_Kind NOT IN ('0', '4', '5', '6', '7') AND "
              "D.BD_NPERMITQTY = 0)",
    .kinds = {kPs, kNoRates},
    .textKeys = true,
    .newItems = true,
};

// Trade variants use text keys only for new items (see TradeSummarySql), so these keys are
// numeric.
const TTradeVariant kTradeDefault{
    .name = "tradeSummary",
    .listed = "D.BD_Kind IN ('0', '7', '8', '11', '17')",
    .parentsOfKinds = "'9', '10'",
    .total = "D.BD_Class = 'S' AND D.BD_Kind IN ('0', '7', '8', '11', '17')",
    .kinds = {kPs, kNoRates, {"9", "", "안전관리비"}, {"10", "", "TAB"}, {"18", "", "품질관리비"}},
};
const TTradeVariant kTrade10{
    .name = "tradeSummaryOrganisation10",
    .listed = "D.BD_Kind IN ('0', '7')",
    .parentsOfKinds = "'9', '10'",
    .total = "D.BD_Level = 1 AND D.BD_Kind IN ('0', '7')",
    .kinds =
        {kPs, kNoRates, {"8", "6", "TAB"}, {"9", "7", "설치-완제품비"}, {"10", "8", "임목폐기물"}},
};
const TTradeVariant kTrade11{
    .name = "tradeSummaryOrganisation11",
    .listed = "D.BD_Kind IN ('0', '7', '8', '11', '17')",
    .parentsOfKinds = "'9', '10'",
    .total = "D.BD_Class = 'S' AND D.BD_Kind IN ('0', '7', '8', '11', '17')",
    .kinds = {{"4", "994", "미확정설계공종(PS)"},
              {"5", "995", "제요율적용제외공종"},
              {"9", "999", "안전관리비"},
              {"10", "9910", "TAB"},
              {"12", "9912", "품질시험및관리비"},
              {"13", "9913", "사급자재비"},
              {"14", "9914", "PS공사"},
              {"15", "9915", "폐기물처리비"},
              {"16", "9916", "지정폐기물처리비"},
              {"18", "9918", "안전관리비"}},
};
const TTradeVariant kTrade13{
    .name = "tradeSummaryOrganisation13",
    .listed = "D.BD_Kind IN ('0', '7', '17')",
    .parentsOfKinds = "'9', '12', '13'",
    .total = "D.BD_Class = 'S' AND D.BD_Kind IN ('0', '7', '17')",
    .kinds = {kPs,
              kNoRates,
              {"9", "", "건설공사안전관리비I"},
              {"12", "", "건설공사안전관리비II"},
              {"13", "", "TAB용역비"}},
    .exported = true,
};
// Both kinds share one key, so their order between themselves comes from BD_DETAILCD, which holds
// the kind.
const TTradeVariant kTradeNewItems{
    .name = "tradeSummaryNewItems",
    .listed = "D.BD_Kind IN ('0', '7', '8') OR (D.BD_Kind NOT IN ('0', '4', '5', '6', '7', '8') "
              "AND D.BD_NPERMITQTY = 0)",
    .parentsOfKinds = "",
    .total = "D.BD_Level = 1 AND D.BD_Kind IN ('0', '7', '8')",
    .kinds = {{"4", "9999999999", "미확정설계공종(PS)"}, {"5", "9999999999", "제요율적용제외공종"}},
    .newItems = true,
};

// The trade summary with the new items sorts by texts: the detail codes, then these fixed keys.
constexpr const char* kTotalKey = "9999999997";
// IsSpacerKey also accepts "3", the spacer key of the numeric scheme.
constexpr const char* kSpacerKey = "9999999998";

// Used only on this file's constant keys and names.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Key(const std::string& key, bool text) {
    return text ? Quoted(key) : key;
}

// For example, kPs gives "4", and kGeneral10's TAB row gives "6".
std::string KindKey(const TKindRow& k) {
    return *k.key ? k.key : k.kind;
}

// CASE over the kind of row D giving each listed kind's key or name.
std::string KindCase(const std::vector<TKindRow>& kinds, bool names, bool textKeys) {
    // For example, {kPs} with keys, non-text gives "CASE D.BD_Kind WHEN '4' THEN 4 END"; with
    // names it gives the quoted name instead.
    std::string sql = "CASE D.BD_Kind";
    for (const TKindRow& k : kinds)
        sql += std::string(" WHEN '") + k.kind + "' THEN " +
               (names ? Quoted(k.name) : Key(KindKey(k), textKeys));
    return sql + " END";
}

// For example, {kPs, kNoRates} gives "'4', '5'", ready for an IN list.
std::string KindList(const std::vector<TKindRow>& kinds) {
    std::string list;
    for (const TKindRow& k : kinds)
        list += (list.empty() ? "'" : ", '") + std::string(k.kind) + "'";
    return list;
}

// The four sums of cost x BD_SumPQty of rows D.
std::string WeightedSums() {
    // The text ends in ", ", so the caller must follow it with one more column, such as TOT's "0
    // AS X".
    std::string sql;
    for (const char* c : {"M", "L", "E", "T"})
        sql += std::string("IFNULL(SUM(D.BD_") + c + "Cost * D.BD_SumPQty), 0) AS " + c + ", ";
    return sql;
}

// The name indented by two blanks per level below 1; levels beyond 12 have none.
std::string IndentedName(const char* row) {
    // Level 1 gets no blanks, level 3 gets 4 and level 12 gets all 22. A NULL name becomes ''.
    const std::string r = row;
    return "CASE WHEN " + r + ".BD_Level BETWEEN 1 AND 12 THEN substr('" + std::string(22, ' ') +
           "', 1, 2 * (" + r + ".BD_Level - 1)) || IFNULL(" + r + ".BD_Name, '') ELSE '' END";
}

} // namespace

// Variants are looked up in this order. Each name is distinct, so the first match is the only one.
const std::vector<const TGeneralVariant*>& GeneralSummaryDefs() {
    static const std::vector<const TGeneralVariant*> defs = {
        &kGeneralDefault, &kGeneral10, &kGeneral11, &kGeneral13, &kGeneralNewItems};
    return defs;
}

const std::vector<const TTradeVariant*>& TradeSummaryDefs() {
    static const std::vector<const TTradeVariant*> defs = {&kTradeDefault, &kTrade10, &kTrade11,
                                                           &kTrade13, &kTradeNewItems};
    return defs;
}

// Matching is exact. An unknown name, including "", throws logic_error.
const TGeneralVariant& GeneralSummaryDef(std::string_view name) {
    for (const TGeneralVariant* d : GeneralSummaryDefs())
        if (name == d->name) return *d;
    throw std::logic_error("no general summary is named \"" + std::string(name) + "\"");
}

const TTradeVariant& TradeSummaryDef(std::string_view name) {
    for (const TTradeVariant* d : TradeSummaryDefs())
        if (name == d->name) return *d;
    throw std::logic_error("no trade summary is named \"" + std::string(name) + "\"");
}

// Judge ways 5 to 8, 11 and 13 get the first label; every other value gets the second.
std::string SeparateWorkName(int judgeWay) {
    const bool separate = (judgeWay >= 5 && judgeWay <= 8) || judgeWay == 11 || judgeWay == 13;
    return separate ? "별도세부공종" : "제30조제4호에 따른 별도 공종";
}

std::string GeneralSummarySql(const TGeneralVariant& v) {
    const bool t = v.textKeys;
    // For new items, each part's sum also adds that part's BID_DETAILNEWREG costs, taken as plain
    // sums without the quantity weighting.
    auto newSum = [&](const char* c) {
        return v.newItems ? std::string(" + IFNULL((SELECT SUM(N.BD_") + c +
                                "Cost) FROM BID_DETAILNEWREG N WHERE N.BP_Cd = P.BP_Cd), 0)"
                          : std::string();
    };
    // The inner JOIN with DIR means a part with no direct rows gets no line.
    std::string parts = "PARTS AS (SELECT P.BP_Cd AS CD, P.BP_PartCd AS NAME";
    for (const char* c : {"M", "L", "E", "T"})
        parts += std::string(", SUM(D.BD_") + c + "Cost * D.BD_SumPQty)" + newSum(c) + " AS " + c;
    parts += " FROM Bid_Part P JOIN DIR D ON D.BP_Cd = P.BP_Cd GROUP BY P.BP_Cd)";

    // DIR holds the summary-class ('S') rows of the variant's direct kinds across all parts. TOT
    // totals them with the quantity weighting.
    std::string sql = "WITH DIR AS (SELECT D.* FROM Bid_Detail D WHERE D.BD_Class = 'S' AND (" +
                      std::string(v.direct) + ")), " + parts + ", TOT AS (SELECT " +
                      WeightedSums() + "0 AS X FROM DIR D)";
    if (!v.newItems) {
        // Separate work: the added rows and the added quantities at the unit prices.
        sql += ", SEP AS (SELECT A.M + Q.M AS M, A.L + Q.L AS L, A.E + Q.E AS E FROM (SELECT "
               "IFNULL(SUM(BDA_MCost), 0) AS M, IFNULL(SUM(BDA_LCost), 0) AS L, "
               "IFNULL(SUM(BDA_ECost), 0) AS E FROM BID_DETAILADD) A, (SELECT ";
        // A comma follows M and L and a blank follows E, so the list ends before FROM.
        for (const char* c : {"M", "L", "E"})
            sql += std::string("IFNULL(SUM(") +
                   bid::CutAmount(std::string("Q.BD_ADDQTY * D.BD_") + c + "Price") + "), 0) AS " +
                   c + (c[0] == 'E' ? " " : ", ");
        sql += "FROM Bid_DETAILAddqty Q JOIN Bid_Detail D ON D.BP_Cd = Q.BP_Cd AND "
               "D.BD_DetailCd = Q.BD_DetailCd) Q WHERE EXISTS (SELECT 1 FROM BID_DETAILADD) OR "
               "EXISTS (SELECT 1 FROM Bid_DETAILAddqty))";
    }
    const std::string today = kToday;
    // Part lines use key 1, quantity 1 and unit 식. MJ_SUB carries the part code so the parts sort
    // among themselves.
    sql += " SELECT * FROM (SELECT " + Key("1", t) + " AS MJ_ORDER, " + today +
           " AS PRTDATE, NAME AS MJ_NAME, '' AS MJ_SIZE, 1 AS MJ_QTY, '식' AS MJ_UNIT, M AS "
           "MJ_MCOST, L AS MJ_LCOST, E AS MJ_ECOST, T AS MJ_TCOST, M + E AS MJ_MECOST, '' AS "
           "TEMP, CD AS MJ_CD, CD AS MJ_SUB FROM PARTS";
    // The total has a NULL quantity, so that cell prints blank.
    sql += " UNION ALL SELECT " + Key("2", t) + ", " + today +
           ", '계', '', NULL, '', M, L, E, T, M + E, '', '', '' FROM TOT";
    // One spacer row for each MJ_Loop number below 4. Only number 3 has a caption, and MJ_SUB
    // orders them by that number.
    sql += " UNION ALL SELECT " + Key("3", t) + ", " + today +
           ", CASE WHEN L.ML_NUM = 3 THEN '(별도계산항목)' ELSE '' END, '', NULL, '', NULL, NULL, "
           "NULL, NULL, NULL, '', '', L.ML_NUM FROM MJ_Loop L WHERE L.ML_NUM < 4";
    // One line per listed kind that has 'S' rows anywhere in the bid, not only among direct rows.
    // A kind without rows gets no line. The column after the weighted sums is MJ_MECOST.
    sql += " UNION ALL SELECT " + KindCase(v.kinds, false, t) + ", " + today + ", " +
           KindCase(v.kinds, true, t) + ", '', 1, '식', " + WeightedSums() +
           "IFNULL(SUM(D.BD_MCost * D.BD_SumPQty), 0) + IFNULL(SUM(D.BD_ECost * D.BD_SumPQty), "
           "0), '', D.BD_Kind, D.BD_Kind FROM Bid_Detail D WHERE D.BD_Class = 'S' AND D.BD_Kind "
           "IN (" +
           KindList(v.kinds) + ") GROUP BY D.BD_Kind";
    // Here the direct-cost total is the sum of the part lines, which already include the new
    // items.
    if (v.newItems) {
        sql += " UNION ALL SELECT " + Key("22", t) + ", " + today +
               ", '직접공사비 계', '', NULL, '', IFNULL(SUM(M), 0), IFNULL(SUM(L), 0), "
               "IFNULL(SUM(E), 0), IFNULL(SUM(T), 0), IFNULL(SUM(M + E), 0), '', '', '' FROM PARTS";
    } else {
        sql += " UNION ALL SELECT " + Key("21", t) + ", " + today +
               ", :AddName, '', NULL, '', M, L, E, M + L + E, M + E, '', '', '' FROM SEP";
        sql += " UNION ALL SELECT " + Key("22", t) + ", " + today +
               ", '직접공사비 계', '', NULL, '', SEP.M + TOT.M, SEP.L + TOT.L, SEP.E + TOT.E, "
               "SEP.M + SEP.L + SEP.E + TOT.T, SEP.M + SEP.E + TOT.M + TOT.E, '', '', '' FROM "
               "SEP, TOT";
    }
    // Rows sort by key, then by MJ_SUB as a number and then as text. So part codes "2" and "10"
    // sort 2 before 10 within key 1.
    sql += ") ORDER BY MJ_ORDER, CAST(MJ_SUB AS INTEGER), MJ_SUB";
    return sql;
}

std::unique_ptr<db::TSqlTable> QueryGeneralSummary(db::TSqlDatabase& db, const TGeneralVariant& v,
                                                   int judgeWay) {
    // :AddName is bound only for the variants whose SQL uses it, and it must be bound before the
    // query opens.
    if (!v.newItems) db.AddTextParam(":AddName", SeparateWorkName(judgeWay));
    return db.OpenResult(GeneralSummarySql(v));
}

std::string TradeSummarySql(const TTradeVariant& v) {
    const bool t = v.newItems; // the new items key by text
    const std::string today = kToday;
    // Every branch of the UNION must give these 14 columns in this order: key, BD_DETAILCD,
    // ED_NUM, name, size, quantity, unit, four costs, material plus expenses, memo and PRTDATE.
    auto itemColumns = [&](const char* r, const std::string& key, const std::string& memo) {
        const std::string p = std::string(r) + ".";
        return "SELECT " + key + " AS MJ_ORDER, " + p + "BD_DetailCd AS BD_DETAILCD, " + p +
               "ED_NUM AS ED_NUM, " + IndentedName(r) + " AS MJ_NAME, " + p +
               "BD_Size AS MJ_SIZE, " + p + "BD_Qty AS MJ_QTY, " + p + "BD_Unit AS MJ_UNIT, " + p +
               "BD_MCost AS MJ_MCOST, " + p + "BD_LCost AS MJ_LCOST, " + p +
               "BD_ECost AS MJ_ECOST, " + p + "BD_TCost AS MJ_TCOST, IFNULL(" + p +
               "BD_MCost, 0) + IFNULL(" + p + "BD_ECost, 0) AS MJ_MECOST, " + memo +
               " AS MJ_MEMO, " + today + " AS PRTDATE";
    };
    std::string memo = "D.BD_Memo";
    // For 'S' rows with new items, the memo gains a tag chosen by BD_NPERMITQTY and
    // BD_NPERMITTYPE.
    if (v.newItems)
        memo = "IFNULL(D.BD_Memo, '') || CASE WHEN D.BD_Class = 'S' THEN CASE WHEN "
               "D.BD_NPERMITQTY = 0 AND D.BD_NPERMITTYPE = 1 THEN ' 가설공종' WHEN "
               "D.BD_NPERMITQTY = 0 AND D.BD_NPERMITTYPE = 0 THEN ' 주요공종' WHEN "
               "D.BD_NPERMITQTY = 1 THEN ' 일반공종' ELSE '' END ELSE '' END";
    // With new items, each detail row is keyed by its own code. Otherwise every detail row has key
    // 1 and sorts by BD_DETAILCD within it.
    std::string sql =
        "SELECT * FROM (" + itemColumns("D", v.newItems ? "D.BD_DetailCd" : Key("1", t), memo) +
        " FROM Bid_Detail D WHERE D.BP_Cd = :BP_Cd AND D.BD_Level <= :Level AND (" + v.listed + ")";
    // Drops any detail row of the part that is the BD_PCd of a row of the given kinds. The
    // new-items variant gives an empty list and drops nothing.
    if (*v.parentsOfKinds)
        sql += std::string(" AND D.BD_DetailCd NOT IN (SELECT X.BD_PCd FROM Bid_Detail X WHERE "
                           "X.BP_Cd = :BP_Cd AND X.BD_PCd IS NOT NULL AND X.BD_Kind IN (") +
               v.parentsOfKinds + "))";
    // New registrations join the details under the same level limit, each keyed by its own code.
    if (v.newItems)
        sql += " UNION ALL " +
               itemColumns("N", "N.BD_DetailCd",
                           "IFNULL(N.BD_Memo, '') || CASE N.BD_NPERMITTYPE WHEN 1 THEN ' 가설공종' "
                           "WHEN 0 THEN ' 주요공종' ELSE '' END") +
               " FROM BID_DETAILNEWREG N WHERE N.BP_Cd = :BP_Cd AND N.BD_Level <= :Level";
    // The total uses the variant's own condition and ignores :Level, so a shallow level still
    // prints the whole part's total.
    sql += " UNION ALL SELECT " + (t ? Quoted(kTotalKey) : Key("2", t)) +
           ", '', '', '계', '', NULL, '', IFNULL(SUM(D.BD_MCost), 0), IFNULL(SUM(D.BD_LCost), 0), "
           "IFNULL(SUM(D.BD_ECost), 0), IFNULL(SUM(D.BD_TCost), 0), IFNULL(SUM(D.BD_MCost), 0) + "
           "IFNULL(SUM(D.BD_ECost), 0), '', " +
           today + " FROM Bid_Detail D WHERE D.BP_Cd = :BP_Cd AND (" + v.total + ")";
    // Spacer rows put ML_NUM in BD_DETAILCD, which orders them under their common key.
    sql += " UNION ALL SELECT " + (t ? Quoted(kSpacerKey) : Key("3", t)) +
           ", L.ML_NUM, '', CASE WHEN L.ML_NUM = 3 THEN '(별도계산항목)' ELSE '' END, '', NULL, "
           "'', NULL, NULL, NULL, NULL, NULL, '', " +
           today + " FROM MJ_Loop L WHERE L.ML_NUM < 4";
    // Kind lines ignore :Level, and their BD_DETAILCD holds the kind.
    sql += " UNION ALL SELECT " + KindCase(v.kinds, false, t) + ", D.BD_Kind, '', " +
           KindCase(v.kinds, true, t) + ", '', 1, '식', " + WeightedSums() +
           "IFNULL(SUM(D.BD_MCost * D.BD_SumPQty), 0) + IFNULL(SUM(D.BD_ECost * D.BD_SumPQty), "
           "0), '', " +
           today +
           " FROM Bid_Detail D WHERE D.BP_Cd = :BP_Cd AND D.BD_Class = 'S' AND D.BD_Kind IN (" +
           KindList(v.kinds) + ") GROUP BY D.BD_Kind";
    // Numeric keys give details, then the total (2), then spacers (3), then the kind lines. With
    // new items, the fixed keys 9999999997 to 9999999999 follow the detail codes.
    sql += ") ORDER BY MJ_ORDER, BD_DETAILCD";
    return sql;
}

std::unique_ptr<db::TSqlTable> QueryTradeSummary(db::TSqlDatabase& db, const TTradeVariant& v,
                                                 const std::string& partCd, int level) {
    // :BP_Cd is bound once and used by every branch and subquery that names it.
    db.AddTextParam(":BP_Cd", partCd);
    db.AddIntegerParam(":Level", level);
    return db.OpenResult(TradeSummarySql(v));
}

// "3" is the spacer key of both the numeric variants and the general text-key variants; kSpacerKey
// is that of the trade new-items variant.
bool IsSpacerKey(const std::string& key) {
    return key == "3" || key == kSpacerKey;
}

std::string QueryPartKindCode(db::TSqlDatabase& db, const std::string& partCd) {
    db.AddTextParam(":BP_Cd", partCd);
    const auto rows = db.OpenResult("SELECT BP_PartCd FROM Bid_Part WHERE BP_Cd = :BP_Cd");
    // An unknown part gives an empty code. A found code is trimmed of blanks.
    return rows->RowTotal() > 0 ? Trimmed(rows->TextByName("BP_PartCd")) : std::string();
}

} // namespace tw::reports::summary
