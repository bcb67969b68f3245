/*
 * Lays out and fills the bid detail statements. A table of TFormDef rows gives each form its
 * columns, and TBidDetailReport builds a landscape report from the chosen row: a column header
 * band, a detail band with cells for every column, and a page footer. A current form prints one
 * item per row over two lines. A change form uses four lines: the first design above a dotted rule
 * and the change below it. Build installs the callbacks: beforePrint sets the header texts and,
 * for A1or1, shows or hides the review column; needData and afterPrint walk row_ through the rows;
 * the detail's beforePrint fills the cells of the current row, then widens names, shrinks numbers
 * and finally grows the row, in that order.
 */
#include "reports/detail/BidDetailForms.h"

#include "base/u_SysLib.h"
#include "reports/NumberFit.h"
#include "reports/engine/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tw::reports::detail {
namespace {

using report::Align;
using report::Band;
using report::Label;
using report::Shape;
using report::ShapeKind;

// All row heights are whole multiples of this value: two lines (7.4) for a current row, four
// (14.8) for a change row.
constexpr double kLine = 3.7;         // one printed line of a row, mm
constexpr double kHeaderHeight = 21;  // part name, page number and column titles
constexpr double kTitleTop = 7;       // the rule above the column titles
constexpr double kTitleBottom = 20.5; // the rule below them
constexpr double kFooterHeight = 6;
constexpr double kRulePen = 0.15;
constexpr double kTextPad = 0.3;       // above and below the lines of a wrapped text
constexpr double kLeastLineGap = 0.3;  // between wrapped lines
constexpr double kLeastNumberSize = 4; // points: the smallest a number shrinks to

const char* const kCodeLower = "코      드";
const char* const kConstructionCode = "표준공사";
const char* const kStdLabelDesign = "실적공사비";

// Each row gives the form, its class name, two flags, a zoom and the columns from left to right.
// The first four rows are the change forms, and only they have the section column.
std::vector<TFormDef> MakeDefs() {
    using F = TBidDetailForm;
    const Align left = Align::Left, centre = Align::Center, right = Align::Right;
    const report::Font text = TextFont(), number = NumberFont();
    const TColumn section{TCol::Section, {"구 분", 18, centre, text}};
    const TColumn num{TCol::Num, {"번 호", 11, centre, text}};
    const TColumn name{TCol::Name, {"공종명", 40, left, text}};
    const TColumn size{TCol::Size, {"규격", 28, left, text}};
    // The change statement gives the section column room for "변경(삭제)".
    const TColumn chName{TCol::Name, {"공종명", 38, left, text}};
    const TColumn chSize{TCol::Size, {"규격", 24, left, text}};
    const TColumn unit{TCol::Unit, {"단위", 9, centre, text}};
    const TColumn qty{TCol::Qty, {"수 량", 16, right, number}};
    // Money columns print a price and an amount on lines of their own.
    const TColumn material{TCol::Material, {"재료비", 19, right, number}};
    const TColumn labour{TCol::Labour, {"직접노무비", 19, right, number}};
    const TColumn expense{TCol::Expense, {"산출경비", 19, right, number}};
    const TColumn matExp{TCol::MatExp, {"재료비+경비", 21, right, number}};
    const TColumn total{TCol::Total, {"합 계", 21, right, number}};
    const TColumn code{TCol::Code, {kStdLabelDesign, 17, centre, text}};
    const TColumn review{TCol::Review, {"심사\n공종", 11, centre, text}};
    // A width of 0 lets PlaceColumns give the remark whatever is left of the print width.
    const TColumn remark{TCol::Remark, {"비 고", 0, left, text}};
    // The current statement's titles.
    const TColumn cNum{TCol::Num, {"번호", 11, centre, text}};
    const TColumn cCode{TCol::Code, {kConstructionCode, 17, centre, text}};
    // Only the A2orori2_LT form prints this column, in place of material and expenses.
    const TColumn rate{TCol::LabourRate, {"노무비율(%)", 17, right, number}};
    return {
        {F::LME2,
         "Tqrpt_BidDetailLME2",
         true,
         true,
         140,
         {section, num, chName, chSize, unit, qty, material, labour, expense, total, code, review,
          remark}},
        {F::LME2PPSORI,
         "Tqrpt_BidDetailLME2PPSORI",
         true,
         true,
         140,
         {section, num, chName, chSize, unit, qty, material, labour, expense, total, code, remark}},
        {F::LME_EWPORI,
         "Tqrpt_BidDetailLME_EWPORI",
         true,
         true,
         100,
         {section, num, chName, chSize, unit, qty, labour, matExp, total, code, remark}},
        {F::LMEKRKWHPORI,
         "Tqrpt_BidDetailLMEKRKWHPORI",
         true,
         true,
         100,
         {section, num, chName, chSize, unit, qty, material, labour, expense, total, code, remark}},
        {F::General,
         "Tqrpt_BidDetailLME2_General",
         false,
         false,
         140,
         {cNum, name, size, unit, qty, material, labour, expense, total, remark}},
        {F::A1or1,
         "Tqrpt_BidDetailLME2_A1or1",
         false,
         true,
         140,
         {cNum, name, size, unit, qty, material, labour, expense, total, code, review, remark}},
        {F::ORIA1or1,
         "Tqrpt_BidDetailLME2_ORIA1or1",
         false,
         true,
         140,
         {cNum, name, size, unit, qty, material, labour, expense, total, code, remark}},
        {F::A2orori2,
         "Tqrpt_BidDetailLME2_A2orori2",
         false,
         false,
         140,
         {cNum, name, size, unit, qty, material, labour, expense, total, cCode, review, remark}},
        {F::EWP,
         "Tqrpt_BidDetailLME2_EWP",
         false,
         false,
         140,
         {cNum, name, size, unit, qty, matExp, labour, total, cCode, remark}},
        {F::A2orori2_LT,
         "Tqrpt_BidDetailLME2_A2orori2_LT",
         false,
         false,
         180,
         {cNum, name, size, unit, qty, rate, labour, total, cCode, remark}},
    };
}

// Built once, on first use; FormDef searches this table.
const std::vector<TFormDef>& Defs() {
    static const std::vector<TFormDef> defs = MakeDefs();
    return defs;
}

// Money columns print a price over an amount, on lines of their own, instead of one cell.
bool IsMoney(TCol col) {
    return col == TCol::Material || col == TCol::Labour || col == TCol::Expense ||
           col == TCol::MatExp || col == TCol::Total;
}

// Adds the cell CellDef describes to the band and returns it as the label it is, so the caller can
// set its caption and flags.
Label& Cell(Band& band, double x, double top, double w, double h, Align align,
            const report::Font& font) {
    return static_cast<Label&>(
        report::AddElement(band, report::CellDef(x, top, w, h, align, font)));
}

// Every rule of the statement uses the thin kRulePen; only the line style changes.
Shape& Rule(Band& band, ShapeKind kind, double x, double y, double w, double h,
            report::PenStyle style = report::PenStyle::Solid) {
    return static_cast<Shape&>(report::AddElement(band, {.kind = report::ElementKind::Rule,
                                                         .left = x,
                                                         .top = y,
                                                         .width = w,
                                                         .height = h,
                                                         .shape = kind,
                                                         .pen = kRulePen,
                                                         .penStyle = style}));
}

std::string Fmt(const std::string& text) {
    return FormatAmountText(text);
}

// Material plus expenses; empty when both are empty.
std::string Sum(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return {};
    return FloatToStrGeneral(static_cast<long double>(TextToAmount(a)) + TextToAmount(b));
}

// Labour amount as a percentage of the total amount, two decimals.
std::string LabourRate(const std::string& labour, const std::string& total) {
    const double t = TextToAmount(total);
    if (labour.empty() || t == 0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", TextToAmount(labour) / t * 100.0);
    return text;
}

// The index of the price of a money column (the amount is four further).
int PriceIndex(TCol col) {
    switch (col) {
    case TCol::Material:
        return kMPrice;
    case TCol::Labour:
        return kLPrice;
    case TCol::Expense:
        return kEPrice;
    default:
        return kTPrice;
    }
}

// MatExp prints the sum of material and expenses for both the price and the amount. Every other
// money column prints its own price, and its amount from four places further on.
void SetMoney(TCol col, const std::string (&values)[kMoneyCount], Label* price, Label* amount) {
    if (col == TCol::MatExp) {
        price->caption = Fmt(Sum(values[kMPrice], values[kEPrice]));
        amount->caption = Fmt(Sum(values[kMCost], values[kECost]));
    } else {
        price->caption = Fmt(values[PriceIndex(col)]);
        amount->caption = Fmt(values[PriceIndex(col) + 4]);
    }
}

// Drops the first ", " when the text starts with a separator.
std::string WithoutLeadingSeparator(std::string text) {
    if (!text.empty() && text[0] == ',') {
        const std::size_t at = text.find(", ");
        if (at != std::string::npos) text.erase(at, 2);
    }
    return text;
}

} // namespace

report::Font TextFont() {
    return {"굴림체", 8, report::FontUnit::Points};
}
report::Font NumberFont() {
    return {"Arial Narrow", 8, report::FontUnit::Points};
}

// A linear search of the table; a form that has no row throws std::logic_error.
const TFormDef& FormDef(TBidDetailForm form) {
    for (const TFormDef& s : Defs())
        if (s.form == form) return s;
    throw std::logic_error("unknown bid detail form");
}

bool IsChangeForm(TBidDetailForm form) {
    return FormDef(form).change;
}

std::string ChangeRemark(const TChangeRow& row) {
    return WithoutLeadingSeparator(row.BD_MEMO + row.BD_MEMO2);
}

std::string CurrentRemark(const TCurrentRow& row) {
    // The two texts are joined with ", " only when both are present; otherwise whichever is not
    // empty is printed on its own.
    if (!row.mj_Memo1.empty() && !row.BD_Memo.empty()) return row.mj_Memo1 + ", " + row.BD_Memo;
    return row.mj_Memo1.empty() ? row.BD_Memo : row.mj_Memo1;
}

// Build runs here, and the callbacks it installs hold this, so they always refer to this object.
TBidDetailReport::TBidDetailReport(TBidDetailForm form, TBidDetailHeader header,
                                   std::vector<TCurrentRow> current, std::vector<TChangeRow> change)
    : form_(form), def_(FormDef(form)), header_(std::move(header)), current_(std::move(current)),
      change_(std::move(change)), report_(def_.className) {
    Build();
}

// Takes a given definition instead of a table row, and holds change rows only.
TBidDetailReport::TBidDetailReport(const TFormDef& def, TBidDetailHeader header,
                                   std::vector<TChangeRow> change)
    : form_(def.form), def_(def), header_(std::move(header)), change_(std::move(change)),
      report_(def_.className) {
    Build();
}

std::vector<report::ColumnDef> TBidDetailReport::Columns() const {
    std::vector<report::ColumnDef> columns;
    for (const TColumn& c : def_.columns) columns.push_back(c.def);
    return columns;
}

// Picks the vector by def_.change, the same test the detail callback uses to choose FillChange or
// FillCurrent, so row_ always indexes the vector it counts.
std::size_t TBidDetailReport::RowCount() const {
    return def_.change ? change_.size() : current_.size();
}

void TBidDetailReport::Build() {
    report::PageSetup& page = report_.page;
    page.orientation = report::Orientation::Landscape;
    page.top = 10;
    page.bottom = 5;
    page.left = 10;
    page.right = 10;
    page.firstPageHeader = true;
    page.lastPageFooter = true;
    page.printIfEmpty = true;
    page.zoom = def_.zoom;
    report_.font = TextFont();
    // With no statement title, the part name becomes the report's title.
    report_.title = header_.title.empty() ? header_.partName : header_.title;

    // Column positions; the remark takes the rest of the line.
    const report::ColumnPlaces places = report::PlaceColumns(Columns(), page.PrintWidth(), 20);
    const std::vector<double>& w = places.width;
    BuildHeader(places);
    BuildDetail(places);
    // Only a name column directly followed by a size column sets these widths. nameWidth_ is the
    // name column alone, and nameWideWidth_ covers both columns; each is 1 narrower than its
    // space. SpreadNames acts only when a positive wide width was set here.
    for (std::size_t i = 0; i + 1 < def_.columns.size(); ++i)
        if (def_.columns[i].col == TCol::Name && def_.columns[i + 1].col == TCol::Size) {
            nameWidth_ = w[i] - 1;
            nameWideWidth_ = w[i] + w[i + 1] - 1;
        }

    Band& footer = report_.PageFooter();
    footer.height = kFooterHeight;
    Rule(footer, ShapeKind::HorizontalLine, 0, 0, page.PrintWidth(), 0.4);
    constInfo_ = &footer.AddLabel();
    constInfo_->name = "qrl_ConstInfo";
    constInfo_->top = 1.5;
    coName_ = &footer.AddLabel();
    coName_->name = "qrl_CoName";
    coName_->top = 1.5;
    // The company name is right-aligned in the last 100 of the footer, opposite the work name and
    // number.
    coName_->left = page.PrintWidth() - 100;
    coName_->width = 100;
    coName_->autoSize = false;
    coName_->alignment = Align::Right;

    report_.beforePrint = [this](report::Report& r) {
        // Resetting row_ here makes every print start again from the first row.
        row_ = 0;
        // Wrapped lines a little apart, on the grid of the row's lines where the font allows.
        for (TColumnCells& c : cells_)
            for (Label* l : {c.whole, c.half[0], c.half[1]})
                if (l != nullptr && l->wordWrap)
                    l->lineGap = std::max(kLeastLineGap, kLine - report::LineHeight(l->font));
        // The reference price name replaces the designed caption only when stdMarketPrice is set.
        if (stdLabel_ != nullptr && header_.stdMarketPrice)
            stdLabel_->caption = header_.refPriceName;
        constInfo_->caption = header_.bidName + "( " + header_.constCd + " )";
        coName_->caption = header_.coName;
        pageTitle_->caption = header_.partName;
        formTitle_->caption = header_.title;
        r.title = header_.title.empty() ? header_.partName : header_.title;
        // For A1or1 with bid kind "0", "A0", "2" or "3", the review column and its rules are
        // hidden and the remark widens leftward over it. For example, with the review at 200, the
        // remark at 211 and a remark width of 50, the remark cell starts at 200.5 and is 60 wide.
        if (form_ == TBidDetailForm::A1or1) {
            const std::string& k = header_.bidKind;
            const bool wide = k == "0" || k == "A0" || k == "2" || k == "3";
            for (report::Element* e : reviewElements_) e->enabled = !wide;
            for (TColumnCells& c : cells_) {
                if (c.col != TCol::Remark) continue;
                c.whole->left = (wide ? reviewLeft_ : remarkLeft_) + 0.5;
                c.whole->width =
                    (wide ? remarkWidth_ + (remarkLeft_ - reviewLeft_) : remarkWidth_) - 1;
            }
            if (remarkTitle_ != nullptr) {
                const double l = wide ? reviewLeft_ : remarkLeft_;
                remarkTitle_->left = l + 0.5;
                remarkTitle_->width = remarkLeft_ + remarkWidth_ - l - 1;
            }
        }
    };
    // Printing stops once row_ reaches RowCount, so an empty statement prints no detail rows;
    // printIfEmpty still prints its page.
    report_.needData = [this](report::Report&) { return row_ < RowCount(); };
    // The order matters: SpreadNames reads the size captions just filled in, FitNumbers reads the
    // final widths, and SizeRow measures wrapped texts at the widths and fonts already set.
    report_.Detail().beforePrint = [this](Band&, bool&) {
        if (def_.change)
            FillChange(change_[row_]);
        else
            FillCurrent(current_[row_]);
        SpreadNames();
        FitNumbers();
        SizeRow();
    };
    report_.Detail().afterPrint = [this](Band&, bool) { ++row_; };
}

void TBidDetailReport::BuildHeader(const report::ColumnPlaces& places) {
    const std::vector<double>& x = places.left;
    const std::vector<double>& w = places.width;
    Band& band = report_.ColumnHeader();
    band.height = kHeaderHeight;
    const double width = report_.page.PrintWidth();

    pageTitle_ = &band.AddLabel();
    pageTitle_->name = "qrl_PartName";
    pageTitle_->font = {"굴림", 11, report::FontUnit::Points, true};
    pageTitle_->top = 0.5;
    formTitle_ = &band.AddLabel();
    formTitle_->name = "qrl_Title";
    formTitle_->font = {"굴림", 12, report::FontUnit::Points, true};
    formTitle_->top = 0.2;
    formTitle_->left = width / 4;
    formTitle_->width = width / 2;
    formTitle_->autoSize = false;
    formTitle_->alignment = Align::Center;
    Label& pageNo = band.AddLabel();
    pageNo.caption = "Page : ";
    pageNo.data = report::SystemData::PageNumber;
    pageNo.font = {"굴림", 9, report::FontUnit::Points};
    pageNo.left = width - 40;
    pageNo.width = 40;
    pageNo.top = 1;
    pageNo.autoSize = false;
    pageNo.alignment = Align::Right;

    // A double rule above the column titles and a single rule below them; the titles fill the 13.5
    // between.
    Rule(band, ShapeKind::TopAndBottom, 0, kTitleTop - 0.3, width, 0.6);
    Rule(band, ShapeKind::HorizontalLine, 0, kTitleBottom - 0.2, width, 0.4);
    const report::Font font{"굴림", 8, report::FontUnit::Points};
    const double inner = kTitleBottom - kTitleTop;
    const std::vector<report::ColumnDef> columns = Columns();
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const TColumn& c = def_.columns[i];
        // AddColumnRule may return null. The rule left of the remark joins reviewElements_, so it
        // is hidden together with the review column.
        if (Shape* rule =
                report::AddColumnRule(band, columns, places, i, kTitleTop, inner, kRulePen);
            rule != nullptr && c.col == TCol::Remark)
            reviewElements_.push_back(rule); // the rule left of the remark
        if (IsMoney(c.col)) {
            // The title over "단 가" and "금 액".
            const double third = inner / 3;
            const char* const titles[3] = {c.def.title, "단 가", "금 액"};
            for (int t = 0; t < 3; ++t)
                Cell(band, x[i], kTitleTop + t * third, w[i], third, Align::Center, font).caption =
                    titles[t];
        } else if (c.col == TCol::Code && def_.change) {
            // The standard label over "코      드".
            Label& upper = Cell(band, x[i], kTitleTop, w[i], inner / 2, Align::Center, font);
            upper.caption = c.def.title;
            upper.name = "RStdLbl";
            stdLabel_ = &upper;
            Label& lower =
                Cell(band, x[i], kTitleTop + inner / 2, w[i], inner / 2, Align::Center, font);
            lower.caption = kCodeLower;
        } else {
            Label& l = Cell(band, x[i], kTitleTop, w[i], inner, Align::Center, font);
            l.caption = c.def.title;
            l.wordWrap = true;
            // stdLabel_ is the label beforePrint replaces with the reference price name.
            if (c.col == TCol::Code && def_.standardCode) {
                l.name = "RStdLbl";
                stdLabel_ = &l;
            }
            if (c.col == TCol::Remark) remarkTitle_ = &l;
            if (c.col == TCol::Review) reviewElements_.push_back(&l);
        }
        // These positions are recorded so that beforePrint can move the remark over the review
        // column on A1or1.
        if (c.col == TCol::Review) reviewLeft_ = x[i];
        if (c.col == TCol::Remark) {
            remarkLeft_ = x[i];
            remarkWidth_ = w[i];
        }
    }
}

