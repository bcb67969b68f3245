/*
 * Builds the reason-paper printouts as form definitions and fills one form per document from plain
 * records. Each definition function builds its report::FormDef once into a function-local static,
 * one per org4 variant where there are two, and returns a reference to it. Each constructor wraps
 * that definition in a DataForm over a row source and sets the fixed texts. It also installs a
 * beforePrint handler that lays out the title band with Stack once texts can be measured, and an
 * onRow handler that fills and sizes the detail band for each row. TRecordRows holds the in-memory
 * rows for section lists and proof pages, and FillImagePage lays out each proof page.
 */
#include "reports/reason/ReasonForms.h"

#include "reports/FieldFormats.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace tw::reports::reason {
namespace {

using report::Align;
using report::BandType;
using report::ElementKind;
using report::Font;

// Every full-width element uses this width; in the breakdown the number, text and four money
// columns add up to it exactly.
constexpr double kWidth = 170; // A4 portrait between margins of 20 mm
const report::PageSetup kPage{.top = 15, .bottom = 15, .left = 20, .right = 20};
// A4's 297 mm less both 15 mm margins and 1 mm, so 266 mm; FillImagePage forces the detail band to
// this height so each proof takes one page.
constexpr double kImagePageHeight = 297 - 15 - 15 - 1; // one proof per page

Font Gulim(double size, bool bold = false) {
    return {.family = "굴림", .size = size, .bold = bold};
}

// Places the given rows of elements one below the other from `top`, each row as tall as its
// tallest enabled element, and makes the band end below the last with `bottom` to spare. Runs
// when the band prints, since texts are measured then.
void Stack(report::Band& band, std::vector<std::vector<report::Element*>> rows, double top,
           double gap, double bottom) {
    // Worked example: two rows of 5 mm each with gap 1.5 from top 0 put the first row at 0 and the
    // second at 6.5, leaving y at 13.
    double y = top;
    for (const auto& row : rows) {
        double h = 0;
        for (report::Element* e : row) {
            if (!e->enabled) continue;
            e->top = y;
            h = std::max(h, e->PrintedHeight());
        }
        // A row whose elements are all disabled, or measure 0, adds neither height nor gap, so
        // blank lines close up instead of leaving a hole.
        if (h > 0) y += h + gap;
    }
    // The gap after the last row stays in y, so the band ends at the last row's bottom plus `gap`
    // plus `bottom`.
    band.height = y + bottom;
}

report::Memo& MemoOf(const report::FormElements& e, std::string_view name) {
    return e.Get<report::Memo>(name);
}

// Wraps the title in double quotes and appends the suffix right after the closing quote.
std::string Quoted(const std::string& title, const char* what) {
    return "\"" + title + "\"" + what;
}

// Formats a price of the item as the statement does: grouped, blank when it is no number.
std::string Price(const std::string& text) {
    return AmountField(text);
}

// --- Proof pages, shared by the reason paper's and the saving plan's image forms ------------

// The header lines of a proof page, the image and the message shown instead of it.
std::vector<report::ElementDef> ImagePageElements() {
    std::vector<report::ElementDef> e;
    // These names must match the ones FillImagePage looks up; a page shows at most five header
    // lines.
    const char* lines[] = {"line1", "line2", "line3", "line4", "line5"};
    for (const char* name : lines)
        e.push_back({.kind = ElementKind::Memo, .name = name, .width = kWidth, .height = 5,
                     .wordWrap = true, .autoStretch = true});
    e.push_back({.kind = ElementKind::Rule, .name = "rule", .width = kWidth, .height = 1,
                 .pen = 0.3});
    e.push_back({.kind = ElementKind::Image, .name = "image", .width = kWidth, .height = 200});
    // No kind is given, so this takes ElementDef's default kind; FillImagePage fetches it with
    // LabelNamed, so the two have to agree.
    e.push_back({.name = "message", .width = kWidth, .height = 10, .font = Gulim(12, true),
                 .align = Align::Center, .autoSize = false, .wordWrap = true});
    return e;
}

report::FormDef ImagePageDef(const char* className, const char* title) {
    report::FormDef def{.className = className,
                        .title = title,
                        .page = kPage,
                        .font = Gulim(10),
                        .bands = {{BandType::Detail, kImagePageHeight}},
                        .elements = ImagePageElements()};
    // The front element is line1, so only the first header line prints bold at 12 pt while the
    // others keep the form's 10 pt font.
    def.elements.front().font = Gulim(12, true);
    return def;
}

// Fills the page of the current proof: header lines, then the picture in the rest of the page
// or the message that stands for it.
void FillImagePage(report::DataForm& form, const TProofPage& proof,
                   const std::vector<std::string>& lines) {
    const report::FormElements& e = form.Elements();
    std::vector<std::vector<report::Element*>> rows;
    const char* names[] = {"line1", "line2", "line3", "line4", "line5"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        report::Memo& m = MemoOf(e, names[i]);
        // Lines beyond those given get empty text, and extra lines past the fifth are never read.
        m.SetText(i < lines.size() ? lines[i] : "");
        // Empty or missing lines are disabled, and Stack then gives them no space.
        m.enabled = i < lines.size() && !lines[i].empty();
        rows.push_back({&m});
    }
    report::Shape& rule = e.ShapeNamed("rule");
    rows.push_back({&rule});
    report::Band& band = form.report.Detail();
    // Lays out the header from the band's top with 1.5 mm between rows; this only yields the
    // header height, because the band height is overwritten below.
    Stack(band, rows, 0, 1.5, 0);
    // Example: if each of five lines prints 5 mm tall and the rule 1 mm, Stack ends at 5 × 6.5 +
    // 2.5 = 35, so the image starts at 37 mm and gets 266 − 37 − 2 = 227 mm.
    const double imageTop = band.height + 2;
    // Restores the full page height after Stack shrank the band to the header, so the next proof
    // starts a new page.
    band.height = kImagePageHeight;
    auto& image = e.Get<report::Image>("image");
    report::Label& message = e.LabelNamed("message");
    const bool picture = proof.picture.state == proof::ProofState::Picture;
    image.enabled = picture;
    message.enabled = !picture;
    image.top = imageTop;
    // The 10 mm floor keeps the height positive when the header grows past the page.
    image.height = std::max(10.0, kImagePageHeight - imageTop - 2);
    // The same Image element serves every row, so states other than Picture load empty bytes.
    image.SetBytes(picture ? proof.picture.bytes : std::string());
    // A picture that passed the checks but still does not decode shows the invalid message.
    if (picture && !image.Valid()) {
        image.enabled = false;
        message.enabled = true;
        message.caption = proof::MessageFor(proof::ProofState::Invalid);
    } else {
        // For Picture this is the empty message, and the message element is disabled anyway.
        message.caption = proof::MessageFor(proof.picture.state);
    }
    // The message sits 40 mm below where the image would start.
    message.top = imageTop + 40;
}

// Title band of the flowing forms: a centred bold title that wraps.
report::ElementDef TitleMemo(double size) {
    // Every flowing form looks its title up by the name "title", so this element must keep it.
    return {.kind = ElementKind::Memo, .band = BandType::Title, .name = "title", .width = kWidth,
            .height = 8, .font = Gulim(size, true), .align = Align::Center, .wordWrap = true,
            .autoStretch = true};
}

// A key and its value on one line of the item box; the value wraps.
void AddField(std::vector<report::ElementDef>& e, const char* key, const char* name) {
    // The key label has an empty name, so it cannot be found by name; TReasonPaperForm pairs keys
    // with values by their order in the band instead.
    e.push_back({.band = BandType::Title, .name = "", .caption = key, .left = 4, .width = 26,
                 .height = 5, .autoSize = false});
    // The value starts 2 mm right of the key's end at 30 mm and spans 136 mm, ending 2 mm inside
    // the right edge.
    e.push_back({.kind = ElementKind::Memo, .band = BandType::Title, .name = name, .left = 32,
                 .width = kWidth - 34, .height = 5, .wordWrap = true, .autoStretch = true});
}

} // namespace

