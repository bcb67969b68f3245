#include "export/DirectExports.h"

#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"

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
constexpr TCellStyle kPlainHeader{
    .bold = true, .horiz = chaCenter, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kText{.numberFormat = kTextNumberFormat};
constexpr TCellStyle kCentred{.horiz = chaCenter, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kRight{.horiz = chaRight, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kWhole{.numberFormat = "#,###;-#,###;\"\";@"};
constexpr TCellStyle kThreeDecimals{.numberFormat = "#,###.###;-#,###.###;\"\";@"};
constexpr TCellStyle kFourDecimals{.numberFormat = "#,###.####;-#,###.####;\"\";@"};
constexpr TCellStyle kFiveDecimals{.numberFormat = "#,###.#####;-#,###.#####;\"\";@"};

// Formats 1 header, 2 text, 3 centred text, 4 quantity, 5 price.
const std::vector<TCellStyle> kMaterialsWholePrices = {kHeader, kText, kCentred, kFourDecimals,
                                                       kWhole};
const std::vector<TCellStyle> kMaterialsPrices = {kHeader, kText, kCentred, kFourDecimals,
                                                  kThreeDecimals};
// Formats 1 header, 2 text, 3 centred text, 4 amount.
const std::vector<TCellStyle> kPriceTable = {kHeader, kText, kCentred, kThreeDecimals};
// The price-violation sheets: 1 header, 2 text, 3 right-aligned, 4 centred, 5 price.
const std::vector<TCellStyle> kViolations = {kPlainHeader, kText, kRight, kCentred, kThreeDecimals};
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

constexpr const char* kSubcontractMainMaterialsSql =
    "SELECT B.BP_Name, A.BD_DetailCd, A.BD_Name, A.BD_Size, A.BD_Unit, A.BD_Qty, A.BD_TsPrice "
    "FROM Bid_Detail A JOIN Bid_Part B ON B.BP_Cd = A.BP_Cd "
    "WHERE A.ED_ITEMKIND = '2' AND A.BD_Class = 'S' AND A.BD_SUBCONT = 1 "
    "ORDER BY B.BP_Cd, A.BD_DetailCd";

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
    auto violates = [&](const char* price, const char* ref) {
        return std::string("(A.") + price + " " + op + " A." + ref + " * :Factor AND A." + ref +
               " <> 0)";
    };
    auto shown = [](const char* ref, const char* as) {
        return std::string("round(trim(A.") + ref + " * :Factor + CASE WHEN A." + ref +
               " = 0 THEN 0 ELSE :Step END), :Digits) AS " + as;
    };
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

// Job 110: a price below the reference itself, shown as the reference rounded to one decimal.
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

const std::string kAtOrBelowSql = PriceViolationSql("<=");
const std::string kBelowSql = PriceViolationSql("<");

std::vector<TBoundValue> Steps(double step, int digits) {
    return {{.name = ":Factor", .value = 0.997},
            {.name = ":Step", .value = step},
            {.name = ":Digits", .value = static_cast<double>(digits), .integer = true}};
}

// The sheet of the price violations: the part, the code, the item and the six prices with
// their shown references. The first three headers differ by job.
std::vector<TDirectColumn> ViolationColumns(const char* part, const char* code, const char* name) {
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

const std::vector<TDirectColumn> kRecordViolationColumns =
    ViolationColumns("대공종", "실적공사비코드", "공종명");
const std::vector<TDirectColumn> kMarketViolationColumns = ViolationColumns("공종", "코드", "품명");
const std::vector<TDirectColumn> kMarketViolationColumns2 =
    ViolationColumns("대공종", "코드", "공종명");

// Job 108 for organisation 8: the older file formats compared at or below the reference.
bool OldFileSpec(const TGlobal& g) {
    return TextToAmount(g.sFileSpecVer) <= 7.8;
}
bool NewFileSpec(const TGlobal& g) {
    return !OldFileSpec(g);
}

// ---- Quantity violations -----------------------------------------------------------------------

// Quantities reduced below the design quantity by at most one per cent; `rate` is the change
// rate column of the organisation.
std::string QuantityViolationSql(const char* rate) {
    return std::string("SELECT t1.BD_DetailCd, t1.BP_Cd AS BPCD, t2.BP_Name AS BPNAME, "
                       "t1.BD_Name AS BDNAME, t1.BD_Size AS BDSIZE, t1.BD_Unit AS BDUNIT, "
                       "t1.BD_ORIQTY AS BDORIQTY, t1.BD_QTY AS BDQTY, ") +
           rate +
           " AS CHGPERCENT FROM Bid_Detail t1 LEFT JOIN Bid_Part t2 ON t2.BP_Cd = t1.BP_Cd "
           "WHERE ROUND(substr(t1.BD_QTY - t1.BD_ORIQTY, 1, 16), 5) >= "
           "ROUND(substr(t1.BD_ORIQTY * -0.01, 1, 16), 7) AND t1.BD_QTY < t1.BD_ORIQTY "
           "ORDER BY BPCD, t1.BD_Detailcd";
}

const std::string kQuantityViolation3Sql = QuantityViolationSql(
    "cast(round((round(substr(t1.BD_QTY - t1.BD_ORIQTY, 1, 16), 4) * 1.0) / t1.BD_ORIQTY * "
    "100, 4) as text)");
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
    sheet.SetRowHeight(0, 600);
}

// ---- Unit-price breakdown
// ------------------------------------------------------------------------

std::unique_ptr<db::TSqlTable> OpenBreakdown(TJobContext& job) {
    return job.dm.QueryUnitPriceBreakdown(job.sParam2);
}

std::string AmountShown(std::string_view value) {
    return FormatAmountText(value);
}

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

const std::vector<TDirectColumn> kWorkTypeSalesColumns(kConstructionRecordColumns.begin(),
                                                       kConstructionRecordColumns.begin() + 8);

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
    return ProposedFileName("심사공종_", job.global.sBidName + "(" + job.global.sCoRegNo + ")",
                            ".xls");
}

// Job 94 writes without a dialog into a folder of its own under the home folder, replacing the
// file there without asking.
std::optional<std::string> ReviewTradeFile(TJobContext& job) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        job.ui.Message(kAppTitle, "홈 폴더를 알 수 없습니다. (HOME)", ui::Icon::Error,
                       ui::Buttons::Ok);
        return std::nullopt;
    }
    const fs::path folder = fs::path(home) / kReviewTradeFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        job.ui.Message(kAppTitle, CannotWriteText(folder.string(), ec.value()), ui::Icon::Error,
                       ui::Buttons::Ok);
        return std::nullopt;
    }
    const std::string path =
        (folder / ReviewTradeFileName(job.global.sConstCd, job.global.sCoRegNo)).string();
    // The empty workbook first, as the test that the file can be written; it goes through a
    // temporary file, so a failure leaves the old file as it was.
    bool written = WriteObstacle(path) != kInUse;
    if (written) {
        try {
            job.xls_InciBid.Filename = path;
            job.xls_InciBid.Write();
        } catch (const std::exception&) {
            written = false;
        }
    }
    if (!written) {
        job.ui.Message("쓰기방지오류",
                       "같은 이름의 파일이 실행 중입니다.\r\r엑셀을 종료하거나, "
                       "해당파일을 닫고 다시 시도하십시오.",
                       ui::Icon::Warning, ui::Buttons::Ok);
        return std::nullopt;
    }
    return path;
}

