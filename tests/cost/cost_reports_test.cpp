#include "base/IntegerText.h"
#include "cost/ConstructionCostReports.h"
#include "cost/CostAccountReports.h"
#include "reports/engine/Fonts.h"
#include "reports/engine/Painter.h"
#include "tests/bid/dm_TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::cost {
namespace {

// Where the detail band starts on the page: margins 15 and 10, page header 22.2, title 8.6.
constexpr double kX = 15, kY = 10 + 22.2 + 8.6;

struct Row {
    std::string name, pos, detailCd, base, cost;
    std::string formula = {}, ratio = {}, dRate = {}, jRate = {};
};

TCostStatementGrid Grid(const std::vector<Row>& rows) {
    TCostStatementGrid g;
    g.ResetDataRows(static_cast<int>(rows.size()));
    int r = 1;
    for (const Row& row : rows) {
        g.SetCell("mj_Name", r, row.name);
        g.SetCell("mj_Pos", r, row.pos);
        g.SetCell("mj_DetailCd", r, row.detailCd);
        g.SetCell("mj_TargetID", r, row.base);
        g.SetCell("mj_TCost", r, row.cost);
        g.SetCell("mj_TargetID2", r, row.formula);
        g.SetCell("mj_Ratio2", r, row.ratio);
        g.SetCell("mj_DRate", r, row.dRate.empty() ? "0" : row.dRate);
        g.SetCell("mj_JRate", r, row.jRate.empty() ? "0" : row.jRate);
        ++r;
    }
    return g;
}

// The standard statement of one part (amounts as the statement form writes them).
const std::vector<Row> kStandard = {
    {"직접재료비", "1", "0", "", "105"},
    {"간접재료비", "1", "0010", "6", "12", "재료비의", "3.5%"},
    {"[소 계]", "1", "s", "", "117"},
    {"직접노무비", "2", "0", "", "210"},
    {"산재보험료", "2", "0011", "2", "7", "직접 노무비의", "0%"},
    {"[소 계]", "2", "s", "", "217"},
    {"산출경비", "3", "0", "", "52"},
    {"보증수수료", "3", "0012", "10", "3", "보증", "0.1%", "0.2"},
    {"[소 계]", "3", "s", "", "55"},
    {"[계]", "3", "s", "", "389"},
    {"미확정설계공종(PS)", "5", "0", "", "1,000"},
    {"[총합계]", "6", "s", "", "1,389"},
    {"부가가치세", "7", "0020", "5", "150", "총합계의", "10%"},
    {"고정", "7", "0021", "7", "20", "고정금액", "0"},
    {"[도급비계]", "8", "s", "", "1,559"},
    {"[도급자설치 관급자재대(부가가치세별도)]", "9", "_", "", "1,000"},
};

struct Printed {
    report::Document doc;
    const report::TextItem* Find(const std::string& text, int nth = 0) const {
        for (const auto& item : doc.pages.at(0).items)
            if (const auto* t = std::get_if<report::TextItem>(&item))
                if (t->text == text && nth-- == 0) return t;
        return nullptr;
    }
    // Lines across the statement's width (full or double rules) at a page top.
    int LinesAt(double y, report::PenStyle style, double left, double width) const {
        int n = 0;
        for (const auto& item : doc.pages.at(0).items)
            if (const auto* l = std::get_if<report::LineItem>(&item))
                if (std::abs(l->y1 - y) < 1e-6 && l->y1 == l->y2 && l->style == style &&
                    std::abs(l->x1 - left) < 1e-6 && std::abs(l->x2 - l->x1 - width) < 1e-6)
                    ++n;
        return n;
    }
};

Printed Print(TCostReportKind kind, int org, const TCostStatementGrid& grid) {
    Tqrpt_CostAccount r(kind, org);
    r.grid = &grid;
    r.sBidName = "도로공사";
    r.qrl_partname->caption = "( 입찰자용 )";
    return {r.report.Prepare()};
}

void ExpectAt(const Printed& p, const std::string& text, double left, double top, double size,
              bool bold = false, int nth = 0) {
    SCOPED_TRACE(text);
    const report::TextItem* t = p.Find(text, nth);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->rect.left, kX + left, 1e-6);
    EXPECT_NEAR(t->rect.top, kY + top, 1e-6);
    EXPECT_DOUBLE_EQ(t->font.Points(), size);
    EXPECT_EQ(t->font.bold, bold);
}

