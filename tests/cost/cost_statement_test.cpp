/*
 * Tests that the cost statement form builds its grid from a bid held in a test database, and that
 * the amounts it shows and writes back are right. Fill seeds one part, and Settings builds the
 * TGlobal that picks the organisation, judge way type and bid kind. Each test constructs the form
 * on the test database, then calls FormCreate, which reads the bid info, and then FormActivate,
 * which builds advcg_CostAccount_Tot. It then compares the grid's shown texts through Lines and
 * ExpectLines, or reads single cells and rows stored in Bid_Detail.
 */
#include "cost/u_frm_CostAccount_Est_Ver6.h"
#include "platform/ui.h"
#include "tests/bid/dm_TestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::cost {
namespace {

using bid::testing::TTestDm;

// One grid row as the six shown texts: name, amount, position, class, formula and rate. Comparing
// texts means thousands separators, rounding and "%" suffixes are all part of what is checked.
struct Line {
    std::string name, amount, pos, cls, formula, rate;
};

// Reads data rows 1 through DataRowCount inclusive, in grid order; an empty grid gives an empty
// vector.
std::vector<Line> Lines(const TCostStatementGrid& g) {
    std::vector<Line> lines;
    for (int r = 1; r <= g.DataRowCount(); ++r)
        lines.push_back({g.Cell("mj_Name", r), g.Cell("mj_TCost", r), g.Cell("mj_Pos", r),
                         g.Cell("mj_Class", r), g.Cell("mj_TargetID2", r), g.Cell("mj_Ratio2", r)});
    return lines;
}

void ExpectLines(const TCostStatementGrid& g, const std::vector<Line>& expected) {
    const auto lines = Lines(g);
    // ASSERT rather than EXPECT, so the index loop below never reads past either vector when the
    // counts differ.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Labels every failure with the expected name and index, because several rows share a name
        // such as the subtotal text.
        SCOPED_TRACE(expected[i].name + " at " + std::to_string(i));
        EXPECT_EQ(lines[i].name, expected[i].name);
        EXPECT_EQ(lines[i].amount, expected[i].amount);
        EXPECT_EQ(lines[i].pos, expected[i].pos);
        EXPECT_EQ(lines[i].cls, expected[i].cls);
        EXPECT_EQ(lines[i].formula, expected[i].formula);
        EXPECT_EQ(lines[i].rate, expected[i].rate);
    }
}

// One part: an item (100, 200, 50 at prices 10, 20, 5, increased by 0.5: 5, 10, 2), a
// provisional sum, overhead lines at positions 1 to 3, and after the grand total a VAT line of
// base 5 and a fixed amount. A group line of base 5 without review trade comes first in the
// table, so that the two reads of the VAT amount can differ.
void Fill(TTestDm& t, const std::string& groupVat) {
    // groupVat is spliced into the SQL as a raw literal for the group row's BD_TCost, so callers
    // must pass a number written as SQL text, such as "150".
    t.Sql(R"(
        INSERT INTO Bid_Info (BI_FileVer, BI_ConDay, BI_BidName, BI_CoName, BI_ADDCOST,
            BI_SECTIONCOST) VALUES ('50000', '2', '도로공사', '회사', 5, 300000000);
        INSERT INTO Bid_Part (BP_Cd, BP_GovSupp, BP_GOVSUPP_TYPE) VALUES ('1', 1000, 0);
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, BD_LCost, BD_ECost,
            BD_TCost, BD_SumPQty, BD_EstimateGJ) VALUES
            ('1', '0019', 2, 'G', '6', NULL, 'group', 0, 0, 0, 0, 0, 0, 0, )" +
          groupVat + R"(, 5, ''),
            ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 10, 20, 5, 100, 200, 50, 350, NULL, ''),
            ('1', '0004', 2, 'S', '4', NULL, 'ps', 1, 0, 0, 0, 0, 0, 0, 1000, NULL, ''),
            ('1', '0010', 1, 'S', '6', '1', '간접재료비', 3.5, 0, 0, 0, 0, 0, 0, 12, 6, ''),
            ('1', '0011', 1, 'S', '6', '2', '산재보험료', NULL, 0, 0, 0, 0, 0, 0, 7, 2, ''),
            ('1', '0012', 1, 'S', '6', '3', '보증수수료', 0.1, 0, 0, 0, 0, 0, 0, 3, 11, ''),
            ('1', '0020', 1, 'S', '6', '6', '부가가치세', 10, 0, 0, 0, 0, 0, 0, 150, 5, 'H'),
            ('1', '0021', 1, 'S', '6', '6', '고정', 0, 0, 0, 0, 0, 0, 0, 20, 7, '');
        INSERT INTO Bid_DETAILAddqty (BP_Cd, BD_DetailCd, BD_ADDQTY) VALUES ('1', '0001', 0.5);
    )");
}

