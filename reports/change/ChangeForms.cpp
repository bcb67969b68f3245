/*
 * Builds the page layouts of the change statement forms and a report over the rows of the
 * calculation sheets. Each TChangeForm has a class name in kClassNames, and ClassName is the
 * lookup that ties forms to the two-line layouts built by MakeTwoLineForms. The two calculation
 * forms, PPS71 and PPS72, get landscape FormDefs from MakeCalcForm, each built once into a
 * function-local static. TCalcReport binds its TCalcRow vector to a DataForm through TCalcRows,
 * fills the header and footer labels, and has SizeCalcRow grow a detail row to fit its wrapped
 * texts.
 */
#include "reports/change/ChangeForms.h"

#include "reports/FieldFormats.h"
#include "reports/engine/Fonts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace tw::reports::change {
namespace {

using detail::NumberFont;
using detail::TCol;
using detail::TColumn;
using detail::TextFont;
using report::Align;
using report::BandType;
using report::ElementKind;

// Pairs a form with the class name its layouts and saved files go by.
struct TFormEntry {
    TChangeForm form;
    const char* className;
};

// Searched linearly by ClassName; any form not listed here makes ClassName throw.
constexpr TFormEntry kClassNames[] = {
    {TChangeForm::DetailChange, "Tqrep_DetailChange"},
    {TChangeForm::DetailChangePPS6, "Tqrep_DetailChangePPS6"},
    {TChangeForm::DetailChangeEWP, "Tqrep_DetailChangeEWP"},
    {TChangeForm::ReasonChange, "Tqrep_ReasonChange"},
    {TChangeForm::ReasonChangePPS6, "Tqrep_ReasonChangePPS6"},
    {TChangeForm::ReasonChangePPS7, "Tqrep_ReasonChangePPS7"},
    {TChangeForm::ReasonChangekrCom, "Tqrep_ReasonChangekrCom"},
    {TChangeForm::HipassDetailChange, "Tfrm_hipassDetailChange"},
    {TChangeForm::DetailincrqtyHIPASS, "Tu_frm_DetailincrqtyHIPASS"},
    {TChangeForm::DetailChangePPS71, "Tqrep_DetailChangePPS71"},
    {TChangeForm::DetailChangePPS72, "Tqrep_DetailChangePPS72"},
};

// ---- Two-line forms ---------------------------------------------------------------------------

std::vector<detail::TFormDef> MakeTwoLineForms() {
    using F = TChangeForm;
    const Align left = Align::Left, centre = Align::Center, right = Align::Right;
    const report::Font text = TextFont(), number = NumberFont();
    // Each column pairs a TCol with its title, width, alignment and font; the number columns use
    // the number font and align right.
    const TColumn section{TCol::Section, {"구 분", 18, centre, text}};
    const TColumn num{TCol::Num, {"번 호", 11, centre, text}};
    const TColumn name{TCol::Name, {"공종명", 38, left, text}};
    const TColumn size{TCol::Size, {"규격", 24, left, text}};
    const TColumn unit{TCol::Unit, {"단위", 9, centre, text}};
    const TColumn qty{TCol::Qty, {"수 량", 16, right, number}};
    const TColumn material{TCol::Material, {"재료비", 19, right, number}};
    const TColumn labour{TCol::Labour, {"직접노무비", 19, right, number}};
    const TColumn expense{TCol::Expense, {"산출경비", 19, right, number}};
    const TColumn matExp{TCol::MatExp, {"재료비+경비", 21, right, number}};
    const TColumn total{TCol::Total, {"합 계", 21, right, number}};
    const TColumn code{TCol::Code, {"표준공사", 17, centre, text}};
    const TColumn review{TCol::Review, {"심사\n공종", 11, centre, text}};
    const TColumn reason{TCol::Reason, {"변경사유", 0, left, text}};
    const TColumn remark{TCol::Remark, {"비 고", 0, left, text}};
    // The name's column takes what a form leaves out, so that the remark keeps its width.
    const TColumn wideName{TCol::Name, {"공종명", 45, left, text}};
    // The wider size column is used only by the EWP form, which has fewer money columns than the
    // others.
    const TColumn wideSize{TCol::Size, {"규격", 30, left, text}};
    auto def = [](F form, std::vector<TColumn> columns) {
        // The class name comes from ClassName, so each layout matches the table above, and a form
        // missing there throws when the layouts are first built.
        const char* className = ClassName(form);
        return detail::TFormDef{detail::TBidDetailForm::LME2, className, true, true, 100,
                                std::move(columns)};
    };
    // PPS71 and PPS72 are not in this list, so TwoLineForm throws for them; their layouts come
    // from CalcForm.
    return {
        def(F::DetailChange, {section, num, name, size, unit, qty, material, labour, expense,
                              total, code, review, remark}),
        def(F::DetailChangePPS6, {section, num, wideName, size, unit, qty, material, labour,
                                  expense, total, review, remark}),
        def(F::DetailChangeEWP, {section, num, wideName, wideSize, unit, qty, labour, matExp,
                                 total, review, remark}),
        def(F::ReasonChange, {section, num, name, size, unit, qty, material, labour, expense,
                              total, review, reason, remark}),
        def(F::ReasonChangePPS6, {section, num, name, size, unit, qty, material, labour, expense,
                                  total, reason, remark}),
        def(F::ReasonChangePPS7, {section, num, name, size, unit, qty, material, labour, expense,
                                  total, reason, remark}),
        def(F::ReasonChangekrCom, {section, num, name, size, unit, qty, material, labour,
                                   expense, total, code, reason, remark}),
        def(F::HipassDetailChange, {section, num, wideName, size, unit, qty, material, labour,
                                    expense, total, review, remark}),
        def(F::DetailincrqtyHIPASS, {section, num, wideName, size, unit, qty, material, labour,
                                     expense, total, review, remark}),
    };
}

// ---- Calculation sheets -----------------------------------------------------------------------

constexpr double kHeaderHeight = 24;
constexpr double kTitlesTop = 12;
constexpr double kTitlesBottom = 23.5;
// Half of kRow is one printed line; SizeCalcRow grows rows in steps of that half.
constexpr double kRow = 7.4;  // two printed lines
constexpr double kPad = 0.6;  // above and below wrapped lines
constexpr double kInset = 1;  // between a cell's text and the rules
constexpr double kLineGap = 0.3;
constexpr double kPen = 0.15;

// Lays out a landscape sheet. The column header holds the title, the part name, the page label, a
// rule above and below the column titles, and one title cell per column. The detail band holds one
// field cell per column, and the footer two labels splitting the width 60/40. PlaceColumns fits
// the given column widths into the print width.
report::FormDef MakeCalcForm(TChangeForm form, const char* title,
                             std::vector<report::ColumnDef> columns) {
    report::FormDef def;
    def.className = ClassName(form);
    def.title = title;
    def.page = {.orientation = report::Orientation::Landscape,
                .top = 10,
                .bottom = 5,
                .left = 10,
                .right = 10};
    def.font = TextFont();
    report::Frame row;
    // The detail frame draws each row's outer sides and bottom; the lines between columns come
    // from the rules added in the loop.
    row.left = row.right = row.bottom = true;
    row.width = kPen;
    def.bands = {{BandType::ColumnHeader, kHeaderHeight},
                 {BandType::Detail, kRow, row},
                 {BandType::PageFooter, 6}};
    const double width = def.page.PrintWidth();
    const report::ColumnPlaces places = report::PlaceColumns(columns, width, 20);
    auto& e = def.elements;
    e.push_back({.band = BandType::ColumnHeader,
                 .name = "qrl_Title",
                 .caption = title,
                 .width = width,
                 .font = report::Font{"굴림", 16, report::FontUnit::Points, true},
                 .align = Align::Center,
                 .autoSize = false});
    e.push_back({.band = BandType::ColumnHeader,
                 .name = "qrl_PartName",
                 .top = 6.5,
                 .width = width / 2,
                 .font = report::Font{"굴림", 10, report::FontUnit::Points, true},
                 .autoSize = false});
    e.push_back({.band = BandType::ColumnHeader,
                 .name = "qrl_Page",
                 .caption = "Page : ",
                 .left = width - 40,
                 .top = 7,
                 .width = 40,
                 .font = report::Font{"굴림", 9, report::FontUnit::Points},
                 .align = Align::Right,
                 .autoSize = false});
    // The rule is centred on kTitlesTop: 12 - 0.3 = 11.7 to 12.3.
    e.push_back({.kind = ElementKind::Rule,
                 .band = BandType::ColumnHeader,
                 .top = kTitlesTop - 0.3,
                 .width = width,
                 .height = 0.6,
                 .shape = report::ShapeKind::TopAndBottom,
                 .pen = kPen});
    // This rule is centred on kTitlesBottom, from 23.3 to 23.7.
    e.push_back({.kind = ElementKind::Rule,
                 .band = BandType::ColumnHeader,
                 .top = kTitlesBottom - 0.2,
                 .width = width,
                 .height = 0.4,
                 .pen = kPen});
    const report::Font titleFont{"굴림", 8, report::FontUnit::Points};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double x = places.left[i];
        const double w = places.width[i];
        report::ElementDef t = report::CellDef(x, kTitlesTop, w, kTitlesBottom - kTitlesTop,
                                               Align::Center, titleFont);
        t.band = BandType::ColumnHeader;
        t.caption = columns[i].title;
        t.wordWrap = true;
        e.push_back(t);
        report::ElementDef cell =
            report::CellDef(x, 0, w, kRow, columns[i].align, columns[i].font, kInset);
        cell.kind = ElementKind::Field;
        cell.field = columns[i].field;
        cell.format = columns[i].format;
        // Only left-aligned columns wrap; those are the only cells SizeCalcRow measures.
        cell.wordWrap = columns[i].align == Align::Left;
        if (cell.wordWrap) cell.lineGap = kLineGap;
        e.push_back(cell);
        // Lines are added only between columns, because the first column's left edge is drawn by
        // the detail frame and the rules above.
        if (i > 0) {
            for (const auto& [band, top, height] :
                 {std::tuple{BandType::ColumnHeader, kTitlesTop, kTitlesBottom - kTitlesTop},
                  std::tuple{BandType::Detail, 0.0, kRow}})
                e.push_back({.kind = ElementKind::Rule,
                             .band = band,
                             .left = x - 0.5,
                             .top = top,
                             .width = 1,
                             .height = height,
                             .shape = report::ShapeKind::VerticalLine,
                             .pen = kPen});
        }
    }
    e.push_back({.band = BandType::PageFooter,
                 .name = "qrl_ConstInfo",
                 .top = 1,
                 .width = width * 0.6,
                 .autoSize = false});
    e.push_back({.band = BandType::PageFooter,
                 .name = "qrl_CoName",
                 .left = width * 0.6,
                 .top = 1,
                 .width = width * 0.4,
                 .align = Align::Right,
                 .autoSize = false});
    return def;
}