void ExpectAmountAt(const Printed& p, const std::string& text, double top, bool bold = false) {
    SCOPED_TRACE(text);
    const report::TextItem* t = p.Find(text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->align, report::Align::Right);
    EXPECT_NEAR(t->rect.left, kX + 130, 1e-6);
    EXPECT_NEAR(t->rect.width, 40, 1e-6);
    EXPECT_NEAR(t->rect.top, kY + top, 1e-6);
    EXPECT_EQ(t->font.bold, bold);
}

TEST(CostAccountReport, StandardStatementFillsTheSlotsOfItsGroups) {
    const auto grid = Grid(kStandard);
    const Printed p = Print(TCostReportKind::Ver5, 1, grid);
    // Group labels in the report's font, with their subtotals.
    ExpectAt(p, "순 공 사 원 가", 10, 10, 13 * 0.75);
    ExpectAmountAt(p, "389", 10);
    ExpectAt(p, "재 료 비", 15, 16.5, 13 * 0.75);
    ExpectAmountAt(p, "117", 16.5);
    ExpectAt(p, "노 무 비", 15, 36, 13 * 0.75);
    ExpectAmountAt(p, "217", 36);
    ExpectAt(p, "경 비", 15, 55.5, 13 * 0.75);
    // Items below their group label, each on the next free slot.
    ExpectAt(p, "직접재료비", 20, 23, 7);
    ExpectAt(p, "간접재료비", 20, 29.5, 7);
    ExpectAt(p, "직접노무비", 20, 42.5, 7);
    ExpectAt(p, "산재보험료", 20, 49, 7);
    ExpectAt(p, "직접 노무비의", 78, 49, 6);
    ExpectAt(p, "0%", 133, 49, 7);
    ExpectAt(p, "산출경비", 20, 62, 7);
    ExpectAt(p, "보증수수료", 20, 68.5, 7);
    ExpectAt(p, "0.1%", 133, 68.5, 7);
    EXPECT_EQ(p.Find("0.2"), nullptr); // the second rate only for organisations 14, 16, 17
    ExpectAt(p, "미확정설계공종(PS)", 10, 75, 8);
    ExpectAt(p, "[총합계]", 10, 81.5, 8);
    ExpectAt(p, "부가가치세", 10, 88, 8);
    ExpectAt(p, "10%", 133, 88, 7);
    ExpectAt(p, "[도급비계]", 10, 101, 8);
    ExpectAmountAt(p, "1,559", 101);
    // The client-supplied materials close the statement as a plain item, not bold.
    ExpectAt(p, "[도급자설치 관급자재대(부가가치세별도)]", 20, 107.5, 8);
    EXPECT_EQ(p.Find("1,000", 1)->font.bold, false);
    EXPECT_EQ(p.Find("0"), nullptr); // a rate of "0" prints nothing

    const auto dot = report::PenStyle::Dot, solid = report::PenStyle::Solid;
    // Double rules: the template under the net cost, under the expense items' slot, under the
    // contract total; dotted lines in the middle of their 1 mm shapes.
    EXPECT_EQ(p.LinesAt(kY + 14.1, solid, kX + 7, 165), 1);
    EXPECT_EQ(p.LinesAt(kY + 73, solid, kX + 7, 165), 1);
    EXPECT_EQ(p.LinesAt(kY + 73.44, solid, kX + 7, 165), 1);
    EXPECT_EQ(p.LinesAt(kY + 106.3, solid, kX + 7, 165), 1);
    EXPECT_EQ(p.LinesAt(kY + 20.8, dot, kX + 14, 158), 1);        // material group
    EXPECT_EQ(p.LinesAt(kY + 23 + 4.3, dot, kX + 20, 152), 1);    // item
    EXPECT_EQ(p.LinesAt(kY + 75 + 4.3, dot, kX + 7, 165), 1);     // full line
    EXPECT_EQ(p.LinesAt(kY + 101 + 4.3, dot, kX + 7, 165), 0);    // the contract total's rule
    EXPECT_EQ(p.LinesAt(kY + 107.5 + 4.3, dot, kX + 20, 152), 1); // last item
    EXPECT_NE(p.Find("도로공사"), nullptr);
    EXPECT_NE(p.Find("( 입찰자용 )"), nullptr);
}

