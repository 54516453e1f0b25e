#include "LoopbackProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

quint16 LoopbackProcess::FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool LoopbackProcess::WaitUntilListening(const QProcess &process, quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        if (process.state() != QProcess::Running)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

LoopbackProcess::Started LoopbackProcess::Start(const QString &program,
                                                const QStringList &arguments, quint16 port,
                                                const QString &logFile, QProcess *&process,
                                                QString &error)
{
    const QString name = QFileInfo(program).fileName();
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(program, arguments);
    if (!p->waitForStarted(5000)) {
        error = QStringLiteral("cannot start %1: %2").arg(name, p->errorString());
        delete p;
        return Started::Failed;
    }
    if (WaitUntilListening(*p, port)) {
        process = p;
        return Started::Listening;
    }
    p->kill();
    p->waitForFinished(5000);
    QFile log(logFile);
    error = QStringLiteral("%1 did not start listening: ").arg(name) +
            QString::fromLocal8Bit(p->readAll()) +
            (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    delete p;
    return Started::NotListening;
}

void LoopbackProcess::Stop(QProcess *process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    delete process;
}

bool LoopbackProcess::StartOnFreePort(const QString &program, const QStringList &arguments,
                                      const QString &logFile,
                                      const std::function<bool(quint16)> &configure, quint16 &port,
                                      QProcess *&process, QString &error)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreePort();
        if (port == 0 || !configure(port))
            continue;
        const Started started = Start(program, arguments, port, logFile, process, error);
        if (started != Started::NotListening)
            return started == Started::Listening;
    }
    return false;
}
