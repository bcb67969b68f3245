// Pieces of the export pipeline: the staging grid, the file-name and overwrite rules, the
// statement formats and layouts, the sheet writer's failures, and the direct export path.
#include "app/JobTable.h"
#include "base/TColumnGrid.h"
#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "export/DirectExports.h"
#include "export/StatementDef.h"
#include "export/StatementJobs.h"
#include "job/ExportPipeline.h"
#include "job/JobContext.h"
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>
#include <set>
#include <unistd.h>

namespace tw::exports {
namespace {

namespace fs = std::filesystem;

// The definition the row of a job code names for an organisation, as the dispatcher finds it.
const char* DefOf(int code, int org = 5) {
    const JobRow* row = FindJob(code, org);
    return row && row->def ? row->def : "";
}

// A user who answers from a list and whose boxes are recorded.
class FakeUi : public ui::Ui {
public:
    struct Box {
        std::string caption, text;
        ui::Icon icon;
        ui::Buttons buttons;
    };
    std::deque<std::optional<std::string>> saves;
    std::deque<ui::Answer> answers;
    std::vector<Box> boxes;
    std::vector<std::string> proposed; // file names the save dialogs proposed

    ui::Answer Message(const std::string& caption, const std::string& text, ui::Icon icon,
                       ui::Buttons buttons) override {
        boxes.push_back({caption, text, icon, buttons});
        if (buttons == ui::Buttons::Ok) return ui::Answer::Ok;
        if (answers.empty()) return ui::Answer::No;
        const ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> SaveFile(const ui::FileDialog& d) override {
        proposed.push_back(d.fileName);
        EXPECT_EQ(d.filter, "모든 Microsoft Office Excel 파일(*.xls)|*.xls");
        EXPECT_EQ(d.defaultExt, "xls");
        if (saves.empty()) return std::nullopt;
        auto s = saves.front();
        saves.pop_front();
        return s;
    }
    std::optional<std::string> OpenFile(const ui::FileDialog&) override { return std::nullopt; }
    std::unique_ptr<ui::ProgressWindow> OpenProgress() override {
        return std::make_unique<Progress>();
    }
    void ReportError(const std::string&) override {}

    class Progress : public ui::ProgressWindow {
    public:
        void SetCaption(const std::string&) override {}
        void Show() override {}
        void SetMessage(const std::string&) override {}
        void SetMax(int m) override { max_ = m; }
        void SetPosition(int p) override { pos_ = p; }
        int Position() const override { return pos_; }
        int Max() const override { return max_; }
        void Close() override {}

    private:
        int pos_ = 0, max_ = 0;
    };
};

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tw-export-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ColumnGrid, ReadsBeyondItsSizeAreEmptyAndWritesBeyondItAreKept) {
    TColumnGrid grid(2, 2);
    EXPECT_EQ(grid.Cell(5, 7), "");
    EXPECT_EQ(grid.Cell(-1, 0), "");
    grid.SetCell(1, 1, "b");
    grid.SetCell(4, 3, "far");
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 1), "b");
    EXPECT_EQ(grid.Cell(4, 3), "far");
    EXPECT_EQ(grid.RowText(3), "far");
    grid.SetSize(1, 1); // shrinking the declaration loses nothing written
    EXPECT_EQ(grid.Cell(1, 1), "b");
    grid.SetSize(6, 5);
    EXPECT_EQ(grid.Cell(4, 3), "far");
    EXPECT_EQ(grid.Cell(5, 4), "");
}

// A text read from the grid stays as it was while many more are written, long ones among them,
// and copies and moves keep every text.
TEST(ColumnGrid, TextsReadStayValidAsTheGridGrows) {
    TColumnGrid grid(3, 2);
    grid.SetCell(0, 1, "first");
    const std::string_view first = grid.Cell(0, 1);
    const std::string longText(300 * 1024, 'x'); // beyond a quarter of a chunk
    std::vector<std::string> expected;
    for (int r = 1; r < 40000; ++r) {
        std::string text = "가나다 " + std::to_string(r) + std::string(static_cast<std::size_t>(r % 50), 'y');
        grid.SetCell(r % 3, r, r % 9999 == 0 ? longText : text);
        grid.SetCell(r % 3, r, text); // rewritten: the last text counts
        expected.push_back(std::move(text));
    }
    grid.SetCell(1, 1, grid.Cell(1, 1)); // a text of the grid written into it again
    grid.SetCell(0, 2, "");
    EXPECT_EQ(first, "first");
    TColumnGrid copy = grid;
    TColumnGrid moved = std::move(grid);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.Cell(1, 1), "");
    for (int r = 2; r < 40000; ++r) {
        ASSERT_EQ(copy.Cell(r % 3, r), expected[static_cast<std::size_t>(r - 1)]) << r;
        ASSERT_EQ(moved.Cell(r % 3, r), expected[static_cast<std::size_t>(r - 1)]) << r;
    }
    EXPECT_EQ(moved.Cell(0, 1), "first");
    EXPECT_NE(moved.Cell(0, 1).data(), nullptr);
    EXPECT_NE(moved.Cell(0, 2).data(), nullptr);
}

TEST(FileChoice, PrefixIsComparedOnTheFileNameAsCp949Bytes) {
    struct Case {
        const char* path;
        const char* prefix;
        bool ok;
    } cases[] = {
        {"/x/입찰내역_공사_1.xls", "입찰내역_", true},
        {"/x/test.xls", "입찰내역_", false},
        {"/x/입찰내역_/test.xls", "입찰내역_", false}, // the folder does not count
        {"/x/입찰내역.xls", "입찰내역_", false},
        {"/x/계약내역_a.xls", "계약내역_", true},
        {"/x/부계약공종내역_a.xls", "부계약공종내역_", true},
        {"/x/abc_x.xls", "ABC_", false}, // letter case counts
        {"/x/입찰", "입찰내역_", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasFilePrefix(c.path, c.prefix), c.ok) << c.path;
    EXPECT_EQ(PrefixErrorText("입찰내역_"),
              "Error : 입찰내역 파일 이름은  \"입찰내역_\" 으로 시작되어야합니다.\r입찰내역 파일 "
              "이름을 다시 넣어주십시요.");
}

TEST(FileChoice, InUseTargetsAreRecognisedWithoutTouchingThem) {
    TempDir dir;
    const fs::path target = dir / "입찰내역_a.xls";
    WriteFile(target, "old");
    EXPECT_TRUE(CanReplace(target));
    EXPECT_EQ(LockFileOf(target), dir / ".~lock.입찰내역_a.xls#");
    WriteFile(LockFileOf(target), "user,host");
    EXPECT_FALSE(CanReplace(target));
    fs::remove(LockFileOf(target));
    EXPECT_EQ(ReadFile(target), "old");
    fs::create_directory(dir / "입찰내역_dir.xls");
    EXPECT_FALSE(CanReplace(dir / "입찰내역_dir.xls"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / ""), {}), 2); // no probe left behind
}

