#include "cli/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");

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

} // namespace

// Runs on a private session bus (dbus-run-session, see CMakeLists.txt).
class DesktopNotifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summaries()
    {
        QCOMPARE(DesktopNotifier::FailureSummary(1), QStringLiteral("Quorvin: 1 file failed"));
        QCOMPARE(DesktopNotifier::FailureSummary(2), QStringLiteral("Quorvin: 2 files failed"));
        QCOMPARE(DesktopNotifier::FailureSummary(31), QStringLiteral("Quorvin: 31 files failed"));
    }

    void theServiceIsCalledOnceWithTheTexts()
    {
        if (!HasSessionBus())
            QSKIP("no session bus: run the test with dbus-run-session");
        ServiceOnBus service(false);
        if (!service.Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
        const DesktopNotifier notifier;
        QVERIFY(notifier.Notify(DesktopNotifier::FailureSummary(2),
                                QStringLiteral("2000-05-14 A a/A.txt: Not Found")));
        const QList<TNotification> calls = service.Calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].AppName, QStringLiteral("Quorvin"));
        QCOMPARE(calls[0].ReplacesId, 0u);
        QCOMPARE(calls[0].Summary, QStringLiteral("Quorvin: 2 files failed"));
        QCOMPARE(calls[0].Body, QStringLiteral("2000-05-14 A a/A.txt: Not Found"));
        QCOMPARE(calls[0].Timeout, -1);
    }

    // No one owns the name: the bus says so at once, well before the timeout.
    void withoutAServiceTheCallReturnsAtOnce()
    {
        if (!HasSessionBus())
            QSKIP("no session bus: run the test with dbus-run-session");
        const DesktopNotifier notifier(QDBusConnection::sessionBus(), 60000);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!notifier.Notify(QStringLiteral("s"), QStringLiteral("b")));
        QVERIFY2(elapsed.elapsed() < 30000, "waited for the timeout");
    }

    // A service that takes the call and never answers holds the run no longer than the
    // timeout.
    void aServiceThatNeverAnswersIsGivenUp()
    {
        if (!HasSessionBus())
            QSKIP("no session bus: run the test with dbus-run-session");
        ServiceOnBus service(true);
        if (!service.Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
        const DesktopNotifier notifier(QDBusConnection::sessionBus(), 200);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!notifier.Notify(QStringLiteral("s"), QStringLiteral("b")));
        // Qt's own default would wait 25 s.
        QVERIFY2(elapsed.elapsed() < 20000, "the timeout was not kept");
        QCOMPARE(service.Calls().size(), 1);
    }

    void withoutABusNothingIsSent()
    {
        const QString name = QStringLiteral("no-bus");
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/quorvin-test-bus"), name);
        QVERIFY(!none.isConnected());
        QVERIFY(!DesktopNotifier(none).Notify(QStringLiteral("s"), QStringLiteral("b")));
        QDBusConnection::disconnectFromBus(name);
    }

private:
    static bool HasSessionBus() { return QDBusConnection::sessionBus().isConnected(); }
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
