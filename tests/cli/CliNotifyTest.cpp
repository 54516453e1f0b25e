#include "CliFixture.h"
#include "FakeNotifications.h"
#include "ScriptedServer.h"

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
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("notifications");
        const QString english = QStringLiteral("C.UTF-8");
        QTest::newRow("a file failed: its data name and date")
            << HttpReply("HTTP/1.0 404 Not Found", "") << true << english
            << QStringList{QStringLiteral("Quorvin: 1 file failed"),
                           QStringLiteral("株価 日足 (2000-05-14): Not Found")};
        QTest::newRow("a file failed, in Japanese")
            << HttpReply("HTTP/1.0 404 Not Found", "") << true << QStringLiteral("ja_JP.UTF-8")
            << QStringList{QStringLiteral("Quorvin: 1 件のファイルを取得できませんでした"),
                           QStringLiteral("株価 日足（2000年5月14日）: Not Found")};
        QTest::newRow("all went well")
            << HttpReply("HTTP/1.0 200 OK", "b") << true << english << QStringList();
        QTest::newRow("a failure without --notify")
            << HttpReply("HTTP/1.0 404 Not Found", "") << false << english << QStringList();
    }

    void notifiesOnceWhenAFileFailedAndNeverOtherwise()
    {
        QFETCH(QByteArray, second);
        QFETCH(bool, notify);
        QFETCH(QString, lang);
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
        QVERIFY(CliFixture::Write(
            fx.SettingsFile(), fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                             {"\x8a\x94\x89\xbf \x93\xfa\x91\xab",
                                                              "b/B%0D.txt", "1111111"}})));
        QStringList args{QStringLiteral("fetch"), QStringLiteral("--date"),
                         QStringLiteral("2000-05-14"), QStringLiteral("--settings"),
                         fx.SettingsFile()};
        if (notify)
            args.append(QStringLiteral("--notify"));

        const TCliResult r =
            CliFixture::Wait(*fx.Start(args, QString::fromUtf8(QUARVIN_EXE), fx.Environment(lang)));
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
