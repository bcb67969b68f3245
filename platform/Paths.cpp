#include "platform/Paths.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tw::platform {

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("Cannot find the program's folder: " + ec.message());
    return exe.parent_path().string();
}

std::string DataFolderFor(const std::string& programFolder) {
    std::filesystem::path folder(programFolder);
    if (!folder.has_filename()) folder = folder.parent_path(); // "/p/bin/" as "/p/bin"
    return (folder.parent_path() / "data").string();
}

std::string DataFolder() {
    return DataFolderFor(ProgramFolder());
}

} // namespace tw::platform
