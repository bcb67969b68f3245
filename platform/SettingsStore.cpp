#include "platform/SettingsStore.h"

#include "platform/Module.h"

#include <cstdlib>
#include <stdexcept>

namespace tw::platform {

namespace {

constexpr const char* kKey = "Settings/CompanyReg";

// A settings key made of a kind: letters and digits only, so that no kind names another group.
std::string FolderKey(const std::string& kind) {
    std::string key = "Folders/";
    for (char c : kind)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
        else if (c >= 'A' && c <= 'Z')
            key += char(c - 'A' + 'a');
    if (key.ends_with('/')) key += "any";
    return key;
}

// The file itself is read and written by the settings module (Qt's INI format).
std::string Read(const std::string& key) {
    using TRead = void (*)(const std::string&, const std::string&, std::string&);
    static const auto read =
        reinterpret_cast<TRead>(ModuleSymbol("tabwell-settings", "tabwell_settings_read"));
    std::string value;
    read(SettingsFilePath(), key, value);
    return value;
}

bool Write(const std::string& key, const std::string& value) {
    using TWrite = bool (*)(const std::string&, const std::string&, const std::string&);
    static const auto write =
        reinterpret_cast<TWrite>(ModuleSymbol("tabwell-settings", "tabwell_settings_write"));
    return write(SettingsFilePath(), key, value);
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
    return Read(kKey);
}

void WriteCompanyReg(const std::string& value) {
    if (!Write(kKey, value))
        throw std::runtime_error("Cannot write the settings file " + SettingsFilePath());
}

std::string ReadLastFolder(const std::string& kind) {
    return Read(FolderKey(kind));
}

bool WriteLastFolder(const std::string& kind, const std::string& folder) {
    return Write(FolderKey(kind), folder);
}

} // namespace tw::platform
