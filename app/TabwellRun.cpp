/*
 * Runs one job from the command line. FormShow splits argument 1 into organisation code and
 * database path, opens the databases, and reads the job code and parameters. It then loads the bid
 * header into the globals, finds the job's row, runs it through RunRow, and copies the job's
 * result into the exit code. RunRow resolves the row's parameters before handing over to RunJob.
 */
#include "app/TabwellRun.h"

#include "app/JobTable.h"
#include "base/IntegerText.h"
#include "bid/u_dm_main.h"
#include "platform/Paths.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace tw {

Tfrm_Excel::Tfrm_Excel(bid::Tdm_main& dm_, TGlobal& global_, ui::Ui& ui_)
    : TJobContext(dm_, global_, ui_) {}

void Tfrm_Excel::FormShow(const std::vector<std::string>& args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };

    // 1. Organisation code and database path share argument 1.
    const std::string first = arg(0);
    // The first three characters are the organisation code and the rest is the path.
    // "010/data/bid.db" gives "010" and "/data/bid.db"; a shorter argument is all code and no
    // path.
    sOrgCode = first.substr(0, std::min<std::size_t>(3, first.size()));
    std::string dbPath = first.size() > 3 ? first.substr(3) : std::string();
    // A relative path means the folder the host started us in, not the data folder.
    if (!dbPath.empty() && std::filesystem::path(dbPath).is_relative() && !startFolder.empty())
        dbPath = (std::filesystem::path(startFolder) / dbPath).lexically_normal().string();

    // 2. Open the databases before anything else on the command line is looked at.
    dm.sMainDbPath = dbPath;
    // Opened with the full three-character code, which is trimmed only later.
    dm.OpenDatabases(sOrgCode, platform::DataFolder());

    // 3. Job code and parameters.
    sParam1 = arg(1);
    sParam2 = arg(2);
    sParam3 = arg(3);
    sParam4 = arg(4);
    sParam5 = arg(5);
    sParam6 = arg(6);

    // 4.–5. Organisation number and its decimal places.
    if (sOrgCode.size() == 3) sOrgCode = sOrgCode.substr(1);
    // A three-character code first drops its first character, so "010" gives organisation number
    // 10. A code of any other length is used as it is.
    if (!sOrgCode.empty()) global.iOrgNo = StrToInt(sOrgCode);
    global.SetOrgDecimalPlaces();

    // 6. The bid header, except for the job that only touches the user's settings.
    if (sParam1 != "142") LoadBidHeader();

    // 7.
    if (sParam2 == "0") sParam2.clear();

    // 8. The job.
    const int code = StrToInt(sParam1);
    if (const JobRow* row = FindJob(code, global.iOrgNo))
        RunRow(*row, code);
    else
        ShowMessage("보고서를 선택하지 않았습니다!!!");

    // 9.
    exitCode_ = iJobResult;
}

void Tfrm_Excel::RunRow(const JobRow& row, int code) {
    try {
        // Index 0 is empty so that each parameter sits at its own number: sParam1 at 1 through
        // sParam6 at 6.
        params = TJobParams::Resolve(
            row.params, {"", sParam1, sParam2, sParam3, sParam4, sParam5, sParam6}, dm);
        params.SetTexts(row.missing, row.texts);
        def = row.def;
        // A missing parameter stops the job only when the row gives a message for it. The row's
        // own result code then becomes the job result.
        if (params.FirstMissing() && row.missing.text) {
            ShowMessage(params.MissingText());
            iJobResult = row.missing.result;
        } else {
            RunJob(row, code, *this);
        }
    } catch (const EParamSchema& e) {
        // Only parameter-definition errors are converted here; errors from the job itself pass
        // through unchanged.
        throw std::runtime_error(ParamSchemaFault(code, e));
    }
}

std::string ParamSchemaFault(int code, const EParamSchema& e) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "작업 %03d의 매개변수 정의에 오류가 있어 작업을 실행할 수 없습니다. (program "
                  "error)\r",
                  code);
    return text + std::string(e.what());
}

void Tfrm_Excel::LoadBidHeader() {
    auto rs = dm.dbMain->OpenResult("SELECT a.*, 0 CNT FROM Bid_Info a ");
    db::TSqlTable& t = *rs;
    auto text = [&](const char* column) { return t.TextAt(t.ColumnIndexOf(column)); };

    TGlobal& g = global;
    g.sFileVer = text("BI_FileVer");
    g.sConstCd = text("BI_ConstCd");
    g.sBidNotiCd = text("BI_BidNotiCd");
    g.sEmCd = text("BI_EmCd");
    g.sBidName = text("BI_BidName");
    g.tBidCloseDate = text("BI_BidCloseDate");
    g.sOrderOrgId = text("BI_ORDERORGID");
    // Only "0" selects record construction costs. Any other value, including an empty one, selects
    // the standard market price.
    g.bStdMarketPrice = text("BI_STDDIV") == "0" ? 0 : 1;
    g.sRefPriceName = g.bStdMarketPrice == 1 ? "표준시장단가" : "실적공사비";
    g.sAlterYN = text("CNT") != "0" ? "Y" : "N";
    g.sOrderOrg = text("BI_OrderOrg");
    g.sMainDept = text("BI_MainDept");
    g.sChgrName = text("BI_ChgrName");
    g.sChgrTel = text("BI_ChgrTel");
    g.sDemName = text("BI_DemName");
    g.sDemDept = text("BI_DemDept");
    g.sDemChgrName = text("BI_DemChgrName");
    g.sDemChgrTel = text("BI_DemChgrTel");
    g.sCoName = text("BI_CoName");
    g.sCoAddress = text("BI_CoAddress");
    g.sCoRegNo = text("BI_CoRegNo");
    g.sCoChiefName = text("BI_CoChiefName");
    g.sCostAccountType = text("BI_CostAccountType");
    g.sBidKind = text("BI_BidKind");
    g.iJudgeWay = StrToInt(text("BI_JudgeWay"));
    g.iJudgeWayType = 0;
    // The judging-way type is read only for organisations 4, 8, 14, 16 and 17, and only when the
    // column is not empty; otherwise it stays 0.
    switch (g.iOrgNo) {
    case 4:
    case 8:
    case 14:
    case 16:
    case 17:
        if (std::string v = text("BI_JUDGEWAYTYPE"); !v.empty()) g.iJudgeWayType = StrToInt(v);
        break;
    default:
        break;
    }
    const std::string specVer = text("BI_FILESPECVER");
    g.bFileSpecVer = specVer.empty() ? 0 : 1;
    // An empty spec version is treated as 7.7, and bFileSpecVer records whether the column was
    // set.
    g.sFileSpecVer = specVer.empty() ? "7.7" : specVer;
    g.iBuyTax = StrToInt(text("BI_BuyTax"));
}

} // namespace tw
