/*
 * Builds the six summary report forms and prints them on their rows. Layouts() lists each form's
 * columns. MakeDef turns a layout into a landscape form: a page header with title, page number and
 * work name, a boxed column-heading row, a detail row of field cells split by vertical rules, and
 * a footer with the company and print date. Defs() builds every definition on first use, and
 * SummaryFormDef hands one out by form. TSummaryReport binds a definition to its rows and fills
 * the header and footer labels. Before each detail row prints, it blanks amounts on spacer rows
 * and fits every field's text to its cell through FitText.
 */
#include "reports/summary/SummaryForms.h"

#include "base/u_SysLib.h"
#include "reports/FieldFormats.h"
#include "reports/NumberFit.h"
#include "reports/engine/Fonts.h"
#include "reports/summary/SummarySql.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace tw::reports::summary {
namespace {

using report::Align;
using report::BandType;
using report::ElementDef;
using report::ElementKind;
using report::ShapeKind;

// Every horizontal position below is in these units. The title, the column-header box and each
// horizontal rule span the whole of it.
constexpr double kPrintWidth = 277; // A4 landscape within margins of 10
constexpr double kHeaderHeight = 26;
// Heading cells and header rules use kTitleRowHeight. Field cells and detail rules use kRowHeight.
constexpr double kTitleRowHeight = 9;
constexpr double kRowHeight = 7;
constexpr double kFooterHeight = 7;
constexpr double kRulePen = 0.15;
constexpr double kLeastSize = 4; // points: the smallest a text shrinks to

// kText is the form's default font and the text columns' font, kNumber is for amount and quantity
// columns, kHeading is for column titles, kTitle is for the page title, and kSmall is for the
// header and footer labels.
const report::Font kText{.family = "굴림체", .size = 9};
const report::Font kNumber{.family = "Arial Narrow", .size = 9};
const report::Font kHeading{.family = "굴림", .size = 9};
const report::Font kTitle{.family = "굴림", .size = 18, .bold = true, .underline = true};
const report::Font kSmall{.family = "굴림", .size = 9};

// Amounts print 0 for zero, quantities nothing.
std::string AmountOrZero(const std::string& text) {
    return FormatAmountTextOr("0", text);
}

// Amount columns are right-aligned in the number font. DetailBeforePrint recognises them only by
// field name through IsAmountField, so a new amount field must be added there too, or spacer rows
// will keep printing it.
report::ColumnDef Amount(const char* title, double width, const char* field) {
    return {.title = title,
            .width = width,
            .align = Align::Right,
            .font = kNumber,
            .field = field,
            .format = &AmountOrZero};
}

// Text columns carry no format, so the field's text prints as it comes, left-aligned unless
// another alignment is given.
report::ColumnDef Text(const char* title, double width, const char* field,
                       Align align = Align::Left) {
    return {.title = title, .width = width, .align = align, .font = kText, .field = field};
}

// TSummaryReport counts MJ_QTY as a number, so it shrinks instead of wrapping. It does not count
// it as an amount, so spacer rows do not blank it.
report::ColumnDef Quantity(double width) {
    return {.title = "수 량",
            .width = width,
            .align = Align::Right,
            .font = kNumber,
            .field = "MJ_QTY",
            .format = &reports::AmountOrBlankField};
}

// One form's identity, its report class name, its title and its columns from left to right.
struct TSummaryLayout {
    TSummaryForm form;
    const char* className;
    const char* title;
    std::vector<report::ColumnDef> columns;
};

// General layouts start with name, size, quantity and unit. Trade layouts add the number in front
// and the memo at the end, and put the unit before the quantity. The name column has width 0 in
// every layout, and PlaceColumns decides its real width; for BidTotal2 the fixed widths sum to 212
// of the 277.
std::vector<TSummaryLayout> Layouts() {
    const auto name = Text("공 종 명", 0, "MJ_NAME");
    const auto unit = Text("단 위", 12, "MJ_UNIT", Align::Center);
    const auto num = Text("번 호", 12, "ED_NUM", Align::Center);
    const auto memo = Text("비 고", 26, "MJ_MEMO");
    const char* general = "총 괄 집 계 표";
    const char* trade = "공 종 별 집 계 표";
    return {
        {TSummaryForm::BidTotal2,
         "Trep_BidTotal_2",
         general,
         {name, Text("규 격", 48, "MJ_SIZE"), Quantity(18), unit,
          Amount("재 료 비", 33, "MJ_MCOST"), Amount("노 무 비", 33, "MJ_LCOST"),
          Amount("경 비", 33, "MJ_ECOST"), Amount("합 계", 35, "MJ_TCOST")}},
        {TSummaryForm::BidTotalEWP2,
         "Trep_BidTotal_EWP2",
         general,
         {name, Text("규 격", 48, "MJ_SIZE"), Quantity(18), unit,
          Amount("노 무 비", 42, "MJ_LCOST"), Amount("재료비+경비", 42, "MJ_MECOST"),
          Amount("합 계", 44, "MJ_TCOST")}},
        {TSummaryForm::BidTotalLT2,
         "Trep_BidTotal_LT_2",
         general,
         {name, Text("규 격", 52, "MJ_SIZE"), Quantity(20), unit,
          Amount("노 무 비", 46, "MJ_LCOST"), Amount("합 계", 48, "MJ_TCOST")}},
        {TSummaryForm::BidTotal1,
         "Trep_BidTotal_1",
         trade,
         {num, name, Text("규 격", 34, "MJ_SIZE"), unit, Quantity(18),
          Amount("재 료 비", 29, "MJ_MCOST"), Amount("노 무 비", 29, "MJ_LCOST"),
          Amount("경 비", 29, "MJ_ECOST"), Amount("합 계", 31, "MJ_TCOST"), memo}},
        {TSummaryForm::BidTotalEWP,
         "Trep_BidTotal_EWP",
         trade,
         {num, name, Text("규 격", 36, "MJ_SIZE"), unit, Quantity(18),
          Amount("노 무 비", 34, "MJ_LCOST"), Amount("재료비+경비", 34, "MJ_MECOST"),
          Amount("합 계", 36, "MJ_TCOST"), memo}},
        {TSummaryForm::BidTotalLT1,
         "Trep_BidTotal_LT_1",
         trade,
         {num, name, Text("규 격", 40, "MJ_SIZE"), unit, Quantity(20),
          Amount("노 무 비", 38, "MJ_LCOST"), Amount("합 계", 40, "MJ_TCOST"), memo}},
    };
}

// The rule is 0.4 wide and starts 0.2 left of x, so it is centred on the column boundary: x = 100
// gives left 99.8.
ElementDef VerticalRule(BandType band, double x, double top, double height) {
    return {.kind = ElementKind::Rule,
            .band = band,
            .left = x - 0.2,
            .top = top,
            .width = 0.4,
            .height = height,
            .shape = ShapeKind::VerticalLine,
            .pen = kRulePen};
}

// Spans the full print width and is centred on `top`, like VerticalRule is on x. Its pen defaults
// to the thin inner-rule pen.
ElementDef HorizontalRule(BandType band, double top, double pen = kRulePen) {
    return {.kind = ElementKind::Rule,
            .band = band,
            .top = top - 0.2,
            .width = kPrintWidth,
            .height = 0.4,
            .shape = ShapeKind::HorizontalLine,
            .pen = pen};
}

// Fixed header and footer elements come first. Then each column gets a heading cell and a field
// cell at the same place, plus rules between columns. Last comes the frame of the detail row.
report::FormDef MakeDef(const TSummaryLayout& s) {
    using B = BandType;
    report::FormDef def{.className = s.className,
                        .title = s.title,
                        .page = {.orientation = report::Orientation::Landscape,
                                 .top = 10,
                                 .bottom = 8,
                                 .left = 10,
                                 .right = 10},
                        .font = kText,
                        .bands = {{B::PageHeader, kHeaderHeight},
                                  {B::ColumnHeader, kTitleRowHeight},
                                  {B::Detail, kRowHeight},
                                  {B::PageFooter, kFooterHeight}},
                        .elements = {
                            {.band = B::PageHeader,
                             .name = "qrl_Title",
                             .caption = s.title,
                             .top = 1,
                             .width = kPrintWidth,
                             .font = kTitle,
                             .align = Align::Center,
                             .autoSize = false},
                            {.band = B::PageHeader,
                             .name = "qrl_Page",
                             .caption = "Page : ",
                             .left = kPrintWidth - 40,
                             .top = 18,
                             .width = 40,
                             .font = kSmall,
                             .align = Align::Right,
                             .autoSize = false},
                            {.band = B::PageHeader,
                             .caption = "공 사 명 :",
                             .top = 18,
                             .width = 20,
                             .font = kSmall,
                             .autoSize = false},
                            {.band = B::PageHeader,
                             .name = "qrl_ConstName",
                             .left = 20,
                             .top = 18,
                             .width = 195,
                             .font = kSmall,
                             .autoSize = false},
                            {.kind = ElementKind::Rule,
                             .band = B::ColumnHeader,
                             .width = kPrintWidth,
                             .height = kTitleRowHeight,
                             .shape = ShapeKind::Rectangle,
                             .pen = 0.3},
                            {.band = B::PageFooter,
                             .name = "qrl_CoName",
                             .top = 1.5,
                             .width = 150,
                             .font = kSmall,
                             .autoSize = false},
                            {.band = B::PageFooter,
                             .name = "qrl_PrtDate",
                             .left = kPrintWidth - 60,
                             .top = 1.5,
                             .width = 60,
                             .font = kSmall,
                             .align = Align::Right,
                             .autoSize = false},
                        }};
    // The footer's top line uses the same 0.3 pen as the column-header box, so both are heavier
    // than the inner rules.
    def.elements.push_back(HorizontalRule(B::PageFooter, 0.4, 0.3));
    // Heading and field cells of one column take the same left and width from here, so header and
    // detail stay aligned whatever PlaceColumns decides.
    const report::ColumnPlaces places = report::PlaceColumns(s.columns, kPrintWidth, 20);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const report::ColumnDef& c = s.columns[i];
        const double x = places.left[i];
        const double w = places.width[i];
        // Headings are always centred in the heading font, whatever the column's own alignment.
        ElementDef title = report::CellDef(x, 0, w, kTitleRowHeight, Align::Center, kHeading);
        title.band = B::ColumnHeader;
        title.caption = c.title;
        def.elements.push_back(title);
        // The field cell takes the column's alignment, font and formatter. Its name and field are
        // the query column it reads.
        ElementDef cell = report::CellDef(x, 0, w, kRowHeight, c.align, c.font);
        cell.kind = ElementKind::Field;
        cell.name = c.field;
        cell.field = c.field;
        cell.format = c.format;
        def.elements.push_back(cell);
        // No rule goes before the first column. The header box and the detail frame rules draw the
        // outer edges.
        if (i > 0) {
            def.elements.push_back(VerticalRule(B::ColumnHeader, x, 0, kTitleRowHeight));
            def.elements.push_back(VerticalRule(B::Detail, x, 0, kRowHeight));
        }
    }
    // The row's frame: its sides and the line under it.
    def.elements.push_back(VerticalRule(B::Detail, 0.15, 0, kRowHeight));
    // With the 0.15 inset, the left rule spans -0.05 to 0.35 and the right rule 276.65 to 277.05.
    def.elements.push_back(VerticalRule(B::Detail, kPrintWidth - 0.15, 0, kRowHeight));
    // Centred on the row's bottom edge: 6.8 to 7.2.
    def.elements.push_back(HorizontalRule(B::Detail, kRowHeight));
    return def;
}

