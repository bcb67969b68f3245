// Reason-paper forms: the sections a paper prints from its headings, the sizes its title
// chooses, and that no form lets its texts run into each other at long names.
#include "reports/reason/ReasonForms.h"

#include "reports/SqlRows.h"
#include "reports/engine/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tw::reports::reason {
namespace {

// Prepares the report and keeps the text items of every page in print order; get_if skips the
// other item kinds.
std::vector<report::TextItem> Texts(report::Report& r) {
    std::vector<report::TextItem> texts;
    for (const report::Page& page : r.Prepare().pages)
        for (const report::Item& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) texts.push_back(*t);
    return texts;
}

// Only the strings of the text items, which the tests search by position.
std::vector<std::string> Lines(report::Report& r) {
    std::vector<std::string> lines;
    for (const report::TextItem& t : Texts(r)) lines.push_back(t.text);
    return lines;
}

// Texts of one page that overlap each other, as "a / b".
std::vector<std::string> Overlaps(report::Report& r) {
    std::vector<std::string> found;
    // Each call prepares the report anew and checks pairs within one page only.
    for (const report::Page& page : r.Prepare().pages) {
        std::vector<const report::TextItem*> texts;
        for (const report::Item& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) texts.push_back(t);
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const report::RectMm& a = texts[i]->rect;
                const report::RectMm& b = texts[j]->rect;
                const double h = 0.3; // lines of one memo touch
                // Two texts clash when their horizontal spans cross and they share more than h of
                // height. With a from 10 to 15 and b starting at 14.8, b.top+0.3 is 15.1, which is
                // not below 15, so they count as touching, not overlapping.
                if (a.left < b.Right() && b.left < a.Right() && a.top + h < b.Bottom() &&
                    b.top + h < a.Bottom())
                    found.push_back(texts[i]->text + " / " + texts[j]->text);
            }
        // A text also fails when it reaches past 10 mm above the page bottom or 19 mm before the
        // right edge.
        for (const report::TextItem* t : texts)
            if (t->rect.Bottom() > page.height - 10 || t->rect.Right() > page.width - 19)
                found.push_back(t->text + " off the frame");
    }
    return found;
}

// A single word with no blanks, so a layout can only break it inside the word.
const std::string kLong = "아주긴공종명칭이반복되는경우를시험하기위한매우긴이름입니다";

// Every field is filled to its widest: 15-digit prices, a grouped quantity, and the name reused
// for the size and the memo.
TReasonItem Item(const std::string& name) {
    return {.label = "3", .partKind = "건축", .name = name, .size = name, .unit = "M3",
            .qty = "999,999,999,999.99", .memo = name, .mPrice = "999999999999999",
            .lPrice = "999999999999999", .ePrice = "999999999999999",
            .tPrice = "999999999999999"};
}

// Headings are given for 1, 3 and 4 only. Number 2 still prints, with an empty title, and nothing
// after heading 4 is printed, so reason 5 never shows.
TEST(ReasonPaper, SectionsUpToTheLastHeadingAndNullOnlyBlankFromFour) {
    TResonPaper paper{.brNo = 1, .reasons = {"가", "null", "다", "null", "마", "바"}, .evidencePath = ""};
    TReasonPaperForm form(false, "자재 구매방법 개선에 의한 절감", Item("레미콘"), paper,
                          {{1, "절감사유"}, {3, "근거"}, {4, "증빙"}}, {"견적서"});
    const auto lines = Lines(form.Report());
    // at returns lines.size() when a text is missing, which is why the ASSERT comes before any
    // indexing.
    auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    ASSERT_LT(at("1. 절감사유"), std::ptrdiff_t(lines.size()));
    EXPECT_EQ(lines[std::size_t(at("1. 절감사유") + 1)], "가");
    EXPECT_EQ(lines[std::size_t(at("2. ") + 1)], "null"); // reasons 1 to 3 print as written
    // Heading 4 is followed by the evidence file name in place of its reason text.
    EXPECT_EQ(lines[std::size_t(at("4. 증빙") + 1)], "파일명 : 견적서");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "마"), 0);
}

