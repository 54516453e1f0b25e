#pragma once

#include <QtGlobal>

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
    // Ends `process` (SIGTERM, SIGKILL when that is not enough) and deletes it.
    static void Stop(QProcess *process);
};
