#include "app/platform/DailyTask.h"

#include <QProcess>

DailyTask::DailyTask(QString appDir) : m_appDir(std::move(appDir)) {}

DailyTask::TRun DailyTask::Run(const QString &program, const QStringList &args)
{
    TRun run;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    run.Started = process.waitForStarted(ProgramPatienceMs);
    if (!run.Started)
        return run;
    run.Finished = process.waitForFinished(ProgramPatienceMs);
    if (!run.Finished) {
        process.kill();
        process.waitForFinished(ProgramPatienceMs);
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QString DailyTask::Said(const TRun &run)
{
    if (!run.Finished)
        return QStringLiteral("応答がありません");
    const QString err = QString::fromLocal8Bit(run.Err).trimmed();
    if (!err.isEmpty())
        return err;
    const QString out = QString::fromLocal8Bit(run.Out).trimmed();
    if (!out.isEmpty())
        return out;
    return QStringLiteral("終了コード %1").arg(run.ExitCode);
}
