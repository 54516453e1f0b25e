#include "util/AppPaths.h"

#include <QDir>
#include <QFile>

namespace {

QString Home(const QProcessEnvironment &env)
{
    return env.value(QStringLiteral("HOME"), QDir::homePath());
}

// An XDG base folder: the variable's value when it is an absolute path, else the
// default under the home folder.
QString XdgHome(const QProcessEnvironment &env, const QString &variable, const QString &fallback)
{
    const QString value = env.value(variable);
    return value.isEmpty() || QDir::isRelativePath(value) ? Home(env) + fallback : value;
}

QString ConfigHome(const QProcessEnvironment &env)
{
    return XdgHome(env, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
}

} // namespace

TAppPaths::TSystemFolders TAppPaths::SystemFolders(const TAppPaths &p,
                                                   const QProcessEnvironment &env)
{
    TSystemFolders folders;
    folders.ConfigDir = WithSlash(ConfigHome(env)) + p.BaseName + QLatin1Char('/');
    folders.KeyFile = folders.ConfigDir + p.BaseName + QStringLiteral(".key");
    folders.StateDir =
        WithSlash(XdgHome(env, QStringLiteral("XDG_STATE_HOME"), QStringLiteral("/.local/state"))) +
        p.BaseName + QLatin1Char('/');
    // An installed program keeps its help page with its data, <prefix>/share/quarvin/
    // seen from <prefix>/bin/.
    folders.InstalledHelp =
        QDir::cleanPath(p.AppDir + QStringLiteral(QUORVIN_INSTALLED_HELP_FROM_BINDIR));
    return folders;
}

QString TAppPaths::Downloads(const QProcessEnvironment &env)
{
    // xdg-user-dirs keeps the download folder in user-dirs.dirs; fall back to ~/Downloads.
    const QString home = Home(env);
    QString downloads = home + QStringLiteral("/Downloads");
    QFile dirs(WithSlash(ConfigHome(env)) + QStringLiteral("user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!dirs.atEnd()) {
            const QString line = QString::fromUtf8(dirs.readLine()).trimmed();
            const QString key = QStringLiteral("XDG_DOWNLOAD_DIR=");
            if (!line.startsWith(key))
                continue;
            QString value = line.mid(key.size());
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            value.replace(QStringLiteral("$HOME"), home);
            if (!value.isEmpty() && !QDir::isRelativePath(value))
                downloads = value;
        }
    }
    return downloads;
}

bool TAppPaths::PortableWithoutFile(const TAppPaths &)
{
    // Only a settings file beside the executable makes a portable copy: an installed
    // program's folder may well be writable (~/bin, a build folder).
    return false;
}
