/*
 * Builds reports from form definitions. AddElement turns one definition into a label, memo, shape
 * or image of a band and copies the placement common to all kinds; BuildForm applies the page,
 * font, title and band settings, adds every element and records the named ones and the fields of
 * each band. DataForm hangs its row handling on the report's and the detail band's hooks: rewind
 * before printing, want data while rows remain, fill the fields per row, step forward after each.
 * The remaining functions place the columns, cells and rules of table forms.
 */
#include "reports/engine/Form.h"

#include <algorithm>
#include <stdexcept>

namespace tw::report {

namespace {

// The font is copied only when the definition names one; otherwise the element keeps the font it
// was made with.
template <class T> void SetText(T& e, const ElementDef& def) {
    if (def.font) e.font = *def.font;
    e.alignment = def.align;
    e.frame = def.frame;
}

} // namespace

Element& AddElement(Band& band, const ElementDef& def) {
    Element* made = nullptr;
    switch (def.kind) {
    case ElementKind::Label:
    // A field is made as a plain label; its caption shows until the first row overwrites it.
    case ElementKind::Field: {
        Label& l = band.AddLabel();
        SetText(l, def);
        l.caption = def.caption;
        l.verticalAlignment = def.valign;
        l.autoSize = def.autoSize;
        l.wordWrap = def.wordWrap;
        l.lineGap = def.lineGap;
        made = &l;
        break;
    }
    case ElementKind::Memo: {
        Memo& m = band.AddMemo();
        SetText(m, def);
        m.SetText(def.caption);
        m.wordWrap = def.wordWrap;
        m.autoStretch = def.autoStretch;
        made = &m;
        break;
    }
    case ElementKind::Rule: {
        Shape& s = band.AddShape();
        s.shape = def.shape;
        s.penWidth = def.pen;
        s.penStyle = def.penStyle;
        made = &s;
        break;
    }
    case ElementKind::Image:
        made = &band.AddImage();
        break;
    }
    made->name = def.name;
    made->left = def.left;
    made->top = def.top;
    made->width = def.width;
    made->height = def.height;
    made->enabled = def.enabled;
    return *made;
}

Element& AddElementAt(Band& band, const ElementDef& def, const std::string& caption, double left,
                      double top) {
    Element& e = AddElement(band, def);
    e.left = left;
    e.top = top;
    // Only labels and memos take the caption; rules and images keep just the new place.
    if (auto* l = dynamic_cast<Label*>(&e))
        l->caption = caption;
    else if (auto* m = dynamic_cast<Memo*>(&e))
        m->SetText(caption);
    return e;
}

Element* FormElements::Find(std::string_view name) const {
    // A linear search: with duplicate names the first element added wins.
    for (const auto& [n, e] : named_)
        if (n == name) return e;
    return nullptr;
}

void FormElements::Missing(std::string_view name) {
    throw std::logic_error("the form has no element " + std::string(name) + " of that kind");
}

FormElements BuildForm(Report& report, const FormDef& def) {
    report.page = def.page;
    report.font = def.font;
    report.title = def.title;
    for (const BandDef& b : def.bands) {
        Band& band = report.BandOf(b.type);
        band.height = b.height;
        band.frame = b.frame;
        band.name = b.name;
    }
    FormElements elements;
    for (const ElementDef& e : def.elements) {
        Element& made = AddElement(report.BandOf(e.band), e);
        // Only elements with a non-empty name are reachable by name. The cast to Label holds
        // because AddElement makes every field a label; the stored definition points into
        // def.elements, which must therefore outlive the result.
        if (*e.name) elements.named_.emplace_back(e.name, &made);
        if (e.kind == ElementKind::Field)
            elements.fields_[static_cast<std::size_t>(e.band)].push_back(
                {static_cast<Label*>(&made), &e});
    }
    return elements;
}

DataForm::DataForm(const FormDef& def, RowSource& rows)
    : report(def.className), rows_(rows), elements_(BuildForm(report, def)) {
    // Clearing the columns makes the detail band look them up again at the first row after the
    // rewind.
    report.beforePrint = [this](Report&) {
        rows_.Rewind();
        columns_.clear();
    };
    report.needData = [this](Report&) { return !rows_.AtEnd(); };
    Band& detail = report.Detail();
    detail.beforePrint = [this](Band&, bool&) {
        const auto& fields = elements_.Fields(BandType::Detail);
        // Column places are found at the first detail row, while a row is current, and reused for
        // every later row.
        if (columns_.size() != fields.size()) {
            columns_.clear();
            for (const auto& bound : fields) columns_.push_back(rows_.ColumnOf(bound.def->field));
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& [label, field] = fields[i];
            std::string text =
                columns_[i] >= 0 ? rows_.TextAt(columns_[i]) : rows_.Text(field->field);
            label->caption = field->format ? field->format(text) : std::move(text);
        }
        if (onRow) onRow(*this);
    };
    detail.afterPrint = [this](Band&, bool) { rows_.StepForward(); };
}

// Columns of width 0 or less share what is left of the print width. Example: widths 30, 0, 20, 0
// in 150 mm give used 50, share 50, lefts 0, 30, 80, 100 and widths 30, 50, 20, 50.
ColumnPlaces PlaceColumns(std::span<const ColumnDef> columns, double printWidth, double least) {
    ColumnPlaces p;
    double used = 0;
    int rest = 0;
    for (const ColumnDef& c : columns) {
        p.left.push_back(used);
        p.width.push_back(c.width);
        used += c.width;
        if (c.width <= 0) ++rest;
    }
    if (rest > 0) {
        // The share never drops below `least`, so the columns can run past the print width when
        // the fixed ones already fill it.
        const double share = std::max(least, (printWidth - used) / rest);
        double shift = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            p.left[i] += shift;
            if (columns[i].width <= 0) {
                p.width[i] = share;
                shift += share;
            }
        }
    }
    return p;
}

ElementDef CellDef(double left, double top, double width, double height, Align align,
                   std::optional<Font> font, double inset) {
    // The width never drops below the inset: a 0.6 mm column with inset 0.5 still gets a 0.5 mm
    // label.
    return {.kind = ElementKind::Label,
            .left = left + inset,
            .top = top,
            .width = std::max(inset, width - 2 * inset),
            .height = height,
            .font = std::move(font),
            .align = align,
            .valign = VAlign::Center,
            .autoSize = false};
}

Shape* AddColumnRule(Band& band, std::span<const ColumnDef> columns, const ColumnPlaces& places,
                     std::size_t i, double top, double height, double pen) {
    // Index 0 is refused outright, so the first column never gets a rule whatever its ruleLeft
    // says.
    if (i == 0 || i >= columns.size() || !columns[i].ruleLeft) return nullptr;
    // A vertical line runs down the middle of its shape.
    return &static_cast<Shape&>(AddElement(band, {.kind = ElementKind::Rule,
                                                  .left = places.left[i] - 0.2,
                                                  .top = top,
                                                  .width = 0.4,
                                                  .height = height,
                                                  .shape = ShapeKind::VerticalLine,
                                                  .pen = pen}));
}

std::vector<Shape*> AddColumnRules(Band& band, std::span<const ColumnDef> columns,
                                   const ColumnPlaces& places, double top, double height,
                                   double pen) {
    std::vector<Shape*> rules;
    // One entry per column, nullptr where it has no rule, so entries line up with column indices.
    for (std::size_t i = 0; i < columns.size(); ++i)
        rules.push_back(AddColumnRule(band, columns, places, i, top, height, pen));
    return rules;
}

} // namespace tw::report
