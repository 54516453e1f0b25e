#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The daily fetch as the system schedules it for this user, which 環境設定 shows and turns
// on or off. On Linux, the systemd user timer quarvin-fetch.timer, through systemctl --user
// (DailyTask_posix.cpp). On Windows, the task of the task scheduler that the installer
// registered from the definition it left beside the program, quorvin-daily-fetch.xml,
// through schtasks.exe (DailyTask_win.cpp). Each call asks the system afresh; nothing is
// cached.
class DailyTask
{
public:
    // `appDir`: the program's folder, where the installer leaves the task's definition.
    explicit DailyTask(QString appDir);

    // Whether the daily fetch is on. An error says, in words for the user, why it cannot
    // be told or changed from here: no systemd or no timer unit, a copy of the program
    // that no installer set up.
    Result<bool> IsOn() const;
    // Turns it on (it then runs at its times from now on) or off; an error says why not.
    Result<void> TurnOn() const;
    Result<void> TurnOff() const;

private:
    // A system program's run, waited for up to ProgramPatienceMs.
    struct TRun
    {
        bool Started = false;  // false: the program is not there
        bool Finished = false; // false: it did not end in time and was stopped
        int ExitCode = -1;
        QByteArray Out;
        QByteArray Err;
    };
    static constexpr int ProgramPatienceMs = 30000;
    static TRun Run(const QString &program, const QStringList &args);
    // What a failed run said, for a message: its error output, else its output, else its
    // exit code.
    static QString Said(const TRun &run);

    [[maybe_unused]] QString m_appDir; // Windows: where the task's definition is
};
