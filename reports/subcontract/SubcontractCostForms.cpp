/*
 * Lays out the subcontract cost statement in three variants, which differ only in class name,
 * title and name caption, and fills each detail row from the caller's table. Form builds each
 * layout once into a static and returns it. The report binds that layout to the rows, sets the two
 * name labels and the page number, and on each row chooses which section texts appear. Section and
 * kind already shown are remembered, so repeats print blank. beforePrint rewinds the rows and
 * clears that memory, so every print starts from the first row.
 */
#include "reports/subcontract/SubcontractCostForms.h"

#include "base/Text.h"

#include <cstdlib>

namespace tw::reports::subcontract {

using report::Align;
using report::BandType;
using report::ElementKind;

namespace {

// Detail row height. It is used both for the section cells and as the base height that StretchRow
// grows from.
constexpr double kRow = 7.5;
constexpr double kSectionWidth = 72;
// The section column holds up to three texts: the net cost heading, the cost kind and the
// line's name; later groups print their name across all three.
constexpr double kHeadWidth = 22, kKindWidth = 16;

struct TCostFormText {
    const char* className;
    const char* title;
    const char* nameCaption;
};

// Hipass, and any value outside the three named ones, reaches the final return.
TCostFormText TextsOf(TCostForm form) {
    switch (form) {
    case TCostForm::Doc:
        return {"Tqrep_IndWONGAPRINTDoc", "하도급계약 공사비산출서", "하도급계약 건명"};
    case TCostForm::DocPpsInv:
        return {"Tqrep_IndWONGAPRINTDocppsinv", "하도급계획심사업종 공사비산출서",
                "하도급계획심사업종명"};
    case TCostForm::Hipass:
        break;
    }
    return {"Tqrep_IndkongsabiHipass", "하도급계약 공사비산출서", "하도급계약 건명"};
}

// Four cells overlap in the section column: head, kind and item side by side, plus "wide" spanning
// all three. OnRow enables either "wide" or the other three. The table columns add up to 72 + 38 +
// 16 + 32 + 32 = 190, the width of the page title.
report::FormDef MakeForm(TCostForm which) {
    using B = BandType;
    const TCostFormText t = TextsOf(which);
    report::Frame all;
    all.All(true);
    report::FormDef def{
        .className = t.className,
        .title = t.title,
        .page = {.top = 10, .bottom = 10, .left = 10, .right = 10},
        .font = TextFont(9),
        .bands = {{B::PageHeader, 20}, {B::Title, 16, all}, {B::ColumnHeader, 9},
                  {B::Detail, kRow}, {B::PageFooter, 8}},
        .elements = {
            {.band = B::PageHeader, .caption = t.title, .top = 4, .width = 190,
             .font = report::Font{.family = "굴림체", .size = 18, .bold = true, .underline = true},
             .align = Align::Center, .autoSize = false},
            {.band = B::Title, .caption = "공 사 명", .left = 2, .top = 1.6, .width = 36,
             .autoSize = false},
            {.band = B::Title, .caption = t.nameCaption, .left = 2, .top = 9.6, .width = 36,
             .autoSize = false},
            {.kind = ElementKind::Rule, .band = B::Title, .left = 39.8, .width = 0.4, .height = 16,
             .shape = report::ShapeKind::VerticalLine},
            {.kind = ElementKind::Rule, .band = B::Title, .top = 8, .width = 190,
             .shape = report::ShapeKind::HorizontalLine},
            {.band = B::Title, .name = "qrl_BidName", .left = 42, .top = 0.5, .width = 146,
             .height = 7, .valign = report::VAlign::Center, .autoSize = false, .wordWrap = true},
            {.band = B::Title, .name = "qrl_SubName", .left = 42, .top = 8.5, .width = 146,
             .height = 7, .valign = report::VAlign::Center, .autoSize = false, .wordWrap = true},
            {.band = B::PageFooter, .name = "pageNo", .caption = "- ", .top = 2, .width = 190,
             .font = TextFont(8), .align = Align::Center, .autoSize = false},
        }};
    const report::Font text = TextFont(8);
    auto cell = [&](const char* name, double left, double width) {
        report::ElementDef e = report::CellDef(left, 0, width, kRow, Align::Left, text);
        e.name = name;
        e.wordWrap = true;
        def.elements.push_back(e);
    };
    cell("head", 0, kHeadWidth);
    cell("kind", kHeadWidth, kKindWidth);
    cell("item", kHeadWidth + kKindWidth, kSectionWidth - kHeadWidth - kKindWidth);
    cell("wide", 0, kSectionWidth);
    // The column list is static, so it is built once and shared by all three layouts. The first
    // column has no field; OnRow fills its cells.
    static const std::vector<report::ColumnDef> columns{
        {.title = "구  분", .width = kSectionWidth},
        {.title = "산출근거", .width = 38, .font = TextFont(7), .field = "BC_TARGETID"},
        {.title = "요율", .width = 16, .align = Align::Right, .font = NumberFont(8),
         .field = "BC_RATIO"},
        {.title = "입찰금액", .width = 32, .align = Align::Right, .font = NumberFont(9),
         .field = "BC_TCOST", .format = &Amount},
        {.title = "하도급금액", .width = 32, .align = Align::Right, .font = NumberFont(9),
         .field = "BC_SUBTCOST", .format = &Amount},
    };
    AddTable(def, columns, {.headerHeight = 9, .rowHeight = kRow},
             {"section", "target", "rate", "bidAmount", "subAmount"});
    return def;
}

// The first call builds all three layouts, whichever one is asked for.
const report::FormDef& Form(TCostForm which) {
    static const report::FormDef doc = MakeForm(TCostForm::Doc);
    static const report::FormDef inv = MakeForm(TCostForm::DocPpsInv);
    static const report::FormDef hipass = MakeForm(TCostForm::Hipass);
    switch (which) {
    case TCostForm::Doc:
        return doc;
    case TCostForm::DocPpsInv:
        return inv;
    case TCostForm::Hipass:
        break;
    }
    return hipass;
}

// A rate as printed: empty when 0, else the number with "%".
std::string Rate(const std::string& text) {
    const std::string plain = PlainNumber(text);
    // Empty when PlainNumber yields nothing or "0"; otherwise a "%" is appended, so "5" prints as
    // "5%".
    return plain.empty() || plain == "0" ? std::string() : plain + "%";
}

} // namespace

// rows_ is declared before form_, so it is constructed first; form_ is handed rows_ here. The
// callbacks capture this, which fits the class being non-copyable.
TSubcontractCostReport::TSubcontractCostReport(TCostForm form, db::TSqlTable& rows,
                                               const std::string& bidName,
                                               const std::string& subcontractName)
    : rows_(rows), form_(Form(form), rows_) {
    form_.LabelNamed("qrl_BidName").caption = bidName;
    form_.LabelNamed("qrl_SubName").caption = subcontractName;
    form_.LabelNamed("pageNo").data = report::SystemData::PageNumber;
    form_.onRow = [this](report::DataForm&) { OnRow(); };
    form_.report.beforePrint = [this](report::Report&) {
        rows_.Rewind();
        lastSection_.clear();
        lastItem_.clear();
    };
}

void TSubcontractCostReport::OnRow() {
    const std::string section = Trimmed(rows_.Text("BC_SUNGONSA"));
    const std::string kind = Trimmed(rows_.Text("BC_BIMOK"));
    const std::string name = Trimmed(rows_.Text("BC_ITEMNAME"));
    report::Label& head = form_.LabelNamed("head");
    report::Label& kindLabel = form_.LabelNamed("kind");
    report::Label& item = form_.LabelNamed("item");
    report::Label& wide = form_.LabelNamed("wide");
    // Rows after the net construction cost carry their name as the section: one text across.
    const bool across = section == name;
    // Only one layout shows per row: "wide" alone, or head, kind and item together.
    wide.enabled = across;
    head.enabled = kindLabel.enabled = item.enabled = !across;
    wide.caption = name;
    // The section prints only when it changes. With rows (A, K, n1) and (A, K, n2), the first
    // shows "A" and "K", and the second shows only n2.
    head.caption = section != lastSection_ ? section : std::string();
    const bool newKind = section != lastSection_ || kind != lastItem_;
    // "[계]" and the two-column totals name themselves; the two-column layouts repeat the
    // section as the kind: neither prints in the kind column.
    const bool ownKind = newKind && kind != name && kind != section;
    kindLabel.caption = ownKind ? kind : std::string();
    item.caption = name;
    // After a full-width row the section is cleared, so the next split row prints its section
    // again.
    lastSection_ = across ? std::string() : section;
    lastItem_ = kind;
    std::string rate = Rate(rows_.Text("BC_RATIO"));
    const std::string second = Rate(rows_.Text("BC_DRATE"));
    // A second rate follows in parentheses, as in "5%(3%)".
    if (!second.empty()) rate += "(" + second + ")";
    form_.LabelNamed("rate").caption = rate;
    // The row grows from kRow to fit text that wraps.
    StretchRow(form_.report.Detail(), kRow);
}

} // namespace tw::reports::subcontract
