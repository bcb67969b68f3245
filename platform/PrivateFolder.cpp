/*
 * Finds or makes a per-user folder with mode 0700. It goes under XDG_RUNTIME_DIR when that is an
 * existing directory owned by the effective user, and otherwise under the user's cache folder.
 * After mkdir, the folder is opened without following links, and its owner and mode are checked on
 * that descriptor, so the checks apply to the object that was opened. Any failure throws
 * std::runtime_error carrying the folder and a reason joined by '\r'.
 */
#include "platform/PrivateFolder.h"

#include "platform/ErrorCause.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one are treated the same way.
    return value && *value ? std::string(value) : std::string();
}

[[noreturn]] void Refuse(const std::string& folder, const std::string& why) {
    throw std::runtime_error("보고서를 저장할 폴더를 쓸 수 없습니다: " + folder + "\r" + why);
}

[[noreturn]] void RefuseErrno(const std::string& folder, int error) {
    std::string why = ErrnoCause(error);
    // strerror supplies the reason when there is no plainer sentence for the error.
    if (why.empty()) why = std::strerror(error);
    Refuse(folder, why);
}

} // namespace

std::string UserCacheFolder() {
    // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules require.
    if (std::string cache = Env("XDG_CACHE_HOME"); !cache.empty() && cache.front() == '/')
        return cache;
    std::string home = Env("HOME");
    if (home.empty()) {
        // When HOME is unset, the home folder is taken from the password entry of the effective
        // user.
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return (std::filesystem::path(home) / ".cache").string();
}

std::string PrivateFolder(const std::string& name) {
    std::string parent = Env("XDG_RUNTIME_DIR");
    struct stat runtime {};
    // A runtime folder that is gone (a variable left from an ended session) is passed over.
    if (!parent.empty() && (::stat(parent.c_str(), &runtime) != 0 || !S_ISDIR(runtime.st_mode) ||
                            runtime.st_uid != ::geteuid()))
        parent.clear();
    if (parent.empty()) {
        parent = UserCacheFolder();
        if (parent.empty()) Refuse(name, "사용자의 홈 폴더를 알 수 없습니다.");
        // The cache folder is the user's own; made as any program makes it.
        std::error_code ec;
        // The error is ignored here; if creation failed, mkdir below reports it with its errno.
        std::filesystem::create_directories(parent, ec);
    }
    const std::string folder = (std::filesystem::path(parent) / name).string();
    // An existing entry is accepted here and then checked through the descriptor below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RefuseErrno(folder, errno);
    // O_NOFOLLOW: a link planted under the name is refused (ELOOP), never followed.
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid()) {
        if (errno == ELOOP || errno == ENOTDIR) Refuse(folder, "폴더가 아니라 링크나 파일입니다.");
        RefuseErrno(folder, errno);
    }
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) RefuseErrno(folder, errno);
    if (st.st_uid != ::geteuid()) Refuse(folder, "다른 사용자의 폴더입니다.");
    // Group and other permission bits are removed: a folder with mode 0755 becomes 0700.
    if ((st.st_mode & 077) != 0 && ::fchmod(dir.Get(), 0700) != 0) RefuseErrno(folder, errno);
    return folder;
}

} // namespace tw::platform
