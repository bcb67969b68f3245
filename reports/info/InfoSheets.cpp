/*
 * Builds the report forms of the bid information sheets from a layout table, fills their values
 * from the settings and the database, and previews either one sheet or a print set of two.
 * `MakeForm` turns each `kLayouts` row into a form definition, and `FormOf` builds all of them
 * once. `TInfoSheet` binds one definition to the parts' rows, writes the company and basic-data
 * values, and grows rows to fit wrapped text through `TGrowingRows`. `RunInfoSheet` asks the
 * organisation profile which form it prints and resolves that name through `InfoDefs`.
 */
#include "reports/info/InfoSheets.h"

#include "base/Text.h"
#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "reports/Preview.h"
#include "reports/SqlRows.h"
#include "reports/engine/Fonts.h"
#include "reports/engine/Form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::reports::info {
namespace {

using report::Align;
using report::BandType;
using report::ElementKind;
using F = TInfoForm;

constexpr double kWidth = 190;       // A4 portrait within margins of 10
constexpr double kCaptionWidth = 48; // the shaded caption cells
constexpr double kRow = 8;
constexpr double kTextPad = 0.8;   // above and below the lines of a grown row
constexpr double kCompanyTop = 10; // the first line of the company's section (title band)
constexpr double kBasicTop = 14;   // the first line of the basic data (summary band)
constexpr std::uint32_t kShade = 0xF2F2F2;
constexpr const char* kTitle = "공사 기초 정보";

// The fields of the basic data a layout carries.
enum : unsigned {
    // One bit per optional line group of `kBasicLines`. A line whose `field` is 0 is printed on
    // every layout, and any other line only when its bit is in the layout's `fields`.
    kNotice = 1u << 0,
    kConst = 1u << 1,
    kName = 1u << 2,
    kClose = 1u << 3,
    kJudge = 1u << 4,
    kOrderer = 1u << 5,
    kDemandInfo = 1u << 6, // the demand side's second department line from the bid header table
    kDemand = 1u << 7,     // the demand side, the orderer, the statement round, the alternative
};

// Writers sheets carry the company section, the grid of part writers and the basic data. Contacts
// sheets carry only a detail band of name and telephone pairs.
enum class TSheetKind { Writers, Contacts };

// For Contacts layouts `MakeForm` returns before it reads `partsHeading` or `fields`, so those
// rows leave both at their defaults.
struct TLayout {
    F form;
    const char* className;
    const char* title;
    TSheetKind kind;
    const char* partsHeading = "공종별 내역작성자 정보";
    unsigned fields = 0;
};

// The lines most layouts share; Prt14 is the only row that drops `kNotice` and `kClose` from it.
constexpr unsigned kBasic = kNotice | kConst | kName | kClose | kOrderer;

// One row per form. `FormOf` builds its definitions in this same order and finds them by position,
// so the two must match. An empty title gives that form no title.
const TLayout kLayouts[] = {
    {F::Prt, "Tqrep_prt", kTitle, TSheetKind::Writers, "공종별 내역작성자 정보",
     kBasic | kJudge | kDemandInfo},
    {F::Prt0, "Tqrep_prt0", "", TSheetKind::Writers, "공종별 내역작성자 정보", kBasic},
    {F::Prt1, "Tqrep_prt1", kTitle, TSheetKind::Writers, "부문별 내역작성자 정보",
     kBasic | kDemand},
    {F::Prt2, "Tqrep_prt2", kTitle, TSheetKind::Writers, "공종별 내역작성자 정보",
     kBasic | kJudge | kDemand},
    {F::Prt3, "Tqrep_prt3", kTitle, TSheetKind::Writers, "공종별 내역작성자 정보", kBasic | kJudge},
    {F::Prt4, "Tqrep_prt4", kTitle, TSheetKind::Contacts},
    {F::Prt14, "Tqrep_prt14", kTitle, TSheetKind::Writers, "공종별 내역작성자 정보",
     kConst | kName | kJudge | kOrderer},
    {F::Prt33, "Tqrep_prt33", "", TSheetKind::Writers, "공종별 내역작성자 정보", kBasic},
    {F::Prt661, "Tqrep_prt661", kTitle, TSheetKind::Writers, "공종별 내역작성자 정보",
     kBasic | kDemand},
    {F::Prt662, "Tqrep_prt662", kTitle, TSheetKind::Contacts},
    {F::Prt663, "Tqrep_prt663", "", TSheetKind::Writers, "부문별 내역작성자 정보",
     kBasic | kDemand},
};

// Linear search. A form with no row is a programming error.
const TLayout& LayoutOf(F form) {
    for (const TLayout& l : kLayouts)
        if (l.form == form) return l;
    throw std::logic_error("no information sheet layout");
}

// One caption and value line of a section; the value comes from the settings unless the form
// fills it itself (member null).
struct TLine {
    // A bit of the layout's `fields`, or 0 for a line every layout prints.
    unsigned field;
    const char* caption;
    // The element names the form gives the caption and value cells, and `TInfoSheet` looks them up
    // later.
    const char* captionName;
    const char* valueName;
    // Null for lines that `TInfoSheet` fills by hand: the split registration number, the judge way
    // and the demand lines taken from the bid header table.
    std::string TGlobal::*member;
    // Address and work name get 12 instead of 8, so they have room for a second line before the
    // row has to grow.
    double height = kRow;
    const char* frameName = ""; // of the value's frame, where the form reaches it
};

// All 0, so every Writers layout prints the whole company section.
const TLine kCompanyLines[] = {
    {0, "상      호", "cap_sCoName", "qrl_sCoName", &TGlobal::sCoName},
    {0, "대  표  자", "cap_sCoChiefName", "qrl_sCoChiefName", &TGlobal::sCoChiefName},
    {0, "사업자등록번호", "cap_sCoRegNo", "qrl_sCoRegNo", nullptr},
    {0, "주      소", "cap_sCoAddress", "qrl_sCoAddress", &TGlobal::sCoAddress, 12},
};

// Printed in this order and filtered by the layout's `fields`. For example, Prt3 (`kBasic |
// kJudge`) prints notice, management number, name, close, judge way and the three orderer lines.
const TLine kBasicLines[] = {
    {kNotice, "입찰공고번호", "cap_sBidNotiCd", "qrl_sBidNotiCd", &TGlobal::sBidNotiCd},
    {kConst, "공사관리번호", "cap_sConstCd", "qrl_sConstCd", &TGlobal::sConstCd},
    {kName, "공  사  명", "cap_sBidName", "qrl_sBidName", &TGlobal::sBidName, 12},
    {kClose, "입찰마감일시", "cap_tBidCloseDate", "qrl_tBidCloseDate", &TGlobal::tBidCloseDate},
    {kJudge, "심사방법", "cap_judgeWay", "qrl_judgeWay", nullptr, kRow, "frm_judgeWay"},
    {kDemand, "발주기관", "cap_sOrderOrg", "qrl_sOrderOrg", &TGlobal::sOrderOrg},
    {kOrderer, "발주기관 담당부서", "cap_sMainDept", "qrl_sMainDept", &TGlobal::sMainDept},
    {kOrderer, "발주기관 담당자", "cap_sChgrName", "qrl_sChgrName", &TGlobal::sChgrName},
    {kOrderer, "발주기관 전화번호", "cap_sChgrTel", "qrl_sChgrTel", &TGlobal::sChgrTel},
    {kDemandInfo, "수요기관 담당부서", "cap_BI_DemDept", "qrl_BI_DemDept", nullptr},
    {kDemandInfo, "수요기관 담당자", "cap_BI_DEMCHGRNAME", "qrl_BI_DEMCHGRNAME", nullptr},
    {kDemandInfo, "수요기관 전화번호", "cap_BI_DEMCHGRTEL", "qrl_BI_DEMCHGRTEL", nullptr},
    {kDemand, "수요기관", "cap_sDemName", "qrl_sDemName", &TGlobal::sDemName},
    {kDemand, "수요기관 담당부서", "cap_sDemDept", "qrl_sDemDept", &TGlobal::sDemDept},
    {kDemand, "수요기관 담당자", "cap_sDemChgrName", "qrl_sDemChgrName", &TGlobal::sDemChgrName},
    {kDemand, "수요기관 전화번호", "cap_sDemChgrTel", "qrl_sDemChgrTel", &TGlobal::sDemChgrTel},
    {kDemand, "공사내역차수", "cap_sEmCd", "qrl_sEmCd", &TGlobal::sEmCd},
    {kDemand, "대안입찰여부", "cap_sAlterYN", "qrl_sAlterYN", &TGlobal::sAlterYN},
};

// Formatters for the detail fields. Each receives the column's text and returns what is printed,
// here the part kind's name joined to a fixed caption suffix.
std::string TrimmedField(const std::string& text) {
    return Trimmed(text);
}
std::string WriterCaption(const std::string& code) {
    return bid::PartKindName(code) + " 작성자";
}
std::string ContactNameCaption(const std::string& code) {
    return bid::PartKindName(code) + " 담당자명";
}
std::string ContactTelCaption(const std::string& code) {
    return bid::PartKindName(code) + " 담당자연락처";
}

report::Font Gulim(double points, bool bold = false) {
    return {.family = "굴림", .size = points, .bold = bold};
}

// A frame drawn on all four sides.
report::Frame Box() {
    report::Frame f;
    f.All(true);
    return f;
}

// A bold heading that spans the full grid width and does not size itself to its text.
report::ElementDef Heading(BandType band, const char* caption, double top) {
    return {.band = band,
            .caption = caption,
            .top = top,
            .width = kWidth,
            .font = Gulim(11, true),
            .autoSize = false};
}

// A cell of the grid: framed, its text centred vertically and wrapped at its width (the row
// grows to hold the lines).
report::ElementDef Cell(BandType band, const char* name, const char* caption, double left,
                        double top, double width, double height, Align align = Align::Left) {
    return {.band = band,
            .name = name,
            .caption = caption,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .align = align,
            .valign = report::VAlign::Center,
            .autoSize = false,
            .wordWrap = true,
            .frame = Box()};
}

// Adds a cell; a left-aligned one gets its frame drawn apart and its text inset from it.
void Add(std::vector<report::ElementDef>& e, report::ElementDef cell, const char* frameName = "") {
    // Centred cells keep their own frame and are pushed as they are.
    if (cell.align != Align::Left) {
        e.push_back(cell);
        return;
    }
    // The frame becomes a separate rectangle at the cell's full bounds. It carries `frameName` so
    // that the form can find and disable it, as is done for `frm_judgeWay`.
    e.push_back({.kind = ElementKind::Rule,
                 .band = cell.band,
                 .name = frameName,
                 .left = cell.left,
                 .top = cell.top,
                 .width = cell.width,
                 .height = cell.height,
                 .shape = report::ShapeKind::Rectangle});
    // For example, a value cell at left 48 and width 142 gets its rectangle over 48 to 190, while
    // its text runs from 49.5 with width 139.
    constexpr double kInset = 1.5;
    cell.frame = {};
    cell.left += kInset;
    cell.width -= 2 * kInset;
    e.push_back(cell);
}

// Caption and value cells of the lines; the top of the next line.
double AddLines(std::vector<report::ElementDef>& e, BandType band, double top, const TLine* begin,
                const TLine* end, unsigned fields) {
    for (const TLine* l = begin; l != end; ++l) {
        // Skips lines whose bit the layout does not carry. Their elements never exist, so setting
        // their values later finds nothing.
        if (l->field != 0 && (fields & l->field) == 0) continue;
        e.push_back(Cell(band, l->captionName, l->caption, 0, top, kCaptionWidth, l->height,
                         Align::Center));
        Add(e, Cell(band, l->valueName, "", kCaptionWidth, top, kWidth - kCaptionWidth, l->height),
            l->frameName);
        // For example, the company lines from top 10 take 8 + 8 + 8 + 12, which returns 46.
        top += l->height;
    }
    return top;
}

// A detail cell bound to a query column through `field` and passed through `format`. `shaded` only
// centres it; the grey comes later from a `cap_` name prefix.
report::ElementDef FieldCell(const char* name, const char* field, report::Formatter format,
                             double left, double top, double width, bool shaded = false) {
    report::ElementDef def = Cell(BandType::Detail, name, "", left, top, width, kRow,
                                  shaded ? Align::Center : Align::Left);
    def.kind = ElementKind::Field;
    def.field = field;
    def.format = format;
    return def;
}

report::FormDef MakeForm(const TLayout& layout) {
    using B = BandType;
    report::FormDef def{
        .className = layout.className,
        .title = layout.title,
        .page = {.top = 12, .bottom = 10, .left = 10, .right = 10},
        .font = Gulim(9),
        .bands = {},
        .elements = {},
    };
    auto& e = def.elements;
    // The page number label, whose caption is written at print time by the sheet's footer handler.
    e.push_back({.band = B::PageFooter,
                 .name = "qrl_page",
                 .top = 2,
                 .width = kWidth,
                 .align = Align::Center,
                 .autoSize = false});
    if (layout.kind == TSheetKind::Contacts) {
        // Two rows of 8 plus 3 of spacing give a detail band of 19 per part.
        def.bands = {{B::Title, 12}, {B::Detail, 2 * kRow + 3}, {B::PageFooter, 8}};
        e.push_back(Heading(B::Title, "공종별 담당자 정보", 2));
        Add(e,
            FieldCell("cap_chgrName", "BP_PARTCD", &ContactNameCaption, 0, 0, kCaptionWidth, true));
        Add(e, FieldCell("qrl_chgrName", "BP_CHGRNAME", &TrimmedField, kCaptionWidth, 0,
                         kWidth - kCaptionWidth));
        Add(e, FieldCell("cap_chgrTel", "BP_PARTCD", &ContactTelCaption, 0, kRow, kCaptionWidth,
                         true));
        Add(e, FieldCell("qrl_chgrTel", "BP_CHGRTEL", &TrimmedField, kCaptionWidth, kRow,
                         kWidth - kCaptionWidth));
        return def;
    }
    // The company, then the writers of the parts, then the basic data.
    e.push_back(Heading(B::Title, "입찰 업체 정보", 2));
    // The title band ends 2 below the last company line, so it is 48 with the lines as designed.
    const double companyEnd =
        AddLines(e, B::Title, kCompanyTop, std::begin(kCompanyLines), std::end(kCompanyLines), 0);
    e.push_back(Heading(B::ColumnHeader, layout.partsHeading, 4));
    // The widths add up to 190, so the grid fills `kWidth`.
    constexpr double kColumns[] = {kCaptionWidth, 40, 50, 52}; // 구분, 등급, 성명, 전화번호
    constexpr const char* kColumnTitles[] = {"구  분", "등  급", "성  명", "전화번호"};
    double left = 0;
    // The column captions sit at 12 under the heading at 4, and the column header band is 12 + 8 =
    // 20 high.
    for (std::size_t i = 0; i < 4; ++i) {
        e.push_back(Cell(B::ColumnHeader, "cap_column", kColumnTitles[i], left, 12, kColumns[i],
                         kRow, Align::Center));
        left += kColumns[i];
    }
    // The detail cells are placed at top 0, one grid row per part row, and their left edges are
    // the running sums of `kColumns`.
    Add(e, FieldCell("qrl_grade", "BP_PARTCD", &WriterCaption, 0, 0, kColumns[0], true));
    Add(e, FieldCell("qrl_grade2", "BP_MAKERGRADE", &TrimmedField, kColumns[0], 0, kColumns[1]));
    Add(e, FieldCell("qrl_name2", "BP_MAKERNAME", &TrimmedField, kColumns[0] + kColumns[1], 0,
                     kColumns[2]));
    Add(e, FieldCell("qrl_tel2", "BP_MAKERTEL", &TrimmedField,
                     kColumns[0] + kColumns[1] + kColumns[2], 0, kColumns[3]));
    // The basic data starts at `kBasicTop`, below this heading at 6. `TGrowingRows` for the
    // summary starts at 14 as well, so the heading is never moved.
    e.push_back(Heading(B::Summary, kTitle, 6));
    const double summaryEnd = AddLines(e, B::Summary, kBasicTop, std::begin(kBasicLines),
                                       std::end(kBasicLines), layout.fields);
    // The band heights come from the lines actually added, so a layout with fewer fields gets a
    // shorter summary band.
    def.bands = {{B::Title, companyEnd + 2},
                 {B::ColumnHeader, 12 + kRow},
                 {B::Detail, kRow},
                 {B::Summary, summaryEnd},
                 {B::PageFooter, 8}};
    return def;
}

const report::FormDef& FormOf(F form) {
    // Every definition is built on the first call, and later calls return references to those same
    // objects.
    static const auto defs = [] {
        std::array<std::unique_ptr<report::FormDef>, std::size(kLayouts)> made;
        for (std::size_t i = 0; i < std::size(kLayouts); ++i)
            made[i] = std::make_unique<report::FormDef>(MakeForm(kLayouts[i]));
        return made;
    }();
    for (std::size_t i = 0; i < std::size(kLayouts); ++i)
        if (kLayouts[i].form == form) return *defs[i];
    // Reached only for a form missing from `kLayouts`.
    throw std::logic_error("no information sheet form");
}

// The rows of a grid in one band, each row the elements that share a top: a row grows to hold
// the wrapped lines of its texts, the rows below and the band moving down with it. Heights keep
// to half rows; the layout as designed is kept so that every fit starts from it.
class TGrowingRows {
public:
    // Elements above `firstTop` are left out, so headings stay put. The tolerance keeps elements
    // placed exactly at `firstTop`.
    TGrowingRows(report::Band& band, double firstTop) : band_(band), height_(band.height) {
        for (const auto& element : band.Elements())
            if (element->top >= firstTop - 1e-6)
                cells_.push_back({element.get(), element->top, element->height});
        // The sort is stable and groups by top within 1e-6, so the elements of one row stay
        // together in insertion order.
        std::stable_sort(cells_.begin(), cells_.end(),
                         [](const TCell& a, const TCell& b) { return a.top < b.top - 1e-6; });
    }

