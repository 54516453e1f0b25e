#include "app/platform/DailyTask.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <windows.h>

namespace {

// The task's definition that the installer writes beside the program, with the program's
// folder and the user in it; schtasks reads it in UTF-16.
const QString TaskFile = QStringLiteral("quorvin-daily-fetch.xml");

// schtasks.exe of the system folder, not one found elsewhere on the search path.
QString Schtasks()
{
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QStringLiteral("schtasks.exe");
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\schtasks.exe");
}

// The task's name, as the installer registered it: the URI of the definition's
// registration information, without its leading "\" (the root folder: a user without
// administrator rights registers tasks there only).
Result<QString> TaskName(const QString &definition)
{
    QFile file(definition);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1 がないため、毎日の自動取得をここから設定できません"
                                   "（インストーラーで入れると入ります）。")
                        .arg(QDir::toNativeSeparators(definition)));
    QXmlStreamReader xml(&file);
    QStringList path;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.append(xml.name().toString());
            if (path == QStringList{QStringLiteral("Task"), QStringLiteral("RegistrationInfo"),
                                    QStringLiteral("URI")}) {
                QString name = xml.readElementText().trimmed();
                if (name.startsWith(u'\\'))
                    name.remove(0, 1);
                if (!name.isEmpty())
                    return name;
                break;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    return Fail(
        QStringLiteral("%1 が読めません（%2）。")
            .arg(QDir::toNativeSeparators(definition),
                 xml.hasError() ? xml.errorString() : QStringLiteral("タスクの名前がありません")));
}

// Whether schtasks's output names the task: it lists the tasks it found, in the system's
// code page or, written to some consoles, in UTF-16.
bool Names(const QByteArray &output, const QString &name)
{
    const QByteArray ascii = name.toLocal8Bit();
    const QByteArray wide(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    return output.contains(ascii) || output.contains(wide);
}

} // namespace

Result<bool> DailyTask::IsOn() const
{
    const Result<QString> name = TaskName(QDir(m_appDir).filePath(TaskFile));
    if (!name)
        return Fail(name.error());
    // A task that is not there ends it with exit code 1. The task is there only when the
    // answer names it too: Wine's schtasks answers every query with exit code 0 and nothing.
    const TRun run =
        Run(Schtasks(), {QStringLiteral("/Query"), QStringLiteral("/TN"), *name,
                         QStringLiteral("/FO"), QStringLiteral("CSV"), QStringLiteral("/NH")});
    if (!run.Started)
        return Fail(
            QStringLiteral("schtasks.exe がないため、毎日の自動取得をここから設定できません。"));
    return run.Finished && run.ExitCode == 0 && Names(run.Out, *name);
}

Result<void> DailyTask::TurnOn() const
{
    const QString definition = QDir(m_appDir).filePath(TaskFile);
    const Result<QString> name = TaskName(definition);
    if (!name)
        return Fail(name.error());
    const TRun run = Run(Schtasks(), {QStringLiteral("/Create"), QStringLiteral("/TN"), *name,
                                      QStringLiteral("/XML"), QDir::toNativeSeparators(definition),
                                      QStringLiteral("/F")});
    if (run.Started && run.Finished && run.ExitCode == 0)
        return Ok();
    return Fail(QStringLiteral("タスク スケジューラに登録できませんでした: %1")
                    .arg(run.Started ? Said(run) : QStringLiteral("schtasks.exe がありません")));
}

Result<void> DailyTask::TurnOff() const
{
    const Result<QString> name = TaskName(QDir(m_appDir).filePath(TaskFile));
    if (!name)
        return Fail(name.error());
    const TRun run = Run(Schtasks(), {QStringLiteral("/Delete"), QStringLiteral("/TN"), *name,
                                      QStringLiteral("/F")});
    if (run.Started && run.Finished && run.ExitCode == 0)
        return Ok();
    return Fail(QStringLiteral("タスク スケジューラから削除できませんでした: %1")
                    .arg(run.Started ? Said(run) : QStringLiteral("schtasks.exe がありません")));
}
