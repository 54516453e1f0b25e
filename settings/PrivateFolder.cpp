#include "settings/PrivateFolder.h"

#include "settings/FileMessage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool EnsurePrivateFolder(const QString &dir, QString *reason)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute && !EnsurePrivateFolder(parent, reason))
        return false;
    if (::mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0)
        return true;
    const int err = errno;
    // Another process may create it at the same moment; what counts is that it is there.
    if (QFileInfo(absolute).isDir())
        return true;
    if (reason) // something else by that name stands where the folder should be
        *reason = FileMessage::SystemReason(err == EEXIST ? ENOTDIR : err);
    return false;
}

void SyncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
