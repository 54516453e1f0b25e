#include "CapturedConsole.h"
#include "DailyItemWorld.h"
#include "ScriptedServer.h"

#include "cli/HistoryCommand.h"
#include "cli/MessageCatalogue.h"
#include "settings/RunHistory.h"

namespace {

// The fields of each line of standard output.
QList<QByteArrayList> Fields(const QByteArray &out)
{
    QList<QByteArrayList> lines;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            lines.append(line.split('\t'));
    }
    return lines;
}

// Columns of a line: start, end, front end, date, data name, file name, outcome, detail.
QByteArrayList FileColumns(const QByteArrayList &fields)
{
    return fields.mid(3);
}

const QStringList History{QStringLiteral("history")};

// A run of the command line at 07:00 (Japan's time) on `day`, one file per outcome given.
THistoryRun SeededRun(QDate day, const QString &title, QList<THistoryOutcome> outcomes)
{
    THistoryRun run;
    run.Start = QDateTime(day, QTime(7, 0), Qt::OffsetFromUTC, 9 * 3600);
    run.End = run.Start.addSecs(5);
    run.FrontEnd = THistoryRun::CommandLine;
    run.Dates = {day};
    for (THistoryOutcome outcome : outcomes) {
        run.Files.append(
            {day,
             title,
             title + QStringLiteral(".txt"),
             outcome,
             {},
             outcome == THistoryOutcome::Fetched ? 4 : -1,
             outcome == THistoryOutcome::Failed ? QStringLiteral("404 Not Found") : QString()});
    }
    return run;
}

} // namespace

