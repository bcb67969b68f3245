/*
 * Defines the table of direct exports. Each entry pairs a job name with a query and a sheet
 * layout. The query is either an SQL text with bound values or an opening function, and it reads
 * rows from the bid database; the layout is the columns and cell formats of the sheet the rows go
 * to. FindDirectExport picks the entry for a job name. It skips entries whose `when` test fails
 * for the bid and prefers an entry whose organisation test passes over the first entry that has no
 * such test. RunDirectExportJob turns the chosen entry into a TDirectExport (file name choice,
 * query, formats, columns, extra header rows) and hands it to RunDirectExport, which calls the
 * lambdas it was given. Entries marked noQuery only tell the user that the export is not
 * available.
 */
#include "export/DirectExports.h"

#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/FailureCause.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tw::exports {
namespace {

namespace fs = std::filesystem;
using K = TCellKind;
using namespace tw::xls;

// ---- Format sets -------------------------------------------------------------------------------

constexpr TCellStyle kHeader{
    .bold = true, .fill = xcGrey25, .horiz = chaCenter, .numberFormat = kTextNumberFormat};
// Same as kHeader but without the grey fill. kViolations uses this header; kViolationsGrey uses
// kHeader.
constexpr TCellStyle kPlainHeader{
    .bold = true, .horiz = chaCenter, .numberFormat = kTextNumberFormat};
// Each text style (kHeader, kPlainHeader, kText, kCentred, kRight) carries kTextNumberFormat, so
// only the four number styles below format numbers.
constexpr TCellStyle kText{.numberFormat = kTextNumberFormat};
constexpr TCellStyle kCentred{.horiz = chaCenter, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kRight{.horiz = chaRight, .numberFormat = kTextNumberFormat};
// Four-section number formats: positive; negative; zero as the empty string "", so a zero quantity
// or price leaves the cell blank; text as it is. The `#` placeholders add thousands separators and
// drop trailing zeros, up to none, three, four or five decimals.
constexpr TCellStyle kWhole{.numberFormat = "#,###;-#,###;\"\";@"};
constexpr TCellStyle kThreeDecimals{.numberFormat = "#,###.###;-#,###.###;\"\";@"};
constexpr TCellStyle kFourDecimals{.numberFormat = "#,###.####;-#,###.####;\"\";@"};
constexpr TCellStyle kFiveDecimals{.numberFormat = "#,###.#####;-#,###.#####;\"\";@"};

// Formats 1 header, 2 text, 3 centred text, 4 quantity, 5 price.
const std::vector<TCellStyle> kMaterialsWholePrices = {kHeader, kText, kCentred, kFourDecimals,
                                                       kWhole};
// Differs from kMaterialsWholePrices only in format 5: prices with up to three decimals instead of
// whole numbers. The table's orgFormats chooses between the two.
const std::vector<TCellStyle> kMaterialsPrices = {kHeader, kText, kCentred, kFourDecimals,
                                                  kThreeDecimals};
// Formats 1 header, 2 text, 3 centred text, 4 amount.
const std::vector<TCellStyle> kPriceTable = {kHeader, kText, kCentred, kThreeDecimals};
// The price-violation sheets: 1 header, 2 text, 3 right-aligned, 4 centred, 5 price.
const std::vector<TCellStyle> kViolations = {kPlainHeader, kText, kRight, kCentred, kThreeDecimals};
// The market-price sheets use this set with the grey header; the record sheets use kViolations
// with the plain header.
const std::vector<TCellStyle> kViolationsGrey = {kHeader, kText, kRight, kCentred, kThreeDecimals};
// The other lists: 1 header, 2 text, 3 right-aligned, 4 centred, 5 quantity, 6 price,
// 7 amount, 8 rate.
const std::vector<TCellStyle> kLists = {kHeader,       kText,          kRight, kCentred,
                                        kFourDecimals, kThreeDecimals, kWhole, kFiveDecimals};

// ---- Main materials ----------------------------------------------------------------------------

constexpr const char* kMainMaterialsSql =
    "SELECT B.BP_Name, A.BD_DetailCd, A.BD_Name, A.BD_Size, A.BD_Unit, A.BD_Qty, A.BD_TsPrice "
    "FROM Bid_Detail A JOIN Bid_Part B ON B.BP_Cd = A.BP_Cd "
    "WHERE A.ED_ITEMKIND = '2' AND A.BD_Class = 'S' "
    "ORDER BY B.BP_Cd, A.BD_DetailCd";

// The same rows as kMainMaterialsSql, narrowed to items with BD_SUBCONT = 1.
constexpr const char* kSubcontractMainMaterialsSql =
    "SELECT B.BP_Name, A.BD_DetailCd, A.BD_Name, A.BD_Size, A.BD_Unit, A.BD_Qty, A.BD_TsPrice "
    "FROM Bid_Detail A JOIN Bid_Part B ON B.BP_Cd = A.BP_Cd "
    "WHERE A.ED_ITEMKIND = '2' AND A.BD_Class = 'S' AND A.BD_SUBCONT = 1 "
    "ORDER BY B.BP_Cd, A.BD_DetailCd";

// Each column gives the sheet column, the header text, the width, the cell kind, and the 1-based
// position of its format in the entry's set. For example, BD_Qty takes format 4, four decimals in
// both material sets, and BD_TsPrice takes format 5, the price format that differs by
// organisation.
const std::vector<TDirectColumn> kMainMaterialColumns = {
    {.sheet = {0, "대 공 종", 5120, K::Text, 3}, .field = "BP_Name"},
    {.sheet = {1, "상세코드", 2560, K::Text, 3}, .field = "BD_DetailCd"},
    {.sheet = {2, "공 종 명", 7168, K::Text, 2}, .field = "BD_Name"},
    {.sheet = {3, "규    격", 5120, K::Text, 2}, .field = "BD_Size"},
    {.sheet = {4, "단    위", 1536, K::Text, 3}, .field = "BD_Unit"},
    {.sheet = {5, "수    량", 3072, K::Number, 4}, .field = "BD_Qty"},
    {.sheet = {6, "단    가", 3584, K::Number, 5}, .field = "BD_TsPrice"},
};

// ---- Reference price tables
// ----------------------------------------------------------------------

constexpr const char* kPriceTableSql =
    "SELECT substr(A_PART, 1, 2) AS A_PART2, A_CODE, A_DES, A_SIZE, A_UNIT, A_MCOST, A_LCOST, "
    "A_ECOST, A_TCOST, A_MEMO FROM ACODE ORDER BY A_NO";

// A_PART2 is the first two characters of A_PART, cut by kPriceTableSql. The four cost columns use
// format 4, three decimals in kPriceTable.
const std::vector<TDirectColumn> kPriceTableColumns = {
    {.sheet = {0, "대공종", 2048, K::Text, 3}, .field = "A_PART2"},
    {.sheet = {1, "공종코드", 4096, K::Text, 3}, .field = "A_CODE"},
    {.sheet = {2, "공종명", 7168, K::Text, 2}, .field = "A_DES"},
    {.sheet = {3, "규격", 5120, K::Text, 2}, .field = "A_SIZE"},
    {.sheet = {4, "단위", 1536, K::Text, 3}, .field = "A_UNIT"},
    {.sheet = {5, "재료비", 3584, K::Number, 4}, .field = "A_MCOST"},
    {.sheet = {6, "노무비", 3584, K::Number, 4}, .field = "A_LCOST"},
    {.sheet = {7, "경비", 3584, K::Number, 4}, .field = "A_ECOST"},
    {.sheet = {8, "합계", 3584, K::Number, 4}, .field = "A_TCOST"},
    {.sheet = {9, "적용조건", 6400, K::Text, 2}, .field = "A_MEMO"},
};

// ---- Price violations --------------------------------------------------------------------------

// Items with a reference code of which at least one price violates its reference; `op` is the
// comparison, `factor` the multiple of the reference it is compared with. A shown reference is
// round(trim(reference * factor + step), digits), the step 0 for a reference of 0: trim makes
// the sum a text that round reads back, as the reference lists have always been computed.
std::string PriceViolationSql(const char* op) {
    // Builds one price test, e.g. "(A.BD_MPRICE <= A.BD_MSPRICE * :Factor AND A.BD_MSPRICE <> 0)"
    // for op "<=". A reference of 0 never counts as violated, whatever the price.
    auto violates = [&](const char* price, const char* ref) {
        return std::string("(A.") + price + " " + op + " A." + ref + " * :Factor AND A." + ref +
               " <> 0)";
    };
    // Builds one shown reference. With :Factor 0.997, :Step 0.5 and :Digits 0, a reference of 2000
    // gives 1994 + 0.5 = 1994.5, which round makes 1995. A reference of 0 gives 0 + 0 = 0.
    auto shown = [](const char* ref, const char* as) {
        return std::string("round(trim(A.") + ref + " * :Factor + CASE WHEN A." + ref +
               " = 0 THEN 0 ELSE :Step END), :Digits) AS " + as;
    };
    // Items without a reference code, modified items and kinds '4' and '7' are left out. An item
    // is listed when any one of its three prices violates its own reference. BP_CD is selected
    // last and also orders the rows.
    return "SELECT B.BP_NAME, A.BD_DETAILCD, A.BD_ACODE, A.BD_NAME, A.BD_SIZE, A.BD_UNIT, "
           "A.BD_QTY, A.BD_MPRICE, A.BD_LPRICE, A.BD_EPRICE, " +
           shown("BD_MSPRICE", "MSPRICE") + ", " + shown("BD_LSPRICE", "LSPRICE") + ", " +
           shown("BD_ESPRICE", "ESPRICE") +
           ", B.BP_CD FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD "
           "WHERE A.BD_ACODE <> '' AND A.BD_ITEMMODIFIED = 0 AND A.BD_KIND NOT IN ('4', '7') "
           "AND (" +
           violates("BD_MPRICE", "BD_MSPRICE") + " OR " + violates("BD_LPRICE", "BD_LSPRICE") +
           " OR " + violates("BD_EPRICE", "BD_ESPRICE") + ") ORDER BY B.BP_CD, A.BD_DETAILCD";
}

// A price below the reference itself, shown as the reference rounded to one decimal.
constexpr const char* kBelowReferenceSql =
    "SELECT B.BP_NAME, A.BD_DETAILCD, A.BD_ACODE, A.BD_NAME, A.BD_SIZE, A.BD_UNIT, A.BD_QTY, "
    "A.BD_MPRICE, A.BD_LPRICE, A.BD_EPRICE, round(A.BD_MSPRICE, 1) AS MSPRICE, "
    "round(A.BD_LSPRICE, 1) AS LSPRICE, round(A.BD_ESPRICE, 1) AS ESPRICE, B.BP_CD "
    "FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD "
    "WHERE A.BD_ACODE <> '' AND A.BD_ITEMMODIFIED = 0 AND A.BD_KIND NOT IN ('4', '7') "
    "AND ((A.BD_MPRICE < A.BD_MSPRICE AND A.BD_MSPRICE <> 0) "
    "OR (A.BD_LPRICE < A.BD_LSPRICE AND A.BD_LSPRICE <> 0) "
    "OR (A.BD_EPRICE < A.BD_ESPRICE AND A.BD_ESPRICE <> 0)) "
    "ORDER BY B.BP_CD, A.BD_DETAILCD";

// Both texts are built once at static initialisation. They differ only in whether a price equal to
// factor × reference counts as a violation.
const std::string kAtOrBelowSql = PriceViolationSql("<=");
const std::string kBelowSql = PriceViolationSql("<");

// :Factor is 0.997 for every entry built here. :Digits is flagged `integer`, so BindValues binds
// it with AddIntegerParam. For example, Steps(0.05, 1) binds 0.997, 0.05 and 1.
std::vector<TBoundValue> Steps(double step, int digits) {
    return {{.name = ":Factor", .value = 0.997},
            {.name = ":Step", .value = step},
            {.name = ":Digits", .value = static_cast<double>(digits), .integer = true}};
}

// The sheet of the price violations: the part, the code, the item and the six prices with
// their shown references. The first three headers differ by job.
std::vector<TDirectColumn> ViolationColumns(const char* part, const char* code, const char* name) {
    // The format numbers index kViolations or kViolationsGrey: 4 is centred (part), 2 is text, 3
    // is right-aligned text (quantity) and 5 is the three-decimal price. The field names match the
    // columns of PriceViolationSql and kBelowReferenceSql.
    return {
        {.sheet = {0, part, 3072, K::Text, 4}, .field = "BP_NAME"},
        {.sheet = {1, code, 3584, K::Text, 2}, .field = "BD_ACODE"},
        {.sheet = {2, name, 6656, K::Text, 2}, .field = "BD_NAME"},
        {.sheet = {3, "규격", 5120, K::Text, 2}, .field = "BD_SIZE"},
        {.sheet = {4, "단위", 2048, K::Text, 2}, .field = "BD_UNIT"},
        {.sheet = {5, "수량", 2560, K::Number, 3}, .field = "BD_QTY"},
        {.sheet = {6, "재료비단가", 3840, K::Number, 5}, .field = "BD_MPRICE"},
        {.sheet = {7, "재료비단가(기준)", 3840, K::Number, 5}, .field = "MSPRICE"},
        {.sheet = {8, "노무비단가", 3840, K::Number, 5}, .field = "BD_LPRICE"},
        {.sheet = {9, "노무비단가(기준)", 3840, K::Number, 5}, .field = "LSPRICE"},
        {.sheet = {10, "경비단가", 3840, K::Number, 5}, .field = "BD_EPRICE"},
        {.sheet = {11, "경비단가(기준)", 3840, K::Number, 5}, .field = "ESPRICE"},
    };
}

// The record sheets name the code column after the record-cost code; the market sheets below use
// their own headers for the same fields.
const std::vector<TDirectColumn> kRecordViolationColumns =
    ViolationColumns("대공종", "실적공사비코드", "공종명");
// Used by the market-price violation entries, with 공종 and 품명 as the first and third headers.
const std::vector<TDirectColumn> kMarketViolationColumns = ViolationColumns("공종", "코드", "품명");
// Used only by the belowMarketPrices entry.
const std::vector<TDirectColumn> kMarketViolationColumns2 =
    ViolationColumns("대공종", "코드", "공종명");

// The older file formats compared at or below the reference, where the organisation says so.
bool OldFileSpec(const TGlobal& g) {
    // TextToAmount reads sFileSpecVer as a number: "7.8" counts as old, "7.9" as new.
    return TextToAmount(g.sFileSpecVer) <= 7.8;
}
bool NewFileSpec(const TGlobal& g) {
    // The exact complement of OldFileSpec. Of the two marketPriceViolations entries for
    // AtOrBelowInOlderFormats, one passes its `when` test for any bid.
    return !OldFileSpec(g);
}

// ---- Quantity violations -----------------------------------------------------------------------

// Quantities reduced below the design quantity by at most one per cent; `rate` is the change
// rate column of the organisation.
std::string QuantityViolationSql(const char* rate) {
    // Lists quantities below the design quantity whose drop is at most 1 % of it. With design 100,
    // a quantity of 99.5 drops by 0.5, which is ≥ -1, so it is listed. A quantity of 98 (drop 2)
    // is not listed, and 100 is not listed because it is not below. substr(..., 1, 16) cuts each
    // number's text to 16 characters before it is rounded.
    return std::string("SELECT t1.BD_DetailCd, t1.BP_Cd AS BPCD, t2.BP_Name AS BPNAME, "
                       "t1.BD_Name AS BDNAME, t1.BD_Size AS BDSIZE, t1.BD_Unit AS BDUNIT, "
                       "t1.BD_ORIQTY AS BDORIQTY, t1.BD_QTY AS BDQTY, ") +
           rate +
           " AS CHGPERCENT FROM Bid_Detail t1 LEFT JOIN Bid_Part t2 ON t2.BP_Cd = t1.BP_Cd "
           "WHERE ROUND(substr(t1.BD_QTY - t1.BD_ORIQTY, 1, 16), 5) >= "
           "ROUND(substr(t1.BD_ORIQTY * -0.01, 1, 16), 7) AND t1.BD_QTY < t1.BD_ORIQTY "
           "ORDER BY BPCD, t1.BD_Detailcd";
}

// The rate takes the drop rounded to 4 decimals, divides it by the design quantity, multiplies by
// 100 and rounds to 4 decimals. Design 200 and quantity 199 give -1 / 200 × 100 = -0.5, kept as
// text.
const std::string kQuantityViolation3Sql = QuantityViolationSql(
    "cast(round((round(substr(t1.BD_QTY - t1.BD_ORIQTY, 1, 16), 4) * 1.0) / t1.BD_ORIQTY * "
    "100, 4) as text)");
// Unlike the rate above, the drop is rounded to 5 decimals, and the percentage's text is cut to 16
// characters before it is rounded to 4 decimals.
const std::string kQuantityViolationSql = QuantityViolationSql(
    "cast(ROUND(substr(round(substr(t1.BD_QTY - t1.BD_ORIQTY, 1, 16), 5) / t1.BD_ORIQTY * "
    "100, 1, 16), 4) AS TEXT)");

// The rate stays the text the database made of it.
const std::vector<TDirectColumn> kQuantityViolationColumns = {
    {.sheet = {0, "대공종", 3072, K::Text, 4}, .field = "BPNAME"},
    {.sheet = {1, "공종명", 6656, K::Text, 2}, .field = "BDNAME"},
    {.sheet = {2, "규격", 5120, K::Text, 2}, .field = "BDSIZE"},
    {.sheet = {3, "단위", 2048, K::Text, 4}, .field = "BDUNIT"},
    {.sheet = {4, "설계수량", 3072, K::Number, 5}, .field = "BDORIQTY"},
    {.sheet = {5, "산출수량", 3072, K::Number, 5}, .field = "BDQTY"},
    {.sheet = {6, "변경율(%)", 2816, K::Text, 3}, .field = "CHGPERCENT"},
};

// ---- Unit-price excess -------------------------------------------------------------------------

// Changed items whose total unit price exceeds 110 % of the reference, for judge ways 3 and 4.
constexpr const char* kPriceExcessSql =
    "SELECT B.BP_NAME, A.BD_DETAILCD, A.BD_ACODE, A.BD_NAME, A.BD_SIZE, A.BD_UNIT, A.BD_QTY, "
    "CAST(A.BD_TPRICE AS TEXT) AS BD_TPRICE, round(trim(A.BD_TSPRICE * 1.1 + CASE WHEN "
    "A.BD_TSPRICE = 0 THEN 0 ELSE 0.00049 END), 3) AS BD_TSPRICE, B.BP_CD "
    "FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD "
    "WHERE (A.BD_QTYMODIFIED = 1 OR A.BD_ITEMMODIFIED = 1) AND A.BD_TSPRICE * 1.1 < A.BD_TPRICE "
    "AND A.BD_QTY <> 0 AND EXISTS (SELECT 1 FROM BID_INFO WHERE BI_JUDGEWAY IN (3, 4)) "
    "ORDER BY B.BP_CD, A.BD_DETAILCD";

// kPriceExcessSql shows BD_TPRICE cast to text and the reference as round(trim(reference × 1.1 +
// 0.00049), 3). A reference of 1000 gives 1100.00049, shown as 1100.0. The query returns rows only
// when a BID_INFO row has judge way 3 or 4; otherwise the sheet gets none. Only the last header
// changes between the survey and design entries.
std::vector<TDirectColumn> PriceExcessColumns(const char* reference) {
    return {
        {.sheet = {0, "대공종", 3072, K::Text, 4}, .field = "BP_NAME"},
        {.sheet = {1, "공종명", 6656, K::Text, 2}, .field = "BD_NAME"},
        {.sheet = {2, "규격", 5120, K::Text, 2}, .field = "BD_SIZE"},
        {.sheet = {3, "단위", 2048, K::Text, 4}, .field = "BD_UNIT"},
        {.sheet = {4, "수량", 3072, K::Number, 5}, .field = "BD_QTY"},
        {.sheet = {5, "입찰단가(합계)", 4096, K::Number, 6}, .field = "BD_TPRICE"},
        {.sheet = {6, reference, 6144, K::Number, 6}, .field = "BD_TSPRICE"},
    };
}

// ---- Violation items ---------------------------------------------------------------------------

// Labour prices below 80 % of the surveyed price, total prices below 50 % or above 150 % of the
// surveyed total. The rates divide as real numbers: prices stored as whole numbers would
// otherwise divide as integers and show 0 for any price below its reference.
constexpr const char* kViolationItemsSql = R"(
    SELECT '노무비위반' AS BANRes, B.BP_NAME, A.BD_DETAILCD, A.BD_NAME, A.BD_SIZE, A.BD_UNIT,
           A.BD_QTY, A.BD_LPRICE, A.BD_LSPRICE,
           CASE WHEN A.BD_LSPRICE > 0
                THEN ROUND(A.BD_LPRICE * 1.0 / A.BD_LSPRICE * 100 - 0.000005, 5) ELSE 0 END
             AS BD_LSRATE,
           A.BD_TPRICE, A.BD_TSPRICE,
           ROUND(A.BD_TPRICE * 1.0 / A.BD_TSPRICE * 100 - 0.000005, 5) AS BD_TSRATE, B.BP_CD
    FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD
    WHERE A.BD_KIND = '0' AND A.BD_CLASS = 'S'
      AND A.BD_LSPRICE > 0 AND A.BD_LPRICE < ROUND(A.BD_LSPRICE * 0.8, 6)
    UNION
    SELECT '단가위반' AS BANRes, B.BP_NAME, A.BD_DETAILCD, A.BD_NAME, A.BD_SIZE, A.BD_UNIT,
           A.BD_QTY, A.BD_LPRICE, A.BD_LSPRICE,
           CASE WHEN A.BD_LSPRICE > 0
                THEN ROUND(A.BD_LPRICE * 1.0 / A.BD_LSPRICE * 100 - 0.000005, 5) ELSE 0 END
             AS BD_LSRATE,
           A.BD_TPRICE, A.BD_TSPRICE,
           ROUND(A.BD_TPRICE * 1.0 / A.BD_TSPRICE * 100 - 0.000005, 5) AS BD_TSRATE, B.BP_CD
    FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD
    WHERE A.BD_KIND = '0' AND A.BD_CLASS = 'S'
      AND (A.BD_TPRICE < ROUND(A.BD_TSPRICE * 0.5, 6) OR A.BD_TPRICE > ROUND(A.BD_TSPRICE * 1.5, 6)))";

// In kViolationItemsSql, labour 70 against a surveyed 100 is below ROUND(80, 6) and is listed as
// 노무비위반. A total of 160 against 100 is above 150 and is listed as 단가위반. UNION drops only identical
// rows, and the first column differs between the halves, so an item failing both tests appears
// twice. The rate formats use format 8, five decimals in kLists. The "\n" headers need wrapHeader
// and TallHeader.
const std::vector<TDirectColumn> kViolationItemColumns = {
    {.sheet = {0, "단위공사", 3072, K::Text, 4}, .field = "BP_NAME"},
    {.sheet = {1, "위반항목", 2560, K::Text, 4}, .field = "BANRes"},
    {.sheet = {2, "공종명", 6656, K::Text, 2}, .field = "BD_NAME"},
    {.sheet = {3, "규격", 5120, K::Text, 2}, .field = "BD_SIZE"},
    {.sheet = {4, "단위", 2048, K::Text, 4}, .field = "BD_UNIT"},
    {.sheet = {5, "수량", 3072, K::Number, 5}, .field = "BD_QTY"},
    {.sheet = {6, "노무비단가", 3584, K::Number, 6}, .field = "BD_LPRICE"},
    {.sheet = {7, "노무비단가(조사)", 3584, K::Number, 6}, .field = "BD_LSPRICE"},
    {.sheet = {8, "조사대비\n노무비비율(%)", 3584, K::Number, 8}, .field = "BD_LSRATE"},
    {.sheet = {9, "합계단가", 3584, K::Number, 6}, .field = "BD_TPRICE"},
    {.sheet = {10, "합계단가(조사)", 3584, K::Number, 6}, .field = "BD_TSPRICE"},
    {.sheet = {11, "조사대비\n합계단가비율(%)", 3584, K::Number, 8}, .field = "BD_TSRATE"},
};

// Two lines of header text.
void TallHeader(TSheet& sheet) {
    // Gives row 0 a height of 600 so that the two-line headers of kViolationItemColumns, such as
    // "조사대비\n노무비비율(%)", show in full. The violationItems entry pairs this with wrapHeader.
    sheet.SetRowHeight(0, 600);
}

// ---- Unit-price breakdown
// ------------------------------------------------------------------------

std::unique_ptr<db::TSqlTable> OpenBreakdown(TJobContext& job) {
    // The job's "reasonPaper" text is passed as it is to the data module's breakdown query, and
    // that query supplies the rows.
    return job.dm.QueryUnitPriceBreakdown(job.params.Text("reasonPaper"));
}

// Matches the `.shown` hook of a column: the stored value is written as the text FormatAmountText
// makes of it.
std::string AmountShown(std::string_view value) {
    return FormatAmountText(value);
}

// The amount columns are Text cells with format 3. In the entry's set {kHeader, kText, kRight}
// that is right-aligned text, so the amounts keep the look AmountShown gives them.
const std::vector<TDirectColumn> kBreakdownColumns = {
    {.sheet = {0, "내    용", 10240, K::Text, 2}, .field = "BDG_Detail"},
    {.sheet = {1, "재 료 비", 3584, K::Text, 3}, .field = "BDG_MCost", .shown = AmountShown},
    {.sheet = {2, "노 무 비", 3584, K::Text, 3}, .field = "BDG_LCost", .shown = AmountShown},
    {.sheet = {3, "경    비", 3584, K::Text, 3}, .field = "BDG_ECost", .shown = AmountShown},
    {.sheet = {4, "합    계", 3584, K::Text, 3}, .field = "BDG_TCost", .shown = AmountShown},
};

// ---- Performance records
// -------------------------------------------------------------------------

std::unique_ptr<db::TSqlTable> OpenConstructionRecords(TJobContext& job) {
    // These four open functions read no job parameters and bind nothing. Their entries set
    // checkEmpty to false.
    return job.dm.QueryConstructionRecords();
}
std::unique_ptr<db::TSqlTable> OpenConstructionStaff(TJobContext& job) {
    return job.dm.QueryConstructionStaff();
}
std::unique_ptr<db::TSqlTable> OpenWorkTypeSales(TJobContext& job) {
    return job.dm.QueryWorkTypeSales();
}
std::unique_ptr<db::TSqlTable> OpenIndustrySales(TJobContext& job) {
    return job.dm.QueryIndustrySales();
}

// Every value as the text it is stored as, so that the import jobs read the sheet back as it
// was written.
const std::vector<TDirectColumn> kConstructionRecordColumns = {
    {.sheet = {0, "업        종", 4096, K::Text, 2}, .field = "BC_NAME1"},
    {.sheet = {1, "공 종  그 룹", 4096, K::Text, 2}, .field = "CODE_NAME2"},
    {.sheet = {2, "공        종", 4096, K::Text, 2}, .field = "CODE_NAME3"},
    {.sheet = {3, "공   사   명", 8192, K::Text, 2}, .field = "BC_CONSTNAME"},
    {.sheet = {4, "국내  / 해외", 2560, K::Text, 4}, .field = "BC_GUBUN"},
    {.sheet = {5, "총 공사 금액", 4096, K::Text, 3}, .field = "BC_TCOST"},
    {.sheet = {6, "지 분 율 (%)", 2560, K::Text, 3}, .field = "BC_RATE"},
    {.sheet = {7, "준공일자(YYYY/MM/DD)", 5120, K::Text, 4}, .field = "BC_DATE"},
    {.sheet = {8, "시공평가결과", 3072, K::Text, 3}, .field = "BC_CONRESULT"},
    {.sheet = {9, "실적규모(m)", 3072, K::Text, 3}, .field = "BC_LEN"},
};

// The first eight record columns, 업종 through 준공일자, with the same sheet positions 0–7. 시공평가결과 and
// 실적규모 are left out.
const std::vector<TDirectColumn> kWorkTypeSalesColumns(kConstructionRecordColumns.begin(),
                                                       kConstructionRecordColumns.begin() + 8);

// The staff sheet reads BP_ fields for the project name, the person and the three factors, and all
// of its cells are text.
const std::vector<TDirectColumn> kConstructionStaffColumns = {
    {.sheet = {0, "업    종", 4096, K::Text, 2}, .field = "BC_NAME1"},
    {.sheet = {1, "공종그룹", 4096, K::Text, 2}, .field = "CODE_NAME2"},
    {.sheet = {2, "공    종", 4096, K::Text, 2}, .field = "CODE_NAME3"},
    {.sheet = {3, "공 사 명", 8192, K::Text, 2}, .field = "BP_CONSTNAME"},
    {.sheet = {4, "성    명", 3072, K::Text, 4}, .field = "BP_NAME"},
    {.sheet = {5, "등급계수", 2816, K::Text, 4}, .field = "BP_GRADE"},
    {.sheet = {6, "경력계수", 2816, K::Text, 4}, .field = "BP_POSITION"},
    {.sheet = {7, "관리능력계수", 3072, K::Text, 4}, .field = "BP_YEAR"},
};

// Six of the record fields, renumbered 0–5, without the work-type group and work-type columns.
const std::vector<TDirectColumn> kIndustrySalesColumns = {
    {.sheet = {0, "업        종", 4096, K::Text, 2}, .field = "BC_NAME1"},
    {.sheet = {1, "공   사   명", 8192, K::Text, 2}, .field = "BC_CONSTNAME"},
    {.sheet = {2, "국내  / 해외", 2560, K::Text, 4}, .field = "BC_GUBUN"},
    {.sheet = {3, "총 공사 금액", 4096, K::Text, 3}, .field = "BC_TCOST"},
    {.sheet = {4, "지 분 율 (%)", 2560, K::Text, 3}, .field = "BC_RATE"},
    {.sheet = {5, "준공일자(YYYY/MM/DD)", 5120, K::Text, 4}, .field = "BC_DATE"},
};

// ---- Review trades
// -------------------------------------------------------------------------------

// One row per review trade from 1 to :Last that has items or a surveyed amount: the bid amount
// of its items, its share of the bid, the surveyed amount, the bid amount against it (cut to one
// decimal, "-" without a surveyed amount), whether a reason paper is needed (the bid below the
// surveyed amount) and whether one is registered.
constexpr const char* kReviewTradesSql = R"(
    WITH Items AS (
        SELECT CAST(BD_EstimateGJ AS INTEGER) AS GJ, SUM(IFNULL(BD_TCost, 0)) AS Amount
        FROM Bid_Detail
        WHERE BD_Class = 'S' AND IFNULL(BD_Kind, '') <> '6'
          AND BD_EstimateGJ <> '' AND BD_EstimateGJ NOT GLOB '*[^0-9]*'
        GROUP BY 1),
    Survey AS (
        SELECT CAST(BE_EstimateGJ AS INTEGER) AS GJ, SUM(IFNULL(BE_TSCOST, 0)) AS Amount
        FROM Bid_EstimateInfo
        WHERE BE_EstimateGJ <> '' AND BE_EstimateGJ NOT GLOB '*[^0-9]*'
        GROUP BY 1),
    Trades AS (SELECT GJ FROM Items UNION SELECT GJ FROM Survey),
    Total AS (SELECT SUM(Amount) AS Amount FROM Items WHERE GJ BETWEEN 1 AND :Last)
    SELECT T.GJ AS GJ, IFNULL(I.Amount, 0) AS AMOUNT,
           CASE WHEN Total.Amount > 0
                THEN CAST(CAST(IFNULL(I.Amount, 0) * 1000.0 / Total.Amount AS INTEGER) / 10.0
                          AS TEXT)
                ELSE '-' END AS SHARE,
           IFNULL(S.Amount, 0) AS SURVEY,
           CASE WHEN IFNULL(S.Amount, 0) = 0 THEN '-'
                ELSE CAST(CAST(IFNULL(I.Amount, 0) * 1000.0 / S.Amount AS INTEGER) / 10.0
                          AS TEXT) END AS SURVEYRATE,
           CASE WHEN IFNULL(S.Amount, 0) > 0 AND IFNULL(I.Amount, 0) < S.Amount
                THEN '유' ELSE '무' END AS NEEDED,
           CASE WHEN EXISTS (SELECT 1 FROM Bid_ReasonPaper R
                             WHERE R.BR_EstimateGJ <> ''
                               AND R.BR_EstimateGJ NOT GLOB '*[^0-9]*'
                               AND CAST(R.BR_EstimateGJ AS INTEGER) = T.GJ)
                THEN '유' ELSE '무' END AS REGISTERED
    FROM Trades T CROSS JOIN Total
    LEFT JOIN Items I ON I.GJ = T.GJ
    LEFT JOIN Survey S ON S.GJ = T.GJ
    WHERE T.GJ BETWEEN 1 AND :Last
    ORDER BY T.GJ)";