// judgeWayType defaults to 0 and bidKind to "1". The registration number is fixed; the first test
// expects it shown split 3-2-5 as "123 - 45 - 67890".
TGlobal Settings(int org, int judgeWayType = 0, const char* bidKind = "1") {
    TGlobal g;
    g.iOrgNo = org;
    g.iJudgeWayType = judgeWayType;
    g.sBidKind = bidKind;
    g.sOrderOrgId = "105";
    g.sCoRegNo = "1234567890";
    return g;
}

// Expected formula text of the guarantee-fee line, with CR LF breaks. The "5만원" follows BI_ADDCOST
// 5, as the fractional test shows when BI_ADDCOST 2.71828 becomes "2.7183만원".
const char* const kGuarantee =
    "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비)*요율\r\n + "
    "5만원)*공사기간{2년}";

// Worked amounts: 100, 200 and 50 raised by 5, 10 and 2 give 105, 210 and 52. Subtotals are
// 105+12=117, 210+7=217 and 52+3=55, and the sum is 389. Adding the provisional 1,000 gives 1,389,
// then VAT 150 and fixed 20 give 1,559. The last line shows BP_GovSupp 1,000.
TEST(CostStatement, StandardLayoutWithFormulaAndRateTexts) {
    TTestDm t;
    Fill(t, "150");
    const TGlobal global = Settings(1);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "01"});
    // FormCreate fills sBidName, sCoRegText and dConDay from Bid_Info before FormActivate fills
    // the grid.
    form.FormCreate();
    EXPECT_EQ(form.sBidName, "도로공사");
    EXPECT_EQ(form.sCoRegText, "123 - 45 - 67890");
    EXPECT_EQ(form.dConDay, 2);
    EXPECT_EQ(form.Left, -2000);
    form.FormActivate();
    ExpectLines(form.advcg_CostAccount_Tot,
                {
                    {"직접재료비", "105", "1", "0", "", ""},
                    {"간접재료비", "12", "1", "1", "재료비의", "3.5%"},
                    {"[소 계]", "117", "1", "1", "", ""},
                    {"직접노무비", "210", "2", "0", "", ""},
                    {"산재보험료", "7", "2", "2", "직접 노무비의", "0%"},
                    {"[소 계]", "217", "2", "2", "", ""},
                    {"산출경비", "52", "3", "0", "", ""},
                    {"보증수수료", "3", "3", "3", kGuarantee, "0.1%"},
                    {"[소 계]", "55", "3", "3", "", ""},
                    {"[계]", "389", "3", "4", "", ""},
                    {"미확정설계공종(PS)", "1,000", "5", "5", "", ""},
                    {"[총합계]", "1,389", "6", "7", "", ""},
                    {"부가가치세", "150", "7", "7", "총합계의", "10%"},
                    {"고정", "20", "7", "7", "고정금액", ""},
                    {"[도급비계]", "1,559", "8", "8", "", ""},
                    {"[도급자설치 관급자재대(부가가치세별도)]", "1,000", "9", "9", "", ""},
                });
    // mj_TargetID keeps the raw base code of the VAT row, BD_SumPQty 5, while mj_TargetID2 holds
    // the shown formula text.
    EXPECT_EQ(form.advcg_CostAccount_Tot.Cell("mj_TargetID", 13), "5");
    // An unknown column name yields the text "Error~!!" instead of throwing.
    EXPECT_EQ(form.advcg_CostAccount_Tot.Cell("no such column", 1), "Error~!!");
}