std::string TRecordRows::Text(std::string_view column) const {
    // Past the last row this returns empty text without looking the column up, so an unknown
    // column throws only while a row is current.
    if (row_ >= rows_.size()) return {};
    return TextAt(ColumnOf(column));
}

// Linear search; with duplicate column names the first one wins, and a missing name throws
// std::logic_error instead of returning a sentinel.
int TRecordRows::ColumnOf(std::string_view column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == column) return static_cast<int>(i);
    throw std::logic_error("no column " + std::string(column));
}

std::string TRecordRows::TextAt(int column) const {
    if (row_ >= rows_.size()) return {};
    // A negative column converts to a huge unsigned index, so it falls into the empty-text branch,
    // like a column past a short row's end.
    const auto i = static_cast<std::size_t>(column);
    return i < rows_[row_].size() ? rows_[row_][i] : std::string();
}

// --- Cover --------------------------------------------------------------------------------------

const report::FormDef& CoverDef(bool org4) {
    auto make = [](bool four) {
        report::FormDef def{
            .className = four ? "Tprtreasontitle" : "TprtreasonPPStitle",
            .title = "입 찰 금 액 사 유 서",
            .page = kPage,
            .font = Gulim(16),
            .bands = {{BandType::Title, 200}},
            .elements = {
                {.band = BandType::Title, .name = "caption", .caption = "입 찰 금 액 사 유 서",
                 .top = 70, .width = kWidth, .height = 14, .font = Gulim(28, true),
                 .align = Align::Center, .autoSize = false},
                {.kind = ElementKind::Memo, .band = BandType::Title, .name = "work", .top = 110,
                 .width = kWidth, .height = 24, .font = Gulim(16, true), .align = Align::Center,
                 .wordWrap = true},
                {.band = BandType::Title, .name = "trade", .top = 150, .width = kWidth,
                 .height = 10, .font = Gulim(18, true), .align = Align::Center,
                 .autoSize = false}}};
        // Only the organisation-4 cover draws the top-and-bottom rule at 88 mm, between the
        // caption ending at 84 mm and the work name at 110 mm.
        if (four)
            def.elements.push_back({.kind = ElementKind::Rule, .band = BandType::Title,
                                    .top = 88, .width = kWidth, .height = 1.2,
                                    .shape = report::ShapeKind::TopAndBottom, .pen = 0.4});
        return def;
    };
    // Both variants are built on the first call and live for the rest of the program, so the
    // returned references stay valid for every form that holds them.
    static const report::FormDef other = make(false), four = make(true);
    return org4 ? four : other;
}

