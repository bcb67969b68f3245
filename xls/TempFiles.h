// The temporary files a workbook is written to before it is renamed over its target: short
// names of their own (so a long target name still fits), a lock held while they are written,
// removal when the process is stopped by a signal, and removal of those a killed process left.
#pragma once

#include <string>

namespace tw::xls {

// A new temporary name in the folder of the target: ".tabwell-<16 hex>.tmp".
std::string TempNameBeside(const std::string& target);

// Whether a file name is one of ours.
bool IsTempName(const std::string& name);

// Registers a temporary file that exists until Unregister; returns its slot, or -1 when all
// slots are taken (the file is then only removed by the normal paths).
int RegisterTempFile(const std::string& path);
void UnregisterTempFile(int slot);

// Locks a temporary file just created, for as long as it is open. False when the clean-up of
// another process (RemoveStaleTempFiles) took it for a left-over in the moment between its
// creation and this lock (the clean-up holds the lock or has removed the file already): the
// caller closes it and creates another under a new name.
bool LockNewTempFile(int fd);

// Removes every registered file. Safe to call from a signal handler.
void RemoveTempFiles() noexcept;

// Removes the files of ours in a folder that no process holds locked (left by a process that
// was killed). Errors are ignored: this is housekeeping.
void RemoveStaleTempFiles(const std::string& folder) noexcept;

// SIGTERM, SIGINT and SIGHUP remove the registered files, then end the process as the signal
// would have.
void RemoveTempFilesOnSignals();

} // namespace tw::xls
