#include "util/StopSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWinEventNotifier>

#include <atomic>
#include <mutex>

#include <windows.h>

namespace {

// The console calls the handler on a thread of its own. The handler only leaves the
// request and sets the event, which the notifier turns into a call on the event loop;
// the lock keeps the event alive while the handler uses it.
std::mutex g_lock;
HANDLE g_event = nullptr;      // under g_lock
std::atomic<int> g_pending{0}; // the first request not yet taken, 0 for none

int RequestFor(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // Both keys are the user's interrupt; a script tells an interrupted run by 130
        // whichever key it was.
        return StopSignals::Interrupt;
    case CTRL_CLOSE_EVENT:
        return StopSignals::HangUp;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        return StopSignals::Terminate;
    default:
        return 0;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD type)
{
    const int request = RequestFor(type);
    if (request == 0)
        return FALSE;
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (g_event == nullptr)
            return FALSE; // the next handler, at the end the system's, which ends the process
        int none = 0;
        g_pending.compare_exchange_strong(none, request);
        ::SetEvent(g_event);
    }
    // After these the system ends the process as soon as the handler returns, or when its
    // time is up: the handler waits, so that the event loop ends the transfer, removes
    // its work file and ends the process by itself.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

// A program with windows hears of log-off and shutdown by messages to its windows, not
// by the console: WM_ENDSESSION says the session ends, and the process may be ended as
// soon as the message's answer is given. So the stop is asked for there, and the answer
// waits while the event loop carries it out (saves, closes, quits), within the few seconds
// the system gives a program before it says that the program is holding up the end.
class SessionEndFilter : public QAbstractNativeEventFilter, public QObject
{
public:
    explicit SessionEndFilter(StopSignals &stops) : QObject(&stops), m_stops(stops)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SessionEndFilter() override
    {
        if (QCoreApplication *app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
            app->removeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE || m_ending)
            return false;
        m_ending = true;
        m_stops.Request(StopSignals::Terminate);
        const QDeadlineTimer deadline(4500);
        while (!m_quit && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        *result = 0;
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            m_quit = true;
        return false;
    }

private:
    StopSignals &m_stops;
    bool m_ending = false;
    bool m_quit = false;
};

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr); // auto-reset
    if (event == nullptr)
        return;
    auto *notifier = new QWinEventNotifier(event, this);
    connect(notifier, &QWinEventNotifier::activated, this, &StopSignals::TakeRequests);
    m_notifier = notifier;
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_event = event;
        g_pending = 0;
    }
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    if (QCoreApplication::instance() != nullptr)
        new SessionEndFilter(*this); // owned by this object
}

StopSignals::~StopSignals()
{
    if (m_notifier == nullptr)
        return;
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    HANDLE event = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        event = g_event;
        g_event = nullptr;
    }
    delete m_notifier; // before the event it waits on goes
    ::CloseHandle(event);
}

void StopSignals::TakeRequests()
{
    if (const int request = g_pending.exchange(0))
        Request(request);
}

void StopSignals::IgnoreBrokenPipes()
{
    // A write to a closed pipe fails with ERROR_NO_DATA; nothing ends the process.
}
