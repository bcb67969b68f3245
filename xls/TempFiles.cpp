/*
 * Makes, tracks and removes the temporary files written beside a target file, each named as the
 * prefix, 16 lowercase hex digits and the suffix. Each path in use is copied into one of eight
 * fixed slots, so RemoveTempFiles can unlink them from the handler that RemoveTempFilesOnSignals
 * installs, reading only atomics and fixed arrays. A file kept locked through LockNewTempFile is
 * passed over by RemoveStaleTempFiles, which deletes only matching files it can lock itself.
 */
#include "xls/TempFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::xls {
namespace {

constexpr const char* kPrefix = ".tabwell-";
constexpr const char* kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

// Path is a fixed array rather than a string, so the signal handler reads it without allocating;
// Used is stored only after the path has been copied in.
struct TSlot {
    std::atomic<bool> Used{false};
    std::array<char, 4096> Path{};
};
constexpr int kSlots = 8;
TSlot g_slots[kSlots];

std::string FolderOf(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// Removing the files, restoring the default action and raising the signal again ends the process
// as the signal alone would have.
void OnSignal(int signal) {
    RemoveTempFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

std::string TempNameBeside(const std::string& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    return FolderOf(target) + kPrefix + hex + kSuffix;
}

bool IsTempName(const std::string& name) {
    const std::size_t prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
    if (name.size() != prefix + kHexDigits + suffix) return false;
    if (name.compare(0, prefix, kPrefix) != 0) return false;
    if (name.compare(prefix + kHexDigits, suffix, kSuffix) != 0) return false;
    for (std::size_t i = prefix; i < prefix + kHexDigits; ++i)
        if (!std::strchr("0123456789abcdef", name[i])) return false;
    return true;
}

int RegisterTempFile(const std::string& path) {
    // The path and its terminating NUL must fit the 4096-byte array; a longer path, or eight slots
    // already in use, gives -1.
    if (path.size() >= TSlot{}.Path.size()) return -1;
    for (int i = 0; i < kSlots; ++i) {
        TSlot& slot = g_slots[i];
        if (slot.Used.load()) continue;
        std::memcpy(slot.Path.data(), path.c_str(), path.size() + 1);
        slot.Used.store(true);
        return i;
    }
    return -1;
}

void UnregisterTempFile(int slot) {
    if (slot >= 0 && slot < kSlots) g_slots[slot].Used.store(false);
}

bool LockNewTempFile(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // A file system without locks leaves the file unprotected, as it always was there.
    if (rc != 0) return errno != EWOULDBLOCK;
    // Another holder's lock gives false. An fstat failure counts as success, and a link count of
    // zero as failure, since the file was removed after it was opened.
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

void RemoveTempFiles() noexcept {
    for (TSlot& slot : g_slots)
        if (slot.Used.load()) ::unlink(slot.Path.data());
}

void RemoveStaleTempFiles(const std::string& folder) noexcept {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dirFd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!IsTempName(name)) continue;
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // A file that a running export writes is locked by it; one nobody holds was left behind.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

void RemoveTempFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

} // namespace tw::xls
