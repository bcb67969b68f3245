#include "reports/engine/Report.h"

#include "reports/engine/Fonts.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tw::report {

namespace {

// Text lines of a caption: split at line feeds, carriage returns dropped.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

void EmitFrame(EmitContext& c, const RectMm& r, const Frame& f) {
    auto line = [&](double x1, double y1, double x2, double y2) {
        c.page.items.emplace_back(LineItem{x1, y1, x2, y2, f.width, f.style});
    };
    if (f.top) line(r.left, r.top, r.Right(), r.top);
    if (f.bottom) line(r.left, r.Bottom(), r.Right(), r.Bottom());
    if (f.left) line(r.left, r.top, r.left, r.Bottom());
    if (f.right) line(r.Right(), r.top, r.Right(), r.Bottom());
}

void EmitText(EmitContext& c, const std::string& text, const Font& font, const RectMm& rect,
              Align align, std::uint32_t color, bool pageCount = false) {
    if (text.empty() && !pageCount) return;
    c.page.items.emplace_back(TextItem{text, font, rect, align, color});
    if (pageCount && c.pageCountTexts)
        c.pageCountTexts->emplace_back(c.pageIndex, c.page.items.size() - 1);
}

} // namespace

std::vector<std::string> Label::PrintedLines(const std::string& text) const {
    auto lines = SplitLines(text);
    if (wordWrap && !autoSize) lines = WrapLines(lines, font, width);
    return lines;
}

double Label::TextHeight() const {
    const double lineHeight = LineHeight(font);
    return lineHeight + (lineHeight + lineGap) * double(PrintedLines(caption).size() - 1);
}

void Label::Emit(EmitContext& c) const {
    std::string text = caption;
    if (data == SystemData::PageNumber) text += std::to_string(c.pageNumber);
    const auto lines = PrintedLines(text);
    const double lineHeight = LineHeight(font);
    const double pitch = lineHeight + lineGap;
    const double textHeight = lineHeight + pitch * double(lines.size() - 1);
    double w = width;
    double x = c.x + left;
    double h = height;
    if (autoSize) {
        w = 0;
        for (const auto& line : lines) w = std::max(w, TextWidth(font, line));
        if (data == SystemData::PageCount) w += TextWidth(font, "99");
        if (alignment == Align::Right) x += width - w;
        if (alignment == Align::Center) x += (width - w) / 2;
        h = std::max(height, textHeight);
    }
    const RectMm rect{x, c.y + top, w, h};
    if (color) c.page.items.emplace_back(RectItem{rect, 0, PenStyle::Solid, true, *color});
    double textTop = rect.top;
    const double spare = h - textHeight;
    if (verticalAlignment == VAlign::Center) textTop += spare / 2;
    if (verticalAlignment == VAlign::Bottom) textTop += spare;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EmitText(c, lines[i], font, {x, textTop + pitch * double(i), w, lineHeight}, alignment,
                 textColor, data == SystemData::PageCount && i + 1 == lines.size());
    EmitFrame(c, rect, frame);
}

void Memo::SetText(const std::string& text) {
    lines = SplitLines(text);
}

std::vector<std::string> WrapLines(const std::vector<std::string>& lines, const Font& font,
                                   double width) {
    if (width <= 0) return lines;
    const FontMetrics& metrics = MetricsOf(font);
    const double limit = width * kUnitsPerMm;
    std::vector<std::string> out;
    for (const auto& paragraph : lines) {
        QString text = QString::fromStdString(paragraph);
        if (metrics.Width(text) <= limit) { // most texts: one line
            out.push_back(paragraph);
            continue;
        }
        // The indent goes before every line of the paragraph, the rest wraps in what is left.
        qsizetype blanks = 0;
        while (blanks < text.size() && text.at(blanks) == QLatin1Char(' ')) ++blanks;
        QString indent = text.left(blanks);
        if (blanks == text.size() || metrics.Width(indent) * 5 > limit * 4) indent.clear();
        text = text.mid(indent.size());
        const std::size_t first = out.size();
        const double rest = limit - metrics.Width(indent);
        auto fits = [&](const QString& s) { return metrics.Width(s) <= rest; };
        const QStringList words = text.split(QLatin1Char(' '));
        QString current;
        bool started = false;
        for (const QString& word : words) {
            const QString candidate = started ? current + QLatin1Char(' ') + word : word;
            if (!started || fits(candidate)) {
                current = candidate;
                started = true;
            } else {
                out.push_back(current.toStdString());
                current = word;
            }
            // A word wider than the memo is broken between characters.
            if (current.size() > 1 && !fits(current)) {
                while (current.size() > 1) {
                    // The longest prefix that fits: bracket it by doubling, then halve the gap.
                    qsizetype good = 1;
                    qsizetype bad = 2;
                    for (;;) {
                        const qsizetype probe = std::min(bad, current.size());
                        if (!fits(current.left(probe))) {
                            bad = probe;
                            break;
                        }
                        good = probe;
                        if (probe == current.size()) break;
                        bad *= 2;
                    }
                    if (good == current.size()) break;
                    while (bad - good > 1) {
                        const qsizetype mid = good + (bad - good) / 2;
                        (fits(current.left(mid)) ? good : bad) = mid;
                    }
                    qsizetype n = good;
                    // Never between the halves of a surrogate pair.
                    if (current.at(n).isLowSurrogate()) n = n > 1 ? n - 1 : 2;
                    out.push_back(current.left(n).toStdString());
                    current = current.mid(n);
                }
            }
        }
        out.push_back(current.toStdString());
        if (!indent.isEmpty()) {
            const std::string prefix = indent.toStdString();
            for (std::size_t i = first; i < out.size(); ++i) out[i].insert(0, prefix);
        }
    }
    return out;
}

