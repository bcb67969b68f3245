// Report forms as data: tables of element definitions, the data-driven form and column tables.
#include "reports/engine/Fonts.h"
#include "reports/engine/Form.h"
#include "reports/engine/Painter.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace tw::report {
namespace {

// Rows held in memory, counting how often the form rewinds them.
class Rows : public RowSource {
public:
    // Rows are kept as maps with the transparent std::less<> comparator, so Text can look a column
    // up by its string_view without building a std::string.
    explicit Rows(std::vector<std::map<std::string, std::string, std::less<>>> rows)
        : rows_(std::move(rows)) {}
    // Puts the source back on its first row and counts the call; the test expects one rewind for
    // each Prepare, two in all.
    void Rewind() override {
        row_ = 0;
        ++rewinds;
    }
    bool AtEnd() const override { return row_ >= rows_.size(); }
    void StepForward() override { ++row_; }
    // at() throws std::out_of_range when the row index is past the last row.
    std::string Text(std::string_view column) const override {
        return rows_.at(row_).find(column)->second;
    }
    int rewinds = 0;

private:
    std::vector<std::map<std::string, std::string, std::less<>>> rows_;
    std::size_t row_ = 0;
};

// Formatter for the COST field, so a value of "22" prints as "[22]".
std::string Bracketed(const std::string& text) {
    return "[" + text + "]";
}

// Built once on first call and returned by reference, so every call gives the same definition.
// Elements without a band land in the detail band: the NAME field is found at page top 10, plus
// the title band's 20, plus its own top of 1.
const FormDef& ListForm() {
    static const FormDef def{
        .className = "Tqrpt_Sample",
        .title = "목록",
        .page = {.orientation = Orientation::Landscape, .top = 10, .bottom = 10},
        .font = {.family = "굴림체", .size = 10},
        .bands = {{BandType::Title, 20}, {BandType::Detail, 6}},
        .elements =
            {
                {.band = BandType::Title,
                 .name = "title",
                 .caption = "제목",
                 .left = 5,
                 .top = 2,
                 .font = Font{.family = "굴림", .size = 16, .bold = true}},
                {.band = BandType::Title, .name = "bidName", .left = 5, .top = 12},
                {.kind = ElementKind::Rule,
                 .band = BandType::Title,
                 .top = 19,
                 .width = 100,
                 .height = 0.4},
                {.kind = ElementKind::Field, .left = 5, .top = 1, .field = "NAME"},
                {.kind = ElementKind::Field,
                 .left = 100,
                 .top = 1,
                 .width = 30,
                 .align = Align::Right,
                 .autoSize = false,
                 .field = "COST",
                 .format = &Bracketed},
                {.kind = ElementKind::Rule,
                 .name = "under",
                 .top = 6,
                 .width = 130,
                 .penStyle = PenStyle::Dot},
            },
    };
    return def;
}

TEST(DataForm, CopiesEachRowIntoItsFieldsThroughTheFormatters) {
    Rows rows({{{"NAME", "첫째"}, {"COST", "1"}},
               {{"NAME", "둘째"}, {"COST", "22"}},
               {{"NAME", "셋째"}, {"COST", "333"}}});
    DataForm form(ListForm(), rows);
    // The caption is set after construction and before Prepare, and it shows up in the dump as the
    // second title line.
    form.LabelNamed("bidName").caption = "도로공사";
    std::vector<std::string> seen;
    // Runs once per row. It turns the dotted "under" rule off only for the row whose COST is "22",
    // so two of the three rows draw it.
    form.onRow = [&](DataForm& f) {
        seen.push_back(f.Rows().Text("NAME"));
        f.ShapeNamed("under").enabled = f.Rows().Text("COST") != "22";
    };
    // The source is moved off its first row on purpose; the dump still starts at the first row,
    // which shows that Prepare rewinds.
    rows.StepForward(); // rewound before printing
    const Document doc = form.report.Prepare();
    EXPECT_EQ(form.report.ClassName(), "Tqrpt_Sample");
    EXPECT_EQ(doc.title, "목록");
    ASSERT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(doc.pages[0].orientation, Orientation::Landscape);
    // Only text is dumped, in page order: the title caption, the bidName caption, then each row's
    // NAME and formatted COST. The rules add nothing.
    EXPECT_EQ(TextDump(doc, 1, 1),
              "=== page 1\n제목\n도로공사\n첫째\n[1]\n둘째\n[22]\n셋째\n[333]\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"첫째", "둘째", "셋째"}));
    // Fields: report font unless given, right-aligned amount at its place in the band.
    int dotted = 0;
    for (const Item& item : doc.pages[0].items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            if (t->text == "첫째") {
                EXPECT_EQ(t->font.family, "굴림체");
                // The left offset of 10 is not set in the form's page, so it comes from the page
                // default; 5 is the element's own left.
                EXPECT_NEAR(t->rect.left, 10 + 5, 1e-9);
                EXPECT_NEAR(t->rect.top, 10 + 20 + 1, 1e-9);
            }
            if (t->text == "[22]") {
                EXPECT_EQ(t->align, Align::Right);
                EXPECT_NEAR(t->rect.left, 10 + 100, 1e-9);
                EXPECT_NEAR(t->rect.width, 30, 1e-9);
                // This is the second row: top margin 10, title band 20, first detail band 6, field
                // top 1, giving 37.
                EXPECT_NEAR(t->rect.top, 10 + 20 + 6 + 1, 1e-9);
            }
            if (t->text == "제목") {
                EXPECT_TRUE(t->font.bold);
            }
        }
        if (const auto* l = std::get_if<LineItem>(&item))
            if (l->style == PenStyle::Dot) ++dotted;
    }
    // Only the detail rule is dotted. The title rule keeps the default pen.
    EXPECT_EQ(dotted, 2); // none under the second row

    // Preparing again rewinds and prints the same.
    EXPECT_EQ(TextDump(form.report.Prepare(), 1, 1), TextDump(doc, 1, 1));
    EXPECT_EQ(rows.rewinds, 2);
    // Names are looked up by element kind, so a rule's name is not found as a label.
    EXPECT_THROW(form.LabelNamed("under"), std::logic_error);
    EXPECT_THROW(form.LabelNamed("missing"), std::logic_error);
}

TEST(ColumnForm, RestOfTheWidthCellsAndDeclaredRules) {
    const std::vector<ColumnDef> columns = {
        {.title = "번호", .width = 10, .align = Align::Center},
        {.title = "명칭", .width = 0},
        {.title = "금액", .width = 30, .align = Align::Right, .ruleLeft = false},
        {.title = "비고", .width = 0},
    };
    // With a width of 100, the fixed columns take 10 + 30 = 40. The remaining 60 is split evenly
    // over the two columns of width 0, giving 30 each. The lefts add up to 0, 10, 40, 70.
    const ColumnPlaces p = PlaceColumns(columns, 100);
    EXPECT_EQ(p.left, (std::vector<double>{0, 10, 40, 70}));
    EXPECT_EQ(p.width, (std::vector<double>{10, 30, 30, 30}));
    // With a width of 50, 10 is left over, which would be 5 per column. That is below the minimum
    // of 20, so each of those columns gets 20 and the total of 80 runs past 50.
    EXPECT_EQ(PlaceColumns(columns, 50, 20).width, (std::vector<double>{10, 20, 30, 20}));

    Report r;
    EXPECT_EQ(r.ClassName(), "TReport"); // a report without a form's class name
    // Returns one entry per column. The first column and the one with ruleLeft false get null;
    // each other column gets a vertical line centred on its left edge.
    const auto rules = AddColumnRules(r.Detail(), columns, p, 0, 8, 0.15);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0], nullptr);
    EXPECT_EQ(rules[2], nullptr);
    ASSERT_NE(rules[1], nullptr);
    EXPECT_EQ(rules[1]->shape, ShapeKind::VerticalLine);
    EXPECT_NEAR(rules[1]->left + rules[1]->width / 2, 10, 1e-9); // on the column's edge
    EXPECT_NEAR(rules[3]->left + rules[3]->width / 2, 70, 1e-9);
    EXPECT_DOUBLE_EQ(rules[3]->penWidth, 0.15);

    // The cell is inset by 0.5 on each side: left 40 becomes 40.5 and width 30 becomes 29.
    const ElementDef cell = CellDef(40, 2, 30, 4, Align::Right);
    EXPECT_DOUBLE_EQ(cell.left, 40.5);
    EXPECT_DOUBLE_EQ(cell.width, 29);
    EXPECT_EQ(cell.valign, VAlign::Center);
    EXPECT_FALSE(cell.autoSize);
}

} // namespace
} // namespace tw::report

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Called once before RUN_ALL_TESTS, so every test runs after it.
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
