/*
 * Defines the fixed forms for evidence printouts and the classes that fill them row by row. The
 * forms are: a one-page proof picture with four text lines, the bid-amount reason paper with its
 * amount table, and the proof list in a portrait or a landscape variant. Each definition is built
 * once into a function-local static and passed to a DataForm together with a row source. Each
 * constructor sets the form's onRow hook to the class's OnRow, which lays out the current row.
 * That layout covers wrapped line heights, the picture box, the run-time reason sections, and rule
 * and band heights. TextRows serves proof pages from in-memory maps keyed by upper-cased column
 * names.
 */
#include "reports/evidence/EvidenceForms.h"

#include "reports/FieldFormats.h"
#include "reports/engine/Fonts.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tw::reports::evidence {
namespace {

using report::Align;
using report::BandType;
using report::ElementKind;
using report::ShapeKind;

report::Font Gulim(double points, bool bold = false) {
    return {.family = "굴림", .size = points, .bold = bold};
}

// Only ASCII letters change in the default C locale; other bytes, including those of multibyte
// text, stay as they are. The cast to unsigned char keeps bytes above 127 valid arguments to
// toupper.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// ---- Proof pages --------------------------------------------------------------------------------

constexpr double kPageWidth = 170; // A4 portrait within margins of 20
// The picture box keeps the proportions of the forms' 640 x 823 box.
constexpr double kImageTop = 32; // at least; long lines above push the picture down
// 170 × 823 / 640 ≈ 218.6 mm tall.
constexpr double kImageHeight = kPageWidth * 823.0 / 640.0;
// A4 portrait is 297 mm tall; minus the 15 mm margins that leaves 267, so the band fits on one
// page with 2 mm to spare.
constexpr double kProofBand = 265; // one page within margins of 15
constexpr std::array<const char*, 4> kLineFields = {"L1", "L2", "L3", "L4"};

// These positions are only starting values. OnRow moves the lines, the rule, the picture and the
// message for every row. The lines start at tops 0, 7, 14 and 21, and the first one is 12-point
// bold.
report::FormDef MakeProofPageDef(const char* className, const char* title) {
    using K = ElementKind;
    report::FormDef def{
        .className = className,
        .title = title,
        .page = {.top = 15, .bottom = 15, .left = 20, .right = 20},
        .font = Gulim(10),
        .bands = {{BandType::Detail, kProofBand}},
        .elements = {},
    };
    for (std::size_t i = 0; i < kLineFields.size(); ++i)
        def.elements.push_back({.kind = K::Field,
                                .name = kLineFields[i],
                                .top = i * 7.0,
                                .width = kPageWidth,
                                .font = Gulim(i == 0 ? 12 : 10, i == 0),
                                .autoSize = false,
                                .wordWrap = true,
                                .field = kLineFields[i]});
    // The 1 mm tall element draws its line through its middle, at 29 mm.
    def.elements.push_back({.kind = K::Rule,
                            .name = "rule",
                            .top = 28.5,
                            .width = kPageWidth,
                            .height = 1,
                            .shape = ShapeKind::HorizontalLine,
                            .pen = 0.3});
    def.elements.push_back({.kind = K::Image,
                            .name = "image",
                            .top = kImageTop,
                            .width = kPageWidth,
                            .height = kImageHeight});
    // Centres a 10 mm label on the picture box: 32 + 218.6 / 2 − 5 ≈ 136.3.
    def.elements.push_back({.name = "message",
                            .top = kImageTop + kImageHeight / 2 - 5,
                            .width = kPageWidth,
                            .height = 10,
                            .font = Gulim(12),
                            .align = Align::Center,
                            .autoSize = false,
                            .wordWrap = true});
    return def;
}

// Any class name other than "Trpt_Proof" gets the evidence definition. Both definitions are built
// on the first call.
const report::FormDef& ProofPageDef(const char* className) {
    static const report::FormDef evidence = MakeProofPageDef("Trpt_Evidence", "입찰금액 사유서");
    static const report::FormDef proof = MakeProofPageDef("Trpt_Proof", "증빙서류");
    return std::string_view(className) == "Trpt_Proof" ? proof : evidence;
}

// ---- Evidence report body -----------------------------------------------------------------------

constexpr double kAmountTop = 9;    // the table of amounts below the trade heading
constexpr double kAmountRow = 7;    // one line of it
constexpr double kAmountLabel = 30; // its first column; four amount columns share the rest
// (170 − 30) / 4 = 35 mm per amount column. The table ends at 9 + 4 × 7 = 37 mm: one title row and
// three data rows.
constexpr double kAmountColumn = (kPageWidth - kAmountLabel) / 4;
constexpr double kAmountBottom = kAmountTop + 4 * kAmountRow;
constexpr double kSectionGap = 4;

// Used as the format of the BD_ESTIMATEGJ field, so the stored trade code prints inside the
// heading sentence.
std::string TradeHeading(const std::string& trade) {
    return "○ 부적정 공종 : " + TradeText(trade);
}

// The detail band's height here covers only the amount table. OnRow adds the reason sections under
// it and sets the height again.
report::FormDef MakeEvidenceDef() {
    using K = ElementKind;
    report::FormDef def{
        .className = "Trpt_Evidence",
        .title = "입찰금액 사유서",
        .page = {.top = 15, .bottom = 15, .left = 20, .right = 20},
        .font = Gulim(10),
        .bands = {{BandType::Title, 22}, {BandType::Detail, kAmountBottom + kSectionGap}},
        .elements = {},
    };
    def.elements.push_back({.band = BandType::Title,
                            .caption = "입 찰 금 액 사 유 서",
                            .top = 2,
                            .width = kPageWidth,
                            .font = Gulim(20, true),
                            .align = Align::Center,
                            .autoSize = false});
    def.elements.push_back({.kind = K::Field,
                            .width = kPageWidth,
                            .font = Gulim(11, true),
                            .autoSize = false,
                            .field = "BD_ESTIMATEGJ",
                            .format = &TradeHeading});
    static const std::array<const char*, 5> titles = {"구 분", "재료비", "노무비", "경비", "합계"};
    static const std::array<const char*, 3> rowNames = {"조사금액(A)", "입찰금액(B)",
                                                        "B/A * 100(%)"};
    static const std::array<std::array<const char*, 4>, 3> fields = {{
        {"BE_MSCOST", "BE_LSCOST", "BE_ESCOST", "BE_TSCOST"},
        {"BD_MCOST", "BD_LCOST", "BD_ECOST", "BD_TCOST"},
        {"MPERCENT", "LPERCENT", "EPERCENT", "TPERCENT"},
    }};
    // Column lefts are 0, 30, 65, 100 and 135, with widths 30, 35, 35, 35 and 35, so the last
    // column ends exactly at 170.
    auto left = [](std::size_t column) {
        return column == 0 ? 0.0 : kAmountLabel + double(column - 1) * kAmountColumn;
    };
    auto width = [](std::size_t column) { return column == 0 ? kAmountLabel : kAmountColumn; };
    for (std::size_t c = 0; c < titles.size(); ++c) {
        report::ElementDef title =
            report::CellDef(left(c), kAmountTop, width(c), kAmountRow, Align::Center);
        title.caption = titles[c];
        def.elements.push_back(title);
    }
    for (std::size_t r = 0; r < rowNames.size(); ++r) {
        // The data rows sit at 16, 23 and 30, below the title row at 9.
        const double top = kAmountTop + double(r + 1) * kAmountRow;
        report::ElementDef name = report::CellDef(0, top, kAmountLabel, kAmountRow, Align::Center);
        name.caption = rowNames[r];
        def.elements.push_back(name);
        for (std::size_t c = 1; c < titles.size(); ++c) {
            report::ElementDef cell =
                report::CellDef(left(c), top, width(c), kAmountRow, Align::Right,
                                report::Font{.family = "Arial Narrow", .size = 10}, 1.5);
            cell.kind = K::Field;
            cell.field = fields[r][c - 1];
            // Only the two amount rows are formatted as amounts; the percentage row prints as
            // stored.
            if (r < 2) cell.format = &reports::AmountField;
            def.elements.push_back(cell);
        }
    }
    // The frame is drawn as one rectangle plus inner lines. Each line element is 1 mm wide or tall
    // and offset by −0.5, so the line through its middle falls exactly on the boundary. For
    // example, r = 1 gives top 15.5 and a line at 16.
    def.elements.push_back({.kind = K::Rule,
                            .top = kAmountTop,
                            .width = kPageWidth,
                            .height = 4 * kAmountRow,
                            .shape = ShapeKind::Rectangle,
                            .pen = 0.3});
    for (int r = 1; r < 4; ++r)
        def.elements.push_back({.kind = K::Rule,
                                .top = kAmountTop + r * kAmountRow - 0.5,
                                .width = kPageWidth,
                                .height = 1,
                                .shape = ShapeKind::HorizontalLine});
    // The vertical lines are placed the same way, at left(c) − 0.5, so each falls on a column's
    // left edge: 30, 65, 100 and 135.
    for (std::size_t c = 1; c < titles.size(); ++c)
        def.elements.push_back({.kind = K::Rule,
                                .left = left(c) - 0.5,
                                .top = kAmountTop,
                                .width = 1,
                                .height = 4 * kAmountRow,
                                .shape = ShapeKind::VerticalLine});
    return def;
}

const report::FormDef& EvidenceDef() {
    static const report::FormDef def = MakeEvidenceDef();
    return def;
}

// The run-time elements of the reason sections and the proof list.
const report::ElementDef kHeadingDef{
    .width = kPageWidth, .font = Gulim(10, true), .autoSize = false};
// The reason texts are indented 5 mm (the left passed to addText) and are 5 mm narrower, so they
// still end at the page's right edge.
const report::ElementDef kTextDef{
    .width = kPageWidth - 5, .font = Gulim(10), .autoSize = false, .wordWrap = true};

// ---- Proof lists --------------------------------------------------------------------------------

constexpr double kListLine = 1.0; // padding above and below a row's lines
// Ten names cover the left edges of the nine list columns plus the right edge. The name at index
// columns.size() is the right-edge rule.
constexpr std::array<const char*, 10> kRuleNames = {"v0", "v1", "v2", "v3", "v4",
                                                    "v5", "v6", "v7", "v8", "v9"};

// `pps` selects the wider column widths and 9-point numbers instead of 8-point ones.
std::vector<report::ColumnDef> ListColumns(bool pps) {
    const Align l = Align::Left, c = Align::Center, r = Align::Right;
    // Organisations 1 and 4 print across a landscape page with room for the texts; amounts of
    // fifteen digits keep to one line in both.
    auto w = [pps](double wide, double narrow) { return pps ? wide : narrow; };
    const report::Font number{.family = "Arial Narrow", .size = pps ? 9.0 : 8.0};
    return {
        {"번호", w(15, 10), c, std::nullopt, false, "NO"},
        {"증빙내용", 0, l, std::nullopt, true, "CONTENT"},
        {"설계내용", w(36, 27), r, number, true, "DESIGNVALUE"},
        {"입찰내용", w(36, 27), r, number, true, "BIDVALUE"},
        {"근거(출처)", w(30, 18), l, std::nullopt, true, "SOURCE"},
        {"증빙서류명", w(36, 24), l, std::nullopt, true, "PROOFNAME"},
        {"용량", w(20, 16), r, number, true, "FILESIZE"},
        {"등록일자", w(24, 18), c, std::nullopt, true, "REGDATE"},
        {"비고", w(28, 18), l, std::nullopt, true, "MEMO"},
    };
}

report::FormDef MakeListDef(bool pps) {
    using K = ElementKind;
    const report::PageSetup page = {.orientation = pps ? report::Orientation::Landscape
                                                       : report::Orientation::Portrait,
                                    .top = 15,
                                    .bottom = 15,
                                    .left = 10,
                                    .right = 10};
    // 297 − 20 = 277 mm on the landscape page, 210 − 20 = 190 mm on the portrait one.
    const double width = page.PrintWidth();
    const auto columns = ListColumns(pps);
    const report::ColumnPlaces places = report::PlaceColumns(columns, width, 20);
    report::Frame all;
    all.All(true);
    report::FormDef def{
        .className = pps ? "Tfrm_proofinfoprintpps" : "Tfrm_proofinfoprint",
        .title = "",
        .page = page,
        .font = Gulim(pps ? 9 : 8),
        .bands = {{BandType::Title, 24}, {BandType::ColumnHeader, 8, all}, {BandType::Detail, 7}},
        .elements = {},
    };
    def.elements.push_back({.band = BandType::Title,
                            .name = "title",
                            .top = 2,
                            .width = width,
                            .font = Gulim(16, true),
                            .align = Align::Center,
                            .autoSize = false});
    def.elements.push_back({.band = BandType::Title,
                            .name = "subtitle",
                            .top = 15,
                            .width = width,
                            .font = Gulim(10),
                            .autoSize = false});
    for (std::size_t i = 0; i < columns.size(); ++i) {
        report::ElementDef head =
            report::CellDef(places.left[i], 0, places.width[i], 8, Align::Center);
        head.band = BandType::ColumnHeader;
        head.caption = columns[i].title;
        def.elements.push_back(head);
        // Inside the header only the lines between columns are drawn; the outer edges come from
        // the band's full frame.
        if (i > 0)
            def.elements.push_back({.kind = K::Rule,
                                    .band = BandType::ColumnHeader,
                                    .left = places.left[i] - 0.5,
                                    .width = 1,
                                    .height = 8,
                                    .shape = ShapeKind::VerticalLine});
    }
    // The defaults fit a one-line row 7 mm tall. The cells span 1 to 6 mm, the column rules are 7
    // mm tall, and the bottom rule at 6.5 draws at 7. OnRow resizes all of them to the tallest
    // wrapped cell.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        report::ElementDef cell = report::CellDef(places.left[i], kListLine, places.width[i], 5,
                                                  columns[i].align, columns[i].font);
        cell.kind = K::Field;
        cell.field = columns[i].field;
        cell.wordWrap = true;
        cell.valign = report::VAlign::Top;
        def.elements.push_back(cell);
        def.elements.push_back({.kind = K::Rule,
                                .name = kRuleNames[i],
                                .left = places.left[i] - 0.5,
                                .width = 1,
                                .height = 7,
                                .shape = ShapeKind::VerticalLine});
    }
    def.elements.push_back({.kind = K::Rule,
                            .name = kRuleNames[columns.size()],
                            .left = width - 0.5,
                            .width = 1,
                            .height = 7,
                            .shape = ShapeKind::VerticalLine});
    def.elements.push_back({.kind = K::Rule,
                            .name = "bottom",
                            .top = 6.5,
                            .width = width,
                            .height = 1,
                            .shape = ShapeKind::HorizontalLine});
    return def;
}

