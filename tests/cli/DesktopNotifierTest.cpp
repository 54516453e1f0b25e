#include "cli/DesktopNotifier.h"

#include "FakeNotifications.h"

#include <QElapsedTimer>
#include <QTest>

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

    // The body names what failed by its data name and provision date.
    void bodies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        const QDate date(2026, 12, 8);
        QTest::newRow("a failed file by its data name and date")
            << DesktopNotifier::FailedFile(date, QStringLiteral("株価 日足"),
                                           QStringLiteral("d/K20261208.csv"),
                                           QStringLiteral("Not Found"))
            << QStringLiteral("株価 日足 (2026-12-08): Not Found");
        QTest::newRow("an item without a data name by its expansion")
            << DesktopNotifier::FailedFile(date, QString(), QStringLiteral("d/K20261208.csv"),
                                           QStringLiteral("URL Error"))
            << QStringLiteral("d/K20261208.csv (2026-12-08): URL Error");
        QTest::newRow("a percent sign in the data name stays as it is")
            << DesktopNotifier::FailedFile(date, QStringLiteral("100%2"), QString(),
                                           QStringLiteral("%1"))
            << QStringLiteral("100%2 (2026-12-08): %1");
        QTest::newRow("one file given up")
            << DesktopNotifier::GivenUpFiles(QStringLiteral("2026-10-12 D: d/D.txt"), 1)
            << QStringLiteral("2026-10-12 D: d/D.txt (404 on 3 days)");
        QTest::newRow("three files given up")
            << DesktopNotifier::GivenUpFiles(QStringLiteral("2026-10-12 D: d/D.txt"), 3)
            << QStringLiteral("2026-10-12 D: d/D.txt (404 on 3 days) and 2 more");
    }

    void bodies()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(body, expected);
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
        const DesktopNotifier notifier(QDBusConnection::sessionBus().name(), 60000);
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
        const DesktopNotifier notifier(QDBusConnection::sessionBus().name(), 200);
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
        QVERIFY(!DesktopNotifier(name).Notify(QStringLiteral("s"), QStringLiteral("b")));
        QDBusConnection::disconnectFromBus(name);
    }

private:
    static bool HasSessionBus() { return QDBusConnection::sessionBus().isConnected(); }
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
