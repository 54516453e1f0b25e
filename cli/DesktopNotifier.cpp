#include "cli/DesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString AppName = QStringLiteral("Quorvin");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs)
{
}

bool DesktopNotifier::Notify(const QString &summary, const QString &body) const
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The icon and the desktop entry tell the desktop whose notification it is.
    const QString appId = QStringLiteral(QUORVIN_APP_ID);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), appId}};
    // Application name, no notification to replace, icon, texts, no actions, hints, and
    // the service's own display time.
    call << AppName << uint(0) << appId << summary << body << QStringList() << hints << int(-1);
    // No answer at all, from a service that hangs, ends the wait at the timeout.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString DesktopNotifier::FailureSummary(int failed)
{
    return failed == 1 ? QStringLiteral("%1: 1 file failed").arg(AppName)
                       : QStringLiteral("%1: %2 files failed").arg(AppName).arg(failed);
}

QString DesktopNotifier::GivenUpSummary(int givenUp)
{
    return givenUp == 1
               ? QStringLiteral("%1: 1 file taken as not published").arg(AppName)
               : QStringLiteral("%1: %2 files taken as not published").arg(AppName).arg(givenUp);
}
