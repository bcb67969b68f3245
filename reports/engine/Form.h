// Report forms as data: a form is a table of element definitions, one line per label, memo, rule,
// image or field, placed in the bands of a report. A field is a label bound to a column of the
// form's rows, shown through a formatter. DataForm is the standard data-driven form; Columns
// lays out a table of columns that declare their title, width, alignment, font and rules.
#pragma once

#include "reports/engine/Report.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::report {

// What the form prints a row's column through (nullptr: the text as it is).
using Formatter = std::string (*)(const std::string&);

enum class ElementKind { Label, Memo, Rule, Image, Field };

// One element of a form. Positions are millimetres from the band's top left corner.
struct ElementDef {
    ElementKind kind = ElementKind::Label;
    BandType band = BandType::Detail;
    const char* name = "";    // the form reaches an element by it
    const char* caption = ""; // label and memo text; a field's text before the first row
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    std::optional<Font> font = std::nullopt; // none: the report's font
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    bool autoSize = true; // labels and fields: the width follows the text
    bool wordWrap = false;
    double lineGap = 0;       // labels: mm between their lines
    bool autoStretch = false; // memos
    Frame frame = {};
    // Fields: the column shown and how.
    const char* field = "";
    Formatter format = nullptr;
    // Rules: the line drawn (see ShapeKind) and its pen.
    ShapeKind shape = ShapeKind::HorizontalLine;
    double pen = 0.2;
    PenStyle penStyle = PenStyle::Solid;
    bool enabled = true;
};

struct BandDef {
    BandType type = BandType::Detail;
    double height = 0;
    Frame frame = {};
    const char* name = "";
};

// A whole form: the report's page and font, its bands and its elements.
struct FormDef {
    const char* className = "TReport";
    const char* title = "";
    PageSetup page = {};
    Font font = {};
    std::vector<BandDef> bands;
    std::vector<ElementDef> elements;
};

// Adds one element to a band; labels and memos start with the report's font when the definition
// names none.
Element& AddElement(Band& band, const ElementDef& def);
// The same definition moved to another place (tables of run-time elements keep one definition per
// kind).
Element& AddElementAt(Band& band, const ElementDef& def, const std::string& caption, double left,
                      double top);

// The elements a form was built with, reachable by name.
class FormElements {
public:
    Element* Find(std::string_view name) const;
    // The named element as a type; throws when the form has none of that name and type.
    template <class T> T& Get(std::string_view name) const {
        if (T* e = dynamic_cast<T*>(Find(name))) return *e;
        Missing(name);
    }
    Label& LabelNamed(std::string_view name) const { return Get<Label>(name); }
    Shape& ShapeNamed(std::string_view name) const { return Get<Shape>(name); }

    struct Bound {
        Label* label;
        const ElementDef* def;
    };
    // Fields by band, in table order.
    const std::vector<Bound>& Fields(BandType band) const {
        return fields_[static_cast<std::size_t>(band)];
    }

private:
    friend FormElements BuildForm(Report& report, const FormDef& def);
    [[noreturn]] static void Missing(std::string_view name);
    std::vector<std::pair<std::string, Element*>> named_;
    std::array<std::vector<Bound>, kBandTypes> fields_;
};

// Sets up the report from the definition (page, font, title, bands) and adds every element.
FormElements BuildForm(Report& report, const FormDef& def);

// The rows a data-driven form prints.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void Rewind() = 0;
    virtual bool AtEnd() const = 0;
    virtual void StepForward() = 0;
    virtual std::string Text(std::string_view column) const = 0;
    // A column found once by name, so that each row reads it by place; -1 where the source
    // has no such place (its Text is asked then). Asked while a row is current.
    virtual int ColumnOf(std::string_view) const { return -1; }
    // The current row's text of a column ColumnOf found.
    virtual std::string TextAt(int) const { return {}; }
};

// A column a form reads row after row: found by name at the first row it is read (rows tell
// their columns while one is current), then read by place.
class RowColumn {
public:
    explicit RowColumn(const char* name) : name_(name) {}
    std::string Text(const RowSource& rows) {
        if (column_ == kUnknown) column_ = rows.ColumnOf(name_);
        return column_ >= 0 ? rows.TextAt(column_) : rows.Text(name_);
    }

private:
    static constexpr int kUnknown = -2;
    const char* name_; // a name that outlives the form
    int column_ = kUnknown;
};

// The standard data-driven form: before printing it rewinds its rows, it wants data while
// rows are left, the detail band copies the current row into its fields (then `onRow` runs
// for what the form decides per row) and steps forward after printing. The definition and the rows
// must outlive the form.
class DataForm {
public:
    DataForm(const FormDef& def, RowSource& rows);
    DataForm(const DataForm&) = delete;
    DataForm& operator=(const DataForm&) = delete;

    report::Report report;
    const FormElements& Elements() const { return elements_; }
    Label& LabelNamed(std::string_view name) const { return elements_.LabelNamed(name); }
    Shape& ShapeNamed(std::string_view name) const { return elements_.ShapeNamed(name); }
    RowSource& Rows() const { return rows_; }

    // After the fields of the detail band were filled.
    std::function<void(DataForm&)> onRow;

private:
    RowSource& rows_;
    FormElements elements_;
    std::vector<int> columns_; // of the detail fields, found at the first row
};

// A column of a table form: its title, width and how its cells print.
struct ColumnDef {
    const char* title = "";
    double width = 0; // mm; 0: the rest of the print width
    Align align = Align::Left;
    std::optional<Font> font = std::nullopt; // none: the report's font
    bool ruleLeft = true; // a vertical rule on its left edge (never for the first column)
    const char* field = "";
    Formatter format = nullptr;
};

// Where the columns of a table form lie: left edges and widths, the rest of the print width
// going to the columns of width 0 (at least `least` each).
struct ColumnPlaces {
    std::vector<double> left;
    std::vector<double> width;
};
ColumnPlaces PlaceColumns(std::span<const ColumnDef> columns, double printWidth, double least = 0);

// A cell of a table: a label inset by `inset` on both sides of its column, its text centred
// vertically, its width fixed.
ElementDef CellDef(double left, double top, double width, double height, Align align,
                   std::optional<Font> font = std::nullopt, double inset = 0.5);

// The vertical rule column `i` declares on its left edge, from `top` down `height`, `pen` wide;
// nullptr when it has none (the first column never has one).
Shape* AddColumnRule(Band& band, std::span<const ColumnDef> columns, const ColumnPlaces& places,
                     std::size_t i, double top, double height, double pen);
// The vertical rules of every column, in column order.
std::vector<Shape*> AddColumnRules(Band& band, std::span<const ColumnDef> columns,
                                   const ColumnPlaces& places, double top, double height,
                                   double pen);

} // namespace tw::report
