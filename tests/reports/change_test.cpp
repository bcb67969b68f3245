// The change statements' rows: number texts never in exponent form, the closing sums, and the
// added-quantity row an item's statement line reads.
#include "reports/change/ChangeRows.h"

#include "tests/bid/dm_TestDb.h"

#include <gtest/gtest.h>

namespace tw::reports::change {
namespace {

// Each value must print as a plain decimal with no trailing zeros. Exponent-sized values such as
// 1.5e-7 and 1e20 read "0.00000015" and "100000000000000000000", and 3 reads "3" with no decimal
// point.
TEST(ChangeTexts, QuantitiesInPlainDecimals) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0.00001L, "0.00001"},   {-0.00001L, "-0.00001"}, {1.5e-7L, "0.00000015"},
        {1e20L, "100000000000000000000"}, {-69.21L, "-69.21"}, {3, "3"},
        {0, "0"},                {12345678.123456L, "12345678.123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::PlainNumber(c.value), c.text) << c.text;
}

// SumRow adds each cost column as text. kMCost is 100 + 0.00001 = "100.00001", kTCost is 150 +
// 123456789012345 = 123456789012495, a cost column no row sets reads "0", and the price column
// kMPrice stays empty rather than summed.
TEST(ChangeRows, SumRowAddsTheLowerAmounts) {
    std::vector<TChangeRow> rows(2);
    rows[0].cur[detail::kMCost] = "100";
    rows[0].cur[detail::kTCost] = "150";
    rows[1].cur[detail::kMCost] = "0.00001"; // never read as 1E-5 and dropped
    rows[1].cur[detail::kLCost] = "123456789012345";
    rows[1].cur[detail::kTCost] = "123456789012345";
    const TChangeRow total = SumRow(rows);
    EXPECT_EQ(total.SECTION1, "계");
    EXPECT_EQ(total.cur[detail::kMCost], "100.00001");
    EXPECT_EQ(total.cur[detail::kLCost], "123456789012345");
    EXPECT_EQ(total.cur[detail::kECost], "0");
    EXPECT_EQ(total.cur[detail::kTCost], "123456789012495");
    EXPECT_EQ(total.cur[detail::kMPrice], "");
}

// An item may have several added-quantity rows: its line reads the first one stored, once.
TEST(ChangeRows, QuantityRowsReadTheFirstAddedQuantityRow) {
    bid::testing::TTestDm d;
    // In part 1, 1000001 has two added-quantity rows (-2 stored first, then 5) and 8 under its
    // design 10. 1000002 has no added row but 12 over 10. 1000003 has one added row of 0 and 4
    // over 1. The part 2 item shares code 1000001 and must stay out.
    d.Sql("INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM, "
          "BD_Name, BD_Qty, BD_ORIQTY, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice) VALUES "
          "('1', '1000001', 2, 'S', '0', '1.1', '두 행', 8, 10, 100, 0, 0, 100),"
          "('1', '1000002', 2, 'S', '0', '1.2', '없음', 12, 10, 3, 0, 0, 3),"
          "('1', '1000003', 2, 'S', '0', '1.3', '한 행', 4, 1, 1, 0, 0, 1),"
          "('2', '1000001', 2, 'S', '0', '2.1', '다른 공종', 5, 1, 1, 0, 0, 1);"
          "INSERT INTO Bid_DETAILAddqty VALUES ('1', '1000003', 0, '셋째'),"
          "('1', '1000001', -2, '먼저'), ('1', '1000001', 5, '나중'), ('2', '1000001', 4, '딴');");
    // Changed picks the items with added-quantity rows and GrownOverDesign those whose quantity
    // exceeds the design quantity. So 1000001 is only in the first and 1000002 only in the second,
    // and an item with no added row has an empty reason.
    const struct {
        TQuantityRows which;
        std::vector<std::string> codes, reasons, sections;
    } cases[] = {
        // The first row's quantity is no increase: the line is a decrease.
        {TQuantityRows::Changed,
         {"1000001", "1000003"},
         {"먼저", "셋째"},
         {"변경(감)", "변경(증)"}},
        {TQuantityRows::GrownOverDesign,
         {"1000002", "1000003"},
         {"", "셋째"},
         {"변경(증)", "변경(증)"}},
    };
    for (const auto& c : cases) {
        const std::vector<TChangeRow> rows = QueryQuantityRows(*d.dm.dbMain, "1", c.which);
        std::vector<std::string> codes, reasons, sections;
        for (const TChangeRow& r : rows) {
            codes.push_back(r.BD_DETAILCD);
            reasons.push_back(r.BD_REASON);
            sections.push_back(r.SECTION2);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(reasons, c.reasons);
        EXPECT_EQ(sections, c.sections);
    }
}

// The remark names the kind for kinds 1 to 7 only, whatever names the code table holds.
TEST(ChangeRows, RemarkNamesKindsOneToSeven) {
    bid::testing::TTestDm d;
    // Every item gets one added-quantity row of 1, so each remark starts with the same quantity
    // text and differs only in the kind name. Kinds 0 and 8 add none although the code table names
    // them.
    d.Sql("INSERT INTO BID_COMCODE VALUES ('KIND', '0', '일반', ''), ('KIND', '1', '무대', ''),"
          "('KIND', '7', 'PS내역', ''), ('KIND', '8', '기타', '');"
          "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM, "
          "BD_Qty, BD_ORIQTY) VALUES ('1', '1000001', 2, 'S', '0', '1', 2, 1),"
          "('1', '1000002', 2, 'S', '1', '2', 2, 1), ('1', '1000003', 2, 'S', '7', '3', 2, 1),"
          "('1', '1000004', 2, 'S', '8', '4', 2, 1);"
          "INSERT INTO Bid_DETAILAddqty SELECT BP_Cd, BD_DetailCd, 1, '' FROM Bid_Detail;");
    std::vector<std::string> remarks;
    for (const TChangeRow& r : QueryQuantityRows(*d.dm.dbMain, "1", TQuantityRows::Changed))
        remarks.push_back(r.BD_MEMO);
    EXPECT_EQ(remarks, (std::vector<std::string>{", 물량증가(1)", ", 물량증가(1), 무대",
                                                 ", 물량증가(1), PS내역", ", 물량증가(1)"}));
}

} // namespace
} // namespace tw::reports::change