// Fractions are rounded where the statement shows them, never cut: the amount to six decimals,
// the added cost of the guarantee-fee text to four.
TEST(CostStatement, FractionalAmountsAndRatesAreRounded) {
    TTestDm t;
    Fill(t, "150");
    t.Sql(R"(
        UPDATE Bid_Detail SET BD_TCost = 12.3456789, BD_Qty = 3.25 WHERE BD_DetailCd = '0010';
        UPDATE Bid_Detail SET BD_TCost = 2.9999996 WHERE BD_DetailCd = '0012';
        UPDATE Bid_Info SET BI_ADDCOST = 2.71828;
    )");
    const TGlobal global = Settings(1);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "01"});
    form.FormCreate();
    form.FormActivate();
    const auto lines = Lines(form.advcg_CostAccount_Tot);
    ASSERT_GE(lines.size(), 9u);
    // 12.3456789 rounds to six decimals as 12.345679, and the rate text comes from BD_Qty 3.25.
    EXPECT_EQ(lines[1].amount, "12.345679");
    EXPECT_EQ(lines[1].rate, "3.25%");
    EXPECT_EQ(lines[2].amount, "117.345679"); // 105 + 12.3456789
    // 2.9999996 to six decimals is 3.000000, shown without trailing zeros.
    EXPECT_EQ(lines[7].amount, "3");          // 2.9999996 to six decimals
    EXPECT_EQ(lines[7].formula,
              "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비)*요율\r\n + "
              "2.7183만원)*공사기간{2년}");
    // 52 + 2.9999996 = 54.9999996, which rounds to 55.
    EXPECT_EQ(lines[8].amount, "55"); // 52 + 2.9999996, to six decimals
}

// Under judge way type 1 the 105 of material and 52 of expenses are merged into one position-2
// line of 157. The position-1 subtotal then holds only 12, and position 2 sums 157+210+7=374.
// Position 3 holds only 3, and the overall total is still 389.
TEST(CostStatement, JudgeWayType1Layout) {
    TTestDm t;
    Fill(t, "150");
    const TGlobal global = Settings(14, 1);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "Z", "", "14"});
    form.FormCreate();
    form.FormActivate();
    // The insurance line shows no rate because its BD_Qty is NULL, and the guarantee formula keeps
    // only its first line under this layout.
    ExpectLines(form.advcg_CostAccount_Tot,
                {
                    {"간접재료비", "12", "1", "1", "재료비의", "3.5%"},
                    {"[소 계]", "12", "1", "1", "", ""},
                    {"직접재료비+기계경비", "157", "2", "0", "", ""},
                    {"직접노무비", "210", "2", "0", "", ""},
                    {"산재보험료", "7", "2", "2", "직접 노무비의", ""},
                    {"[소 계]", "374", "2", "2", "", ""},
                    {"보증수수료", "3", "3", "3", "공사이행보증서발급수수료 계상", "0.1%"},
                    {"[소 계]", "3", "3", "3", "", ""},
                    {"[계]", "389", "3", "4", "", ""},
                    {"미확정설계공종(PS)", "1,000", "5", "5", "", ""},
                    {"[총합계]", "1,389", "6", "7", "", ""},
                    {"부가가치세", "150", "7", "7", "", "10%"},
                    {"고정", "20", "7", "7", "고정금액", ""},
                    {"[도급금액]", "1,559", "8", "8", "", ""},
                    {"[사급자재대(부가가치세별도)]", "1,000", "9", "9", "", ""},
                });
}