const report::FormDef& ListDef(bool pps) {
    static const report::FormDef plain = MakeListDef(false);
    static const report::FormDef wide = MakeListDef(true);
    return pps ? wide : plain;
}

} // namespace

std::string TradeText(const std::string& trade) {
    return "제 " + trade + " 공종";
}

// ---- TextRows -----------------------------------------------------------------------------------

void TextRows::Add(Row row) {
    Row upper;
    // Upper-casing the keys makes Text lookups case-insensitive. When two keys differ only in
    // case, emplace keeps the first.
    for (auto& [k, v] : row) upper.emplace(Upper(k), std::move(v));
    rows_.push_back(std::move(upper));
}

std::string TextRows::Text(std::string_view column) const {
    // Both a position past the last row and a missing column yield an empty string.
    if (at_ >= rows_.size()) return {};
    const auto it = rows_[at_].find(Upper(column));
    return it == rows_[at_].end() ? std::string() : it->second;
}

// ---- TProofPages --------------------------------------------------------------------------------

TProofPages::TProofPages(const char* className, std::vector<TProofPage> pages, bool evidenceReport)
    : pages_(std::move(pages)), evidenceReport_(evidenceReport),
      form_(ProofPageDef(className), rows_) {
    // Each page becomes one row with columns L1 to L4. Lines past the fourth are dropped, and a
    // page with fewer lines leaves the later columns absent, so they read as empty.
    for (const TProofPage& page : pages_) {
        TextRows::Row row;
        for (std::size_t i = 0; i < kLineFields.size() && i < page.lines.size(); ++i)
            row[kLineFields[i]] = page.lines[i];
        rows_.Add(std::move(row));
    }
    form_.onRow = [this](report::DataForm&) { OnRow(); };
}

