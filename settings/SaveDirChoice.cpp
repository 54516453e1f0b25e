#include "settings/SaveDirChoice.h"

#include <QDir>
#include <QFileInfo>

namespace SaveDirChoice {

QString StartFolder(const QString &shown)
{
    if (!shown.isEmpty() && QFileInfo(shown).isDir())
        return shown;
    return QDir::currentPath();
}

QString WithSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace SaveDirChoice
