/*
 * Builds the shared pieces of the subcontract forms from a list of column definitions. AddTable
 * places the columns across the page's print width and fills the column header and detail bands
 * with titles, named field cells and vertical rules. TableRows exposes a SQL result set as the
 * engine's row source. StretchRow is called per row to resize the detail band to its wrapped text,
 * reusing the labels and shapes it found on earlier calls. The number and date helpers produce the
 * texts the forms set on their labels.
 */
#include "reports/subcontract/TableForm.h"

#include "base/Text.h"
#include "base/u_SysLib.h"
#include "reports/engine/Fonts.h"

#include <algorithm>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tw::reports::subcontract {

using report::Align;
using report::BandType;
using report::ElementKind;

report::Font TextFont(double points) {
    return {.family = "굴림체", .size = points};
}

report::Font NumberFont(double points) {
    return {.family = "Arial Narrow", .size = points};
}

// Steps back until the first row; a failed step ends the loop, so a table that cannot move back
// does not loop forever.
void TableRows::Rewind() {
    while (!table_.AtFirst())
        if (!table_.StepBack()) break;
}

// A column the result lacks reads as empty text instead of failing.
std::string TableRows::Text(std::string_view column) const {
    const int c = ColumnOf(column);
    return c >= 0 ? table_.TextAt(c) : std::string();
}

// Only the requested name is upper-cased; each column name is compared unchanged, and -1 means no
// match.
int TableRows::ColumnOf(std::string_view column) const {
    std::string upper(column);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int c = 0; c < table_.ColumnTotal(); ++c)
        if (table_.ColumnName(c) == upper) return c;
    return -1;
}

report::ColumnPlaces Places(const report::FormDef& def,
                            const std::vector<report::ColumnDef>& columns) {
    return report::PlaceColumns(columns, def.page.PrintWidth());
}

void AddTable(report::FormDef& def, const std::vector<report::ColumnDef>& columns,
              const TableLayout& layout, const std::vector<const char*>& names) {
    const report::ColumnPlaces at = Places(def, columns);
    const double width = def.page.PrintWidth();
    // The header band's height is set, not added to: with the defaults, 0 + 10 gives 10.
    for (report::BandDef& b : def.bands)
        if (b.type == BandType::ColumnHeader) b.height = layout.headerTop + layout.headerHeight;
    // The header's frame: a box around the titles.
    def.elements.push_back({.kind = ElementKind::Rule, .band = BandType::ColumnHeader,
                            .top = layout.headerTop, .width = width,
                            .height = layout.headerHeight, .shape = report::ShapeKind::Rectangle,
                            .pen = layout.pen});
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const report::ColumnDef& c = columns[i];
        report::ElementDef title = report::CellDef(at.left[i], layout.headerTop, at.width[i],
                                                   layout.headerHeight, Align::Center,
                                                   TextFont(8));
        title.band = BandType::ColumnHeader;
        title.caption = c.title;
        title.wordWrap = true;
        def.elements.push_back(title);
        report::ElementDef cell =
            report::CellDef(at.left[i], 0, at.width[i], layout.rowHeight, c.align, c.font);
        cell.kind = ElementKind::Field;
        // When `names` is shorter than the columns or holds a null entry, the cell takes the
        // column title as its name.
        cell.name = i < names.size() && names[i] ? names[i] : c.title;
        cell.field = c.field;
        cell.format = c.format;
        // Right-aligned cells never wrap, even when the layout wraps texts.
        cell.wordWrap = layout.wrapTexts && c.align != Align::Right;
        def.elements.push_back(cell);
        // The first column gets no rule, since the header rectangle and the detail frame draw its
        // left edge; each rule is 0.4 wide, centred on the column boundary.
        if (i > 0 && c.ruleLeft) {
            for (BandType band : {BandType::ColumnHeader, BandType::Detail})
                def.elements.push_back(
                    {.kind = ElementKind::Rule, .band = band, .left = at.left[i] - 0.2,
                     .top = band == BandType::Detail ? 0 : layout.headerTop, .width = 0.4,
                     .height = band == BandType::Detail ? layout.rowHeight : layout.headerHeight,
                     .shape = report::ShapeKind::VerticalLine, .pen = layout.pen});
        }
    }
    for (report::BandDef& b : def.bands)
        if (b.type == BandType::Detail) {
            b.height = layout.rowHeight;
            // The top is left open, so stacked rows share one line: each row's bottom frame.
            b.frame.left = b.frame.right = b.frame.bottom = true;
            b.frame.width = layout.pen;
        }
}

void StretchRow(report::Band& detail, double least) {
    TStretchParts parts;
    StretchRow(detail, least, parts);
}

void StretchRow(report::Band& detail, double least, TStretchParts& parts) {
    constexpr double kPad = 1.0; // above and below the lines
    const auto& elements = detail.Elements();
    // Compares the cached pointers with the band's elements in order; they are collected again
    // only when the band's elements differ, so most rows just recompute heights.
    const bool same =
        std::equal(parts.of.begin(), parts.of.end(), elements.begin(), elements.end(),
                   [](const report::Element* a, const auto& b) { return a == b.get(); });
    if (!same) {
        parts.labels.clear();
        parts.rules.clear();
        parts.of.clear();
        for (const auto& e : elements) {
            parts.of.push_back(e.get());
            if (auto* label = dynamic_cast<report::Label*>(e.get()))
                parts.labels.push_back(label);
            else if (auto* rule = dynamic_cast<report::Shape*>(e.get()))
                parts.rules.push_back(rule);
        }
    }
    double height = least;
    // Only enabled, wrapping, non-autosized labels can raise the height: a label at top 0 with 8
    // mm of text needs 0 + 8 + 2 = 10, which beats a least of 6.
    for (const report::Label* label : parts.labels) {
        if (!label->enabled || !label->wordWrap || label->autoSize) continue;
        const double need = label->top + label->TextHeight() + 2 * kPad;
        height = std::max(height, need);
    }
    detail.height = height;
    // Every label reaches the new bottom, wrapping or not; among the shapes only vertical lines
    // grow, while rectangles keep their height.
    for (report::Label* label : parts.labels) label->height = height - label->top;
    for (report::Shape* rule : parts.rules)
        if (rule->shape == report::ShapeKind::VerticalLine) rule->height = height;
}

namespace {

// The whole trimmed text must parse, so "12abc" and an empty text are not numbers.
bool IsNumber(const std::string& text, double& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

} // namespace

std::string Amount(const std::string& text) {
    return FormatAmountText(text);
}

std::string NumberText(double value) {
    char buffer[64];
    // Six decimals then stripping: 2.5 prints "2.500000", loses its zeros and point and becomes
    // "2.5"; -0.0000001 prints "-0.000000", ends as "-0" and is returned as "0".
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string PlainNumber(const std::string& text) {
    double v = 0;
    // A text that is not a number comes back trimmed instead of reformatted.
    return IsNumber(text, v) ? NumberText(v) : Trimmed(text);
}

std::string DateLine(const char* afterYear, const char* afterMonth, const char* afterDay) {
    // Uses the local time zone; month and day are not zero-padded.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + afterYear + std::to_string(local.tm_mon + 1) +
           afterMonth + std::to_string(local.tm_mday) + afterDay;
}

} // namespace tw::reports::subcontract
