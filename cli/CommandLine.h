#pragma once

#include "util/Result.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked to do on its command line.
struct TCommandLine
{
    enum class TCommand
    {
        Help,
        Version,
        Fetch,
        List,
        History,
    };
    TCommand Command = TCommand::Help;
    // The provision dates to walk, in order from First to Last, unless CatchUp.
    QDate First;
    QDate Last;
    // The dates since the last completed one instead (see CatchUp::Dates).
    bool CatchUp = false;
    // The settings file named by --settings, as given; empty: found as the window finds it.
    QString SettingsFile;
    bool Quiet = false;
    // fetch: a desktop notification when a file failed.
    bool Notify = false;
    // history: only the runs with a failure, and of them only the failed files (--failed).
    bool FailedOnly = false;
    // history: only the runs started on this date or later (--since); invalid: all.
    QDate Since;
    // fetch: the tries of a file after a passing failure (--retries).
    int Retries = DefaultRetries;
    static constexpr int DefaultRetries = 2;
    static constexpr int MaxRetries = 100;
};

namespace CommandLine {

// True when the arguments are for the command line rather than the window: anything but
// Qt's own options for the window (-platform NAME, -style NAME, -reverse ...), so that a
// command, -h or -V runs it and an unknown option is refused by it, never handed to Qt.
// No arguments open the window. Decided before any application object exists.
bool IsCommand(int argc, const char *const *argv);

// True when the window has somewhere to open: an X or Wayland display in the environment
// or named by -display, or a platform that needs none (offscreen, minimal, vnc ...)
// named by -platform or QT_QPA_PLATFORM. `args` are the arguments after the program's name.
bool HasDisplay(const QStringList &args, const QProcessEnvironment &environment);

// A date written exactly as YYYY-MM-DD that names a day of the calendar.
std::optional<QDate> ParseDate(const QString &text);

// A date as people write it for --date, --from, --to and --since: YYYY-MM-DD, YYYYMMDD
// (as the file names carry it), "today", "yesterday" (in any letter case), or -N for N days
// before `today` (N of one to five digits). Nothing else: no spaces, signs or other digits.
std::optional<QDate> ParseDateAsWritten(const QString &text, QDate today);

// Reads the arguments after the program's name; `today` is the date that --date and --to
// default to and that the relative dates count from. A usage error comes back as one line,
// in the language of the installed message catalogue.
Result<TCommandLine> Parse(const QStringList &args, QDate today);

// The usage text printed by --help, in the language of the installed message catalogue;
// `program` is the program's name.
QString Usage(const QString &program);

} // namespace CommandLine
