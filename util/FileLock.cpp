#include "util/FileLock.h"

#include <algorithm>
#include <thread>
#include <utility>

Result<FileLock> FileLock::Take(const QString &path, std::chrono::milliseconds patience)
{
    const Result<THandle> opened = Open(path);
    if (!opened)
        return Fail(opened.error());
    const THandle handle = *opened;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const Result<bool> taken = TryLock(handle);
        if (!taken) {
            Close(handle);
            return Fail(taken.error());
        }
        if (*taken)
            return FileLock(handle);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            Close(handle);
            return FileLock(NoHandle);
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(RetryInterval, deadline - now));
    }
}

FileLock::FileLock(FileLock &&other) noexcept : m_handle(std::exchange(other.m_handle, NoHandle)) {}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        if (m_handle != NoHandle)
            Close(m_handle);
        m_handle = std::exchange(other.m_handle, NoHandle);
    }
    return *this;
}

FileLock::~FileLock()
{
    if (m_handle != NoHandle)
        Close(m_handle);
}
