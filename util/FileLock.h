#pragma once

#include "util/Result.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

// An exclusive lock that processes agree to take before they work on what it guards: one
// file per thing guarded, kept for good (removing it would let a second holder in beside
// the first). The system lets go of the lock when its holder ends, however it ends: flock
// on POSIX systems, LockFileEx on Windows. It is advisory: it keeps out only those who
// take it too.
class FileLock
{
public:
    // How long Take sleeps between two tries while another holder has the lock.
    static constexpr std::chrono::milliseconds RetryInterval{50};

    // Takes the lock of `path`, creating the file when it is missing (on POSIX systems
    // readable by its owner only). While another holder has the lock, tries again until
    // `patience` has passed, then gives back a FileLock that holds nothing. An error: the
    // file cannot be opened or locked (a folder, a pipe or a symbolic link at its name, a
    // file system without locks); the text is the reason.
    static Result<FileLock> Take(const QString &path, std::chrono::milliseconds patience);

    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    // Lets go of the lock.
    ~FileLock();

    // False when another holder kept the lock for the whole wait.
    bool Held() const { return m_handle != NoHandle; }

private:
    // The system's handle of the open file: a file descriptor, or a Windows HANDLE.
    using THandle = qintptr;
    static constexpr THandle NoHandle = -1;

    explicit FileLock(THandle handle) : m_handle(handle) {}

    // What differs by system (FileLock_posix.cpp, FileLock_win.cpp).
    static Result<THandle> Open(const QString &path);
    // True when taken, false while another holder has it.
    static Result<bool> TryLock(THandle handle);
    // Lets go of the lock, if taken, and closes the file.
    static void Close(THandle handle);

    THandle m_handle = NoHandle;
};
