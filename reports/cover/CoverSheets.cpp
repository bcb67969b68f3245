/*
 * Builds and shows the cover sheet of a bid statement. A job's name picks a TCoverDef,
 * CoverTotalSql turns that row into a query over the bid tables, and TCoverSheet binds the result
 * rows to a portrait or landscape form made by MakeCover. Each query row prints on a page of its
 * own, and a per-row callback writes the total in figures and in words; on per-part bid covers it
 * also puts the part name into the title. Texts that could run past their place are shrunk by
 * FittedFont, never below kLeastPoints. Both the figures and the words take their value from
 * WholeWon, so they always agree.
 */
#include "reports/cover/CoverSheets.h"

#include "base/AmountInWords.h"
#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/dm_CostSql.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "platform/codepage.h"
#include "reports/Preview.h"
#include "reports/SqlRows.h"
#include "reports/engine/Fonts.h"
#include "reports/engine/Form.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::reports::cover {
namespace {

using report::Align;
using report::BandType;
using report::ElementKind;

constexpr const char* kBidTitle = "입 찰 금 액  산 출 내 역 서";
constexpr const char* kContractTitle = "도 급 계 약 금 액  산 출 내 역 서";
constexpr double kLeastPoints = 7; // texts shrink to fit their place down to this size
constexpr double kInfoPitch = 12;  // between the lines of the company and its chief

// The cover's typeface at a given size; every text of the cover uses it.
report::Font Gulim(double points, bool bold = false) {
    return {.family = "굴림", .size = points, .bold = bold};
}

// One cover, laid out for a print width; the detail band fills the page so that every row of
// the query starts a page of its own.
report::FormDef MakeCover(const char* className, report::Orientation orientation) {
    // Every place on the cover comes from these six values, one set per orientation, so a label
    // moves with its orientation without its own case.
    const bool landscape = orientation == report::Orientation::Landscape;
    const double width = landscape ? 257 : 170;
    const double band = landscape ? 170 : 255;
    const double amountTop = landscape ? 55 : 85;
    const double infoTop = landscape ? 105 : 165;
    const double infoLeft = landscape ? 40 : 10;
    // The captions are 33 wide, so their values start 2 further on. valueWidth leaves 5 at the
    // right: 170 - 45 - 5 = 120 in portrait, 257 - 75 - 5 = 177 in landscape.
    const double valueLeft = infoLeft + 35;
    const double valueWidth = width - valueLeft - 5;
    using K = ElementKind;
    report::Frame box;
    box.All(true);
    box.width = 0.4;
    // clang-format off
    return {
        .className = className,
        .title = kBidTitle,
        .page = {.orientation = orientation, .top = 20, .bottom = 15, .left = 20, .right = 20},
        .font = Gulim(12),
        .bands = {{BandType::Detail, band}},
        .elements = {
            {.name = "qrl_Title", .caption = kBidTitle, .top = landscape ? 15.0 : 30.0, .width = width, .height = 20, .font = Gulim(22, true), .align = Align::Center, .autoSize = false, .wordWrap = true},
            {.kind = K::Rule, .left = 0, .top = amountTop - 8, .width = width, .height = 36, .shape = report::ShapeKind::Rectangle, .pen = 0.5},
            {.name = "RLabel10", .left = 5, .top = amountTop - 3, .width = width - 10, .height = 14, .font = Gulim(15, true), .align = Align::Center, .valign = report::VAlign::Center, .autoSize = false, .wordWrap = true},
            {.name = "RLabel13", .left = 5, .top = amountTop + 13, .width = width - 10, .font = Gulim(13), .align = Align::Center, .autoSize = false},
            {.caption = "공사관리번호 :", .left = infoLeft, .top = infoTop, .width = 33, .align = Align::Right, .autoSize = false},
            {.name = "RLabel8", .left = valueLeft, .top = infoTop, .width = valueWidth, .autoSize = false},
            {.caption = "공  사  명 :", .left = infoLeft, .top = infoTop + 12, .width = 33, .align = Align::Right, .autoSize = false},
            {.kind = K::Memo, .name = "RMemo1", .left = valueLeft, .top = infoTop + 12, .width = valueWidth, .height = 30, .font = Gulim(11), .wordWrap = true},
            {.caption = "상      호 :", .left = infoLeft, .top = infoTop + 45, .width = 33, .align = Align::Right, .autoSize = false},
            {.name = "RLabel11", .left = valueLeft, .top = infoTop + 45, .width = valueWidth, .autoSize = false},
            {.caption = "대  표  자 :", .left = infoLeft, .top = infoTop + 45 + kInfoPitch, .width = 33, .align = Align::Right, .autoSize = false},
            {.name = "RLabel12", .left = valueLeft, .top = infoTop + 45 + kInfoPitch, .width = valueWidth - 15, .autoSize = false},
            {.caption = "(인)", .left = width - 20, .top = infoTop + 45 + kInfoPitch, .width = 15, .align = Align::Right, .autoSize = false},
        }};
    // clang-format on
}

// Built once, on first use. It is a function-local static, so the reference stays valid for as
// long as TCoverDef::form hands it out.
const report::FormDef& FirstPageForm() {
    static const report::FormDef def = MakeCover("Tqrpt_FirstPage", report::Orientation::Portrait);
    return def;
}

const report::FormDef& FirstPageDaeForm() {
    static const report::FormDef def =
        MakeCover("Tqrpt_FirstPageDae", report::Orientation::Landscape);
    return def;
}

// The added quantities at the unit prices of their lines, each product cut to whole won.
std::string AddedQuantityCost() {
    // Each price's product is cut to whole won and turned from NULL into 0 on its own, so a
    // missing price adds nothing instead of making the whole sum NULL. The result is the sum of
    // three cut products, not a cut of their sum.
    auto cut = [](const char* price) {
        return "IFNULL(" + bid::CutAmount(std::string("Q.BD_ADDQTY * D.") + price) + ", 0)";
    };
    return cut("BD_MPRICE") + " + " + cut("BD_LPRICE") + " + " + cut("BD_EPRICE");
}

// Ties each added-quantity row to the detail line with the same part and detail code, where its
// unit prices are. It starts with a space so it can follow a select list directly.
constexpr const char* kAddedQuantityJoin =
    " FROM BID_DETAILADDQTY Q JOIN BID_DETAIL D ON D.BP_CD = Q.BP_CD AND "
    "D.BD_DETAILCD = Q.BD_DETAILCD";

// The designed font, or the largest size below it down to kLeastPoints at which the wrapped
// lines fit the height and the first `whole` lines need no wrapping (the least size when none
// does).
report::Font FittedFont(const std::vector<std::string>& lines, report::Font font, double width,
                        double height, std::size_t whole = 0) {
    // A size fits when none of the first `whole` lines is wider than the place unwrapped, and all
    // the wrapped lines together are no taller than the height, with a small tolerance for
    // rounding.
    auto fits = [&] {
        for (std::size_t i = 0; i < whole && i < lines.size(); ++i)
            if (report::TextWidth(font, lines[i]) > width) return false;
        return double(report::WrapLines(lines, font, width).size()) * report::LineHeight(font) <=
               height + 1e-6;
    };
    // Steps down by half a point from the designed size, which is returned unchanged if it already
    // fits. For example, 22 points that first fit at 20.5 stop after three steps. When the size
    // reaches kLeastPoints the loop ends without testing it, so that size is returned whether it
    // fits or not.
    for (; font.size > kLeastPoints; font.size -= 0.5)
        if (fits()) break;
    return font;
}

// A label that wraps its text within its width and the height given, shrinking it if need be.
class TFittedLabel {
public:
    // Keeps the designed font so that every Set fits from it, not from a size an earlier, longer
    // text shrank to; words_ is set again on every row.
    TFittedLabel(report::Label& label, double height) : label_(label), font_(label.font) {
        label_.wordWrap = true;
        label_.height = height;
    }
    // The caption is replaced first, because FittedFont measures that text against the label's own
    // width and height.
    void Set(const std::string& text) {
        label_.caption = text;
        label_.font = FittedFont({text}, font_, label_.width, label_.height);
    }

private:
    report::Label& label_;
    report::Font font_; // as designed
};

// The cover of one total (one row of the query).
class TCoverSheet {
public:
    // The member order matters: rows_ exists before form_, which is given it, and title_ and
    // words_ look their labels up in form_, so they must come after it.
    TCoverSheet(const report::FormDef& def, db::TSqlTable& rows, const TGlobal& g, bool perPart)
        : rows_(rows), form_(def, rows_), global_(g), perPart_(perPart),
          title_(form_.LabelNamed("qrl_Title"), form_.LabelNamed("qrl_Title").height),
          words_(form_.LabelNamed("RLabel10"), form_.LabelNamed("RLabel10").height) {
        // A contract prints the contract title. Only bids get the per-part suffix in onRow.
        const std::string title = g.IsContract() ? kContractTitle : kBidTitle;
        title_.Set(title);
        form_.report.title = title;
        form_.LabelNamed("RLabel8").caption = g.sConstCd;
        // Long texts wrap and shrink to stay clear of the lines below them and of the page's end.
        auto& name = form_.Elements().Get<report::Memo>("RMemo1");
        // WorkNameLines splits a long name into two lines; FittedFont is then asked, with whole =
        // 1, to keep the first line unwrapped.
        name.SetText(WorkNameLines(g.sBidName));
        // The first line holds the bytes the name is split after: it shrinks rather than wrap.
        name.font = FittedFont(name.lines, name.font, name.width, name.height, 1);
        report::Label& chief = form_.LabelNamed("RLabel12");
        // These fitters are temporaries, because the company and its chief stay the same on every
        // page and are set only once. The company's height of kInfoPitch - 1 keeps it clear of the
        // chief's line. The chief may use everything down to the end of the detail band.
        TFittedLabel(form_.LabelNamed("RLabel11"), kInfoPitch - 1).Set(g.sCoName);
        TFittedLabel(chief, form_.report.Detail().height - chief.top).Set(g.sCoChiefName);
        // Runs for each query row and captures this, so the cover must outlive the preview;
        // RunCoverSheet keeps it alive across Preview.
        form_.onRow = [this](report::DataForm& f) {
            const std::string total = f.Rows().Text("TOTALCOST");
            f.LabelNamed("RLabel13").caption = AmountFigures(total);
            words_.Set(AmountWords(total));
            // The title gets the part name only on per-part covers of a bid; a contract keeps its
            // plain title.
            if (perPart_ && !global_.IsContract())
                title_.Set(std::string(kBidTitle) + "(" + Trimmed(f.Rows().Text("BP_NAME")) + ")");
        };
    }
    report::Report& Report() { return form_.report; }

private:
    reports::SqlRows rows_;
    report::DataForm form_;
    const TGlobal& global_;
    bool perPart_;
    TFittedLabel title_;
    TFittedLabel words_;
};

} // namespace

