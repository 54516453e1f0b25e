#include "app/platform/TDupCheck.h"

#include <QFileInfo>
#include <QStandardPaths>

QString TDupCheck::FailureText()
{
    return QStringLiteral("Can not Create Mutex");
}

QString TDupCheck::NameOf(const QString &exePath)
{
    const QFileInfo exe(exePath);
    return exe.completeBaseName().isEmpty() ? exe.fileName() : exe.completeBaseName();
}

QString TDupCheck::RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString TDupCheck::LockPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

QString TDupCheck::ServerPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}
