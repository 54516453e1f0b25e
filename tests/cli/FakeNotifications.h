#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVariantMap>

// A freedesktop notification service for tests on a private session bus.

inline const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
inline const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");

struct TNotification
{
    QString AppName;
    uint ReplacesId = 0;
    QString Summary;
    QString Body;
    int Timeout = 0;
};

// A notification service as a desktop runs one, in a thread of its own so that the
// notifier's blocking call in the test's thread is answered. It records each call; a
// silent one takes the call and never answers.
class FakeNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(bool silent) : m_silent(silent) {}

    QList<TNotification> Calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        QMutexLocker lock(&m_mutex);
        m_calls.append({appName, replacesId, summary, body, timeout});
        if (m_silent)
            setDelayedReply(true);
        return uint(m_calls.size());
    }

private:
    bool m_silent;
    mutable QMutex m_mutex;
    QList<TNotification> m_calls;
};

// Owns the service's name on a connection of its own while it lives.
class ServiceOnBus
{
public:
    explicit ServiceOnBus(bool silent)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("notification-service"))),
          m_service(silent)
    {
        m_thread.start();
        m_service.moveToThread(&m_thread);
    }
    ~ServiceOnBus()
    {
        m_bus.unregisterObject(ObjectPath);
        m_bus.unregisterService(ServiceName);
        // The service is left to end with its thread stopped: nothing runs in it then.
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
    }

    // False when the name is someone else's: then this is no private bus.
    bool Register()
    {
        return m_bus.registerObject(ObjectPath, &m_service, QDBusConnection::ExportAllSlots) &&
               m_bus.interface()
                       ->registerService(ServiceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement)
                       .value() == QDBusConnectionInterface::ServiceRegistered;
    }

    QList<TNotification> Calls() const { return m_service.Calls(); }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeNotifications m_service;
};
