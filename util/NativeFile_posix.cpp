#include "util/NativeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NativeFile {

namespace {

// The path as the system takes it; empty when it would name another one (a NUL byte
// would end it early).
QByteArray Native(const QString &path)
{
    QByteArray native = QFile::encodeName(path);
    return native.contains('\0') ? QByteArray() : native;
}

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

TStatus Status(const QString &path)
{
    const QByteArray native = Native(path);
    struct stat st;
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        const int err = native.isEmpty() ? ENOENT : errno;
        const bool missing = err == ENOENT || err == ENOTDIR;
        return {missing ? TKind::Missing : TKind::Unknown, ErrorText(err)};
    }
    if (S_ISREG(st.st_mode))
        return {TKind::RegularFile, {}};
    return {S_ISDIR(st.st_mode) ? TKind::Folder : TKind::Other, {}};
}

bool IsRegularFile(const QString &path)
{
    const QByteArray native = Native(path);
    struct stat st;
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

TRead ReadRegularFile(const QString &path, qint64 maxBytes)
{
    using TOutcome = TRead::TOutcome;
    const auto failed = [](int err) { return TRead{TOutcome::Failed, {}, ErrorText(err)}; };
    const QByteArray native = Native(path);
    if (native.isEmpty())
        return {TOutcome::Missing, {}, {}};
    // Opened without blocking and read only when it is a regular file: a FIFO in its
    // place would hang the reader, and a device such as /dev/zero would feed it for ever.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {TOutcome::Missing, {}, {}};
        return failed(errno);
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(errno);
    if (S_ISDIR(st.st_mode))
        return {TOutcome::Folder, {}, ErrorText(EISDIR)};
    if (!S_ISREG(st.st_mode))
        return {TOutcome::NotRegular, {}, {}};
    if (st.st_size > maxBytes)
        return {TOutcome::TooLarge, {}, {}};
    // Read to its end, which may lie past the size seen above if the file grows.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(qMin(bytes.size() * 2, qsizetype(maxBytes) + 1));
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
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
    const QByteArray target = Native(path);
    if (target.isEmpty())
        return Fail(ErrorText(ENOENT));
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return Fail(ErrorText(errno));
    int err = 0;
    if (!WriteAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        return Fail(ErrorText(err));
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return Ok();
}

Result<void> CheckWritable(const QString &path)
{
    const QByteArray native = Native(path);
    if (native.isEmpty())
        return Fail(ErrorText(ENOENT));
    if (::access(native.constData(), W_OK) != 0)
        return Fail(ErrorText(errno));
    return Ok();
}

Result<void> MakePrivateFolder(const QString &path)
{
    const QByteArray native = Native(path);
    if (native.isEmpty())
        return Fail(ErrorText(ENOENT));
    if (::mkdir(native.constData(), S_IRWXU) == 0)
        return Ok();
    const int err = errno;
    // Another process may create it at the same moment; what counts is that it is there.
    if (QFileInfo(path).isDir())
        return Ok();
    // Something else by that name stands where the folder should be.
    return Fail(ErrorText(err == EEXIST ? ENOTDIR : err));
}

void SyncFolder(const QString &dir)
{
    const QByteArray native = Native(dir);
    const int fd =
        native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString ErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace NativeFile
