// The single-instance guard: an exclusive, non-blocking flock on a lock file, held while the
// object lives; the kernel drops the lock when the process ends, however it ends. One instance
// per user: the lock is $XDG_RUNTIME_DIR/Tabwell.exe.lock, or without a runtime folder (unset or
// empty) /tmp/tabwell-<uid>/Tabwell.exe.lock in a folder of the user's own.
#pragma once

#include "platform/UniqueFd.h"

#include <string>

namespace tw::platform {

class SingleInstance {
public:
    // Takes the lock if it is free; throws std::runtime_error when the lock file cannot be
    // opened at all, or the user's folder for it is not the user's own. `shared` is the folder
    // that holds the user's folder when there is no runtime folder.
    explicit SingleInstance(const std::string& name = "Tabwell.exe",
                            const std::string& shared = "/tmp");

    // True when another process holds the lock (this object then holds nothing).
    bool AnotherInstance() const { return !fd_.Valid(); }

    // The lock file for a name, from the current environment.
    static std::string LockPath(const std::string& name, const std::string& shared = "/tmp");

private:
    UniqueFd fd_;
};

} // namespace tw::platform
