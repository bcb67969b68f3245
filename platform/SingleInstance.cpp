#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>

namespace tw::platform {

std::string SingleInstance::LockPath(const std::string& name) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path = dir && *dir ? dir : "/tmp";
    if (!path.ends_with('/')) path += '/';
    return path + name + ".lock";
}

SingleInstance::SingleInstance(const std::string& name) {
    const std::string path = LockPath(name);
    // Close-on-exec: a program we start must not inherit the lock and outlive us with it.
    // No symlinks: in /tmp another user could plant one.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        throw std::runtime_error("Cannot open the instance lock " + path + ": " +
                                 std::strerror(errno));
    int rc;
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = std::move(fd);
        return;
    }
    if (errno != EWOULDBLOCK)
        throw std::runtime_error("Cannot lock the instance lock " + path + ": " +
                                 std::strerror(errno));
}

} // namespace tw::platform
