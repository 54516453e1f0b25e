#pragma once

#include "cli/Command.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>

class Console;
class RunHistory;

// Prints the run history of a settings file, the newest run first, each run followed by its
// files and what became of them. On a terminal in readable lines; otherwise one line per
// file, its fields separated by tabs: start, end, front end, provision date, data name,
// file name, outcome and the size in bytes or the reason. A run without files, or one that
// a failure ended which no file names, has a line of its own with the file fields empty
// ("none" or "failed" as its outcome). No history prints nothing (on a terminal one line
// saying so). The readable lines and the messages are in the language of the installed
// message catalogue; the fields of the plain lines are the same in every language.
class HistoryCommand : public Command
{
    Q_DECLARE_TR_FUNCTIONS(HistoryCommand)

public:
    HistoryCommand(const RunHistory &history, QString settingsFile, Console &console,
                   QString program);

    // Only the runs with a failure, and of them only the failed files.
    bool FailedOnly = false;
    // Only the runs started on this date or later (by the clock where they ran); invalid:
    // every run.
    QDate Since;

    // 0, also for no history; 2 when the history cannot be read.
    int Run() override;

private:
    const RunHistory &m_history;
    QString m_settingsFile;
    Console &m_console;
    QString m_program;
};
