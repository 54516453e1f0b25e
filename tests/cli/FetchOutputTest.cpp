#include "cli/FetchOutput.h"
#include "cli/CapturedConsole.h"
#include "cli/TerminalText.h"

#include <QTest>

namespace {

const QDate Sunday(2000, 5, 14);

} // namespace

class FetchOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void terminalWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("ASCII") << QStringLiteral("a/A20000514.txt") << 15;
        QTest::newRow("kanji and kana take two columns") << QStringLiteral("取得済みデータ") << 14;
        QTest::newRow("full-width letters take two") << QStringLiteral("ＡＢ") << 4;
        QTest::newRow("half-width katakana take one") << QStringLiteral("ﾃﾞｰﾀ") << 4;
        QTest::newRow("a combining mark takes none") << QStringLiteral("e\u0301") << 1;
        QTest::newRow("a character beyond the BMP") << QStringLiteral("\U00020B9F") << 2;
    }

    void terminalWidths()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(TerminalText::Width(text), width);
    }

    void fitsAndCleansTexts()
    {
        QCOMPARE(TerminalText::Fit(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
        QCOMPARE(TerminalText::Fit(QStringLiteral("abcdef"), 4), QStringLiteral("abc~"));
        // A wide character that would straddle the cut goes whole.
        QCOMPARE(TerminalText::Fit(QStringLiteral("データ名"), 6), QStringLiteral("デー~"));
        QCOMPARE(TerminalText::Fit(QStringLiteral("データ名"), 5), QStringLiteral("デー~"));
        QCOMPARE(TerminalText::PadRight(QStringLiteral("状態"), 6), QStringLiteral("状態  "));
        // A reason phrase from a server must not steer the terminal or split a line.
        QCOMPARE(TerminalText::Printable(QStringLiteral("Bad\x1b]0;title\x07\tx\r\n\u009b")),
                 QStringLiteral("Bad?]0;title??x???"));
    }

    void rowLinesAndProgress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("half of 2,000 KB")
            << qint64(1024000) << qint64(2048000)
            << QStringLiteral("[##########          ]  1000/2000KB   50%");
        QTest::newRow("nothing yet")
            << qint64(0) << qint64(8192) << QStringLiteral("[                    ]  0/8KB    0%");
        QTest::newRow("more than announced fills the bar and no more")
            << qint64(3000) << qint64(1000)
            << QStringLiteral("[####################]  2/0KB  300%");
        QTest::newRow("no size announced: the count alone")
            << qint64(5000) << qint64(-1) << QStringLiteral("4KB");
    }

    void rowLinesAndProgress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(FetchOutput::ProgressText(received, total), text);
    }

    void linesPerMode()
    {
        using M = FetchOutput::TMode;
        QCOMPARE(FetchOutput::RowLine(M::Plain, Sunday, QStringLiteral("A b"),
                                      QStringLiteral("a/A.txt"), QStringLiteral("Not Found")),
                 QStringLiteral("2000-05-14\tA b\ta/A.txt\tNot Found"));
        QCOMPARE(FetchOutput::RowLine(M::Terminal, Sunday, QStringLiteral("A\tb"),
                                      QStringLiteral("a/A.txt"), QStringLiteral("OK")),
                 QStringLiteral("2000-05-14  A?b  a/A.txt  OK"));
    }

    void barIsRedrawnAtMostTenTimesASecond()
    {
        CapturedConsole c(true);
        qint64 now = 0;
        FetchOutput output(*c.console, FetchOutput::TMode::Terminal, [&] { return now; });
        output.RowStarted(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"));
        // A block every 10 ms for a quarter of a second.
        for (now = 0; now <= 250; now += 10)
            output.BytesReceived(now * 100, 25000);
        output.RowFinished(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"),
                           QStringLiteral("OK"), true);
        const QByteArray out = c.Out();
        // The label at 0 ms, bars at 100 and 200 ms, then the result in the line's place.
        QCOMPARE(out.count("\r"), 4);
        QVERIFY2(out.contains("[########            ]  9/24KB   40%"), out.constData());
        QVERIFY2(out.contains("[################    ]  19/24KB   80%"), out.constData());
        QVERIFY2(out.endsWith("\r\x1b[K2000-05-14  A  A.txt  OK\n"), out.constData());
        QCOMPARE(c.Err(), QByteArray());
    }

    void aFailureTakesTheLiveLinesPlaceOnStandardError()
    {
        CapturedConsole c(true);
        FetchOutput output(*c.console, FetchOutput::TMode::Terminal, [] { return qint64(0); });
        output.RowStarted(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"));
        output.RowFinished(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"),
                           QStringLiteral("Not Found"), false);
        // The live line is cleared, not left behind without its result.
        QCOMPARE(c.Out(), QByteArray("\r2000-05-14  A  A.txt\x1b[K\r\x1b[K"));
        QCOMPARE(c.Err(), QByteArray("2000-05-14  A  A.txt  Not Found\n"));
    }

    void quietAndPlainShowNoBar_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("plain: results out, failures and messages to stderr")
            << int(FetchOutput::TMode::Plain) << QByteArray("2000-05-14\tA\tA.txt\tOK\n")
            << QByteArray("2000-05-14\tB\tB.txt\tUnauthorized\na message\n");
        QTest::newRow("quiet: the failures only, on stderr")
            << int(FetchOutput::TMode::Quiet) << QByteArray()
            << QByteArray("2000-05-14\tB\tB.txt\tUnauthorized\na message\n");
    }

    void quietAndPlainShowNoBar()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Even on a terminal.
        CapturedConsole c(true);
        FetchOutput output(*c.console, FetchOutput::TMode(mode), [] { return qint64(1000); });
        output.RowStarted(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"));
        output.BytesReceived(10, 20);
        output.RowFinished(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"),
                           QStringLiteral("OK"), true);
        output.RowStarted(Sunday, QStringLiteral("B"), QStringLiteral("B.txt"));
        output.RowFinished(Sunday, QStringLiteral("B"), QStringLiteral("B.txt"),
                           QStringLiteral("Unauthorized"), false);
        output.Message(QStringLiteral("a message"));
        QCOMPARE(c.Out(), out);
        QCOMPARE(c.Err(), err);
    }

    void summaryLines_data()
    {
        // fetched, already there, skipped, failed, stopped
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing due")
            << QList<int>{0, 0, 0, 0, 0}
            << QStringLiteral("0 fetched, 0 already there, 0 skipped, 0 failed");
        QTest::newRow("each kind")
            << QList<int>{3, 2, 0, 1, 0}
            << QStringLiteral("3 fetched, 2 already there, 0 skipped, 1 failed");
        QTest::newRow("a stopped file is named only when there is one")
            << QList<int>{1, 0, 2, 0, 1}
            << QStringLiteral("1 fetched, 0 already there, 2 skipped, 0 failed, 1 stopped");
        QTest::newRow("large counts")
            << QList<int>{1234, 56, 7, 890, 0}
            << QStringLiteral("1234 fetched, 56 already there, 7 skipped, 890 failed");
    }

    void summaryLines()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QString, line);
        TFetchTally tally;
        tally.Fetched = counts[0];
        tally.AlreadyThere = counts[1];
        tally.Skipped = counts[2];
        tally.Failed = counts[3];
        tally.Stopped = counts[4];
        QCOMPARE(tally.SummaryLine(), line);
    }

    // The finished files are counted as they are shown; the first failure is kept for the
    // notification, in one printable line.
    void finishedFilesAreCounted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plain: the sum is the last line")
            << int(FetchOutput::TMode::Plain)
            << QByteArray("2000-05-14\tA\ta/A.txt\tOK\n"
                          "1 fetched, 2 already there, 0 skipped, 3 failed, 1 stopped\n");
        QTest::newRow("quiet: no sum") << int(FetchOutput::TMode::Quiet) << QByteArray();
    }

    void finishedFilesAreCounted()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, out);
        CapturedConsole c(false);
        FetchOutput output(*c.console, FetchOutput::TMode(mode), [] { return qint64(0); });
        QList<TListRow> before(4);
        before[0].Caption = RowCaption::Fetched();
        before[1].Caption = RowCaption::ToFetch();
        before[2].Caption = RowCaption::NotDue();
        before[3].Caption = RowCaption::Fetched();
        output.Tally().AddAlreadyThere(before);
        output.RowFinished(Sunday, QStringLiteral("A"), QStringLiteral("a/A.txt"),
                           QStringLiteral("OK"), true);
        output.RowFinished(Sunday, QStringLiteral("B"), QStringLiteral("b/B.txt"),
                           QStringLiteral("Bad\nGateway"), false);
        output.RowFinished(Sunday, QStringLiteral("C"), QStringLiteral("c/C.txt"),
                           QStringLiteral("Not Found"), false);
        output.RowFinished(Sunday, QStringLiteral("D"), QString(), QStringLiteral("URL Error"),
                           false);
        // A stop signal ended it: no failure, and not the first one's reason.
        output.RowStopped(Sunday, QStringLiteral("E"), QStringLiteral("e/E.txt"),
                          QStringLiteral("Connection aborted on request"));
        output.Summary();
        QCOMPARE(c.Out(), out);
        const TFetchTally &tally = output.Tally();
        QCOMPARE(tally.Fetched, 1);
        QCOMPARE(tally.AlreadyThere, 2);
        QCOMPARE(tally.Skipped, 0);
        QCOMPARE(tally.Failed, 3);
        QCOMPARE(tally.Stopped, 1);
        QCOMPARE(tally.FirstFailure.Date, Sunday);
        QCOMPARE(tally.FirstFailure.Title, QStringLiteral("B"));
        QCOMPARE(tally.FirstFailure.Expansion, QStringLiteral("b/B.txt"));
        QCOMPARE(tally.FirstFailure.Result, QStringLiteral("Bad?Gateway"));
    }

    // Under systemd the journal files each line under its priority.
    void journalPrioritiesOfTheFetchLines()
    {
        CapturedConsole c(false, {true, true});
        FetchOutput output(*c.console, FetchOutput::TMode::Plain, [] { return qint64(0); });
        output.RowFinished(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"),
                           QStringLiteral("OK"), true);
        output.RowFinished(Sunday, QStringLiteral("B"), QStringLiteral("B.txt"),
                           QStringLiteral("Not Found"), false);
        output.Warning(QStringLiteral("plain http"));
        output.Message(QStringLiteral("quarvin: the run failed"));
        QCOMPARE(c.Out(), QByteArray("<6>2000-05-14\tA\tA.txt\tOK\n"));
        QCOMPARE(c.Err(), QByteArray("<3>2000-05-14\tB\tB.txt\tNot Found\n"
                                     "<4>plain http\n"
                                     "<3>quarvin: the run failed\n"));
    }

    void retryLinesAreWarningsWithTheirFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("err");
        using M = FetchOutput::TMode;
        QTest::newRow("plain, into the journal")
            << int(M::Plain)
            << QByteArray("<4>2000-05-14\tA\tA.txt\tService Unavailable; trying again in 1 s "
                          "(1 of 2)\n");
        QTest::newRow("quiet leaves it out") << int(M::Quiet) << QByteArray();
    }

    void retryLinesAreWarningsWithTheirFields()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, err);
        CapturedConsole c(false, {true, true});
        FetchOutput output(*c.console, FetchOutput::TMode(mode), [] { return qint64(0); });
        output.RowRetrying(Sunday, QStringLiteral("A"), QStringLiteral("A.txt"),
                           QStringLiteral("Service Unavailable"),
                           QStringLiteral("trying again in 1 s (1 of 2)"));
        QCOMPARE(c.Out(), QByteArray());
        QCOMPARE(c.Err(), err);
    }
};

QTEST_GUILESS_MAIN(FetchOutputTest)
#include "FetchOutputTest.moc"
