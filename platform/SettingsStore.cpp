#include "platform/SettingsStore.h"

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <stdexcept>

namespace tw::platform {

namespace {

constexpr const char* kKey = "Settings/CompanyReg";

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

} // namespace tw::platform
