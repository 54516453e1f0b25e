#include "util/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Replaces the extension after the last '.' of the file name; a name without one gets
// `ext` appended.
QString ReplaceExtension(const QString &path, const QString &ext)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + ext;
    return path + ext;
}

// An XDG base folder: the variable's value when it is an absolute path, else the
// default under the home folder.
QString XdgHome(const QProcessEnvironment &env, const QString &variable, const QString &home,
                const QString &fallback)
{
    const QString value = env.value(variable);
    return value.isEmpty() || QDir::isRelativePath(value) ? home + fallback : value;
}

} // namespace

TAppPaths TAppPaths::Resolve(const QString &exePath, const QProcessEnvironment &env)
{
    TAppPaths p;
    const QFileInfo exe(exePath);
    p.ExePath = exe.absoluteFilePath();
    p.AppDir = WithSlash(exe.absolutePath());
    p.BaseName = exe.completeBaseName().isEmpty() ? exe.fileName() : exe.completeBaseName();

    const QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    const QString configHome =
        XdgHome(env, QStringLiteral("XDG_CONFIG_HOME"), home, QStringLiteral("/.config"));
    p.ConfigDir = WithSlash(configHome) + p.BaseName + QLatin1Char('/');
    p.KeyFile = p.ConfigDir + p.BaseName + QStringLiteral(".key");
    // What the program remembers between runs that is neither a setting nor worth a
    // backup, such as the last completed provision date.
    p.StateDir = WithSlash(XdgHome(env, QStringLiteral("XDG_STATE_HOME"), home,
                                   QStringLiteral("/.local/state"))) +
                 p.BaseName + QLatin1Char('/');

    const QString portableIni = ReplaceExtension(p.ExePath, QStringLiteral(".INI"));
    p.Portable = QFileInfo(portableIni).isFile();
    p.SettingsFile = p.Portable ? portableIni : p.ConfigDir + p.BaseName + QStringLiteral(".INI");

    // The page beside the executable (the build folder, a portable copy) comes first; an
    // installed program keeps it with its data, <prefix>/share/quarvin/ seen from
    // <prefix>/bin/. With neither, the name beside the executable is the one reported.
    const QString besideHelp = ReplaceExtension(p.ExePath, QStringLiteral(".html"));
    const QString installedHelp =
        QDir::cleanPath(p.AppDir + QStringLiteral(QUORVIN_INSTALLED_HELP_FROM_BINDIR));
    p.HelpFile = !QFileInfo(besideHelp).isFile() && QFileInfo(installedHelp).isFile()
                     ? installedHelp
                     : besideHelp;

    if (p.Portable) {
        p.DefaultSaveDir = p.AppDir;
    } else {
        // xdg-user-dirs keeps the download folder in user-dirs.dirs; fall back to ~/Downloads.
        QString downloads = home + QStringLiteral("/Downloads");
        QFile dirs(WithSlash(configHome) + QStringLiteral("user-dirs.dirs"));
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
        p.DefaultSaveDir = WithSlash(downloads) + p.BaseName + QLatin1Char('/');
    }
    return p;
}
