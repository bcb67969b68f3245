/*
 * Tests the import layer: strict number conversion and rounding, cell and header checks, and the
 * pricing, negative-price and write-back rules that each organisation, bid kind and judge way
 * selects. They also cover ValidateSheet, RunValidatedImport and RunDirectImport against a
 * database and a temporary workbook file. FakeUi plays the user: it answers open dialogs from a
 * queue and records each message box. The StatementRow and VariantRow fixtures build one grid row
 * as the database holds it and one sheet row as the export writes it. They then call the row
 * checker and read the grid back, because a passing check writes the accepted values into the
 * grid.
 */
#include "db/u_SqlDb.h"
#include "import/StatementImport.h"
#include "import/SubcontractImports.h"
#include "job/ImportPipeline.h"
#include "job/u_Global.h"
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace tw::imports {
namespace {

namespace fs = std::filesystem;

// The definition the job table's row of each statement import job names.
const char* StatementDef(int code) {
    // Job codes map to definition names. Lookup goes through at(), so a code missing from the map
    // throws std::out_of_range and fails the test instead of passing an empty definition on.
    const std::map<int, const char*> defs = {{2, "itemisedStatement"},
                                             {50, "itemisedStatementAnyJudgeWay"},
                                             {89, "subcontractTrades"},
                                             {114, "itemisedStatementLaterJudgeWays"},
                                             {137, "subcontractTradesJudgeWaySix"},
                                             {140, "subcontractTradesLaterJudgeWays"}};
    return defs.at(code);
}

// A user who answers open dialogs from a list and whose boxes are recorded.
class FakeUi : public ui::Ui {
public:
    // One recorded message box, kept in the order the boxes were shown, so tests can check both
    // the caption and the exact text.
    struct Box {
        std::string caption, text;
    };
    // Answers to successive OpenFile calls. A nullopt entry plays a cancelled dialog. Once the
    // queue is empty, every further dialog is also cancelled.
    std::deque<std::optional<std::string>> opens;
    std::vector<Box> boxes;
    // Each dialog passed to OpenFile is kept, so tests can check the file name, filter and default
    // extension the import asked for.
    std::vector<ui::FileDialog> dialogs;
    int progressSteps = 0;

    // Besides recording the box, it checks the icon and buttons each box asks for. It returns Ok
    // for every box.
    ui::Answer Message(const std::string& caption, const std::string& text, ui::Icon icon,
                       ui::Buttons buttons) override {
        // The plain message window has no icon; every other box the exclamation mark.
        EXPECT_EQ(icon, caption == "Tabwell" ? ui::Icon::None : ui::Icon::Warning);
        // Every box the imports show is expected to offer the single Ok button; a box asking for a
        // choice fails here.
        EXPECT_EQ(buttons, ui::Buttons::Ok);
        boxes.push_back({caption, text});
        return ui::Answer::Ok;
    }
    // Any save dialog counts as cancelled; the imports under test are not expected to depend on
    // saving.
    std::optional<std::string> SaveFile(const ui::FileDialog&) override { return std::nullopt; }
    // Pops the next queued answer in order, so a test that runs two imports queues two answers.
    std::optional<std::string> OpenFile(const ui::FileDialog& d) override {
        dialogs.push_back(d);
        if (opens.empty()) return std::nullopt;
        auto o = opens.front();
        opens.pop_front();
        return o;
    }
    // Each call gets a fresh window whose position starts at 0.
    std::unique_ptr<ui::ProgressWindow> OpenProgress() override {
        return std::make_unique<Progress>();
    }
    // Errors reported through this path are dropped. Tests judge failures by the recorded boxes
    // and the result value instead.
    void ReportError(const std::string&) override {}

    // A progress window that keeps only its position and maximum. ValidateSheet tests read
    // Position() to count how many rows passed.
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

// Returns what() of a std::exception thrown by f, so a test can compare an error message with
// EXPECT_EQ. An exception of another type is not caught and leaves the test. The sentinel text
// makes a missing throw show up as a readable mismatch.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// A file path in the system temporary directory, deleted when the object goes out of scope. The
// file itself is created by whoever writes to str().
class TempFile {
public:
    // The process id in the name keeps test processes that run side by side from sharing a file.
    explicit TempFile(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("tw-import-" + std::to_string(::getpid()) + "-" + name)) {}
    // Removal goes through an error_code, so a file that was never written, or is already gone,
    // does not throw from the destructor.
    ~TempFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

// ---- Values and cells -------------------------------------------------------------------------

TEST(ImportValues, StrictConversionAcceptsOnlyAPlainNumber) {
    // A plain integer, a signed decimal, an exponent and a leading point are each accepted.
    EXPECT_EQ(StrictTextToFloat("1000"), 1000);
    EXPECT_EQ(StrictTextToFloat("-12.5"), -12.5);
    EXPECT_EQ(StrictTextToFloat("1.5E3"), 1500);
    EXPECT_EQ(StrictTextToFloat(".5"), 0.5);
    // Refused inputs: surrounding blanks, a thousands separator, letters, an incomplete exponent,
    // a lone sign or point, and 1e999, which overflows a double. Each is refused with the same
    // message quoting the input, including the empty input as ''.
    for (const char* bad : {"", " 12", "12 ", "1,200", "abc", "1e", "-", ".", "1e999"})
        EXPECT_EQ(ErrorOf([&] { StrictTextToFloat(bad); }),
                  std::string("'") + bad + "' is not a valid floating point value")
            << bad;
}

TEST(ImportValues, BindingRoundsToFourDecimalsAndMessagesUseTheGeneralFormat) {
    // Rounds to four decimals, with the halfway digit going away from zero in magnitude:
    // 1234.56789 becomes 1234.5679, -0.00126 becomes -0.0013, and 0.00004 becomes 0.
    EXPECT_DOUBLE_EQ(RoundForBinding(1234.56789), 1234.5679);
    EXPECT_DOUBLE_EQ(RoundForBinding(-0.00126), -0.0013);
    EXPECT_EQ(RoundForBinding(0.00004), 0);
    EXPECT_EQ(NumberText(1234.5), "1234.5");
    EXPECT_EQ(NumberText(-10.5), "-10.5");
    // A 13-digit integer is printed in full, without an exponent.
    EXPECT_EQ(NumberText(1234567890123), "1234567890123");
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet the general format prints 0.3, so the binary
    // noise never reaches a message.
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
}

TEST(ImportCells, TextInANumberColumn) {
    xls::TXlsWorkbook book;
    xls::TSheet& sheet = book.Sheets[0];
    // Seven cells in row 0. Column 7 is left empty on purpose, so the eighth expected value judges
    // a missing cell.
    sheet.SetCellText(0, 0, "1,200"); // readable as an amount, but a text cell
    sheet.SetCellText(1, 0, "0");
    sheet.SetCellNumber(2, 0, 0);
    sheet.SetCellNumber(3, 0, 1200);
    sheet.SetCellText(4, 0, "");
    sheet.SetCellBoolean(5, 0, false);
    sheet.SetCellText(6, 0, "12");
    // Trace by column: the text "1,200" is text in a number column (true). The text "0" is not,
    // since it is taken as zero. Numbers 0 and 1200, the empty text and the missing column 7 are
    // false. The boolean in column 5 and the text "12" are both true.
    const bool expected[] = {true, false, false, false, false, true, true, false};
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(IsTextInNumber(sheet, col, 0), expected[col]) << "column " << col;
}

TEST(ImportCells, MessagesNameTheRowAndPickTheParticle) {
    // The row index is zero-based and the message is one-based: row 4 becomes 5. The particle
    // follows the name's final sound: 재료비 takes 는, 증감수량 takes 은.
    EXPECT_EQ(TextInNumberMessage(4, "재료비", "1,200"),
              "5번째 줄의 재료비(1,200)는 문자가 허용되지 않습니다.");
    EXPECT_EQ(TextInNumberMessage(0, "증감수량", "x"),
              "1번째 줄의 증감수량(x)은 문자가 허용되지 않습니다.");
    // Mismatch messages put a space before 번째 and name both the sheet value and the stored value.
    // Text-in-number messages have no space, and tests compare both exactly.
    EXPECT_EQ(MismatchMessage(11, "번호", "1.0", "1"),
              "12 번째 줄의 번호(1.0, 1)이 원래 입찰 Data와 다릅니다.");
}

TEST(ImportCells, IdentityAsTextOrAsNumber) {
    // SameNumber compares the values as numbers after trimming, so "12" equals "12.0".
    EXPECT_TRUE(SameNumber("12", "12.0"));
    EXPECT_TRUE(SameNumber("1000002", " 1000002 "));
    // An empty side is not a number, and so never equals a number.
    EXPECT_FALSE(SameNumber("1000002", ""));
    // SameText compares narrow text with wide text character by character: "1" and "1.0" differ
    // even though they are equal as numbers.
    EXPECT_FALSE(SameText("1", u"1.0"));
    // Spaces and tabs at either end are ignored, but a space inside the text makes the texts
    // differ.
    EXPECT_TRUE(SameText(" 알루미늄창호", u"알루미늄창호\t"));
    EXPECT_FALSE(SameText("알루미늄창호", u"알루미늄 창호"));
}

// ---- Headers ----------------------------------------------------------------------------------

TEST(ImportHeaders, ColumnLettersAsASpreadsheetShowsThem) {
    // Bijective base 26: 25 is Z, 26 is AA, 51 is AZ, 52 is BA. 255 is IV, the last column of a
    // 256-column sheet.
    const std::pair<int, const char*> cases[] = {{0, "A"},   {7, "H"},   {25, "Z"},  {26, "AA"},
                                                 {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (const auto& [col, letters] : cases) EXPECT_EQ(ColumnLetters(col), letters) << col;
}

TEST(ImportHeaders, RowZeroAgainstTheColumnsRead) {
    // Each entry pairs a zero-based column index with the header text that column must carry in
    // row 0.
    const std::vector<TImportColumn> read = {{1, "순번"}, {3, "공종명"}, {6, "수량"}};
    // Builds the expected fault: the one-based row, the column letters, the header found and the
    // header expected, then a second line after \r.
    auto message = [](const char* letters, const char* found, const char* expected) {
        return std::string("1 번째 줄 ") + letters + "열의 제목(" + found +
               ")이 불러올 양식의 제목(" + expected +
               ")과 다릅니다.\r현재 입찰 정보로 내보낸 파일인지 확인하여 주십시오.";
    };
    // One scenario: the row-0 cells to write and the fault CheckHeaders must return, where an
    // empty fault means the headers pass.
    struct Case {
        std::map<int, const char*> row0; // text cells; column 6 as the number 7 when "#"
        std::string fault;
    } cases[] = {
        {{{1, "순번"}, {3, "공종명"}, {6, "수량"}}, ""},
        // Blanks at the ends pass; columns not read and columns after the last are free.
        {{{0, "코드"}, {1, " 순번\t"}, {3, "공종명  "}, {6, "\r수량"}, {7, "단가"}, {40, "x"}}, ""},
        {{{1, "순 번"}, {3, "공종명"}, {6, "수량"}}, message("B", "순 번", "순번")},
        {{{1, "순번"}, {6, "수량"}}, message("D", "", "공종명")},
        {{{1, "순번"}, {3, "공종명"}, {6, "설계수량"}}, message("G", "설계수량", "수량")},
        {{{1, "순번"}, {3, "공종명"}, {6, "#"}}, message("G", "7", "수량")},
        // The first column that differs is named.
        {{{1, "번호"}, {3, "규격"}, {6, "수량"}}, message("B", "번호", "순번")},
    };
    // Each case starts from a new workbook, so no cell from an earlier case remains.
    for (const Case& c : cases) {
        xls::TXlsWorkbook book;
        xls::TSheet& sheet = book.Sheets[0];
        for (const auto& [col, text] : c.row0) {
            // The "#" marker writes the number 7 instead of text. The check then reports "7", so a
            // number cell is compared through its text form.
            if (std::string_view(text) == "#")
                sheet.SetCellNumber(col, 0, 7);
            else
                sheet.SetCellText(col, 0, text);
        }
        sheet.SetCellText(3, 1, "공종명"); // a data row holding a header changes nothing
        EXPECT_EQ(CheckHeaders(sheet, read), c.fault) << c.fault;
    }
    // A job without headers reads any sheet.
    EXPECT_EQ(CheckHeaders(xls::TXlsWorkbook().Sheets[0], {}), "");
}

// The direct imports take their heading from the first used row: that row is judged and named.
TEST(ImportHeaders, AHeadingBelowRowZero) {
    xls::TXlsWorkbook book;
    xls::TSheet& sheet = book.Sheets[0];
    sheet.SetCellText(0, 2, "업종");
    sheet.SetCellText(1, 2, "공사명");
    // The third argument moves the header row to zero-based row 2, which the message then names as
    // the one-based row 3.
    EXPECT_EQ(CheckHeaders(sheet, {{0, "업종"}, {1, "공사명"}}, 2), "");
    EXPECT_EQ(CheckHeaders(sheet, {{0, "업종"}, {1, "국적"}}, 2),
              "3 번째 줄 B열의 제목(공사명)이 불러올 양식의 제목(국적)과 다릅니다.\r현재 입찰 "
              "정보로 내보낸 파일인지 확인하여 주십시오.");
    // Without that argument row 0 is judged, and it is empty here, so the same headers fail.
    EXPECT_NE(CheckHeaders(sheet, {{0, "업종"}}), "");
}

// ---- Statement rules ----------------------------------------------------------------------------

TEST(StatementRules, EditableRows) {
    struct Case {
        const char *itemClass, *kind;
        bool editable;
    } cases[] = {{"S", "0", true},  {"S", "5", true},  {"S", "8", true},   {"S", "05", true},
                 {"S", "58", true}, {"S", "1", false}, {"S", "4", false},  {"S", "9", false},
                 {"S", "", false},  {"S", "6", false}, {"S", "85", false}, {"G", "0", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsEditableRow(c.itemClass, c.kind), c.editable) << c.itemClass << c.kind;
}

// A grid row with a reference code and the same reference for all three prices.
TColumnGrid PricedRow(const std::string& reference, const std::string& stored = "1000",
                      const std::string& acode = "A01-0001") {
    // Two grid rows: row 0 stays empty and row 1 is the row under test, matching the row index 1
    // the tests pass.
    TColumnGrid grid(kStatementGridCols, 2);
    // The three stored prices and the three reference prices sit in consecutive columns from
    // gcMPrice and gcMsPrice, in the order of the three price names in the messages.
    for (int c = 0; c < 3; ++c) {
        grid.SetCell(gcMPrice + c, 1, stored);
        grid.SetCell(gcMsPrice + c, 1, reference);
    }
    // The reference code. The rule tests show a blank code leaves the row free of the pricing
    // rules.
    grid.SetCell(gcACode, 1, acode);
    return grid;
}

TEST(StatementRules, PricingRulesAtTheirBoundaries) {
    struct Case {
        int org;
        const char* kind;
        std::array<double, 3> prices;
        const char* reference;
        // The expected message starts with " 번째" and has no row number. The row number is put in
        // front by the row checker, as the StatementRow messages such as "2 번째" show.
        const char* message; // empty: passes
    } cases[] = {
        // Organisations 1 and 4: 99.7 % of the reference passes.
        {1, "3", {997, 997, 997}, "1000", ""},
        {1, "3", {996.9, 997, 997}, "1000", " 번째 줄의 재료비(996.9)는 표준시장단가 위반입니다."},
        {1,
         "A2",
         {997, 996.9, 997},
         "1000",
         " 번째 줄의 노무비(996.9)는 표준시장단가  위반입니다."},
        {1, "0", {1, 1, 1}, "1000", ""},
        {4, "2", {997, 997, 996.9}, "1000", " 번째 줄의 경비(996.9)는 표준시장단가 위반입니다."},
        {4, "3", {1, 1, 1}, "1000", ""},
        // Organisations 2 and 5: more than 99.7 %, and a reference of 0 is free.
        {2, "1", {997, 998, 998}, "1000", " 번째 줄의 재료비(997)는 실적단가 위반입니다."},
        {2, "1", {997.1, 997.1, 997.1}, "1000", ""},
        {5, "A1", {998, 998, 997}, "1000", " 번째 줄의 경비(997)는 실적단가 위반입니다."},
        {5, "2", {-5, 0, 0}, "0", ""},
        {2, "3", {1, 1, 1}, "1000", ""},
        // Organisation 3: the stored price may not change.
        {3, "1", {1000, 1000, 1000}, "", ""},
        {3,
         "2",
         {1000, 1001, 1000},
         "",
         " 번째 줄의 노무비(1001, 1000)는 실적단가 수정이 허용 되지 않습니다."},
        {3, "3", {5, 5, 5}, "", ""},
        // Organisations without a rule.
        {8, "1", {1, 1, 1}, "1000", ""},
    };
    // Judge way 3 and the reference price name are fixed. Only the organisation, bid kind and
    // prices vary.
    for (const Case& c : cases) {
        const TStatementSettings s{c.org, c.kind, 3, "표준시장단가"};
        const TColumnGrid grid = PricedRow(c.reference);
        // The reference is the same 1000 for all three prices, so the message names the first of
        // the three prices to fall short.
        EXPECT_EQ(CheckPricingRules(s, grid, 1, c.prices), c.message)
            << "org " << c.org << " kind " << c.kind << " " << c.prices[0];
    }
}

// Each pricing rule holds for exactly the bid kinds it names: a price far below the reference
// is a violation under those kinds and free under every other.
TEST(StatementRules, PricingRulesApplyToTheBidKindsTheyName) {
    // "0", "A0" and their kin are never ruled below; the A-prefixed kinds follow the rules of
    // their plain counterparts where a rule names them.
    const char* const kinds[] = {"0", "1", "2", "3", "A0", "A1", "A2", "A3"};
    const struct {
        int org;
        std::set<std::string> ruled;
        const char* message;
    } rules[] = {
        {1, {"1", "A1", "2", "A2", "3", "A3"}, " 번째 줄의 재료비(1)는 표준시장단가 위반입니다."},
        {4, {"1", "A1", "2"}, " 번째 줄의 재료비(1)는 표준시장단가 위반입니다."},
        {2, {"1", "A1", "2"}, " 번째 줄의 재료비(1)는 실적단가 위반입니다."},
        {5, {"1", "A1", "2"}, " 번째 줄의 재료비(1)는 실적단가 위반입니다."},
        {3, {"1", "A1", "2"}, " 번째 줄의 재료비(1, 1000)는 실적단가 수정이 허용 되지 않습니다."},
    };
    // Every other organisation has no rule of its own.
    for (int org = 1; org <= 19; ++org)
        for (const char* kind : kinds) {
            std::string expected;
            for (const auto& rule : rules)
                if (rule.org == org && rule.ruled.count(kind)) expected = rule.message;
            const TStatementSettings s{org, kind, 3, "표준시장단가"};
            // Only the first price (1) is far below its reference of 1000. The other two equal it,
            // so each ruled case names only the first price.
            EXPECT_EQ(CheckPricingRules(s, PricedRow("1000"), 1, {1, 1000, 1000}), expected)
                << "org " << org << " kind " << kind;
        }
}

// Which rows get their quantity (and, for organisation 3, their prices) written back.
TEST(StatementRules, WriteBackByJobOrganisationBidKindAndJudgeWay) {
    const char* const kinds[] = {"0", "1", "2", "3", "A0", "A1", "A2", "A3"};
    // The judge ways tried, and under which jobs 50 and 89 write quantities for every organisation
    // but 3.
    const std::set<int> anyJudgeWay = {1, 2, 3, 4, 5, 6, 7, 11};
    const std::set<int> quantityJudgeWays = {3, 4, 6};
    const struct {
        int code, org;
        std::set<std::string> quantityKinds;
        std::set<int> judgeWays;
    } cases[] = {
        {2, 1, {"1", "A1", "2", "3", "A3"}, quantityJudgeWays},
        {2, 3, {"1", "A1", "2"}, quantityJudgeWays},
        {50, 5, {"1", "A1", "2", "3"}, anyJudgeWay},
        {50, 3, {"1", "A1", "2"}, quantityJudgeWays},
        {89, 8, {"1", "A1", "2"}, anyJudgeWay},
        {89, 3, {"1", "A1", "2"}, quantityJudgeWays},
    };
    for (const auto& c : cases)
        for (const char* kind : kinds)
            for (int judgeWay : anyJudgeWay)
                for (bool reference : {false, true}) {
                    // StatementWrites reports whether the row's quantity and prices are written
                    // back. It depends on the job's definition, the settings and whether the row
                    // has a reference price.
                    const TStatementWrites w =
                        StatementWrites(StatementDef(c.code), {c.org, kind, judgeWay, "실적공사비"},
                                        reference);
                    const std::string where = "job " + std::to_string(c.code) + " org " +
                                              std::to_string(c.org) + " kind " + kind +
                                              " judge way " + std::to_string(judgeWay);
                    // A quantity is written only when both the bid kind and the judge way are
                    // named for that job and organisation; organisation 3 has a narrower list of
                    // kinds and judge ways than the others.
                    EXPECT_EQ(w.quantity,
                              c.quantityKinds.count(kind) > 0 && c.judgeWays.count(judgeWay) > 0)
                        << where;
                    // Organisation 3 keeps the prices of rows that have a reference price.
                    EXPECT_EQ(w.prices, c.org != 3 || !reference) << where;
                }
}

// The sub-contract and later judge-way variants choose their writers by their own rules: job
// 114 writes only for organisation 1, and every organisation's prices, organisation 3's
// included, are written by 137 and 140.
TEST(StatementRules, WriteBackOfTheVariants) {
    const char* const kinds[] = {"0", "1", "2", "3", "4", "A2", "A3"};
    const struct {
        int code;
        std::set<std::string> quantityKinds;
        std::set<int> judgeWays;
    } cases[] = {
        {114, {"2", "3", "4"}, {7, 14}},
        {137, {"2"}, {6}},
        {140, {"2", "3"}, {7, 14}},
    };
    // Organisations 1, 2, 3 and 8 by seven kinds (including "4", which no earlier list names),
    // five judge ways and both reference states.
    for (const auto& c : cases)
        for (int org : {1, 2, 3, 8})
            for (const char* kind : kinds)
                for (int judgeWay : {3, 6, 7, 8, 14})
                    for (bool reference : {false, true}) {
                        const TStatementWrites w =
                            StatementWrites(StatementDef(c.code),
                                            {org, kind, judgeWay, "실적공사비"}, reference);
                        // Job 114 writes nothing for any organisation but 1, while jobs 137 and
                        // 140 write for every organisation tried, whatever the reference state.
                        const bool writes = c.code != 114 || org == 1;
                        const std::string where = "job " + std::to_string(c.code) + " org " +
                                                  std::to_string(org) + " kind " + kind +
                                                  " judge way " + std::to_string(judgeWay);
                        EXPECT_EQ(w.prices, writes) << where;
                        EXPECT_EQ(w.quantity, writes && c.quantityKinds.count(kind) > 0 &&
                                                  c.judgeWays.count(judgeWay) > 0)
                            << where;
                    }
}

TEST(StatementRules, RowsWithoutReferenceCodeAreFreeAndAnEmptyReferenceRaises) {
    const TStatementSettings s{1, "1", 3, "표준시장단가"};
    // A reference code of blanks counts as no code, so the empty reference prices are never read
    // and the row passes.
    EXPECT_EQ(CheckPricingRules(s, PricedRow("", "1000", "  "), 1, {1, 1, 1}), "");
    // With a real reference code, the empty reference is read through the strict conversion and
    // its error leaves CheckPricingRules as an exception, not as a returned message.
    EXPECT_EQ(ErrorOf([&] {
                  CheckPricingRules(s, PricedRow(""), 1, {1, 1, 1});
              }),
              "'' is not a valid floating point value");
    const TStatementSettings s2{2, "1", 3, "실적공사비"};
    EXPECT_EQ(ErrorOf([&] {
                  // A reference with a thousands separator is refused the same way, even though it
                  // would read as an amount.
                  CheckPricingRules(s2, PricedRow("1,000"), 1, {1, 1, 1});
              }),
              "'1,000' is not a valid floating point value");
}

TEST(StatementRules, QuantityWrittenWithTheDesignQuantitysDecimals) {
    struct Case {
        int org;
        const char *qty, *design;
        double expected;
    } cases[] = {
        {2, "3.456", "12.5", 3.4}, {2, "3.456", "12", 3},     {3, "-3.456", "1234.25", -3.45},
        {7, "2.9999", "", 2},      {7, "0.29", "0.01", 0.29}, {5, "3.456", "12", 3.456},
        {1, "-10", "10", -10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(QuantityToWrite(c.org, c.qty, c.design), c.expected)
            << c.org << " " << c.qty << " " << c.design;
}

// ---- A statement row against its sheet row
// --------------------------------------------------------

class StatementRow : public ::testing::Test {
protected:
    // book is declared before sheet and so is built first, which lets the reference to its first
    // sheet be bound here. Reset then gives grid its row.
    StatementRow() : sheet(book.Sheets[0]) { Reset(); }
    // The row as the database holds it (a passing check overwrites the accepted values).
    void Reset() {
        // Each Reset builds a fresh grid, so values a passing check wrote into the grid do not
        // carry over to the next case.
        grid = TColumnGrid(kStatementGridCols, 2);
        // Design quantity 10 in gcOriQty is what the quantity-change tests add the change to, so a
        // change of -10 sums to 0 and -10.5 below it.
        SetGrid({{gcDetailCd, "1000004"},
                 {gcName, "액체방수"},
                 {gcSize, "2차"},
                 {gcUnit, "M2"},
                 {gcQty, "1992.92"},
                 {gcMPrice, "2289"},
                 {gcMPrice + 1, "8974"},
                 {gcMPrice + 2, "0"},
                 {gcBPCd, "1"},
                 {gcMNegative, "N"},
                 {gcMNegative + 1, "N"},
                 {gcMNegative + 2, "N"},
                 {gcClass, "S"},
                 {gcKind, "0"},
                 {gcOriQty, "10"},
                 {gcNum, "1.3"}});
    }
    // Every pair writes into grid row 1, the row the checks judge.
    void SetGrid(std::initializer_list<std::pair<int, const char*>> cells) {
        for (const auto& [col, text] : cells) grid.SetCell(col, 1, text);
    }
    // The sheet row as the export writes it, for the layout of the judge way.
    void SheetRow(int judgeWay, double qty, std::array<double, 3> prices) {
        // The layout chooses the columns for the judge way. Under judge ways 3 and 4 the quantity
        // column holds the quantity change, and the prices sit one column to the right.
        const TStatementSheetLayout& l = StatementSheetLayout(judgeWay);
        // Clearing first keeps cells that a test set by hand from staying in place for the next
        // SheetRow.
        sheet.ClearContent();
        sheet.SetCellText(l.seq.col, 1, "1000004");
        sheet.SetCellText(l.num.col, 1, "1.3");
        sheet.SetCellText(l.name.col, 1, "액체방수");
        sheet.SetCellText(l.size.col, 1, "2차");
        sheet.SetCellText(l.unit.col, 1, "M2");
        // The quantity and the prices are written as numbers, and the identifying columns as text,
        // as the export writes them.
        sheet.SetCellNumber(l.qty.col, 1, qty);
        for (std::size_t c = 0; c < 3; ++c) sheet.SetCellNumber(l.prices[c].col, 1, prices[c]);
    }
    // Defaults are bid kind "1" and judge way 3, the design layout, with the reference price name
    // fixed.
    std::string Check(int org, const char* kind = "1", int judgeWay = 3) {
        return CheckStatementRow({org, kind, judgeWay, "표준시장단가"}, sheet, grid, 1);
    }

    // Declaration order matters: sheet refers into book, so book must stay above it.
    xls::TXlsWorkbook book;
    xls::TSheet& sheet;
    TColumnGrid grid;
};

TEST_F(StatementRow, PricesAreTruncatedPerOrganisation) {
    struct Case {
        int org;
        double price;
        const char* stored;
    } cases[] = {{1, 1234.56, "1234.5"}, {1, -1234.56, "-1234.5"},    {5, 1234.56, "1234.5"},
                 {3, 1234.56, "1234"},   {3, -1234.56, "-1234"},      {8, 1234.56, "1234"},
                 {7, 0.29, "0.2"},       {1, 2.9999999999999996, "3"}};
    for (const Case& c : cases) {
        Reset();
        SetGrid({{gcMNegative, "Y"}, {gcMNegative + 1, "Y"}, {gcMNegative + 2, "Y"}});
        // The quantity 1.23456 is cut to four decimals, 1.2345, whatever the organisation's price
        // digits.
        SheetRow(3, 1.23456, {c.price, 0, 0});
        ASSERT_EQ(Check(c.org, "0"), "") << c.org << " " << c.price;
        EXPECT_EQ(grid.Cell(gcMPrice, 1), c.stored) << c.org << " " << c.price;
        EXPECT_EQ(grid.Cell(gcQty, 1), "1.2345");
    }
}

TEST_F(StatementRow, NumbersBeyondWhatTheColumnKeepsAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A cell out of range, and an amount out of range, both in row 2.
    auto cell = [](const char* what) {
        return std::string("2번째 줄의 ") + what + " 허용 범위를 벗어난 값입니다.";
    };
    // Messages for a price whose product with the quantity goes beyond what an amount keeps. The
    // message names both factors.
    auto amount = [](const char* what) {
        return std::string("2번째 줄의 ") + what + "의 곱은 허용 범위를 벗어난 값입니다.";
    };
    struct Case {
        int org;
        const char* kind; // item kind: "0" is priced, "4" is not
        int way;
        double qty;
        std::array<double, 3> prices;
        const char *stored, *design; // grid quantity and design quantity
        std::string fault;
    } cases[] = {
        // One decimal for organisation 5: the largest price kept has 15 digits.
        {5, "0", 3, 1, {99999999999999.9, 0, 0}, "0", "0", ""},
        {5, "0", 3, 1, {1e14, 0, 0}, "0", "0", cell("재료비(100000000000000)는")},
        {5, "0", 3, 1, {0, 0, -1e14}, "0", "0", cell("경비(-100000000000000)는")},
        // Whole prices for organisation 3.
        {3, "0", 3, 0, {0, 999999999999999, 0}, "0", "0", ""},
        {3, "0", 3, 0, {0, 0, 1e15}, "0", "0", cell("경비(1E15)는")},
        // Quantities keep four decimals.
        {5, "0", 3, 99999999999.5, {0, 0, 0}, "0", "0", ""},
        {5, "0", 3, 1e11, {0, 0, 0}, "0", "0", cell("증감수량(100000000000)은")},
        {5, "0", 1, -inf, {0, 0, 0}, "0", "0", cell("수량(-INF)은")},
        // Not numbers at all.
        {5, "0", 3, 0, {nan, 0, 0}, "0", "0", cell("재료비(NaN)는")},
        {1, "0", 3, 0, {0, inf, 0}, "0", "0", cell("노무비(INF)는")},
        {5, "0", 3, 0, {0, 0, 1.7e308}, "0", "0", cell("경비(1.7E308)는")},
        // Amounts: with the sheet's quantity, the design quantity plus the change, or the
        // stored quantity, whichever is larger.
        {5, "0", 3, 1000, {999999999999.9, 0, 0}, "0", "0", ""},
        {5, "0", 3, 1000, {1e12, 0, 0}, "0", "0", amount("재료비(1000000000000)와 수량(1000)")},
        {5, "0", 3, 600, {0, 0, 1e12}, "0", "400", amount("경비(1000000000000)와 수량(1000)")},
        {5, "0", 1, 600, {0, 0, 1e12}, "0", "400", ""},
        {5, "0", 3, 0, {0, 1e12, 0}, "1000", "0", amount("노무비(1000000000000)와 수량(1000)")},
        // Rows that are never written are not judged.
        {5, "4", 3, inf, {inf, 0, 0}, "0", "0", ""},
    };
    for (const Case& c : cases) {
        Reset();
        // c.kind is the grid's item kind, while the bid kind passed to Check stays "1".
        SetGrid({{gcQty, c.stored}, {gcOriQty, c.design}, {gcKind, c.kind}});
        // All three negative flags are "Y" here, so no case trips the negative-price check.
        for (int i = 0; i < 3; ++i) grid.SetCell(gcMNegative + i, 1, "Y");
        SheetRow(c.way, c.qty, c.prices);
        EXPECT_EQ(Check(c.org, "1", c.way), c.fault) << c.org << " " << c.qty << " " << c.prices[0]
                                                     << " " << c.prices[1] << " " << c.prices[2];
    }
    // What passes at the bounds is kept digit for digit.
    Reset();
    SetGrid({{gcQty, "0"}, {gcOriQty, "0"}});
    SheetRow(3, 1, {99999999999999.9, 0, 0});
    ASSERT_EQ(Check(5), "");
    // The price at the bound is stored with all 15 digits, so no rounding takes place on the way
    // into the grid.
    EXPECT_EQ(grid.Cell(gcMPrice, 1), "99999999999999.9");
    Reset();
    SetGrid({{gcQty, "0"}, {gcOriQty, "0"}});
    SheetRow(3, 99999999999.5, {0, 0, 0});
    ASSERT_EQ(Check(5), "");
    EXPECT_EQ(grid.Cell(gcQty, 1), "99999999999.5");
}

TEST_F(StatementRow, ReferenceRowsOfOrganisationEightAreJudgedForTheirNumbers) {
    // Their text checks are skipped, but organisation 8 still writes their prices.
    Reset();
    // A reference row: a reference code and reference prices. The stored quantity is 0, so only
    // the sheet decides the amount.
    SetGrid({{gcACode, "A01-0005"},
             {gcMsPrice, "2380"},
             {gcMsPrice + 1, "9329"},
             {gcMsPrice + 2, "0"},
             {gcQty, "0"}});
    SheetRow(3, 0, {2289, std::numeric_limits<double>::infinity(), 0});
    // The text checks of organisation 8's reference rows are skipped, but the infinite labour
    // price still meets the range check.
    EXPECT_EQ(Check(8), "2번째 줄의 노무비(INF)는 허용 범위를 벗어난 값입니다.");
    SheetRow(3, 0, {2289, 8974, 0});
    EXPECT_EQ(Check(8), "");
}

TEST_F(StatementRow, QuantityChangeMayTakeTheDesignQuantityAwayButNoMore) {
    // A change of -10 against the design quantity 10 sums to 0, which is allowed, and the change
    // itself is stored as the quantity.
    SheetRow(3, -10, {2289, 8974, 0});
    EXPECT_EQ(Check(5), "");
    EXPECT_EQ(grid.Cell(gcQty, 1), "-10");
    SheetRow(3, -10.5, {2289, 8974, 0});
    // -10.5 + 10 is below zero. The message names both the change and the design quantity.
    EXPECT_EQ(Check(5), "2번째 줄의 증감수량(-10.5)과 설계수량(10)의 합은 음(-)의 값을 가질 수 "
                        "없습니다.");
    // Other judge ways read the quantity column and have no such rule.
    SheetRow(1, -10.5, {2289, 8974, 0});
    // Under judge way 1 the sheet carries the quantity, not a change, so the sum rule does not
    // apply.
    EXPECT_EQ(Check(5, "1", 1), "");
    // Text in the change column.
    SheetRow(4, 0, {2289, 8974, 0});
    // Judge way 4 also puts the change in column 7, so text there is refused like any text in a
    // number column.
    sheet.SetCellText(7, 1, "열");
    EXPECT_EQ(Check(5, "1", 4), "2번째 줄의 증감수량(열)은 문자가 허용되지 않습니다.");
}

TEST_F(StatementRow, TheFirstStepThatFailsIsReported) {
    // A text price, a wrong name and a negative price: the text comes first.
    SheetRow(3, 0, {-1, 8974, 0});
    // Column 9 is the second price under the design layout, and column 3 the name.
    sheet.SetCellText(9, 1, "1,200");
    sheet.SetCellText(3, 1, "방수");
    // Three faults at once: the text price is reported, so text checks run before the name
    // comparison and the sign check.
    EXPECT_EQ(Check(5), "2번째 줄의 노무비(1,200)는 문자가 허용되지 않습니다.");
    // A text "0" reads as the number 0 and is no longer a text fault, so the name mismatch comes
    // next.
    sheet.SetCellText(9, 1, "0"); // a text "0" is taken as 0
    EXPECT_EQ(Check(5), "2 번째 줄의 공종명(방수, 액체방수)이 원래 입찰 Data와 다릅니다.");
    // The name with blanks around it matches once trimmed, leaving the negative price as the only
    // fault.
    sheet.SetCellText(3, 1, " 액체방수 ");
    EXPECT_EQ(Check(5, "0"), "2 번째 줄의 재료비(-1, 2289)는 음(-)의 단가가 허용이 되지 않습니다.");
    // A failed row does not write its sheet values into the grid: the stored 2289 remains.
    EXPECT_EQ(grid.Cell(gcMPrice, 1), "2289"); // a failed row keeps its grid values
}

TEST_F(StatementRow, SequenceIsNumericAndItemNumberIsText) {
    SheetRow(3, 0, {2289, 8974, 0});
    // The sequence is compared as a number, so a number cell of 1000004 matches the stored text.
    sheet.SetCellNumber(1, 1, 1000004); // a number where the export wrote text
    EXPECT_EQ(Check(5), "");
    sheet.SetCellText(1, 1, "1000005");
    EXPECT_EQ(Check(5), "2 번째 줄의 순번(1000005, 1000004)이 원래 입찰 Data와 다릅니다.");
    SheetRow(3, 0, {2289, 8974, 0});
    // The item number is compared as text, so "1.30" differs from the stored "1.3" although they
    // are equal as numbers.
    sheet.SetCellText(2, 1, "1.30");
    EXPECT_EQ(Check(5), "2 번째 줄의 번호(1.30, 1.3)이 원래 입찰 Data와 다릅니다.");
    SheetRow(3, 0, {2289, 8974, 0});
    sheet.SetCellText(5, 1, "M3");
    EXPECT_EQ(Check(5), "2 번째 줄의 단위(M3, M2)이 원래 입찰 Data와 다릅니다.");
    // Size and unit are not compared on headings.
    SetGrid({{gcClass, "G"}});
    EXPECT_EQ(Check(5), "");
}

TEST_F(StatementRow, NegativePricesByFlagOrAlways) {
    struct Case {
        int org;
        const char* kind;
        const char* flag;
        bool refused;
    } cases[] = {{1, "1", "Y", false}, {1, "1", "N", true},  {3, "2", "Y", false},
                 {5, "0", "Y", false}, {5, "A0", "N", true}, {5, "A0", "Y", false},
                 {5, "1", "Y", true},  {2, "A3", "Y", true}, {2, "3", "", true}};
    for (const Case& c : cases) {
        Reset();
        SetGrid({{gcMNegative + 2, c.flag}});
        // Only the third price is negative, and its stored value is 0, so each refusal names (-3,
        // 0).
        SheetRow(3, 0, {2289, 8974, -3});
        const std::string fault = Check(c.org, c.kind);
        EXPECT_EQ(fault,
                  c.refused ? "2 번째 줄의 경비(-3, 0)는 음(-)의 단가가 허용이 되지 않습니다." : "")
            << c.org << " " << c.kind << " " << c.flag;
    }
}

// The organisations and bid kinds each row rule names, against every organisation 1 to 19 and
// every bid kind: negative prices by flag, whole prices, reference rows left unjudged.
TEST_F(StatementRow, RulesHoldForTheOrganisationsAndBidKindsTheyName) {
    const char* const kinds[] = {"0", "1", "2", "3", "A0", "A1", "A2", "A3"};
    for (int org = 1; org <= 19; ++org) {
        for (const char* kind : kinds) {
            // A negative price is free where the flags decide and the flag allows it.
            const bool byFlag =
                std::string(kind) == "0" || std::string(kind) == "A0" || org == 1 || org == 3;
            Reset();
            SetGrid({{gcMNegative + 2, "Y"}});
            SheetRow(3, 0, {2289, 8974, -3});
            EXPECT_EQ(Check(org, kind),
                      byFlag ? ""
                             : "2 번째 줄의 경비(-3, 0)는 음(-)의 단가가 허용이 되지 않습니다.")
                << "org " << org << " kind " << kind;
        }
        // Organisations 3 and 8 keep whole prices.
        Reset();
        // 2289.56 keeps one decimal as 2289.5, except for organisations 3 and 8, which store 2289.
        SheetRow(3, 0, {2289.56, 8974, 0});
        ASSERT_EQ(Check(org, "0"), "") << org;
        EXPECT_EQ(grid.Cell(gcMPrice, 1), org == 3 || org == 8 ? "2289" : "2289.5") << org;
        // ... and do not judge the cells of rows with a reference code.
        Reset();
        SetGrid(
            {{gcACode, "A01-0005"}, {gcMsPrice, "0"}, {gcMsPrice + 1, "0"}, {gcMsPrice + 2, "0"}});
        SheetRow(3, 0, {2289, 8974, 0});
        // Column 8 is the first price under the design layout. Text there is skipped only by
        // organisations 3 and 8 on a reference row.
        sheet.SetCellText(8, 1, "abc");
        EXPECT_EQ(Check(org, "0"),
                  org == 3 || org == 8 ? "" : "2번째 줄의 재료비(abc)는 문자가 허용되지 않습니다.")
            << org;
    }
}

// The quantity change and the prices one column right under judge ways 3 and 4 only.
TEST(StatementRules, DesignQuantityLayoutForJudgeWaysThreeAndFour) {
    for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
        const TStatementSheetLayout& l = StatementSheetLayout(judgeWay);
        // Only judge ways 3 and 4 move the quantity to column 7 and the first price to column 8.
        // Every other way in 0 to 15 uses columns 6 and 7.
        const bool design = judgeWay == 3 || judgeWay == 4;
        EXPECT_EQ(l.qty.col, design ? 7 : 6) << judgeWay;
        EXPECT_EQ(l.prices[0].col, design ? 8 : 7) << judgeWay;
    }
}

TEST_F(StatementRow, OrganisationsThreeAndEightSkipCellChecksOfReferenceRows) {
    auto withReference = [&] {
        Reset();
        SetGrid({{gcACode, "A01-0005"},
                 {gcMsPrice, "2380"},
                 {gcMsPrice + 1, "9329"},
                 {gcMsPrice + 2, "0"}});
    };
    withReference();
    // A change of -20 against the design quantity 10 would break the sum rule, yet organisations 3
    // and 8 pass. Their reference rows skip that check as well as the text check.
    SheetRow(3, -20, {2289, 8974, 0});
    sheet.SetCellText(8, 1, "abc");
    EXPECT_EQ(Check(8), "");
    EXPECT_EQ(Check(3, "0"), "");
    // Organisation 1 judges the same row and stops at the first fault, the text price.
    EXPECT_EQ(Check(1, "0"), "2번째 줄의 재료비(abc)는 문자가 허용되지 않습니다.");
    // Organisation 3 refuses the change of a reference price under bid kinds 1, A1 and 2.
    withReference();
    SheetRow(3, 0, {2300, 8974, 0});
    // The stored first price is 2289 while its reference is 2380. Organisation 3 compares the
    // sheet with the stored value and refuses 2300 under kind A1.
    EXPECT_EQ(Check(3, "A1"),
              "2 번째 줄의 재료비(2300, 2289)는 실적단가 수정이 허용 되지 않습니다.");
}

// ---- The rows of the variants against every organisation, bid kind and judge way ---------------

const char* const kBidKinds[] = {"0", "1", "2", "3", "A0", "A1", "A2", "A3"};

// Both overloads test membership in a short literal list. The string form compares contents, not
// pointers.
bool In(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
bool In(const std::string& value, std::initializer_list<const char*> set) {
    return std::any_of(set.begin(), set.end(), [&](const char* s) { return value == s; });
}

// Import jobs 114, 137 and 140 read the itemised sheet with rules of their own.
TEST_F(StatementRow, VariantsOfTheItemisedImportJudgeWhatTheirRowsName) {
    // The variants take their settings from a TGlobal. The file format version is a string, and an
    // empty version is the default.
    const auto check = [&](int code, int org, const char* kind, int judgeWay,
                           const char* version = "") {
        TGlobal g;
        g.iOrgNo = org;
        g.sBidKind = kind;
        g.iJudgeWay = judgeWay;
        g.sFileSpecVer = version;
        g.sRefPriceName = "표준시장단가";
        return CheckStatementRow(StatementDef(code), g, sheet, grid, 1);
    };
    // The row's negative flag is "N" after Reset, so a negative third price with stored value 0
    // gives this message wherever negatives are ruled.
    const std::string negative = "2 번째 줄의 경비(-3, 0)는 음(-)의 단가가 허용이 되지 않습니다.";
    const struct {
        int code;
        // The judge ways whose sheet uses the design layout for that job; the first of them is
        // used for the price cases.
        std::set<int> designWays; // the quantity change and the prices one column right
        // These predicates of organisation and bid kind say where the job judges a price floor,
        // where it rules negatives, and whether it reads the row's values at all.
        std::function<bool(int, const std::string&)> floor, negatives, readsValues;
        const char* violation;
    } jobs[] = {
        {114,
         {7, 14},
         [](int org, const std::string& k) {
             return org == 1 && In(k, {"2", "3"});
         },
         [](int org, const std::string& k) {
             return org == 1 && In(k, {"2", "A2", "3", "A3"});
         },
         [](int org, const std::string&) { return org == 1; },
         "2 번째 줄의 재료비(1)는 표준시장단가 위반입니다."},
        {137,
         {6},
         [](int, const std::string& k) { return k == "2"; },
         [](int org, const std::string&) { return org == 8; },
         [](int, const std::string&) { return true; },
         "2 번째 줄의 재료비(1)는 표준시장단가 위반입니다."},
        {140,
         {7},
         [](int, const std::string& k) {
             return In(k, {"1", "A1", "2", "A2", "3", "A3"});
         },
         [](int org, const std::string&) { return org == 1; },
         [](int, const std::string&) { return true; },
         "2 번째 줄의 재료비(1)는 표준시장단가 위반입니다."},
    };
    for (const auto& job : jobs) {
        const int way = *job.designWays.begin();
        for (int org = 1; org <= 19; ++org)
            for (const char* kind : kBidKinds) {
                const std::string where = "job " + std::to_string(job.code) + " org " +
                                          std::to_string(org) + " kind " + kind;
                // A price far below its reference.
                Reset();
                // The reference 1000 for the first price against a sheet price of 1 is far below
                // any floor, so it fails wherever the floor applies.
                SetGrid({{gcACode, "A01-0005"},
                         {gcMsPrice, "1000"},
                         {gcMsPrice + 1, "0"},
                         {gcMsPrice + 2, "0"}});
                SheetRow(3, 0, {1, 8974, 0});
                EXPECT_EQ(check(job.code, org, kind, way),
                          job.readsValues(org, kind) && job.floor(org, kind) ? job.violation : "")
                    << where;
                // A negative price the row's flag refuses; the organisation 1 flag "Y" keeps it.
                Reset();
                SheetRow(3, 0, {2289, 8974, -3});
                // A negative price is refused only where the job both reads the row and rules
                // negatives for the pair.
                EXPECT_EQ(check(job.code, org, kind, way),
                          job.readsValues(org, kind) && job.negatives(org, kind) ? negative : "")
                    << where;
                // With the row's flag set to "Y", the same negative price passes under every job,
                // organisation and kind.
                SetGrid({{gcMNegative + 2, "Y"}});
                EXPECT_EQ(check(job.code, org, kind, way), "") << where;
            }
        // The judge ways whose sheet carries the quantity change.
        for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
            Reset();
            // Outside the design ways the sheet is laid out for judge way 1, and the text goes
            // into column 6, its quantity column. Only the design ways report text in the change
            // column.
            SheetRow(job.designWays.count(judgeWay) ? 3 : 1, 0, {2289, 8974, 0});
            sheet.SetCellText(job.designWays.count(judgeWay) ? 7 : 6, 1, "abc");
            EXPECT_EQ(check(job.code, 1, "2", judgeWay),
                      job.designWays.count(judgeWay)
                          ? "2번째 줄의 증감수량(abc)은 문자가 허용되지 않습니다."
                          : "")
                << "job " << job.code << " judge way " << judgeWay;
        }
    }
    // Job 114 takes the quantity change under judge way 8 when the bid has a file format version.
    Reset();
    SheetRow(3, -20, {2289, 8974, 0});
    // With version "7.9", judge way 8 reads the change column for job 114, so the change of -20
    // against the design quantity 10 is refused.
    EXPECT_EQ(check(114, 1, "2", 8, "7.9"),
              "2번째 줄의 증감수량(-20)과 설계수량(10)의 합은 음(-)의 값을 가질 수 없습니다.");
    Reset();
    SheetRow(1, -20, {2289, 8974, 0});
    // Without a version, judge way 8 reads the plain quantity, and -20 passes.
    EXPECT_EQ(check(114, 1, "2", 8), "");
}

// Job 96's sheet: 순번, 공종명, 규격, 단위, 설계수량, 증감수량 and the three prices; job 159's has
// no quantities and the prices from column 5. Organisation 10's rows carry the stamps.
class VariantRow : public ::testing::Test {
protected:
    VariantRow() : sheet(book.Sheets[0]) {}
    // A 24-column grid whose row 1 carries a reference price of 1000 for the first price. The kind
    // and reference code vary, and an empty code makes a row without a reference.
    void Reset(const char* kind = "0", const char* acode = "") {
        grid = TColumnGrid(24, 2);
        const std::pair<int, const char*> cells[] = {
            {gcDetailCd, "1000004"}, {gcName, "액체방수"},   {gcSize, "2차"},
            {gcUnit, "M2"},          {gcQty, "1992.92"},     {gcMPrice, "2289"},
            {gcMPrice + 1, "8974"},  {gcMPrice + 2, "0"},    {gcBPCd, "1"},
            {gcMNegative, "N"},      {gcMNegative + 1, "N"}, {gcMNegative + 2, "N"},
            {gcClass, "S"},          {gcOriQty, "10"},       {gcMsPrice, "1000"},
            {gcMsPrice + 1, "8974"}, {gcMsPrice + 2, "0"}};
        for (const auto& [col, text] : cells) grid.SetCell(col, 1, text);
        grid.SetCell(gcKind, 1, kind);
        grid.SetCell(gcACode, 1, acode);
    }
    void SheetRow(int org, std::array<double, 3> prices, bool pricesOnly = false) {
        sheet.ClearContent();
        // For organisation 10 the sequence cell holds "[reg]", the same string Check passes to the
        // checker as its first marker.
        sheet.SetCellText(0, 1, org == 10 && !pricesOnly ? "[reg]" : "1000004");
        sheet.SetCellText(1, 1, "액체방수");
        sheet.SetCellText(2, 1, "2차");
        sheet.SetCellText(3, 1, "M2");
        if (!pricesOnly) {
            sheet.SetCellNumber(4, 1, 10);
            sheet.SetCellNumber(5, 1, 0);
        }
        // Job 96's sheet has the prices from column 6. The prices-only sheet of job 159 has them
        // from column 5, since it has no quantity columns.
        for (int c = 0; c < 3; ++c)
            sheet.SetCellNumber((pricesOnly ? 5 : 6) + c, 1, prices[std::size_t(c)]);
        // Organisation 10's rows also carry "_hidden/" far to the right, matching the second
        // string Check passes.
        if (org == 10) sheet.SetCellText(100, 1, "_hidden/");
    }
    std::string Check(int org, const char* kind, int judgeWay = 3, double version = 7.8,
                      bool pricesOnly = false) {
        // The settings wrap the common statement settings with the file format version as a number
        // and whether the sheet carries prices only.
        const TVariantSettings v{{org, kind, judgeWay, "표준시장단가"}, 0, version, pricesOnly};
        return CheckVariantStatementRow(v, sheet, grid, 1, "[reg]", "_hidden/");
    }

    xls::TXlsWorkbook book;
    xls::TSheet& sheet;
    TColumnGrid grid;
};

// Organisation 13 prices by its labour ratio and total, so its rows are judged apart (the
// import job's own tests); every other organisation is tried here.
TEST_F(VariantRow, PricingRulesForTheOrganisationsAndBidKindsTheyName) {
    const std::string violation = "2 번째 줄의 재료비(1)는 표준시장단가 위반입니다.";
    const std::string atFloor = "2 번째 줄의 재료비(997)는 표준시장단가 위반입니다.";
    for (double version : {7.8, 7.9})
        for (int org = 1; org <= 19; ++org) {
            if (org == 13) continue;
            // Organisation 8 changes rule at version 7.8: up to 7.8 it is in the group judged by
            // the sum-style rule, and above 7.8 it joins the floor group.
            const bool floor = In(org, {4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19}) ||
                               (org == 8 && version > 7.8);
            const bool sum = In(org, {2, 7}) || (org == 8 && version <= 7.8);
            for (const char* kind : kBidKinds) {
                const std::string k = kind;
                // The floor group rules kinds "2" and "3". The other group rules "1", "A1", "2"
                // and "A2". Everyone else is never ruled.
                const bool ruled = floor ? In(k, {"2", "3"}) : sum && In(k, {"1", "A1", "2", "A2"});
                const std::string where = "org " + std::to_string(org) + " kind " + k +
                                          " version " + std::to_string(version);
                for (const char* acode : {"A01-0005", ""}) {
                    Reset("0", acode);
                    SheetRow(org, {1, 8974, 0});
                    // A row without a reference code is never judged against the floor, even where
                    // the kind is ruled.
                    EXPECT_EQ(Check(org, kind, 3, version), ruled && *acode ? violation : "")
                        << where << " code " << acode;
                }
                // Exactly 99.7 %: only organisation 8's older rule refuses it.
                Reset("0", "A01-0005");
                SheetRow(org, {997, 8974, 0});
                // A price of 997 is exactly 99.7 % of 1000. Only organisation 8's rule up to 7.8
                // refuses it, so the others allow a price at the floor.
                EXPECT_EQ(Check(org, kind, 3, version),
                          ruled && org == 8 && version <= 7.8 ? atFloor : "")
                    << where;
            }
        }
}

TEST_F(VariantRow, NegativePricesForTheOrganisationsAndBidKindsTheyName) {
    for (int org = 1; org <= 19; ++org) {
        if (org == 13) continue;
        for (const char* kind : kBidKinds) {
            const std::string k = kind;
            const bool kinds0 = In(k, {"0", "A0"});
            const bool flagGroup = !kinds0 && In(org, {5, 14, 15, 16, 17, 18, 19});
            // A negative price is left to the flag under kinds "0" and "A0", under every kind for
            // organisations 1, 3, 6, 9, 10 and 11, and under kind "2" for all of them. Otherwise
            // it is refused.
            const bool byFlag = kinds0 || flagGroup || In(org, {1, 3, 6, 9, 10, 11}) || k == "2";
            const std::string where = "org " + std::to_string(org) + " kind " + k;
            Reset();
            grid.SetCell(gcMNegative + 2, 1, "Y");
            SheetRow(org, {2289, 8974, -3});
            EXPECT_EQ(Check(org, kind),
                      byFlag ? ""
                             : "2 번째 줄의 경비(-3, 0)는 음(-)의 단가가 허용이 되지 않습니다.")
                << where;
            // The flag "Y" asks for a negative price where the flags decide both ways.
            Reset();
            grid.SetCell(gcMNegative + 2, 1, "Y");
            SheetRow(org, {2289, 8974, 0});
            // In the flag group a "Y" flag demands a negative price, so a zero price is refused
            // with the message that allows only a negative price.
            EXPECT_EQ(Check(org, kind),
                      flagGroup ? "2 번째 줄의 경비(0, 0)는 음(-)의 단가만 허용합니다." : "")
                << where;
        }
    }
}

// Which rows have their cells judged and which prices keep decimals, by organisation; the
// quantity change under judge ways 3, 4 and 6, the unchanged labour price under judge way 11.
TEST_F(VariantRow, CellsDigitsAndJudgeWaysForTheOrganisationsTheyName) {
    const auto textMessage = [](int org) {
        // Organisation 13's column 6 is named as a labour ratio in percent, so the same text in
        // the same cell produces a different message there.
        return org == 13 ? std::string("2번째 줄의 노무비비율(%)(abc)은 문자가 허용되지 않습니다.")
                         : std::string("2번째 줄의 재료비(abc)는 문자가 허용되지 않습니다.");
    };
    for (int org = 1; org <= 19; ++org) {
        const struct {
            const char* kind;
            const char* acode;
            bool judged;
        } rows[] = {
            {"0", "A01-0005", !In(org, {3, 7, 8, 10})},
            {"10", "", In(org, {11, 14, 15, 16})},
            {"13", "", In(org, {11, 13})},
            {"16", "", org == 11},
            {"1", "", false},
        };
        for (const auto& row : rows) {
            Reset(row.kind, row.acode);
            grid.SetCell(gcMsPrice, 1, "0"); // the text reads as 0: no pricing rule meets it
            SheetRow(org, {2289, 8974, 0});
            // Column 6 is the first price on job 96's sheet.
            sheet.SetCellText(6, 1, "abc");
            EXPECT_EQ(Check(org, "1"), row.judged ? textMessage(org) : "")
                << "org " << org << " kind " << row.kind << " code " << row.acode;
        }
        if (org == 13) continue;
        Reset();
        SheetRow(org, {2289.56, 8974, 0});
        ASSERT_EQ(Check(org, "1"), "") << org;
        // Organisations 3, 7, 8, 10, 14 and 16 store whole prices, and the rest keep one decimal
        // of 2289.56.
        EXPECT_EQ(grid.Cell(gcMPrice, 1), In(org, {3, 7, 8, 10, 14, 16}) ? "2289" : "2289.5")
            << org;
        // Job 159's sheet: whole prices, and reference rows unjudged, for 3, 7 and 8 only.
        Reset();
        SheetRow(org, {2289.56, 8974, 0}, true);
        ASSERT_EQ(Check(org, "1", 3, 7.8, true), "") << org;
        // On job 159's prices-only sheet, only organisations 3, 7 and 8 store whole prices.
        EXPECT_EQ(grid.Cell(gcMPrice, 1), In(org, {3, 7, 8}) ? "2289" : "2289.5") << org;
        Reset("0", "A01-0005");
        grid.SetCell(gcMsPrice, 1, "0");
        SheetRow(org, {2289, 8974, 0}, true);
        sheet.SetCellText(5, 1, "abc");
        EXPECT_EQ(Check(org, "1", 3, 7.8, true),
                  In(org, {3, 7, 8}) ? "" : "2번째 줄의 재료비(abc)는 문자가 허용되지 않습니다.")
            << org;
        // Judge way 11 keeps the labour price of organisations 2, 3 and 7.
        for (int judgeWay : {3, 11}) {
            Reset();
            // The labour reference 9329 differs from the sheet's 8974. Under judge way 11,
            // organisations 2, 3 and 7 refuse the change, and under judge way 3 nobody does.
            grid.SetCell(gcMsPrice + 1, 1, "9329");
            SheetRow(org, {2289, 8974, 0});
            EXPECT_EQ(Check(org, "1", judgeWay),
                      judgeWay == 11 && In(org, {2, 3, 7})
                          ? "2 번째 줄의 노무비(8974)는 수정할 수 없습니다."
                          : "")
                << org << " " << judgeWay;
        }
    }
    for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
        Reset();
        SheetRow(5, {2289, 8974, 0});
        // On job 96's sheet column 5 is the quantity change. Its text is judged only under judge
        // ways 3, 4 and 6.
        sheet.SetCellText(5, 1, "abc");
        EXPECT_EQ(Check(5, "1", judgeWay),
                  In(judgeWay, {3, 4, 6}) ? "2번째 줄의 증감수량(abc)은 문자가 허용되지 않습니다."
                                          : "")
            << judgeWay;
    }
}

// The rows job 96 writes back, and when it writes their quantities.
TEST_F(VariantRow, WriteBackForTheOrganisationsKindsAndJudgeWaysTheyName) {
    for (int org = 1; org <= 19; ++org) {
        const struct {
            const char* kind;
            const char* acode;
            const char* itemKind;
            bool written;
        } rows[] = {
            {"0", "", "", true},
            {"5", "A01-0005", "", !In(org, {3})},
            {"8", "", "", org != 11},
            {"8", "", "11", org != 10 && org != 11},
            {"9", "", "", org == 10},
            {"10", "", "", In(org, {10, 11, 14, 15, 16})},
            {"10", "", "11", In(org, {11, 14, 15, 16})},
            {"13", "", "", In(org, {11, 13})},
            {"15", "", "", org == 11},
            {"16", "", "", org == 11},
            {"1", "", "", false},
        };
        for (const auto& row : rows) {
            Reset(row.kind, row.acode);
            // Column 21 holds the item kind the rows name, which narrows kinds "8" and "10" for
            // some organisations.
            grid.SetCell(21, 1, row.itemKind);
            const TVariantSettings v{{org, "1", 3, "표준시장단가"}, 0, 0, false};
            EXPECT_EQ(VariantRowWritten(v, grid, 1), row.written)
                << "org " << org << " kind " << row.kind << " item kind " << row.itemKind;
        }
        for (const char* kind : kBidKinds)
            for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
                const std::string k = kind;
                const bool ways = In(judgeWay, {3, 4, 6});
                // Organisation 3 writes quantities for kinds 1, A1 and 2 under judge ways 3, 4 and
                // 6. Organisation 11 writes them only for kind 2 under judge way 6, and the others
                // for kinds 1, A1, 2 and 3 under ways 3, 4 and 6.
                const bool expected = org == 3    ? In(k, {"1", "A1", "2"}) && ways
                                      : org == 11 ? k == "2" && judgeWay == 6
                                                  : In(k, {"1", "A1", "2", "3"}) && ways;
                EXPECT_EQ(VariantWritesQuantity({org, kind, judgeWay, ""}), expected)
                    << "org " << org << " kind " << k << " judge way " << judgeWay;
            }
    }
}

// ---- The subcontract imports by organisation, bid kind and judge way
// ------------------------------

// Jobs 98 and 120 read the sheets of organisations 2, 3 and 7 only (prices with one decimal for
// organisation 2); 115 replaces organisation 1's rows and 120 those of 2, 3 and 7, under bid kind
// "2" and the judge ways each names.
TEST(SubcontractRules, SheetsReadAndRowsReplacedForWhatTheJobsName) {
    for (int org = 1; org <= 19; ++org) {
        // Only organisations 2, 3 and 7 have their price sheet read, and organisation 2 alone
        // keeps one price decimal.
        EXPECT_EQ(SubcontractPriceRead(org), In(org, {2, 3, 7})) << org;
        EXPECT_EQ(SubcontractPriceDigits(org), org == 2 ? 1 : 0) << org;
        for (const char* kind : kBidKinds)
            for (int judgeWay = 0; judgeWay <= 15; ++judgeWay) {
                TGlobal g;
                g.iOrgNo = org;
                g.sBidKind = kind;
                g.iJudgeWay = judgeWay;
                const bool kind2 = std::string(kind) == "2";
                const std::string where = "org " + std::to_string(org) + " kind " + kind +
                                          " judge way " + std::to_string(judgeWay);
                // Each definition replaces rows only under bid kind "2" and its own organisations
                // and judge ways: organisation 1 for one, organisations 2, 3 and 7 for the other.
                EXPECT_EQ(SubcontractRowsReplaced("subcontractRowsRebuilt", g),
                          kind2 && org == 1 && In(judgeWay, {5, 6, 7, 8, 13}))
                    << where;
                EXPECT_EQ(SubcontractRowsReplaced("subcontractPricesRebuilt", g),
                          kind2 && In(org, {2, 3, 7}) && In(judgeWay, {5, 6, 11, 13}))
                    << where;
            }
    }
}

// The industry writer: the total unit price keeps one decimal for the organisations that name
// it, organisation 13 rounds its amounts, and 14, 16 and 17 under judge way type 1 have no
// material amount of their own.
TEST(SubcontractRules, IndustryFiguresForTheOrganisationsTheyName) {
    for (int org = 1; org <= 19; ++org)
        for (int judgeWayType : {0, 1}) {
            // Prices 1.25, 2.25 and 0.33 are each cut to one decimal: 1.2, 2.2, 0.3. The quantity
            // argument is 3.
            const TIndustryFigures f = IndustryFigures(org, judgeWayType, 1, 3, {1.25, 2.25, 0.33});
            const std::string where =
                "org " + std::to_string(org) + " type " + std::to_string(judgeWayType);
            EXPECT_EQ(f.prices, (std::array<double, 3>{1.2, 2.2, 0.3})) << where;
            // The listed organisations keep one decimal in the total unit price, 1.2 + 2.2 + 0.3 =
            // 3.7. The rest store the whole number 3.
            EXPECT_DOUBLE_EQ(f.total, In(org, {1, 2, 4, 5, 6, 9, 17, 18, 19}) ? 3.7 : 3) << where;
            // 3 × 1.2 = 3.6, 3 × 2.2 = 6.6, 3 × 0.3 = 0.9
            std::array<double, 3> costs =
                org == 13 ? std::array<double, 3>{4, 7, 1} : std::array<double, 3>{3, 6, 0};
            if (judgeWayType == 1 && In(org, {14, 16, 17})) costs[0] = 0;
            EXPECT_EQ(f.costs, costs) << where;
            // The total cost is the sum of the three amounts after their own rounding, so
            // organisation 13 totals 12 and the others 9 or 6.
            EXPECT_DOUBLE_EQ(f.totalCost, costs[0] + costs[1] + costs[2]) << where;
        }
}

// ---- The validated import
// -------------------------------------------------------------------------

// A job whose rows fail where `faults` says.
TValidatedImport FaultyJob(std::map<int, std::string> faults) {
    // A validated job with three grid columns. "grid" is the message returned when the grid itself
    // is unfit.
    TValidatedImport job;
    job.colCount = 3;
    job.gridMessage = "grid";
    // Rows not in the map pass. The value "throw" raises a runtime_error instead of returning,
    // which tests how ValidateSheet treats a throwing check.
    job.checkRow = [faults](const xls::TSheet&, TColumnGrid&, int row) {
        auto f = faults.find(row);
        if (f == faults.end()) return std::string();
        if (f->second == "throw") throw std::runtime_error("cell fault");
        return f->second;
    };
    return job;
}

TEST(ValidateSheet, FirstFaultWinsAndOnlyPassedRowsStep) {
    xls::TXlsWorkbook book;
    TColumnGrid grid(3, 9);
    for (int r = 1; r < 9; ++r) grid.SetCell(0, r, std::to_string(r));
    FakeUi::Progress progress;
    int result = 0;
    // Rows 3 and 7 fail, and the first fault, row 3, is returned; row 7 is never reached.
    EXPECT_EQ(ValidateSheet(book, grid, progress, FaultyJob({{3, "row 3"}, {7, "row 7"}}), result),
              "row 3");
    EXPECT_EQ(result, 1);
    // Rows 1 and 2 passed before row 3 failed. The position of 2 shows that each passed row steps
    // the progress once and the failing row does not.
    EXPECT_EQ(progress.Position(), 2);

    result = 0;
    EXPECT_EQ(ValidateSheet(book, grid, progress, FaultyJob({}), result), "");
    EXPECT_EQ(result, 0);

    // A throwing check is turned into a returned message, kValidatorException followed by the
    // exception text, and sets the result to 1 like any other fault.
    EXPECT_EQ(ValidateSheet(book, grid, progress, FaultyJob({{2, "throw"}}), result),
              std::string(kValidatorException) + "cell fault");
    EXPECT_EQ(result, 1);
}

TEST(ValidateSheet, HeadersAreJudgedBeforeTheRows) {
    xls::TXlsWorkbook book;
    book.Sheets[0].SetCellText(2, 0, "금액");
    TColumnGrid grid(3, 4);
    for (int r = 1; r < 4; ++r) grid.SetCell(0, r, std::to_string(r));
    FakeUi::Progress progress;
    int result = 0;
    TValidatedImport job = FaultyJob({{1, "row 1"}});
    job.headers = {{2, "단가"}};
    // The header in column 2 is "금액" while "단가" is expected. The header fault is returned before
    // row 1's fault can be reached.
    EXPECT_EQ(ValidateSheet(book, grid, progress, job, result),
              CheckHeaders(book.Sheets[0], job.headers));
    EXPECT_NE(CheckHeaders(book.Sheets[0], job.headers), "");
    EXPECT_EQ(result, 1);
    // No row was judged, so the progress did not move.
    EXPECT_EQ(progress.Position(), 0);

    // With the expected header the rows are judged.
    job.headers = {{2, "금액"}};
    EXPECT_EQ(ValidateSheet(book, grid, progress, job, result), "row 1");
    // A part without rows is reported as such, whatever the sheet.
    TColumnGrid empty(3, 1);
    job.headers = {{2, "단가"}};
    // An empty grid is reported as "grid" even though the headers are wrong, so the grid check
    // comes before the headers.
    EXPECT_EQ(ValidateSheet(book, empty, progress, job, result), "grid");
}

TEST(ValidateSheet, AFaultyGridIsReportedUnlessARowFaultReplacesIt) {
    xls::TXlsWorkbook book;
    FakeUi::Progress progress;
    int result = 0;
    TColumnGrid empty(3, 1);
    EXPECT_EQ(ValidateSheet(book, empty, progress, FaultyJob({}), result), "grid");
    EXPECT_EQ(result, 1);

    // Four columns against the job's three make the grid unfit, and it is reported as "grid" when
    // no row fails.
    TColumnGrid wide(4, 3);
    wide.SetCell(0, 1, "x");
    result = 0;
    EXPECT_EQ(ValidateSheet(book, wide, progress, FaultyJob({}), result), "grid");
    // The rows are still judged on the unfit grid, and a row fault is returned in place of the
    // grid message.
    EXPECT_EQ(ValidateSheet(book, wide, progress, FaultyJob({{2, "row 2"}}), result), "row 2");
}

class ImportRun : public ::testing::Test {
protected:
    // Table t starts with a, b and c holding 1, 2 and 3. The sheet holds the same keys with 10, 20
    // and 30, written to the temporary file, whose path is queued as the first dialog answer.
    ImportRun() : db("") {
        db.RunStatement("CREATE TABLE t (k TEXT PRIMARY KEY, v REAL)");
        db.RunStatement("INSERT INTO t VALUES ('a', 1), ('b', 2), ('c', 3)");
        book.Sheets[0].SetCellText(0, 0, "k");
        book.Sheets[0].SetCellText(1, 0, "v");
        for (int r = 1; r <= 3; ++r) {
            book.Sheets[0].SetCellText(0, r, std::string(1, static_cast<char>('a' + r - 1)));
            book.Sheets[0].SetCellNumber(1, r, 10 * r);
        }
        book.Filename = file.str();
        book.Write();
        ui.opens.push_back(file.str());
    }
    // Reads back one value of t by key, through a bound parameter.
    double Value(const std::string& k) {
        db.AddTextParam(":k", k);
        return db.OpenResult("SELECT v FROM t WHERE k = :k")->FloatAt(0);
    }
    // Updates t from the sheet; row `failAt` raises during the write-back.
    TValidatedImport Job(int failAt = 0) {
        // The query fills the grid with one row per table row in key order. checkRow copies the
        // sheet's number into grid column 1, and writeRow stores it.
        TValidatedImport job;
        job.dialog = &dialog;
        job.filePrefix = "prefix_";
        job.colCount = 2;
        job.gridMessage = "grid";
        job.query = [this] { return db.OpenResult("SELECT k, v FROM t ORDER BY k"); };
        job.fillRow = [](const db::TSqlTable& rs, TColumnGrid& grid, int row) {
            grid.SetCell(0, row, rs.TextAt(0));
        };
        job.checkRow = [](const xls::TSheet& sheet, TColumnGrid& grid, int row) {
            // The sheet's number goes through NumberText, so the grid holds text that std::stod
            // can read back in writeRow.
            grid.SetCell(1, row, NumberText(sheet.GetCellNumber(1, row)));
            return std::string();
        };
        job.writeRow = [this, failAt](const db::TSqlTable&, const TColumnGrid& grid, int row) {
            // The raised error is the database's own exception type, so the write-back failure
            // looks like a failing statement.
            if (row == failAt) throw db::ESqlException("disk full");
            db.AddFloatParam(":v", std::stod(std::string(grid.Cell(1, row))));
            db.AddTextParam(":k", grid.Cell(0, row));
            db.RunStatement("UPDATE t SET v = :v WHERE k = :k");
        };
        return job;
    }

    TempFile file{"run.xls"};
    db::TSqlDatabase db;
    xls::TXlsWorkbook book;
    FakeUi ui;
    ui::FileDialog dialog;
    int result = 0;
};

TEST_F(ImportRun, WritesEveryRowInOneTransaction) {
    TValidatedImport job = Job();
    job.filter = "하도급내역 Excel 파일|하도급내역_*.xls";
    RunValidatedImport(ui, db, book, job, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui.boxes.empty());
    // The job's file prefix becomes the dialog's default file name, and its filter is passed on
    // unchanged.
    EXPECT_EQ(ui.dialogs.at(0).fileName, "prefix_");
    EXPECT_EQ(ui.dialogs.at(0).filter, job.filter);
    EXPECT_EQ(Value("a"), 10);
    EXPECT_EQ(Value("c"), 30);
}

TEST_F(ImportRun, AFailingStatementRollsBackBeforeTheErrorLeaves) {
    // Row 3 raises after rows 1 and 2 were updated. The error leaves RunValidatedImport with its
    // own text, and the first two updates are rolled back.
    EXPECT_EQ(ErrorOf([&] { RunValidatedImport(ui, db, book, Job(3), result); }), "disk full");
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Value("a"), 1);
    EXPECT_EQ(Value("b"), 2);
}

TEST_F(ImportRun, CancelAndUnreadableFilesEndWithResultOne) {
    // A cancelled dialog sets the result to 1 and shows no box.
    ui.opens = {std::nullopt};
    RunValidatedImport(ui, db, book, Job(), result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ui.boxes.empty());

    result = 0;
    const TempFile junk("junk.xls");
    // Plain text with an .xls name cannot be read as a workbook. That gives one error box with the
    // load-failed text, and the table is left alone.
    std::ofstream(junk.str()) << "not a workbook";
    ui.opens = {junk.str()};
    RunValidatedImport(ui, db, book, Job(), result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "실행오류");
    EXPECT_EQ(ui.boxes[0].text, kLoadFailed);
    EXPECT_EQ(Value("a"), 1);
}

TEST_F(ImportRun, ARowFaultIsShownAndNothingIsWritten) {
    TValidatedImport job = Job();
    // Row 2 fails the check, so nothing is written, not even row 1, which passed before it.
    job.checkRow = [](const xls::TSheet&, TColumnGrid&, int row) {
        return row == 2 ? std::string("row 2") : std::string();
    };
    RunValidatedImport(ui, db, book, job, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Excel 불러오기 오류");
    // The row's fault is shown after the kReadFailed text in the box.
    EXPECT_EQ(ui.boxes[0].text, std::string(kReadFailed) + "row 2");
    EXPECT_EQ(Value("a"), 1);
}

// ---- The direct import
// ----------------------------------------------------------------------------

class DirectRun : public ImportRun {
protected:
    // One target on the fixture's database. prepare empties t and insertRow adds one sheet row. A
    // row whose key equals refuseKey returns a message naming the one-based row instead of
    // inserting.
    TDirectImport Direct(const std::string& refuseKey = "") {
        TDirectImport job;
        job.dialog = &dialog;
        TDirectTarget target;
        target.db = &db;
        target.prepare = [](db::TSqlDatabase& d) { d.RunStatement("DELETE FROM t"); };
        target.insertRow = [refuseKey](db::TSqlDatabase& d, const xls::TSheet& sheet, int row) {
            const std::string k = sheet.GetCellText(0, row);
            if (k == refuseKey)
                return std::to_string(row + 1) + " 번째 줄의 정확한 업종을 입력해 주시기 바랍니다.";
            d.AddTextParam(":k", k);
            d.AddFloatParam(":v", sheet.GetCellNumber(1, row));
            d.RunStatement("INSERT INTO t VALUES (:k, :v)");
            return std::string();
        };
        job.targets.push_back(target);
        return job;
    }
    // Counts the rows of t, to tell a replaced table from an untouched one.
    int Count() { return static_cast<int>(db.OpenResult("SELECT COUNT(*) FROM t")->IntegerAt(0)); }
};

TEST_F(DirectRun, ReplacesTheRowsBelowTheHeading) {
    // The heading in row 0 is skipped and rows 1 to 3 replace the three original rows, so b
    // becomes 20.
    RunDirectImport(ui, book, Direct(), result);
    EXPECT_EQ(ui.dialogs.at(0).filter, kDirectFilter);
    EXPECT_EQ(ui.dialogs.at(0).defaultExt, "xls");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Value("b"), 20);
}

TEST_F(DirectRun, ARefusedRowRollsEverythingBack) {
    // Key "c" sits in zero-based sheet row 3, so the message names row 4. The delete and the two
    // inserts before it are rolled back.
    RunDirectImport(ui, book, Direct("c"), result);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "경고");
    EXPECT_EQ(ui.boxes[0].text, "4 번째 줄의 정확한 업종을 입력해 주시기 바랍니다.");
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Value("c"), 3);
    // A refused row is shown in a warning box, but the result stays 0.
    EXPECT_EQ(result, 0);
}

TEST_F(DirectRun, AnUnreadableFileIsAWorkbookOfTheWrongForm) {
    const TempFile junk("junk.xls");
    std::ofstream(junk.str()) << "not a workbook";
    ui.opens = {junk.str()};
    RunDirectImport(ui, book, Direct(), result);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // For the direct import an unreadable file is shown with kDirectFailed, and the result stays 0
    // unless the job asks otherwise.
    EXPECT_EQ(ui.boxes[0].text, kDirectFailed);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(result, 0);

    // The jobs that report it like the validated imports.
    TDirectImport job = Direct();
    // With resultOnFailure the same failure sets the result to 1, and the box's caption changes.
    job.resultOnFailure = true;
    ui.opens = {junk.str()};
    RunDirectImport(ui, book, job, result);
    EXPECT_EQ(ui.boxes.back().caption, "실행오류");
    EXPECT_EQ(result, 1);
    result = 0;
    // The queue is empty now, so the dialog is cancelled, and that too sets the result to 1 under
    // this job.
    RunDirectImport(ui, book, job, result); // cancelled
    EXPECT_EQ(result, 1);
}

TEST_F(DirectRun, TargetsAreCommittedTogetherOrNotAtAll) {
    db::TSqlDatabase second("");
    second.RunStatement("CREATE TABLE t (k TEXT PRIMARY KEY, v REAL)");
    second.RunStatement("INSERT INTO t VALUES ('z', 9)");
    const auto count = [](db::TSqlDatabase& d) {
        return d.OpenResult("SELECT COUNT(*) FROM t")->IntegerAt(0);
    };

    // The second database refuses its last row: the first keeps its rows as well.
    TDirectImport job = Direct();
    // A copy of a target that refuses key "c", moved onto the second database, which starts with a
    // single row.
    TDirectTarget other = Direct("c").targets[0];
    other.db = &second;
    job.targets.push_back(other);
    // The second target refuses its last row. Both databases are rolled back, and the first keeps
    // its original three rows.
    RunDirectImport(ui, book, job, result);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Value("a"), 1);
    EXPECT_EQ(count(second), 1);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(second.InTransaction());

    // A statement that fails there is shown as a workbook of the wrong form, in the plain
    // message window of the jobs that use it.
    job.targets[1].insertRow = [](db::TSqlDatabase& d, const xls::TSheet&, int) {
        d.RunStatement("INSERT INTO missing VALUES (1)");
        return std::string();
    };
    job.plainFailure = true;
    ui.opens.push_back(file.str());
    RunDirectImport(ui, book, job, result);
    EXPECT_EQ(ui.boxes.back().caption, "Tabwell");
    EXPECT_EQ(ui.boxes.back().text, kDirectFailed);
    EXPECT_EQ(Value("a"), 1);
    EXPECT_EQ(count(second), 1);
    EXPECT_EQ(result, 0);

    // Both take every row.
    job.targets[1] = Direct().targets[0];
    job.targets[1].db = &second;
    ui.opens.push_back(file.str());
    RunDirectImport(ui, book, job, result);
    EXPECT_EQ(Value("a"), 10);
    EXPECT_EQ(count(second), 3);
}

TEST(DirectRows, BelowTheHeadingOrFromRowOne) {
    xls::TXlsWorkbook book;
    xls::TSheet& sheet = book.Sheets[0];
    sheet.SetCellText(0, 2, "heading");
    sheet.SetCellText(0, 3, "a");
    sheet.SetCellText(0, 4, "b");
    int first = -1;
    // As a file states it: rows 2 to 3, while a cell lies in row 4.
    sheet.SetUsedRange({0, 0, 2, 3});
    // The heading is at row 2, so the first data row is 3, and the value returned is 4, the last
    // row that holds a cell.
    EXPECT_EQ(DirectRowsOf(sheet, TDirectRows::BelowHeading, first), 4);
    EXPECT_EQ(first, 3);
    // Row entries reach further than the cells: each entry is a row.
    for (int r = 0; r <= 6; ++r) sheet.SetRowHeight(r, 300);
    EXPECT_EQ(DirectRowsOf(sheet, TDirectRows::FromRowOne, first), 6);
    EXPECT_EQ(first, 1);
}

} // namespace
} // namespace tw::imports
