#include "settings/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool EnsurePrivateFolder(const QString &dir)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute && !EnsurePrivateFolder(parent))
        return false;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Another process may create it at the same moment; what counts is that it is there.
    return QDir().mkdir(absolute, ownerOnly) || QFileInfo(absolute).isDir();
}

void SyncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
