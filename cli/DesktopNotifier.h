#pragma once

#include <QString>

// Tells the person at the desktop that a run went wrong: one notification from "Quorvin".
// Linux (DesktopNotifier_posix.cpp): through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus; a desktop without that service, or
// no session bus at all, as under a bare server login, costs nothing but the
// notification. Windows (DesktopNotifier_win.cpp): a balloon from the notification area.
class DesktopNotifier
{
public:
    // How long a notification service may take to answer before it is given up.
    static constexpr int DefaultTimeoutMs = 2000;

    // Notifies over the D-Bus connection of that name (Linux): the session bus unless
    // another connection's name is given.
    explicit DesktopNotifier(QString busConnection = {}, int timeoutMs = DefaultTimeoutMs);

    // Shows one notification. True when the service took it; false, without further
    // ado, when there is no bus, no service, or no answer within the timeout.
    bool Notify(const QString &summary, const QString &body) const;

    // The summary of a run with `failed` failed files: "Quorvin: 2 files failed".
    static QString FailureSummary(int failed);
    // The summary of a run that took `givenUp` files as never published: "Quorvin: 1 file
    // taken as not published".
    static QString GivenUpSummary(int givenUp);

private:
    QString m_busConnection;
    int m_timeoutMs;
};
