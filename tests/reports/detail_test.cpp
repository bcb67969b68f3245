// The bid detail statement: its rows on a small bid database, the choice of form per job and
// what the forms print.
#include "reports/detail/BidDetailJobs.h"

#include "reports/engine/Fonts.h"
#include "reports/engine/Painter.h"
#include "tests/bid/dm_TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tw::reports::detail {
namespace {

using bid::testing::TTestDm;

// Part 1 holds a trade group, a reduced and an increased quantity, an unchanged item, a renamed
// item, an overhead line, a deleted item and one newly registered item; part 2 one item.
struct DetailDb : TTestDm {
    // The tests below depend on these figures. 1000002 is quantity-modified with 8 against a
    // design 10, and 1000003 gets an added quantity of 3 on kind '1'. 1000004 is unmodified,
    // 1000005 is item-modified with a new name and size, 1000006 has kind '6', and BID_DETAILADD
    // holds one new item.
    DetailDb() {
        Sql("INSERT INTO Bid_Part (BP_Cd, BP_Name) VALUES ('1', '건축공사'), ('2', '토목공사');"
            "INSERT INTO BID_COMCODE VALUES ('KIND', '1', '무대설치', '');"
            "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM, "
            "BD_Name, BD_Size, BD_Unit, BD_Qty, BD_ORIQTY, BD_MPrice, BD_LPrice, BD_EPrice, "
            "BD_TPrice, BD_MCost, BD_LCost, BD_ECost, BD_TCost, BD_ACode, BD_ORINAME, BD_ORISIZE, "
            "BD_ORIUNIT, BD_EstimateGJ, ED_ITEMKIND, BD_Memo, BD_QTYMODIFIED, BD_ITEMMODIFIED) "
            "VALUES "
            "('1', '1000001', 1, 'G', '0', '1', '가설공사', '', '식', 1, 1, 0, 0, 0, 0, 0, 0, 0, "
            " 1000, '', '가설공사', '', '식', '1', '0', '', '0', '0'),"
            "('1', '1000002', 2, 'S', '0', '1.1', '창호', 'AW-1', '개소', 8, 10, 100, 50, 10, 160,"
            " 800, 400, 80, 1280, 'A01', '창호', 'AW-1', '개소', '2', '2', '', '1', '0'),"
            "('1', '1000003', 2, 'S', '1', '1.2', '무대', '10x6', '식', 10, 10, 333.4, 10, 0, "
            " 343.4, 3334, 100, 0, 3434, '', '무대', '10x6', '식', '12', '0', '현장', '1', '0'),"
            "('1', '1000004', 3, 'S', '0', '1.3', '방수', '2차', 'M2', 5, 5, 10, 6, 4, 20, 50, "
            " 30, 20, 100, '', '방수', '2차', 'M2', 'B', '0', '', '0', '0'),"
            "('1', '1000005', 2, 'S', '0', '1.4', '신명칭', 'B', 'M', 2, 2, 1, 1, 1, 3, 2, 2, 2, "
            " 6, '', '구명칭', 'A', 'M', '2', '0', '', '0', '1'),"
            "('1', '1000006', 1, 'S', '6', '1', '간접노무비', '', '식', 1, 1, 0, 0, 0, 0, 0, 0, 0,"
            " 9, '', '간접노무비', '', '식', 'B', '0', '', '0', '0'),"
            "('2', '2000001', 1, 'S', '0', '1', '터파기', '', 'M3', 3, 3, 1, 1, 1, 3, 3, 3, 3, 9,"
            " '', '터파기', '', 'M3', '1', '0', '', '0', '0');"
            "INSERT INTO BID_DETAIL_DEL (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_Level, ED_NUM,"
            " BD_Name, BD_Size, BD_Unit, BD_Qty, BD_ORIQTY, BD_ORINAME, BD_ORISIZE, BD_ORIUNIT, "
            " BD_EstimateGJ, BD_Memo, BD_QTYMODIFIED, BD_ITEMMODIFIED) VALUES "
            "('1', '1000003.5', 'S', '0', 2, '1.2.1', '철거품', 'X', 'EA', 0, 4, '철거품', 'X', "
            " 'EA', '2', '사유', '0', '0');"
            "INSERT INTO BID_DETAILADDQTY VALUES ('1', '1000003', 3, '증가');"
            "INSERT INTO BID_DETAILADD VALUES ('1', 1, '신규품', 'N', 'EA', 2, 10, 20, 30, 60, "
            " 20, 40, 60, 120, '3');");
    }
    // Every query in these tests reads the main database of the test data module.
    db::TSqlDatabase& Db() { return *dm.dbMain; }
};

// Returns a reference into rows, so the vector must outlive its use; a missing code throws,
// failing the test instead of reading past the end.
const TChangeRow& ByCode(const std::vector<TChangeRow>& rows, const std::string& code) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const TChangeRow& r) { return r.BD_DETAILCD == code; });
    if (it == rows.end()) throw std::runtime_error("no row " + code);
    return *it;
}