TEST(ReasonPaper, SpecialTitlePrintsSmaller) {
    // kLongReasonTitle prints at 12/10 points, and any other title at 14/12.
    for (const auto& [title, titleSize, textSize] :
         {std::tuple{std::string(kLongReasonTitle), 12.0, 10.0},
          std::tuple{std::string("자재 구매방법 개선에 의한 절감"), 14.0, 12.0}}) {
        TResonPaper paper{.brNo = 1, .reasons = {"사유", "", "", "", "", ""}, .evidencePath = ""};
        TReasonPaperForm form(true, title, Item("레미콘"), paper, {{1, "절감사유"}}, {});
        const auto texts = Texts(form.Report());
        ASSERT_FALSE(texts.empty());
        // The title is taken to be the first text item of the prepared pages.
        EXPECT_DOUBLE_EQ(texts.front().font.Points(), titleSize) << title;
        for (const report::TextItem& t : texts) {
            if (t.text == "사유") {
                EXPECT_DOUBLE_EQ(t.font.Points(), textSize) << title;
            }
        }
    }
}

// A 규격 that wraps and ends with a blank takes no more room than without the blank: the unit
// follows its last line.
TEST(ReasonPaper, SizeEndingWithABlankReservesNoEmptyLine) {
    // Returns the top of the unit label, or -1 when it is missing.
    auto unitTop = [](const std::string& size) {
        TReasonItem item = Item("레미콘");
        item.size = size;
        TResonPaper paper{.brNo = 1, .reasons = {"사유", "", "", "", "", ""}, .evidencePath = ""};
        TReasonPaperForm form(false, "자재 구매방법 개선에 의한 절감", item, paper,
                              {{1, "절감사유"}}, {});
        for (const report::TextItem& t : Texts(form.Report()))
            if (t.text == "단    위 :") return t.rect.top;
        return -1.0;
    };
    std::string size;
    // Sizes from 30 to 75 characters are compared with and without a trailing blank, to cover
    // where the text wraps.
    for (int n = 1; n <= 75; ++n) {
        size += "가";
        if (n < 30) continue;
        EXPECT_DOUBLE_EQ(unitTop(size + " "), unitTop(size)) << n;
    }
}

// Three rows. Detail and "BCD_" columns return two long words, and every other column returns 15
// digits.
class Rows : public report::RowSource {
public:
    void Rewind() override { row_ = 0; }
    bool AtEnd() const override { return row_ >= 3; }
    void StepForward() override { ++row_; }
    std::string Text(std::string_view column) const override {
        // substr(0, 4) of a shorter column name just returns the whole name.
        if (column == "BDG_DETAIL" || column.substr(0, 4) == "BCD_") return kLong + " " + kLong;
        return "999999999999999";
    }

private:
    int row_ = 0;
};

TEST(ReasonForms, LongNamesAndFifteenDigitAmountsStayApart) {
    const TReasonItem item = Item(kLong + " " + kLong + " " + kLong);
    TResonPaper paper{.brNo = 1, .reasons = {kLong + kLong + kLong, "", "", "", "", ""},
                      .evidencePath = ""};
    // Cover, paper and breakdown forms are checked with both org4 settings.
    for (bool org4 : {false, true}) {
        TReasonCover cover(org4, kLong + kLong + kLong, "간접노무비");
        EXPECT_EQ(Overlaps(cover.report), std::vector<std::string>{});
        TReasonPaperForm form(org4, kLongReasonTitle, item, paper, {{1, kLong}}, {kLong, kLong});
        EXPECT_EQ(Overlaps(form.Report()), std::vector<std::string>{});
        Rows rows;
        TBreakdownForm breakdown(org4, kLong, item, rows);
        EXPECT_EQ(Overlaps(breakdown.Report()), std::vector<std::string>{});
    }
    Rows rows;
    TPlanListForm list("3", kLong, rows);
    EXPECT_EQ(Overlaps(list.Report()), std::vector<std::string>{});
    TPlanDetailForm detail(kLong + kLong, kLong, {{"■" + kLong, kLong + " " + kLong}});
    EXPECT_EQ(Overlaps(detail.Report()), std::vector<std::string>{});
    // The second proof page is in Unsupported state, so its message is laid out in place of a
    // picture.
    std::vector<TProofPage> proofs(2);
    proofs[0].name = kLong + kLong;
    proofs[1].picture.state = proof::ProofState::Unsupported;
    TProofImageForm images(proofs, kLong, kLong + kLong, item);
    EXPECT_EQ(Overlaps(images.Report()), std::vector<std::string>{});
    TPlanImageForm planImages(proofs, kLong + kLong, kLong);
    EXPECT_EQ(Overlaps(planImages.Report()), std::vector<std::string>{});
}

} // namespace
} // namespace tw::reports::reason

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