const report::FormDef& Pps71() {
    const report::Font text = TextFont(), number = NumberFont();
    // Built on the first call only. The fonts are made on every call but are used only that first
    // time.
    static const report::FormDef def = MakeCalcForm(
        TChangeForm::DetailChangePPS71, "수 량 산 출 서",
        {{"번 호", 16, Align::Center, text, true, "ED_NUM"},
         {"공종명", 62, Align::Left, text, true, "NAME"},
         {"규격", 45, Align::Left, text, true, "SIZE"},
         {"단위", 12, Align::Center, text, true, "UNIT"},
         {"추정물량 (A)", 27, Align::Right, number, true, "ORIQTY", &AmountField},
         {"입찰물량 (B)", 27, Align::Right, number, true, "QTY", &AmountField},
         {"증감 (B-A)", 27, Align::Right, number, true, "DIFF", &AmountField},
         {"산식", 0, Align::Left, text, true, "FORMULA"}});
    return def;
}

const report::FormDef& Pps72() {
    const report::Font text = TextFont(), number = NumberFont();
    static const report::FormDef def = MakeCalcForm(
        TChangeForm::DetailChangePPS72, "수 량 산 출 서 (물량신설공종)",
        {{"번 호", 16, Align::Center, text, true, "ED_NUM"},
         {"공종명", 80, Align::Left, text, true, "NAME"},
         {"규격", 60, Align::Left, text, true, "SIZE"},
         {"단위", 14, Align::Center, text, true, "UNIT"},
         {"입찰물량", 30, Align::Right, number, true, "QTY", &AmountField},
         {"산식", 0, Align::Left, text, true, "FORMULA"}});
    return def;
}

