#include "util/FileLock.h"

#include <QDir>

#include <windows.h>

namespace {

// The system's text for a Windows error code.
QString SystemText(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("error %1").arg(code);
    ::LocalFree(text);
    return message;
}

HANDLE AsHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

Result<FileLock::THandle> FileLock::Open(const QString &path)
{
    // Others may open the file as they like: only the lock keeps them out. A link
    // (reparse point) at the name is opened as itself, then refused.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file =
        ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(SystemText(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(file);
        return Fail(QStringLiteral("not a regular file"));
    }
    return reinterpret_cast<THandle>(file);
}

Result<bool> FileLock::TryLock(THandle handle)
{
    // The first byte, which need not exist.
    OVERLAPPED at = {};
    if (::LockFileEx(AsHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at))
        return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION)
        return false;
    return Fail(SystemText(code));
}

void FileLock::Close(THandle handle)
{
    // Unlocked first: a lock left to the close may be let go of only some time later.
    OVERLAPPED at = {};
    ::UnlockFileEx(AsHandle(handle), 0, 1, 0, &at);
    ::CloseHandle(AsHandle(handle));
}