// kReviewTradesSql counts only trade codes made of digits, read as integers. Total sums trades 1
// to :Last only. A share of 1234 out of 5000 gives 1234 × 1000 / 5000 = 246.8, cut to 246, then
// 24.6, giving "24.6". A total of 0 gives "-". NEEDED is '유' when a surveyed amount above 0
// exceeds the bid amount. REGISTERED is '유' when some reason paper carries the same trade number.
const std::vector<TDirectColumn> kReviewTradeColumns = {
    {.sheet = {0, "심사", 2048, K::Text, 4}, .field = "GJ"},
    {.sheet = {1, "금액", 4096, K::Number, 7}, .field = "AMOUNT"},
    {.sheet = {2, "비율", 2560, K::Text, 3}, .field = "SHARE"},
    {.sheet = {3, "조사금액", 4096, K::Number, 7}, .field = "SURVEY"},
    {.sheet = {4, "조사금액대비", 3072, K::Text, 3}, .field = "SURVEYRATE"},
    {.sheet = {5, "사유서필요유무", 3584, K::Text, 4}, .field = "NEEDED"},
    {.sheet = {6, "사유서등록유무", 3584, K::Text, 4}, .field = "REGISTERED"},
};

std::string ReviewTradeName(const TJobContext& job) {
    // Passes the prefix "심사공종_", the bid name with the company registration number in brackets,
    // and ".xls" to ProposedFileName.
    return ProposedFileName("심사공종_", job.global.sBidName + "(" + job.global.sCoRegNo + ")",
                            ".xls");
}