// ---- The table ----------------------------------------------------------------------------------

const std::vector<TDirectExportSpec>& DirectExports() {
    static const std::vector<TDirectExportSpec> table = {
        {.code = 3,
         .word = "단가산출",
         .nameCheck = false,
         .askOverwrite = false,
         .clearFirst = true,
         .open = OpenBreakdown,
         .formats = {kHeader, kText, kRight},
         .columns = kBreakdownColumns},
        {.code = 29,
         .word = "주요자재",
         .prefix = "주요자재_",
         .sql = kMainMaterialsSql,
         .formats = kMaterialsPrices,
         .orgFormats = {.orgs = {3, 5}, .formats = kMaterialsWholePrices},
         .columns = kMainMaterialColumns},
        // Only the items a sub-contractor prices.
        {.code = 88,
         .word = "주요자재",
         .prefix = "주요자재_",
         .sql = kSubcontractMainMaterialsSql,
         .formats = kMaterialsPrices,
         .orgFormats = {.orgs = {3, 5}, .formats = kMaterialsWholePrices},
         .columns = kMainMaterialColumns},
        {.code = 30,
         .orgs = {2},
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.05, 1),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.code = 30,
         .orgs = {1, 4, 5},
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.code = 30,
         .orgs = {7},
         .word = "실적위반",
         .prefix = "실적위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.05, 0),
         .formats = kViolations,
         .columns = kRecordViolationColumns},
        {.code = 30, .word = "실적위반", .noQuery = true},
        {.code = 31,
         .word = "실적단가",
         .prefix = "실적단가_",
         .checkEmpty = false,
         .sql = kPriceTableSql,
         .formats = kPriceTable,
         .columns = kPriceTableColumns},
        {.code = 35,
         .orgs = {1, 5},
         .word = "단가위반",
         .prefix = "단가위반_",
         .sql = kPriceExcessSql,
         .formats = kLists,
         .columns = PriceExcessColumns("발주기관  조사단가110%(합계)")},
        {.code = 35,
         .word = "단가위반",
         .prefix = "단가위반_",
         .sql = kPriceExcessSql,
         .formats = kLists,
         .columns = PriceExcessColumns("발주기관  설계단가110%(합계)")},
        {.code = 52,
         .orgs = {3},
         .word = "물량위반",
         .prefix = "물량위반_",
         .sql = kQuantityViolation3Sql,
         .formats = kLists,
         .columns = kQuantityViolationColumns},
        {.code = 52,
         .orgs = {1, 2, 4, 5},
         .word = "물량위반",
         .prefix = "물량위반_",
         .sql = kQuantityViolationSql,
         .formats = kLists,
         .columns = kQuantityViolationColumns},
        {.code = 52, .word = "물량위반", .noQuery = true},
        {.code = 86,
         .word = "심사공종",
         .prefix = "심사공종_",
         .defaultName = ReviewTradeName,
         .nameCheck = false,
         .sql = kReviewTradesSql,
         .values = {{.name = ":Last", .value = 99, .integer = true}},
         .formats = kLists,
         .columns = kReviewTradeColumns},
        {.code = 94,
         .word = "심사공종",
         .sql = kReviewTradesSql,
         .values = {{.name = ":Last", .value = 999, .integer = true}},
         .formats = kLists,
         .columns = kReviewTradeColumns,
         .fixedFile = ReviewTradeFile},
        {.code = 100,
         .word = "시공실적",
         .caption = "수행능력 시공실적",
         .prefix = "시공실적_",
         .checkEmpty = false,
         .open = OpenConstructionRecords,
         .formats = kLists,
         .columns = kConstructionRecordColumns},
        {.code = 102,
         .word = "시공인력",
         .caption = "수행능력 시공인력",
         .prefix = "시공인력_",
         .checkEmpty = false,
         .open = OpenConstructionStaff,
         .formats = kLists,
         .columns = kConstructionStaffColumns},
        {.code = 104,
         .word = "동일공종",
         .caption = "매출액비중 동일공종그룹",
         .prefix = "동일공종_",
         .checkEmpty = false,
         .open = OpenWorkTypeSales,
         .formats = kLists,
         .columns = kWorkTypeSalesColumns},
        {.code = 106,
         .word = "해당업종",
         .caption = "매출액비중 해당업종",
         .prefix = "해당업종_",
         .checkEmpty = false,
         .open = OpenIndustrySales,
         .formats = kLists,
         .columns = kIndustrySalesColumns},
        {.code = 108,
         .orgs = {2},
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.code = 108,
         .orgs = {8},
         .when = OldFileSpec,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kAtOrBelowSql,
         .values = Steps(0.5, 0),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.code = 108,
         .orgs = {8},
         .when = NewFileSpec,
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.code = 108,
         .orgs = {1, 4, 5, 6, 7, 9, 10, 18, 19},
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowSql,
         .values = Steps(0.04999, 1),
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns},
        {.code = 108, .word = "표준시장단가위반", .noQuery = true},
        {.code = 109,
         .word = "표준시장단가",
         .prefix = "표준시장단가_",
         .checkEmpty = false,
         .sql = kPriceTableSql,
         .formats = kPriceTable,
         .columns = kPriceTableColumns},
        {.code = 110,
         .orgs = {1},
         .word = "표준시장단가위반",
         .prefix = "표준시장단가위반_",
         .sql = kBelowReferenceSql,
         .formats = kViolationsGrey,
         .columns = kMarketViolationColumns2},
        {.code = 110, .word = "표준시장단가위반", .noQuery = true},
        {.code = 182,
         .word = "위반항목",
         .prefix = "위반항목_",
         .nameCheck = false,
         .sql = kViolationItemsSql,
         .formats = kLists,
         .wrapHeader = true,
         .columns = kViolationItemColumns,
         .headerRows = TallHeader},
    };
    return table;
}

