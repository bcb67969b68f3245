// The subcontract cost rows: for one industry, the cost layout with the bid, subcontract and
// surveyed amounts of each row. One statement put together from a head, the target label column
// and a body; the bodies differ by organisation and by the job that asks.
#include "bid/CodeTexts.h"
#include "bid/dm_CostSql.h"
#include "bid/u_dm_main.h"

#include <string>

namespace tw::bid {

using namespace db;

namespace {

enum class TBody { Default, X10, X13, X14, X14T, Y, Contract, WithNewItems };

struct TShape {
    bool twoColumn = false; // direct cost lines at position 2, two layout columns
    bool refSurvey = false; // surveyed amounts from the reference unit prices
    bool noKind = false;    // no BC_KIND column
    bool noSurvey = false;  // no BC_SURCOST column and no surveyed amounts
    bool newReg = false;    // newly registered lines add to every industry-item sum
    bool anyKind6 = false;  // the last total takes position-6 lines of any kind
    bool kind6Only = false; // the lines after the net cost are kind "6" lines only
    std::string kindFilter; // condition on the industry items of the direct sums and "[계]"
};

TShape ShapeOf(TBody body) {
    TShape s;
    s.kindFilter = " AND K NOT IN ('4','5')";
    switch (body) {
    case TBody::Default:
        break;
    case TBody::X10:
        s.kindFilter = " AND K NOT IN ('4','5','8','9','10')";
        break;
    case TBody::X13:
    case TBody::X14:
        s.twoColumn = true;
        break;
    case TBody::X14T:
        s.twoColumn = true;
        s.refSurvey = true;
        break;
    case TBody::Y:
        s.refSurvey = true;
        s.noKind = true;
        break;
    case TBody::Contract:
        s.noSurvey = true;
        s.kindFilter.clear();
        s.anyKind6 = true;
        s.kind6Only = true;
        break;
    case TBody::WithNewItems:
        s.newReg = true;
        s.kindFilter.clear();
        break;
    }
    return s;
}

// a + b where either may be absent; absent only when both are.
std::string AddMaybe(const std::string& a, const std::string& b) {
    return "(SELECT SUM(v) FROM (SELECT (" + a + ") AS v UNION ALL SELECT (" + b + ")))";
}

// The labels of the target codes: set 1 for most organisations, 2 for organisation 2, 3 for
// organisation 3, 4 for organisation 7.
const TTargetLabels& TargetLabels(int set) {
    switch (set) {
    case 2:
        return kSubcontractTargets2;
    case 3:
        return kSubcontractTargets3;
    case 4:
        return kSubcontractTargets4;
    default:
        return kSubcontractTargets1;
    }
}

// A cost line is keyed by detail code alone, and parts may number their lines alike: the line
// it belongs to is an overhead line (one with a position) before any other, the queried part's
// before another part's, so that no cost line is listed or summed twice.
std::string CostLineOwner() {
    return "(SELECT X.BP_Cd FROM Bid_Detail X WHERE CAST(X.BD_DetailCd AS TEXT) = C.BD_DetailCd "
           "ORDER BY IFNULL(X.BD_SundryPos, '') <> '' DESC, X.BP_Cd = :BP_Cd DESC, X.BP_Cd "
           "LIMIT 1)";
}

std::string CommonTables(const TShape& s) {
    auto cut = [&](const char* price) {
        std::string own = CutAmount(std::string("IFNULL(P.BD_QTY, 0) * D.") + price);
        if (!s.newReg) return own;
        return "CASE WHEN R.BP_Cd IS NULL THEN " + own + " ELSE IFNULL(" + own + ", 0) + IFNULL(" +
               CutAmount(std::string("IFNULL(P.BD_QTY, 0) * R.") + price) + ", 0) END";
    };
    std::string sql = "WITH SP AS (SELECT P.BD_QTY AS QTY, D.BD_Kind AS K, D.BD_Class AS DC, " +
                      cut("BD_MPrice") + " AS CM, " + cut("BD_LPrice") + " AS CL, " +
                      cut("BD_EPrice") + " AS CE, " +
                      CutAmount("IFNULL(P.BD_QTY, 0) * D.BD_MsPrice") + " AS VM, " +
                      CutAmount("IFNULL(P.BD_QTY, 0) * D.BD_LsPrice") + " AS VL, " +
                      CutAmount("IFNULL(P.BD_QTY, 0) * D.BD_EsPrice") +
                      " AS VE, P.BD_SUBMCOST AS SM, P.BD_SUBLCOST AS SL, P.BD_SUBECOST AS SE, "
                      "P.BD_SUBTCOST AS ST FROM BID_INDUSTRYPARTSPEC P JOIN Bid_Detail D ON "
                      "D.BP_Cd = P.BP_Cd AND D.BD_DetailCd = P.BD_DetailCd";
    if (s.newReg)
        sql += " LEFT JOIN BID_DETAILNEWREG R ON R.BP_Cd = P.BP_Cd AND "
               "R.BD_DetailCd = P.BD_DetailCd";
    sql += " WHERE P.BD_INDUSTRYCODE = :Industry), ";
    sql += "CL AS (SELECT D.BP_Cd AS BP, D.BD_DetailCd AS DCD, D.BD_Kind AS K, D.BD_Class AS DC, "
           "D.BD_SundryPos AS SPOS, D.BD_Level AS LV, D.BD_Name AS NAME, D.BD_Qty AS RATE, "
           "D.BD_SumPQty AS TGT, D.BD_DRate AS DRATE, D.BD_Memo AS MEMO, D.BD_EstimateGJ AS GJ, "
           "C.BD_DetailCd AS CDCD, C.BC_TCOST AS TC, C.BC_SUBTCOST AS SUB, C.BC_SURCOST AS SUR "
           "FROM Bid_Detail D JOIN BID_COSTACOUNT C ON C.BD_INDUSTRYCODE = :Industry AND "
           "C.BD_DetailCd = CAST(D.BD_DetailCd AS TEXT) AND D.BP_Cd = " +
           CostLineOwner() + "), ";
    sql += "INV AS (SELECT BD_INVMCOST AS IM, BD_INVLCOST AS IL, BD_INVECOST AS IE, "
           "BD_INVESTCOST AS IT FROM BID_INDUSTRYINVERST WHERE BD_INDUSTRYCODE = :Industry), ";
    sql += "DIR AS (SELECT SUM(CM) AS TM, SUM(CL) AS TL, SUM(CE) AS TE, SUM(SM) AS SM, SUM(SL) "
           "AS SL, SUM(SE) AS SE, SUM(VM) AS VM, SUM(VL) AS VL, SUM(VE) AS VE FROM SP WHERE QTY "
           "<> 0" +
           s.kindFilter + ") ";
    return sql;
}

// The three amounts (bid, subcontract, surveyed) of the direct cost line numbered by L.ML_NUM.
struct TAmounts {
    std::string tc, sub, sur;
};

TAmounts DirectAmounts(TBody body, const TShape& s) {
    const std::string survM = s.refSurvey ? "DIR.VM" : "(SELECT IM FROM INV)";
    const std::string survL = s.refSurvey ? "DIR.VL" : "(SELECT IL FROM INV)";
    const std::string survE = s.refSurvey ? "DIR.VE" : "(SELECT IE FROM INV)";
    auto pick = [](const std::string& a, const std::string& b, const std::string& c) {
        return "CASE L.ML_NUM WHEN 1 THEN " + a + " WHEN 2 THEN " + b + " ELSE " + c + " END";
    };
    TAmounts a{pick("DIR.TM", "DIR.TL", "DIR.TE"), pick("DIR.SM", "DIR.SL", "DIR.SE"),
               pick(survM, survL, survE)};
    if (body == TBody::X14 || body == TBody::X14T) {
        // Judge way type 1 puts material and expense together in the first line.
        const std::string joined = "(SELECT CAST(BI_JUDGEWAYTYPE AS INTEGER) FROM Bid_Info "
                                   "LIMIT 1) = 1";
        a.tc = "CASE WHEN " + joined + " AND L.ML_NUM = 1 THEN " + AddMaybe("DIR.TM", "DIR.TE") +
               " ELSE " + a.tc + " END";
        a.sub = "CASE WHEN " + joined + " AND L.ML_NUM = 1 THEN " + AddMaybe("DIR.SM", "DIR.SE") +
                " ELSE " + a.sub + " END";
        a.sur = "CASE WHEN " + joined + " AND L.ML_NUM = 1 THEN " + AddMaybe(survM, survE) +
                " ELSE " + a.sur + " END";
    }
    if (s.noSurvey) a.sur = "0";
    return a;
}

std::string InnerRows(TBody body, const TShape& s) {
    const TAmounts d = DirectAmounts(body, s);
    const std::string sel = "SELECT ";
    // Columns: DCD, POS, NAME, TC, SUB, SUR, CLS, RATE, TGT, DRATE, MEMO, KIND, ORD.
    std::string names;
    switch (body) {
    case TBody::X13:
        names = "CASE L.ML_NUM WHEN 1 THEN '직접재료비' WHEN 2 THEN '직접노무비' ELSE "
                "'직접공사경비' END";
        break;
    case TBody::X14:
    case TBody::X14T:
        names = "CASE WHEN (SELECT CAST(BI_JUDGEWAYTYPE AS INTEGER) FROM Bid_Info LIMIT 1) = 1 "
                "THEN CASE L.ML_NUM WHEN 1 THEN '직접재료비+기계경비' ELSE '직접노무비' END ELSE "
                "CASE L.ML_NUM WHEN 1 THEN '직접재료비' WHEN 2 THEN '직접노무비' ELSE '기계경비' "
                "END END";
        break;
    default:
        names = "CASE L.ML_NUM WHEN 1 THEN '직접재료비' WHEN 2 THEN '직접노무비' ELSE '산출경비' "
                "END";
        break;
    }
    const bool x14 = body == TBody::X14 || body == TBody::X14T;
    const std::string directPos = s.twoColumn ? "2" : "L.ML_NUM";
    const std::string directKind = x14 ? "L.ML_NUM" : "''";
    std::string directWhere = "L.ML_NUM < 4";
    if (x14)
        directWhere += " AND NOT ((SELECT CAST(BI_JUDGEWAYTYPE AS INTEGER) FROM Bid_Info LIMIT "
                       "1) = 1 AND L.ML_NUM = 3)";

    // 1. Direct cost lines.
    std::string sql = sel + "'0' AS DCD, " + directPos + " AS POS, " + names + " AS NAME, " + d.tc +
                      " AS TC, IFNULL(" + d.sub + ", 0) AS SUB, IFNULL(" + d.sur +
                      ", 0) AS SUR, 0 AS CLS, '' AS RATE, '' AS TGT, '' AS DRATE, '' AS MEMO, " +
                      directKind + " AS KIND, L.ML_NUM AS ORD FROM MJ_Loop L, DIR WHERE " +
                      directWhere;

    // 2. Overhead lines of the part.
    const std::string overheadPart = "BP = :BP_Cd AND K = '6' AND DC = 'S' AND SPOS = ";
    sql += " UNION ALL SELECT DCD, SPOS, NAME, TC, SUB, " + std::string(s.noSurvey ? "0" : "SUR") +
           ", SPOS, RATE, TGT, DRATE, MEMO, GJ, 0 FROM CL WHERE BP = :BP_Cd AND K = '6' AND DC = "
           "'S' AND SPOS IN ('1','2','3')";

    // 3. Subtotals: the direct amount of the position and the part's overhead lines there.
    std::string subTc = d.tc, subSub = d.sub, subSur = d.sur;
    std::string subWhere = "L.ML_NUM < 4";
    if (s.twoColumn) {
        // One subtotal holds every direct line; positions 1 and 3 only with overhead lines.
        const std::string all = AddMaybe(AddMaybe("DIR.TM", "DIR.TL"), "DIR.TE");
        subTc = "CASE L.ML_NUM WHEN 2 THEN " + all + " END";
        subSub = "CASE L.ML_NUM WHEN 2 THEN IFNULL(DIR.SM, 0) + IFNULL(DIR.SL, 0) + "
                 "IFNULL(DIR.SE, 0) END";
        const std::string sm = s.refSurvey ? "DIR.VM" : "(SELECT IM FROM INV)";
        const std::string sl = s.refSurvey ? "DIR.VL" : "(SELECT IL FROM INV)";
        const std::string se = s.refSurvey ? "DIR.VE" : "(SELECT IE FROM INV)";
        subSur = "CASE L.ML_NUM WHEN 2 THEN IFNULL(" + sm + ", 0) + IFNULL(" + sl +
                 ", 0) + IFNULL(" + se + ", 0) END";
        subWhere += " AND (L.ML_NUM = 2 OR EXISTS (SELECT 1 FROM CL WHERE " + overheadPart +
                    "CAST(L.ML_NUM AS TEXT)))";
    }
    const std::string atPos = " FROM CL WHERE " + overheadPart + "CAST(L.ML_NUM AS TEXT))";
    sql += " UNION ALL SELECT 's', L.ML_NUM, '[소 계]', " +
           AddMaybe(subTc, "(SELECT SUM(TC)" + atPos) + ", IFNULL(" + subSub +
           ", 0) + IFNULL((SELECT SUM(SUB)" + atPos + ", 0), " +
           (s.noSurvey ? std::string("0")
                       : "IFNULL(" + subSur + ", 0) + IFNULL((SELECT SUM(SUR)" + atPos + ", 0)") +
           ", L.ML_NUM, '', '', '', '', '', 0 FROM MJ_Loop L, DIR WHERE " + subWhere;

    // 4. Direct and overhead costs together.
    const std::string cut3 = "IFNULL(CM, 0) + IFNULL(CL, 0) + IFNULL(CE, 0)";
    const std::string ref3 = "IFNULL(VM, 0) + IFNULL(VL, 0) + IFNULL(VE, 0)";
    const std::string lines13 = " FROM CL WHERE K = '6' AND SPOS IN ('1','2','3'))";
    const std::string where4 = s.kindFilter.empty() ? "" : " WHERE 1" + s.kindFilter;
    const std::string sur4 =
        s.refSurvey ? "(SELECT SUM(" + ref3 + ") FROM SP" + where4 + ")" : "(SELECT IT FROM INV)";
    sql +=
        " UNION ALL SELECT 's', 3, " +
        std::string(s.twoColumn ? "'[직접공사비 + 간접공사비 합계]'" : "'[계]'") + ", " +
        AddMaybe("(SELECT SUM(" + cut3 + ") FROM SP" + where4 + ")", "(SELECT SUM(TC)" + lines13) +
        ", IFNULL((SELECT SUM(ST) FROM SP" + where4 + "), 0) + IFNULL((SELECT SUM(SUB)" + lines13 +
        ", 0), " +
        (s.noSurvey ? std::string("0")
                    : "IFNULL(" + sur4 + ", 0) + IFNULL((SELECT SUM(SUR)" + lines13 + ", 0)") +
        ", 4, '', '', '', '', '', 0";

    // 5. Lines after the net construction cost, grouped by name.
    sql += " UNION ALL SELECT MAX(CDCD), 4, NAME, SUM(TC), SUM(SUB), " +
           std::string(s.noSurvey ? "0" : "SUM(SUR)") +
           ", 4, MAX(RATE), MAX(TGT), MAX(DRATE), MAX(MEMO), MAX(GJ), 0 FROM CL WHERE LV = 1 AND "
           "SPOS = '4'" +
           (s.kind6Only ? " AND K = '6'" : "") + " GROUP BY NAME";

    // Separately priced kinds of organisation 10.
    if (body == TBody::X10) {
        sql += " UNION ALL SELECT '0', 5, T.NAME, (SELECT SUM(" + cut3 +
               ") FROM SP WHERE SP.K = T.K AND QTY <> 0 AND DC = 'S'), (SELECT SUM(IFNULL(SM, 0) "
               "+ IFNULL(SL, 0) + IFNULL(SE, 0)) FROM SP WHERE SP.K = T.K AND QTY <> 0 AND DC = "
               "'S'), 0, 5, '', '', '', '', T.K, 0 FROM (SELECT '8' AS K, 'TAB' AS NAME UNION ALL "
               "SELECT '9', '설치-완제품비' UNION ALL SELECT '10', '임목폐기물') T WHERE EXISTS "
               "(SELECT 1 FROM SP WHERE SP.K = T.K AND QTY <> 0 AND DC = 'S')";
    }

    // 6. Grand total.
    const std::string below6 =
        " FROM CL WHERE K = '6' AND (SPOS < '6' OR SPOS IS NULL OR SPOS = ''))";
    const std::string g6tc =
        AddMaybe("(SELECT SUM(" + cut3 + ") FROM SP)", "(SELECT SUM(TC)" + below6);
    const std::string g6sub =
        "(IFNULL((SELECT SUM(ST) FROM SP), 0) + IFNULL((SELECT SUM(SUB)" + below6 + ", 0))";
    const std::string g6sur = s.noSurvey ? std::string("0")
                                         : "(IFNULL(" +
                                               (s.refSurvey ? "(SELECT SUM(" + ref3 + ") FROM SP)"
                                                            : std::string("(SELECT IT FROM INV)")) +
                                               ", 0) + IFNULL((SELECT SUM(SUR)" + below6 + ", 0))";
    sql += " UNION ALL SELECT 's', 6, " +
           std::string(body == TBody::X13 ? "'[총합계(도급 공사비)]'" : "'[총합계]'") + ", " +
           g6tc + ", " + g6sub + ", " + g6sur + ", 7, '', '', '', '', '', 0";

    // 7. Lines after the grand total.
    const std::string afterPosCls =
        body == TBody::X13 ? "CASE WHEN GJ = 'H' THEN 8 ELSE 7 END" : "7";
    sql += " UNION ALL SELECT CDCD, " + afterPosCls + ", NAME, TC, SUB, " +
           (s.noSurvey ? "0" : "SUR") + ", " + afterPosCls +
           ", RATE, TGT, DRATE, MEMO, GJ, 0 FROM CL WHERE LV = 1 AND SPOS = '6'";

    // Estimated price of organisation 13: the grand total and the insurance line.
    if (body == TBody::X13) {
        sql += " UNION ALL SELECT 's', 7, '[추정가격(도급공사비+공사손해보험료)]', " +
               AddMaybe(g6tc, "C6.TC") + ", " + g6sub + " + IFNULL(C6.SUB, 0), " + g6sur +
               " + IFNULL(C6.SUR, 0), 8, '', '', '', '', '', 0 FROM CL C6 WHERE C6.LV = 1 AND "
               "C6.SPOS = '6' AND C6.GJ = 'C'";
    }

    // 8. Subcontract amount: the grand total and the level-1 kind "6" lines after it.
    const std::string pos6 = std::string(" FROM CL WHERE LV = 1 AND SPOS = '6'") +
                             (s.anyKind6 ? "" : " AND K = '6'") + ")";
    const std::string last = body == TBody::X13 ? "9" : "8";
    sql += " UNION ALL SELECT 's', " + last + ", '[하도급금액]', " +
           AddMaybe(g6tc, "(SELECT SUM(TC)" + pos6) + ", " + g6sub + " + IFNULL((SELECT SUM(SUB)" +
           pos6 + ", 0), " +
           (s.noSurvey ? std::string("0") : g6sur + " + IFNULL((SELECT SUM(SUR)" + pos6 + ", 0)") +
           ", " + last + ", '', '', '', '', '', 0";
    return sql;
}

std::string Statement(TBody body, int labelSet) {
    const TShape s = ShapeOf(body);
    const std::string p = "CAST(POS AS INTEGER)";
    const std::string c = "CAST(CLS AS INTEGER)";
    std::string head = "SELECT DCD AS BD_DETAILCD, " + p + " AS BC_POS, ";
    if (s.twoColumn) {
        head += "CASE " + p +
                " WHEN 2 THEN '직접공사비' WHEN 3 THEN '간접공사비' ELSE NAME END "
                "AS BC_SUNGONSA, CASE WHEN " +
                p + " = 2 THEN '직접공사비' WHEN " + p + " = 3 AND " + c + " = 4 THEN NAME WHEN " +
                p + " = 3 THEN '간접공사비' ELSE '' END AS BC_BIMOK, ";
    } else {
        head += "CASE WHEN " + p +
                " < 4 THEN '순공사원가' ELSE NAME END AS BC_SUNGONSA, CASE "
                "WHEN NAME = '[계]' THEN NAME WHEN " +
                p + " = 1 THEN '재료비' WHEN " + p + " = 2 THEN '노무비' WHEN " + p +
                " = 3 THEN '경비' ELSE '' END AS BC_BIMOK, ";
    }
    head += "CASE WHEN " + p + " = 3 AND DCD = 's' AND " + c +
            " = 4 THEN '[계]' ELSE '' END AS BC_TITLEGAE, CASE WHEN " + p +
            " >= 4 THEN NAME ELSE '' END AS BC_TITLEILBAL, NAME AS BC_ITEMNAME, " + c +
            " AS BC_CLASS, " + TargetLabelSql(TargetLabels(labelSet), "TGT") + " AS BC_TARGETID, ";
    if (!s.noKind) head += "CAST(KIND AS TEXT) AS BC_KIND, ";
    head += "CASE WHEN RATE IS NULL OR RATE = '' OR RATE = 0 THEN '' ELSE CAST(RATE AS TEXT) END "
            "AS BC_RATIO, CASE WHEN DRATE IS NULL OR DRATE = '' OR DRATE = 0 THEN '' ELSE "
            "CAST(DRATE AS TEXT) END AS BC_DRATE, CAST(TC AS TEXT) AS BC_TCOST, "
            "CAST(IFNULL(SUB, 0) AS TEXT) AS BC_SUBTCOST";
    if (!s.noSurvey) head += ", CAST(IFNULL(SUR, 0) AS TEXT) AS BC_SURCOST";
    return CommonTables(s) + head + " FROM (" + InnerRows(body, s) + ") ORDER BY " + p + ", " + c +
           ", DCD, ORD";
}

// Organisations 2, 3 and 7 have labels of their own; every other one takes set 1, also those
// for which the host had no label column, since every reader asks for BC_TARGETID.
int LabelSetOf(int iOrgNo) {
    switch (iOrgNo) {
    case 2:
        return 2;
    case 3:
        return 3;
    case 7:
        return 4;
    default:
        return 1;
    }
}

TBody BodyOf(const TSubcontractChoice& choice) {
    const bool from2022 = choice.iOrgNo == 14 && choice.sConstCd >= std::string("2022");
    if (choice.iOrgNo == 10) return TBody::X10;
    if (choice.iOrgNo == 13) return TBody::X13;
    if ((choice.iOrgNo == 14 || choice.iOrgNo == 16) && choice.iJudgeWayType == 1)
        return from2022 ? TBody::X14T : TBody::X14;
    return from2022 ? TBody::Y : TBody::Default;
}

std::unique_ptr<TSqlTable> Run(TSqlDatabase& db, const std::string& sql, const std::string& partCd,
                               const std::string& industryCd) {
    db.AddTextParam(":BP_Cd", partCd);
    db.AddTextParam(":Industry", industryCd);
    return db.OpenResult(sql);
}

} // namespace

std::unique_ptr<TSqlTable> Tdm_main::QuerySubcontractCostRows(const std::string& partCd,
                                                              const std::string& industryCd,
                                                              const TSubcontractChoice& choice) {
    return Run(Main(), Statement(BodyOf(choice), LabelSetOf(choice.iOrgNo)), partCd, industryCd);
}

std::unique_ptr<TSqlTable> Tdm_main::QuerySubcontractContractCostRows(const std::string& partCd,
                                                                      const std::string& industryCd,
                                                                      int iOrgNo) {
    return Run(Main(), Statement(TBody::Contract, LabelSetOf(iOrgNo)), partCd, industryCd);
}

std::unique_ptr<TSqlTable>
Tdm_main::QuerySubcontractCostRowsWithNewItems(const std::string& partCd,
                                               const std::string& industryCd, int iOrgNo) {
    return Run(Main(), Statement(TBody::WithNewItems, iOrgNo == 3 ? 3 : 1), partCd, industryCd);
}

} // namespace tw::bid
