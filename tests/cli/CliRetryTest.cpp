#include "DailyItemWorld.h"
#include "ScriptedServer.h"

#include <QElapsedTimer>

#include <csignal>

Q_DECLARE_METATYPE(ServerScript)

namespace {

const QDate Today = DailyItemWorld::Today;

QByteArray Unavailable(const QByteArray &fields = {})
{
    return HttpReply("HTTP/1.1 503 Service Unavailable", "down", fields);
}

// The lines of standard error that announce a retry.
QList<QByteArray> RetryLines(const QByteArray &err)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : err.split('\n')) {
        if (line.contains("; trying again in "))
            lines.append(line.mid(line.lastIndexOf(';') + 2));
    }
    return lines;
}

const QStringList Fetch = {QStringLiteral("fetch")};

} // namespace

// Files that failed for a passing reason are asked for again by fetch; other failures
// never are.
class CliRetryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triesAgainAfterAPassingFailure_data()
    {
        QTest::addColumn<QList<ServerScript>>("replies"); // the last one answers the rest
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QList<QByteArray>>("retries"); // what the retry lines say
        QTest::addColumn<int>("exitCode");

        const ServerScript ok = ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data"));
        const ServerScript down = ServerScript().Send(Unavailable());
        QTest::newRow("503 twice, then the file")
            << QList<ServerScript>{down, down, ok} << QStringList() << 3
            << QList<QByteArray>{"trying again in 1 s (1 of 2)", "trying again in 4 s (2 of 2)"}
            << 0;
        QTest::newRow("503 every time: tried the retries and once more")
            << QList<ServerScript>{down} << QStringList{QStringLiteral("--retries=1")} << 2
            << QList<QByteArray>{"trying again in 1 s (1 of 1)"} << 1;
        QTest::newRow("a reset connection, then the file")
            << QList<ServerScript>{ServerScript().Reset(), ok} << QStringList() << 2
            << QList<QByteArray>{"trying again in 1 s (1 of 2)"} << 0;
        // A second of the waits lasts 10 ms in this test.
        QTest::newRow("Retry-After 0 still waits 1, 4 and 16 s")
            << QList<ServerScript>{ServerScript().Send(Unavailable("Retry-After: 0\r\n")), ok}
            << QStringList{QStringLiteral("--retries=3")} << 2
            << QList<QByteArray>{"trying again in 1 s (1 of 3)"} << 0;
        QTest::newRow("Retry-After 0 every time: no storm")
            << QList<ServerScript>{ServerScript().Send(Unavailable("Retry-After: 0\r\n"))}
            << QStringList{QStringLiteral("--retries=3")} << 4
            << QList<QByteArray>{"trying again in 1 s (1 of 3)", "trying again in 4 s (2 of 3)",
                                 "trying again in 16 s (3 of 3)"}
            << 1;
        QTest::newRow("each passing status")
            << QList<ServerScript>{ServerScript().Send(
                                       HttpReply("HTTP/1.0 408 Request Timeout", "")),
                                   ServerScript().Send(HttpReply("HTTP/1.0 429 Too Many Requests",
                                                                 "", "Retry-After: 0\r\n")),
                                   ServerScript().Send(
                                       HttpReply("HTTP/1.0 500 Internal Server Error", "",
                                                 "Retry-After: 0\r\n")),
                                   ServerScript().Send(HttpReply("HTTP/1.0 502 Bad Gateway", "",
                                                                 "Retry-After: 0\r\n")),
                                   ServerScript().Send(Unavailable("Retry-After: 0\r\n")),
                                   ServerScript().Send(HttpReply("HTTP/1.0 504 Gateway Timeout", "",
                                                                 "Retry-After: 0\r\n")),
                                   ok}
            << QStringList{QStringLiteral("--retries=6")} << 7
            << QList<QByteArray>{"trying again in 1 s (1 of 6)",  "trying again in 4 s (2 of 6)",
                                 "trying again in 16 s (3 of 6)", "trying again in 16 s (4 of 6)",
                                 "trying again in 16 s (5 of 6)", "trying again in 16 s (6 of 6)"}
            << 0;
        // (A 404 for today is no failure at all: the file is not yet published.)
        QTest::newRow("403 is asked for once")
            << QList<ServerScript>{ServerScript().Send(HttpReply("HTTP/1.0 403 Forbidden", "")), ok}
            << QStringList() << 1 << QList<QByteArray>{} << 1;
        QTest::newRow("--retries 0 asks once")
            << QList<ServerScript>{down, ok} << QStringList{QStringLiteral("--retries=0")} << 1
            << QList<QByteArray>{} << 1;
        QTest::newRow("a Retry-After longer than two minutes is not waited for")
            << QList<ServerScript>{ServerScript().Send(Unavailable("Retry-After: 121\r\n")), ok}
            << QStringList() << 1 << QList<QByteArray>{} << 1;
    }

    void triesAgainAfterAPassingFailure()
    {
        QFETCH(QList<ServerScript>, replies);
        QFETCH(QStringList, args);
        QFETCH(int, requests);
        QFETCH(QList<QByteArray>, retries);
        QFETCH(int, exitCode);
        ScriptedServer server;
        QVERIFY(server.Listen());
        for (const ServerScript &reply : replies)
            server.AddReply(reply);
        DailyItemWorld world(server.Url("/"));
        world.RetrySecondMs = 10;

        const TCliResult r =
            world.Run(Fetch + args + QStringList{QStringLiteral("--date=2000-05-17")});
        QVERIFY(r.Finished);
        QCOMPARE(server.Requests().size(), requests);
        QCOMPARE(RetryLines(r.Err), retries);
        QCOMPARE(r.ExitCode, exitCode);
        QCOMPARE(world.Fx.Saved().contains(QStringLiteral("D20000517.txt")), exitCode == 0);
        // Each try had a work file of its own, and none is left.
        QCOMPARE(world.Fx.Saved().size(), exitCode == 0 ? 1 : 0);
    }

    void aRefusedConnectionIsTriedTheRetriesAndOnceMore()
    {
        DailyItemWorld world(RefusingUrl());
        const TCliResult r =
            world.Run(Fetch + QStringList{QStringLiteral("--retries"), QStringLiteral("1")});
        QVERIFY(r.Finished);
        QCOMPARE(RetryLines(r.Err), QList<QByteArray>{"trying again in 1 s (1 of 1)"});
        QVERIFY(r.Err.endsWith("\tConnection refused (Error #111)\n"));
        QCOMPARE(r.ExitCode, 1);
    }

    // The wait is the one the server asked for: it cannot have ended sooner.
    void honoursRetryAfter()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(Unavailable("Retry-After: 2\r\n")));
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        QElapsedTimer elapsed;
        elapsed.start();
        const TCliResult r = world.Run(Fetch);
        QVERIFY(r.Finished);
        QVERIFY(elapsed.elapsed() >= 2000);
        QCOMPARE(RetryLines(r.Err), QList<QByteArray>{"trying again in 2 s (1 of 2)"});
        QCOMPARE(r.ExitCode, 0);
    }

    void aRefusedLoginIsNeverTriedAgain()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 401 Unauthorized", "")));
        DailyItemWorld world(server.Url("/"), "12345", "wrong");
        const TCliResult r = world.Run(Fetch + QStringList{QStringLiteral("--catch-up")});
        QVERIFY(r.Finished);
        QCOMPARE(server.Requests().size(), 1);
        QCOMPARE(RetryLines(r.Err), QList<QByteArray>{});
        QCOMPARE(r.ExitCode, 1);
    }

    // Three missed days and today, with the provider down for the first two tries.
    void catchesUpThroughAProviderThatIsDownAWhile()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(Unavailable("Retry-After: 0\r\n")));
        server.AddReply(ServerScript().Send(Unavailable("Retry-After: 0\r\n")));
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        world.RetrySecondMs = 10;
        QVERIFY(world.Remember(QDate(2000, 5, 13)));

        const TCliResult r = world.Run(Fetch + QStringList{QStringLiteral("--catch-up")});
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(world.Fx.Saved(),
                 (QStringList{QStringLiteral("D20000514.txt"), QStringLiteral("D20000515.txt"),
                              QStringLiteral("D20000516.txt"), QStringLiteral("D20000517.txt")}));
        QCOMPARE(server.Requests().size(), 6);
        QVERIFY(r.Out.endsWith("4 fetched, 0 already there, 0 skipped, 0 failed\n"));
        QCOMPARE(world.Last(), std::optional(Today));
    }

    // A stop while a file waits for its next try ends the fetch at once; the file was
    // stopped, it did not fail.
    void aStopSignalEndsTheWait()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(Unavailable("Retry-After: 100\r\n")));
        DailyItemWorld world(server.Url("/"));
        const std::unique_ptr<QProcess> process = world.Start(Fetch);
        QByteArray err;
        QTRY_VERIFY2_WITH_TIMEOUT((err += process->readAllStandardError()).contains("trying again"),
                                  err.constData(), CliFixture::Patience);
        QVERIFY(err.contains("trying again in 100 s (1 of 2)"));
        ::kill(pid_t(process->processId()), SIGTERM);
        const TCliResult r = CliFixture::Wait(*process);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 143);
        QCOMPARE(server.Requests().size(), 1);
        QCOMPARE(r.Out, QByteArray("0 fetched, 0 already there, 0 skipped, 0 failed, 1 stopped\n"));
    }
};

QTEST_GUILESS_MAIN(CliRetryTest)
#include "CliRetryTest.moc"