bool Names(const std::vector<int>& orgs, int orgNo) {
    return std::find(orgs.begin(), orgs.end(), orgNo) != orgs.end();
}

void BindValues(const TDirectExportSpec& spec, db::TSqlDatabase& db) {
    for (const TBoundValue& v : spec.values) {
        if (v.integer)
            db.AddIntegerParam(v.name, static_cast<std::int64_t>(v.value));
        else
            db.AddFloatParam(v.name, v.value);
    }
}

} // namespace

const TDirectExportSpec* FindDirectExport(int code, const TGlobal& global) {
    const TDirectExportSpec* any = nullptr;
    for (const TDirectExportSpec& spec : DirectExports()) {
        if (spec.code != code || (spec.when && !spec.when(global))) continue;
        if (spec.orgs.empty()) {
            if (!any) any = &spec;
        } else if (Names(spec.orgs, global.iOrgNo)) {
            return &spec;
        }
    }
    return any;
}

std::string NoQueryText(const std::string& word) {
    return word + " 엑셀 내보내기를 할 수 없는 타입입니다.";
}

std::string ReviewTradeFileName(const std::string& constCd, const std::string& coRegNo) {
    std::string code = constCd;
    code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
    // The names come from the bid: they never leave the folder.
    return ProposedFileName("", code + "_" + coRegNo, ".xls");
}