std::vector<std::string> Codes(const std::vector<TChangeRow>& rows) {
    std::vector<std::string> codes;
    for (const TChangeRow& r : rows) codes.push_back(r.BD_DETAILCD);
    return codes;
}

// The third argument sets whether deleted rows and added items are included, and the calls below
// drop one kind at a time.
TEST(BidDetailChangeRows, OrderAndScope) {
    DetailDb d;
    using V = std::vector<std::string>;
    // The deleted row falls between the stored rows by code; the overhead line stays out; the
    // added items follow their heading.
    EXPECT_EQ(Codes(QueryChangeRows(d.Db(), "1", {true, true})),
              (V{"1000001", "1000002", "1000003", "1000003.5", "1000004", "1000005", "9000000",
                 "9000001"}));
    // Without added items, both the heading 9000000 and the item 9000001 disappear.
    EXPECT_EQ(Codes(QueryChangeRows(d.Db(), "1", {true, false})),
              (V{"1000001", "1000002", "1000003", "1000003.5", "1000004", "1000005"}));
    // Without deleted rows, the code 1000003.5 from BID_DETAIL_DEL disappears as well.
    EXPECT_EQ(Codes(QueryChangeRows(d.Db(), "1", {false, false})),
              (V{"1000001", "1000002", "1000003", "1000004", "1000005"}));
    // Added items belong to the first part only.
    EXPECT_EQ(Codes(QueryChangeRows(d.Db(), "2", {true, true})), (V{"2000001"}));
    // The part code is a value, never SQL.
    EXPECT_TRUE(QueryChangeRows(d.Db(), "1' OR '1'='1", {true, true}).empty());
    // A code carrying quotes matches no part and returns nothing, rather than every row.
    EXPECT_TRUE(QueryCurrentRows(d.Db(), "x' OR 1=1 --").empty());
    EXPECT_EQ(QueryPartName(d.Db(), "2"), "토목공사");
    // An unknown part code gives an empty name, not an error.
    EXPECT_EQ(QueryPartName(d.Db(), "9"), "");
}

TEST(BidDetailChangeRows, ReducedQuantity) {
    DetailDb d;
    // 8 against a design 10 with the quantity marked modified gives a design line and a decrease
    // line; the first-design price columns stay empty while the current ones are filled.
    const TChangeRow r = ByCode(QueryChangeRows(d.Db(), "1", {}), "1000002");
    EXPECT_EQ(r.SECTION1, "원설계");
    EXPECT_EQ(r.SECTION2, "변경(감)");
    // The leading space is the indent of a level-2 row here; the level-3 row gets two and the
    // level-1 group none.
    EXPECT_EQ(r.BD_ORINAME, " 창호");
    EXPECT_EQ(r.BD_ORIQTY, "10");
    EXPECT_EQ(r.BD_QTY, "8");
    EXPECT_EQ(r.ori[kTPrice], ""); // modified: no first-design prices
    EXPECT_EQ(r.cur[kMPrice], "100");
    EXPECT_EQ(r.cur[kTCost], "1280");
    // BD_MEMO keeps a leading separator that ChangeRemark strips; the difference 8 − 10 = -2 is
    // written as a decrease.
    EXPECT_EQ(r.BD_MEMO, ", 물량감소(-2), 주요자재");
    EXPECT_EQ(ChangeRemark(r), "물량감소(-2), 주요자재");
    EXPECT_EQ(r.BD_ESTIMATEGJ, "2");
}

