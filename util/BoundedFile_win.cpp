#include "util/BoundedFile.h"

#include <QDir>

#include <windows.h>

namespace BoundedFile {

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

} // namespace

Result<std::optional<QByteArray>> Read(const QString &path, qint64 maxBytes)
{
    const QString tooLong = QStringLiteral("longer than %1 bytes").arg(maxBytes);
    // A link (reparse point) at the name is opened as itself, a folder as one, so that
    // both can be told apart and refused below.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = ::CreateFileW(
        native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return std::optional<QByteArray>();
        return Fail(SystemText(code));
    }
    struct Closer
    {
        HANDLE File;
        ~Closer() { ::CloseHandle(File); }
    } closer{file};
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info))
        return Fail(SystemText(::GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Fail(QStringLiteral("a symbolic link, not followed"));
    if (::GetFileType(file) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(QStringLiteral("not a regular file"));
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size))
        return Fail(SystemText(::GetLastError()));
    if (size.QuadPart > maxBytes)
        return Fail(tooLong);
    // Read to its end, and one byte past the bound, to tell a file that has grown beyond it.
    QByteArray bytes(qsizetype(maxBytes) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        DWORD n = 0;
        const DWORD want = DWORD(qMin<qsizetype>(bytes.size() - used, 1 << 20));
        if (!::ReadFile(file, bytes.data() + used, want, &n, nullptr))
            return Fail(SystemText(::GetLastError()));
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxBytes)
        return Fail(tooLong);
    bytes.truncate(used);
    return std::optional<QByteArray>(std::move(bytes));
}

} // namespace BoundedFile