TEST(FileChoice, BadNameAsksAgainAndOverwriteRules) {
    TempDir dir;
    const std::string good = (dir / "입찰내역_b.xls").string();
    TFileChoice choice{"입찰내역_공사_건축.xls", "입찰내역_", true, true};
    ui::FileDialog dialog;

    { // wrong name, then cancel: one error box, the dialog opened twice with the default name
        FakeUi ui;
        ui.saves = {(dir / "test.xls").string()};
        EXPECT_FALSE(ChooseExportFile(ui, dialog, choice));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].icon, ui::Icon::Error);
        EXPECT_EQ(ui.proposed, std::vector<std::string>(2, "입찰내역_공사_건축.xls"));
    }
    { // a direct export ends on a wrong name
        FakeUi ui;
        ui.saves = {(dir / "test.xls").string(), good};
        TFileChoice direct = choice;
        direct.restartOnPrefix = false;
        EXPECT_FALSE(ChooseExportFile(ui, dialog, direct));
        EXPECT_EQ(ui.proposed.size(), 1u);
    }
    { // a new file is taken without a question
        FakeUi ui;
        ui.saves = {good};
        EXPECT_EQ(ChooseExportFile(ui, dialog, choice), good);
        EXPECT_TRUE(ui.boxes.empty());
    }
    WriteFile(good, "old");
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        FakeUi ui;
        ui.saves = {good};
        ui.answers = {answer};
        const auto chosen = ChooseExportFile(ui, dialog, choice);
        EXPECT_EQ(chosen.has_value(), answer == ui::Answer::Yes);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, "Excel 파일 덮어쓰기");
        EXPECT_EQ(ui.boxes[0].text, "같은 이름의 파일이 존재합니다.\r\r덮어쓰시겠습니까?");
        EXPECT_EQ(ui.boxes[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(ReadFile(good), "old"); // the old file stays until the new one is complete
    }
    { // in use: the warning and nothing else
        WriteFile(LockFileOf(good), "");
        FakeUi ui;
        ui.saves = {good};
        ui.answers = {ui::Answer::Yes};
        EXPECT_FALSE(ChooseExportFile(ui, dialog, choice));
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[1].caption, "쓰기방지오류");
        EXPECT_EQ(ui.boxes[1].text, "같은 이름의 파일이 실행 중입니다.\r\r엑셀을 종료하거나, "
                                    "해당파일을 닫고 다시 시도하십시오.\r\r"
                                    "다른 프로그램이 파일을 사용하고 있습니다.");
        EXPECT_EQ(ui.boxes[1].icon, ui::Icon::Warning);
        EXPECT_EQ(ReadFile(good), "old");
    }
    { // skipping the question still refuses a file in use
        FakeUi ui;
        ui.saves = {good};
        TFileChoice quiet = choice;
        quiet.checkExisting = false;
        EXPECT_FALSE(ChooseExportFile(ui, dialog, quiet));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, "쓰기방지오류");
        fs::remove(LockFileOf(good));
    }
    { // skipping the question overwrites without asking
        FakeUi ui;
        ui.saves = {good};
        TFileChoice quiet = choice;
        quiet.checkExisting = false;
        EXPECT_EQ(ChooseExportFile(ui, dialog, quiet), good);
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// Whatever keeps the file from being written, the job's own words come first and the cause after
// them: the "쓰기방지오류" warning for a file that is there, the job's failure text for a new one.
TEST(FileChoice, ObstaclesKeepTheDocumentedTextAndNameTheirCause) {
    TempDir dir;
    const std::string failure = StatementFailureText("입찰내역", kSaveFailed);
    const std::string warning = std::string(kWriteProtected) + "\r\r";
    const fs::path inUse = dir / "입찰내역_열림.xls", folder = dir / "입찰내역_폴더.xls";
    WriteFile(inUse, "old");
    WriteFile(LockFileOf(inUse), "user,host");
    fs::create_directory(folder);
    const struct Case {
        std::string path;
        bool asked; // the overwrite question comes first
        const char* caption;
        std::string text;
    } cases[] = {
        {inUse.string(), true, "쓰기방지오류",
         warning + "다른 프로그램이 파일을 사용하고 있습니다."},
        {folder.string(), true, "쓰기방지오류", warning + "같은 이름의 폴더가 있습니다."},
        {(dir / "없는" / "입찰내역_a.xls").string(), false, kAppTitle,
         failure + "\r폴더가 없습니다."},
        {(dir / ("입찰내역_" + std::string(300, 'a') + ".xls")).string(), false, kAppTitle,
         failure + "\r파일 이름이 너무 깁니다."},
    };
    for (const Case& c : cases) {
        FakeUi ui;
        ui.saves = {c.path};
        ui.answers = {ui::Answer::Yes};
        ui::FileDialog dialog;
        TFileChoice choice{"입찰내역_a.xls", "입찰내역_", true, true, failure};
        EXPECT_FALSE(ChooseExportFile(ui, dialog, choice)) << c.path;
        ASSERT_EQ(ui.boxes.size(), c.asked ? 2u : 1u) << c.path;
        EXPECT_EQ(ui.boxes.back().caption, c.caption);
        EXPECT_EQ(ui.boxes.back().text, c.text);
    }
    EXPECT_EQ(ReadFile(inUse), "old");
}

// A link under the chosen name is a name that is there: the user is asked, and the export
// replaces the link (a link that leads nowhere does not stop it).
TEST(FileChoice, ALinkThatLeadsNowhereIsAskedAboutAndTaken) {
    TempDir dir;
    const fs::path link = dir / "입찰내역_링크.xls";
    fs::create_symlink(dir / "nowhere" / "x.xls", link);
    FakeUi ui;
    ui.saves = {link.string()};
    ui.answers = {ui::Answer::Yes};
    ui::FileDialog dialog;
    TFileChoice choice{"입찰내역_a.xls", "입찰내역_", true, true};
    EXPECT_EQ(ChooseExportFile(ui, dialog, choice), link.string());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Excel 파일 덮어쓰기");
}

// Testing that a new file can be made makes nothing under any name: the folder is not changed
// at all (a stop in between would leave an empty file under the user's name).
TEST(FileChoice, TheWriteTestMakesNoName) {
    TempDir dir;
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(folder, before);
    EXPECT_EQ(WriteObstacle(folder / "입찰내역_새.xls"), 0);
    WriteFile(folder / "입찰내역_있는.xls", "old");
    fs::last_write_time(folder, before);
    EXPECT_EQ(WriteObstacle(folder / "입찰내역_있는.xls"), 0);
    EXPECT_EQ(fs::last_write_time(folder), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

// Each format of a workbook as xlrd reads it from the written file, by row: cell (row, 0) carries
// format `row`. One line per row: number format, fill pattern and colour index, horizontal and
// vertical alignment, the four border styles, font height and bold, font index.
std::vector<std::string> FormatsReadByXlrd(const std::string& path) {
    const std::string cmd =
        "/usr/bin/python3 -c \""
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    x = b.xf_list[s.cell_xf_index(r, 0)]\n"
        "    f, d = b.font_list[x.font_index], x.border\n"
        "    print('|'.join(str(v) for v in (b.format_map[x.format_key].format_str,\n"
        "        x.background.fill_pattern, x.background.pattern_colour_index,\n"
        "        x.alignment.hor_align, x.alignment.vert_align, d.top_line_style,\n"
        "        d.left_line_style, d.right_line_style, d.bottom_line_style, f.height, f.bold,\n"
        "        x.font_index)))\n"
        "\" '" +
        path + "' 2>&1";
    std::vector<std::string> lines;
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(at, end - at));
    }
    return lines;
}

// The statement format set as another program finds it in the file: twelve formats behind the
// default one (thirteen extended), each with thin borders and a 9-point font of its own.
TEST(StatementFormats, TwelveFormatsWithTheirOwnFontsBehindTheDefault) {
    const fs::path file =
        fs::temp_directory_path() / ("tw-formats-" + std::to_string(::getpid()) + ".xls");
    xls::TXlsWorkbook book;
    EXPECT_EQ(AddStatementFormats(book, true), 1);
    ASSERT_EQ(book.Formats.Count(), 14);
    for (int i = 0; i <= 13; ++i) book.Sheets[0].SetCellNumber(0, i, 1234.5, i);
    book.Filename = file.string();
    book.Write();
    const std::vector<std::string> got = FormatsReadByXlrd(file.string());
    fs::remove(file);

    // In the file's terms: fill 1 solid with a palette index (22 grey 25 %, 43 light yellow),
    // alignment 0 general, 1 centre (vertical) / 2 centre (horizontal), 2 bottom, 3 right,
    // border 1 thin, font height in twentieths of a point.
    const std::string text = "General;-General,\"\";@";
    const std::string plain = "|0|64|0|1|1|1|1|1|180|0"; // no fill, centred vertically
    const std::string expected[] = {
        "",
        text + "|1|22|2|1|1|1|1|1|180|1",
        text + "|0|64|2|1|1|1|1|1|180|0",
        text + plain,
        "#,##0.###;-#,##0.###;\"\";@" + plain,
        "#,##0.#;-#,##0.#;\"\";@" + plain,
        "#,###;-#,###;\"\";@" + plain,
        "#,##0.####;-#,##0.####;\"\";@" + plain,
        "General|0|64|3|2|1|1|1|1|180|0",
        "#,###;-#,###;\"\";@|1|43|0|1|1|1|1|1|180|0",
        "#,##0.#;-#,##0.#;\"\";@|1|43|0|1|1|1|1|1|180|0",
        "#,##0.#######;-#,##0.#######;\"\";@|1|43|0|1|1|1|1|1|180|0",
        "#,##0.#######;-#,##0.#######;\"\";@" + plain,
        text + plain,
    };
    ASSERT_EQ(got.size(), std::size(expected)) << (got.empty() ? "" : got[0]);
    std::set<std::string> fonts;
    for (std::size_t i = 1; i < got.size(); ++i) {
        const std::size_t font = got[i].rfind('|');
        EXPECT_EQ(got[i].substr(0, font), expected[i]) << "format " << i;
        fonts.insert(got[i].substr(font + 1));
    }
    EXPECT_EQ(fonts.size(), 13u) << "a font of its own for each format";
}

TEST(StatementLayouts, ChoiceAndShapeByBidKindJudgeWayAndOrganisation) {
    using LK = TStatementLayoutKind;
    const struct {
        const char* bidKind;
        int judgeWay;
        bool found;
        LK kind;
    } choices[] = {
        {"0", 3, true, LK::Simple},         {"A0", 5, true, LK::Simple},
        {"1", 3, true, LK::DesignQuantity}, {"A2", 4, true, LK::DesignQuantity},
        {"1", 1, true, LK::Quantity},       {"3", 2, true, LK::Quantity},
        {"1", 5, false, LK::Simple},        {"A1", 0, false, LK::Simple},
    };
    for (const auto& c : choices) {
        LK kind = LK::Simple;
        EXPECT_EQ(ChooseBidStatementLayout(c.bidKind, c.judgeWay, kind), c.found) << c.bidKind;
        if (c.found) {
            EXPECT_EQ(kind, c.kind) << c.bidKind << c.judgeWay;
        }
    }

    const struct {
        LK kind;
        int org;
        std::size_t width;
        const char* last;
    } shapes[] = {
        {LK::Simple, 5, 16, "비고"},
        {LK::Simple, 1, 18, "공사손해보험료대상물량"},
        {LK::Simple, 4, 16, "비고"},
        {LK::Quantity, 5, 20, "원설계코드"},
        {LK::Quantity, 1, 24, "평가"},
        {LK::Quantity, 4, 21, "평가"},
        {LK::DesignQuantity, 5, 21, "원설계코드"},
        {LK::DesignQuantity, 1, 25, "평가"},
        {LK::DesignQuantity, 4, 22, "평가"},
    };
    for (const auto& s : shapes) {
        const auto layout = StatementLayout(s.kind, s.org, true);
        ASSERT_EQ(layout.size(), s.width) << s.org;
        EXPECT_STREQ(layout.back().sheet.header, s.last);
        for (std::size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(layout[i].sheet.col, int(i));
    }
    EXPECT_EQ(StatementLayout(LK::DesignQuantity, 1, true, false).size(), 21u);

    auto column = [](const std::vector<TStatementColumn>& l, TStatementField f) {
        for (const auto& c : l)
            if (c.field == f) return c.sheet;
        return TSheetColumn{-1, "", 0, TCellKind::Text, 0};
    };
    EXPECT_STREQ(column(StatementLayout(LK::Quantity, 5, true), TStatementField::ACode).header,
                 "표준시장단가코드");
    EXPECT_STREQ(column(StatementLayout(LK::Quantity, 5, false), TStatementField::ACode).header,
                 "실적공사비코드");
    EXPECT_EQ(column(StatementLayout(LK::Quantity, 1, true), TStatementField::InsuranceQty).format,
              2);
    EXPECT_EQ(
        column(StatementLayout(LK::DesignQuantity, 1, true), TStatementField::InsuranceQty).format,
        3);
    const TSheetColumn incr =
        column(StatementLayout(LK::DesignQuantity, 5, true), TStatementField::IncrQty);
    EXPECT_EQ(incr.col, 7);
    EXPECT_EQ(incr.kind, TCellKind::Number);
    EXPECT_EQ(incr.format, 11);
}

TEST(StatementValues, QuantityChangeAndReviewCategory) {
    const struct {
        double value;
        const char* text;
    } changes[] = {
        {-0.5, "-0.5"},           {0.00001, "0.00001"},         {0.0, "0"},  {-0.000001, "0"},
        {12.3456789, "12.34568"}, {-1234567.25, "-1234567.25"}, {1e-7, "0"}, {3.0, "3"}};
    for (const auto& c : changes) EXPECT_EQ(QuantityChangeText(c.value), c.text) << c.value;

    const struct {
        const char* code;
        const char* text;
    } reviews[] = {
        {"0", "심사제외"}, {"B", "간접노무비"}, {"C", "경비등합계"}, {"D", "일반관리비"},
        {"1", "1"},        {"9999", "9999"},    {"25", "25"},        {"99999", "심사제외"},
        {"H", "심사제외"}, {"", "심사제외"}};
    for (const auto& r : reviews)
        EXPECT_EQ(bid::ReviewTradeText(r.code, bid::TReviewTradeTexts::StatementExport), r.text)
            << r.code;
}

TEST(StatementWriter, GridProblemsAndSaveFailuresLeaveOldFilesAlone) {
    TempDir dir;
    const TSheetLayout layout = {{0, "a", 2048, TCellKind::Text, 3},
                                 {1, "b", 2048, TCellKind::Number, 6}};
    FakeUi::Progress progress;
    xls::TXlsWorkbook book;
    const std::string target = (dir / "입찰내역_x.xls").string();
    WriteFile(target, "old");

    TColumnGrid empty(2, 2);
    EXPECT_EQ(WriteStatementSheet(book, target, empty, progress, &layout, "grid!"), "grid!");
    TColumnGrid grid(3, 2);
    grid.SetCell(0, 1, "x");
    EXPECT_EQ(WriteStatementSheet(book, target, grid, progress, &layout, "grid!"), "grid!");
    EXPECT_EQ(WriteStatementSheet(book, target, grid, progress, nullptr, "grid!"), "grid!");
    EXPECT_EQ(book.Formats.Count(), 1) << "the workbook is not touched";

    grid.SetColCount(2);
    const std::string missing = (dir / "no-such-folder" / "입찰내역_x.xls").string();
    EXPECT_EQ(WriteStatementSheet(book, missing, grid, progress, &layout, "grid!"),
              " Excel 저장중 문제가 발생하였습니다.(E-SL02)\r폴더가 없습니다.\r" + missing +
                  ": No such file or directory");
    EXPECT_EQ(book.Formats.Count(), 1) << "cleared after a failure";

    grid.SetCell(1, 1, "1,234");
    FakeUi::Progress done;
    EXPECT_EQ(WriteStatementSheet(book, target, grid, done, &layout, "grid!"), "");
    EXPECT_NE(ReadFile(target), "old");
    EXPECT_EQ(done.Position(), 1) << "one step per row";
    EXPECT_EQ(book.Sheets[0].FindCell(0, 1), nullptr) << "cleared after saving";
}

// A statement with more rows than a sheet holds fails as a save does, naming the sheet's limit.
TEST(StatementWriter, RowsBeyondTheSheetNameTheLimit) {
    TempDir dir;
    const TSheetLayout layout = {{0, "a", 2048, TCellKind::Text, 3}};
    TColumnGrid grid(1, 65537);
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, "x");
    FakeUi::Progress progress;
    xls::TXlsWorkbook book;
    const std::string target = (dir / "입찰내역_x.xls").string();
    WriteFile(target, "old");
    const std::string error = WriteStatementSheet(book, target, grid, progress, &layout, "grid!");
    EXPECT_EQ(error.rfind(" Excel 저장중 문제가 발생하였습니다.(E-SL02)\r"
                          "엑셀 시트 하나에는 65,536행까지만 쓸 수 있습니다.\r",
                          0),
              0u)
        << error;
    EXPECT_EQ(ReadFile(target), "old");
}

TEST(DirectExport, RowsBecomeCellsAndAnEmptyResultSaysSo) {
    TempDir dir;
    db::TSqlDatabase db("");
    db.RunStatement("CREATE TABLE t (name TEXT, amount NUMERIC)");
    db.RunStatement("INSERT INTO t VALUES ('가', 1500), ('나', 0.5)");
    const std::string target = (dir / "주요자재_a.xls").string();

    TDirectExport job;
    job.word = "주요자재";
    job.choice = {"주요자재_a.xls", "주요자재_", true, true};
    job.addFormats = [](xls::TXlsWorkbook& b) { AddStatementFormats(b); };
    job.columns = {{{0, "이름", 4096, TCellKind::Text, 3}, "name"},
                   {{1, "금액", 4096, TCellKind::Number, 6}, "amount"}};

    ui::FileDialog dialog;
    dialog.initialDir = "/somewhere";
    dialog.title = "old title";
    {
        job.query = [&] { return db.OpenResult("SELECT * FROM t WHERE 0"); };
        FakeUi ui;
        ui.saves = {target};
        xls::TXlsWorkbook book;
        RunDirectExport(ui, dialog, book, job);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "엑셀 내보내기 할 데이타가 없습니다.");
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(dialog.initialDir.empty());
        EXPECT_TRUE(dialog.title.empty());
    }
    {
        job.query = [&] { return db.OpenResult("SELECT * FROM t ORDER BY name"); };
        FakeUi ui;
        ui.saves = {target};
        xls::TXlsWorkbook book;
        RunDirectExport(ui, dialog, book, job);
        EXPECT_TRUE(ui.boxes.empty());
        ASSERT_TRUE(fs::exists(target));
        const xls::TSheet& sheet = book.Sheets[0];
        EXPECT_EQ(sheet.GetCellText(0, 0), "이름");
        EXPECT_EQ(sheet.GetCellText(0, 2), "나");
        EXPECT_EQ(sheet.GetCellNumber(1, 1), 1500);
        EXPECT_EQ(sheet.FindCell(1, 2)->FormatIndex, 6);
    }
    const std::string gone = (dir / "gone" / "주요자재_a.xls").string();
    { // a target that cannot be made is reported before any work is done
        bool queried = false;
        job.query = [&] {
            queried = true;
            return db.OpenResult("SELECT * FROM t");
        };
        FakeUi ui;
        ui.saves = {gone};
        xls::TXlsWorkbook book;
        RunDirectExport(ui, dialog, book, job);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "저장도중 오류가 발생하였습니다.\r폴더가 없습니다.");
        EXPECT_FALSE(queried);
    }
    { // a save failure is reported with its cause and the error's own text
        fs::create_directory(dir / "gone");
        job.query = [&] {
            fs::remove_all(dir / "gone"); // the folder goes while the export runs
            return db.OpenResult("SELECT * FROM t");
        };
        FakeUi ui;
        ui.saves = {gone};
        xls::TXlsWorkbook book;
        RunDirectExport(ui, dialog, book, job);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "저장도중 오류가 발생하였습니다.\r폴더가 없습니다.\r" + gone +
                                        ": No such file or directory");
    }
}

