// The statement queries of the three cost statement layouts. Each is one union of line groups
// with the columns DCD, POS, CLS, NAME, TCOST, RATE, TGT, DRATE, KIND, ADDCOST, JRATE, ORIFORM,
// STCOST, PARTCD and a tie-breaking ORD, in statement order.
#include "cost/u_frm_CostAccount_Est_Ver6.h"

#include "bid/dm_CostSql.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tw::cost {

namespace {

using bid::CutAmount;

// Builds a quoted SQL IN list from the kind numbers. For example, {0, 7, 17} gives
// "('0','7','17')" and an empty vector gives "()". The comma test checks for size above 1 because
// the text already holds the opening parenthesis.
std::string Kinds(const std::vector<int>& kinds) {
    std::string list = "(";
    for (int k : kinds) {
        if (list.size() > 1) list += ",";
        list += "'" + std::to_string(k) + "'";
    }
    return list + ")";
}

// Filters that restrict the sums to a selection of part kinds (the statement of its own
// layout); empty texts
// take the whole database.
struct TScope {
    // Conditions on the columns of the row aliased D, so they must use the "D." prefix. DetailSum
    // appends them with AND and Increases with WHERE.
    std::string detail; // on Bid_Detail D
    // Unqualified conditions on BID_DETAILADD columns, appended by AddedSum with WHERE.
    std::string added;  // on BID_DETAILADD
};

// One line of the union. Empty texts become ''.
struct TLine {
    std::string dcd, pos, cls, name, tcost;
    // Defaults are SQL empty-string literals, so every SELECT of the union yields the same fifteen
    // columns that UNION ALL needs.
    std::string rate = "''", tgt = "''", drate = "''", kind = "''", addCost = "''";
    std::string jRate = "''", oriForm = "''", stCost = "''", ord = "0";
    std::string partCd = "''"; // the part of a line that is one stored row, else empty
    // When this holds only a WHERE clause, the SELECT has no FROM and yields one row if the
    // condition holds and none otherwise. Several lines use this to appear only when their rows
    // exist.
    std::string from;          // FROM and WHERE, or empty

