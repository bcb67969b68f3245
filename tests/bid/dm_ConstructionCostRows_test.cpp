/*
 * Tests QueryConstructionCostRows, which returns a table of cost-summary rows for a part code and
 * a TCostRowsMember, built from the in-memory database of TTestDm. Fill seeds bid info, two parts,
 * details of several kinds, overhead lines, an added line and an added quantity. The tests read
 * the result back by walking the table with Rewind, AtEnd and StepForward and reading columns by
 * name, either whole through Rows or one cell through At. The expectations cover print order, how
 * the members differ in sums and labels, the extra rows of member D, an absent name, and a part
 * code matched as a value.
 */
#include "bid/u_dm_main.h"
#include "tests/bid/dm_TestDb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::bid {

using namespace db;
namespace {

using testing::TTestDm;

// One result row as text, one field per column in the order Rows reads them: MJ_DETAILCD, MJ_POS,
// MJ_WONNAME, MJ_TCOST, MJ_CLASS, MJ_RATIO, MJ_TARGETID, MJ_HRATE and MJ_COST.
struct Row {
    std::string detail, pos, name, cost, cls, ratio, target, hrate, addCost;
};

// Rewinds first, so an earlier read of the same table does not shift the result, and leaves the
// cursor at the end.
std::vector<Row> Rows(TSqlTable& t) {
    std::vector<Row> rows;
    for (t.Rewind(); !t.AtEnd(); t.StepForward())
        rows.push_back(
            {t.TextByName("MJ_DETAILCD"), t.TextByName("MJ_POS"), t.TextByName("MJ_WONNAME"),
             t.TextByName("MJ_TCOST"), t.TextByName("MJ_CLASS"), t.TextByName("MJ_RATIO"),
             t.TextByName("MJ_TARGETID"), t.TextByName("MJ_HRATE"), t.TextByName("MJ_COST")});
    return rows;
}

// Two parts; items of kinds 0, 7, 11 (no permit quantity) and 4; overhead lines of part 1 at
// positions 1 and 2, one of part 2 at position 2, a VAT line after the grand total; one added
// line and one added quantity (0.5 of item 0001: 5, 10 and 2.5 cut to 2).
void Fill(TTestDm& t) {
    // One batch of statements. Columns not named take the schema's defaults, and the NULL and
    // empty values are part of what the cases rely on.
    t.Sql(R"(
        INSERT INTO Bid_Info (BI_HRATE, BI_ADDCOST) VALUES (10, 5);
        INSERT INTO Bid_Part (BP_Cd, BP_GovSupp, BP_GovSupp2, BP_GOVSUPP_TYPE)
            VALUES ('1', 1000, 0, 0), ('2', 500, 0, 0);
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, BD_LCost, BD_ECost,
            BD_TCost, BD_SumPQty, BD_DRate, BD_EstimateGJ, BD_NPERMITQTY) VALUES
            ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 10, 20, 5, 100, 200, 50, 350, NULL, NULL, '', 0),
            ('1', '0002', 2, 'S', '7', NULL, 'item7', 1, 0, 0, 0, 10, 0, 0, 10, NULL, NULL, '', 0),
            ('1', '0003', 2, 'S', '11', NULL, 'item11', 1, 0, 0, 0, 1, 2, 3, 6, NULL, NULL, '', 0),
            ('1', '0004', 2, 'S', '4', NULL, 'ps', 1, 0, 0, 0, 0, 0, 0, 1000, NULL, NULL, '', 0),
            ('1', '0010', 1, 'S', '6', '1', '간접재료비', 3.5, 0, 0, 0, 0, 0, 0, 12, 6, 1.2, '', NULL),
            ('1', '0011', 1, 'S', '6', '2', '산재보험료', 0, 0, 0, 0, 0, 0, 0, 7, 11, 0, '', NULL),
            ('2', '0012', 1, 'S', '6', '2', '남의 공종', 2, 0, 0, 0, 0, 0, 0, 5, 1, 0, '', NULL),
            ('1', '0020', 1, 'S', '6', '6', '부가가치세', 10, 0, 0, 0, 0, 0, 0, 100, 5, 0, 'H', NULL);
        INSERT INTO BID_DETAILADD (BP_Cd, BDA_DetailCd, BDA_MCost, BDA_LCost, BDA_ECost, BDA_TCost)
            VALUES ('1', 1, 1, 1, 1, 3);
        INSERT INTO Bid_DETAILAddqty (BP_Cd, BD_DetailCd, BD_ADDQTY) VALUES ('1', '0001', 0.5);
    )");
}

