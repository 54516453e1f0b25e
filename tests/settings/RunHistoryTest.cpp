#include "settings/RunHistory.h"
#include "settings/HistoryRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QDate Day(2000, 5, 17);

// A fixed moment with the offset of Japan: nothing depends on the clock or the time zone.
QDateTime At(int daysAfter, int seconds = 0)
{
    return QDateTime(Day.addDays(daysAfter), QTime(7, 0), Qt::OffsetFromUTC, 9 * 3600)
        .addSecs(seconds);
}

THistoryRun Run(const QDateTime &start, const QString &title = QStringLiteral("Daily"))
{
    THistoryRun run;
    run.Start = start;
    run.End = start.addSecs(30);
    run.FrontEnd = THistoryRun::CommandLine;
    run.Dates = {start.date()};
    run.Files = {
        {start.date(), title, QStringLiteral("D.txt"), THistoryOutcome::Fetched, {}, 4, {}}};
    return run;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(bytes) == bytes.size();
}

// A run of about `bytes` bytes in the file: as many files as it takes, each with a long
// name (a text is cut at 1000 characters).
THistoryRun Big(const QDateTime &start, const QString &title, int bytes)
{
    THistoryRun run = Run(start, title);
    const THistoryFile file{
        start.date(), title, QString(1000, u'x'), THistoryOutcome::Fetched, {}, 4, {}};
    const qsizetype one = HistoryRecord::Encode(run).size();
    run.Files.append(file);
    const qsizetype each = HistoryRecord::Encode(run).size() - one;
    while (one + each * (run.Files.size() - 1) < bytes)
        run.Files.append(file);
    return run;
}

QStringList Titles(const THistory &history)
{
    QStringList titles;
    for (const THistoryRun &run : history.Runs)
        titles.append(run.Files.value(0).Title);
    return titles;
}

} // namespace

