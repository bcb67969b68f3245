#include "platform/SingleInstance.h"

#include "platform/ErrorCause.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {

namespace {

std::optional<std::string> RuntimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) return std::nullopt;
    return std::string(dir);
}

std::string WithSlash(std::string folder) {
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path (a relative one is to be
// ignored), else .cache in the home folder ($HOME, else the password database). Empty when no
// home folder can be found.
std::string UserCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    return home.empty() ? std::string() : WithSlash(home) + ".cache";
}

// The folder of the lock when there is no runtime folder: inside the user's cache folder, where
// no other user can create the name first.
std::string UserLockFolder() {
    const std::string cache = UserCacheFolder();
    if (cache.empty())
        throw std::runtime_error("실행 잠금 폴더를 정할 수 없습니다: XDG_RUNTIME_DIR이 없고 "
                                 "사용자의 홈 폴더를 알 수 없습니다.");
    return WithSlash(cache) + "tabwell";
}

// "<what>: <path>" and on a second line the cause of the last system call in Korean where
// there is a plain sentence for it, with the system's own text. errno is read first.
[[noreturn]] void ThrowLockError(const std::string& what, const std::string& path,
                                 const std::string& hint = {}) {
    const int error = errno;
    std::string cause = hint.empty() ? ErrnoCause(error) : hint;
    if (!cause.empty()) cause += ' ';
    throw std::runtime_error(what + ": " + path + "\r" + cause + "(" + std::strerror(error) + ")");
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Creates the folders of a path that are missing, each private (0700) as a cache folder that
// did not exist should be. Failures show up when the last one is opened.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowLockError("실행 잠금 폴더를 만들 수 없습니다", path);
}

// Opens the user's lock folder, creating it private when missing. It is used only when it is a
// real folder (not a symlink), owned by this user and closed to everybody else: a folder whose
// lock another user could plant or hold is refused.
UniqueFd OpenUserFolder(const std::string& folder) {
    MakeFolders(folder);
    // O_NOFOLLOW: a symlink planted under the name fails here (ELOOP) instead of being followed.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid())
        ThrowLockError("실행 잠금 폴더를 열 수 없습니다", folder,
                       "링크나 파일이 아니라 이 사용자의 폴더여야 합니다.");
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) ThrowLockError("실행 잠금 폴더를 확인할 수 없습니다", folder);
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw std::runtime_error("실행 잠금 폴더가 이 사용자만 쓰는 폴더가 아닙니다: " + folder +
                                 "\r소유자 " + std::to_string(st.st_uid) + ", 권한 " +
                                 Octal(st.st_mode) + " (이 사용자 소유, 권한 0700이어야 합니다.)");
    return dir;
}

} // namespace

std::string SingleInstance::LockPath(const std::string& name) {
    const auto runtime = RuntimeFolder();
    return WithSlash(runtime ? *runtime : UserLockFolder()) + name + ".lock";
}

SingleInstance::SingleInstance(const std::string& name) {
    const std::string path = LockPath(name);
    // Close-on-exec: a program we start must not inherit the lock and outlive us with it.
    // No symlinks: a lock file planted as a link must not make us create or lock its target.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    const std::string file = name + ".lock";
    UniqueFd dir;
    if (!RuntimeFolder()) dir = OpenUserFolder(UserLockFolder());
    // In the user's folder the file is opened through the checked folder, so that the folder
    // cannot be swapped between the check and the open.
    UniqueFd fd(dir.Valid() ? ::openat(dir.Get(), file.c_str(), kFlags, 0600)
                            : ::open(path.c_str(), kFlags, 0600));
    if (!fd.Valid()) ThrowLockError("실행 잠금 파일을 열 수 없습니다", path);
    int rc;
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = std::move(fd);
        return;
    }
    if (errno != EWOULDBLOCK) ThrowLockError("실행 잠금 파일을 잠글 수 없습니다", path);
}

} // namespace tw::platform