// Rounds with roundl, which rounds half away from zero: "1234.5" gives "1235" and "-2.5" gives
// "-3".
std::string WholeWon(const std::string& total) {
    const std::string text = Trimmed(total);
    if (text.empty()) return "0";
    errno = 0;
    char* end = nullptr;
    long double value = std::strtold(text.c_str(), &end);
    // Anything other than a complete finite number gives "0": text with no digits, trailing
    // characters, infinity or NaN.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return "0";
    value = std::roundl(value);
    // Rounding "-0.4" gives negative zero, which %.0Lf would print as "-0".
    if (value == 0) return "0"; // no "-0"
    char buffer[64];
    // With %.0Lf the value prints with no decimals and no grouping; AmountFigures adds the
    // grouping afterwards.
    std::snprintf(buffer, sizeof buffer, "%.0Lf", value);
    return buffer;
}

std::string AmountFigures(const std::string& total) {
    return "(￦ " + FormatAmountText(WholeWon(total)) + ")";
}

std::string AmountWords(const std::string& total) {
    const std::string whole = WholeWon(total);
    // whole[0] always exists, because WholeWon never returns an empty string. For example, "-5000"
    // becomes "마이너스 " + the words for "5000" + "원정".
    if (whole[0] == '-') return "마이너스 " + AmountInWords(whole.substr(1)) + "원정";
    return AmountInWords(whole) + "원정";
}

