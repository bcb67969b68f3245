// The single-instance guard: an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/Tabwell.exe.lock (/tmp when unset), held while the object lives. The kernel
// drops the lock when the process ends, however it ends.
#pragma once

#include "platform/UniqueFd.h"

#include <string>

namespace tw::platform {

class SingleInstance {
public:
    // Takes the lock if it is free; throws std::runtime_error when the lock file cannot be
    // opened at all.
    explicit SingleInstance(const std::string& name = "Tabwell.exe");

    // True when another process holds the lock (this object then holds nothing).
    bool AnotherInstance() const { return !fd_.Valid(); }

    // The lock file for a name, from the current environment.
    static std::string LockPath(const std::string& name);

private:
    UniqueFd fd_;
};

} // namespace tw::platform