TEST(CostAccountReport, OrganisationRulesOfTheStandardReport) {
    const auto grid = Grid(kStandard);
    {
        SCOPED_TRACE("organisation 10: group labels without amounts");
        const Printed p = Print(TCostReportKind::Ver5, 10, grid);
        ExpectAt(p, "재 료 비", 15, 16.5, 13 * 0.75);
        ExpectAt(p, "순 공 사 원 가", 10, 10, 13 * 0.75);
        for (const char* subtotal : {"117", "217", "55", "389"})
            EXPECT_EQ(p.Find(subtotal), nullptr) << subtotal;
        ExpectAmountAt(p, "105", 23);
    }
    {
        SCOPED_TRACE("organisation 16: rates at 123, the second rate of base 10 at 133");
        const Printed p = Print(TCostReportKind::Ver5, 16, grid);
        ExpectAt(p, "0%", 123, 49, 7);
        ExpectAt(p, "0.1%", 123, 68.5, 7);
        ExpectAt(p, "0.2", 133, 68.5, 7);
        ExpectAt(p, "10%", 123, 88, 7);
    }
}

TEST(CostAccountReport, SecondReportBoldsTheLineBeforeTheClientSuppliedMaterials) {
    // Organisation 13: direct work in group 2, the contract amount at 9, the materials at 10.
    const auto grid = Grid({
        {"직접노무비", "2", "0", "", "210"},
        {"직접재료비 + 직접공사경비", "2", "0", "", "157"},
        {"[소 계]", "2", "s", "", "367"},
        {"일반관리비", "3", "0030", "10", "30", "", "", "", "5.5"},
        {"[소 계]", "3", "s", "", "30"},
        {"[직접공사비+간접공사비 합계]", "3", "s", "", "397"},
        {"[총합계(도급공사비)]", "6", "s", "", "397"},
        {"[도급금액(공사비합계+부가가치세)]", "9", "s", "", "437"},
        {"[도급자설치 사급자재대(부가세제외)]", "10", "_", "", "1,000"},
    });
    const Printed p = Print(TCostReportKind::Kepco, 13, grid);
    // Counters start one slot higher: direct work at 16.5 + 6.5.
    ExpectAt(p, "직 접 공 사 비", 15, 16.5, 13 * 0.75);
    ExpectAt(p, "직접노무비", 20, 23, 7);
    ExpectAt(p, "직접재료비 + 직접공사경비", 20, 29.5, 7);
    ExpectAt(p, "일반관리비", 20, 42.5, 7);
    ExpectAt(p, "5.5", 123, 42.5, 7); // the J-rate of organisation 13
    ExpectAt(p, "간 접 공 사 비", 15, 36, 13 * 0.75);
    ExpectAt(p, "[직접공사비+간접공사비]", 10, 10, 13 * 0.75);
    ExpectAmountAt(p, "397", 10);
    ExpectAt(p, "[도급금액(공사비합계+부가가치세)]", 10, 55.5, 8, true);
    ExpectAmountAt(p, "437", 55.5, true);
    ExpectAt(p, "[도급자설치 사급자재대(부가세제외)]", 20, 62, 8);
    EXPECT_EQ(p.LinesAt(kY + 55.5 + 4.3, report::PenStyle::Dot, kX + 7, 165), 1);
}

TEST(CostAccountReport, SecondReportKeepsMaterialLinesOffTheGroupLabels) {
    // Judge way type 1 with material overhead lines: the slots start as in the standard report.
    const auto grid = Grid({
        {"간접재료비", "1", "0010", "6", "12"},
        {"[소 계]", "1", "s", "", "12"},
        {"직접재료비+기계경비", "2", "0", "", "157"},
        {"직접노무비", "2", "0", "", "210"},
        {"[소 계]", "2", "s", "", "379"},
        {"[소 계]", "3", "s", "", "0"},
        {"[계]", "3", "s", "", "391"},
    });
    const Printed p = Print(TCostReportKind::Kepco, 16, grid);
    ExpectAt(p, "직 접 재 료 비", 15, 16.5, 13 * 0.75);
    ExpectAt(p, "간접재료비", 20, 23, 7);
    ExpectAt(p, "직 접 공 사 비", 15, 29.5, 13 * 0.75);
    ExpectAt(p, "직접재료비+기계경비", 20, 36, 7);
    ExpectAt(p, "직접노무비", 20, 42.5, 7);
    ExpectAt(p, "간 접 공 사 비", 15, 49, 13 * 0.75);
    EXPECT_EQ(p.LinesAt(kY + 53.5, report::PenStyle::Solid, kX + 7, 165), 1);
}

