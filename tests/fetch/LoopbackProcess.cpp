#include "LoopbackProcess.h"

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
