/*
 * Tests the command-line dispatcher and the job table it reads. The first argument carries a
 * three-digit organisation code followed by a bid database path. `FormShow` reads that database's
 * Bid_Info header into `TGlobal` and the form's `sParam` fields. `FindJob` maps a job code, plus
 * an organisation for split codes, to a `JobRow`. `TJobParams` resolves a row's declared
 * parameters from the positional arguments, and `RunRow` resolves them once before calling the
 * row's handler. The fixtures share a temporary folder and one global `Seen` record, each reset in
 * `SetUp`.
 */
#include "app/JobTable.h"
#include "app/TabwellRun.h"
#include "base/IntegerText.h"
#include "bid/u_dm_main.h"
#include "job/FailureCause.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tw;

namespace {

// A bid database with a header row whose columns are given as (name, value) pairs.
std::string MakeBid(const fs::path& path,
                    const std::vector<std::pair<std::string, std::string>>& header) {
    // Removes any earlier file first, because CREATE TABLE on an existing Bid_Info would fail.
    fs::remove(path);
    db::TSqlDatabase d(path.string());
    // Every column is declared TEXT and every value is quoted, so numbers such as BI_JudgeWay "3"
    // are stored as text. Commas go only between items: two pairs give "BI_FileVer TEXT,
    // BI_ConstCd TEXT".
    std::string columns, values;
    for (const auto& [name, value] : header) {
        columns += (columns.empty() ? "" : ", ") + name + " TEXT";
        // The std::string is needed here: the conditional yields a const char*, and adding "'" to
        // it would add two pointers.
        values += std::string(values.empty() ? "" : ", ") + "'" + value + "'";
    }
    d.RunStatement("CREATE TABLE Bid_Info (" + columns + ")");
    d.RunStatement("INSERT INTO Bid_Info VALUES (" + values + ")");
    return path.string();
}

// Tests edit entries by index (7 is BI_STDDIV, 24 is BI_FILESPECVER), so the order of these pairs
// must not change.
std::vector<std::pair<std::string, std::string>> Header() {
    return {{"BI_FileVer", "3.1"},    {"BI_ConstCd", "C-01"},      {"BI_BidNotiCd", "N-9"},
            {"BI_EmCd", "E"},         {"BI_BidName", "도로 공사"}, {"BI_BidCloseDate", "20261212"},
            {"BI_ORDERORGID", "OID"}, {"BI_STDDIV", "0"},          {"BI_OrderOrg", "발주처"},
            {"BI_MainDept", "부서"},  {"BI_ChgrName", "담당"},     {"BI_ChgrTel", "02"},
            {"BI_DemName", "수요"},   {"BI_DemDept", "수요부서"},  {"BI_DemChgrName", "수요담당"},
            {"BI_DemChgrTel", "031"}, {"BI_CoName", "회사"},       {"BI_CoAddress", "서울"},
            {"BI_CoRegNo", "123"},    {"BI_CoChiefName", "대표"},  {"BI_CostAccountType", "2"},
            {"BI_BidKind", "A1"},     {"BI_JudgeWay", "3"},        {"BI_JUDGEWAYTYPE", "1"},
            {"BI_FILESPECVER", ""},   {"BI_BuyTax", "10"}};
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files; TearDown removes the folder.
        dir = fs::temp_directory_path() / ("tabwell-dispatch-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the dispatcher with job 180, which only ends.
    void Run(const std::vector<std::string>& args) {
        // The start folder is set before every run, so the dispatcher resolves its files inside
        // the test folder.
        form.startFolder = dir.string();
        form.FormShow(args);
    }

    fs::path dir;
    bid::Tdm_main dm;
    TGlobal global;
    // `form` keeps references to `dm` and `global`, so those two must stay declared above it;
    // members are constructed in declaration order.
    Tfrm_Excel form{dm, global};
};

TEST_F(Dispatch, HeaderFieldsAndDerivedValues) {
    std::string bid = MakeBid(dir / "bid.db", Header());
    // A prefix of "104" yields organisation code "04" and number 4. The lone "0" in the second
    // parameter is read as empty, and the fourth parameter, not passed, stays empty.
    Run({"104" + bid, "180", "0", "p3"});
    EXPECT_EQ(form.sOrgCode, "04");
    EXPECT_EQ(global.iOrgNo, 4);
    EXPECT_EQ(global.iDecimalPlaces, 1);
    EXPECT_EQ(form.sParam1, "180");
    EXPECT_EQ(form.sParam2, "");
    EXPECT_EQ(form.sParam3, "p3");
    EXPECT_EQ(form.sParam4, "");
    EXPECT_EQ(global.sFileVer, "3.1");
    EXPECT_EQ(global.sBidName, "도로 공사");
    EXPECT_EQ(global.sCoChiefName, "대표");
    // BI_STDDIV "0" gives no standard market price and the first reference-price name; the next
    // test shows that "1" gives the other name.
    EXPECT_EQ(global.bStdMarketPrice, 0);
    EXPECT_EQ(global.sRefPriceName, "실적공사비");
    EXPECT_EQ(global.sAlterYN, "N");
    EXPECT_EQ(global.sBidKind, "A1");
    EXPECT_TRUE(global.IsContract());
    EXPECT_EQ(global.iJudgeWay, 3);
    EXPECT_EQ(global.iJudgeWayType, 1); // read for organisation 4
    // An empty BI_FILESPECVER leaves the flag 0 and the version "7.7". The next test shows that
    // "8.0" is taken as given, with the flag set.
    EXPECT_EQ(global.bFileSpecVer, 0);
    EXPECT_EQ(global.sFileSpecVer, "7.7");
    EXPECT_EQ(global.iBuyTax, 10);
    EXPECT_EQ(form.ExitCode(), 0);
}

TEST_F(Dispatch, JudgeWayTypeOnlyForItsOrganisationsAndSecondParamKeptUnlessZero) {
    auto header = Header();
    header[7].second = "1";    // BI_STDDIV
    header[24].second = "8.0"; // BI_FILESPECVER
    std::string bid = MakeBid(dir / "bid.db", header);
    // Organisation 13 ignores the header's BI_JUDGEWAYTYPE of 1 and has 0 decimal places. Its
    // second parameter "00" is kept, because only a plain "0" is emptied.
    Run({"113" + bid, "180", "00"});
    EXPECT_EQ(global.iOrgNo, 13);
    EXPECT_EQ(global.iDecimalPlaces, 0);
    EXPECT_EQ(global.iJudgeWayType, 0);
    EXPECT_EQ(form.sParam2, "00");
    EXPECT_EQ(global.bStdMarketPrice, 1);
    EXPECT_EQ(global.sRefPriceName, "표준시장단가");
    EXPECT_EQ(global.bFileSpecVer, 1);
    EXPECT_EQ(global.sFileSpecVer, "8.0");
}

// What each organisation reads at start-up: its decimal places, and whether the judge-way type
// of the header counts (the header below has BI_JUDGEWAYTYPE 1).
TEST_F(Dispatch, SettingsEachOrganisationReads) {
    const std::string bid = MakeBid(dir / "bid.db", Header());
    // The organisations with 0 decimal places; all others are expected to have 1.
    const std::set<int> wholeWon = {3, 7, 8, 10, 13, 14, 16};
    const std::set<int> readsJudgeWayType = {4, 8, 14, 16, 17};
    for (int org = 1; org <= 19; ++org) {
        SCOPED_TRACE(org);
        // Resets the globals each round, so a value read for the previous organisation cannot pass
        // the next one's checks.
        global = TGlobal{};
        // "0" before the number: "101" would open the basic bid database instead of ours.
        char code[4];
        // "0%02d" gives "007" for 7 and "019" for 19. Three digits plus the terminator fill the
        // four-byte buffer.
        std::snprintf(code, sizeof code, "0%02d", org);
        Run({code + bid, "180"});
        EXPECT_EQ(global.iOrgNo, org);
        EXPECT_EQ(global.iDecimalPlaces, wholeWon.count(org) ? 0 : 1);
        EXPECT_EQ(global.iJudgeWayType, readsJudgeWayType.count(org) ? 1 : 0);
    }
}

TEST_F(Dispatch, Organisation101UsesTheBasicBidDatabaseOfTheDataFolder) {
    const fs::path basic = fs::path(tw::platform::DataFolder()) / "basicbiddataPPS.db";
    fs::create_directories(basic.parent_path());
    MakeBid(basic, Header());
    // With code 101 the path after it is ignored. The main database is the basic one in the data
    // folder, and the second is zorvbiddata.db beside it.
    Run({"101/nowhere/x.db", "180"});
    // Removed straight after the run, before any check, so the shared data folder is left as it
    // was.
    fs::remove(basic);
    EXPECT_EQ(fs::path(dm.sMainDbPath), basic);
    EXPECT_EQ(fs::path(dm.sSecondDbPath), fs::path(tw::platform::DataFolder()) / "zorvbiddata.db");
    EXPECT_EQ(global.iOrgNo, 1);
    EXPECT_EQ(global.iDecimalPlaces, 1);
    // The given path is never created.
    EXPECT_FALSE(fs::exists("/nowhere/x.db"));
}

// Codes -2 to 184 are checked with organisation 5: exactly those from 1 to 182 that are not listed
// in `none` must find a job.
TEST(JobTable, CodesWithoutAJobAndSplitsByOrganisation) {
    std::set<int> none = {0, 24, 32, 34, 47, 49, 74, 117, 143};
    for (int c = 63; c <= 69; ++c) none.insert(c);
    for (int c = 77; c <= 83; ++c) none.insert(c);
    for (int c = 164; c <= 179; ++c) none.insert(c);
    for (int code = -2; code <= 184; ++code) {
        bool expected = code >= 1 && code <= 182 && !none.count(code);
        EXPECT_EQ(FindJob(code, 5) != nullptr, expected) << code;
    }
    // The same code 8 finds different rows for organisations 13 and 12.
    EXPECT_STREQ(FindJob(8, 13)->what, "general summary, also exported");
    EXPECT_STREQ(FindJob(8, 12)->what, "general summary");
    EXPECT_STREQ(FindJob(128, 9)->what, "subcontract plan (second layout)");
    EXPECT_STREQ(FindJob(128, 5)->what, "subcontract plan (variant)");
    EXPECT_STREQ(FindJob(125, 2)->what, "subcontract contract statement");
    // One handler serves the reason-paper prints (each job its own row and definition).
    EXPECT_STREQ(FindJob(10, 1)->guiEntry, FindJob(60, 1)->guiEntry);
}

// Every code split by organisation runs, for each organisation 1 to 19, the row that names it,
// and every other organisation the code's remaining row.
TEST(JobTable, EachOrganisationRunsTheRowNamedForIt) {
    // Each entry holds a split code, the organisation sets with their own rows, and the `what`
    // expected for every other organisation.
    const struct {
        int code;
        std::vector<std::pair<std::set<int>, const char*>> named;
        const char* others;
    } splits[] = {
        {8,
         {{{10}, "general summary (organisation 10)"},
          {{11}, "general summary (organisation 11)"},
          {{13}, "general summary, also exported"}},
         "general summary"},
        {9,
         {{{10}, "trade summary (organisation 10)"},
          {{11}, "trade summary (organisation 11)"},
          {{13}, "trade summary, also exported"}},
         "trade summary"},
        {92, {{{1}, "cover sheet (organisation 1)"}}, "cover sheet (variant)"},
        {118, {{{1}, "quantity calculation"}}, "detail change statement"},
        {124,
         {{{1}, "quantity calculation with changed prices and quantities"}},
         "reason change statement"},
        {125,
         {{{1}, "subcontract plan review trades and contract statements"},
          {{2}, "subcontract contract statement"}},
         "subcontract contract statement (third layout)"},
        {126,
         {{{1}, "subcontract plan review trades or contract statement"},
          {{2}, "subcontract contract statement"}},
         "subcontract contract statement (third layout)"},
        {128,
         {{{1}, "subcontract plan"},
          {{2, 3, 4, 6, 8, 9, 10, 18, 19}, "subcontract plan (second layout)"}},
         "subcontract plan (variant)"},
    };
    for (const auto& split : splits)
        for (int org = 1; org <= 19; ++org) {
            // Starts from the fallback, and a set holding `org` replaces it. For code 128,
            // organisation 3 expects "subcontract plan (second layout)", and organisation 5
            // expects "subcontract plan (variant)".
            const char* expected = split.others;
            for (const auto& [orgs, what] : split.named)
                if (orgs.count(org)) expected = what;
            const JobRow* row = FindJob(split.code, org);
            ASSERT_NE(row, nullptr) << split.code << " " << org;
            EXPECT_STREQ(row->what, expected) << "job " << split.code << " org " << org;
        }
    // Only these codes are split.
    std::set<int> split;
    // A row with a non-empty `orgs` list is specific to organisations, so its codes count as
    // split.
    for (const JobRow& row : JobTable())
        if (!row.orgs.empty()) split.insert(row.codes.begin(), row.codes.end());
    EXPECT_EQ(split, (std::set<int>{8, 9, 92, 118, 124, 125, 126, 128}));
}

// StrToInt accepts leading zeros, a minus sign, leading blanks and "$" hex ("$1A" is 26). It
// rejects trailing blanks, fractions and values beyond int, raising EConvertError with the quoted
// text.
TEST(IntegerText, PlatformConversion) {
    EXPECT_EQ(StrToInt("010"), 10);
    EXPECT_EQ(StrToInt("-01"), -1);
    EXPECT_EQ(StrToInt(" 7"), 7);
    EXPECT_EQ(StrToInt("$1A"), 26);
    for (const char* bad : {"", "1 ", "abc", "1.5", "99999999999"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

} // namespace

// The parameters a row declares: read by name as their kind, relative paths from the start
// folder, required ones checked, and the texts that echo the command line.
TEST(JobParams, ReadByNameAsDeclared) {
    // Relative paths resolved below are joined to this folder.
    platform::SetStartFolder("/srv/start");
    // Each declaration gives the argument position, the name, the kind and, optionally, whether it
    // is required.
    const std::vector<ParamDecl> specs = {{2, "paper", ParamKind::Number, true},
                                          {3, "db", ParamKind::Path},
                                          {4, "title", ParamKind::Text, true},
                                          {5, "part", ParamKind::Part}};
    // The argument at index n is position n. Position 2 " +12 " reads as 12 despite its blanks and
    // sign. Title, at position 4, is empty and so not given.
    const auto p = TJobParams::Resolve(specs, {"", "014", " +12 ", "sub/e.db", "", "01", "x"});
    EXPECT_EQ(p.Number("paper"), 12);
    EXPECT_EQ(p.Path("db"), "/srv/start/sub/e.db");
    EXPECT_EQ(p.Text("db"), "sub/e.db");
    EXPECT_EQ(p.Part(), "01");
    EXPECT_FALSE(p.Given("title"));
    ASSERT_NE(p.FirstMissing(), nullptr);
    EXPECT_STREQ(p.FirstMissing()->name, "title");
    // Expand reads raw arguments by position, including undeclared ones such as 1 and 6; "%%"
    // gives a single "%".
    EXPECT_EQ(p.Expand("(sParam1=%1,sParam3=%3,sParam6=%6) 100%%"),
              "(sParam1=014,sParam3=sub/e.db,sParam6=x) 100%");
    EXPECT_THROW(p.Text("paperNo"), EParamSchema); // not declared
    EXPECT_THROW(p.Number("title"), EParamSchema); // declared as another kind
    EXPECT_THROW(p.Path("paper"), EParamSchema);

    // A number that does not parse yields nullopt rather than an exception.
    for (const char* bad : {"", "1.5", "12x", "x", "+", "99999999999999999999"})
        EXPECT_EQ(TJobParams::Resolve(specs, {"", "", bad}).Number("paper"), std::nullopt) << bad;
    EXPECT_EQ(TJobParams::Resolve(specs, {"", "", "-3"}).Number("paper"), -3);
    EXPECT_EQ(TJobParams::Resolve(specs, {"", "", "", "/abs/e.db"}).Path("db"), "/abs/e.db");
    // An empty path stays empty; it is not turned into the start folder.
    EXPECT_EQ(TJobParams::Resolve(specs, {"", "", "", ""}).Path("db"), "");

    // A required parameter of blanks counts as given: it selects nothing, silently.
    EXPECT_EQ(TJobParams::Resolve(specs, {"", "", "1", "", " "}).FirstMissing(), nullptr);
    // With the number empty, the first missing parameter is "paper", which comes ahead of the
    // blank title.
    EXPECT_STREQ(TJobParams::Resolve(specs, {"", "", "", "", " "}).FirstMissing()->name, "paper");

    // The row's texts, with the parameters as given in them; a text the row lacks raises.
    auto q = TJobParams::Resolve(specs, {"", "163", "1 ", "e.db"});
    // Before SetTexts the row has no texts, so asking for either one raises.
    EXPECT_THROW(q.MissingText(), EParamSchema);
    EXPECT_THROW(q.Said("noData"), EParamSchema);
    q.SetTexts({"확인(sParam2=%2)"}, {{"noData", "없음(sParam1=%1,sParam3=%3)"}});
    EXPECT_EQ(q.MissingText(), "확인(sParam2=1 )");
    EXPECT_EQ(q.Said("noData"), "없음(sParam1=163,sParam3=e.db)");
    // Text names are matched case-sensitively: "nodata" is not "noData".
    EXPECT_THROW(q.Said("nodata"), EParamSchema);
}

// Every row's schema holds together: positions 2 to 6, each name once, one part at most.
TEST(JobTable, ParameterSchemasResolve) {
    // Resolving with no arguments must not throw for any row. A row with a missing-parameter
    // message must declare at least one required parameter, since otherwise the message could
    // never show.
    for (const JobRow& row : JobTable()) {
        EXPECT_NO_THROW(TJobParams::Resolve(row.params, {})) << row.what;
        bool required = false;
        for (const ParamDecl& decl : row.params) required |= decl.required;
        EXPECT_TRUE(required || !row.missing.text) << row.what;
    }
}

// The handlers that show a text of their row by name find it in every row they serve: a row
// without it would end the job as a program error only when the case comes up.
TEST(JobTable, RowsHoldTheTextsTheirHandlersShow) {
    const struct {
        const char* handler; // the module entry, or the definition in the family's table
        const char* text;
        JobFamily family = JobFamily::None;
    } says[] = {
        {"tabwell_job_cost_statement", "noData"},
        {"tabwell_job_construction_cost_statement", "noData"},
        {"tabwell_job_subcontract_cost", "noData"},
        {"tabwell_job_save_proofs", "notBoth"},
        {"tabwell_job_trade_summary", "badLevel"},
        {"reasonPaperBreakdown", "noSecondDatabase", JobFamily::DirectImport},
        {"addedItems", "noData", JobFamily::DirectImport},
    };
    std::set<std::string> seen;
    for (const JobRow& row : JobTable()) {
        const auto params = [&] {
            TJobParams p = TJobParams::Resolve(row.params, {});
            p.SetTexts(row.missing, row.texts);
            return p;
        }();
        for (const auto& s : says) {
            const std::string handler = s.handler;
            // Entries without a family are matched by the row's GUI entry; the others by family
            // and the row's definition name.
            const bool serves = s.family == JobFamily::None
                                    ? handler == (row.guiEntry ? row.guiEntry : "")
                                    : s.family == row.family && handler == (row.def ? row.def : "");
            if (!serves) continue;
            seen.insert(handler);
            EXPECT_NO_THROW(params.Said(s.text)) << row.what << ": " << s.text;
        }
        // The reason prints check a reason number that is no number with the row's text.
        if (!row.guiEntry || std::string(row.guiEntry) != "tabwell_job_reason_papers") continue;
        for (const ParamDecl& decl : row.params) {
            if (std::string(decl.name) == "paper") {
                EXPECT_NO_THROW(params.Said("badPaper")) << row.what;
            }
        }
    }
    // Each listed handler must be served by at least one row, so that no entry in `says` goes
    // unchecked.
    EXPECT_EQ(seen.size(), std::size(says));
}

// ---- Running a row: parameters resolved once, the missing-parameter message, and a handler
// that asks for a parameter its row does not declare --------------------------------------------

namespace {

// Records each message as "caption: text", and errors and notes with a prefix. The dialogs return
// nothing, and no progress window is opened.
class RecordingUi final : public ui::Ui {
public:
    std::vector<std::string> events;

    ui::Answer Message(const std::string& caption, const std::string& text, ui::Icon,
                       ui::Buttons) override {
        events.push_back(caption + ": " + text);
        return ui::Answer::Ok;
    }
    std::optional<std::string> SaveFile(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> OpenFile(const ui::FileDialog&) override { return std::nullopt; }
    std::unique_ptr<ui::ProgressWindow> OpenProgress() override { return nullptr; }
    void ReportError(const std::string& message) override { events.push_back("error " + message); }
    void Note(const std::string& text) override { events.push_back("note " + text); }
};

// What the handlers below saw.
struct Seen {
    int runs = 0, code = 0;
    std::string db, title, def;
};
// Handlers are plain functions that take a TJobContext and a code and cannot capture, so they
// report through this global; SetUp clears it.
Seen seen;

void Records(TJobContext& job, int code) {
    ++seen.runs;
    seen.code = code;
    seen.db = job.params.Path("db");
    seen.title = job.params.Text("title");
    seen.def = job.def ? job.def : "";
    // A distinctive result, so the test can see that the handler's iJobResult reaches the form.
    job.iJobResult = 7;
}

void AsksUndeclared(TJobContext& job, int) {
    ++seen.runs;
    job.params.Text("industry");
}

// The same mistake inside a runner that reports its own failures.
void AsksUndeclaredWhileWriting(TJobContext& job, int) {
    ++seen.runs;
    try {
        job.params.Text("industry");
    } catch (const std::exception& e) {
        // Even after the error is handled here, the last test expects the run to end with the
        // error that names the job, and with no message shown.
        Fail(job.ui, {}, "저장도중 오류가 발생하였습니다.", e);
    }
}

class RunRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = {};
        platform::SetStartFolder("/srv/start");
        // "077" is what %1 expands to and the job number the schema error names.
        form.sParam1 = "077";
    }
    bid::Tdm_main dm;
    TGlobal global;
    RecordingUi ui;
    Tfrm_Excel form{dm, global, ui};
};

// Title, at position 2, is required; db, at position 3, is a path.
const std::vector<ParamDecl> kSchema = {{2, "title", ParamKind::Text, true},
                                        {3, "db", ParamKind::Path}};

} // namespace

TEST_F(RunRowTest, TheHandlerGetsItsParametersResolvedAndItsDefinition) {
    form.sParam2 = "제목";
    form.sParam3 = "sub/e.db";
    // The row's `def` reaches the handler as `job.def`.
    const JobRow row{.codes = {77}, .params = kSchema, .def = "review", .handler = Records};
    form.RunRow(row, 77);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.code, 77);
    EXPECT_EQ(seen.title, "제목");
    EXPECT_EQ(seen.db, "/srv/start/sub/e.db");
    EXPECT_EQ(seen.def, "review");
    EXPECT_EQ(form.iJobResult, 7);
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(RunRowTest, AMissingRequiredParameterShowsTheRowsMessageInsteadOfRunningTheJob) {
    form.sParam3 = "e.db";
    const JobRow row{.codes = {77},
                     .params = kSchema,
                     .missing = {"파라미터를 확인하세요.(sParam1=%1,sParam3=%3)", 1},
                     .handler = Records};
    form.RunRow(row, 77);
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(form.iJobResult, 1);
    EXPECT_EQ(ui.events, std::vector<std::string>{
                             "Tabwell: 파라미터를 확인하세요.(sParam1=077,sParam3=e.db)"});

    // Without a message the handler runs and checks for itself.
    const JobRow quiet{.codes = {77}, .params = kSchema, .handler = Records};
    form.RunRow(quiet, 77);
    EXPECT_EQ(seen.runs, 1);
}

// A handler and its row that disagree, or a schema that does not hold, end the run with an error
// that names the job (shown by the entry with exit code 2), never as the job's own failure.
TEST_F(RunRowTest, AParameterTheRowDoesNotDeclareIsAnErrorOfTheProgram) {
    form.sParam2 = "제목";
    // The first two rows ask for an undeclared "industry". The third declares position 7, outside
    // the schema's 2 to 6, and so fails to resolve.
    const JobRow rows[] = {
        {.codes = {77}, .params = kSchema, .handler = AsksUndeclared},
        {.codes = {77}, .params = kSchema, .handler = AsksUndeclaredWhileWriting},
        {.codes = {77}, .params = {{7, "late"}}, .handler = Records},
    };
    for (const JobRow& row : rows) {
        ui.events.clear();
        try {
            form.RunRow(row, 77);
            ADD_FAILURE() << "no error";
        } catch (const EParamSchema&) {
            ADD_FAILURE() << "left untranslated";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_EQ(
                text.rfind("작업 077의 매개변수 정의에 오류가 있어 작업을 실행할 수 없습니다.", 0),
                0u)
                << text;
            EXPECT_TRUE(text.find("industry") != std::string::npos ||
                        text.find("late") != std::string::npos)
                << text;
        }
        EXPECT_TRUE(ui.events.empty()) << ui.events.front();
    }
    // Only the first two handlers run; the third row is refused while its parameters resolve,
    // before its handler is called.
    EXPECT_EQ(seen.runs, 2);
}