TReasonCover::TReasonCover(bool org4, const std::string& bidName, const std::string& label)
    : report(CoverDef(org4).className) {
    // The report is created with the definition's class name first, and BuildForm then adds the
    // definition's bands and elements to it.
    const report::FormElements e = report::BuildForm(report, CoverDef(org4));
    // Three lines at most: a longer work name keeps its beginning.
    e.Get<report::Memo>("work").SetText("<" + bidName + ">");
    e.LabelNamed("trade").caption = "[ " + label + " 번 공종 ]";
}

// --- Reason paper ----------------------------------------------------------------------------

const report::FormDef& ReasonPaperDef(bool org4) {
    auto make = [](bool four) {
        report::FormDef def{.className = four ? "Tfrm_rep_ReasonPaperSHPFM"
                                              : "Tfrm_rep_ReasonPaper_Ver5",
                            .title = "입찰금액 사유서",
                            .page = kPage,
                            .font = Gulim(12),
                            .bands = {{BandType::Title, 60},
                                      {BandType::Detail, 16},
                                      {BandType::Summary, 12}},
                            .elements = {}};
        auto& e = def.elements;
        e.push_back(TitleMemo(14));
        e.push_back({.kind = ElementKind::Memo, .band = BandType::Title, .name = "trade",
                     .width = kWidth, .height = 6, .wordWrap = true, .autoStretch = true});
        AddField(e, "공 종 명 :", "name");
        AddField(e, "규    격 :", "size");
        AddField(e, "단    위 :", "unit");
        // The order of these AddField calls fixes the order of the key labels in the title band,
        // which the constructor relies on to pair keys with values.
        if (!four) {
            AddField(e, "수    량 :", "qty");
            AddField(e, "비    고 :", "memo");
            AddField(e, "단    가 :", "prices");
        }
        // The box's top and height here are placeholders; the title band's beforePrint handler
        // sets them around the item lines.
        e.push_back({.kind = ElementKind::Rule, .band = BandType::Title, .name = "box",
                     .width = kWidth, .height = 10, .shape = report::ShapeKind::Rectangle,
                     .pen = 0.3});
        // One reason: its heading, then its text.
        e.push_back({.name = "heading", .top = 3, .width = kWidth, .height = 6,
                     .font = Gulim(12, true), .autoSize = false});
        // The reason text starts 5 mm right of its heading and 10 mm from the band top, below the
        // 6 mm heading at 3 mm.
        e.push_back({.kind = ElementKind::Memo, .name = "reason", .left = 5, .top = 10,
                     .width = kWidth - 5, .height = 5, .wordWrap = true, .autoStretch = true});
        e.push_back({.kind = ElementKind::Memo, .band = BandType::Summary, .name = "files",
                     .top = 6, .width = kWidth, .height = 5, .wordWrap = true,
                     .autoStretch = true});
        return def;
    };
    static const report::FormDef other = make(false), four = make(true);
    return org4 ? four : other;
}

