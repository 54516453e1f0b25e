#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QProcess;

// What the test servers that run as programs of their own share: a free port on
// 127.0.0.1, the wait until the program listens on it, and the program's end.
class LoopbackProcess
{
public:
    // A port on 127.0.0.1 that nothing listens on at the moment; 0 when none was found.
    static quint16 FreePort();
    // True once `port` accepts connections; false when `process` ended first or after
    // about fifteen seconds.
    static bool WaitUntilListening(const QProcess &process, quint16 port);
    enum class Started
    {
        Listening,
        Failed,       // the program could not be started
        NotListening, // it ended, or did not listen in time: the port may have been taken
    };
    // Starts `program` and waits until it listens on `port`; `process` is set only then.
    // Otherwise `error` says why, with the program's output and the end of `logFile`.
    static Started Start(const QString &program, const QStringList &arguments, quint16 port,
                         const QString &logFile, QProcess *&process, QString &error);
    // Start on a free port: `configure` gets each port tried and writes the program's
    // configuration for it (false: try another). A port taken between the probe and the
    // program's bind costs a few more tries. True once the program listens on `port`.
    static bool StartOnFreePort(const QString &program, const QStringList &arguments,
                                const QString &logFile,
                                const std::function<bool(quint16)> &configure, quint16 &port,
                                QProcess *&process, QString &error);
    // Ends `process` (SIGTERM, SIGKILL when that is not enough) and deletes it.
    static void Stop(QProcess *process);
};
