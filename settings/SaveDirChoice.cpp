#include "settings/SaveDirChoice.h"

#include <QDir>
#include <QFileInfo>

namespace SaveDirChoice {

QString StartFolder(const QString &shown)
{
    if (shown.isEmpty())
        return QDir::currentPath();
    if (QFileInfo(shown).isDir())
        return shown;
    // A save folder that is made on first use is not there yet: its nearest folder that is.
    QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(shown));
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QDir::currentPath();
        folder = parent;
    }
    return folder;
}

QString WithSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace SaveDirChoice