TEST(BidDetailChangeRows, AddedQuantityRaisesAmountsByWholeParts) {
    DetailDb d;
    // 10.25 × 3 = 30.75: the whole part is added, not the rounded amount.
    d.Sql("UPDATE Bid_Detail SET BD_LPrice = 10.25 WHERE BD_DetailCd = '1000003'");
    // With 10 of a design 10 plus an added 3, the quantity reads 13 and each cost grows by the
    // whole part of price × 3. So labour 10.25 × 3 = 30.75 adds 30, and the total adds 1000 + 30 +
    // 0 to 3434.
    const TChangeRow r = ByCode(QueryChangeRows(d.Db(), "1", {}), "1000003");
    EXPECT_EQ(r.SECTION2, "변경(증)");
    EXPECT_EQ(r.BD_QTY, "13");
    EXPECT_EQ(r.cur[kMCost], "4334"); // 3334 + 1000 (333.4 × 3 = 1000.2)
    EXPECT_EQ(r.cur[kLCost], "130");  // 100 + 30
    EXPECT_EQ(r.cur[kECost], "0");
    EXPECT_EQ(r.cur[kTCost], "4464"); // 3434 + 1000 + 30 + 0
    // The kind name is the BID_COMCODE name of kind '1'. The item's own memo goes to BD_MEMO2, and
    // ChangeRemark joins both.
    EXPECT_EQ(r.BD_MEMO, ", 물량증가(3), 무대설치");
    EXPECT_EQ(r.BD_MEMO2, ", 현장");
    EXPECT_EQ(ChangeRemark(r), "물량증가(3), 무대설치, 현장");
    EXPECT_EQ(r.BD_ESTIMATEGJ, "12");
}

// A quantity marked modified but equal to the design quantity, without an added quantity: the
// lower line is "변경(감)" and no quantity text is written.
TEST(BidDetailChangeRows, ModifiedQuantityEqualToTheDesignQuantity) {
    DetailDb d;
    // Marked modified while its quantity stays 5 of 5 with no added row, the item still gets a
    // decrease line, and with a zero difference the memo holds no quantity text.
    d.Sql("UPDATE Bid_Detail SET BD_QTYMODIFIED = '1' WHERE BD_DetailCd = '1000004'");
    const TChangeRow r = ByCode(QueryChangeRows(d.Db(), "1", {}), "1000004");
    EXPECT_EQ(r.SECTION2, "변경(감)");
    EXPECT_EQ(r.BD_ORIQTY, "5");
    EXPECT_EQ(r.BD_QTY, "5");
    EXPECT_EQ(r.cur[kTCost], "100");
    EXPECT_EQ(r.BD_MEMO, "");
}