// quarvin history, run as the real program over the history that real runs of quarvin
// fetch left, and over one written beforehand.
class CliHistoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noHistoryPrintsNothing()
    {
        DailyItemWorld world("http://127.0.0.1:1/");
        const TCliResult r = world.Run(History);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Out, QByteArray());
        QCOMPARE(r.Err, QByteArray());
    }

    void showsWhatRealFetchesDidNewestFirst()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
        server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 404 Not Found", "gone")));
        DailyItemWorld world(server.Url("/"));
        // Two past dates: the first file comes, the second is refused (today's would only be
        // not yet published).
        const QDate today = DailyItemWorld::Today.addDays(1);
        const TCliResult first = world.Run({QStringLiteral("fetch"), QStringLiteral("--from"),
                                            QStringLiteral("2000-05-16"), QStringLiteral("--to"),
                                            QStringLiteral("2000-05-17")},
                                           today);
        QVERIFY(first.Finished);
        QCOMPARE(first.ExitCode, 1);
        // The file that is there now is already there for the next run.
        const TCliResult second = world.Run(
            {QStringLiteral("fetch"), QStringLiteral("--date"), QStringLiteral("2000-05-16")},
            today);
        QCOMPARE(second.ExitCode, 0);

        const TCliResult r = world.Run(History);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Err, QByteArray());
        const QList<QByteArrayList> lines = Fields(r.Out);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(FileColumns(lines[0]),
                 (QByteArrayList{"2000-05-16", "Daily", "D20000516.txt", "already-there", ""}));
        QCOMPARE(FileColumns(lines[1]),
                 (QByteArrayList{"2000-05-16", "Daily", "D20000516.txt", "fetched", "4"}));
        QCOMPARE(FileColumns(lines[2]),
                 (QByteArrayList{"2000-05-17", "Daily", "D20000517.txt", "failed", "Not Found"}));
        for (const QByteArrayList &line : lines) {
            QCOMPARE(line.size(), 8);
            QCOMPARE(line[2], QByteArray("command"));
            QVERIFY(QDateTime::fromString(QString::fromLatin1(line[0]), Qt::ISODate).isValid());
        }
        QVERIFY(lines[0][0] >= lines[1][0]);

        const TCliResult failed = world.Run(History + QStringList{QStringLiteral("--failed")});
        QCOMPARE(failed.ExitCode, 0);
        QCOMPARE(Fields(failed.Out).size(), 1);
        QCOMPARE(FileColumns(Fields(failed.Out)[0])[1], QByteArray("Daily"));
        QCOMPARE(FileColumns(Fields(failed.Out)[0])[3], QByteArray("failed"));
    }

    void aStoppedFetchIsRecordedAsStopped()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(
            ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nhalf").Stall());
        DailyItemWorld world(server.Url("/"));
        const std::unique_ptr<QProcess> running = world.Start({QStringLiteral("fetch")});
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() == 1, CliFixture::Patience);
        running->terminate();
        const TCliResult stopped = CliFixture::Wait(*running);
        QCOMPARE(stopped.ExitCode, 143);

        const QList<QByteArrayList> lines = Fields(world.Run(History).Out);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(FileColumns(lines[0]).mid(0, 4),
                 (QByteArrayList{"2000-05-17", "Daily", "D20000517.txt", "stopped"}));
    }

    void filtersByDateAndFailure_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArrayList>("lines"); // date, data name, outcome of each line
        QTest::newRow("every run, the newest first")
            << QStringList{}
            << QByteArrayList{"2000-05-17 C fetched", "2000-05-16 B fetched", "2000-05-16 B failed",
                              "2000-05-15 A failed"};
        QTest::newRow("--since a day")
            << QStringList{QStringLiteral("--since"), QStringLiteral("2000-05-16")}
            << QByteArrayList{"2000-05-17 C fetched", "2000-05-16 B fetched",
                              "2000-05-16 B failed"};
        QTest::newRow("--failed: the failed files of the runs with one")
            << QStringList{QStringLiteral("--failed")}
            << QByteArrayList{"2000-05-16 B failed", "2000-05-15 A failed"};
        QTest::newRow("--failed --since")
            << QStringList{QStringLiteral("--failed"), QStringLiteral("--since=2000-05-16")}
            << QByteArrayList{"2000-05-16 B failed"};
        QTest::newRow("--since after every run")
            << QStringList{QStringLiteral("--since"), QStringLiteral("2000-05-18")}
            << QByteArrayList{};
    }

    void filtersByDateAndFailure()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArrayList, lines);
        DailyItemWorld world("http://127.0.0.1:1/");
        const RunHistory history(world.Fx.Root() + QStringLiteral("/state/quarvin/"));
        const QString settings = QFileInfo(world.Fx.SettingsFile()).absoluteFilePath();
        using enum THistoryOutcome;
        // Written out of order: the order shown is by start time.
        QVERIFY(history.Append(settings,
                               SeededRun({2000, 5, 16}, QStringLiteral("B"), {Fetched, Failed})));
        QVERIFY(history.Append(settings, SeededRun({2000, 5, 15}, QStringLiteral("A"), {Failed})));
        QVERIFY(history.Append(settings, SeededRun({2000, 5, 17}, QStringLiteral("C"), {Fetched})));

        const TCliResult r = world.Run(History + options);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Err, QByteArray());
        QByteArrayList shown;
        for (const QByteArrayList &fields : Fields(r.Out))
            shown.append(fields[3] + ' ' + fields[4] + ' ' + fields[6]);
        QCOMPARE(shown, lines);
    }

    void anUnreadableHistoryIsAnError()
    {
        DailyItemWorld world("http://127.0.0.1:1/");
        const RunHistory history(world.Fx.Root() + QStringLiteral("/state/quarvin/"));
        const QString path = history.FileFor(world.Fx.SettingsFile());
        QVERIFY(QDir().mkpath(path));
        const TCliResult r = world.Run(History);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 2);
        QCOMPARE(r.Out, QByteArray());
        QVERIFY2(r.Err.contains(QFile::encodeName(path) + " cannot be read (not a regular file)"),
                 r.Err.constData());
    }

    // On a terminal: readable lines, and a line when there is nothing to show.
    void aTerminalGetsReadableLines()
    {
        QTemporaryDir root;
        const QString settings = root.filePath(QStringLiteral("quarvin.INI"));
        const RunHistory history(root.filePath(QStringLiteral("state")));
        {
            CapturedConsole console(true);
            QCOMPARE(HistoryCommand(history, settings, *console.console, QStringLiteral("quarvin"))
                         .Run(),
                     0);
            QCOMPARE(console.Out(), QByteArray("No run has been recorded yet.\n"));
        }
        THistoryRun run = SeededRun({2000, 5, 16}, QStringLiteral("データ"),
                                    {THistoryOutcome::Fetched, THistoryOutcome::Failed});
        run.Files[1].Title = QStringLiteral("B\x1b[31m");
        QVERIFY(history.Append(settings, run));
        CapturedConsole console(true);
        QCOMPARE(
            HistoryCommand(history, settings, *console.console, QStringLiteral("quarvin")).Run(),
            0);
        QCOMPARE(QString::fromUtf8(console.Out()),
                 QStringLiteral("2000-05-16 07:00:00 to 07:00:05  command line  2000-05-16\n"
                                "  fetched  2000-05-16  データ  データ.txt  4 bytes\n"
                                "  failed   2000-05-16  B?[31m  データ.txt  404 Not Found\n"));
    }

    // The same in Japanese, with the catalogue the program finds beside itself.
    void aTerminalGetsReadableLinesInJapanese()
    {
        MessageCatalogue japanese;
        QVERIFY(japanese.Install(QStringLiteral("ja"),
                                 QFileInfo(QString::fromUtf8(QUARVIN_EXE)).absolutePath()));
        QTemporaryDir root;
        const QString settings = root.filePath(QStringLiteral("quarvin.INI"));
        const RunHistory history(root.filePath(QStringLiteral("state")));
        {
            CapturedConsole console(true);
            QCOMPARE(HistoryCommand(history, settings, *console.console, QStringLiteral("quarvin"))
                         .Run(),
                     0);
            QCOMPARE(QString::fromUtf8(console.Out()),
                     QStringLiteral("取得履歴はまだありません。\n"));
        }
        THistoryRun run = SeededRun(
            {2000, 5, 16}, QStringLiteral("データ"),
            {THistoryOutcome::Fetched, THistoryOutcome::Failed, THistoryOutcome::GivenUp});
        run.Dates.append(QDate(2000, 5, 17));
        run.FrontEnd = THistoryRun::Window;
        QVERIFY(history.Append(settings, run));
        CapturedConsole console(true);
        QCOMPARE(
            HistoryCommand(history, settings, *console.console, QStringLiteral("quarvin")).Run(),
            0);
        QCOMPARE(QString::fromUtf8(console.Out()),
                 QStringLiteral("2000-05-16 07:00:00 〜 07:00:05  ウィンドウ  2000-05-16 〜 "
                                "2000-05-17（2 日分）\n"
                                "  取得                        2000-05-16  データ  データ.txt  "
                                "4 バイト\n"
                                "  失敗                        2000-05-16  データ  データ.txt  "
                                "404 Not Found\n"
                                "  提供されていないとみなした  2000-05-16  データ  データ.txt\n"));
    }
};

QTEST_GUILESS_MAIN(CliHistoryTest)
#include "CliHistoryTest.moc"