// The form is limited to part kind K1, so the K2 row with 999 must not appear in any amount.
TEST(CostStatement, Organisation13Layout) {
    TTestDm t;
    t.Sql(R"(
        INSERT INTO Bid_Info (BI_MainBP_Cd, BI_MainDept2, BI_SECTIONCOST) VALUES ('1', 'B', 0);
        INSERT INTO Bid_Part (BP_Cd, BP_PartKind, BP_GovSupp, BP_GOVSUPP_TYPE)
            VALUES ('1', 'K1', 100, 1);
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_LCost, BD_TCost, BD_SumPQty, BD_EstimateGJ, BD_CalcYN, BD_PartCd,
            BD_ORIFORM, BD_TsPrice) VALUES
            ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 200, 350, NULL, '', 'N', 'K1', '', NULL),
            ('1', '0002', 2, 'S', '9', NULL, 'safety', 1, 0, 40, NULL, '', 'N', 'K1', '', NULL),
            ('1', '0010', 1, 'S', '6', '2', '간접노무비', 5, 0, 10, 2, '', 'N', 'K1', 'f', 9),
            ('1', '0011', 1, 'S', '6', '2', '기타', 1, 0, 4, 6, '', 'N', 'K1', '', NULL),
            ('1', '0020', 1, 'S', '6', '6', '부가가치세', 10, 0, 40, 5, 'H', 'N', 'K1', '', NULL),
            ('1', '0030', 2, 'S', '0', NULL, 'elsewhere', 1, 0, 999, NULL, '', 'N', 'K2', '', NULL);
    )");
    const TGlobal global = Settings(13);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "K1", "ExcelExport", "13"});
    form.FormCreate();
    form.FormActivate();
    const auto& g = form.advcg_CostAccount_Tot;
    // 190 = 150 + 40: the item's 350 less its labour 200, plus the safety row. The subtotal 404 =
    // 200 + 190 + 10 + 4 still takes in the hidden base-6 line's 4. The contract 444 = 404 + 40
    // VAT, and the last line shows BP_GovSupp 100.
    ExpectLines(g,
                {
                    {"직접노무비", "200", "2", "0", "", ""},
                    {"직접재료비 + 직접공사경비", "190", "2", "0", "", ""},
                    {" 직접재료비 + 직접공사경비(건설공사안전관리비제외)", "150", "2", "0", "", ""},
                    {" 건설공사안전관리비I", "40", "2", "0", "", ""},
                    // The base-6 line is left out without a section cost.
                    {"간접노무비", "10", "2", "2", "직접 노무비의", ""},
                    {"[소 계]", "404", "2", "2", "", ""},
                    {"[직접공사비+간접공사비 합계]", "404", "3", "4", "", ""},
                    {"[총합계(도급공사비)]", "404", "6", "7", "", ""},
                    {"[공사비합계(도급공사비+공사손해보험료)]", "404", "7", "8", "", ""},
                    {"부가가치세", "40", "8", "8", "(직접공사비-건설공사안전관리비I)의", ""},
                    {"[도급금액(공사비합계+부가가치세)]", "444", "9", "9", "", ""},
                    {"[도급자설치 사급자재대(부가세포함)]", "100", "10", "10", "", ""},
                });
    // Row 5 carries BD_ORIFORM and BD_TsPrice of the 0010 row through to the hidden columns
    // SE_ORIFORM and SE_STCOST.
    EXPECT_EQ(g.Cell("SE_ORIFORM", 5), "f");
    EXPECT_EQ(g.Cell("SE_STCOST", 5), "9");
    EXPECT_EQ(g.Cell("mj_JRate", 10), "0");
}

// Reads the VAT row straight from Bid_Detail, so the test checks what FormActivate writes back
// rather than what the grid shows.
std::string StoredVat(TTestDm& t) {
    const auto table =
        t.dm.dbMain->OpenResult("SELECT BD_TCost FROM Bid_Detail WHERE BD_DetailCd = '0020'");
    return table->TextByName("BD_TCost");
}