double Memo::PrintedHeight() const {
    if (!autoStretch) return height;
    const auto wrapped = wordWrap ? WrapLines(lines, font, width) : lines;
    return std::max(height, LineHeight(font) * double(wrapped.size()));
}

void Memo::Emit(EmitContext& c) const {
    const double lineHeight = LineHeight(font);
    const RectMm rect{c.x + left, c.y + top, width, PrintedHeight()};
    const auto wrapped = wordWrap ? WrapLines(lines, font, width) : lines;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        const double y = rect.top + lineHeight * double(i);
        if (!autoStretch && y + lineHeight > rect.Bottom() + 0.01 && i > 0) break; // clipped
        EmitText(c, wrapped[i], font, {rect.left, y, width, lineHeight}, alignment, textColor);
    }
    EmitFrame(c, rect, frame);
}

void Shape::Emit(EmitContext& c) const {
    const RectMm r{c.x + left, c.y + top, width, height};
    auto line = [&](double x1, double y1, double x2, double y2) {
        c.page.items.emplace_back(LineItem{x1, y1, x2, y2, penWidth, penStyle});
    };
    switch (shape) {
    case ShapeKind::HorizontalLine:
        line(r.left, r.top + r.height / 2, r.Right(), r.top + r.height / 2);
        break;
    case ShapeKind::VerticalLine:
        line(r.left + r.width / 2, r.top, r.left + r.width / 2, r.Bottom());
        break;
    case ShapeKind::Rectangle:
        c.page.items.emplace_back(
            RectItem{r, penWidth, penStyle, fill.has_value(), fill.value_or(0xFFFFFF)});
        break;
    case ShapeKind::TopAndBottom:
        line(r.left, r.top, r.Right(), r.top);
        line(r.left, r.Bottom(), r.Right(), r.Bottom());
        break;
    }
}

