// The construction cost rows: the priced statement arranged as the printed cost layout, in one
// statement whose row groups differ slightly between the four members.
#include "bid/CodeTexts.h"
#include "bid/dm_CostSql.h"
#include "bid/u_dm_main.h"

#include <string>

namespace tw::bid {

using namespace db;

namespace {

using M = TCostRowsMember;

const char* const kFive = "('0','4','5','6','7')";
const char* const kEight = "('0','4','5','6','7','9','12','18')";

// Statement lines whose material, labour and expense amounts make the direct sums.
std::string DirectLine(M m) {
    switch (m) {
    case M::A:
        return "(D.BD_Class = 'S' AND (D.BD_Kind IN ('0','7') OR "
               "(D.BD_Kind NOT IN ('0','4','5','6','7') AND D.BD_NPERMITQTY = 0)))";
    case M::B:
        return "((D.BD_Class = 'S' AND D.BD_Kind IN ('0','7')) OR "
               "(D.BD_Kind NOT IN ('0','4','5','6','7') AND D.BD_NPERMITQTY = 0))";
    default:
        return "(D.BD_Class = 'S' AND D.BD_Kind IN ('0','7'))";
    }
}

// Lines of the grand total (with the position rule) and of the contract total (without it).
std::string TotalLine(M m, bool positionRule) {
    const std::string pos = positionRule
                                ? " AND (D.BD_SundryPos < '6' OR D.BD_SundryPos IS NULL OR "
                                  "D.BD_SundryPos = '')"
                                : "";
    const std::string outside = "(D.BD_Kind NOT IN ('0','4','5','6','7') AND D.BD_NPERMITQTY = 0)";
    switch (m) {
    case M::A:
        return "(D.BD_Class = 'S'" + pos + " AND (D.BD_Kind IN " + kFive + " OR " + outside + "))";
    case M::B:
        if (positionRule)
            return "((D.BD_Class = 'S'" + pos + " AND D.BD_Kind IN " + kFive + ") OR " + outside +
                   ")";
        return "((D.BD_Class = 'S' AND D.BD_Kind IN " + std::string(kFive) + ") OR " + outside +
               ")";
    case M::C:
        return "(D.BD_Class = 'S'" + pos + " AND D.BD_Kind IN " + kFive + ")";
    case M::D:
        return "(D.BD_Class = 'S'" + pos + " AND D.BD_Kind IN " + kEight + ")";
    }
    return "0";
}

// The sum of one amount column over the statement lines of a condition, the added lines, the
// newly registered lines (member B) and the added quantities; NULL only when all are empty.
// column is "M", "L", "E" or "T" (T: the three added-quantity amounts together).
std::string ExtendedSum(M m, const std::string& lineCondition, char column) {
    const std::string c(1, column);
    std::string sql = "(SELECT SUM(v) FROM (SELECT D.BD_" + c +
                      "Cost AS v FROM Bid_Detail D WHERE " + lineCondition +
                      " UNION ALL SELECT BDA_" + c + "COST FROM BID_DETAILADD";
    if (m == M::B) sql += " UNION ALL SELECT BD_" + c + "COST FROM BID_DETAILNEWREG";
    sql += " UNION ALL SELECT ";
    if (column == 'T')
        sql += CutAmount("Q.BD_ADDQTY * D.BD_MPrice") + " + " +
               CutAmount("Q.BD_ADDQTY * D.BD_LPrice") + " + " +
               CutAmount("Q.BD_ADDQTY * D.BD_EPrice");
    else
        sql += CutAmount("Q.BD_ADDQTY * D.BD_" + c + "Price");
    sql += " FROM Bid_DETAILAddqty Q JOIN Bid_Detail D ON D.BP_Cd = Q.BP_Cd AND "
           "D.BD_DetailCd = Q.BD_DetailCd))";
    return sql;
}

const TTargetLabels& TargetLabels(M m) {
    switch (m) {
    case M::A:
        return kConstructionTargetsA;
    case M::B:
        return kConstructionTargetsB;
    case M::C:
        return kConstructionTargetsC;
    case M::D:
        break;
    }
    return kConstructionTargetsD;
}

// The rate and second rate of a statement line, each empty when 0.
const char* const kRates = "CASE WHEN D.BD_Qty = 0 THEN '' ELSE D.BD_Qty END, D.BD_SumPQty, "
                           "CASE WHEN D.BD_DRate = 0 THEN '' ELSE D.BD_DRate END";

std::string InnerRows(M m) {
    const std::string dm = ExtendedSum(m, DirectLine(m), 'M');
    const std::string dl = ExtendedSum(m, DirectLine(m), 'L');
    const std::string de = ExtendedSum(m, DirectLine(m), 'E');
    const std::string empty7 = "'', '', '', '', '', '', ''";

    // 1. Direct cost lines of positions 1 to 3.
    std::string sql = "SELECT '0' AS DCD, L.ML_NUM AS POS, CASE L.ML_NUM WHEN 1 THEN "
                      "'      직접재료비' WHEN 2 THEN '      직접노무비' ELSE '      산출경비' END "
                      "AS N1, '' AS N2, CASE L.ML_NUM WHEN 1 THEN S.M WHEN 2 THEN S.L ELSE S.E "
                      "END AS TCOST, '0' AS CLS, '' AS RATE, '' AS TGT, '' AS DRATE, '' AS MEMO, "
                      "'' AS KIND, '' AS HRATE, '' AS ADDCOST FROM MJ_Loop L, (SELECT " +
                      dm + " AS M, " + dl + " AS L, " + de + " AS E) S WHERE L.ML_NUM < 4";

    // 2. Overhead lines of the part, once per header row.
    sql += " UNION ALL SELECT D.BD_DetailCd, D.BD_SundryPos, '      ', D.BD_Name, D.BD_TCost, "
           "D.BD_SundryPos, " +
           std::string(kRates) +
           ", D.BD_Memo, D.BD_EstimateGJ, I.BI_HRATE, I.BI_ADDCOST FROM Bid_Detail D, Bid_Info I "
           "WHERE D.BP_Cd = :BP_Cd AND D.BD_Class = 'S' AND D.BD_SundryPos IN ('1','2','3') AND "
           "D.BD_Kind = '6'";

    // 3. Position subtotals: the direct sum and the overhead lines of every part.
    sql += " UNION ALL SELECT 's', L.ML_NUM, CASE L.ML_NUM WHEN 1 THEN '    재료비' WHEN 2 THEN "
           "'    노무비' ELSE '    경비' END, '', (SELECT SUM(v) FROM (SELECT CASE L.ML_NUM WHEN 1 "
           "THEN S.M WHEN 2 THEN S.L ELSE S.E END AS v UNION ALL SELECT D.BD_TCost FROM "
           "Bid_Detail D WHERE D.BD_Class = 'S' AND D.BD_Kind = '6' AND D.BD_SundryPos = "
           "CAST(L.ML_NUM AS TEXT))), '', " +
           empty7 + " FROM MJ_Loop L, (SELECT " + dm + " AS M, " + dl + " AS L, " + de +
           " AS E) S WHERE L.ML_NUM < 4";

    // 4. Net construction cost heading.
    std::string heading;
    switch (m) {
    case M::A:
        heading = "''";
        break;
    case M::B:
        heading = ExtendedSum(m,
                              "(D.BD_Kind IN ('0','7') OR (D.BD_Class = 'S' AND D.BD_Kind = '6' "
                              "AND D.BD_SundryPos < '4') OR (D.BD_Kind NOT IN "
                              "('0','4','5','6','7') AND D.BD_NPERMITQTY = 0))",
                              'T');
        break;
    case M::C:
        heading = ExtendedSum(m,
                              "(D.BD_Class = 'S' AND (D.BD_Kind IN ('0','7') OR (D.BD_Kind = "
                              "'6' AND D.BD_SundryPos < '4')))",
                              'T');
        break;
    case M::D:
        heading = ExtendedSum(m,
                              "(D.BD_Class = 'S' AND (D.BD_Kind IN ('0','7','9','12','18') OR "
                              "(D.BD_Kind = '6' AND D.BD_SundryPos < '4')))",
                              'T');
        break;
    }
    sql += " UNION ALL SELECT 's', '0', '순공사원가', '', " + heading + ", '4', " + empty7;

    // 5. Lines after the net construction cost, grouped by name.
    sql += " UNION ALL SELECT MAX(D.BD_DetailCd), '4', '', D.BD_Name, SUM(D.BD_TCost), '4', "
           "CASE WHEN MAX(D.BD_Qty) = 0 THEN '' ELSE MAX(D.BD_Qty) END, MAX(D.BD_SumPQty), "
           "CASE WHEN MAX(D.BD_DRate) = 0 THEN '' ELSE MAX(D.BD_DRate) END, MAX(D.BD_Memo), "
           "MAX(D.BD_EstimateGJ), '', '' FROM Bid_Detail D WHERE D.BD_Level = 1 AND "
           "D.BD_SundryPos = '4' GROUP BY D.BD_Name";

    // Safety and quality costs of member D.
    if (m == M::D) {
        sql += " UNION ALL SELECT '999999999', '3', '      ', K.NAME, K.T, '3', " + empty7 +
               " FROM (SELECT N.NAME, (SELECT IFNULL(SUM(D.BD_TCost), 0) FROM Bid_Detail D "
               "WHERE D.BD_Class = 'S' AND D.BD_Kind = N.KIND) AS T FROM (SELECT '9' AS KIND, "
               "'안전관리비A' AS NAME UNION ALL SELECT '12', '안전관리비B' UNION ALL SELECT '18', "
               "'품질관리비') N) K WHERE K.T > 0";
    }

    // 6 and 7. Provisional sum and the trades excluded from the rates.
    sql += " UNION ALL SELECT '0', '5', '미확정설계공종(PS)', '', (SELECT SUM(D.BD_TCost) FROM "
           "Bid_Detail D WHERE D.BD_Class = 'S' AND D.BD_Kind = '4'), '5', '', '', '', '', '4', "
           "'', ''";
    sql += " UNION ALL SELECT '0', '5', '제요율적용제외공종', '', (SELECT SUM(D.BD_TCost) FROM "
           "Bid_Detail D WHERE D.BD_Class = 'S' AND D.BD_Kind = '5'), '6', '', '', '', '', '5', "
           "'', ''";

    // 8. Grand total.
    sql += " UNION ALL SELECT 's', '6', '[총합계]', '', " +
           ExtendedSum(m, TotalLine(m, true), 'T') + ", '7', " + empty7;

    // 9. Lines after the grand total.
    sql += " UNION ALL SELECT D.BD_DetailCd, '7', '', D.BD_Name, D.BD_TCost, '7', " +
           std::string(kRates) +
           ", D.BD_Memo, D.BD_EstimateGJ, '', '' FROM Bid_Detail D WHERE D.BD_Level = 1 AND "
           "D.BD_SundryPos = '6'";

    // 10. Contract total.
    const std::string contract = ExtendedSum(m, TotalLine(m, false), 'T');
    sql += " UNION ALL SELECT 's', '8', '[도급비계]', '', " + contract + ", '8', " + empty7;

    if (m != M::D) {
        // 11. Client-supplied materials.
        sql += " UNION ALL SELECT '_', '9', CASE (SELECT BP_GOVSUPP_TYPE FROM Bid_Part LIMIT 1) "
               "WHEN 0 THEN '[도급자설치 관급자재대(부가가치세별도)]' WHEN 1 THEN "
               "'[도급자설치 관급자재대(부가가치세포함)]' END, '', (SELECT SUM(BP_GovSupp) FROM "
               "Bid_Part), '9', " +
               empty7;
        return sql;
    }

    // Member D: total construction cost, the three client-supplied rows and the sundry rows.
    sql += " UNION ALL SELECT 's', '90', '[총공사비계]', '', (SELECT SUM(v) FROM (SELECT " +
           contract +
           " AS v UNION ALL SELECT SE_TCOST FROM BID_SUNDRYINFO WHERE SE_DES <> '지급자재비' "
           "UNION ALL SELECT BP_GOVSUPP + BP_GOVSUPP2 FROM Bid_Part)), '8', " +
           empty7;
    sql += " UNION ALL SELECT '_' || L.ML_NUM, '9', CASE L.ML_NUM WHEN 1 THEN CASE G.TY WHEN 0 "
           "THEN '[지급자재비(부가가치세포함)]' WHEN 1 THEN '[지급자재비부가가치세포함)]' END "
           "WHEN 2 THEN '   지급자재비(설치도)' ELSE '   지급자재비(납품도)' END, '', CASE "
           "L.ML_NUM WHEN 1 THEN G.T WHEN 2 THEN G.G1 ELSE G.G2 END, G.LV, " +
           empty7 +
           " FROM MJ_Loop L, (SELECT SUM(P.BP_GOVSUPP + P.BP_GOVSUPP2) AS T, SUM(P.BP_GOVSUPP) "
           "AS G1, SUM(P.BP_GOVSUPP2) AS G2, MAX(P.BP_GOVSUPP_TYPE) AS TY, MAX(S.SE_LEVEL) AS LV "
           "FROM Bid_Part P LEFT JOIN BID_SUNDRYINFO S ON S.SE_DES = '지급자재비') G WHERE "
           "L.ML_NUM < 4";
    sql += " UNION ALL SELECT '_', '9', SE_DES, '', SE_TCOST, SE_LEVEL, '', 7, '', '', '', '', "
           "'' FROM BID_SUNDRYINFO WHERE SE_DES <> '지급자재비'";
    return sql;
}

} // namespace

std::unique_ptr<TSqlTable> Tdm_main::QueryConstructionCostRows(const std::string& partCd,
                                                               TCostRowsMember member) {
    const std::string ratio =
        member == M::C ? "CASE WHEN IFNULL(RATE, '') = '' THEN '' ELSE RATE || '%' END"
                       : "CASE WHEN IFNULL(RATE, '') = '' THEN '' WHEN IFNULL(DRATE, '') = '' "
                         "THEN RATE || '%' ELSE RATE || '%(' || DRATE || ')' END";
    // Amounts and rates come back as texts so that a whole first row does not fix the column
    // to integers and cut later fractions.
    const std::string sql =
        "SELECT 'a' || DCD AS MJ_DETAILCD, 'a' || POS AS MJ_POS, N1 || N2 AS MJ_WONNAME, "
        "CAST(TCOST AS TEXT) AS MJ_TCOST, 'a' || CLS AS MJ_CLASS, " +
        ratio + " AS MJ_RATIO, " + TargetLabelSql(TargetLabels(member), "TGT") +
        " AS MJ_TARGETID, CAST(DRATE AS TEXT) AS MJ_DRATE, MEMO AS MJ_MEMO, KIND AS MJ_KIND, "
        "CAST(HRATE AS TEXT) AS MJ_HRATE, CAST(ADDCOST AS TEXT) AS MJ_COST FROM (" +
        InnerRows(member) + ") WHERE TCOST IS NOT NULL ORDER BY MJ_POS, MJ_CLASS, MJ_DETAILCD";
    TSqlDatabase& db = Main();
    db.AddTextParam(":BP_Cd", partCd);
    return db.OpenResult(sql);
}

} // namespace tw::bid
