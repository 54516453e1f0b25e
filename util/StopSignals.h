#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the event loop, so that a stop
// asked for by Ctrl-C, by the service manager or by a lost terminal can end the
// transfer under way and remove its work file before the process ends. One object at a
// time; the previous handlers come back when it is destroyed.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // The exit code for a stop by `signal`: 128 + its number (130 for SIGINT, 143 for
    // SIGTERM).
    static int ExitCode(int signal) { return 128 + signal; }

Q_SIGNALS:
    // The first stop request; later ones are ignored, the first is being carried out.
    void Stop(int signal);

private:
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_stopping = false;
};
