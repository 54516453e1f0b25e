#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

// Tells the person at the desktop that a run went wrong: one notification from "Quorvin".
// Linux (DesktopNotifier_posix.cpp): through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus; a desktop without that service, or
// no session bus at all, as under a bare server login, costs nothing but the
// notification. Windows (DesktopNotifier_win.cpp): a balloon from the notification area.
class DesktopNotifier
{
    Q_DECLARE_TR_FUNCTIONS(DesktopNotifier)

public:
    // How long a notification service may take to answer before it is given up.
    static constexpr int DefaultTimeoutMs = 2000;

    // Notifies over the D-Bus connection of that name (Linux): the session bus unless
    // another connection's name is given.
    explicit DesktopNotifier(QString busConnection = {}, int timeoutMs = DefaultTimeoutMs);

    // Shows one notification. True when the service took it; false, without further
    // ado, when there is no bus, no service, or no answer within the timeout.
    bool Notify(const QString &summary, const QString &body) const;

    // The texts below are in the language of the installed message catalogue.
    // The summary of a run with `failed` failed files: "Quorvin: 2 files failed".
    static QString FailureSummary(int failed);
    // What failed, for the body: "<data name> (<provision date>): <result>"; the expansion
    // stands in for an item without a data name. In Japanese 「株価 日足（2026年12月8日）:
    // Not Found」.
    static QString FailedFile(QDate date, const QString &title, const QString &expansion,
                              const QString &result);
    // The summary of a run that took `givenUp` files as never published: "Quorvin: 1 file
    // taken as not published".
    static QString GivenUpSummary(int givenUp);
    // Its body: the first of them, `first` ("<date> <title>: <expansion>"), after how many
    // days of "Not Found" it was given up, and how many more there are.
    static QString GivenUpFiles(const QString &first, int givenUp);

private:
    QString m_busConnection;
    int m_timeoutMs;
};