void TBidDetailReport::BuildDetail(const report::ColumnPlaces& places) {
    const std::vector<double>& x = places.left;
    const std::vector<double>& w = places.width;
    Band& band = report_.Detail();
    // Four lines (14.8) on change forms, two (7.4) on current ones; SizeRow may grow this height
    // for each row.
    const int lines = def_.change ? 4 : 2;
    const double height = kLine * lines;
    band.height = height;
    const double width = report_.page.PrintWidth();
    const report::Font text = TextFont();
    const std::vector<report::ColumnDef> columns = Columns();

    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const TColumn& c = def_.columns[i];
        TColumnCells cells{c.col};
        cells.font = *c.def.font;
        if (Shape* rule = report::AddColumnRule(band, columns, places, i, 0, height, kRulePen)) {
            columnRules_.push_back(rule);
            if (c.col == TCol::Remark) reviewElements_.push_back(rule); // left of the remark
        }
        const Align align = c.def.align;
        const report::Font& font = *c.def.font;
        if (IsMoney(c.col)) {
            for (int l = 0; l < lines; ++l)
                cells.line[l] = &Cell(band, x[i], l * kLine, w[i], kLine, align, font);
        } else if (c.col == TCol::Num || c.col == TCol::Code || c.col == TCol::Remark ||
                   c.col == TCol::Reason || !def_.change) {
            cells.whole = &Cell(band, x[i], 0, w[i], height, align, font);
            if (c.col == TCol::Name || c.col == TCol::Size || c.col == TCol::Remark ||
                c.col == TCol::Reason)
                cells.whole->wordWrap = true;
        } else {
            for (int h = 0; h < 2; ++h) {
                cells.half[h] = &Cell(band, x[i], h * 2 * kLine, w[i], 2 * kLine, align, font);
                if (c.col == TCol::Name || c.col == TCol::Size) cells.half[h]->wordWrap = true;
            }
        }
        // Both the whole cell and the two halves always exist for the review column; only one of
        // them is shown for a row. Every one joins reviewElements_ so that A1or1 can hide them.
        if (c.col == TCol::Review) {
            // The category over both lines, or "심사" over "제외" in small letters.
            report::Font small = text;
            small.size = 7;
            cells.whole = cells.whole != nullptr
                              ? cells.whole
                              : &Cell(band, x[i], 0, w[i], height, Align::Center, text);
            for (int h = 0; h < 2; ++h) {
                if (cells.half[h] == nullptr)
                    cells.half[h] =
                        &Cell(band, x[i], h * height / 2, w[i], height / 2, Align::Center, small);
                cells.half[h]->font = small;
                cells.half[h]->verticalAlignment =
                    h == 0 ? report::VAlign::Bottom : report::VAlign::Top;
                reviewElements_.push_back(cells.half[h]);
            }
            reviewElements_.push_back(cells.whole);
        }
        cells_.push_back(cells);
    }
    // The dotted rule between the first design and the changes, over the split columns only.
    if (def_.change)
        for (std::size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].whole == nullptr)
                dottedRules_.push_back(&Rule(band, ShapeKind::HorizontalLine, x[i], 2 * kLine - 0.2,
                                             w[i], 0.4, report::PenStyle::Dot));
    // The rule under each row; SizeRow moves it down when the row grows.
    bottomRule_ = &Rule(band, ShapeKind::HorizontalLine, 0, height - 0.2, width, 0.4);
}

