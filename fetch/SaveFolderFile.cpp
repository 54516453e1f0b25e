#include "fetch/SaveFolderFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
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

QByteArray RandomName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".Quorvin-";
    for (int i = 0; i < 12; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name + ".$$$";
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
            m_error = Reason(err);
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
    if (m_fd >= 0 && !m_committed)
        ::unlinkat(m_dirFd, m_name.constData(), 0);
    Close();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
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
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString SaveFolderFile::Path() const
{
    QString folder = m_folder.isEmpty() ? QStringLiteral(".") : m_folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QFile::decodeName(m_name);
}

bool SaveFolderFile::Create(const QString &folder, QString &reason)
{
    m_folder = folder;
    const QByteArray native = folder.isEmpty() ? QByteArray(".") : QFile::encodeName(folder);
    if (native.contains('\0')) {
        reason = Reason(EINVAL);
        return false;
    }
    m_dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) {
        reason = Reason(errno);
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_name = RandomName();
        m_fd = ::openat(m_dirFd, m_name.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST) {
            reason = Reason(errno);
            return false;
        }
    }
    if (m_fd < 0) {
        reason = Reason(EEXIST);
        return false;
    }
    m_device = std::make_unique<Writer>(m_fd);
    return true;
}

bool SaveFolderFile::Commit(const QString &fileName, QString &reason)
{
    if (m_fd < 0 || m_committed) {
        reason = Reason(EBADF);
        return false;
    }
    const QByteArray target = QFile::encodeName(fileName);
    struct stat st;
    const bool replacing = ::fstatat(m_dirFd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(st.st_mode)) {
        reason = Reason(EISDIR);
        return false;
    }
    // On the descriptor, never by name: the name could meanwhile lead elsewhere.
    if (::fchmod(m_fd, NewFileMode()) != 0) {
        reason = Reason(errno);
        return false;
    }
    // An old file is replaced only by one that is on the disk, even should the power
    // fail right after. A new name risks nothing of the user's, and a flush per file
    // would make a run of many small files several times slower.
    if (replacing && ::fdatasync(m_fd) != 0) {
        reason = Reason(errno);
        return false;
    }
    // rename(2) replaces whatever has that name, a symbolic link included, in one step.
    if (::renameat(m_dirFd, m_name.constData(), m_dirFd, target.constData()) != 0) {
        reason = Reason(errno);
        return false;
    }
    m_committed = true;
    Close();
    return true;
}

bool SaveFolderFile::CopyTo(SaveFolderFile &other, QString &reason)
{
    constexpr size_t BufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buffer.get(), BufferSize, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = Reason(errno);
            return false;
        }
        if (n == 0)
            return true;
        int err = 0;
        if (!WriteAll(other.m_fd, buffer.get(), n, err)) {
            reason = Reason(err);
            return false;
        }
        at += n;
    }
}