void TProofPages::OnRow() {
    // The current row's index selects the matching page's picture, because each row was added from
    // pages_ in the same order.
    const proof::ProofPicture& picture = pages_[rows_.Index()].picture;
    auto& image = form_.Elements().Get<report::Image>("image");
    report::Label& message = form_.LabelNamed("message");
    // The lines wrap to the page's width; the picture takes what is left below them.
    double top = 0;
    // Each line is given the height of its wrapped lines, at least one, and the lines are stacked
    // with 1.5 mm between them. The rule goes where the stack ends.
    for (const char* field : kLineFields) {
        report::Label& line = form_.LabelNamed(field);
        const std::size_t count = report::WrapLines({line.caption}, line.font, line.width).size();
        line.top = top;
        line.height = double(std::max<std::size_t>(count, 1)) * report::LineHeight(line.font);
        top += line.height + 1.5;
    }
    form_.ShapeNamed("rule").top = top;
    // The picture stays at least 3.5 mm below the rule and never above kImageTop. Its height is
    // clipped so it ends 1 mm inside the band. Example: a stack ending at 60 gives top 63.5 and
    // height min(218.6, 265 − 1 − 63.5) = 200.5.
    image.top = std::max(kImageTop, top + 3.5);
    image.height = std::min(kImageHeight, kProofBand - 1 - image.top);
    message.top = image.top + image.height / 2 - 5;
    // Only a picture state shows the image. Otherwise its bytes are cleared and the message for
    // that state prints centred in the box.
    const bool shown = picture.state == proof::ProofState::Picture;
    image.SetBytes(shown ? picture.bytes : std::string());
    image.enabled = shown;
    message.caption = proof::MessageFor(picture.state, evidenceReport_);
    message.enabled = !shown;
}