// A sheet holds rows 0 to 65535: a header and 65,535 rows fit, one more is refused in Korean
// before anything is written, and the old file stays.
TEST(DirectExport, RowsBeyondTheSheetAreRefusedAndTheOldFileKept) {
    TempDir dir;
    db::TSqlDatabase db("");
    const std::string target = (dir / "실적단가_a.xls").string();
    TDirectExport job;
    job.word = "실적단가";
    job.choice = {"실적단가_a.xls", "", true, false};
    job.addFormats = [](xls::TXlsWorkbook& b) { AddStatementFormats(b); };
    job.columns = {{{0, "번호", 2048, TCellKind::Number, 6}, "n"}};
    for (const int rows : {65535, 65536}) {
        WriteFile(target, "old");
        job.query = [&] {
            return db.OpenResult("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                 "WHERE n < " +
                                 std::to_string(rows) + ") SELECT n FROM c");
        };
        FakeUi ui;
        ui.saves = {target};
        ui::FileDialog dialog;
        xls::TXlsWorkbook book;
        RunDirectExport(ui, dialog, book, job);
        if (rows == 65535) {
            EXPECT_TRUE(ui.boxes.empty());
            EXPECT_NE(ReadFile(target), "old");
        } else {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, "저장도중 오류가 발생하였습니다.\r"
                                        "엑셀 시트 하나에는 65,536행까지만 쓸 수 있습니다.");
            EXPECT_EQ(ReadFile(target), "old");
        }
    }
}

