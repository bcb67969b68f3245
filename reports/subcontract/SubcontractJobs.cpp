/*
 * Runs the subcontract report jobs: RunSubcontractPlan and RunSubcontractCost look up a definition
 * by the job's def name in kPlans or kCostStatements, then call its print or rows function. Each
 * plan printer builds its SQL from small pieces (Num, RatioSql, Cut, CutSum) and queries the main
 * database. When the query yields no rows it shows the no-data message; otherwise it fills a
 * TPlanHeader from the global state, builds the matching report object and previews it. Parameters
 * are added just before the OpenResult that uses them, so each query binds its own :BP_Cd or
 * :Industry. Closing sum rows are made inside the SQL and only when detail rows exist, so an empty
 * bid still yields an empty result.
 */
#include "reports/subcontract/SubcontractJobs.h"

#include "bid/CodeTexts.h"
#include "bid/dm_CostSql.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "reports/Preview.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tw::reports::subcontract {

namespace {

// Shown instead of the part plan when the organisation's profile reserves that plan for an
// administrator.
constexpr const char* kAskAdministrator = "관리자에게 문의";

// Copies only the bid name, construction code and company name; each printer sets partName and
// dateLine itself where its form prints them.
TPlanHeader HeaderOf(const TGlobal& g) {
    return {.bidName = g.sBidName, .constCd = g.sConstCd, .coName = g.sCoName};
}

// ---- SQL pieces -------------------------------------------------------------------------------

std::string Num(const std::string& column) {
    // Makes a NULL column read as 0 in arithmetic and comparisons; every amount and ratio below
    // passes its columns through it.
    return "COALESCE(" + column + ", 0)";
}

// x ÷ y × 100 rounded by the database to three decimals, as the database writes that number,
// with "%" after it; "0%" for a zero denominator or a ratio that rounds to 0. withHundred: a
// quotient of exactly 1 reads "100%".
std::string RatioSql(const std::string& x, const std::string& y, const char* suffix,
                     bool withHundred = false) {
    // Only x is COALESCEd here: the CASE below answers '0' for a zero or NULL y before this
    // quotient is used. The CAST makes integer columns divide as reals, so 7 / 2 gives 3.5, not 3.
    const std::string quotient = "(CAST(" + Num(x) + " AS REAL) / " + y + ")";
    // Example: x = 1 and y = 3 give a quotient of 0.3333…, times 100 is 33.333…, rounded to
    // 33.333, and the ELSE branch yields '33.333%'.
    const std::string rounded = "ROUND(" + quotient + " * 100, 3)";
    const std::string s = suffix;
    // A ratio below 0.0005% rounds to 0 and also takes this branch, so it reads '0%' rather than a
    // zero written with decimals.
    std::string sql = "CASE WHEN " + Num(y) + " = 0 OR " + rounded + " = 0 THEN '0" + s + "'";
    // Tested before the ELSE so that an exact quotient of 1 prints '100%' instead of the
    // database's text of the rounded real.
    if (withHundred) sql += " WHEN " + quotient + " = 1 THEN '100" + s + "'";
    return sql + " ELSE CAST(" + rounded + " AS TEXT) || '" + s + "' END";
}

// The cut amount of a quantity times a unit price, 0 when either is absent.
std::string Cut(const std::string& qty, const std::string& price) {
    return bid::CutAmount(Num(qty) + " * " + Num(price));
}

// Adds the material, labour and expense amounts of one row, each cut on its own before adding. The
// total is therefore the sum of the three amounts shown, not a cut of the summed price. alias
// names the table that holds BD_MPrice, BD_LPrice and BD_EPrice.
std::string CutSum(const std::string& qty, const char* alias) {
    const std::string a = alias;
    return "(" + Cut(qty, a + ".BD_MPrice") + " + " + Cut(qty, a + ".BD_LPrice") + " + " +
           Cut(qty, a + ".BD_EPrice") + ")";
}

// ---- The plan of a part ---------------------------------------------------------------------

// The forms of the plan of a part, by the class name the organisation's profile answers.
struct TPartPlanFormName {
    const char* className;
    TPartPlanForm form;
};
// PartPlanFormNamed looks the profile's class name up here; a class name not listed makes that
// lookup throw.
constexpr TPartPlanFormName kPartPlanForms[] = {
    {"Tu_rep_BidSubCont", TPartPlanForm::BidSubCont},
    {"Tu_rep_BidSub_H", TPartPlanForm::BidSubH},
    {"Tu_rep_BidSub_KR", TPartPlanForm::BidSubKR},
};

// A null name means the organisation has no part plan form: it yields no form, and PrintPartPlan
// then prints nothing. A non-null name that matches no row throws std::logic_error.
std::optional<TPartPlanForm> PartPlanFormNamed(const char* className) {
    if (!className) return std::nullopt;
    for (const TPartPlanFormName& f : kPartPlanForms)
        if (std::string_view(f.className) == className) return f.form;
    throw std::logic_error(std::string("no plan form ") + className);
}

// The items and sums queries share this clause, so both cover exactly the same rows: the detail
// items of one part that are flagged BD_SUBCONT = 1 and have a subcontract row.
constexpr const char* kPartPlanFrom =
    " FROM BID_SUBCONTRACT S JOIN Bid_Detail D ON D.BP_Cd = S.BP_Cd AND "
    "D.BD_DetailCd = S.BD_DetailCd WHERE D.BP_Cd = :BP_Cd AND D.BD_SUBCONT = 1";

// Each ratio column is text built by RatioSql, so the form prints it as it comes; only
// BD_TPRICETSRATIO reads '100%' for equal prices. Rows come ordered by part, then detail code.
std::unique_ptr<db::TSqlTable> PartPlanItems(db::TSqlDatabase& db, const std::string& part) {
    const std::string sql =
        "SELECT D.BP_Cd AS BP_CD, D.BD_DetailCd AS BD_DETAILCD, D.BD_EstimateGJ AS "
        "BD_ESTIMATEGJ, D.BD_Name AS BD_NAME, D.BD_Size AS BD_SIZE, D.BD_Unit AS BD_UNIT, "
        "D.BD_Qty AS BD_QTY, D.BD_TPrice AS BD_TPRICE, D.BD_TsPrice AS BD_TSPRICE, "
        "S.BD_SUBTPRICE AS BD_SUBTPRICE, D.BD_TCost AS BD_TCOST, S.BD_SUBTCOST AS BD_SUBTCOST, " +
        RatioSql("S.BD_SUBTPRICE", "D.BD_TPrice", "%") + " AS BD_SUBCONTRATIO, " +
        RatioSql("S.BD_SUBTCOST", "D.BD_TCost", "%") + " AS BD_SUBCONTCOSTRATIO, " +
        RatioSql("D.BD_TPrice", "D.BD_TCost", "%") + " AS BD_TPRICERATIO, " +
        RatioSql("S.BD_SUBTPRICE", "D.BD_TsPrice", "%") + " AS BD_SUBTPRICERATIO, " +
        RatioSql("D.BD_TPrice", "D.BD_TsPrice", "%", true) + " AS BD_TPRICETSRATIO" +
        kPartPlanFrom + " ORDER BY D.BP_Cd, D.BD_DetailCd";
    // Added after the SQL text is built and just before the open, as every parameter in these
    // functions is.
    db.AddTextParam(":BP_Cd", part);
    return db.OpenResult(sql);
}

// Returns one row of sums over the same rows. SUM would give NULLs over no rows, but PrintPartPlan
// calls this only after the items query has returned rows.
std::unique_ptr<db::TSqlTable> PartPlanSums(db::TSqlDatabase& db, const std::string& part) {
    db.AddTextParam(":BP_Cd", part);
    return db.OpenResult(std::string("SELECT SUM(D.BD_TPrice) AS BD_TPRICE, SUM(S.BD_SUBTPRICE) "
                                     "AS BD_SUBTPRICE, SUM(D.BD_TCost) AS BD_TCOST, "
                                     "SUM(S.BD_SUBTCOST) AS BD_SUBTCOST, SUM(D.BD_TsPrice) AS "
                                     "BD_TSPRICE") +
                         kPartPlanFrom);
}

void PrintPartPlan(TJobContext& f, const TPlanDef&) {
    const TGlobal& g = f.global;
    // The profile is read once and decides both the administrator message and which of the three
    // forms prints.
    const TOrgProfile profile = g.Profile();
    if (profile.PartPlanByAdministrator()) {
        f.ShowMessage(kAskAdministrator);
        return;
    }
    const std::optional<TPartPlanForm> form = PartPlanFormNamed(profile.PartPlanForm());
    if (!form) return;
    db::TSqlDatabase& db = *f.dm.dbMain;
    const std::string part = f.params.FoundPart();
    // An empty part runs no query; the null pointer then takes the same no-data path as an empty
    // result.
    const auto items = part.empty() ? nullptr : PartPlanItems(db, part);
    if (!items || items->RowTotal() == 0) {
        f.ShowMessage(bid::kNoData);
        return;
    }
    const auto sums = PartPlanSums(db, part);
    TPlanHeader header = HeaderOf(g);
    // The title line shows the part's name, looked up by its code.
    header.partName = f.dm.PartName(part);
    // The date line leaves blanks before the year, month and day for writing by hand.
    header.dateLine = DateLine("    년    ", "     월    ", "     일");
    // The report takes items and sums by reference; both are locals of this function and outlive
    // the preview below.
    TPartPlanReport report(*form, *items, *sums, header);
    Preview(report.Report());
}

// ---- The management plan ------------------------------------------------------------------------

// A ratio of two prices × 100 rounded to three decimals; "0" when either is 0.
std::string PriceRatioSql(const std::string& x, const std::string& y) {
    // Unlike RatioSql, a zero or NULL x also yields '0' directly, and nothing is appended.
    // Example: x = 1200 and y = 1500 give ROUND(80.0, 3), printed as the database's text of that
    // number.
    const std::string rounded = "ROUND(CAST(" + Num(x) + " AS REAL) / " + y + " * 100, 3)";
    return "CASE WHEN " + Num(x) + " = 0 OR " + Num(y) + " = 0 OR " + rounded +
           " = 0 THEN '0' ELSE CAST(" + rounded + " AS TEXT) END";
}

// The numeric columns of the management plan: statement prices, then subcontract prices and
// amounts.
constexpr const char* kDesignPrices[] = {"BD_MSPRICE", "BD_LSPRICE", "BD_ESPRICE"};
// The three lists are read in parallel by index 0, 1 and 2 as material, labour and expense,
// matching the M, L and E kinds in ManagementRows.
constexpr const char* kBidPrices[] = {"BD_MPRICE", "BD_LPRICE", "BD_EPRICE"};
constexpr const char* kSubPrices[] = {"BD_SUBMPRICE", "BD_SUBLPRICE", "BD_SUBEPRICE"};

std::unique_ptr<db::TSqlTable> ManagementRows(db::TSqlDatabase& db) {
    // numbers collects eleven numeric columns in order: three design prices, three bid prices,
    // three subcontract prices, then BD_SUBTCOST and BD_TCOST.
    std::vector<std::string> numbers;
    for (const auto* list : {kDesignPrices, kBidPrices, kSubPrices})
        for (int i = 0; i < 3; ++i) numbers.emplace_back(list[i]);
    numbers.emplace_back("BD_SUBTCOST");
    numbers.emplace_back("BD_TCOST");
    // R: the rows with numbers (never NULL); T: the closing row of the sums over the items.
    std::string sql = "WITH R AS (SELECT D.BP_Cd AS BP_CD, D.BD_DetailCd AS BD_DETAILCD, "
                      "D.BD_Class = 'G' AS GRP, COALESCE(D.ED_NUM, '') AS ED_NUM, "
                      "COALESCE(D.BD_Name, '') AS BD_NAME, COALESCE(D.BD_Size, '') AS BD_SIZE, "
                      "COALESCE(D.BD_Unit, '') AS BD_UNIT, " +
                      Num("S.BD_QTY") + " AS SUBQTY";
    // A column whose name starts with BD_SUB comes from the subcontract table S, any other from
    // the detail table D. So BD_SUBTCOST reads S.BD_SUBTCOST and BD_TCOST reads D.BD_TCOST.
    for (const std::string& c : numbers)
        sql += ", " + Num((c.rfind("BD_SUB", 0) == 0 ? "S." : "D.") + c) + " AS " + c;
    // O = 0 marks item rows. IS NOT drops kind '6' but keeps items whose BD_Kind is NULL.
    sql += ", 0 AS O FROM Bid_Detail D JOIN BID_SUBCONTRACT S ON S.BP_Cd = D.BP_Cd AND "
           "S.BD_DetailCd = D.BD_DetailCd WHERE D.BD_Kind IS NOT '6'), "
           "T AS (SELECT * FROM (SELECT '' AS BP_CD, '9999999' AS BD_DETAILCD, 0 AS GRP, '' AS "
           "ED_NUM, '            계' AS BD_NAME, '' AS BD_SIZE, '' AS BD_UNIT, NULL AS SUBQTY";
    // TOTAL skips group rows, so headings add nothing to the closing sums; it gives 0.0 rather
    // than NULL when every value is skipped.
    for (const std::string& c : numbers)
        sql += ", TOTAL(CASE WHEN GRP THEN 0 ELSE " + c + " END) AS " + c;
    // The EXISTS test drops the closing row when R is empty. An empty bid then yields no rows, and
    // PrintManagementPlan shows the no-data message instead of a page holding only the sums. O = 1
    // sorts that row last.
    sql += ", 1 AS O FROM R) WHERE EXISTS (SELECT 1 FROM R)), U AS (SELECT * FROM R UNION ALL "
           "SELECT * FROM T) "
           "SELECT BP_CD, BD_DETAILCD, ED_NUM, BD_NAME, BD_SIZE, BD_UNIT";
    // Group rows carry only their name; every column is text so that each keeps one kind.
    auto shown = [](const std::string& value) {
        return "CASE WHEN GRP THEN '' ELSE COALESCE(CAST(" + value + " AS TEXT), '') END";
    };
    sql += ", " + shown("SUBQTY") + " AS SUBQTY";
    for (const std::string& c : numbers) sql += ", " + shown(c) + " AS " + c;
    const char* kinds[] = {"M", "L", "E"};
    // Each kind gets two ratios: the subcontract price over the design price (xSRATIO) and over
    // the bid price (xRATIO). For material these are MSRATIO and MRATIO.
    for (int i = 0; i < 3; ++i) {
        sql += ", " + shown(PriceRatioSql(kSubPrices[i], kDesignPrices[i])) + " AS " + kinds[i] +
               "SRATIO";
        sql +=
            ", " + shown(PriceRatioSql(kSubPrices[i], kBidPrices[i])) + " AS " + kinds[i] + "RATIO";
    }
    // O puts the closing row after every item; items follow their detail code, then their part.
    sql += " FROM U ORDER BY O, BD_DETAILCD, BP_CD";
    return db.OpenResult(sql);
}

TManagementOverview ManagementOverview(db::TSqlDatabase& db) {
    // DIRECT adds the material, labour and expense costs of class 'S' detail items of kind '0' or
    // '7' to those of every BID_DETAILADD row. SUB adds the three subcontract costs of rows with a
    // positive quantity. TOTAL gives 0.0 over no rows, so both are always numbers.
    const auto t = db.OpenResult(
        "SELECT (SELECT TOTAL(COALESCE(BD_MCost, 0) + COALESCE(BD_LCost, 0) + "
        "COALESCE(BD_ECost, 0)) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind IN ('0', "
        "'7')) + (SELECT TOTAL(COALESCE(BDA_MCost, 0) + COALESCE(BDA_LCost, 0) + "
        "COALESCE(BDA_ECost, 0)) FROM BID_DETAILADD) AS DIRECT, (SELECT "
        "TOTAL(COALESCE(BD_SUBMCOST, 0) + COALESCE(BD_SUBLCOST, 0) + COALESCE(BD_SUBECOST, 0)) "
        "FROM BID_SUBCONTRACT WHERE BD_QTY > 0) AS SUB");
    const double direct = t->FloatAt(0), sub = t->FloatAt(1);
    // The ratio starts as the text '0' and is replaced only when both totals are non-zero.
    TManagementOverview o{NumberText(direct), NumberText(sub), "0"};
    // Without a direct cost there is nothing to compare with: the ratio stays 0.
    if (sub != 0 && direct != 0) {
        // The percentage is computed here, then rounded by the database to four decimals. Sub 250
        // and direct 1000 give 25; sub 1 and direct 3 give 33.3333.
        db.AddFloatParam(":R", sub / direct * 100);
        o.ratio = NumberText(db.OpenResult("SELECT ROUND(:R, 4)")->FloatAt(0));
    }
    return o;
}

void PrintManagementPlan(TJobContext& f, const TPlanDef&) {
    const TGlobal& g = f.global;
    // An organisation whose profile has no management plan gets nothing, not even a message.
    if (!g.Profile().HasSubcontractManagementPlan()) return;
    db::TSqlDatabase& db = *f.dm.dbMain;
    const auto rows = ManagementRows(db);
    if (rows->RowTotal() == 0) {
        f.ShowMessage(bid::kNoData);
        return;
    }
    TPlanHeader header = HeaderOf(g);
    header.dateLine = DateLine(" 년   ", " 월    ", " 일");
    // ManagementOverview runs only after rows were found, so an empty bid skips its query.
    TManagementPlanReport report(*rows, header, ManagementOverview(db));
    Preview(report.Report());
}

// ---- The statement of a plan review trade ----------------------------------------------------

constexpr const char* kTradeFrom =
    " FROM BID_INDUSTRYPARTSPEC S JOIN Bid_Detail D ON D.BP_Cd = S.BP_Cd AND D.BD_DetailCd = "
    "S.BD_DetailCd WHERE S.BD_INDUSTRYCODE = :Industry AND D.BD_Kind IS NOT '6'";

// A trade row's bid amounts use the trade's quantity S.BD_QTY with the detail item's prices.
// BID_TCOST is CutSum, so it always equals BID_MCOST + BID_LCOST + BID_ECOST.
std::string TradeAmounts() {
    return Cut("S.BD_QTY", "D.BD_MPrice") + " AS BID_MCOST, " + Cut("S.BD_QTY", "D.BD_LPrice") +
           " AS BID_LCOST, " + Cut("S.BD_QTY", "D.BD_EPrice") + " AS BID_ECOST, " +
           CutSum("S.BD_QTY", "D") + " AS BID_TCOST";
}

// True when the parts of the trade's items, in the order of their codes as texts, have
// increasing numbers as well: then ordering by number and code is ordering by code, which the
// trade's index gives without sorting every row. The parts are found by stepping from one to
// the next in the index.
bool PartsInNumberOrder(db::TSqlDatabase& db, const std::string& industry) {
    // Bound for this query alone; TradeRows binds the industry again for its own.
    db.AddTextParam(":Industry", industry);
    // Example: for parts '10' and '2', text order puts '10' first, yet 2 <= 10, so ORDERED is 0
    // and TradeRows sorts by number. The recursion ends with a NULL row, which joins nothing
    // because comparisons with NULL are never true.
    return db.OpenResult(
                 "WITH RECURSIVE P(C) AS (SELECT MIN(BP_Cd) FROM BID_INDUSTRYPARTSPEC WHERE "
                 "BD_INDUSTRYCODE = :Industry UNION ALL SELECT (SELECT MIN(BP_Cd) FROM "
                 "BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = :Industry AND BP_Cd > P.C) FROM "
                 "P WHERE P.C IS NOT NULL) SELECT NOT EXISTS (SELECT 1 FROM P A JOIN P B ON "
                 "B.C > A.C WHERE CAST(B.C AS INTEGER) <= CAST(A.C AS INTEGER)) AS ORDERED")
               ->IntegerAt(0) == 1;
}

std::unique_ptr<db::TSqlTable> TradeRows(db::TSqlDatabase& db, const std::string& industry) {
    // The join keeps the item's part and code (equal texts), so either order is the one below.
    const char* order = PartsInNumberOrder(db, industry)
                            ? " ORDER BY S.BP_Cd, S.BD_DetailCd"
                            : " ORDER BY CAST(D.BP_Cd AS INTEGER), D.BP_Cd, D.BD_DetailCd";
    // Bound again for this query, since PartsInNumberOrder bound it for its own.
    db.AddTextParam(":Industry", industry);
    // BP_NAME falls back to the part code when Bid_Part has no name for that code.
    return db.OpenResult(
        "SELECT COALESCE((SELECT BP_Name FROM Bid_Part P WHERE P.BP_Cd = D.BP_Cd), D.BP_Cd) AS "
        "BP_NAME, D.BP_Cd AS BP_CD, D.BD_DetailCd AS BD_DETAILCD, D.BD_Name AS BD_NAME, "
        "D.BD_Size AS BD_SIZE, D.BD_Unit AS BD_UNIT, S.BD_QTY AS BD_QTY, D.BD_MPrice AS "
        "BD_MPRICE, D.BD_LPrice AS BD_LPRICE, D.BD_EPrice AS BD_EPRICE, D.BD_TPrice AS "
        "BD_TPRICE, " +
        TradeAmounts() +
        ", S.BD_SUBMPRICE AS BD_SUBMPRICE, S.BD_SUBLPRICE AS BD_SUBLPRICE, S.BD_SUBEPRICE AS "
        "BD_SUBEPRICE, S.BD_SUBTPRICE AS BD_SUBTPRICE, S.BD_SUBMCOST AS BD_SUBMCOST, "
        "S.BD_SUBLCOST AS BD_SUBLCOST, S.BD_SUBECOST AS BD_SUBECOST, S.BD_SUBTCOST AS "
        "BD_SUBTCOST" +
        kTradeFrom + order);
}

// The amounts of each item are cut once and kept (a subquery would be merged into the sums and
// cut each amount again for the total); the total is their sum, as CutSum adds them.
std::unique_ptr<db::TSqlTable> TradeSums(db::TSqlDatabase& db, const std::string& industry) {
    // MATERIALIZED keeps A from being merged into the outer query, as the comment above requires.
    // TOTAL gives 0.0 for an industry without rows.
    db.AddTextParam(":Industry", industry);
    return db.OpenResult("WITH A AS MATERIALIZED (SELECT " + Cut("S.BD_QTY", "D.BD_MPrice") +
                         " AS M, " + Cut("S.BD_QTY", "D.BD_LPrice") + " AS L, " +
                         Cut("S.BD_QTY", "D.BD_EPrice") +
                         " AS E, S.BD_SUBMCOST AS S_M, S.BD_SUBLCOST AS S_L, S.BD_SUBECOST AS "
                         "S_E, S.BD_SUBTCOST AS S_T" +
                         kTradeFrom +
                         ") SELECT TOTAL(M) AS BID_MCOST, TOTAL(L) AS BID_LCOST, TOTAL(E) AS "
                         "BID_ECOST, TOTAL((M + L + E)) AS BID_TCOST, TOTAL(S_M) AS BD_SUBMCOST, "
                         "TOTAL(S_L) AS BD_SUBLCOST, TOTAL(S_E) AS BD_SUBECOST, TOTAL(S_T) AS "
                         "BD_SUBTCOST FROM A");
}

// The same sums, the bid amounts taken from the rows already read (TradeRows) rather than cut
// again. The database totals whole numbers in a double: while the magnitudes of a column's
// amounts add up to at most 2^53, every partial sum is exact in any order, and the total is the
// whole sum. Otherwise (or for amounts that are not whole numbers) the database sums as above.
std::unique_ptr<db::TSqlTable> TradeSums(db::TSqlDatabase& db, const std::string& industry,
                                         db::TSqlTable& rows) {
    // Below 2^53 in magnitude, every integer is exactly representable in a double.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    const char* const names[] = {"BID_MCOST", "BID_LCOST", "BID_ECOST"};
    int columns[3];
    // The three bid amount columns are found by name in TradeRows' result. amounts[3] stands for
    // BID_TCOST, recomputed as the sum of the three, as CutSum does.
    for (int i = 0; i < 3; ++i) columns[i] = rows.ColumnIndexOf(names[i]);
    std::int64_t sums[4] = {};
    std::int64_t magnitudes[4] = {};
    bool exact = true;
    // Stops at the first value that breaks exactness; the database then sums every row instead.
    for (rows.Rewind(); exact && !rows.AtEnd(); rows.StepForward()) {
        std::int64_t amounts[4] = {};
        for (int i = 0; i < 3 && exact; ++i) {
            // A value stored as a real, or a NULL, is not of the Integer kind, so any fractional
            // or missing cut amount sends the work to the query.
            exact = rows.ValueKind(columns[i]) == db::TSqlColumnKind::Integer;
            amounts[i] = exact ? rows.IntegerAt(columns[i]) : 0;
            // Each amount must lie strictly within ±2^53.
            exact = exact && amounts[i] > -kExact && amounts[i] < kExact;
        }
        amounts[3] = amounts[0] + amounts[1] + amounts[2];
        for (int i = 0; i < 4 && exact; ++i) {
            sums[i] += amounts[i];
            magnitudes[i] += amounts[i] < 0 ? -amounts[i] : amounts[i];
            // The running sum of magnitudes bounds every partial sum, in any order. Amounts 2^52
            // and 2^52 reach exactly 2^53 and pass; a further 1 makes 2^53 + 1 and fails.
            exact = magnitudes[i] <= kExact;
        }
    }
    // Rewound whether or not the sums were exact, so the report reads the rows from the first one.
    rows.Rewind();
    if (!exact) return TradeSums(db, industry);
    const char* const params[] = {":M", ":L", ":E", ":T"};
    // The integer sums pass as doubles, exact by the checks above; only the subcontract columns
    // are still totalled by the database.
    for (int i = 0; i < 4; ++i) db.AddFloatParam(params[i], static_cast<double>(sums[i]));
    db.AddTextParam(":Industry", industry);
    return db.OpenResult(std::string("SELECT :M AS BID_MCOST, :L AS BID_LCOST, :E AS BID_ECOST, "
                                     ":T AS BID_TCOST, TOTAL(S.BD_SUBMCOST) AS BD_SUBMCOST, "
                                     "TOTAL(S.BD_SUBLCOST) AS BD_SUBLCOST, TOTAL(S.BD_SUBECOST) "
                                     "AS BD_SUBECOST, TOTAL(S.BD_SUBTCOST) AS BD_SUBTCOST") +
                         kTradeFrom);
}

void PrintTradeStatement(TJobContext& f, const TPlanDef&) {
    db::TSqlDatabase& db = *f.dm.dbMain;
    const std::string& industry = f.params.Text("industry");
    // The rows are read first, and the exact sums reuse their cut amounts; TradeRows and both
    // TradeSums must therefore cut each amount alike.
    const auto rows = TradeRows(db, industry);
    if (rows->RowTotal() == 0) {
        f.ShowMessage(bid::kNoData);
        return;
    }
    const auto sums = TradeSums(db, industry, *rows);
    // The job's title parameter prints as the trade's name.
    TTradeStatementReport report(*rows, *sums, HeaderOf(f.global), f.params.Text("title"));
    Preview(report.Report());
}

// ---- The plan by industry --------------------------------------------------------------------

std::unique_ptr<db::TSqlTable> IndustryRows(db::TSqlDatabase& db, bool industryDetail,
                                            bool withNewItems) {
    // industryDetail picks the table that lists the industries with their names and weights.
    const std::string industries = industryDetail ? "BID_INDUSTRYDETAIL" : "BID_INDUSTRY";
    // bidCut is a spec row's bid amount: the detail item's three cut amounts, plus the same cut of
    // the new-item table's prices when new items count. The LEFT JOINs keep spec rows found in
    // neither table, and Num turns their missing prices into 0.
    std::string bidCut = CutSum("S.BD_QTY", "D");
    std::string join = " LEFT JOIN Bid_Detail D ON D.BP_Cd = S.BP_Cd AND D.BD_DetailCd = "
                       "S.BD_DetailCd";
    if (withNewItems) {
        bidCut += " + " + CutSum("S.BD_QTY", "N");
        join += " LEFT JOIN BID_DETAILNEWREG N ON N.BP_Cd = S.BP_Cd AND N.BD_DetailCd = "
                "S.BD_DetailCd";
    }
    const std::string sql =
        "WITH I AS (SELECT BD_INDUSTRYCODE AS CODE, MAX(BD_INDUSTRYNAME) AS NAME, "
        "MIN(BD_WEIGHTORDER) AS W FROM " +
        industries +
        " WHERE BD_INDUSTRYCODE IS NOT NULL AND BD_INDUSTRYCODE <> '0000' GROUP BY "
        "BD_INDUSTRYCODE), "
        "SP AS (SELECT S.BD_INDUSTRYCODE AS CODE, " +
        bidCut + " AS BID, " + Num("S.BD_SUBTCOST") + " AS SUB FROM BID_INDUSTRYPARTSPEC S" + join +
        "), "
        "R AS (SELECT I.CODE, I.NAME, I.W, "
        "(SELECT TOTAL(BID) FROM SP WHERE SP.CODE = I.CODE) + (SELECT TOTAL(BC_TCOST) FROM "
        "BID_COSTACOUNT C WHERE C.BD_INDUSTRYCODE = I.CODE) AS BIDCOST, "
        "(SELECT TOTAL(SUB) FROM SP WHERE SP.CODE = I.CODE) + (SELECT TOTAL(BC_SUBTCOST) FROM "
        "BID_COSTACOUNT C WHERE C.BD_INDUSTRYCODE = I.CODE) AS SUBCOST, "
        "(SELECT TOTAL(BD_INVESTCOST) FROM BID_INDUSTRYINVERST V WHERE V.BD_INDUSTRYCODE = "
        "I.CODE) + (SELECT TOTAL(BC_SURCOST) FROM BID_COSTACOUNT C WHERE C.BD_INDUSTRYCODE = "
        "I.CODE) AS INVCOST FROM I) "
        "SELECT * FROM (SELECT CAST(ROW_NUMBER() OVER (ORDER BY W, CODE) AS TEXT) AS SEQNO, "
        "CODE AS BD_INDUSTRYCODE, NAME AS BD_INDUSTRYNAME, BIDCOST, SUBCOST, INVCOST, " +
        RatioSql("SUBCOST", "BIDCOST", "") +
        " AS RATIO, '' AS REMARK, 0 AS ORD, W FROM R UNION ALL SELECT * FROM (SELECT '', "
        "'Z999', '합계', TOTAL(BIDCOST), TOTAL(SUBCOST), TOTAL(INVCOST), " +
        RatioSql("TOTAL(SUBCOST)", "TOTAL(BIDCOST)", "") +
        ", '', 1, 0 FROM R) WHERE EXISTS (SELECT 1 FROM R)) ORDER BY ORD, W, BD_INDUSTRYCODE";
    return db.OpenResult(sql);
}

// Which industry table is read comes from the profile; whether new items count comes from the
// job's definition row.
void PrintIndustryPlan(TJobContext& f, const TPlanDef& def) {
    db::TSqlDatabase& db = *f.dm.dbMain;
    const auto rows =
        IndustryRows(db, f.global.Profile().IndustryPlanFromIndustryDetail(), def.withNewItems);
    if (rows->RowTotal() == 0) {
        f.ShowMessage(bid::kNoData);
        return;
    }
    // Any non-empty result holds the closing 'Z999' row, so this scan always finds the contract
    // total, its SUBCOST text, which the title prints.
    rows->Rewind();
    std::string contractTotal;
    for (; !rows->AtEnd(); rows->StepForward())
        if (rows->TextByName("BD_INDUSTRYCODE") == "Z999")
            contractTotal = rows->TextByName("SUBCOST");
    TPlanHeader header = HeaderOf(f.global);
    header.dateLine = DateLine("    년    ", "     월    ", "     일");
    TIndustryPlanReport report(def.withRatio, *rows, header, contractTotal);
    Preview(report.Report());
}

// ---- The cost statements ---------------------------------------------------------------------

TCostForm DocForm(const TOrgProfile&) {
    // The profile is ignored here; the parameter only gives the three form functions the signature
    // TCostStatementDef needs.
    return TCostForm::Doc;
}

TCostForm HipassForm(const TOrgProfile&) {
    return TCostForm::Hipass;
}

TCostForm ReviewTradeForm(const TOrgProfile& profile) {
    // Prints on the Hipass form when the profile asks for it, and on the DocPpsInv form otherwise.
    return profile.ReviewTradeCostOnHipassForm() ? TCostForm::Hipass : TCostForm::DocPpsInv;
}

std::unique_ptr<db::TSqlTable> ContractCostRows(TJobContext& f, const std::string& part,
                                                const std::string& industry) {
    // Each rows function passes the stored part, the industry and the organisation number to a
    // data module query. The review trade query also takes the judging method and the construction
    // code.
    return f.dm.QuerySubcontractContractCostRows(part, industry, f.global.iOrgNo);
}

std::unique_ptr<db::TSqlTable> CostRowsWithNewItems(TJobContext& f, const std::string& part,
                                                    const std::string& industry) {
    return f.dm.QuerySubcontractCostRowsWithNewItems(part, industry, f.global.iOrgNo);
}

std::unique_ptr<db::TSqlTable> ReviewTradeCostRows(TJobContext& f, const std::string& part,
                                                   const std::string& industry) {
    const TGlobal& g = f.global;
    return f.dm.QuerySubcontractCostRows(
        part, industry,
        {.iOrgNo = g.iOrgNo, .iJudgeWayType = g.iJudgeWayType, .sConstCd = g.sConstCd});
}

// ---- The family tables -----------------------------------------------------------------------

const TCostStatementDef kCostStatements[] = {
    {.name = "contractCost", .form = DocForm, .rows = ContractCostRows},
    {.name = "reviewTradeCost", .form = ReviewTradeForm, .rows = ReviewTradeCostRows},
    {.name = "contractCostWithNewItems", .form = HipassForm, .rows = CostRowsWithNewItems},
};

// The three industry plans share PrintIndustryPlan and differ only in the flags it reads from its
// definition.
const TPlanDef kPlans[] = {
    {.name = "partPlan", .print = PrintPartPlan},
    {.name = "managementPlan", .print = PrintManagementPlan},
    {.name = "tradeStatement", .print = PrintTradeStatement},
    {.name = "industryPlan", .print = PrintIndustryPlan},
    {.name = "industryPlanWithRatio", .print = PrintIndustryPlan, .withRatio = true},
    {.name = "industryPlanWithNewItems", .print = PrintIndustryPlan, .withNewItems = true},
};

} // namespace

