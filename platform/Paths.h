// Where the program and its data live: <prefix>/bin/tabwell beside <prefix>/data, and the folder
// the program was started in.
#pragma once

#include <string>

namespace tw::platform {

// The folder of the running program (from /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();

// The data folder beside the program's folder: <prefix>/bin/tabwell gives <prefix>/data.
std::string DataFolder();

// The data folder for a given program folder.
std::string DataFolderFor(const std::string& programFolder);

// The folder the program was started in. Start-up later makes the data folder the current
// folder, so the entry point records this first thing; until then it is the current folder.
// Empty when it could not be read at start.
void SetStartFolder(const std::string& folder);
std::string StartFolder();

// A path as the user gave it (command line, environment, answers): relative ones are taken
// from the start folder. Normalised; empty stays empty.
std::string FromStartFolder(const std::string& path);

} // namespace tw::platform