// Job 94 writes without a dialog into a folder of its own under the home folder, replacing the
// file there without asking.
std::optional<std::string> ReviewTradeFile(TJobContext& job) {
    // An unset or empty HOME stops the job with an error message, and no file is chosen.
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        job.ui.Message(kAppTitle, "홈 폴더를 알 수 없습니다. (HOME)", ui::Icon::Error,
                       ui::Buttons::Ok);
        return std::nullopt;
    }
    // kReviewTradeFolder is joined under the home folder.
    const fs::path folder = fs::path(home) / kReviewTradeFolder;
    std::error_code ec;
    // An existing folder is not an error for create_directories. Any real failure is reported with
    // the folder and the error code's value.
    fs::create_directories(folder, ec);
    if (ec) {
        job.ui.Message(kAppTitle, CannotWriteText(folder.string(), ec.value()), ui::Icon::Error,
                       ui::Buttons::Ok);
        return std::nullopt;
    }
    // The name is built from the construction code without hyphens and the registration number
    // (see ReviewTradeFileName).
    const std::string path =
        (folder / ReviewTradeFileName(job.global.sConstCd, job.global.sCoRegNo)).string();
    // The empty workbook first, as the test that the file can be written; it goes through a
    // temporary file, so a failure leaves the old file as it was.
    std::string cause;
    // Only a kInUse result stops the export before any write, with its cause text. Every other
    // result goes on to the trial write, whose failure is caught below.
    if (const int obstacle = WriteObstacle(path); obstacle == kInUse) {
        cause = ObstacleCause(obstacle);
    } else {
        try {
            job.xls_InciBid.Filename = path;
            job.xls_InciBid.Write();
        } catch (const std::exception& e) {
            // CauseOf gives the cause text of the exception. When it gives none, a general "cannot
            // save" text stands in, and the raw what() text goes to ui.Note.
            cause = CauseOf(e);
            if (cause.empty()) cause = "파일을 저장할 수 없습니다.";
            job.ui.Note(e.what());
        }
    }
    // Any cause ends the export with a warning. The message is kWriteProtected, two "\r" and then
    // the cause, and no path is returned.
    if (!cause.empty()) {
        job.ui.Message(kWriteProtectedCaption, std::string(kWriteProtected) + "\r\r" + cause,
                       ui::Icon::Warning, ui::Buttons::Ok);
        return std::nullopt;
    }
    // The path that was written becomes the result of run.chooseFile in RunDirectExportJob.
    return path;
}