const TCostStatementDef& CostStatementDef(std::string_view name) {
    return FindDefinition(kCostStatements, name, "subcontract cost statement");
}

const TPlanDef& PlanDef(std::string_view name) {
    return FindDefinition(kPlans, name, "subcontract plan");
}

void RunSubcontractCost(TJobContext& f, int) {
    // A job with no def name looks up the empty name, which no row has, so the lookup throws.
    const TCostStatementDef& def = CostStatementDef(f.def ? f.def : "");
    const TGlobal& g = f.global;
    const std::string part = f.params.FoundPart();
    const std::string& industry = f.params.Text("industry");
    std::unique_ptr<db::TSqlTable> rows;
    // The rows always hold the fixed lines: an industry that no subcontract table names would
    // print a statement of nothing, so it counts as no data, as a part that does not exist does.
    db::TSqlDatabase& db = *f.dm.dbMain;
    // Bound once; the query below uses it four times.
    db.AddTextParam(":Industry", industry);
    // SELECT 1 WHERE … returns one row when the industry appears in any of the four tables, and no
    // row otherwise.
    const bool known =
        db.OpenResult("SELECT 1 WHERE EXISTS (SELECT 1 FROM BID_INDUSTRY WHERE BD_INDUSTRYCODE = "
                      ":Industry) OR EXISTS (SELECT 1 FROM BID_INDUSTRYDETAIL WHERE "
                      "BD_INDUSTRYCODE = :Industry) OR EXISTS (SELECT 1 FROM "
                      "BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = :Industry) OR EXISTS "
                      "(SELECT 1 FROM BID_COSTACOUNT WHERE BD_INDUSTRYCODE = :Industry)")
            ->RowTotal() > 0;
    // The rows function runs only for a found part and a known industry; otherwise rows stays null
    // and takes the no-data path.
    if (!part.empty() && known) rows = def.rows(f, part, industry);
    if (!rows || rows->RowTotal() == 0) {
        // Here the message comes from the job's parameters, not from bid::kNoData as in the plans.
        f.ShowMessage(f.params.Said("noData"));
        return;
    }
    // The form is chosen from the profile at print time, so one statement can print on a different
    // form for each organisation.
    TSubcontractCostReport report(def.form(g.Profile()), *rows, g.sBidName, f.params.Text("title"));
    Preview(report.Report());
}

void RunSubcontractPlan(TJobContext& f, int) {
    // The same lookup by def name; print receives its own definition, so a shared printer can read
    // withRatio and withNewItems.
    const TPlanDef& def = PlanDef(f.def ? f.def : "");
    def.print(f, def);
}

} // namespace tw::reports::subcontract
