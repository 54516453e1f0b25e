#include "fetch/SaveFolderFile.h"

#include "util/NativeFile.h"

#include <QDir>
#include <QList>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <aclapi.h>
#include <winternl.h>

// Every name in the save folder is taken relative to the folder's handle, as openat does
// on Linux: NtCreateFile with the handle as root folder, and the rename of the open work
// file (FileRenameInformation) into the same root. So the folder cannot be swapped for
// another between the checks and the writes, a name never reaches outside the folder,
// and FILE_OPEN_REPARSE_POINT opens a link or junction at a name as itself: it is never
// followed, and a work file is never created through one.

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// "An operation is not supported on a directory."
constexpr DWORD ErrorDirectoryNotSupported = 336;

HANDLE AsHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

qintptr FromHandle(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<qintptr>(handle);
}

Unexpected SystemError(DWORD err)
{
    return Fail(NativeFile::ErrorText(int(err)));
}

// The folder opened for relative names; INVALID_HANDLE_VALUE with the error set on
// failure. The folder's own path may pass through links, as on Linux.
HANDLE OpenFolder(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (path.contains(QChar(u'\0'))) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    HANDLE dir =
        ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                      ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return dir;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(dir, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(dir);
        ::SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    return dir;
}

// Opens `name`, a plain name, in the folder `dir`: never following a link or junction at
// it. False with the error set on failure.
bool OpenIn(HANDLE dir, const std::wstring &name, ACCESS_MASK access, ULONG attributes, ULONG share,
            ULONG disposition, ULONG options, HANDLE &opened)
{
    opened = INVALID_HANDLE_VALUE;
    if (name.empty() || name.size() > 32767 / sizeof(wchar_t)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    UNICODE_STRING unicodeName;
    unicodeName.Buffer = const_cast<PWSTR>(name.c_str());
    unicodeName.Length = USHORT(name.size() * sizeof(wchar_t));
    unicodeName.MaximumLength = unicodeName.Length;
    OBJECT_ATTRIBUTES object;
    // Names match without regard to case, as everywhere else on Windows.
    InitializeObjectAttributes(&object, &unicodeName, OBJ_CASE_INSENSITIVE, dir, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = ::NtCreateFile(
        &handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share, disposition,
        options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (!NT_SUCCESS(status)) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return false;
    }
    opened = handle;
    return true;
}

bool WriteAll(HANDLE file, const char *data, qint64 size)
{
    while (size > 0) {
        const DWORD chunk = DWORD(qMin<qint64>(size, 1 << 30));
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

// Removes the file open on `file` when its handle closes: by the handle, never by a
// name that could meanwhile lead elsewhere.
bool DeleteOnClose(HANDLE file)
{
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info);
}

// True when the file's owner is this user (or the owner this process gives its new
// files, as an elevated one gives them to the Administrators group).
bool IsOwnedHere(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool mine = false;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            ::GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<BYTE> buffer(size);
            if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size))
                continue;
            const PSID sid = kind == TokenUser
                                 ? reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid
                                 : reinterpret_cast<TOKEN_OWNER *>(buffer.data())->Owner;
            mine = mine || ::EqualSid(sid, owner);
        }
        ::CloseHandle(token);
    }
    ::LocalFree(descriptor);
    return mine;
}

// Removes `name` when it is a regular file of this user that nobody holds. It is opened
// as itself (a link or junction is not followed) and without sharing, which succeeds
// only while no other process has it open: a run writing a work file holds it so. It is
// removed through that handle.
bool RemoveIfOrphan(HANDLE dir, const std::wstring &name)
{
    HANDLE file;
    if (!OpenIn(dir, name, DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0, 0, FILE_OPEN,
                FILE_NON_DIRECTORY_FILE, file))
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool orphan =
        ::GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        ::GetFileType(file) == FILE_TYPE_DISK && IsOwnedHere(file) && DeleteOnClose(file);
    ::CloseHandle(file);
    return orphan;
}

