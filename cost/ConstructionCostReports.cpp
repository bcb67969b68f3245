/*
 * Lays out the construction cost statement and prints it one detail band per row. MakeForm builds
 * a form definition, and Form keeps one per report kind; the two differ only in their class name.
 * TConstructionCostReport wraps the caller's rows in SqlRows and runs a DataForm of the chosen
 * definition over them. Its constructor fits the work name into the title band and then hooks
 * DetailBand1BeforePrint to each row, which switches the rules above, below and between rows by
 * the row's name and MJ_POS.
 */
#include "cost/ConstructionCostReports.h"

#include "base/Text.h"
#include "reports/FieldFormats.h"
#include "reports/engine/Fonts.h"

#include <vector>

namespace tw::cost {

using report::Align;
using report::BandType;
using report::ElementKind;
using report::ShapeKind;

namespace {

// The forms were laid out in screen pixels; the report works in millimetres.
constexpr double Px(double pixels) {
    // 96 pixels make 25.4 mm, so 700 px come to about 185.2 mm and 15 px to about 4.0 mm.
    return pixels * 25.4 / 96.0;
}

constexpr const char* kFeeName = "하도급대금지급보증서발급수수료보증수수료";

// The guarantee fee's name prints without the blanks the rows indent it with.
std::string RowName(const std::string& name) {
    const std::string trimmed = Trimmed(name);
    // Only a name that trims to the fee's name loses its blanks; every other name keeps its
    // leading blanks, which carry the row's indentation.
    return trimmed == kFeeName ? trimmed : name;
}

report::Font Gulim(double points) {
    return {.family = "굴림체", .size = points};
}

const report::Font kTitleFont{.family = "굴림체", .size = 20, .bold = true, .underline = true};

// The columns end at 73, 140, 158 and 187 mm, all within this width.
constexpr double kWidth = 190; // A4 portrait within margins of 10
constexpr double kRowHeight = 6.5;
constexpr double kTitleHeight = 8.6;

// Lines "across the middle" of rules without height lie on the band's edges.
report::FormDef MakeForm(const char* className) {
    using B = BandType;
    using K = ElementKind;
    constexpr Align kCentre = Align::Center, kRight = Align::Right;
    constexpr ShapeKind kLine = ShapeKind::HorizontalLine;
    report::Frame all;
    all.All(true);
    report::Frame sides;
    sides.left = sides.right = true;
    // clang-format off
    return {
        .className = className,
        .title = "공 사 원 가 계 산 서",
        .page = {.top = 10, .bottom = 10, .left = 10, .right = 10},
        .font = Gulim(9),
        .bands = {{B::PageHeader, 26}, {B::Title, kTitleHeight, all}, {B::ColumnHeader, 8, all},
                  {B::Detail, kRowHeight, sides}},
        .elements = {
            {.band = B::PageHeader, .caption = "공 사 원 가 계 산 서", .top = 4, .width = kWidth, .font = kTitleFont, .align = kCentre, .autoSize = false},
            {.band = B::PageHeader, .caption = "[ 입 찰 자 용 ]", .top = 16, .width = kWidth, .font = Gulim(10), .align = kCentre, .autoSize = false},
            {.band = B::Title, .caption = "공사명", .left = 3, .top = 2.4, .width = 18, .font = Gulim(10), .autoSize = false},
            {.kind = K::Rule, .band = B::Title, .name = "titleRule", .left = 21.5, .width = 1, .height = kTitleHeight, .shape = ShapeKind::VerticalLine},
            {.band = B::Title, .name = "qrl_constName", .left = 25, .top = 2.4, .width = kWidth - 27, .font = Gulim(10), .autoSize = false, .wordWrap = true},
            {.band = B::ColumnHeader, .caption = "비 목", .left = 3, .top = 2.2, .width = 70, .font = Gulim(9), .align = kCentre, .autoSize = false},
            {.band = B::ColumnHeader, .caption = "산 출 근 거", .left = 74, .top = 2.2, .width = 66, .font = Gulim(9), .align = kCentre, .autoSize = false},
            {.band = B::ColumnHeader, .caption = "요 율", .left = 141, .top = 2.2, .width = 17, .font = Gulim(9), .align = kCentre, .autoSize = false},
            {.band = B::ColumnHeader, .caption = "금 액", .left = 159, .top = 2.2, .width = 28, .font = Gulim(9), .align = kCentre, .autoSize = false},
            {.kind = K::Field, .name = "RLabelcont", .left = 3, .top = 1.5, .width = 70, .font = Gulim(9), .autoSize = false, .field = "MJ_WONNAME", .format = &RowName},
            {.kind = K::Field, .name = "RLabeltaget", .left = 74, .top = 1.8, .width = 66, .font = Gulim(8), .autoSize = false, .field = "MJ_TARGETID"},
            {.kind = K::Field, .name = "RLabelRATE", .left = 141, .top = 1.5, .width = 17, .font = Gulim(9), .align = kRight, .autoSize = false, .field = "MJ_RATIO"},
            {.kind = K::Field, .name = "RLabelCOST", .left = 159, .top = 1.5, .width = 28, .font = Gulim(9), .align = kRight, .autoSize = false, .field = "MJ_TCOST", .format = &reports::AmountField},
            {.kind = K::Rule, .name = "ruleAbove", .width = kWidth, .shape = kLine, .pen = 0.5},
            {.kind = K::Rule, .name = "ruleBelow", .top = kRowHeight, .width = kWidth, .shape = kLine, .pen = 0.5},
            {.kind = K::Rule, .name = "separator", .top = kRowHeight, .width = kWidth, .shape = kLine, .pen = 0.2},
        },
    };
    // clang-format on
}

// Each definition is built once, on first use; any kind other than Kicox gets the shp definition.
const report::FormDef& Form(TConstructionReportKind kind) {
    static const report::FormDef kicox = MakeForm("Tqrep_WONGAPRINTkicox");
    static const report::FormDef shp = MakeForm("Tqrep_WONGAPRINTshp");
    return kind == TConstructionReportKind::Kicox ? kicox : shp;
}

} // namespace

double SetWorkName(report::Label& label, const std::string& name) {
    // The name is split into paragraphs at each '\n' and any '\r' is dropped, so "A\r\nB" gives
    // "A" and "B". An empty name gives one empty paragraph.
    std::vector<std::string> paragraphs(1);
    for (char c : name) {
        if (c == '\n')
            paragraphs.emplace_back();
        else if (c != '\r')
            paragraphs.back() += c;
    }
    std::vector<std::string> lines = report::WrapLines(paragraphs, label.font, label.width);
    if (lines.size() > kWorkNameLines) lines.resize(kWorkNameLines);
    label.caption.clear();
    for (const std::string& line : lines)
        label.caption += (label.caption.empty() ? "" : "\n") + line;
    label.wordWrap = true;
    label.autoSize = false;
    // The caption's height less one line's height is the room the designed band does not already
    // give.
    return label.TextHeight() - report::LineHeight(label.font);
}

TConstructionCostReport::TConstructionCostReport(TConstructionReportKind kind, db::TSqlTable& rows,
                                                 const std::string& sBidName)
    : kind_(kind), rows_(rows), form_(Form(kind), rows_) {
    // A long work name wraps inside its cell, which grows with it.
    const double grow = SetWorkName(form_.LabelNamed("qrl_constName"), sBidName);
    // The title band and its vertical rule grow by the same amount, so the rule still spans the
    // whole band.
    form_.report.TitleBand().height = kTitleHeight + grow;
    form_.ShapeNamed("titleRule").height = kTitleHeight + grow;
    // The hook keeps this; copying is deleted, so the pointer cannot end up in a copy.
    form_.onRow = [this](report::DataForm&) { DetailBand1BeforePrint(); };
}

// Runs before each row prints, with rows_ standing on that row.
void TConstructionCostReport::DetailBand1BeforePrint() {
    const std::string name = Trimmed(rows_.Text("MJ_WONNAME"));
    const std::string pos = rows_.Text("MJ_POS");
    // The rule above a row is drawn only over the contract total.
    form_.ShapeNamed("ruleAbove").enabled = name == "[도급비계]";
    report::Shape& below = form_.ShapeNamed("ruleBelow");
    report::Shape& separator = form_.ShapeNamed("separator");
    if (kind_ == TConstructionReportKind::Kicox) {
        below.enabled = name == "[도급자설치 관급자재대(부가가치세별도)]" ||
                        name == "[도급자설치 관급자재대(부가가치세포함)]";
        // Under the lines within the net construction cost a shorter line, under the heading
        // and the later groups a full one; none in the groups that close the statement.
        const char p = pos.size() > 1 ? pos[1] : '\0';
        separator.enabled = p != '7' && p != '9';
        // For example, "a2" counts as inner: 41 px, about 10.8 mm, from the left and 673 px, about
        // 178.1 mm, wide. "a0" and "a5" get the full line, 15 px from the left and 700 px wide.
        // Because '\0' is below '4', a one-character position other than "a0" also counts as
        // inner.
        const bool inner = pos != "a0" && p < '4';
        separator.left = Px(inner ? 41 : 15);
        separator.width = Px(inner ? 673 : 700);
    } else {
        // The shp form rules off only under the total construction cost and draws no separators
        // between rows.
        below.enabled = name == "[총공사비계]";
        separator.enabled = false;
    }
}

} // namespace tw::cost
