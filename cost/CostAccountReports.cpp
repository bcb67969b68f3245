#include "cost/CostAccountReports.h"

#include "cost/u_frm_CostAccount_Est_Ver6.h"
#include "reports/Preview.h"

#include <charconv>
#include <stdexcept>

namespace tw::cost {

using report::Align;
using report::Font;
using report::FontUnit;
using report::PenStyle;
using report::ShapeKind;

int StrToInt(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last ||
        (text.size() > 1 && text[0] == '+' && text[1] == '-'))
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return value;
}

Tqrpt_CostAccount::Tqrpt_CostAccount(TCostReportKind kind, int iOrgNo)
    : QuickRep(kind == TCostReportKind::Ver5 ? "Tqrpt_CostAccount_Ver5"
                                             : "Tqrpt_CostAccount_Kepco"),
      kind_(kind), iOrgNo_(iOrgNo) {
    report::Report& r = QuickRep;
    r.title = "공 사 원 가 계 산 서";
    r.page.top = r.page.bottom = 10;
    r.page.left = r.page.right = 15;
    r.page.zoom = 80;
    r.page.firstPageHeader = r.page.lastPageFooter = r.page.printIfEmpty = true;
    r.font = {"굴림체", 13, FontUnit::Pixels};

    report::Band& header = r.PageHeader();
    header.name = "PageHeaderBand1";
    header.height = 22.2;
    RLabel1 = &header.AddLabel();
    RLabel1->name = "RLabel1";
    RLabel1->caption = "공 사 원 가 계 산 서";
    RLabel1->left = 0.2;
    RLabel1->top = 5.5;
    RLabel1->width = 179.9;
    RLabel1->alignment = Align::Center;
    RLabel1->font.size = 27;
    RLabel1->font.underline = true;
    qrl_partname = &header.AddLabel();
    qrl_partname->name = "qrl_partname";
    qrl_partname->left = 78.1;
    qrl_partname->top = 14.2;
    qrl_partname->width = 22.5;
    qrl_partname->alignment = Align::Center;

    report::Band& title = r.TitleBand();
    title.name = "TitleBand1";
    title.height = 8.6;
    title.frame.top = title.frame.left = title.frame.right = true;
    report::Label& constCaption = title.AddLabel();
    constCaption.name = "RLabel3";
    constCaption.caption = "공사명";
    constCaption.left = 8.3;
    constCaption.top = 2.6;
    constCaption.font.size = 11;
    report::Shape& divider = title.AddShape();
    divider.name = "RShape3";
    divider.shape = ShapeKind::VerticalLine;
    divider.left = 26.5;
    divider.width = 1;
    divider.height = title.height;
    qrl_constName = &title.AddLabel();
    qrl_constName->name = "qrl_constName";
    qrl_constName->left = 29.8;
    qrl_constName->top = 2.6;
    qrl_constName->font.size = 11;

    report::Band& detail = r.Detail();
    detail.name = "DetailBand1";
    detail.height = 235.8;
    detail.frame.All(true);
    RShape1 = &detail.AddShape();
    RShape1->name = "RShape1";
    RShape1->shape = ShapeKind::TopAndBottom;
    RShape1->left = 7;
    RShape1->top = 14.1;
    RShape1->width = 165;
    RShape1->height = 0.44;

    r.beforePrint = [this](report::Report&) { ReportBeforePrint(); };
    r.needData = [this](report::Report&) { return ReportNeedData(); };
    detail.beforePrint = [this](report::Band&, bool&) { DetailBand1BeforePrint(); };
}

void Tqrpt_CostAccount::ReportBeforePrint() {
    iPrintedBands = 0;
    LayOut();
}