TReasonPaperForm::TReasonPaperForm(bool org4, const std::string& title, const TReasonItem& item,
                                   const TResonPaper& paper,
                                   const std::vector<TReasonHeading>& headings,
                                   const std::vector<std::string>& proofNames)
    : sections_({"HEADING", "TEXT"}), form_(ReasonPaperDef(org4), sections_) {
    const report::FormElements& e = form_.Elements();
    // The long title of the special reasons prints smaller, its texts too.
    const bool small = title == kLongReasonTitle;
    const double textSize = small ? 10 : 12;
    MemoOf(e, "title").font.size = small ? 12 : 14;
    MemoOf(e, "title").SetText(Quoted(title, "에 대한 입찰금액 사유서"));
    MemoOf(e, "trade").SetText("○ 부적정(또는 심사대상) 공종명 : 제 " + item.label + " 공종");
    MemoOf(e, "name").SetText(item.name);
    MemoOf(e, "size").SetText(item.size);
    MemoOf(e, "unit").SetText(item.unit);
    if (!org4) {
        MemoOf(e, "qty").SetText(item.qty);
        MemoOf(e, "memo").SetText(item.memo);
        MemoOf(e, "prices").SetText("재료비 " + Price(item.mPrice) + "  노무비 " +
                                    Price(item.lPrice) + "  경비 " + Price(item.ePrice) +
                                    "  합계 " + Price(item.tPrice));
    }
    // Resets the detail band to the definition's 16 mm.
    form_.report.Detail().height = 16;
    e.LabelNamed("heading").font.size = textSize;
    MemoOf(e, "reason").font.size = textSize;
    MemoOf(e, "files").font.size = textSize;
    // In the organisation-4 form qty, memo and prices do not exist; Find gives null for them and
    // they are skipped.
    for (const char* name : {"trade", "name", "size", "unit", "qty", "memo", "prices"})
        if (auto* m = dynamic_cast<report::Memo*>(e.Find(name))) m->font.size = textSize;

    // The sections: as many as the last heading's reason number says.
    int sections = headings.empty() ? 0 : std::clamp(headings.back().itemId, 0, 6);
    for (int i = 1; i <= sections; ++i) {
        std::string heading;
        for (const TReasonHeading& h : headings)
            if (h.itemId == i) heading = h.title;
        std::string text = paper.reasons[std::size_t(i - 1)];
        // From the fourth reason on, the literal text "null" prints as blank; the first three
        // print it as stored.
        if (i >= 4 && text == "null") text.clear();
        sections_.Add({std::to_string(i) + ". " + heading, text});
    }
    // Runs once per section row and copies the current row's heading and text into the detail
    // elements.
    form_.onRow = [](report::DataForm& f) {
        f.LabelNamed("heading").caption = f.Rows().Text("HEADING");
        f.Elements().Get<report::Memo>("reason").SetText(f.Rows().Text("TEXT"));
    };
    std::string files;
    // Each proof name gets its own line with the same prefix, and there is no line break before
    // the first.
    for (const std::string& name : proofNames) files += (files.empty() ? "" : "\n") + ("파일명 : " + name);
    MemoOf(e, "files").SetText(files);
    // With no proof names the summary memo is disabled.
    MemoOf(e, "files").enabled = !files.empty();

    // The title band stacks its texts; the box frames the item lines.
    report::Band& band = form_.report.TitleBand();
    std::vector<std::vector<report::Element*>> rows{{e.Find("title")}, {e.Find("trade")}};
    std::vector<report::Element*> keys;
    // Only Label elements of the title band are collected, in band order, to serve as the
    // item-line keys.
    for (const auto& el : band.Elements())
        if (auto* l = dynamic_cast<report::Label*>(el.get())) keys.push_back(l);
    std::size_t k = 0;
    for (const char* name : {"name", "size", "unit", "qty", "memo", "prices"})
        if (report::Element* value = e.Find(name)) rows.push_back({keys.at(k++), value});
    report::Shape* box = &e.ShapeNamed("box");
    // Captures the rows and the box pointer by value; the elements they point to belong to form_,
    // so the handler stays valid while the form lives.
    band.beforePrint = [rows, box](report::Band& b, bool&) {
        Stack(b, rows, 0, 2, 0);
        // The item lines sit in a box drawn around them, 2 mm below the trade line.
        for (std::size_t r = 2; r < rows.size(); ++r)
            for (report::Element* el : rows[r]) el->top += 3;
        box->top = rows[2][0]->top - 1.5;
        // The box bottom lands at b.height + 3, which after the 3 mm shift is 2 mm below the last
        // item line.
        box->height = b.height + 3 - box->top;
        // The extra 8 mm leaves 5 mm of space below the box.
        b.height += 8;
    };
}

