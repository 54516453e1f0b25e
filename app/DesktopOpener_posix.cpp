#include "app/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent) {}

DesktopOpener::~DesktopOpener()
{
    // Only xdg-open itself ends: a viewer it started in the foreground is a process of its own.
    const QList<QProcess *> running = findChildren<QProcess *>();
    for (QProcess *process : running) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

void DesktopOpener::Open(const QString &path, std::function<void()> failed)
{
    // Qt's desktop services start xdg-open and forget it: a desktop without a program for the
    // file then only sees a line on stderr. Run it here and hear how it ends.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed();
        return;
    }
    auto *process = new QProcess(this);
    process->setProgram(launcher);
    process->setArguments({path});
    // Its messages, and those of a viewer it runs in the foreground, go where ours go; nothing
    // may wait for our input.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [process, failed](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status != QProcess::NormalExit || code != 0)
                    failed();
            });
    connect(process, &QProcess::errorOccurred, this,
            [process, failed](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return; // finished follows
                process->deleteLater();
                failed();
            });
    process->start();
}
