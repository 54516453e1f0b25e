#include "fetch/SaveFolderFile.h"

#include "settings/FileMessage.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptors are kept as qintptr, which a Windows handle fits too.
int Fd(qintptr descriptor)
{
    return int(descriptor);
}

mode_t NewFileMode()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

// The folder opened for the *at calls; -1 with errno set on failure.
int OpenFolder(const QString &folder)
{
    const QByteArray native = folder.isEmpty() ? QByteArray(".") : QFile::encodeName(folder);
    if (native.contains('\0')) {
        errno = EINVAL;
        return -1;
    }
    return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in the folder still leads to the file open on `fd`.
bool NameLeadsTo(int dirFd, const char *name, int fd)
{
    struct stat byName;
    struct stat byFd;
    return ::fstatat(dirFd, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0 &&
           SameFile(byName, byFd);
}

// Takes the lock of a file just created. A run starting elsewhere may have found it
// first and taken it for a leftover: then it is being removed, or is gone, and false
// asks for another name. On a file system without locks nobody else can take the lock
// either, so nobody removes the file, and it is used unlocked.
bool LockNewFile(int dirFd, const char *name, int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    return NameLeadsTo(dirFd, name, fd);
}

// Removes `name` when it is a regular file of this user that nobody holds. It is opened
// without following a link, and removed only while this side holds its lock and the
// name still leads to it.
bool RemoveIfOrphan(int dirFd, const char *name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    // Should the name meanwhile lead to a FIFO, the open does not wait for a writer.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened;
    const bool orphan = ::fstat(fd, &opened) == 0 && SameFile(st, opened) &&
                        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(dirFd, name, fd);
    const bool removed = orphan && ::unlinkat(dirFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

// Writes all of `size` bytes; a short count is retried, so an error is never missed.
bool WriteAll(int fd, const char *data, qint64 size, int &err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

class SaveFolderFile::Writer : public QIODevice
{
public:
    explicit Writer(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    QString Error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        int err = 0;
        if (!m_error.isEmpty())
            return -1;
        if (!WriteAll(m_fd, data, size, err)) {
            m_error = FileMessage::SystemReason(err);
            setErrorString(m_error);
            return -1;
        }
        return size;
    }

private:
    int m_fd;
    QString m_error;
};

SaveFolderFile::SaveFolderFile() = default;

SaveFolderFile::~SaveFolderFile()
{
    if (m_file >= 0 && !m_committed)
        ::unlinkat(Fd(m_dir), m_name.constData(), 0);
    Close();
    if (m_dir >= 0)
        ::close(Fd(m_dir));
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
    if (m_file >= 0)
        ::close(Fd(m_file));
    m_file = -1;
}

Result<void> SaveFolderFile::Create(const QString &folder)
{
    m_folder = folder;
    m_dir = OpenFolder(folder);
    if (m_dir < 0)
        return Fail(FileMessage::SystemReason(errno));
    for (int attempt = 0; attempt < 100 && m_file < 0; ++attempt) {
        m_name = RandomName();
        const int fd = ::openat(Fd(m_dir), m_name.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return Fail(FileMessage::SystemReason(errno));
        if (fd >= 0 && LockNewFile(Fd(m_dir), m_name.constData(), fd))
            m_file = fd;
        else if (fd >= 0)
            ::close(fd);
    }
    if (m_file < 0)
        return Fail(FileMessage::SystemReason(EEXIST));
    m_device = std::make_unique<Writer>(Fd(m_file));
    return Ok();
}

int SaveFolderFile::RemoveOrphans(const QString &folder)
{
    const int dirFd = OpenFolder(folder);
    if (dirFd < 0)
        return 0;
    // The names first, then the removals: the listing does not see the folder change.
    QList<QByteArray> names;
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
        while (const dirent *entry = ::readdir(dir)) {
            if (IsWorkFileName(QByteArrayView(entry->d_name)))
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir); // closes listFd
    } else if (listFd >= 0) {
        ::close(listFd);
    }
    int removed = 0;
    for (const QByteArray &name : std::as_const(names))
        removed += RemoveIfOrphan(dirFd, name.constData()) ? 1 : 0;
    ::close(dirFd);
    return removed;
}

QString SaveFolderFile::NameProblem(const QString &folder, const QString &fileName)
{
    const QByteArray native = QFile::encodeName(fileName);
    if (native.isEmpty() || native.contains('\0'))
        return {};
    const int dirFd = OpenFolder(folder);
    // A folder not made yet (the default one) gets the system's usual limit.
    errno = 0;
    long nameMax = dirFd >= 0 ? ::fpathconf(dirFd, _PC_NAME_MAX) : long(NAME_MAX);
    if (nameMax < 0 && errno != 0)
        nameMax = NAME_MAX;
    QString problem;
    struct stat st;
    if (nameMax > 0 && native.size() > nameMax) {
        problem = QStringLiteral("the name takes %1 bytes on disk; the save folder allows %2")
                      .arg(native.size())
                      .arg(nameMax);
    } else if (dirFd >= 0 && ::fstatat(dirFd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(st.st_mode)) {
        problem = QStringLiteral("a folder of that name is in the save folder");
    }
    if (dirFd >= 0)
        ::close(dirFd);
    return problem;
}

Result<void> SaveFolderFile::Commit(const QString &fileName)
{
    if (m_file < 0 || m_committed)
        return Fail(FileMessage::SystemReason(EBADF));
    const QByteArray target = QFile::encodeName(fileName);
    struct stat st;
    const bool replacing = ::fstatat(Fd(m_dir), target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(st.st_mode))
        return Fail(FileMessage::SystemReason(EISDIR));
    // On the descriptor, never by name: the name could meanwhile lead elsewhere.
    if (::fchmod(Fd(m_file), NewFileMode()) != 0)
        return Fail(FileMessage::SystemReason(errno));
    // An old file is replaced only by one that is on the disk, even should the power
    // fail right after. A new name risks nothing of the user's, and a flush per file
    // would make a run of many small files several times slower.
    if (replacing && ::fdatasync(Fd(m_file)) != 0)
        return Fail(FileMessage::SystemReason(errno));
    // rename(2) replaces whatever has that name, a symbolic link included, in one step.
    if (::renameat(Fd(m_dir), m_name.constData(), Fd(m_dir), target.constData()) != 0)
        return Fail(FileMessage::SystemReason(errno));
    m_committed = true;
    Close();
    return Ok();
}

Result<void> SaveFolderFile::CopyTo(SaveFolderFile &other)
{
    constexpr size_t BufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(Fd(m_file), buffer.get(), BufferSize, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(FileMessage::SystemReason(errno));
        if (n == 0)
            return Ok();
        int err = 0;
        if (!WriteAll(Fd(other.m_file), buffer.get(), n, err))
            return Fail(FileMessage::SystemReason(err));
        at += n;
    }
}
