#pragma once

#include <QObject>

// Turns the requests to stop that come from outside into a Qt signal on the event loop,
// so that a stop asked for by Ctrl-C, by the service manager or by a lost terminal can
// end the transfer under way and remove its work file before the process ends. One
// object at a time; the previous handling comes back when it is destroyed.
//
// Linux (StopSignals_posix.cpp): SIGINT, SIGTERM and SIGHUP. Windows (StopSignals_win.cpp):
// the console's Ctrl+C and Ctrl+Break (Interrupt: the user's keys, one meaning), the
// console window closed (HangUp: the terminal is gone), log-off and shutdown (Terminate);
// for the last three the system ends the process once the handler returns, so the
// handler waits for the process to end by itself.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    // The requests by their POSIX signal numbers, which Stop() carries on every system.
    static constexpr int HangUp = 1;
    static constexpr int Interrupt = 2;
    static constexpr int Terminate = 15;

    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Makes a write to a reader that went away (a closed pipe) fail instead of ending the
    // process (Linux: SIGPIPE ignored; Windows writes never end the process).
    static void IgnoreBrokenPipes();

    // The exit code for a stop by `signal`: 128 + its number (130 for Interrupt, 143 for
    // Terminate, 129 for HangUp), as a shell reports a process ended by the signal.
    static int ExitCode(int signal) { return 128 + signal; }

    // A stop asked for from inside the program, as by the window when the session ends;
    // it counts as the system's requests do.
    void Request(int signal)
    {
        if (m_stopping)
            return;
        m_stopping = true;
        Q_EMIT Stop(signal);
    }

Q_SIGNALS:
    // The first stop request; later ones are ignored, the first is being carried out.
    void Stop(int signal);

private:
    void TakeRequests();

    QObject *m_notifier = nullptr;
    bool m_stopping = false;
};
