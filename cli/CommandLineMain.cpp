#include "cli/CommandLineMain.h"

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/FetchCommand.h"
#include "cli/FetchOutput.h"
#include "cli/HistoryCommand.h"
#include "cli/ListCommand.h"
#include "cli/MessageCatalogue.h"
#include "cli/TerminalText.h"
#include "cli/UserLanguage.h"
#include "list/CatchUp.h"
#include "settings/CompletedDateRecord.h"
#include "settings/CompletedDates.h"
#include "settings/RunHistory.h"
#include "settings/Workspace.h"
#include "util/AppPaths.h"
#include "util/FileLock.h"
#include "util/NativeFile.h"
#include "util/StopSignals.h"
#include "util/StrParse.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <chrono>
#include <optional>

namespace {

// Today's date; tests fix it with QUARVIN_TEST_TODAY (YYYY-MM-DD) so that they never
// depend on the clock.
QDate Today(const QProcessEnvironment &environment)
{
    return CommandLine::ParseDate(environment.value(QStringLiteral("QUARVIN_TEST_TODAY")))
        .value_or(QDate::currentDate());
}

// How long one second of the retry waits lasts: a second, unless tests shorten it with
// QUARVIN_TEST_RETRY_SECOND_MS so that they need not wait 1, 4 and 16 seconds.
int RetrySecondMs(const QProcessEnvironment &environment)
{
    const StrParse::TNumber ms = StrParse::Decimal(
        environment.value(QStringLiteral("QUARVIN_TEST_RETRY_SECOND_MS")).toLatin1(), 1000);
    return ms.Ok() ? int(ms.Value) : 1000;
}

// How long a fetch waits for another one with the same settings file to end before it
// gives up with Command::TemporaryFailure.
constexpr std::chrono::seconds AnotherFetchPatience{5};

// The dates a command walks: those the line names, or those a catch-up needs.
QList<QDate> DatesFor(const TCommandLine &line, const CatchUp::TCompleted &completed, QDate today)
{
    if (line.CatchUp)
        return CatchUp::Dates(completed, today);
    QList<QDate> dates;
    for (QDate d = line.First; d <= line.Last; d = d.addDays(1))
        dates.append(d);
    return dates;
}

// Tells once that the catch-up state cannot be trusted: for a catch-up, which then goes
// over every date it may take, at the journal's error priority; for a plain fetch, which
// does not depend on it, as a warning (which --quiet leaves out).
void TellUntrustedState(const TCommandLine &line, const QString &problem, const QString &program,
                        Console &console)
{
    if (problem.isEmpty() ||
        (!line.CatchUp && (line.Command != TCommandLine::TCommand::Fetch || line.Quiet)))
        return;
    if (line.CatchUp) {
        console.Error(TerminalText::Printable(
            QCoreApplication::translate("CommandLineMain",
                                        "%1: %2; catching up over the last %3 days")
                .arg(program, problem, QString::number(CatchUp::MaxDays))));
    } else {
        console.Warning(TerminalText::Printable(
            QCoreApplication::translate(
                "CommandLineMain", "%1: warning: %2; the next catch-up goes over the last %3 days")
                .arg(program, problem, QString::number(CatchUp::MaxDays))));
    }
}

// The name the settings follow: the executable's own, but for the console program of the
// Windows build, "<name>c.exe", which reads the window program's "<name>.INI".
// Empty: the executable's own.
QString SettingsBaseName(bool consoleProgram)
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (consoleProgram && name.size() > 1 && name.endsWith(u'c', Qt::CaseInsensitive))
        return name.chopped(1);
    return consoleProgram ? name : QString();
}

// The program's name in its messages: the file name, without ".exe" on Windows.
QString ProgramName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