// Each case rebuilds the database and compares VAT, contract and stored VAT. With VAT 151 the
// contract is 1,389 + 151 + 20 = 1,560, and with 149 it is 1,558.
TEST(CostStatement, OneWonCorrectionInBothDirections) {
    struct Case {
        const char* bidKind;
        const char* groupVat; // what the read without review trade finds
        const char *vat, *contract, *stored;
    };
    const Case cases[] = {
        {"1", "149", "151", "1,560", "151"},  // before = after + 1
        {"A1", "151", "149", "1,558", "149"}, // before = after - 1
        {"0", "149", "150", "1,559", "150"},  // both reads alike: nothing changes
        {"1", "148", "150", "1,559", "150"},  // two won apart: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bidKind) + "/" + c.groupVat);
        TTestDm t;
        Fill(t, c.groupVat);
        const TGlobal global = Settings(1, 0, c.bidKind);
        Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "01"});
        form.FormCreate();
        form.FormActivate();
        const auto& g = form.advcg_CostAccount_Tot;
        EXPECT_EQ(g.Cell("mj_TCost", 13), c.vat);
        EXPECT_EQ(g.Cell("mj_TCost", 14), "20");
        EXPECT_EQ(g.Cell("mj_TCost", 15), c.contract);
        // The grand total stays 1,389 in every case: the one-won change moves only the VAT line
        // and the totals below it.
        EXPECT_EQ(g.Cell("mj_TCost", 12), "1,389"); // above the first position-7 line
        EXPECT_EQ(StoredVat(t), c.stored);
    }
}

// A second part's lines after the grand total carry detail codes that, in the printed part, name
// other lines: the correction changes the printed part's own VAT line and nothing else.
TEST(CostStatement, OneWonCorrectionTouchesOnlyThePrintedPartsOwnRows) {
    // Part 2 reuses detail codes 0010 and 0011, which in part 1 are overhead lines, with amounts
    // 77 and 88.
    TTestDm t;
    Fill(t, "149");
    t.Sql(R"(
        INSERT INTO Bid_Part (BP_Cd, BP_GovSupp, BP_GOVSUPP_TYPE) VALUES ('2', 0, 0);
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_TCost, BD_SumPQty, BD_EstimateGJ) VALUES
            ('2', '0010', 1, 'S', '6', '6', '공사손해보험료', 0.5, 77, 5, ''),
            ('2', '0011', 1, 'S', '6', '6', '부가가치세', 10, 88, 5, 'H');
    )");
    // Builds one "part/code=amount" text per Bid_Detail row with SQLite's || operator. Rows are
    // ordered so the before and after lists line up row for row.
    auto stored = [&] {
        std::vector<std::string> rows;
        const auto table = t.dm.dbMain->OpenResult(
            "SELECT BP_Cd || '/' || BD_DetailCd || '=' || BD_TCost FROM Bid_Detail "
            "ORDER BY BP_Cd, BD_DetailCd");
        for (; !table->AtEnd(); table->StepForward()) rows.push_back(table->TextAt(0));
        return rows;
    };
    // The expected state is the state before activation, with only part 1's VAT row moved from 150
    // to 151.
    std::vector<std::string> expected = stored();
    for (std::string& row : expected)
        if (row == "1/0020=150") row = "1/0020=151";
    const TGlobal global = Settings(1, 0, "1");
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "01"});
    form.FormCreate();
    form.FormActivate();
    EXPECT_EQ(stored(), expected);
    const auto& g = form.advcg_CostAccount_Tot;
    for (int r = 1; r <= g.DataRowCount(); ++r) {
        SCOPED_TRACE(g.Cell("mj_Name", r));
        // Part 2 rows, if shown at all, must keep their own amounts.
        if (g.Cell("mj_PartCd", r) == "2") {
            EXPECT_TRUE(g.Cell("mj_TCost", r) == "77" || g.Cell("mj_TCost", r) == "88");
        }
        if (g.Cell("mj_Name", r) == "부가가치세" && g.Cell("mj_PartCd", r) == "1") {
            EXPECT_EQ(g.Cell("mj_TCost", r), "151");
        }
    }
}

