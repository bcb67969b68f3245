// A paginated report: pages of drawing items in millimetres, laid out once and drawn by one
// painter to the screen, a printer or a PDF.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QImage;

namespace tw::report {

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Center, Right };
enum class PenStyle { Solid, Dash, Dot, DashDot };
enum class FontUnit { Points, Pixels };

// A font family's name, held once for the process: every text of a page carries its font, and
// fonts are compared whenever a text is measured, so a family is a pointer to its one name.
// Made from and read as the name.
class FontFamily {
public:
    FontFamily(std::string_view name); // NOLINT(google-explicit-constructor): a name is a family
    FontFamily(const char* name) : FontFamily(std::string_view(name)) {}        // NOLINT: likewise
    FontFamily(const std::string& name) : FontFamily(std::string_view(name)) {} // NOLINT
    const std::string& Name() const { return *name_; }
    operator const std::string&() const { return *name_; } // NOLINT: reads as its name
    bool operator==(const FontFamily& other) const { return name_ == other.name_; }
    friend std::string operator+(const FontFamily& family, std::string_view text) {
        return *family.name_ + std::string(text);
    }

private:
    const std::string* name_;
};

// A report font as the forms name it ("굴림", "굴림체", "Arial Narrow"); the painter maps the
// family to an installed font with Hangul.
struct Font {
    FontFamily family = "굴림";
    double size = 9; // in `unit`
    FontUnit unit = FontUnit::Points;
    bool bold = false;
    bool underline = false;
    bool italic = false;

    // Pixels are those of a 96 dpi screen, as the forms were designed.
    double Points() const { return unit == FontUnit::Points ? size : size * 72.0 / 96.0; }
    bool operator==(const Font&) const = default;
};

struct RectMm {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

// One line of text; never holds a line break.
struct TextItem {
    std::string text;
    Font font;
    RectMm rect; // the text starts at the top of the rectangle
    Align align = Align::Left;
    std::uint32_t color = 0x000000; // RGB
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0.2; // mm
    PenStyle style = PenStyle::Solid;
};

struct RectItem {
    RectMm rect;
    double penWidth = 0.2; // mm; 0: no outline
    PenStyle style = PenStyle::Solid;
    bool filled = false;
    std::uint32_t fill = 0xFFFFFF;
};

struct ImageItem {
    RectMm rect;
    std::shared_ptr<const QImage> image;
};

using Item = std::variant<TextItem, LineItem, RectItem, ImageItem>;

// Lines of rules. A horizontal or vertical rule that starts where the last rule with the same
// pen on its line ends goes on with it: the two are drawn as one line (the vertical rules of
// consecutive rows, the dotted rules of a row's cells), which makes far smaller pages. A
// patterned pen then runs its pattern on across the cells instead of starting afresh in each:
// its dots shift by less than a repeat (under half a millimetre) at a cell's edge.
class RuleRuns {
public:
    // The number, among the rules noted before, of the rule `line` goes on with, whose end then
    // moves to `line`'s end. Otherwise none, and `line` is noted as rule `number` when it is
    // horizontal or vertical, drawn from its left or top end.
    std::optional<std::size_t> Continued(const LineItem& line, std::size_t number) {
        const bool vertical = line.x1 == line.x2 && line.y1 < line.y2;
        if (!vertical && !(line.y1 == line.y2 && line.x1 < line.x2)) return std::nullopt;
        if (std::isnan(line.width)) return std::nullopt; // no order among such keys
        const auto [run, fresh] = open_.try_emplace(
            Key{vertical, vertical ? line.x1 : line.y1, line.width, line.style}, Run{number, 0});
        const double from = vertical ? line.y1 : line.x1;
        const double to = vertical ? line.y2 : line.x2;
        if (!fresh && std::abs(run->second.end - from) < 1e-6) {
            run->second.end = to;
            return run->second.number;
        }
        run->second = Run{number, to};
        return std::nullopt;
    }

    // Rules noted so far go on with none after this (something opaque comes between).
    void Clear() { open_.clear(); }

private:
    struct Key {
        bool vertical;
        double across;
        double width;
        PenStyle style;
        auto operator<=>(const Key&) const = default;
    };
    struct Run {
        std::size_t number;
        double end;
    };
    std::map<Key, Run> open_;
};

struct Page {
    Orientation orientation = Orientation::Portrait;
    double width = 210;  // mm
    double height = 297; // mm
    std::vector<Item> items;
    // Its rules that go on with one another are one rule already (see RuleRuns), as a report
    // lays them out: the painter need not look for more.
    bool rulesJoined = false;
};

struct Document {
    std::string title;
    std::vector<Page> pages;
    int PageCount() const { return static_cast<int>(pages.size()); }
};

} // namespace tw::report
