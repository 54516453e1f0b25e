#include "DailyItemWorld.h"

namespace {

const QByteArray Refusal = "(expected YYYY-MM-DD, YYYYMMDD, today, yesterday or -N for N days "
                           "before today)";

} // namespace

// The dates as people write them for --date, --from and --to, run as the real program with
// today fixed at DailyItemWorld::Today (2000-05-17) through QUARVIN_TEST_TODAY: list shows the
// files of each date it takes, whose names carry the date.
class CliDateFormsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void takesTheDateForms_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("files"); // empty: refused with the forms listed
        const auto file = [](const char *day) { return "d/D200005" + QByteArray(day) + ".txt"; };
        QTest::newRow("today") << QStringList{QStringLiteral("--date"), QStringLiteral("today")}
                               << QList<QByteArray>{file("17")};
        QTest::newRow("yesterday")
            << QStringList{QStringLiteral("--date"), QStringLiteral("yesterday")}
            << QList<QByteArray>{file("16")};
        QTest::newRow("YYYYMMDD") << QStringList{QStringLiteral("--date=20000514")}
                                  << QList<QByteArray>{file("14")};
        QTest::newRow("YYYY-MM-DD")
            << QStringList{QStringLiteral("--date=2000-05-14")} << QList<QByteArray>{file("14")};
        QTest::newRow("-N as a separate value")
            << QStringList{QStringLiteral("--date"), QStringLiteral("-3")}
            << QList<QByteArray>{file("14")};
        QTest::newRow("-N joined")
            << QStringList{QStringLiteral("--date=-1")} << QList<QByteArray>{file("16")};
        QTest::newRow("a range in two forms")
            << QStringList{QStringLiteral("--from"), QStringLiteral("-2"), QStringLiteral("--to"),
                           QStringLiteral("yesterday")}
            << QList<QByteArray>{file("15"), file("16")};
        QTest::newRow("a range to today by default")
            << QStringList{QStringLiteral("--from=20000516")}
            << QList<QByteArray>{file("16"), file("17")};
        QTest::newRow("tomorrow is refused")
            << QStringList{QStringLiteral("--date"), QStringLiteral("tomorrow")}
            << QList<QByteArray>{};
        QTest::newRow("+N is refused")
            << QStringList{QStringLiteral("--date=+1")} << QList<QByteArray>{};
        QTest::newRow("seven digits are refused")
            << QStringList{QStringLiteral("--from"), QStringLiteral("2000051")}
            << QList<QByteArray>{};
        QTest::newRow("a day that is not in the calendar is refused")
            << QStringList{QStringLiteral("--to=20000532"), QStringLiteral("--from=-1")}
            << QList<QByteArray>{};
        QTest::newRow("slashes are refused")
            << QStringList{QStringLiteral("--date=2000/05/14")} << QList<QByteArray>{};
    }

    void takesTheDateForms()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, files);
        DailyItemWorld world("http://127.0.0.1:1/");
        const TCliResult r = world.Run(QStringList{QStringLiteral("list")} + options);
        QVERIFY(r.Finished);
        if (files.isEmpty()) {
            QCOMPARE(r.ExitCode, 2);
            QCOMPARE(r.Out, QByteArray());
            QVERIFY2(r.Err.contains(Refusal), r.Err.constData());
            return;
        }
        QCOMPARE(r.ExitCode, 0);
        QList<QByteArray> shown;
        for (const QByteArray &line : r.Out.split('\n')) {
            const qsizetype at = line.indexOf("d/D");
            if (at >= 0)
                shown.append(line.mid(at, line.indexOf(".txt", at) + 4 - at));
        }
        QCOMPARE(shown, files);
    }
};

QTEST_GUILESS_MAIN(CliDateFormsTest)
#include "CliDateFormsTest.moc"
