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
    // The drawing font's glyphs of a text and their places on the baseline, each word placed
    // at the width of the text before it and shaped on its own, as word-by-word drawing puts
    // them (blanks get no glyph); false when the text needs shaping (characters outside the
    // pairwise set, or missing from the font).
    bool Glyphs(QStringView text, QList<quint32>& glyphs, QList<QPointF>& positions) const;
    const QRawFont& RawFont() const { return raw_; }

private:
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
    mutable QHash<char16_t, double> advances_;
    mutable QHash<char16_t, quint32> glyphs_;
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