std::string WorkNameLines(const std::string& name) {
    // Length is counted in CP949 bytes, so a Korean character counts as two. A name of up to 49
    // bytes stays on one line.
    if (codepage::Cp949Length(name) <= 49) return name;
    // The second line starts exactly where the cut first line ends, so no part of the name is lost
    // or repeated.
    const std::string first = CutTextBytes(name, 51);
    return first + "\n" + name.substr(first.size());
}

// Three cover jobs: the bid total, the total with newly registered items, and one landscape page
// per part.
const std::vector<TCoverDef>& CoverDefs() {
    using T = TCoverTotal;
    // clang-format off
    static const std::vector<TCoverDef> defs = {
        {.name = "bidTotal", .form = FirstPageForm, .total = T::Bid, .organisationKinds = true},
        {.name = "bidTotalWithNewItems", .form = FirstPageForm, .total = T::BidWithNewItems},
        {.name = "partTotals", .form = FirstPageDaeForm, .total = T::PerPart,
         .organisationKinds = true, .overheadUnlessCostAccountType1 = true},
    };
    // clang-format on
    return defs;
}

const TCoverDef& CoverDef(std::string_view name) {
    // An unknown name throws rather than falling back to a default cover.
    return FindDefinition(CoverDefs(), name, "cover sheet");
}