// ---- TEvidenceBody ------------------------------------------------------------------------------

TEvidenceBody::TEvidenceBody(db::TSqlTable& rows, db::TSqlDatabase& headings,
                             TEvidenceSettings settings)
    : headings_(headings), settings_(std::move(settings)), rows_(rows),
      form_(EvidenceDef(), rows_) {
    form_.onRow = [this](report::DataForm&) { OnRow(); };
}

void TEvidenceBody::OnRow() {
    report::Band& band = form_.report.Detail();
    // Removing the previous row's run-time labels keeps the reason sections of different rows from
    // piling up in the band.
    band.RemoveRunTimeElements();
    // Headings of the reason sections: the items of the reason group named by the title.
    headings_.AddTextParam(":title", rows_.Text("BR_TITLE"));
    // Finds the group row (item 0) whose title matches this row's BR_TITLE, then returns the items
    // of that group in BR_ORDER. These items become the section headings, keyed by item id.
    const auto items = headings_.OpenResult(
        "SELECT BR_ITEMID, BR_TITLE FROM BID_REASON WHERE BR_ITEMID > 0 AND BR_REASONID IN "
        "(SELECT BR_REASONID FROM BID_REASON WHERE BR_ITEMID = 0 AND BR_TITLE = :title) "
        "ORDER BY BR_ORDER");
    std::map<long long, std::string> heading;
    for (; !items->AtEnd(); items->StepForward()) heading[items->IntegerAt(0)] = items->TextAt(1);

    // One line height, taken from the 10-point text font, is used for the bold 10-point headings
    // as well.
    const double line = report::LineHeight(*kTextDef.font);
    double top = kAmountBottom + kSectionGap;
    // Places a label at the running top, gives it the height of its wrapped lines (headings count
    // as one line), and advances the top by that height plus 1 mm. Example: a reason that wraps to
    // 3 lines at 4 mm each is 12 mm tall and moves the top down 13 mm.
    auto addText = [&](const report::ElementDef& def, const std::string& text, double left) {
        auto& label = static_cast<report::Label&>(report::AddElementAt(band, def, text, left, top));
        const std::size_t lines =
            def.wordWrap ? report::WrapLines({text}, label.font, label.width).size() : 1;
        label.height = double(std::max<std::size_t>(lines, 1)) * line;
        top += label.height + 1;
    };
    for (int i = 1; i <= settings_.reasonSections; ++i) {
        std::string text = rows_.Text("BR_REASON" + std::to_string(i));
        if (text == "null") text.clear();
        // A section whose item id has no heading row still prints its number, followed by an empty
        // title.
        addText(kHeadingDef, std::to_string(i) + ". " + heading[i], 0);
        addText(kTextDef, text, 5);
        // This adds to the 1 mm that addText already left, so each section ends kSectionGap below
        // its text.
        top += kSectionGap - 1;
    }
    addText(kHeadingDef, "증빙서류", 0);
    // The proofs are those of one reason paper: listed under that paper only.
    if (rows_.Text("BR_NO") == settings_.proofsOf)
        for (const std::string& name : settings_.proofNames) addText(kTextDef, "- " + name, 5);
    // The band grows to hold every section plus a final gap, so rows with long reasons take more
    // room.
    band.height = top + kSectionGap;
}

