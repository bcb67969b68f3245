/*
 * Tests for the subcontract cost rows that the data module builds for a part and an industry code.
 * Each test starts from a fresh test database, and most load the same fixture through Fill. Each
 * test then asks for the rows under one organisation, judge way type and code choice, or job
 * variant. The helpers Names, HasColumn and At only read the returned table, moving its cursor.
 * The checks cover the item names in order, the amount columns, the layout label columns and which
 * columns are present for each body.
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

// Collects BC_ITEMNAME for every row from the first onward, so the vector holds the statement's
// lines in order. The cursor is left past the last row.
std::vector<std::string> Names(TSqlTable& t) {
    std::vector<std::string> names;
    for (t.Rewind(); !t.AtEnd(); t.StepForward()) names.push_back(t.TextByName("BC_ITEMNAME"));
    return names;
}

// Checks the table's column names rather than its rows. This tells the bodies apart by whether a
// column such as BC_KIND or BC_SURCOST exists at all.
bool HasColumn(const TSqlTable& t, const char* name) {
    for (int c = 0; c < t.ColumnTotal(); ++c)
        if (t.ColumnName(c) == name) return true;
    return false;
}

// The value of one column on the first row of a name.
std::string At(TSqlTable& t, const std::string& name, const char* column) {
    // Rewinds on each call, so checks can come in any order. Repeated names such as "[소 계]" match
    // only their first row, so At(*table, "[소 계]", ...) reads the first subtotal.
    for (t.Rewind(); !t.AtEnd(); t.StepForward())
        if (t.TextByName("BC_ITEMNAME") == name) return t.TextByName(column);
    // The marker lets a test assert that no row carries the name, as the "(none)" expectations do.
    return "(none)";
}

TEST(SubcontractCostRows, EmptyIndustryKeepsTheNineFixedRows) {
    TTestDm t;
    const auto table = t.dm.QuerySubcontractCostRows("1", "A01", {1, 0, "2021"});
    EXPECT_EQ(Names(*table), (std::vector<std::string>{"직접재료비", "[소 계]", "직접노무비",
                                                       "[소 계]", "산출경비", "[소 계]", "[계]",
                                                       "[총합계]", "[하도급금액]"}));
    for (table->Rewind(); !table->AtEnd(); table->StepForward()) {
        SCOPED_TRACE(table->TextByName("BC_ITEMNAME"));
        // With no items the total cost stays absent (NULL), while the subcontract and survey
        // columns still read "0".
        EXPECT_TRUE(table->IsAbsent(table->ColumnIndexOf("BC_TCOST")));
        EXPECT_EQ(table->TextByName("BC_SUBTCOST"), "0");
        EXPECT_EQ(table->TextByName("BC_SURCOST"), "0");
    }
    // The loop above left the cursor at the end, so the first row's layout labels are read only
    // after rewinding.
    table->Rewind();
    EXPECT_EQ(table->TextByName("BC_SUNGONSA"), "순공사원가");
    EXPECT_EQ(table->TextByName("BC_BIMOK"), "재료비");
    EXPECT_EQ(At(*table, "[계]", "BC_TITLEGAE"), "[계]");
    EXPECT_EQ(At(*table, "[계]", "BC_BIMOK"), "[계]");
    EXPECT_EQ(At(*table, "[총합계]", "BC_TITLEILBAL"), "[총합계]");
    // The subcontract amount row closes the empty statement at position 8.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_POS"), "8");
}

// Industry A01: a kind-0 item (quantity 1 of prices 100, 0, 0), a kind-8 item (quantity 2 of
// 10, 20, 30, subcontracted at 7 + 8 + 9), a kind-9 item without quantity; an overhead line at
// position 1 with its cost line; surveyed amounts 50, 60, 70 (180).
void Fill(TTestDm& t) {
    // Bid_Info's judge way type '0' matters later: the X14 body joins direct material with machine
    // expenses only once it is set to '1'.
    t.Sql(R"(
        INSERT INTO Bid_Info (BI_JUDGEWAYTYPE) VALUES ('0');
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_SumPQty, BD_EstimateGJ) VALUES
            ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 100, 0, 0, NULL, ''),
            ('1', '0002', 2, 'S', '8', NULL, 'tab', 2, 10, 20, 30, NULL, ''),
            ('1', '0003', 2, 'S', '9', NULL, 'set', 1, 5, 5, 5, NULL, ''),
            ('1', '0010', 1, 'S', '6', '1', '간접재료비', 3.5, 0, 0, 0, 3, '');
        INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd, BD_QTY,
            BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST) VALUES
            ('A01', '1', '0001', 1, 90, 0, 0, 90), ('A01', '1', '0002', 2, 7, 8, 9, 24),
            ('A01', '1', '0003', 0, 0, 0, 0, 0);
        INSERT INTO BID_COSTACOUNT (BD_INDUSTRYCODE, BD_DetailCd, BC_TCOST, BC_SUBTCOST, BC_SURCOST)
            VALUES ('A01', '0010', 11, 10, 12);
        INSERT INTO BID_INDUSTRYINVERST VALUES ('A01', 50, 60, 70, 180);
    )");
}

TEST(SubcontractCostRows, DefaultBodyAmounts) {
    TTestDm t;
    Fill(t);
    const auto table = t.dm.QuerySubcontractCostRows("1", "A01", {1, 0, "2021"});
    // Material 100 + 20; the subtotal adds the overhead line's 11.
    EXPECT_EQ(At(*table, "직접재료비", "BC_TCOST"), "120");
    // 97 is 90 from item 0001 plus item 0002's subcontracted material 7.
    EXPECT_EQ(At(*table, "직접재료비", "BC_SUBTCOST"), "97");
    // The material survey amount is the first surveyed figure, 50.
    EXPECT_EQ(At(*table, "직접재료비", "BC_SURCOST"), "50");
    // The first "[소 계]" is the material subtotal: 120 + 11 = 131.
    EXPECT_EQ(At(*table, "[소 계]", "BC_TCOST"), "131");
    EXPECT_EQ(At(*table, "간접재료비", "BC_RATIO"), "3.5");
    EXPECT_EQ(At(*table, "간접재료비", "BC_TARGETID"), "산업안전보건관리비 계상");
    // All items: 100 + 120 + 0, plus 11; 90 + 24 + 10; 180 + 12.
    EXPECT_EQ(At(*table, "[계]", "BC_TCOST"), "231");
    EXPECT_EQ(At(*table, "[계]", "BC_SUBTCOST"), "124");
    EXPECT_EQ(At(*table, "[계]", "BC_SURCOST"), "192");
    // Nothing follows the grand total, so the subcontract amount equals "[계]".
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_TCOST"), "231");
}

TEST(SubcontractCostRows, BodyFollowsOrganisationJudgeWayTypeAndConstructionCode) {
    TTestDm t;
    Fill(t);
    struct Case {
        TSubcontractChoice choice;
        bool hasKind;
        const char* firstLayoutColumn; // of the direct labour line
    };
    const Case cases[] = {
        {{14, 0, "2021001"}, true, "순공사원가"},  // default body
        {{14, 0, "2022001"}, false, "순공사원가"}, // body Y
        {{16, 1, "2030001"}, true, "직접공사비"},  // body X14 whatever the code
        {{14, 1, "2022001"}, true, "직접공사비"},  // body X14T
        {{13, 0, ""}, true, "직접공사비"},         // body X13
    };
    for (const Case& c : cases) {
        // Traces the case as a number, for example organisation 16 with judge way type 1 gives
        // 161.
        SCOPED_TRACE(c.choice.iOrgNo * 10 + c.choice.iJudgeWayType);
        const auto table = t.dm.QuerySubcontractCostRows("1", "A01", c.choice);
        // Body Y is the one case without BC_KIND.
        EXPECT_EQ(HasColumn(*table, "BC_KIND"), c.hasKind);
        EXPECT_EQ(At(*table, "직접노무비", "BC_SUNGONSA"), c.firstLayoutColumn);
    }
    // Body Y surveys with the reference prices (none here: 0) instead of the survey table.
    const auto y = t.dm.QuerySubcontractCostRows("1", "A01", {14, 0, "2022"});
    // Body Y reads 0 here, not the survey table's 50 that the default body shows.
    EXPECT_EQ(At(*y, "직접재료비", "BC_SURCOST"), "0");
    // X14 with judge way type other than 1 in the header: three direct lines at position 2.
    const auto x14 = t.dm.QuerySubcontractCostRows("1", "A01", {16, 1, ""});
    EXPECT_EQ(At(*x14, "기계경비", "BC_POS"), "2");
    EXPECT_EQ(At(*x14, "기계경비", "BC_KIND"), "3");
    t.Sql("UPDATE Bid_Info SET BI_JUDGEWAYTYPE = '1';");
    const auto joined = t.dm.QuerySubcontractCostRows("1", "A01", {16, 1, ""});
    // Under judge way type 1 the machine line no longer stands alone, which the "(none)" on the
    // next line asserts.
    EXPECT_EQ(At(*joined, "직접재료비+기계경비", "BC_TCOST"), "180"); // 120 + 60
    EXPECT_EQ(At(*joined, "기계경비", "BC_TCOST"), "(none)");
}

TEST(SubcontractCostRows, Organisation10ListsSeparateKindsWithQuantities) {
    TTestDm t;
    Fill(t);
    const auto table = t.dm.QuerySubcontractCostRows("1", "A01", {10, 0, ""});
    // Leaving out kind 8 drops item 0002's 20, leaving item 0001's 100.
    EXPECT_EQ(At(*table, "직접재료비", "BC_TCOST"), "100"); // kind 8 left out
    // The kind-8 row totals quantity 2 times (10 + 20 + 30) = 120.
    EXPECT_EQ(At(*table, "TAB", "BC_TCOST"), "120");
    // 24 is 7 + 8 + 9.
    EXPECT_EQ(At(*table, "TAB", "BC_SUBTCOST"), "24");
    EXPECT_EQ(At(*table, "TAB", "BC_POS"), "5");
    EXPECT_EQ(At(*table, "TAB", "BC_KIND"), "8");
    // The kind-9 item has quantity 0, so no row of its own appears.
    EXPECT_EQ(At(*table, "설치-완제품비", "BC_TCOST"), "(none)"); // no quantity
    EXPECT_EQ(At(*table, "임목폐기물", "BC_TCOST"), "(none)");
}

TEST(SubcontractCostRows, LabelsByOrganisationAndJob) {
    TTestDm t;
    Fill(t);
    EXPECT_EQ(At(*t.dm.QuerySubcontractCostRowsWithNewItems("1", "A01", 3), "간접재료비", "BC_TARGETID"),
              "ⓐ와 ⓑ*1.2를 비교후 적은금액 적용");
    EXPECT_EQ(
        At(*t.dm.QuerySubcontractCostRows("1", "A01", {7, 0, ""}), "간접재료비", "BC_TARGETID"),
        "산업안전보건관리비 계상");
    // Organisations without a label set of their own get set 1.
    EXPECT_EQ(
        At(*t.dm.QuerySubcontractCostRows("1", "A01", {11, 0, ""}), "간접재료비", "BC_TARGETID"),
        "산업안전보건관리비 계상");
    const auto j129 = t.dm.QuerySubcontractContractCostRows("1", "A01", 2);
    // Job 129's contract rows carry no survey column.
    EXPECT_FALSE(HasColumn(*j129, "BC_SURCOST"));
    // A provisional-sum item: job 129 counts it in "[계]", the common form does not.
    t.Sql("INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_MPrice, BD_LPrice, "
          "BD_EPrice) VALUES ('1', '0004', 'S', '4', 1, 1, 1);"
          "INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd, BD_QTY) "
          "VALUES ('A01', '1', '0004', 3);");
    // The new kind-4 item adds quantity 3 times (1 + 1 + 1) = 9, so 231 + 9 = 240.
    EXPECT_EQ(At(*t.dm.QuerySubcontractContractCostRows("1", "A01", 2), "[계]", "BC_TCOST"), "240");
    // The common form under organisation 2 keeps the fixture's 231.
    EXPECT_EQ(At(*t.dm.QuerySubcontractCostRows("1", "A01", {2, 0, ""}), "[계]", "BC_TCOST"),
              "231");
}

TEST(SubcontractCostRows, Organisation13TwoColumnLayout) {
    TTestDm t;
    Fill(t);
    // After the grand total: a VAT line ("H") and an insurance line ("C") with cost lines.
    t.Sql(R"(
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_SumPQty, BD_EstimateGJ) VALUES
            ('1', '0020', 1, 'S', '6', '6', '부가가치세', 5, 'H'),
            ('1', '0021', 1, 'S', '6', '6', '공사손해보험료', 9, 'C');
        INSERT INTO BID_COSTACOUNT (BD_INDUSTRYCODE, BD_DetailCd, BC_TCOST, BC_SUBTCOST, BC_SURCOST)
            VALUES ('A01', '0020', 30, 20, 25), ('A01', '0021', 5, 4, 3);
    )");
    const auto table = t.dm.QuerySubcontractCostRows("1", "A01", {13, 0, ""});
    EXPECT_EQ(Names(*table),
              (std::vector<std::string>{
                  "간접재료비", "[소 계]", "직접재료비", "직접노무비", "직접공사경비", "[소 계]",
                  "[직접공사비 + 간접공사비 합계]", "[총합계(도급 공사비)]", "공사손해보험료",
                  "[추정가격(도급공사비+공사손해보험료)]", "부가가치세", "[하도급금액]"}));
    EXPECT_EQ(At(*table, "직접노무비", "BC_SUNGONSA"), "직접공사비");
    EXPECT_EQ(At(*table, "직접노무비", "BC_BIMOK"), "직접공사비");
    EXPECT_EQ(At(*table, "간접재료비", "BC_SUNGONSA"), "간접재료비");
    EXPECT_EQ(At(*table, "[직접공사비 + 간접공사비 합계]", "BC_BIMOK"),
              "[직접공사비 + 간접공사비 합계]");
    // The combined direct and indirect total is the same 231 as "[계]" in the default body.
    EXPECT_EQ(At(*table, "[직접공사비 + 간접공사비 합계]", "BC_TCOST"), "231");
    // The estimated price adds the insurance line: 231 + 5 = 236.
    EXPECT_EQ(At(*table, "[추정가격(도급공사비+공사손해보험료)]", "BC_TCOST"), "236");
    // The VAT line sits at position 8 and moves the subcontract amount to 9.
    EXPECT_EQ(At(*table, "부가가치세", "BC_POS"), "8");
    EXPECT_EQ(At(*table, "부가가치세", "BC_CLASS"), "8");
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_POS"), "9");
    // 236 plus the VAT line's 30 gives 266.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_TCOST"), "266");
    // 124 + 20 + 4 = 148.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_SUBTCOST"), "148");
    // 192 + 25 + 3 = 220.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_SURCOST"), "220");
}

// Cost lines are keyed by detail code alone; part 2 numbers its lines as part 1 does, one place
// off, and has an item where part 1 has an overhead line.
TEST(SubcontractCostRows, EachCostLineCountsOnceWhenPartsShareDetailCodes) {
    TTestDm t;
    Fill(t);
    t.Sql(R"(
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_SumPQty, BD_EstimateGJ) VALUES
            ('1', '0020', 1, 'S', '6', '6', '부가가치세', 5, 'H'),
            ('1', '0021', 1, 'S', '6', '6', '매입부가가치세', 4, '0'),
            ('2', '0010', 2, 'S', '0', NULL, 'other item', NULL, ''),
            ('2', '0019', 1, 'S', '6', '6', '부가가치세', 5, 'H'),
            ('2', '0020', 1, 'S', '6', '6', '매입부가가치세', 4, '0');
        INSERT INTO BID_COSTACOUNT (BD_INDUSTRYCODE, BD_DetailCd, BC_TCOST, BC_SUBTCOST, BC_SURCOST)
            VALUES ('A01', '0020', 30, 20, 25), ('A01', '0021', 5, 4, 3);
    )");
    const auto table = t.dm.QuerySubcontractCostRows("1", "A01", {1, 0, "2021"});
    EXPECT_EQ(Names(*table),
              (std::vector<std::string>{"직접재료비", "간접재료비", "[소 계]", "직접노무비",
                                        "[소 계]", "산출경비", "[소 계]", "[계]", "[총합계]",
                                        "부가가치세", "매입부가가치세", "[하도급금액]"}));
    EXPECT_EQ(At(*table, "부가가치세", "BC_TCOST"), "30");
    EXPECT_EQ(At(*table, "매입부가가치세", "BC_TCOST"), "5");
    // The extra lines after the grand total leave "[계]" unchanged.
    EXPECT_EQ(At(*table, "[계]", "BC_TCOST"), "231");
    // 231 and the two lines after the grand total, each once.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_TCOST"), "266");
    // 124 + 20 + 4 = 148, with each cost line counted once.
    EXPECT_EQ(At(*table, "[하도급금액]", "BC_SUBTCOST"), "148");
    // Asked for part 2, whose item 0010 shares the code of part 1's overhead line.
    EXPECT_EQ(At(*t.dm.QuerySubcontractCostRows("2", "A01", {1, 0, "2021"}), "[계]", "BC_TCOST"),
              "231");
}

} // namespace
} // namespace tw::bid