void RunDirectExportJob(TJobContext& job, int code) {
    const TDirectExportSpec* spec = FindDirectExport(code, job.global);
    if (!spec) throw std::logic_error("job " + std::to_string(code) + " is no direct export");
    // Said before the dialog: there is nothing this organisation could export.
    if (spec->noQuery) {
        job.ShowMessage(NoQueryText(spec->word));
        return;
    }

    TDirectExport run;
    run.word = spec->word;
    run.caption = spec->caption;
    run.choice.prefix = spec->nameCheck ? spec->prefix : "";
    if (spec->defaultName)
        run.choice.defaultName = spec->defaultName(job);
    else if (*spec->prefix)
        run.choice.defaultName = ProposedFileName(spec->prefix, job.global.sBidName, ".xls");
    run.choice.checkExisting = spec->askOverwrite;
    if (spec->fixedFile) run.chooseFile = [&] { return spec->fixedFile(job); };
    run.clearFirst = spec->clearFirst;
    run.checkEmpty = spec->checkEmpty;
    db::TSqlDatabase& db = job.Db();
    run.query = [&] {
        if (spec->open) return spec->open(job);
        BindValues(*spec, db);
        if (spec->bind) spec->bind(job, db);
        return db.OpenResult(spec->sql);
    };
    const std::vector<TCellStyle>& formats =
        Names(spec->orgFormats.orgs, job.global.iOrgNo) ? spec->orgFormats.formats : spec->formats;
    run.addFormats = [&](xls::TXlsWorkbook& book) {
        const int header = book.Formats.Count();
        for (const TCellStyle& style : formats) AddFormat(book, style);
        if (spec->wrapHeader) book.Formats[header].SetFormatOptions({foWrapText});
    };
    run.columns = spec->columns;
    run.writeHeader = spec->headerRows;
    run.firstRow = spec->firstRow;
    RunDirectExport(job.ui, job.sdlg_Bid, job.xls_InciBid, run);
}

} // namespace tw::exports
