#include "util/AppPaths.h"

#include <QFileInfo>

namespace {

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

} // namespace

QString TAppPaths::WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

TAppPaths TAppPaths::Resolve(const QString &exePath, const QProcessEnvironment &env,
                             const QString &settingsBaseName)
{
    TAppPaths p;
    const QFileInfo exe(exePath);
    p.ExePath = exe.absoluteFilePath();
    p.AppDir = WithSlash(exe.absolutePath());
    p.BaseName = !settingsBaseName.isEmpty()        ? settingsBaseName
                 : exe.completeBaseName().isEmpty() ? exe.fileName()
                                                    : exe.completeBaseName();
    // A file beside the executable, named as the executable is or after the name given.
    const auto beside = [&](const QString &ext) {
        return settingsBaseName.isEmpty() ? ReplaceExtension(p.ExePath, ext)
                                          : p.AppDir + p.BaseName + ext;
    };

    const TSystemFolders system = SystemFolders(p, env);
    p.ConfigDir = system.ConfigDir;
    p.KeyFile = system.KeyFile;
    // What the program remembers between runs that is neither a setting nor worth a
    // backup, such as the last completed provision date.
    p.StateDir = system.StateDir;

    const QString portableIni = beside(QStringLiteral(".INI"));
    p.Portable = QFileInfo(portableIni).isFile() || PortableWithoutFile(p);
    p.SettingsFile = p.Portable ? portableIni : p.ConfigDir + p.BaseName + QStringLiteral(".INI");

    // The page beside the executable (the build folder, a portable copy) comes first; then
    // an installed program's. With neither, the name beside the executable is reported.
    const QString besideHelp = beside(QStringLiteral(".html"));
    p.HelpFile = !QFileInfo(besideHelp).isFile() && !system.InstalledHelp.isEmpty() &&
                         QFileInfo(system.InstalledHelp).isFile()
                     ? system.InstalledHelp
                     : besideHelp;

    p.DefaultSaveDir =
        p.Portable ? p.AppDir : WithSlash(Downloads(env)) + p.BaseName + QLatin1Char('/');
    return p;
}
