// The parts of the program that are loaded only when a job needs them: the Qt Widgets backend
// and the report layer live in a module beside the program (<prefix>/lib/tabwell), so that a job
// which shows no window does not pay for loading the GUI libraries at start-up.
#pragma once

#include <string>

namespace tw::platform {

// The file of a module: <prefix>/lib/tabwell/lib<name>.so for the program in <prefix>/bin.
std::string ModulePath(const std::string& name);

// The address of a symbol of a module, loading the module on first use; throws
// std::runtime_error naming the file (in Korean) when the module or the symbol cannot be found.
// Modules stay loaded until the process ends.
void* ModuleSymbol(const std::string& name, const char* symbol);

} // namespace tw::platform
