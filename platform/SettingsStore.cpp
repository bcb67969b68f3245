#include "platform/SettingsStore.h"

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <stdexcept>

namespace tw::platform {

namespace {

constexpr const char* kKey = "Settings/CompanyReg";

// A settings key made of a kind: letters and digits only, so that no kind names another group.
QString FolderKey(const std::string& kind) {
    QString key = QStringLiteral("Folders/");
    for (char c : kind)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += QLatin1Char(c);
        else if (c >= 'A' && c <= 'Z')
            key += QLatin1Char(char(c - 'A' + 'a'));
    if (key.endsWith(QLatin1Char('/'))) key += QStringLiteral("any");
    return key;
}

} // namespace

// The file is named explicitly rather than through QSettings' organisation and application
// names: Qt reads XDG_CONFIG_HOME once per process, and this store must follow the environment.
std::string SettingsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.config";
    }
    return folder + "/My Company/My Program.conf";
}

std::string ReadCompanyReg() {
    QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    return settings.value(kKey).toString().toStdString();
}

void WriteCompanyReg(const std::string& value) {
    QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    settings.setValue(kKey, QString::fromStdString(value));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("Cannot write the settings file " + SettingsFilePath());
}

std::string ReadLastFolder(const std::string& kind) {
    QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    return settings.value(FolderKey(kind)).toString().toStdString();
}

bool WriteLastFolder(const std::string& kind, const std::string& folder) {
    QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    settings.setValue(FolderKey(kind), QString::fromStdString(folder));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace tw::platform
