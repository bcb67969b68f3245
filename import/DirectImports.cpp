#include "import/DirectImports.h"

#include "import/ImportRules.h"

#include "base/IntegerText.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "job/Definitions.h"
#include "job/FailureCause.h"
#include "job/ImportPipeline.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace tw::imports {

namespace {

namespace fs = std::filesystem;

// ---- Cells --------------------------------------------------------------------------------------

std::string WideCell(const xls::TSheet& sheet, int col, int row) {
    return codepage::Utf16ToUtf8(sheet.GetCellWideText(col, row));
}

std::string TrimmedRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// What a running direct import owns besides the runner's description.
struct TDirectRun {
    TDirectImport import;
    std::unique_ptr<db::TSqlDatabase> second; // the breakdown's second database
};

struct TDirectImportDef;
using TSetUp = bool (*)(TJobContext& f, const TDirectImportDef& def, TDirectRun& run);

// ---- Unit-price breakdown of a reason paper ---------------------------------------------------

constexpr const char* kNoReasonPaper = "선택된 사유서명을 확인하세요!!";

// One database the breakdown goes into, with its running code and line number.
struct TBreakdownTarget {
    std::int64_t reasonPaper = 0;
    bool trimText = true;
    std::int64_t code = 0;
    int line = 0;
};

TDirectTarget BreakdownTarget(bid::Tdm_main& dm, db::TSqlDatabase& db, std::int64_t reasonPaper,
                              bool trimText) {
    auto state = std::make_shared<TBreakdownTarget>();
    state->reasonPaper = reasonPaper;
    state->trimText = trimText;
    TDirectTarget target;
    target.db = &db;
    // The old breakdown goes inside the transaction, so that a failed import keeps it.
    target.prepare = [state, &dm](db::TSqlDatabase& d) {
        d.AddIntegerParam(":BR_No", state->reasonPaper);
        d.RunStatement("DELETE FROM Bid_DanGa WHERE BR_No = :BR_No");
        const auto max = dm.QueryMaxUnitPriceCode(d);
        state->code = max->RowTotal() == 0 || max->IsAbsent(0) ? 1 : max->IntegerAt(0);
        state->line = 0;
    };
    target.insertRow = [state](db::TSqlDatabase& d, const xls::TSheet& sheet, int row) {
        // Prices are kept to 3 decimals, cut, and so is their sum.
        const double m = RoundDownDigits(3, TextToAmount(sheet.GetCellText(1, row)));
        const double l = RoundDownDigits(3, TextToAmount(sheet.GetCellText(2, row)));
        const double e = RoundDownDigits(3, TextToAmount(sheet.GetCellText(3, row)));
        const double t = RoundDownDigits(3, static_cast<long double>(m) + l + e);
        std::string text = BreakdownText(sheet.GetCellWideText(0, row));
        if (state->trimText) text = TrimmedRight(text);
        d.AddIntegerParam(":BDG_CD", ++state->code);
        d.AddIntegerParam(":BR_No", state->reasonPaper);
        d.AddIntegerParam(":BDG_No", state->line += 100);
        d.AddTextParam(":BDG_Detail", text);
        d.AddFloatParam(":BDG_MCost", m);
        d.AddFloatParam(":BDG_LCost", l);
        d.AddFloatParam(":BDG_ECost", e);
        d.AddFloatParam(":BDG_TCost", t);
        d.RunStatement("INSERT INTO Bid_DanGa (BDG_CD, BR_No, BDG_No, BDG_Detail, BDG_MCost, "
                       "BDG_LCost, BDG_ECost, BDG_TCost) VALUES (:BDG_CD, :BR_No, :BDG_No, "
                       ":BDG_Detail, :BDG_MCost, :BDG_LCost, :BDG_ECost, :BDG_TCost)");
        return std::string();
    };
    return target;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The parameters name the reason paper and the second database. Both databases are written in
// transactions that are committed together; the second is opened first, so that a wrong path
// leaves the bid as it was and creates nothing.
bool SetUpBreakdown(TJobContext& f, const TDirectImportDef&, TDirectRun& run) {
    const TJobParams& params = f.params;
    const std::string paper = Trimmed(params.Text("reasonPaper"));
    if (paper.empty()) {
        f.ShowMessage(kNoReasonPaper);
        return false;
    }
    if (Trimmed(params.Text("secondDatabase")).empty()) {
        f.ShowMessage(params.Said("noSecondDatabase"));
        return false;
    }
    std::int64_t reasonPaper = 0;
    try {
        // The number was part of the statement's text: anything but a number named no paper.
        reasonPaper = StrToInt(paper);
    } catch (const EConvertError& e) {
        Fail(f.ui, {}, kNoReasonPaper, e, CauseShown::Noted);
        return false;
    }

    const std::string& secondPath = params.Path("secondDatabase");
    const bool secondIsMain = SameFile(secondPath, f.dm.sMainDbPath);
    if (!secondIsMain) {
        try {
            run.second = bid::OpenExistingDatabase(secondPath);
        } catch (const std::exception& e) {
            f.ShowMessage(e.what());
            return false;
        }
        try {
            // A file that is no bid database is named now rather than as a faulty workbook.
            f.dm.QueryMaxUnitPriceCode(*run.second);
        } catch (const std::exception& e) {
            f.ShowMessage("데이터베이스 파일을 열 수 없습니다: " + secondPath + "\r" + e.what());
            return false;
        }
    }

    run.import.targets.push_back(BreakdownTarget(f.dm, f.Db(), reasonPaper, true));
    // The second database keeps the texts as they were cut, blanks at the end included. When it
    // is the bid database itself, the one breakdown there is all there is to write.
    if (!secondIsMain)
        run.import.targets.push_back(BreakdownTarget(f.dm, *run.second, reasonPaper, false));
    return true;
}

// ---- Texts of the proof lists -------------------------------------------------------------------

// The proof table and its list table, as the bid-amount and the quantity proofs name them.
struct TProofTables {
    const char* find;
    const char* memo;
    const char* info;
};

constexpr TProofTables kBidAmountProofs = {
    "SELECT BP_No FROM Bid_Proof WHERE BP_No = :No AND BP_ProofName = :Name LIMIT 1",
    "UPDATE Bid_Proof SET BP_Memo = :Memo WHERE BP_No = :No AND BP_ProofName = :Name",
    "UPDATE BID_PROOF_INFO SET BP_CONTENT = :Content, BP_DESIGNVALUE = :DesignValue, "
    "BP_BIDVALUE = :BidValue, BP_SOURCE = :Source WHERE BP_NO = :No"};

constexpr TProofTables kQuantityProofs = {
    "SELECT BQP_NO FROM Bid_QtyProof WHERE BQP_NO = :No AND BQP_PROOFNAME = :Name LIMIT 1",
    "UPDATE Bid_QtyProof SET BQP_Memo = :Memo WHERE BQP_NO = :No AND BQP_PROOFNAME = :Name",
    "UPDATE BID_QTYPROOF_INFO SET BQP_CONTENT = :Content, BQP_DESIGNVALUE = :DesignValue, "
    "BQP_BIDVALUE = :BidValue, BQP_SOURCE = :Source WHERE BQP_NO = :No"};

// A proof's texts: its memo and its list entry, for the proof of that number and name only.
std::string WriteProofTexts(const TProofTables& tables, db::TSqlDatabase& d,
                            const xls::TSheet& sheet, int row) {
    // The number used to be part of the statement's text, where anything but a number made
    // the statement fail; it still does.
    const std::int64_t no = StrToInt(Trimmed(sheet.GetCellText(0, row)));
    const std::string name = CutTextBytes(sheet.GetCellText(1, row), 125);
    d.AddIntegerParam(":No", no);
    d.AddTextParam(":Name", name);
    if (d.OpenResult(tables.find)->RowTotal() == 0) return {};
    d.AddIntegerParam(":No", no);
    d.AddTextParam(":Name", name);
    d.AddTextParam(":Memo", CutTextBytes(sheet.GetCellText(6, row), 125));
    d.RunStatement(tables.memo);
    d.AddIntegerParam(":No", no);
    d.AddTextParam(":Content", CutTextBytes(WideCell(sheet, 2, row), 125));
    d.AddTextParam(":DesignValue", CutTextBytes(WideCell(sheet, 3, row), 125));
    d.AddTextParam(":BidValue", CutTextBytes(WideCell(sheet, 4, row), 125));
    d.AddTextParam(":Source", CutTextBytes(WideCell(sheet, 5, row), 125));
    d.RunStatement(tables.info);
    return {};
}

// The proof kind is "1" for the bid-amount proofs, "2" for the quantity proofs; the proof
// database must exist.
bool SetUpProofTexts(TJobContext& f, const TDirectImportDef&, TDirectRun& run) {
    try {
        f.dm.dbJob2 = bid::OpenExistingDatabase(f.params.Path("proofDatabase"));
    } catch (const std::exception& e) {
        f.ShowMessage(e.what());
        return false;
    }
    const std::string& kind = f.params.Text("proofKind");
    const TProofTables* tables = kind == "1"   ? &kBidAmountProofs
                                 : kind == "2" ? &kQuantityProofs
                                               : nullptr;
    if (!tables) return true; // the workbook is read, nothing is written
    TDirectTarget target;
    target.db = f.dm.dbJob2.get();
    target.insertRow = [tables](db::TSqlDatabase& d, const xls::TSheet& sheet, int row) {
        return WriteProofTexts(*tables, d, sheet, row);
    };
    run.import.targets.push_back(target);
    return true;
}

// ---- Construction records, staff and sales ------------------------------------------------------

enum class TValueKind {
    Text,  // the cell's text
    Whole, // its number, cut to a whole number
    Number // its number
};

struct TRecordParam {
    const char* name;
    int col;
    TValueKind kind;
};

struct TCodedText {
    std::string_view text;
    int code;
};

// A column of fixed texts that the table keeps as their codes.
struct TCodedColumn {
    const char* param;
    int col;
    std::vector<TCodedText> codes;
    const char* message; // after the row number
};

struct TRecordImport {
    // The export's headers over the columns read, and the sheet's title that names the rows
    // in the question asked before a sheet without rows deletes them all.
    std::vector<TImportColumn> headers;
    const char* title;
    const char* clear;      // removes the rows the sheet replaces
    bool clearOnlyWhenRows; // the statement is issued only when the table holds rows
    bool workTypes;         // group and work type are looked up besides the industry
    int nationalityCol;     // -1: none
    std::vector<TCodedColumn> coded;
    std::vector<TRecordParam> params;
    // Inserts one row: its sequence number the next of the table, its codes selected from
    // BID_COMCODE by the names bound.
    const char* insert;
};

constexpr const char* kIndustryMessage = " 번째 줄의 정확한 업종을 입력해 주시기 바랍니다.";
constexpr const char* kGroupMessage = " 번째 줄의 정확한 공종그룹을 입력해 주시기 바랍니다.";
constexpr const char* kWorkTypeMessage = " 번째 줄의 정확한 공종을 입력해 주시기 바랍니다.";
constexpr const char* kNationalityMessage = " 번째 줄의 정확한 국적을 입력해 주시기 바랍니다.";

// The headers of the performance-record exports (jobs 100, 102, 104 and 106).
const TImportColumn kIndustryHeader{0, "업        종"};
const TImportColumn kGroupHeader{1, "공 종  그 룹"};
const TImportColumn kWorkTypeHeader{2, "공        종"};
const TImportColumn kConstNameHeader{3, "공   사   명"};
const TImportColumn kNationalityHeader{4, "국내  / 해외"};
constexpr const char* kCostHeader = "총 공사 금액";
constexpr const char* kRateHeader = "지 분 율 (%)";
constexpr const char* kDateHeader = "준공일자(YYYY/MM/DD)";

const TRecordImport kConstructionRecords = {.headers = {kIndustryHeader,
                                                        kGroupHeader,
                                                        kWorkTypeHeader,
                                                        kConstNameHeader,
                                                        kNationalityHeader,
                                                        {5, kCostHeader},
                                                        {6, kRateHeader},
                                                        {7, kDateHeader},
                                                        {8, "시공평가결과"},
                                                        {9, "실적규모(m)"}},
                                            .title = "수행능력 시공실적",
                                            .clear = "DELETE FROM BID_CONSTRUCTION",
                                            .clearOnlyWhenRows = true,
                                            .workTypes = true,
                                            .nationalityCol = 4,
                                            .coded = {},
                                            .params = {{":BC_NAME1", 0, TValueKind::Text},
                                                       {":BC_NAME2", 1, TValueKind::Text},
                                                       {":BC_NAME3", 2, TValueKind::Text},
                                                       {":BC_CONSTNAME", 3, TValueKind::Text},
                                                       {":BC_GUBUN", 4, TValueKind::Text},
                                                       {":BC_TCOST", 5, TValueKind::Whole},
                                                       {":BC_RATE", 6, TValueKind::Whole},
                                                       {":BC_DTAE", 7, TValueKind::Text},
                                                       {":BC_CONRESULT", 8, TValueKind::Number},
                                                       {":BC_LEN", 9, TValueKind::Number}},
                                            .insert = R"(
        INSERT INTO BID_CONSTRUCTION (BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME,
                                      BC_GUBUN, BC_TCOST, BC_RATE, BC_DATE, BC_CONRESULT, BC_LEN)
        SELECT (SELECT IFNULL(MAX(BC_SEQ), 0) + 1 FROM BID_CONSTRUCTION),
               A.BC_CODE, B.BC_CODE, C.BC_CODE, :BC_CONSTNAME, N.BC_CODE,
               :BC_TCOST, :BC_RATE, :BC_DTAE, :BC_CONRESULT, :BC_LEN
        FROM BID_COMCODE A
        JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                          AND B.BC_NAME1 = :BC_NAME2
        JOIN BID_COMCODE C ON C.BC_CODEGUBUN = 'GONGGUBUN' AND C.BC_NAME2 = B.BC_CODE
                          AND C.BC_NAME1 = :BC_NAME3
        JOIN BID_COMCODE N ON N.BC_CODEGUBUN = 'NATIONTYPE' AND N.BC_NAME1 = :BC_GUBUN
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :BC_NAME1
        LIMIT 1)"};

const TRecordImport kConstructionStaff = {
    .headers = {{0, "업    종"},
                {1, "공종그룹"},
                {2, "공    종"},
                {3, "공 사 명"},
                {4, "성    명"},
                {5, "등급계수"},
                {6, "경력계수"},
                {7, "관리능력계수"}},
    .title = "수행능력 시공인력",
    .clear = "DELETE FROM BID_PERSON",
    .clearOnlyWhenRows = false,
    .workTypes = true,
    .nationalityCol = -1,
    .coded = {{":BP_GRADE",
               5,
               {{"3년 이상", 1}, {"5년 이상", 2}, {"10년 이상", 3}},
               " 번째 줄의 정확한 등급계수를 입력해 주시기 바랍니다."},
              {":BP_POSITION",
               6,
               {{"특급", 1}, {"고급", 2}, {"중급", 3}, {"초급", 4}},
               " 번째 줄의 정확한 경려계수를 입력해 주시기 바랍니다."},
              {":BP_YEAR",
               7,
               {{"2년 미만", 1}, {"2년 이상", 2}, {"5년 이상", 3}},
               " 번째 줄의 정확한 관리능력계수를 입력해 주시기 바랍니다."}},
    .params = {{":BP_CODE1", 0, TValueKind::Text},
               {":BP_CODE2", 1, TValueKind::Text},
               {":BP_CODE3", 2, TValueKind::Text},
               {":BP_CONSTNAME", 3, TValueKind::Text},
               {":BP_NAME", 4, TValueKind::Text}},
    .insert = R"(
        INSERT INTO BID_PERSON (BP_SEQ, BP_CODE1, BP_CODE2, BP_CODE3, BP_CONSTNAME, BP_NAME,
                                BP_GRADE, BP_POSITION, BP_YEAR)
        SELECT (SELECT IFNULL(MAX(BP_SEQ), 0) + 1 FROM BID_PERSON),
               A.BC_CODE, B.BC_CODE, C.BC_CODE, :BP_CONSTNAME, :BP_NAME,
               :BP_GRADE, :BP_POSITION, :BP_YEAR
        FROM BID_COMCODE A
        JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                          AND B.BC_NAME1 = :BP_CODE2
        JOIN BID_COMCODE C ON C.BC_CODEGUBUN = 'GONGGUBUN' AND C.BC_NAME2 = B.BC_CODE
                          AND C.BC_NAME1 = :BP_CODE3
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :BP_CODE1
        LIMIT 1)"};

// The sales imports read the amount and the share where their exports write them, under the
// headers "총 공사 금액" and "지 분 율 (%)", the construction records' order.
const TRecordImport kWorkTypeSales = {.headers = {kIndustryHeader,
                                                  kGroupHeader,
                                                  kWorkTypeHeader,
                                                  kConstNameHeader,
                                                  kNationalityHeader,
                                                  {5, kCostHeader},
                                                  {6, kRateHeader},
                                                  {7, kDateHeader}},
                                      .title = "매출액비중 동일공종그룹",
                                      .clear = "DELETE FROM BID_SALES WHERE BC_TITLE = 1",
                                      .clearOnlyWhenRows = false,
                                      .workTypes = true,
                                      .nationalityCol = 4,
                                      .coded = {},
                                      .params = {{":BC_NAME1", 0, TValueKind::Text},
                                                 {":BC_NAME2", 1, TValueKind::Text},
                                                 {":BC_NAME3", 2, TValueKind::Text},
                                                 {":BC_CONSTNAME", 3, TValueKind::Text},
                                                 {":BC_GUBUN", 4, TValueKind::Text},
                                                 {":BC_TCOST", 5, TValueKind::Whole},
                                                 {":BC_RATE", 6, TValueKind::Whole},
                                                 {":BC_DTAE", 7, TValueKind::Text}},
                                      .insert = R"(
        INSERT INTO BID_SALES (BC_TITLE, BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME,
                               BC_GUBUN, BC_RATE, BC_TCOST, BC_DATE)
        SELECT 1, (SELECT IFNULL(MAX(BC_SEQ), 0) + 1 FROM BID_SALES WHERE BC_TITLE = 1),
               A.BC_CODE, B.BC_CODE, C.BC_CODE, :BC_CONSTNAME, N.BC_CODE,
               :BC_RATE, :BC_TCOST, :BC_DTAE
        FROM BID_COMCODE A
        JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                          AND B.BC_NAME1 = :BC_NAME2
        JOIN BID_COMCODE C ON C.BC_CODEGUBUN = 'GONGGUBUN' AND C.BC_NAME2 = B.BC_CODE
                          AND C.BC_NAME1 = :BC_NAME3
        JOIN BID_COMCODE N ON N.BC_CODEGUBUN = 'NATIONTYPE' AND N.BC_NAME1 = :BC_GUBUN
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :BC_NAME1
        LIMIT 1)"};

const TRecordImport kIndustrySales = {
    .headers = {kIndustryHeader,
                {1, "공   사   명"},
                {2, "국내  / 해외"},
                {3, kCostHeader},
                {4, kRateHeader},
                {5, kDateHeader}},
    .title = "매출액비중 해당업종",
    .clear = "DELETE FROM BID_SALES WHERE BC_TITLE = 2",
    .clearOnlyWhenRows = false,
    .workTypes = false,
    .nationalityCol = 2,
    .coded = {},
    .params = {{":BC_NAME1", 0, TValueKind::Text},
               {":BC_CONSTNAME", 1, TValueKind::Text},
               {":BC_GUBUN", 2, TValueKind::Text},
               {":BC_TCOST", 3, TValueKind::Whole},
               {":BC_RATE", 4, TValueKind::Whole},
               {":BC_DTAE", 5, TValueKind::Text}},
    // Sales of an industry name no group or work type: their codes are 0.
    .insert = R"(
        INSERT INTO BID_SALES (BC_TITLE, BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME,
                               BC_GUBUN, BC_RATE, BC_TCOST, BC_DATE)
        SELECT 2, (SELECT IFNULL(MAX(BC_SEQ), 0) + 1 FROM BID_SALES WHERE BC_TITLE = 2),
               A.BC_CODE, 0, 0, :BC_CONSTNAME, N.BC_CODE, :BC_RATE, :BC_TCOST, :BC_DTAE
        FROM BID_COMCODE A
        JOIN BID_COMCODE N ON N.BC_CODEGUBUN = 'NATIONTYPE' AND N.BC_NAME1 = :BC_GUBUN
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :BC_NAME1
        LIMIT 1)"};

// The codes of the row, looked up in their order: the first that names nothing is the row's
// fault.
std::string LookUpRecordCodes(bid::Tdm_main& dm, const TRecordImport& r, const xls::TSheet& sheet,
                              int row) {
    const std::string n = RowNumberText(row);
    const std::string industry = sheet.GetCellText(0, row);
    if (dm.LookupIndustry(industry)->RowTotal() == 0) return n + kIndustryMessage;
    if (r.workTypes) {
        const std::string group = sheet.GetCellText(1, row);
        if (dm.LookupWorkTypeGroup(industry, group)->RowTotal() == 0) return n + kGroupMessage;
        if (dm.LookupWorkType(industry, group, sheet.GetCellText(2, row))->RowTotal() == 0)
            return n + kWorkTypeMessage;
    }
    if (r.nationalityCol >= 0 &&
        dm.LookupNationality(sheet.GetCellText(r.nationalityCol, row))->RowTotal() == 0)
        return n + kNationalityMessage;
    return {};
}

std::string InsertRecord(bid::Tdm_main& dm, const TRecordImport& r, db::TSqlDatabase& d,
                         const xls::TSheet& sheet, int row) {
    if (std::string fault = LookUpRecordCodes(dm, r, sheet, row); !fault.empty()) return fault;
    std::vector<int> codes;
    for (const TCodedColumn& c : r.coded) {
        const std::string text = sheet.GetCellText(c.col, row);
        const TCodedText* found = nullptr;
        for (const TCodedText& t : c.codes)
            if (t.text == text) found = &t;
        if (!found) return RowNumberText(row) + c.message;
        codes.push_back(found->code);
    }
    for (std::size_t i = 0; i < codes.size(); ++i) d.AddIntegerParam(r.coded[i].param, codes[i]);
    for (const TRecordParam& p : r.params) {
        const std::string text = sheet.GetCellText(p.col, row);
        switch (p.kind) {
        case TValueKind::Text:
            d.AddTextParam(p.name, text);
            break;
        case TValueKind::Whole:
            d.AddFloatParam(p.name, RoundDownDigits(0, TextToAmount(text)));
            break;
        case TValueKind::Number:
            d.AddFloatParam(p.name, TextToAmount(text));
            break;
        }
    }
    d.RunStatement(r.insert);
    return {};
}

bool SetUpRecords(TJobContext& f, const TDirectImportDef& def, TDirectRun& run);

// ---- Statement items added in the statement form ------------------------------------------------

constexpr const char* kAddedItemMemo = "내역추가";

// A new item of the part at the end of its statement, with no added quantity.
struct TAddedItems {
    std::string part;
    std::int64_t code = 0;
};

TDirectTarget AddedItemsTarget(db::TSqlDatabase& db, const std::string& part) {
    auto state = std::make_shared<TAddedItems>();
    state->part = part;
    TDirectTarget target;
    target.db = &db;
    target.prepare = [state](db::TSqlDatabase& d) {
        // Codes compared as numbers: as texts "900" would come after "1000".
        d.AddTextParam(":BP_CD", state->part);
        state->code = d.OpenResult("SELECT IFNULL(MAX(CAST(BD_DetailCd AS INTEGER)), 0) "
                                   "FROM Bid_Detail WHERE BP_Cd = :BP_CD")
                          ->IntegerAt(0);
    };
    target.insertRow = [state](db::TSqlDatabase& d, const xls::TSheet& sheet, int row) {
        const std::string code = std::to_string(state->code += 100);
        d.AddTextParam(":BP_CD", state->part);
        d.AddTextParam(":BD_DETAILCD", code);
        d.AddTextParam(":BD_NAME", sheet.GetCellText(3, row));
        d.AddTextParam(":BD_SIZE", sheet.GetCellText(4, row));
        d.AddTextParam(":BD_UNIT", sheet.GetCellText(5, row));
        d.AddFloatParam(":BD_QTY",
                        RoundForBinding(RoundDownDigits(4, sheet.GetCellNumber(7, row))));
        d.AddFloatParam(":BD_MPRICE",
                        RoundForBinding(RoundDownDigits(1, sheet.GetCellNumber(8, row))));
        d.AddFloatParam(":BD_LPRICE",
                        RoundForBinding(RoundDownDigits(1, sheet.GetCellNumber(9, row))));
        d.AddFloatParam(":BD_EPRICE",
                        RoundForBinding(RoundDownDigits(1, sheet.GetCellNumber(10, row))));
        d.AddTextParam(":BD_MEMO", kAddedItemMemo);
        // A new item (2) of changed quantity (1), priced by the user: nothing else is known.
        d.RunStatement(R"(
            INSERT INTO BID_DETAIL (BP_Cd, BD_DetailCd, BD_PCd, BD_Level, BD_Class, BD_Kind,
                BD_SundryPos, ED_NUM, BD_Name, BD_Size, BD_Unit, BD_Qty, BD_ORIQTY,
                BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MCost, BD_LCost, BD_ECost,
                BD_TCost, BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_TsPrice, BD_ACode, BD_OriCode,
                BD_ORINAME, BD_ORISIZE, BD_ORIUNIT, BD_EstimateGJ, ED_ITEMKIND, BD_Memo,
                BD_MNEGATIVE, BD_LNEGATIVE, BD_ENEGATIVE, BD_QTYMODIFIED, BD_ITEMMODIFIED,
                BD_SumPQty, BD_DRate, BD_BuyTax, BD_ESTIMATEKIND, BD_NPERMITQTY, BD_SUBCONT,
                BD_INSURANCEQTY, BD_WORKNAME)
            VALUES (:BP_CD, :BD_DETAILCD, '', 1, 'S', '0',
                '', '', :BD_NAME, :BD_SIZE, :BD_UNIT, :BD_QTY, 0,
                :BD_MPRICE, :BD_LPRICE, :BD_EPRICE, 0, 0, 0, 0,
                0, 0, 0, 0, 0, '', '',
                '', '', '', '0', '0', :BD_MEMO,
                'N', 'N', 'N', '1', '2',
                0, 0, 0, 0, 0, 0,
                '', ''))");
        d.AddTextParam(":BP_CD", state->part);
        d.AddTextParam(":BD_DETAILCD", code);
        d.RunStatement("INSERT INTO BID_DETAILADDQTY (BP_CD, BD_DETAILCD, BD_ADDQTY) "
                       "VALUES (:BP_CD, :BD_DETAILCD, 0)");
        return std::string();
    };
    return target;
}

// The part the items are added to; a part that does not exist takes none.
bool SetUpAddedItems(TJobContext& f, const TDirectImportDef&, TDirectRun& run) {
    const std::string part = f.params.FoundPart();
    if (part.empty()) {
        f.ShowMessage(f.params.Said("noData"));
        f.iJobResult = 1;
        return false;
    }
    run.import.targets.push_back(AddedItemsTarget(f.Db(), part));
    return true;
}

// ---- The jobs -----------------------------------------------------------------------------------

// What sets one direct import apart.
struct TDirectImportDef {
    const char* name = "";        // the `def` of the job's row
    bool plainFailure = false;    // failures in the plain message window
    bool resultOnFailure = false; // like the validated imports: 1 when it did not import
    bool keepFilter = false;      // the dialog's own filter
    const char* filePrefix = "";
    TDirectRows rows = TDirectRows::BelowHeading;
    const char* progress = "";
    const TRecordImport* records = nullptr;
    TSetUp setUp = nullptr;
};

const TDirectImportDef kDirectImports[] = {
    {.name = "reasonPaperBreakdown", .plainFailure = true, .setUp = SetUpBreakdown},
    {.name = "proofTexts", .plainFailure = true, .setUp = SetUpProofTexts},
    {.name = "constructionRecords", .records = &kConstructionRecords, .setUp = SetUpRecords},
    {.name = "constructionStaff", .records = &kConstructionStaff, .setUp = SetUpRecords},
    {.name = "workTypeSales", .records = &kWorkTypeSales, .setUp = SetUpRecords},
    {.name = "industrySales", .records = &kIndustrySales, .setUp = SetUpRecords},
    {.name = "addedItems",
     .resultOnFailure = true,
     .keepFilter = true,
     .filePrefix = "입찰내역_",
     .rows = TDirectRows::FromRowOne,
     .progress = "입찰내역 데이타 파일을 읽고 있습니다.",
     .setUp = SetUpAddedItems},
};

// The table the sheet replaces, on the bid database.
bool SetUpRecords(TJobContext& f, const TDirectImportDef& def, TDirectRun& run) {
    const TRecordImport& r = *def.records;
    bid::Tdm_main& dm = f.dm;
    run.import.headers = r.headers;
    run.import.emptyQuestion = std::string(r.title) + " 자료를 모두 삭제합니다. 계속하시겠습니까?";
    TDirectTarget target;
    target.db = &f.Db();
    target.prepare = [&r, &dm](db::TSqlDatabase& d) {
        if (r.clearOnlyWhenRows && dm.QueryConstructionTable()->RowTotal() == 0) return;
        d.RunStatement(r.clear);
    };
    target.insertRow = [&r, &dm](db::TSqlDatabase& d, const xls::TSheet& sheet, int row) {
        return InsertRecord(dm, r, d, sheet, row);
    };
    run.import.targets.push_back(target);
    return true;
}

const TDirectImportDef& DirectImportDef(std::string_view name) {
    return FindDefinition(kDirectImports, name, "direct import");
}

} // namespace

std::string BreakdownText(const std::u16string& cell) {
    return CutTextBytes(codepage::Utf16ToUtf8(cell), 500);
}

bool IsDirectImport(std::string_view def) {
    return std::any_of(std::begin(kDirectImports), std::end(kDirectImports),
                       [&](const TDirectImportDef& d) { return def == d.name; });
}

void RunDirectImportJob(TJobContext& f, int) {
    const TDirectImportDef& def = DirectImportDef(DefOf(f));
    TDirectRun run;
    run.import.dialog = &f.odlg_Bid;
    run.import.keepFilter = def.keepFilter;
    run.import.filePrefix = def.filePrefix;
    run.import.resultOnFailure = def.resultOnFailure;
    run.import.plainFailure = def.plainFailure;
    run.import.rows = def.rows;
    run.import.progress = def.progress;
    if (!def.setUp(f, def, run)) return;
    RunDirectImport(f.ui, f.xls_InciBid, run.import, f.iJobResult);
}

} // namespace tw::imports
