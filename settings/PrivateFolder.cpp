#include "settings/PrivateFolder.h"

#include "settings/FileMessage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Result<void> EnsurePrivateFolder(const QString &dir)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return Ok();
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute) {
        if (Result<void> made = EnsurePrivateFolder(parent); !made)
            return made;
    }
    if (::mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0)
        return Ok();
    const int err = errno;
    // Another process may create it at the same moment; what counts is that it is there.
    if (QFileInfo(absolute).isDir())
        return Ok();
    // Something else by that name stands where the folder should be.
    const Result<void> failed = Fail(FileMessage::SystemReason(err == EEXIST ? ENOTDIR : err));
    errno = err;
    return failed;
}

void SyncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
