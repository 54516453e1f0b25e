#include "util/BoundedFile.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

Result<std::optional<QByteArray>> Read(const QString &path, qint64 maxBytes)
{
    const QString tooLong = QStringLiteral("longer than %1 bytes").arg(maxBytes);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::optional<QByteArray>();
        if (errno == ELOOP)
            return Fail(QStringLiteral("a symbolic link, not followed"));
        return Fail(qt_error_string(errno));
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Fail(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return Fail(QStringLiteral("not a regular file"));
    if (st.st_size > maxBytes)
        return Fail(tooLong);
    // Read to its end, which may lie past the size seen above if the file grows, and one
    // byte past the bound, to tell a file that has grown beyond it.
    QByteArray bytes(qsizetype(maxBytes) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(qt_error_string(errno));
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
