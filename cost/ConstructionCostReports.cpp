#include "cost/ConstructionCostReports.h"

#include "base/u_SysLib.h"

namespace tw::cost {

using report::Align;
using report::FontUnit;
using report::ShapeKind;

namespace {

// The forms were laid out in screen pixels; the report works in millimetres.
constexpr double Px(double pixels) {
    return pixels * 25.4 / 96.0;
}

std::string Trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

report::Label& AddText(report::Band& band, const char* caption, double left, double width,
                       double top, double size, Align align = Align::Left) {
    report::Label& l = band.AddLabel();
    l.caption = caption;
    l.left = left;
    l.width = width;
    l.top = top;
    l.autoSize = false;
    l.alignment = align;
    l.font = {"굴림체", size, FontUnit::Points};
    return l;
}

report::Shape& AddRule(report::Band& band, ShapeKind kind, double left, double width, double top,
                       double height, double pen) {
    report::Shape& s = band.AddShape();
    s.shape = kind;
    s.left = left;
    s.width = width;
    s.top = top;
    s.height = height;
    s.penWidth = pen;
    return s;
}

// Columns of the detail rows, millimetres from the band's left edge.
constexpr double kNameLeft = 3, kNameWidth = 70;
constexpr double kBasisLeft = 74, kBasisWidth = 66;
constexpr double kRateLeft = 141, kRateWidth = 17;
constexpr double kCostLeft = 159, kCostWidth = 28;
constexpr double kRowHeight = 6.5;

} // namespace

TConstructionCostReport::TConstructionCostReport(TConstructionReportKind kind, db::TSqlTable& rows,
                                                 const std::string& sBidName)
    : QuickRep(kind == TConstructionReportKind::Kicox ? "Tqrep_WONGAPRINTkicox"
                                                      : "Tqrep_WONGAPRINTshp"),
      kind_(kind), rows_(rows) {
    report::Report& r = QuickRep;
    r.title = "공 사 원 가 계 산 서";
    r.page.top = r.page.bottom = r.page.left = r.page.right = 10;
    r.font = {"굴림체", 9, FontUnit::Points};
    const double width = r.page.PrintWidth();

    report::Band& header = r.PageHeader();
    header.height = 26;
    report::Label& title = AddText(header, "공 사 원 가 계 산 서", 0, width, 4, 20, Align::Center);
    title.font.bold = title.font.underline = true;
    AddText(header, "[ 입 찰 자 용 ]", 0, width, 16, 10, Align::Center);

    report::Band& titleBand = r.TitleBand();
    titleBand.height = 8.6;
    titleBand.frame.All(true);
    AddText(titleBand, "공사명", 3, 18, 2.4, 10);
    AddRule(titleBand, ShapeKind::VerticalLine, 21.5, 1, 0, titleBand.height, 0.2);
    AddText(titleBand, sBidName.c_str(), 25, width - 27, 2.4, 10);

    report::Band& columns = r.ColumnHeader();
    columns.height = 8;
    columns.frame.All(true);
    AddText(columns, "비 목", kNameLeft, kNameWidth, 2.2, 9, Align::Center);
    AddText(columns, "산 출 근 거", kBasisLeft, kBasisWidth, 2.2, 9, Align::Center);
    AddText(columns, "요 율", kRateLeft, kRateWidth, 2.2, 9, Align::Center);
    AddText(columns, "금 액", kCostLeft, kCostWidth, 2.2, 9, Align::Center);

    report::Band& detail = r.Detail();
    detail.height = kRowHeight;
    detail.frame.left = detail.frame.right = true;
    RLabelcont = &AddText(detail, "", kNameLeft, kNameWidth, 1.5, 9);
    RLabeltaget = &AddText(detail, "", kBasisLeft, kBasisWidth, 1.8, 8);
    RLabelRATE = &AddText(detail, "", kRateLeft, kRateWidth, 1.5, 9, Align::Right);
    RLabelCOST = &AddText(detail, "", kCostLeft, kCostWidth, 1.5, 9, Align::Right);
    // Lines "across the middle" of elements without height lie on the band's edges.
    ruleAbove_ = &AddRule(detail, ShapeKind::HorizontalLine, 0, width, 0, 0, 0.5);
    ruleBelow_ = &AddRule(detail, ShapeKind::HorizontalLine, 0, width, kRowHeight, 0, 0.5);
    separator_ = &AddRule(detail, ShapeKind::HorizontalLine, 0, width, kRowHeight, 0, 0.2);

    r.beforePrint = [this](report::Report&) {
        while (!rows_.AtFirst())
            if (!rows_.StepBack()) break;
    };
    r.needData = [this](report::Report&) { return !rows_.AtEnd(); };
    detail.beforePrint = [this](report::Band&, bool&) { DetailBand1BeforePrint(); };
    detail.afterPrint = [this](report::Band&, bool) { rows_.StepForward(); };
}

void TConstructionCostReport::DetailBand1BeforePrint() {
    const std::string name = rows_.TextByName("MJ_WONNAME");
    const std::string pos = rows_.TextByName("MJ_POS");
    const std::string trimmed = Trimmed(name);
    RLabelcont->caption = trimmed == "하도급대금지급보증서발급수수료보증수수료" ? trimmed : name;
    RLabeltaget->caption = rows_.TextByName("MJ_TARGETID");
    RLabelRATE->caption = rows_.TextByName("MJ_RATIO");
    RLabelCOST->caption = FormatAmountText(rows_.TextByName("MJ_TCOST"));

    ruleAbove_->enabled = trimmed == "[도급비계]";
    if (kind_ == TConstructionReportKind::Kicox) {
        ruleBelow_->enabled = trimmed == "[도급자설치 관급자재대(부가가치세별도)]" ||
                              trimmed == "[도급자설치 관급자재대(부가가치세포함)]";
        // Under the lines within the net construction cost a shorter line, under the heading
        // and the later groups a full one; none in the groups that close the statement.
        const char p = pos.size() > 1 ? pos[1] : '\0';
        separator_->enabled = p != '7' && p != '9';
        if (pos != "a0" && p < '4') {
            separator_->left = Px(41);
            separator_->width = Px(673);
        } else {
            separator_->left = Px(15);
            separator_->width = Px(700);
        }
    } else {
        ruleBelow_->enabled = trimmed == "[총공사비계]";
        separator_->enabled = false;
    }
}

} // namespace tw::cost