// Where the size text is empty, the name uses the width of both columns. Each half is judged on
// its own: an empty design size with a changed size present gives a wide upper name and a narrow
// lower one. A size column always exists here, because the wide width is set only for a name
// followed by a size.
void TBidDetailReport::SpreadNames() {
    if (nameWideWidth_ <= 0) return;
    const TColumnCells* size = nullptr;
    for (const TColumnCells& c : cells_)
        if (c.col == TCol::Size) size = &c;
    for (TColumnCells& c : cells_) {
        if (c.col != TCol::Name) continue;
        if (c.whole != nullptr)
            c.whole->width = size->whole->caption.empty() ? nameWideWidth_ : nameWidth_;
        for (int h = 0; h < 2; ++h)
            if (c.half[h] != nullptr)
                c.half[h]->width = size->half[h]->caption.empty() ? nameWideWidth_ : nameWidth_;
    }
}

// Numbers wider than their cell are drawn smaller rather than over the next column.
void TBidDetailReport::FitNumbers() {
    // Every label first gets its column's font back, so a shrink from the previous row does not
    // carry over. SurelyFits spares the measuring of most numbers.
    auto fit = [](Label* l, const TNumberWidths& widths) {
        if (l == nullptr) return;
        const report::Font& font = widths.Font();
        l->font = font;
        if (l->caption.empty() || widths.SurelyFits(l->caption, l->width)) return;
        const double wide = report::TextWidth(font, l->caption);
        if (wide <= l->width) return;
        // Sizes in tenths of a point, so that the fonts made for them stay few.
        double size = std::floor(font.size * l->width / wide * 10) / 10;
        for (; size > kLeastNumberSize; size -= 0.1) {
            l->font.size = size;
            if (report::TextWidth(l->font, l->caption) <= l->width) return;
        }
        l->font.size = kLeastNumberSize;
    };
    for (TColumnCells& c : cells_) {
        if (!IsMoney(c.col) && c.col != TCol::Qty && c.col != TCol::LabourRate) continue;
        // Looked up once per column and kept for later rows.
        if (c.widths == nullptr) c.widths = &NumberWidthsOf(c.font);
        fit(c.whole, *c.widths);
        for (Label* l : c.half) fit(l, *c.widths);
        for (Label* l : c.line) fit(l, *c.widths);
    }
}

