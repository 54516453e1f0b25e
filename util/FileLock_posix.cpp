#include "util/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Result<FileLock::THandle> FileLock::Open(const QString &path)
{
    // Not through a link at the name, and without waiting for a writer should a pipe
    // stand there; only a regular file is kept.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            return Fail(QStringLiteral("a symbolic link, not followed"));
        return Fail(qt_error_string(errno));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(QStringLiteral("not a regular file"));
    }
    return THandle(fd);
}

Result<bool> FileLock::TryLock(THandle handle)
{
    // flock, not fcntl: its lock belongs to this open file, so no other open or close of
    // the same file in this process lets go of it.
    for (;;) {
        if (::flock(int(handle), LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            return Fail(qt_error_string(errno));
    }
}

void FileLock::Close(THandle handle)
{
    ::close(int(handle));
}
