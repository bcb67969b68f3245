#include "reports/engine/Painter.h"

#include "platform/TempFiles.h"
#include "reports/engine/Fonts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tw::report {

namespace {

QColor Rgb(std::uint32_t rgb) {
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

Qt::PenStyle QtStyle(PenStyle style) {
    switch (style) {
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

QPen Pen(double widthMm, PenStyle style) {
    QPen pen(Qt::black);
    pen.setWidthF(widthMm * kUnitsPerMm);
    pen.setStyle(QtStyle(style));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A glyph's place or a rule's end rounded to whole layout units (a hundredth of a millimetre,
// far below what any printer or screen shows). Each place is rounded on its own, so nothing
// drifts along a line; a PDF then says where each glyph goes in a few digits instead of a long
// fraction, which makes the pages of texts in proportional fonts much smaller and quicker to
// write.
QPointF OnGrid(double x, double y) {
    return QPointF(std::round(x), std::round(y));
}

QRectF Units(const RectMm& r) {
    return QRectF(r.left * kUnitsPerMm, r.top * kUnitsPerMm, r.width * kUnitsPerMm,
                  r.height * kUnitsPerMm);
}

// Horizontal and vertical rules gathered into paths, one per pen, direction and layer: a page
// of rows draws its rules in a few strokes instead of one per rule. Rules that come near each
// other (within what a pixel of a coarse rendering spans) never share a path: one stroke over
// both would cover their common pixels once where two strokes cover them twice. Such a rule
// goes to a further layer of its pen.
class Strokes {
public:
    // False, and nothing kept, for a slanted line.
    bool Add(const LineItem& line) {
        const bool vertical = line.x1 == line.x2 && line.y1 != line.y2;
        if (!vertical && line.y1 != line.y2) return false;
        const double across = vertical ? line.x1 : line.y1;
        const double from = vertical ? std::min(line.y1, line.y2) : std::min(line.x1, line.x2);
        const double to = vertical ? std::max(line.y1, line.y2) : std::max(line.x1, line.x2);
        const double reach = line.width + kApart;
        Layer* layer = nullptr;
        for (Layer& l : layers_) {
            if (l.vertical != vertical || l.width != line.width || l.style != line.style) continue;
            bool near = false;
            for (auto it = std::lower_bound(l.at.begin(), l.at.end(), across - reach, Before);
                 it != l.at.end() && it->across <= across + reach && !near; ++it)
                near = it->from < to + reach && from < it->to + reach;
            if (!near) {
                layer = &l;
                break;
            }
        }
        if (layer == nullptr)
            layer = &layers_.emplace_back(Layer{vertical, line.width, line.style, {}, {}});
        layer->at.insert(std::upper_bound(layer->at.begin(), layer->at.end(), across,
                                          [](double a, const Span& b) { return a < b.across; }),
                         Span{across, from, to});
        layer->lines.push_back(QLineF(OnGrid(line.x1 * kUnitsPerMm, line.y1 * kUnitsPerMm),
                                      OnGrid(line.x2 * kUnitsPerMm, line.y2 * kUnitsPerMm)));
        return true;
    }

    // Hands each path over as (pen width, pen style, lines) and forgets them.
    template <class Draw> void Drain(Draw&& draw) {
        for (const Layer& l : layers_) draw(l.width, l.style, l.lines);
        layers_.clear();
    }

private:
    // mm: more than a pixel of a page rendered at 20 dpi.
    static constexpr double kApart = 2.0;

    struct Span {
        double across; // mm
        double from;
        double to;
    };
    static bool Before(const Span& a, double across) { return a.across < across; }

    struct Layer {
        bool vertical;
        double width;
        PenStyle style;
        std::vector<Span> at; // by where they lie across; a page's handful, kept in order
        QList<QLineF> lines;  // layout units
    };
    std::vector<Layer> layers_;
};

// Draws the items of a page, setting the painter's pen, brush and font only when they change:
// state changes cost as much as the drawing in a PDF.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter) : p_(painter) {}

    // Texts that can go out as glyph runs are gathered into one run per font and colour and
    // drawn by Flush: the texts of a page become a few runs instead of one text object per cell
    // or line, the largest part of a PDF page. Glyphs keep their own baselines within a run. Only
    // where drawing the texts after the other items changes nothing a reader sees.
    // Rules, likewise, are gathered into a few paths (see Strokes), drawn before anything that
    // is drawn at once, so that the order of drawing what could overlap stays.
    void GatherTexts() { gather_ = true; }
    void Flush() {
        DrawStrokes();
        for (const Run& r : runs_) {
            UseTextColor(r.color);
            QGlyphRun run;
            run.setRawFont(r.font->RawFont());
            run.setGlyphIndexes(r.glyphs);
            run.setPositions(r.positions);
            p_.drawGlyphRun(QPointF(0, 0), run);
        }
        runs_.clear();
    }

    void operator()(const TextItem& item) { DrawText(item); }
    void operator()(const LineItem& item) {
        if (gather_ && strokes_.Add(item)) return;
        DrawStrokes();
        UsePen(item.width, item.style);
        p_.drawLine(OnGrid(item.x1 * kUnitsPerMm, item.y1 * kUnitsPerMm),
                    OnGrid(item.x2 * kUnitsPerMm, item.y2 * kUnitsPerMm));
    }
    void operator()(const RectItem& item) {
        DrawStrokes();
        if (item.penWidth > 0) {
            UsePen(item.penWidth, item.style);
        } else {
            p_.setPen(Qt::NoPen);
            pen_ = Pen::Other;
        }
        if (item.filled)
            p_.setBrush(Rgb(item.fill));
        else
            p_.setBrush(Qt::NoBrush);
        p_.drawRect(Units(item.rect));
        p_.setBrush(Qt::NoBrush);
    }
    void operator()(const ImageItem& item) {
        DrawStrokes();
        if (item.image) p_.drawImage(Units(item.rect), *item.image);
    }

private:
    enum class Pen { Other, Line, Text };

    void UsePen(double width, PenStyle style) {
        if (pen_ == Pen::Line && width == penWidth_ && style == penStyle_) return;
        p_.setPen(tw::report::Pen(width, style));
        pen_ = Pen::Line;
        penWidth_ = width;
        penStyle_ = style;
    }

    void DrawStrokes() {
        strokes_.Drain([this](double width, PenStyle style, const QList<QLineF>& lines) {
            UsePen(width, style);
            p_.drawLines(lines.constData(), int(lines.size()));
        });
    }

    void UseTextColor(std::uint32_t color) {
        if (pen_ == Pen::Text && color == textColor_) return;
        p_.setPen(Rgb(color));
        pen_ = Pen::Text;
        textColor_ = color;
    }

    // One text, word by word: each word at the offset its prefix has in the whole line.
    void DrawText(const TextItem& item) {
        const FontMetrics& m = MetricsOf(item.font);
        const QFontMetricsF& metrics = m.Metrics();
        const QString text = QString::fromStdString(item.text);
        const QRectF rect = Units(item.rect);
        const bool underline = item.font.underline;
        // Glyphs placed from the font's cached advances need no shaping and go out as one
        // run; they land where drawing the text word by word would put them. Gathered glyphs
        // leave the painter's state alone until they are drawn: a change of pen between two
        // rules makes the PDF repeat the whole stroke state.
        double width = 0;
        const bool placed = m.Glyphs(text, glyphs_, positions_, width);
        // Otherwise the whole width only where the alignment or the underline needs it.
        if (!placed && (item.align != Align::Left || underline)) width = m.Width(text);
        double x = rect.left();
        if (item.align == Align::Right) x = rect.right() - width;
        if (item.align == Align::Center) x = rect.left() + (rect.width() - width) / 2;
        const double baseline = rect.top() + metrics.ascent();
        if (placed && gather_ && !underline) {
            Gather(m, item.color, x, baseline);
            return;
        }
        DrawStrokes();
        if (font_ != &m) {
            p_.setFont(m.DrawingFont());
            font_ = &m;
        }
        UseTextColor(item.color);
        if (placed) {
            if (!glyphs_.isEmpty()) {
                for (QPointF& at : positions_) at = OnGrid(x + at.x(), baseline);
                QGlyphRun run;
                run.setRawFont(m.RawFont());
                run.setGlyphIndexes(glyphs_);
                run.setPositions(positions_);
                p_.drawGlyphRun(QPointF(0, 0), run);
            }
        } else {
            // Word by word, so that PDF text extraction keeps the blanks. Each word goes at the
            // width of the text before it, grown word by word: the piece since the last word is
            // measured with the blank ahead of it (for their kerning), never the whole prefix.
            qsizetype start = 0;
            qsizetype measured = 0; // text.left(measured) is `before` wide
            double before = 0;
            while (start < text.size()) {
                while (start < text.size() && text.at(start).isSpace()) ++start;
                qsizetype end = start;
                while (end < text.size() && !text.at(end).isSpace()) ++end;
                if (end > start) {
                    if (measured == 0)
                        before = m.Width(text.left(start));
                    else
                        before += m.Width(text.mid(measured - 1, start - measured + 1)) -
                                  m.Width(text.mid(measured - 1, 1));
                    measured = start;
                    p_.drawText(QPointF(x + before, baseline), text.mid(start, end - start));
                }
                start = end;
            }
        }
        if (underline) {
            const double y = baseline + metrics.underlinePos();
            QPen pen(Rgb(item.color));
            pen.setWidthF(std::max(1.0, metrics.lineWidth()));
            p_.setPen(pen);
            pen_ = Pen::Other;
            p_.drawLine(QPointF(x, y), QPointF(x + width, y));
        }
    }

    // Glyphs of one font and colour, gathered over the page.
    struct Run {
        const FontMetrics* font;
        std::uint32_t color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    // A page holds a handful of fonts and colours: the runs are few and searched in order.
    void Gather(const FontMetrics& m, std::uint32_t color, double x, double baseline) {
        if (glyphs_.isEmpty()) return;
        auto found = std::find_if(runs_.begin(), runs_.end(),
                                  [&](const Run& r) { return r.font == &m && r.color == color; });
        if (found == runs_.end()) found = runs_.insert(runs_.end(), Run{&m, color, {}, {}});
        Run& run = *found;
        // Grown by doubling: a run takes the page's texts one after another.
        const qsizetype needed = run.positions.size() + positions_.size();
        if (needed > run.positions.capacity()) {
            const qsizetype room = std::max<qsizetype>(needed, 2 * run.positions.capacity());
            run.glyphs.reserve(room);
            run.positions.reserve(room);
        }
        run.glyphs.append(glyphs_);
        for (const QPointF& at : positions_) run.positions.push_back(OnGrid(x + at.x(), baseline));
    }

    QPainter& p_;
    bool gather_ = false;
    std::vector<Run> runs_;
    Strokes strokes_;
    Pen pen_ = Pen::Other;
    double penWidth_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    std::uint32_t textColor_ = 0;
    const FontMetrics* font_ = nullptr;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};

QPageLayout LayoutOf(const Page& page) {
    return QPageLayout(
        QPageSize(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                  QPageSize::Millimeter),
        page.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::pair<int, int> Clamp(const Document& document, int from, int to) {
    return {std::max(from, 1), std::min(to, document.PageCount())};
}

} // namespace

void PaintPage(QPainter& painter, const Page& page, double pixelsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    ItemPainter draw(painter);
    // Rules that go on with one another are drawn as one line (see RuleRuns); only where
    // nothing opaque could come between. Pages laid out by a report come with them joined.
    const bool opaque = std::any_of(page.items.begin(), page.items.end(), [](const Item& item) {
        const auto* rect = std::get_if<RectItem>(&item);
        return std::holds_alternative<ImageItem>(item) || (rect != nullptr && rect->filled);
    });
    // Black texts and black rules cover each other alike in any order.
    const bool black = std::none_of(page.items.begin(), page.items.end(), [](const Item& item) {
        const auto* text = std::get_if<TextItem>(&item);
        return text != nullptr && text->color != 0;
    });
    if (opaque) {
        for (const Item& item : page.items) std::visit(draw, item);
    } else if (page.rulesJoined) {
        if (black) draw.GatherTexts();
        for (const Item& item : page.items) std::visit(draw, item);
        draw.Flush();
    } else {
        std::vector<LineItem> runs;
        std::vector<int> runOf(page.items.size(), -1); // -2: part of an earlier run
        RuleRuns open;
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            const auto* line = std::get_if<LineItem>(&page.items[i]);
            if (line == nullptr) continue;
            if (const auto run = open.Continued(*line, runs.size())) {
                runs[*run].x2 = line->x2;
                runs[*run].y2 = line->y2;
                runOf[i] = -2;
            } else {
                runOf[i] = static_cast<int>(runs.size());
                runs.push_back(*line);
            }
        }
        if (black) draw.GatherTexts();
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            if (runOf[i] == -2) continue;
            if (runOf[i] >= 0)
                draw(runs[std::size_t(runOf[i])]);
            else
                std::visit(draw, page.items[i]);
        }
        draw.Flush();
    }
    painter.restore();
}

int PrintPages(const Document& document, QPagedPaintDevice& device, int from, int to) {
    const auto [first, last] = Clamp(document, from, to);
    if (first > last) return 0;
    EnsureGui();
    device.setPageLayout(LayoutOf(document.pages[std::size_t(first - 1)]));
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("Cannot start printing");
    for (int n = first; n <= last; ++n) {
        const Page& page = document.pages[std::size_t(n - 1)];
        if (n > first) {
            device.setPageLayout(LayoutOf(page));
            device.newPage();
        }
        PaintPage(painter, page, device.logicalDpiX() / 25.4);
    }
    painter.end();
    return last - first + 1;
}

int WritePdf(const Document& document, const std::string& path, int from, int to) {
    const auto [first, last] = Clamp(document, from, to);
    if (first > last) return 0;
    EnsureGui();
    // Takes its name when complete, and replaces a link at the name rather than write through it.
    platform::TNewFile out(path);
    {
        QFile file;
        if (!file.open(out.Fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            throw std::runtime_error("Cannot create " + path);
        {
            QPdfWriter writer(&file);
            writer.setResolution(1200);
            writer.setCreator(QStringLiteral("Tabwell"));
            writer.setTitle(QString::fromStdString(document.title));
            PrintPages(document, writer, first, last);
        }
        if (!file.flush() || file.error() != QFileDevice::NoError)
            throw std::runtime_error("Cannot write " + path);
    }
    out.Commit();
    return last - first + 1;
}

std::string TextDump(const Document& document, int from, int to) {
    const auto [first, last] = Clamp(document, from, to);
    std::string out;
    for (int n = first; n <= last; ++n) {
        out += "=== page " + std::to_string(n) + "\n";
        for (const Item& item : document.pages[std::size_t(n - 1)].items)
            if (const auto* text = std::get_if<TextItem>(&item)) out += text->text + "\n";
    }
    return out;
}

void WriteFileAtomically(const std::string& path, const std::string& contents) {
    platform::TNewFile file(path);
    file.Write(contents);
    file.Commit();
}

} // namespace tw::report