TEST(CostAccountReport, ThreeLineFormulaGetsTheHeightItNeeds) {
    auto rows = kStandard;
    rows[7].formula = "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비)*요율\r\n + "
                      "5만원)*공사기간{2년}";
    const auto grid = Grid(rows);
    const Printed p = Print(TCostReportKind::Ver5, 1, grid);
    const report::TextItem* lines[3] = {p.Find("공사이행보증서발급수수료 계상"),
                                        p.Find("((재료비+직접노무비+산출경비)*요율"),
                                        p.Find(" + 5만원)*공사기간{2년}")};
    for (const auto* line : lines) ASSERT_NE(line, nullptr);
    EXPECT_NEAR(lines[0]->rect.top, kY + 68.5, 1e-6); // the slot itself stays
    for (int i = 1; i < 3; ++i) EXPECT_GE(lines[i]->rect.top, lines[i - 1]->rect.Bottom() - 1e-6);
    // The item's dotted rule runs below the formula's last line, and the next line below it.
    double rule = 0;
    for (const auto& item : p.doc.pages.at(0).items)
        if (const auto* l = std::get_if<report::LineItem>(&item))
            if (l->style == report::PenStyle::Dot && l->y1 > kY + 68.5 && l->y1 < kY + 80 &&
                std::abs(l->x1 - (kX + 20)) < 1e-6)
                rule = l->y1;
    EXPECT_GT(rule, lines[2]->rect.Bottom());
    const report::TextItem* next = p.Find("미확정설계공종(PS)");
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next->rect.top, rule);
    // Everything below moves down by the same amount: the spacing of the later lines holds.
    EXPECT_NEAR(p.Find("[총합계]")->rect.top - next->rect.top, 6.5, 1e-6);
    // A one-line formula keeps the slot as it was designed.
    ExpectAt(p, "직접 노무비의", 78, 49, 6);
}

TEST(CostAccountReport, PositionThatIsNoWholeNumberStopsTheLayout) {
    auto rows = kStandard;
    rows[3].pos = "2.5";
    const auto grid = Grid(rows);
    Tqrpt_CostAccount r(TCostReportKind::Ver5, 1);
    r.grid = &grid;
    // The platform's conversion error, as the dispatcher's own conversions raise it.
    EXPECT_THROW(r.report.Prepare(), EConvertError);
}

TEST(CostAccountReport, PreparingAgainDrawsTheStatementOnce) {
    const auto grid = Grid(kStandard);
    Tqrpt_CostAccount r(TCostReportKind::Ver5, 1);
    r.grid = &grid;
    const auto first = r.report.Prepare();
    const auto second = r.report.Prepare();
    EXPECT_EQ(first.PageCount(), 1);
    EXPECT_EQ(report::TextDump(first, 1, 1), report::TextDump(second, 1, 1));
}

