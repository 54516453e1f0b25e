#include "CliFixture.h"
#include "FakeNotifications.h"
#include "NginxServer.h"

#include "settings/CompletedDates.h"

namespace {

// A run of the real program with today fixed.
TCliResult RunOn(const CliFixture &fx, QDate today, const QStringList &args)
{
    QProcessEnvironment env = fx.Environment();
    env.insert(QStringLiteral("QUARVIN_TEST_TODAY"), today.toString(Qt::ISODate));
    const std::unique_ptr<QProcess> process =
        fx.Start(args + QStringList{QStringLiteral("--settings"), fx.SettingsFile()},
                 QString::fromUtf8(QUARVIN_EXE), env);
    return CliFixture::Wait(*process);
}

CompletedDates StateOf(const CliFixture &fx)
{
    return CompletedDates(fx.Root() + QStringLiteral("/state/quarvin/"));
}

QString SettingsPath(const CliFixture &fx)
{
    return QFileInfo(fx.SettingsFile()).absoluteFilePath();
}

// The request paths of the access log's lines from `from` on.
QList<QByteArray> LoggedPaths(const NginxServer &nginx, qsizetype from)
{
    QList<QByteArray> paths;
    const QList<QByteArray> lines = nginx.AccessLog().split('\n');
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            paths.append(lines[i].split(' ').value(2));
    }
    return paths;
}

QByteArray FileOf(QDate date)
{
    return date.toString(QStringLiteral("'d/D'yyyyMMdd'.txt'")).toLatin1();
}

bool IsWeekday(QDate date)
{
    return date.dayOfWeek() <= 5;
}

const QStringList FetchCatchUp{QStringLiteral("fetch"), QStringLiteral("--catch-up"),
                               QStringLiteral("--notify")};

} // namespace