// ---- TProofList ---------------------------------------------------------------------------------

TProofList::TProofList(bool pps, db::TSqlTable& rows, const std::string& title,
                       const std::string& subtitle)
    : pps_(pps), rows_(rows), form_(ListDef(pps), rows_) {
    form_.report.title = title;
    form_.LabelNamed("title").caption = title;
    form_.LabelNamed("subtitle").caption = subtitle;
    form_.onRow = [this](report::DataForm&) { OnRow(); };
}

void TProofList::OnRow() {
    // A row is as tall as its longest text wraps.
    std::size_t lines = 1;
    double lineHeight = 0;
    for (const auto& bound : form_.Elements().Fields(BandType::Detail)) {
        lineHeight = report::LineHeight(bound.label->font);
        lines = std::max(
            lines, report::WrapLines({bound.label->caption}, bound.label->font, bound.label->width)
                       .size());
    }
    // The height adds 1 mm of padding above and below the text. Example: 3 lines at 3.5 mm give
    // 12.5 mm; the labels get 10.5 mm, the rules 12.5 mm, and the bottom rule's top 12.0, so it
    // draws at 12.5.
    const double height = double(lines) * lineHeight + 2 * kListLine;
    for (const auto& bound : form_.Elements().Fields(BandType::Detail))
        bound.label->height = height - 2 * kListLine;
    // The `<=` bound reaches the right-edge rule as well, one past the last column.
    for (std::size_t i = 0; i <= ListColumns(pps_).size(); ++i)
        form_.ShapeNamed(kRuleNames[i]).height = height;
    form_.ShapeNamed("bottom").top = height - 0.5;
    form_.report.Detail().height = height;
}

} // namespace tw::reports::evidence
