#include "platform/Paths.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace tw::platform {

namespace {

std::optional<std::string>& RecordedStartFolder() {
    static std::optional<std::string> folder;
    return folder;
}

} // namespace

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

void SetStartFolder(const std::string& folder) {
    RecordedStartFolder() = folder;
}

std::string StartFolder() {
    // Recorded empty (the folder could not be read at start): no folder, rather than whatever
    // the current folder has become since.
    if (const auto& folder = RecordedStartFolder()) return *folder;
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

std::string FromStartFolder(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return path;
    fs::path p(path);
    if (p.is_relative()) {
        const std::string start = StartFolder();
        // Without any folder to go by (the current one was removed) the path stays as given.
        if (start.empty()) return p.lexically_normal().string();
        p = fs::path(start) / p;
    }
    return p.lexically_normal().string();
}

} // namespace tw::platform
