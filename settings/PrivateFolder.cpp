#include "settings/PrivateFolder.h"

#include "util/NativeFile.h"

#include <QFileInfo>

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
    return NativeFile::MakePrivateFolder(absolute);
}

void SyncFolder(const QString &dir)
{
    NativeFile::SyncFolder(dir);
}