TEST(BidDetailChangeRows, UnchangedRenamedGroupDeletedAndAdded) {
    DetailDb d;
    const auto rows = QueryChangeRows(d.Db(), "1", {});

    // Only the design side of the unmodified item is filled, and its current quantity and cost
    // stay empty. The review reads kNoReview although the stored category is 'B'.
    const TChangeRow& same = ByCode(rows, "1000004");
    EXPECT_EQ(same.BD_ORINAME, "  방수");
    EXPECT_EQ(same.BD_ORIQTY, "5");
    EXPECT_EQ(same.ori[kTCost], "100");
    EXPECT_EQ(same.SECTION2, "변경");
    EXPECT_EQ(same.BD_QTY, "");
    EXPECT_EQ(same.cur[kTCost], "");
    EXPECT_EQ(same.BD_ESTIMATEGJ, kNoReview);
    EXPECT_EQ(ChangeRemark(same), "변경사항없음");

    // Old and new names and sizes both print. The unit, 'M' on both sides, prints empty on the
    // current side, and the unchanged quantity prints nothing while the cost 6 does.
    const TChangeRow& renamed = ByCode(rows, "1000005");
    EXPECT_EQ(renamed.BD_ORINAME, " 구명칭");
    EXPECT_EQ(renamed.BD_ORISIZE, "A");
    EXPECT_EQ(renamed.BD_NAME, " 신명칭");
    EXPECT_EQ(renamed.BD_SIZE, "B");
    EXPECT_EQ(renamed.BD_UNIT, ""); // unit unchanged
    EXPECT_EQ(renamed.SECTION2, "변경");
    EXPECT_EQ(renamed.BD_QTY, "");
    EXPECT_EQ(renamed.cur[kTCost], "6");
    EXPECT_EQ(ChangeRemark(renamed), "세부공종변경");

    // The level-1 group prints its name without indent and leaves unit, quantity, section, review
    // and remark empty.
    const TChangeRow& group = ByCode(rows, "1000001");
    EXPECT_EQ(group.BD_ORINAME, "가설공사");
    EXPECT_EQ(group.BD_ORIUNIT, "");
    EXPECT_EQ(group.BD_ORIQTY, "");
    EXPECT_EQ(group.SECTION2, "");
    EXPECT_EQ(group.BD_ESTIMATEGJ, "");
    EXPECT_EQ(ChangeRemark(group), "");

    // The deleted row's stored memo is appended after the deletion remark.
    const TChangeRow& deleted = ByCode(rows, "1000003.5");
    EXPECT_EQ(deleted.SECTION2, "변경(삭제)");
    EXPECT_EQ(deleted.BD_ORINAME, " 철거품");
    EXPECT_EQ(deleted.BD_ORIQTY, "4");
    EXPECT_EQ(deleted.BD_QTY, "");
    EXPECT_EQ(ChangeRemark(deleted), "세부공종삭제, 사유");

    // Added items follow a heading row coded 9000000 and are numbered from 9000001. The total cost
    // 120 and review '3' come from the BID_DETAILADD row.
    EXPECT_EQ(ByCode(rows, "9000000").BD_ORINAME, kAddedHeading);
    const TChangeRow& added = ByCode(rows, "9000001");
    EXPECT_EQ(added.SECTION2, "신규");
    EXPECT_EQ(added.BD_NAME, " 신규품");
    EXPECT_EQ(added.BD_QTY, "2");
    EXPECT_EQ(added.cur[kTCost], "120");
    EXPECT_EQ(added.BD_ESTIMATEGJ, "3");
}

TEST(BidDetailCurrentRows, DerivedColumns) {
    DetailDb d;
    d.Sql("INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_Name, "
          "BD_Unit, BD_Qty, BD_TCost, BD_EstimateGJ, BD_Memo) VALUES "
          "('3', '1', 1, 'G', '0', 'a', '식', 1, 5, '0', ''),"
          "('3', '2', 3, 'G', '2', 'b', '식', 2, 5, '1', '메모'),"
          "('3', '3', 11, 'S', '7', 'c', 'M', 1, 5, 'C', ''),"
          "('3', '4', 12, 'S', '0', 'd', 'M', 1, 5, 'FALSE', 'x'),"
          "('3', '5', 13, 'S', '4', 'e', 'M', 0.5, 5, 'Q', '');");
    // Part 3 exists only in this test, so exactly its five rows are read and matched in order
    // against the table below.
    const auto rows = QueryCurrentRows(d.Db(), "3");
    ASSERT_EQ(rows.size(), 5u);
    // The name indent is 2 × level − 1 spaces: 1 for level 1, 5 for level 3 and 21 for level 11.
    // Level 12 also gets 21 and the level-13 row prints no name. Group rows print no cost, and the
    // level-1 group no unit or quantity either.
    const struct {
        const char* name;
        const char* unit;
        const char* qty;
        const char* review;
        const char* remark;
        const char* tcost;
    } expected[] = {
        {" a", "", "", "", "", ""},
        {"     b", "식", "2", "", "관급자재내역, 메모", ""},
        {"                     c", "M", "1", "경비등합계", "PS내역", "5"},
        {"                     d", "M", "1", kNoReview, "x", "5"},
        {"", "M", "0.5", "Q", "미확정설계공종(PS)", "5"},
    };
    // Review 'C' reads as its label, 'FALSE' as kNoReview and 'Q' as itself, while '0' and '1' on
    // groups read as nothing. Kinds 2, 7 and 4 each name themselves in the remark, with a memo
    // joined after the kind name.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].mj_Name, expected[i].name);
        EXPECT_EQ(rows[i].mj_Unit, expected[i].unit);
        EXPECT_EQ(rows[i].mj_Qty, expected[i].qty);
        EXPECT_EQ(rows[i].mj_EstimateGJ, expected[i].review);
        EXPECT_EQ(CurrentRemark(rows[i]), expected[i].remark);
        EXPECT_EQ(rows[i].mj[kTCost], expected[i].tcost);
    }
}

