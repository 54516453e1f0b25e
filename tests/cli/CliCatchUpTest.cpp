#include "DailyItemWorld.h"
#include "ScriptedServer.h"

#include <csignal>
#include <sys/stat.h>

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

// A run as systemd starts it: standard output and error into one file that JOURNAL_STREAM
// names, so that each line carries its priority ("<3>" error, "<4>" warning, "<6>" info).
struct TJournalRun
{
    bool Finished = false;
    int ExitCode = -1;
    QByteArray Journal;
};

TJournalRun RunIntoJournal(const DailyItemWorld &world, const QStringList &args)
{
    TJournalRun run;
    const QString journal = world.Fx.Root() + QStringLiteral("/journal");
    QFile::remove(journal);
    if (!CliFixture::Write(journal, {}))
        return run;
    struct stat st;
    if (::stat(QFile::encodeName(journal).constData(), &st) != 0)
        return run;
    QProcessEnvironment env = world.Fx.Environment();
    env.insert(QStringLiteral("QUARVIN_TEST_TODAY"), DailyItemWorld::Today.toString(Qt::ISODate));
    env.insert(QStringLiteral("JOURNAL_STREAM"),
               QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino)));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(journal, QIODevice::Append);
    process.setStandardErrorFile(journal, QIODevice::Append);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QString::fromUtf8(QUARVIN_EXE),
                  args + QStringList{QStringLiteral("--settings"), world.Fx.SettingsFile()});
    // The test's server answers from this thread's event loop meanwhile.
    if (!finished.wait(CliFixture::Patience)) {
        process.kill();
        process.waitForFinished(CliFixture::Patience);
        return run;
    }
    run.Finished = process.exitStatus() == QProcess::NormalExit;
    run.ExitCode = process.exitCode();
    run.Journal = CliFixture::Read(journal);
    return run;
}

