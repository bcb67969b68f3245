#include "export/DirectExports.h"

#include "db/u_SqlDb.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tw::exports {
namespace {

using K = TCellKind;
using namespace tw::xls;

// ---- Format sets -------------------------------------------------------------------------------

constexpr TCellStyle kHeader{
    .bold = true, .fill = xcGrey25, .horiz = chaCenter, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kText{.numberFormat = kTextNumberFormat};
constexpr TCellStyle kCentred{.horiz = chaCenter, .numberFormat = kTextNumberFormat};
constexpr TCellStyle kWhole{.numberFormat = "#,###;-#,###;\"\";@"};
constexpr TCellStyle kThreeDecimals{.numberFormat = "#,###.###;-#,###.###;\"\";@"};
constexpr TCellStyle kFourDecimals{.numberFormat = "#,###.####;-#,###.####;\"\";@"};

// Formats 1 header, 2 text, 3 centred text, 4 quantity, 5 price.
const std::vector<TCellStyle> kMaterialsWholePrices = {kHeader, kText, kCentred, kFourDecimals,
                                                       kWhole};
const std::vector<TCellStyle> kMaterialsPrices = {kHeader, kText, kCentred, kFourDecimals,
                                                  kThreeDecimals};
// Formats 1 header, 2 text, 3 centred text, 4 amount.
const std::vector<TCellStyle> kPriceTable = {kHeader, kText, kCentred, kThreeDecimals};

// ---- Main materials
// -------------------------------------------------------------------------------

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
    {{0, "대 공 종", 5120, K::Text, 3}, "BP_Name"},
    {{1, "상세코드", 2560, K::Text, 3}, "BD_DetailCd"},
    {{2, "공 종 명", 7168, K::Text, 2}, "BD_Name"},
    {{3, "규    격", 5120, K::Text, 2}, "BD_Size"},
    {{4, "단    위", 1536, K::Text, 3}, "BD_Unit"},
    {{5, "수    량", 3072, K::Number, 4}, "BD_Qty"},
    {{6, "단    가", 3584, K::Number, 5}, "BD_TsPrice"},
};

// ---- Reference price tables
// -----------------------------------------------------------------------

constexpr const char* kPriceTableSql =
    "SELECT substr(A_PART, 1, 2) AS A_PART2, A_CODE, A_DES, A_SIZE, A_UNIT, A_MCOST, A_LCOST, "
    "A_ECOST, A_TCOST, A_MEMO FROM ACODE ORDER BY A_NO";

const std::vector<TDirectColumn> kPriceTableColumns = {
    {{0, "대공종", 2048, K::Text, 3}, "A_PART2"},   {{1, "공종코드", 4096, K::Text, 3}, "A_CODE"},
    {{2, "공종명", 7168, K::Text, 2}, "A_DES"},     {{3, "규격", 5120, K::Text, 2}, "A_SIZE"},
    {{4, "단위", 1536, K::Text, 3}, "A_UNIT"},      {{5, "재료비", 3584, K::Number, 4}, "A_MCOST"},
    {{6, "노무비", 3584, K::Number, 4}, "A_LCOST"}, {{7, "경비", 3584, K::Number, 4}, "A_ECOST"},
    {{8, "합계", 3584, K::Number, 4}, "A_TCOST"},   {{9, "적용조건", 6400, K::Text, 2}, "A_MEMO"},
};

// ---- The table ----------------------------------------------------------------------------------

const std::vector<TDirectExportSpec> kDirectExports = {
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
    {.code = 31,
     .word = "실적단가",
     .prefix = "실적단가_",
     .checkEmpty = false,
     .sql = kPriceTableSql,
     .formats = kPriceTable,
     .columns = kPriceTableColumns},
    {.code = 109,
     .word = "표준시장단가",
     .prefix = "표준시장단가_",
     .checkEmpty = false,
     .sql = kPriceTableSql,
     .formats = kPriceTable,
     .columns = kPriceTableColumns},
};

bool Names(const std::vector<int>& orgs, int orgNo) {
    return std::find(orgs.begin(), orgs.end(), orgNo) != orgs.end();
}

} // namespace

const TDirectExportSpec* FindDirectExport(int code, int orgNo) {
    const TDirectExportSpec* any = nullptr;
    for (const TDirectExportSpec& spec : kDirectExports) {
        if (spec.code != code) continue;
        if (spec.orgs.empty()) {
            if (!any) any = &spec;
        } else if (Names(spec.orgs, orgNo)) {
            return &spec;
        }
    }
    return any;
}

void RunDirectExportJob(TJobContext& job, int code) {
    const TDirectExportSpec* spec = FindDirectExport(code, job.global.iOrgNo);
    if (!spec) throw std::logic_error("job " + std::to_string(code) + " is no direct export");

    TDirectExport run;
    run.word = spec->word;
    run.choice.prefix = spec->nameCheck ? spec->prefix : "";
    if (*spec->prefix)
        run.choice.defaultName = ProposedFileName(spec->prefix, job.global.sBidName, ".xls");
    run.choice.checkExisting = spec->askOverwrite;
    run.clearFirst = spec->clearFirst;
    run.checkEmpty = spec->checkEmpty;
    db::TSqlDatabase& db = job.Db();
    run.query = [&] {
        if (spec->bind) spec->bind(job, db);
        return db.OpenResult(spec->sql);
    };
    const std::vector<TCellStyle>& formats =
        Names(spec->orgFormats.orgs, job.global.iOrgNo) ? spec->orgFormats.formats : spec->formats;
    run.addFormats = [&](xls::TXlsWorkbook& book) {
        for (const TCellStyle& style : formats) AddFormat(book, style);
    };
    run.columns = spec->columns;
    RunDirectExport(job.ui, job.sdlg_Bid, job.xls_InciBid, run);
}

} // namespace tw::exports