// A calculation row grows to hold its wrapped texts, its cells and rules with it.
void SizeCalcRow(report::DataForm& form) {
    report::Band& band = form.report.Detail();
    double height = kRow;
    for (const auto& bound : form.Elements().Fields(BandType::Detail)) {
        const report::Label& l = *bound.label;
        if (!l.wordWrap || l.caption.empty()) continue;
        height = std::max(height, l.TextHeight() + 2 * kPad);
    }
    // The height is rounded up to whole half-rows of 3.7: a text 9 high gives 10.2, 10.2 / 3.7 ≈
    // 2.76, rounded up to 3, so 11.1. The small epsilon keeps an exact multiple such as 7.4 from
    // rounding up an extra step through floating-point error.
    height = std::ceil(height / (kRow / 2) - 1e-6) * (kRow / 2);
    band.height = height;
    // Every element of the band gets the new height, including the vertical rules, so the lines
    // between columns span the grown row.
    for (const auto& element : band.Elements()) element->height = height;
}

} // namespace

const char* ClassName(TChangeForm form) {
    for (const TFormEntry& e : kClassNames)
        if (e.form == form) return e.className;
    throw std::logic_error("unknown change statement form");
}

// The layouts are built once and matched by class name.
const detail::TFormDef& TwoLineForm(TChangeForm form) {
    static const std::vector<detail::TFormDef> defs = MakeTwoLineForms();
    const std::string name = ClassName(form);
    for (const detail::TFormDef& d : defs)
        if (name == d.className) return d;
    throw std::logic_error("no two-line layout for " + name);
}