std::vector<std::string> PageTexts(const report::Page& page) {
    std::vector<std::string> texts;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<report::TextItem>(&item)) texts.push_back(t->text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Statements of a growing number of overhead lines: whichever line the page ends at, the later
// pages repeat the work name's band, hold no net cost rule of their own, and the contract total
// and the closing line go over with the line before them.
TEST(CostAccountReport, LaterPagesRepeatTheWorkNameAndKeepTheClosingLinesTogether) {
    int broken = 0;
    for (int extra = 20; extra <= 40; ++extra) {
        SCOPED_TRACE(extra);
        std::vector<Row> rows(kStandard.begin(), kStandard.end() - 2);
        for (int i = 0; i < extra; ++i)
            rows.push_back(
                {"추가금액" + std::to_string(i), "7", std::to_string(100 + i), "7", "1"});
        rows.insert(rows.end(), kStandard.end() - 2, kStandard.end());
        const auto grid = Grid(rows);
        const Printed p = Print(TCostReportKind::Ver5, 1, grid);
        const auto& pages = p.doc.pages;
        if (pages.size() < 2) continue;
        ++broken;
        for (const report::Page& page : pages) {
            const auto texts = PageTexts(page);
            EXPECT_TRUE(Has(texts, "공사명") && Has(texts, "도로공사"));
        }
        const auto last = PageTexts(pages.back());
        const std::string before = "추가금액" + std::to_string(extra - 1);
        EXPECT_TRUE(Has(last, before) && Has(last, "[도급비계]") &&
                    Has(last, "[도급자설치 관급자재대(부가가치세별도)]"));
        // The template's double rule closes the net cost, which only the first page shows:
        // no rule across the statement lies above the first line of a later page.
        for (std::size_t n = 1; n < pages.size(); ++n) {
            double first = 1e9;
            for (const auto& item : pages[n].items)
                if (const auto* t = std::get_if<report::TextItem>(&item); t && t->rect.top > kY)
                    first = std::min(first, t->rect.top);
            for (const auto& item : pages[n].items) {
                const auto* l = std::get_if<report::LineItem>(&item);
                if (l == nullptr) continue;
                EXPECT_FALSE(l->y1 == l->y2 && l->y1 < first && std::abs(l->x1 - (kX + 7)) < 1e-6)
                    << "rule at " << l->y1;
            }
        }
    }
    EXPECT_GT(broken, 5);
}

// A work name longer than its cell wraps inside it, and the band grows to hold it.
TEST(CostReports, LongWorkNameWrapsInsideItsCell) {
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += "서울특별시 강남구 도로확장 및 포장공사 제" + std::to_string(i) + "공구 ";
    name.pop_back();
    auto check = [&](const report::Document& doc, double cellRight, const char* below) {
        // The name's lines follow each other, split at blanks.
        std::string joined;
        double bottom = 0;
        for (const auto& item : doc.pages.at(0).items) {
            const auto* t = std::get_if<report::TextItem>(&item);
            if (t == nullptr) continue;
            const std::string next = joined.empty() ? t->text : joined + " " + t->text;
            if (name.rfind(next, 0) != 0) {
                if (joined.empty()) continue;
                break;
            }
            EXPECT_LE(t->rect.left + report::TextWidth(t->font, t->text), cellRight + 1e-6);
            joined = next;
            bottom = t->rect.Bottom();
        }
        EXPECT_TRUE(joined == name) << joined;
        bool found = false;
        for (const auto& item : doc.pages.at(0).items)
            if (const auto* t = std::get_if<report::TextItem>(&item); t && t->text == below) {
                EXPECT_GT(t->rect.top, bottom);
                found = true;
            }
        EXPECT_TRUE(found) << below;
    };
    {
        SCOPED_TRACE("job 19");
        const auto grid = Grid(kStandard);
        Tqrpt_CostAccount r(TCostReportKind::Ver5, 1);
        r.grid = &grid;
        r.sBidName = name;
        check(r.report.Prepare(), kX + 180, "재 료 비");
    }
    bid::testing::TTestDm t;
    const auto rows = t.dm.dbMain->OpenResult(
        "SELECT 'a1' AS MJ_POS, '재료비' AS MJ_WONNAME, 100 AS MJ_TCOST, '' AS MJ_RATIO, "
        "'' AS MJ_TARGETID");
    for (bool shp : {false, true}) {
        SCOPED_TRACE(shp ? "job 76, organisation 4" : "job 76");
        std::unique_ptr<TConstructionCostReport> r;
        if (shp)
            r = std::make_unique<Tqrep_WONGAPRINTshp>(*rows, name);
        else
            r = std::make_unique<Tqrep_WONGAPRINTkicox>(*rows, name);
        check(r->report.Prepare(), 200, "비 목");
    }
}

// The construction cost statement prints its rows as they come, with the rules by name and
// the separating lines by position.
TEST(ConstructionCostReport, RowsRulesAndSeparators) {
    bid::testing::TTestDm t;
    auto& db = *t.dm.dbMain;
    // Column names as the construction cost rows give them.
    const auto named = db.OpenResult(R"(
        SELECT column1 AS MJ_DETAILCD, column2 AS MJ_POS, column3 AS MJ_WONNAME,
               column4 AS MJ_TCOST, column5 AS MJ_CLASS, column6 AS MJ_RATIO,
               column7 AS MJ_TARGETID FROM (VALUES
          ('as', 'a0', '순공사원가', '', 'a4', '', ''),
          ('a0', 'a1', '      직접재료비', 1234567, 'a0', '', ''),
          ('a0010', 'a1', '      간접재료비', 12, 'a1', '3.5%(1.2)', '재료비의'),
          ('a0', 'a5', '미확정설계공종(PS)', 1000, 'a5', '', ''),
          ('a0020', 'a7', '      하도급대금지급보증서발급수수료보증수수료  ', 5, 'a7', '', ''),
          ('as', 'a8', '[도급비계]', 2000, 'a8', '', ''),
          ('a_', 'a9', '[도급자설치 관급자재대(부가가치세포함)]', 300, 'a9', '', ''))
    )");
    named->StepForward(); // the report rewinds before it prints
    Tqrep_WONGAPRINTkicox kicox(*named, "도로공사");
    const auto doc = kicox.report.Prepare();
    const std::string dump = report::TextDump(doc, 1, 1);
    for (const char* text :
         {"공 사 원 가 계 산 서", "[ 입 찰 자 용 ]", "공사명", "도로공사", "순공사원가",
          "      직접재료비", "1,234,567", "      간접재료비", "3.5%(1.2)", "재료비의",
          "하도급대금지급보증서발급수수료보증수수료\n", "[도급비계]", "2,000"})
        EXPECT_NE(dump.find(text), std::string::npos) << text;

    // Rows are 6.5 mm from the detail band's top; lines by the position of each row.
    const double top = 10 + 26 + 8.6 + 8;
    auto linesAt = [&](double y) {
        std::vector<std::pair<double, double>> found;
        for (const auto& item : doc.pages.at(0).items)
            if (const auto* l = std::get_if<report::LineItem>(&item))
                if (l->y1 == l->y2 && std::abs(l->y1 - y) < 1e-6)
                    found.emplace_back(l->x1 - 10, l->x2 - l->x1);
        return found;
    };
    const double px = 25.4 / 96;
    using Lines = std::vector<std::pair<double, double>>;
    auto expectLines = [&](int row, const Lines& expected) {
        SCOPED_TRACE(row);
        const auto found = linesAt(top + 6.5 * (row + 1));
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].first, expected[i].first, 1e-6);
            EXPECT_NEAR(found[i].second, expected[i].second, 1e-6);
        }
    };
    expectLines(0, {{15 * px, 700 * px}});
    expectLines(1, {{41 * px, 673 * px}});
    expectLines(3, {{15 * px, 700 * px}});
    expectLines(4, {{0, 190}}); // the rule above the contract total; none under a7
    expectLines(5, {{15 * px, 700 * px}});
    expectLines(6, {{0, 190}}); // the rule under the materials, no separator at a9
}

