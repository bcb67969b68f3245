// Files that take their name only when they are complete, and the temporary files that get them
// there: an unnamed file in the target's folder (O_TMPFILE) where the file system has them,
// else a short name of our own (".tabwell-<16 hex>.tmp") registered before it is made, so that
// a stop by a signal removes it; a lock held while it is written; removal of those a killed
// process left. Never follows a link at the final name: the rename replaces the link itself.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/UniqueFd.h"

namespace tw::platform {

// A new temporary name: ".tabwell-<16 hex>.tmp"; TempNameBeside puts it in the target's folder.
std::string NewTempName();
std::string TempNameBeside(const std::string& target);

// Whether a file name is one of ours.
bool IsTempName(const std::string& name);

// Registers a temporary file that exists until Unregister (by path, or by name in an open
// folder that stays open as long); returns its slot, or -1 when all slots are taken (the file
// is then only removed by the normal paths).
int RegisterTempFile(const std::string& path);
int RegisterTempFileAt(int dirFd, const std::string& name);
void UnregisterTempFile(int slot);

// Locks a temporary file just created, for as long as it is open. False when the clean-up of
// another process (RemoveStaleTempFiles) took it for a left-over in the moment between its
// creation and this lock (the clean-up holds the lock or has removed the file already): the
// caller closes it and creates another under a new name.
bool LockNewTempFile(int fd);

// Removes every registered file. Safe to call from a signal handler.
void RemoveTempFiles() noexcept;

// Removes the temporary files of ours in a folder that are this user's and that no process holds
// locked (left by a process that was killed). Errors are ignored: this is housekeeping.
void RemoveStaleTempFiles(const std::string& folder) noexcept;
void RemoveStaleTempFilesAt(int dirFd) noexcept;

// SIGTERM, SIGINT and SIGHUP remove the registered files, then end the process as the signal
// would have.
void RemoveTempFilesOnSignals();

// What keeps a new file from being made in the folder: 0 when nothing does, else the errno.
// Leaves no name behind, not even for a moment where the file system has unnamed files.
int FolderObstacle(const std::string& folder);

// A file that is written in full and then takes its name in one step, replacing what had the
// name (a link there is replaced, not followed). Until Commit, a stop leaves nothing of it;
// destroyed without Commit, it is removed. Failures throw std::system_error with the errno and
// the target's path.
class TNewFile {
public:
    // `target` by its path; stale temporaries in its folder are removed first.
    explicit TNewFile(const std::string& target, mode_t mode = 0666);
    // `name` in an open folder (the descriptor is duplicated).
    TNewFile(int dirFd, const std::string& name, mode_t mode = 0666);
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Target() const { return shown_; }
    void Write(std::string_view bytes);
    // On disk, named, and the name on disk.
    void Commit();

    // Off: always a registered name, as on a file system without unnamed files (for tests).
    static void UseUnnamedFiles(bool use);

private:
    void Open(mode_t mode);
    [[noreturn]] void Fail() const;

    UniqueFd dir_;
    UniqueFd fd_;
    std::string name_;  // final name in dir_
    std::string shown_; // the target as the caller named it, for messages
    std::string temp_;  // the registered temporary name, when there is one
    bool unnamed_ = false;
    int slot_ = -1;
    bool committed_ = false;
};

} // namespace tw::platform