// A row grows to hold every line of its wrapped texts: a change row by the half that needs
// it, the rules and cells below moving with it.
void TBidDetailReport::SizeRow() {
    // Only labels that are enabled, wrap and have text count; each needs its text height plus the
    // padding above and below.
    auto needed = [](const Label* l) {
        if (l == nullptr || !l->enabled || !l->wordWrap || l->caption.empty()) return 0.0;
        return l->TextHeight() + 2 * kTextPad;
    };
    // Heights in whole printed lines, so that rows keep to the grid of their numbers.
    auto lines = [](double height) { return std::ceil(height / kLine - 1e-6) * kLine; };
    double upper = 0;
    double lower = 0;
    double whole = 0;
    for (const TColumnCells& c : cells_) {
        upper = std::max(upper, needed(c.half[0]));
        lower = std::max(lower, needed(c.half[1]));
        whole = std::max(whole, needed(c.whole));
    }
    Band& band = report_.Detail();
    double height = 0;
    if (def_.change) {
        // Each half of a change row keeps at least its two lines. A whole cell spanning both
        // halves adds what it needs beyond the upper half to the lower one: with an upper half of
        // 7.4 and a whole cell needing 18.5, the lower half becomes 11.1.
        upper = std::max(2 * kLine, lines(upper));
        lower = std::max(2 * kLine, lines(lower));
        lower = std::max(lower, lines(whole) - upper);
        height = upper + lower;
        for (TColumnCells& c : cells_) {
            if (c.half[0] != nullptr) c.half[0]->height = upper;
            if (c.half[1] != nullptr) {
                c.half[1]->top = upper;
                c.half[1]->height = lower;
            }
            // The change's price and amount lines move down to start under the upper half.
            if (c.line[2] != nullptr) c.line[2]->top = upper;
            if (c.line[3] != nullptr) c.line[3]->top = upper + kLine;
        }
        for (Shape* rule : dottedRules_) rule->top = upper - 0.2;
    } else {
        // A current row keeps at least two lines. Its only halves, the review ones, share the
        // height equally.
        height = std::max(2 * kLine, lines(whole));
        for (TColumnCells& c : cells_)
            for (int h = 0; h < 2; ++h)
                if (c.half[h] != nullptr) {
                    c.half[h]->top = h * height / 2;
                    c.half[h]->height = height / 2;
                }
    }
    band.height = height;
    // Whole cells, column rules and the bottom rule all follow the final height.
    for (TColumnCells& c : cells_)
        if (c.whole != nullptr) c.whole->height = height;
    for (Shape* rule : columnRules_) rule->height = height;
    bottomRule_->top = height - 0.2;
}