// A job handler runs on a context whose user interface is a fake: no process, no backend.
TEST(DirectExport, AHandlerRunsAgainstAFakeUserInterface) {
    TempDir dir;
    bid::Tdm_main dm;
    dm.dbMain = std::make_unique<db::TSqlDatabase>("");
    dm.dbMain->RunStatement("CREATE TABLE ACODE (A_NO INTEGER, A_PART TEXT, A_CODE TEXT, A_DES "
                            "TEXT, A_SIZE TEXT, A_UNIT TEXT, A_MEMO TEXT, A_MCOST NUMERIC, "
                            "A_LCOST NUMERIC, A_ECOST NUMERIC, A_TCOST NUMERIC)");
    dm.dbMain->RunStatement("INSERT INTO ACODE VALUES (2, '토공사', 'B', '터파기', '', 'm3', '', "
                            "10, 20, 30, 60), (1, 'A1X', 'A', '되메우기', '', 'm3', '기계', "
                            "1.5, 0, 0, 1.5)");
    TGlobal global;
    global.sBidName = "시험/공사";
    FakeUi ui;
    ui.saves = {(dir / "실적단가_x.xls").string()};
    TJobContext job(dm, global, ui);
    job.def = DefOf(31);

    RunDirectExportJob(job, 31);

    EXPECT_EQ(ui.proposed, std::vector<std::string>{"실적단가_시험_공사.xls"});
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_TRUE(fs::exists(dir / "실적단가_x.xls"));
    const xls::TSheet& sheet = job.xls_InciBid.Sheets[0];
    EXPECT_EQ(sheet.GetCellText(0, 1), "A1"); // two characters of the trade, by A_NO
    EXPECT_EQ(sheet.GetCellText(2, 1), "되메우기");
    EXPECT_EQ(sheet.GetCellNumber(5, 1), 1.5);
    EXPECT_EQ(sheet.GetCellText(9, 1), "기계");
    EXPECT_EQ(sheet.GetCellText(0, 2), "토공");
    EXPECT_EQ(sheet.GetCellNumber(8, 2), 60);
}