// --- Unit-price breakdown --------------------------------------------------------------------

namespace {
// Four money columns take 108 mm, leaving the text column 62 mm, or 50 mm when organisation 4 adds
// the 12 mm number column.
constexpr double kMoneyWidth = 27;
const char* const kMoneyTitles[] = {"재 료 비", "노 무 비", "경  비", "합  계"};
// Indexed in parallel with kMoneyTitles: the i-th title heads the column that prints the i-th
// field.
const char* const kMoneyFields[] = {"BDG_MCOST", "BDG_LCOST", "BDG_ECOST", "BDG_TCOST"};
} // namespace

const report::FormDef& BreakdownDef(bool org4) {
    auto make = [](bool four) {
        report::FormDef def{.className = four ? "Tfrm_rep_DangaVerSHP" : "Tfrm_rep_Danga_Ver512",
                            .title = "단가산출서",
                            .page = kPage,
                            .font = Gulim(10),
                            .bands = {{BandType::Title, 30},
                                      {BandType::ColumnHeader, 9},
                                      {BandType::Detail, 7}},
                            .elements = {}};
        auto& e = def.elements;
        e.push_back(TitleMemo(14));
        e.push_back({.kind = ElementKind::Memo, .band = BandType::Title, .name = "trade",
                     .width = kWidth, .height = 5, .wordWrap = true, .autoStretch = true});
        e.push_back({.kind = ElementKind::Memo, .band = BandType::Title, .name = "item",
                     .width = kWidth, .height = 5, .wordWrap = true, .autoStretch = true});
        const double numberWidth = four ? 12 : 0;
        const double textWidth = kWidth - numberWidth - 4 * kMoneyWidth;
        const Font number{.family = "Arial Narrow", .size = 9};
        // Column titles in a box with a rule between the columns.
        e.push_back({.kind = ElementKind::Rule, .band = BandType::ColumnHeader, .width = kWidth,
                     .height = 9, .shape = report::ShapeKind::Rectangle, .pen = 0.3});
        double x = 0;
        // Captures x by reference: each call draws a separator 0.5 mm left of the column start,
        // except for the first column, places the header cell and advances x by the width.
        auto column = [&](const char* title, double width) {
            if (x > 0)
                e.push_back({.kind = ElementKind::Rule, .band = BandType::ColumnHeader,
                             .left = x - 0.5, .width = 1, .height = 9,
                             .shape = report::ShapeKind::VerticalLine});
            report::ElementDef cell = report::CellDef(x, 0, width, 9, Align::Center,
                                                      Gulim(10, true));
            cell.band = BandType::ColumnHeader;
            cell.caption = title;
            e.push_back(cell);
            x += width;
        };
        if (four) column("번호", numberWidth);
        column("산        출        내       용", textWidth);
        for (const char* t : kMoneyTitles) column(t, kMoneyWidth);
        // The detail line: the text wraps and the rules follow its height.
        x = 0;
        if (four) {
            report::ElementDef no = report::CellDef(0, 0, numberWidth, 7, Align::Center);
            no.kind = ElementKind::Field;
            no.field = "BDG_NO";
            // The row number goes through the same amount formatting as the money columns.
            no.format = &AmountField;
            e.push_back(no);
        }
        e.push_back({.kind = ElementKind::Memo, .name = "detail", .left = numberWidth + 1,
                     .top = 1, .width = textWidth - 2, .height = 5, .wordWrap = true,
                     .autoStretch = true});
        for (int i = 0; i < 4; ++i) {
            report::ElementDef cell = report::CellDef(numberWidth + textWidth + i * kMoneyWidth,
                                                      0, kMoneyWidth, 7, Align::Right, number);
            cell.kind = ElementKind::Field;
            cell.field = kMoneyFields[i];
            cell.format = &AmountField;
            // Money cells are inset 0.5 mm on each side so their text clears the column rules.
            cell.left += 0.5;
            cell.width -= 1;
            e.push_back(cell);
        }
        // Seven names cover the most edges: organisation 4 has 0, 12, 62, 89, 116, 143 and 170 mm,
        // and the other variant has six edges without the one at 12.
        static const char* const ruleNames[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
        std::vector<double> edges{0};
        if (four) edges.push_back(numberWidth);
        edges.push_back(numberWidth + textWidth);
        for (int i = 1; i <= 4; ++i) edges.push_back(numberWidth + textWidth + i * kMoneyWidth);
        for (std::size_t i = 0; i < edges.size(); ++i)
            e.push_back({.kind = ElementKind::Rule, .name = ruleNames[i],
                         .left = edges[i] - 0.5, .width = 1, .height = 7,
                         .shape = report::ShapeKind::VerticalLine});
        // This sits at the bottom of the 7 mm minimum line; onRow moves it down when the text
        // wraps.
        e.push_back({.kind = ElementKind::Rule, .name = "bottom", .top = 6.5, .width = kWidth,
                     .height = 1});
        return def;
    };
    static const report::FormDef other = make(false), four = make(true);
    return org4 ? four : other;
}

TBreakdownForm::TBreakdownForm(bool org4, const std::string& title, const TReasonItem& item,
                               report::RowSource& rows)
    : form_(BreakdownDef(org4), rows) {
    const report::FormElements& e = form_.Elements();
    MemoOf(e, "title").SetText(Quoted(title, "에 대한 단가산출서"));
    MemoOf(e, "trade").SetText("○ 부적정(또는 심사대상) 공종명 : 제 " + item.label + " 공종");
    // Example: with no part kind, a size and no unit, the line starts with the name key and then
    // adds the size with three spaces before it.
    std::string line = item.partKind.empty() ? "" : "부문 : " + item.partKind + "   ";
    line += "공종명 : " + item.name;
    if (!item.size.empty()) line += "   규격 : " + item.size;
    if (!item.unit.empty()) line += "   단위 : " + item.unit;
    MemoOf(e, "item").SetText(line);
    report::Band& titleBand = form_.report.TitleBand();
    titleBand.beforePrint = [rows = std::vector<std::vector<report::Element*>>{
                                 {e.Find("title")}, {e.Find("trade")}, {e.Find("item")}}](
                                report::Band& b, bool&) { Stack(b, rows, 0, 2, 2); };
    // The line's text, rules and bottom rule found once, the text's column at the first line.
    std::vector<report::Shape*> rules;
    // Names with no element, such as r6 in the other variant, give null and are left out, so rules
    // holds only the rules that exist.
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5", "r6"})
        if (auto* rule = dynamic_cast<report::Shape*>(e.Find(name))) rules.push_back(rule);
    // The handler holds references into form_'s elements, which live as long as form_.
    form_.onRow = [&detail = e.Get<report::Memo>("detail"), rules,
                   &bottom = e.ShapeNamed("bottom"),
                   text = report::RowColumn("BDG_DETAIL")](report::DataForm& f) mutable {
        detail.SetText(text.Text(f.Rows()));
        // Example: text that prints 5 mm tall from its 1 mm top gives max(7, 7) = 7 mm, and three
        // lines of 15 mm give 17 mm.
        const double h = std::max(7.0, detail.top + detail.PrintedHeight() + 1);
        f.report.Detail().height = h;
        // Every column rule stretches to the line height, and the bottom rule moves to 0.5 mm
        // above the line's end, so wrapped text stays inside the grid.
        for (report::Shape* rule : rules) rule->height = h;
        bottom.top = h - 0.5;
    };
}

// --- Proof image pages -------------------------------------------------------------------------

const report::FormDef& ProofImageDef() {
    static const report::FormDef def = ImagePageDef("Tfrm_Rep_Image_Ver5", "증빙자료인쇄");
    return def;
}

TProofImageForm::TProofImageForm(std::vector<TProofPage> proofs, const std::string& reasonTitle,
                                 const std::string& bidName, const TReasonItem& item)
    : proofs_(std::move(proofs)), rows_({"N"}), form_(ProofImageDef(), rows_) {
    // Each row holds only its proof's index, which gives the form one page per proof and lets
    // onRow find the proof by position.
    for (std::size_t i = 0; i < proofs_.size(); ++i) rows_.Add({std::to_string(i)});
    std::string itemLine = "공 종 명 : " + item.name;
    if (!item.size.empty()) itemLine += " / " + item.size;
    if (!item.unit.empty()) itemLine += " / " + item.unit;
    // Captures this, so the handler reads the proofs_ and rows_ of the object it was built in; the
    // other header texts are copied in.
    form_.onRow = [this, reasonTitle, bidName, itemLine, label = item.label](report::DataForm& f) {
        // rows_.Index() is the row being printed, and at() throws if it ever passes the proofs.
        const TProofPage& proof = proofs_.at(rows_.Index());
        FillImagePage(f, proof,
                      {"증빙자료명 : " + proof.name, "사 유 서 : " + reasonTitle,
                       "공 사 명 : " + bidName, itemLine, "심사공종 : 제 " + label + " 공종"});
    };
}

// --- Saving-plan list --------------------------------------------------------------------------

namespace {
// The order here is the column order, and the plan list's onRow relies on it: the i-th entry's
// field fills memo c<i>.
const report::ColumnDef kPlanColumns[] = {
    {.title = "번호", .width = 14, .align = Align::Center, .field = "BCD_NO1"},
    {.title = "절감시공계획명", .width = 0, .field = "BCD_NAME1"},
    {.title = "적용공법", .width = 55, .field = "BCD_NAME2"},
    {.title = "비고", .width = 35, .field = "BCD_MEMO"},
};
} // namespace

const report::FormDef& PlanListDef() {
    static const report::FormDef def = [] {
        report::FormDef d{.className = "Tfrm_contractdocprt",
                          .title = " 절감시공계획서 작성목록",
                          .page = kPage,
                          .font = Gulim(10),
                          .bands = {{BandType::Title, 30},
                                    {BandType::ColumnHeader, 8},
                                    {BandType::Detail, 7}},
                          .elements = {}};
        auto& e = d.elements;
        e.push_back(TitleMemo(16));
        e.push_back({.kind = ElementKind::Memo, .band = BandType::Title, .name = "subtitle",
                     .width = kWidth, .height = 5, .wordWrap = true, .autoStretch = true});
        const report::ColumnPlaces places = report::PlaceColumns(kPlanColumns, kWidth);
        e.push_back({.kind = ElementKind::Rule, .band = BandType::ColumnHeader, .width = kWidth,
                     .height = 8, .shape = report::ShapeKind::Rectangle, .pen = 0.3});
        // Indexed by column; the fifth rule name is kept for the right edge added after the loop.
        static const char* const memoNames[] = {"c0", "c1", "c2", "c3"};
        static const char* const ruleNames[] = {"v0", "v1", "v2", "v3", "v4"};
        for (std::size_t i = 0; i < std::size(kPlanColumns); ++i) {
            const double left = places.left[i], width = places.width[i];
            report::ElementDef head =
                report::CellDef(left, 0, width, 8, Align::Center, Gulim(10, true));
            head.band = BandType::ColumnHeader;
            head.caption = kPlanColumns[i].title;
            e.push_back(head);
            if (i > 0)
                e.push_back({.kind = ElementKind::Rule, .band = BandType::ColumnHeader,
                             .left = left - 0.5, .width = 1, .height = 8,
                             .shape = report::ShapeKind::VerticalLine});
            // Each cell memo sits 1 mm inside its column on both sides and 1 mm below the line
            // top, taking the column's alignment.
            e.push_back({.kind = ElementKind::Memo, .name = memoNames[i], .left = left + 1,
                         .top = 1, .width = width - 2, .height = 5,
                         .align = kPlanColumns[i].align, .wordWrap = true, .autoStretch = true});
            e.push_back({.kind = ElementKind::Rule, .name = ruleNames[i], .left = left - 0.5,
                         .width = 1, .height = 7, .shape = report::ShapeKind::VerticalLine});
        }
        // The closing rule on the right edge, which the loop does not draw, since it draws each
        // rule at a column's left.
        e.push_back({.kind = ElementKind::Rule, .name = ruleNames[4], .left = kWidth - 0.5,
                     .width = 1, .height = 7, .shape = report::ShapeKind::VerticalLine});
        e.push_back({.kind = ElementKind::Rule, .name = "bottom", .top = 6.5, .width = kWidth,
                     .height = 1});
        return d;
    }();
    return def;
}

TPlanListForm::TPlanListForm(const std::string& label, const std::string& reasonTitle,
                             report::RowSource& rows)
    : form_(PlanListDef(), rows) {
    const report::FormElements& e = form_.Elements();
    MemoOf(e, "title").SetText(" 절감시공계획서 작성목록");
    MemoOf(e, "subtitle").SetText("○ 부적정(또는 심사대상) 공종명 : 제 " + label + " 공종" +
                                  ",  사유서:" + reasonTitle);
    report::Band& titleBand = form_.report.TitleBand();
    titleBand.beforePrint = [rows = std::vector<std::vector<report::Element*>>{
                                 {e.Find("title")}, {e.Find("subtitle")}}](
                                report::Band& b, bool&) { Stack(b, rows, 0, 3, 3); };
    // Sizes each line to its tallest cell: at least 7 mm, otherwise the memo's 1 mm top plus its
    // printed height plus 1 mm.
    form_.onRow = [](report::DataForm& f) {
        const report::FormElements& el = f.Elements();
        double h = 7;
        const char* memos[] = {"c0", "c1", "c2", "c3"};
        for (std::size_t i = 0; i < std::size(memos); ++i) {
            report::Memo& m = el.Get<report::Memo>(memos[i]);
            m.SetText(f.Rows().Text(kPlanColumns[i].field));
            h = std::max(h, m.top + m.PrintedHeight() + 1);
        }
        f.report.Detail().height = h;
        // All five column rules and the bottom rule follow the line height, as in the breakdown.
        for (const char* name : {"v0", "v1", "v2", "v3", "v4"}) el.ShapeNamed(name).height = h;
        el.ShapeNamed("bottom").top = h - 0.5;
    };
}

// --- Saving-plan details ---------------------------------------------------------------------

const report::FormDef& PlanDetailDef() {
    // A plain static definition; its heading sits at 2 mm with the text 8 mm from the band top.
    static const report::FormDef def{
        .className = "Tfrm_contractDetailPrt",
        .title = "절감시공계획서",
        .page = kPage,
        .font = Gulim(11),
        .bands = {{BandType::Title, 30}, {BandType::Detail, 14}},
        .elements = {
            TitleMemo(16),
            {.kind = ElementKind::Memo, .band = BandType::Title, .name = "plan", .width = kWidth,
             .height = 5, .wordWrap = true, .autoStretch = true},
            {.kind = ElementKind::Rule, .band = BandType::Title, .name = "rule", .width = kWidth,
             .height = 1, .pen = 0.3},
            {.name = "heading", .top = 2, .width = kWidth, .height = 6, .font = Gulim(11, true),
             .autoSize = false},
            {.kind = ElementKind::Memo, .name = "text", .left = 8, .top = 8, .width = kWidth - 8,
             .height = 5, .wordWrap = true, .autoStretch = true},
        }};
    return def;
}

TPlanDetailForm::TPlanDetailForm(const std::string& planName, const std::string& method,
                                 const std::vector<TPlanSection>& sections)
    : rows_({"HEADING", "TEXT"}), form_(PlanDetailDef(), rows_) {
    // Sections print in the order given, one detail row each.
    for (const TPlanSection& s : sections) rows_.Add({s.heading, s.text});
    const report::FormElements& e = form_.Elements();
    MemoOf(e, "title").SetText("절감시공계획서");
    std::string plan = "계획명 : " + planName;
    // The method gets its own line only when it is non-empty, so the plan memo then holds one
    // line.
    if (!method.empty()) plan += "\n적용공법 : " + method;
    MemoOf(e, "plan").SetText(plan);
    report::Band& titleBand = form_.report.TitleBand();
    titleBand.beforePrint = [rows = std::vector<std::vector<report::Element*>>{
                                 {e.Find("title")}, {e.Find("plan")}, {e.Find("rule")}}](
                                report::Band& b, bool&) { Stack(b, rows, 0, 3, 2); };
    form_.onRow = [](report::DataForm& f) {
        const report::FormElements& el = f.Elements();
        el.LabelNamed("heading").caption = f.Rows().Text("HEADING");
        report::Memo& text = el.Get<report::Memo>("text");
        const std::string body = f.Rows().Text("TEXT");
        text.SetText(body);
        // An empty text is disabled and the band shrinks to 8 mm, enough for the 6 mm heading at 2
        // mm; otherwise the band is set to a fixed 14 mm.
        text.enabled = !body.empty();
        f.report.Detail().height = body.empty() ? 8 : 14;
    };
}

// --- Saving-plan image pages -------------------------------------------------------------------

const report::FormDef& PlanImageDef() {
    static const report::FormDef def = ImagePageDef("Tfrm_contraImagever79", "절감시공계획 증빙자료");
    return def;
}

TPlanImageForm::TPlanImageForm(std::vector<TProofPage> proofs, const std::string& planName,
                               const std::string& bidName)
    : proofs_(std::move(proofs)), rows_({"N"}), form_(PlanImageDef(), rows_) {
    // As in the reason paper's image form, each row holds its proof's index.
    for (std::size_t i = 0; i < proofs_.size(); ++i) rows_.Add({std::to_string(i)});
    form_.onRow = [this, planName, bidName](report::DataForm& f) {
        const TProofPage& proof = proofs_.at(rows_.Index());
        // Only three header lines are given, so line4 and line5 stay empty and disabled, and the
        // image starts higher on the page than on a reason-paper proof page.
        FillImagePage(f, proof,
                      {"증빙자료명 : " + proof.name, "절감시공계획 : " + planName,
                       "공 사 명 : " + bidName});
    };
}

} // namespace tw::reports::reason
