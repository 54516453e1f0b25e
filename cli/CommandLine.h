#pragma once

#include <QDate>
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
    };
    TCommand Command = TCommand::Help;
    // The provision dates to walk, in order from First to Last; one date for `list`.
    QDate First;
    QDate Last;
    // The settings file named by --settings, as given; empty: found as the window finds it.
    QString SettingsFile;
    bool Quiet = false;
};

namespace CommandLine {

// True when the arguments ask for a command rather than the window: a first argument
// that is a word or begins with "--". No arguments, or Qt's own single-dash options,
// open the window. Decided before any application object exists.
bool IsCommand(int argc, const char *const *argv);

// A date written exactly as YYYY-MM-DD that names a day of the calendar.
std::optional<QDate> ParseDate(const QString &text);

// Reads the arguments after the program's name; `today` is the date that --date and --to
// default to. On a usage error gives nothing and a one-line `error`.
std::optional<TCommandLine> Parse(const QStringList &args, QDate today, QString &error);

// The usage text printed by --help; `program` is the program's name.
QString Usage(const QString &program);

} // namespace CommandLine
