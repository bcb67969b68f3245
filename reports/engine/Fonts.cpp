#include "reports/engine/Fonts.h"

#include "platform/ui.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tw::report {

namespace {

struct Mapping {
    const char* report;
    const char* installed;
    bool hangul; // the stand-in draws Hangul (Liberation Sans Narrow prints numbers only)
};

// The Windows report fonts and the installed fonts that stand in for them.
constexpr Mapping kFonts[] = {
    {"굴림체", "NanumGothicCoding", true},
    {"굴림", "NanumGothic", true},
    {"Arial Narrow", "Liberation Sans Narrow", false},
};

std::unique_ptr<QGuiApplication>& OwnApplication() {
    static std::unique_ptr<QGuiApplication> app;
    return app;
}

// Qt's own static objects must outlive the application, so end it from an exit handler
// registered after they were made.
void EndOwnApplication() {
    OwnApplication().reset();
}

bool EnvSet(const char* name) { // set and not empty
    const char* value = std::getenv(name);
    return value && *value;
}

void RegisterSubstitutions() {
    for (const auto& m : kFonts)
        QFont::insertSubstitution(QString::fromUtf8(m.report), QString::fromUtf8(m.installed));
}

} // namespace

void EnsureGui() {
    // Under the Qt backend its widget application is the one application of the process: a
    // plain one made here would leave the preview no way to show a window.
    if (!QCoreApplication::instance()) ui::Current().StartApplication();
    if (QCoreApplication::instance() &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Reports need the Qt GUI, but a console application runs");
    if (!QCoreApplication::instance()) {
        // This application only measures and paints, it never shows a window: without a
        // platform chosen it takes the offscreen one, so a missing or unreachable display
        // cannot stop an unattended run.
        if (!EnvSet("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tabwell";
        static char* argv[] = {name, nullptr};
        OwnApplication() = std::make_unique<QGuiApplication>(argc, argv);
        static const bool registered = std::atexit(&EndOwnApplication) == 0;
        (void)registered;
    }
    static bool substituted = false;
    if (!substituted) {
        substituted = true;
        RegisterSubstitutions();
    }
}

FontFamily::FontFamily(std::string_view name) {
    // Never destroyed: fonts of static forms may be made and copied while the program ends.
    // A report uses a handful of families.
    static auto& lock = *new std::mutex;
    static auto& names = *new std::deque<std::string>;
    const std::lock_guard<std::mutex> hold(lock);
    for (const std::string& known : names)
        if (known == name) {
            name_ = &known;
            return;
        }
    name_ = &names.emplace_back(name);
}

QString InstalledFamily(const std::string& family) {
    for (const auto& m : kFonts)
        if (family == m.report) return QString::fromUtf8(m.installed);
    return QString::fromStdString(family);
}

QFont LayoutFont(const Font& font) {
    QFont f(InstalledFamily(font.family));
    const double units = font.Points() / 72.0 * 25.4 * kUnitsPerMm;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(units))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {

QFont WithoutUnderline(QFont font) {
    font.setUnderline(false);
    return font;
}

bool Same(const Font& a, const Font& b) {
    return a.size == b.size && a.unit == b.unit && a.bold == b.bold && a.underline == b.underline &&
           a.italic == b.italic && a.family == b.family;
}

// Widths kept per font before the table starts again: enough for the texts of a long report,
// bounded for any report.
constexpr qsizetype kMaxWidths = 1 << 16;

} // namespace

namespace {

// Says once per report family when the font that draws it is not its stand-in: a Korean
// family drawn by a font without Hangul, Arial Narrow by another font than Liberation Sans
// Narrow. Judged from the font the report loads anyway, when it is first used, so that a
// report pays nothing for the families it does not use.
void WarnOnce(const Font& font, const QRawFont& raw) {
    static std::vector<std::string> warned;
    const std::string& family = font.family;
    for (const auto& m : kFonts) {
        if (family != m.report) continue;
        const bool drawn =
            raw.isValid() && (m.hangul ? raw.supportsCharacter(QChar(0xAC00)) // 가
                                       : raw.familyName() == QString::fromUtf8(m.installed));
        if (drawn || std::find(warned.begin(), warned.end(), family) != warned.end()) return;
        warned.push_back(family);
        std::cerr << "Report font " << family
                  << " has no installed stand-in with Hangul; texts fall back to another font\n";
        return;
    }
}

} // namespace

FontMetrics::FontMetrics(const Font& font)
    : font_(font), layout_(report::LayoutFont(font)), drawing_(WithoutUnderline(layout_)),
      metrics_(layout_), lineHeight_(metrics_.height() / kUnitsPerMm),
      ascent_(metrics_.ascent() / kUnitsPerMm), raw_(QRawFont::fromFont(drawing_)) {
    WarnOnce(font_, raw_);
}

namespace {

// Characters whose shaped width is the sum of their advances and of the kerning of each
// adjacent pair: no ligatures (those of our fonts start with "f"), no marks, no surrogates.
bool PairwiseCharacter(char16_t c) {
    return (c >= 0x20 && c < 0x7F && c != u'f') || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0x3131 && c <= 0x318E) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0x3200 && c <= 0x32FF) || (c >= 0xFF01 && c <= 0xFF5E);
}

} // namespace

double FontMetrics::Advance(char16_t c) const {
    double& advance = advances_[c];
    if (std::isnan(advance)) advance = metrics_.horizontalAdvance(QString(QChar(c)));
    return advance;
}

double FontMetrics::Kerning(char16_t a, char16_t b) const {
    auto measure = [&] {
        const QChar pair[2] = {QChar(a), QChar(b)};
        return metrics_.horizontalAdvance(QString(pair, 2)) - Advance(a) - Advance(b);
    };
    if (a < kAscii && b < kAscii) {
        if (!asciiKerning_) {
            asciiKerning_ = std::make_unique<std::array<double, kAscii * kAscii>>();
            asciiKerning_->fill(std::numeric_limits<double>::quiet_NaN());
        }
        double& kerning = (*asciiKerning_)[a * kAscii + b];
        if (std::isnan(kerning)) kerning = measure();
        return kerning;
    }
    const quint32 key = (quint32(a) << 16) | b;
    if (const auto found = kerning_.constFind(key); found != kerning_.constEnd()) return *found;
    const double kerning = measure();
    kerning_.insert(key, kerning);
    return kerning;
}

double FontMetrics::Width(const QString& text) const {
    if (text.isEmpty()) return 0;
    // Advances are multiples of 1/64 unit, so the sums are exact: the same width as shaping
    // the whole text, at a fraction of the cost.
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return PairwiseCharacter(c.unicode()); })) {
        double width = 0;
        char16_t previous = 0;
        for (const QChar c : text) {
            width += Advance(c.unicode());
            if (previous != 0) width += Kerning(previous, c.unicode());
            previous = c.unicode();
        }
        return width;
    }
    if (const auto found = widths_.constFind(text); found != widths_.constEnd()) return *found;
    if (widths_.size() >= kMaxWidths) widths_.clear();
    const double width = metrics_.horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