void Tqrpt_CostAccount::LayOut() {
    report::Band& band = QuickRep.Detail();
    const bool kepco = kind_ == TCostReportKind::Kepco;
    const int org = iOrgNo_;
    const double A = RShape1->left;
    const double W = RShape1->width;

    qrl_constName->caption = sBidName;

    auto text = [&](const std::string& caption, double size, double left, double top,
                    bool bold = false) {
        report::Label& l = band.AddLabel();
        l.caption = caption;
        l.font = Font{"굴림체", size, FontUnit::Points};
        l.font.bold = bold;
        l.left = left;
        l.top = top;
        return &l;
    };
    // Rates of "0" are rates not given.
    auto rate = [&](const std::string& caption, double left, double top) {
        text(caption == "0" ? std::string() : caption, 7, left, top);
    };
    auto amount = [&](const std::string& caption, double top, double size, bool bold = false) {
        report::Label& l = *text(caption, size, 130, top, bold);
        l.width = 40;
        l.autoSize = false;
        l.alignment = Align::Right;
    };
    auto dotted = [&](double left, double width, double top) {
        report::Shape& s = band.AddShape();
        s.shape = ShapeKind::HorizontalLine;
        s.penStyle = PenStyle::Dot;
        s.left = left;
        s.width = width;
        s.top = top;
        s.height = 1;
    };
    auto groupLine = [&](double top) { dotted(A + 7, W - 7, top); };
    auto itemLine = [&](double top) { dotted(A + 13, W - 13, top); };
    auto fullLine = [&](double top) { dotted(A, W, top); };
    auto doubleRule = [&](double top) {
        report::Shape& s = band.AddShape();
        s.shape = RShape1->shape;
        s.left = RShape1->left;
        s.width = RShape1->width;
        s.height = RShape1->height;
        s.top = top;
    };
    auto groupLabel = [&](const char* caption, double left, double top) {
        report::Label& l = band.AddLabel(); // the report's font
        l.caption = caption;
        l.left = left;
        l.top = top;
    };
    auto groupAmount = [&](const std::string& caption, double top) {
        if (org != 10) amount(caption, top, 8);
    };

    const char* const groups[4] = {
        kepco ? "직 접 재 료 비" : "재 료 비", kepco ? "직 접 공 사 비" : "노 무 비",
        kepco ? "간 접 공 사 비" : "경 비", kepco ? "[직접공사비+간접공사비]" : "순 공 사 원 가"};
    const bool org141617 = org == 14 || org == 16 || org == 17;

    if (!grid) return;
    const TCostStatementGrid& G = *grid;
    const int n = G.DataRowCount();
    // The second report's slots start one higher, for statements whose first group is direct
    // work. A statement that has a material group needs the slot under its label, else the
    // material lines and the direct-work label would print over that label.
    bool materialGroup = !kepco;
    for (int r = 1; r <= n && !materialGroup; ++r) materialGroup = G.Cell("mj_Pos", r) == "1";
    int b = materialGroup ? 4 : 3, s = materialGroup ? 3 : 2, g = materialGroup ? 2 : 1;
    bool expenseDrawn = false;
    for (int r = 1; r <= n; ++r) {
        const int P = StrToInt(G.Cell("mj_Pos", r));
        const std::string detailCd = G.Cell("mj_DetailCd", r);
        const std::string baseCd = G.Cell("mj_TargetID", r);
        const std::string name = G.Cell("mj_Name", r);
        const std::string cost = G.Cell("mj_TCost", r);
        const std::string formula = G.Cell("mj_TargetID2", r);
        const std::string ratio = G.Cell("mj_Ratio2", r);
        const double yb = b * 6.5 + 10, ys = s * 6.5 + 10, yg = g * 6.5 + 10;

        if (detailCd == "s" && P >= 1 && P <= 3) {
            if (P == 1) {
                groupLabel(groups[0], 15, 16.5);
                groupLine(20.3);
                groupAmount(cost, 16.5);
            } else if (P == 2) {
                groupLabel(groups[1], 15, yg);
                groupLine(yg + 3.8);
                groupAmount(cost, yg);
            } else if (!expenseDrawn) {
                groupLabel(groups[2], 15, ys);
                groupLine(ys + 3.8);
                groupAmount(cost, ys);
                doubleRule(yb - 2);
                expenseDrawn = true;
            } else {
                groupLabel(groups[3], 10, 10);
                groupAmount(cost, 10);
            }
            continue;
        }

        ++b;
        // The rates of an overhead line at a top: where each rate goes depends on the report
        // and the organisation.
        auto rates = [&](double top, bool secondRateOnBase10) {
            if (kepco) {
                if (org == 14 || org == 16)
                    rate(ratio, 123, top);
                else if (org == 13)
                    rate(G.Cell("mj_JRate", r), 123, top);
                rate(org141617 ? G.Cell("mj_DRate", r) : ratio, 133, top);
            } else if (org141617) {
                rate(ratio, 123, top);
                if (secondRateOnBase10 && baseCd == "10") rate(G.Cell("mj_DRate", r), 133, top);
            } else {
                rate(ratio, 133, top);
            }
        };

        if (P == 1) {
            text(name, 7, 20, yg);
            amount(cost, yg, 8);
            itemLine(yg + 3.8);
            ++s;
            ++g;
        } else if (P == 2) {
            text(name, 7, 20, ys);
            text(formula, 6, 78, ys);
            if (kepco)
                rate(ratio, 133, ys);
            else
                rate(ratio, org141617 ? 123 : 133, ys);
            amount(cost, ys, 8);
            itemLine(ys + 3.8);
            ++s;
        } else if (P == 3) {
            text(name, 7, 20, yb);
            text(formula, 6, 78, yb);
            rates(yb, true);
            amount(cost, yb, 8);
            itemLine(yb + 3.8);
        } else if (P == (kepco ? 10 : 9)) {
            text(name, 8, 20, yb);
            amount(cost, yb, 8);
            itemLine(yb + 3.8);
        } else {
            const bool bold = kepco ? r == n - 1 : r == n;
            text(name, 8, 10, yb, bold);
            text(formula, 6, 78, yb);
            if (kepco)
                rates(yb, false);
            else
                rate(ratio, org141617 ? 123 : 133, yb);
            amount(cost, yb, 8, bold);
            const bool rule = kepco ? r == n : r >= n - 1;
            if (rule)
                doubleRule(yb + 3.8 + 1.5);
            else
                fullLine(yb + 3.8);
        }
    }
}

TCostReportKind CostReportKind(const TGlobal& global) {
    const int org = global.iOrgNo;
    if (org == 13 || ((org == 14 || org == 16) && global.iJudgeWayType == 1))
        return TCostReportKind::Kepco;
    return TCostReportKind::Ver5;
}

std::string CostReportSubtitle(const Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global) {
    if (global.iOrgNo == 14 || global.iOrgNo == 16)
        return "(" + form.sCoRegText + "(" + form.sCoName + "))";
    return "( 입찰자용 )";
}

void sbtn_PrintClick(Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global) {
    Tqrpt_CostAccount report(CostReportKind(global), global.iOrgNo);
    report.qrl_partname->caption = CostReportSubtitle(form, global);
    report.grid = &form.advcg_CostAccount_Tot;
    report.sBidName = form.sBidName;
    reports::Preview(report.QuickRep);
}

} // namespace tw::cost
