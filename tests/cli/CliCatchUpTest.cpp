#include "DailyItemWorld.h"
#include "ScriptedServer.h"

namespace {

const QDate Today = DailyItemWorld::Today;

// The request paths the server was asked for, in order.
QList<QByteArray> Paths(const ScriptedServer &server)
{
    QList<QByteArray> paths;
    for (const QByteArray &request : server.Requests())
        paths.append(request.split(' ').value(1));
    return paths;
}

const QStringList FetchCatchUp = {QStringLiteral("fetch"), QStringLiteral("--catch-up")};

} // namespace

// Catching up the dates missed since the last completed one, run as the real program
// against a scripted server with today fixed.
class CliCatchUpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fetchesTheMissedDatesThroughToday_data()
    {
        QTest::addColumn<QDate>("remembered"); // invalid: nothing remembered
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::newRow("three days missed")
            << QDate(2000, 5, 14)
            << QList<QByteArray>{"/d/D20000515.txt", "/d/D20000516.txt", "/d/D20000517.txt"};
        QTest::newRow("nothing remembered: today only")
            << QDate() << QList<QByteArray>{"/d/D20000517.txt"};
        QTest::newRow("today remembered: today, whose file is there, only")
            << Today << QList<QByteArray>{};
        QTest::newRow("a date after today is not trusted")
            << QDate(2000, 5, 20) << QList<QByteArray>{"/d/D20000517.txt"};
    }

    void fetchesTheMissedDatesThroughToday()
    {
        QFETCH(QDate, remembered);
        QFETCH(QList<QByteArray>, paths);
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        if (remembered.isValid())
            QVERIFY(world.Remember(remembered));
        if (remembered == Today)
            QVERIFY(CliFixture::Write(world.Fx.SaveDir() + QStringLiteral("D20000517.txt"), "x"));

        const TCliResult r = world.Run(FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.Err, QByteArray());
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(Paths(server), paths);
        QCOMPARE(world.Last(), std::optional(Today));
    }

    void aDateWithAFailedFileIsFetchedAgainNextTime()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "15")));
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 404 Not Found", "")));
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        QVERIFY(world.Remember(QDate(2000, 5, 14)));

        const TCliResult first = world.Run(FetchCatchUp);
        QVERIFY(first.Finished);
        QCOMPARE(first.ExitCode, 1);
        QCOMPARE(Paths(server),
                 (QList<QByteArray>{"/d/D20000515.txt", "/d/D20000516.txt", "/d/D20000517.txt"}));
        // The 15th completed; the 16th did not, and nothing after it counts yet.
        QCOMPARE(world.Last(), std::optional(QDate(2000, 5, 15)));

        const TCliResult second = world.Run(FetchCatchUp);
        QVERIFY(second.Finished);
        QCOMPARE(second.ExitCode, 0);
        // The 17th is there already: no request for it.
        QCOMPARE(Paths(server).mid(3), (QList<QByteArray>{"/d/D20000516.txt"}));
        QCOMPARE(world.Last(), std::optional(Today));
    }

    void catchesUpNoMoreThanThirtyOneDays()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        QVERIFY(world.Remember(QDate(2000, 3, 1)));

        const TCliResult r = world.Run(FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        const QList<QByteArray> paths = Paths(server);
        QCOMPARE(paths.size(), 31);
        QCOMPARE(paths.first(), QByteArray("/d/D20000417.txt"));
        QCOMPARE(paths.last(), QByteArray("/d/D20000517.txt"));
        QCOMPARE(world.Last(), std::optional(Today));
    }

    void aPlainFetchRemembersACompletedDate_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QDate>("remembered"); // before
        QTest::addColumn<QDate>("after");      // invalid: nothing remembered
        QTest::newRow("today, nothing remembered")
            << QStringList{QStringLiteral("fetch")} << QDate() << Today;
        QTest::newRow("the day after the remembered one")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                           QStringLiteral("2000-05-15")}
            << QDate(2000, 5, 14) << QDate(2000, 5, 15);
        QTest::newRow("a range from the day after")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-15")}
            << QDate(2000, 5, 14) << Today;
        QTest::newRow("a date after a gap leaves the gap to catch up")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                           QStringLiteral("2000-05-16")}
            << QDate(2000, 5, 14) << QDate(2000, 5, 14);
    }

    void aPlainFetchRemembersACompletedDate()
    {
        QFETCH(QStringList, args);
        QFETCH(QDate, remembered);
        QFETCH(QDate, after);
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        if (remembered.isValid())
            QVERIFY(world.Remember(remembered));

        const TCliResult r = world.Run(args);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(world.Last(), after.isValid() ? std::optional(after) : std::nullopt);
    }

    void aStateFileThatCannotBeReadIsAWarningOnly()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        const QString stateFile =
            world.Dates().FileFor(QFileInfo(world.Fx.SettingsFile()).absoluteFilePath());
        QVERIFY(CliFixture::Write(stateFile, "garbage\n"));

        const TCliResult r = world.Run(FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QVERIFY2(r.Err.startsWith("quarvin: warning: "), r.Err.constData());
        QCOMPARE(Paths(server), (QList<QByteArray>{"/d/D20000517.txt"}));
    }

    void listCatchUpShowsTheRowsOfEveryDateAndFetchesNothing()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        DailyItemWorld world(server.Url("/"));
        QVERIFY(world.Remember(QDate(2000, 5, 15)));
        QVERIFY(CliFixture::Write(world.Fx.SaveDir() + QStringLiteral("D20000516.txt"), "x"));

        const TCliResult r = world.Run({QStringLiteral("list"), QStringLiteral("--catch-up")});
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Err, QByteArray());
        QCOMPARE(QString::fromUtf8(r.Out),
                 QStringLiteral("日付        状態      データ名  URL\n"
                                "2000-05-16  取得済み  Daily     d/D20000516.txt\n"
                                "2000-05-17  取得する  Daily     d/D20000517.txt\n"));
        QCOMPARE(server.Connections(), 0);
        QCOMPARE(world.Last(), std::optional(QDate(2000, 5, 15)));
    }
};

QTEST_GUILESS_MAIN(CliCatchUpTest)
#include "CliCatchUpTest.moc"