// The lines of `text` that start with `prefix`.
QList<QByteArray> LinesStartingWith(const QByteArray &text, const QByteArray &prefix)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(prefix))
            lines.append(line);
    }
    return lines;
}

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

    // The dates after it complete on their own; a catch-up later the same day leaves the
    // failed file (not found) for the next day, which asks for it again.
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
        // The 15th and the 17th completed; the 16th did not.
        QCOMPARE(world.Last(), std::optional(QDate(2000, 5, 15)));
        const CatchUp::TCompleted state =
            *world.Dates().Read(QFileInfo(world.Fx.SettingsFile()).absoluteFilePath()).value();
        QVERIFY(CatchUp::IsCompleted(state, Today));
        QVERIFY(!CatchUp::IsCompleted(state, QDate(2000, 5, 16)));

        const TCliResult again = world.Run(FetchCatchUp);
        QVERIFY(again.Finished);
        QCOMPARE(again.ExitCode, 0);
        QCOMPARE(Paths(server).size(), 3);
        QVERIFY2(again.Out.contains("2000-05-16\tDaily\td/D20000516.txt\tnot yet published (404 "
                                    "on 1 of 3 days; asked again tomorrow)\n"),
                 again.Out.constData());

        // The next day: the 16th again, and the new today; the 17th is not asked for again.
        const QDate tomorrow = Today.addDays(1);
        const TCliResult next = world.Run(FetchCatchUp, tomorrow);
        QVERIFY(next.Finished);
        QCOMPARE(next.ExitCode, 0);
        QCOMPARE(Paths(server).mid(3), (QList<QByteArray>{"/d/D20000516.txt", "/d/D20000518.txt"}));
        QCOMPARE(world.Last(), std::optional(tomorrow));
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

    // A state that cannot be trusted must not cost the dates missed before it: the
    // catch-up goes over the whole window, where only the missing files are requested, and
    // says so once at the journal's error priority. The 13th was completed, so the files
    // up to it are there; the state file is then spoilt.
    void aStateThatCannotBeTrustedCatchesUpTheWholeWindow_data()
    {
        QTest::addColumn<QString>("kind"); // "file", "pipe", "folder" or "link"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why"); // in the line that tells of it
        QTest::addColumn<bool>("mended"); // the run writes a good state in its place
        const QByteArray later = "completed=2000-05-16\n";
        QTest::newRow("garbage") << QStringLiteral("file") << QByteArray("garbage\n")
                                 << QStringLiteral("cannot be read") << true;
        QTest::newRow("an empty file")
            << QStringLiteral("file") << QByteArray() << QStringLiteral("cannot be read") << true;
        QTest::newRow("a pipe, which must not block the reader")
            << QStringLiteral("pipe") << QByteArray() << QStringLiteral("not a regular file")
            << true;
        QTest::newRow("a folder, which cannot be replaced either")
            << QStringLiteral("folder") << QByteArray() << QStringLiteral("not a regular file")
            << false;
        QTest::newRow("a link to another file, which is not followed")
            << QStringLiteral("link") << later << QStringLiteral("symbolic link") << true;
        QTest::newRow("over 256 KiB")
            << QStringLiteral("file") << later + '#' + QByteArray(256 * 1024, 'x') + '\n'
            << QStringLiteral("longer than 262144 bytes") << true;
        QTest::newRow("a day the calendar lacks")
            << QStringLiteral("file") << QByteArray("completed=2000-02-30\n")
            << QStringLiteral("cannot be read") << true;
        QTest::newRow("a date after today (the clock was set back)")
            << QStringLiteral("file") << QByteArray("completed=2001-06-01\n")
            << QStringLiteral("2001-06-01, after today") << true;
        QTest::newRow("a newer program's state")
            << QStringLiteral("file") << QByteArray("format=3\n" + later + "kept=1\n")
            << QStringLiteral("newer") << true;
    }

    void aStateThatCannotBeTrustedCatchesUpTheWholeWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QFETCH(bool, mended);
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        for (QDate d = Today.addDays(-30); d <= QDate(2000, 5, 13); d = d.addDays(1)) {
            const QString name = d.toString(QStringLiteral("'D'yyyyMMdd'.txt'"));
            QVERIFY(CliFixture::Write(world.Fx.SaveDir() + name, "x"));
        }
        QVERIFY(world.Remember(QDate(2000, 5, 13)));
        const QString stateFile =
            world.Dates().FileFor(QFileInfo(world.Fx.SettingsFile()).absoluteFilePath());
        QVERIFY(QFile::remove(stateFile));
        const QByteArray native = QFile::encodeName(stateFile);
        if (kind == QLatin1String("file")) {
            QVERIFY(CliFixture::Write(stateFile, content));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(stateFile + QStringLiteral("/inside")));
        } else {
            const QString other = world.Fx.Root() + QStringLiteral("/other-state");
            QVERIFY(CliFixture::Write(other, content));
            QVERIFY(QFile::link(other, stateFile));
        }

        const TJournalRun r = RunIntoJournal(world, FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(Paths(server), (QList<QByteArray>{"/d/D20000514.txt", "/d/D20000515.txt",
                                                   "/d/D20000516.txt", "/d/D20000517.txt"}));
        const QList<QByteArray> told = LinesStartingWith(r.Journal, "<3>");
        QCOMPARE(told.size(), 1);
        const QString line = QString::fromUtf8(told.first());
        QVERIFY2(line.startsWith(QStringLiteral("<3>quarvin: the catch-up state ") + stateFile),
                 r.Journal.constData());
        QVERIFY2(line.contains(why), r.Journal.constData());
        QVERIFY2(line.endsWith(QStringLiteral("; catching up over the last 31 days")),
                 r.Journal.constData());
        QVERIFY2(r.Journal.endsWith("<6>4 fetched, 27 already there, 0 skipped, 0 failed\n"),
                 r.Journal.constData());
        if (mended)
            QCOMPARE(world.Last(), std::optional(Today));
        else
            QVERIFY(!world.Dates().Last(QFileInfo(world.Fx.SettingsFile()).absoluteFilePath()));
    }

    // Nothing remembered at all is the first run, not a spoilt state: today only, quietly.
    void aMissingStateIsTheFirstRun()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));

        const TJournalRun r = RunIntoJournal(world, FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(Paths(server), (QList<QByteArray>{"/d/D20000517.txt"}));
        QCOMPARE(LinesStartingWith(r.Journal, "<3>"), QList<QByteArray>());
        QCOMPARE(LinesStartingWith(r.Journal, "<4>"), QList<QByteArray>());
    }

    // One fetch at a time per settings file: a second one, catch-up or not, waits a few
    // seconds for the first to end, then gives up with exit code 75 (a temporary failure)
    // and one line, having requested nothing. A list only reads: it runs beside them.
    void aSecondFetchGivesUpWhileTheFirstRuns_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("a catch-up") << FetchCatchUp;
        QTest::newRow("a plain fetch") << QStringList{QStringLiteral("fetch")};
    }

    void aSecondFetchGivesUpWhileTheFirstRuns()
    {
        QFETCH(QStringList, args);
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Hold().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        const std::unique_ptr<QProcess> first = world.Start(FetchCatchUp);
        QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), 1, CliFixture::Patience);

        const TCliResult second = world.Run(args);
        const TCliResult list = world.Run({QStringLiteral("list"), QStringLiteral("--catch-up")});
        server.Release();
        const TCliResult done = CliFixture::Wait(*first);

        QVERIFY(second.Finished);
        QCOMPARE(second.ExitCode, 75);
        QCOMPARE(second.Out, QByteArray());
        QCOMPARE(second.Err, "quarvin: another fetch is running with the settings file " +
                                 QFile::encodeName(world.Fx.SettingsFile()) +
                                 "; nothing was fetched, try again later\n");
        QCOMPARE(list.ExitCode, 0);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(done.Finished);
        QCOMPARE(done.ExitCode, 0);
        QCOMPARE(done.Out, QByteArray("2000-05-17\tDaily\td/D20000517.txt\tOK\n"
                                      "1 fetched, 0 already there, 0 skipped, 0 failed\n"));
        QCOMPARE(world.Last(), std::optional(Today));
    }

    // The system lets go of the lock of a fetch that dies, however it dies.
    void aFetchKilledOutrightLeavesNoLockBehind()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Hold());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        const std::unique_ptr<QProcess> killed = world.Start(FetchCatchUp);
        QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), 1, CliFixture::Patience);
        ::kill(pid_t(killed->processId()), SIGKILL);
        CliFixture::Wait(*killed);

        const TCliResult r = world.Run(FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(server.Requests().size(), 2);
        QCOMPARE(world.Last(), std::optional(Today));
    }

    // The lock only keeps a second fetch out: where it cannot be taken (here a file stands
    // in place of the state folder), the fetch goes on and says why.
    void aFetchGoesOnWithoutItsLockWhenItCannotBeTaken()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        DailyItemWorld world(server.Url("/"));
        QVERIFY(CliFixture::Write(world.Fx.Root() + QStringLiteral("/state/quarvin"), "a file"));

        const TCliResult r = world.Run({QStringLiteral("fetch")});
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(Paths(server), (QList<QByteArray>{"/d/D20000517.txt"}));
        QVERIFY2(r.Err.startsWith("quarvin: warning: cannot create the state folder "),
                 r.Err.constData());
        QVERIFY2(r.Err.contains("Not a directory; fetching without it\n"), r.Err.constData());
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
