#include "cost/CostAccountReports.h"

#include "base/IntegerText.h"
#include "cost/ConstructionCostReports.h"
#include "cost/u_frm_CostAccount_Est_Ver6.h"
#include "reports/Preview.h"
#include "reports/engine/Fonts.h"

#include <algorithm>

namespace tw::cost {

using report::Align;
using report::BandType;
using report::ElementDef;
using report::ElementKind;
using report::Font;
using report::FontUnit;
using report::PenStyle;
using report::ShapeKind;

namespace {

Font Gulim(double size, FontUnit unit = FontUnit::Points, bool underline = false) {
    return {.family = "굴림체", .size = size, .unit = unit, .underline = underline};
}

// The double rule the run-time rules copy: left A, width W.
constexpr double A = 7, W = 165;
// A statement line's slot: its height, where the rule under it lies and the least room
// between the last line of its texts and that rule.
constexpr double kSlot = 6.5, kUnder = 3.8, kRuleGap = 0.4;
// Later pages, without the net cost and its double rule, start their lines where the net cost
// stands on the first; the last slot of a page ends this far above the frame.
constexpr double kContinueTop = 10, kBandMargin = 1;
// The band of the work name as designed, and the statement's band below it: a name that wraps
// makes the one taller and the other shorter by as much.
constexpr double kTitleHeight = 8.6, kDetailHeight = 235.8;

report::FormDef MakeForm(const char* className) {
    using B = BandType;
    using K = ElementKind;
    // The work name's band repeats on every page of the statement: a column header band.
    report::Frame open;
    open.top = open.left = open.right = true;
    report::Frame all;
    all.All(true);
    // clang-format off
    return {
        .className = className,
        .title = "공 사 원 가 계 산 서",
        .page = {.top = 10, .bottom = 10, .left = 15, .right = 15, .zoom = 80},
        .font = Gulim(13, FontUnit::Pixels),
        .bands = {{B::PageHeader, 22.2, {}, "PageHeaderBand1"}, {B::ColumnHeader, kTitleHeight, open, "TitleBand1"},
                  {B::Detail, kDetailHeight, all, "DetailBand1"}},
        .elements = {
            {.band = B::PageHeader, .name = "RLabel1", .caption = "공 사 원 가 계 산 서", .left = 0.2, .top = 5.5, .width = 179.9, .font = Gulim(27, FontUnit::Pixels, true), .align = Align::Center},
            {.band = B::PageHeader, .name = "qrl_partname", .left = 78.1, .top = 14.2, .width = 22.5, .align = Align::Center},
            {.band = B::ColumnHeader, .name = "RLabel3", .caption = "공사명", .left = 8.3, .top = 2.6, .font = Gulim(11, FontUnit::Pixels)},
            {.kind = K::Rule, .band = B::ColumnHeader, .name = "RShape3", .left = 26.5, .width = 1, .height = kTitleHeight, .shape = ShapeKind::VerticalLine},
            {.band = B::ColumnHeader, .name = "qrl_constName", .left = 29.8, .top = 2.6, .width = 180 - 29.8 - 2, .font = Gulim(11, FontUnit::Pixels), .autoSize = false, .wordWrap = true},
            {.kind = K::Rule, .name = "RShape1", .left = A, .top = 14.1, .width = W, .height = 0.44, .shape = ShapeKind::TopAndBottom},
        },
    };
    // clang-format on
}

const report::FormDef& Form(TCostReportKind kind) {
    static const report::FormDef ver5 = MakeForm("Tqrpt_CostAccount_Ver5");
    static const report::FormDef kepco = MakeForm("Tqrpt_CostAccount_Kepco");
    return kind == TCostReportKind::Ver5 ? ver5 : kepco;
}

// The elements a statement line is drawn with, placed at run time (texts at a left and a top,
// rules at a top).
ElementDef Text(double size, bool bold = false) {
    ElementDef e{.font = Gulim(size)};
    e.font->bold = bold;
    return e;
}
const ElementDef kGroupLabel{}; // the report's font
const ElementDef kItemName = Text(7);
const ElementDef kLineName = Text(8);
const ElementDef kBoldName = Text(8, true);
// Formulas of several lines (the guarantee fee's) keep their lines apart.
const ElementDef kFormula = [] {
    ElementDef e = Text(6);
    e.lineGap = 0.4;
    return e;
}();
const ElementDef kRate = Text(7);
const ElementDef kAmount{
    .left = 130, .width = 40, .font = Gulim(8), .align = Align::Right, .autoSize = false};
ElementDef Dotted(double left, double width) {
    return {.kind = ElementKind::Rule,
            .left = left,
            .width = width,
            .height = 1,
            .shape = ShapeKind::HorizontalLine,
            .penStyle = PenStyle::Dot};
}
const ElementDef kGroupLine = Dotted(A + 7, W - 7);
const ElementDef kItemLine = Dotted(A + 13, W - 13);
const ElementDef kFullLine = Dotted(A, W);

// How the lines of a position print: the slot counter giving their top, the name's place and
// size, the formula text, where the rates go and what is drawn under them.
enum class Slot { G, S, B };
enum class Rates {
    None,
    Plain, // the rate text: 133, or 123 for organisations 14, 16, 17 (the second report: 133)
    Full   // the rate texts of an overhead line (below)
};
enum class Under { ItemLine, Closing };
struct LineKind {
    Slot slot;
    double nameLeft;
    const ElementDef* name;
    bool formula;
    Rates rates;
    Under under;
    int sStep; // the lines below move down
    int gStep;
};
constexpr LineKind kItem1{Slot::G, 20, &kItemName, false, Rates::None, Under::ItemLine, 1, 1};
constexpr LineKind kItem2{Slot::S, 20, &kItemName, true, Rates::Plain, Under::ItemLine, 1, 0};
constexpr LineKind kItem3{Slot::B, 20, &kItemName, true, Rates::Full, Under::ItemLine, 0, 0};
// The client-supplied materials: P 9, P 10 in the second report.
constexpr LineKind kMaterials{Slot::B, 20, &kLineName, false, Rates::None, Under::ItemLine, 0, 0};
constexpr LineKind kTotal{Slot::B, 10, &kLineName, true, Rates::Plain, Under::Closing, 0, 0};

// Group rows (detail code "s", P 1 to 3): label place, its dotted line and amount.
const char* const kGroups[2][4] = {
    {"재 료 비", "노 무 비", "경 비", "순 공 사 원 가"},
    {"직 접 재 료 비", "직 접 공 사 비", "간 접 공 사 비", "[직접공사비+간접공사비]"}};

} // namespace

Tqrpt_CostAccount::Tqrpt_CostAccount(TCostReportKind kind, int iOrgNo)
    : report(Form(kind).className), elements_(report::BuildForm(report, Form(kind))),
      RLabel1(&elements_.LabelNamed("RLabel1")),
      qrl_partname(&elements_.LabelNamed("qrl_partname")),
      qrl_constName(&elements_.LabelNamed("qrl_constName")),
      RShape1(&elements_.ShapeNamed("RShape1")), kind_(kind), org_(iOrgNo) {
    report.beforePrint = [this](report::Report&) { ReportBeforePrint(); };
    report.needData = [this](report::Report&) { return ReportNeedData(); };
    report.Detail().beforePrint = [this](report::Band&, bool&) { DetailBand1BeforePrint(); };
}

void Tqrpt_CostAccount::ReportBeforePrint() {
    iPrintedBands = 0;
    LayOut();
}

void Tqrpt_CostAccount::LayOut() {
    const double grow = SetWorkName(*qrl_constName, sBidName);
    report.ColumnHeader().height = kTitleHeight + grow;
    elements_.ShapeNamed("RShape3").height = kTitleHeight + grow;
    report.Detail().height = kDetailHeight - grow;
    int keepFrom = -1;
    std::vector<Placed> plan = Plan(keepFrom);
    Paginate(plan, keepFrom);
}

// Each page's band holds that page's share of the statement, inside its own frame.
void Tqrpt_CostAccount::DetailBand1BeforePrint() {
    report::Band& band = report.Detail();
    band.RemoveRunTimeElements();
    // The template rule closes the net cost, which only the first page shows.
    RShape1->enabled = iPrintedBands == 0;
    if (iPrintedBands < static_cast<int>(pages_.size()))
        for (const Paged& e : pages_[std::size_t(iPrintedBands)])
            report::AddElementAt(band, e.def, e.caption, e.left, e.top);
    ++iPrintedBands;
}

// Every statement line sits in a slot 6.5 mm high; a slot whose formula needs more lines than
// that grows, and the slots below it move down.
std::vector<Tqrpt_CostAccount::Placed> Tqrpt_CostAccount::Plan(int& keepFrom) const {
    std::vector<Placed> out;
    std::vector<int> lineSlots; // the slot of each line that is no group row, in order
    const bool kepco = kind_ == TCostReportKind::Kepco;
    const bool secondRate = org_.CostStatementShowsSecondRate();

    auto place = [&](const ElementDef& def, const std::string& caption, double left, int slot,
                     double dy = 0, bool under = false) {
        out.push_back({def, caption, left, slot, dy, under});
    };
    auto rule = [&](const ElementDef& def, int slot, double dy) {
        place(def, "", def.left, slot, dy, true);
    };
    // Rates of "0" are rates not given.
    auto rate = [&](const std::string& caption, double left, int slot) {
        place(kRate, caption == "0" ? std::string() : caption, left, slot);
    };
    auto amount = [&](const std::string& caption, int slot, bool bold = false) {
        ElementDef def = kAmount;
        def.font->bold = bold;
        place(def, caption, kAmount.left, slot);
    };
    const ElementDef doubleRule{.kind = ElementKind::Rule,
                                .left = RShape1->left,
                                .width = RShape1->width,
                                .height = RShape1->height,
                                .shape = RShape1->shape,
                                .pen = RShape1->penWidth};
    auto groupAmount = [&](const std::string& caption, int slot) {
        if (!org_.CostStatementHidesGroupAmounts()) amount(caption, slot);
    };
    const char* const* groups = kGroups[kepco ? 1 : 0];

    if (!grid) return out;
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
        const std::string cost = G.Cell("mj_TCost", r);
        const std::string ratio = G.Cell("mj_Ratio2", r);

        if (detailCd == "s" && P >= 1 && P <= 3) {
            const int group = P == 3 && expenseDrawn ? 3 : P - 1;
            // The material group sits in slot 1, the net cost at the top (slot 0).
            const int slot = group == 0 ? 1 : group == 1 ? g : group == 2 ? s : 0;
            place(kGroupLabel, groups[group], group == 3 ? 10 : 15, slot);
            if (group < 3) rule(kGroupLine, slot, kUnder);
            groupAmount(cost, slot);
            if (group == 2) {
                place(doubleRule, "", doubleRule.left, b, -2);
                expenseDrawn = true;
            }
            continue;
        }

        ++b;
        const LineKind& kind = P == 1                  ? kItem1
                               : P == 2                ? kItem2
                               : P == 3                ? kItem3
                               : P == (kepco ? 10 : 9) ? kMaterials
                                                       : kTotal;
        const int slot = kind.slot == Slot::G ? g : kind.slot == Slot::S ? s : b - 1;
        lineSlots.push_back(slot);
        const bool closing = kind.under == Under::Closing;
        const bool bold = closing && (kepco ? r == n - 1 : r == n);
        place(bold ? kBoldName : *kind.name, G.Cell("mj_Name", r), kind.nameLeft, slot);
        if (kind.formula) place(kFormula, G.Cell("mj_TargetID2", r), 78, slot);
        // Where each rate goes depends on the report and the organisation.
        const Rates rates = closing && kepco ? Rates::Full : kind.rates;
        if (rates == Rates::Plain) {
            rate(ratio, !kepco && secondRate ? 123 : 133, slot);
        } else if (rates == Rates::Full) {
            if (kepco) {
                if (org_.CostStatementOnDirectCost())
                    rate(ratio, 123, slot);
                else if (org_.CostStatementOwnLayout())
                    rate(G.Cell("mj_JRate", r), 123, slot);
                rate(secondRate ? G.Cell("mj_DRate", r) : ratio, 133, slot);
            } else if (secondRate) {
                rate(ratio, 123, slot);
                if (baseCd == "10") rate(G.Cell("mj_DRate", r), 133, slot);
            } else {
                rate(ratio, 133, slot);
            }
        }
        amount(cost, slot, bold);
        if (!closing)
            rule(kItemLine, slot, kUnder);
        else if (kepco ? r == n : r >= n - 1)
            rule(doubleRule, slot, kUnder + 1.5);
        else
            rule(kFullLine, slot, kUnder);
        s += kind.sStep;
        g += kind.gStep;
    }
    // The two closing lines and the line before them stay on one page.
    keepFrom = lineSlots.size() >= 3 ? lineSlots[lineSlots.size() - 3] : -1;
    return out;
}

