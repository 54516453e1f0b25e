#include "CliFixture.h"
#include "FakeNotifications.h"
#include "ScriptedServer.h"

namespace {

} // namespace

// fetch --notify, run as the real program against a scripted server, with a notification
// service of the test's own on a private session bus (dbus-run-session, see CMakeLists.txt)
// that the program inherits.
class CliNotifyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notifiesOnceWhenAFileFailedAndNeverOtherwise_data()
    {
        QTest::addColumn<QByteArray>("second"); // the reply for the second file
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QStringList>("notifications");
        QTest::newRow("a file failed") << HttpReply("HTTP/1.0 404 Not Found", "") << true
                                       << QStringList{QStringLiteral("Quorvin: 1 file failed"),
                                                      QStringLiteral("b/B20000514.txt: Not Found")};
        QTest::newRow("all went well")
            << HttpReply("HTTP/1.0 200 OK", "b") << true << QStringList();
        QTest::newRow("a failure without --notify")
            << HttpReply("HTTP/1.0 404 Not Found", "") << false << QStringList();
    }

    void notifiesOnceWhenAFileFailedAndNeverOtherwise()
    {
        QFETCH(QByteArray, second);
        QFETCH(bool, notify);
        QFETCH(QStringList, notifications);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run the test with dbus-run-session");
        ServiceOnBus service(false);
        if (!service.Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "a")));
        server.AddReply(ServerScript().Send(second));
        CliFixture fx;
        QVERIFY(CliFixture::Write(fx.SettingsFile(),
                                  fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                                {"B", "b/B%0D.txt", "1111111"}})));
        QStringList args{QStringLiteral("fetch"), QStringLiteral("--date"),
                         QStringLiteral("2000-05-14"), QStringLiteral("--settings"),
                         fx.SettingsFile()};
        if (notify)
            args.append(QStringLiteral("--notify"));

        const TCliResult r = fx.Run(args);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, notifications.isEmpty() && notify ? 0 : 1);
        const QList<TNotification> calls = service.Calls();
        QStringList texts;
        for (const TNotification &call : calls)
            texts << call.Summary << call.Body;
        QCOMPARE(texts, notifications);
    }

    void noServiceIsNoError()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 404 Not Found", "")));
        CliFixture fx;
        QVERIFY(CliFixture::Write(fx.SettingsFile(),
                                  fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"}})));
        QProcessEnvironment env = fx.Environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/quorvin-test-bus"));
        const std::unique_ptr<QProcess> process = fx.Start(
            {QStringLiteral("fetch"), QStringLiteral("--date"), QStringLiteral("2000-05-14"),
             QStringLiteral("--settings"), fx.SettingsFile(), QStringLiteral("--notify")},
            QString::fromUtf8(QUARVIN_EXE), env);
        const TCliResult r = CliFixture::Wait(*process);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 1);
        QCOMPARE(r.Err, QByteArray("2000-05-14\tA\ta/A20000514.txt\tNot Found\n"));
    }
};

QTEST_GUILESS_MAIN(CliNotifyTest)
#include "CliNotifyTest.moc"