// The names in the folder open on `dir`, read through the handle.
QList<QString> NamesIn(HANDLE dir)
{
    QList<QString> names;
    std::vector<std::byte> buffer(64 * 1024); // aligned as new aligns, as the entries need
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
         kind = FileIdBothDirectoryInfo) {
        if (!::GetFileInformationByHandleEx(dir, kind, buffer.data(), DWORD(buffer.size())))
            break; // ERROR_NO_MORE_FILES at the end
        for (std::size_t at = 0;;) {
            const auto *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(buffer.data() + at);
            names.append(QString::fromWCharArray(entry->FileName,
                                                 int(entry->FileNameLength / sizeof(wchar_t))));
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    return names;
}

bool IsDeviceName(const QString &name)
{
    // Windows takes these, with any extension, for its devices in every folder.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (devices.contains(stem))
        return true;
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

} // namespace

class SaveFolderFile::Writer : public QIODevice
{
public:
    explicit Writer(HANDLE file) : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    QString Error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_error.isEmpty())
            return -1;
        if (!WriteAll(m_file, data, size)) {
            m_error = NativeFile::ErrorText(int(::GetLastError()));
            setErrorString(m_error);
            return -1;
        }
        return size;
    }

private:
    HANDLE m_file;
    QString m_error;
};

SaveFolderFile::SaveFolderFile() = default;

SaveFolderFile::~SaveFolderFile()
{
    if (m_file != -1 && !m_committed)
        DeleteOnClose(AsHandle(m_file));
    Close();
    if (m_dir != -1)
        ::CloseHandle(AsHandle(m_dir));
}

QIODevice &SaveFolderFile::Device()
{
    return *m_device;
}

QString SaveFolderFile::WriteError() const
{
    return m_device ? m_device->Error() : QString();
}

void SaveFolderFile::Close()
{
    if (m_device)
        m_device->close();
    if (m_file != -1)
        ::CloseHandle(AsHandle(m_file));
    m_file = -1;
}

Result<void> SaveFolderFile::Create(const QString &folder)
{
    m_folder = folder;
    m_dir = FromHandle(OpenFolder(folder));
    if (m_dir == -1)
        return SystemError(::GetLastError());
    for (int attempt = 0; attempt < 100 && m_file == -1; ++attempt) {
        m_name = RandomName();
        // Made exclusively and hidden; shared with nobody for as long as it is open, which
        // is its lock. Read as well as written, for CopyTo.
        HANDLE file;
        if (OpenIn(AsHandle(m_dir), QString::fromLatin1(m_name).toStdWString(),
                   GENERIC_READ | GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_HIDDEN, 0, FILE_CREATE,
                   FILE_NON_DIRECTORY_FILE, file)) {
            m_file = FromHandle(file);
            break;
        }
        const DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS && err != ERROR_FILE_EXISTS)
            return SystemError(err);
    }
    if (m_file == -1)
        return SystemError(ERROR_FILE_EXISTS);
    m_device = std::make_unique<Writer>(AsHandle(m_file));
    return Ok();
}

int SaveFolderFile::RemoveOrphans(const QString &folder)
{
    HANDLE dir = OpenFolder(folder);
    if (dir == INVALID_HANDLE_VALUE)
        return 0;
    // The names first, then the removals: the listing does not see the folder change.
    int removed = 0;
    for (const QString &name : NamesIn(dir)) {
        if (IsWorkFileName(name.toLatin1()) && RemoveIfOrphan(dir, name.toStdWString()))
            ++removed;
    }
    ::CloseHandle(dir);
    return removed;
}