// Even with no rows at all, member A yields its single heading row with an empty cost, while B, C
// and D yield none.
TEST(ConstructionCostRows, EmptyDatabaseLeavesOnlyTheHeadingOfMemberA) {
    TTestDm t;
    const auto a = t.dm.QueryConstructionCostRows("1", TCostRowsMember::A);
    ASSERT_EQ(a->RowTotal(), 1);
    EXPECT_EQ(a->TextByName("MJ_POS"), "a0");
    EXPECT_EQ(a->TextByName("MJ_WONNAME"), "순공사원가");
    EXPECT_EQ(a->TextByName("MJ_TCOST"), "");
    for (auto m : {TCostRowsMember::B, TCostRowsMember::C, TCostRowsMember::D})
        EXPECT_EQ(t.dm.QueryConstructionCostRows("1", m)->RowTotal(), 0);
}

TEST(ConstructionCostRows, MemberAInPrintOrder) {
    TTestDm t;
    Fill(t);
    const auto table = t.dm.QueryConstructionCostRows("1", TCostRowsMember::A);
    // Labour 213 is 200 + 2 (kind 11) + 1 added + 10 increase. Expenses 56 are 50 + 3 (kind 11) +
    // 1 added + 2 increase. The last row, 1500, is the two parts' BP_GovSupp of 1000 and 500.
    const std::vector<Row> expected = {
        {"as", "a0", "순공사원가", "", "a4", "", "", "", ""},
        // Material: 100 + 10 + 1 (kind 11 without permit quantity) + 1 added + 5 increase.
        {"as", "a1", "    재료비", "129", "a", "", "", "", ""},
        {"a0", "a1", "      직접재료비", "117", "a0", "", "", "", ""},
        {"a0010", "a1", "      간접재료비", "12", "a1", "3.5%(1.2)", "재료비의", "10", "5"},
        // The part-2 line is no row of its own but counts in the subtotal: 213 + 7 + 5.
        {"as", "a2", "    노무비", "225", "a", "", "", "", ""},
        {"a0", "a2", "      직접노무비", "213", "a0", "", "", "", ""},
        {"a0011", "a2", "      산재보험료", "7", "a2", "", "물량내역서금액 이상", "10", "5"},
        {"as", "a3", "    경비", "56", "a", "", "", "", ""},
        {"a0", "a3", "      산출경비", "56", "a0", "", "", "", ""},
        {"a0", "a5", "미확정설계공종(PS)", "1000", "a5", "", "", "", ""},
        // 350 + 10 + 6 + 1000 + 12 + 7 + 5, plus 3 added and 17 increased.
        {"as", "a6", "[총합계]", "1410", "a7", "", "", "", ""},
        {"a0020", "a7", "부가가치세", "100", "a7", "10%", "총합계의", "", ""},
        {"as", "a8", "[도급비계]", "1510", "a8", "", "", "", ""},
        {"a_", "a9", "[도급자설치 관급자재대(부가가치세별도)]", "1500", "a9", "", "", "", ""},
    };
    const auto rows = Rows(*table);
    // Sizes are checked first so the loop below never indexes past either vector.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Failures inside the loop are labelled with the row index, and each column is compared on
        // its own so a failure also names the column.
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].detail, expected[i].detail);
        EXPECT_EQ(rows[i].pos, expected[i].pos);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].cost, expected[i].cost);
        EXPECT_EQ(rows[i].cls, expected[i].cls);
        EXPECT_EQ(rows[i].ratio, expected[i].ratio);
        EXPECT_EQ(rows[i].target, expected[i].target);
        EXPECT_EQ(rows[i].hrate, expected[i].hrate);
        EXPECT_EQ(rows[i].addCost, expected[i].addCost);
    }
}

// The value of one column on the row of a detail code.
std::string At(TSqlTable& t, const std::string& detail, const std::string& pos,
               const char* column) {
    // Returns the first row whose detail code and position both match. "(none)" stands for no such
    // row, so a test can assert that a row is missing.
    for (t.Rewind(); !t.AtEnd(); t.StepForward())
        if (t.TextByName("MJ_DETAILCD") == detail && t.TextByName("MJ_POS") == pos)
            return t.TextByName(column);
    return "(none)";
}