    // Each fit starts from the designed tops and heights recorded at construction. Repeating it
    // for every detail row therefore never adds one row's growth to the next.
    void Fit() {
        double shift = 0;
        for (std::size_t i = 0; i < cells_.size();) {
            std::size_t end = i;
            double designed = 0;
            double needed = 0;
            // A row is every cell whose top is within 1e-6 of the row's first cell. Its designed
            // height is the tallest cell, and its need is the tallest wrapped text.
            for (; end < cells_.size() && cells_[end].top < cells_[i].top + 1e-6; ++end) {
                designed = std::max(designed, cells_[end].height);
                needed = std::max(needed, Needed(*cells_[end].element));
            }
            double height = designed;
            // Rounds the need up to a multiple of half a row (4). For example, designed 8 and
            // needed 9.7 give 9.7 / 4 = 2.425, which rounds up to 3 and a height of 12. The 1e-6
            // keeps a need of exactly 8 at 8.
            if (needed > designed) height = std::ceil(needed / (kRow / 2) - 1e-6) * (kRow / 2);
            for (std::size_t k = i; k < end; ++k) {
                cells_[k].element->top = cells_[k].top + shift;
                // Every cell of the row, its frame rectangle included, grows by the same amount,
                // and later rows move down by the running `shift`.
                cells_[k].element->height = cells_[k].height + height - designed;
            }
            shift += height - designed;
            i = end;
        }
        // The band grows by the total growth of its rows.
        band_.height = height_ + shift;
    }

private:
    struct TCell {
        report::Element* element;
        double top;
        double height;
    };