QString SaveFolderFile::NameProblem(const QString &folder, const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QChar(u'\0')))
        return {};
    // A backslash would lead into another folder, a colon into a stream of another file.
    for (const QChar c : fileName) {
        if (c.unicode() < 0x20)
            return QStringLiteral("the name holds a control character");
        if (QStringLiteral("\\:*?\"<>|").contains(c))
            return QStringLiteral("the name holds a \"%1\"").arg(c);
    }
    if (fileName.endsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' ')))
        return QStringLiteral("the name ends with a dot or a space, which Windows drops");
    if (IsDeviceName(fileName))
        return QStringLiteral("\"%1\" is the name of a device on Windows").arg(fileName);

    HANDLE dir = OpenFolder(folder);
    // A folder not made yet (the default one) gets the usual limit.
    DWORD nameMax = 255;
    if (dir != INVALID_HANDLE_VALUE)
        ::GetVolumeInformationByHandleW(dir, nullptr, 0, nullptr, &nameMax, nullptr, nullptr, 0);
    QString problem;
    HANDLE existing;
    if (nameMax > 0 && fileName.size() > qsizetype(nameMax)) {
        problem = QStringLiteral("the name takes %1 characters on disk; the save folder allows %2")
                      .arg(fileName.size())
                      .arg(nameMax);
    } else if (dir != INVALID_HANDLE_VALUE &&
               OpenIn(dir, fileName.toStdWString(), FILE_READ_ATTRIBUTES, 0, ShareAll, FILE_OPEN, 0,
                      existing)) {
        // A junction or a link to a folder is a folder entry too: no file replaces it.
        BY_HANDLE_FILE_INFORMATION info;
        if (::GetFileInformationByHandle(existing, &info) &&
            info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            problem = QStringLiteral("a folder of that name is in the save folder");
        ::CloseHandle(existing);
    }
    if (dir != INVALID_HANDLE_VALUE)
        ::CloseHandle(dir);
    return problem;
}

Result<void> SaveFolderFile::Commit(const QString &fileName)
{
    if (m_file == -1 || m_committed)
        return SystemError(ERROR_INVALID_HANDLE);
    HANDLE file = AsHandle(m_file);
    const std::wstring target = fileName.toStdWString();
    bool replacing = true;
    HANDLE existing;
    if (OpenIn(AsHandle(m_dir), target, FILE_READ_ATTRIBUTES, 0, ShareAll, FILE_OPEN, 0,
               existing)) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool folder = ::GetFileInformationByHandle(existing, &info) &&
                            info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        ::CloseHandle(existing);
        if (folder)
            return SystemError(ErrorDirectoryNotSupported);
    } else {
        const DWORD err = ::GetLastError();
        replacing = err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND;
    }
    // On the handle, never by name: the file is no longer hidden.
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return SystemError(::GetLastError());
    basic.CreationTime.QuadPart = 0; // 0: left as they are
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_HIDDEN);
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
        return SystemError(::GetLastError());
    // An old file is replaced only by one that is on the disk, even should the power
    // fail right after. A new name risks nothing of the user's, and a flush per file
    // would make a run of many small files several times slower.
    if (replacing && !::FlushFileBuffers(file))
        return SystemError(::GetLastError());
    // The very file written is renamed, within the folder held open; it replaces
    // whatever file has that name, a link included, in one step.
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    const std::size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes;
    std::vector<std::byte> buffer(size + sizeof(wchar_t));
    auto *rename = reinterpret_cast<FILE_RENAME_INFORMATION *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = AsHandle(m_dir);
    rename->FileNameLength = ULONG(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtSetInformationFile(file, &io, rename, ULONG(size), FileRenameInformation);
    if (!NT_SUCCESS(status))
        return SystemError(::RtlNtStatusToDosError(status));
    m_committed = true;
    Close();
    return Ok();
}

Result<void> SaveFolderFile::CopyTo(SaveFolderFile &other)
{
    constexpr DWORD BufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    // Each read names its offset. It also moves the file's position, which ends at the
    // end of the file, where the next write goes anyway.
    for (quint64 at = 0;;) {
        OVERLAPPED where{};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD n = 0;
        if (!::ReadFile(AsHandle(m_file), buffer.get(), BufferSize, &n, &where)) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_HANDLE_EOF)
                return Ok();
            return SystemError(err);
        }
        if (n == 0)
            return Ok();
        if (!WriteAll(AsHandle(other.m_file), buffer.get(), n))
            return SystemError(::GetLastError());
        at += n;
    }
}