// A part code with a quote and letters. The 13 rows, against 16 for part "1", and a subtotal at
// row 2 show the position-1 overhead line was not found.
TEST(CostStatement, PartCodeThatIsNoNumberFindsNoOverheadLines) {
    TTestDm t;
    Fill(t, "150");
    const TGlobal global = Settings(1);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"x'1", "", "", "01"});
    form.FormCreate();
    form.FormActivate();
    EXPECT_EQ(form.advcg_CostAccount_Tot.DataRowCount(), 13);
    EXPECT_EQ(form.advcg_CostAccount_Tot.Cell("mj_Name", 2), "[소 계]");
}

// Without any Bid_Info row, FormCreate leaves sBidName empty and FormActivate still lays out every
// fixed line with 0.
TEST(CostStatement, EmptyBidInfoStillBuildsTheStatement) {
    TTestDm t;
    const TGlobal global = Settings(5);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "05"});
    form.FormCreate();
    EXPECT_EQ(form.sBidName, "");
    form.FormActivate();
    // Direct lines, subtotals, totals and the client-supplied line, all 0.
    ExpectLines(form.advcg_CostAccount_Tot, {
                                                {"직접재료비", "0", "1", "0", "", ""},
                                                {"[소 계]", "0", "1", "1", "", ""},
                                                {"직접노무비", "0", "2", "0", "", ""},
                                                {"[소 계]", "0", "2", "2", "", ""},
                                                {"산출경비", "0", "3", "0", "", ""},
                                                {"[소 계]", "0", "3", "3", "", ""},
                                                {"[계]", "0", "3", "4", "", ""},
                                                {"[총합계]", "0", "6", "7", "", ""},
                                                {"[도급비계]", "0", "8", "8", "", ""},
                                                {"", "0", "9", "9", "", ""},
                                            });
}

} // namespace
} // namespace tw::cost