TEST(BidDetailChoice, FormPerJobAndSettings) {
    using F = TBidDetailForm;
    // Each case gives the form expected for a definition name and settings. The scope flags are
    // checked only when the chosen form is a change form.
    const struct {
        const char* def;
        TBidDetailSettings s; // judge way, type, organisation, bid kind, id, file format version
        F form;
        bool deleted;
        bool added;
    } cases[] = {
        {"bidDetailWithoutPpsForms", {1, 0, 1, "0", "101"}, F::General, true, true},
        {"bidDetailWithoutPpsForms", {2, 0, 1, "A1", "101"}, F::A1or1, true, true},
        {"bidDetailWithoutPpsForms", {3, 0, 1, "1", "101"}, F::LME2, true, true},
        {"bidDetail", {5, 0, 1, "1", "101"}, F::ORIA1or1, true, true},
        {"bidDetail", {5, 0, 1, "1", "102"}, F::LME2, true, true},
        {"bidDetail", {7, 0, 1, "1", "101"}, F::LME2PPSORI, true, true},
        {"bidDetail", {0, 0, 1, "2", "102"}, F::A1or1, true, true},
        {"bidDetailWiderCurrent", {8, 0, 1, "1", "101", false}, F::ORIA1or1, true, true},
        {"bidDetailWiderCurrent", {8, 0, 1, "1", "101", true}, F::LME2PPSORI, true, true},
        {"bidDetailWiderCurrent", {11, 0, 1, "1", "102"}, F::A1or1, true, true},
        {"bidDetailWiderCurrent", {3, 0, 1, "A0", "101"}, F::LME2, true, true},
        {"bidDetailWithoutAddedItems", {6, 0, 1, "1", "101"}, F::A1or1, true, true},
        {"bidDetailWithoutAddedItems", {4, 0, 1, "1", "101"}, F::LME2, true, false},
        {"bidDetailExistingItems", {8, 0, 1, "A0", "101"}, F::General, true, true},
        {"bidDetailExistingItems", {6, 0, 1, "1", "101"}, F::ORIA1or1, true, true},
        {"bidDetailExistingItems", {1, 0, 1, "1", "101"}, F::LME2PPSORI, false, false},
        {"bidDetailOrganisationLayouts", {1, 0, 13, "0", "101"}, F::General, true, true},
        {"bidDetailOrganisationLayouts", {1, 0, 13, "1", "101"}, F::A2orori2_LT, true, true},
        {"bidDetailOrganisationLayouts", {7, 1, 14, "1", "101"}, F::EWP, true, true},
        {"bidDetailOrganisationLayouts", {7, 0, 14, "1", "101"}, F::A2orori2, true, true},
        {"bidDetailOrganisationLayouts", {2, 1, 16, "1", "101"}, F::A1or1, true, true},
        {"bidDetailOrganisationLayouts", {3, 1, 17, "1", "101"}, F::LME_EWPORI, true, true},
        {"bidDetailOrganisationLayouts", {3, 1, 15, "1", "101"}, F::LMEKRKWHPORI, true, true},
        {"bidDetailOrganisationLayouts", {3, 0, 5, "1", "101"}, F::LMEKRKWHPORI, true, true},
        {"bidDetailOrganisationLayouts", {3, 0, 11, "1", "101"}, F::LME2, true, true},
        {"bidDetailChangeRemarks", {1, 0, 1, "0", "101"}, F::LMEKRKWHPORI, true, false},
    };
    // One judge way can pick different forms: 5 gives ORIA1or1 with id "101" and LME2 with "102",
    // and for judge way 8 the sixth setting alone switches between ORIA1or1 and LME2PPSORI.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.def) + " judge way " + std::to_string(c.s.judgeWay) + " org " +
                     std::to_string(c.s.orgNo));
        const TBidDetailChoice choice = ChooseBidDetail(c.def, c.s);
        EXPECT_EQ(choice.form, c.form);
        if (IsChangeForm(choice.form)) {
            EXPECT_EQ(choice.scope.deleted, c.deleted);
            EXPECT_EQ(choice.scope.added, c.added);
        }
    }
    // A definition name outside the bid detail ones throws logic_error.
    EXPECT_THROW(ChooseBidDetail("bidTotal", {}), std::logic_error);
}