std::string LeftOutKinds(const TCoverDef& def, const TOrgProfile& org,
                         const std::string& costAccountType) {
    // Only covers flagged organisationKinds follow the organisation's profile; all other covers
    // leave out kinds 2 and 3. The text goes straight into a NOT IN list.
    std::string kinds = def.organisationKinds && org.CoverLeavesOutKinds1_9_18()
                            ? "'1', '2', '3', '9', '18'"
                            : "'2', '3'";
    // For example, partTotals with cost account type "2", for an organisation that does not widen
    // the list, gives "'2', '3', '6'".
    if (def.overheadUnlessCostAccountType1 && costAccountType != "1") kinds += ", '6'";
    return kinds;
}

std::string CoverTotalSql(const TCoverDef& def, const TOrgProfile& org,
                          const std::string& costAccountType) {
    const std::string kinds = LeftOutKinds(def, org, costAccountType);
    // Only class S lines count. IFNULL keeps lines without a kind: a NULL kind compared with NOT
    // IN would give NULL and drop the line.
    const std::string statement =
        " FROM BID_DETAIL WHERE BD_CLASS = 'S' AND IFNULL(BD_KIND, '') NOT IN (" + kinds + ")";
    switch (def.total) {
    case TCoverTotal::PerPart:
        // Per part, the three sources are stacked with UNION ALL and summed. Only parts with at
        // least one source row and a name that is not blank appear, in part-code order, one cover
        // page each.
        return "SELECT P.BP_NAME, SUM(X.COST) AS TOTALCOST FROM ("
               "SELECT BP_CD, BD_TCOST AS COST" +
               statement +
               " UNION ALL SELECT BP_CD, BDA_TCOST FROM BID_DETAILADD"
               " UNION ALL SELECT Q.BP_CD, " +
               AddedQuantityCost() + kAddedQuantityJoin +
               ") X JOIN BID_PART P ON P.BP_CD = X.BP_CD WHERE TRIM(IFNULL(P.BP_NAME, '')) <> '' "
               "GROUP BY P.BP_CD ORDER BY P.BP_CD";
    // Items plus newly registered items; added items and added quantities are left out.
    case TCoverTotal::BidWithNewItems:
        return "SELECT (SELECT IFNULL(SUM(BD_TCOST), 0)" + statement +
               ") + (SELECT IFNULL(SUM(BD_TCOST), 0) FROM BID_DETAILNEWREG) AS TOTALCOST";
    case TCoverTotal::Bid:
        break;
    }
    // Each subselect turns an empty result into 0, so this always yields exactly one row, even for
    // an empty bid.
    return "SELECT (SELECT IFNULL(SUM(BD_TCOST), 0)" + statement +
           ") + (SELECT IFNULL(SUM(BDA_TCOST), 0) FROM BID_DETAILADD) + (SELECT IFNULL(SUM(" +
           AddedQuantityCost() + "), 0)" + kAddedQuantityJoin + ") AS TOTALCOST";
}

void RunCoverSheet(TJobContext& job, int) {
    const TGlobal& g = job.global;
    // A job with no def looks up an empty name, which matches no row of the table.
    const TCoverDef& def = CoverDef(job.def ? job.def : "");
    const auto rows =
        job.dm.dbMain->OpenResult(CoverTotalSql(def, g.Profile(), g.sCostAccountType));
    // The opened rows are held here for the cover's whole life, because the form reads them while
    // the preview runs.
    TCoverSheet cover(def.form(), *rows, g, def.total == TCoverTotal::PerPart);
    Preview(cover.Report());
}

} // namespace tw::reports::cover
