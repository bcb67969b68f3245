// The banded report model: page setup, bands of elements and the events the report forms use.
// Prepare() runs the events and paginates the bands into a Document.
#pragma once

#include "reports/engine/Document.h"

#include <QImage>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tw::report {

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double top = 10; // margins, mm
    double bottom = 10;
    double left = 10;
    double right = 10;
    bool firstPageHeader = true; // page header on the first page too
    bool lastPageFooter = true;  // page footer on the last page too
    bool printIfEmpty = true;    // a report without detail bands still gives its pages
    double zoom = 100;           // design zoom of the form; the layout does not depend on it

    double PageWidth() const { return orientation == Orientation::Portrait ? 210.0 : 297.0; }
    double PageHeight() const { return orientation == Orientation::Portrait ? 297.0 : 210.0; }
    double PrintWidth() const { return PageWidth() - left - right; }
};

struct Frame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    double width = 0.2; // mm
    PenStyle style = PenStyle::Solid;
    bool Any() const { return top || bottom || left || right; }
    void All(bool on) { top = bottom = left = right = on; }
};

class Report;

// Where an element is emitted: the page, the band's origin and the page number.
struct EmitContext {
    Page& page;
    std::size_t pageIndex = 0;
    double x = 0;
    double y = 0;
    int pageNumber = 1;
    // (page index, item index) of texts that get the page count appended once it is known
    std::vector<std::pair<std::size_t, std::size_t>>* pageCountTexts = nullptr;
    // The page's rules that a rule emitted next may go on with; none: each rule its own item.
    RuleRuns* rules = nullptr;
};

// Puts a rule on the context's page: as a longer rule where it goes on with one there.
void EmitRule(EmitContext& context, const LineItem& rule);
// Puts something opaque on the context's page: no rule before it goes on with one after it.
void EmitOpaque(EmitContext& context, Item item);

// An element of a band; positions are millimetres from the band's top left corner.
class Element {
public:
    virtual ~Element() = default;
    std::string name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool enabled = true; // false: not printed

    // Height the element needs when printed (stretching memos grow).
    virtual double PrintedHeight() const { return height; }
    virtual void Emit(EmitContext& context) const = 0;

protected:
    Element() = default;
    Element(const Element&) = default;
    Element& operator=(const Element&) = default;

private:
    friend class Band;
    bool runTime_ = false;
};

enum class SystemData { None, PageNumber, PageCount };

// One line of text (line breaks in the caption start further lines).
enum class VAlign { Top, Center, Bottom };

class Label : public Element {
public:
    std::string caption;
    Font font;
    Align alignment = Align::Left;
    VAlign verticalAlignment = VAlign::Top; // of the text lines within the height
    bool autoSize = true;                   // the width follows the text, keeping the aligned edge
    bool wordWrap = false;                  // without automatic sizing: lines wrap at the width
    double lineGap = 0;                     // mm between consecutive lines
    Frame frame;
    std::optional<std::uint32_t> color; // background; none: transparent
    std::uint32_t textColor = 0x000000;
    SystemData data = SystemData::None; // appended to the caption

    // Height of the caption's lines as they print (wrapped at the width when wordWrap applies),
    // without the frame; rows that grow with their texts size themselves by it.
    double TextHeight() const;
    void Emit(EmitContext& context) const override;

private:
    // The lines of a text as they print: a short line that does not wrap is the text itself.
    // Others are kept, with what they were made for: a row's label is measured for its height
    // and then emitted, and its next caption reuses their room.
    std::span<const std::string> PrintedLines(const std::string& text) const;
    struct Printed {
        bool made = false;
        std::string text;
        Font font;
        double width = 0;
        bool wraps = false;
        std::vector<std::string> lines;
    };
    mutable Printed printed_;
    // The font's line height, kept for the font it was found for: labels print row after row.
    double FontLineHeight() const;
    mutable Font heightOf_;
    mutable double height_ = -1;
};

// Multi-line text wrapped at word boundaries to the element's width.
class Memo : public Element {
public:
    std::vector<std::string> lines;
    Font font;
    Align alignment = Align::Left;
    bool wordWrap = true;
    bool autoStretch = false; // the height grows to hold every line
    Frame frame;
    std::uint32_t textColor = 0x000000;

    void SetText(const std::string& text); // splits at line breaks
    double PrintedHeight() const override;
    void Emit(EmitContext& context) const override;

private:
    // The lines as they print, kept with what they were wrapped from: a band measures its
    // memos before it emits them.
    const std::vector<std::string>& PrintedLines() const;
    struct Wrapped {
        bool made = false;
        std::vector<std::string> from;
        Font font;
        double width = 0;
        std::vector<std::string> lines;
    };
    mutable Wrapped wrapped_;
};

// Text lines wrapped at blanks to a width in millimetres; a word wider than that is broken
// between characters. A line that starts with blanks keeps them on its further lines (names
// indented by level), unless they leave less than a fifth of the width.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, const Font& font,
                                   double width);

enum class ShapeKind {
    HorizontalLine, // a line across the middle of the element
    VerticalLine,   // a line down the middle of the element
    Rectangle,
    TopAndBottom // a double rule: the top and bottom edges
};

