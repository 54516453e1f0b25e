#include "cli/CommandLineMain.h"

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/FetchCommand.h"
#include "cli/FetchOutput.h"
#include "cli/ListCommand.h"
#include "cli/TerminalText.h"
#include "settings/Workspace.h"
#include "util/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>

namespace {

int RunCommandLine(const QString &program, Console &console)
{
    const Result<TCommandLine> line =
        CommandLine::Parse(QCoreApplication::arguments().mid(1), QDate::currentDate());
    if (!line) {
        // The arguments are shown as the fetch output shows texts: no control character
        // of theirs reaches the terminal.
        console.Error(TerminalText::Printable(
            QStringLiteral("%1: %2 (see %1 --help)").arg(program, line.error())));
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
        break;
    }

    // The settings file is found as the window finds it, unless one is named.
    TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(),
                                         QProcessEnvironment::systemEnvironment());
    if (!line->SettingsFile.isEmpty())
        paths.SettingsFile = QFileInfo(line->SettingsFile).absoluteFilePath();
    Workspace workspace(paths);
    if (const Result<void> loaded = workspace.LoadRequired(); !loaded) {
        console.Error(TerminalText::Printable(program + QStringLiteral(": ") + loaded.error()));
        return Command::UsageError;
    }

    if (line->Command == TCommandLine::TCommand::List)
        return ListCommand(workspace, line->First, console).Run();

    const FetchOutput::TMode mode = line->Quiet            ? FetchOutput::TMode::Quiet
                                    : console.IsTerminal() ? FetchOutput::TMode::Terminal
                                                           : FetchOutput::TMode::Plain;
    FetchOutput output(console, mode);
    return FetchCommand(workspace, line->First, line->Last, output).Run();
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
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    Console console;
    if (command)
        return RunCommandLine(program, console);
    // Qt would abort with several lines of its own.
    console.Error(QStringLiteral("%1: no display to open the window on (DISPLAY and "
                                 "WAYLAND_DISPLAY are unset); %1 fetch works without one, "
                                 "see %1 --help")
                      .arg(program));
    return Command::UsageError;
}