    // Each setter assigns and returns the line itself, so calls chain after Line(...).
    TLine& Kind(std::string v) { return kind = std::move(v), *this; }
    TLine& From(std::string v) { return from = std::move(v), *this; }
    TLine& Ord(std::string v) { return ord = std::move(v), *this; }
};

// All five arguments are SQL expressions, so constant texts must carry their own quotes, as in
// "'0'".
TLine Line(std::string dcd, std::string pos, std::string cls, std::string name, std::string tcost) {
    TLine l;
    l.dcd = std::move(dcd);
    l.pos = std::move(pos);
    l.cls = std::move(cls);
    l.name = std::move(name);
    l.tcost = std::move(tcost);
    return l;
}

// The column order is fixed here. UNION ALL matches columns by position and takes the names from
// the first SELECT.
std::string Select(const TLine& l) {
    return "SELECT " + l.dcd + " AS DCD, " + l.pos + " AS POS, " + l.cls + " AS CLS, " + l.name +
           " AS NAME, " + l.tcost + " AS TCOST, " + l.rate + " AS RATE, " + l.tgt + " AS TGT, " +
           l.drate + " AS DRATE, " + l.kind + " AS KIND, " + l.addCost + " AS ADDCOST, " + l.jRate +
           " AS JRATE, " + l.oriForm + " AS ORIFORM, " + l.stCost + " AS STCOST, " + l.partCd +
           " AS PARTCD, " + l.ord + " AS ORD" + (l.from.empty() ? "" : " " + l.from);
}

class TUnion {
public:
    // UNION ALL keeps duplicate rows, so two lines with equal values both print.
    void Add(const TLine& line) {
        if (!sql_.empty()) sql_ += " UNION ALL ";
        sql_ += Select(line);
    }
    const std::string& Sql() const { return sql_; }

private:
    std::string sql_;
};

// Sums an expression over the added-quantity rows, joined to their detail row by part and detail
// code. The scope filters the detail side, and IFNULL turns an empty set into 0.
std::string Increases(const std::string& expr, const TScope& s) {
    return "IFNULL((SELECT SUM(" + expr +
           ") FROM Bid_DETAILAddqty Q JOIN Bid_Detail D ON D.BP_Cd = Q.BP_Cd AND D.BD_DetailCd = "
           "Q.BD_DetailCd" +
           (s.detail.empty() ? "" : " WHERE " + s.detail) + "), 0)";
}

// Sums a column over the added rows. Only the scope restricts them, not the kinds of the caller.
std::string AddedSum(const std::string& column, const TScope& s) {
    return "IFNULL((SELECT SUM(" + column + ") FROM BID_DETAILADD" +
           (s.added.empty() ? "" : " WHERE " + s.added) + "), 0)";
}

// The condition must not be empty because WHERE is always written. The scope is added with AND
// after it.
std::string DetailSum(const std::string& expr, const std::string& cond, const TScope& s) {
    return "IFNULL((SELECT SUM(" + expr + ") FROM Bid_Detail D WHERE " + cond +
           (s.detail.empty() ? "" : " AND " + s.detail) + "), 0)";
}

// M, L or E: the item rows of the direct kinds, the added rows and the increases.
std::string DirectSum(char c, const std::string& kinds, const TScope& s) {
    // For 'L' the three parts read D.BD_LCost, BDA_LCost and the added quantity times D.BD_LPrice
    // passed through CutAmount.
    const std::string x(1, c);
    return "(" + DetailSum("D.BD_" + x + "Cost", "D.BD_Class = 'S' AND D.BD_Kind IN " + kinds, s) +
           " + " + AddedSum("BDA_" + x + "Cost", s) + " + " +
           Increases(CutAmount("Q.BD_ADDQTY * D.BD_" + x + "Price"), s) + ")";
}

// The extended total of the class-"S" rows of a condition.
std::string ExtendedTotal(const std::string& cond, const TScope& s) {
    // The condition is parenthesised because callers pass OR expressions that the class test must
    // cover whole. The increases add all three prices whatever the condition.
    return "(" + DetailSum("D.BD_TCost", "D.BD_Class = 'S' AND (" + cond + ")", s) + " + " +
           AddedSum("BDA_TCost", s) + " + " +
           Increases(CutAmount("Q.BD_ADDQTY * D.BD_MPrice") + " + " +
                         CutAmount("Q.BD_ADDQTY * D.BD_LPrice") + " + " +
                         CutAmount("Q.BD_ADDQTY * D.BD_EPrice"),
                     s) +
           ")";
}

// Sums the class-"S" rows of one kind over the whole database, since the scope is empty.
std::string KindSum(int kind) {
    return DetailSum("D.BD_TCost",
                     "D.BD_Class = 'S' AND D.BD_Kind = '" + std::to_string(kind) + "'", {});
}

// True when any detail row of the kind exists, whatever its class.
std::string HasKind(int kind) {
    return "EXISTS (SELECT 1 FROM Bid_Detail WHERE BD_Kind = '" + std::to_string(kind) + "')";
}

// A zero quantity shows as empty text, and any other value as the number itself.
const char* const kRate = "CASE WHEN D.BD_Qty = 0 THEN '' ELSE D.BD_Qty END";
const char* const kDRate = "CASE WHEN D.BD_DRate = 0 THEN '' ELSE D.BD_DRate END";

// The overhead lines of the part and the lines after the grand total share their fields.
TLine DetailLine(const std::string& pos, const std::string& from) {
    // The position fills both POS and CLS, so these lines sort by detail code within their
    // position.
    TLine l = Line("D.BD_DetailCd", pos, pos, "D.BD_Name", "D.BD_TCost");
    l.partCd = "D.BP_Cd";
    l.rate = kRate;
    l.tgt = "D.BD_SumPQty";
    l.drate = kDRate;
    l.kind = "D.BD_EstimateGJ";
    l.from = from;
    return l;
}

TLine GroupedAfterTotal(const std::string& where) {
    // Gives one line per name among level-1 rows at sundry position 4, summed over all parts, with
    // MAX picking one value per group. The `where` text is pasted before GROUP BY, so it must
    // start with " AND".
    TLine l = Line("MAX(D.BD_DetailCd)", "'4'", "'4'", "D.BD_Name", "SUM(D.BD_TCost)");
    // A line summed over parts is corrected in the printed part, under the code it shows.
    l.partCd = ":BP_Cd";
    l.rate = "CASE WHEN MAX(D.BD_Qty) = 0 THEN '' ELSE MAX(D.BD_Qty) END";
    l.tgt = "MAX(D.BD_SumPQty)";
    l.drate = "CASE WHEN MAX(D.BD_DRate) = 0 THEN '' ELSE MAX(D.BD_DRate) END";
    l.kind = "MAX(D.BD_EstimateGJ)";
    l.from = "FROM Bid_Detail D WHERE D.BD_Level = 1 AND D.BD_SundryPos = '4'" + where +
             " GROUP BY D.BD_Name";
    return l;
}

// Picks the label from the BP_GOVSUPP_TYPE of the first Bid_Part row. Any other value, or no row
// at all, gives an empty label.
std::string ClientLabel(const char* zero, const char* one) {
    return std::string("CASE (SELECT BP_GOVSUPP_TYPE FROM Bid_Part LIMIT 1) WHEN 0 THEN '") + zero +
           "' WHEN 1 THEN '" + one + "' ELSE '' END";
}

// The standard statement, or under judge way type 1 the statement on the direct construction
// cost; what the organisation adds is asked of its profile (for the standard one only).
std::string StandardOrJudgeWay1(bool jwt1, const TOrgProfile& org) {
    // An empty scope sums over the whole database.
    const TScope all;
    // Safety and quality costs of their own, with the separately priced kinds that go with them.
    const bool quality = !jwt1 && org.CostLinesWithQualityCosts();
    // Safety costs and TAB of their own; the contract amount and 사급자재대 labels.
    const bool safetyTab = !jwt1 && org.CostLinesWithSafetyAndTab();
    // Under judge way type 1 every organisation option is off, so the profile only supplies the
    // kind lists of the standard layout.
    const bool contractAmount = !jwt1 && org.CostLinesAsContractAmount();
    const bool supplied = !jwt1 && org.CostLinesWithSuppliedMaterials();
    const std::string direct = Kinds(jwt1 ? std::vector<int>{0, 7, 17} : org.CostDirectKinds());
    const std::string total =
        Kinds(jwt1 ? std::vector<int>{0, 4, 5, 6, 7, 9, 17} : org.CostTotalKinds());

    // These are complete subquery texts, so each use repeats the whole subquery in the SQL.
    const std::string m = DirectSum('M', direct, all);
    const std::string l = DirectSum('L', direct, all);
    const std::string e = DirectSum('E', direct, all);
    const std::string kind9 = KindSum(9);
    auto overheadAt = [&](const char* p) {
        return DetailSum(
            "D.BD_TCost",
            std::string("D.BD_Class = 'S' AND D.BD_Kind = '6' AND D.BD_SundryPos = '") + p + "'",
            all);
    };
    // The lines below are collected in a union and sorted at the end, so the order of Add calls
    // matters only through ORD.
    TUnion u;

    // Direct lines.
    if (jwt1) {
        // Both direct lines share DCD '0', POS '2' and CLS '0', so ORD 1 and 2 is the only key
        // that puts material with equipment before labour.
        u.Add(
            Line("'0'", "'2'", "'0'", "'직접재료비+기계경비'", "(" + m + " + " + e + ")").Ord("1"));
        u.Add(Line("'0'", "'2'", "'0'", "'직접노무비'", l).Ord("2"));
    } else {
        u.Add(Line("'0'", "'1'", "'0'", "'직접재료비'", m));
        u.Add(Line("'0'", "'2'", "'0'", "'직접노무비'", l));
        u.Add(Line("'0'", "'3'", "'0'", "'산출경비'", e));
    }

    // Overhead lines of the part, with the header's added cost.
    TLine overhead =
        DetailLine("D.BD_SundryPos", "FROM Bid_Detail D, Bid_Info I WHERE D.BP_Cd = :BP_Cd AND "
                                     "D.BD_Class = 'S' AND D.BD_Kind = '6' AND D.BD_SundryPos IN "
                                     "('1','2','3')");
    // The join with Bid_Info carries the header's added cost on every overhead row, once per
    // Bid_Info row.
    overhead.addCost = "I.BI_ADDCOST";
    u.Add(overhead);

    // Group subtotals.
    if (jwt1) {
        // Position 1 has no direct cost here. Its subtotal appears only when overhead rows exist
        // at that position.
        u.Add(Line("'s'", "'1'", "'1'", "'[소 계]'", overheadAt("1"))
                  .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind = "
                        "'6' AND BD_SundryPos = '1')"));
        u.Add(Line("'s'", "'2'", "'2'", "'[소 계]'",
                   "(" + m + " + " + e + " + " + l + " + " + overheadAt("2") + ")"));
        u.Add(Line("'s'", "'3'", "'3'", "'[소 계]'", "(" + overheadAt("3") + " + " + kind9 + ")"));
    } else {
        // When both quality and safetyTab hold, the assignment below replaces the quality extra
        // with the kind-9 sum.
        std::string extra3;
        if (quality)
            extra3 = " + " + DetailSum("IFNULL(D.BD_MCost, 0) + IFNULL(D.BD_LCost, 0) + "
                                       "IFNULL(D.BD_ECost, 0)",
                                       "D.BD_Class = 'S' AND D.BD_Kind IN ('9','12')", all);
        if (safetyTab) extra3 = " + " + kind9;
        u.Add(Line("'s'", "'1'", "'1'", "'[소 계]'", "(" + m + " + " + overheadAt("1") + ")"));
        u.Add(Line("'s'", "'2'", "'2'", "'[소 계]'", "(" + l + " + " + overheadAt("2") + ")"));
        u.Add(Line("'s'", "'3'", "'3'", "'[소 계]'",
                   "(" + e + " + " + overheadAt("3") + extra3 + ")"));
    }