class Shape : public Element {
public:
    ShapeKind shape = ShapeKind::Rectangle;
    double penWidth = 0.2; // mm
    PenStyle penStyle = PenStyle::Solid;
    std::optional<std::uint32_t> fill;

    void Emit(EmitContext& context) const override;
};

// Encoded image bytes decoded no larger than `bound` pixels (proportions kept; a smaller image
// keeps its size), so that memory follows the bound, not the picture: JPEGs are decoded scaled
// down. `format` names the only format tried (nullptr: whatever the bytes are). Null when the
// bytes do not decode.
QImage DecodeImage(std::string_view bytes, QSize bound, const char* format = nullptr);

// The dots per millimetre images are decoded at for the page (200 dpi).
inline constexpr double kImageDotsPerMm = 200 / 25.4;

// An image from encoded bytes (JPEG, GIF, PNG ...), scaled into the element keeping its
// proportions; bytes that do not decode print nothing. Decoded at kImageDotsPerMm for the
// element's size when the bytes are set (an A4 page when it has none yet).
class Image : public Element {
public:
    void SetBytes(std::string bytes);
    bool Valid() const { return image_ != nullptr; }
    bool center = true;

    void Emit(EmitContext& context) const override;

private:
    std::shared_ptr<const QImage> image_;
};

enum class BandType { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };
inline constexpr std::size_t kBandTypes = 6;

class Band {
public:
    Band(Report& report, BandType type) : report_(report), type_(type) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandType Type() const { return type_; }
    std::string name;
    double height = 0; // mm
    Frame frame;
    bool enabled = true;

    // Before each printing; setting `print` to false skips the band this time.
    std::function<void(Band&, bool& print)> beforePrint;
    // After each printing (also when skipped, with printed false).
    std::function<void(Band&, bool printed)> afterPrint;

    // Elements added while the report prepares are run-time elements: they are removed when
    // the report prepares again, so that layouts built in the events do not pile up.
    Label& AddLabel() { return Add<Label>(); }
    Memo& AddMemo() { return Add<Memo>(); }
    Shape& AddShape() { return Add<Shape>(); }
    Image& AddImage() { return Add<Image>(); }
    const std::vector<std::unique_ptr<Element>>& Elements() const { return elements_; }

    double PrintedHeight() const;
    void RemoveRunTimeElements();

private:
    template <class T> T& Add();
    Report& report_;
    BandType type_;
    std::vector<std::unique_ptr<Element>> elements_;
};

// What the preview and the printer take: something that prepares into pages.
class Printable {
public:
    virtual ~Printable() = default;
    virtual Document Prepare() = 0;
    // The form's class name, e.g. "Tqrpt_BidDetailLME2".
    virtual std::string ClassName() const = 0;
    virtual std::string Title() const = 0;
};

class Report : public Printable {
public:
    explicit Report(std::string className = "TReport") : className_(std::move(className)) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup page;
    std::string title;
    Font font; // labels and memos start with the report's font

    // The band of a type, created on first use.
    Band& BandOf(BandType type);
    Band& PageHeader() { return BandOf(BandType::PageHeader); }
    Band& TitleBand() { return BandOf(BandType::Title); }
    Band& ColumnHeader() { return BandOf(BandType::ColumnHeader); }
    Band& Detail() { return BandOf(BandType::Detail); }
    Band& Summary() { return BandOf(BandType::Summary); }
    Band& PageFooter() { return BandOf(BandType::PageFooter); }
    bool HasBand(BandType type) const { return bands_[static_cast<std::size_t>(type)] != nullptr; }

    std::function<void(Report&)> beforePrint;
    // Asked before each detail band: true prints one more.
    std::function<bool(Report&)> needData;

    // The page being laid out (1 for the first) while preparing; the last page count after.
    int PageNumber() const { return pageNumber_; }
    bool Preparing() const { return preparing_; }

    Document Prepare() override;
    std::string ClassName() const override { return className_; }
    std::string Title() const override { return title; }

    // Safety limits: a need-data handler that never says "no more" ends with an error.
    static constexpr int kMaxPages = 100000;
    long long maxDetailRounds = 5'000'000;

private:
    friend class Paginator;
    std::string className_;
    std::array<std::unique_ptr<Band>, kBandTypes> bands_;
    int pageNumber_ = 0;
    bool preparing_ = false;
};

// Several reports printed as one document, in the order the add-reports event adds them.
class CompositeReport : public Printable {
public:
    explicit CompositeReport(std::string className = "TCompositeReport")
        : className_(std::move(className)) {}

    std::string title;
    // Called at every preparation to add the member reports (after the list was emptied).
    std::function<void(CompositeReport&)> addReports;
    void Add(Report& report) { reports_.push_back(&report); }
    const std::vector<Report*>& Reports() const { return reports_; }

    Document Prepare() override;
    std::string ClassName() const override { return className_; }
    std::string Title() const override { return title; }

private:
    std::string className_;
    std::vector<Report*> reports_; // not owned
};

template <class T> T& Band::Add() {
    auto element = std::make_unique<T>();
    element->runTime_ = report_.Preparing();
    if constexpr (std::is_same_v<T, Label> || std::is_same_v<T, Memo>) element->font = report_.font;
    T& ref = *element;
    elements_.push_back(std::move(element));
    return ref;
}

} // namespace tw::report