// A review trade fills the column; "심사제외" is split over the two halves of the cell.
void TBidDetailReport::ShowReview(TColumnCells& c, const std::string& review) {
    // Every review cell is disabled by the caller first, so only the cells enabled here print.
    if (review != kNoReview) {
        c.whole->caption = review;
        c.whole->enabled = true;
    } else {
        c.half[0]->caption = "심사";
        c.half[1]->caption = "제외";
        c.half[0]->enabled = c.half[1]->enabled = true;
    }
}

void TBidDetailReport::FillChange(const TChangeRow& row) {
    // Only item rows (class S) print the design's quantity and total; other rows leave those cells
    // blank.
    const bool item = row.BD_CLASS == "S";
    for (TColumnCells& c : cells_) {
        switch (c.col) {
        case TCol::Section:
            c.half[0]->caption = row.SECTION1;
            c.half[1]->caption = row.SECTION2;
            break;
        case TCol::Num:
            c.whole->caption = row.ED_NUM;
            break;
        case TCol::Name:
            c.half[0]->caption = row.BD_ORINAME;
            c.half[1]->caption = row.BD_NAME;
            break;
        case TCol::Size:
            c.half[0]->caption = row.BD_ORISIZE;
            c.half[1]->caption = row.BD_SIZE;
            break;
        case TCol::Unit:
            c.half[0]->caption = row.BD_ORIUNIT;
            c.half[1]->caption = row.BD_UNIT;
            break;
        case TCol::Qty:
            c.half[0]->caption = item ? Fmt(row.BD_ORIQTY) : std::string();
            c.half[1]->caption = Fmt(row.BD_QTY);
            break;
        case TCol::Material:
        case TCol::Labour:
        case TCol::Expense:
        case TCol::MatExp:
            SetMoney(c.col, row.ori, c.line[0], c.line[1]);
            SetMoney(c.col, row.cur, c.line[2], c.line[3]);
            break;
        case TCol::Total:
            SetMoney(c.col, row.ori, c.line[0], c.line[1]);
            if (!item) c.line[0]->caption = c.line[1]->caption = std::string();
            SetMoney(c.col, row.cur, c.line[2], c.line[3]);
            break;
        case TCol::LabourRate:
            break;
        case TCol::Code:
            c.whole->caption = row.BD_ACODE;
            break;
        case TCol::Review: {
            c.whole->enabled = c.half[0]->enabled = c.half[1]->enabled = false;
            // The review is shown when reviewAlways is set, when judgeWay is below 5, or when
            // orderOrgId is not "101"; otherwise the column stays blank.
            if (header_.reviewAlways || header_.judgeWay < 5 || header_.orderOrgId != "101")
                ShowReview(c, row.BD_ESTIMATEGJ);
            break;
        }
        case TCol::Reason:
            c.whole->caption = row.BD_REASON;
            break;
        case TCol::Remark:
            c.whole->caption = ChangeRemark(row);
            break;
        }
    }
}