// The history file as a table of runs: what goes in comes back, in order, within its
// bounds, whatever a crash, a second writer or a newer version left in it.
class RunHistoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_settings = m_root->filePath(QStringLiteral("quarvin.INI"));
        QVERIFY(WriteFile(m_settings, "[HP]\n"));
        m_stateDir = m_root->filePath(QStringLiteral("state/quarvin"));
    }

    void nothingIsThereAtFirst()
    {
        const Result<THistory> read = RunHistory(m_stateDir).Read(m_settings);
        QVERIFY2(read, qPrintable(read.error()));
        QVERIFY(read->Runs.isEmpty());
        QVERIFY(!QFileInfo::exists(m_stateDir));
    }

    void runsComeBackAsTheyWentIn()
    {
        const RunHistory history(m_stateDir);
        THistoryRun first = Run(At(0));
        first.FrontEnd = THistoryRun::Window;
        first.Dates = {Day, Day.addDays(1)};
        first.Failure = QStringLiteral("Daily: 保存できません");
        first.Files = {
            {Day,
             QStringLiteral("日経 \"平均\"\t"),
             QStringLiteral("A.txt"),
             THistoryOutcome::Fetched,
             {},
             123456789012,
             {}},
            {Day,
             QStringLiteral("B"),
             QStringLiteral("B.txt"),
             THistoryOutcome::AlreadyThere,
             {},
             -1,
             {}},
            {Day,
             QStringLiteral("C"),
             QStringLiteral("C.txt"),
             THistoryOutcome::Failed,
             {},
             -1,
             QStringLiteral("404 Not Found")},
            {Day,
             QStringLiteral("D"),
             QStringLiteral("D.txt"),
             THistoryOutcome::GivenUp,
             {},
             -1,
             QStringLiteral("503 Service Unavailable")},
            {Day.addDays(1),
             QStringLiteral("E"),
             QString(),
             THistoryOutcome::NotYetPublished,
             {},
             -1,
             {}},
            {Day.addDays(1),
             QStringLiteral("F"),
             QStringLiteral("F.txt"),
             THistoryOutcome::Stopped,
             {},
             -1,
             QStringLiteral("Connection aborted on request")},
            {Day.addDays(1),
             QStringLiteral("G"),
             QStringLiteral("G.txt"),
             THistoryOutcome::Skipped,
             {},
             -1,
             {}},
        };
        const THistoryRun second = Run(At(1));
        QVERIFY(history.Append(m_settings, first));
        QVERIFY(history.Append(m_settings, second));

        const Result<THistory> read = history.Read(m_settings);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(read->Damaged, 0);
        QCOMPARE(read->Runs.size(), 2);
        QCOMPARE(read->Runs[0], first);
        QCOMPARE(read->Runs[1], second);
        // The clock where the run took place, whatever the zone of the reader.
        QCOMPARE(read->Runs[0].Start.toString(Qt::ISODate),
                 QStringLiteral("2000-05-17T07:00:00+09:00"));

        // Each settings file keeps its own history, readable by its owner only.
        const QString other = m_root->filePath(QStringLiteral("other.INI"));
        QVERIFY(history.Read(other)->Runs.isEmpty());
        QCOMPARE(QFileInfo(history.FileFor(m_settings)).absolutePath(),
                 QFileInfo(m_stateDir).absoluteFilePath());
        QCOMPARE(QFile::permissions(history.FileFor(m_settings)) & 0x0077,
                 QFileDevice::Permissions());
    }

    void keepsTheLastNinetyDaysAndTenMegabytes_data()
    {
        QTest::addColumn<int>("runs"); // one a day from Day on, each of about `bytes`
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("newDay");     // the day after Day of the run added then
        QTest::addColumn<QString>("oldest"); // the title of the oldest run kept
        QTest::newRow("runs that ended over 90 days before the new one go, one of 90 days stays")
            << 4 << 100 << 92 << QStringLiteral("2");
        QTest::newRow("nothing older than 90 days: every run stays")
            << 4 << 100 << 90 << QStringLiteral("0");
        // 11 runs of 1 MB fill 11 MB, past the bound of 10 MiB: the oldest go until the
        // file holds at most 8 MiB with the new run, eight of the old ones.
        QTest::newRow("past 10 MB the oldest go down to 8 MB")
            << 11 << 1000000 << 12 << QStringLiteral("3");
    }

    void keepsTheLastNinetyDaysAndTenMegabytes()
    {
        QFETCH(int, runs);
        QFETCH(int, bytes);
        QFETCH(int, newDay);
        QFETCH(QString, oldest);
        const RunHistory history(m_stateDir);
        // Written whole, as a file that grew over time.
        QVERIFY(QDir().mkpath(m_stateDir));
        QByteArray text;
        for (int i = 0; i < runs; ++i)
            text += HistoryRecord::Encode(Big(At(i), QString::number(i), bytes));
        QVERIFY(WriteFile(history.FileFor(m_settings), text));
        QVERIFY(history.Append(m_settings, Run(At(newDay), QStringLiteral("new"))));

        const THistory read = history.Read(m_settings).value_or({});
        QCOMPARE(read.Damaged, 0);
        QCOMPARE(Titles(read).first(), oldest);
        QCOMPARE(Titles(read).last(), QStringLiteral("new"));
        QCOMPARE(read.Runs.size(), runs - oldest.toInt() + 1);
        QVERIFY(QFileInfo(history.FileFor(m_settings)).size() <= RunHistory::MaxBytes);
        // Nothing is left beside it but its lock.
        QCOMPARE(QDir(m_stateDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void aBrokenLineHidesNoOtherRun_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("a last line cut short by a crash")
            << QByteArray("5f2a9c1e0b7d3a48 {\"v\":1,\"st");
        QTest::newRow("a line changed in one byte") << QByteArray("__changed__\n");
        QTest::newRow("bytes that are no record") << QByteArray("\x00\xff garbage\n", 11);
    }

    void aBrokenLineHidesNoOtherRun()
    {
        QFETCH(QByteArray, broken);
        const RunHistory history(m_stateDir);
        QVERIFY(history.Append(m_settings, Run(At(0), QStringLiteral("before"))));
        QByteArray line = broken;
        if (broken == "__changed__\n") {
            line = HistoryRecord::Encode(Run(At(0), QStringLiteral("changed")));
            line[line.indexOf("changed")] = 'k';
        }
        QVERIFY(WriteFile(history.FileFor(m_settings), line, QIODevice::Append));
        QCOMPARE(Titles(history.Read(m_settings).value()), QStringList{QStringLiteral("before")});
        QCOMPARE(history.Read(m_settings)->Damaged, 1);

        // The next run starts a line of its own.
        QVERIFY(history.Append(m_settings, Run(At(1), QStringLiteral("after"))));
        const THistory read = history.Read(m_settings).value();
        QCOMPARE(Titles(read), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
        QCOMPARE(read.Damaged, 1);
    }

    void twoWritersAtOnceNeverInterleave()
    {
        const QString appender = QStringLiteral(QUORVIN_HISTORY_APPENDER);
        const int count = 150;
        QProcess a, b;
        for (auto [process, tag] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(appender, {m_stateDir, m_settings, QString::fromLatin1(tag),
                                      QString::number(count)});
        }
        for (QProcess *process : {&a, &b}) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 0);
        }
        const THistory read = RunHistory(m_stateDir).Read(m_settings).value();
        QCOMPARE(read.Damaged, 0);
        QCOMPARE(read.Runs.size(), 2 * count);
        // Each writer's runs in its own order.
        for (const QString tag : {QStringLiteral("a"), QStringLiteral("b")}) {
            int next = 0;
            for (const THistoryRun &run : read.Runs) {
                if (run.FrontEnd == tag) {
                    QCOMPARE(run.Files.size(), 8);
                    QCOMPARE(run.Files[7].Title.section(u' ', 0, 0), QString::number(next++));
                }
            }
            QCOMPARE(next, count);
        }
    }

    void onlyARegularFileIsReadOrWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
        QTest::newRow("a folder") << QStringLiteral("folder")
                                  << QStringLiteral("not a regular file");
        QTest::newRow("a symbolic link to a file")
            << QStringLiteral("link") << QStringLiteral("a symbolic link, not followed");
    }

    void onlyARegularFileIsReadOrWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const RunHistory history(m_stateDir);
        const QString path = history.FileFor(m_settings);
        QVERIFY(QDir().mkpath(m_stateDir));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(m_settings, path));

        const Result<THistory> read = history.Read(m_settings);
        QVERIFY(!read);
        QVERIFY2(read.error().contains(path) && read.error().contains(reason),
                 qPrintable(read.error()));
        // Neither waits for a writer nor writes: the thing at its name stays as it was.
        const Result<void> added = history.Append(m_settings, Run(At(0)));
        QVERIFY(!added);
        QVERIFY2(added.error().contains(reason), qPrintable(added.error()));
        QCOMPARE(ReadFile(m_settings), QByteArray("[HP]\n"));
        QCOMPARE(QFileInfo(path).isSymLink(), kind == QLatin1String("link"));
    }

    void anOversizeFileIsReadAndKeptFromItsEnd()
    {
        // 30 runs of 1 MB each, written by hand past every bound.
        const RunHistory history(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        QByteArray text;
        for (int i = 0; i < 30; ++i)
            text += HistoryRecord::Encode(Big(At(i), QString::number(i), 1000000));
        QVERIFY(WriteFile(history.FileFor(m_settings), text));

        const THistory read = history.Read(m_settings).value();
        QCOMPARE(read.Damaged, 0);
        QCOMPARE(Titles(read).last(), QStringLiteral("29"));
        QVERIFY(read.Runs.size() >= 9 && read.Runs.size() <= 10);

        QVERIFY(history.Append(m_settings, Run(At(30), QStringLiteral("new"))));
        QVERIFY(QFileInfo(history.FileFor(m_settings)).size() <= RunHistory::PruneToBytes);
        const THistory after = history.Read(m_settings).value();
        QCOMPARE(Titles(after).last(), QStringLiteral("new"));
        QCOMPARE(Titles(after).first(), QStringLiteral("22"));
    }

    void aNewerVersionsRecordIsReadForWhatItShares()
    {
        // Keys this version does not know, an outcome it does not know, a higher format.
        const QByteArray json =
            "{\"v\":2,\"start\":\"2000-05-17T07:00:00+09:00\",\"end\":\"2000-05-17T07:01:00+09:"
            "00\","
            "\"frontEnd\":\"service\",\"dates\":[\"2000-05-17\"],\"host\":\"a\",\"files\":[{"
            "\"date\":"
            "\"2000-05-17\",\"title\":\"Daily\",\"file\":\"D.txt\",\"outcome\":\"deferred\","
            "\"reason\":\"later\",\"hash\":\"abc\"},{\"title\":\"Other\",\"outcome\":\"fetched\","
            "\"size\":7}]}";
        const QByteArray line =
            QCryptographicHash::hash(json, QCryptographicHash::Sha256).left(8).toHex() + ' ' +
            json + '\n';
        const RunHistory history(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        QVERIFY(WriteFile(history.FileFor(m_settings), line));

        const THistory read = history.Read(m_settings).value();
        QCOMPARE(read.Damaged, 0);
        QCOMPARE(read.Runs.size(), 1);
        const THistoryRun &run = read.Runs[0];
        QCOMPARE(run.FrontEnd, QStringLiteral("service"));
        QCOMPARE(run.Files.size(), 2);
        QCOMPARE(run.Files[0].Outcome, THistoryOutcome::Unknown);
        QCOMPARE(run.Files[0].OutcomeName, QStringLiteral("deferred"));
        QCOMPARE(run.Files[0].Reason, QStringLiteral("later"));
        QVERIFY(!run.HasFailure());
        QCOMPARE(run.Files[1].Size, qint64(7));

        // A prune keeps the newer record byte for byte.
        THistoryRun late = Run(At(89));
        QVERIFY(history.Append(m_settings, late));
        QVERIFY(ReadFile(history.FileFor(m_settings)).startsWith(line));
    }

    void aRunTooLargeForOneRecordLeavesFilesOut()
    {
        THistoryRun run = Run(At(0));
        run.Files.clear();
        for (int i = 0; i < 3000; ++i)
            run.Files.append({Day,
                              QString(2000, u'名'),
                              QStringLiteral("F.txt"),
                              THistoryOutcome::Failed,
                              {},
                              -1,
                              QString(2000, u'r')});
        const QByteArray line = HistoryRecord::Encode(run);
        QVERIFY(line.size() <= HistoryRecord::MaxBytes);
        const std::optional<THistoryRun> back = HistoryRecord::Decode(line.chopped(1));
        QVERIFY(back);
        QVERIFY(back->Files.size() > 100);
        QCOMPARE(back->Files.size() + back->FilesLeftOut, 3000);
        // Texts are cut to their bound.
        QCOMPARE(back->Files[0].Title.size(), HistoryRecord::MaxTextChars);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_settings;
    QString m_stateDir;
};

QTEST_GUILESS_MAIN(RunHistoryTest)
#include "RunHistoryTest.moc"