// ---- Review reason papers ----------------------------------------------------------------------

// The items of every review trade, the bid's and the deleted ones of the first design: the bid
// unit prices and amount (A), the reference unit prices and the design amount on the design
// quantity, cut to whole won (B), and A against B cut to one decimal ("-" without B).
constexpr const char* kReviewPapersSql = R"(
    WITH Items AS (
        SELECT D.BD_EstimateGJ AS GJ, D.BP_Cd, D.BD_DetailCd, D.BD_Name, D.BD_Size, D.BD_Unit,
               D.BD_ORIQTY, D.BD_MPrice AS AM, D.BD_LPrice AS AL, D.BD_EPrice AS AE,
               D.BD_TPrice AS AT, IFNULL(D.BD_TCost, 0) AS ACOST, D.BD_MsPrice AS BM,
               D.BD_LsPrice AS BL, D.BD_EsPrice AS BE, D.BD_TsPrice AS BT
        FROM Bid_Detail D
        WHERE D.BD_Class = 'S' AND IFNULL(D.BD_Kind, '') <> '6'
        UNION ALL
        SELECT X.BD_EstimateGJ, X.BP_Cd, X.BD_DetailCd, X.BD_Name, X.BD_Size, X.BD_Unit,
               X.BD_ORIQTY, 0, 0, 0, 0, 0, X.BD_MsPrice, X.BD_LsPrice, X.BD_EsPrice,
               X.BD_TsPrice
        FROM BID_DETAIL_DEL X
        WHERE X.BD_Class = 'S' AND IFNULL(X.BD_Kind, '') <> '6'),
    Costed AS (
        SELECT I.*, CAST(IFNULL(I.BD_ORIQTY, 0) * IFNULL(I.BT, 0) AS INTEGER) AS BCOST
        FROM Items I
        WHERE I.GJ <> '' AND I.GJ NOT GLOB '*[^0-9]*')
    SELECT C.GJ, P.BP_Name, C.BD_Name, C.BD_Size, C.BD_Unit, C.BD_ORIQTY, C.AM, C.AL, C.AE,
           C.AT, C.ACOST, C.BM, C.BL, C.BE, C.BT, C.BCOST,
           CASE WHEN C.BCOST = 0 THEN '-'
                ELSE CAST(CAST(C.ACOST * 1000.0 / C.BCOST AS INTEGER) / 10.0 AS TEXT) END
             AS RATE
    FROM Costed C LEFT JOIN Bid_Part P ON P.BP_Cd = C.BP_Cd
    ORDER BY CAST(C.GJ AS INTEGER), C.BP_Cd, C.BD_DetailCd)";

// kReviewPapersSql joins the current items with the deleted ones, whose bid prices and amount come
// out as 0. BCOST truncates design quantity × reference total: 3 × 1234.5 = 3703.5 becomes 3703.
// RATE for ACOST 3000 against BCOST 4000 is 750 / 10 = "75.0". The empty headers of columns 7–10
// and 12–15 are filled by ReviewPaperHeader, and data starts at row 3.
const std::vector<TDirectColumn> kReviewPaperColumns = {
    {.sheet = {0, "심사공종", 2304, K::Text, 4}, .field = "GJ"},
    {.sheet = {1, "대공종", 3072, K::Text, 4}, .field = "BP_Name"},
    {.sheet = {2, "명칭", 6656, K::Text, 2}, .field = "BD_Name"},
    {.sheet = {3, "규격", 5120, K::Text, 2}, .field = "BD_Size"},
    {.sheet = {4, "단위", 2048, K::Text, 4}, .field = "BD_Unit"},
    {.sheet = {5, "설계수량", 3072, K::Number, 5}, .field = "BD_ORIQTY"},
    {.sheet = {6, "입찰(A)", 3072, K::Number, 6}, .field = "AM"},
    {.sheet = {7, "", 3072, K::Number, 6}, .field = "AL"},
    {.sheet = {8, "", 3072, K::Number, 6}, .field = "AE"},
    {.sheet = {9, "", 3072, K::Number, 6}, .field = "AT"},
    {.sheet = {10, "", 3840, K::Number, 7}, .field = "ACOST"},
    {.sheet = {11, "설계(B)", 3072, K::Number, 6}, .field = "BM"},
    {.sheet = {12, "", 3072, K::Number, 6}, .field = "BL"},
    {.sheet = {13, "", 3072, K::Number, 6}, .field = "BE"},
    {.sheet = {14, "", 3072, K::Number, 6}, .field = "BT"},
    {.sheet = {15, "", 3840, K::Number, 7}, .field = "BCOST"},
    {.sheet = {16, "A/B*100(%)", 3072, K::Text, 3}, .field = "RATE"},
};

// Rows 1 and 2 under the headers of row 0, and the merged ranges of the three.
void ReviewPaperHeader(TSheet& sheet) {
    // Fills rows 1 and 2 of all 17 columns with empty cells in format 1, the header of the set, so
    // the merged header areas carry the header style.
    for (int col = 0; col <= 16; ++col)
        for (int row = 1; row <= 2; ++row) sheet.SetCellText(col, row, "", 1);
    // For first = 6 (입찰(A)) and first = 11 (설계(B)), the row 0 header spans columns first to first
    // + 4, e.g. 6–10. 단가 spans first to first + 3 in row 1, the four unit-price names sit in row
    // 2, and 금액 at first + 4 covers rows 1–2.
    for (int first : {6, 11}) {
        sheet.SetCellText(first, 1, "단가", 1);
        sheet.SetCellText(first + 4, 1, "금액", 1);
        const char* parts[] = {"재료비", "노무비", "경비", "계"};
        for (int i = 0; i < 4; ++i) sheet.SetCellText(first + i, 2, parts[i], 1);
        sheet.MergedCells.Add(first, 0, first + 4, 0);
        sheet.MergedCells.Add(first, 1, first + 3, 1);
        sheet.MergedCells.Add(first + 4, 1, first + 4, 2);
    }
    // The single columns, 0–5 and 16, are merged down rows 0–2, so their headers fill all three
    // header rows.
    for (int col : {0, 1, 2, 3, 4, 5, 16}) sheet.MergedCells.Add(col, 0, col, 2);
    // Rows 1 and 2 each get a height of 340.
    sheet.SetRowHeight(1, 340);
    sheet.SetRowHeight(2, 340);
}

