// The settings module (<prefix>/lib/tabwell/libtabwell-settings.so): the INI file read and
// written through QSettings. Qt Core is loaded with it, when a job first asks for a setting,
// not at every start of the program.
#include <QSettings>
#include <QString>

#include <string>

extern "C" {

// The value stored under `key` ("Group/Name") in the INI file `file`; empty when absent.
void tabwell_settings_read(const std::string& file, const std::string& key, std::string& value) {
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    value = settings.value(QString::fromStdString(key)).toString().toStdString();
}

// Stores the value; false when the file cannot be written.
bool tabwell_settings_write(const std::string& file, const std::string& key,
                            const std::string& value) {
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
}
