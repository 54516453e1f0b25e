#pragma once

#include <QDBusConnection>
#include <QString>

// Tells the person at the desktop that a run went wrong: one notification through the
// freedesktop notification service (org.freedesktop.Notifications) on the session bus,
// from "Quorvin". A desktop without that service, or no session bus at all, as under a
// bare server login, costs nothing but the notification.
class DesktopNotifier
{
public:
    // How long a notification service may take to answer before it is given up.
    static constexpr int DefaultTimeoutMs = 2000;

    // Notifies over `bus`: the session bus unless another connection is given.
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             int timeoutMs = DefaultTimeoutMs);

    // Shows one notification. True when the service took it; false, without further
    // ado, when there is no bus, no service, or no answer within the timeout.
    bool Notify(const QString &summary, const QString &body) const;

    // The summary of a run with `failed` failed files: "Quorvin: 2 files failed".
    static QString FailureSummary(int failed);
    // The summary of a run that took `givenUp` files as never published: "Quorvin: 1 file
    // taken as not published".
    static QString GivenUpSummary(int givenUp);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};