// ---- Negotiation rates -------------------------------------------------------------------------

// Items with a negotiation rate: the bid amount, the design amount (design quantity at the
// reference unit price, cut to whole won), the rate and the bid against the design amount.
constexpr const char* kNegotiationSql = R"(
    SELECT D.BD_Name, D.BD_Size, D.BD_Unit, IFNULL(D.BD_TCost, 0) AS ACOST,
           CAST(IFNULL(D.BD_ORIQTY, 0) * IFNULL(D.BD_TsPrice, 0) AS INTEGER) AS BCOST,
           I.BDI_VALUE,
           CASE WHEN CAST(IFNULL(D.BD_ORIQTY, 0) * IFNULL(D.BD_TsPrice, 0) AS INTEGER) = 0
                THEN '-'
                ELSE CAST(CAST(IFNULL(D.BD_TCost, 0) * 1000.0 /
                               CAST(D.BD_ORIQTY * D.BD_TsPrice AS INTEGER) AS INTEGER) / 10.0
                          AS TEXT) END AS RATE
    FROM Bid_Detail D
    JOIN BID_DETAIL_INFO I ON I.BP_Cd = D.BP_Cd AND I.BD_DetailCd = D.BD_DetailCd
                          AND I.BDI_KIND = 'H01'
    ORDER BY D.BP_Cd, D.BD_DetailCd)";

// kNegotiationSql lists only items that have a BID_DETAIL_INFO row of kind 'H01'; BDI_VALUE is
// that row's rate. An ACOST of 900 against a BCOST of 1000 gives 900000 / 1000 = 900, then "90.0".
// A BCOST that truncates to 0 gives "-".
const std::vector<TDirectColumn> kNegotiationColumns = {
    {.sheet = {0, "공종명", 6656, K::Text, 2}, .field = "BD_Name"},
    {.sheet = {1, "규격", 5120, K::Text, 2}, .field = "BD_Size"},
    {.sheet = {2, "단위", 2048, K::Text, 4}, .field = "BD_Unit"},
    {.sheet = {3, "입찰금액(A)", 3840, K::Number, 7}, .field = "ACOST"},
    {.sheet = {4, "설계금액(B)", 3840, K::Number, 7}, .field = "BCOST"},
    {.sheet = {5, "협의율(%)", 2816, K::Number, 8}, .field = "BDI_VALUE"},
    {.sheet = {6, "(A/B)(%)", 2816, K::Text, 3}, .field = "RATE"},
};

// ---- Reason papers -----------------------------------------------------------------------------

// Each paper with the name of its reason group and its reasons one under another.
constexpr const char* kReasonPaperListSql = R"(
    SELECT R.BR_EstimateGJ,
           IFNULL((SELECT T.BR_TITLE FROM BID_REASON T
                   WHERE T.BR_REASONID = R.BR_REASONNO AND T.BR_ITEMID = 0), R.BR_Title)
             AS TITLE,
           trim(IFNULL(R.BR_Reason1, '') ||
                CASE WHEN IFNULL(R.BR_Reason2, '') <> '' THEN char(10) || R.BR_Reason2 ELSE '' END ||
                CASE WHEN IFNULL(R.BR_Reason3, '') <> '' THEN char(10) || R.BR_Reason3 ELSE '' END,
                char(10)) AS REASON
    FROM Bid_ReasonPaper R
    ORDER BY R.BR_No)";

// kReasonPaperListSql takes the title from the BID_REASON group row with item id 0, or else the
// paper's own title. The reasons are joined with line feeds, and trim strips leading or trailing
// line feeds, e.g. when Reason1 is empty. The entry's wrapCells lets these lines show.
const std::vector<TDirectColumn> kReasonPaperListColumns = {
    {.sheet = {0, "심사공종", 2304, K::Text, 4}, .field = "BR_EstimateGJ"},
    {.sheet = {1, "사유서제목", 10240, K::Text, 2}, .field = "TITLE"},
    {.sheet = {2, "사유서", 20480, K::Text, 2}, .field = "REASON"},
};

// ---- Added items -------------------------------------------------------------------------------

constexpr const char* kAddedItemsSql = R"(
    SELECT P.BP_Name, A.BDA_Name, A.BDA_Size, A.BDA_Unit, A.BDA_Qty, A.BDA_MPrice, A.BDA_LPrice,
           A.BDA_EPrice, A.BDA_TPrice, A.BDA_MCost, A.BDA_LCost, A.BDA_ECost, A.BDA_TCost,
           A.BDA_ESTMATEGJ, '' AS MEMO
    FROM BID_DETAILADD A LEFT JOIN Bid_Part P ON P.BP_Cd = A.BP_Cd
    ORDER BY A.BP_Cd, A.BDA_DetailCd)";

// The query returns MEMO as '' for every row, so the 비고 column comes out empty. The trade column
// is the last but one.
const std::vector<TDirectColumn> kAddedItemColumns = {
    {.sheet = {0, "구분", 3072, K::Text, 4}, .field = "BP_Name"},
    {.sheet = {1, "공종명", 6656, K::Text, 2}, .field = "BDA_Name"},
    {.sheet = {2, "규격", 5120, K::Text, 2}, .field = "BDA_Size"},
    {.sheet = {3, "단위", 2048, K::Text, 4}, .field = "BDA_Unit"},
    {.sheet = {4, "수량", 3072, K::Number, 5}, .field = "BDA_Qty"},
    {.sheet = {5, "재료비단가", 3072, K::Number, 6}, .field = "BDA_MPrice"},
    {.sheet = {6, "노무비단가", 3072, K::Number, 6}, .field = "BDA_LPrice"},
    {.sheet = {7, "경비단가", 3072, K::Number, 6}, .field = "BDA_EPrice"},
    {.sheet = {8, "합계단가", 3072, K::Number, 6}, .field = "BDA_TPrice"},
    {.sheet = {9, "재료비", 3840, K::Number, 7}, .field = "BDA_MCost"},
    {.sheet = {10, "노무비", 3840, K::Number, 7}, .field = "BDA_LCost"},
    {.sheet = {11, "경비", 3840, K::Number, 7}, .field = "BDA_ECost"},
    {.sheet = {12, "합계", 3840, K::Number, 7}, .field = "BDA_TCost"},
    {.sheet = {13, "심사공종", 2304, K::Text, 4}, .field = "BDA_ESTMATEGJ"},
    {.sheet = {14, "비고", 5120, K::Text, 2}, .field = "MEMO"},
};

// ---- Quantity change reasons -------------------------------------------------------------------

// Changed quantities, deleted and added items (and for job 148 the newly registered ones). The
// name and size (규격) of a changed item show only where they differ from the first design.
constexpr const char* kQuantityChangesSql = R"(
    SELECT '수량변경' AS KIND, D.BD_EstimateGJ AS GJ,
           CASE WHEN IFNULL(D.BD_Name, '') <> IFNULL(D.BD_ORINAME, '') THEN D.BD_Name ELSE '' END
             AS NAME,
           CASE WHEN IFNULL(D.BD_Size, '') <> IFNULL(D.BD_ORISIZE, '') THEN D.BD_Size ELSE '' END
             AS SIZE,
           D.BD_Unit AS UNIT, Q.BD_ADDQTY AS QTY, Q.BD_REASON AS REASON,
           1 AS GRP, D.BP_Cd AS PART, D.BD_DetailCd AS CODE
    FROM Bid_DETAILAddqty Q
    JOIN Bid_Detail D ON D.BP_Cd = Q.BP_Cd AND D.BD_DetailCd = Q.BD_DetailCd
    UNION ALL
    SELECT '삭제', X.BD_EstimateGJ, X.BD_Name, X.BD_Size, X.BD_Unit, X.BD_ORIQTY, '', 2,
           X.BP_Cd, X.BD_DetailCd
    FROM BID_DETAIL_DEL X
    UNION ALL
    SELECT '추가', A.BDA_ESTMATEGJ, A.BDA_Name, A.BDA_Size, A.BDA_Unit, A.BDA_Qty, '', 3,
           A.BP_Cd, printf('%07d', A.BDA_DetailCd)
    FROM BID_DETAILADD A)";

// The ORDER BY follows the last UNION ALL branch, so it orders the whole result: GRP 1 changed, 2
// deleted, 3 added, 4 new. The added detail codes are padded by printf('%07d'), so 42 and 100
// become "0000042" and "0000100" and sort as numbers.
const std::string kQuantityChangesOrder = " ORDER BY GRP, PART, CODE";
// Changed, deleted and added items only.
const std::string kQuantityChangesAllSql = std::string(kQuantityChangesSql) + kQuantityChangesOrder;
// Appends the newly registered class 'S' items as group 4, then the same ordering, which has to
// come after this last branch.
const std::string kQuantityChangesNewSql = std::string(kQuantityChangesSql) + R"(
    UNION ALL
    SELECT '신규', N.BD_EstimateGJ, N.BD_Name, N.BD_Size, N.BD_Unit, N.BD_Qty, '', 4, N.BP_Cd,
           N.BD_DetailCd
    FROM BID_DETAILNEWREG N WHERE N.BD_Class = 'S')" +
                                           kQuantityChangesOrder;

// With `trade` set, 심사공종 sits at column 1 and the five others follow at 2–6. Without it they take
// 1–5.
std::vector<TDirectColumn> QuantityChangeColumns(bool trade) {
    std::vector<TDirectColumn> columns = {
        {.sheet = {0, "구분", 2560, K::Text, 4}, .field = "KIND"}};
    int col = 1;
    if (trade) columns.push_back({.sheet = {col++, "심사공종", 2304, K::Text, 4}, .field = "GJ"});
    for (const TDirectColumn& c : std::vector<TDirectColumn>{
             {.sheet = {0, "공종명", 6656, K::Text, 2}, .field = "NAME"},
             {.sheet = {0, "규격", 5120, K::Text, 2}, .field = "SIZE"},
             {.sheet = {0, "단위", 2048, K::Text, 4}, .field = "UNIT"},
             {.sheet = {0, "수량", 3072, K::Number, 5}, .field = "QTY"},
             {.sheet = {0, "수정사유", 10240, K::Text, 2}, .field = "REASON"}}) {
        columns.push_back(c);
        // The 0 columns above are placeholders; each copy gets the next free sheet column here.
        columns.back().sheet.col = col++;
    }
    return columns;
}

// ---- Proof lists --------------------------------------------------------------------------------

