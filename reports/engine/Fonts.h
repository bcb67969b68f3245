// Report fonts and text measurement. Layout happens once, in millimetres, with metrics taken
// from fonts sized in hundredths of a millimetre (print resolution), so the screen and the PDF
// show the same layout.
#pragma once

#include "reports/engine/Document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw::report {

// Layout units per millimetre: fonts and painting work in hundredths of a millimetre.
inline constexpr double kUnitsPerMm = 100.0;

// Makes sure a Qt GUI application exists for fonts and painting. When none exists, the user
// interface makes its own (the Qt backend's widget application); without one there, creates a
// QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another). Registers
// the report font substitutions. Called when a report is prepared or rendered, never at
// start-up.
void EnsureGui();

// The installed family a report family is drawn with ("굴림" → "NanumGothic" ...).
QString InstalledFamily(const std::string& family);

// The Qt font of a report font, its pixel size in layout units.
QFont LayoutFont(const Font& font);

// A report font made ready once: its Qt fonts, metrics and the widths of the texts measured in
// it so far. Measuring is the costly part of laying out and painting reports, and the same
// texts come back row after row.
class FontMetrics {
public:
    explicit FontMetrics(const Font& font);
    const Font& ReportFont() const { return font_; }
    const QFont& LayoutFont() const { return layout_; }
    const QFont& DrawingFont() const { return drawing_; } // without underline: drawn apart
    const QFontMetricsF& Metrics() const { return metrics_; }
    double LineHeight() const { return lineHeight_; } // mm
    double Ascent() const { return ascent_; }         // mm
    // The advance of a text in layout units, as QFontMetricsF measures it.
    double Width(const QString& text) const;
    // The same for a text in UTF-8, without making a QString where the text is pairwise.
    double Width(std::string_view text) const;
    // The drawing font's glyphs of a text and their places on the baseline, each word placed
    // at the width of the text before it and shaped on its own, as word-by-word drawing puts
    // them (blanks get no glyph), and the width of the whole text as Width gives it; false when
    // the text needs shaping (characters outside the pairwise set, or missing from the font).
    bool Glyphs(QStringView text, QList<quint32>& glyphs, QList<QPointF>& positions,
                double& width) const;
    // What each UTF-16 unit of a text adds to the width of the text before it, in layout units:
    // its advance and its kerning with the unit before it (the low half of a surrogate pair adds
    // nothing). The sums are the widths Width gives where the text is pairwise; elsewhere each
    // character counts as measured on its own. Lets a text be wrapped in one pass.
    void Steps(QStringView text, std::vector<double>& advance, std::vector<double>& kerning) const;
    // How many UTF-16 units from the start of a text fit in a width in layout units, summed as
    // Steps does; measures no further than the width reaches.
    qsizetype FittingLength(QStringView text, double width) const;
    const QRawFont& RawFont() const { return raw_; }

private:
    // Values of the characters of the basic plane, kept a page of 256 characters at a time as
    // they are first asked for: a lookup is an index, not a hash.
    template <class T> class PlaneTable {
    public:
        explicit PlaneTable(T unknown) : unknown_(unknown) {}
        T& operator[](char16_t c) {
            auto& page = pages_[c >> 8];
            if (!page) {
                page = std::make_unique<std::array<T, 256>>();
                page->fill(unknown_);
            }
            return (*page)[c & 0xFF];
        }
        const T unknown_;

    private:
        std::array<std::unique_ptr<std::array<T, 256>>, 256> pages_;
    };

    double Advance(char16_t c) const;
    quint32 Glyph(char16_t c) const;
    double Kerning(char16_t a, char16_t b) const;

    Font font_;
    QFont layout_;
    QFont drawing_;
    QFontMetricsF metrics_;
    double lineHeight_;
    double ascent_;
    mutable QHash<QString, double> widths_;
    QRawFont raw_;
    mutable PlaneTable<double> advances_{std::numeric_limits<double>::quiet_NaN()};
    mutable PlaneTable<quint32> glyphs_{std::numeric_limits<quint32>::max()};
    // Pairs of printable ASCII characters by index, made on first use; other pairs by hash.
    static constexpr int kAscii = 0x80;
    mutable std::unique_ptr<std::array<double, kAscii * kAscii>> asciiKerning_;
    mutable QHash<quint32, double> kerning_;
};

// The metrics of a report font, made on first use and kept for the process.
const FontMetrics& MetricsOf(const Font& font);

double TextWidth(const Font& font, std::string_view text); // mm
double LineHeight(const Font& font);                       // mm
double Ascent(const Font& font);                           // mm

// Report families whose installed font is missing, or lacks Hangul where the family is a
// Korean one (empty when all is well).
std::vector<std::string> MissingReportFonts();

} // namespace tw::report