void Tqrpt_CostAccount::Paginate(const std::vector<Placed>& plan, int keepFrom) {
    // How much each slot grows: its texts' lines, a gap, then its rule.
    int slotCount = 0;
    for (const Placed& p : plan) slotCount = std::max(slotCount, p.slot + 1);
    std::vector<double> grow(std::size_t(slotCount), 0.0);
    for (const Placed& p : plan) {
        if (p.def.kind != ElementKind::Label || p.caption.empty()) continue;
        const double lines = 1.0 + double(std::count(p.caption.begin(), p.caption.end(), '\n'));
        const report::Font font = p.def.font.value_or(report.font);
        // One line fits the slot as it was designed; further lines need their own height.
        const double lineHeight = report::LineHeight(font);
        const double needed = p.dy + lines * lineHeight + (lines - 1) * p.def.lineGap + kRuleGap;
        const double room = std::max(kUnder, p.dy + lineHeight + kRuleGap);
        grow[std::size_t(p.slot)] = std::max(grow[std::size_t(p.slot)], needed - room);
    }
    std::vector<double> slotTop(std::size_t(slotCount), 0.0);
    double shift = 0;
    for (int i = 0; i < slotCount; ++i) {
        slotTop[std::size_t(i)] = i * kSlot + 10 + shift;
        shift += grow[std::size_t(i)];
    }
    // A statement longer than the band goes on over further pages, a slot never split: the
    // first slot of a later page takes the place of the first line under the template rule.
    std::vector<std::size_t> page(std::size_t(slotCount), 0);
    std::vector<double> offset(1, 0.0);
    const double bottom = report.Detail().height - kBandMargin;
    for (int i = 0; i < slotCount; ++i) {
        const std::size_t at = std::size_t(i);
        const double end = slotTop[at] + kSlot + grow[at];
        if (i > 1 && end - offset.back() > bottom && slotTop[at] - offset.back() > kContinueTop) {
            // A break among the closing lines moves up to the line before them, so that they
            // never stand alone on the next page.
            int from = i;
            if (keepFrom > 1 && keepFrom < i && page[std::size_t(keepFrom)] == offset.size() - 1 &&
                slotTop[std::size_t(keepFrom)] - offset.back() > kContinueTop)
                from = keepFrom;
            offset.push_back(slotTop[std::size_t(from)] - kContinueTop);
            for (int j = from; j < i; ++j) page[std::size_t(j)] = offset.size() - 1;
        }
        page[at] = offset.size() - 1;
    }
    pages_.assign(offset.size(), {});
    for (const Placed& p : plan) {
        const std::size_t at = std::size_t(p.slot);
        const double top = slotTop[at] + p.dy + (p.under ? grow[at] : 0.0) - offset[page[at]];
        pages_[page[at]].push_back({p.def, p.caption, p.left, top});
    }
}

TCostReportKind CostReportKind(const TGlobal& global) {
    const TOrgProfile org = global.Profile();
    if (org.CostStatementOwnLayout() ||
        (org.CostStatementOnDirectCost() && global.iJudgeWayType == 1))
        return TCostReportKind::Kepco;
    return TCostReportKind::Ver5;
}

std::string CostReportSubtitle(const Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global) {
    if (global.Profile().CostStatementNamesBidder())
        return "(" + form.sCoRegText + "(" + form.sCoName + "))";
    return "( 입찰자용 )";
}

void sbtn_PrintClick(Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global) {
    Tqrpt_CostAccount statement(CostReportKind(global), global.iOrgNo);
    statement.qrl_partname->caption = CostReportSubtitle(form, global);
    statement.grid = &form.advcg_CostAccount_Tot;
    statement.sBidName = form.sBidName;
    reports::Preview(statement.report);
}

} // namespace tw::cost
