#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ScriptedServer.h"
#include "WindowsFixture.h"
#include "cli/FakeNotifications.h"

#include "app/ApplicationSetUp.h"
#include "app/RunNotification.h"
#include "app/TFormMain.h"
#include "fetch/FetchRun.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

const QDate Sunday(2000, 5, 14);

bool HasSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

// The desktop notification at the end of a window run, through a notification service of the
// test's own on a private session bus (dbus-run-session, see CMakeLists.txt).
class TestRunNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void texts_data();
    void texts();
    void whenTheWindowIsNotActive_data();
    void whenTheWindowIsNotActive();
    void theWindowGoesOnWhileTheServiceIsSilent();

private:
    QTemporaryDir m_home;
};

void TestRunNotification::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestRunNotification::texts_data()
{
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("body");

    QTest::newRow("failed files by data name")
        << QStringList{QStringLiteral("日経平均"), QStringLiteral("TOPIX")} << QString()
        << QStringLiteral("失敗: 日経平均、TOPIX");
    QTest::newRow("past five names the rest are counted")
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                       QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                       QStringLiteral("G")}
        << QString() << QStringLiteral("失敗: A、B、C、D、E ほか 2 件");
    QTest::newRow("what ended the run follows")
        << QStringList{QStringLiteral("A")} << QStringLiteral("/save/A.txt に保存できません")
        << QStringLiteral("失敗: A\n/save/A.txt に保存できません");
    QTest::newRow("all fetched: no body") << QStringList() << QString() << QString();
}

void TestRunNotification::texts()
{
    QFETCH(QStringList, failed);
    QFETCH(QString, failure);
    QFETCH(QString, body);
    QCOMPARE(RunNotification::Body(failed, failure), body);
    QCOMPARE(RunNotification::Summary(3, 1), QStringLiteral("取得 3 件、失敗 1 件"));
}

void TestRunNotification::whenTheWindowIsNotActive_data()
{
    QTest::addColumn<QString>("window"); // "minimised", "behind" another window, "active"
    QTest::addColumn<bool>("cancelled"); // cancelled with 中止 before its end
    QTest::addColumn<bool>("service");   // a notification service runs
    QTest::addColumn<bool>("notified");

    QTest::newRow("minimised") << QStringLiteral("minimised") << false << true << true;
    QTest::newRow("another window in front") << QStringLiteral("behind") << false << true << true;
    QTest::newRow("the active window tells nothing")
        << QStringLiteral("active") << false << true << false;
    QTest::newRow("a run the user cancelled tells nothing")
        << QStringLiteral("minimised") << true << true << false;
    QTest::newRow("without a notification service nothing happens")
        << QStringLiteral("minimised") << false << false << false;
}

void TestRunNotification::whenTheWindowIsNotActive()
{
    QFETCH(QString, window);
    QFETCH(bool, cancelled);
    QFETCH(bool, service);
    QFETCH(bool, notified);
    if (!HasSessionBus())
        QSKIP("no session bus: run the test with dbus-run-session");
    std::unique_ptr<ServiceOnBus> bus;
    if (service) {
        bus = std::make_unique<ServiceOnBus>(false);
        if (!bus->Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
    }

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\nabc"));
    server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
    server.AddReply(
        cancelled ? ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc").Stall()
                  : ServerScript().Send("HTTP/1.0 200 OK\r\n\r\ndef"));
    FormFixture fx;
    fx.WriteSettings({{"日経平均", "a/A%0D.txt", "1111111"},
                      {"TOPIX", "b/B%0D.txt", "1111111"},
                      {"為替", "c/C%0D.txt", "1111111"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    QLineEdit elsewhere;
    if (window == QLatin1String("minimised")) {
        form->showMinimized();
    } else {
        QVERIFY(Activate(form.get()));
        if (window == QLatin1String("behind"))
            QVERIFY(Activate(&elsewhere));
    }
    QCOMPARE(form->isActiveWindow(), window == QLatin1String("active"));

    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    auto *notification = form->findChild<RunNotification *>(QStringLiteral("RunNotification1"));
    QVERIFY(notification);
    QSignalSpy ended(fetch, &FetchRun::RunEnded);
    Action(form.get(), "ActionExecGet")->trigger();
    if (cancelled) {
        QSignalSpy received(fetch, &FetchRun::BytesReceived);
        QTRY_VERIFY(server.Requests().size() == 3 && received.count() > 0);
        Action(form.get(), "ActionCancel")->trigger();
    }
    QVERIFY(ended.count() > 0 || ended.wait());
    QTRY_VERIFY(!notification->Sending());
    QCoreApplication::processEvents();

    const QList<TNotification> calls = bus ? bus->Calls() : QList<TNotification>();
    QCOMPARE(calls.size(), notified ? 1 : 0);
    if (notified) {
        QCOMPARE(calls[0].AppName, QStringLiteral("Quorvin"));
        QCOMPARE(calls[0].Summary, QStringLiteral("取得 2 件、失敗 1 件"));
        QCOMPARE(calls[0].Body, QStringLiteral("失敗: TOPIX"));
    }
    QVERIFY(form->close());
}

// The service takes the call and never answers: the window goes on at once, while the
// notification waits on its own for the service, no longer than its timeout.
void TestRunNotification::theWindowGoesOnWhileTheServiceIsSilent()
{
    if (!HasSessionBus())
        QSKIP("no session bus: run the test with dbus-run-session");
    ServiceOnBus bus(true);
    if (!bus.Register())
        QSKIP("org.freedesktop.Notifications is taken: not a private bus");
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"}}, server.Url("/"));
    auto form = fx.Open(Sunday);
    form->showMinimized();
    auto *notification = form->findChild<RunNotification *>(QStringLiteral("RunNotification1"));

    Action(form.get(), "ActionExecGet")->trigger();
    // The window's own event loop sees the call arrive while it is still unanswered: the call
    // is not made from the window's thread.
    QTRY_COMPARE(bus.Calls().size(), 1);
    QVERIFY(notification->Sending());
    QVERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!notification->Sending(), 10000);
    QVERIFY(form->close());
}

QTEST_MAIN(TestRunNotification)
#include "tst_RunNotification.moc"
