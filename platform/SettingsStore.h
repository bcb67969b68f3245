// The per-user settings store: organisation "My Company", application "My Program", an INI file
// at $XDG_CONFIG_HOME/My Company/My Program.conf (~/.config when unset), read and written by the
// settings module (Qt Core), loaded on the first use.
#pragma once

#include <string>

namespace tw::platform {

// The settings file, from the current environment.
std::string SettingsFilePath();

// The stored company registration number ("Settings/CompanyReg"); empty when absent.
std::string ReadCompanyReg();

// Stores the company registration number; throws std::runtime_error when it cannot be written.
void WriteCompanyReg(const std::string& value);

// The folder a file dialog last chose a file of this kind in ("Folders/<kind>"); empty when
// none is kept. `kind` is a file name extension such as "xls".
std::string ReadLastFolder(const std::string& kind);

// Keeps the folder for the next dialog of this kind; false when the settings file cannot be
// written (the dialog then starts elsewhere next time, nothing more).
bool WriteLastFolder(const std::string& kind, const std::string& folder);

} // namespace tw::platform
