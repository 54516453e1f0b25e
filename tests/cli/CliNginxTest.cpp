#include "CliFixture.h"
#include "NginxServer.h"

namespace {

QStringList Args(const CliFixture &fx, const QStringList &dates)
{
    return QStringList{QStringLiteral("fetch")} + dates +
           QStringList{QStringLiteral("--settings"), fx.SettingsFile()};
}

} // namespace

// The command line's fetch against a real server with Basic authentication.
class CliNginxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxServer::Available())
            QSKIP("nginx is not installed (/usr/sbin/nginx)");
    }

    void fetchesADateWithDuePresentAndNotDueRows()
    {
        NginxServer nginx("12345", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        for (const char *file :
             {"data/a/A20000514.lzh", "data/p/P20000514.txt", "data/m/M20000514.txt"})
            QVERIFY(nginx.AddFile(QString::fromLatin1(file), QByteArray("served ") + file));
        CliFixture fx;
        const QByteArray settings = fx.Settings(nginx.Url("/data/"),
                                                {{"Due", "a/A%0D.lzh", "1111111"},
                                                 {"Present", "p/P%0D.txt", "1000001"},
                                                 {"Mondays", "m/M%0D.txt", "0100000"}},
                                                "12345", "secret");
        QVERIFY(CliFixture::Write(fx.SettingsFile(), settings));
        QVERIFY(CliFixture::Write(fx.SaveDir() + QStringLiteral("P20000514.txt"), "mine"));

        const TCliResult r =
            fx.Run(Args(fx, {QStringLiteral("--date"), QStringLiteral("2000-05-14")}));
        QVERIFY(r.Finished);
        QCOMPARE(r.Out, QByteArray("2000-05-14\tDue\ta/A20000514.lzh\tOK\n"
                                   "1 fetched, 1 already there, 0 skipped, 0 failed\n"));
        QCOMPARE(r.Err, QByteArray());
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("A20000514.lzh")),
                 QByteArray("served data/a/A20000514.lzh"));
        QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("P20000514.txt")), "mine");
        QCOMPARE(fx.Saved().size(), 2);
        QCOMPARE(CliFixture::Read(fx.SettingsFile()), settings);
    }

    void fetchesARangeOfThreeDates()
    {
        NginxServer nginx("12345", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        for (const char *file :
             {"d/D20000514.txt", "d/D20000515.txt", "d/D20000516.txt", "w/W000515.lzh",
              "w/W000516.lzh", "s/S20000514.txt", "fixed/index.csv"})
            QVERIFY(nginx.AddFile(QString::fromLatin1(file), file));
        CliFixture fx;
        QVERIFY(CliFixture::Write(fx.SettingsFile(),
                                  fx.Settings(nginx.Url("/"),
                                              {{"Daily", "d/D%0D.txt", "1111111"},
                                               {"Weekdays", "w/W%0d.lzh", "0111110"},
                                               {"Sundays", "s/S%0D.txt", "1000000"},
                                               {"Index", "fixed/index.csv", "1111111"}},
                                              "12345", "secret")));
        // Fetched before: the Monday file of the daily item.
        QVERIFY(CliFixture::Write(fx.SaveDir() + QStringLiteral("D20000515.txt"), "earlier"));

        const TCliResult r =
            fx.Run(Args(fx, {QStringLiteral("--from"), QStringLiteral("2000-05-14"),
                             QStringLiteral("--to"), QStringLiteral("2000-05-16")}));
        QVERIFY(r.Finished);
        // A file fetched for an earlier date (the index) is present for the later ones.
        QCOMPARE(r.Out, QByteArray("2000-05-14\tDaily\td/D20000514.txt\tOK\n"
                                   "2000-05-14\tSundays\ts/S20000514.txt\tOK\n"
                                   "2000-05-14\tIndex\tfixed/index.csv\tOK\n"
                                   "2000-05-15\tWeekdays\tw/W000515.lzh\tOK\n"
                                   "2000-05-16\tDaily\td/D20000516.txt\tOK\n"
                                   "2000-05-16\tWeekdays\tw/W000516.lzh\tOK\n"
                                   "6 fetched, 3 already there, 0 skipped, 0 failed\n"));
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(fx.Saved(),
                 (QStringList{QStringLiteral("D20000514.txt"), QStringLiteral("D20000515.txt"),
                              QStringLiteral("D20000516.txt"), QStringLiteral("S20000514.txt"),
                              QStringLiteral("W000515.lzh"), QStringLiteral("W000516.lzh"),
                              QStringLiteral("index.csv")}));
        QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("D20000515.txt")), "earlier");
    }

    // The refused login is asked once: the other file is never requested.
    void aWrongPasswordIsTriedOnce()
    {
        NginxServer nginx("12345", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        QVERIFY(nginx.AddFile(QStringLiteral("a/A20000514.txt"), "a"));
        QVERIFY(nginx.AddFile(QStringLiteral("b/B20000514.txt"), "b"));
        CliFixture fx;
        QVERIFY(CliFixture::Write(fx.SettingsFile(), fx.Settings(nginx.Url("/"),
                                                                 {{"A", "a/A%0D.txt", "1111111"},
                                                                  {"B", "b/B%0D.txt", "1111111"}},
                                                                 "12345", "wrong")));

        const TCliResult r = fx.Run(Args(fx, {QStringLiteral("--quiet"), QStringLiteral("--date"),
                                              QStringLiteral("2000-05-14")}));
        QVERIFY(r.Finished);
        QCOMPARE(r.Out, QByteArray());
        const QList<QByteArray> err = r.Err.split('\n');
        QCOMPARE(err.size(), 3);
        QCOMPARE(err[0], "2000-05-14\tA\ta/A20000514.txt\tUnauthorized");
        QVERIFY2(err[1].contains("refused the member number or password"), r.Err.constData());
        QCOMPARE(r.ExitCode, 1);
        QCOMPARE(fx.Saved(), QStringList());
        QVERIFY(nginx.WaitForLogged(1));
        QCOMPARE(nginx.AccessLog().count('\n'), 1);
        // The password is never shown.
        QVERIFY(!r.Out.contains("wrong") && !r.Err.contains("wrong"));
    }
};

QTEST_GUILESS_MAIN(CliNginxTest)
#include "CliNginxTest.moc"
