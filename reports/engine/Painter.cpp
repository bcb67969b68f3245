#include "reports/engine/Painter.h"

#include "reports/engine/Fonts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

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

QRectF Units(const RectMm& r) {
    return QRectF(r.left * kUnitsPerMm, r.top * kUnitsPerMm, r.width * kUnitsPerMm,
                  r.height * kUnitsPerMm);
}

// One text, word by word: each word at the offset its prefix has in the whole line.
void DrawText(QPainter& painter, const TextItem& item) {
    QFont font = LayoutFont(item.font);
    const bool underline = font.underline();
    font.setUnderline(false);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(item.text);
    const QRectF rect = Units(item.rect);
    const double width = metrics.horizontalAdvance(text);
    double x = rect.left();
    if (item.align == Align::Right) x = rect.right() - width;
    if (item.align == Align::Center) x = rect.left() + (rect.width() - width) / 2;
    const double baseline = rect.top() + metrics.ascent();
    painter.setFont(font);
    painter.setPen(Rgb(item.color));
    qsizetype start = 0;
    while (start < text.size()) {
        while (start < text.size() && text.at(start).isSpace()) ++start;
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        if (end > start)
            painter.drawText(QPointF(x + metrics.horizontalAdvance(text.left(start)), baseline),
                             text.mid(start, end - start));
        start = end;
    }
    if (underline) {
        const double y = baseline + metrics.underlinePos();
        QPen pen(Rgb(item.color));
        pen.setWidthF(std::max(1.0, metrics.lineWidth()));
        painter.setPen(pen);
        painter.drawLine(QPointF(x, y), QPointF(x + width, y));
    }
}

struct ItemPainter {
    QPainter& p;
    void operator()(const TextItem& item) const { DrawText(p, item); }
    void operator()(const LineItem& item) const {
        p.setPen(Pen(item.width, item.style));
        p.drawLine(QPointF(item.x1 * kUnitsPerMm, item.y1 * kUnitsPerMm),
                   QPointF(item.x2 * kUnitsPerMm, item.y2 * kUnitsPerMm));
    }
    void operator()(const RectItem& item) const {
        if (item.penWidth > 0)
            p.setPen(Pen(item.penWidth, item.style));
        else
            p.setPen(Qt::NoPen);
        if (item.filled)
            p.setBrush(Rgb(item.fill));
        else
            p.setBrush(Qt::NoBrush);
        p.drawRect(Units(item.rect));
        p.setBrush(Qt::NoBrush);
    }
    void operator()(const ImageItem& item) const {
        if (item.image) p.drawImage(Units(item.rect), *item.image);
    }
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
    const ItemPainter draw{painter};
    for (const Item& item : page.items) std::visit(draw, item);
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
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("Cannot create " + path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tabwell"));
        writer.setTitle(QString::fromStdString(document.title));
        PrintPages(document, writer, first, last);
    }
    if (!file.commit()) throw std::runtime_error("Cannot write " + path);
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
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("Cannot create " + path);
    if (file.write(contents.data(), qint64(contents.size())) != qint64(contents.size()) ||
        !file.commit())
        throw std::runtime_error("Cannot write " + path);
}

} // namespace tw::report