// Parallel vectors: defs[i] is the definition of forms[i].
struct TDefs {
    std::vector<TSummaryForm> forms;
    std::vector<report::FormDef> defs;
};

// The static local is built on the first call and then reused. The references SummaryFormDef
// returns therefore stay valid for the rest of the program, which TSummaryReport::def_ relies on.
const TDefs& Defs() {
    static const TDefs defs = [] {
        TDefs d;
        for (const TSummaryLayout& s : Layouts()) {
            d.forms.push_back(s.form);
            d.defs.push_back(MakeDef(s));
        }
        return d;
    }();
    return defs;
}

// The five cost fields of the amount columns in Layouts(). MJ_QTY is deliberately not among them.
bool IsAmountField(const char* field) {
    const std::string f = field;
    return f == "MJ_MCOST" || f == "MJ_LCOST" || f == "MJ_ECOST" || f == "MJ_TCOST" ||
           f == "MJ_MECOST";
}

// A text wider than its cell: a number is drawn smaller, a text wraps onto the lines the row
// has room for, drawn smaller where it needs more.
// `widths`: those of the base font, for a number.
void FitText(report::Label& l, const report::Font& base, bool number, const TNumberWidths* widths) {
    // The label is reused for every row, so the font and wrapping are reset here first. Without
    // this, a size shrunk for one row would carry over to the next.
    l.font = base;
    l.wordWrap = false;
    // Cheap exits first: an empty caption, a number the cached widths say surely fits, or a
    // caption whose measured width fits at the base size.
    if (l.caption.empty() || (widths != nullptr && widths->SurelyFits(l.caption, l.width)) ||
        report::TextWidth(base, l.caption) <= l.width)
        return;
    // A number must fit on one line. A text fits when its wrapped lines times the line height fit
    // within the cell height.
    auto fits = [&](const report::Font& f) {
        if (number) return report::TextWidth(f, l.caption) <= l.width;
        const auto lines = report::WrapLines({l.caption}, f, l.width).size();
        return double(lines) * report::LineHeight(f) <= l.height;
    };
    // Only texts wrap; numbers only shrink.
    l.wordWrap = !number;
    // Sizes in tenths of a point keep the fonts made for them few.
    for (double size = std::floor(base.size * 10) / 10; size >= kLeastSize; size -= 0.5) {
        l.font.size = size;
        if (fits(l.font)) return;
    }
    // If nothing fitted, the least size is used. A number is then left to overflow its cell.
    l.font.size = kLeastSize;
    if (number) return;
    // Too long even at the least size: the lines the cell has room for, rather than lines
    // printed over the rows around it.
    auto lines = report::WrapLines({l.caption}, l.font, l.width);
    // For example, height 7 with line height 3.5 gives 2 lines. The 1e-6 keeps a quotient such as
    // 1.9999999 from dropping to 1, and there is always at least one line.
    const auto room = static_cast<std::size_t>(
        std::max(1.0, std::floor(l.height / report::LineHeight(l.font) + 1e-6)));
    if (lines.size() <= room) return;
    // Extra lines are dropped and the rest rejoined with newlines, so the caption holds exactly
    // `room` lines.
    lines.resize(room);
    l.caption.clear();
    for (const std::string& line : lines) l.caption += (l.caption.empty() ? "" : "\n") + line;
}

} // namespace

