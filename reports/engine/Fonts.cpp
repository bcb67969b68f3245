#include "reports/engine/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace tw::report {

namespace {

struct Mapping {
    const char* report;
    const char* installed;
};

// The Windows report fonts and the installed fonts that stand in for them.
constexpr Mapping kFonts[] = {
    {"굴림체", "NanumGothicCoding"},
    {"굴림", "NanumGothic"},
    {"Arial Narrow", "Liberation Sans Narrow"},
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
        for (const auto& family : MissingReportFonts())
            std::cerr << "Report font " << family
                      << " has no installed stand-in with Hangul; texts fall back to another "
                         "font\n";
    }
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

double TextWidth(const Font& font, std::string_view text) {
    if (text.empty()) return 0;
    const QFontMetricsF metrics(LayoutFont(font));
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))) /
           kUnitsPerMm;
}

double LineHeight(const Font& font) {
    return QFontMetricsF(LayoutFont(font)).height() / kUnitsPerMm;
}

double Ascent(const Font& font) {
    return QFontMetricsF(LayoutFont(font)).ascent() / kUnitsPerMm;
}

std::vector<std::string> MissingReportFonts() {
    EnsureGui();
    std::vector<std::string> missing;
    for (const auto& m : kFonts) {
        const QString family = QString::fromUtf8(m.installed);
        // Liberation Sans Narrow prints numbers; Hangul falls back for it by design.
        if (family.startsWith(QStringLiteral("Liberation"))) {
            if (!QFontDatabase::hasFamily(family)) missing.emplace_back(m.report);
            continue;
        }
        if (!QFontDatabase::hasFamily(family) ||
            !QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean))
            missing.emplace_back(m.report);
    }
    return missing;
}

} // namespace tw::report