namespace tw::cost {
namespace {

// Records the message boxes; every other dialog is cancelled.
class TRecordingUi : public ui::Ui {
public:
    // Holds both Message and ReportError texts in arrival order. Every Message call is expected to
    // carry the error icon and is answered Ok.
    std::vector<std::string> messages;
    ui::Answer Message(const std::string&, const std::string& text, ui::Icon icon,
                       ui::Buttons) override {
        messages.push_back(text);
        EXPECT_EQ(icon, ui::Icon::Error);
        return ui::Answer::Ok;
    }
    // File dialogs return no path and OpenProgress returns nullptr, so nothing is saved, opened or
    // shown as progress.
    std::optional<std::string> SaveFile(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> OpenFile(const ui::FileDialog&) override { return std::nullopt; }
    std::unique_ptr<ui::ProgressWindow> OpenProgress() override { return nullptr; }
    void ReportError(const std::string& message) override { messages.push_back(message); }
};

// Show runs the whole form flow with the recording UI in place of the real one.
TEST(CostStatement, AnErrorIsShownAndLeavesTheStatementAsFarAsFilled) {
    TTestDm t;
    Fill(t, "150");
    // A base code that is no number stops the filling at its line.
    t.Sql("UPDATE Bid_Detail SET BD_SumPQty = 'x' WHERE BD_DetailCd = '0011';");
    const TGlobal global = Settings(1);
    Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", "01"});
    TRecordingUi ui;
    form.Show(ui);
    // Exactly one message is expected: the failure is reported once, not once per later line.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "'x' is not a valid floating point value");
    EXPECT_EQ(form.sBidName, "도로공사");
    const auto& g = form.advcg_CostAccount_Tot;
    // The grid keeps its full 16 rows, but rows from the failing line onwards stay empty; row 5 is
    // where the 0011 line would have been.
    EXPECT_EQ(g.DataRowCount(), 16);
    EXPECT_EQ(g.Cell("mj_Name", 4), "직접노무비");
    EXPECT_EQ(g.Cell("mj_Name", 5), "");
}

} // namespace
} // namespace tw::cost

namespace tw::cost {
namespace {

// The amount of the first line of a name at a position; "(none)" without one.
std::string AmountOf(const TCostStatementGrid& g, const std::string& name, const char* pos) {
    // Returns the first match only, so duplicate lines at one position are checked through the
    // earliest. "(none)" makes a missing line fail with a readable value.
    for (int r = 1; r <= g.DataRowCount(); ++r)
        if (g.Cell("mj_Name", r) == name && g.Cell("mj_Pos", r) == pos)
            return g.Cell("mj_TCost", r);
    return "(none)";
}

// Adds detail kinds 8, 9, 10, 12 and 21, then checks the row count and chosen amounts per
// organisation. For org 14, 429 = 389 + 40 safety, and the contract is 1,629 = 429 + 30 + 1,000 +
// 150 + 20.
TEST(CostStatement, OrganisationLinesOfTheStandardLayout) {
    struct Case {
        int org;
        int lines;
        std::vector<std::pair<std::string, const char*>> amounts; // "name@pos" -> amount
    };
    const Case cases[] = {
        {10,
         20,
         {{"TAB@5", "11"},
          {"설치-완제품비@5", "40"},
          {"임목폐기물@5", "30"},
          {"작업설 등@5", "-5"},
          {"[총합계]@6", "1,470"},
          {"[도급비계]@8", "1,640"}}},
        {14,
         19,
         {{"[소 계]@3", "95"},
          {"안전관리비@3", "40"},
          {"TAB@4", "30"},
          {"[계]@3", "429"},
          {"[도급금액]@8", "1,629"},
          {"[사급자재대(부가가치세별도)]@9", "1,000"}}},
        {11,
         21,
         {{"[소 계]@3", "93"},
          {"안전관리비@3", "40"},
          {"품질시험및관리비@3", "8"},
          {"[계]@3", "437"},
          {"TAB@5", "30"},
          {"@5", "-5"},
          {"[도급비계]@8", "1,648"}}},
        {15,
         19,
         {{"[소 계]@3", "95"},
          {"안전관리비@3", "40"},
          {"TAB@4", "30"},
          {"[도급비계]@8", "1,629"},
          {"[지급자재(부가가치세별도)]@9", "1,000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.org);
        TTestDm t;
        Fill(t, "150");
        t.Sql(R"(
            INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_MCost, BD_LCost,
                BD_ECost, BD_TCost) VALUES
                ('1', '0030', 'S', '8', 0, 0, 0, 11), ('1', '0031', 'S', '9', 10, 20, 5, 40),
                ('1', '0032', 'S', '10', 0, 0, 0, 30), ('1', '0033', 'S', '12', 1, 1, 1, 8),
                ('1', '0034', 'S', '21', 0, 0, 0, -5);
        )");
        const TGlobal global = Settings(c.org);
        // Every organisation here is built with an empty fourth constructor argument.
        Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", ""});
        form.FormCreate();
        form.FormActivate();
        const auto& g = form.advcg_CostAccount_Tot;
        EXPECT_EQ(g.DataRowCount(), c.lines);
        for (const auto& [key, amount] : c.amounts) {
            // Splits "name@pos" at the first '@'; a key such as "@5" looks for a line with an
            // empty name.
            const auto at = key.find('@');
            const std::string pos = key.substr(at + 1);
            EXPECT_EQ(AmountOf(g, key.substr(0, at), pos.c_str()), amount) << key;
        }
    }
}

// Each case seeds one position-3 overhead line called 'line' with BD_Qty 3, BD_DRate 1.5 and base
// code t. It then checks the formula text, the rate and the raw code. Org 2 with code 14 shows the
// BD_DRate as "1.5%", while most others show BD_Qty as "3%".
TEST(CostStatement, FormulaAndRateTextsByOrganisation) {
    struct Case {
        int org;
        int t;
        const char* gj;
        std::string formula;
        const char* rate;
    };
    const std::string guarantee = kGuarantee;
    const Case cases[] = {
        {1, 3, "", "※관급포함시 : ⓑ와 ⓒ비교후 적은금액 적용\r\n" + std::string(42, ' '), "3%"},
        {5, 3, "", "ⓑ와 ⓒ비교후 적은금액 적용", "3%"},
        {9, 3, "", "ⓐ와 ⓑ*1.2 를 비교후 적은금액 적용 ", "3%"},
        {14, 4, "", "직접공사비의", "3%"},
        {9, 4, "", "재료비+직접노무비+산출경비의", "3%"},
        {14, 5, "H", "", "3%"},
        {14, 5, "", "총합계의", "3%"},
        {2, 12, "", "(순공사원가+관급자재비/1.1)*요율", "3%"},
        {2, 14, "", "직접공사비의", "1.5%"},
        {5, 12, "", "", ""},
        {5, 14, "", "현장설명서에 준함", "3%"},
        {7, 13, "", "설계금액에 대한 총액투찰율 이상", "3%"},
        {16, 10, "", "(직접공사비*요율*조정계수)의", "3%"},
        {16, 13, "", "", "3%"},
        {9, 10, "", guarantee, "3%"},
        {5, 11, "",
         "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비-3억원)*요율\r\n + "
         "5만원)*공사기간{2년}",
         "3%"},
        {9, 11, "", "", "3%"},
        {9, 15, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.org) + "/" + std::to_string(c.t));
        TTestDm t;
        // The base code and the EstimateGJ text are spliced into the SQL, so gj must contain no
        // quote.
        t.Sql("INSERT INTO Bid_Info (BI_FileVer, BI_ConDay, BI_ADDCOST, BI_SECTIONCOST) VALUES "
              "('50000', '2', 5, 300000000);"
              "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, "
              "BD_SundryPos, BD_Name, BD_Qty, BD_DRate, BD_TCost, BD_SumPQty, BD_EstimateGJ) "
              "VALUES ('1', '0001', 1, 'S', '6', '3', 'line', 3, 1.5, 10, " +
              std::to_string(c.t) + ", '" + c.gj + "');");
        const TGlobal global = Settings(c.org);
        Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", ""});
        form.FormCreate();
        form.FormActivate();
        const auto& g = form.advcg_CostAccount_Tot;
        // Keeps the last row named 'line'; 0 means none was found.
        int row = 0;
        for (int r = 1; r <= g.DataRowCount(); ++r)
            if (g.Cell("mj_Name", r) == "line") row = r;
        ASSERT_NE(row, 0);
        EXPECT_EQ(g.Cell("mj_TargetID2", row), c.formula);
        EXPECT_EQ(g.Cell("mj_Ratio2", row), c.rate);
        EXPECT_EQ(g.Cell("mj_TargetID", row), std::to_string(c.t));
    }
}

// Under judge way type 1 a rate shows with "%" only when it is a number above 0; a rate that is
// no number shows nothing and stops nothing.
TEST(CostStatement, JudgeWayType1RateThatIsNoNumberShowsNoRate) {
    // The rate goes into BD_Qty as a raw SQL literal: text that is no number, text that reads as a
    // number, zero, and a negative number.
    for (const char* rate : {"'x'", "'2.5'", "0", "-1"}) {
        SCOPED_TRACE(rate);
        TTestDm t;
        t.Sql(std::string("INSERT INTO Bid_Info (BI_FileVer, BI_ConDay) VALUES ('50000', '2');"
                          "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, "
                          "BD_Kind, BD_SundryPos, BD_Name, BD_Qty, BD_TCost, BD_SumPQty, "
                          "BD_EstimateGJ) VALUES ('1', '0001', 1, 'S', '6', '3', 'line', ") +
              rate + ", 10, 4, '');");
        const TGlobal global = Settings(14, 1);
        Tfrm_CostAccount_Est_Ver6 form(t.dm, global, {"1", "", "", ""});
        form.FormCreate();
        // The rate that is no number must not make FormActivate throw.
        ASSERT_NO_THROW(form.FormActivate());
        const auto& g = form.advcg_CostAccount_Tot;
        int row = 0;
        for (int r = 1; r <= g.DataRowCount(); ++r)
            if (g.Cell("mj_Name", r) == "line") row = r;
        ASSERT_NE(row, 0);
        // Only the text "2.5" is both a number and above 0, so only that case shows a rate.
        EXPECT_EQ(g.Cell("mj_Ratio2", row), std::string(rate) == "'2.5'" ? "2.5%" : "");
    }
}

} // namespace
} // namespace tw::cost