int RunCommandLine(const QString &program, Console &console, bool consoleProgram)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDate today = Today(environment);
    const Result<TCommandLine> line =
        CommandLine::Parse(QCoreApplication::arguments().mid(1), today);
    if (!line) {
        // The arguments are shown as the fetch output shows texts: no control character
        // of theirs reaches the terminal.
        console.Error(TerminalText::Printable(
            QCoreApplication::translate("CommandLineMain", "%1: %2 (see %1 --help)")
                .arg(program, line.error())));
        return Command::UsageError;
    }
    switch (line->Command) {
    case TCommandLine::TCommand::Help:
        console.Print(CommandLine::Usage(program).chopped(1));
        return Command::Success;
    case TCommandLine::TCommand::Version:
        console.Print(program + u' ' + QCoreApplication::applicationVersion());
        return Command::Success;
    case TCommandLine::TCommand::Fetch:
    case TCommandLine::TCommand::List:
    case TCommandLine::TCommand::History:
        break;
    }

    // The settings file is found as the window finds it, unless one is named.
    TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(), environment,
                                         SettingsBaseName(consoleProgram));
    if (!line->SettingsFile.isEmpty())
        paths.SettingsFile = QFileInfo(line->SettingsFile).absoluteFilePath();
    if (line->Command == TCommandLine::TCommand::History) {
        // The history is read whether or not the settings file can be.
        const RunHistory history(paths.StateDir);
        HistoryCommand command(history, paths.SettingsFile, console, program);
        command.FailedOnly = line->FailedOnly;
        command.Since = line->Since;
        return command.Run();
    }
    if (line->SettingsFile.isEmpty() &&
        NativeFile::Status(paths.SettingsFile).Kind == NativeFile::TKind::Missing) {
        // Before the first set-up: what to do, rather than the file that is not there. The
        // window is the executable's own program, or the one the console program serves.
        console.Error(QCoreApplication::translate(
                          "CommandLineMain", "%1: no settings file yet: start %2 and set it up "
                                             "under 環境設定 (or name one with --settings)")
                          .arg(program, consoleProgram ? SettingsBaseName(true) : program));
        return Command::UsageError;
    }
    Workspace workspace(paths);
    if (const Result<void> loaded = workspace.LoadRequired(); !loaded) {
        console.Error(TerminalText::Printable(program + QStringLiteral(": ") + loaded.error()));
        return Command::UsageError;
    }

    // One fetch at a time per settings file: every fetch reads, moves on and writes its
    // catch-up state, and two at once would fetch the same files. A list only reads.
    std::optional<FileLock> lock;
    if (line->Command == TCommandLine::TCommand::Fetch) {
        Result<FileLock> taken =
            CompletedDates(paths.StateDir).Lock(paths.SettingsFile, AnotherFetchPatience);
        if (!taken) {
            // The lock only guards against a second run: without it the fetch goes on.
            if (!line->Quiet)
                console.Warning(TerminalText::Printable(
                    QCoreApplication::translate("CommandLineMain",
                                                "%1: warning: %2; fetching without it")
                        .arg(program, taken.error())));
        } else if (!taken->Held()) {
            console.Error(TerminalText::Printable(
                QCoreApplication::translate("CommandLineMain",
                                            "%1: another fetch is running with the settings file "
                                            "%2; nothing was fetched, try again later")
                    .arg(program, paths.SettingsFile)));
            return Command::TemporaryFailure;
        } else {
            lock.emplace(std::move(*taken));
        }
    }

    const CompletedDateRecord::TState state = CompletedDateRecord::Read(workspace, today);
    TellUntrustedState(*line, state.Problem, program, console);
    const QList<QDate> dates = DatesFor(*line, state.Completed, today);
    if (line->Command == TCommandLine::TCommand::List)
        return ListCommand(workspace, dates, console).Run();

    const FetchOutput::TMode mode = line->Quiet            ? FetchOutput::TMode::Quiet
                                    : console.IsTerminal() ? FetchOutput::TMode::Terminal
                                                           : FetchOutput::TMode::Plain;
    FetchOutput output(console, mode);
    FetchCommand fetch(workspace, dates, today, output);
    fetch.Notify = line->Notify;
    fetch.Retries = line->Retries;
    fetch.Completed = state.Completed;
    fetch.RetrySecondMs = RetrySecondMs(environment);
    fetch.OnceADay = line->CatchUp;
    return fetch.Run();
}

} // namespace

std::optional<int> RunWithoutWindow(int argc, char *argv[])
{
    const bool command = CommandLine::IsCommand(argc, argv);
    if (!command) {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        if (CommandLine::HasDisplay(args, QProcessEnvironment::systemEnvironment()))
            return std::nullopt;
    }

    // A reader that goes away (a closed pipe) ends the output, not the process: a
    // transfer under way still removes its work file.
    StopSignals::IgnoreBrokenPipes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
    MessageCatalogue catalogue;
    catalogue.Install(UserLanguage::Code(QProcessEnvironment::systemEnvironment()),
                      QCoreApplication::applicationDirPath());
    const QString program = ProgramName();
    Console console;
    if (command)
        return RunCommandLine(program, console, false);
    // Qt would abort with several lines of its own.
    console.Error(QCoreApplication::translate("CommandLineMain",
                                              "%1: no display to open the window on (DISPLAY "
                                              "and WAYLAND_DISPLAY are unset); %1 fetch works "
                                              "without one, see %1 --help")
                      .arg(program));
    return Command::UsageError;
}

int RunConsoleProgram(int argc, char *argv[])
{
    StopSignals::IgnoreBrokenPipes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
    MessageCatalogue catalogue;
    catalogue.Install(UserLanguage::Code(QProcessEnvironment::systemEnvironment()),
                      QCoreApplication::applicationDirPath());
    const QString program = ProgramName();
    Console console;
    if (CommandLine::IsCommand(argc, argv))
        return RunCommandLine(program, console, true);
    console.Error(QCoreApplication::translate("CommandLineMain",
                                              "%1: a command is needed, such as %1 fetch (see %1 "
                                              "--help); the window is the other program, %2")
                      .arg(program, SettingsBaseName(true)));
    return Command::UsageError;
}