    // "[계]".
    std::string sumKinds = direct;
    // Inserts before the closing parenthesis: with jwt1, "('0','7','17')" becomes
    // "('0','7','17','9')".
    if (jwt1 || safetyTab) sumKinds.insert(sumKinds.size() - 1, ",'9'");
    if (quality) sumKinds.insert(sumKinds.size() - 1, ",'9','12'");
    // POS '3' with CLS '4' sorts this line after the position-3 subtotal, whose CLS is '3'.
    u.Add(Line(
        "'s'", "'3'", "'4'", "'[계]'",
        ExtendedTotal("D.BD_Kind IN " + sumKinds + " OR (D.BD_Kind = '6' AND D.BD_SundryPos < '4')",
                      all)));

    // Lines added at position 3 and 4 by some organisations.
    // Where the contract amount is named, the safety line shows only when there are costs.
    if (jwt1 || (safetyTab && contractAmount))
        u.Add(Line("'999999999'", "'3'", "'3'", "'안전관리비'", kind9)
                  .From("WHERE " + kind9 + " > 0"));
    else if (safetyTab)
        u.Add(Line("'999999999'", "'3'", "'3'", "'안전관리비'", kind9));
    // These lines appear only when class-"S" rows of their kind exist. HasKind would accept any
    // class.
    if (quality) {
        u.Add(Line("'999999999'", "'3'", "'3'", "'안전관리비'", KindSum(9))
                  .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind = "
                        "'9')"));
        u.Add(Line("'999999999'", "'3'", "'3'", "'품질시험및관리비'", KindSum(12))
                  .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind = "
                        "'12')"));
    }
    // This TAB line has no condition, so it prints at position 4 even with a zero sum.
    if (safetyTab) u.Add(Line("'999999999'", "'4'", "'4'", "'TAB'", KindSum(10)));

    // Lines after "[계]".
    u.Add(GroupedAfterTotal(""));

    // Separately priced work.
    u.Add(Line("'0'", "'5'", "'5'", "'미확정설계공종(PS)'", KindSum(4))
              .Kind("'4'")
              .From("WHERE " + HasKind(4)));
    // CLS '6' sorts this line after the CLS '5' lines of position 5.
    u.Add(Line("'0'", "'5'", "'6'", "'제요율적용제외공종'", KindSum(5))
              .Kind("'5'")
              .From("WHERE " + HasKind(5)));
    if (!jwt1)
        u.Add(Line("'0'", "'5'", "'6'", "'작업설 등'", KindSum(21))
                  .Kind("'21'")
                  .From("WHERE " + HasKind(21)));
    if (!jwt1 && org.CostLinesWithProvisionalSums()) {
        const std::pair<int, const char*> tenth[] = {
            {8, "TAB"}, {9, "설치-완제품비"}, {10, "임목폐기물"}};
        // Each line appears only when its kind exists in the detail rows.
        for (const auto& [k, name] : tenth)
            u.Add(Line("'0'", "'5'", "'5'", std::string("'") + name + "'", KindSum(k))
                      .Kind("'" + std::to_string(k) + "'")
                      .From("WHERE " + HasKind(k)));
    }
    if (quality) {
        // Kind 21 has an empty name, so its line prints with a blank label.
        const std::pair<int, const char*> eleventh[] = {{10, "TAB"},
                                                        {13, "사급자재비"},
                                                        {14, "PS공사"},
                                                        {15, "폐기물처리비"},
                                                        {16, "지정폐기물처리비"},
                                                        {18, "안전관리비"},
                                                        {21, ""}};
        for (const auto& [k, name] : eleventh)
            u.Add(Line("'0'", "'5'", "'5'", std::string("'") + name + "'", KindSum(k))
                      .Kind("'" + std::to_string(k) + "'")
                      .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail WHERE BD_Class = 'S' AND "
                            "BD_Kind = '" +
                            std::to_string(k) + "')"));
    }

    // Grand total, the lines after it, the contract total, the client-supplied materials.
    u.Add(Line("'s'", "'6'", "'7'", "'[총합계]'",
               ExtendedTotal("D.BD_Kind IN " + total +
                                 " AND (D.BD_SundryPos < '6' OR D.BD_SundryPos IS NULL OR "
                                 "D.BD_SundryPos = '')",
                             all)));
    // Level-1 rows at sundry position 6 print at position 7, between the grand total (POS 6) and
    // the contract total (POS 8).
    u.Add(DetailLine("'7'", "FROM Bid_Detail D WHERE D.BD_Level = 1 AND D.BD_SundryPos = '6'"));
    u.Add(Line("'s'", "'8'", "'8'", (jwt1 || contractAmount) ? "'[도급금액]'" : "'[도급비계]'",
               ExtendedTotal("D.BD_Kind IN " + total, all)));
    std::string client = ClientLabel("[도급자설치 관급자재대(부가가치세별도)]",
                                     "[도급자설치 관급자재대(부가가치세포함)]");
    if (supplied) client = ClientLabel("[지급자재(부가가치세별도)]", "[지급자재(부가가치세포함)]");
    // This label overrides the supplied-materials one when both apply.
    if (jwt1 || contractAmount)
        client = ClientLabel("[사급자재대(부가가치세별도)]", "[사급자재대(부가가치세포함)]");
    u.Add(Line("'_'", "'9'", "'9'", client, "(SELECT SUM(BP_GovSupp) FROM Bid_Part)"));

    // Every key is compared as text. Positions stay single digits here, so text order is numeric
    // order. Within a position, DCD '999999999' sorts before 's', so the added lines precede the
    // subtotal of the same CLS.
    return "SELECT * FROM (" + u.Sql() + ") ORDER BY CAST(POS AS TEXT), CAST(CLS AS TEXT), " +
           "CAST(DCD AS TEXT), ORD";
}