double FontMetrics::Width(std::string_view text) const {
    // Summed as the QString one sums, character by character from the UTF-8; anything that is
    // not a pairwise character of one to three bytes goes the QString way.
    double width = 0;
    char16_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
            i += 1;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() && (byte(i + 1) & 0xC0) == 0x80) {
            c = char32_t(lead & 0x1F) << 6 | (byte(i + 1) & 0x3F);
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && i + 2 < text.size() && (byte(i + 1) & 0xC0) == 0x80 &&
                   (byte(i + 2) & 0xC0) == 0x80) {
            c = char32_t(lead & 0x0F) << 12 | char32_t(byte(i + 1) & 0x3F) << 6 |
                (byte(i + 2) & 0x3F);
            i += 3;
        }
        const bool overlong = (lead >= 0xC0 && c < 0x80) || (lead >= 0xE0 && c < 0x800);
        if (c == 0 || overlong || !PairwiseCharacter(char16_t(c)))
            return Width(QString::fromUtf8(text.data(), qsizetype(text.size())));
        const auto u = char16_t(c);
        width += Advance(u);
        if (previous != 0) width += Kerning(previous, u);
        previous = u;
    }
    return width;
}

quint32 FontMetrics::Glyph(char16_t c) const {
    quint32& glyph = glyphs_[c];
    if (glyph == glyphs_.unknown_) {
        const QList<quint32> glyphs = raw_.glyphIndexesForString(QString(QChar(c)));
        glyph = glyphs.size() == 1 ? glyphs[0] : 0;
    }
    return glyph;
}

