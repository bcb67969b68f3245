// The summaries' choices and texts that need no database: the form by organisation, the trade
// summary's title and level, the separate-work name by judge way.
#include "bid/CodeTexts.h"
#include "reports/engine/Report.h"
#include "reports/summary/SummaryForms.h"
#include "reports/summary/SummaryJobs.h"
#include "reports/summary/SummarySql.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tw::reports::summary {
namespace {

TEST(SummaryChoice, FormsByOrganisationAndJudgeWayType) {
    using F = TSummaryForm;
    struct Case {
        int org, type;
        F general, trade;
    } cases[] = {
        {5, 0, F::BidTotal2, F::BidTotal1},       {5, 1, F::BidTotal2, F::BidTotal1},
        {13, 0, F::BidTotalLT2, F::BidTotalLT1},  {13, 1, F::BidTotalLT2, F::BidTotalLT1},
        {14, 1, F::BidTotalEWP2, F::BidTotalEWP}, {16, 1, F::BidTotalEWP2, F::BidTotalEWP},
        {14, 0, F::BidTotal2, F::BidTotal1},      {17, 1, F::BidTotal2, F::BidTotal1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseGeneralForm(c.org, c.type), c.general) << c.org << "/" << c.type;
        EXPECT_EQ(ChooseTradeForm(c.org, c.type), c.trade) << c.org << "/" << c.type;
    }
}

TEST(SummaryTexts, TradeTitleNamesThePartKind) {
    EXPECT_EQ(TradeTitle("A"), "공 종 별 집 계 표(건축)");
    EXPECT_EQ(TradeTitle(" f "), "공 종 별 집 계 표(조경)");
    EXPECT_EQ(TradeTitle("G"), "공 종 별 집 계 표(G)");
    EXPECT_EQ(TradeTitle(""), "공 종 별 집 계 표()");
    EXPECT_EQ(bid::PartKindName("d"), "전기");
}

TEST(SummaryTexts, LevelAndSeparateWork) {
    EXPECT_EQ(TradeLevel("2"), 2);
    EXPECT_EQ(TradeLevel(" 12 "), 12);
    EXPECT_GT(TradeLevel(""), 12);
    EXPECT_THROW(TradeLevel("2단계"), std::runtime_error);
    for (int jw : {5, 6, 7, 8, 11, 13}) EXPECT_EQ(SeparateWorkName(jw), "별도세부공종") << jw;
    for (int jw : {0, 1, 4, 9, 10, 12, 14})
        EXPECT_EQ(SeparateWorkName(jw), "제30조제4호에 따른 별도 공종") << jw;
}

// Rows of one statement line whose name is far too long for its cell.
class LongNameRows : public report::RowSource {
public:
    void Rewind() override { row_ = 0; }
    bool AtEnd() const override { return row_ >= 3; }
    void StepForward() override { ++row_; }
    std::string Text(std::string_view column) const override {
        if (column == "MJ_NAME" || column == "MJ_SIZE") {
            std::string name;
            for (int i = 0; i < 400; ++i) name += "가나다 라마 ";
            return name;
        }
        return column == "MJ_ORDER" ? "1" : "1000";
    }

private:
    int row_ = 0;
};

// A text too long for its cell even at the least size keeps to the lines the cell holds:
// nothing is printed over the rows around it or off the page.
TEST(SummaryTexts, TextTooLongForItsCellKeepsToIt) {
    LongNameRows rows;
    TSummaryReport report(TSummaryForm::BidTotal1, rows, "공 종 별 집 계 표(건축)", "도로공사",
                          "회사");
    const report::Document doc = report.Report().Prepare();
    for (const report::Page& page : doc.pages)
        for (const report::Item& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) {
                EXPECT_GE(t->rect.top, 0) << t->text;
                EXPECT_LE(t->rect.Bottom(), page.height) << t->text;
            }
}

} // namespace
} // namespace tw::reports::summary
