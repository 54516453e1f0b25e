#include "app/RunNotification.h"

#include "cli/DesktopNotifier.h"
#include "fetch/FetchRun.h"

#include <QThread>

#include <QWidget>
#include <algorithm>

namespace {

// Names beyond these are counted, so that the notification stays short.
constexpr int NamesShown = 5;

} // namespace

RunNotification::RunNotification(FetchRun &run, QWidget &window, std::function<QString(int)> title,
                                 QObject *parent)
    : QObject(parent), m_window(window), m_title(std::move(title))
{
    connect(&run, &FetchRun::RunStarted, this, [this] {
        m_fetched = 0;
        m_failed.clear();
        m_cancelled = false;
    });
    connect(&run, &FetchRun::RowFinished, this, [this](int row, const QByteArray &, bool stored) {
        if (stored)
            ++m_fetched;
        else
            m_failed << m_title(row);
    });
    connect(&run, &FetchRun::RunEnded, this, &RunNotification::OnRunEnded);
}

RunNotification::~RunNotification()
{
    for (const std::unique_ptr<QThread> &thread : m_sending)
        thread->wait();
}

bool RunNotification::Sending() const
{
    return std::any_of(m_sending.begin(), m_sending.end(),
                       [](const std::unique_ptr<QThread> &t) { return !t->isFinished(); });
}

QString RunNotification::Summary(int fetched, int failed)
{
    return QStringLiteral("取得 %1 件、失敗 %2 件").arg(fetched).arg(failed);
}

QString RunNotification::Body(const QStringList &failedNames, const QString &failure)
{
    QStringList lines;
    if (!failedNames.isEmpty()) {
        QString names = failedNames.mid(0, NamesShown).join(QStringLiteral("、"));
        if (failedNames.size() > NamesShown)
            names += QStringLiteral(" ほか %1 件").arg(failedNames.size() - NamesShown);
        lines << QStringLiteral("失敗: ") + names;
    }
    if (!failure.isEmpty())
        lines << failure;
    return lines.join(QLatin1Char('\n'));
}

void RunNotification::OnRunEnded(const QString &failure)
{
    const bool userThere = m_window.isActiveWindow() && !m_window.isMinimized();
    const bool nothing = m_fetched == 0 && m_failed.isEmpty() && failure.isEmpty();
    if (m_cancelled || userThere || nothing)
        return;
    Send(Summary(m_fetched, int(m_failed.size())), Body(m_failed, failure));
}

void RunNotification::Send(const QString &summary, const QString &body)
{
    // Threads that have done their work go; the others are waited for at the end.
    std::erase_if(m_sending, [](const std::unique_ptr<QThread> &t) { return t->isFinished(); });
    std::unique_ptr<QThread> thread(QThread::create(
        [summary, body] { DesktopNotifier(QString(), TimeoutMs).Notify(summary, body); }));
    thread->start();
    m_sending.push_back(std::move(thread));
}
