#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps its files. Computed once at start-up from the running
// executable and the environment, and passed by reference from then on. The shared rules
// are in AppPaths.cpp, the system's folders in AppPaths_posix.cpp and AppPaths_win.cpp.
struct TAppPaths
{
    QString ExePath;        // full path of the running executable
    QString AppDir;         // its folder, ending with '/'
    QString BaseName;       // the name the files below follow: the executable's without extension
    bool Portable = false;  // the settings file is <AppDir>/<BaseName>.INI: it exists (or,
                            // on Windows, AppDir takes new files)
    QString SettingsFile;   // the .INI file in use
    QString ConfigDir;      // per-user folder of the program, ending with '/': Linux
                            // $XDG_CONFIG_HOME/<BaseName>/, Windows %APPDATA%/Quorvin/
    QString KeyFile;        // per-user key that seals the password; empty where the system seals
    QString StateDir;       // per-user state, ending with '/': Linux
                            // $XDG_STATE_HOME/<BaseName>/, Windows %LOCALAPPDATA%/Quorvin/
    QString HelpFile;       // HTML help page: beside the executable, else the installed one
    QString DefaultSaveDir; // AppDir when portable, else <downloads>/<BaseName>/

    // `settingsBaseName` names the settings file and the folders after another executable
    // of the program, whose files this one shares (the Windows command line quarvinc.exe
    // reads quarvin.INI); empty for the executable's own name.
    static TAppPaths Resolve(const QString &exePath, const QProcessEnvironment &env,
                             const QString &settingsBaseName = QString());

private:
    static QString WithSlash(QString dir);

    // What the system decides, for ExePath, AppDir and BaseName as set in `p`.
    struct TSystemFolders
    {
        QString ConfigDir;     // ending with '/'
        QString KeyFile;       // empty where the system seals the password
        QString StateDir;      // ending with '/'
        QString InstalledHelp; // the help page of an installed program; empty for none
    };
    static TSystemFolders SystemFolders(const TAppPaths &p, const QProcessEnvironment &env);
    // The user's download folder.
    static QString Downloads(const QProcessEnvironment &env);
    // True when the program runs portable although no settings file is beside it yet.
    static bool PortableWithoutFile(const TAppPaths &p);
};