// The proofs of the reason papers ("1") or of the quantity changes, from the proof database the
// host names (the bid database when it names none).
std::unique_ptr<db::TSqlTable> OpenProofList(TJobContext& job) {
    // By default the rows come from the job's database. When proofDatabase is given, the file
    // named there is opened into dm.dbJob2, replacing any earlier connection held there, and it
    // stays open in the data module after this returns.
    db::TSqlDatabase* db = &job.Db();
    if (job.params.Given("proofDatabase")) {
        job.dm.dbJob2 = bid::OpenExistingDatabase(job.params.Path("proofDatabase"));
        db = job.dm.dbJob2.get();
    }
    // proofKind "1" reads the reason-paper proofs; any other value reads the quantity-change
    // proofs. Both queries alias their columns to the same names for kProofListColumns.
    if (job.params.Text("proofKind") == "1")
        return db->OpenResult(R"(
            SELECT I.BP_NO AS NO, I.BP_PROOFNAME AS NAME, I.BP_CONTENT AS CONTENT,
                   I.BP_DESIGNVALUE AS DESIGN, I.BP_BIDVALUE AS BID, I.BP_SOURCE AS SOURCE,
                   P.BP_Memo AS MEMO
            FROM BID_PROOF_INFO I LEFT JOIN Bid_Proof P ON P.BP_No = I.BP_NO
            ORDER BY I.BP_NO)");
    return db->OpenResult(R"(
        SELECT I.BQP_NO AS NO, I.BQP_PROOFNAME AS NAME, I.BQP_CONTENT AS CONTENT,
               I.BQP_DESIGNVALUE AS DESIGN, I.BQP_BIDVALUE AS BID, I.BQP_SOURCE AS SOURCE,
               P.BQP_Memo AS MEMO
        FROM BID_QTYPROOF_INFO I LEFT JOIN Bid_QtyProof P ON P.BQP_No = I.BQP_NO
        ORDER BY I.BQP_NO)");
}

std::string ProofListName(const TJobContext& job) {
    // The same proofKind test as OpenProofList chooses the name prefix.
    return ProposedFileName(job.params.Text("proofKind") == "1" ? "증빙목록_입찰금액사유서증빙서류"
                                                                : "증빙목록_물량변경증빙서류",
                            job.global.sBidName, ".xls");
}

const std::vector<TDirectColumn> kProofListColumns = {
    {.sheet = {0, "증빙서일련번호", 3584, K::Text, 4}, .field = "NO"},
    {.sheet = {1, "증빙서류명", 6656, K::Text, 2}, .field = "NAME"},
    {.sheet = {2, "증빙서내용", 8192, K::Text, 2}, .field = "CONTENT"},
    {.sheet = {3, "설계내용", 4096, K::Text, 2}, .field = "DESIGN"},
    {.sheet = {4, "변경내용", 4096, K::Text, 2}, .field = "BID"},
    {.sheet = {5, "근거(출처)", 5120, K::Text, 2}, .field = "SOURCE"},
    {.sheet = {6, "비고", 5120, K::Text, 2}, .field = "MEMO"},
};

// ---- Evidence files ----------------------------------------------------------------------------

// The proof lists of one database under two kind labels; `db` is the schema name.
std::string EvidenceSql(const std::string& db, const char* reasonKind, const char* qtyKind,
                        int order) {
    // The reason-paper kind gets ORD `order`, and the quantity kind gets order + 1. The bid uses 1
    // and 2, the ZORV data 3 and 4, and "ORDER BY ORD, NO" keeps the four groups in that order.
    const std::string n = std::to_string(order);
    return std::string("SELECT '") + reasonKind +
           "' AS KIND, BP_NO AS NO, BP_PROOFNAME AS NAME, BP_IMAGETYPE AS TYPE, "
           "BP_REGDATE AS REGDATE, BP_SIZE AS SIZE, BP_MEMO AS MEMO, " +
           n + " AS ORD FROM " + db + ".BID_PROOF_INFO UNION ALL SELECT '" + qtyKind +
           "', BQP_NO, BQP_PROOFNAME, BQP_IMAGETYPE, BQP_REGDATE, BQP_SIZE, BQP_MEMO, " +
           std::to_string(order + 1) + " FROM " + db + ".BID_QTYPROOF_INFO";
}

// Whether the schema holds both proof tables.
bool HasProofTables(db::TSqlDatabase& db, const std::string& schema) {
    // Counts the matching table names in the schema's sqlite_master. The result is 2 only when
    // both proof tables exist.
    const auto found = db.OpenResult("SELECT COUNT(*) FROM " + schema +
                                     ".sqlite_master WHERE type = 'table' AND name IN "
                                     "('BID_PROOF_INFO', 'BID_QTYPROOF_INFO')");
    return found->IntegerAt(0) == 2;
}

// The evidence files of the bid and, when the data folder holds the second database, those of
// the current ZORV data, each of reason papers and of quantity changes.
std::unique_ptr<db::TSqlTable> OpenEvidenceFiles(TJobContext& job) {
    db::TSqlDatabase& db = job.Db();
    std::string sql = EvidenceSql("main", "BID-사유서", "BID-물량변경", 1);
    std::error_code ec;
    // Attached only when it exists: attaching would make a missing file.
    const bool zorv = fs::is_regular_file(job.dm.sSecondDbPath, ec);
    if (zorv) {
        // The path is bound as the parameter :Zorv rather than written into the statement.
        db.AddTextParam(":Zorv", job.dm.sSecondDbPath);
        db.RunStatement("ATTACH DATABASE :Zorv AS zorv");
        // An attached file that lacks either proof table adds no rows.
        if (HasProofTables(db, "zorv"))
            sql += " UNION ALL " + EvidenceSql("zorv", "현재-ZORV-사유서", "현재-ZORV-물량변경", 3);
    }
    auto rows = db.OpenResult(sql + " ORDER BY ORD, NO");
    // Detaching after the query frees the schema name zorv, which the next call attaches again.
    if (zorv) db.RunStatement("DETACH DATABASE zorv");
    return rows;
}

// Organisations that keep evidence lists; the others are asked to set them up.
std::string EvidenceListName(const TJobContext& job) {
    // The organisation's profile chooses the prefix; the other prefix asks the user to set the
    // lists up.
    const bool kept = job.global.Profile().KeepsEvidenceLists();
    return ProposedFileName(kept ? "증빙목록_" : "증빙목록_설정해주세요!!", job.global.sBidName,
                            ".xls");
}

const std::vector<TDirectColumn> kEvidenceFileColumns = {
    {.sheet = {0, "구분", 4608, K::Text, 4}, .field = "KIND"},
    {.sheet = {1, "일련번호", 2560, K::Text, 4}, .field = "NO"},
    {.sheet = {2, "증빙서류명", 6656, K::Text, 2}, .field = "NAME"},
    {.sheet = {3, "파일형식", 2560, K::Text, 4}, .field = "TYPE"},
    {.sheet = {4, "작성일자", 3072, K::Text, 4}, .field = "REGDATE"},
    {.sheet = {5, "용량", 2560, K::Text, 3}, .field = "SIZE"},
    {.sheet = {6, "비고", 5120, K::Text, 2}, .field = "MEMO"},
};

// ---- Items whose quantity may change
// -------------------------------------------------------------

constexpr const char* kPermittedSql = R"(
    SELECT P.BP_Name, D.BD_NPERMITTYPE, D.BD_Name, D.BD_Size, D.BD_Unit, D.BD_Qty, D.BD_MPrice,
           D.BD_LPrice, D.BD_MPrice + D.BD_EPrice AS BD_MEPRICE, D.BD_EPrice, D.BD_TPrice
    FROM Bid_Detail D LEFT JOIN Bid_Part P ON P.BP_Cd = D.BP_Cd
    WHERE D.BD_Class = 'S' AND D.BD_NPERMITQTY = 0
    ORDER BY D.BP_Cd, D.BD_DetailCd)";

// With the permit type, or with material plus expense where the cost statement joins them
// (judge way type 1 of the organisations whose profile says so).
std::vector<TDirectColumn> PermittedColumns(bool permitType, bool materialPlusExpense = false) {
    // kPermittedSql lists class 'S' items with BD_NPERMITQTY = 0. PermittedColumns(false, true)
    // gives 공종, the six shared columns, (재료비+경비), 경비 and 합계 at 0–9. PermittedColumns(true) gives
    // 공종, 구분 and eight more at 0–9. PermittedColumns(false) gives 0–8.
    std::vector<TDirectColumn> columns = {
        {.sheet = {0, "공종", 3072, K::Text, 4}, .field = "BP_Name"}};
    if (permitType)
        columns.push_back(
            {.sheet = {1, "내역수정공종구분", 3584, K::Text, 4}, .field = "BD_NPERMITTYPE"});
    std::vector<TDirectColumn> rest = {
        {.sheet = {0, "품명", 6656, K::Text, 2}, .field = "BD_Name"},
        {.sheet = {0, "규격", 5120, K::Text, 2}, .field = "BD_Size"},
        {.sheet = {0, "단위", 2048, K::Text, 4}, .field = "BD_Unit"},
        {.sheet = {0, "수량", 3072, K::Number, 5}, .field = "BD_Qty"},
        {.sheet = {0, "재료비단가", 3072, K::Number, 6}, .field = "BD_MPrice"},
        {.sheet = {0, "노무비단가", 3072, K::Number, 6}, .field = "BD_LPrice"}};
    if (materialPlusExpense)
        rest.push_back(
            {.sheet = {0, "(재료비+경비) 단가", 3584, K::Number, 6}, .field = "BD_MEPRICE"});
    rest.push_back({.sheet = {0, "경비  단가", 3072, K::Number, 6}, .field = "BD_EPrice"});
    rest.push_back({.sheet = {0, "합계  단가", 3072, K::Number, 6}, .field = "BD_TPrice"});
    // Renumbering starts after 공종 and the optional type column. The 0 placeholders in `rest` are
    // overwritten.
    int col = static_cast<int>(columns.size());
    for (const TDirectColumn& c : rest) {
        columns.push_back(c);
        columns.back().sheet.col = col++;
    }
    return columns;
}

bool MaterialPlusExpenseLayout(const TGlobal& g) {
    // The `when` test of the first permittedItems entry, used together with its organisation test.
    return g.iJudgeWayType == 1;
}

// ---- Survey or design prices of the review trades ---------------------------------------------

// The survey prices where the organisation reviews against them (as the price excess names
// them), the design prices for the others; unit prices per item under the unit-price judging
// (judge ways 3 and 4), amounts per trade otherwise.
bool UnitPriceJudging(const TGlobal& g) {
    // Judge ways 3 and 4 show unit prices per item; every other judge way shows amounts per trade.
    return g.iJudgeWay == 3 || g.iJudgeWay == 4;
}
bool AmountJudging(const TGlobal& g) {
    return !UnitPriceJudging(g);
}