bool FontMetrics::Glyphs(QStringView text, QList<quint32>& glyphs, QList<QPointF>& positions,
                         double& width) const {
    glyphs.clear();
    positions.clear();
    if (!raw_.isValid()) return false;
    double before = 0; // the width of the text so far, blanks and all
    double x = 0;      // the place of the next glyph of the current word
    char16_t previous = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!PairwiseCharacter(u)) return false;
        const double kerning = previous != 0 ? Kerning(previous, u) : 0.0;
        if (c.isSpace()) {
            inWord = false;
        } else {
            const quint32 glyph = Glyph(u);
            if (glyph == 0) return false; // drawn by a fallback font
            // A word starts at the width of the text before it, shaped without this character.
            x = inWord ? x + kerning : before;
            inWord = true;
            glyphs.push_back(glyph);
            positions.push_back(QPointF(x, 0));
            x += Advance(u);
        }
        // In the order Width adds them (the sums are exact either way).
        before += Advance(u);
        if (previous != 0) before += kerning;
        previous = u;
    }
    width = before;
    return true;
}

void FontMetrics::Steps(QStringView text, std::vector<double>& advance,
                        std::vector<double>& kerning) const {
    const auto n = std::size_t(text.size());
    advance.assign(n, 0.0);
    kerning.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = text[qsizetype(i)].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[qsizetype(i + 1)].unicode())) {
            advance[i] = metrics_.horizontalAdvance(text.mid(qsizetype(i), 2).toString());
            ++i;
            continue;
        }
        advance[i] = Advance(u);
        if (i > 0 && PairwiseCharacter(u) && PairwiseCharacter(text[qsizetype(i - 1)].unicode()))
            kerning[i] = Kerning(text[qsizetype(i - 1)].unicode(), u);
    }
}

qsizetype FontMetrics::FittingLength(QStringView text, double width) const {
    double used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        used += Advance(u);
        if (i > 0 && PairwiseCharacter(u) && PairwiseCharacter(text[i - 1].unicode()))
            used += Kerning(text[i - 1].unicode(), u);
        if (used > width) return i > 0 && QChar::isLowSurrogate(u) ? i - 1 : i;
    }
    return text.size();
}

const FontMetrics& MetricsOf(const Font& font) {
    // Never destroyed: Qt fonts must not outlive the application, which may end before the
    // static objects do. A report uses a handful of fonts.
    static auto& known = *new std::vector<std::unique_ptr<FontMetrics>>;
    static const FontMetrics* last = nullptr;
    if (last != nullptr && Same(last->ReportFont(), font)) return *last;
    for (const auto& m : known)
        if (Same(m->ReportFont(), font)) return *(last = m.get());
    EnsureGui();
    known.push_back(std::make_unique<FontMetrics>(font));
    return *(last = known.back().get());
}

double TextWidth(const Font& font, std::string_view text) {
    if (text.empty()) return 0;
    return MetricsOf(font).Width(text) / kUnitsPerMm;
}

double LineHeight(const Font& font) {
    return MetricsOf(font).LineHeight();
}

double Ascent(const Font& font) {
    return MetricsOf(font).Ascent();
}

std::vector<std::string> MissingReportFonts() {
    EnsureGui();
    std::vector<std::string> missing;
    // Under a Korean desktop the first hasFamily asked by an English name finds nothing until
    // the family list has been made; make it first.
    (void)QFontDatabase::families();
    for (const auto& m : kFonts) {
        const QString family = QString::fromUtf8(m.installed);
        // hasFamily knows a font by any of its names; under a Korean desktop the font database
        // files NanumGothicCoding as 나눔고딕코딩, and asking for the writing systems of the
        // English name finds nothing. The font itself answers whether it draws Hangul.
        if (!QFontDatabase::hasFamily(family)) {
            missing.emplace_back(m.report);
            continue;
        }
        // Hangul falls back for a stand-in that prints numbers only, by design.
        if (!m.hangul) continue;
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        if (!QRawFont::fromFont(font).supportsCharacter(QChar(0xAC00))) // 가
            missing.emplace_back(m.report);
    }
    return missing;
}

} // namespace tw::report