// Only PPS71 and PPS72 have calculation layouts; any other form throws, naming its class.
const report::FormDef& CalcForm(TChangeForm form) {
    if (form == TChangeForm::DetailChangePPS71) return Pps71();
    if (form == TChangeForm::DetailChangePPS72) return Pps72();
    throw std::logic_error("no calculation layout for " + std::string(ClassName(form)));
}

std::string TCalcRows::Text(std::string_view column) const {
    // at() throws std::out_of_range when the current row is past the end.
    const TCalcRow& r = rows_.at(at_);
    if (column == "ED_NUM") return r.ED_NUM;
    if (column == "NAME") return r.NAME;
    if (column == "SIZE") return r.SIZE;
    if (column == "UNIT") return r.UNIT;
    if (column == "ORIQTY") return r.ORIQTY;
    if (column == "QTY") return r.QTY;
    if (column == "DIFF") return r.DIFF;
    if (column == "FORMULA") return r.FORMULA;
    throw std::logic_error("no column " + std::string(column) + " in a calculation row");
}

TCalcReport::TCalcReport(TChangeForm form, std::vector<TCalcRow> rows,
                         const std::string& partName, const std::string& footerLeft,
                         const std::string& coName)
    : rows_(std::move(rows)), form_(CalcForm(form), rows_) {
    form_.LabelNamed("qrl_PartName").caption = partName;
    // The page label's text comes from the page number system data.
    form_.LabelNamed("qrl_Page").data = report::SystemData::PageNumber;
    form_.LabelNamed("qrl_ConstInfo").caption = footerLeft;
    form_.LabelNamed("qrl_CoName").caption = coName;
    // Whenever the form calls onRow, SizeCalcRow recomputes the detail band height from that row's
    // texts.
    form_.onRow = [](report::DataForm& f) { SizeCalcRow(f); };
}

} // namespace tw::reports::change