TEST(ConstructionCostRows, MembersDifferInSumsRatesAndLabels) {
    TTestDm t;
    Fill(t);
    struct Case {
        TCostRowsMember member;
        const char *ratio, *target11, *material, *heading, *grand, *contract;
    };
    // Against member A's totals, C and D show material 116 rather than 117, and a heading, grand
    // total and contract total each 6 lower. Only A leaves the heading cost empty.
    const Case cases[] = {
        {TCostRowsMember::A, "3.5%(1.2)", "물량내역서금액 이상", "117", "", "1410", "1510"},
        {TCostRowsMember::B, "3.5%(1.2)", "물량내역서 금액 이상", "117", "410", "1410", "1510"},
        {TCostRowsMember::C, "3.5%", "공사이행보증서발급수수료 계상", "116", "404", "1404", "1504"},
        {TCostRowsMember::D, "3.5%(1.2)", "정기안전점검비 계상", "116", "404", "1404", "1504"},
    };
    for (const Case& c : cases) {
        // The enum is cast to int so the trace prints a number.
        SCOPED_TRACE(static_cast<int>(c.member));
        const auto table = t.dm.QueryConstructionCostRows("1", c.member);
        EXPECT_EQ(At(*table, "a0010", "a1", "MJ_RATIO"), c.ratio);
        EXPECT_EQ(At(*table, "a0011", "a2", "MJ_TARGETID"), c.target11);
        EXPECT_EQ(At(*table, "a0", "a1", "MJ_TCOST"), c.material);
        EXPECT_EQ(At(*table, "as", "a0", "MJ_TCOST"), c.heading);
        EXPECT_EQ(At(*table, "as", "a6", "MJ_TCOST"), c.grand);
        EXPECT_EQ(At(*table, "as", "a8", "MJ_TCOST"), c.contract);
    }
    // Newly registered lines count in member B alone.
    t.Sql("INSERT INTO BID_DETAILNEWREG (BP_Cd, BD_DetailCd, BD_MCost, BD_LCost, BD_ECost, "
          "BD_TCost) VALUES ('1', '0100', 1, 2, 3, 6);");
    // The new line's costs are 1, 2, 3 and 6: direct material becomes 117 + 1 = 118, the heading
    // 410 + 6 = 416, and the contract total 1510 + 6 = 1516.
    const auto b = t.dm.QueryConstructionCostRows("1", TCostRowsMember::B);
    EXPECT_EQ(At(*b, "a0", "a1", "MJ_TCOST"), "118");
    EXPECT_EQ(At(*b, "as", "a0", "MJ_TCOST"), "416");
    EXPECT_EQ(At(*b, "as", "a8", "MJ_TCOST"), "1516");
    // Member A, queried after the insert, still shows 117.
    const auto a = t.dm.QueryConstructionCostRows("1", TCostRowsMember::A);
    EXPECT_EQ(At(*a, "a0", "a1", "MJ_TCOST"), "117");
}

TEST(ConstructionCostRows, MemberDAddsSafetyTotalAndClientRows) {
    TTestDm t;
    Fill(t);
    t.Sql(R"(
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_TCost)
            VALUES ('1', '0030', 'S', '9', 40);
        INSERT INTO BID_SUNDRYINFO (SE_LEVEL, SE_DES, SE_TCOST) VALUES (9, '지급자재비', 0),
            (9, '기타', 30);
    )");
    const auto table = t.dm.QueryConstructionCostRows("1", TCostRowsMember::D);
    // The kind-9 detail of cost 40 appears as its own row under position a3 with this detail code.
    EXPECT_EQ(At(*table, "a999999999", "a3", "MJ_WONNAME"), "      안전관리비A");
    EXPECT_EQ(At(*table, "a999999999", "a3", "MJ_TCOST"), "40");
    // Contract total 1504 + 40 (kind 9), sundry 30, client-supplied 1500.
    EXPECT_EQ(At(*table, "as", "a8", "MJ_TCOST"), "1544");
    // 3074 is 1544 + 30 (the sundry line) + 1500 (client-supplied).
    EXPECT_EQ(At(*table, "as", "a90", "MJ_TCOST"), "3074");
    EXPECT_EQ(At(*table, "a_1", "a9", "MJ_WONNAME"), "[지급자재비(부가가치세포함)]");
    EXPECT_EQ(At(*table, "a_2", "a9", "MJ_TCOST"), "1500");
    EXPECT_EQ(At(*table, "a_", "a9", "MJ_TARGETID"), "고정금액");
    EXPECT_EQ(At(*table, "a_", "a9", "MJ_CLASS"), "a9");
}

TEST(ConstructionCostRows, UnknownClientSupplyTypeGivesAnAbsentName) {
    TTestDm t;
    Fill(t);
    t.Sql("UPDATE Bid_Part SET BP_GOVSUPP_TYPE = 2;");
    const auto table = t.dm.QueryConstructionCostRows("1", TCostRowsMember::A);
    // Walks to the first a9 row, and asserts that it exists before reading from it.
    table->Rewind();
    while (!table->AtEnd() && table->TextByName("MJ_POS") != "a9") table->StepForward();
    ASSERT_FALSE(table->AtEnd());
    // The name column is absent rather than empty text, which IsAbsent tells apart by column
    // index.
    EXPECT_TRUE(table->IsAbsent(table->ColumnIndexOf("MJ_WONNAME")));
}

// Neither code matches part 1, so its detail row a0010 is missing. The quoted condition, which
// would match every part if it reached the SQL as text, gives the same result as "abc". The
// material subtotal stays 129 in both cases.
TEST(ConstructionCostRows, PartCodeIsAValueNeverSql) {
    TTestDm t;
    Fill(t);
    for (const char* part : {"abc", "1' OR '1'='1"}) {
        const auto table = t.dm.QueryConstructionCostRows(part, TCostRowsMember::A);
        EXPECT_EQ(At(*table, "a0010", "a1", "MJ_TCOST"), "(none)");
        EXPECT_EQ(At(*table, "as", "a1", "MJ_TCOST"), "129");
    }
}

} // namespace
} // namespace tw::bid