// Prepares the report and splits its text dump into lines, so a test can count exact cell texts.
std::vector<std::string> DumpLines(report::Report& r) {
    std::istringstream in(report::TextDump(r.Prepare(), 1, 1000));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts whole-line matches only, so a text inside a longer line is not counted.
long CountOf(const std::vector<std::string>& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
}

TEST(BidDetailForms, ReviewLabelsAndTheirOrderingOrganisation) {
    DetailDb d;
    // Judge way 3 with ordering organisation "101" prints the review column: "제외" for the
    // unchanged item and "12" for 1000003. Judge way 5 with the same organisation prints neither.
    TBidDetailHeader h;
    h.partName = "건축공사";
    h.judgeWay = 3;
    h.orderOrgId = "101";
    {
        TBidDetailReport r(TBidDetailForm::LME2, h, {}, QueryChangeRows(d.Db(), "1", {}));
        const auto lines = DumpLines(r.Report());
        EXPECT_EQ(CountOf(lines, "제외"), 1); // the unchanged item's review category
        EXPECT_EQ(CountOf(lines, "12"), 1);
        EXPECT_EQ(CountOf(lines, "물량감소(-2), 주요자재"), 1);
        // 1000003's cost with its added quantity, 4334, prints with a thousands separator.
        EXPECT_EQ(CountOf(lines, "4,334"), 1);
        EXPECT_EQ(CountOf(lines, "Page : 1"), 1);
    }
    h.judgeWay = 5;
    TBidDetailReport r(TBidDetailForm::LME2, h, {}, QueryChangeRows(d.Db(), "1", {}));
    const auto lines = DumpLines(r.Report());
    EXPECT_EQ(CountOf(lines, "제외"), 0);
    EXPECT_EQ(CountOf(lines, "12"), 0);
}

TEST(BidDetailForms, A1or1HidesTheReviewColumnForSomeBidKinds) {
    DetailDb d;
    // The column title's lower line and the label for category 'B' appear only for bid kinds
    // containing '1', here "1" and "A1". Given only current rows, no change remark prints.
    for (const char* kind : {"1", "A1", "0", "A0", "2", "3"}) {
        SCOPED_TRACE(kind);
        TBidDetailHeader h;
        h.bidKind = kind;
        TBidDetailReport r(TBidDetailForm::A1or1, h, QueryCurrentRows(d.Db(), "1"), {});
        const auto lines = DumpLines(r.Report());
        const bool shown = std::string(kind).find('1') != std::string::npos;
        EXPECT_EQ(CountOf(lines, "공종"), shown ? 1 : 0);       // lower line of the column title
        EXPECT_EQ(CountOf(lines, "간접노무비"), shown ? 1 : 0); // review category "B"
        EXPECT_EQ(CountOf(lines, "변경사항없음"), 0);           // no change remarks here
    }
}

TEST(BidDetailForms, LongTextsWrapWholeAndTheRowGrows) {
    DetailDb d;
    // A 600-letter name with no spaces and a memo holding a 400-letter word and a CRLF break check
    // that long words wrap without losing letters.
    const std::string name(600, 'N');
    const std::string memo = "긴 메모 " + std::string(400, 'M') + "\r\n둘째 줄";
    d.Sql("UPDATE Bid_Detail SET BD_Name = '" + name + "', BD_Size = '', BD_Memo = '" + memo +
          "' WHERE BD_DetailCd = '1000004'");
    for (const TBidDetailForm form : {TBidDetailForm::General, TBidDetailForm::LME2}) {
        SCOPED_TRACE(static_cast<int>(form));
        // The current rows and the change rows are both passed, so each form prints its long
        // texts.
        TBidDetailReport r(form, {}, QueryCurrentRows(d.Db(), "1"),
                           QueryChangeRows(d.Db(), "1", {}));
        const report::Document doc = r.Report().Prepare();
        std::size_t ns = 0;
        std::size_t ms = 0;
        int second = 0;
        std::vector<const report::TextItem*> nameLines;
        for (const report::Page& page : doc.pages)
            for (const report::Item& item : page.items)
                if (const auto* t = std::get_if<report::TextItem>(&item)) {
                    // Pieces of the long words (units and sizes of one letter are not).
                    auto only = [&](char c) {
                        // A text counts when it is more than one character of a single letter and
                        // spaces, or starts the memo, so a one-letter unit such as 'M' is not
                        // taken for part of the word.
                        return (t->text.size() > 1 &&
                                t->text.find_first_not_of(std::string(" ") + c) ==
                                    std::string::npos) ||
                               t->text.starts_with("긴 메모 ");
                    };
                    auto count = [&](char c) {
                        return only(c) ? std::size_t(std::count(t->text.begin(), t->text.end(), c))
                                       : 0;
                    };
                    const std::size_t n = count('N');
                    ns += n;
                    ms += count('M');
                    // The memo's second line must arrive as a text of its own, exactly once.
                    second += t->text == "둘째 줄";
                    if (n > 0) nameLines.push_back(t);
                }
        // Nothing cut: every letter printed, in as many lines as it takes, lines apart.
        EXPECT_EQ(ns, name.size());
        EXPECT_EQ(ms, 400U);
        EXPECT_EQ(second, 1);
        // 600 letters must take at least three lines.
        ASSERT_GT(nameLines.size(), 2U);
        // Each piece lower on the page must start below the previous piece's bottom, so wrapped
        // lines never overlap; a piece that is not lower is not compared.
        for (std::size_t i = 1; i < nameLines.size(); ++i)
            if (nameLines[i]->rect.top > nameLines[i - 1]->rect.top) {
                EXPECT_GT(nameLines[i]->rect.top, nameLines[i - 1]->rect.Bottom());
            }
    }
}

TEST(BidDetailForms, WideNumbersPrintSmallerWithinTheirCells) {
    DetailDb d;
    // The 15-digit material cost prints as 19 characters with separators, next to 1000002's
    // "1,280" as a short number for comparison.
    d.Sql("UPDATE Bid_Detail SET BD_MCost = 123456789012345 WHERE BD_DetailCd = '1000004'");
    TBidDetailReport r(TBidDetailForm::General, {}, QueryCurrentRows(d.Db(), "1"), {});
    const report::Document doc = r.Report().Prepare();
    int seen = 0;
    for (const report::Page& page : doc.pages)
        for (const report::Item& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) {
                if (t->text != "123,456,789,012,345" && t->text != "1,280") continue;
                ++seen;
                // Only the 19-character text is printed in a smaller font, and both still fit
                // within their cell width as measured.
                const bool wide = t->text.size() > 5;
                EXPECT_EQ(t->font.size < NumberFont().size, wide) << t->text;
                EXPECT_LE(report::TextWidth(t->font, t->text), t->rect.width) << t->text;
            }
    // Each of the two texts must be found once, so the checks above really ran.
    EXPECT_EQ(seen, 2);
}

} // namespace
} // namespace tw::reports::detail

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // EnsureGui runs once before any test, ahead of the report preparation and font measuring the
    // tests use.
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
