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

void EmitRule(EmitContext& c, const LineItem& rule) {
    if (c.rules != nullptr)
        if (const auto run = c.rules->Continued(rule, c.page.items.size())) {
            auto& line = std::get<LineItem>(c.page.items[*run]);
            line.x2 = rule.x2;
            line.y2 = rule.y2;
            return;
        }
    c.page.items.emplace_back(rule);
}

void EmitOpaque(EmitContext& c, Item item) {
    if (c.rules != nullptr) c.rules->Clear();
    c.page.items.push_back(std::move(item));
}

namespace {

// Text lines of a caption: split at line feeds, carriage returns dropped. Into lines that are
// there already, so that a label printing row after row reuses their room.
void SplitLines(const std::string& text, std::vector<std::string>& lines) {
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) { // a line at a time: long captions print on every page of some reports
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (count == lines.size()) lines.emplace_back();
        std::string& line = lines[count++];
        line.assign(text, start, end - start);
        if (line.find('\r') != std::string::npos) std::erase(line, '\r');
        if (end == text.size()) break;
        start = end + 1;
    }
    lines.resize(count);
}

void EmitFrame(EmitContext& c, const RectMm& r, const Frame& f) {
    auto line = [&](double x1, double y1, double x2, double y2) {
        EmitRule(c, LineItem{x1, y1, x2, y2, f.width, f.style});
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

namespace {

// Room for measuring a paragraph, kept from one paragraph to the next.
struct WrapRoom {
    std::vector<double> advance, kerning, x;
};

// The lines of a paragraph wider than the limit (layout units), appended to `out`.
void WrapParagraph(const std::string& paragraph, const FontMetrics& metrics, double limit,
                   WrapRoom& room, std::vector<std::string>& out) {
    std::vector<double>& advance = room.advance;
    std::vector<double>& kerning = room.kerning;
    std::vector<double>& x = room.x;
    const QString text = QString::fromStdString(paragraph);
    // Each character is measured once; the width of any piece is then a difference of
    // sums, so a text of any length wraps in one pass.
    metrics.Steps(text, advance, kerning);
    const qsizetype n = text.size();
    x.assign(std::size_t(n) + 1, 0.0);
    for (qsizetype i = 0; i < n; ++i)
        x[std::size_t(i) + 1] =
            x[std::size_t(i)] + advance[std::size_t(i)] + kerning[std::size_t(i)];
    auto span = [&](qsizetype a, qsizetype b) {
        return b <= a ? 0.0 : x[std::size_t(b)] - x[std::size_t(a)] - kerning[std::size_t(a)];
    };
    // The indent goes before every line of the paragraph, the rest wraps in what is left.
    qsizetype from = 0;
    while (from < n && text.at(from) == QLatin1Char(' ')) ++from;
    if (from == n || span(0, from) * 5 > limit * 4) from = 0;
    const double rest = limit - span(0, from);
    const auto fits = [&](qsizetype a, qsizetype b) { return span(a, b) <= rest; };

    std::vector<std::pair<qsizetype, qsizetype>> pieces; // [start, end) of each line
    qsizetype start = from, end = from;
    bool started = false;
    for (qsizetype i = from;;) {
        qsizetype next = i; // the word [i, next)
        while (next < n && text.at(next) != QLatin1Char(' ')) ++next;
        if (!started) {
            start = i;
            end = next;
            started = true;
        } else if (fits(start, next)) {
            end = next;
        } else if (next > i) {
            pieces.emplace_back(start, end);
            start = i;
            end = next;
        } // a blank that does not fit hangs at the end of its line: no line of its own
        // A word wider than the line is broken between characters.
        while (end - start > 1 && !fits(start, end)) {
            qsizetype cut = start + 1;
            while (cut < end && fits(start, cut + 1)) ++cut;
            // Never between the halves of a surrogate pair.
            if (cut < end && text.at(cut).isLowSurrogate())
                cut = cut - 1 > start ? cut - 1 : cut + 1;
            pieces.emplace_back(start, cut);
            start = cut;
        }
        if (next >= n) break;
        i = next + 1;
    }
    pieces.emplace_back(start, end);
    const QString indent = text.left(from);
    for (const auto& [a, b] : pieces) out.push_back((indent + text.mid(a, b - a)).toStdString());
}

// Lines wrapped as WrapLines wraps them, in the room they have: a single line that fits (most
// texts) stays where it is.
void WrapInPlace(std::vector<std::string>& lines, const Font& font, double width) {
    if (lines.size() != 1 || width <= 0) {
        lines = WrapLines(lines, font, width);
        return;
    }
    const FontMetrics& metrics = MetricsOf(font);
    if (metrics.Width(std::string_view(lines[0])) <= width * kUnitsPerMm) return;
    std::vector<std::string> wrapped;
    WrapRoom room;
    WrapParagraph(lines[0], metrics, width * kUnitsPerMm, room, wrapped);
    lines = std::move(wrapped);
}

constexpr std::size_t kShort = 1024; // bytes: any shorter line is left as it is

// A line that does not wrap prints no further than the widest page shows: a longer one is cut
// there, so that a text of any length costs no more than a page's width each time it prints
// (a work name in a footer prints on every page).
std::string WithinAPage(const Font& font, std::string line) {
    constexpr std::size_t kHead = 16384;  // bytes: far more than the widest page holds
    constexpr double kWidestPage = 297.0; // mm
    if (line.size() <= kShort) return line;
    std::size_t head = std::min(line.size(), kHead);
    while (head > 0 && head < line.size() &&
           (static_cast<unsigned char>(line[head]) & 0xC0) == 0x80)
        --head; // not inside a character
    const QString text = QString::fromUtf8(line.data(), qsizetype(head));
    const qsizetype fits = MetricsOf(font).FittingLength(text, kWidestPage * kUnitsPerMm);
    if (fits == text.size() && head == line.size()) return line;
    return text.left(fits).toStdString();
}

} // namespace

std::span<const std::string> Label::PrintedLines(const std::string& text) const {
    const bool wraps = wordWrap && !autoSize;
    if (!wraps && text.size() <= kShort && text.find_first_of("\n\r") == std::string::npos)
        return {&text, 1};
    Printed& p = printed_;
    if (p.made && p.wraps == wraps && p.width == width && p.font == font && p.text == text)
        return p.lines;
    p.made = false; // until the lines are made
    p.text = text;
    p.font = font;
    p.width = width;
    p.wraps = wraps;
    SplitLines(text, p.lines);
    if (wraps)
        WrapInPlace(p.lines, font, width);
    else
        for (auto& line : p.lines) line = WithinAPage(font, std::move(line));
    p.made = true;
    return p.lines;
}

double Label::FontLineHeight() const {
    if (height_ < 0 || !(heightOf_ == font)) {
        height_ = LineHeight(font);
        heightOf_ = font;
    }
    return height_;
}

double Label::TextHeight() const {
    const double lineHeight = FontLineHeight();
    return lineHeight + (lineHeight + lineGap) * double(PrintedLines(caption).size() - 1);
}

void Label::Emit(EmitContext& c) const {
    const std::string numbered =
        data == SystemData::PageNumber ? caption + std::to_string(c.pageNumber) : std::string();
    const auto lines = PrintedLines(data == SystemData::PageNumber ? numbered : caption);
    const double lineHeight = FontLineHeight();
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
    if (color) EmitOpaque(c, RectItem{rect, 0, PenStyle::Solid, true, *color});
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
    SplitLines(text, lines);
}

std::vector<std::string> WrapLines(const std::vector<std::string>& lines, const Font& font,
                                   double width) {
    if (width <= 0) return lines;
    const FontMetrics& metrics = MetricsOf(font);
    const double limit = width * kUnitsPerMm;
    std::vector<std::string> out;
    WrapRoom room;
    for (const auto& paragraph : lines) {
        if (metrics.Width(std::string_view(paragraph)) <= limit) // most texts: one line
            out.push_back(paragraph);
        else
            WrapParagraph(paragraph, metrics, limit, room, out);
    }
    return out;
}

const std::vector<std::string>& Memo::PrintedLines() const {
    if (!wordWrap) return lines;
    Wrapped& w = wrapped_;
    if (w.made && w.width == width && w.font == font && w.from == lines) return w.lines;
    w.made = false; // until the lines are made
    w.from = lines;
    w.font = font;
    w.width = width;
    w.lines = lines; // into the room the lines had
    WrapInPlace(w.lines, font, width);
    w.made = true;
    return w.lines;
}

double Memo::PrintedHeight() const {
    if (!autoStretch) return height;
    return std::max(height, LineHeight(font) * double(PrintedLines().size()));
}

void Memo::Emit(EmitContext& c) const {
    const double lineHeight = LineHeight(font);
    const RectMm rect{c.x + left, c.y + top, width, PrintedHeight()};
    const auto& wrapped = PrintedLines();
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
        EmitRule(c, LineItem{x1, y1, x2, y2, penWidth, penStyle});
    };
    switch (shape) {
    case ShapeKind::HorizontalLine:
        line(r.left, r.top + r.height / 2, r.Right(), r.top + r.height / 2);
        break;
    case ShapeKind::VerticalLine:
        line(r.left + r.width / 2, r.top, r.left + r.width / 2, r.Bottom());
        break;
    case ShapeKind::Rectangle:
        if (fill.has_value())
            EmitOpaque(c, RectItem{r, penWidth, penStyle, true, *fill});
        else
            c.page.items.emplace_back(RectItem{r, penWidth, penStyle, false, 0xFFFFFF});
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
    EmitOpaque(c, ImageItem{{x, y, w, h}, image_});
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
        // Pages of a report hold about as many items as the one before: made room for at once,
        // a page's items are not moved again and again while it fills.
        const std::size_t before = doc_.pages.empty() ? 0 : doc_.pages.back().items.size();
        doc_.pages.push_back(
            Page{r_.page.orientation, r_.page.PageWidth(), r_.page.PageHeight(), {}});
        doc_.pages.back().items.reserve(before + before / 8);
        doc_.pages.back().rulesJoined = true;
        rules_.Clear();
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
        rules_.Clear(); // its parts go onto pages as they are
        Page scratch;
        std::vector<std::pair<std::size_t, std::size_t>> counted;
        EmitContext c{scratch, 0, r_.page.left, 0, r_.pageNumber_, &counted};
        for (const auto& e : band.Elements())
            if (e->enabled) e->Emit(c);
        EmitFrame(c, {r_.page.left, 0, r_.page.PrintWidth(), h}, band.frame);
        std::vector<bool> countsPages(scratch.items.size(), false);
        for (const auto& [page, item] : counted) countsPages[item] = true;

        // The items by their tops, dealt out page by page: each page looks only at the items
        // that start on it and those from earlier pages that reach down to it (frames and
        // vertical rules), never at all of them.
        const std::size_t n = scratch.items.size();
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return Top(scratch.items[a]) < Top(scratch.items[b]);
        });
        std::size_t next = 0;           // the first item in `order` not dealt yet
        std::vector<std::size_t> going; // dealt items that reach the current cut
        std::vector<std::size_t> here;
        auto startingBefore = [&](double cut, bool all) {
            std::size_t k = next;
            while (k < n && (all || Top(scratch.items[order[k]]) < cut)) ++k;
            return k;
        };
        double offset = 0;
        for (;;) {
            const double room = std::max(Limit() - y_, 0.0);
            double cut = offset + room;
            bool last = cut >= h - kEpsilon;
            if (last) {
                cut = h;
            } else {
                double lowered = cut;
                for (std::size_t k = next, end = startingBefore(cut, false); k < end; ++k) {
                    const Item& item = scratch.items[order[k]];
                    if (!std::holds_alternative<LineItem>(item) &&
                        !std::holds_alternative<RectItem>(item) && Top(item) > offset + kEpsilon &&
                        Bottom(item) > cut + kEpsilon)
                        lowered = std::min(lowered, Top(item));
                }
                cut = lowered;
            }
            if (cut <= offset + kEpsilon) { // nothing fits whole: cut through
                cut = std::min(offset + std::max(room, 1.0), h);
                last = cut >= h - kEpsilon;
            }
            const std::size_t end = startingBefore(cut, last);
            here.assign(going.begin(), going.end());
            for (std::size_t k = next; k < end; ++k) here.push_back(order[k]);
            next = end;
            std::sort(here.begin(), here.end()); // drawn in the band's order
            going.clear();
            Page& page = doc_.pages.back();
            page.rulesJoined = false; // the parts of a band cut by pages are not
            for (const std::size_t i : here) {
                if (auto part = Slice(scratch.items[i], offset, cut, last, y_ - offset)) {
                    page.items.push_back(std::move(*part));
                    if (countsPages[i])
                        pageCountTexts_.emplace_back(doc_.pages.size() - 1, page.items.size() - 1);
                }
                if (Bottom(scratch.items[i]) >= cut) going.push_back(i);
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
        EmitContext c{page, doc_.pages.size() - 1, r_.page.left, y, r_.pageNumber_,
                      &pageCountTexts_, &rules_};
        for (const auto& e : band.Elements())
            if (e->enabled) e->Emit(c);
        EmitFrame(c, {r_.page.left, y, r_.page.PrintWidth(), h}, band.frame);
    }

    Report& r_;
    Document doc_;
    double y_ = 0;
    bool bodyOnPage_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> pageCountTexts_;
    RuleRuns rules_; // of the page being filled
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