// ---- The job rows and the tables --------------------------------------------------------------

// Every export row of the job table names a definition of its family's table, for every
// organisation, and declares the parameters that definition reads: the handlers find the
// definition by that name and ask for parameters by name, so a name out of step with the table
// shows here rather than when the job runs.
TEST(ExportRows, EveryRowNamesADefinitionAndDeclaresWhatItReads) {
    const std::array<std::string, 7> given = {"", "000", "1", "2", "3", "4", "5"};
    bool statementRows = false, directRows = false;
    for (const JobRow& row : JobTable()) {
        const char* name = row.def ? row.def : "";
        if (row.handler == RunStatementExportJob) {
            statementRows = true;
            const TStatementExportDef* def = FindStatementExport(name);
            ASSERT_NE(def, nullptr) << row.what;
            const TJobParams params = TJobParams::Resolve(row.params, given);
            const bool industry = def->source == TRowSource::Industry ||
                                  def->source == TRowSource::CostRows ||
                                  def->subject == TNameSubject::Industry;
            EXPECT_NO_THROW({
                if (def->source != TRowSource::Industry) params.Part();
                if (industry) params.Text("industry");
                if (def->subject == TNameSubject::SubcontractName) params.Text("subcontractName");
                if (def->itemsOnly) params.Text("itemsOnly");
                if (def->byWorkType) params.Text("workType");
            }) << row.what;
        } else if (row.handler == RunDirectExportJob) {
            directRows = true;
            for (int org = 1; org <= 19; ++org)
                for (int judgeWay : {1, 3}) {
                    TGlobal g;
                    g.iOrgNo = org;
                    g.iJudgeWay = judgeWay;
                    g.iJudgeWayType = 1;
                    EXPECT_NE(FindDirectExport(name, g), nullptr)
                        << row.what << " org " << org << " judge way " << judgeWay;
                }
        }
    }
    EXPECT_TRUE(statementRows && directRows);
}

// ---- Rows chosen by organisation and judge way ------------------------------------------------