// A linear search over the six forms. A form without a layout throws logic_error.
const report::FormDef& SummaryFormDef(TSummaryForm form) {
    const TDefs& d = Defs();
    for (std::size_t i = 0; i < d.forms.size(); ++i)
        if (d.forms[i] == form) return d.defs[i];
    throw std::logic_error("unknown summary form");
}

// def_ is declared before form_ in the class, so it is bound first; this order matters because
// form_ is built from it.
TSummaryReport::TSummaryReport(TSummaryForm form, report::RowSource& rows, const std::string& title,
                               const std::string& bidName, const std::string& coName)
    : def_(SummaryFormDef(form)), form_(def_, rows) {
    form_.report.title = title;
    form_.LabelNamed("qrl_Title").caption = title;
    form_.LabelNamed("qrl_Page").data = report::SystemData::PageNumber;
    form_.LabelNamed("qrl_ConstName").caption = bidName;
    form_.LabelNamed("qrl_CoName").caption = coName;
    // The callback captures this, so the report object must stay at its address while its report
    // runs.
    form_.onRow = [this](report::DataForm&) { DetailBeforePrint(); };
    // The label lives inside form_. It is found once here instead of by name on every row.
    prtDate_ = &form_.LabelNamed("qrl_PrtDate");
    // Each vector gets one entry per detail field, in the order Fields returns them.
    // DetailBeforePrint walks the same list and indexes these vectors by position.
    for (const auto& bound : form_.Elements().Fields(BandType::Detail)) {
        amount_.push_back(IsAmountField(bound.def->field));
        number_.push_back(amount_.back() || std::string(bound.def->field) == "MJ_QTY");
        widths_.push_back(nullptr);
    }
}

void TSummaryReport::DetailBeforePrint() {
    const report::RowSource& rows = form_.Rows();
    // Spacer rows are recognised by their MJ_ORDER key, in either the numeric or the text key
    // scheme (see IsSpacerKey).
    const bool spacer = IsSpacerKey(order_.Text(rows));
    // Every query row carries PRTDATE, so the footer date is refreshed from the current row.
    prtDate_->caption = date_.Text(rows);
    const auto& fields = form_.Elements().Fields(BandType::Detail);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& [label, field] = fields[i];
        // The caption is cleared before fitting, so on spacer rows amounts print nothing and
        // FitText returns at once.
        if (spacer && amount_[i]) label->caption.clear();
        // A number field's widths are looked up only on the first row that needs them and then
        // reused.
        if (number_[i] && widths_[i] == nullptr) widths_[i] = &NumberWidthsOf(*field->font);
        FitText(*label, *field->font, number_[i], widths_[i]);
    }
}

} // namespace tw::reports::summary