// The :Sel parameter chooses the part kinds: 'Z' takes every kind present in Bid_Part, and any
// other value takes that kind alone.
std::string OwnLayoutSql() {
    // The chosen part kinds: every kind of Bid_Part with "Z", else the selector's.
    auto chosen = [](const std::string& x) {
        return "((:Sel = 'Z' AND " + x +
               " IN (SELECT BP_PartKind FROM Bid_Part)) OR (:Sel <> 'Z' "
               "AND " +
               x + " = :Sel))";
    };
    // The same choice filters detail rows by their part kind and added rows by the kind of their
    // part.
    const TScope s{chosen("D.BD_PartCd"),
                   "BP_Cd IN (SELECT BP_Cd FROM Bid_Part WHERE " + chosen("BP_PartKind") + ")"};
    // Starts with " AND " so it can be appended to any condition, including GroupedAfterTotal's.
    const std::string dscope = " AND " + s.detail;
    const std::string qualityDept = "EXISTS (SELECT 1 FROM Bid_Info WHERE BI_MAINDEPT2 IN "
                                    "('A','C'))";
    auto itemSum = [&](const std::string& expr, const std::string& kinds) {
        return DetailSum(expr, "D.BD_Class = 'S' AND D.BD_Kind IN " + kinds, s);
    };
    TUnion u;

    // Direct lines: labour, and material with expenses with and without the safety costs.
    u.Add(Line("'0'", "'2'", "'0'", "'직접노무비'", itemSum("D.BD_LCost", Kinds({0, 7})))
              .Kind("'2'"));
    // Takes total minus labour for kinds 0 and 7, plus the same amount for kinds 9, 12 and 17.
    u.Add(Line("'0'", "'2'", "'0'", "'직접재료비 + 직접공사경비'",
               "(" + itemSum("D.BD_TCost - D.BD_LCost", Kinds({0, 7})) + " + " +
                   itemSum("D.BD_TCost - D.BD_LCost", Kinds({9, 12, 17})) + ")")
              .Kind("'3'"));
    // These three lines share DCD, POS and CLS, so KIND 2, 3 and 4 orders them through the integer
    // KIND sort key. The kind 9, 12 and 17 lines below follow them.
    u.Add(Line("'0'", "'2'", "'0'",
               "CASE WHEN " + qualityDept +
                   " THEN ' 직접재료비 + 직접공사경비(건설공사안전관리비, 품질관리비제외)' ELSE "
                   "' 직접재료비 + 직접공사경비(건설공사안전관리비제외)' END",
               itemSum("D.BD_TCost - D.BD_LCost", Kinds({0, 7})))
              .Kind("'4'"));
    const std::pair<int, const char*> safety[] = {
        {9, " 건설공사안전관리비I"}, {12, " 건설공사안전관리비II"}, {17, " 품질관리비"}};
    for (const auto& [k, name] : safety) {
        const std::string kind = "'" + std::to_string(k) + "'";
        std::string where = "WHERE EXISTS (SELECT 1 FROM Bid_Detail D WHERE D.BD_Class = 'S' AND "
                            "D.BD_Kind = " +
                            kind + dscope + ")";
        // The kind-17 line also needs a Bid_Info row with main department A or C, the same test
        // that picks the label above.
        if (k == 17) where += " AND " + qualityDept;
        u.Add(Line("'0'", "'2'", "'0'", std::string("'") + name + "'",
                   DetailSum("D.BD_TCost", "D.BD_Class = 'S' AND D.BD_Kind = " + kind, s))
                  .Kind(kind)
                  .From(where));
    }

    // Overhead lines of positions 1 to 3, grouped by position and name.
    const std::string overheadWhere = "D.BD_Class = 'S' AND D.BD_Kind = '6' AND D.BD_SundryPos "
                                      "IN ('1','2','3') AND D.BD_CalcYN = 'N'" +
                                      dscope;
    // Turns a line into a grouped one. afterTotal keeps the ungrouped D.BD_SumPQty and reuses the
    // DRATE expression as JRATE. Otherwise JRATE comes from BID_SUNDRYINFO by the row's name.
    auto grouped = [&](TLine l, bool afterTotal) {
        l.partCd = ":BP_Cd";
        l.rate = "CASE WHEN MAX(D.BD_Qty) = 0 THEN '' ELSE MAX(D.BD_Qty) END";
        l.drate = "CASE WHEN MAX(D.BD_DRate) = 0 THEN '' ELSE MAX(D.BD_DRate) END";
        l.kind = "MAX(D.BD_EstimateGJ)";
        l.tgt = afterTotal ? "D.BD_SumPQty" : "MAX(D.BD_SumPQty)";
        l.jRate = afterTotal
                      ? l.drate
                      : "(SELECT MAX(SE_JRate) FROM BID_SUNDRYINFO WHERE SE_DES = D.BD_Name)";
        // With every part kind chosen, the original form and the stored price are left blank.
        l.oriForm = "CASE WHEN :Sel = 'Z' THEN '' ELSE MAX(D.BD_ORIFORM) END";
        l.stCost = "CASE WHEN :Sel = 'Z' THEN '' ELSE MAX(D.BD_TsPrice) END";
        return l;
    };
    // With every part kind the line takes the detail code of the main part's line.
    auto mainDetail = [&](const std::string& where) {
        // Used when :Sel is 'Z'. It takes the largest detail code of a kind-6 row of Bid_Info's
        // main part whose code appears among rows that pass `where` with the same position and
        // name. Otherwise it takes the group's largest code.
        return "CASE WHEN :Sel = 'Z' THEN (SELECT MAX(M.BD_DetailCd) FROM Bid_Detail M WHERE "
               "M.BP_Cd = (SELECT BI_MainBP_Cd FROM Bid_Info LIMIT 1) AND M.BD_Kind = '6' AND "
               "M.BD_DetailCd IN (SELECT G.BD_DetailCd FROM Bid_Detail G WHERE " +
               where +
               " AND G.BD_SundryPos = D.BD_SundryPos AND G.BD_Name = D.BD_Name)) ELSE "
               "MAX(D.BD_DetailCd) END";
    };
    // Rewrites every "D." to "G." so the filter can run inside the subquery that aliases
    // Bid_Detail as G. For example, "D.BD_Kind = '6'" becomes "G.BD_Kind = '6'". Advancing past
    // the replacement keeps the search from revisiting it.
    auto asG = [](std::string where) {
        for (std::size_t at = where.find("D."); at != std::string::npos; at = where.find("D.", at))
            where.replace(at, 2, "G."), at += 2;
        return where;
    };
    // Gives one line per position and name. HAVING drops a group whose largest BD_SumPQty is 6
    // unless the summed BI_SECTIONCOST is above zero.
    u.Add(grouped(Line(mainDetail(asG(overheadWhere)), "D.BD_SundryPos", "MAX(D.BD_SundryPos)",
                       "D.BD_Name", "SUM(D.BD_TCost)")
                      .From("FROM Bid_Detail D WHERE " + overheadWhere +
                            " GROUP BY D.BD_SundryPos, D.BD_Name HAVING NOT (MAX(D.BD_SumPQty) = 6 "
                            "AND NOT IFNULL((SELECT SUM(BI_SECTIONCOST) FROM Bid_Info), 0) > 0)"),
                  false));

    // Subtotals of the positions present.
    auto overheadAt = [&](const char* p) {
        return DetailSum("D.BD_TCost",
                         std::string("D.BD_Class = 'S' AND D.BD_Kind = '6' AND D.BD_CalcYN = 'N' "
                                     "AND D.BD_SundryPos = '") +
                             p + "'",
                         s);
    };
    // Builds the WHERE that shows a subtotal only when overhead rows with CalcYN 'N' exist at the
    // position within the chosen scope.
    auto present = [&](const char* p) {
        return "WHERE EXISTS (SELECT 1 FROM Bid_Detail D WHERE D.BD_Class = 'S' AND D.BD_Kind = "
               "'6' "
               "AND D.BD_CalcYN = 'N' AND D.BD_SundryPos = '" +
               std::string(p) + "'" + dscope + ")";
    };
    u.Add(Line("'s'", "'1'", "'1'", "'[소 계]'", overheadAt("1")).From(present("1")));
    // The position-2 subtotal has no condition because it always includes the direct kinds.
    u.Add(Line("'s'", "'2'", "'2'", "'[소 계]'",
               "(" + itemSum("D.BD_TCost", Kinds({0, 7, 9, 12, 17})) + " + " + overheadAt("2") +
                   ")"));
    u.Add(Line("'s'", "'3'", "'3'", "'[소 계]'", overheadAt("3")).From(present("3")));

    u.Add(Line("'s'", "'3'", "'4'", "'[직접공사비+간접공사비 합계]'",
               ExtendedTotal("D.BD_Kind IN " + Kinds({0, 7, 9, 12, 17}) +
                                 " OR (D.BD_Kind = '6' AND D.BD_SundryPos < '4')",
                             s)));

    // dscope already starts with " AND ", as GroupedAfterTotal requires. The grouped step then
    // replaces its rate, kind and JRATE columns.
    TLine after = grouped(GroupedAfterTotal(dscope), false);
    u.Add(after);

    u.Add(
        Line("'0'", "'5'", "'5'", "'미확정설계공종(PS)'",
             DetailSum("D.BD_TCost", "D.BD_Class = 'S' AND D.BD_Kind = '4'", s))
            .Kind("'4'")
            .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail D WHERE D.BD_Kind = '4'" + dscope + ")"));
    u.Add(
        Line("'0'", "'5'", "'6'", "'제요율적용제외공종'",
             DetailSum("D.BD_TCost", "D.BD_Class = 'S' AND D.BD_Kind = '5'", s))
            .Kind("'5'")
            .From("WHERE EXISTS (SELECT 1 FROM Bid_Detail D WHERE D.BD_Kind = '5'" + dscope + ")"));
    const std::string tab = DetailSum("D.BD_TCost", "D.BD_Class = 'S' AND D.BD_Kind = '13'", s);
    // The TAB line appears only when its kind-13 sum is above zero.
    u.Add(Line("'999999999'", "'4'", "'4'", "'TAB용역비'", tab).From("WHERE " + tab + " > 0"));

    // Grand total, the lines after it, the totals with insurance and VAT, client supplies.
    const std::string grand = ExtendedTotal(
        "D.BD_Kind IN " + Kinds({0, 4, 5, 6, 7, 9, 12, 13, 17}) +
            " AND ((D.BD_SundryPos < '6' AND D.BD_CalcYN = 'N') OR D.BD_SundryPos IS NULL OR "
            "D.BD_SundryPos = '')",
        s);
    u.Add(Line("'s'", "'6'", "'7'", "'[총합계(도급공사비)]'", grand));
    // Rows with estimate 'C' are kept only when some Bid_Part row has the kind equal to :Sel.
    const std::string insuranceOk =
        "(D.BD_EstimateGJ IS NOT 'C' OR EXISTS (SELECT 1 FROM Bid_Part WHERE BP_PartKind = :Sel))";
    const std::string afterWhere =
        "D.BD_Level = 1 AND D.BD_SundryPos = '6' AND " + insuranceOk + dscope;
    // Groups whose largest BD_EstimateGJ is 'H' print at position 8, and all others at position 7.
    const std::string hPos = "CASE WHEN MAX(D.BD_EstimateGJ) = 'H' THEN '8' ELSE '7' END";
    u.Add(grouped(
        Line(mainDetail(asG(afterWhere)), hPos, hPos, "D.BD_Name", "SUM(D.BD_TCost)")
            .From("FROM Bid_Detail D WHERE " + afterWhere + " GROUP BY D.BD_SundryPos, D.BD_Name"),
        true));
    // POS '7' with CLS '8' puts this total after the position-7 lines, whose CLS is '7', and
    // before the 'H' groups at position 8.
    u.Add(
        Line("'s'", "'7'", "'8'", "'[공사비합계(도급공사비+공사손해보험료)]'",
             "(" + grand + " + " +
                 DetailSum("D.BD_TCost",
                           "D.BD_Level = 1 AND D.BD_SundryPos = '6' AND D.BD_EstimateGJ = 'C'", s) +
                 ")"));
    u.Add(Line("'s'", "'9'", "'9'", "'[도급금액(공사비합계+부가가치세)]'",
               ExtendedTotal("D.BD_Kind IN " + Kinds({0, 4, 5, 7, 9, 12, 13, 17}) +
                                 " OR (D.BD_Kind = '6' AND D.BD_CalcYN = 'N')",
                             s)));
    // The label and the amount both look only at the parts of the chosen kinds.
    u.Add(Line("'_'", "'10'", "'10'",
               "CASE (SELECT BP_GOVSUPP_TYPE FROM Bid_Part WHERE " + chosen("BP_PartKind") +
                   " LIMIT 1) WHEN 0 THEN '[도급자설치 사급자재대(부가세제외)]' WHEN 1 THEN "
                   "'[도급자설치 사급자재대(부가세포함)]' ELSE '' END",
               "(SELECT SUM(BP_GovSupp) FROM Bid_Part WHERE " + chosen("BP_PartKind") + ")"));

    // POS is compared as an integer because this layout reaches position 10. As text, '10' would
    // sort between '1' and '2'. KIND is compared as an integer before ORD.
    return "SELECT * FROM (" + u.Sql() +
           ") ORDER BY CAST(POS AS INTEGER), CAST(CLS AS TEXT), CAST(DCD AS TEXT), "
           "CAST(KIND AS INTEGER), ORD";
}

} // namespace

// Returns the statement query for the layout. The own layout ignores the organisation profile.
std::string CostStatementSql(TCostLayout layout, const TOrgProfile& org) {
    switch (layout) {
    case TCostLayout::OwnLayout:
        return OwnLayoutSql();
    case TCostLayout::JudgeWayType1:
        return StandardOrJudgeWay1(true, org);
    case TCostLayout::Standard:
        break;
    }
    // Standard, and any value the switch does not name, gets the standard statement with the
    // organisation's options.
    return StandardOrJudgeWay1(false, org);
}

} // namespace tw::cost