// What tells the rows of one code apart: the refusal, the comparison of the price query with its
// step and digits, the change-rate formula, the last header, the price format, the proposed name.
std::string DirectRowFor(int code, const TGlobal& g) {
    const TDirectExportDef* d = FindDirectExport(DefOf(code, g.iOrgNo), g);
    if (!d) return "none";
    if (d->noQuery) return "refused";
    std::string s = d->prefix;
    const auto has = [&](const char* text) { return d->sql.find(text) != std::string::npos; };
    if (has(" <= A.BD_MSPRICE * :Factor")) s += " <=";
    if (has(" < A.BD_MSPRICE * :Factor")) s += " <";
    if (has(" < A.BD_MSPRICE AND")) s += " < reference";
    if (has("* 1.0) / t1.BD_ORIQTY")) s += " rate of four";
    for (const TBoundValue& v : d->values) {
        if (std::string(v.name) == ":Step") s += " step " + std::to_string(v.value).substr(0, 7);
        if (std::string(v.name) == ":Digits") s += " digits " + std::to_string(int(v.value));
    }
    if (d->orgFormats.when && d->orgFormats.when(g.Profile())) s += " whole prices";
    if (code == 35 || code == 130) s += std::string(" ") + d->columns.back().sheet.header;
    if (code == 130) s += std::string(" ") + d->columns[d->columns.size() - 3].sheet.header;
    if (d->defaultName) {
        bid::Tdm_main dm;
        TGlobal named = g;
        named.sBidName = "공사";
        FakeUi ui;
        TJobContext job(dm, named, ui);
        s += " " + d->defaultName(job);
    }
    return s;
}

// Job 35 lists its items only for a bid judged by unit prices (judge ways 3 and 4): its query
// run against one changed item above 110 % under every judge way.
TEST(DirectExportRows, PriceExcessOnlyUnderJudgeWaysThreeAndFour) {
    db::TSqlDatabase db("");
    db.RunStatement("CREATE TABLE BID_PART (BP_CD TEXT, BP_NAME TEXT)");
    db.RunStatement("CREATE TABLE BID_INFO (BI_JUDGEWAY INTEGER)");
    db.RunStatement("CREATE TABLE BID_DETAIL (BP_CD TEXT, BD_DETAILCD TEXT, BD_ACODE TEXT, "
                    "BD_NAME TEXT, BD_SIZE TEXT, BD_UNIT TEXT, BD_QTY NUMERIC, BD_TPRICE NUMERIC, "
                    "BD_TSPRICE NUMERIC, BD_QTYMODIFIED INTEGER, BD_ITEMMODIFIED INTEGER)");
    db.RunStatement("INSERT INTO BID_PART VALUES ('1', '토공')");
    db.RunStatement("INSERT INTO BID_INFO VALUES (0)");
    db.RunStatement("INSERT INTO BID_DETAIL VALUES ('1', '1000001', '', '터파기', '', 'm3', 10, "
                    "1200, 1000, 1, 0)");
    TGlobal g;
    g.iOrgNo = 2;
    const TDirectExportDef* def = FindDirectExport(DefOf(35), g);
    ASSERT_NE(def, nullptr);
    for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
        db.RunStatement("UPDATE BID_INFO SET BI_JUDGEWAY = " + std::to_string(judgeWay));
        EXPECT_EQ(db.OpenResult(def->sql)->RowTotal(), judgeWay == 3 || judgeWay == 4 ? 1 : 0)
            << judgeWay;
    }
}

// Every organisation 1 to 19 gets the row its code names for it and every other organisation
// the code's remaining row, so that an organisation dropped from (or added to) a list shows.
TEST(DirectExportRows, EachOrganisationGetsTheRowNamedForIt) {
    struct Split {
        int code;
        std::vector<std::pair<std::set<int>, std::string>> named;
        std::string others;
        int judgeWay = 1;
        const char* fileVersion = "";
        int judgeWayType = 0;
    };
    const char* const below = "표준시장단가위반_ < step 0.04999 digits 1";
    const Split splits[] = {
        {30,
         {{{2}, "실적위반_ <= step 0.05000 digits 1"},
          {{1, 4, 5}, "실적위반_ < step 0.04999 digits 1"},
          {{7}, "실적위반_ <= step 0.05000 digits 0"}},
         "refused"},
        {108, {{{1, 2, 4, 5, 6, 7, 8, 9, 10, 18, 19}, below}}, "refused", 1, "7.9"},
        {108,
         {{{2, 1, 4, 5, 6, 7, 9, 10, 18, 19}, below},
          {{8}, "표준시장단가위반_ <= step 0.50000 digits 0"}},
         "refused",
         1,
         "7.8"},
        {108, {{{1, 2, 4, 5, 6, 7, 8, 9, 10, 18, 19}, below}}, "refused", 1, "10"},
        {110, {{{1}, "표준시장단가위반_ < reference"}}, "refused"},
        {52, {{{3}, "물량위반_ rate of four"}, {{1, 2, 4, 5}, "물량위반_"}}, "refused"},
        {35,
         {{{1, 5}, "단가위반_ 발주기관  조사단가110%(합계)"}},
         "단가위반_ 발주기관  설계단가110%(합계)"},
        {72, {{{5}, "공종추가내역서_"}}, "별도공종내역서_"},
        {29, {{{3, 5}, "주요자재_ whole prices"}}, "주요자재_"},
        {88, {{{3, 5}, "주요자재_ whole prices"}}, "주요자재_"},
        {93,
         {{{5, 13, 14, 16, 17}, "증빙목록_ 증빙목록_공사.xls"}},
         "증빙목록_ 증빙목록_설정해주세요!!공사.xls"},
        // The unit-price form under judge ways 3 and 4, the survey prices for 1 and 5.
        {28, {{{1, 5}, "조사단가_"}}, "설계단가_", 3},
        {28, {{{1, 5}, "조사단가_"}}, "설계단가_", 4},
        {28, {{{1, 5}, "조사금액_"}}, "설계금액_", 2},
        {28, {{{1, 5}, "조사금액_"}}, "설계금액_", 5},
        // Material plus expense under judge way type 1 where the cost statement merges them.
        {130,
         {{{14, 16}, "물량허용공종_ 합계  단가 (재료비+경비) 단가"}},
         "물량허용공종_ 합계  단가 노무비단가",
         1,
         "",
         1},
        {130, {}, "물량허용공종_ 합계  단가 노무비단가", 1, "", 0},
    };
    for (const Split& split : splits)
        for (int org = 1; org <= 19; ++org) {
            TGlobal g;
            g.iOrgNo = org;
            g.iJudgeWay = split.judgeWay;
            g.sFileSpecVer = split.fileVersion;
            g.iJudgeWayType = split.judgeWayType;
            std::string expected = split.others;
            for (const auto& [orgs, row] : split.named)
                if (orgs.count(org)) expected = row;
            EXPECT_EQ(DirectRowFor(split.code, g), expected)
                << "job " << split.code << " org " << org << " judge way " << split.judgeWay
                << " version " << split.fileVersion;
        }
}

