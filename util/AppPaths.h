#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps its files. Computed once at start-up from the running
// executable and the environment, and passed by reference from then on.
struct TAppPaths
{
    QString ExePath;        // full path of the running executable
    QString AppDir;         // its folder, ending with '/'
    QString BaseName;       // executable name without extension
    bool Portable = false;  // <AppDir>/<BaseName>.INI exists
    QString SettingsFile;   // the .INI file in use
    QString ConfigDir;      // per-user folder of the program, ending with '/'
    QString KeyFile;        // per-user key that seals the password
    QString StateDir;       // per-user state: $XDG_STATE_HOME/<BaseName>/, ending with '/'
    QString HelpFile;       // HTML help page: beside the executable, else the installed one
    QString DefaultSaveDir; // AppDir when portable, else <downloads>/<BaseName>/

    static TAppPaths Resolve(const QString &exePath, const QProcessEnvironment &env);
};
