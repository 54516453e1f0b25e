#include "util/AppPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Every copy of the program, under whatever name, keeps its per-user files in one folder
// named after the product.
const QString Product = QStringLiteral("Quorvin");

// A folder that a variable of the system names (APPDATA, LOCALAPPDATA), when it holds an
// absolute path; else `fallback` under the user's profile.
QString UserFolder(const QProcessEnvironment &env, const QString &variable, const QString &fallback)
{
    const QString value = QDir::fromNativeSeparators(env.value(variable));
    if (!value.isEmpty() && !QDir::isRelativePath(value))
        return value;
    QString profile = QDir::fromNativeSeparators(env.value(QStringLiteral("USERPROFILE")));
    if (profile.isEmpty() || QDir::isRelativePath(profile))
        profile = QDir::homePath();
    return profile + fallback;
}

} // namespace

TAppPaths::TSystemFolders TAppPaths::SystemFolders(const TAppPaths &,
                                                   const QProcessEnvironment &env)
{
    TSystemFolders folders;
    // %APPDATA%\Quorvin\ roams with the user; what is only this machine's stays local.
    folders.ConfigDir =
        WithSlash(UserFolder(env, QStringLiteral("APPDATA"), QStringLiteral("/AppData/Roaming"))) +
        Product + QLatin1Char('/');
    folders.StateDir = WithSlash(UserFolder(env, QStringLiteral("LOCALAPPDATA"),
                                            QStringLiteral("/AppData/Local"))) +
                       Product + QLatin1Char('/');
    // The data-protection service seals the password: no key file. The help page is only
    // ever beside the executable.
    return folders;
}

QString TAppPaths::Downloads(const QProcessEnvironment &env)
{
    // The shell's Downloads folder, wherever the user moved it.
    const QString known = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!known.isEmpty())
        return known;
    return UserFolder(env, QStringLiteral("USERPROFILE"), QString()) + QStringLiteral("/Downloads");
}

bool TAppPaths::PortableWithoutFile(const TAppPaths &p)
{
    // A folder that takes a new file is the user's own (an unpacked copy), not one that
    // an installer made for all users (Program Files): the settings go beside the
    // executable. Asked by making a file, as only that answers for permissions, the
    // read-only attribute and the file system alike; the file goes at once.
    QTemporaryFile probe(p.AppDir + p.BaseName + QStringLiteral("-XXXXXX.tmp"));
    return probe.open();
}