// The shape of a statement export's sheet for a bid: none, or which quantities it carries
// (the simple layout, the quantity, or the design quantity and its change), its width and its
// first and last headers.
std::string StatementLayoutFor(int code, const TGlobal& g) {
    const TStatementExportDef* def = FindStatementExport(DefOf(code, g.iOrgNo));
    if (!def) return "no row";
    TColumns layout;
    if (!def->layout(g, layout)) return "none";
    const auto has = [&](TStatementField f) {
        return std::any_of(layout.begin(), layout.end(),
                           [f](const TStatementColumn& c) { return c.field == f; });
    };
    // The simple layout: the trade code column, but no first-design code.
    const std::string shape = has(TStatementField::IncrQty) ? "design"
                              : has(TStatementField::Underscore) && !has(TStatementField::OriCode)
                                  ? "simple"
                                  : "quantity";
    return shape + " " + std::to_string(layout.size()) + " " + layout.front().sheet.header + " " +
           layout.back().sheet.header;
}

// Each statement export lays out its sheet for exactly the judge ways its row names.
TEST(StatementExportRows, LayoutsForTheJudgeWaysTheyName) {
    using Ways = std::set<int>;
    const struct {
        int code;
        const char* bidKind;
        Ways design, quantity; // every other judge way 0 to 15: no layout
        Ways simple{};
    } cases[] = {
        {51, "1", {3, 4}, {1, 2}},
        {51, "A3", {3, 4}, {1, 2}},
        {90, "1", {3, 4}, {1, 2}},
        {95, "1", {5, 6, 7, 8, 9, 11, 13}, {}},
        {160, "1", {5, 6, 7, 8, 9, 11, 13}, {}},
        {112, "1", {}, {5, 6, 7, 8, 11, 13}},
        {113, "1", {6}, {5, 8, 11, 13}},
        {133, "1", {6}, {5, 11, 13}},
        {139, "1", {6, 7}, {8}},
        {144, "1", {5, 6, 7, 8, 9, 10, 11, 13}, {}},
        {136, "1", {6}, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // The simple layout for the bid kinds without prices, whatever the judge way.
        {51, "0", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {51, "A0", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {133, "A0", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases)
        for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
            TGlobal g;
            g.iOrgNo = 5;
            g.sBidKind = c.bidKind;
            g.iJudgeWay = judgeWay;
            const std::string shape = StatementLayoutFor(c.code, g);
            const std::string expected = c.simple.count(judgeWay)     ? "simple"
                                         : c.design.count(judgeWay)   ? "design"
                                         : c.quantity.count(judgeWay) ? "quantity"
                                                                      : "none";
            EXPECT_EQ(shape.substr(0, shape.find(' ')), expected)
                << "job " << c.code << " kind " << c.bidKind << " judge way " << judgeWay;
        }
}

// The organisations a statement export's layout names get their columns, every other one the
// common layout.
TEST(StatementExportRows, ColumnsOfTheOrganisationsTheyName) {
    const struct {
        int code;
        const char* bidKind;
        int judgeWay, judgeWayType;
        std::vector<std::pair<std::set<int>, std::string>> named;
        std::string others;
    } cases[] = {
        {51,
         "0",
         1,
         0,
         {{{1}, "simple 18 공종코드 공사손해보험료대상물량"}},
         "simple 16 공종코드 비고"},
        {51,
         "1",
         1,
         0,
         {{{1}, "quantity 24 공종코드 평가"}, {{4}, "quantity 21 공종코드 평가"}},
         "quantity 20 공종코드 원설계코드"},
        {51,
         "1",
         3,
         0,
         {{{1}, "design 25 공종코드 평가"}, {{4}, "design 22 공종코드 평가"}},
         "design 21 공종코드 원설계코드"},
        {90,
         "1",
         4,
         0,
         {{{1}, "design 25 공종코드 평가"}, {{4}, "design 22 공종코드 평가"}},
         "design 21 공종코드 원설계코드"},
        {95,
         "1",
         6,
         0,
         {{{10}, "design 18 순번 구분"}, {{12}, "design 18 순번 구분"}},
         "design 17 순번 원설계코드"},
        {160,
         "1",
         6,
         0,
         {{{10}, "design 18 순번 공종구분"}, {{12}, "design 18 순번 구분"}},
         "design 17 순번 원설계코드"},
        {139, "1", 8, 0, {{{1}, "quantity 22 공종코드 업종명"}}, "quantity 19 공종코드 원설계코드"},
        {133, "1", 5, 0, {{{4}, "quantity 20 공종코드 평가"}}, "quantity 19 공종코드 원설계코드"},
        {132, "1", 6, 0, {{{6}, "design 23 공종코드 업종명"}}, "quantity 22 공종코드 업종명"},
        {97,
         "1",
         1,
         0,
         {{{2}, "quantity 11 세부공종번호 하도급금액"}},
         "quantity 9 세부공종코드 하도급금액"},
        {125,
         "1",
         1,
         0,
         {{{10}, "quantity 29 공종코드 사업자등록번호"}},
         "quantity 28 공종코드 대공종"},
    };
    for (const auto& c : cases)
        for (int org = 1; org <= 19; ++org) {
            TGlobal g;
            g.iOrgNo = org;
            g.sBidKind = c.bidKind;
            g.iJudgeWay = c.judgeWay;
            g.iJudgeWayType = c.judgeWayType;
            g.bStdMarketPrice = 1;
            std::string expected = c.others;
            for (const auto& [orgs, layout] : c.named)
                if (orgs.count(org)) expected = layout;
            EXPECT_EQ(StatementLayoutFor(c.code, g), expected)
                << "job " << c.code << " org " << org << " judge way " << c.judgeWay;
        }

    // Organisation 13 prices its category statements by the labour ratio; organisations 14,
    // 16 and 17 merge material and expense in the industry split under judge way type 1.
    const auto header = [](int code, const TGlobal& g, TStatementField field) {
        TColumns layout;
        FindStatementExport(DefOf(code, g.iOrgNo))->layout(g, layout);
        for (const TStatementColumn& c : layout)
            if (c.field == field) return std::string(c.sheet.header);
        return std::string("-");
    };
    for (int org = 1; org <= 19; ++org) {
        TGlobal g;
        g.iOrgNo = org;
        g.sBidKind = "1";
        g.iJudgeWay = 6;
        g.iJudgeWayType = 1;
        EXPECT_EQ(header(95, g, TStatementField::LabourRatio), org == 13 ? "노무비비율(%)" : "-")
            << org;
        EXPECT_EQ(header(125, g, TStatementField::SubEPrice), org == 14 || org == 16 || org == 17
                                                                  ? "(재료비+경비)하도급단가"
                                                                  : "경비하도급단가")
            << org;
        g.iJudgeWayType = 0;
        EXPECT_EQ(header(150, g, TStatementField::SubEPrice), "경비하도급단가") << org;
    }
}

// The rows' own organisation rules: the refusal of job 97 and the words of jobs 125 and 150.
TEST(StatementExportRows, RefusalsAndWordsOfTheOrganisationsTheyName) {
    for (int org = 1; org <= 19; ++org) {
        TGlobal g;
        g.iOrgNo = org;
        const TStatementExportDef* def97 = FindStatementExport(DefOf(97, org));
        EXPECT_EQ(def97->refusal != nullptr && (g.Profile().*def97->refusedWhen)(), org == 1)
            << org;
        for (int code : {125, 150})
            EXPECT_EQ(FindStatementExport(DefOf(code, org))->word(g),
                      org == 1 ? "하도급계획심사업종" : "하도급계약")
                << code << " " << org;
    }
}

// The remark of a row names ordering organisations, judge ways, organisations and item kinds:
// each list against values on both sides of it, for the lists of jobs 51, 90 and 95.
TEST(StatementExportRows, RemarksForWhatTheirListsName) {
    const TRemarkList& bid = FindStatementExport(DefOf(51))->remarks;
    const TRemarkList& trades = FindStatementExport(DefOf(90))->remarks;
    const TRemarkList& categories = FindStatementExport(DefOf(95))->remarks;
    const std::map<std::string, std::string> names = {{"1", "X"}, {"4", "Y"}};
    const auto remark = [&](const TRemarkList& list, int org, int orderOrg, int judgeWay,
                            const TMemoRow& row) {
        return StatementRemark(list, org, orderOrg, judgeWay, names, row);
    };

    // Items whose code allows a change, by ordering organisation.
    const TMemoRow coded{"S", "0", "A01", "0", true, true};
    for (int orderOrg = 99; orderOrg <= 110; ++orderOrg) {
        const char* both = "물량내역수정 허용 공종(수량,단가)";
        const char* qty = "물량내역수정 허용 공종(수량)";
        const std::string expected = orderOrg == 101 || orderOrg == 102 || orderOrg == 105 ? both
                                     : orderOrg == 103                                     ? qty
                                                                                           : "";
        EXPECT_EQ(remark(bid, 5, orderOrg, 1, coded), expected) << orderOrg;
        EXPECT_EQ(remark(trades, 5, orderOrg, 1, coded), orderOrg == 105 ? "" : expected)
            << orderOrg;
        // Organisation 4 names the price-and-quantity text for every ordering organisation.
        EXPECT_EQ(remark(bid, 4, orderOrg, 1, coded), both) << orderOrg;
    }

    // Reviewed items whose quantity may change, by judge way.
    const TMemoRow reviewed{"S", "0", "", "5", true, true};
    for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
        const std::string permit = judgeWay == 3 || judgeWay == 4 ? "물량내역수정 허용 공종" : "";
        EXPECT_EQ(remark(bid, 5, 0, judgeWay, reviewed), permit) << judgeWay;
        EXPECT_EQ(remark(bid, 4, 0, judgeWay, reviewed), permit) << judgeWay;
        EXPECT_EQ(remark(trades, 5, 0, judgeWay, reviewed),
                  judgeWay == 7 ? "물량내역수정 허용 공종" : permit)
            << judgeWay;
    }

    // Item kinds; ordering organisation 101 adds its own for organisation 1 and for job 90.
    const std::map<std::string, std::string> base = {
        {"1", "무대(입력불가)"},         {"2", "관급자재내역(입력불가)"},
        {"3", "관급자재공종(입력불가)"}, {"4", "미확정설계공종(PS)(입력불가)"},
        {"5", "제요율적용제외공종"},     {"7", "PS내역(입력불가)"}};
    const std::map<std::string, std::string> of101 = {{"9", "안전관리비(입력불가)"},
                                                      {"18", "품질관리비(입력불가)"},
                                                      {"19", "음(-)의 금액(입력불가)"},
                                                      {"20", "PS(안전관리비)(입력불가)"},
                                                      {"21", "작업설등"},
                                                      {"22", "작업설등(입력불가)"}};
    const std::map<std::string, std::string> provisional = {{"8", "TAB(PS/입력불가)"},
                                                            {"9", "설치-완제품비(PS/입력불가)"},
                                                            {"10", "임목폐기물(PS/입력불가)"},
                                                            {"11", "안전관리비(입력불가)"},
                                                            {"17", "품질관리비(입력불가)"}};
    const std::map<std::string, std::string> provisional101 = {{"9", "안전관리비(입력불가)"},
                                                               {"18", "품질관리비(입력불가)"}};
    const auto text = [](std::initializer_list<const std::map<std::string, std::string>*> maps,
                         const std::string& kind) {
        for (const auto* m : maps)
            if (auto it = m->find(kind); it != m->end()) return it->second;
        return std::string();
    };
    for (int k = 0; k <= 25; ++k) {
        const std::string kind = std::to_string(k);
        const TMemoRow item{"S", kind, "", "0", false, true};
        for (int org = 1; org <= 19; ++org) {
            if (org == 4) continue;
            for (int orderOrg : {101, 102}) {
                const std::string where =
                    "kind " + kind + " org " + std::to_string(org) + " " + std::to_string(orderOrg);
                EXPECT_EQ(remark(bid, org, orderOrg, 1, item), org == 1 && orderOrg == 101
                                                                   ? text({&base, &of101}, kind)
                                                                   : text({&base}, kind))
                    << where;
                EXPECT_EQ(remark(trades, org, orderOrg, 1, item),
                          orderOrg == 101 ? text({&base, &of101}, kind) : text({&base}, kind))
                    << where;
                EXPECT_EQ(
                    remark(categories, org, orderOrg, 1, item),
                    org == 1 && orderOrg == 101
                        ? text({&base, &of101}, kind)
                        : text({&base, orderOrg == 101 ? &provisional101 : &provisional}, kind))
                    << where;
            }
        }
        // Headings: only kind 4 speaks for itself.
        EXPECT_EQ(remark(bid, 5, 101, 1, {"G", kind, "", "0", false, true}),
                  k == 4 ? "미확정설계공종(PS)(입력불가)" : "공종(입력불가)")
            << kind;
    }
    // Organisation 4 alone takes the kind names of the code table.
    for (int org = 1; org <= 19; ++org) {
        const TMemoRow stage{"S", "1", "", "0", false, true};
        EXPECT_EQ(remark(bid, org, 102, 1, stage), org == 4 ? "X(입력불가)" : "무대(입력불가)")
            << org;
    }
}

} // namespace
} // namespace tw::exports