// A review trade code of digits alone, from 1 to 9999.
std::string TradeIs(const std::string& column) {
    // For example, "12" and "012" pass; "12a" fails the GLOB; "0", "10000" and "" fail.
    return column + " <> '' AND " + column + " NOT GLOB '*[^0-9]*' AND CAST(" + column +
           " AS INTEGER) BETWEEN 1 AND 9999";
}

// QTYMOD marks an item with ○ when BD_QTYMODIFIED is '1'. Rows are ordered by the trade read as an
// integer, so trade 2 comes before trade 10.
const std::string kTradeUnitPricesSql =
    "SELECT D.BD_EstimateGJ, CASE WHEN D.BD_QTYMODIFIED = '1' THEN '○' ELSE '' END AS QTYMOD, "
    "D.BD_Name, D.BD_Size, D.BD_Unit, D.BD_MsPrice, D.BD_LsPrice, D.BD_EsPrice, D.BD_TsPrice "
    "FROM Bid_Detail D WHERE D.BD_Class = 'S' AND IFNULL(D.BD_Kind, '') <> '6' AND " +
    TradeIs("D.BD_EstimateGJ") +
    " ORDER BY CAST(D.BD_EstimateGJ AS INTEGER), D.BP_Cd, D.BD_DetailCd";

// One row per trade with items or reference amounts, then the "합계" row of their sums.
const std::string kTradeAmountsSql =
    "WITH Trades AS (SELECT CAST(BD_EstimateGJ AS INTEGER) AS GJ FROM Bid_Detail "
    "WHERE BD_Class = 'S' AND " +
    TradeIs("BD_EstimateGJ") +
    " UNION SELECT CAST(BE_EstimateGJ AS INTEGER) FROM Bid_EstimateInfo WHERE " +
    TradeIs("BE_EstimateGJ") +
    "), Amounts AS (SELECT T.GJ, IFNULL(SUM(E.BE_MSCOST), 0) AS M, "
    "IFNULL(SUM(E.BE_LSCOST), 0) AS L, IFNULL(SUM(E.BE_ESCOST), 0) AS E, "
    "IFNULL(SUM(E.BE_TSCOST), 0) AS T FROM Trades T LEFT JOIN Bid_EstimateInfo E "
    "ON E.BE_EstimateGJ NOT GLOB '*[^0-9]*' AND CAST(E.BE_EstimateGJ AS INTEGER) = T.GJ "
    "GROUP BY T.GJ) "
    "SELECT CAST(GJ AS TEXT) AS GJ, M, L, E, T, 0 AS ORD, GJ AS NUM FROM Amounts "
    "UNION ALL SELECT '합계', SUM(M), SUM(L), SUM(E), SUM(T), 1, 0 FROM Amounts "
    "HAVING COUNT(*) > 0 ORDER BY ORD, NUM";

// The reference unit prices use format 6, three decimals in kLists.
const std::vector<TDirectColumn> kTradeUnitPriceColumns = {
    {.sheet = {0, "심사공종", 2304, K::Text, 4}, .field = "BD_EstimateGJ"},
    {.sheet = {1, "물량수정", 2304, K::Text, 4}, .field = "QTYMOD"},
    {.sheet = {2, "품명", 6656, K::Text, 2}, .field = "BD_Name"},
    {.sheet = {3, "규격", 5120, K::Text, 2}, .field = "BD_Size"},
    {.sheet = {4, "단위", 2048, K::Text, 4}, .field = "BD_Unit"},
    {.sheet = {5, "재료비단가", 3072, K::Number, 6}, .field = "BD_MsPrice"},
    {.sheet = {6, "노무비단가", 3072, K::Number, 6}, .field = "BD_LsPrice"},
    {.sheet = {7, "경비  단가", 3072, K::Number, 6}, .field = "BD_EsPrice"},
    {.sheet = {8, "합계  단가", 3072, K::Number, 6}, .field = "BD_TsPrice"},
};

// In kTradeAmountsSql, a trade from either table gets a row, with 0 for missing amounts. ORD 0
// then 1 puts the 합계 row last, and NUM orders the trades as numbers even though GJ is text. With
// no trades, HAVING COUNT(*) > 0 drops the 합계 row too, so the sheet gets no rows.
const std::vector<TDirectColumn> kTradeAmountColumns = {
    {.sheet = {0, "심사공종", 2304, K::Text, 4}, .field = "GJ"},
    {.sheet = {1, "재 료 비", 4096, K::Number, 7}, .field = "M"},
    {.sheet = {2, "노 무 비", 4096, K::Number, 7}, .field = "L"},
    {.sheet = {3, "경    비", 4096, K::Number, 7}, .field = "E"},
    {.sheet = {4, "합    계", 4096, K::Number, 7}, .field = "T"},
};

// ---- The table ----------------------------------------------------------------------------------

// The organisation's profile answers `Question` with `Answer`.
template <auto Question, auto Answer = true> bool Says(const TOrgProfile& org) {
    // Calls the member function named by `Question` on the profile and compares its result with
    // `Answer`. Says<&P::RecordPriceViolations, PV::Below> passes only for profiles answering
    // PV::Below.
    return (org.*Question)() == Answer;
}

using P = TOrgProfile;
using PV = TOrgProfile::TPriceViolations;
using QV = TOrgProfile::TQuantityViolations;

