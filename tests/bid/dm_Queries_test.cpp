/*
 * Tests the data module's list queries, code lookups, text builders, part-code matching and
 * unit-price queries against the database of TTestDm. FillCodes seeds a hierarchy of code rows.
 * Each test inserts its own rows, calls a dm method, and compares either whole columns read by
 * Column or single values. Several behaviours are expected: records whose codes do not join are
 * dropped, unknown labels become empty text, lookups need the full parent chain, and missing rows
 * raise ESqlException with set messages.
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

// Rewinds, then collects one column's text from every row in table order.
std::vector<std::string> Column(TSqlTable& t, const char* name) {
    std::vector<std::string> values;
    for (t.Rewind(); !t.AtEnd(); t.StepForward()) values.push_back(t.TextByName(name));
    return values;
}

// Industry 01 건축 with group 01 골조 (work types 01 철근, 02 거푸집) and group 02 마감
// (work type 01 도장); industry 02 토목 without groups; nationalities 1 and 2.
void FillCodes(TTestDm& t) {
    // The values are positional. The fourth column holds the parent code: groups point to industry
    // 01, and work type 03 points to group 02.
    t.Sql(R"(
        INSERT INTO BID_COMCODE VALUES
            ('BPGUBUN', '01', '건축', NULL), ('BPGUBUN', '02', '토목', NULL),
            ('GROUP', '01', '골조', '01'), ('GROUP', '02', '마감', '01'),
            ('GONGGUBUN', '01', '철근', '01'), ('GONGGUBUN', '02', '거푸집', '01'),
            ('GONGGUBUN', '03', '도장', '02'),
            ('NATIONTYPE', '1', '국내', NULL), ('NATIONTYPE', '2', '해외', NULL),
            ('NATIONTYPE', '3', '기타', NULL);
    )");
}

TEST(DataModuleQueries, ConstructionRecordsJoinTheirCodeNames) {
    TTestDm t;
    FillCodes(t);
    t.Sql(R"(
        INSERT INTO BID_CONSTRUCTION (BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME,
            BC_GUBUN, BC_TCOST) VALUES
            (1, '01', '01', '02', '청사', '2', 100), (2, '01', '02', '03', '학교', '3', 200),
            (3, '01', '02', '01', '어긋난 코드', '1', 300), (4, '09', '01', '01', '없는 업종', '1', 0);
    )");
    // Record 3 is dropped because work type 01 belongs to group 01, not 02. Record 4 is dropped
    // because industry 09 has no code row. BC_GUBUN '3' yields empty text even though a NATIONTYPE
    // row with code 3 exists.
    const auto table = t.dm.QueryConstructionRecords();
    EXPECT_EQ(Column(*table, "BC_CONSTNAME"), (std::vector<std::string>{"청사", "학교"}));
    EXPECT_EQ(Column(*table, "BC_GUBUN"), (std::vector<std::string>{"해외", ""}));
    EXPECT_EQ(Column(*table, "CODE_NAME3"), (std::vector<std::string>{"거푸집", "도장"}));
    table->Rewind();
    // The column order is fixed: BC_CODE1 first and BC_LEN at index 12.
    EXPECT_EQ(table->ColumnName(0), "BC_CODE1");
    EXPECT_EQ(table->ColumnName(12), "BC_LEN");
}

TEST(DataModuleQueries, SalesByTitleInSequenceOrder) {
    TTestDm t;
    FillCodes(t);
    t.Sql(R"(
        INSERT INTO BID_SALES (BC_TITLE, BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME,
            BC_GUBUN) VALUES
            (1, 2, '01', '01', '01', 'B', '1'), (1, 1, '01', '02', '03', 'A', '2'),
            (2, 2, '02', NULL, NULL, 'D', '1'), (2, 1, '01', NULL, NULL, 'C', '5');
    )");
    // Title 1 rows come back ordered by BC_SEQ, so A (sequence 1) comes before B.
    const auto work = t.dm.QueryWorkTypeSales();
    EXPECT_EQ(Column(*work, "BC_CONSTNAME"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Column(*work, "BC_GUBUN"), (std::vector<std::string>{"해외", "국내"}));
    // The industry sales are the title 2 rows, ordered by sequence. Their group and work-type
    // codes are NULL, yet they still carry the industry name, and the unknown BC_GUBUN '5' becomes
    // empty text.
    const auto industry = t.dm.QueryIndustrySales();
    EXPECT_EQ(Column(*industry, "BC_CONSTNAME"), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(Column(*industry, "BC_NAME1"), (std::vector<std::string>{"건축", "토목"}));
    EXPECT_EQ(Column(*industry, "BC_GUBUN"), (std::vector<std::string>{"", "국내"}));
}

TEST(DataModuleQueries, StaffLabels) {
    TTestDm t;
    FillCodes(t);
    t.Sql(R"(
        INSERT INTO BID_PERSON (BP_SEQ, BP_CODE1, BP_CODE2, BP_CODE3, BP_NAME, BP_GRADE,
            BP_POSITION, BP_YEAR) VALUES
            (2, '01', '01', '01', '김', 3, 5, 1), (1, '01', '02', '03', '이', 1, 1, 3);
    )");
    // Rows come ordered by BP_SEQ. Numbers become labels: grade 1 becomes "3년 이상" and grade 3 "10년
    // 이상". Position 1 becomes "특급", while position 5 is empty. Year 3 becomes "5년 이상" and year 1
    // "2년 미만".
    const auto table = t.dm.QueryConstructionStaff();
    EXPECT_EQ(Column(*table, "BP_NAME"), (std::vector<std::string>{"이", "김"}));
    EXPECT_EQ(Column(*table, "BP_GRADE"), (std::vector<std::string>{"3년 이상", "10년 이상"}));
    EXPECT_EQ(Column(*table, "BP_POSITION"), (std::vector<std::string>{"특급", ""}));
    EXPECT_EQ(Column(*table, "BP_YEAR"), (std::vector<std::string>{"5년 이상", "2년 미만"}));
}

TEST(DataModuleQueries, CodeLookupsFollowTheHierarchy) {
    TTestDm t;
    FillCodes(t);
    EXPECT_EQ(t.dm.LookupIndustry("건축")->RowTotal(), 1);
    EXPECT_EQ(t.dm.LookupIndustry("골조")->RowTotal(), 0);
    EXPECT_EQ(t.dm.LookupWorkTypeGroup("건축", "마감")->RowTotal(), 1);
    EXPECT_EQ(t.dm.LookupWorkTypeGroup("토목", "마감")->RowTotal(), 0);
    EXPECT_EQ(t.dm.LookupWorkType("건축", "골조", "철근")->RowTotal(), 1);
    // 도장 exists, but under 마감 only.
    EXPECT_EQ(t.dm.LookupWorkType("건축", "골조", "도장")->RowTotal(), 0);
    const auto nation = t.dm.LookupNationality("해외");
    EXPECT_EQ(nation->TextByName("BC_CODE"), "2");
    // Names are values: quotes in them are no SQL.
    EXPECT_EQ(t.dm.LookupIndustry("x' OR '1'='1")->RowTotal(), 0);
}

TEST(DataModuleQueries, TextBuildersAndTheirMissingRows) {
    TTestDm t;
    t.Sql(R"(
        INSERT INTO Bid_Part (BP_Cd, BP_PartCd, BP_Name) VALUES ('1', 'P1', '본공사');
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Name, BD_EstimateGJ)
            VALUES ('1', '0007', '토공', '12');
    )");
    // The title joins BD_EstimateGJ and BD_Name around fixed text.
    EXPECT_EQ(t.dm.ReviewTradeTitle("0007", "1"), "제12공종-토공");
    EXPECT_EQ(t.dm.PartName("1"), "본공사");
    // Without a matching row, each builder throws an ESqlException whose message names the field
    // it could not read.
    try {
        t.dm.ReviewTradeTitle("0008", "1");
        ADD_FAILURE() << "no error";
    } catch (const ESqlException& e) {
        EXPECT_STREQ(e.what(), "Field BD_ESTIMATEGJ Not found. Empty dataset");
    }
    try {
        t.dm.PartName("abc");
        ADD_FAILURE() << "no error";
    } catch (const ESqlException& e) {
        EXPECT_STREQ(e.what(), "Field BP_Name Not found. Empty dataset");
    }
}

TEST(DataModuleQueries, PartsAsTheHostWritesTheirCodes) {
    TTestDm t;
    t.Sql("INSERT INTO Bid_Part (BP_Cd, BP_Name) VALUES ('1', 'a'), ('02', 'b'), (' 3', 'c'), "
          "('A1', 'd'), ('10', 'e')");
    const struct {
        const char* param;
        const char* part;
    } cases[] = {
        {"1", "1"},    {"01", "1"}, {" 1", "1"},  {"1 ", "1"},  {"+1", "1"},   {"2", "02"},
        {"02", "02"},  {"3", " 3"}, {" 3", " 3"}, {"A1", "A1"}, {" A1", "A1"}, {"10", "10"},
        {"010", "10"}, {"a1", ""},  {"4", ""},    {"", ""},     {"1.0", ""},   {"1 OR 1=1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.param + "'");
        EXPECT_EQ(t.dm.FindPart(c.param), c.part);
        // PartParam gives the stored code when FindPart finds one, and otherwise the parameter as
        // passed.
        EXPECT_EQ(t.dm.PartParam(c.param), *c.part ? c.part : c.param);
    }
}

TEST(DataModuleQueries, UnitPricesAndMaxCode) {
    TTestDm t;
    const auto empty = t.dm.QueryMaxUnitPriceCode(*t.dm.dbMain);
    // Even on an empty table the query returns one row, with an empty BDGCD.
    ASSERT_EQ(empty->RowTotal(), 1);
    EXPECT_EQ(empty->TextByName("BDGCD"), "");
    t.Sql(R"(
        INSERT INTO Bid_DanGa (BDG_CD, BR_No, BDG_No, BDG_Detail) VALUES
            (5, 1, 2, 'b'), (6, 1, 1, 'a'), (7, 2, 1, 'other');
    )");
    EXPECT_EQ(t.dm.QueryMaxUnitPriceCode(*t.dm.dbMain)->TextByName("BDGCD"), "7");
    // Only BR_No 1 rows are returned, ordered by BDG_No, so "a" (number 1) comes before "b".
    EXPECT_EQ(Column(*t.dm.QueryUnitPriceBreakdown("1"), "BDG_Detail"),
              (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace tw::bid
