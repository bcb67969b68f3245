// The single-instance guard: an exclusive, non-blocking flock on a lock file, held while the
// object lives; the kernel drops the lock when the process ends, however it ends. One instance
// per user: the lock is $XDG_RUNTIME_DIR/Tabwell.exe.lock, or without a runtime folder (unset or
// empty) <cache>/tabwell/Tabwell.exe.lock, where <cache> is the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache): a place no other user can create first.
#pragma once

#include "platform/UniqueFd.h"

#include <string>

namespace tw::platform {

class SingleInstance {
public:
    // Takes the lock if it is free; throws std::runtime_error (in Korean, naming the path and
    // the cause) when the lock file cannot be opened at all, or the folder for it is not the
    // user's own.
    explicit SingleInstance(const std::string& name = "Tabwell.exe");

    // True when another process holds the lock (this object then holds nothing).
    bool AnotherInstance() const { return !fd_.Valid(); }

    // The lock file for a name, from the current environment.
    static std::string LockPath(const std::string& name = "Tabwell.exe");

private:
    UniqueFd fd_;
};

} // namespace tw::platform
