#include "app/AppIdentity.h"
#include "app/WindowMain.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include <cstring>

#include <windows.h>

namespace {

// The exit code when the console program cannot be started, as a shell gives it.
constexpr int CannotStart = 127;

// "quarvin.exe --hidden quarvinc.exe <command...>", the daily task's action: runs the
// console program beside this one with the command, without a console window (a task
// that starts a console program directly shows its console for the whole run), waits for
// it and ends with its exit code, which the task scheduler shows as the last result.
// Anything but this program's console program is refused with Command::UsageError,
// without a window either.
int RunConsoleProgramHidden(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The arguments as Windows gave them, in UTF-16, not through the ANSI code page.
    const QStringList args = QCoreApplication::arguments();
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString console = self.completeBaseName() + QStringLiteral("c.exe");
    QString named = args.value(2);
    if (!named.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        named += QStringLiteral(".exe");
    if (args.size() < 4 || named.compare(console, Qt::CaseInsensitive) != 0)
        return Command::UsageError;

    // This process and the console program in one job that ends with this process (the
    // job's only handle stays open until then): when the scheduler stops the task (its
    // time limit, or the user's End), which ends this process only, the fetch ends with
    // it rather than running on, holding the fetch lock. A system without nested jobs
    // leaves this out.
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        std::memset(&limits, 0, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits) ||
            !::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
            ::CloseHandle(job);
        }
    }

    QProcess process;
    process.setProgram(self.absolutePath() + QLatin1Char('/') + console);
    process.setArguments(args.mid(3));
    // Nobody reads the output: the run history keeps what the run did.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *create) { create->flags |= CREATE_NO_WINDOW; });
    process.start();
    if (!process.waitForStarted(-1))
        return CannotStart;
    process.waitForFinished(-1);
    // A crash too gives the code the system gave it.
    return process.exitCode();
}

} // namespace

// quarvin.exe, the window of the Windows build. A program of the window subsystem has no
// console for a command's output and cannot be waited for by cmd, so a command given to
// it is sent to the console program beside it; the daily task has it run that program
// without a console window (--hidden).
int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--hidden") == 0)
        return RunConsoleProgramHidden(argc, argv);
    if (CommandLine::IsCommand(argc, argv)) {
        QApplication app(argc, argv);
        QMessageBox box(
            QMessageBox::Information, AppIdentity::Title(),
            QStringLiteral("コマンドは同じフォルダーの quarvinc.exe で実行してください。\n"
                           "例: quarvinc fetch --date 2026-12-17"),
            QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 2;
    }
    return RunWindow(argc, argv);
}