void TBidDetailReport::FillCurrent(const TCurrentRow& row) {
    for (TColumnCells& c : cells_) {
        switch (c.col) {
        case TCol::Section:
            break;
        case TCol::Num:
            c.whole->caption = row.ED_NUM;
            break;
        case TCol::Name:
            c.whole->caption = row.mj_Name;
            break;
        case TCol::Size:
            c.whole->caption = row.BD_Size;
            break;
        case TCol::Unit:
            c.whole->caption = row.mj_Unit;
            break;
        case TCol::Qty:
            c.whole->caption = Fmt(row.mj_Qty);
            break;
        case TCol::Material:
        case TCol::Labour:
        case TCol::Expense:
        case TCol::MatExp:
        case TCol::Total:
            SetMoney(c.col, row.mj, c.line[0], c.line[1]);
            break;
        case TCol::LabourRate:
            c.whole->caption = LabourRate(row.mj[kLCost], row.mj[kTCost]);
            break;
        case TCol::Code:
            c.whole->caption = row.BD_Acode;
            break;
        case TCol::Review: {
            c.whole->enabled = c.half[0]->enabled = c.half[1]->enabled = false;
            // On A1or1 the review is filled only for bid kinds "1" and "A1"; other forms fill it
            // always. In both cases it needs an item with a review category.
            const bool fill =
                form_ != TBidDetailForm::A1or1 || header_.bidKind == "1" || header_.bidKind == "A1";
            if (fill && !row.mj_EstimateGJ.empty()) ShowReview(c, row.mj_EstimateGJ);
            break;
        }
        case TCol::Reason:
            break;
        case TCol::Remark:
            c.whole->caption = CurrentRemark(row);
            break;
        }
    }
}

} // namespace tw::reports::detail