QImage DecodeImage(std::string_view bytes, QSize bound, const char* format) {
    if (bytes.empty() || bytes.size() > std::size_t(std::numeric_limits<int>::max())) return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    // Only the named format: Qt would otherwise fall back to whatever the bytes look like.
    if (format) reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    bound = bound.expandedTo(QSize(1, 1));
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

void Image::SetBytes(std::string bytes) {
    const double w = width > 0 ? width : 210, h = height > 0 ? height : 297;
    auto image = std::make_shared<QImage>(DecodeImage(
        bytes, QSize(int(std::ceil(w * kImageDotsPerMm)), int(std::ceil(h * kImageDotsPerMm)))));
    if (!image->isNull())
        image_ = std::move(image);
    else
        image_.reset();
}

void Image::Emit(EmitContext& c) const {
    if (!image_ || width <= 0 || height <= 0) return;
    // Scaled to fit, proportions kept.
    const double ratio = double(image_->width()) / double(image_->height());
    double w = width;
    double h = width / ratio;
    if (h > height) {
        h = height;
        w = height * ratio;
    }
    double x = c.x + left;
    double y = c.y + top;
    if (center) {
        x += (width - w) / 2;
        y += (height - h) / 2;
    }
    c.page.items.emplace_back(ImageItem{{x, y, w, h}, image_});
}

double Band::PrintedHeight() const {
    double h = height;
    for (const auto& e : elements_)
        if (e->enabled) {
            const double printed = e->PrintedHeight();
            if (printed > e->height) h = std::max(h, e->top + printed);
        }
    return h;
}

void Band::RemoveRunTimeElements() {
    std::erase_if(elements_, [](const auto& e) { return e->runTime_; });
}

Band& Report::BandOf(BandType type) {
    auto& band = bands_[static_cast<std::size_t>(type)];
    if (!band) band = std::make_unique<Band>(*this, type);
    return *band;
}

// Lays the bands out page by page.
class Paginator {
public:
    explicit Paginator(Report& report) : r_(report) {}

    Document Run() {
        doc_.title = r_.title;
        for (auto& band : r_.bands_)
            if (band) band->RemoveRunTimeElements();
        r_.pageNumber_ = 0;
        if (r_.beforePrint) r_.beforePrint(r_);
        StartPage();
        bool any = false;
        long long rounds = 0;
        while (r_.needData && r_.needData(r_)) {
            any = true;
            if (++rounds > r_.maxDetailRounds)
                throw std::runtime_error("The report's data does not end");
            if (Band* detail = Get(BandType::Detail)) PrintBody(*detail);
        }
        if (!any && !r_.page.printIfEmpty) {
            doc_.pages.clear();
            r_.pageNumber_ = 0;
            return std::move(doc_);
        }
        if (Band* summary = Get(BandType::Summary)) PrintBody(*summary);
        EndPage(true);
        const std::string count = std::to_string(doc_.pages.size());
        for (const auto& [page, item] : pageCountTexts_)
            std::get<TextItem>(doc_.pages[page].items[item]).text += count;
        return std::move(doc_);
    }

private:
    static constexpr double kEpsilon = 1e-6;

    Band* Get(BandType type) { return r_.bands_[static_cast<std::size_t>(type)].get(); }

    double Limit() {
        double footer = 0;
        if (Band* f = Get(BandType::PageFooter); f && f->enabled) footer = f->PrintedHeight();
        return r_.page.PageHeight() - r_.page.bottom - footer;
    }

    void StartPage() {
        if (doc_.pages.size() >= std::size_t(Report::kMaxPages))
            throw std::runtime_error("The report has more than " +
                                     std::to_string(Report::kMaxPages) + " pages");
        ++r_.pageNumber_;
        doc_.pages.push_back(
            Page{r_.page.orientation, r_.page.PageWidth(), r_.page.PageHeight(), {}});
        y_ = r_.page.top;
        bodyOnPage_ = false;
        if (Band* h = Get(BandType::PageHeader);
            h && (r_.pageNumber_ > 1 || r_.page.firstPageHeader))
            PrintFixed(*h, std::nullopt);
        if (Band* t = Get(BandType::Title); t && r_.pageNumber_ == 1) PrintFixed(*t, std::nullopt);
        if (Band* ch = Get(BandType::ColumnHeader)) PrintFixed(*ch, std::nullopt);
    }

    void EndPage(bool last) {
        Band* f = Get(BandType::PageFooter);
        if (f && (!last || r_.page.lastPageFooter)) PrintFixed(*f, Limit());
    }

    bool Before(Band& band) {
        bool print = band.enabled;
        if (print && band.beforePrint) band.beforePrint(band, print);
        return print;
    }

    // A band at a fixed place (headers, footer): never breaks the page.
    void PrintFixed(Band& band, std::optional<double> at) {
        const bool print = Before(band);
        if (print) {
            const double h = band.PrintedHeight();
            Emit(band, at ? *at : y_, h);
            if (!at) y_ += h;
        }
        if (band.afterPrint) band.afterPrint(band, print);
    }

    // A body band: starts a new page when it does not fit below what the page holds.
    void PrintBody(Band& band) {
        const bool print = Before(band);
        if (print) {
            const double h = band.PrintedHeight();
            if (bodyOnPage_ && y_ + h > Limit() + kEpsilon) {
                EndPage(false);
                StartPage();
            }
            if (y_ + h > Limit() + kEpsilon) {
                EmitSplit(band, h);
            } else {
                Emit(band, y_, h);
                y_ += h;
            }
            bodyOnPage_ = true;
        }
        if (band.afterPrint) band.afterPrint(band, print);
    }

    static double Top(const Item& item) {
        if (const auto* t = std::get_if<TextItem>(&item)) return t->rect.top;
        if (const auto* i = std::get_if<ImageItem>(&item)) return i->rect.top;
        if (const auto* r = std::get_if<RectItem>(&item)) return r->rect.top;
        const auto& l = std::get<LineItem>(item);
        return std::min(l.y1, l.y2);
    }

    static double Bottom(const Item& item) {
        if (const auto* t = std::get_if<TextItem>(&item)) return t->rect.Bottom();
        if (const auto* i = std::get_if<ImageItem>(&item)) return i->rect.Bottom();
        if (const auto* r = std::get_if<RectItem>(&item)) return r->rect.Bottom();
        const auto& l = std::get<LineItem>(item);
        return std::max(l.y1, l.y2);
    }

    // The part of an item within [from, to) of the band, moved by `shift`; none when it has no
    // part there. Texts and images are never cut: they belong where their top is.
    static std::optional<Item> Slice(const Item& item, double from, double to, bool last,
                                     double shift) {
        const double top = Top(item);
        const double bottom = Bottom(item);
        auto inside = [&](double y) { return y >= from && (y < to || (last && y <= to)); };
        Item out = item;
        if (auto* t = std::get_if<TextItem>(&out)) {
            if (!inside(top)) return std::nullopt;
            t->rect.top += shift;
        } else if (auto* i = std::get_if<ImageItem>(&out)) {
            if (!inside(top)) return std::nullopt;
            i->rect.top += shift;
        } else if (auto* r = std::get_if<RectItem>(&out)) {
            const double a = std::max(top, from);
            const double b = std::min(bottom, to);
            if (b < a || (b == a && !inside(a))) return std::nullopt;
            r->rect.top = a + shift;
            r->rect.height = b - a;
        } else {
            auto& l = std::get<LineItem>(out);
            if (l.y1 == l.y2) {
                if (!inside(l.y1)) return std::nullopt;
                l.y1 += shift;
                l.y2 += shift;
            } else { // vertical: the part within the slice
                const double a = std::max(top, from);
                const double b = std::min(bottom, to);
                if (b <= a) return std::nullopt;
                l.y1 = a + shift;
                l.y2 = b + shift;
            }
        }
        return out;
    }

    // A band taller than the room a page has: laid out once, then dealt out page by page,
    // cutting above any text or image that would straddle the page end.
    void EmitSplit(Band& band, double h) {
        Page scratch;
        std::vector<std::pair<std::size_t, std::size_t>> counted;
        EmitContext c{scratch, 0, r_.page.left, 0, r_.pageNumber_, &counted};
        for (const auto& e : band.Elements())
            if (e->enabled) e->Emit(c);
        EmitFrame(c, {r_.page.left, 0, r_.page.PrintWidth(), h}, band.frame);
        std::vector<bool> countsPages(scratch.items.size(), false);
        for (const auto& [page, item] : counted) countsPages[item] = true;

        double offset = 0;
        for (;;) {
            const double room = std::max(Limit() - y_, 0.0);
            double cut = offset + room;
            bool last = cut >= h - kEpsilon;
            if (last) {
                cut = h;
            } else {
                double lowered = cut;
                for (const Item& item : scratch.items)
                    if (!std::holds_alternative<LineItem>(item) &&
                        !std::holds_alternative<RectItem>(item) && Top(item) > offset + kEpsilon &&
                        Top(item) < cut && Bottom(item) > cut + kEpsilon)
                        lowered = std::min(lowered, Top(item));
                cut = lowered;
            }
            if (cut <= offset + kEpsilon) { // nothing fits whole: cut through
                cut = std::min(offset + std::max(room, 1.0), h);
                last = cut >= h - kEpsilon;
            }
            Page& page = doc_.pages.back();
            for (std::size_t i = 0; i < scratch.items.size(); ++i)
                if (auto part = Slice(scratch.items[i], offset, cut, last, y_ - offset)) {
                    page.items.push_back(std::move(*part));
                    if (countsPages[i])
                        pageCountTexts_.emplace_back(doc_.pages.size() - 1, page.items.size() - 1);
                }
            y_ += cut - offset;
            offset = cut;
            if (last || offset >= h - kEpsilon) break;
            EndPage(false);
            StartPage();
        }
    }

    void Emit(Band& band, double y, double h) {
        Page& page = doc_.pages.back();
        EmitContext c{page, doc_.pages.size() - 1, r_.page.left,
                      y,    r_.pageNumber_,        &pageCountTexts_};
        for (const auto& e : band.Elements())
            if (e->enabled) e->Emit(c);
        EmitFrame(c, {r_.page.left, y, r_.page.PrintWidth(), h}, band.frame);
    }

    Report& r_;
    Document doc_;
    double y_ = 0;
    bool bodyOnPage_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> pageCountTexts_;
};

Document Report::Prepare() {
    EnsureGui();
    struct Flag {
        bool& f;
        explicit Flag(bool& flag) : f(flag) { f = true; }
        ~Flag() { f = false; }
    } flag(preparing_);
    return Paginator(*this).Run();
}

Document CompositeReport::Prepare() {
    reports_.clear();
    if (addReports) addReports(*this);
    Document doc;
    doc.title = title;
    for (Report* report : reports_) {
        Document part = report->Prepare();
        if (doc.pages.size() + part.pages.size() > std::size_t(Report::kMaxPages))
            throw std::runtime_error("The report has more than " +
                                     std::to_string(Report::kMaxPages) + " pages");
        std::move(part.pages.begin(), part.pages.end(), std::back_inserter(doc.pages));
    }
    return doc;
}

} // namespace tw::report
