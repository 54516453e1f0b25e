#include "util/StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

static_assert(StopSignals::HangUp == SIGHUP && StopSignals::Interrupt == SIGINT &&
              StopSignals::Terminate == SIGTERM);

namespace {

constexpr std::array<int, 3> Handled = {SIGINT, SIGTERM, SIGHUP};

// The pipe from the handler to the event loop; the handler only writes to it.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(Handled)];

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::TakeRequests);
    m_notifier = notifier;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::TakeRequests()
{
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        Request(number);
}

void StopSignals::IgnoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}
