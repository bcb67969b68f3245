#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// The user's own folder in a folder that every user shares.
std::string UserFolder(const std::string& shared) {
    return WithSlash(shared) + "tabwell-" + std::to_string(::geteuid());
}

// The failure of the last system call: "<action> <path><note>: <reason>". errno is read before
// anything can change it.
[[noreturn]] void ThrowSystemError(const char* action, const std::string& path,
                                   const char* note = "") {
    const int error = errno;
    throw std::runtime_error(std::string(action) + " " + path + note + ": " + std::strerror(error));
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Opens the user's folder in a shared folder, creating it private (0700) when missing. Another
// user can create that name first: the folder is used only when it is a real folder (not a
// symlink), owned by this user and closed to everybody else.
UniqueFd OpenUserFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowSystemError("Cannot create the folder", folder, " for the instance lock");
    // O_NOFOLLOW: a symlink planted under the name fails here (ELOOP) instead of being followed.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid())
        ThrowSystemError("Cannot open the folder", folder,
                         " for the instance lock (it must be a folder of this user's own)");
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) ThrowSystemError("Cannot examine the folder", folder);
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw std::runtime_error("The folder " + folder +
                                 " for the instance lock is not private to this user (owner " +
                                 std::to_string(st.st_uid) + ", mode " + Octal(st.st_mode) + ")");
    return dir;
}

} // namespace

std::string SingleInstance::LockPath(const std::string& name, const std::string& shared) {
    const auto runtime = RuntimeFolder();
    return WithSlash(runtime ? *runtime : UserFolder(shared)) + name + ".lock";
}

SingleInstance::SingleInstance(const std::string& name, const std::string& shared) {
    const std::string path = LockPath(name, shared);
    // Close-on-exec: a program we start must not inherit the lock and outlive us with it.
    // No symlinks: a lock file planted as a link must not make us create or lock its target.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    const std::string file = name + ".lock";
    UniqueFd dir;
    if (!RuntimeFolder()) dir = OpenUserFolder(UserFolder(shared));
    // In the user's folder the file is opened through the checked folder, so that the folder
    // cannot be swapped between the check and the open.
    UniqueFd fd(dir.Valid() ? ::openat(dir.Get(), file.c_str(), kFlags, 0600)
                            : ::open(path.c_str(), kFlags, 0600));
    if (!fd.Valid()) ThrowSystemError("Cannot open the instance lock", path);
    int rc;
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = std::move(fd);
        return;
    }
    if (errno != EWOULDBLOCK) ThrowSystemError("Cannot lock the instance lock", path);
}

} // namespace tw::platform
