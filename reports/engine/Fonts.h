// Report fonts and text measurement. Layout happens once, in millimetres, with metrics taken
// from fonts sized in hundredths of a millimetre (print resolution), so the screen and the PDF
// show the same layout.
#pragma once

#include "reports/engine/Document.h"

#include <QFont>
#include <string>
#include <string_view>
#include <vector>

namespace tw::report {

// Layout units per millimetre: fonts and painting work in hundredths of a millimetre.
inline constexpr double kUnitsPerMm = 100.0;

// Makes sure a Qt GUI application exists for fonts and painting. When none exists, creates a
// QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another). Registers
// the report font substitutions. Called when a report is prepared or rendered, never at
// start-up.
void EnsureGui();

// The installed family a report family is drawn with ("굴림" → "NanumGothic" ...).
QString InstalledFamily(const std::string& family);

// The Qt font of a report font, its pixel size in layout units.
QFont LayoutFont(const Font& font);

double TextWidth(const Font& font, std::string_view text); // mm
double LineHeight(const Font& font);                       // mm
double Ascent(const Font& font);                           // mm

// Report families whose installed font is missing, or lacks Hangul where the family is a
// Korean one (empty when all is well).
std::vector<std::string> MissingReportFonts();

} // namespace tw::report