TEST(ConstructionCostReport, OrganisationFourClosesWithTheTotalConstructionCost) {
    bid::testing::TTestDm t;
    const auto rows = t.dm.dbMain->OpenResult(R"(
        SELECT column1 AS MJ_POS, column2 AS MJ_WONNAME, column3 AS MJ_TCOST,
               '' AS MJ_RATIO, '' AS MJ_TARGETID FROM (VALUES
          ('a1', '    재료비', 100),
          ('a8', '[도급비계]', 2000),
          ('a9', '[도급자설치 관급자재대(부가가치세별도)]', 300),
          ('a90', '[총공사비계]', 2300))
    )");
    Tqrep_WONGAPRINTshp shp(*rows, "도로공사");
    const auto doc = shp.report.Prepare();
    const double top = 10 + 26 + 8.6 + 8;
    std::vector<double> ruled; // band-relative tops of the horizontal lines of the rows
    for (const auto& item : doc.pages.at(0).items)
        if (const auto* l = std::get_if<report::LineItem>(&item))
            if (l->y1 == l->y2 && l->y1 > top + 1e-6) ruled.push_back(l->y1 - top);
    // Above the contract total and under the total construction cost; no separating lines.
    ASSERT_EQ(ruled.size(), 2u);
    EXPECT_NEAR(ruled[0], 6.5, 1e-6);
    EXPECT_NEAR(ruled[1], 26, 1e-6);
}

} // namespace
} // namespace tw::cost

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
