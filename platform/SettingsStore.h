// The per-user settings store: organisation "My Company", application "My Program", an INI file
// at $XDG_CONFIG_HOME/My Company/My Program.conf (~/.config when unset). QtCore only.
#pragma once

#include <string>

namespace tw::platform {

// The settings file, from the current environment.
std::string SettingsFilePath();

// The stored company registration number ("Settings/CompanyReg"); empty when absent.
std::string ReadCompanyReg();

// Stores the company registration number; throws std::runtime_error when it cannot be written.
void WriteCompanyReg(const std::string& value);

} // namespace tw::platform
