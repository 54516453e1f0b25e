#include "app/platform/DailyTask.h"

namespace {

// The timer the Debian package installs as a user unit, beside quarvin-fetch.service.
const QString Timer = QStringLiteral("quarvin-fetch.timer");

} // namespace

Result<bool> DailyTask::IsOn() const
{
    // Answers "enabled" or "disabled" (exit code 0 or 1); for a unit that is not there,
    // "not-found" or, from older versions, only an error line.
    const TRun run = Run(QStringLiteral("systemctl"),
                         {QStringLiteral("--user"), QStringLiteral("is-enabled"), Timer});
    if (!run.Started)
        return Fail(QStringLiteral("systemctl がないため、毎日の自動取得をここから設定できません"
                                   "（systemd のない環境です）。"));
    const QString state = QString::fromLocal8Bit(run.Out).section(u'\n', 0, 0).trimmed();
    if (state == QLatin1String("enabled") || state == QLatin1String("enabled-runtime"))
        return true;
    if (state == QLatin1String("disabled"))
        return false;
    if (state == QLatin1String("not-found") || run.Err.contains("No such file"))
        return Fail(QStringLiteral("%1 が入っていないため、毎日の自動取得をここから設定できません"
                                   "（パッケージで入れると入ります）。")
                        .arg(Timer));
    return Fail(QStringLiteral("%1 の状態を確かめられません: %2")
                    .arg(Timer, state.isEmpty() ? Said(run) : state));
}

Result<void> DailyTask::TurnOn() const
{
    const TRun run =
        Run(QStringLiteral("systemctl"),
            {QStringLiteral("--user"), QStringLiteral("enable"), QStringLiteral("--now"), Timer});
    if (run.Started && run.Finished && run.ExitCode == 0)
        return Ok();
    return Fail(
        QStringLiteral("%1 を有効にできませんでした: %2")
            .arg(Timer, run.Started ? Said(run) : QStringLiteral("systemctl がありません")));
}

Result<void> DailyTask::TurnOff() const
{
    const TRun run =
        Run(QStringLiteral("systemctl"),
            {QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"), Timer});
    if (run.Started && run.Finished && run.ExitCode == 0)
        return Ok();
    return Fail(
        QStringLiteral("%1 を無効にできませんでした: %2")
            .arg(Timer, run.Started ? Said(run) : QStringLiteral("systemctl がありません")));
}