    // Shapes, disabled labels, unwrapped labels and empty captions need nothing, so they never
    // make a row grow.
    static double Needed(const report::Element& element) {
        const auto* l = dynamic_cast<const report::Label*>(&element);
        if (l == nullptr || !l->enabled || !l->wordWrap || l->caption.empty()) return 0;
        return l->TextHeight() + 2 * kTextPad;
    }

    report::Band& band_;
    double height_;
    std::vector<TCell> cells_;
};

// Empty when `from` is past the end, and `substr` shortens a count that runs over. For example,
// "12345" gives "123", "45" and "".
std::string Piece(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// The judge way as the layout names it; the list depends on the form and the organisation.
std::string JudgeWayText(F form, const TGlobal& g) {
    using L = bid::TJudgeWayList;
    // Prt2's list depends on the profile, Prt3 always uses the list without pure detail, and every
    // other form uses the standard list.
    switch (form) {
    case F::Prt2:
        return bid::JudgeWayName(g.iJudgeWay, g.Profile().InfoJudgeWayWithoutPureDetailOrWage()
                                                  ? L::WithoutPureDetailOrWage
                                                  : L::Second);
    case F::Prt3:
        return bid::JudgeWayName(g.iJudgeWay, L::WithoutPureDetail);
    default:
        return bid::JudgeWayName(g.iJudgeWay, L::Standard);
    }
}

// One information sheet on the parts' rows; `pageOffset` continues the page numbers of the
// members printed before it in a print set.
class TInfoSheet {
public:
    // Members are initialised in declaration order: the rows, then the form over them, then the
    // growing rows over the form's detail band. `firstTop` 0 takes in every detail element.
    TInfoSheet(F form, db::TSqlTable& parts, db::TSqlTable* bidInfo, const TGlobal& g)
        : rows_(parts), form_(FormOf(form), rows_), detailRows_(form_.report.Detail(), 0) {
        const TLayout& layout = LayoutOf(form);
        report::Report& r = form_.report;
        // Every label whose name starts with `cap_` in these four bands is shaded. The value cells
        // and `qrl_grade` keep their own colour.
        for (BandType band :
             {BandType::Title, BandType::ColumnHeader, BandType::Detail, BandType::Summary})
            if (r.HasBand(band))
                for (const auto& element : r.BandOf(band).Elements())
                    if (auto* label = dynamic_cast<report::Label*>(element.get());
                        label && label->name.starts_with("cap_"))
                        label->color = kShade;
        // The number printed is `pageOffset` plus the page in this report. With an offset of 3,
        // the first page prints "- 4 -".
        r.BandOf(BandType::PageFooter).beforePrint = [this](report::Band&, bool&) {
            form_.LabelNamed("qrl_page").caption =
                "- " + std::to_string(pageOffset + form_.report.PageNumber()) + " -";
        };
        // Each detail row refits after its fields are filled, so a long name grows only its own
        // row.
        form_.onRow = [this](report::DataForm&) { detailRows_.Fit(); };
        // Contacts sheets have no company or basic-data cells to fill or grow.
        if (layout.kind == TSheetKind::Contacts) return;

        auto set = [this](const char* name, const std::string& text) {
            // Lines the layout filtered out have no element, so they are skipped rather than
            // looked up.
            if (form_.Elements().Find(name)) form_.LabelNamed(name).caption = text;
        };
        using Lines = std::span<const TLine>;
        for (Lines lines : {Lines(kCompanyLines), Lines(kBasicLines)})
            for (const TLine& l : lines)
                if (l.member) set(l.valueName, g.*(l.member));
        // Split as ten digits; a number stored with its dashes is split the same way.
        std::string regNo;
        // Dashes and spaces are dropped first. For example, "123-45-67890" becomes "1234567890",
        // which prints as "123 - 45 - 67890".
        for (char c : g.sCoRegNo)
            if (c != '-' && c != ' ') regNo += c;
        set("qrl_sCoRegNo",
            Piece(regNo, 0, 3) + " - " + Piece(regNo, 3, 2) + " - " + Piece(regNo, 5, 5));
        set("qrl_judgeWay", JudgeWayText(form, g));
        // Only the first row of the bid header table is read. `RunInfoSheet` opens it only for
        // layouts carrying `kDemandInfo`, and passes null otherwise.
        if (bidInfo && bidInfo->RowTotal() > 0) {
            bidInfo->Rewind();
            set("qrl_BI_DemDept", bidInfo->TextByName("BI_DemDept"));
            set("qrl_BI_DEMCHGRNAME", bidInfo->TextByName("BI_DEMCHGRNAME"));
            set("qrl_BI_DEMCHGRTEL", bidInfo->TextByName("BI_DEMCHGRTEL"));
        }
        // Some organisations' ordinary bids have no judge way: the line prints as one blank cell.
        if (form == F::Prt3 && g.Profile().InfoWithoutJudgeWayForOrdinaryBids() &&
            (g.sBidKind == "0" || g.sBidKind == "A0")) {
            // The caption is cleared, whitened and widened across the row while the value and its
            // frame are disabled. `Needed` then returns 0 for both, so the row keeps its designed
            // height.
            report::Label& caption = form_.LabelNamed("cap_judgeWay");
            caption.caption.clear();
            caption.color = 0xFFFFFF;
            caption.width = kWidth;
            form_.LabelNamed("qrl_judgeWay").enabled = false;
            form_.ShapeNamed("frm_judgeWay").enabled = false;
        }
        // The company's and the work's texts are set once: their rows grow once.
        TGrowingRows(r.BandOf(BandType::Title), kCompanyTop).Fit();
        TGrowingRows(r.BandOf(BandType::Summary), kBasicTop).Fit();
    }
    report::Report& Report() { return form_.report; }
    // Set by `RunInfoSheet` before a print set collects its members; it stays 0 for a single
    // sheet.
    int pageOffset = 0;

private:
    reports::SqlRows rows_;
    report::DataForm form_;
    TGrowingRows detailRows_;
};

// Ordered by part code, so the parts print in code order.
constexpr const char* kPartQuery = " SELECT * FROM BID_PART ORDER BY BP_CD ";
constexpr const char* kBidInfoQuery = " SELECT * FROM BID_INFO ";

} // namespace

const char* InfoFormName(TInfoForm form) {
    return LayoutOf(form).className;
}

// Each row holds the profile question that names an organisation's form, and the choices map each
// name it may answer to what is printed. A print set names its class and two members, and a single
// form has a null `set`.
const std::vector<TInfoDef>& InfoDefs() {
    // clang-format off
    static const std::vector<TInfoDef> defs = {
        {.name = "basicInfo", .form = &TOrgProfile::InfoSheet, .choices = {
            {"Tqrep_prtJODAL", {"Tqrep_prtJODAL", {F::Prt2, F::Prt4}}},
            {"Tqrep_prtSHP", {"Tqrep_prtSHP", {F::Prt661, F::Prt662}}},
            {"Tqrep_prt3", {nullptr, {F::Prt3}}},
            {"Tqrep_prt14", {nullptr, {F::Prt14}}},
            {"Tqrep_prt", {nullptr, {F::Prt}}}}},
        {.name = "basicInfoSecondLayout", .form = &TOrgProfile::InfoSheetSecondLayout, .choices = {
            {"Tqrep_prtJODAL", {"Tqrep_prtJODAL", {F::Prt1, F::Prt4}}},
            {"Tqrep_prtSHP", {"Tqrep_prtSHP", {F::Prt663, F::Prt662}}},
            {"Tqrep_prt33", {nullptr, {F::Prt33}}},
            {"Tqrep_prt0", {nullptr, {F::Prt0}}}}},
    };
    // clang-format on
    return defs;
}

const TInfoDef& InfoDef(std::string_view name) {
    return FindDefinition(InfoDefs(), name, "information sheet");
}

// The profile's answer chooses the row. A null answer means the organisation has no such sheet,
// and a name with no choice is a programming error.
std::optional<TInfoChoice> ChooseInfoSheet(std::string_view def, const TOrgProfile& org) {
    const TInfoDef& d = InfoDef(def);
    const char* form = (org.*d.form)();
    if (!form) return std::nullopt;
    for (const auto& [name, choice] : d.choices)
        if (std::string_view(form) == name) return choice;
    throw std::logic_error(std::string("the information sheet \"") + d.name + "\" has no form " +
                           form);
}

// The integer code is not used.
void RunInfoSheet(TJobContext& job, int) {
    const auto choice = ChooseInfoSheet(job.def ? job.def : "", job.global.Profile());
    if (!choice) return;
    db::TSqlDatabase& db = *job.dm.dbMain;
    if (!choice->set) {
        const auto parts = db.OpenResult(kPartQuery);
        // Only layouts carrying `kDemandInfo` read the bid header table, so it is opened just for
        // them.
        const bool demandInfo = (LayoutOf(choice->forms[0]).fields & kDemandInfo) != 0;
        const auto bidInfo = demandInfo ? db.OpenResult(kBidInfoQuery) : nullptr;
        TInfoSheet sheet(choice->forms[0], *parts, bidInfo.get(), job.global);
        Preview(sheet.Report());
        return;
    }
    // The print set runs its own part query; its members print one after the other with their
    // pages numbered through.
    const auto parts = db.OpenResult(Trimmed(kPartQuery));
    TInfoSheet first(choice->forms[0], *parts, nullptr, job.global);
    TInfoSheet second(choice->forms[1], *parts, nullptr, job.global);
    report::CompositeReport set(choice->set);
    // A set has its first member's title (Tqrep_prt663 has none).
    set.title = LayoutOf(choice->forms[0]).title;
    set.addReports = [&](report::CompositeReport& s) {
        first.pageOffset = 0;
        // The second member continues from the first's page count. If the first prepares 3 pages,
        // the second starts at "- 4 -".
        second.pageOffset = int(first.Report().Prepare().pages.size());
        s.Add(first.Report());
        s.Add(second.Report());
    };
    Preview(set);
}

} // namespace tw::reports::info