// Entries that share a name are resolved by FindDirectExport. For recordPriceViolations, a profile
// answering PV::Below gets the second entry, with kBelowSql and Steps(0.04999, 1). A profile
// answering none of the three gets the untested noQuery entry that follows them. The order matters
// among several untested entries and among tested entries whose tests could pass together.
const std::vector<TDirectExportDef>& DirectExports() {
    // A static local, so it is built once on the first call and lives until the program ends. This
    // keeps the pointers returned by FindDirectExport valid. Fields left out keep their defaults
    // from TDirectExportDef.
    static const std::vector<TDirectExportDef> table = {
        {.name = "unitPriceBreakdown",
         .word = "단가산출",
         .nameCheck = false,
         .askOverwrite = false,
         .clearFirst = true,
         .open = OpenBreakdown,
         .formats = {kHeader, kText, kRight},
         .columns = kBreakdownColumns},
        {.name = "reviewTradePrices",
         .org = Says<&P::ReviewsAgainstSurveyPrices>,
         .when = UnitPriceJudging,
         .word = "조사단가",
         .prefix = "조사단가_",
         .sql = kTradeUnitPricesSql,
         .formats = kLists,
         .columns = kTradeUnitPriceColumns},
        {.name = "reviewTradePrices",
         .org = Says<&P::ReviewsAgainstSurveyPrices>,
         .when = AmountJudging,
         .word = "조사금액",
         .prefix = "조사금액_",
         .sql = kTradeAmountsSql,
         .formats = kLists,
         .columns = kTradeAmountColumns},
        {.name = "reviewTradePrices",
         .when = UnitPriceJudging,
         .word = "설계단가",
         .prefix = "설계단가_",
         .sql = kTradeUnitPricesSql,
         .formats = kLists,
         .columns = kTradeUnitPriceColumns},
        {.name = "reviewTradePrices",
         .when = AmountJudging,
         .word = "설계금액",
         .prefix = "설계금액_",
         .sql = kTradeAmountsSql,
         .formats = kLists,
         .columns = kTradeAmountColumns},
        {.name = "mainMaterials",
         .word = "주요자재",
         .prefix = "주요자재_",
         .sql = kMainMaterialsSql,
         .formats = kMaterialsPrices,
         .orgFormats = {.when = Says<&P::MainMaterialPricesWhole>,
                        .formats = kMaterialsWholePrices},
         .columns = kMainMaterialColumns},
        // Only the items a sub-contractor prices.
        {.name = "subcontractMainMaterials",
         .word = "주요자재",
         .prefix = "주요자재_",
         .sql = kSubcontractMainMaterialsSql,
         .formats = kMaterialsPrices,
         .orgFormats = {.when = Says<&P::MainMaterialPricesWhole>,
                        .formats = kMaterialsWholePrices},
         .columns = kMainMaterialColumns},
        {.name = "recordPriceViolations",
         .org = Says<&P::RecordPriceViolations, PV::AtOrBelow>,
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.05, 1),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.name = "recordPriceViolations",
         .org = Says<&P::RecordPriceViolations, PV::Below>,
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.name = "recordPriceViolations",
         .org = Says<&P::RecordPriceViolations, PV::AtOrBelowWhole>,
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.05, 0),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.name = "recordPriceViolations", .word = "실적위반", .noQuery = true},
        {.name = "recordUnitPrices",
         .word = "실적단가",
         .prefix = "실적단가_",
         .checkEmpty = false,
         .sql = kPriceTableSql,
         .formats = kPriceTable,
         .columns = kPriceTableColumns},
        {.name = "unitPriceExcess",
         .org = Says<&P::ReviewsAgainstSurveyPrices>,
         .word = "단가위반",
         .prefix = "단가위반_",
         .sql = kPriceExcessSql,
         .formats = kLists,
         .columns = PriceExcessColumns("발주기관  조사단가110%(합계)")},
        {.name = "unitPriceExcess",
         .word = "단가위반",
         .prefix = "단가위반_",
         .sql = kPriceExcessSql,
         .formats = kLists,
         .columns = PriceExcessColumns("발주기관  설계단가110%(합계)")},
        {.name = "quantityViolations",
         .org = Says<&P::QuantityViolations, QV::RateOfFourDecimals>,
         .word = "물량위반",
         .prefix = "물량위반_",
         .sql = kQuantityViolation3Sql,
         .formats = kLists,
         .columns = kQuantityViolationColumns},
        {.name = "quantityViolations",
         .org = Says<&P::QuantityViolations, QV::Rate>,
         .word = "물량위반",
         .prefix = "물량위반_",
         .sql = kQuantityViolationSql,
         .formats = kLists,
         .columns = kQuantityViolationColumns},
        {.name = "quantityViolations", .word = "물량위반", .noQuery = true},
        {.name = "reviewReasonPapers",
         .word = "심사사유서",
         .prefix = "심사사유서_",
         .nameCheck = false,
         .sql = kReviewPapersSql,
         .formats = kLists,
         .columns = kReviewPaperColumns,
         .headerRows = ReviewPaperHeader,
         .firstRow = 3},
        {.name = "negotiationRates",
         .word = "협의율",
         .prefix = "협의율_",
         .sql = kNegotiationSql,
         .formats = kLists,
         .columns = kNegotiationColumns},
        {.name = "reasonPaperList",
         .word = "사유서",
         .prefix = "사유서_",
         .sql = kReasonPaperListSql,
         .formats = kLists,
         .wrapCells = true,
         .columns = kReasonPaperListColumns},
        {.name = "addedItems",
         .org = Says<&P::AddedItemsSheetAsAddedWork>,
         .word = "공종추가내역서",
         .prefix = "공종추가내역서_",
         .sql = kAddedItemsSql,
         .formats = kLists,
         .columns = kAddedItemColumns},
        {.name = "addedItems",
         .word = "별도공종내역서",
         .prefix = "별도공종내역서_",
         .sql = kAddedItemsSql,
         .formats = kLists,
         .columns = kAddedItemColumns},
        {.name = "quantityChangeReasons",
         .word = "물량변경사유서",
         .prefix = "물량변경사유서_",
         .sql = kQuantityChangesAllSql,
         .formats = kLists,
         .columns = QuantityChangeColumns(true)},
        {.name = "quantityChangesWithoutTrade",
         .word = "물량변경사유서",
         .prefix = "물량변경사유서_",
         .sql = kQuantityChangesAllSql,
         .formats = kLists,
         .columns = QuantityChangeColumns(false)},
        {.name = "quantityChangesWithNewItems",
         .word = "물량변경사유서",
         .prefix = "물량변경사유서_",
         .sql = kQuantityChangesNewSql,
         .formats = kLists,
         .columns = QuantityChangeColumns(false)},
        {.name = "proofList",
         .word = "증빙목록",
         .prefix = "증빙목록_",
         .defaultName = ProofListName,
         .open = OpenProofList,
         .formats = kLists,
         .columns = kProofListColumns},
        {.name = "permittedItems",
         .org = Says<&P::PermittedItemsJoinMaterialAndExpense>,
         .when = MaterialPlusExpenseLayout,
         .word = "물량허용공종",
         .prefix = "물량허용공종_",
         .sql = kPermittedSql,
         .formats = kLists,
         .columns = PermittedColumns(false, true)},
        {.name = "permittedItems",
         .word = "물량허용공종",
         .prefix = "물량허용공종_",
         .sql = kPermittedSql,
         .formats = kLists,
         .columns = PermittedColumns(false)},
        {.name = "permittedItemsWithType",
         .word = "물량허용공종",
         .prefix = "물량허용공종_",
         .sql = kPermittedSql,
         .formats = kLists,
         .columns = PermittedColumns(true)},
        {.name = "reviewTrades",
         .word = "심사공종",
         .prefix = "심사공종_",
         .defaultName = ReviewTradeName,
         .nameCheck = false,
         .sql = kReviewTradesSql,
         .values = {{.name = ":Last", .value = 99, .integer = true}},
         .formats = kLists,
         .columns = kReviewTradeColumns},
        {.name = "evidenceFiles",
         .word = "증빙목록",
         .prefix = "증빙목록_",
         .defaultName = EvidenceListName,
         .open = OpenEvidenceFiles,
         .formats = kLists,
         .columns = kEvidenceFileColumns},
        {.name = "reviewTradesFile",
         .word = "심사공종",
         .sql = kReviewTradesSql,
         .values = {{.name = ":Last", .value = 999, .integer = true}},
         .formats = kLists,
         .columns = kReviewTradeColumns,
         .fixedFile = ReviewTradeFile},
        {.name = "constructionRecords",
         .word = "시공실적",
         .caption = "수행능력 시공실적",
         .prefix = "시공실적_",
         .checkEmpty = false,
         .open = OpenConstructionRecords,
         .formats = kLists,
         .columns = kConstructionRecordColumns},
        {.name = "constructionStaff",
         .word = "시공인력",
         .caption = "수행능력 시공인력",
         .prefix = "시공인력_",
         .checkEmpty = false,
         .open = OpenConstructionStaff,
         .formats = kLists,
         .columns = kConstructionStaffColumns},
        {.name = "workTypeSales",
         .word = "동일공종",
         .caption = "매출액비중 동일공종그룹",
         .prefix = "동일공종_",
         .checkEmpty = false,
         .open = OpenWorkTypeSales,
         .formats = kLists,
         .columns = kWorkTypeSalesColumns},
        {.name = "industrySales",
         .word = "해당업종",
         .caption = "매출액비중 해당업종",
         .prefix = "해당업종_",
         .checkEmpty = false,
         .open = OpenIndustrySales,
         .formats = kLists,
         .columns = kIndustrySalesColumns},
        {.name = "marketPriceViolations",
         .org = Says<&P::MarketPriceViolations, PV::AtOrBelowInOlderFormats>,
         .when = OldFileSpec,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.5, 0),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.name = "marketPriceViolations",
         .org = Says<&P::MarketPriceViolations, PV::AtOrBelowInOlderFormats>,
         .when = NewFileSpec,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.name = "marketPriceViolations",
         .org = Says<&P::MarketPriceViolations, PV::Below>,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.name = "marketPriceViolations", .word = "표준시장단가위반", .noQuery = true},
        {.name = "marketUnitPrices",
         .word = "표준시장단가",
         .prefix = "표준시장단가_",
         .checkEmpty = false,
         .sql = kPriceTableSql,
         .formats = kPriceTable,
         .columns = kPriceTableColumns},
        {.name = "belowMarketPrices",
         .org = Says<&P::ListsPricesBelowMarketPrice>,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowReferenceSql,
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns2},
        {.name = "belowMarketPrices", .word = "표준시장단가위반", .noQuery = true},
        {.name = "violationItems",
         .word = "위반항목",
         .prefix = "위반항목_",
         .nameCheck = false,
         .sql = kViolationItemsSql,
         .formats = kLists,
         .wrapHeader = true,
         .columns = kViolationItemColumns,
         .headerRows = TallHeader},
    };
    // Returns a reference to the static table; callers keep pointers into it.
    return table;
}

// Binds each value of the entry on the connection before its SQL is opened. With the `integer`
// flag the value is truncated, e.g. 99.0 becomes 99. An entry without values binds nothing.
void BindValues(const TDirectExportDef& def, db::TSqlDatabase& db) {
    for (const TBoundValue& v : def.values) {
        if (v.integer)
            db.AddIntegerParam(v.name, static_cast<std::int64_t>(v.value));
        else
            db.AddFloatParam(v.name, v.value);
    }
}

} // namespace

const TDirectExportDef* FindDirectExport(std::string_view name, const TGlobal& global) {
    // The profile is read once and shared by every organisation test in the loop.
    const TOrgProfile org = global.Profile();
    const TDirectExportDef* any = nullptr;
    for (const TDirectExportDef& def : DirectExports()) {
        // Entries with another name, or whose `when` test fails for this bid, are never
        // candidates.
        if (name != def.name || (def.when && !def.when(global))) continue;
        if (!def.org) {
            // Only the first untested candidate is kept as the fallback; later untested ones are
            // ignored.
            if (!any) any = &def;
        } else if (def.org(org)) {
            // The first candidate whose organisation test passes wins at once, even when an
            // untested candidate came before it.
            return &def;
        }
    }
    // nullptr when no candidate exists, which RunDirectExportJob turns into a logic_error.
    return any;
}

std::string NoQueryText(const std::string& word) {
    // The message shown for noQuery entries: the export's word followed by a fixed sentence.
    return word + " 엑셀 내보내기를 할 수 없는 타입입니다.";
}

std::string ReviewTradeFileName(const std::string& constCd, const std::string& coRegNo) {
    std::string code = constCd;
    // Removes every hyphen, e.g. "12-34-5" becomes "12345".
    code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
    // The names come from the bid: they never leave the folder.
    return ProposedFileName("", code + "_" + coRegNo, ".xls");
}

void RunDirectExportJob(TJobContext& job, int code) {
    // A job with no def name searches for "", which no entry has, so it ends in the throw below.
    const TDirectExportDef* def = FindDirectExport(job.def ? job.def : "", job.global);
    if (!def)
        throw std::logic_error("job " + std::to_string(code) + " names no direct export (" +
                               (job.def ? job.def : "none") + ")");
    // Said before the dialog: there is nothing this organisation could export.
    if (def->noQuery) {
        // Shown with the entry's word, and the job ends without a file dialog or query.
        job.ShowMessage(NoQueryText(def->word));
        return;
    }

    TDirectExport run;
    run.word = def->word;
    run.caption = def->caption;
    // With nameCheck false, the file choice gets an empty prefix.
    run.choice.prefix = def->nameCheck ? def->prefix : "";
    // A defaultName function wins. Otherwise a non-empty prefix gives the prefix with the bid name
    // and ".xls". An entry with neither, such as reviewTradesFile, gets no default name.
    if (def->defaultName)
        run.choice.defaultName = def->defaultName(job);
    else if (*def->prefix)
        run.choice.defaultName = ProposedFileName(def->prefix, job.global.sBidName, ".xls");
    // askOverwrite decides whether the choice checks for an existing file; only unitPriceBreakdown
    // turns it off.
    run.choice.checkExisting = def->askOverwrite;
    // The lambdas capture def, job, db and formats by reference. def points into the static table,
    // and the others outlive `run`, which is used only within this call.
    if (def->fixedFile) run.chooseFile = [&] { return def->fixedFile(job); };
    run.clearFirst = def->clearFirst;
    run.checkEmpty = def->checkEmpty;
    db::TSqlDatabase& db = job.Db();
    // An open function replaces the SQL path completely. Otherwise the values are bound, then the
    // optional bind hook runs, then the statement opens, so every parameter is on the connection
    // when it is read.
    run.query = [&] {
        if (def->open) return def->open(job);
        BindValues(*def, db);
        if (def->bind) def->bind(job, db);
        return db.OpenResult(def->sql);
    };
    // orgFormats applies only when its test passes for the profile; in every other case the
    // entry's own set is used.
    const std::vector<TCellStyle>& formats =
        def->orgFormats.when && def->orgFormats.when(job.global.Profile()) ? def->orgFormats.formats
                                                                           : def->formats;
    run.addFormats = [&](xls::TXlsWorkbook& book) {
        // `header` is the index the first added format gets, i.e. format 1 of the set; header + 1
        // is format 2, the text style.
        const int header = book.Formats.Count();
        for (const TCellStyle& style : formats) AddFormat(book, style);
        // wrapHeader makes the header style wrap, for headers containing "\n".
        if (def->wrapHeader) book.Formats[header].SetFormatOptions({foWrapText});
        // Texts of several lines show them all.
        if (def->wrapCells) book.Formats[header + 1].SetFormatOptions({foWrapText});
    };
    run.columns = def->columns;
    run.writeHeader = def->headerRows;
    // firstRow is left at its default except where header rows take more space, such as 3 for
    // reviewReasonPapers.
    run.firstRow = def->firstRow;
    // RunDirectExport does the rest with the job's UI, save dialog and workbook, calling the
    // lambdas set above.
    RunDirectExport(job.ui, job.sdlg_Bid, job.xls_InciBid, run);
}

} // namespace tw::exports
