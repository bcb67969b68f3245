#include "platform/TempFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::platform {
namespace {

constexpr const char* kPrefix = ".tabwell-";
constexpr const char* kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

struct TSlot {
    std::atomic<bool> Used{false};
    int DirFd = AT_FDCWD;
    std::array<char, 4096> Path{};
};
constexpr int kSlots = 8;
TSlot g_slots[kSlots];

std::atomic<bool> g_unnamed{true};

std::string FolderOf(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

void OnSignal(int signal) {
    RemoveTempFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Job 25 of earlier versions named its temporaries ".tabwell-XXXXXX" (mkstemp).
bool IsEarlierTempName(const std::string& name) {
    const std::size_t prefix = std::strlen(kPrefix);
    if (name.size() != prefix + 6 || name.compare(0, prefix, kPrefix) != 0) return false;
    for (std::size_t i = prefix; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// The file systems that have no unnamed files say so with one of these.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int OpenFolder(const std::string& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

std::string NewTempName() {
    static std::mt19937_64 rng{std::random_device{}()};
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    return std::string(kPrefix) + hex + kSuffix;
}

std::string TempNameBeside(const std::string& target) {
    return FolderOf(target) + NewTempName();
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

int RegisterTempFileAt(int dirFd, const std::string& name) {
    if (name.empty() || name.size() >= TSlot{}.Path.size()) return -1;
    for (int i = 0; i < kSlots; ++i) {
        TSlot& slot = g_slots[i];
        bool expected = false;
        if (!slot.Used.compare_exchange_strong(expected, true)) continue;
        // A signal may come at any moment: the path counts only once its first byte is set,
        // which is written last.
        slot.Path[0] = '\0';
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.DirFd = dirFd;
        std::memcpy(slot.Path.data() + 1, name.c_str() + 1, name.size());
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.Path[0] = name[0];
        return i;
    }
    return -1;
}

int RegisterTempFile(const std::string& path) {
    return RegisterTempFileAt(AT_FDCWD, path);
}

void UnregisterTempFile(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    g_slots[slot].Path[0] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_slots[slot].Used.store(false);
}

bool LockNewTempFile(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // A file system without locks leaves the file unprotected, as it always was there.
    if (rc != 0) return errno != EWOULDBLOCK;
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

void RemoveTempFiles() noexcept {
    for (TSlot& slot : g_slots)
        if (slot.Used.load() && slot.Path[0] != '\0') ::unlinkat(slot.DirFd, slot.Path.data(), 0);
}

void RemoveStaleTempFilesAt(int dirFd) noexcept {
    // A descriptor of its own, so that reading the folder moves no offset the caller shares.
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return;
    DIR* d = ::fdopendir(own);
    if (!d) {
        ::close(own);
        return;
    }
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!IsTempName(name) && !IsEarlierTempName(name)) continue;
        const int fd = ::openat(own, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Only this user's plain files; one a running export writes is locked by it, one nobody
        // holds was left behind. The name must still be the file that was examined.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == me &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(own, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(own, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

void RemoveStaleTempFiles(const std::string& folder) noexcept {
    const int dir = OpenFolder(folder);
    if (dir < 0) return;
    RemoveStaleTempFilesAt(dir);
    ::close(dir);
}

void RemoveTempFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

namespace {

// One try at a new temporary file in the folder: a fresh name, registered before the file exists
// so that no moment is left in which a stop would leave it behind. On failure the descriptor is
// -1, errno says why and nothing stays registered.
struct TTempTry {
    int fd = -1;
    std::string name;
    int slot = -1;
};

TTempTry TryNewTempFile(int dirFd, mode_t mode) {
    TTempTry t;
    t.name = NewTempName();
    t.slot = RegisterTempFileAt(dirFd, t.name);
    t.fd =
        ::openat(dirFd, t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (t.fd < 0) {
        const int error = errno;
        UnregisterTempFile(t.slot);
        errno = error;
    }
    return t;
}

} // namespace

int FolderObstacle(const std::string& folder) {
    const UniqueFd dir(OpenFolder(folder));
    if (!dir.Valid()) return errno;
    if (g_unnamed.load()) {
        const UniqueFd probe(::openat(dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (probe.Valid()) return 0;
        if (!NoUnnamedFiles(errno)) return errno;
    }
    // A named probe.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const TTempTry probe = TryNewTempFile(dir.Get(), 0600);
        if (probe.fd < 0) {
            if (errno != EEXIST) return errno;
            continue;
        }
        ::close(probe.fd);
        ::unlinkat(dir.Get(), probe.name.c_str(), 0);
        UnregisterTempFile(probe.slot);
        return 0;
    }
    return EEXIST;
}

// ---- TNewFile -----------------------------------------------------------------------------------

void TNewFile::UseUnnamedFiles(bool use) {
    g_unnamed.store(use);
}

TNewFile::TNewFile(const std::string& target, mode_t mode) : shown_(target) {
    const auto slash = target.find_last_of('/');
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name_.empty()) {
        errno = EISDIR;
        Fail();
    }
    dir_ = UniqueFd(OpenFolder(FolderOf(target)));
    if (!dir_.Valid()) Fail();
    RemoveStaleTempFilesAt(dir_.Get());
    Open(mode);
}

TNewFile::TNewFile(int dirFd, const std::string& name, mode_t mode) : name_(name), shown_(name) {
    dir_ = UniqueFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!dir_.Valid()) Fail();
    RemoveStaleTempFilesAt(dir_.Get());
    Open(mode);
}

TNewFile::~TNewFile() {
    if (!temp_.empty() && !committed_) ::unlinkat(dir_.Get(), temp_.c_str(), 0);
    UnregisterTempFile(slot_);
}

void TNewFile::Fail() const {
    throw std::system_error(errno, std::generic_category(), shown_);
}

void TNewFile::Open(mode_t mode) {
    if (g_unnamed.load()) {
        fd_ = UniqueFd(::openat(dir_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!fd_.Valid() && !NoUnnamedFiles(errno)) Fail();
        // Naming it later goes through /proc; without it the file could never be named.
        if (fd_.Valid() && ::access(ProcPath(fd_.Get()).c_str(), F_OK) == 0) {
            unnamed_ = true;
            ::flock(fd_.Get(), LOCK_EX | LOCK_NB);
            return;
        }
        fd_.Reset();
    }
    for (int attempt = 0;; ++attempt) {
        const TTempTry made = TryNewTempFile(dir_.Get(), mode);
        if (made.fd < 0) {
            if (errno != EEXIST || attempt > 100) Fail();
            continue;
        }
        fd_ = UniqueFd(made.fd);
        // Locked while it is written, so that another run's housekeeping leaves it alone; that
        // housekeeping may take it in the moment before the lock, and the next name is tried.
        if (LockNewTempFile(fd_.Get())) {
            temp_ = made.name;
            slot_ = made.slot;
            break;
        }
        fd_.Reset();
        UnregisterTempFile(made.slot);
        errno = EBUSY;
        if (attempt > 100) Fail();
    }
}

void TNewFile::Write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail();
        if (n == 0) {
            errno = EIO;
            Fail();
        }
        done += static_cast<std::size_t>(n);
    }
}

void TNewFile::Commit() {
    if (::fsync(fd_.Get()) != 0) Fail();
    if (unnamed_) {
        // The name it takes for the moment between linking and renaming is registered first.
        for (int attempt = 0;; ++attempt) {
            temp_ = NewTempName();
            slot_ = RegisterTempFileAt(dir_.Get(), temp_);
            if (::linkat(AT_FDCWD, ProcPath(fd_.Get()).c_str(), dir_.Get(), temp_.c_str(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            const int error = errno;
            UnregisterTempFile(slot_);
            slot_ = -1;
            temp_.clear();
            errno = error;
            if (error != EEXIST || attempt > 100) Fail();
        }
        unnamed_ = false;
    }
    // rename replaces whatever has the name, a link included, and never writes through it.
    if (::renameat(dir_.Get(), temp_.c_str(), dir_.Get(), name_.c_str()) != 0) Fail();
    committed_ = true;
    UnregisterTempFile(slot_);
    slot_ = -1;
    fd_.Reset();
    // The rename on disk too: a power loss leaves the old file or the new one.
    ::fsync(dir_.Get());
}

} // namespace tw::platform
