#include "util/NativeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <string>

#include <windows.h>

namespace NativeFile {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// "An operation is not supported on a directory."
constexpr DWORD ErrorDirectoryNotSupported = 336;

// The path for the wide API, so that every name maps to the same file whatever the
// system's ANSI code page; empty when it would name another one (a NUL would end it).
std::wstring Wide(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return {};
    return QDir::toNativeSeparators(path).toStdWString();
}

class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (Valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool IsMissingError(DWORD err)
{
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY;
}

// Opened to look at it, links followed; folders open too.
HANDLE OpenToLookAt(const std::wstring &path, DWORD access)
{
    return ::CreateFileW(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool WriteAll(HANDLE file, const char *data, qsizetype size)
{
    while (size > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(size, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr))
            return false;
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Removes the file open on `file` by the handle, never by a name that could meanwhile
// lead elsewhere.
void DeleteByHandle(HANDLE file)
{
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info);
}

QString RandomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix = QStringLiteral(".");
    for (int i = 0; i < 6; ++i)
        suffix +=
            QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

} // namespace

TStatus Status(const QString &path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return {TKind::Missing, ErrorText(ERROR_FILE_NOT_FOUND)};
    const Handle handle(OpenToLookAt(wide, FILE_READ_ATTRIBUTES));
    if (!handle.Valid()) {
        const DWORD err = ::GetLastError();
        return {IsMissingError(err) ? TKind::Missing : TKind::Unknown, ErrorText(int(err))};
    }
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK)
        return {TKind::Other, {}};
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle.Get(), &info))
        return {TKind::Unknown, ErrorText(int(::GetLastError()))};
    return {info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? TKind::Folder : TKind::RegularFile,
            {}};
}

bool IsRegularFile(const QString &path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return false;
    // The attributes answer at once for an ordinary file or folder; a link is followed.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || attributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return Status(path).Kind == TKind::RegularFile;
    return true;
}

TRead ReadRegularFile(const QString &path, qint64 maxBytes)
{
    using TOutcome = TRead::TOutcome;
    const auto failed = [](DWORD err) { return TRead{TOutcome::Failed, {}, ErrorText(int(err))}; };
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return {TOutcome::Missing, {}, {}};
    // Opening a pipe or a device never waits; nothing is read before the handle shows a
    // file on a disk, so a pipe, a console or a link to a device is refused unread.
    const Handle handle(OpenToLookAt(wide, GENERIC_READ));
    if (!handle.Valid()) {
        const DWORD err = ::GetLastError();
        if (IsMissingError(err))
            return {TOutcome::Missing, {}, {}};
        return failed(err);
    }
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK)
        return {TOutcome::NotRegular, {}, {}};
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle.Get(), &info))
        return failed(::GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return {TOutcome::Folder, {}, ErrorText(int(ErrorDirectoryNotSupported))};
    const qint64 size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (size > maxBytes)
        return {TOutcome::TooLarge, {}, {}};
    // Read to its end, which may lie past the size seen above if the file grows.
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(qMin(bytes.size() * 2, qsizetype(maxBytes) + 1));
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - used, 1 << 30));
        DWORD n = 0;
        if (!::ReadFile(handle.Get(), bytes.data() + used, chunk, &n, nullptr))
            return failed(::GetLastError());
        if (n == 0)
            break;
        used += n;
        if (used > maxBytes)
            return {TOutcome::TooLarge, {}, {}};
    }
    bytes.truncate(used);
    return {TOutcome::Read, bytes, {}};
}

Result<void> ReplaceAtomically(const QString &path, const QByteArray &bytes)
{
    const std::wstring target = Wide(path);
    if (target.empty())
        return Fail(ErrorText(ERROR_FILE_NOT_FOUND));
    // A new name beside the file, made exclusively; while it is written, nobody else can
    // open it (no sharing).
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = Wide(path + RandomSuffix());
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return Fail(ErrorText(int(::GetLastError())));
    }
    if (file == INVALID_HANDLE_VALUE)
        return Fail(ErrorText(ERROR_FILE_EXISTS));
    if (!WriteAll(file, bytes.constData(), bytes.size()) || !::FlushFileBuffers(file)) {
        const DWORD err = ::GetLastError();
        DeleteByHandle(file);
        ::CloseHandle(file);
        return Fail(ErrorText(int(err)));
    }
    ::CloseHandle(file);
    // Written through: the call returns once the new entry is on the disk.
    if (!::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        return Fail(ErrorText(int(err)));
    }
    return Ok();
}

Result<void> CheckWritable(const QString &path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return Fail(ErrorText(ERROR_FILE_NOT_FOUND));
    // Opened for writing and closed at once: the answer of the file's permissions, its
    // read-only attribute and of whoever holds it open without sharing. Nothing changes.
    const Handle handle(::CreateFileW(wide.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid())
        return Fail(ErrorText(int(::GetLastError())));
    return Ok();
}

Result<void> MakePrivateFolder(const QString &path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return Fail(ErrorText(ERROR_PATH_NOT_FOUND));
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return Ok();
    const DWORD err = ::GetLastError();
    // Another process may create it at the same moment; what counts is that it is there.
    if (QFileInfo(path).isDir())
        return Ok();
    return Fail(ErrorText(int(err)));
}

void SyncFolder(const QString &)
{
    // Windows flushes no single folder's entries (only a whole volume, for an
    // administrator); NTFS keeps them in its journal, and ReplaceAtomically's rename is written
    // through (MOVEFILE_WRITE_THROUGH).
}

QString ErrorText(int code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    const QString text = n > 0 ? QString::fromWCharArray(buffer, int(n)).trimmed()
                               : QStringLiteral("Error %1").arg(code);
    if (buffer)
        ::LocalFree(buffer);
    return text;
}

} // namespace NativeFile
