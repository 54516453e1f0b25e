#include "cli/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(QString busConnection, int timeoutMs)
    : m_busConnection(std::move(busConnection)), m_timeoutMs(timeoutMs)
{
}

bool DesktopNotifier::Notify(const QString &summary, const QString &body) const
{
    QDBusConnection bus = m_busConnection.isEmpty() ? QDBusConnection::sessionBus()
                                                    : QDBusConnection(m_busConnection);
    if (!bus.isConnected())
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
    call << QStringLiteral("Quorvin") << uint(0) << appId << summary << body << QStringList() << hints << int(-1);
    // No answer at all, from a service that hangs, ends the wait at the timeout.
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
