// Where the program and its data live: <prefix>/bin/tabwell beside <prefix>/data.
#pragma once

#include <string>

namespace tw::platform {

// The folder of the running program (from /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();

// The data folder beside the program's folder: <prefix>/bin/tabwell gives <prefix>/data.
std::string DataFolder();

// The data folder for a given program folder.
std::string DataFolderFor(const std::string& programFolder);

} // namespace tw::platform