// The days a provider publishes nothing, run as the real program: against nginx, which
// answers 404 for a file it does not have, with a notification service of the test's own
// on a private session bus (dbus-run-session, see CMakeLists.txt).
class CliNotPublishedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxServer::Available())
            QSKIP("nginx is not installed (/usr/sbin/nginx)");
    }

    // October 2026 with one catch-up a day, the files of each weekday published before it,
    // but none on 10-12 (スポーツの日, a Monday), and the national holidays not turned on.
    // The user moves every fetched file away after each run. The dates after the holiday
    // complete on their own days; the holiday's file is asked for on three days (its own:
    // not yet published; the next: a failure; the third: given up, said and notified once);
    // nothing else is asked for twice, and every other run exits 0.
    void aMonthOfDailyCatchUpsGivesUpAFileNeverPublished()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run the test with dbus-run-session");
        ServiceOnBus service(false);
        if (!service.Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
        NginxServer nginx("member", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        CliFixture fx;
        QVERIFY(CliFixture::Write(
            fx.SettingsFile(),
            fx.Settings(nginx.Url("/"), {{"Daily", "d/D%0D.txt", "0111110"}}, "member", "secret")));
        // Left by an older version: format 1, every date through September completed.
        QVERIFY(QDir().mkpath(fx.Root() + QStringLiteral("/state/quarvin")));
        QVERIFY(CliFixture::Write(StateOf(fx).FileFor(SettingsPath(fx)),
                                  "format=1\ncompleted=2026-09-30\n"));

        const QDate holiday(2026, 10, 12);
        qsizetype logged = 0;
        QList<int> failedRuns;
        QByteArray allErr;
        for (QDate today(2026, 10, 1); today <= QDate(2026, 10, 31); today = today.addDays(1)) {
            const QString day = today.toString(Qt::ISODate);
            if (IsWeekday(today) && today != holiday)
                QVERIFY(nginx.AddFile(QString::fromLatin1(FileOf(today)), "data"));

            const TCliResult r = RunOn(fx, today, FetchCatchUp);
            QVERIFY2(r.Finished, qPrintable(day));
            allErr += r.Err;
            if (r.ExitCode != 0)
                failedRuns.append(today.day());

            QList<QByteArray> expected;
            if (today >= holiday && today <= holiday.addDays(2))
                expected.append('/' + FileOf(holiday));
            if (IsWeekday(today) && today != holiday)
                expected.append('/' + FileOf(today));
            QVERIFY2(nginx.WaitForLogged(logged + expected.size()), qPrintable(day));
            QCOMPARE(LoggedPaths(nginx, logged), expected);
            logged += expected.size();

            // Each date completes on its own day, whatever the holiday's file does.
            const Result<std::optional<CatchUp::TCompleted>> state =
                StateOf(fx).Read(SettingsPath(fx));
            QVERIFY2(state && *state, qPrintable(day));
            QVERIFY2(today == holiday || CatchUp::IsCompleted(**state, today), qPrintable(day));
            const bool open = today >= holiday && today < holiday.addDays(2);
            QCOMPARE(CatchUp::IsCompleted(**state, holiday), !open && today >= holiday);
            if (today == holiday.addDays(1)) {
                QCOMPARE(r.ExitCode, 1);
                QVERIFY2(r.Err.contains("2026-10-12\tDaily\td/D20261012.txt\tNot Found\n"),
                         r.Err.constData());
            }
            if (today == holiday) {
                QVERIFY2(r.Out.contains("2026-10-12\tDaily\td/D20261012.txt\tnot yet published\n"),
                         r.Out.constData());
                QVERIFY2(r.Out.endsWith(", 1 not yet published\n"), r.Out.constData());
            }
            if (today == holiday.addDays(2)) {
                QVERIFY2(r.Out.endsWith("1 fetched, 0 already there, 0 skipped, 0 failed, 1 taken "
                                        "as not published\n"),
                         r.Out.constData());
            }

            // The user's import takes the files away.
            for (const QString &name : fx.Saved())
                QVERIFY(QFile::remove(fx.SaveDir() + name));
        }

        QCOMPARE(failedRuns, QList<int>{13});
        QCOMPARE(allErr.count("given up"), 1);
        QVERIFY2(allErr.contains("2026-10-12\tDaily\td/D20261012.txt\tgiven up: not published "
                                 "(404 on 3 days)\n"),
                 allErr.constData());
        QStringList summaries;
        for (const TNotification &call : service.Calls())
            summaries << call.Summary;
        QCOMPARE(summaries,
                 (QStringList{QStringLiteral("Quorvin: 1 file failed"),
                              QStringLiteral("Quorvin: 1 file taken as not published")}));
        QCOMPARE(service.Calls().last().Body,
                 QStringLiteral("2026-10-12 Daily: d/D20261012.txt (404 on 3 days)"));
        QCOMPARE(StateOf(fx).Last(SettingsPath(fx)).value(), std::optional(QDate(2026, 10, 31)));
        QVERIFY(CliFixture::Read(StateOf(fx).FileFor(SettingsPath(fx))).contains("\nformat=2\n"));
    }

    // A provider that publishes later in the day: today's 404 is no failure and no
    // notification; the date stays open, and a run after publication fetches it. A past
    // date already "Not Found" today is not asked for again by a later catch-up that day.
    void todaysFileNotYetPublishedIsFetchedByALaterRun()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run the test with dbus-run-session");
        ServiceOnBus service(false);
        if (!service.Register())
            QSKIP("org.freedesktop.Notifications is taken: not a private bus");
        NginxServer nginx("member", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        CliFixture fx;
        QVERIFY(CliFixture::Write(
            fx.SettingsFile(),
            fx.Settings(nginx.Url("/"), {{"Daily", "d/D%0D.txt", "1111111"}}, "member", "secret")));
        const QDate today(2026, 11, 5);
        QVERIFY(StateOf(fx).Remember(SettingsPath(fx), today.addDays(-2)));

        // 07:00: neither yesterday's nor today's file is there.
        TCliResult r = RunOn(fx, today, FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 1);
        QCOMPARE(r.Out, QByteArray("2026-11-05\tDaily\td/D20261105.txt\tnot yet published\n"
                                   "0 fetched, 0 already there, 0 skipped, 1 failed, 1 not yet "
                                   "published\n"));
        QCOMPARE(r.Err, QByteArray("2026-11-04\tDaily\td/D20261104.txt\tNot Found\n"));
        QVERIFY(nginx.WaitForLogged(2));

        // 08:00: yesterday's file waits for tomorrow; today's is asked for again, and is
        // still not there: nothing failed.
        r = RunOn(fx, today, FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Err, QByteArray());
        QCOMPARE(r.Out, QByteArray("2026-11-04\tDaily\td/D20261104.txt\tnot yet published (404 on "
                                   "1 of 3 days; asked again tomorrow)\n"
                                   "2026-11-05\tDaily\td/D20261105.txt\tnot yet published\n"
                                   "0 fetched, 0 already there, 0 skipped, 0 failed, 2 not yet "
                                   "published\n"));
        QVERIFY(nginx.WaitForLogged(3));
        QCOMPARE(LoggedPaths(nginx, 2), QList<QByteArray>{"/d/D20261105.txt"});

        // 15:00: published.
        QVERIFY(nginx.AddFile(QStringLiteral("d/D20261105.txt"), "data"));
        r = RunOn(fx, today, FetchCatchUp);
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QVERIFY(fx.Saved().contains(QStringLiteral("D20261105.txt")));
        const CatchUp::TCompleted state = *StateOf(fx).Read(SettingsPath(fx)).value();
        QVERIFY(CatchUp::IsCompleted(state, today));
        QVERIFY(!CatchUp::IsCompleted(state, today.addDays(-1)));
        // Only the failure of the first run was notified.
        QCOMPARE(service.Calls().size(), 1);
    }

    // With national holidays on, a holiday is no day to fetch: no request, and the rows say
    // why, in the fetch's output and in the list.
    void aHolidayIsFetchedByNoRequest()
    {
        NginxServer nginx("member", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        QVERIFY(nginx.AddFile(QStringLiteral("d/D20270111.txt"), "data"));
        CliFixture fx;
        QVERIFY(CliFixture::Write(
            fx.SettingsFile(),
            fx.Settings(nginx.Url("/"), {{"Daily", "d/D%0D.txt", "1111111"}}, "member", "secret") +
                "[Calendar]\r\nHolidays=1\r\nClosed=12/31\r\n"));
        const QDate today(2027, 1, 12);

        TCliResult r = RunOn(
            fx, today,
            {QStringLiteral("fetch"), QStringLiteral("--date"), QStringLiteral("2027-01-11")});
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(QString::fromUtf8(r.Out),
                 QStringLiteral("2027-01-11\t祝日（成人の日）: nothing to fetch\n"
                                "0 fetched, 0 already there, 0 skipped, 0 failed\n"));
        QCOMPARE(r.Err, QByteArray());
        QCOMPARE(fx.Saved(), QStringList());

        r = RunOn(fx, today,
                  {QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-12-31"),
                   QStringLiteral("--to"), QStringLiteral("2027-01-01")});
        QVERIFY(r.Finished);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(
            QString::fromUtf8(r.Out),
            QStringLiteral("日付        状態        データ名  URL              結果\n"
                           "2026-12-31  取得しない  Daily     d/D20261231.txt  休業日\n"
                           "2027-01-01  取得しない  Daily     d/D20270101.txt  祝日（元日）\n"));
        QCOMPARE(nginx.Logged(), 0);
    }
};

QTEST_GUILESS_MAIN(CliNotPublishedTest)
#include "CliNotPublishedTest.moc"
